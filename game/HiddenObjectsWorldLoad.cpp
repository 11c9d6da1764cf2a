// The world's load: every element of the game made and loaded in its numbered steps, each
// logged with the log off, each failure logged and answered with 0x80000001 at once.
#include <algorithm>
#include <new>

#include "Background.h"
#include "BrightnessManager.h"
#include "Borders.h"
#include "BubbleText.h"
#include "EntryPoint.h"
#include "Flashlight.h"
#include "FrameTimer.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "InertiaPosition.h"
#include "Level.h"
#include "LoadSettings.h"
#include "Log.h"
#include "Modules.h"
#include "MusicManager.h"
#include "Params.h"
#include "Particules.h"
#include "PopupDialogLink.h"
#include "PopupText.h"
#include "PrintTextCallback.h"
#include "ResultCodes.h"
#include "WebScoring.h"
#include "ScreenLayeredMenu.h"
#include "SoundsManager.h"
#include "Stars.h"
#include "Stream.h"
#include "StringsManager.h"
#include "Toolbar.h"
#include "TouchScreen.h"
#include "WideText.h"
#include "math/3DMath.h"
#include "menu/MenuDialog.h"

namespace {

// The game's ".raw" data files are of this version.
const WORD kRawVersion = 259;

// The particle quads: every size with the whole texture, then every size with each quarter.
const ParticleQuad kParticleQuads[20] = {
    {15, 0}, {20, 0}, {25, 0}, {100, 0}, {15, 1}, {20, 1}, {25, 1}, {100, 1}, {15, 2}, {20, 2},
    {25, 2}, {100, 2}, {15, 3}, {20, 3}, {25, 3}, {100, 3}, {15, 4}, {20, 4}, {25, 4}, {100, 4},
};
// Stars, moving stars and pulses; no fireworks, so their texture is never loaded.
const DWORD kParticleKinds = 14;

// Lets callers read settings without a null test. The empty set is static, so the reference stays
// valid after the return.
const CParams& ParamsOrEmpty(const CParams* pParams) {
  static const CParamsFromAddress empty(nullptr, 0);
  return pParams ? *pParams : empty;
}

// Closes and frees a stream from OpenRawData; null is accepted. The caller's pointer must not be
// used afterwards.
void CloseStream(CStream* pStream) {
  if (!pStream) return;
  pStream->Close();
  delete pStream;
}

}  // namespace

void CHiddenObjectsWorld::LogStep(const WCHAR* szName, int iStep) const {
  // The step is padded to three digits, so step 6 is logged as 006.
  PrintLog(m_pSharedInfos->m_szLogPath, false, u"# CHiddenObjectsWorld::Load - CManagedWorld::%s %03d\n", szName,
           iStep);
}

// Always returns K_FAIL, so that a caller can log and leave in a single return statement.
HRESULT CHiddenObjectsWorld::FailStep(const WCHAR* szWhat) const {
  PrintLog(m_pSharedInfos->m_szLogPath, false, u"# CHiddenObjectsWorld::Load failed! %s error\n", szWhat);
  return K_FAIL;
}

HRESULT CHiddenObjectsWorld::FailMissing(const WCHAR* szOperation, const WCHAR* szName) const {
  PrintLog(m_pSharedInfos->m_szLogPath, false, u"# CHiddenObjectsWorld::%s failed! \"%s\" is missing !!!\n",
           szOperation, szName);
  return K_FAIL;
}

// Opens a data file from the raw folder. The caller owns the stream and gives it to CloseStream.
// Null means failure that is already logged, so callers just return K_FAIL.
CStream* CHiddenObjectsWorld::OpenRawData(const WCHAR* szOperation, const WCHAR* szName) {
  WCHAR name[MAX_PATH];
  FormatW(name, MAX_PATH, u"%s%s", Data()->m_szRawFolder, szName);
  CStream* stream = OpenRaw(name, kRawVersion, m_szAppNameA, OPEN_RESOURCE_ANY);
  if (!stream) FailMissing(szOperation, name);
  return stream;
}

