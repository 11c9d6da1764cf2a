#include "HiddenObjectsWorld.h"

#include <new>

#include "GameData.h"
#include "Level.h"
#include "ResultCodes.h"
#include "StringsManager.h"
#include "Toolbar.h"
#include "Tooltip.h"

// The game's load sequence, screens and pointer handling grow here; until then the world runs
// the framework's behaviour.
CHiddenObjectsWorld::CHiddenObjectsWorld()
    : m_nState(5),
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
      m_pHint(nullptr),
      m_pStars(nullptr),
      m_pToolbar(nullptr),
      m_ppLevels(nullptr),
      m_nLevelCount(0),
      m_nCurrentLevel(-1),
      m_ppTooltips(nullptr),
      m_nTooltipCount(0),
      m_nTooltipBusy(0),
      m_pTimer(nullptr),
      m_nLevelTextIndex(-1),
      m_pPopupTextTuto(nullptr),
      m_pParticules(nullptr),
      m_pFlashlight(nullptr),
      m_pBorders(nullptr),
      m_pBackground(nullptr),
      m_pMenuDialog(nullptr),
      m_nLevelBusy(0),
      m_fAbuseTimer(0.0f),
      m_nAbuseCount(1),
      m_fAbuseRemaining(0.0f),
      m_nLanguage(LANGUAGE_NONE),
      m_fMusicVolume(1.0f),
      m_fSoundVolume(1.0f),
      m_nBrightness(0xFFFF),
      m_pWebScoring(nullptr) {
  // Every screen reaches the game data through the shared record from its construction on.
  if (!m_pSharedInfos) return;
  GameData* data = new (std::nothrow) GameData();
  ResetGameData(data);
  m_pSharedInfos->m_pGameData = data;
}

CHiddenObjectsWorld::~CHiddenObjectsWorld() {
  if (!m_pSharedInfos) return;
  delete m_pSharedInfos->m_pGameData;
  m_pSharedInfos->m_pGameData = nullptr;
}

HRESULT CHiddenObjectsWorld::OnEvent(int) { return K_OK; }

HRESULT CHiddenObjectsWorld::OnPointerDown(float, float, int) { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPointerMove(float, float, int) { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPointerCancel() { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPointerUp(float, float, int) { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnPinch() { return K_FAIL; }
HRESULT CHiddenObjectsWorld::OnZoomStep(float) { return K_FAIL; }

// Scores are sent by the web-score object, which comes with the score service.
bool CHiddenObjectsWorld::HasScoresToUpload() { return false; }

void CHiddenObjectsWorld::ShowLevelText() {}
void CHiddenObjectsWorld::ToggleZoom() {}
void CHiddenObjectsWorld::OnSolve() {}
void CHiddenObjectsWorld::Pause() {}
HRESULT CHiddenObjectsWorld::GoToLevel(int) { return K_FAIL; }
void CHiddenObjectsWorld::FinishGame(int) {}

void CHiddenObjectsWorld::SetLevelTextIndex(const LevelText& text) {
  if (text.m_bRepeat)
    m_nLevelTextIndex = -1;
  else if (text.m_nTextId != -1)
    m_nLevelTextIndex = text.m_nTextId;
  if (m_pToolbar) m_pToolbar->UpdateMenubarButtons();
}

CLevel* CHiddenObjectsWorld::GetLevel(DWORD nIndex) const {
  return m_ppLevels && nIndex < m_nLevelCount ? m_ppLevels[nIndex] : nullptr;
}

CLevel* CHiddenObjectsWorld::CurrentLevel() const {
  return m_nCurrentLevel < 0 ? nullptr : GetLevel((DWORD)m_nCurrentLevel);
}

CTooltip* CHiddenObjectsWorld::GetTooltip(DWORD nIndex) const {
  return m_ppTooltips && nIndex < m_nTooltipCount ? m_ppTooltips[nIndex] : nullptr;
}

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

CHiddenObjectsWorld* GameWorld(SharedInfos* pSharedInfos) {
  return pSharedInfos ? dynamic_cast<CHiddenObjectsWorld*>(pSharedInfos->m_pWorld) : nullptr;
}
