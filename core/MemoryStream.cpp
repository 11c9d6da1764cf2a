/*
 * Serves reads from a caller's block by advancing the data pointer and lowering the remaining
 * count together; the block must outlive the reads.
 */
#include "MemoryStream.h"

#include <cstdint>
#include <cstring>

#include "ResultCodes.h"

CMemoryStream::CMemoryStream(const BYTE* pData, DWORD dwSize, DWORD dwFlags)
    : CStream(dwFlags), m_pData(pData), m_dwRemaining(dwSize) {}

CMemoryStream::~CMemoryStream() {}

HRESULT CMemoryStream::Open() {
  if ((m_dwFlags & STREAM_WRITE) || !m_pData || m_dwRemaining == 0) return K_FAIL;
  return K_OK;
}

HRESULT CMemoryStream::Close() {
  m_pData = nullptr;
  m_dwRemaining = 0;
  return K_OK;
}

bool CMemoryStream::Read(void* pBuffer, DWORD dwSize, DWORD dwCount) {
  // In 64 bits: a 32-bit product of a large size and count wraps to a small number.
  const uint64_t bytes = (uint64_t)dwSize * (uint64_t)dwCount;
  if (bytes > m_dwRemaining) return false;
  // A zero-byte read skips the pointer check, so a null buffer does not fail here.
  if (bytes == 0) return CStream::Read(pBuffer, dwSize, dwCount);
  if (!pBuffer || !m_pData) return false;
  memcpy(pBuffer, m_pData, (size_t)bytes);
  m_pData += bytes;
  // The size check above keeps bytes within 32 bits, so this cast loses nothing.
  m_dwRemaining -= (DWORD)bytes;
  return CStream::Read(pBuffer, dwSize, dwCount);
}

bool CMemoryStream::GetBytesLeft(DWORD* pdwBytes) {
  if (!pdwBytes) return false;
  *pdwBytes = m_pData ? m_dwRemaining : 0;
  return true;
}
