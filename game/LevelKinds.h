// The kinds of level the world can make from the type codes of "%s_construct.raw". The game
// knows only its own scene; the mini-games register themselves here from the program's start
// (RegisterMiniGames), so the game library never depends on them.
#pragma once

#include <windows.h>

struct SharedInfos;
class CLevel;

typedef CLevel* (*PFN_LEVELMAKE)(SharedInfos* pSharedInfos, WORD wIndex);
// The developer's solve of a level of the kind (the world's OnSolve in play).
typedef void (*PFN_LEVELSOLVE)(CLevel* pLevel);

// The maker and the solve of a level code (0x4000 to 0x40FF); a second registration replaces
// the first, a null maker removes the kind. False for a code outside the levels' range.
bool RegisterLevelKind(DWORD nType, PFN_LEVELMAKE pfMake, PFN_LEVELSOLVE pfSolve);
// A new level of that code, or null when no kind is registered for it (or allocation failed).
CLevel* NewRegisteredLevel(DWORD nType, SharedInfos* pSharedInfos, WORD wIndex);
// Solves the level through its kind: false when its kind is not registered or has no solve.
bool SolveRegisteredLevel(CLevel* pLevel);
