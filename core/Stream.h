// The program's byte streams: every data file is read and written through one of these.
#pragma once

#include <windows.h>

// Flags given at construction.
#define STREAM_READ 0x01
#define STREAM_WRITE 0x02
// 2- and 4-byte elements are byte-swapped after reading / before writing.
#define STREAM_SWAP_READ 0x10
#define STREAM_SWAP_WRITE 0x20

class CStream {
 public:
  explicit CStream(DWORD dwFlags);
  virtual ~CStream();

  // 0 when the stream can be used, else 0x80000001.
  virtual HRESULT Open() = 0;
  virtual HRESULT Close() = 0;
  // Reads count elements of size bytes; the base only applies the read swap and answers true.
  virtual bool Read(void* pBuffer, DWORD dwSize, DWORD dwCount);
  virtual bool Write(const void* pBuffer, DWORD dwSize, DWORD dwCount);
  virtual bool Seek(LONG lOffset, int iOrigin);
  virtual LONG Tell();
  // With STREAM_SWAP_READ, byte-swaps 2- or 4-byte elements in place and answers true;
  // any other element size, or without the flag: false and nothing done.
  virtual bool SwapElements(void* pBuffer, DWORD dwSize, DWORD dwCount);
  // The bytes a read stream still holds past its position, so that a reader can check a count
  // taken from the data before it allocates for it; false when the stream cannot tell.
  virtual bool GetBytesLeft(DWORD* pdwBytes);

  DWORD m_dwFlags;
};

// One fixed-width field read or written as it lies in the stream (little-endian, the swap
// flags aside): the way every data file is read, never a struct at a time.
template <typename T>
inline bool ReadValue(CStream* pStream, T* pValue) {
  return pStream->Read(pValue, sizeof(T), 1);
}
template <typename T>
inline bool WriteValue(CStream* pStream, const T& value) {
  return pStream->Write(&value, sizeof(T), 1);
}

// True when the stream is known to hold at least count elements of size bytes more: the check
// every reader makes on a count or length from the data before it allocates.
bool StreamHolds(CStream* pStream, DWORD dwCount, DWORD dwSize);

// Fills the slots of operations a class does not support.
HRESULT UnsupportedStreamOperation(CStream* pStream, DWORD dwValue);

// Byte-swaps count elements of 2 or 4 bytes in place; false for other sizes.
bool SwapBytes(void* pBuffer, DWORD dwSize, DWORD dwCount);
