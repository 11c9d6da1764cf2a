/*
 * Runs what the mini-games have in common: the way out after a win, two charging buttons, the
 * button bar and the sorting of clicks. A game passes its own array of bar flags to EnterParam
 * when a param starts, to UpdateCharges for each frame and to RenderBar for drawing. The two
 * countdowns live in GameData rather than in the level, so flags and countdowns have to change
 * together. HandBack is meant to be called again and again, and picks a destination once the world
 * is idle.
 */
#include "LevelMiniGame.h"

#include <cmath>

#include "GameData.h"
#include "GameSounds.h"
#include "HiddenObjectsWorld.h"
#include "Particules.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "menu/MenuDialog.h"

namespace {

// Where the solve and skip buttons stand, in parts of the virtual screen.
const float kBarX = 0.95f;
const float kSolveY = 0.77f;
const float kSkipY = 0.89f;
// The ready burst: the interface texture, its fade curve and life.
const int kBurstTexture = 1;
const int kBurstPartOffset = 4;
const int kBurstFade = 3;
const float kBurstLife = 2.0f;

// A countdown read from a profile, within 0 .. its full count.
float SaneCountdown(float fLeft, float fFull) {
  // A full count that is negative, infinite or not a number becomes 0, and the result with it.
  // With a full count of 600, a stored 900 gives 600, -5 gives 0, and a value that is not a number
  // gives 600.
  const float full = std::isfinite(fFull) && fFull > 0.0f ? fFull : 0.0f;
  if (std::isnan(fLeft)) return full;
  if (fLeft < 0.0f) return 0.0f;
  return fLeft > full ? full : fLeft;
}

}  // namespace

CLevelMiniGame::CLevelMiniGame(SharedInfos* pSharedInfos, WORD wIndex) : CLevel(pSharedInfos, wIndex) {}

CLevelMiniGame::~CLevelMiniGame() {}

HRESULT CLevelMiniGame::SaveState(CStream* pStream) { return CLevel::SaveState(pStream) < 0 ? K_FAIL : K_OK; }
HRESULT CLevelMiniGame::LoadState(CStream* pStream) { return CLevel::LoadState(pStream) < 0 ? K_FAIL : K_OK; }

int CLevelMiniGame::GetZoomMode() { return 1; }
bool CLevelMiniGame::IsMissClickPenaltyOff() { return true; }
bool CLevelMiniGame::IsCameraFixed() { return true; }
bool CLevelMiniGame::IsMenubarHidden() { return false; }
bool CLevelMiniGame::IsToolbarHidden() { return true; }
bool CLevelMiniGame::IsHintChargeStopped() { return true; }
bool CLevelMiniGame::IsHintDisabled() { return true; }
bool CLevelMiniGame::IsTutorialRepeated() { return false; }
bool CLevelMiniGame::HasNoStars() { return true; }
bool CLevelMiniGame::IsStarTimeBonusOff() { return true; }
bool CLevelMiniGame::IsHintEnabled() { return false; }

HRESULT CLevelMiniGame::PrepareLeave() {
  LevelParam* p = CurrentParam();
  if (m_bParamDone || !p) return K_OK;
  LevelText& leave = p->m_leaveText;
  // A repeating text leaves m_bShown at 0, so the next leave queues it again; a text that does not
  // repeat sets it and is then passed over.
  if (leave.m_nTextId != -1 && !leave.m_bShown) {
    QueueText(leave.m_nTextId);
    leave.m_bShown = !leave.m_bRepeat;
  }
  if (CHiddenObjectsWorld* world = World()) world->SetLevelTextIndex(p->m_objectiveOnLeave);
  return K_OK;
}

MiniGameParam* CLevelMiniGame::CurrentMiniGameParam() {
  // Every record of a mini-game begins with the shared fields (CLevelMiniGameOf).
  return static_cast<MiniGameParam*>(CurrentParam());
}

