/*
 * Maps a level's type code to the functions that make and solve it, through one static table that
 * registration fills and both lookups read.
 */
#include "LevelKinds.h"

#include "GameObject.h"
#include "Level.h"

namespace {

const DWORD kKinds = 0x100;

struct LevelKind {
  PFN_LEVELMAKE pfMake;
  PFN_LEVELSOLVE pfSolve;
};

LevelKind* KindOf(DWORD nType) {
  static LevelKind kinds[kKinds] = {};
  // The range test precedes the subtraction, so a code below eTypeLevel cannot wrap round to a
  // slot; from 0x4000, 0x4003 takes slot 3 and 0x4100 gives null.
  return nType >= eTypeLevel && nType < eTypeLevel + kKinds ? &kinds[nType - eTypeLevel] : nullptr;
}

}  // namespace

bool RegisterLevelKind(DWORD nType, PFN_LEVELMAKE pfMake, PFN_LEVELSOLVE pfSolve) {
  LevelKind* kind = KindOf(nType);
  if (!kind) return false;
  kind->pfMake = pfMake;
  kind->pfSolve = pfMake ? pfSolve : nullptr;
  return true;
}

CLevel* NewRegisteredLevel(DWORD nType, SharedInfos* pSharedInfos, WORD wIndex) {
  const LevelKind* kind = KindOf(nType);
  return kind && kind->pfMake ? kind->pfMake(pSharedInfos, wIndex) : nullptr;
}

bool SolveRegisteredLevel(CLevel* pLevel) {
  const LevelKind* kind = pLevel ? KindOf(pLevel->m_nType) : nullptr;
  if (!kind || !kind->pfSolve) return false;
  kind->pfSolve(pLevel);
  return true;
}
