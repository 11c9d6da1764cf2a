/*
 * Sets up the world in its empty state, takes it apart again and looks up its levels and tooltips.
 * The constructor nulls the pointers and publishes the game data through the shared record, where
 * Data finds it. Unload saves first, while the levels and the menu dialog still exist, then
 * releases the parts and clears their pointers and counts. The destructor relies on that clearing:
 * what Unload has already deleted is null there, and is not deleted twice. The game data outlives
 * Unload and goes only with the world.
 */
#include "HiddenObjectsWorld.h"

#include <new>

#include "Background.h"
#include "Borders.h"
#include "BubbleText.h"
#include "Flashlight.h"
#include "GameData.h"
#include "Hint.h"
#include "InertiaPosition.h"
#include "Labels.h"
#include "Level.h"
#include "LegalLine.h"
#include "Params.h"
#include "Particules.h"
#include "PopupText.h"
#include "ResultCodes.h"
#include "ScreenLayeredMenu.h"
#include "Stars.h"
#include "StringsManager.h"
#include "Timer.h"
#include "Toolbar.h"
#include "Tooltip.h"
#include "TouchScreen.h"
#include "WebScoring.h"
#include "menu/MenuDialog.h"
#include "menu/MoreBonus.h"
#include "menu/MoreGames.h"

namespace {

// Unload, then delete, an element the world owns; the pointer is cleared.
template <typename Element>
void ReleaseElement(Element*& pElement) {
  if (!pElement) return;
  pElement->Unload();
  delete pElement;
  // Cleared through the reference, so the world's own member becomes null and a second Unload
  // passes over it.
  pElement = nullptr;
}

// A game object's 3D files and engine objects, then the object.
template <typename Object>
void ReleaseGameObject(Object*& pObject) {
  if (!pObject) return;
  // Objects whose 3D files never loaded, as after a load that stopped early, skip this step but
  // are still released and deleted.
  if (pObject->m_bObjectsLoaded) pObject->UnloadObjects();
  pObject->Release();
  delete pObject;
  pObject = nullptr;
}

}  // namespace

CHiddenObjectsWorld::CHiddenObjectsWorld()
    : m_nState(eStateFadeToMenu),
      m_nPreviousState(eStateNone),
      m_nNextState(eStateNone),
      m_bCreditsEntering(1),
      m_fCreditsScroll(0.0f),
      m_creditsSize{0.0f, 0.0f, 0.0f},
      m_pInertiaCredits(nullptr),
      m_vLastPointer{0.0f, 0.0f, 0.0f},
      m_vPressPointer{0.0f, 0.0f, 0.0f},
      m_fPinchDistance(0.0f),
      m_fCameraZoom(-1.0f),
      m_fCameraZoomStep(0.0f),
      m_bCameraZoomToggle(0),
      m_vCameraPos{0.0f, 0.0f, 0.0f},
      m_bPointerHeld(0),
      m_fOverscroll(0.0f),
      m_bCameraEasing(0),
      m_fCameraEase(0.0f),
      m_vCameraTarget{0.0f, 0.0f, 0.0f},
      m_fCameraTargetZoom(-1.0f),
      m_fAutoCenterSpeed(0.0f),
      m_bTiltCalibrated(0),
      m_vTilt{0.0f, 0.0f, 0.0f, 0.0f},
      m_fAbuseTimer(0.0f),
      m_fAbuseRemaining(0.0f),
      m_nAbuseCount(1),
      m_nRequestedLanguage(LANGUAGE_NONE),
      m_pInertiaMain(nullptr),
      m_pWebScoring(nullptr),
      m_pHint(nullptr),
      m_pStars(nullptr),
      m_pToolbar(nullptr),
      m_pBorders(nullptr),
      m_pBackground(nullptr),
      m_pParticules(nullptr),
      m_pFlashlight(nullptr),
      m_pBubbleText(nullptr),
      m_pTouchScreen(nullptr),
      m_pMoreGames(nullptr),
      m_pMoreBonus(nullptr),
      m_pMenuIntro(nullptr),
      m_pMenuOutro(nullptr),
      m_pMenuCurrent(nullptr),
      m_pMenuDialog(nullptr),
      m_ppLevels(nullptr),
      m_nLevelCount(0),
      m_nCurrentLevel(-1),
      m_nSelectedLevel(-1),
      m_nSelectedParam(-1),
      m_nLevelBusy(0),
      m_ppTooltips(nullptr),
      m_nTooltipCount(0),
      m_nTooltipBusy(0),
      m_pLabels(nullptr),
      m_pTimer(nullptr),
      m_listLegals(),
      m_pPopupTextWaiting1(nullptr),
      m_nLevelTextIndex(-1),
      m_pPopupTextWaiting2(nullptr),
      m_pPopupTextIngame(nullptr),
      m_pPopupTextTuto(nullptr),
      m_pCreditsText(nullptr),
      m_nLanguage(LANGUAGE_NONE),
      m_fMusicVolume(1.0f),
      m_fSoundVolume(1.0f),
      m_nBrightness(0xFFFF),
      m_bLoadCompleted(0),
      m_pPopupDialog(nullptr),
      m_bOverlayIngameText(0) {
  // Every screen reaches the game data through the shared record from its construction on.
  if (!m_pSharedInfos) return;
  // A failed allocation gives null instead of an exception; the null is published too, so users of
  // the game data test for it.
  GameData* data = new (std::nothrow) GameData();
  // Comes before the play mode is set, so that the reset cannot overwrite that choice.
  ResetGameData(data);
  // No game is chosen until the player starts one: nothing may be saved as a game before.
  if (data) data->m_nPlayMode = PLAY_MODE_NONE;
  m_pSharedInfos->m_pGameData = data;
}

