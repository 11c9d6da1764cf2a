// The pointer and the keys: presses, drags and releases with the road of a click in play, the
// pinch and zoom steps, the orientation and tilt, and the developer keys.
#include <algorithm>
#include <cmath>

#include "Background.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "InertiaPosition.h"
#include "Level.h"
#include "LevelKinds.h"
#include "LevelScene.h"
#include "MusicManager.h"
#include "PopupText.h"
#include "ResultCodes.h"
#include "SaveSlotRecord.h"
#include "StringsManager.h"
#include "Toolbar.h"
#include "Tooltip.h"
#include "TooltipItems.h"
#include "TouchScreen.h"
#include "WindowMessage.h"
#include "math/3DMath.h"
#include "render/3DEngine.h"
#include "render/3DView.h"
#include "menu/MenuDialog.h"

namespace {

// A release closer than this to its press is a click; a farther one ends a pan.
const float kClickDistance = 3.0f;

// Limits a value to the range -1 to 1, so 1.3 becomes 1 and -4 becomes -1.
float Clamp1(float f) { return std::max(-1.0f, std::min(1.0f, f)); }

float Distance(float x1, float y1, float x2, float y2) {
  const float dx = x1 - x2, dy = y1 - y2;
  return std::sqrt(dx * dx + dy * dy);
}

// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative; the toggle bit has no effect on the test.
bool KeyHeld(int nKey) { return GetKeyState(nKey) < 0; }

// The range test needs the logo states to keep consecutive values from eStateLogo1 to eStateLogo4.
bool IsLogoState(int nState) { return nState >= eStateLogo1 && nState <= eStateLogo4; }

}  // namespace

// A press at (10, 10) released at (12, 12) has moved about 2.83 and is a click; one released at
// (14, 10) has moved 4 and is a pan.
bool IsClickRelease(float fDistance) { return fDistance < kClickDistance; }

bool IsPanRelease(float fDistance) { return fDistance > kClickDistance; }

// ---- The pointer ----

HRESULT CHiddenObjectsWorld::OnPointerDown(float x, float y, int id) {
  // Both points start at the press, but only m_vLastPointer follows the drag. m_vPressPointer
  // stays put, so that OnPointerUp can tell a click from a pan.
  m_vLastPointer = {x, y, 0.0f};
  m_vPressPointer = {x, y, 0.0f};
  HoldCamera();
  // A logo is skipped only while no other state is pending, so a second press during a change does
  // nothing here.
  if (m_nNextState == eStateNone && IsLogoState(m_nState) && m_pBackground) m_pBackground->SkipLogo();
  CLevel* level = CurrentLevel();
  if (m_nState == eStatePlay && level) {
    // The toolbar has the first choice unless the level hides it. A negative answer means it did
    // not take the press, which then goes on to the playfield.
    if (level->IsToolbarHidden() || !m_pToolbar || m_pToolbar->OnPointerDown(x, y) < 0) {
      if (m_pTouchScreen) m_pTouchScreen->ShowMark(x, y, id != 0);
      // A level with a fixed camera gets the raw pointer; elsewhere the press begins a pan.
      // OnPointerMove and OnPointerUp make the same choice, so the three must stay in step.
      if (level->IsCameraFixed())
        level->OnPointerDown(x, y);
      else if (m_pInertiaMain)
        m_pInertiaMain->BeginDrag(x, y);
    }
  }
  if ((m_nState == eStateCredits || m_nState == eStateLegals) && m_pInertiaCredits) m_pInertiaCredits->BeginDrag(x, y);
  return K_FAIL;
}

