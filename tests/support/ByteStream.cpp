/*
 * Serves reads and writes from one byte string, where a refused call changes neither the bytes nor
 * the read position.
 */
#include "ByteStream.h"

#include <cstdint>
#include <cstring>

bool ByteStream::Read(void* pBuffer, DWORD dwSize, DWORD dwCount) {
  const uint64_t bytes = (uint64_t)dwSize * dwCount;
  // The product is 64-bit so it cannot wrap, and m_read never passes the size, so the subtraction
  // cannot either.
  if (bytes > m_bytes.size() - m_read) return false;
  if (bytes) {
    if (!pBuffer) return false;
    memcpy(pBuffer, m_bytes.data() + m_read, (size_t)bytes);
  }
  m_read += (size_t)bytes;
  return CStream::Read(pBuffer, dwSize, dwCount);
}

bool ByteStream::Write(const void* pBuffer, DWORD dwSize, DWORD dwCount) {
  const uint64_t bytes = (uint64_t)dwSize * dwCount;
  // With a limit of 10 and 8 bytes held, writing 3 stores none.
  if (writeLimit != std::string::npos && m_bytes.size() + bytes > writeLimit) return false;
  if (bytes && !pBuffer) return false;
  m_bytes.append(static_cast<const char*>(pBuffer), (size_t)bytes);
  return true;
}

bool ByteStream::GetBytesLeft(DWORD* pdwBytes) {
  if (!pdwBytes) return false;
  *pdwBytes = (DWORD)(m_bytes.size() - m_read);
  return true;
}