CHiddenObjectsWorld::~CHiddenObjectsWorld() {
  // What an Unload did not give back goes now; the engine objects went with the renderer.
  delete m_pHint;
  delete m_pStars;
  delete m_pToolbar;
  delete m_pBorders;
  delete m_pBackground;
  delete m_pParticules;
  delete m_pFlashlight;
  delete m_pBubbleText;
  delete m_pTouchScreen;
  delete m_pInertiaMain;
  delete m_pInertiaCredits;
  delete m_pMenuIntro;
  delete m_pMenuOutro;
  delete m_pMenuDialog;
  // Entries that were never made are null, and deleting null does nothing. The array itself is
  // tested because the count alone does not prove that it exists.
  for (DWORD i = 0; m_ppLevels && i < m_nLevelCount; ++i) delete m_ppLevels[i];
  delete[] m_ppLevels;
  for (DWORD i = 0; m_ppTooltips && i < m_nTooltipCount; ++i) delete m_ppTooltips[i];
  delete[] m_ppTooltips;
  delete m_pLabels;
  delete m_pTimer;
  delete m_pPopupTextWaiting1;
  delete m_pPopupTextWaiting2;
  delete m_pPopupTextIngame;
  delete m_pPopupTextTuto;
  delete m_pPopupDialog;
  delete[] m_pCreditsText;
  FreeLegalLines(&m_listLegals);
  if (!m_pSharedInfos) return;
  // The level times hang from the save slots inside the game data, so they must go before it does.
  FreeLevelTimes();
  if (GameData* data = m_pSharedInfos->m_pGameData) delete data->m_pMoreGamesParams;
  delete m_pSharedInfos->m_pGameData;
  // The base class destructor still runs after this body, and must not find a pointer to deleted
  // game data in the shared record.
  m_pSharedInfos->m_pGameData = nullptr;
}

// Null without a shared record, or when the game data could not be allocated.
GameData* CHiddenObjectsWorld::Data() const { return m_pSharedInfos ? m_pSharedInfos->m_pGameData : nullptr; }

HRESULT CHiddenObjectsWorld::Unload() {
  SaveOptions();
  // Must come before ReleaseElements, which clears the menu dialog that this save tests for, and
  // before the levels whose state the profile holds are gone.
  SaveGameOnUnload();
  ReleaseElements();
  ReleaseLevelsAndTooltips();
  FreeLevelTimes();
  // The result is only noted, so that a popup that fails to unload does not stop the rest of the
  // release.
  const HRESULT popups = ReleasePopupTexts();
  ReleaseTextScreens();
  // From here on another Unload saves no profile; without this it could write the emptied world
  // over the player's game.
  m_bLoadCompleted = 0;
  // A failure of the base class is answered only now, with the world's own parts already released.
  if (CManagedWorld::Unload() < 0) return K_FAIL;
  return popups;
}

void CHiddenObjectsWorld::SaveGameOnUnload() {
  const GameData* data = Data();
  // A world that did not finish loading never writes over the player's save.
  if (!m_bLoadCompleted || !m_pMenuDialog || !data || data->m_nPlayMode == PLAY_MODE_NONE) return;
  // The result is dropped: a failed save does not hold up the unload.
  SaveProfile(data->m_nSaveSlot, data->m_nPlayMode);
}

