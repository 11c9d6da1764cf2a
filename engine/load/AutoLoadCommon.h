// What the AutoLoad loaders share: reading a name or path that must fit, the finders of the
// roads and the failure report.
#pragma once

#include <windows.h>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "load/AutoLoad.h"

class CParams;

// Every name and path buffer of the loaders holds MAX_PATH units.
#define AUTOLOAD_NAME_UNITS MAX_PATH

// Roads 1, 2 and 4; any other does nothing.
bool AutoLoadIsKnownRoad(DWORD dwRoad);

// The value of the key, else the default, into szName. False when it is longer than
// AUTOLOAD_NAME_UNITS - 1: szName then holds its cut start, for the message only.
bool AutoLoadReadName(const CParams* pParams, const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                      WCHAR* szName);
// m_szDataPath followed by the key's value (else the default; nothing when that is empty),
// as CParams::GetPath gives it. False when it does not fit, as above.
bool AutoLoadReadPath(const CParams* pParams, const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                      const SharedInfos* pSharedInfos, WCHAR* szPath);

// The static finder; false when it is not set or answers a failure.
bool AutoLoadFindStatic(SharedInfos* pSharedInfos, const WCHAR* szName, StaticResource* pResource);
// The packer finder into the record; false when it is not set or answers a failure.
bool AutoLoadFindPacker(SharedInfos* pSharedInfos, const WCHAR* szName, PackerRecord* pRecord);

// The log line (always written) with szLogText, then "Missing file: %s" with szErrorText.
// 0x80000001.
HRESULT AutoLoadReportMissing(SharedInfos* pSharedInfos, const WCHAR* szFormat, const WCHAR* szLogText,
                              const WCHAR* szErrorText);

// The road's three texts: built-in memory, packer, file.
struct RoadTexts {
  const WCHAR* szAddress;
  const WCHAR* szPacker;
  const WCHAR* szFile;
};

// The pattern of the family: the name from the params, the road's finder, then the operation
// of that road. Each operation answers a result; negative is the failure.
template <class FromAddress, class FromPacker, class FromFile>
HRESULT AutoLoadByRoad(DWORD dwRoad, const RoadTexts& texts, const WCHAR* szSection, const WCHAR* szKey,
                   const WCHAR* szDefault, const CParams* pParams, SharedInfos* si, FromAddress fromAddress,
                   FromPacker fromPacker, FromFile fromFile) {
  WCHAR name[AUTOLOAD_NAME_UNITS] = {};
  switch (dwRoad & 0xFF) {
    case eMakeTextureFromAddress:
      if (AutoLoadReadName(pParams, szSection, szKey, szDefault, name) &&
          AutoLoadFindStatic(si, name, &si->m_staticResource) &&
          fromAddress(si->m_staticResource.pAddress, si->m_staticResource.dwSize, name) >= 0)
        return K_OK;
      return AutoLoadReportMissing(si, texts.szAddress, name, name);
    case eLoadTextureFromPacker:
      if (AutoLoadReadName(pParams, szSection, szKey, szDefault, name) &&
          AutoLoadFindPacker(si, name, &si->m_mainPacker) && fromPacker(&si->m_mainPacker) >= 0)
        return K_OK;
      return AutoLoadReportMissing(si, texts.szPacker, name, name);
    case eLoadTextureFromFile:
      if (AutoLoadReadPath(pParams, szSection, szKey, szDefault, si, name) && fromFile(name) >= 0) return K_OK;
      return AutoLoadReportMissing(si, texts.szFile, name, name);
    default:
      return K_OK;
  }
}
