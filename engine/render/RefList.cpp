/*
 * Puts a reference count and a shareable flag on the nodes of a pointer list, starting at one
 * reference and removing a node when its count reaches zero or the caller forces it.
 */
#include "render/RefList.h"

#include "ResultCodes.h"

CRefList::~CRefList() {}

size_t CRefList::GetNodeSize() { return sizeof(RefListNode); }

void CRefList::MarkCurrent(bool bShareable) {
  Current()->bShareable = bShareable ? 1 : 0;
  Current()->nRefCount = 1;
}

HRESULT CRefList::AddHeadShared(void* pValue, bool bShareable) {
  if (AddHead(pValue) < 0) return K_FAIL;
  // Relies on the add having made the new node current.
  MarkCurrent(bShareable);
  return K_OK;
}

HRESULT CRefList::AddTailShared(void* pValue, bool bShareable) {
  if (AddTail(pValue) < 0) return K_FAIL;
  MarkCurrent(bShareable);
  return K_OK;
}

int CRefList::AddRefCurrent() {
  if (!m_pCurrent) return 0;
  return ++Current()->nRefCount;
}

int CRefList::GetRefCountCurrent() { return m_pCurrent ? Current()->nRefCount : 0; }

void* CRefList::ReleaseCurrent(bool bForce) {
  if (!m_pCurrent) return nullptr;
  if (--Current()->nRefCount <= 0 || bForce) return RemoveCurrent();
  return GetNext();
}

bool CRefList::IsCurrentShareable() { return m_pCurrent && Current()->bShareable; }

HRESULT CRefList::Release(void* pValue, bool bForce) {
  for (void* value = GetFirst(); value; value = GetNext()) {
    if (value != pValue) continue;
    if (--Current()->nRefCount <= 0 || bForce) {
      RemoveCurrent();
      return K_OK;
    }
    // The reference is dropped but others remain; success is reported only when the entry has left
    // the list.
    return K_FAIL;
  }
  return K_FAIL;
}
