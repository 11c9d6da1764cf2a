// A stream over a file opened by wide path.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Stream.h"

class CFileStream : public CStream {
 public:
  // A start offset other than 0 and -1 is where Open leaves the file.
  CFileStream(const WCHAR* path, DWORD dwFlags, LONG lStartOffset = 0);
  ~CFileStream() override;
  CFileStream(const CFileStream&) = delete;
  CFileStream& operator=(const CFileStream&) = delete;

  // "r+b" with both read and write flags, "rb" for read, "wb" for write.
  HRESULT Open() override;
  HRESULT Close() override;
  // Small reads are served from a read-ahead block; large ones go straight into the caller's
  // buffer, so a model or a picture costs one system call per chunk it asks for.
  bool Read(void* pBuffer, DWORD dwSize, DWORD dwCount) override;
  // With STREAM_SWAP_WRITE, 2- and 4-byte elements are swapped in a copy: the caller's buffer
  // stays as it was. A write lands where the caller's reads stopped, not at the read-ahead's end.
  bool Write(const void* pBuffer, DWORD dwSize, DWORD dwCount) override;
  // A seek that stays inside the read-ahead block costs no system call.
  bool Seek(LONG lOffset, int iOrigin) override;
  // -1 when closed or past what a LONG holds.
  LONG Tell() override;
  // From the position to the file's end; the position is kept.
  bool GetBytesLeft(DWORD* pdwBytes) override;

  WCHAR m_szPath[MAX_PATH];
  LONG m_lStartOffset;
  FILE* m_pFile;

 private:
  enum LastAccess { eNone, eReading, eWriting };

  bool ReadBytes(BYTE* pDst, size_t nBytes);
  size_t TakeBuffered(BYTE* pDst, size_t nBytes);
  bool FillReadAhead();
  void DropReadAhead();
  // Where the caller stands: the file's position less what the read-ahead holds unread.
  int64_t Position();
  // Puts the file where the caller stands and forgets the read-ahead, before a write.
  bool SettleForWrite();

  // The bytes just before the file's position, from the start of the block to its end; made
  // on the first small read.
  BYTE* m_pReadAhead;
  size_t m_nReadAheadPos;
  size_t m_nReadAheadEnd;
  LastAccess m_eLast;
};
