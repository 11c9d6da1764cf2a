// A doubly linked list of pointer values with one cursor.
#pragma once

#include <cstddef>

#include <windows.h>

struct ListNode {
  void* pValue;
  ListNode* pNext;  // towards the last
  ListNode* pPrev;  // towards the first
};

// Adding moves the cursor to the new node, so code that adds while walking restarts its walk.
// The steps that act on the cursor answer 0 and do nothing when there is no cursor.
class CList {
 public:
  CList();
  // Frees no node: owners empty the list first.
  virtual ~CList();

  // New node before the first; the cursor is set on it. 0x80000001 when out of memory (or for
  // a null value, which could not be told from the end of a walk).
  virtual HRESULT AddHead(void* pValue);
  virtual void* GetFirst();
  virtual void* GetNext();
  // Unlinks and frees the cursor node; the cursor moves to its next node, whose value is returned.
  virtual void* RemoveCurrent();
  virtual HRESULT AddTail(void* pValue);
  virtual void* GetLast();
  virtual void* GetPrev();
  // As RemoveCurrent, but the cursor moves to the previous node.
  virtual void* RemoveCurrentBack();
  // Removes the first node holding the value: 0, or 0x80000001 when absent.
  virtual HRESULT Remove(void* pValue);
  // Bytes of one node; derived lists make larger nodes that begin with a ListNode.
  virtual size_t GetNodeSize();

  ListNode* m_pFirst;
  ListNode* m_pLast;
  ListNode* m_pCurrent;

 protected:
  // A zeroed node of GetNodeSize() bytes, or null.
  ListNode* AllocateNode();
  void FreeNode(ListNode* pNode);
  // Takes the node out of the chain; first and last follow, the cursor is left to the caller.
  void Unlink(ListNode* pNode);
};
