#include "ConstructFile.h"

#include "ResultCodes.h"
#include "Stream.h"

namespace {

// A count of 4-byte codes, checked against its limit and against the codes and the fields
// that must still follow it, then the codes themselves.
bool ReadTypeList(CStream* pStream, DWORD nLimit, DWORD nBytesAfter, std::vector<DWORD>* pOut) {
  DWORD count = 0;
  if (!ReadValue(pStream, &count) || count > nLimit) return false;
  if (!StreamHolds(pStream, 1, count * 4u + nBytesAfter)) return false;
  std::vector<DWORD> types(count);
  for (DWORD& type : types)
    if (!ReadValue(pStream, &type)) return false;
  pOut->swap(types);
  return true;
}

}  // namespace

HRESULT ReadConstructFile(CStream* pStream, ConstructFile* pOut) {
  if (!pStream || !pOut) return K_FAIL;
  ConstructFile file;
  // After the levels come the tooltip count and the two switches; after the tooltips, the
  // switches.
  if (!ReadValue(pStream, &file.nConstructNumber) ||
      !ReadTypeList(pStream, CONSTRUCT_MAX_LEVELS, 4 + 2, &file.levelTypes) ||
      !ReadTypeList(pStream, CONSTRUCT_MAX_TOOLTIPS, 2, &file.tooltipTypes) || !ReadValue(pStream, &file.abSwitch[0]) ||
      !ReadValue(pStream, &file.abSwitch[1]))
    return K_FAIL;
  *pOut = file;
  return K_OK;
}
