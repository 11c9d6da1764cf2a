/*
 * Shows a grid of games and, for the one picked, a paged description with a link to its web page.
 * Load reads the entries from two sets of params and the string table, then prepares the popup and
 * the tiles. After that m_nSelected decides everything: while it is negative Advance and Render
 * work on the grid, otherwise on the description. Select enters the description and RunDetail
 * leaves it when the popup reports its end. The popup holds the address of a member of this panel,
 * so it must not outlive the panel.
 */
#include "MoreGames.h"

#include <new>

#include "Background.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "ManagedWorld.h"
#include "Log.h"
#include "MenuDialog.h"
#include "Params.h"
#include "PrintTextCallback.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "StringTable.h"
#include "WideText.h"
#include "scene/3DContainer.h"

namespace {

const WCHAR kSection[] = u"MORE_GAMES";
// The web site button of the grid and the game's page button of a description.
const int kBarWebSite = 22;
const int kBarGamePage = 25;

}  // namespace

void CMoreGames::CDetailDialog::PlayClickSound() { m_pPanel->PlayClickSound(); }

CMoreGames::CMoreGames(SharedInfos* pSharedInfos)
    : CTilePanel(pSharedInfos), m_pEntries(nullptr), m_nSelected(-1), m_pDetail(nullptr), m_detailDialog(this) {}

CMoreGames::~CMoreGames() {
  delete[] m_pEntries;
  // Deleted in the destructor body, while m_detailDialog, whose address the popup was given, still
  // exists.
  delete m_pDetail;
}

TileEntry* CMoreGames::GetEntry(DWORD nIndex) {
  return m_pEntries && nIndex < m_nEntries ? &m_pEntries[nIndex] : nullptr;
}

MoreGamesEntry* CMoreGames::Selected() {
  return m_nSelected >= 0 ? static_cast<MoreGamesEntry*>(GetEntry((DWORD)m_nSelected)) : nullptr;
}

HRESULT CMoreGames::Load(int nLanguage) {
  const WCHAR* logPath = m_pSharedInfos->m_szLogPath;
  bool missing = false;
  if (LoadStrings(nLanguage, u".moregames", &missing) != K_OK) {
    if (missing)
      PrintLog(logPath, false, u"# CMoreGames::Load failed! \"%s\" is missing !!!\n", m_pSharedInfos->m_szScratch);
    else
      PrintLog(logPath, false, u"# CMoreGames::Load failed! \"%s\" is damaged !!!\n", m_pSharedInfos->m_szScratch);
    return K_FAIL;
  }
  CParams* params = m_pSharedInfos->m_pGameParams;
  const int columns = params ? params->GetInt(kSection, u"MORE_GAMES_ROW_COUNT", 0) : 0;
  const int lines = params ? params->GetInt(kSection, u"MORE_GAMES_LINE_COUNT", 0) : 0;
  const int count = params ? params->GetInt(kSection, u"MORE_GAMES_COUNT", 0) : 0;
  if (columns <= 0 || lines <= 0 || count <= 0) return K_FAIL;
  if (count > TILE_PANEL_MAX_ENTRIES) {
    PrintLog(logPath, false, u"# CMoreGames::Load failed! MORE_GAMES_COUNT %d is above %d !!!\n", count,
             TILE_PANEL_MAX_ENTRIES);
    return K_FAIL;
  }
  float captionWidth = 0.0f, captionHeight = 0.0f;
  DWORD shown = 0;
  // The steps run from left to right and stop at the first failure. ReadEntries also fills the
  // caption size and the shown count that the layout below needs.
  if (ReadEntries((DWORD)count, &captionWidth, &captionHeight, &shown) != K_OK || LoadDetail() != K_OK ||
      LoadTiles(kSection, u"MORE_GAMES_TEXTURE_FILE_NAME", u"more_games.png") != K_OK)
    return K_FAIL;
  // The layout is made for the enabled entries alone: with 10 entries of which 3 are disabled, it
  // is given 7.
  LayoutTiles(shown, columns, lines, captionWidth, captionHeight);
  return K_OK;
}

