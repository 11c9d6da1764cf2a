/*
 * Builds a grid of tiles for the world's mini-game levels and starts the level of a clicked tile.
 * Load gathers those levels in level order, lets the index list from the params write over the
 * front of that array, and turns the result into entries with a cell, a caption and a level
 * number. The base panel reaches the entries through GetEntry, so Load must have filled them
 * before tiles are laid out, run or drawn. Advance passes the grid's navigation result on to its
 * caller, and Unload drops the entries after the base's own data.
 */
#include "MoreBonus.h"

#include <new>

#include "GameObject.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "Log.h"
#include "MenuDialog.h"
#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"

namespace {

const WCHAR kSection[] = u"MORE_BONUS";
const DWORD kListSize = 4096;
// What a token of the list can show in a message.
const DWORD kTokenSize = 64;

bool IsSeparator(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A level number counted from 1: digits only, at least 1 and at most the level count.
bool ParseLevelNumber(const WCHAR* pToken, DWORD nLength, DWORD nLevelCount, DWORD* pnLevel) {
  // The limit is tested after each digit, so a long run of digits is refused before the value can
  // overflow. With 30 levels, "12" goes 1, 12 and gives level 11, while "31" fails at its second
  // digit. An empty token leaves 0 and fails too.
  unsigned long long value = 0;
  for (DWORD i = 0; i < nLength; ++i) {
    if (pToken[i] < u'0' || pToken[i] > u'9') return false;
    value = value * 10 + (DWORD)(pToken[i] - u'0');
    if (value > nLevelCount) return false;
  }
  if (value == 0) return false;
  *pnLevel = (DWORD)value - 1;
  return true;
}

}  // namespace

CMoreBonus::CMoreBonus(SharedInfos* pSharedInfos) : CTilePanel(pSharedInfos), m_pEntries(nullptr) {}

CMoreBonus::~CMoreBonus() { delete[] m_pEntries; }

TileEntry* CMoreBonus::GetEntry(DWORD nIndex) {
  // The elements are larger than a TileEntry, so code that knows only the base type must come
  // through here rather than index the array itself.
  return m_pEntries && nIndex < m_nEntries ? &m_pEntries[nIndex] : nullptr;
}

bool CMoreBonus::IsMiniGameLevel(DWORD nLevel) const {
  const CHiddenObjectsWorld* world = World();
  const CLevel* level = world ? world->GetLevel(nLevel) : nullptr;
  // The mini-game types are taken as one unbroken range, so a new mini-game type must lie between
  // these two values to get a tile.
  return level && level->m_nType >= eTypeLevelJigsaw && level->m_nType <= eTypeLevelMatch3;
}

DWORD* CMoreBonus::MiniGameLevels(DWORD* pnCount) const {
  const CHiddenObjectsWorld* world = World();
  const DWORD levels = world ? world->m_nLevelCount : 0;
  *pnCount = 0;
  for (DWORD i = 0; i < levels; ++i)
    if (IsMiniGameLevel(i)) ++*pnCount;
  if (*pnCount == 0) return nullptr;
  // When this allocation fails the count stays above zero, which is how Load tells lack of memory
  // from a world without mini-games.
  DWORD* order = new (std::nothrow) DWORD[*pnCount];
  DWORD k = 0;
  for (DWORD i = 0; order && i < levels; ++i)
    if (IsMiniGameLevel(i)) order[k++] = i;
  return order;
}

HRESULT CMoreBonus::ReadParam_ItemIndex(const WCHAR* szList, DWORD* pnOrder, DWORD nCount) {
  const CHiddenObjectsWorld* world = World();
  const DWORD levels = world ? world->m_nLevelCount : 0;
  const WCHAR* logPath = m_pSharedInfos->m_szLogPath;
  DWORD position = 0;
  // A count of zero ends the loop at once, so a null pnOrder is then never touched.
  for (const WCHAR* p = szList; *p && position < nCount;) {
    if (IsSeparator(*p)) {
      ++p;
      continue;
    }
    const WCHAR* token = p;
    while (*p && !IsSeparator(*p)) ++p;
    const DWORD length = (DWORD)(p - token);
    WCHAR text[kTokenSize];
    // The token has no terminator of its own inside the list. The size is its length plus one,
    // capped at the buffer, so the message shows this token and not the rest of the list.
    StrCopyW(text, length + 1 < kTokenSize ? length + 1 : kTokenSize, token);
    DWORD level = 0;
    // 0, a negative number or anything but digits is as far out as a number past the levels.
    if (!ParseLevelNumber(token, length, levels, &level)) {
      PrintLog(logPath, false,
               u"# CMoreBonus::ReadParam_ItemIndex error: invalid index (\"%s\") in \"MORE_BONUS_INDEX_LIST\"!!!\n",
               text);
      return K_FAIL;
    }
    if (!IsMiniGameLevel(level)) {
      PrintLog(logPath, false,
               u"# CMoreBonus::ReadParam_ItemIndex error: invalid index (\"%s\") in \"MORE_BONUS_INDEX_LIST\" this "
               u"referenced index level is not a mini game!!!\n",
               text);
      return K_FAIL;
    }
    pnOrder[position++] = level;
  }
  return K_OK;
}

HRESULT CMoreBonus::Load(int nLanguage) {
  bool missing = false;
  if (LoadStrings(nLanguage, u".morebonus", &missing) != K_OK) return K_FAIL;
  CParams* params = m_pSharedInfos->m_pGameParams;
  const int columns = params ? params->GetInt(kSection, u"MORE_BONUS_ROW_COUNT", 0) : 0;
  const int lines = params ? params->GetInt(kSection, u"MORE_BONUS_LINE_COUNT", 0) : 0;
  if (columns <= 0 || lines <= 0) return K_FAIL;

  DWORD count = 0;
  DWORD* order = MiniGameLevels(&count);
  if (count && !order) return K_OUT_OF_MEMORY;
  // Only the count is cut. The order array keeps its full length and is still freed whole below.
  if (count > TILE_PANEL_MAX_ENTRIES) count = TILE_PANEL_MAX_ENTRIES;
  WCHAR* list = new (std::nothrow) WCHAR[kListSize];
  HRESULT result = list ? K_OK : K_OUT_OF_MEMORY;
  if (result == K_OK) {
    params->GetString(kSection, u"MORE_BONUS_INDEX_LIST", u"", list, kListSize);
    result = ReadParam_ItemIndex(list, order, count);
  }
  delete[] list;
  if (result == K_OK) {
    // The old entries go only once the list has been read without error, so a bad list leaves them
    // in place.
    delete[] m_pEntries;
    m_pEntries = count ? new (std::nothrow) MoreBonusEntry[count]() : nullptr;
    if (count && !m_pEntries) result = K_OUT_OF_MEMORY;
  }
  float captionWidth = 0.0f, captionHeight = 0.0f;
  if (result == K_OK) {
    m_nEntries = count;
    for (DWORD i = 0; i < count; ++i) {
      MoreBonusEntry& entry = m_pEntries[i];
      entry.m_nColumn = (int)(i % (DWORD)columns);
      entry.m_nLine = (int)(i / (DWORD)columns);
      entry.m_bEnabled = 1;
      entry.m_nLevel = order[i];
      TakeCaption(&entry, i);
      // The line break is added before measuring, so the size kept is that of the text as stored.
      // An empty caption stays empty.
      if (entry.m_szCaption[0]) StrCatW(entry.m_szCaption, TILE_CAPTION_SIZE, u"\n");
      MeasureCaption(entry.m_szCaption, &captionWidth, &captionHeight);
    }
  }
  delete[] order;
  if (result != K_OK) return K_FAIL;
  if (LoadTiles(kSection, u"MORE_BONUS_TEXTURE_FILE_NAME", u"MORE_BONUS.png") != K_OK) return K_FAIL;
  LayoutTiles(m_nEntries, columns, lines, captionWidth, captionHeight);
  return K_OK;
}

HRESULT CMoreBonus::Unload() {
  CTilePanel::Unload();
  delete[] m_pEntries;
  m_pEntries = nullptr;
  return K_OK;
}

int CMoreBonus::Advance() {
  int tile = -1;
  const int nav = RunGrid(&tile);
  // The tile stays -1 unless RunGrid reports one. The downcast holds because GetEntry hands out
  // elements of the MoreBonusEntry array.
  const MoreBonusEntry* entry = tile >= 0 ? static_cast<MoreBonusEntry*>(GetEntry((DWORD)tile)) : nullptr;
  if (entry) {
    PlayClickSound();
    if (CHiddenObjectsWorld* world = World()) world->OnPlayBonus((int)entry->m_nLevel);
  }
  return nav;
}

void CMoreBonus::Render() {
  RenderTiles();
  if (CMenuDialog* menu = Menu()) menu->RenderNavButtons();
}
