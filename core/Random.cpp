#include "Random.h"

#include "SharedInfos.h"

namespace {

const int kStateWords = 624;
const int kShift = 397;
const DWORD kMatrix = 0x9908B0DFu;
const DWORD kUpperBit = 0x80000000u;
const DWORD kLowerBits = 0x7FFFFFFFu;

// The C library generator of the original platform, seeded afresh each time: its range is
// 0..32767 on every system, which glibc's rand() is not.
int TickDraw() {
  DWORD state = GetTickCount();
  state = state * 214013u + 2531011u;
  return (int)((state >> 16) & 0x7FFF);
}

void Twist(DWORD* mt) {
  for (int i = 0; i < kStateWords; ++i) {
    DWORD y = (mt[i] & kUpperBit) | (mt[(i + 1) % kStateWords] & kLowerBits);
    mt[i] = mt[(i + kShift) % kStateWords] ^ (y >> 1) ^ ((y & 1) ? kMatrix : 0);
  }
}

}  // namespace

int RandomTick() { return TickDraw(); }

void RandomSeed(SharedInfos* pSharedInfos, DWORD dwSeed) {
  if (!pSharedInfos) return;
  if (dwSeed == 0) dwSeed = (DWORD)TickDraw();
  DWORD* mt = pSharedInfos->m_adwRandomState;
  mt[0] = dwSeed;
  for (int i = 1; i < kStateWords; ++i) mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + (DWORD)i;
  pSharedInfos->m_wRandomIndex = kStateWords;
}

DWORD RandomNext(SharedInfos* pSharedInfos) {
  if (!pSharedInfos) return 0;
  DWORD* mt = pSharedInfos->m_adwRandomState;
  // Also catches an index that was never valid.
  if (pSharedInfos->m_wRandomIndex >= kStateWords) {
    Twist(mt);
    pSharedInfos->m_wRandomIndex = 0;
  }
  DWORD y = mt[pSharedInfos->m_wRandomIndex++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}
