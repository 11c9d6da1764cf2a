/*
 * Collects written bytes in a fixed buffer and spills them to the temporary file when it is full.
 * Open must come first, then the writes, then Commit; the handle marks a pending temporary and the
 * failure flag blocks further output until the next Open.
 */
#include "SaveFileStream.h"

#include <cstdint>
#include <cstring>

#include "ResultCodes.h"
#include "WideText.h"

CSaveFileStream::CSaveFileStream(const WCHAR* path)
    : CStream(STREAM_WRITE), m_hFile(INVALID_HANDLE_VALUE), m_bFailed(false), m_nBuffered(0) {
  m_szPath[0] = 0;
  m_szTemporary[0] = 0;
  // A path the temporary's name would not fit beside is refused by Open.
  if (path && StrLenW(path) + 4 < MAX_PATH) {
    // With MAX_PATH at 260, a path of 255 characters still fits: 255 + 4 + terminator = 260.
    StrCopyW(m_szPath, MAX_PATH, path);
    FormatW(m_szTemporary, MAX_PATH, u"%s.tmp", path);
  }
}

CSaveFileStream::~CSaveFileStream() { Discard(); }

HRESULT CSaveFileStream::Open() {
  Discard();
  if (!m_szTemporary[0]) return K_FAIL;
  m_bFailed = false;
  m_nBuffered = 0;
  m_hFile = CreateFileW(m_szTemporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  return m_hFile == INVALID_HANDLE_VALUE ? K_FAIL : K_OK;
}

HRESULT CSaveFileStream::Close() {
  Discard();
  return K_OK;
}

bool CSaveFileStream::Write(const void* pBuffer, DWORD dwSize, DWORD dwCount) {
  if (m_hFile == INVALID_HANDLE_VALUE || m_bFailed) return false;
  // The product is taken in 64 bits: 0x10000 * 0x10000 would wrap to 0 in 32 bits and pass as an
  // empty write.
  const uint64_t bytes = (uint64_t)dwSize * (uint64_t)dwCount;
  if (bytes == 0) return true;
  if (!pBuffer || bytes > 0xFFFFFFFFu) {
    m_bFailed = true;
    return false;
  }
  const BYTE* p = static_cast<const BYTE*>(pBuffer);
  uint64_t left = bytes;
  while (left > 0) {
    if (m_nBuffered == SAVE_FILE_BUFFER_BYTES && !FlushBuffer()) return false;
    DWORD n = SAVE_FILE_BUFFER_BYTES - m_nBuffered;
    if (n > left) n = (DWORD)left;
    memcpy(m_abBuffer + m_nBuffered, p, n);
    m_nBuffered += n;
    p += n;
    left -= n;
  }
  return true;
}

HRESULT CSaveFileStream::Commit() {
  if (m_hFile == INVALID_HANDLE_VALUE) return K_FAIL;
  bool ok = !m_bFailed && FlushBuffer() && FlushFileBuffers(m_hFile);
  // CloseHandle stands first so that it runs even after a failed flush. The handle was opened
  // without sharing, so it must be closed before the rename or delete.
  ok = CloseHandle(m_hFile) && ok;
  m_hFile = INVALID_HANDLE_VALUE;
  if (ok && MoveFileExW(m_szTemporary, m_szPath, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return K_OK;
  DeleteFileW(m_szTemporary);
  return K_FAIL;
}

bool CSaveFileStream::FlushBuffer() {
  if (m_bFailed) return false;
  DWORD written = 0;
  if (m_nBuffered > 0 && (!WriteFile(m_hFile, m_abBuffer, m_nBuffered, &written, nullptr) || written != m_nBuffered)) {
    m_bFailed = true;
    return false;
  }
  m_nBuffered = 0;
  return true;
}

void CSaveFileStream::Discard() {
  // After Commit the handle is invalid, so the destructor finds nothing to remove.
  if (m_hFile == INVALID_HANDLE_VALUE) return;
  CloseHandle(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  DeleteFileW(m_szTemporary);
}
