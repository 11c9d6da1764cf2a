// The game's flow: the requests the menus, levels and tooltips make (most only record a wish
// and ask for a screen state, which the state machine carries out), the level start, the menu
// scenes, the popups the world fills and the change of language.
#include <new>

#include "Flashlight.h"
#include "GameSounds.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "Level.h"
#include "MainWindow.h"
#include "MusicManager.h"
#include "PopupText.h"
#include "ResultCodes.h"
#include "SaveSlots.h"
#include "ScreenLayeredMenu.h"
#include "SoundsManager.h"
#include "StringsManager.h"
#include "Labels.h"
#include "Timer.h"
#include "Toolbar.h"
#include "Tooltip.h"
#include "TooltipItems.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "font/KestrinFontCharset.h"
#include "load/AutoLoad.h"
#include "menu/MenuDialog.h"
#include "menu/MoreGames.h"
#include "render/3DTexture.h"

// Text counts as present while a page start or a next page is set, or while the current page is
// not empty. A null popup has none, so callers can test popup and text in one call.
bool PopupHasText(const CPopupText* pPopup) {
  return pPopup && (pPopup->m_pPageStart || pPopup->m_pNextPage || (pPopup->m_szPage && pPopup->m_szPage[0]));
}

const WCHAR* CHiddenObjectsWorld::StringOf(int iIndex) const {
  return m_pStringsManager ? m_pStringsManager->GetString(iIndex) : u"MISSING STRING !!!";
}

SaveSlotRecord* CHiddenObjectsWorld::CurrentRecord() const { return CurrentSaveSlot(Data()); }

// ---- Requests ----

HRESULT CHiddenObjectsWorld::GoToLevel(int nLevel) {
  // A level the game does not have is never selected: the game stays where it is.
  if (nLevel < 0 || (DWORD)nLevel >= m_nLevelCount) return K_FAIL;
  CLevel* current = CurrentLevel();
  HRESULT result;
  // Leaving is prepared when the level changes or a param is pending; asking for the current level
  // with no param skips it. The result is then a level number: on level 3, GoToLevel(3) returns 3.
  // The selection is recorded whatever PrepareLeave returns.
  if (current && (m_nCurrentLevel != nLevel || m_nSelectedParam != -1))
    result = current->PrepareLeave();
  else
    result = current ? m_nCurrentLevel : nLevel;
  m_nSelectedLevel = nLevel;
  return result;
}

void CHiddenObjectsWorld::GoToParam(int nParam) {
  // Must be set before GoToLevel: the level asked for is the current one, so only the pending
  // param makes GoToLevel prepare the leave.
  m_nSelectedParam = nParam;
  GoToLevel(m_nCurrentLevel);
}

HRESULT CHiddenObjectsWorld::OnNewGame(DWORD nMode) {
  GameData* data = Data();
  const DWORD previous = data->m_nPlayMode;
  data->m_nPlayMode = nMode;
  if (OnLoadVirginProfile(nMode, data->m_nSaveSlot) < 0) {
    // The game stays where it was: nothing of it may be saved as the new game.
    data->m_nPlayMode = previous;
    return K_FAIL;
  }
  // The charge is reset once the virgin profile is in, so a failed new game leaves the hint as it
  // was. OnContinueGame does not reset it.
  if (m_pHint) m_pHint->ResetCharge();
  GoToLevel(0);
  return K_OK;
}

HRESULT CHiddenObjectsWorld::OnContinueGame(DWORD nMode) {
  GameData* data = Data();
  const DWORD previous = data->m_nPlayMode;
  data->m_nPlayMode = nMode;
  if (LoadProfileFile(nMode, data->m_nSaveSlot, true) < 0) {
    data->m_nPlayMode = previous;
    return K_FAIL;
  }
  // The level number is read after the load, because the load may have replaced it.
  GoToLevel(m_nCurrentLevel);
  return K_OK;
}

