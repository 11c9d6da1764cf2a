// A read and write stream over bytes in memory, for the state and progress streams a profile
// carries: writes append, reads take from the front, and it always knows what it holds.
#pragma once

#include <string>

#include "Stream.h"

class ByteStream : public CStream {
 public:
  explicit ByteStream(const std::string& bytes = std::string())
      : CStream(STREAM_READ | STREAM_WRITE), m_bytes(bytes) {}

  HRESULT Open() override { return 0; }
  HRESULT Close() override { return 0; }
  // All or nothing, as a memory stream reads.
  bool Read(void* pBuffer, DWORD dwSize, DWORD dwCount) override;
  bool Write(const void* pBuffer, DWORD dwSize, DWORD dwCount) override;
  bool GetBytesLeft(DWORD* pdwBytes) override;

  // What has not been read yet.
  std::string Left() const { return m_bytes.substr(m_read); }
  size_t Consumed() const { return m_read; }
  const std::string& Bytes() const { return m_bytes; }
  // Later writes fail from this many bytes on (a full disk).
  size_t writeLimit = std::string::npos;

 private:
  std::string m_bytes;
  size_t m_read = 0;
};
