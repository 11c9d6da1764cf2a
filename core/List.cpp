/*
 * Links nodes made by calloc into a chain that a single cursor walks. Adding, stepping and
 * removing all move that cursor, so nested walks over one list disturb each other. The list owns
 * its nodes but not the values they point to.
 */
#include "List.h"

#include <cstdlib>

#include "ResultCodes.h"

CList::CList() : m_pFirst(nullptr), m_pLast(nullptr), m_pCurrent(nullptr) {}

CList::~CList() {}

ListNode* CList::AllocateNode() {
  size_t size = GetNodeSize();
  // A derived list may ask for more room, but a node never gets less than the links need.
  if (size < sizeof(ListNode)) size = sizeof(ListNode);
  return static_cast<ListNode*>(calloc(1, size));
}

void CList::FreeNode(ListNode* pNode) { free(pNode); }

void CList::Unlink(ListNode* pNode) {
  if (pNode->pPrev)
    pNode->pPrev->pNext = pNode->pNext;
  else
    m_pFirst = pNode->pNext;
  if (pNode->pNext)
    pNode->pNext->pPrev = pNode->pPrev;
  else
    m_pLast = pNode->pPrev;
}

HRESULT CList::AddHead(void* pValue) {
  if (!pValue) return K_FAIL;
  ListNode* node = AllocateNode();
  if (!node) return K_FAIL;
  node->pValue = pValue;
  // pPrev is already null from calloc, which marks the node as first.
  node->pNext = m_pFirst;
  if (m_pFirst)
    m_pFirst->pPrev = node;
  else
    m_pLast = node;
  m_pFirst = node;
  m_pCurrent = node;
  return K_OK;
}

HRESULT CList::AddTail(void* pValue) {
  if (!pValue) return K_FAIL;
  ListNode* node = AllocateNode();
  if (!node) return K_FAIL;
  node->pValue = pValue;
  node->pPrev = m_pLast;
  if (m_pLast)
    m_pLast->pNext = node;
  else
    m_pFirst = node;
  m_pLast = node;
  m_pCurrent = node;
  return K_OK;
}

void* CList::GetFirst() {
  m_pCurrent = m_pFirst;
  return m_pCurrent ? m_pCurrent->pValue : nullptr;
}

void* CList::GetLast() {
  m_pCurrent = m_pLast;
  return m_pCurrent ? m_pCurrent->pValue : nullptr;
}

void* CList::GetNext() {
  if (!m_pCurrent) return nullptr;
  // Stepping past the last node leaves no cursor, so GetPrev cannot step back from there.
  m_pCurrent = m_pCurrent->pNext;
  return m_pCurrent ? m_pCurrent->pValue : nullptr;
}

void* CList::GetPrev() {
  if (!m_pCurrent) return nullptr;
  m_pCurrent = m_pCurrent->pPrev;
  return m_pCurrent ? m_pCurrent->pValue : nullptr;
}

void* CList::RemoveCurrent() {
  ListNode* node = m_pCurrent;
  if (!node) return nullptr;
  Unlink(node);
  // Unlink leaves the node's own links intact, so the next one is read here, before the node is
  // freed.
  m_pCurrent = node->pNext;
  FreeNode(node);
  return m_pCurrent ? m_pCurrent->pValue : nullptr;
}

void* CList::RemoveCurrentBack() {
  ListNode* node = m_pCurrent;
  if (!node) return nullptr;
  Unlink(node);
  m_pCurrent = node->pPrev;
  FreeNode(node);
  return m_pCurrent ? m_pCurrent->pValue : nullptr;
}

HRESULT CList::Remove(void* pValue) {
  // The search moves the cursor: to the node after the removed one, or to none when the value is
  // absent.
  for (void* value = GetFirst(); value; value = GetNext()) {
    if (value == pValue) {
      RemoveCurrent();
      return K_OK;
    }
  }
  return K_FAIL;
}

size_t CList::GetNodeSize() { return sizeof(ListNode); }
