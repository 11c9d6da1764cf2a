// What a world without levels, tooltips or head-up display answers the menu and the profiles:
// the game's load and flow give the real answers.
#include <cstring>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "ProfileFile.h"
#include "ResultCodes.h"

void CHiddenObjectsWorld::SetSoundVolume(float fVolume) { m_fSoundVolume = fVolume; }
void CHiddenObjectsWorld::SetMusicVolume(float fVolume, bool) { m_fMusicVolume = fVolume; }
void CHiddenObjectsWorld::OnBackToMenu() {}
void CHiddenObjectsWorld::ResumePlay() {}
int CHiddenObjectsWorld::StartTutorial(int) { return -1; }
void CHiddenObjectsWorld::OpenUrl(const WCHAR*) {}
void CHiddenObjectsWorld::Quit() {}
void CHiddenObjectsWorld::RequestLanguage(int) {}

DWORD CHiddenObjectsWorld::GetLevelCount() const { return 0; }
DWORD CHiddenObjectsWorld::GetTooltipCount() const { return 0; }
DWORD CHiddenObjectsWorld::GetLevelParamCount(DWORD) const { return 0; }
CMenuDialog* CHiddenObjectsWorld::GetMenuDialog() const { return nullptr; }

void CHiddenObjectsWorld::GetProfileFields(ProfileWorldFields* pOut) {
  memset(pOut, 0, sizeof *pOut);
  pOut->nCurrentLevel = -1;
  pOut->nSelectedLevel = -1;
  pOut->nSelectedParam = -1;
  pOut->fCameraZoom = -1.0f;
  pOut->nLevelTextIndex = -1;
  pOut->nWaitingStringIndex = -1;
  pOut->nIngameStringIndex = -1;
}

void CHiddenObjectsWorld::SetProfileFields(const ProfileWorldFields&) {}
void CHiddenObjectsWorld::ClearProfilePopups() {}
HRESULT CHiddenObjectsWorld::SaveProfileStates(CStream*) { return K_OK; }
HRESULT CHiddenObjectsWorld::LoadProfileStates(CStream*) { return K_OK; }
HRESULT CHiddenObjectsWorld::SaveProfileProgress(CStream*) { return K_OK; }
HRESULT CHiddenObjectsWorld::LoadProfileProgress(CStream*) { return K_OK; }
