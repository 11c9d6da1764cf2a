/*
 * Tests the reset of the game's shared record and the look-up of the save slot in use. The reset
 * runs over memory filled with junk, so a field it misses keeps a value that shows. The look-up
 * gets pairs of play mode and slot, and has to answer null for a pair outside the table.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "GameData.h"

namespace {

TEST(GameData, ResetClearsEverythingButTheConstructionDefaults) {
  GameData* data = new GameData;
  memset(data, 0xA5, sizeof *data);
  ResetGameData(data);
  EXPECT_EQ(data->m_nTutoStep, 47u);
  EXPECT_EQ(data->m_abConstructSwitch[0], 1);
  EXPECT_EQ(data->m_abConstructSwitch[1], 1);
  EXPECT_EQ(data->m_fMaxZoomRefRatio, 1.0f);
  EXPECT_EQ(data->m_nSaveSlot, 0);
  EXPECT_EQ(data->m_nPlayMode, (DWORD)PLAY_MODE_STORY);
  for (DWORD entry : data->m_anTutoTable) EXPECT_EQ(entry, 0u);
  // Everything else is zero: compare with a zeroed record given the same defaults.
  GameData* expected = new GameData();
  expected->m_nTutoStep = 47;
  expected->m_abConstructSwitch[0] = expected->m_abConstructSwitch[1] = 1;
  expected->m_fMaxZoomRefRatio = 1.0f;
  // The comparison includes padding bytes, so a reset that only assigned field by field could fail
  // here.
  EXPECT_EQ(memcmp(data, expected, sizeof *data), 0);
  delete expected;
  delete data;
}

TEST(GameData, TheCurrentRecordIsNeverOneOfNoMode) {
  GameData* data = new GameData();
  ResetGameData(data);
  const struct {
    DWORD mode;
    BYTE slot;
    int expectedMode, expectedSlot;
  } cases[] = {
      {PLAY_MODE_STORY, 0, 0, 0},
      {PLAY_MODE_TIME_ATTACK, 2, 1, 2},
      {PLAY_MODE_BONUS, 1, 2, 1},
      {PLAY_MODE_NONE, 0, -1, -1},
      {PLAY_MODE_STORY, 3, -1, -1},
  };
  // Slot 2 is accepted and slot 3 refused.
  for (const auto& c : cases) {
    data->m_nPlayMode = c.mode;
    data->m_nSaveSlot = c.slot;
    SaveSlotRecord* record = CurrentSaveSlot(data);
    if (c.expectedMode < 0)
      EXPECT_EQ(record, nullptr) << c.mode << " " << (int)c.slot;
    else
      EXPECT_EQ(record, &data->m_saveSlots[c.expectedMode][c.expectedSlot]);
  }
  delete data;
}

}  // namespace
