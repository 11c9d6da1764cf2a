// The screen state machine: the update and draw halves of the frame, each switching on the
// current screen state, and the deferred change that the end of the draw applies after the
// frame on screen was captured, so that every deferred change cross-fades.
#include <algorithm>

#include "Background.h"
#include "FrameTimer.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "InertiaPosition.h"
#include "Level.h"
#include "LevelScene.h"
#include "Particules.h"
#include "PopupText.h"
#include "ResultCodes.h"
#include "SaveSlotRecord.h"
#include "ScreenLayeredMenu.h"
#include "Screenshot.h"
#include "SoundsManager.h"
#include "StringsManager.h"
#include "Timer.h"
#include "Toolbar.h"
#include "Tooltip.h"
#include "TouchScreen.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "menu/MenuDialog.h"

namespace {

// The game was already paused for the current loss of focus.
BYTE g_bFocusLatch = 0;

// The popups' nav commands and results.
const int kPopupStillOpen = 4;
// The menu dialog reports these as clicks, PopupFrame and UpdateTutorial pass them to the popup's
// OnFrame, and UpdateTutorial compares its answer with them again.
const int kNavPrevious = 996;
const int kNavNext = 997;
const int kNavClose = 999;

// The main menu's requests, read from the menu dialog after its draw.
const int kResultMoreGames = 6;
const int kResultNewNormal = 8;
const int kResultContinueNormal = 9;
const int kResultNewTimed = 10;
const int kResultContinueTimed = 11;
const int kResultBonus = 12;
const int kResultCredits = 39;
const int kResultLegals = 40;

// The button bar's buttons the world answers.
const int kBarWebSite = 21;
// Shown in timed play rather than in the main menu: RenderTimedBar answers it by failing the
// param.
const int kBarParamFailed = 24;
const int kBarFacebook = 27;
const int kBarTwitter = 28;
// Which bar buttons the main menu and the timed play screen show.
const DWORD kMainMenuBarButtons = 0x1E5;
const DWORD kTimedPlayBarButtons = 8;

// The host hook's events around a long load.
const int kHostEventLoadBegins = 14;
// Sent after the load whether or not it succeeded, so that the host sees each begin event closed.
const int kHostEventLoadEnds = 15;

// Kinds of particles drawn under and over the head-up display.
const int kParticlesUnderHud = 4;
// RenderPlay draws the first kind before the timer, toolbar and tooltips, and this one after them.
const int kParticlesOverHud = -5;

// The scene's question state, in which clicks are not counted and the question is drawn.
const DWORD kLevelStateQuestion = 7;

float Clamp1(float f) { return std::max(-1.0f, std::min(1.0f, f)); }

}  // namespace

// ---- State changes ----

void CHiddenObjectsWorld::SetState(int nState, int bDefer) {
  SharedInfos* si = m_pSharedInfos;
  const GameData* data = Data();
  // A deferred change waits in m_nNextState until RenderTail has captured the frame. In developer
  // mode, holding Control makes it immediate and so skips the cross-fade; GetKeyState is negative
  // while the key is down.
  const bool immediate = !bDefer || (data && data->m_bDeveloperMode && GetKeyState(VK_CONTROL) < 0);
  if (immediate) {
    // This branch leaves m_nNextState alone, so a change deferred earlier in the frame still takes
    // effect at the end of the draw.
    m_nPreviousState = m_nState;
    m_nState = nState;
  } else {
    // There is one pending state and the last request wins. The load screens rely on it: they
    // request the new screen, then replace it with the main menu if the load fails.
    m_nNextState = nState;
  }
  // RenderPlay holds its texts back while either value is nonzero, so values left from the old
  // screen must not carry over.
  m_nLevelBusy = 0;
  m_nTooltipBusy = 0;
  // A click in progress is forgotten: it belonged to the screen that goes.
  si->m_mouseDown[0] = 0;
  si->m_mouseClicked[0] = 0;
}

// Clearing the pending state is essential: otherwise RenderTail would capture the screen and apply
// the same change again on each frame.
void CHiddenObjectsWorld::ApplyNextState() {
  m_nPreviousState = m_nState;
  m_nState = m_nNextState;
  m_nNextState = eStateNone;
}

void CHiddenObjectsWorld::ShowObjective() { SetState(eStateObjective, 1); }

// Two passes, so that closed tooltips are drawn over those that are open or moving.
void CHiddenObjectsWorld::RenderTooltips() {
  for (DWORD i = 0; i < m_nTooltipCount; ++i)
    if (CTooltip* tooltip = GetTooltip(i))
      if (tooltip->m_nTooltipState != eTooltipClosed) tooltip->RenderPanel();
  for (DWORD i = 0; i < m_nTooltipCount; ++i)
    if (CTooltip* tooltip = GetTooltip(i))
      if (tooltip->m_nTooltipState == eTooltipClosed) tooltip->RenderPanel();
}

// A missing screenshot counts as a finished fade, so the states that wait for one are not held up.
bool CHiddenObjectsWorld::IsFadeOver() const { return !m_pScreenshot || m_pScreenshot->m_fAlpha <= 0.0f; }

// Called after loads. The tick uses up the time the load took, which would otherwise reach the
// next frame as one large step.
void CHiddenObjectsWorld::TickAndBlock() {
  if (m_pTimerFactor) m_pTimerFactor->Tick();
  m_bInputBlocked = 1;
}

// The hook is optional. Callers send the begin and end events around the work itself, not around
// the fade before it.
void CHiddenObjectsWorld::HostEvent(int nEvent) {
  if (pfHostEvent) pfHostEvent(nEvent, 0);
}

void CHiddenObjectsWorld::ParallaxFromPointer(bool bSlideTarget) {
  SharedInfos* si = m_pSharedInfos;
  GameData* data = Data();
  Vec3 p;
  // Turns the pointer into -1 to 1 with the screen's middle at 0 and the left edge at +1. At x =
  // 256 on a width of 1024: 0.25 - 0.5 = -0.25, times -2 gives 0.5. The clamp covers a pointer
  // outside the screen.
  p.x = Clamp1((si->m_fMouseX / si->m_wVirtualWidth - 0.5f) * -2.0f);
  p.y = Clamp1((si->m_fMouseY / si->m_wVirtualHeight - 0.5f) * -2.0f);
  p.z = 0.0f;
  data->m_vParallax = p;
  // Asked for on the way into a slide, so that the menu has the pointer's position before the
  // slide state runs.
  if (bSlideTarget && m_pMenuCurrent) m_pMenuCurrent->m_vSlide = p;
}

