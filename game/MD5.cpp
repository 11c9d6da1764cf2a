/*
 * Computes the MD5 digest of a message given in pieces of any size. Update gathers the bytes into
 * 64-byte blocks and Transform folds each full block into the four state words. Final sends the
 * padding and the length through Update too, writes out the state and wipes the context, so
 * another message needs Init first. ToHex works on a finished digest and needs no context.
 */
#include "MD5.h"

#include <cstring>

namespace {

// The per-round shifts and the sine-derived constants of the algorithm.
const BYTE kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                         5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                         4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                         6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

const DWORD kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must be 1 to 31, as a shift by the full 32 bits is undefined; the table's shifts run from 4 to
// 23.
DWORD RotateLeft(DWORD x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

CMD5::CMD5() { Init(); }

CMD5::~CMD5() { Wipe(); }

void CMD5::Init() {
  m_aState[0] = 0x67452301;
  m_aState[1] = 0xefcdab89;
  m_aState[2] = 0x98badcfe;
  m_aState[3] = 0x10325476;
  m_nBits = 0;
  memset(m_abBuffer, 0, sizeof m_abBuffer);
}

// Overwrites the object byte by byte, which holds only while it has plain members and no virtual
// methods.
void CMD5::Wipe() {
  // volatile so the wipe is not dropped as a dead store.
  volatile BYTE* p = reinterpret_cast<volatile BYTE*>(this);
  for (size_t i = 0; i < sizeof *this; ++i) p[i] = 0;
}

void CMD5::Transform(const BYTE* pBlock) {
  DWORD m[16];
  // Words are put together low byte first whatever the machine's own order: bytes 01 02 03 04 give
  // 0x04030201.
  for (int i = 0; i < 16; ++i)
    m[i] = (DWORD)pBlock[4 * i] | ((DWORD)pBlock[4 * i + 1] << 8) | ((DWORD)pBlock[4 * i + 2] << 16) |
           ((DWORD)pBlock[4 * i + 3] << 24);
  DWORD a = m_aState[0], b = m_aState[1], c = m_aState[2], d = m_aState[3];
  for (int i = 0; i < 64; ++i) {
    DWORD f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Each later round takes the 16 words in another order: this one starts 1, 6, 11 for steps
      // 16, 17, 18.
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // Unsigned sums wrap modulo 2^32, as the algorithm requires. The value is worked out before a
    // to d move along.
    const DWORD next = b + RotateLeft(a + f + kSine[i] + m[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  // The block's result is added to the old state, not put in its place, which chains each block to
  // those before it.
  m_aState[0] += a;
  m_aState[1] += b;
  m_aState[2] += c;
  m_aState[3] += d;
  memset(m, 0, sizeof m);
}

void CMD5::Update(const BYTE* pData, size_t nBytes) {
  // The fill of the buffer follows from the bit count, so it must be taken before the count grows:
  // after 70 bytes it is 6.
  size_t used = (size_t)((m_nBits >> 3) & 63);
  m_nBits += (unsigned long long)nBytes << 3;
  while (nBytes > 0) {
    const size_t take = nBytes < 64 - used ? nBytes : 64 - used;
    memcpy(m_abBuffer + used, pData, take);
    used += take;
    pData += take;
    nBytes -= take;
    // A full block is used at once, so the buffer holds at most 63 bytes between calls.
    if (used == 64) {
      Transform(m_abBuffer);
      used = 0;
    }
  }
}

void CMD5::Final(BYTE abDigest[MD5_DIGEST_BYTES]) {
  // Taken before the padding, because Update counts the padding bytes into m_nBits as well.
  const unsigned long long bits = m_nBits;
  BYTE length[8];
  for (int i = 0; i < 8; ++i) length[i] = (BYTE)(bits >> (8 * i));
  // A one bit, zeros up to 56 bytes modulo 64, then the bit count.
  static const BYTE kPadding[64] = {0x80};
  const size_t used = (size_t)((bits >> 3) & 63);
  // With 3 bytes in the block, 53 of padding reach 56 and the length ends the block at 64. With 60
  // there is no room for the length, so 60 more reach 120 and a second block ends at 128.
  Update(kPadding, used < 56 ? 56 - used : 120 - used);
  Update(length, sizeof length);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) abDigest[4 * i + k] = (BYTE)(m_aState[i] >> (8 * k));
  Wipe();
}

void CMD5::ToHex(const BYTE abDigest[MD5_DIGEST_BYTES], char szOut[2 * MD5_DIGEST_BYTES + 1]) {
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < MD5_DIGEST_BYTES; ++i) {
    szOut[2 * i] = kDigits[abDigest[i] >> 4];
    szOut[2 * i + 1] = kDigits[abDigest[i] & 15];
  }
  szOut[2 * MD5_DIGEST_BYTES] = 0;
}