HRESULT CHiddenObjectsWorld::OnPlayBonus(int nLevel) {
  GameData* data = Data();
  const DWORD previous = data->m_nPlayMode;
  data->m_nPlayMode = PLAY_MODE_BONUS;
  if (OnLoadVirginProfile(PLAY_MODE_BONUS, data->m_nSaveSlot) < 0) {
    data->m_nPlayMode = previous;
    return K_FAIL;
  }
  if (m_pHint) m_pHint->ResetCharge();
  GoToLevel(nLevel);
  return K_OK;
}

// The record is completed before SaveProfile is called. LoadMenuOutro later tests m_bFinished to
// decide whether the closing text is shown. An aborted game skips all of this but still leaves the
// level.
void CHiddenObjectsWorld::FinishGame(int bAborted) {
  GameData* data = Data();
  SaveSlotRecord* record = CurrentRecord();
  if (!bAborted && data->m_nPlayMode != PLAY_MODE_NONE && record) {
    record->m_bFinished = 1;
    StampSaveSlotDate(record);
    UpdateBestTime(record);
    SaveProfile(data->m_nSaveSlot, data->m_nPlayMode);
  }
  SetState(eStateLeaveLevel, 1);
}

void CHiddenObjectsWorld::OpenMoreBonus() { SetState(eStateLoadMoreBonus, 1); }

void CHiddenObjectsWorld::RequestLanguage(int nLanguage) {
  m_nRequestedLanguage = nLanguage;
  SetState(eStateChangeLanguage, 1);
}

void CHiddenObjectsWorld::Pause() {
  if (m_pMenuDialog) m_pMenuDialog->Show(eDialogPause);
  SetState(eStatePause, 1);
}

void CHiddenObjectsWorld::ResumePlay() { SetState(eStatePlay, 1); }

void CHiddenObjectsWorld::OnLevelEndMenuClosed() {
  if (m_pMenuDialog) m_pMenuDialog->Show(eDialogPlay);
  SetState(eStateFadeToMenu, 1);
}

void CHiddenObjectsWorld::OnBackToMenu() {
  GameData* data = Data();
  const SaveSlotRecord* record = CurrentRecord();
  if (data->m_nPlayMode != PLAY_MODE_NONE && data->m_nPlayMode != PLAY_MODE_BONUS && record && record->m_bInUse)
    SaveProfile(data->m_nSaveSlot, data->m_nPlayMode);
  // A bonus game is not saved, and its level is dropped here. The other modes keep
  // m_nCurrentLevel, which lets StartLevel recognise the level and resume it.
  if (data->m_nPlayMode == PLAY_MODE_BONUS) {
    if (CLevel* level = CurrentLevel())
      if (level->m_bObjectsLoaded) level->UnloadObjects();
    m_nCurrentLevel = -1;
  }
  if (m_pMenuDialog) m_pMenuDialog->Show(eDialogMain);
  SetState(eStateFadeToMenu, 1);
}

int CHiddenObjectsWorld::StartTutorial(int nId) {
  CLevel* level = CurrentLevel();
  if (!level) return -1;
  const SaveSlotRecord* record = CurrentRecord();
  level->StartTutorial(record ? record->m_abTutorialSeen : nullptr, nId);
  SetState(eStateTutorial, m_nState == eStatePause ? 0 : 1);
  return 0;
}

// A repeated text resets the index to -1, while a text without a number leaves the previous index
// in place.
void CHiddenObjectsWorld::SetLevelTextIndex(const LevelText& text) {
  if (text.m_bRepeat)
    m_nLevelTextIndex = -1;
  else if (text.m_nTextId != -1)
    m_nLevelTextIndex = text.m_nTextId;
  if (m_pToolbar) m_pToolbar->UpdateMenubarButtons();
}

void CHiddenObjectsWorld::ShowLevelText() {
  CPopupText* popup = m_pPopupTextWaiting1;
  if (!popup) return;
  popup->Clear();
  popup->SetText(m_nLevelTextIndex, StringOf(m_nLevelTextIndex));
  popup->NextPage(true);
  SetState(eStateLevelText, 1);
}

