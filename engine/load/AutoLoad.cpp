// The texture and mesh-texture loaders, the existence test and what the family shares.
#include "load/AutoLoad.h"

#include <cstdio>

#include "Log.h"
#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "load/AutoLoadCommon.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

// A value read from a params text may hold this many units; a prefix adds at most a path.
const size_t kWideValueUnits = PARAMS_BUFFER_SIZE + MAX_PATH;

// Copies text into name; false when it does not fit (name then holds the cut start).
bool CopyFitting(WCHAR* szName, const WCHAR* szText) {
  // A null text is copied as an empty one, so the buffer holds a terminated string in that case
  // too.
  StrCopyW(szName, AUTOLOAD_NAME_UNITS, szText ? szText : u"");
  // The source is measured, not the copy, since a cut copy looks like a complete name. With
  // MAX_PATH at 260, a text of 259 units fits and one of 260 does not, because the terminator
  // needs the last place.
  return StrLenW(szText) < AUTOLOAD_NAME_UNITS;
}

// A name joined to the data folder must stay inside it.
bool IsInsideName(const WCHAR* szName) {
  // A null name adds nothing to the folder, so it passes, and the lines below can read the first
  // unit without another test.
  if (!szName) return true;
  // A leading separator means a rooted path or a network share rather than a name below the data
  // folder.
  if (szName[0] == u'/' || szName[0] == u'\\') return false;
  // Catches a drive prefix such as "C:x". The first unit is tested before the second is read, so
  // an empty name is not read past its terminator.
  if (szName[0] && szName[1] == u':') return false;
  const WCHAR* component = szName;
  for (const WCHAR* p = szName;; ++p) {
    // The terminator ends a component just as a separator does, so a closing ".." is caught as
    // well as one in the middle.
    if (*p == 0 || *p == u'/' || *p == u'\\') {
      // Only a component that is exactly two dots is refused: "a/../b" fails at its second
      // component, while "a..b" and "..." pass.
      if (p - component == 2 && component[0] == u'.' && component[1] == u'.') return false;
      if (*p == 0) return true;
      component = p + 1;
    }
  }
}

// The order must follow the fields of RoadTexts: address, packer, file. Each text takes exactly
// one %s, the name or path that AutoLoadReportMissing supplies.
const RoadTexts kTextureFromParamTexts = {
    u"# AutoLoadTextureFromParam::MakeTextureFromAddress failed! (\"%s\")\n",
    u"# AutoLoadTextureFromParam::LoadTextureFromPacker failed! (\"%s\")\n",
    u"# AutoLoadTextureFromParam::LoadTextureFromFile failed! (\"%s\")\n",
};
const RoadTexts kTextureFromParamExTexts = {
    u"# AutoLoadTextureFromParamEx::eMakeTextureFromAddress failed! (\"%s\")\n",
    u"# AutoLoadTextureFromParamEx::eLoadTextureFromPacker failed! (\"%s\")\n",
    u"# AutoLoadTextureFromParamEx::eLoadTextureFromFile failed! (\"%s\")\n",
};
const RoadTexts kObjectTextureTexts = {
    u"# AutoLoad3DObjectTextureFromParam::MakeTextureFromAddress failed! (\"%s\")\n",
    u"# AutoLoad3DObjectTextureFromParam::LoadTextureFromPacker failed! (\"%s\")\n",
    u"# AutoLoad3DObjectTextureFromParam::LoadTextureFromFile failed! (\"%s\")\n",
};
const RoadTexts kObjectOneTextureTexts = {
    u"# AutoLoad3DObjectOneTextureFromParam::MakeOneTextureFromAddress failed! (\"%s\")\n",
    u"# AutoLoad3DObjectOneTextureFromParam::LoadOneTextureFromPacker failed! (\"%s\")\n",
    u"# AutoLoad3DObjectOneTextureFromParam::LoadOneTextureFromFile failed! (\"%s\")\n",
};

}  // namespace

// The higher bits are ignored, so 0x102 counts as road 2. The roads are compared as whole values,
// not as flags: 3 is unknown although it combines 1 and 2.
bool AutoLoadIsKnownRoad(DWORD dwRoad) {
  const DWORD road = dwRoad & 0xFF;
  return road == eMakeTextureFromAddress || road == eLoadTextureFromPacker || road == eLoadTextureFromFile;
}

// Without params the default is taken directly. The value first goes into a buffer longer than any
// accepted name, so CopyFitting can see the excess and answer false; an empty value fits and
// answers true.
bool AutoLoadReadName(const CParams* pParams, const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                      WCHAR* szName) {
  // Read whole first: a cut name could find another entry (a lookup also matches by prefix).
  WCHAR value[kWideValueUnits];
  // Leaves an empty text in the buffer before anything is asked to fill it.
  value[0] = 0;
  if (pParams)
    pParams->GetString(szSection, szKey, szDefault, value, (UINT)kWideValueUnits);
  else
    StrCopyW(value, kWideValueUnits, szDefault ? szDefault : u"");
  return CopyFitting(szName, value);
}

