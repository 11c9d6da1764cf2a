/*
 * Sets the shared game record to its starting values and finds the save slot in use.
 */
#include "GameData.h"

#include <cstring>
#include <type_traits>

// The world allocates the record zeroed: that must stay a valid record.
static_assert(std::is_trivially_copyable<GameData>::value && std::is_standard_layout<GameData>::value,
              "GameData stays a plain record");

void ResetGameData(GameData* pGameData) {
  if (!pGameData) return;
  // Must come first, as it would wipe the non-zero defaults below.
  memset(pGameData, 0, sizeof *pGameData);
  pGameData->m_nTutoStep = TUTO_STEP_NONE;
  pGameData->m_abConstructSwitch[0] = 1;
  pGameData->m_abConstructSwitch[1] = 1;
  pGameData->m_fMaxZoomRefRatio = 1.0f;
}

SaveSlotRecord* CurrentSaveSlot(GameData* pGameData) {
  // Both fields are unsigned, so upper bounds are enough; PLAY_MODE_NONE, 3, fails the first.
  if (!pGameData || pGameData->m_nPlayMode >= SAVE_MODE_COUNT || pGameData->m_nSaveSlot >= SAVE_SLOT_COUNT)
    return nullptr;
  return &pGameData->m_saveSlots[pGameData->m_nPlayMode][pGameData->m_nSaveSlot];
}