// ---- The update half ----

HRESULT CHiddenObjectsWorld::Frame() {
  SharedInfos* si = m_pSharedInfos;
  GameData* data = Data();
  if (!si || !data) return K_OK;
  if (!si->m_bFocused) {
    // Frozen frames return before the latch is cleared, so Pause is not called again on each of
    // them.
    if (!g_bFocusLatch) {
      g_bFocusLatch = 1;
      if (m_nState == eStatePlay) Pause();
    }
    // A game without focus is frozen once the screen change has faded out.
    if (IsFadeOver()) {
      // Keeps the clock current while frozen; without it the whole absence would arrive as one
      // step when the focus returns.
      if (m_pTimerFactor) m_pTimerFactor->Tick();
      return K_OK;
    }
  }
  g_bFocusLatch = 0;
  CManagedWorld::Frame();
  RunCommonCamera();
  // Counts up and stops at 30 times the window: with a window of 2 the limit is 60. The end of the
  // abuse penalty sets the timer straight to this limit.
  m_fAbuseTimer = std::min(m_fAbuseTimer + (float)si->m_dFrameFactor, data->m_fAbuseWindow * 30.0f);
  if (m_pScreenshot) m_pScreenshot->Update();
  if (m_pTouchScreen) m_pTouchScreen->Update();
  UpdateState();
  // Asked after UpdateState, so the rule sees a change requested in this same frame. If it
  // applies, its own request takes the place of that one.
  if (LevelStartRuleApplies(m_nSelectedLevel, m_nNextState, m_nState, IsFadeOver())) {
    if (m_pBackground) m_pBackground->ShuffleLoading();
    SetState(eStateStartLevel, 1);
  }
  return K_OK;
}

void CHiddenObjectsWorld::RunCommonCamera() {
  // Stays zero when there is no inertia object, so the camera frame still runs, without a drag.
  Vec3 drag = {0.0f, 0.0f, 0.0f};
  if (m_pInertiaMain) m_pInertiaMain->GetOffset(&drag);
  RunCameraFrame(&drag, m_nState == eStatePlay);
}

// Advances the current screen by one frame. The loading states have no case here because their
// work is done in RenderState, once the loading picture has been drawn.
void CHiddenObjectsWorld::UpdateState() {
  SharedInfos* si = m_pSharedInfos;
  GameData* data = Data();
  bool logos[LOGO_COUNT];
  // A logo without a texture name is passed on as absent to the choice of the next logo.
  for (int i = 0; i < LOGO_COUNT; ++i) logos[i] = data->m_aszLogoTexture[i][0] != 0;
  switch (m_nState) {
    case eStateLogo1:
    case eStateLogo2:
    case eStateLogo3:
      if (m_pBackground && m_pBackground->TickLogoTimer() == 1)
        SetState(NextLogoState(m_nState, logos, m_pBackground->m_bSplash2 != 0), 1);
      break;
    case eStateLogo4:
      if (!m_pBackground || m_pBackground->IsLogoTimeOver()) SetState(eStateFadeToMenu, 1);
      break;
    case eStateFadeToMenu:
    case eStateLeaveLevel:
    case eStateStartLevel:
      // Sounds fade with the picture.
      if (m_pAudioEngine && m_pSoundsManager && m_pScreenshot)
        m_pSoundsManager->ApplyVolume(m_pScreenshot->m_fAlpha * m_pSoundsManager->m_fVolume);
      break;
    case eStateMenuZoom:
      // The changes from zoom to slide to main menu are immediate: they continue the same moving
      // picture, and a cross-fade would lay a still frame over it.
      if (m_pMenuCurrent && m_pMenuCurrent->AdvanceZoom() == 1) {
        ParallaxFromPointer(true);
        SetState(eStateMenuSlide, 0);
      }
      break;
    case eStateMenuSlide:
      if (!m_pMenuCurrent || m_pMenuCurrent->AdvanceSlide() == 1) SetState(eStateMainMenu, 0);
      break;
    case eStateMainMenu:
      ParallaxFromPointer(false);
      break;
    case eStateMoreGames:
    case eStateMoreBonus:
      ParallaxFromPointer(false);
      UpdatePanel();
      break;
    case eStateCredits:
      UpdateCredits();
      break;
    case eStateLegals:
      UpdateLegals();
      break;
    case eStateMenuText:
      // Anything but "still open" moves on. PopupFrame gives 0 for a missing popup, so its absence
      // does not trap the player on this screen.
      if (PopupFrame(m_pPopupTextIngame) != kPopupStillOpen) {
        ParallaxFromPointer(true);
        SetState(eStateMenuReturnZoom, 1);
      }
      break;
    case eStateMenuReturnZoom:
      // The fade is tested first, so the zoom does not advance until the text screen has faded
      // out.
      if (IsFadeOver() && (!m_pMenuCurrent || m_pMenuCurrent->AdvanceZoom() == 1)) {
        ParallaxFromPointer(true);
        SetState(eStateMenuReturnSlide, 0);
      }
      break;
    case eStateMenuReturnSlide:
      if (!m_pMenuCurrent || m_pMenuCurrent->AdvanceSlide() == 1) SetState(eStateLevelEndMenu, 0);
      break;
    case eStateLevelEndMenu:
      ParallaxFromPointer(false);
      if (m_pMenuDialog) {
        m_pMenuDialog->UpdateNavButtons();
        if (m_pMenuDialog->GetClickedNavButton() == kNavClose) {
          m_pMenuDialog->PlayClickSound();
          CloseLevelEndMenu();
        }
      }
      break;
    case eStateLevelIntroText:
      // Testing the fade first keeps clicks from turning pages while the loading picture is still
      // fading. The play time below runs regardless, as the level is already loaded.
      if (IsFadeOver() && PopupFrame(m_pPopupTextWaiting2) != kPopupStillOpen) SetState(eStatePlay, 1);
      AddPlayTime(data->m_nPlayMode, data->m_nSaveSlot);
      break;
    case eStateIngameText:
    case eStateLevelText:
      // Two screens share this case and differ only in their popup; RenderState draws the same
      // popup for each.
      if (PopupFrame(m_nState == eStateIngameText ? m_pPopupTextIngame : m_pPopupTextWaiting1) != kPopupStillOpen)
        SetState(eStatePlay, 1);
      AddPlayTime(data->m_nPlayMode, data->m_nSaveSlot);
      break;
    case eStatePlay:
      UpdatePlay();
      break;
    case eStateObjective:
      if (m_pMenuDialog) {
        m_pMenuDialog->HideNavButtons();
        // Only the next button is offered, and it is the way back to play.
        m_pMenuDialog->ShowNavButtons(false, true, false);
        m_pMenuDialog->UpdateNavButtons();
        if (m_pMenuDialog->GetClickedNavButton() == kNavNext) {
          m_pMenuDialog->PlayClickSound();
          SetState(eStatePlay, 1);
        }
      }
      break;
    case eStateAbusePenalty:
      // UpdatePlay does not run in this state, so the level, the hint and the timed countdown
      // stand still while the penalty lasts; the play time goes on counting.
      m_fAbuseRemaining -= (float)si->m_dFrameFactor;
      if (m_fAbuseRemaining < 0.0f) {
        // The count restarts at 1 rather than 0, and the timer is put at its limit.
        m_nAbuseCount = 1;
        m_fAbuseRemaining = 0.0f;
        m_fAbuseTimer = data->m_fAbuseWindow * 30.0f;
        SetState(eStatePlay, 1);
      }
      AddPlayTime(data->m_nPlayMode, data->m_nSaveSlot);
      break;
    case eStateTutorial:
      UpdateTutorial();
      break;
    default:
      break;
  }
}