// Needs a valid pSharedInfos, which the loaders test before they get here. With params, GetPath
// receives the data folder as its prefix; without them the join is made here. True only means that
// the path fits, not that a file exists there.
bool AutoLoadReadPath(const CParams* pParams, const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                      const SharedInfos* pSharedInfos, WCHAR* szPath) {
  // A cut path can name another existing file ("x.png.bak" cut to "x.png"): refuse it.
  WCHAR path[kWideValueUnits];
  path[0] = 0;
  const WCHAR* prefix = pSharedInfos->m_szDataPath;
  if (pParams) {
    // The prefix goes into the call so that the joined length, not just the value's, is what
    // CopyFitting measures afterwards.
    pParams->GetPath(szSection, szKey, szDefault, path, (UINT)kWideValueUnits, prefix);
  } else if (szDefault && szDefault[0] && IsInsideName(szDefault)) {
    // Reached only for a default that is not empty and stays inside the folder. Any other default
    // leaves the path empty, which still fits, so the failure shows up when the caller tries to
    // open it.
    StrCopyW(path, kWideValueUnits, prefix);
    StrCatW(path, kWideValueUnits, szDefault);
  }
  return CopyFitting(szPath, path);
}

bool AutoLoadFindStatic(SharedInfos* pSharedInfos, const WCHAR* szName, StaticResource* pResource) {
  // A build without resources in memory has no finder: the road then finds nothing.
  return pSharedInfos->pfGetResStatic && pSharedInfos->pfGetResStatic(szName, pResource) >= 0;
}

// On a hit the caller's record describes the entry found. Which record is passed therefore
// matters: the main packer's own record is moved by the search, a separate one leaves it alone.
bool AutoLoadFindPacker(SharedInfos* pSharedInfos, const WCHAR* szName, PackerRecord* pRecord) {
  return pSharedInfos->pfGetResPacker && pSharedInfos->pfGetResPacker(szName, pRecord) >= 0;
}

// The format must hold exactly one %s. The two texts are separate so that the log can show a full
// path while the error text keeps the short name. The constant failure result lets callers return
// this call directly.
HRESULT AutoLoadReportMissing(SharedInfos* pSharedInfos, const WCHAR* szFormat, const WCHAR* szLogText,
                              const WCHAR* szErrorText) {
  // Written although most log calls are switched off: the user sees what was missing.
  PrintLog(pSharedInfos->m_szLogPath, true, szFormat, szLogText);
  FormatW(pSharedInfos->m_szError, MAX_PATH, u"Missing file: %s", szErrorText);
  return K_FAIL;
}

// The road is tested before pSharedInfos, so an unknown road answers K_OK even with a null
// pointer. This loader does not use AutoLoadByRoad because its name is given, not read from
// params.
HRESULT AutoLoadTexture(DWORD dwRoad, C3DTexture* pTexture, const WCHAR* szName, SharedInfos* pSharedInfos) {
  if (!AutoLoadIsKnownRoad(dwRoad)) return K_OK;
  if (!pSharedInfos) return K_FAIL;
  SharedInfos* si = pSharedInfos;
  WCHAR name[AUTOLOAD_NAME_UNITS] = {};
  // The result is kept rather than acted on at once: a name that is too long must still reach the
  // report of its road, which shows the cut start.
  const bool nameFits = CopyFitting(name, szName);
  switch (dwRoad & 0xFF) {
    case eMakeTextureFromAddress:
      // The order of the tests matters: a name that does not fit or a null texture stops before
      // the finder, so m_staticResource is then left as it was. Only a hit gives the texture an
      // address and size to read.
      if (nameFits && pTexture && AutoLoadFindStatic(si, name, &si->m_staticResource) &&
          pTexture->MakeTextureFromAddress(si->m_staticResource.pAddress, si->m_staticResource.dwSize, name) >= 0)
        return K_OK;
      return AutoLoadReportMissing(si, u"# AutoLoadTexture::MakeTextureFromAddress failed! (\"%s\")\n", name,
                                   name);
    case eLoadTextureFromPacker:
      // The search works on the shared main packer record itself, and the texture then loads from
      // the entry that record was moved to.
      if (nameFits && pTexture && AutoLoadFindPacker(si, name, &si->m_mainPacker) &&
          pTexture->LoadTextureFromPacker(&si->m_mainPacker) >= 0)
        return K_OK;
      return AutoLoadReportMissing(si, u"# AutoLoadTexture::LoadTextureFromPacker failed! (\"%s\")\n", name, name);
    default: {
      WCHAR path[AUTOLOAD_NAME_UNITS];
      FormatW(path, AUTOLOAD_NAME_UNITS, u"%s%s", si->m_szDataPath, name);
      // Folder and name can each fit while their sum does not. A folder of 200 units takes a name
      // of up to 59; one of 60 makes 260 and leaves no place for the terminator.
      const bool pathFits = nameFits && StrLenW(si->m_szDataPath) + StrLenW(name) < AUTOLOAD_NAME_UNITS;
      // The name is checked here because this road joins it to the folder itself, without GetPath.
      if (pathFits && IsInsideName(name) && pTexture && pTexture->LoadTextureFromFile(path) >= 0) return K_OK;
      return AutoLoadReportMissing(si, u"# AutoLoadTexture::LoadTextureFromFile failed! (\"%s\")\n", path, name);
    }
  }
}

