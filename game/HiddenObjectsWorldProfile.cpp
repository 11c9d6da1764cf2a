// The world's profile operations over the save-slot records. The profile files themselves come
// with the profile reader and writer; until then no profile is read or written, and a new game
// starts from a cleared record.
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "ResultCodes.h"
#include "SaveSlots.h"

HRESULT CHiddenObjectsWorld::LoadProfileFile(DWORD, int, bool) { return K_FAIL; }

HRESULT CHiddenObjectsWorld::SaveProfileFile(DWORD, int) { return K_OK; }

HRESULT CHiddenObjectsWorld::SaveProfile(int nSlot, DWORD nMode) {
  if (Data()->m_nPlayMode == PLAY_MODE_BONUS) return K_OK;
  return SaveProfileFile(nMode, nSlot);
}

HRESULT CHiddenObjectsWorld::OnLoadVirginProfile(DWORD nMode, int nSlot) {
  GameData* data = Data();
  if (nMode >= SAVE_MODE_COUNT || nSlot < 0 || nSlot >= SAVE_SLOT_COUNT) return K_FAIL;
  ResetSaveSlotRecord(&data->m_saveSlots[nMode][nSlot], m_nLevelCount);
  return K_OK;
}

void CHiddenObjectsWorld::AddPlayTime(DWORD nMode, int nSlot) {
  GameData* data = Data();
  if (nMode >= SAVE_MODE_COUNT || nSlot < 0 || nSlot >= SAVE_SLOT_COUNT) return;
  SaveSlotRecord& record = data->m_saveSlots[nMode][nSlot];
  const double ticks = m_pSharedInfos->m_dFrameFactor;
  AddTicksToTime(&record.m_fPlayTicks, &record.m_byPlayMinutes, &record.m_byPlayHours, ticks);
  if (m_nCurrentLevel < 0 || (DWORD)m_nCurrentLevel >= m_nLevelCount || !record.m_pLevelTimes) return;
  LevelTime& level = record.m_pLevelTimes[m_nCurrentLevel];
  AddTicksToTime(&level.m_fTicks, &level.m_byMinutes, &level.m_byHours, ticks);
}
