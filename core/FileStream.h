// A stream over a file opened by wide path.
#pragma once

#include <cstdio>

#include "Stream.h"

class CFileStream : public CStream {
 public:
  // A start offset other than 0 and -1 is where Open leaves the file.
  CFileStream(const WCHAR* path, DWORD dwFlags, LONG lStartOffset = 0);
  ~CFileStream() override;

  // "r+b" with both read and write flags, "rb" for read, "wb" for write.
  HRESULT Open() override;
  HRESULT Close() override;
  bool Read(void* pBuffer, DWORD dwSize, DWORD dwCount) override;
  // With STREAM_SWAP_WRITE, 2- and 4-byte elements are swapped in a copy: the caller's buffer
  // stays as it was.
  bool Write(const void* pBuffer, DWORD dwSize, DWORD dwCount) override;
  bool Seek(LONG lOffset, int iOrigin) override;
  // -1 when closed or past what a LONG holds.
  LONG Tell() override;
  // From the position to the file's end; the position is kept.
  bool GetBytesLeft(DWORD* pdwBytes) override;

  WCHAR m_szPath[MAX_PATH];
  LONG m_lStartOffset;
  FILE* m_pFile;
};