// The texture pointer is tested inside the operations, after the finder has run. A null texture
// therefore ends as a reported failure like any other, but the shared resource record may already
// have changed.
HRESULT AutoLoadTextureFromParam(DWORD dwRoad, C3DTexture* pTexture, const WCHAR* szSection, const WCHAR* szKey,
                                 const WCHAR* szDefault, CParams* pParams, SharedInfos* pSharedInfos) {
  if (!AutoLoadIsKnownRoad(dwRoad)) return K_OK;
  if (!pSharedInfos) return K_FAIL;
  return AutoLoadByRoad(
      dwRoad, kTextureFromParamTexts, szSection, szKey, szDefault, pParams, pSharedInfos,
      [&](const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
        return pTexture ? pTexture->MakeTextureFromAddress(pData, dwSize, szName) : K_FAIL;
      },
      [&](PackerRecord* pRecord) { return pTexture ? pTexture->LoadTextureFromPacker(pRecord) : K_FAIL; },
      [&](const WCHAR* szPath) { return pTexture ? pTexture->LoadTextureFromFile(szPath) : K_FAIL; });
}

// Null stands for every failure here, including an unknown road, for which nothing is logged. A
// failure on a known road is logged by AutoLoadByRoad as in the other loaders.
C3DTexture* AutoLoadTextureFromParamEx(DWORD dwRoad, DWORD dwTextureFlags, DWORD dwTextureFlags2,
                                       const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                                       CParams* pParams, SharedInfos* pSharedInfos) {
  if (!AutoLoadIsKnownRoad(dwRoad) || !pSharedInfos) return nullptr;
  C3DEngine* engine = Get3DEngine(pSharedInfos);
  C3DTexture* texture = nullptr;
  // A null texture is the look-up's failure.
  auto answer = [&](C3DTexture* pFound) {
    // The pointer is kept in the outer variable because AutoLoadByRoad passes back only a result
    // code. K_OK and K_FAIL translate the pointer into the sign that it tests.
    texture = pFound;
    return pFound ? K_OK : K_FAIL;
  };
  const HRESULT hr = AutoLoadByRoad(
      dwRoad, kTextureFromParamExTexts, szSection, szKey, szDefault, pParams, pSharedInfos,
      [&](const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
        // Without an engine the answer is null, so the road reports a failure instead of calling
        // through a null pointer.
        return answer(engine ? engine->FindOrMakeTextureFromAddress(dwTextureFlags, dwTextureFlags2, pData, dwSize,
                                                                    szName)
                             : nullptr);
      },
      [&](PackerRecord* pRecord) {
        return answer(engine ? engine->FindOrLoadTextureFromPacker(dwTextureFlags, dwTextureFlags2, pRecord)
                             : nullptr);
      },
      [&](const WCHAR* szPath) {
        return answer(engine ? engine->FindOrLoadTextureFromFile(dwTextureFlags, dwTextureFlags2, szPath)
                             : nullptr);
      });
  // On a known road a result that is not negative means an operation ran and answered with a
  // texture, so the pointer returned here is then not null.
  return hr >= 0 ? texture : nullptr;
}

