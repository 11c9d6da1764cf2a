// The MD5 message digest, as the score service checks its requests with.
#pragma once

#include <windows.h>

#define MD5_DIGEST_BYTES 16

class CMD5 {
 public:
  CMD5();
  // The context is wiped: nothing of the message stays in memory.
  ~CMD5();

  void Init();
  void Update(const BYTE* pData, size_t nBytes);
  // The digest of everything given since Init; the context is wiped and needs an Init again.
  void Final(BYTE abDigest[MD5_DIGEST_BYTES]);

  // 32 lowercase hexadecimal digits of the digest, in digest order, and a terminator.
  static void ToHex(const BYTE abDigest[MD5_DIGEST_BYTES], char szOut[2 * MD5_DIGEST_BYTES + 1]);

 private:
  void Transform(const BYTE* pBlock);
  void Wipe();

  DWORD m_aState[4];
  // Bits of the message so far, modulo 2^64.
  unsigned long long m_nBits;
  BYTE m_abBuffer[64];
};
