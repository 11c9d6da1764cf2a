// The game's make-up from its construction file: the levels and tooltips it lists, made by
// their type codes and read from their files, then the labels, the timer and the tutorial
// table.
#include <new>

#include "ConstructFile.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Labels.h"
#include "Level.h"
#include "LevelKinds.h"
#include "LevelScene.h"
#include "Log.h"
#include "Random.h"
#include "ResultCodes.h"
#include "Stream.h"
#include "Timer.h"
#include "Tooltip.h"
#include "TooltipAction.h"
#include "TooltipItems.h"
#include "WideText.h"

namespace {

// Builds the game's objects in a fixed order, and the first failure ends the preparation.
// OnPrepareGame reads the type lists, then MakeLevels and MakeTooltips turn each code into an
// object whose place in the list is also its file number. ReadObjectFile creates every object and
// reads its definition; the labels and the timer load their models as well. The objects are held
// in the world's members from the moment they are made, so a failure leaves the earlier ones
// there. Streams are deleted here after use, on success and on failure alike.
void CloseStream(CStream* pStream) {
  if (!pStream) return;
  pStream->Close();
  delete pStream;
}

}  // namespace

// The numbers run from 1 to 11 across OnPrepareGame and its helpers, so the last one in the log
// tells where it stopped: a log ending at 004 points to MakeTooltips.
void CHiddenObjectsWorld::LogPrepareStage(int iStage) const {
  PrintLog(m_pSharedInfos->m_szLogPath, false, u"# CHiddenObjectsWorld::OnPrepareGame %03d\n", iStage);
}

HRESULT CHiddenObjectsWorld::OnPrepareGame() {
  GameData* data = Data();
  if (!data) return K_FAIL;
  RandomSeed(m_pSharedInfos, (DWORD)RandomTick());
  LogPrepareStage(1);
  CStream* stream = OpenRawData(u"OnPrepareGame", u"_construct.raw");
  if (!stream) return K_FAIL;
  ConstructFile file;
  const HRESULT read = ReadConstructFile(stream, &file);
  // Closed before the result is looked at, so the failing path doesn't leak the stream.
  CloseStream(stream);
  if (read < 0) return K_FAIL;
  data->m_nConstructNumber = file.nConstructNumber;
  data->m_abConstructSwitch[0] = file.abSwitch[0];
  data->m_abConstructSwitch[1] = file.abSwitch[1];
  LogPrepareStage(2);
  if (MakeLevels(file) < 0) return K_FAIL;
  LogPrepareStage(4);
  if (MakeTooltips(file) < 0) return K_FAIL;
  LogPrepareStage(6);
  if (MakeLabelsAndTimer() < 0) return K_FAIL;
  LogPrepareStage(9);
  if (ReadTutorialTable() < 0) return K_FAIL;
  LogPrepareStage(11);
  return K_OK;
}

// The scene is the game's own kind; every other kind of level registers its code
// (RegisterLevelKind).
CLevel* CHiddenObjectsWorld::NewLevel(DWORD nType, WORD wIndex) {
  if (nType == eTypeLevelScene) return new (std::nothrow) CLevelScene(m_pSharedInfos, wIndex);
  return NewRegisteredLevel(nType, m_pSharedInfos, wIndex);
}

CTooltip* CHiddenObjectsWorld::NewTooltip(DWORD nType, WORD wIndex) {
  if (nType == eTypeTooltipAction) return new (std::nothrow) CTooltipAction(m_pSharedInfos, wIndex);
  if (nType == eTypeTooltipItems) return new (std::nothrow) CTooltipItems(m_pSharedInfos, wIndex);
  // An unknown code gives null, as a failed allocation does, and MakeTooltips ends with K_FAIL for
  // both.
  return nullptr;
}

HRESULT CHiddenObjectsWorld::ReadObjectFile(CGameObject* pObject, const WCHAR* szFamily, DWORD nIndex) {
  // Null is accepted so that callers can pass on the result of a nothrow new unchecked. Create
  // must succeed before the definition is read. On failure the object is not deleted; it stays
  // with the caller.
  if (!pObject || pObject->Create() < 0) return K_FAIL;
  WCHAR name[64];
  // Family "level" with index 3 gives _level_3.raw.
  FormatW(name, 64, u"_%s_%u.raw", szFamily, nIndex);
  CStream* stream = OpenRawData(u"OnPrepareGame", name);
  if (!stream) return K_FAIL;
  const HRESULT read = pObject->ReadDefinition(stream);
  CloseStream(stream);
  return read < 0 ? K_FAIL : K_OK;
}