CMenuDialog* CLevelMiniGame::Menu() const {
  CHiddenObjectsWorld* world = World();
  return world ? world->m_pMenuDialog : nullptr;
}

void CLevelMiniGame::HandBack(bool bWon, HandBackGate gate) {
  CHiddenObjectsWorld* world = World();
  if (!world || !bWon || m_bParamFailed || world->m_nLevelBusy != 0 || world->m_nTooltipBusy != 0) return;
  // The next state is tested as well as the current one, so a change to the objective view that is
  // already asked for also holds the hand-back.
  if (gate == eGateObjectiveView && (world->m_nState == eStateObjective || world->m_nNextState == eStateObjective))
    return;
  if (gate == eGateExitsState && m_nLevelState == LEVEL_STATE_EXITS) return;

  const GameData* data = m_pSharedInfos->m_pGameData;
  if (data && data->m_nPlayMode == PLAY_MODE_BONUS) {
    world->OpenMoreBonus();
    return;
  }
  const MiniGameParam* p = CurrentMiniGameParam();
  if (!p) return;
  const int levels = (int)world->m_nLevelCount;
  // With 10 levels, a next level of 0 to 9 is opened, 10 finishes the game, and -1 or 11 falls
  // through to the next param.
  if (p->m_nNextLevel == levels) {
    FinishGame();
    return;
  }
  if (p->m_nNextLevel >= 0 && p->m_nNextLevel < levels) {
    world->GoToLevel(p->m_nNextLevel);
    return;
  }
  if (p->m_nNextParam >= 0 && (DWORD)p->m_nNextParam < m_nParams) {
    world->GoToParam(p->m_nNextParam);
    return;
  }
  // Neither a level nor a param follows, so the exits are offered; from here on RenderBar and
  // OfferClick leave the bar out.
  m_nLevelState = LEVEL_STATE_EXITS;
}

HRESULT CLevelMiniGame::EnterParam(int iReason, BYTE* pbBar) {
  if (CLevel::OnEnterLevel(iReason) != K_OK) return K_FAIL;
  m_bParamDone = 0;
  ResetCharges(pbBar);
  LoadBarTexture();
  return K_OK;
}

void CLevelMiniGame::ResetCharges(BYTE* pbBar) {
  GameData* data = m_pSharedInfos->m_pGameData;
  if (data) {
    data->m_fSolveChargeLeft = data->m_fSolveChargeTicks;
    data->m_fSkipChargeLeft = data->m_fSkipChargeTicks;
  }
  pbBar[eBarSolveReady] = 0;
  pbBar[eBarSolveCharging] = 1;
  pbBar[eBarSkipReady] = 0;
  pbBar[eBarSkipCharging] = 1;
}

bool CLevelMiniGame::RunCountdown(float* pfLeft) {
  // The negated test also stops a value that is not a number. A countdown resting at 0 returns
  // false here, so its button is readied only once: 0.5 left with a frame factor of 1 gives true
  // in this frame and false in the next.
  if (!(*pfLeft > 0.0f)) return false;
  *pfLeft -= (float)m_pSharedInfos->m_dFrameFactor;
  // Reaching exactly 0 readies the button too, or it would charge for ever.
  if (*pfLeft > 0.0f) return false;
  *pfLeft = 0.0f;
  return true;
}

void CLevelMiniGame::Burst(float fHeightRatio) {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!world || !world->m_pParticules || !data) return;
  // On a virtual screen of 1024 by 768 the solve burst stands at about 972.8, 591.4.
  const Vec3 at = {kBarX * m_pSharedInfos->m_wVirtualWidth, fHeightRatio * m_pSharedInfos->m_wVirtualHeight, 0.0f};
  world->m_pParticules->ExplosionAround(&at, kBurstTexture, data->m_nChargeParticleIndex + kBurstPartOffset, kBurstFade,
                                        kBurstLife, 0xFFFFFFFFu, nullptr);
}