HRESULT CMoreGames::ReadEntries(DWORD nCount, float* pfCaptionWidth, float* pfCaptionHeight, DWORD* pnShown) {
  CParams* params = m_pSharedInfos->m_pGameParams;
  if (!params || nCount == 0 || nCount > TILE_PANEL_MAX_ENTRIES) return K_FAIL;
  delete[] m_pEntries;
  m_pEntries = new (std::nothrow) MoreGamesEntry[nCount]();
  m_nEntries = m_pEntries ? nCount : 0;
  if (!m_pEntries) return K_OUT_OF_MEMORY;
  const GameData* data = m_pSharedInfos->m_pGameData;
  CParams* links = data ? data->m_pMoreGamesParams : nullptr;
  const CManagedWorld* world = ManagedWorld();
  WCHAR key[64];
  for (DWORD i = 0; i < m_nEntries; ++i) {
    MoreGamesEntry& entry = m_pEntries[i];
    // The keys count from 1, so entry 0 reads the MORE_GAMES_1_ keys.
    const int n = (int)i + 1;
    FormatW(key, 64, u"MORE_GAMES_%d_ENABLE", n);
    // Without the more-games params every entry is disabled. An enabled entry therefore proves
    // that links is not null, which the address read further down relies on. A disabled entry
    // keeps its zeroed fields.
    entry.m_bEnabled = links && links->GetBool(kSection, key, false) ? 1 : 0;
    if (!entry.m_bEnabled) continue;
    FormatW(key, 64, u"MORE_GAMES_%d_ROW", n);
    entry.m_nColumn = params->GetInt(kSection, key, 0);
    FormatW(key, 64, u"MORE_GAMES_%d_LINE", n);
    entry.m_nLine = params->GetInt(kSection, key, 0);
    FormatW(key, 64, u"MORE_GAMES_%d_APP_NAME", n);
    params->GetString(kSection, key, u"", entry.m_szAppName, TILE_APP_NAME_SIZE);
    // Each game owns two strings, the caption and then the description. Entry 2 uses strings 4 and
    // 5, and ShowDescription relies on the same pairing.
    TakeCaption(&entry, 2 * i);
    MeasureCaption(entry.m_szCaption, pfCaptionWidth, pfCaptionHeight);
    FormatW(key, 64, u"MORE_GAMES_%d_URL", n);
    links->GetString(kSection, key, u"", entry.m_szUrl, TILE_URL_SIZE);
    // A game never lists itself.
    if (world && StrCmpW(entry.m_szAppName, world->m_szAppName) == 0) entry.m_bEnabled = 0;
    // Adds to the caller's value without resetting it, so the caller must start from 0.
    if (entry.m_bEnabled) ++*pnShown;
  }
  return K_OK;
}

HRESULT CMoreGames::LoadDetail() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  m_pDetail = new (std::nothrow) CPopupText(m_pSharedInfos);
  if (!m_pDetail || !data) return K_FAIL;
  PopupTextParts parts;
  parts.pBackground = Background();
  parts.pDialog = &m_detailDialog;
  parts.pfTextDraw = PrintTextCallback;
  parts.pTextDrawData = m_pSharedInfos->m_pWorld;
  m_pDetail->SetParts(parts);
  return m_pDetail->Load(data->m_fMoreGamesFontWidth, data->m_fMoreGamesFontHeight);
}

HRESULT CMoreGames::Unload() {
  if (m_pDetail) {
    m_pDetail->Unload();
    delete m_pDetail;
    m_pDetail = nullptr;
  }
  // Back to the grid state, so that a later Load does not open on the description of an old
  // selection.
  m_nSelected = -1;
  CTilePanel::Unload();
  delete[] m_pEntries;
  m_pEntries = nullptr;
  return K_OK;
}

int CMoreGames::Advance() {
  CMenuDialog* menu = Menu();
  if (!menu) return NAV_NONE;
  if (m_nSelected < 0) return RunGridStep();
  // The buttons are set up for this frame before their clicks are read.
  ShowDetailButtons();
  const int nav = menu->GetClickedNavButton();
  return RunDetail(nav, menu->GetClickedBarButton());
}