// Sets up the buttons and gives the click to the popup. Previous is offered only if the popup has
// an earlier page, next is offered throughout, and without a dialog the command is 0. The popup's
// answer, not the click, tells whether the text is over.
int CHiddenObjectsWorld::PopupFrame(CPopupText* pPopup) {
  if (!pPopup) return 0;
  int command = 0;
  if (m_pMenuDialog) {
    m_pMenuDialog->HideNavButtons();
    m_pMenuDialog->ShowNavButtons(pPopup->HasPreviousPage(), true, false);
    m_pMenuDialog->UpdateNavButtons();
    command = m_pMenuDialog->GetClickedNavButton();
  }
  return pPopup->OnFrame(command, 0.0f);
}

// Gathers what the choice depends on into one plain value and lets WebScoreRoadFor decide. Both
// web roads put up their dialog first and then go through the loading screen to the menu.
void CHiddenObjectsWorld::CloseLevelEndMenu() {
  const GameData* data = Data();
  const SaveSlotRecord* record = CurrentRecord();
  WebScoreSituation situation;
  situation.bNetwork = m_pNetworkEngine != nullptr;
  situation.bEnabled = data->m_bWebScoringEnabled != 0;
  situation.bNoPrompt = data->m_bNoScorePrompt != 0;
  situation.bRegistered = data->m_bWebRegistered != 0;
  situation.nPlayMode = data->m_nPlayMode;
  // With no current record the scores count as not uploaded.
  situation.bUploaded = record && record->m_bUploaded;
  switch (WebScoreRoadFor(situation)) {
    case eWebRoadUploadScores:
      if (m_pMenuDialog) m_pMenuDialog->Show(eDialogUploadScores);
      SetState(eStateFadeToMenu, 1);
      break;
    case eWebRoadWebAccount:
      if (m_pMenuDialog) m_pMenuDialog->Show(eDialogWebAccount);
      SetState(eStateFadeToMenu, 1);
      break;
    case eWebRoadMenuClosed:
      OnLevelEndMenuClosed();
      break;
  }
}

void CHiddenObjectsWorld::UpdatePlay() {
  GameData* data = Data();
  // Recomputed each frame from the tooltips' fades. If several are busy the last nonzero answer
  // stays; RenderPlay only asks whether it is zero.
  m_nTooltipBusy = 0;
  for (DWORD i = 0; i < m_nTooltipCount; ++i)
    if (CTooltip* tooltip = GetTooltip(i))
      if (const int busy = tooltip->UpdateFade()) m_nTooltipBusy = busy;
  CLevel* level = CurrentLevel();
  if (level) {
    // Kept for RenderPlay, which shows no text or tutorial until this is 0.
    m_nLevelBusy = level->UpdateGameFlow();
    // The flow may have left the level.
    level = CurrentLevel();
  }
  if (level) {
    level->Update();
    level->UpdateAmbientSounds();
  }
  if (m_pParticules) m_pParticules->Update();
  if (level) level->UpdateStars();
  // While the level has a text waiting, the toolbar and the hint stand still; -1 means that none
  // is waiting. A stopped charge holds only the hint's charging, and its glow still updates.
  if (!level || level->PeekNextText() == -1) {
    if (m_pToolbar) m_pToolbar->Update();
    if (m_pHint) {
      m_pHint->UpdateGlow();
      if (!level || !level->IsHintChargeStopped()) m_pHint->UpdateCharge();
    }
  }
  // The order of the tests matters: the countdown advances only in timed play. An answer of 2
  // fails the param.
  if (data->m_nPlayMode == PLAY_MODE_TIME_ATTACK && m_pTimer && m_pTimer->UpdateCountdown() == 2) OnParamFailed();
  AddPlayTime(data->m_nPlayMode, data->m_nSaveSlot);
}

