// A list whose nodes also carry a reference count and a shareable byte: the renderer keeps
// the objects it may hand out more than once in it.
#pragma once

#include <windows.h>

#include "List.h"

struct RefListNode : ListNode {
  BYTE bShareable;  // set at insertion; look-ups reuse only shareable entries
  int nRefCount;    // 1 at insertion
};

// Every cursor step is CList's; the counted steps act on the cursor node and, like CList's,
// answer 0 and do nothing when there is no cursor. Nodes added by the plain AddHead/AddTail
// start with count 0 and are not shareable.
class CRefList : public CList {
 public:
  // Like CList, frees no node: the owner empties the list first.
  ~CRefList() override;

  size_t GetNodeSize() override;

  // New node at the head / tail, made the cursor, count 1: 0, or 0x80000001 when no node
  // can be had.
  virtual HRESULT AddHeadShared(void* pValue, bool bShareable);
  virtual HRESULT AddTailShared(void* pValue, bool bShareable);
  // Raises the cursor node's count; the new count.
  virtual int AddRefCurrent();
  virtual int GetRefCountCurrent();
  // Lowers the cursor node's count; the node is removed when forced or when the count reached
  // 0, else the cursor moves on. The value of the new cursor node, or null at the end.
  virtual void* ReleaseCurrent(bool bForce);
  virtual bool IsCurrentShareable();
  // The first node holding the value loses one reference: 0 when it was removed (forced, or
  // its count reached 0); 0x80000001 when it is still referenced or not listed.
  virtual HRESULT Release(void* pValue, bool bForce);

 private:
  RefListNode* Current() { return static_cast<RefListNode*>(m_pCurrent); }
  void MarkCurrent(bool bShareable);
};