// Works like AutoLoadTextureFromParam, but the object's operations also take the two flag words
// and the stage, which the lambdas add to what the road found. A null object is reported as a
// failure after the search.
HRESULT AutoLoad3DObjectTextureFromParam(DWORD dwRoad, C3DObject* pObject, DWORD dwTextureFlags,
                                         DWORD dwTextureFlags2, DWORD dwStage, const WCHAR* szSection,
                                         const WCHAR* szKey, const WCHAR* szDefault, CParams* pParams,
                                         SharedInfos* pSharedInfos) {
  if (!AutoLoadIsKnownRoad(dwRoad)) return K_OK;
  if (!pSharedInfos) return K_FAIL;
  const int stage = (int)dwStage;
  return AutoLoadByRoad(
      dwRoad, kObjectTextureTexts, szSection, szKey, szDefault, pParams, pSharedInfos,
      [&](const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
        return pObject ? pObject->MakeTextureFromAddress(dwTextureFlags, dwTextureFlags2, pData, dwSize, stage,
                                                         szName)
                       : K_FAIL;
      },
      [&](PackerRecord* pRecord) {
        return pObject ? pObject->LoadTextureFromPacker(dwTextureFlags, dwTextureFlags2, pRecord, stage) : K_FAIL;
      },
      [&](const WCHAR* szPath) {
        return pObject ? pObject->LoadTextureFromFile(dwTextureFlags, dwTextureFlags2, szPath, stage) : K_FAIL;
      });
}

// The counterpart for one group of the object: group and stage travel next to each other as plain
// ints, in that order, so swapping them would compile without complaint.
HRESULT AutoLoad3DObjectOneTextureFromParam(DWORD dwRoad, C3DObject* pObject, DWORD dwTextureFlags,
                                            DWORD dwTextureFlags2, DWORD dwGroup, DWORD dwStage,
                                            const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                                            CParams* pParams, SharedInfos* pSharedInfos) {
  if (!AutoLoadIsKnownRoad(dwRoad)) return K_OK;
  if (!pSharedInfos) return K_FAIL;
  const int group = (int)dwGroup, stage = (int)dwStage;
  return AutoLoadByRoad(
      dwRoad, kObjectOneTextureTexts, szSection, szKey, szDefault, pParams, pSharedInfos,
      [&](const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
        return pObject ? pObject->MakeOneTextureFromAddress(dwTextureFlags, dwTextureFlags2, pData, dwSize, group,
                                                            stage, szName)
                       : K_FAIL;
      },
      [&](PackerRecord* pRecord) {
        return pObject
                   ? pObject->LoadOneTextureFromPacker(dwTextureFlags, dwTextureFlags2, pRecord, group, stage)
                   : K_FAIL;
      },
      [&](const WCHAR* szPath) {
        return pObject ? pObject->LoadOneTextureFromFile(dwTextureFlags, dwTextureFlags2, szPath, group, stage)
                       : K_FAIL;
      });
}

// Follows the same roads as the loaders but stops after the search. A hit on road 1 or 2 still
// fills the shared record, so a later reader of that record sees this resource and not the earlier
// one.
HRESULT AutoExistingFromParam(DWORD dwRoad, const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                              CParams* pParams, SharedInfos* pSharedInfos) {
  if (!AutoLoadIsKnownRoad(dwRoad)) return K_OK;
  if (!pSharedInfos) return K_FAIL;
  SharedInfos* si = pSharedInfos;
  WCHAR name[AUTOLOAD_NAME_UNITS] = {};
  const WCHAR* format = nullptr;
  switch (dwRoad & 0xFF) {
    case eMakeTextureFromAddress:
      if (AutoLoadReadName(pParams, szSection, szKey, szDefault, name) &&
          AutoLoadFindStatic(si, name, &si->m_staticResource))
        return K_OK;
      // Each case only picks its text; the line is written once, after the switch. These formats
      // take two texts, section and key, unlike the single name of the loaders.
      format = u"# AutoExistingFromParam::m_pSharedInfos->pfGetResStatic failed! Section:\"%s\" Key:\"%s\"\n";
      break;
    case eLoadTextureFromPacker:
      if (AutoLoadReadName(pParams, szSection, szKey, szDefault, name) &&
          AutoLoadFindPacker(si, name, &si->m_mainPacker))
        return K_OK;
      format = u"# AutoExistingFromParam::m_pSharedInfos->pfGetResPacker failed! Section:\"%s\" Key:\"%s\"\n";
      break;
    default:
      // On this road the buffer holds the full path, not the bare name.
      if (AutoLoadReadPath(pParams, szSection, szKey, szDefault, si, name)) {
        // Existing here means that the file can be opened for reading: one that is present but
        // locked or denied counts as missing. The handle is closed at once, so the test holds
        // nothing open.
        FILE* file = _wfopen(name, u"rb");
        if (file) {
          fclose(file);
          return K_OK;
        }
      }
      format = u"# AutoExistingFromParam::FileOpen failed! Section:\"%s\" Key:\"%s\"\n";
      break;
  }
  // Null texts are replaced by empty ones, because a null pointer is not a valid argument for %s.
  PrintLog(si->m_szLogPath, true, format, szSection ? szSection : u"", szKey ? szKey : u"");
  return K_FAIL;
}
