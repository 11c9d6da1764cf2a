#include "LevelKinds.h"

#include "GameObject.h"

namespace {

const DWORD kKinds = 0x100;

PFN_LEVELMAKE* Makers() {
  static PFN_LEVELMAKE makers[kKinds] = {};
  return makers;
}

bool IsLevelCode(DWORD nType) { return nType >= eTypeLevel && nType < eTypeLevel + kKinds; }

}  // namespace

bool RegisterLevelKind(DWORD nType, PFN_LEVELMAKE pfMake) {
  if (!IsLevelCode(nType)) return false;
  Makers()[nType - eTypeLevel] = pfMake;
  return true;
}

CLevel* NewRegisteredLevel(DWORD nType, SharedInfos* pSharedInfos, WORD wIndex) {
  if (!IsLevelCode(nType)) return nullptr;
  const PFN_LEVELMAKE make = Makers()[nType - eTypeLevel];
  return make ? make(pSharedInfos, wIndex) : nullptr;
}
