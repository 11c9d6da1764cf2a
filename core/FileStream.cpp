#include "FileStream.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "ResultCodes.h"
#include "WideText.h"

CFileStream::CFileStream(const WCHAR* path, DWORD dwFlags, LONG lStartOffset)
    : CStream(dwFlags), m_szPath(), m_lStartOffset(lStartOffset), m_pFile(nullptr) {
  if (path) StrCopyW(m_szPath, MAX_PATH, path);
}

CFileStream::~CFileStream() {
  // Users close before deleting; this only keeps a forgotten file from leaking.
  if (m_pFile) fclose(m_pFile);
}

HRESULT CFileStream::Open() {
  if (m_pFile) return K_FAIL;
  const bool read = (m_dwFlags & STREAM_READ) != 0;
  const bool write = (m_dwFlags & STREAM_WRITE) != 0;
  const WCHAR* mode = read && write ? u"r+b" : read ? u"rb" : write ? u"wb" : nullptr;
  if (!mode || !m_szPath[0]) return K_FAIL;
  m_pFile = _wfopen(m_szPath, mode);
  if (!m_pFile) return K_FAIL;
  if (m_lStartOffset != 0 && m_lStartOffset != -1 && fseek(m_pFile, m_lStartOffset, SEEK_SET) != 0) {
    fclose(m_pFile);
    m_pFile = nullptr;
    return K_FAIL;
  }
  return K_OK;
}

HRESULT CFileStream::Close() {
  if (!m_pFile || !m_szPath[0]) return K_OK;
  // A write that the system could not flush must not pass for a saved file.
  const int closed = fclose(m_pFile);
  m_pFile = nullptr;
  return closed == 0 ? K_OK : K_FAIL;
}

bool CFileStream::Read(void* pBuffer, DWORD dwSize, DWORD dwCount) {
  if (!m_pFile) return false;
  if (dwCount == 0) return CStream::Read(pBuffer, dwSize, dwCount);
  if (!pBuffer) return false;
  if (fread(pBuffer, dwSize, dwCount, m_pFile) != dwCount) return false;
  return CStream::Read(pBuffer, dwSize, dwCount);
}

bool CFileStream::Write(const void* pBuffer, DWORD dwSize, DWORD dwCount) {
  if (!m_pFile) return false;
  if (dwCount == 0) return true;
  if (!pBuffer) return false;
  if (!(m_dwFlags & STREAM_SWAP_WRITE) || (dwSize != 2 && dwSize != 4))
    return fwrite(pBuffer, dwSize, dwCount, m_pFile) == dwCount;
  const size_t bytes = (size_t)dwSize * (size_t)dwCount;
  BYTE* copy = new (std::nothrow) BYTE[bytes];
  if (!copy) return false;
  memcpy(copy, pBuffer, bytes);
  SwapBytes(copy, dwSize, dwCount);
  const bool written = fwrite(copy, dwSize, dwCount, m_pFile) == dwCount;
  delete[] copy;
  return written;
}

bool CFileStream::Seek(LONG lOffset, int iOrigin) {
  return m_pFile && fseek(m_pFile, lOffset, iOrigin) == 0;
}

LONG CFileStream::Tell() {
  if (!m_pFile) return -1;
  const int64_t position = ftell(m_pFile);
  return position < 0 || position > INT32_MAX ? -1 : (LONG)position;
}

bool CFileStream::GetBytesLeft(DWORD* pdwBytes) {
  if (!m_pFile || !pdwBytes) return false;
  const long position = ftell(m_pFile);
  if (position < 0 || fseek(m_pFile, 0, SEEK_END) != 0) return false;
  const long end = ftell(m_pFile);
  if (fseek(m_pFile, position, SEEK_SET) != 0 || end < 0) return false;
  const int64_t left = end > position ? (int64_t)end - (int64_t)position : 0;
  *pdwBytes = left > (int64_t)UINT32_MAX ? UINT32_MAX : (DWORD)left;
  return true;
}
