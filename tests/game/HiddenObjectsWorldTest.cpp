#include <gtest/gtest.h>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "SharedInfos.h"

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
}

}  // namespace
