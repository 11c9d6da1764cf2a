#include "PackerStream.h"

#include "ResultCodes.h"

CPackerStream::CPackerStream(PackerRecord* pRecord, DWORD dwFlags) : CStream(dwFlags), m_pRecord(pRecord) {}

CPackerStream::~CPackerStream() {}

HRESULT CPackerStream::Open() {
  if ((m_dwFlags & STREAM_WRITE) || !m_pRecord || !m_pRecord->pFile) return K_FAIL;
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
  if (fread(pBuffer, dwSize, dwCount, m_pRecord->pFile) != dwCount) return false;
  return CStream::Read(pBuffer, dwSize, dwCount);
}