// An open tooltip stays open instead of opening again, but it is unlocked in either case.
// UseItemOnTooltip refuses items for a locked one.
void CHiddenObjectsWorld::OpenTooltip(DWORD nIndex) {
  CTooltip* tooltip = GetTooltip(nIndex);
  if (!tooltip) return;
  m_nTooltipBusy = 3;
  if (tooltip->m_nTooltipState != eTooltipOpen) tooltip->m_nTooltipState = eTooltipOpening;
  tooltip->m_bLocked = 0;
}

void CHiddenObjectsWorld::CloseTooltip(DWORD nIndex) {
  CTooltip* tooltip = GetTooltip(nIndex);
  if (!tooltip) return;
  if (tooltip->m_nTooltipState != eTooltipClosed) {
    m_nTooltipBusy = 3;
    tooltip->m_nTooltipState = eTooltipClosing;
  }
  tooltip->m_bLocked = 1;
}

// Works in two steps: a call with an address stores it and shows the quit dialog, and a later call
// with null, made by Quit, opens what was stored. An empty address passes the check below, wipes
// the stored one and shows no dialog.
void CHiddenObjectsWorld::OpenUrl(const WCHAR* szAddress) {
  GameData* data = Data();
  if (!szAddress) {
    if (!data->m_szOpenAtExit[0]) return;
    OpenShellDocument(data->m_szOpenAtExit, false);
    // Emptied after use, so a second call with null opens nothing.
    data->m_szOpenAtExit[0] = 0;
    return;
  }
  // Only a whole web address is kept: a cut one, or another kind of document, opens nothing.
  if (szAddress[0] && (StrLenW(szAddress) >= MAX_PATH || !IsWebAddress(szAddress))) return;
  StrCopyW(data->m_szOpenAtExit, MAX_PATH, szAddress);
  if (!data->m_szOpenAtExit[0]) return;
  // The address opens once the player confirms quitting.
  if (m_pMenuDialog) m_pMenuDialog->Show(eDialogQuit);
  SetState(eStateMainMenu, 1);
}

void CHiddenObjectsWorld::Quit() {
  // Comes before the quit message is posted. PostQuitMessage returns at once, and the program ends
  // when its message loop takes the message.
  OpenUrl(nullptr);
  PostQuitMessage(0);
}

void CHiddenObjectsWorld::SetSoundVolume(float fVolume) {
  if (m_pAudioEngine && m_pSoundsManager) m_pSoundsManager->SetVolume(fVolume);
}

void CHiddenObjectsWorld::SetMusicVolume(float fVolume, bool bStart) {
  if (m_pAudioEngine && m_pMusicManager) m_pMusicManager->SetVolume(fVolume, bStart);
}

// ---- The level start ----

void CHiddenObjectsWorld::StartLevel(int nLevel) {
  GameData* data = Data();
  CLevel* level = GetLevel((DWORD)nLevel);
  if (!level) return;
  if (m_pMenuIntro && m_pMenuIntro->m_bObjectsLoaded && data->m_nPlayMode != PLAY_MODE_BONUS)
    m_pMenuIntro->UnloadObjects();
  const bool inUse = data->m_saveSlots[PLAY_MODE_STORY][data->m_nSaveSlot].m_bInUse ||
                     data->m_saveSlots[PLAY_MODE_TIME_ATTACK][data->m_nSaveSlot].m_bInUse;
  // Resuming needs a used slot, the same level and no pending param. Continuing on level 4 resumes
  // it; GoToParam(2) on level 4 leaves param 2 pending, so the level starts fresh.
  if (inUse && nLevel == m_nCurrentLevel && m_nSelectedParam == -1)
    ResumeLevel(level);
  else
    StartLevelFresh(level, nLevel);
  SaveSlotRecord* record = CurrentRecord();
  // Marked after inUse was read. Marked earlier, the first start on the current level would pass
  // for a resume.
  if (record) record->m_bInUse = 1;
  // The profile is written at every level start.
  if (!data->m_bDeveloperMode) SaveProfileFile(data->m_nPlayMode, data->m_nSaveSlot);
  RegisterLevelSounds(level);
  if (m_pHint) m_pHint->ClearHint();
  // Needs the new level in place, since the limits, bars and zoom are taken from CurrentLevel.
  UpdateCamera();
  if (m_pToolbar) m_pToolbar->UpdateMenubarButtons();
  if (m_pFlashlight) m_pFlashlight->Centre();
  ResetTooltips();
  if (m_pAudioEngine && m_pMusicManager) m_pMusicManager->SetVolume(-1.0f, true);
}