HRESULT CHiddenObjectsWorld::OnPointerMove(float x, float y, int id) {
  SharedInfos* si = m_pSharedInfos;
  GameData* data = Data();
  // Without the first button down the move is dropped before m_vLastPointer changes. The next
  // press sets that point again, so no jump builds up.
  if (!si->m_mouseDown[0]) return K_FAIL;
  // The shift since the previous event has to be taken before m_vLastPointer is overwritten on the
  // next line.
  const Vec3 d = {x - m_vLastPointer.x, y - m_vLastPointer.y, 0.0f};
  m_vLastPointer = {x, y, 0.0f};
  CLevel* level = CurrentLevel();
  const bool credits = m_nState == eStateCredits || m_nState == eStateLegals;
  // The camera moves before the toolbar is asked about this event further down, so here it is
  // m_bDragging that keeps a toolbar drag from panning the view.
  if (m_nState == eStatePlay && m_nNextState == eStateNone && !(m_pToolbar && m_pToolbar->m_bDragging)) {
    // A drag of a tenth of the virtual width adds 0.5 to the parallax, for instance 102.4 / 1024 *
    // 5. A fifth of the width takes it from the middle to its limit.
    data->m_vParallax.x = Clamp1(data->m_vParallax.x + d.x / si->m_wVirtualWidth * 5.0f);
    data->m_vParallax.y = Clamp1(data->m_vParallax.y + d.y / si->m_wVirtualHeight * 5.0f);
    // Without a level the pan keeps its normal direction.
    const float sign = level && level->IsPanReversed() ? -1.0f : 1.0f;
    m_vCameraPos.x += sign * d.x;
    m_vCameraPos.y += sign * d.y;
  } else if (credits) {
    m_fCreditsScroll += d.y;
  }
  if (m_nState == eStatePlay && level) {
    if (level->IsToolbarHidden() || !m_pToolbar || m_pToolbar->OnPointerMove(x, y, &d) < 0) {
      if (m_pTouchScreen) m_pTouchScreen->ShowMark(x, y, id != 0);
      if (level->IsCameraFixed())
        level->OnPointerMove(x, y, &d);
      else if (m_pInertiaMain)
        m_pInertiaMain->Drag(x, y);
    }
  } else if (credits && m_pInertiaCredits) {
    m_pInertiaCredits->Drag(x, y);
  }
  return K_FAIL;
}

// Drops the gesture without offering a click or ending a drag. The press point is kept, as the
// next press overwrites it.
HRESULT CHiddenObjectsWorld::OnPointerCancel() {
  m_vLastPointer = {0.0f, 0.0f, 0.0f};
  m_fPinchDistance = 0.0f;
  m_bPointerHeld = 0;
  return K_FAIL;
}

HRESULT CHiddenObjectsWorld::OnPointerUp(float x, float y, int) {
  // This is the straight distance from press to release, not the length of the path: a drag that
  // comes back to within 3 of its start still counts as a click.
  const float t = Distance(m_vPressPointer.x, m_vPressPointer.y, x, y);
  m_vLastPointer = {0.0f, 0.0f, 0.0f};
  // Zero marks that no pinch is under way, so the next pinch begins with a new reference distance.
  m_fPinchDistance = 0.0f;
  m_bPointerHeld = 0;
  CLevel* level = CurrentLevel();
  if (m_nState == eStatePlay && m_nNextState == eStateNone && level &&
      (level->IsToolbarHidden() || !m_pToolbar || m_pToolbar->OnPointerUp(x, y) < 0)) {
    // A level that cannot pan treats every release as a click.
    const bool everyRelease = !level->IsViewScrollable();
    // A release that was used up returns here and never reaches the pan code below.
    if (OfferClick(level, x, y, everyRelease || IsClickRelease(t))) return K_FAIL;
  }
  // This test stands apart from the one above, so a level's pan also ends when the toolbar took
  // the release or a next state is pending.
  if (IsPanRelease(t) && m_nState == eStatePlay && level) {
    if (level->IsCameraFixed())
      level->OnPointerUp(x, y);
    else if (m_pInertiaMain)
      m_pInertiaMain->EndDrag(x, y);
  }
  if ((m_nState == eStateCredits || m_nState == eStateLegals) && m_pInertiaCredits) m_pInertiaCredits->EndDrag(x, y);
  return K_FAIL;
}

