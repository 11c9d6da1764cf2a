// A read and write stream over bytes in memory that the stream owns: writes append, reads take
// from the front. The world keeps a copy of its saved state in one while it reads a profile.
#pragma once

#include <vector>

#include "Stream.h"

class CBufferStream : public CStream {
 public:
  CBufferStream();
  ~CBufferStream() override;

  HRESULT Open() override;
  HRESULT Close() override;
  // All or nothing, as the memory stream reads.
  bool Read(void* pBuffer, DWORD dwSize, DWORD dwCount) override;
  // Fails only when memory runs out or the stream would pass 4 GB.
  bool Write(const void* pBuffer, DWORD dwSize, DWORD dwCount) override;
  bool GetBytesLeft(DWORD* pdwBytes) override;

  const std::vector<BYTE>& Bytes() const { return m_bytes; }

 private:
  std::vector<BYTE> m_bytes;
  size_t m_nRead;
};
