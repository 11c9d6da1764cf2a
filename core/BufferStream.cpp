/*
 * Keeps the bytes in a growing vector with one read position: writes append at the end, reads copy
 * from the position and move it on. Bytes already read are not released, so they still count
 * towards the size limit. Opening and closing change nothing.
 */
#include "BufferStream.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "ResultCodes.h"

CBufferStream::CBufferStream() : CStream(STREAM_READ | STREAM_WRITE), m_nRead(0) {}

CBufferStream::~CBufferStream() {}

HRESULT CBufferStream::Open() { return K_OK; }

HRESULT CBufferStream::Close() { return K_OK; }

bool CBufferStream::Read(void* pBuffer, DWORD dwSize, DWORD dwCount) {
  // Multiplied in 64 bits: 0x10000 * 0x10000 would come to 0 in 32.
  const uint64_t bytes = (uint64_t)dwSize * (uint64_t)dwCount;
  if (bytes > m_bytes.size() - m_nRead) return false;
  if (bytes == 0) return true;
  if (!pBuffer) return false;
  memcpy(pBuffer, m_bytes.data() + m_nRead, (size_t)bytes);
  m_nRead += (size_t)bytes;
  return true;
}

bool CBufferStream::Write(const void* pBuffer, DWORD dwSize, DWORD dwCount) {
  const uint64_t bytes = (uint64_t)dwSize * (uint64_t)dwCount;
  if (bytes == 0) return true;
  // This cap keeps the DWORD cast in GetBytesLeft lossless.
  if (!pBuffer || bytes > 0xFFFFFFFFu - m_bytes.size()) return false;
  const BYTE* p = static_cast<const BYTE*>(pBuffer);
  try {
    m_bytes.insert(m_bytes.end(), p, p + bytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CBufferStream::GetBytesLeft(DWORD* pdwBytes) {
  if (!pdwBytes) return false;
  *pdwBytes = (DWORD)(m_bytes.size() - m_nRead);
  return true;
}