// Two kinds of pages are at work: those inside the popup and the level's tutorial pages. The click
// goes to the popup first, and the level's page changes only when the popup hands a nav value
// back.
void CHiddenObjectsWorld::UpdateTutorial() {
  CLevel* level = CurrentLevel();
  CPopupText* popup = m_pPopupTextTuto;
  if (!level || !popup) return;
  int command = 0;
  if (m_pMenuDialog) {
    m_pMenuDialog->HideNavButtons();
    // Previous is offered if either the popup or the level has an earlier page; close is offered
    // throughout.
    m_pMenuDialog->ShowNavButtons(popup->HasPreviousPage() || level->HasPrevTutorialPage(),
                                  level->HasNextTutorialPage(), true);
    m_pMenuDialog->UpdateNavButtons();
    command = m_pMenuDialog->GetClickedNavButton();
  }
  const int result = popup->OnFrame(command, 0.0f);
  if (result == kNavPrevious) {
    // A negative answer means that the step could not be made, and play resumes.
    if (level->PrevTutorialPage() < 0) SetState(eStatePlay, 1);
  } else if (result == kNavNext) {
    if (level->NextTutorialPage() < 0) SetState(eStatePlay, 1);
  } else if (result == kNavClose) {
    SaveSlotRecord* record = CurrentRecord();
    const int index = level->GetTutorialIndex();
    // Of the three answers handled here, only close marks the tutorial as seen. The index is
    // checked because a level may lie outside the tutorial sets.
    if (record && index >= 0 && index < TUTORIAL_SET_COUNT) record->m_abTutorialSeen[index] = 1;
    SetState(eStatePlay, 1);
  }
}

// ---- The draw half ----

void CHiddenObjectsWorld::Render() {
  SharedInfos* si = m_pSharedInfos;
  if (!si || !Data()) return;
  // Lasts for one draw: RenderLoadMenuFromLevel sets it and RenderTail reads it.
  m_bOverlayIngameText = 0;
  RenderState();
  // Must follow RenderState: the tail captures what has just been drawn and then applies the
  // change RenderState or the update half requested.
  RenderTail();
  CManagedWorld::Render();
}

void CHiddenObjectsWorld::RenderScreenshot() {
  if (m_pScreenshot) m_pScreenshot->RenderAlpha(255);
}

void CHiddenObjectsWorld::RenderLoadingScreen() {
  if (m_pBackground) m_pBackground->RenderLoadingScreen();
}

// Draws the current state, and for the loading states also does the load. A state changed at once
// in here is drawn on the next frame; a deferred one is applied by RenderTail at the end of this
// frame.
void CHiddenObjectsWorld::RenderState() {
  switch (m_nState) {
    case eStateLogo1:
    case eStateLogo2:
    case eStateLogo3:
    case eStateLogo4:
      RenderLogo();
      break;
    case eStateFadeToMenu:
      RenderScreenshot();
      RenderLoadingScreen();
      // The load is left to the next draw, so the loading picture has been drawn without the fade
      // over it before the game stops to load.
      if (IsFadeOver()) SetState(eStateLoadMenu, 0);
      break;
    case eStateLoadMenu:
      RenderLoadMenu();
      break;
    case eStateReloadMenu:
      RenderScreenshot();
      RenderLoadingScreen();
      if (IsFadeOver()) {
        HostEvent(kHostEventLoadBegins);
        // Comes back to the intro menu directly, without the zoom and slide of the first entry.
        m_pMenuCurrent = LoadMenuIntro();
        HostEvent(kHostEventLoadEnds);
        SetState(eStateMainMenu, 0);
        TickAndBlock();
      }
      break;
    case eStateMenuZoom:
      if (m_pMenuCurrent) m_pMenuCurrent->RenderZoomIn();
      break;
    case eStateMenuSlide:
    case eStateMenuReturnSlide:
      if (m_pMenuCurrent) m_pMenuCurrent->RenderSlide();
      break;
    case eStateMainMenu:
      RenderMainMenu();
      break;
    case eStateChangeLanguage:
      RenderScreenshot();
      RenderLoadingScreen();
      if (IsFadeOver()) ApplyRequestedLanguage();
      break;
    case eStateLoadMoreGames:
    case eStateLoadMoreBonus:
      RenderLoadPanel();
      break;
    case eStateMoreGames:
    case eStateMoreBonus:
      RenderPanel();
      break;
    case eStateLoadCredits:
      RenderLoadCredits();
      break;
    case eStateCredits:
      RenderCredits();
      break;
    case eStateLoadLegals:
      RenderLoadLegals();
      break;
    case eStateLegals:
      RenderLegals();
      break;
    case eStateLeaveLevel:
      RenderScreenshot();
      RenderLoadingScreen();
      // As with the first menu load, the work starts one draw later, when the loading picture
      // stands alone.
      if (IsFadeOver()) SetState(eStateLoadMenuFromLevel, 0);
      break;
    case eStateLoadMenuFromLevel:
      RenderLoadMenuFromLevel();
      break;
    case eStateMenuText:
    case eStateIngameText:
      RenderPopup(m_pPopupTextIngame, true, false);
      break;
    case eStateMenuReturnZoom:
      if (m_pMenuCurrent) m_pMenuCurrent->RenderZoomOut();
      break;
    case eStateLevelEndMenu:
      if (m_pMenuCurrent) m_pMenuCurrent->RenderAtCamera(false, false);
      if (m_pMenuDialog) {
        m_pMenuDialog->HideNavButtons();
        m_pMenuDialog->ShowNavButtons(false, false, true);
        m_pMenuDialog->UpdateNavButtons();
        m_pMenuDialog->RenderNavButtons();
      }
      break;
    case eStateStartLevel:
      RenderScreenshot();
      RenderLevelStart();
      break;
    case eStateWaitingText:
    case eStateLoadLevelWithText:
      RenderWaitingText();
      break;
    case eStateLevelIntroText:
      RenderPopup(m_pPopupTextWaiting2, false, true);
      // Runs on the last draw of the intro text, so play starts from a fresh clock and with input
      // blocked.
      if (m_nNextState != eStateNone) TickAndBlock();
      break;
    case eStateLoadLevel:
      RenderScreenshot();
      // When a param was selected the layers are left out, and the captured picture alone covers
      // the load.
      if (m_nSelectedParam == -1 && m_pBackground) m_pBackground->RenderLayers(false, true, true, false);
      // Set before StartLevel, so that a state the start itself asks for is not overwritten.
      SetState(eStatePlay, 0);
      HostEvent(kHostEventLoadBegins);
      StartLevel(m_nSelectedLevel);
      HostEvent(kHostEventLoadEnds);
      TickAndBlock();
      break;
    case eStateLevelText:
      RenderPopup(m_pPopupTextWaiting1, true, false);
      break;
    case eStatePlay:
      RenderPlay();
      break;
    case eStateObjective:
      RenderScreenshot();
      if (m_pBackground) m_pBackground->RenderFade(255);
      if (CLevel* level = CurrentLevel()) level->RenderObjective();
      if (m_pMenuDialog) m_pMenuDialog->RenderNavButtons();
      break;
    case eStateAbusePenalty:
      RenderScreenshot();
      if (m_pBackground) m_pBackground->RenderAbuseOverlay();
      break;
    case eStatePause:
      RenderScreenshot();
      if (m_pBackground) {
        m_pBackground->RenderFade(255);
        m_pBackground->RenderFade(128);
      }
      if (m_pMenuDialog) {
        m_pMenuDialog->Update();
        m_pMenuDialog->Render();
        if (m_pMenuDialog->m_nResult == kResultBonus) OpenMoreBonus();
      }
      break;
    case eStateTutorial:
      if (m_pPopupTextTuto) m_pPopupTextTuto->RenderBackdrop(true, true, false);
      if (CLevel* level = CurrentLevel()) level->RenderTutorialPage();
      // Left out once a change is pending: this frame is about to be captured, and the buttons
      // would otherwise fade along with it.
      if (m_nNextState == eStateNone && m_pMenuDialog) m_pMenuDialog->RenderNavButtons();
      break;
    default:
      break;
  }
}