// Keeps the level's param and flags as they are and takes no snapshot. The hint sound is played
// when the param has one and its hint text has not been shown yet.
void CHiddenObjectsWorld::ResumeLevel(CLevel* pLevel) {
  m_nSelectedLevel = -1;
  LevelParam* param = pLevel->GetParam(pLevel->m_nCurrentParam);
  if (m_pAudioEngine && m_pSoundsManager && param && param->m_wHintSound != 0xFFFF && !param->m_hintText.m_bShown)
    PlayLevelSound(param->m_wHintSound);
  if (!pLevel->m_bObjectsLoaded) pLevel->LoadObjects();
  pLevel->ResetAmbientSounds();
}

void CHiddenObjectsWorld::StartLevelFresh(CLevel* pLevel, int nLevel) {
  GameData* data = Data();
  // Must run before m_nCurrentLevel changes, or CurrentLevel would name the new level and the old
  // one's objects would stay loaded. A pending param keeps the objects, so restarting a param does
  // not load them again.
  if (CLevel* current = CurrentLevel())
    if (m_nSelectedParam == -1 && current->m_bObjectsLoaded) current->UnloadObjects();
  if (nLevel != m_nCurrentLevel) data->m_vParallax = {0.0f, 0.0f, 0.0f};
  m_nCurrentLevel = nLevel;
  m_nSelectedLevel = -1;
  // The pending param is consumed here; left set, it would make the next start a fresh one too and
  // keep the old objects loaded.
  if (m_nSelectedParam != -1) {
    pLevel->m_nCurrentParam = (DWORD)m_nSelectedParam;
    m_nSelectedParam = -1;
  }
  if (!pLevel->m_bObjectsLoaded) pLevel->LoadObjects();
  EnterLevel(pLevel);
  // Taken after EnterLevel, so the snapshot holds the flags as they stand on entry. OnParamFailed
  // goes back to it, for the level and the tooltips together.
  pLevel->TakeFlagsSnapshot();
  for (DWORD i = 0; i < m_nTooltipCount; ++i)
    if (CTooltip* tooltip = GetTooltip(i)) tooltip->TakeFlagsSnapshot();
  if (pLevel->IsTutorialRepeated()) {
    BYTE* seen = pLevel->TutorialSeenEntry();
    if (seen) *seen = 0;
  }
}

void CHiddenObjectsWorld::EnterLevel(CLevel* pLevel) { pLevel->OnEnterLevel(LEVEL_STATE_START); }

// Without an audio engine OnStartLevel is not called at all, so whatever a level or tooltip does
// there must not be needed for silent play. UpdateSounds comes last, after the others have made
// their requests.
void CHiddenObjectsWorld::RegisterLevelSounds(CLevel* pLevel) {
  if (!m_pAudioEngine) return;
  pLevel->OnStartLevel();
  for (DWORD i = 0; i < m_nTooltipCount; ++i)
    if (CTooltip* tooltip = GetTooltip(i)) tooltip->OnStartLevel();
  if (m_pHint) m_pHint->PlaySound();
  if (m_pMenuDialog) m_pMenuDialog->CheckClickSound();
  if (m_pSoundsManager) m_pSoundsManager->UpdateSounds();
}