// Offers a release from the top layer down: menubar, hint, tooltips, toolbar, then the level. The
// first taker ends the walk, so the order decides who wins where they overlap. bClick guards the
// level only; the layers above it are offered the end of a pan as well. False comes back only when
// nobody took a release that was no click.
bool CHiddenObjectsWorld::OfferClick(CLevel* pLevel, float x, float y, bool bClick) {
  if (m_pHint) m_pHint->HideHint();
  if (!pLevel->IsMenubarHidden() && m_pToolbar && m_pToolbar->OnMenubarClick() >= 0) {
    if (m_pMenuDialog) m_pMenuDialog->PlayClickSound();
    return true;
  }
  if (!pLevel->IsHintDisabled() && m_pHint && m_pHint->Click() >= 0) {
    pLevel->UseHint();
    return true;
  }
  if (!pLevel->IsMenubarHidden() && OfferClickToTooltips(x, y) >= 0) return true;
  if (!pLevel->IsToolbarHidden() && m_pToolbar && m_pToolbar->IsOnBar(x, y) >= 0) return true;
  if (!bClick) return false;
  // Levels of other kinds get the click without any count of misses, and it is used up whatever
  // they answer.
  if (pLevel->m_nType != eTypeLevelScene) {
    pLevel->OnClick(x, y);
    return true;
  }
  // An item held over an open tooltip keeps the scene from the click: it counts as a miss.
  CTooltip* held = SceneHeldTooltip(pLevel);
  // The short circuit matters: while the held tooltip is open, the level's OnClick is not called
  // at all.
  const bool taken = (!held || !held->IsOpen()) && pLevel->OnClick(x, y) >= 0;
  CountMisclick(pLevel, taken);
  return true;
}

// The items tooltip a scene holds an object for; a level that is no scene holds none.
CTooltip* CHiddenObjectsWorld::SceneHeldTooltip(CLevel* pLevel) {
  // The type is compared before the cast, and a null level gives null.
  CLevelScene* scene = pLevel && pLevel->m_nType == eTypeLevelScene ? dynamic_cast<CLevelScene*>(pLevel) : nullptr;
  return scene ? scene->m_pHeldTooltip : nullptr;
}

// Counts misses that follow each other closely and starts the penalty once there are enough.
// m_fAbuseTimer is compared with the window here but is not advanced here.
void CHiddenObjectsWorld::CountMisclick(CLevel* pLevel, bool bTaken) {
  const GameData* data = Data();
  const float window = data->m_fAbuseWindow * 30.0f;
  if (bTaken || pLevel->m_nLevelState == 7 || pLevel->IsMissClickPenaltyOff()) {
    // Setting the timer to the full window makes the next miss meet the test below, so it opens a
    // new series instead of adding to an old one.
    m_fAbuseTimer = window;
    m_nAbuseCount = 1;
    return;
  }
  // The first miss of a series counts as 1 and restarts the timer.
  if (pLevel->m_nLevelState == LEVEL_STATE_EXITS || m_fAbuseTimer >= window) {
    m_nAbuseCount = 1;
    m_fAbuseTimer = 0.0f;
    return;
  }
  ++m_nAbuseCount;
  // With m_nAbuseOverClick at 3, the first miss sets the count to 1, and the second and third
  // inside the window bring it to 3 and start the penalty.
  if (m_nAbuseCount >= data->m_nAbuseOverClick) {
    m_fAbuseRemaining = data->m_fAbuseShown * 30.0f;
    SetState(eStateAbusePenalty, 1);
  }
}

// Goes through the tooltips twice, so a click zone of a later tooltip wins over the OnClick of an
// earlier one. Empty slots are passed over.
HRESULT CHiddenObjectsWorld::OfferClickToTooltips(float x, float y) {
  for (DWORD i = 0; i < m_nTooltipCount; ++i)
    if (CTooltip* tooltip = GetTooltip(i))
      if (tooltip->OnClickZone(x, y) >= 0) return K_OK;
  for (DWORD i = 0; i < m_nTooltipCount; ++i)
    if (CTooltip* tooltip = GetTooltip(i))
      if (tooltip->OnClick(x, y) >= 0) return K_OK;
  return K_FAIL;
}