void CHiddenObjectsWorld::RenderLogo() {
  if (!m_pBackground) return;
  // Stays a failure unless a logo was loaded in this draw, so the clock is ticked only for a load
  // and not on each frame of the logo.
  HRESULT shown = K_FAIL;
  switch (m_nState) {
    case eStateLogo1:
      shown = m_pBackground->ShowFirstLogo();
      break;
    case eStateLogo2:
      shown = m_pBackground->ShowSecondLogo();
      break;
    case eStateLogo3:
      shown = m_pBackground->ShowThirdLogo();
      break;
    default:
      shown = m_pBackground->ShowFourthLogo();
      break;
  }
  // The picture was loaded now: its load time must not enter the next frame.
  if (shown >= 0) TickAndBlock();
  m_pBackground->RenderLogo();
}

void CHiddenObjectsWorld::RenderLoadMenu() {
  const GameData* data = Data();
  RenderScreenshot();
  // The logo is let go before the menu is loaded, so the two need not be held together.
  if (m_pBackground) m_pBackground->ReleaseLogo();
  RenderLoadingScreen();
  const int slot = data->m_nSaveSlot;
  // The bonus counts if either mode of this slot has unlocked it: story 0 and timed 1 still give
  // the outro menu.
  const bool bonus = data->m_saveSlots[PLAY_MODE_STORY][slot].m_bBonusUnlocked ||
                     data->m_saveSlots[PLAY_MODE_TIME_ATTACK][slot].m_bBonusUnlocked;
  HostEvent(kHostEventLoadBegins);
  m_pMenuCurrent = bonus ? LoadMenuOutro() : LoadMenuIntro();
  HostEvent(kHostEventLoadEnds);
  // Deferred, so the loading picture cross-fades into the zoom.
  SetState(eStateMenuZoom, 1);
  TickAndBlock();
}

void CHiddenObjectsWorld::RenderMainMenu() {
  int bar = -1;
  if (m_pMenuCurrent) m_pMenuCurrent->RenderAtCamera(true, m_pMenuDialog && m_pMenuDialog->m_nDialogId != 0);
  if (m_pMenuDialog) {
    m_pMenuDialog->HideButtonBar();
    m_pMenuDialog->ShowBarButtons(kMainMenuBarButtons);
    m_pMenuDialog->UpdateButtonBar();
    bar = m_pMenuDialog->GetClickedBarButton();
    m_pMenuDialog->RenderButtonBar();
    m_pMenuDialog->Update();
    m_pMenuDialog->Render();
  }
  // Called after all drawing, since an answer may change the state. Without a dialog, 0 and -1
  // match no request.
  AnswerMainMenu(m_pMenuDialog ? m_pMenuDialog->m_nResult : 0, bar);
}

// The dialog's request comes first. A bar button is looked at only when the result is none of
// those listed, so one frame gives at most one answer.
void CHiddenObjectsWorld::AnswerMainMenu(int nResult, int nBarButton) {
  const GameData* data = Data();
  switch (nResult) {
    case kResultMoreGames:
      SetState(eStateLoadMoreGames, 1);
      return;
    case kResultNewNormal:
      OnNewGame(PLAY_MODE_STORY);
      return;
    case kResultContinueNormal:
      OnContinueGame(PLAY_MODE_STORY);
      return;
    case kResultNewTimed:
      OnNewGame(PLAY_MODE_TIME_ATTACK);
      return;
    case kResultContinueTimed:
      OnContinueGame(PLAY_MODE_TIME_ATTACK);
      return;
    case kResultBonus:
      OpenMoreBonus();
      return;
    case kResultCredits:
      SetState(eStateLoadCredits, 1);
      return;
    case kResultLegals:
      SetState(eStateLoadLegals, 1);
      return;
    default:
      break;
  }
  const WCHAR* address = nullptr;
  if (nBarButton == kBarWebSite) address = data->m_szMainWebSiteUrl;
  if (nBarButton == kBarFacebook) address = data->m_szFacebookUrl;
  if (nBarButton == kBarTwitter) address = data->m_szTwitterUrl;
  // Covers both no click and a bar button that has no address here.
  if (!address) return;
  if (m_pMenuDialog) m_pMenuDialog->PlayClickSound();
  OpenUrl(address);
}

void CHiddenObjectsWorld::ApplyRequestedLanguage() {
  // Read before the change, as it is the language to return to if the requested one fails.
  const int previous = m_pStringsManager ? m_pStringsManager->m_nLanguage : LANGUAGE_NONE;
  if (ChangeLanguage(m_nRequestedLanguage) < 0) {
    // The language cannot be shown: it is no longer offered, and the previous one comes back.
    if (m_pStringsManager && m_nRequestedLanguage >= 0 && m_nRequestedLanguage < LANGUAGE_COUNT)
      m_pStringsManager->m_abAvailable[m_nRequestedLanguage] = 0;
    ChangeLanguage(previous);
    m_nRequestedLanguage = previous;
  }
  // Goes back to whichever screen was current before the language change, so no screen is named
  // here.
  SetState(m_nPreviousState, 1);
}