void CLevelMiniGame::UpdateCharges(BYTE* pbBar) {
  GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return;
  if (RunCountdown(&data->m_fSolveChargeLeft)) {
    pbBar[eBarSolveReady] = 1;
    pbBar[eBarSolveCharging] = 0;
    Burst(kSolveY);
  }
  if (RunCountdown(&data->m_fSkipChargeLeft)) {
    pbBar[eBarSkipReady] = 1;
    pbBar[eBarSkipCharging] = 0;
    Burst(kSkipY);
  }
}

void CLevelMiniGame::RestartSolveCharge(BYTE* pbBar) {
  GameData* data = m_pSharedInfos->m_pGameData;
  if (data) data->m_fSolveChargeLeft = data->m_fSolveChargeTicks;
  pbBar[eBarSolveReady] = 0;
  pbBar[eBarSolveCharging] = 1;
}

HRESULT CLevelMiniGame::SaveCharges(CStream* pStream) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!pStream || !data) return K_FAIL;
  return WriteValue(pStream, data->m_fSolveChargeLeft) && WriteValue(pStream, data->m_fSkipChargeLeft) ? K_OK : K_FAIL;
}

HRESULT CLevelMiniGame::LoadCharges(CStream* pStream) {
  GameData* data = m_pSharedInfos->m_pGameData;
  float solve = 0.0f, skip = 0.0f;
  // Both values are read before either is stored, so a short record leaves the countdowns
  // untouched. The order is that of SaveCharges.
  if (!pStream || !data || !ReadValue(pStream, &solve) || !ReadValue(pStream, &skip)) return K_FAIL;
  data->m_fSolveChargeLeft = SaneCountdown(solve, data->m_fSolveChargeTicks);
  data->m_fSkipChargeLeft = SaneCountdown(skip, data->m_fSkipChargeTicks);
  return K_OK;
}

void CLevelMiniGame::RenderBar(const BYTE* pbBar) {
  if (m_nLevelState == LEVEL_STATE_EXITS) {
    RenderExits();
    return;
  }
  CMenuDialog* menu = Menu();
  if (!menu) return;
  // pbBar must hold MINIGAME_BAR_COUNT flags. Flags 0, 3 and 5 set give the ids 0, 3, 5 and a
  // count of 3.
  int ids[MINIGAME_BAR_COUNT];
  int count = 0;
  for (int id = 0; id < MINIGAME_BAR_COUNT; ++id)
    if (pbBar[id]) ids[count++] = id;
  menu->HideButtonBar();
  menu->ShowBarButtonList(ids, count);
  menu->UpdateButtonBar();
  menu->RenderButtonBar();
}

MiniGameClick CLevelMiniGame::OfferClick(float x, float y, bool bAnimating, int* pnBarId) {
  *pnBarId = BAR_NONE;
  // Star and exits are asked before the state test, because the exits have to stay clickable in
  // the exits state.
  if (ClickStar(x, y) == K_OK || ClickExit(x, y) == K_OK) return eClickTaken;
  if (m_nLevelState == LEVEL_STATE_EXITS || bAnimating) return eClickIgnored;
  if (CMenuDialog* menu = Menu()) *pnBarId = menu->GetClickedBarButton();
  return eClickBoard;
}

HRESULT CLevelMiniGame::LoadBarTexture() {
  CMenuDialog* menu = Menu();
  return menu ? menu->LoadGamesTexture() : K_FAIL;
}

void CLevelMiniGame::ReleaseBarTexture() {
  if (CMenuDialog* menu = Menu()) menu->ReleaseGamesTexture();
}

void CLevelMiniGame::AddParamSound(WORD wSound) { AddGameSound(m_pSharedInfos, wSound, false); }

void CLevelMiniGame::PlayParamSound(WORD wSound) { PlayGameSound(m_pSharedInfos, wSound, true); }
