/*
 * Supplies the fallback behaviour of streams: Write, Seek and GetBytesLeft answer false, while
 * Read fetches nothing and only swaps, so the buffer must already be filled when it is called.
 * Byte order handling rests on the flags given at construction.
 */
#include "Stream.h"

#include <cstdint>

#include "ResultCodes.h"

CStream::CStream(DWORD dwFlags) : m_dwFlags(dwFlags) {}

CStream::~CStream() {}

bool CStream::Read(void* pBuffer, DWORD dwSize, DWORD dwCount) {
  // A 1-byte element has nothing to swap: the read itself still succeeded.
  SwapElements(pBuffer, dwSize, dwCount);
  return true;
}

bool CStream::Write(const void*, DWORD, DWORD) { return false; }

bool CStream::Seek(LONG, int) { return false; }

LONG CStream::Tell() { return 0; }

bool CStream::SwapElements(void* pBuffer, DWORD dwSize, DWORD dwCount) {
  if (!(m_dwFlags & STREAM_SWAP_READ)) return false;
  return SwapBytes(pBuffer, dwSize, dwCount);
}

bool SwapBytes(void* pBuffer, DWORD dwSize, DWORD dwCount) {
  if (dwSize != 2 && dwSize != 4) return false;
  // A null buffer is acceptable only when there are no elements to swap.
  if (!pBuffer) return dwCount == 0;
  BYTE* p = static_cast<BYTE*>(pBuffer);
  for (DWORD i = 0; i < dwCount; ++i, p += dwSize) {
    if (dwSize == 2) {
      const BYTE t = p[0];
      p[0] = p[1];
      p[1] = t;
    } else {
      // Outer pair first, then inner: 11 22 33 44 becomes 44 33 22 11.
      BYTE t = p[0];
      p[0] = p[3];
      p[3] = t;
      t = p[1];
      p[1] = p[2];
      p[2] = t;
    }
  }
  return true;
}

bool CStream::GetBytesLeft(DWORD*) { return false; }

bool StreamHolds(CStream* pStream, DWORD dwCount, DWORD dwSize) {
  DWORD left = 0;
  if (!pStream || !pStream->GetBytesLeft(&left)) return false;
  // Widened so that a huge count cannot wrap to a small size and pass.
  return (uint64_t)dwCount * (uint64_t)dwSize <= (uint64_t)left;
}

HRESULT UnsupportedStreamOperation(CStream*, DWORD) { return K_FAIL; }
