// The program's random numbers: MT19937 kept in the shared record.
#pragma once

#include <windows.h>

struct SharedInfos;

// Seeds the generator; a seed of 0 takes a seed in 0..32767 from the tick count instead.
void RandomSeed(SharedInfos* pSharedInfos, DWORD dwSeed);
// The next 32-bit number; callers scale it themselves (r * 2^-32 for [0, 1)).
DWORD RandomNext(SharedInfos* pSharedInfos);
// A value in 0..32767 drawn from the tick count, the same every call within one millisecond.
int RandomTick();