void CHiddenObjectsWorld::ResetTooltips() {
  for (DWORD i = 0; i < m_nTooltipCount; ++i)
    if (CTooltip* tooltip = GetTooltip(i)) tooltip->Reset();
}

void CHiddenObjectsWorld::PlayLevelSound(WORD wSound) {
  // A sound that cannot be added is not played.
  if (AddGameSound(m_pSharedInfos, wSound, false)) PlayGameSound(m_pSharedInfos, wSound, false);
}

// ---- Menu scenes ----

CScreenLayeredMenu* CHiddenObjectsWorld::LoadMenuIntro() {
  m_bTiltCalibrated = 0;
  if (m_pMenuOutro && m_pMenuOutro->m_bObjectsLoaded) m_pMenuOutro->UnloadObjects();
  // Only the objects are released; the level stays the current one, and ResumeLevel loads them
  // again when play continues.
  if (CLevel* level = CurrentLevel())
    if (level->m_bObjectsLoaded) level->UnloadObjects();
  return ShowMenuScene(m_pMenuIntro);
}

CScreenLayeredMenu* CHiddenObjectsWorld::LoadMenuOutro() {
  GameData* data = Data();
  m_bTiltCalibrated = 0;
  if (m_pMenuIntro && m_pMenuIntro->m_bObjectsLoaded) m_pMenuIntro->UnloadObjects();
  CLevel* level = CurrentLevel();
  const SaveSlotRecord* record = CurrentRecord();
  // The leave steps and the text come before the unload below, while the level's objects are still
  // there.
  if (data->m_nPlayMode != PLAY_MODE_NONE && level && record && record->m_bFinished) {
    // The level's closing text is shown over the menu.
    level->PrepareLeave();
    level->OnLeaveLevel();
    ShowIngameText(eStateIngameText);
  }
  if (level && level->m_bObjectsLoaded) level->UnloadObjects();
  return ShowMenuScene(m_pMenuOutro);
}

CScreenLayeredMenu* CHiddenObjectsWorld::ShowMenuScene(CScreenLayeredMenu* pMenu) {
  if (pMenu) {
    if (!pMenu->m_bObjectsLoaded) pMenu->LoadObjects();
    pMenu->ResetTransition();
  }
  if (m_pAudioEngine) {
    if (m_pMenuDialog) m_pMenuDialog->CheckClickSound();
    if (m_pSoundsManager) m_pSoundsManager->UpdateSounds();
    if (m_pMusicManager) m_pMusicManager->SetVolume(-1.0f, true);
  }
  return pMenu;
}

// ---- Popups the world fills ----

HRESULT CHiddenObjectsWorld::ShowIngameText(int nState) {
  CPopupText* popup = m_pPopupTextIngame;
  if (!popup) return K_FAIL;
  if (!PopupHasText(popup)) {
    int id = -1;
    if (CLevel* level = CurrentLevel()) {
      id = level->PeekNextText();
      if (id != -1) level->PopNextText();
    }
    if (id == -1) id = PopQueuedTooltipText();
    if (id != -1) popup->SetText(id, StringOf(id));
  }
  if (!PopupHasText(popup)) return K_FAIL;
  // The first page of a new text cross-fades in; a further page comes at once.
  SetState(nState, popup->NextPage(true) ? 1 : 0);
  return K_OK;
}

// The first tooltip with a waiting text wins, in index order, and its texts leave in the order
// they were queued: 7, 9, 12 returns 7 and leaves 9, 12 with a count of 2. The caller owns the
// number from then on, as it is no longer queued.
int CHiddenObjectsWorld::PopQueuedTooltipText() {
  for (DWORD i = 0; i < m_nTooltipCount; ++i) {
    CTooltip* tooltip = GetTooltip(i);
    if (!tooltip || !tooltip->m_pTextQueue || !tooltip->m_nTextQueue) continue;
    const int id = tooltip->m_pTextQueue[0];
    for (DWORD j = 1; j < tooltip->m_nTextQueue; ++j) tooltip->m_pTextQueue[j - 1] = tooltip->m_pTextQueue[j];
    --tooltip->m_nTextQueue;
    return id;
  }
  return -1;
}