HRESULT CHiddenObjectsWorld::OnPinch() { return K_OK; }

HRESULT CHiddenObjectsWorld::OnPinch(float x1, float y1, float x2, float y2) {
  SharedInfos* si = m_pSharedInfos;
  // The middle of the two fingers becomes the mouse position: (100, 200) and (300, 400) give (200,
  // 300).
  si->m_fMouseX = (x1 + x2) / 2.0f;
  si->m_fMouseY = (y1 + y2) / 2.0f;
  // Each later event is measured against the one before it. A spread growing from 100 to 140 gives
  // a step of 40 * 0.005 = 0.2; fingers closing give a negative step.
  const float d = Distance(x1, y1, x2, y2);
  // The first event of a pinch only takes the reference distance.
  if (m_fPinchDistance != 0.0f) OnZoomStep((d - m_fPinchDistance) * 0.005f);
  m_fPinchDistance = d;
  if (m_pTouchScreen) {
    m_pTouchScreen->ShowMark(x1, y1, false);
    m_pTouchScreen->ShowMark(x2, y2, true);
  }
  return K_OK;
}

bool CHiddenObjectsWorld::CameraTakesZoom() const {
  // The first comparison relies on the order of the states: the main menu and everything numbered
  // below it refuse the zoom.
  return m_nState > eStateMainMenu && m_nNextState == eStateNone && m_nState != eStateAbusePenalty;
}

HRESULT CHiddenObjectsWorld::OnZoomStep(float step) {
  // In play the camera target is given up even when the lock below then drops the step.
  if (m_nState == eStatePlay) CancelCameraTarget();
  if (IsCameraLocked()) return K_OK;
  // The step replaces one that is still waiting and does not add to it. K_OK is returned even when
  // the step is ignored.
  if (CameraTakesZoom()) m_fCameraZoomStep = step;
  return K_OK;
}

void CHiddenObjectsWorld::ToggleZoom() {
  // Only raises a request, and unlike OnZoomStep it neither looks at the camera lock nor cancels
  // the target.
  if (CameraTakesZoom()) m_bCameraZoomToggle = 1;
}

// ---- Orientation and tilt ----

HRESULT CHiddenObjectsWorld::SetOrientation(int orientation) {
  C3DView* view = m_p3DEngine ? m_p3DEngine->m_pView : nullptr;
  if (!view || orientation == view->m_iViewOrientation) return K_OK;
  // Values other than 1 and 2 leave the view as it is and still answer K_OK.
  if (orientation != 1 && orientation != 2) return K_OK;
  view->SetOrientation(orientation);
  // Forces OnAccelerometer to take its next reading as the new rest position, since the old one
  // belonged to the former orientation.
  m_bTiltCalibrated = 0;
  return K_OK;
}

HRESULT CHiddenObjectsWorld::OnAccelerometer(float x, float y) {
  GameData* data = Data();
  // The x reading is held within 0.2 of the rest position, while y is held within 0.5 of zero.
  const float xs = std::max(m_vTilt[0] - 0.2f, std::min(m_vTilt[0] + 0.2f, x));
  const float ys = std::max(-0.5f, std::min(0.5f, y));
  m_vTilt[2] = x;
  m_vTilt[3] = y;
  // The first reading after a reset only sets the rest position and leaves the parallax alone.
  if (!m_bTiltCalibrated) {
    m_bTiltCalibrated = 1;
    m_vTilt[0] = x;
    m_vTilt[1] = y;
    return K_OK;
  }
  // The axes cross over: tilt y drives parallax x, and tilt x drives parallax y. With a rest x of
  // 0.3 and a reading of 0.4, b is 0.1 * 5 + 0.1 = 0.6. At the upper limit b would be 1.1, which
  // Clamp1 cuts to 1.
  const float a = 2.0f * ys;
  const float b = (xs - m_vTilt[0]) * 5.0f + 0.1f;
  const float sign = m_pSharedInfos->m_iOrientation == 4 ? 1.0f : -1.0f;
  data->m_vParallax = {Clamp1(sign * a), Clamp1(sign * b), 0.0f};
  return K_OK;
}