void CHiddenObjectsWorld::ReleaseElements() {
  ReleaseElement(m_pHint);
  ReleaseElement(m_pStars);
  ReleaseElement(m_pToolbar);
  ReleaseElement(m_pBorders);
  ReleaseElement(m_pBackground);
  ReleaseElement(m_pParticules);
  ReleaseElement(m_pFlashlight);
  ReleaseElement(m_pBubbleText);
  ReleaseElement(m_pTouchScreen);
  ReleaseElement(m_pWebScoring);
  ReleaseElement(m_pInertiaMain);
  ReleaseElement(m_pInertiaCredits);
  // This pointer owns nothing and is not deleted here or in the destructor. It is cleared before
  // the menus go, so that it cannot point at a deleted one.
  m_pMenuCurrent = nullptr;
  ReleaseGameObject(m_pMenuIntro);
  ReleaseGameObject(m_pMenuOutro);
  ReleaseElement(m_pMoreGames);
  ReleaseElement(m_pMoreBonus);
  ReleaseElement(m_pMenuDialog);
}

// A construction that failed half-way leaves null entries: they are passed over.
void CHiddenObjectsWorld::ReleaseLevelsAndTooltips() {
  for (DWORD i = 0; m_ppLevels && i < m_nLevelCount; ++i) ReleaseGameObject(m_ppLevels[i]);
  delete[] m_ppLevels;
  m_ppLevels = nullptr;
  // Array and count are reset together, so that GetLevel answers null for each index afterwards.
  m_nLevelCount = 0;
  // With -1, CurrentLevel answers null instead of looking for a level that is gone.
  m_nCurrentLevel = -1;
  for (DWORD i = 0; m_ppTooltips && i < m_nTooltipCount; ++i) ReleaseGameObject(m_ppTooltips[i]);
  delete[] m_ppTooltips;
  m_ppTooltips = nullptr;
  m_nTooltipCount = 0;
  ReleaseGameObject(m_pLabels);
  ReleaseGameObject(m_pTimer);
}

// Runs both from Unload and from the destructor. The records live on in the game data between the
// two, so each pointer is cleared after its delete.
void CHiddenObjectsWorld::FreeLevelTimes() {
  GameData* data = Data();
  if (!data) return;
  // Both loops go by reference; with copies, the stored records would keep pointers to freed
  // arrays.
  for (auto& mode : data->m_saveSlots)
    for (SaveSlotRecord& record : mode) {
      delete[] record.m_pLevelTimes;
      record.m_pLevelTimes = nullptr;
    }
}

HRESULT CHiddenObjectsWorld::ReleasePopupTexts() {
  HRESULT result = K_OK;
  // The list holds the addresses of the members, so that the loop can clear the members
  // themselves.
  for (CPopupText** popup : {&m_pPopupTextWaiting1, &m_pPopupTextWaiting2, &m_pPopupTextIngame, &m_pPopupTextTuto}) {
    if (!*popup) continue;
    // One failure makes the whole answer K_FAIL, yet this popup is still deleted and the others
    // still get their turn.
    if ((*popup)->Unload() < 0) result = K_FAIL;
    delete *popup;
    *popup = nullptr;
  }
  // Goes after the popups, which put their questions to it.
  delete m_pPopupDialog;
  m_pPopupDialog = nullptr;
  return result;
}

void CHiddenObjectsWorld::ReleaseTextScreens() {
  delete[] m_pCreditsText;
  m_pCreditsText = nullptr;
  UnloadLegals();
  GameData* data = Data();
  // The credits text and the legal lines belong to the world itself, so they are freed above even
  // when there is no game data.
  if (!data) return;
  delete data->m_pMoreGamesParams;
  // The game data stays alive after Unload, and the destructor deletes this field again; null
  // makes that harmless.
  data->m_pMoreGamesParams = nullptr;
}

// Every event is accepted and nothing is done with it.
HRESULT CHiddenObjectsWorld::OnEvent(int) { return K_OK; }

bool CHiddenObjectsWorld::HasScoresToUpload() { return m_pWebScoring && m_pWebScoring->HasUnsentScores(); }

CLevel* CHiddenObjectsWorld::GetLevel(DWORD nIndex) const {
  // Null can also come from an index within the count, when that level was never made.
  return m_ppLevels && nIndex < m_nLevelCount ? m_ppLevels[nIndex] : nullptr;
}

CLevel* CHiddenObjectsWorld::CurrentLevel() const {
  // Tested before the cast, which would turn -1 into 0xFFFFFFFF.
  return m_nCurrentLevel < 0 ? nullptr : GetLevel((DWORD)m_nCurrentLevel);
}

CTooltip* CHiddenObjectsWorld::GetTooltip(DWORD nIndex) const {
  return m_ppTooltips && nIndex < m_nTooltipCount ? m_ppTooltips[nIndex] : nullptr;
}

CHiddenObjectsWorld* GameWorld(SharedInfos* pSharedInfos) {
  // A world of another kind gives null as well, so callers must test the answer even when they
  // have a shared record.
  return pSharedInfos ? dynamic_cast<CHiddenObjectsWorld*>(pSharedInfos->m_pWorld) : nullptr;
}