void CHiddenObjectsWorld::RenderLoadPanel() {
  if (m_pMenuCurrent) m_pMenuCurrent->RenderAtCamera(true, true);
  if (m_pBackground) m_pBackground->RenderLayers(false, true, false, false);
  // Until the fade is over this draws only the menu, so the load does not freeze a half-faded
  // picture.
  if (!IsFadeOver()) return;
  const int language = m_pStringsManager ? m_pStringsManager->m_nLanguage : 0;
  if (m_nState == eStateLoadMoreGames) {
    SetState(eStateMoreGames, 1);
    HostEvent(kHostEventLoadBegins);
    // Tries the current language, then language 0. If both fail, the main menu replaces the
    // request made above.
    if (CreateMoreGames(language) < 0 && CreateMoreGames(0) < 0) SetState(eStateMainMenu, 1);
    HostEvent(kHostEventLoadEnds);
  } else {
    SetState(eStateMoreBonus, 1);
    // The bonus panel has one more fallback, LANGUAGE_NONE, before it gives up.
    if (CreateMoreBonus(language) < 0 && CreateMoreBonus(0) < 0 && CreateMoreBonus(LANGUAGE_NONE) < 0)
      SetState(eStateMainMenu, 1);
  }
}

void CHiddenObjectsWorld::RenderPanel() {
  if (m_pMenuCurrent) m_pMenuCurrent->RenderAtCamera(true, true);
  RenderOpenPanel();
  const int button = m_pMenuDialog ? m_pMenuDialog->GetClickedNavButton() : 0;
  // A close click is ignored during the fade, so the panel is not destroyed while it is still
  // appearing.
  if (!IsFadeOver() || button != kNavClose) return;
  if (m_pMenuDialog) m_pMenuDialog->PlayClickSound();
  if (m_nState == eStateMoreGames) {
    DestroyMoreGames();
  } else {
    DestroyMoreBonus();
    // The bonus panel can also be opened from the pause dialog, so the main dialog is put up
    // before the main menu comes back.
    if (m_pMenuDialog) m_pMenuDialog->Show(eDialogMain);
  }
  SetState(eStateMainMenu, 1);
}

void CHiddenObjectsWorld::RenderLoadCredits() {
  RenderLoadingScreen();
  if (!IsFadeOver()) return;
  // Requested before the text is loaded; the failure branch below replaces it.
  SetState(eStateCredits, 1);
  const int language = m_pStringsManager ? m_pStringsManager->m_nLanguage : 0;
  if (LoadCredits(language) >= 0 || LoadCredits(0) >= 0) {
    // Loaded only once there is a text to show; RenderCredits releases them when the screen is
    // closed.
    if (m_pMenuDialog) m_pMenuDialog->LoadCreditsLogos();
  } else {
    SetState(eStateMainMenu, 1);
  }
}

void CHiddenObjectsWorld::RenderCredits() {
  int button = 0;
  if (m_pMenuDialog) {
    m_pMenuDialog->RenderCreditsLogos();
    m_pMenuDialog->RenderNavButtons();
    button = m_pMenuDialog->GetClickedNavButton();
  }
  RenderCreditsText();
  if (!IsFadeOver() || button != kNavClose) return;
  if (m_pMenuDialog) {
    m_pMenuDialog->PlayClickSound();
    m_pMenuDialog->ReleaseCreditsLogos();
  }
  delete[] m_pCreditsText;
  // The screen can be opened again, and the null pointer keeps the freed text from being used or
  // freed twice.
  m_pCreditsText = nullptr;
  SetState(eStateMainMenu, 1);
}

void CHiddenObjectsWorld::RenderLoadLegals() {
  RenderLoadingScreen();
  if (!IsFadeOver()) return;
  SetState(eStateLegals, 1);
  const int language = m_pStringsManager ? m_pStringsManager->m_nLanguage : 0;
  HostEvent(kHostEventLoadBegins);
  if (Load_Legals(language) < 0 && Load_Legals(0) < 0) {
    // Clears whatever the failed attempts may have loaded, since the legals screen, which normally
    // unloads it, is not reached.
    UnloadLegals();
    SetState(eStateMainMenu, 1);
  }
  HostEvent(kHostEventLoadEnds);
}

void CHiddenObjectsWorld::RenderLegals() {
  int button = 0;
  if (m_pMenuDialog) {
    m_pMenuDialog->RenderNavButtons();
    button = m_pMenuDialog->GetClickedNavButton();
  }
  RenderLegalLines();
  if (!IsFadeOver() || button != kNavClose) return;
  if (m_pMenuDialog) m_pMenuDialog->PlayClickSound();
  // The lines have already been drawn for this frame, so they can be released before the change is
  // applied.
  UnloadLegals();
  SetState(eStateMainMenu, 1);
}

// Loads the outro menu after a level, then takes one of two ways: with a closing text the player
// reads it first, otherwise the menu starts zooming out at once.
void CHiddenObjectsWorld::RenderLoadMenuFromLevel() {
  RenderScreenshot();
  RenderLoadingScreen();
  HostEvent(kHostEventLoadBegins);
  m_pMenuCurrent = LoadMenuOutro();
  HostEvent(kHostEventLoadEnds);
  if (PopupHasText(m_pPopupTextIngame)) {
    SetState(eStateMenuText, 1);
  } else {
    // UpdateState does this when the closing text ends; without a text it has to happen here,
    // before the zoom.
    ParallaxFromPointer(true);
    SetState(eStateMenuReturnZoom, 0);
  }
  // Draws the new menu in this same frame, so that it is behind the text RenderTail lays on top.
  if (m_pMenuCurrent) m_pMenuCurrent->RenderZoomOut();
  TickAndBlock();
  m_bOverlayIngameText = 1;
}

void CHiddenObjectsWorld::RenderPopup(CPopupText* pPopup, bool bFade, bool bLevelBackground) {
  if (pPopup) {
    pPopup->RenderBackdrop(true, bFade, bLevelBackground);
    pPopup->Render();
  }
  // Drawn even without a popup, so the buttons remain visible.
  if (m_pMenuDialog) m_pMenuDialog->RenderNavButtons();
}

