// The construction file "%s_construct.raw": which levels and tooltips the game is made of, by
// their type codes, in the order of their files' numbers.
#pragma once

#include <windows.h>

#include <vector>

class CStream;

// The most levels and tooltips a construction may list: the level actions address at most
// this many owners, and the level bytes of the profile blocks count up to 256 levels.
#define CONSTRUCT_MAX_LEVELS 128u
#define CONSTRUCT_MAX_TOOLTIPS 128u

struct ConstructFile {
  DWORD nConstructNumber = 0;
  std::vector<DWORD> levelTypes;
  std::vector<DWORD> tooltipTypes;
  BYTE abSwitch[2] = {1, 1};
};

// The body after the header: u32 construct number, u32 N, N type codes, u32 M, M type codes,
// two switch bytes. 0x80000001 at a short read, or when a count passes its limit or what the
// stream still holds (nothing is allocated for it then); the record is left as it was.
HRESULT ReadConstructFile(CStream* pStream, ConstructFile* pOut);