// Runs the steps in order of need and stops at the first failure. What was made up to then stays
// in its members, as nothing is released here. The last two WORD parameters are not used.
HRESULT CHiddenObjectsWorld::Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable,
                                  bool vsync, int orientation, const WCHAR* dataPath, WORD, WORD) {
  // Stays 0 until the last step, so a load that failed or is still running can be told from a
  // finished one.
  m_bLoadCompleted = 0;
  if (!m_pSharedInfos || !Data()) return K_FAIL;
  // The || chain stops at the first negative result, so a group of steps can count on those before
  // it.
  if (LoadWorldAndExternals(hWnd, width, height, depth, fullscreen, resizable, vsync, orientation, dataPath) < 0 ||
      LoadFontAndScreenshot() < 0 || LoadAudioManagers() < 0)
    return K_FAIL;
  // Steps 6 to 9 only write their log lines here.
  LogStep(u"LoadConstructParam", 6);
  LogStep(u"LoadStringsManager", 7);
  LogStep(u"PARAM_NAME_FACEBOOK_PLATFORM", 8);
  LogStep(u"PARAM_NAME_ASK_RATING_PLATFORM", 9);
  if (LoadMenuDialogFile() < 0 || LoadStringsAndLanguage() < 0 || LoadBrightness() < 0 ||
      LoadWebScoringAndSettings() < 0)
    return K_FAIL;
  // Returns nothing, so a missing file cannot stop the load. It looks in the external pack, which
  // LoadWorldAndExternals has to open first.
  LoadMoreGamesParams();
  // The order matters: the popup texts take the background and bubble made by LoadScreenEffects,
  // and LoadMenuScenes finishes the dialog begun in LoadMenuDialogFile.
  if (LoadHudElements() < 0 || LoadScreenEffects() < 0 || LoadMenuScenes() < 0 || LoadPopupTexts() < 0 ||
      PrepareGame() < 0)
    return K_FAIL;
  LoadTimeAttackExtras();
  LogStep(u"OnPrepareGame", 31);
  LogStep(u"OnPrepareGame", 32);
  LogStep(u"OnPrepareGame", 33);
  // m_pMenuDialog needs no test here, because a failed allocation would already have ended the
  // load in LoadMenuDialogFile.
  m_pMenuDialog->Show(eDialogMain);
  LoadProfiles();
  LogStep(u"eOK", 35);
  m_bLoadCompleted = 1;
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadWorldAndExternals(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen,
                                                   bool resizable, bool vsync, int orientation,
                                                   const WCHAR* dataPath) {
  SharedInfos* si = m_pSharedInfos;
  GameData* data = Data();
  const CParams& game = ParamsOrEmpty(si->m_pGameParams);
  si->m_bPowerOfTwoOnly = 1;
  // Every screen definition and level read from here on counts towards the profile check.
  data->m_nSubObjectTotal = 0;
  data->m_nParamTotal = 0;
  // The design size is read before the base class loads because it is passed to that call; without
  // settings it is 1024 by 768.
  const WORD designWidth = (WORD)game.GetInt(u"CAMERA", u"DEFAULT_WIDTH", 1024);
  const WORD designHeight = (WORD)game.GetInt(u"CAMERA", u"DEFAULT_HEIGHT", 768);
  LogStep(u"Load", 1);
  if (CManagedWorld::Load(hWnd, width, height, depth, fullscreen, resizable, vsync, orientation, dataPath, designWidth,
                          designHeight) < 0) {
    PrintLog(si->m_szLogPath, false, u"# CWorld::Load failed! internal error\n");
    return K_FAIL;
  }
  ReadBackgroundSizes(game, data);

  LogStep(u"LoadExternalPacker", 1);
  // The index is checked before it reaches the table, and one out of range becomes class -1, which
  // the next test refuses.
  const int platformClass = m_iPlatform >= 0 && m_iPlatform < PLATFORM_COUNT ? g_aPlatforms[m_iPlatform].iClass : -1;
  if (platformClass != 0 && platformClass != 1) {
    PrintLog(si->m_szLogPath, false, u"# CHiddenObjectsWorld::Load failed! invalid platform type (%d)\n",
             platformClass);
    return K_FAIL;
  }
  WCHAR path[MAX_PATH];
  // Past the class test m_iPlatform is known to be in range, so the table is read without another
  // check. The name is made of the data folder, the game's name, "_external_", the platform's name
  // and ".pak".
  FormatW(path, MAX_PATH, u"%s%s_external_%s.pak", DATA_FOLDER, m_szAppName, g_aPlatforms[m_iPlatform].szName);
  // The result is not looked at; what decides is whether the settings file can be read on the next
  // lines.
  LoadExternalPacker(path);
  // Class 1 takes the embedded settings and class 0 the desktop ones. Failure here ends the load.
  if (LoadExternalParam_FromPacker(platformClass == 1 ? u"HiddenObjects.External.Embedded.ini"
                                                      : u"HiddenObjects.External.Desktop.ini") < 0)
    return K_FAIL;
  FontSettings fonts = {};
  ReadFontSettings(game, &fonts, data);
  m_wPopupTextBorder = fonts.wPopupTextBorder;
  m_menuFontSize = fonts.menuFontSize;
  m_gameFontSize = fonts.gameFontSize;
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadFontAndScreenshot() {
  LogStep(u"LoadFont", 2);
  if (LoadFont(m_bForceCharsetFont != 0) < 0) return K_FAIL;
  LogStep(u"LoadScreenshot", 3);
  if (LoadScreenshot() < 0) return K_FAIL;
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadAudioManagers() {
  LogStep(u"LoadSoundsManager", 4);
  // Without an audio engine the step is logged and skipped, and the game loads without sound. Code
  // that uses the two managers therefore has to allow for their absence.
  if (m_pAudioEngine) {
    if (LoadSoundsManager() < 0 || m_pSoundsManager->OnRawSounds(u"strings/") < 0) return K_FAIL;
    m_pSoundsManager->SetVolume(m_fSoundVolume);
  }
  LogStep(u"LoadMusicManager", 5);
  if (m_pAudioEngine) {
    if (LoadMusicManager() < 0) return K_FAIL;
    // Only the stored volume: the music starts with the first menu.
    m_pMusicManager->m_fVolume = m_fMusicVolume;
  }
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadMenuDialogFile() {
  LogStep(u"CMenus", 10);
  // The dialog is only made and read here; its own Load waits until LoadMenuScenes. It must exist
  // early because LoadPopupTexts links to it.
  m_pMenuDialog = new (std::nothrow) CMenuDialog(m_pSharedInfos);
  if (!m_pMenuDialog) return FailStep(u"CMenus");
  CStream* stream = OpenRawData(u"Load", u"_menu_dialog.raw");
  if (!stream) return K_FAIL;
  const HRESULT read = m_pMenuDialog->Read(stream);
  // The stream is closed before the result is tested, so a failed read does not leak it.
  CloseStream(stream);
  return read < 0 ? K_FAIL : K_OK;
}

HRESULT CHiddenObjectsWorld::LoadStringsAndLanguage() {
  LogStep(u"LoadStringsManager", 11);
  if (LoadStringsManager() < 0) return K_FAIL;
  CStringsManager* strings = m_pStringsManager;
  // LANGUAGE_NONE means no language was chosen, and the strings manager then keeps its own. The
  // choice has to be in place before FindLanguages and ChangeLanguage run below.
  if (m_nLanguage != LANGUAGE_NONE) strings->m_nLanguage = m_nLanguage;
  // The calls run from left to right and the first failure skips the rest: symbols, line break
  // rules, the search for languages, then the change of language.
  if (strings->OnRawSymbols(m_iFontType, u"strings/") < 0 || strings->SetLineBreakRules(m_iFontType) < 0 ||
      strings->FindLanguages(m_iFontType, u"strings/") < 0 || ChangeLanguage(LANGUAGE_NONE) < 0)
    return K_FAIL;
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadBrightness() {
  LogStep(u"LoadBrightnessManager", 12);
  if (LoadBrightnessManager() < 0) return K_FAIL;
  // 0xFFFF stands for a brightness not yet set. It is replaced by the external setting, or by 127
  // without one; any other value is kept.
  if (m_nBrightness == 0xFFFF)
    m_nBrightness = (WORD)ParamsOrEmpty(m_pExternalParams).GetInt(u"BRIGHTNESS", u"DEFAULT_BRIGHTNESS", 127);
  m_pBrightnessManager->m_wBrightness = m_nBrightness;
  if (m_pBrightnessManager->SetBrightness(m_nBrightness) < 0) return K_FAIL;
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadWebScoringAndSettings() {
  SharedInfos* si = m_pSharedInfos;
  GameData* data = Data();
  LogStep(u"CWebScoring", 13);
  // Starts zeroed and is filled by ReadPlaySettings, which also writes to the game data. The two
  // values the world itself needs are copied out below.
  PlaySettings play = {};
  if (ReadPlaySettings(ParamsOrEmpty(si->m_pGameParams), ParamsOrEmpty(m_pExternalParams), data, &play) < 0) {
    PrintLog(si->m_szLogPath, false, u"# CHiddenObjectsWorld::Load error ON_BUTTON_PARTICULE_INDEX invalid index !!!\n");
    return K_FAIL;
  }
  m_fAutoCenterSpeed = play.fAutoCenterSpeed;
  m_fAbuseTimer = play.fAbuseTimer;
  // Without a network module, or with a client refused, the game does not start.
  m_pWebScoring = new (std::nothrow) CWebScoring(si);
  if (!m_pWebScoring || m_pWebScoring->Load() < 0) return FailStep(u"CWebScoring");
  return K_OK;
}

void CHiddenObjectsWorld::LoadMoreGamesParams() {
  SharedInfos* si = m_pSharedInfos;
  GameData* data = Data();
  LogStep(u"PARAM_NAME_MORE_GAMES_PLATFORM", 14);
  WCHAR name[MAX_PATH];
  // A platform index out of range puts an empty text in the name instead of reading past the
  // table.
  FormatW(name, MAX_PATH, u"HiddenObjects.MoreGames.%s.ini",
          m_iPlatform >= 0 && m_iPlatform < PLATFORM_COUNT ? g_aPlatforms[m_iPlatform].szName : u"");
  // A lookup supplied in the shared data replaces the default one, and the same function is then
  // given to the params object.
  const PFN_GETRESPACKER lookup = si->pfGetResPacker ? si->pfGetResPacker : PackerLookup;
  PackerRecord* packer = nullptr;
  // The external pack is asked before the main one, so its file wins when both have it. A pack
  // without an open file is not searched.
  if (m_externalPacker.pFile && lookup(name, &m_externalPacker) >= 0)
    packer = &m_externalPacker;
  else if (si->m_mainPacker.pFile && lookup(name, &si->m_mainPacker) >= 0)
    packer = &si->m_mainPacker;
  // Frees the set of an earlier load; deleting null does nothing.
  delete data->m_pMoreGamesParams;
  // When neither pack has the file the pointer becomes null, and m_bEnableMoreGames keeps the
  // value it had.
  data->m_pMoreGamesParams = packer ? new (std::nothrow) CParamsFromPacker(name, lookup, packer) : nullptr;
  if (data->m_pMoreGamesParams)
    data->m_bEnableMoreGames = data->m_pMoreGamesParams->GetBool(u"MORE_GAMES", u"ENABLE_MORE_GAMES", false);
  // Popup texts are centred on the screen both ways.
  data->m_wPopupTextFlags = 12;
}

HRESULT CHiddenObjectsWorld::LoadHudElements() {
  LogStep(u"CToolbar", 15);
  m_pToolbar = new (std::nothrow) CToolbar(m_pSharedInfos);
  // The null test comes first, so Load is never called on a failed allocation. The same pattern
  // serves the other elements.
  if (!m_pToolbar || m_pToolbar->Load() < 0) return FailStep(u"CToolbar");

  LogStep(u"CBorders", 16);
  m_pBorders = new (std::nothrow) CBorders(m_pSharedInfos);
  if (!m_pBorders || m_pBorders->Load() < 0) return FailStep(u"CBorders");

  LogStep(u"CHint", 17);
  m_pHint = new (std::nothrow) CHint(m_pSharedInfos);
  if (!m_pHint) return FailStep(u"CHint");
  CStream* stream = OpenRawData(u"Load", u"_menu_hint.raw");
  if (!stream) return K_FAIL;
  // The hint takes its definition from the file before its Load runs, and the stars below follow
  // the same order.
  HRESULT read = m_pHint->ReadData(stream);
  CloseStream(stream);
  // A failed read ends the load without a log line from this method, whereas a failed Load is
  // logged by FailStep.
  if (read < 0) return K_FAIL;
  if (m_pHint->Load() < 0) return FailStep(u"CHint");

  LogStep(u"CStars", 18);
  m_pStars = new (std::nothrow) CStars(m_pSharedInfos);
  if (!m_pStars) return FailStep(u"CStars");
  // The variable can be used again because CloseStream has already freed the hint's stream.
  stream = OpenRawData(u"Load", u"_menu_stars.raw");
  if (!stream) return K_FAIL;
  read = m_pStars->ReadData(stream);
  CloseStream(stream);
  if (read < 0) return K_FAIL;
  if (m_pStars->Load() < 0) return FailStep(u"CStars");
  ReadLogoNames(ParamsOrEmpty(m_pSharedInfos->m_pGameParams),
                m_iPlatform >= 0 && m_iPlatform < PLATFORM_COUNT ? g_aPlatforms[m_iPlatform].szKey : u"", Data());
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadScreenEffects() {
  SharedInfos* si = m_pSharedInfos;
  LogStep(u"CBackground", 19);
  m_pBackground = new (std::nothrow) CBackground(si);
  if (!m_pBackground || m_pBackground->Load() < 0) return FailStep(u"CBackground");
  // The state is written directly, not through SetState, and depends on the first logo of the
  // background just loaded.
  m_nState = FirstScreenState(m_pBackground->GetFirstLogo());

  LogStep(u"CParticules", 20);
  m_pParticules = new (std::nothrow) CParticules(si);
  if (!m_pParticules) return K_FAIL;
  m_pParticules->SetTextCallback(PrintTextCallback);
  // The callback gets this world as its data, so the particles must not print text once the world
  // is gone.
  m_pParticules->SetTextCallbackData(this);
  // The kinds are chosen before Load, which is how an unused texture can be left out.
  m_pParticules->SetEnabledKinds(kParticleKinds);
  if (m_pParticules->Load(kParticleQuads) < 0) return K_FAIL;

  LogStep(u"CFlashlight", 21);
  m_pFlashlight = new (std::nothrow) CFlashlight(si);
  if (!m_pFlashlight || m_pFlashlight->Load() < 0) return FailStep(u"CFlashlight");

  LogStep(u"CBubbleText", 22);
  m_pBubbleText = new (std::nothrow) CBubbleText(si);
  if (!m_pBubbleText || m_pBubbleText->Load() < 0) return FailStep(u"CBubbleText");

  LogStep(u"CTouchScreen", 23);
  const CParams& game = ParamsOrEmpty(si->m_pGameParams);
  // The setting is a full width but Load receives half of it, so the default 32 is passed as 16.
  const float touchWidth = game.GetFloat(u"TOUCH_SCREEN", u"TOUCH_WIDTH", 32.0f);
  // The mask keeps each channel inside its own byte, so 256 becomes 0 and does not spill into its
  // neighbour. The defaults 255, 255, 255 and 0 pack to 0xFFFFFF00, an opaque yellow.
  const DWORD a = (DWORD)game.GetInt(u"TOUCH_SCREEN", u"TOUCH_COLOR_A", 255) & 0xFF;
  const DWORD r = (DWORD)game.GetInt(u"TOUCH_SCREEN", u"TOUCH_COLOR_R", 255) & 0xFF;
  const DWORD g = (DWORD)game.GetInt(u"TOUCH_SCREEN", u"TOUCH_COLOR_G", 255) & 0xFF;
  const DWORD b = (DWORD)game.GetInt(u"TOUCH_SCREEN", u"TOUCH_COLOR_B", 0) & 0xFF;
  m_pTouchScreen = new (std::nothrow) CTouchScreen(si);
  if (!m_pTouchScreen ||
      m_pTouchScreen->Load(touchWidth / 2.0f, a << 24 | r << 16 | g << 8 | b, u"TOUCH_SCREEN", u"TOUCH_TEXTURE_FILE_NAME") <
          0)
    return K_FAIL;

  LogStep(u"CInertiaPosition", 24);
  // The two inertia objects are separate so that a drag in the credits or legals does not disturb
  // the pan of the level.
  m_pInertiaMain = new (std::nothrow) CInertiaPosition(si);
  if (!m_pInertiaMain || m_pInertiaMain->Load() < 0) return FailStep(u"CInertiaPosition");
  LogStep(u"CInertiaPosition", 25);
  m_pInertiaCredits = new (std::nothrow) CInertiaPosition(si);
  if (!m_pInertiaCredits || m_pInertiaCredits->Load() < 0) return FailStep(u"CInertiaPosition credits");
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadMenuScene(int iMenu, CScreenLayeredMenu** ppMenu) {
  // Menu 0 is the intro, and any other number is named as the outro in the log.
  const WCHAR* what = iMenu == 0 ? u"CScreenLayeredMenu intro" : u"CScreenLayeredMenu outro";
  *ppMenu = new (std::nothrow) CScreenLayeredMenu(m_pSharedInfos, (WORD)iMenu);
  // The object is already in the caller's pointer at this point, so it stays there even when
  // Create fails.
  if (!*ppMenu || (*ppMenu)->Create() < 0) return FailStep(what);
  WCHAR name[32];
  // Gives "_menu_0.raw" for the intro and "_menu_1.raw" for the outro.
  FormatW(name, 32, u"_menu_%d.raw", iMenu);
  CStream* stream = OpenRawData(u"Load", name);
  if (!stream) return K_FAIL;
  const HRESULT read = (*ppMenu)->ReadDefinition(stream);
  CloseStream(stream);
  if (read < 0) return FailStep(what);
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadMenuScenes() {
  LogStep(u"CScreenLayeredMenu", 26);
  if (LoadMenuScene(0, &m_pMenuIntro) < 0) return K_FAIL;
  LogStep(u"CScreenLayeredMenu", 27);
  if (LoadMenuScene(1, &m_pMenuOutro) < 0) return K_FAIL;
  // Second half of the dialog's setup, after its definition was read in step 10. It has no step
  // number of its own, so a failure here shows up in the log after step 27.
  if (m_pMenuDialog->Load() < 0) return FailStep(u"CMenuDialog");
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadPopupTexts() {
  LogStep(u"CPopupText", 28);
  // The link is built on the menu dialog, so it can only be made after LoadMenuDialogFile, and
  // before GivePopupParts hands it to the popups.
  m_pPopupDialog = new (std::nothrow) CPopupDialogLink(m_pMenuDialog);
  // The table holds the addresses of the members, so the loop below fills the members themselves.
  // Both waiting popups share one name in the log.
  struct {
    CPopupText** ppPopup;
    const WCHAR* szWhat;
  } popups[] = {{&m_pPopupTextWaiting1, u"CPopupText waiting"},
                {&m_pPopupTextWaiting2, u"CPopupText waiting"},
                {&m_pPopupTextIngame, u"CPopupText ingame"},
                {&m_pPopupTextTuto, u"CPopupText tuto"}};
  for (auto& popup : popups) {
    *popup.ppPopup = new (std::nothrow) CPopupText(m_pSharedInfos);
    if (!*popup.ppPopup) return FailStep(popup.szWhat);
    // The parts are handed over before Load, so they are in place while the popup loads.
    GivePopupParts(*popup.ppPopup);
    if ((*popup.ppPopup)->Load(m_gameFontSize.fWidth, m_gameFontSize.fHeight) < 0) return FailStep(popup.szWhat);
  }
  return K_OK;
}

void CHiddenObjectsWorld::GivePopupParts(CPopupText* pPopup) {
  // Null is passed over, so callers can hand in members without testing them.
  if (!pPopup) return;
  PopupTextParts parts;
  parts.pBackground = m_pBackground;
  parts.pBubble = m_pBubbleText;
  parts.pLabels = m_pLabels;
  parts.pDialog = m_pPopupDialog;
  parts.pfTextDraw = PrintTextCallback;
  parts.pTextDrawData = this;
  pPopup->SetParts(parts);
}

HRESULT CHiddenObjectsWorld::PrepareGame() {
  LogStep(u"OnPrepareGame", 29);
  // GivePopupParts runs again after this call because m_pLabels may have changed. The popups would
  // otherwise keep the pointer they were given in LoadPopupTexts.
  if (OnPrepareGame() < 0) {
    PrintLog(m_pSharedInfos->m_szLogPath, false, u"# CHiddenObjectsWorld::Load failed! OnPrepareGame error\n");
    return K_FAIL;
  }
  // The speakers' plates exist now.
  for (CPopupText* popup : {m_pPopupTextWaiting1, m_pPopupTextWaiting2, m_pPopupTextIngame, m_pPopupTextTuto})
    GivePopupParts(popup);
  return K_OK;
}

void CHiddenObjectsWorld::LoadTimeAttackExtras() {
  LogStep(u"OnPrepareGame", 30);
  // Needs both the time attack mode and the external settings; without either, the levels keep
  // their values.
  if (!Data()->m_bEnableTimeAttack || !m_pExternalParams) return;
  for (DWORD i = 0; i < m_nLevelCount; ++i) {
    CLevel* level = GetLevel(i);
    // Empty slots and levels that are not scenes are passed over.
    if (!level || level->m_nType != eTypeLevelScene) continue;
    for (DWORD j = 0; j < level->m_nParams; ++j) {
      LevelParam* param = level->GetParam(j);
      // The chain is read only after GetTimeAttackChain answers true, so an answer of true must
      // come with a filled chain.
      TimeAttackChain chain;
      if (param && GetTimeAttackChain(level, j, &chain))
        ReadTimeAttackExtras(*m_pExternalParams, (int)i, (int)j, chain, &param->m_fExtraZoom);
    }
  }
}

// False makes LoadTimeAttackExtras leave the param alone; the chain is not touched.
bool CHiddenObjectsWorld::GetTimeAttackChain(CLevel*, DWORD, TimeAttackChain*) { return false; }

void CHiddenObjectsWorld::LoadProfiles() {
  SharedInfos* si = m_pSharedInfos;
  GameData* data = Data();
  LogStep(u"OnLoadProfile", 34);
  for (auto& mode : data->m_saveSlots)
    for (SaveSlotRecord& record : mode) {
      // Frees the times of an earlier load before new ones are made, which keeps a repeated load
      // from leaking them.
      delete[] record.m_pLevelTimes;
      // The array has one entry per level, so the level count must be final before this runs. With
      // no levels it still has one entry.
      record.m_pLevelTimes = new (std::nothrow) LevelTime[m_nLevelCount ? m_nLevelCount : 1];
      // The pointer is part of the loop condition, so a failed allocation skips the filling and
      // leaves the record without level times.
      for (DWORD i = 0; record.m_pLevelTimes && i < m_nLevelCount; ++i)
        record.m_pLevelTimes[i] = {NO_TIME_TICKS, NO_TIME_UNITS, NO_TIME_UNITS};
      // Total and best times both start as "no time", which keeps an empty slot apart from one
      // with a real time of zero.
      record.m_fPlayTicks = record.m_fBestTicks = NO_TIME_TICKS;
      record.m_byPlayMinutes = record.m_byPlayHours = record.m_byBestMinutes = record.m_byBestHours = NO_TIME_UNITS;
    }
  for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
    // A slot without a file, or with one that fails its checks, stays as set above.
    LoadProfileFile(PLAY_MODE_STORY, slot, false);
    LoadProfileFile(PLAY_MODE_TIME_ATTACK, slot, false);
  }
  // ShowCursor works on a counter: this call adds one, and the cursor shows once the counter is at
  // least 0.
  ShowCursor(TRUE);
  const float designWidth = si->m_wVirtualWidth, designHeight = si->m_wVirtualHeight;
  // The larger ratio is taken so that the background covers the whole screen. A 2048 by 1024
  // texture on 1024 by 768 gives 0.5 and 0.75; with 0.75 it becomes 1536 by 768, and the extra
  // width runs over the sides.
  const float scale = std::max(designWidth / data->m_fBackgroundTextureWidth,
                               designHeight / data->m_fBackgroundTextureHeight);
  if (m_p3DMath) {
    // The matrix is set to identity first, so no old values remain in entries the scaling might
    // not write.
    m_p3DMath->MatrixIdentity(&data->m_matBackgroundScale);
    m_p3DMath->MatrixScaleUniform(&data->m_matBackgroundScale, scale);
  }
  // The first frame must not count the time of the load.
  if (m_pTimerFactor) m_pTimerFactor->Tick();
}