HRESULT CHiddenObjectsWorld::ShowWaitingText() {
  CPopupText* popup = m_pPopupTextWaiting2;
  // The hint belongs to the level about to start, so the selected level is asked and not the
  // current one. Unlike ShowIngameText, this sets no screen state.
  CLevel* level = GetLevel((DWORD)m_nSelectedLevel);
  if (!popup) return K_FAIL;
  if (!PopupHasText(popup) && level) {
    const int id = level->GetHintText(m_nSelectedParam);
    if (id != -1) {
      popup->SetText(id, StringOf(id));
      // The level forgets the text once the popup has it.
      level->m_nHintText = -1;
      const LevelParam* param = level->GetParam(level->m_nCurrentParam);
      if (m_pAudioEngine && m_pSoundsManager && m_pSoundsManager->m_fVolume != 0.0f && param &&
          param->m_wHintSound != 0xFFFF)
        PlayLevelSound(param->m_wHintSound);
    }
  }
  if (!PopupHasText(popup)) return K_FAIL;
  popup->NextPage(false);
  return K_OK;
}

// Acts while the timer is shown or fading in. The timer is hidden even when the later tests stop
// the rest, so a level without live toolbar items loses its timer but no progress.
void CHiddenObjectsWorld::OnParamFailed() {
  if (!m_pTimer || (m_pTimer->m_nTimerState != eTimerShown && m_pTimer->m_nTimerState != eTimerFadingIn)) return;
  m_pTimer->Hide();
  CLevel* level = CurrentLevel();
  if (!m_pToolbar || !m_pToolbar->m_nLiveItems || !level || level->m_nType != eTypeLevelScene) return;
  // Everything found in this param is undone, and the param starts over.
  for (DWORD i = 0; i < m_nTooltipCount; ++i)
    if (CTooltip* tooltip = GetTooltip(i)) tooltip->ApplyFlagsSnapshot(level->m_nLevelState, -1);
  level->ApplyFlagsSnapshot(level->m_nLevelState, -1);
  level->OnParamFailed();
  // Asking for the param already current still restarts it: the pending param sends StartLevel to
  // StartLevelFresh, which keeps the loaded objects.
  GoToParam((int)level->m_nCurrentParam);
}

HRESULT CHiddenObjectsWorld::UseItemOnTooltip(int nObject) {
  CLevel* level = CurrentLevel();
  if (!level || nObject < 0 || (DWORD)nObject >= level->m_nSubObjects || !level->m_pSubObjects) return K_FAIL;
  // The object's tooltip number counts from 1; 0 names none.
  const int t = (int)level->m_pSubObjects[nObject].m_nLink - 1;
  if (t < 0 || (DWORD)t >= m_nTooltipCount) return K_FAIL;
  CTooltip* tooltip = GetTooltip((DWORD)t);
  if (!tooltip || tooltip->m_bLocked || tooltip->m_nType != eTypeTooltipItems) return K_FAIL;
  CTooltipItems* items = dynamic_cast<CTooltipItems*>(tooltip);
  if (!items || level->m_nType != eTypeLevelScene) return K_FAIL;
  // Level index in the high 16 bits, object index in the low ones: level 3, object 5 gives
  // 0x00030005. An object index of 65536 or more would spill into the level's half.
  const DWORD key = ((DWORD)level->m_nIndex << 16) | (DWORD)nObject;
  // A zone is usable when its own sub-object is visible and it accepts the key. The first match
  // takes the item, so the order of sub-objects, then of zones, decides between several.
  for (DWORD i = 0; i < items->m_nSubObjects && items->m_pSubObjects; ++i) {
    const ScreenSubObject& sub = items->m_pSubObjects[i];
    if (!(sub.m_nFlags & SUBOBJECT_VISIBLE) || sub.m_nParam != TOOLTIP_KIND_ZONE) continue;
    for (DWORD j = 0; j < items->m_nZones; ++j) {
      const TooltipItemsZone& zone = items->Zones()[j];
      if (zone.m_wZoneObject != i || !items->Accepts(zone, key)) continue;
      items->OnItemUsed(i, j, level->m_nIndex, (DWORD)nObject, key);
      return K_OK;
    }
  }
  return K_FAIL;
}

