// The misclick series of the play state: misses close together lead to a short penalty.
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "LevelScene.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TooltipItems.h"

namespace {

// Counts misses that fall within one window and sets a penalty time when they reach the data's
// limit. ClickCurrentLevel feeds each click's outcome to CountLevelClick, UpdateAbuseTimer ages
// the series, and StepAbusePenalty runs the penalty down. They share a timer in ticks, thirty to a
// second, and a timer standing at the full window means that no series is running.
const float kTicksPerSecond = 30.0f;

}  // namespace

void CHiddenObjectsWorld::GoToParam(int) {}
void CHiddenObjectsWorld::StartAbusePenalty() {}

HRESULT CHiddenObjectsWorld::ClickCurrentLevel(float x, float y) {
  CLevel* level = CurrentLevel();
  if (!level) return K_FAIL;
  CLevelScene* scene = level->m_nType == eTypeLevelScene ? dynamic_cast<CLevelScene*>(level) : nullptr;
  const bool holding = scene && scene->m_pHeldTooltip && scene->m_pHeldTooltip->IsOpen();
  const HRESULT result = holding ? K_FAIL : level->OnClick(x, y);
  // Only K_OK counts as taken; a click kept from the level by an open held tooltip counts as a
  // miss.
  CountLevelClick(result == K_OK);
  return result;
}

void CHiddenObjectsWorld::CountLevelClick(bool bTaken) {
  const GameData* data = m_pSharedInfos ? m_pSharedInfos->m_pGameData : nullptr;
  CLevel* level = CurrentLevel();
  if (!data) return;
  const float window = data->m_fAbuseWindow * kTicksPerSecond;
  if (bTaken || !level || level->m_nLevelState == LEVEL_STATE_QUESTION || level->IsMissClickPenaltyOff()) {
    m_fAbuseTimer = window;
    m_nAbuseCount = 1;
    return;
  }
  // The window runs from the first miss and later ones don't restart it. With a 2 second window
  // (60 ticks) and a limit of 3, misses at ticks 0, 20 and 50 bring the penalty.
  if (level->m_nLevelState == LEVEL_STATE_EXITS || m_fAbuseTimer >= window) {
    m_nAbuseCount = 1;
    m_fAbuseTimer = 0.0f;
    return;
  }
  if (m_nAbuseCount < 255) ++m_nAbuseCount;
  if (m_nAbuseCount >= data->m_nAbuseOverClick) {
    m_fAbuseRemaining = data->m_fAbuseShown * kTicksPerSecond;
    StartAbusePenalty();
  }
}

void CHiddenObjectsWorld::UpdateAbuseTimer() {
  const GameData* data = m_pSharedInfos ? m_pSharedInfos->m_pGameData : nullptr;
  if (!data) return;
  const float window = data->m_fAbuseWindow * kTicksPerSecond;
  m_fAbuseTimer = (float)(m_fAbuseTimer + m_pSharedInfos->m_dFrameFactor);
  if (m_fAbuseTimer > window) m_fAbuseTimer = window;
}

bool CHiddenObjectsWorld::StepAbusePenalty() {
  const GameData* data = m_pSharedInfos ? m_pSharedInfos->m_pGameData : nullptr;
  m_fAbuseRemaining = (float)(m_fAbuseRemaining - m_pSharedInfos->m_dFrameFactor);
  // Exactly 0 is not yet the end: 2 ticks left at a factor of 1 take three steps.
  if (!(m_fAbuseRemaining < 0.0f)) return false;
  m_nAbuseCount = 1;
  m_fAbuseRemaining = 0.0f;
  m_fAbuseTimer = data ? data->m_fAbuseWindow * kTicksPerSecond : 0.0f;
  return true;
}