// Serves two states in turn. The first waits for the fade; the second draws the text once more,
// then loads the level behind it and hands over to the intro text.
void CHiddenObjectsWorld::RenderWaitingText() {
  CPopupText* popup = m_pPopupTextWaiting2;
  if (popup) {
    // The value passed is none of the nav commands, so the popup gets its frame without a page
    // being turned.
    popup->OnFrame(kPopupStillOpen, 0.0f);
    popup->RenderBackdrop(true, false, true);
    popup->Render();
  }
  if (m_pBackground) m_pBackground->RenderLayers(true, false, false, false);
  if (m_nState == eStateWaitingText) {
    if (IsFadeOver()) SetState(eStateLoadLevelWithText, 0);
    return;
  }
  // Set before the load for the same reason as in the plain level load: a state requested by
  // StartLevel must be the one that stays.
  SetState(eStateLevelIntroText, 0);
  HostEvent(kHostEventLoadBegins);
  StartLevel(m_nSelectedLevel);
  HostEvent(kHostEventLoadEnds);
  TickAndBlock();
}

void CHiddenObjectsWorld::RenderLevelStart() {
  // A normal start waits behind the loading picture. A selected param skips the wait and goes on
  // during the fade.
  if (!IsFadeOver() && m_nSelectedParam == -1) {
    RenderLoadingScreen();
    return;
  }
  CLevel* current = CurrentLevel();
  // Starting the current level again without a selected param does not leave it. With level 3
  // current, selecting 3 and param -1 makes no call, while selecting level 4, or 3 with param 0,
  // does.
  if (current && (m_nCurrentLevel != m_nSelectedLevel || m_nSelectedParam != -1)) current->OnLeaveLevel();
  CLevel* selected = GetLevel((DWORD)m_nSelectedLevel);
  // The param is needed only for its background: the selected one if there is one, otherwise the
  // one the level stands at.
  const LevelParam* param =
      selected ? selected->GetParam(m_nSelectedParam != -1 ? (DWORD)m_nSelectedParam : selected->m_nCurrentParam)
               : nullptr;
  // Success means there is a text to read during the load, so the level's own background is put
  // behind it. Otherwise the level is loaded on the next draw.
  if (ShowWaitingText() >= 0) {
    if (param && param->m_szBackground[0] && m_pBackground) {
      WCHAR name[MAX_PATH];
      FormatW(name, MAX_PATH, u"%S", param->m_szBackground);
      m_pBackground->SetBackgroundTexture(name);
    }
    SetState(eStateWaitingText, 1);
  } else {
    SetState(eStateLoadLevel, 0);
  }
  if (m_nSelectedParam == -1) RenderLoadingScreen();
}

// Draws from back to front: level, lower particles, timer, toolbar, menu bar, upper particles,
// then the texts. Moving a call changes what covers what.
void CHiddenObjectsWorld::RenderPlay() {
  GameData* data = Data();
  CLevel* level = CurrentLevel();
  if (m_pMenuDialog) m_pMenuDialog->HideButtonBar();
  if (level) {
    level->Render();
    level->RenderStar();
  }
  if (m_pParticules) m_pParticules->RenderKinds(kParticlesUnderHud);
  if (data->m_nPlayMode == PLAY_MODE_TIME_ATTACK && m_pTimer) RenderTimedBar();
  // The glow is drawn once per frame, here below the toolbar or further down above it, depending
  // on m_bGlowOnTop.
  if (m_pHint && !m_pHint->m_bGlowOnTop) m_pHint->RenderGlow();
  if (m_pToolbar && (!level || !level->IsToolbarHidden())) {
    m_pToolbar->RenderBar();
    m_pToolbar->RenderItems();
    m_pToolbar->RenderFrame();
  }
  // Hiding the menu bar hides the hint's charge and the tooltips with it.
  if (!level || !level->IsMenubarHidden()) {
    if (m_pToolbar) m_pToolbar->RenderMenubar();
    if (m_pHint) m_pHint->RenderChargeTimer(0.0f);
    RenderTooltips();
  }
  if (m_pHint && m_pHint->m_bGlowOnTop) m_pHint->RenderGlow();
  if (m_pParticules) m_pParticules->RenderKinds(kParticlesOverHud);
  // The texts wait until neither the level nor a tooltip is busy. With a tutorial already pending
  // they are skipped, so it is not requested a second time.
  if (m_nLevelBusy == 0 && m_nTooltipBusy == 0 && m_nNextState != eStateTutorial) RenderPlayTexts(level);
}

// The caller has checked m_pTimer, which is used here without a test.
void CHiddenObjectsWorld::RenderTimedBar() {
  int bar = -1;
  m_pTimer->RenderBackground();
  if (m_pMenuDialog) {
    // The button is shown only while the timer itself is visible; RenderPlay has hidden the bar at
    // the start of the frame.
    if (m_pTimer->m_fAlpha > 0.0f) m_pMenuDialog->ShowBarButtons(kTimedPlayBarButtons);
    m_pMenuDialog->UpdateButtonBar();
    bar = m_pMenuDialog->GetClickedBarButton();
    m_pMenuDialog->RenderButtonBar();
  }
  m_pTimer->RenderTime();
  // Answered after the time is drawn, so that failing the param does not disturb the timer's own
  // drawing.
  if (bar == kBarParamFailed) {
    if (m_pMenuDialog) m_pMenuDialog->PlayClickSound();
    OnParamFailed();
  }
}