// ---- Language ----

HRESULT CHiddenObjectsWorld::ChangeLanguage(int nLanguage) {
  CStringsManager* strings = m_pStringsManager;
  if (!strings || strings->OnRawLanguage(m_iFontType, u"strings/", nLanguage) < 0) return K_FAIL;
  if (m_iFontType == FONT_KIND_CHARSET) {
    const int current = strings->m_nLanguage;
    // A language outside the table gives 0 bits. ReloadFontPages then finds no page lacking
    // anything and keeps or loads them all.
    const DWORD bits = current >= 0 && current < LANGUAGE_COUNT ? g_aLanguages[current].dwCharsetBits : 0;
    if (ReloadFontPages(m_uIdentityFlags, m_pFont, bits, m_pSharedInfos) < 0) return K_FAIL;
  }
  // With LANGUAGE_NONE the strings and pages are done, but nothing on screen is refreshed.
  if (nLanguage == LANGUAGE_NONE) return K_OK;
  if (m_pMenuDialog) m_pMenuDialog->Show(m_pMenuDialog->m_nDialogId);
  if (m_pToolbar) m_pToolbar->MeasureAll();
  // Their textures may be localized.
  if (m_pMenuCurrent && m_pMenuCurrent->m_bObjectsLoaded) {
    m_pMenuCurrent->UnloadObjects();
    m_pMenuCurrent->LoadObjects();
  }
  if (m_pLabels && m_pLabels->m_bObjectsLoaded) {
    m_pLabels->UnloadObjects();
    m_pLabels->LoadObjects();
  }
  if (Data()->m_bDeveloperMode) {
    for (CPopupText* popup : {m_pPopupTextWaiting1, m_pPopupTextWaiting2, m_pPopupTextIngame, m_pPopupTextTuto})
      if (popup) popup->ReloadText(nullptr);
    if (m_pMoreGames) m_pMoreGames->ReloadText();
  }
  return K_OK;
}

// A font of another kind has no pages to manage and counts as success. A page stays when its mask
// holds every needed bit: for bits 0x3, a mask of 0x7 stays and 0x1 is released. On failure, the
// pages already handled keep their new state.
HRESULT CHiddenObjectsWorld::ReloadFontPages(DWORD dwModeFlags, CKestrinFont* pFont, DWORD dwBits,
                                             SharedInfos* pSharedInfos) {
  CKestrinFontCharset* font = dynamic_cast<CKestrinFontCharset*>(pFont);
  if (!font) return K_OK;
  // The load mode sits in bits 12 to 15 of the flags: 0x5A31 gives 5.
  const DWORD mode = (dwModeFlags >> 12) & 0xF;
  for (DWORD i = 0; i < font->GetPageCount(); ++i) {
    C3DTexture* texture = font->GetPageTexture(i);
    if (!texture) continue;
    // A page the language does not need gives its pixels back; one it needs is loaded again
    // when it was given back before.
    if ((font->GetPageLanguageMask(i) & dwBits) != dwBits) {
      if (texture->IsLoaded()) texture->Release();
      continue;
    }
    if (texture->IsLoaded()) continue;
    if (!texture->m_szName) return K_FAIL;
    // The loader gets a copy of the name, so it does not read the string from the very texture it
    // is filling.
    WCHAR name[MAX_PATH];
    StrCopyW(name, MAX_PATH, texture->m_szName);
    if (AutoLoadTexture(mode, texture, name, pSharedInfos) < 0) return K_FAIL;
  }
  return K_OK;
}
