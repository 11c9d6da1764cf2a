// A read stream over a block of memory the stream does not own.
#pragma once

#include "Stream.h"

class CMemoryStream : public CStream {
 public:
  CMemoryStream(const BYTE* pData, DWORD dwSize, DWORD dwFlags);
  ~CMemoryStream() override;

  // Fails with the write flag, a null block or an empty one.
  HRESULT Open() override;
  HRESULT Close() override;
  // All or nothing: a read larger than what remains copies nothing.
  bool Read(void* pBuffer, DWORD dwSize, DWORD dwCount) override;
  bool GetBytesLeft(DWORD* pdwBytes) override;

  const BYTE* m_pData;
  DWORD m_dwRemaining;
};