// Decides what may interrupt play, in order: a waiting text, the scene's question, then a tutorial
// not yet seen. At most one of them is started in a frame.
void CHiddenObjectsWorld::RenderPlayTexts(CLevel* pLevel) {
  const GameData* data = Data();
  m_nPreviousState = eStateNone;
  const HRESULT shown = ShowIngameText(eStateIngameText);
  if (!pLevel) return;
  const bool question = pLevel->m_nType == eTypeLevelScene && pLevel->m_nLevelState == kLevelStateQuestion;
  // The question is drawn only on a settled screen: no text was shown, no change is pending and
  // the fade is over.
  if (shown < 0 && m_nNextState == eStateNone && IsFadeOver() && question) {
    RenderSceneQuestion(pLevel);
    return;
  }
  if (question) {
    // While the question has to wait, the background's fade is still drawn.
    if (m_pBackground) m_pBackground->RenderFade(255);
    return;
  }
  if (shown >= 0) return;
  const int index = pLevel->GetTutorialIndex();
  const SaveSlotRecord* record = CurrentRecord();
  // A level outside the tutorial sets has no tutorial to show.
  const bool seen = !record || index < 0 || index >= TUTORIAL_SET_COUNT || record->m_abTutorialSeen[index];
  // Bonus play has no tutorials, and a level that hides its menu bar does not start one.
  if (data->m_nPlayMode != PLAY_MODE_BONUS && !seen && !pLevel->IsMenubarHidden()) StartTutorial(index);
}

// The question of the hidden-object scene: the scene draws it and takes the answer chosen.
void CHiddenObjectsWorld::RenderSceneQuestion(CLevel* pLevel) {
  // The caller has tested m_nType, but the cast checks the object itself and does nothing for
  // another class.
  if (CLevelScene* scene = dynamic_cast<CLevelScene*>(pLevel)) scene->RenderQuestion();
}

void CHiddenObjectsWorld::RenderTail() {
  SharedInfos* si = m_pSharedInfos;
  // On the frame of a change the finished picture is captured and the state switched. From the
  // next frame the new state is drawn with that picture fading over it, which makes the
  // cross-fade.
  if (m_nNextState != eStateNone) {
    if (m_pScreenshot) m_pScreenshot->Capture(0, 0, 0, 0);
    ApplyNextState();
  } else if (m_pScreenshot) {
    m_pScreenshot->Render();
  }
  if (m_pTouchScreen) m_pTouchScreen->Render();
  if (m_bOverlayIngameText) {
    // The level's closing text stands over the menu at once, without a cross-fade.
    if (m_pScreenshot) m_pScreenshot->m_fAlpha = 0.0f;
    RenderPopup(m_pPopupTextIngame, true, false);
  }
  // Comes after the screen, the touch controls and the closing text, so an unfocused game is
  // covered as a whole.
  if (!si->m_bFocused && m_pBackground) {
    m_pBackground->RenderFade(255);
    m_pBackground->RenderFade(255);
  }
  RenderDeveloperOverlay();
}

// ---- The developer overlay ----

namespace {

const WCHAR* ModeLabel(DWORD nType) {
  switch (nType) {
    case eTypeLevelJigsaw:
      return u" - JIGSAW";
    case eTypeLevelShoot:
      return u" - SHOOT";
    case eTypeLevelSliding:
      return u" - SLIDING";
    case eTypeLevelMatch3:
      return u" - MATCH3";
    // Takes in the remaining types, the hidden-object scene among them.
    default:
      return u" - Lyx";
  }
}

}  // namespace

void CHiddenObjectsWorld::PrintOverlayLine(WCHAR* szLine, float x, float y, DWORD dwFlags, float fScale) {
  if (!m_pFont) return;
  // The line may be rewritten in place, so callers pass a buffer of their own and not a literal.
  if (m_iFontType == FONT_KIND_CHARSET && m_pStringsManager) m_pStringsManager->TranslateText(szLine);
  const Vec3 at = {x, y, 0.0f};
  Vec3 out;
  m_pFont->Print(&out, szLine, &at, dwFlags, m_gameFontSize.dwExtra, fScale * m_gameFontSize.fWidth,
                 fScale * m_gameFontSize.fHeight, nullptr, nullptr, 0);
}

void CHiddenObjectsWorld::RenderDeveloperOverlay() {
  SharedInfos* si = m_pSharedInfos;
  const GameData* data = Data();
  // Needs both developer flags and the play state. m_bDebugOverlay then chooses between a list of
  // the levels and one line for the current level.
  if (m_nState != eStatePlay || !data->m_bDeveloperMode || !data->m_bDebugText) return;
  WCHAR line[256];
  if (data->m_bDebugOverlay) {
    const float step = 0.77f * m_gameFontSize.fHeight;
    float columnY[3] = {0.0f, 0.0f, 0.0f};
    for (DWORD i = 0; i < m_nLevelCount; ++i) {
      CLevel* level = GetLevel(i);
      if (!level) continue;
      // The star marks the current level. Indexes are stored from 0 and shown from 1, so level 0
      // at param 0 of 3 reads "lvl 1 - param 1/3".
      FormatW(line, 256, (int)i == m_nCurrentLevel ? u"* lvl %d - param %d/%d%s" : u"lvl %d - param %d/%d%s",
              level->m_nIndex + 1, (int)level->m_nCurrentParam + 1, (int)level->m_nParams, ModeLabel(level->m_nType));
      // Splits the list in thirds without division. With 9 levels, 0 to 2 go left, 3 to 6 to the
      // middle (6 * 3 = 18 is not above 18) and 7 and 8 right.
      const int column = i * 3 < m_nLevelCount ? 0 : (i * 3 > 2 * m_nLevelCount ? 2 : 1);
      static const float kColumnX[3] = {0.08f, 0.38f, 0.68f};
      // Columns are fractions of the width: at 1000 they start at 80, 380 and 680.
      PrintOverlayLine(line, kColumnX[column] * si->m_wVirtualWidth, columnY[column], 0x100, 0.77f);
      // Each column keeps its own height, so a missing level leaves no gap.
      columnY[column] += step;
    }
    return;
  }
  CLevel* level = CurrentLevel();
  // A level without a valid current param has nothing to report, so no line is printed.
  if (!level || !level->GetParam(level->m_nCurrentParam)) return;
  FormatSceneOverlayLine(level, line, 256);
  PrintOverlayLine(line, 0.0f, 0.0f, 0x104, 1.0f);
}

// The scene names the kind of its search state; other levels their mode.
void CHiddenObjectsWorld::FormatSceneOverlayLine(CLevel* pLevel, WCHAR* szOut, int nCapacity) {
  FormatW(szOut, nCapacity, u"lvl %d - param %d%s", pLevel->m_nIndex + 1, (int)pLevel->m_nCurrentParam + 1,
          ModeLabel(pLevel->m_nType));
}
