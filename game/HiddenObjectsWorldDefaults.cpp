// The world's share of a profile: its counts, its values between the level times and the
// blocks, and the blocks of its hint, toolbar, timer, tooltips and levels.
#include <cstring>

#include "GameData.h"
#include "Hint.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "PopupText.h"
#include "ProfileFile.h"
#include "ResultCodes.h"
#include "Timer.h"
#include "Toolbar.h"
#include "Tooltip.h"

DWORD CHiddenObjectsWorld::GetLevelCount() const { return m_nLevelCount; }
DWORD CHiddenObjectsWorld::GetTooltipCount() const { return m_nTooltipCount; }

// An index for which GetLevel finds no level gives 0, so a loop over the params simply does not
// run.
DWORD CHiddenObjectsWorld::GetLevelParamCount(DWORD nLevel) const {
  CLevel* level = GetLevel(nLevel);
  return level ? level->m_nParams : 0;
}

CMenuDialog* CHiddenObjectsWorld::GetMenuDialog() const { return m_pMenuDialog; }

// The struct is zeroed first, so bytes that no assignment below reaches, padding included, have a
// fixed value. A popup that does not exist is stored as -1, which SetProfileFields takes as no
// text.
void CHiddenObjectsWorld::GetProfileFields(ProfileWorldFields* pOut) {
  memset(pOut, 0, sizeof *pOut);
  pOut->nCurrentLevel = m_nCurrentLevel;
  pOut->nSelectedLevel = m_nSelectedLevel;
  pOut->nSelectedParam = m_nSelectedParam;
  pOut->fAbuseTimer = m_fAbuseTimer;
  pOut->nAbuseCount = m_nAbuseCount;
  pOut->fCameraZoom = m_fCameraZoom;
  pOut->fCameraX = m_vCameraPos.x;
  pOut->fCameraY = m_vCameraPos.y;
  pOut->nLevelTextIndex = m_nLevelTextIndex;
  pOut->nWaitingStringIndex = m_pPopupTextWaiting2 ? m_pPopupTextWaiting2->m_nStringIndex : -1;
  pOut->nIngameStringIndex = m_pPopupTextIngame ? m_pPopupTextIngame->m_nStringIndex : -1;
}

// Puts back what GetProfileFields took. When both string numbers are -1 the popups keep whatever
// they hold; emptying them is the work of ClearProfilePopups.
void CHiddenObjectsWorld::SetProfileFields(const ProfileWorldFields& fields) {
  m_nCurrentLevel = fields.nCurrentLevel;
  m_nSelectedLevel = fields.nSelectedLevel;
  m_nSelectedParam = fields.nSelectedParam;
  m_fAbuseTimer = fields.fAbuseTimer;
  m_nAbuseCount = fields.nAbuseCount;
  m_fCameraZoom = fields.fCameraZoom;
  m_vCameraPos.x = fields.fCameraX;
  m_vCameraPos.y = fields.fCameraY;
  m_nLevelTextIndex = fields.nLevelTextIndex;
  // One popup only: the waiting text when there is one, else the in-game text.
  if (fields.nWaitingStringIndex != -1) {
    if (m_pPopupTextWaiting2) m_pPopupTextWaiting2->SetText(fields.nWaitingStringIndex, StringOf(fields.nWaitingStringIndex));
  } else if (fields.nIngameStringIndex != -1) {
    if (m_pPopupTextIngame) m_pPopupTextIngame->SetText(fields.nIngameStringIndex, StringOf(fields.nIngameStringIndex));
  }
}

void CHiddenObjectsWorld::ClearProfilePopups() {
  for (CPopupText* popup : {m_pPopupTextWaiting1, m_pPopupTextWaiting2, m_pPopupTextIngame, m_pPopupTextTuto})
    if (popup) popup->Clear();
  m_nLevelTextIndex = -1;
}

// The blocks follow one another with nothing written here to tell them apart, so LoadProfileStates
// must read them in this same order. Absent parts and tooltips or levels that are not persistent
// write nothing: with levels 0 and 2 persistent and 1 not, level 2's block follows level 0's
// directly. Changing the order or a persistent flag changes the layout.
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

// Reads in the order SaveProfileStates writes. The first failure ends the load, and the parts read
// before it keep their loaded state, so a caller must not take K_FAIL to mean that nothing
// changed.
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

// Unlike SaveProfileStates, this takes the current level alone, and the tooltips whether
// persistent or not. Without a current level it fails before anything is written.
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
  // Comes after the level and the tooltips have read their progress, so the sounds are reset
  // against the loaded state and not the earlier one.
  if (level->m_nType == 0x4001) level->ResetAmbientSounds();
  return K_OK;
}
