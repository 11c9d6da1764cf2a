// The small string tables of the tile panels: captions and descriptions, one table per
// language. The table is checked whole when it is read, so every entry it answers ends inside
// its text.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;
class CStream;

class CStringTable : public CRootObject {
 public:
  explicit CStringTable(SharedInfos* pSharedInfos);
  ~CStringTable() override;

  // The whole table from the stream. 0x80000001, keeping what was there, without a stream,
  // for a unit or index width other than 2, a short read, an offset outside the text or a
  // text that does not end with its last entry's terminator.
  virtual HRESULT Load(CStream* pStream);
  virtual void Free();
  // Entry i, or an empty text when i is not below the count.
  virtual const WCHAR* GetString(DWORD i) const;

  DWORD Count() const { return m_nCount; }

  SharedInfos* m_pSharedInfos;
  WCHAR* m_pText;
  DWORD m_nTextLength;  // units, the last one the last entry's terminator
  WORD* m_pOffsets;
  DWORD m_nCount;
};
