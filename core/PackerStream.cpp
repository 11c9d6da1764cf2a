/*
 * Reads a packer entry through the record's own file and keeps no position itself; Open notes
 * where the entry ends, so it must follow the lookup.
 */
#include "PackerStream.h"

#include "ResultCodes.h"

CPackerStream::CPackerStream(PackerRecord* pRecord, DWORD dwFlags) : CStream(dwFlags), m_pRecord(pRecord) {}

CPackerStream::~CPackerStream() {}

HRESULT CPackerStream::Open() {
  if ((m_dwFlags & STREAM_WRITE) || !m_pRecord || !m_pRecord->pFile) return K_FAIL;
  // A lookup leaves the file at the entry's first byte.
  const long start = ftell(m_pRecord->pFile);
  // With the file at 100 and a size of 50, the end is 150.
  m_nEntryEnd = start < 0 ? -1 : (int64_t)start + (int64_t)m_pRecord->dwEntrySize;
  return K_OK;
}

HRESULT CPackerStream::Close() {
  m_dwFlags = 0;
  return K_OK;
}

bool CPackerStream::Read(void* pBuffer, DWORD dwSize, DWORD dwCount) {
  if (!m_pRecord || !m_pRecord->pFile) return false;
  if (dwCount == 0) return CStream::Read(pBuffer, dwSize, dwCount);
  if (!pBuffer) return false;
  // A short read fails, though the file position may have moved.
  if (fread(pBuffer, dwSize, dwCount, m_pRecord->pFile) != dwCount) return false;
  return CStream::Read(pBuffer, dwSize, dwCount);
}

bool CPackerStream::GetBytesLeft(DWORD* pdwBytes) {
  if (!m_pRecord || !m_pRecord->pFile || !pdwBytes || m_nEntryEnd < 0) return false;
  const long position = ftell(m_pRecord->pFile);
  if (position < 0) return false;
  // Reads can pass the entry's end, which then counts as zero left.
  const int64_t left = m_nEntryEnd > position ? m_nEntryEnd - (int64_t)position : 0;
  *pdwBytes = left > (int64_t)UINT32_MAX ? UINT32_MAX : (DWORD)left;
  return true;
}
