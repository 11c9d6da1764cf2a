// What the world answers the menu and the profiles with its levels, tooltips and head-up
// display; the parts of the game's flow it does not run yet answer as a world at rest.
#include <cstring>

#include "GameData.h"
#include "Hint.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "ProfileFile.h"
#include "ResultCodes.h"
#include "Timer.h"
#include "Toolbar.h"
#include "Tooltip.h"

void CHiddenObjectsWorld::SetSoundVolume(float fVolume) { m_fSoundVolume = fVolume; }
void CHiddenObjectsWorld::SetMusicVolume(float fVolume, bool) { m_fMusicVolume = fVolume; }
void CHiddenObjectsWorld::OnBackToMenu() {}
void CHiddenObjectsWorld::ResumePlay() {}
int CHiddenObjectsWorld::StartTutorial(int) { return -1; }
void CHiddenObjectsWorld::OpenUrl(const WCHAR*) {}
void CHiddenObjectsWorld::Quit() {}
void CHiddenObjectsWorld::RequestLanguage(int) {}

DWORD CHiddenObjectsWorld::GetLevelCount() const { return m_nLevelCount; }
DWORD CHiddenObjectsWorld::GetTooltipCount() const { return m_nTooltipCount; }

DWORD CHiddenObjectsWorld::GetLevelParamCount(DWORD nLevel) const {
  CLevel* level = GetLevel(nLevel);
  return level ? level->m_nParams : 0;
}

CMenuDialog* CHiddenObjectsWorld::GetMenuDialog() const { return nullptr; }

void CHiddenObjectsWorld::GetProfileFields(ProfileWorldFields* pOut) {
  memset(pOut, 0, sizeof *pOut);
  pOut->nCurrentLevel = m_nCurrentLevel;
  pOut->nSelectedLevel = -1;
  pOut->nSelectedParam = -1;
  pOut->fCameraZoom = m_fCameraZoom;
  pOut->fCameraX = m_vCameraPos.x;
  pOut->fCameraY = m_vCameraPos.y;
  pOut->nLevelTextIndex = m_nLevelTextIndex;
  pOut->nWaitingStringIndex = -1;
  pOut->nIngameStringIndex = -1;
}

void CHiddenObjectsWorld::SetProfileFields(const ProfileWorldFields& fields) {
  m_nCurrentLevel = fields.nCurrentLevel;
  m_fCameraZoom = fields.fCameraZoom;
  m_vCameraPos.x = fields.fCameraX;
  m_vCameraPos.y = fields.fCameraY;
  m_nLevelTextIndex = fields.nLevelTextIndex;
}

void CHiddenObjectsWorld::ClearProfilePopups() { m_nLevelTextIndex = -1; }

HRESULT CHiddenObjectsWorld::SaveProfileStates(CStream* pStream) {
  if (m_pHint && m_pHint->Write(pStream) < 0) return K_FAIL;
  if (m_pToolbar && m_pToolbar->Write(pStream) < 0) return K_FAIL;
  if (m_pTimer && m_pTimer->SaveState(pStream) < 0) return K_FAIL;
  for (DWORD i = 0; i < m_nTooltipCount; ++i) {
    CTooltip* tooltip = GetTooltip(i);
    if (tooltip && tooltip->m_bPersistent && tooltip->SaveState(pStream) < 0) return K_FAIL;
  }
  for (DWORD i = 0; i < m_nLevelCount; ++i) {
    CLevel* level = GetLevel(i);
    if (level && level->m_bPersistent && level->SaveState(pStream) < 0) return K_FAIL;
  }
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadProfileStates(CStream* pStream) {
  if (m_pHint && m_pHint->Read(pStream) < 0) return K_FAIL;
  if (m_pToolbar && m_pToolbar->Read(pStream) < 0) return K_FAIL;
  if (m_pTimer && m_pTimer->LoadState(pStream) < 0) return K_FAIL;
  for (DWORD i = 0; i < m_nTooltipCount; ++i) {
    CTooltip* tooltip = GetTooltip(i);
    if (tooltip && tooltip->m_bPersistent && tooltip->LoadState(pStream) < 0) return K_FAIL;
  }
  for (DWORD i = 0; i < m_nLevelCount; ++i) {
    CLevel* level = GetLevel(i);
    if (level && level->m_bPersistent && level->LoadState(pStream) < 0) return K_FAIL;
  }
  return K_OK;
}

HRESULT CHiddenObjectsWorld::SaveProfileProgress(CStream* pStream) {
  CLevel* level = CurrentLevel();
  if (!level || level->SaveProgress(pStream) < 0) return K_FAIL;
  for (DWORD i = 0; i < m_nTooltipCount; ++i)
    if (CTooltip* tooltip = GetTooltip(i)) tooltip->SaveProgress(pStream);
  return K_OK;
}

HRESULT CHiddenObjectsWorld::LoadProfileProgress(CStream* pStream) {
  CLevel* level = CurrentLevel();
  if (!level || level->LoadProgress(pStream) < 0) return K_FAIL;
  for (DWORD i = 0; i < m_nTooltipCount; ++i)
    if (CTooltip* tooltip = GetTooltip(i)) tooltip->LoadProgress(pStream);
  if (level->m_nType == 0x4001) level->ResetAmbientSounds();
  return K_OK;
}