// ---- Keys ----

HRESULT CHiddenObjectsWorld::OnMessage(WindowMessage* pMessage) {
  // The base class sees every message first, and its failure ends the handling.
  if (CManagedWorld::OnMessage(pMessage) < 0) return K_FAIL;
  const GameData* data = Data();
  if (!pMessage || pMessage->uMessage != WM_KEYDOWN || !data || !data->m_bDeveloperMode) return K_OK;
  const int key = (int)pMessage->wParam;
  // The bounds are the lowest and highest keys handled below: VK_ESCAPE is 27 and VK_OEM_7 is 222.
  // A new key outside them needs wider bounds.
  if (key < 27 || key > 222) return K_OK;
  OnDeveloperKey(key);
  return K_OK;
}

void CHiddenObjectsWorld::OnDeveloperKey(int nKey) {
  GameData* data = Data();
  switch (nKey) {
    case VK_ESCAPE:
      OnDeveloperEscape();
      return;
    case VK_PRIOR:
    case VK_NEXT:
      if (m_pToolbar) m_pToolbar->SetHeightMode(nKey == VK_PRIOR ? 1 : 0);
      return;
    case VK_LEFT:
      SetOrientation(4);
      return;
    case VK_UP:
      SetOrientation(1);
      return;
    case VK_RIGHT:
      SetOrientation(3);
      return;
    case VK_DOWN:
      SetOrientation(2);
      return;
    // The virtual key code of a letter is its capital ASCII code, so Shift makes no difference.
    case 'P':
      ReplayIntroSway();
      return;
    case VK_NUMPAD0:
      if (KeyHeld(VK_CONTROL) && m_nRequestedLanguage != LANGUAGE_NONE) RequestLanguage(m_nRequestedLanguage);
      return;
    case VK_MULTIPLY:
      m_fSpeedFactor = 1.0f;
      return;
    case VK_ADD:
      m_fSpeedFactor += 0.2f;
      return;
    case VK_SUBTRACT:
      m_fSpeedFactor -= 0.2f;
      return;
    case VK_DIVIDE:
      // From 0, VK_ADD climbs again in steps of 0.2, while VK_MULTIPLY returns to 1 at once.
      m_fSpeedFactor = 0.0f;
      return;
    case VK_F1:
      m_pSharedInfos->m_bWireframe = !m_pSharedInfos->m_bWireframe;
      return;
    case VK_F2:
      data->m_bDebugOutlines = !data->m_bDebugOutlines;
      return;
    case VK_F3:
      data->m_bDebugOverlay = !data->m_bDebugOverlay;
      return;
    case VK_F4:
      OnSolve();
      return;
    case VK_F5:
      StartTutorial(8);
      return;
    case VK_F6:
      data->m_bDebugText = !data->m_bDebugText;
      return;
    case VK_F7:
      Pause();
      return;
    case VK_F8:
      // Any volume other than 0 is muted, and a muted one goes to full volume, not back to its
      // earlier level.
      if (m_pAudioEngine && m_pMusicManager)
        m_pMusicManager->SetVolume(m_pMusicManager->m_fVolume == 0.0f ? 1.0f : 0.0f, true);
      return;
    case VK_F9:
    case VK_F11:
      // F9 alone saves before it reloads. F11, or F9 with Control, goes back to the file as last
      // saved and loses the progress since.
      RestartFromProfile(nKey == VK_F9 && !KeyHeld(VK_CONTROL));
      return;
    case VK_OEM_7:
      FinishWithSetTime();
      return;
    default:
      break;
  }
  // Control with numpad 1 to 9 picks language 0 to 8, so numpad 3 asks for index 2. The range test
  // also keeps the index within 0 to 8 for m_abAvailable.
  if (nKey >= VK_NUMPAD1 && nKey <= VK_NUMPAD9 && KeyHeld(VK_CONTROL)) {
    const int language = nKey - VK_NUMPAD1;
    if (m_pStringsManager && m_pStringsManager->m_abAvailable[language]) RequestLanguage(language);
  }
}