int CMoreGames::RunGridStep() {
  CMenuDialog* menu = Menu();
  menu->HideButtonBar();
  menu->ShowBarButtons(2);
  menu->UpdateButtonBar();
  int tile = -1;
  const int nav = RunGrid(&tile);
  // A clicked tile is handled first and returns, so the web site button is not looked at in that
  // frame.
  if (tile >= 0) {
    Select(tile);
    return nav;
  }
  if (menu->GetClickedBarButton() == kBarWebSite) {
    PlayClickSound();
    const GameData* data = m_pSharedInfos->m_pGameData;
    if (CHiddenObjectsWorld* world = World()) world->OpenUrl(data ? data->m_szMainWebSiteUrl : u"");
  }
  return nav;
}

void CMoreGames::Select(int nEntry) {
  // A negative index turns into a very large DWORD, so the bounds test in GetEntry refuses it as
  // well.
  if (!GetEntry((DWORD)nEntry)) return;
  PlayClickSound();
  m_nSelected = nEntry;
  ShowDescription();
  ShowDetailButtons();
  // Gives the popup its first step in the same frame, with no button passed on, so the click that
  // chose the tile cannot also turn a page or open the link.
  RunDetail(NAV_NONE, BAR_NONE);
}

void CMoreGames::ShowDescription() {
  if (!m_pDetail || m_nSelected < 0) return;
  m_pDetail->Clear();
  m_pDetail->SetText(-1, m_pStrings ? m_pStrings->GetString(2 * (DWORD)m_nSelected + 1) : u"");
  m_pDetail->NextPage(true);
}

void CMoreGames::ShowDetailButtons() {
  CMenuDialog* menu = Menu();
  const MoreGamesEntry* entry = Selected();
  menu->HideButtonBar();
  // The page button appears only for an entry whose address passes IsWebAddress, and RunDetail
  // tests the address again before opening it.
  if (entry && IsWebAddress(entry->m_szUrl)) menu->ShowBarButtons(0x10);
  menu->UpdateButtonBar();
  menu->HideNavButtons();
  menu->ShowNavButtons(m_pDetail && m_pDetail->HasPreviousPage(), true, false);
  menu->UpdateNavButtons();
}

int CMoreGames::RunDetail(int nNav, int nBar) {
  // Without a popup the description counts as finished, which returns the panel to the grid
  // instead of leaving it on an empty page.
  const int result = m_pDetail ? m_pDetail->OnFrame(nNav, 0.0f) : POPUP_COMMAND_NEXT;
  const GameData* data = m_pSharedInfos->m_pGameData;
  // Taken before the selection can be cleared below, so a click on the page button still finds its
  // game in the frame that closes the description.
  const MoreGamesEntry* entry = Selected();
  if (nBar == kBarGamePage && data && data->m_bLinksEnabled && entry && IsWebAddress(entry->m_szUrl)) {
    PlayClickSound();
    if (CHiddenObjectsWorld* world = World()) world->OpenUrl(entry->m_szUrl);
  }
  // The end of the description replaces the navigation result, so the caller can tell it from a
  // plain button click. Any other popup result is dropped and nNav goes back unchanged.
  if (result == POPUP_COMMAND_NEXT) {
    m_nSelected = -1;
    return POPUP_COMMAND_NEXT;
  }
  return nNav;
}

void CMoreGames::ReloadText() {
  // Reads from the string table as it is now, so the new language's strings must be loaded before
  // this call. With the grid shown there is nothing to do.
  if (m_nSelected >= 0) ShowDescription();
}

void CMoreGames::Render() {
  CMenuDialog* menu = Menu();
  if (m_nSelected < 0) {
    RenderTiles();
  } else {
    if (CBackground* background = Background()) background->RenderFade(255);
    if (m_pDetail) m_pDetail->Render();
  }
  // The panel's own content needs no menu. Only the two button rows drawn over it do.
  if (!menu) return;
  menu->RenderNavButtons();
  menu->RenderButtonBar();
}
