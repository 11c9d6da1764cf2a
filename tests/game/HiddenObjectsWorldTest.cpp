/*
 * Checks what a world publishes when it is constructed and what Unload saves and releases. No game
 * is loaded: each test sets the load flag, dialog, play mode or tables directly on a fresh world
 * and then calls Unload. A subclass replaces the two save methods, so save requests are collected
 * in memory and can be counted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "PlainLevel.h"
#include "SharedInfos.h"
#include "menu/MenuDialog.h"

namespace {

TEST(HiddenObjectsWorld, PublishesItsGameDataFromConstruction) {
  CHiddenObjectsWorld world;
  GameData* data = world.m_pSharedInfos->m_pGameData;
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->m_nTutoStep, 47u);
  EXPECT_EQ(data->m_abConstructSwitch[0], 1);
  EXPECT_EQ(data->m_abConstructSwitch[1], 1);
  EXPECT_EQ(data->m_fMaxZoomRefRatio, 1.0f);
  EXPECT_EQ(data->m_nSaveSlot, 0);
  EXPECT_EQ(data->m_bWebScoringEnabled, 0);
  // No game is chosen: nothing may be saved as one.
  EXPECT_EQ(data->m_nPlayMode, (DWORD)PLAY_MODE_NONE);
  EXPECT_EQ(world.m_nState, eStateFadeToMenu);
  EXPECT_EQ(world.m_nCurrentLevel, -1);
  EXPECT_EQ(world.m_nLanguage, 12);
}

// Records the profile saves the world makes and what it saves them for.
class SavingWorld : public CHiddenObjectsWorld {
 public:
  HRESULT SaveProfile(int nSlot, DWORD nMode) override {
    saves.push_back(std::to_string(nSlot) + "," + std::to_string(nMode));
    return 0;
  }
  HRESULT SaveOptions() override { return 0; }
  std::vector<std::string> saves;
};

// The expected save count is 1 only when all three conditions hold: a completed load, an existing
// dialog and a chosen play mode.
struct UnloadCase {
  const char* name;
  bool loadCompleted;
  bool menuDialog;
  DWORD playMode;
  size_t saves;
};

TEST(HiddenObjectsWorld, UnloadSavesTheGameOnlyAfterACompletedLoad) {
  const UnloadCase cases[] = {
      {"a load that failed after the menu dialog", false, true, PLAY_MODE_STORY, 0},
      {"no game chosen", true, true, PLAY_MODE_NONE, 0},
      {"no menu dialog", true, false, PLAY_MODE_STORY, 0},
      {"a game in progress", true, true, PLAY_MODE_TIME_ATTACK, 1},
  };
  for (const UnloadCase& c : cases) {
    SCOPED_TRACE(c.name);
    SavingWorld world;
    world.m_bLoadCompleted = c.loadCompleted;
    // The test never deletes this dialog; Unload has to clear the pointer in every row, including
    // those that save nothing.
    if (c.menuDialog) world.m_pMenuDialog = new CMenuDialog(world.m_pSharedInfos);
    world.m_pSharedInfos->m_pGameData->m_nPlayMode = c.playMode;
    world.Unload();
    EXPECT_EQ(world.saves.size(), c.saves);
    EXPECT_EQ(world.m_pMenuDialog, nullptr);
  }
}

TEST(HiddenObjectsWorld, UnloadPassesOverLevelsThatWereNeverMade) {
  SavingWorld world;
  // The trailing parentheses zero the table, so slots 1 and 2 are null and Unload must step over
  // them to release slot 0.
  world.m_ppLevels = new CLevel*[3]();
  world.m_nLevelCount = 3;
  world.m_ppLevels[0] = new PlainLevel(world.m_pSharedInfos, 0);
  world.m_ppTooltips = new CTooltip*[2]();
  world.m_nTooltipCount = 2;
  world.m_nCurrentLevel = 0;
  EXPECT_EQ(world.Unload(), 0);
  EXPECT_EQ(world.m_ppLevels, nullptr);
  EXPECT_EQ(world.m_nLevelCount, 0u);
  EXPECT_EQ(world.m_nCurrentLevel, -1);
  EXPECT_EQ(world.m_ppTooltips, nullptr);
  // A second unload finds nothing left.
  EXPECT_EQ(world.Unload(), 0);
}

}  // namespace
