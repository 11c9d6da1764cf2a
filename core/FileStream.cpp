#include "FileStream.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "ResultCodes.h"
#include "WideText.h"

namespace {

// The readers ask for fields of a few bytes and for chunks of about 64 KB: the read-ahead
// serves the fields, and a request this large goes straight to the file.
const size_t kReadAheadBytes = 64 * 1024;
const size_t kDirectReadBytes = 16 * 1024;

}  // namespace

CFileStream::CFileStream(const WCHAR* path, DWORD dwFlags, LONG lStartOffset)
    : CStream(dwFlags),
      m_szPath(),
      m_lStartOffset(lStartOffset),
      m_pFile(nullptr),
      m_pReadAhead(nullptr),
      m_nReadAheadPos(0),
      m_nReadAheadEnd(0),
      m_eLast(eNone) {
  if (path) StrCopyW(m_szPath, MAX_PATH, path);
}

CFileStream::~CFileStream() {
  // Users close before deleting; this only keeps a forgotten file from leaking.
  if (m_pFile) fclose(m_pFile);
  delete[] m_pReadAhead;
}

HRESULT CFileStream::Open() {
  if (m_pFile) return K_FAIL;
  const bool read = (m_dwFlags & STREAM_READ) != 0;
  const bool write = (m_dwFlags & STREAM_WRITE) != 0;
  const WCHAR* mode = read && write ? u"r+b" : read ? u"rb" : write ? u"wb" : nullptr;
  if (!mode || !m_szPath[0]) return K_FAIL;
  m_pFile = _wfopen(m_szPath, mode);
  if (!m_pFile) return K_FAIL;
  // A stream that only reads does its own buffering: the C library's buffer would copy every
  // byte once more and split each large read into a block-sized part and a remainder.
  if (!write) setvbuf(m_pFile, nullptr, _IONBF, 0);
  DropReadAhead();
  m_eLast = eNone;
  if (m_lStartOffset != 0 && m_lStartOffset != -1 && fseek(m_pFile, m_lStartOffset, SEEK_SET) != 0) {
    fclose(m_pFile);
    m_pFile = nullptr;
    return K_FAIL;
  }
  return K_OK;
}

HRESULT CFileStream::Close() {
  DropReadAhead();
  delete[] m_pReadAhead;
  m_pReadAhead = nullptr;
  if (!m_pFile || !m_szPath[0]) return K_OK;
  // A write that the system could not flush must not pass for a saved file.
  const int closed = fclose(m_pFile);
  m_pFile = nullptr;
  return closed == 0 ? K_OK : K_FAIL;
}

bool CFileStream::Read(void* pBuffer, DWORD dwSize, DWORD dwCount) {
  if (!m_pFile) return false;
  if (dwCount == 0) return CStream::Read(pBuffer, dwSize, dwCount);
  if (!pBuffer || dwSize == 0) return false;
  if (!ReadBytes(static_cast<BYTE*>(pBuffer), (size_t)dwSize * (size_t)dwCount)) return false;
  return CStream::Read(pBuffer, dwSize, dwCount);
}

bool CFileStream::ReadBytes(BYTE* pDst, size_t nBytes) {
  // The C library wants a flush between a write and a read.
  if (m_eLast == eWriting && fflush(m_pFile) != 0) return false;
  m_eLast = eReading;
  // A large request takes what the read-ahead holds and reads the rest straight through, so
  // that the chunks after it find the read-ahead empty and are never copied twice.
  const bool direct = nBytes >= kDirectReadBytes;
  const size_t taken = TakeBuffered(pDst, nBytes);
  pDst += taken;
  nBytes -= taken;
  if (nBytes == 0) return true;
  if (!direct && FillReadAhead()) return TakeBuffered(pDst, nBytes) == nBytes;
  // The file moves past the read-ahead's block, which then no longer ends where it stands.
  DropReadAhead();
  return fread(pDst, 1, nBytes, m_pFile) == nBytes;
}

size_t CFileStream::TakeBuffered(BYTE* pDst, size_t nBytes) {
  size_t n = m_nReadAheadEnd - m_nReadAheadPos;
  if (n > nBytes) n = nBytes;
  if (n) memcpy(pDst, m_pReadAhead + m_nReadAheadPos, n);
  m_nReadAheadPos += n;
  return n;
}

// False only when no block can be had: the caller then reads straight through.
bool CFileStream::FillReadAhead() {
  if (!m_pReadAhead) m_pReadAhead = new (std::nothrow) BYTE[kReadAheadBytes];
  if (!m_pReadAhead) return false;
  m_nReadAheadPos = 0;
  m_nReadAheadEnd = fread(m_pReadAhead, 1, kReadAheadBytes, m_pFile);
  return true;
}

void CFileStream::DropReadAhead() { m_nReadAheadPos = m_nReadAheadEnd = 0; }

int64_t CFileStream::Position() {
  const int64_t at = (int64_t)ftell(m_pFile);
  if (at < 0) return -1;
  return at - (int64_t)(m_nReadAheadEnd - m_nReadAheadPos);
}

bool CFileStream::SettleForWrite() {
  if (m_eLast == eReading) {
    // Also the positioning the C library wants between a read and a write.
    const int64_t here = Position();
    if (here < 0 || fseek(m_pFile, (long)here, SEEK_SET) != 0) return false;
    DropReadAhead();
  }
  m_eLast = eWriting;
  return true;
}

bool CFileStream::Write(const void* pBuffer, DWORD dwSize, DWORD dwCount) {
  if (!m_pFile) return false;
  if (dwCount == 0) return true;
  if (!pBuffer || !SettleForWrite()) return false;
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
  if (!m_pFile) return false;
  if (iOrigin != SEEK_SET && iOrigin != SEEK_CUR && iOrigin != SEEK_END) return false;
  if (iOrigin != SEEK_END && m_nReadAheadEnd > 0) {
    const int64_t here = Position();
    if (here < 0) return false;
    const int64_t target = iOrigin == SEEK_SET ? (int64_t)lOffset : here + lOffset;
    const int64_t blockStart = here - (int64_t)m_nReadAheadPos;
    if (target >= blockStart && target <= blockStart + (int64_t)m_nReadAheadEnd) {
      m_nReadAheadPos = (size_t)(target - blockStart);
      // As a real seek would, so that a read at the end asks the file again.
      clearerr(m_pFile);
      return true;
    }
    if (target < 0 || fseek(m_pFile, (long)target, SEEK_SET) != 0) return false;
  } else if (fseek(m_pFile, lOffset, iOrigin) != 0) {
    return false;
  }
  DropReadAhead();
  m_eLast = eNone;
  return true;
}

LONG CFileStream::Tell() {
  if (!m_pFile) return -1;
  const int64_t position = Position();
  return position < 0 || position > INT32_MAX ? -1 : (LONG)position;
}

bool CFileStream::GetBytesLeft(DWORD* pdwBytes) {
  if (!m_pFile || !pdwBytes) return false;
  // The file goes back to where it stood, just past the read-ahead's block, which stays valid.
  const int64_t position = Position();
  const long filePosition = ftell(m_pFile);
  if (position < 0 || filePosition < 0 || fseek(m_pFile, 0, SEEK_END) != 0) return false;
  const long end = ftell(m_pFile);
  if (fseek(m_pFile, filePosition, SEEK_SET) != 0 || end < 0) return false;
  const int64_t left = end > position ? (int64_t)end - position : 0;
  *pdwBytes = left > (int64_t)UINT32_MAX ? UINT32_MAX : (DWORD)left;
  return true;
}