HRESULT CHiddenObjectsWorld::MakeLevels(const ConstructFile& file) {
  const DWORD count = (DWORD)file.levelTypes.size();
  // The trailing () fills the array with nulls, and the count is set before the loop. If level 2
  // of 5 can't be made, entries 2 to 4 are null, so code that walks the whole array must expect
  // them. An empty list still gets an array of one null entry with a count of 0.
  m_ppLevels = new (std::nothrow) CLevel*[count ? count : 1]();
  if (!m_ppLevels) return K_FAIL;
  m_nLevelCount = count;
  for (DWORD i = 0; i < count; ++i) {
    m_ppLevels[i] = NewLevel(file.levelTypes[i], (WORD)i);
    if (!m_ppLevels[i]) return K_FAIL;
    if (ReadObjectFile(m_ppLevels[i], u"level", i) < 0) return K_FAIL;
  }
  LogPrepareStage(3);
  return K_OK;
}

HRESULT CHiddenObjectsWorld::MakeTooltips(const ConstructFile& file) {
  const DWORD count = (DWORD)file.tooltipTypes.size();
  // Null-filled and counted before the loop, as the levels are, so a partly built list can be told
  // by its null entries.
  m_ppTooltips = new (std::nothrow) CTooltip*[count ? count : 1]();
  if (!m_ppTooltips) return K_FAIL;
  m_nTooltipCount = count;
  for (DWORD i = 0; i < count; ++i) {
    m_ppTooltips[i] = NewTooltip(file.tooltipTypes[i], (WORD)i);
    if (!m_ppTooltips[i]) return K_FAIL;
    if (ReadObjectFile(m_ppTooltips[i], u"tooltip", i) < 0) return K_FAIL;
  }
  LogPrepareStage(5);
  return K_OK;
}

// pObject must not be null here; MakeLabelsAndTimer ensures it by calling ReadObjectFile first,
// which refuses null and so stops the || before this call.
HRESULT CHiddenObjectsWorld::LoadObjectModels(CGameObject* pObject, const WCHAR* szFamily) {
  if (pObject->LoadObjects() >= 0) return K_OK;
  PrintLog(m_pSharedInfos->m_szLogPath, false, u"# CHiddenObjectsWorld::OnPrepareGame failed! \"%s_%s_0.obj.3dx\" did not load !!!\n",
           Data()->m_szRawFolder, szFamily);
  return K_FAIL;
}

HRESULT CHiddenObjectsWorld::MakeLabelsAndTimer() {
  m_pLabels = new (std::nothrow) CLabels(m_pSharedInfos, 0);
  if (ReadObjectFile(m_pLabels, u"labels", 0) < 0 || LoadObjectModels(m_pLabels, u"labels") < 0) return K_FAIL;
  LogPrepareStage(7);
  m_pTimer = new (std::nothrow) CTimer(m_pSharedInfos, 0);
  if (ReadObjectFile(m_pTimer, u"timer", 0) < 0 || LoadObjectModels(m_pTimer, u"timer") < 0) return K_FAIL;
  LogPrepareStage(8);
  return K_OK;
}

HRESULT CHiddenObjectsWorld::ReadTutorialTable() {
  CStream* stream = OpenRawData(u"OnPrepareGame", u"_menu_tuto.raw");
  if (!stream) return K_FAIL;
  DWORD table[TUTORIAL_TABLE_SIZE];
  bool read = true;
  // After the first failed read the && skips the remaining ones, and the stream is still closed
  // below.
  for (DWORD& id : table) read = read && ReadValue(stream, &id);
  CloseStream(stream);
  if (!read) return K_FAIL;
  GameData* data = Data();
  // Copied only once the whole table has been read, so a short file leaves the game's table
  // untouched.
  for (int i = 0; i < TUTORIAL_TABLE_SIZE; ++i) data->m_anTutoTable[i] = table[i];
  LogPrepareStage(10);
  return K_OK;
}