void CHiddenObjectsWorld::OnDeveloperEscape() {
  if (IsLogoState(m_nState)) {
    // Steps through the logos one by one; the last one leads to the fade, as adding 1 would leave
    // the logo range.
    SetState(m_nState == eStateLogo4 ? eStateFadeToMenu : m_nState + 1, 1);
  } else if (m_nState == eStateMainMenu) {
    if (m_pMenuDialog) m_pMenuDialog->OnClose();
  } else if (m_nState != eStateIngameText && m_nState != eStateLevelText) {
    // Reached from states other than the logos, the main menu and the two text states, where
    // Escape does nothing.
    OnBackToMenu();
    ApplyNextState();
  }
}

// The scene's opening sway belongs to the scene's own code.
void CHiddenObjectsWorld::ReplayIntroSway() {}

void CHiddenObjectsWorld::RestartFromProfile(bool bSaveFirst) {
  const GameData* data = Data();
  if (data->m_nPlayMode == PLAY_MODE_NONE) return;
  // The save must come before the load, which would otherwise bring back the older file.
  if (bSaveFirst) SaveProfileFile(data->m_nPlayMode, data->m_nSaveSlot);
  LoadProfileFile(data->m_nPlayMode, data->m_nSaveSlot, true);
  // m_nCurrentLevel is read after the load, so if the load changes it, the new value counts.
  GoToLevel(m_nCurrentLevel);
  SetState(eStateNone, 0);
}

void CHiddenObjectsWorld::FinishWithSetTime() {
  const GameData* data = Data();
  if (data->m_nPlayMode == PLAY_MODE_NONE) return;
  // Puts a fixed play time of 12 hours and 34 minutes in the record before the game ends. Without
  // a record the game still finishes.
  if (SaveSlotRecord* record = CurrentRecord()) {
    record->m_fPlayTicks = 1680.0f;
    record->m_byPlayMinutes = 34;
    record->m_byPlayHours = 12;
  }
  FinishGame(0);
}

// ---- The developer's solve ----

void CHiddenObjectsWorld::OnSolve() {
  // Shift keeps the text states below as they are; it has no effect on the tutorial or on play.
  const bool shift = KeyHeld(VK_SHIFT);
  switch (m_nState) {
    case eStateLevelIntroText:
    case eStateIngameText:
      if (shift) return;
      // Each of the two states has its own popup. A missing one does not prevent the return to
      // play.
      if (CPopupText* popup = m_nState == eStateLevelIntroText ? m_pPopupTextWaiting2 : m_pPopupTextIngame)
        popup->Clear();
      SetState(eStatePlay, 0);
      return;
    case eStateLevelText:
      if (!shift) SetState(eStatePlay, 0);
      return;
    case eStateTutorial: {
      CLevel* level = CurrentLevel();
      SaveSlotRecord* record = CurrentRecord();
      const int index = level ? level->GetTutorialIndex() : -1;
      // The index is -1 without a level, so it is checked at both ends before it reaches the
      // array.
      if (record && index >= 0 && index < TUTORIAL_SET_COUNT) record->m_abTutorialSeen[index] = 1;
      SetState(eStatePlay, 0);
      if (m_pPopupTextTuto) m_pPopupTextTuto->Clear();
      return;
    }
    case eStatePlay:
      if (CLevel* level = CurrentLevel()) SolveLevel(level);
      return;
    default:
      return;
  }
}

// The mini-games bring their own solve with their level kind.
void CHiddenObjectsWorld::SolveLevel(CLevel* pLevel) {
  if (pLevel->m_nType == eTypeLevelScene) {
    // Control changes how the scene solves itself. A scene type whose cast fails is left alone and
    // is not passed to SolveRegisteredLevel.
    if (CLevelScene* scene = dynamic_cast<CLevelScene*>(pLevel)) scene->Solve(KeyHeld(VK_CONTROL));
    return;
  }
  SolveRegisteredLevel(pLevel);
}
