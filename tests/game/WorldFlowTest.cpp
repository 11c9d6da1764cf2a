// The world's flow requests and its level start, over the game fixture's world.
#include <gtest/gtest.h>

#include "GameFixture.h"

namespace {

// A level that counts the starts it sees.
class FlowLevel : public TestLevel {
 public:
  using TestLevel::TestLevel;
  // Counts, then passes the call on, so the level still starts as a TestLevel does.
  HRESULT OnEnterLevel(int iReason) override {
    ++entered;
    return TestLevel::OnEnterLevel(iReason);
  }
  void TakeFlagsSnapshot() override {
    ++snapshots;
    TestLevel::TakeFlagsSnapshot();
  }
  int entered = 0, snapshots = 0;
};

class WorldFlowTest : public GameFixture {
 protected:
  // Appends a level numbered by its place in the list, with three params, 0 to 2. The world's
  // pointer is taken again after the push because a growing vector may move its storage. EXPECT is
  // used since ASSERT cannot stand in a function that returns a value.
  FlowLevel* AddFlowLevel() {
    FlowLevel* level = new FlowLevel(si, (WORD)levels.size(), eTypeLevelJigsaw);
    EXPECT_EQ(level->Create(), 0);
    level->GiveParams(3);
    levels.push_back(level);
    world.m_ppLevels = levels.data();
    world.m_nLevelCount = (DWORD)levels.size();
    return level;
  }
  // The story game in slot 0, the one these cases play in.
  SaveSlotRecord& Record() { return data->m_saveSlots[PLAY_MODE_STORY][0]; }
};

TEST_F(WorldFlowTest, AFreshStartEntersTheLevelAndAResumeDoesNot) {
  FlowLevel* level = AddFlowLevel();
  // Stands in for a GoToLevel request. StartLevel must use it up, leaving -1, on a fresh start and
  // on a resume alike.
  world.m_nSelectedLevel = 0;
  world.StartLevel(0);
  EXPECT_EQ(world.m_nCurrentLevel, 0);
  EXPECT_EQ(world.m_nSelectedLevel, -1);
  EXPECT_EQ(level->entered, 1);
  EXPECT_EQ(level->snapshots, 1);
  EXPECT_EQ(Record().m_bInUse, 1);
  // The same level again, with no param selected: a resume.
  world.m_nSelectedLevel = 0;
  world.StartLevel(0);
  EXPECT_EQ(level->entered, 1);
  EXPECT_EQ(level->snapshots, 1);
  EXPECT_EQ(world.m_nSelectedLevel, -1);
}

TEST_F(WorldFlowTest, GoToParamRestartsTheSameLevelAtThatParam) {
  FlowLevel* level = AddFlowLevel();
  world.m_nCurrentLevel = 0;
  // The qualified name runs the game's own GoToParam instead of an override. The GoToLevel it
  // calls is still the fixture's, which notes the request without selecting a level, so the
  // selection is made by hand below.
  world.CHiddenObjectsWorld::GoToParam(2);
  EXPECT_EQ(world.m_nSelectedParam, 2);
  EXPECT_EQ(world.requests, (std::vector<std::string>{"GoToLevel 0"}));
  world.m_nSelectedLevel = 0;
  world.StartLevel(0);
  // A fresh start at the param, not a resume.
  EXPECT_EQ(level->m_nCurrentParam, 2u);
  EXPECT_EQ(world.m_nSelectedParam, -1);
  EXPECT_EQ(level->entered, 1);
}

// With one level, 0 is the sole valid index, so 1 and -1 test both edges. A refusal must leave the
// selection at -1, or a later start would use a bad index.
TEST_F(WorldFlowTest, GoToLevelRefusesALevelTheGameDoesNotHave) {
  AddFlowLevel();
  EXPECT_LT(world.CHiddenObjectsWorld::GoToLevel(1), 0);
  EXPECT_LT(world.CHiddenObjectsWorld::GoToLevel(-1), 0);
  EXPECT_EQ(world.m_nSelectedLevel, -1);
  EXPECT_EQ(world.CHiddenObjectsWorld::GoToLevel(0), 0);
  EXPECT_EQ(world.m_nSelectedLevel, 0);
}

TEST_F(WorldFlowTest, FinishingMarksTheSlotAndLeavesTheLevel) {
  AddFlowLevel();
  world.m_nCurrentLevel = 0;
  world.m_nState = eStatePlay;
  // The argument tells a finished game (0) from an aborted one (1). The play mode picks the record
  // to mark, so the second half switches to time attack and watches that record.
  world.CHiddenObjectsWorld::FinishGame(0);
  EXPECT_EQ(Record().m_bFinished, 1);
  EXPECT_EQ(world.m_nNextState, eStateLeaveLevel);
  // An aborted game is not marked.
  data->m_saveSlots[PLAY_MODE_TIME_ATTACK][0].m_bFinished = 0;
  data->m_nPlayMode = PLAY_MODE_TIME_ATTACK;
  world.CHiddenObjectsWorld::FinishGame(1);
  EXPECT_EQ(data->m_saveSlots[PLAY_MODE_TIME_ATTACK][0].m_bFinished, 0);
}

TEST_F(WorldFlowTest, BackToTheMenuFromABonusGameLeavesTheLevel) {
  AddFlowLevel();
  world.m_nCurrentLevel = 0;
  data->m_nPlayMode = PLAY_MODE_BONUS;
  world.OnBackToMenu();
  EXPECT_EQ(world.m_nCurrentLevel, -1);
  EXPECT_EQ(world.m_nNextState, eStateFadeToMenu);
}

// A failed start must leave the play mode at none and ask for no level, both when the profile is
// absent and when the mode, here 7, does not exist.
TEST_F(WorldFlowTest, ANewGameWhoseProfileCannotBeReadStaysWhereItWas) {
  AddFlowLevel();
  data->m_nPlayMode = PLAY_MODE_NONE;
  // The packer holds no virgin profile.
  EXPECT_LT(world.OnNewGame(PLAY_MODE_TIME_ATTACK), 0);
  EXPECT_EQ(data->m_nPlayMode, (DWORD)PLAY_MODE_NONE);
  EXPECT_TRUE(world.requests.empty());
  EXPECT_LT(world.OnNewGame(7), 0);
  EXPECT_EQ(data->m_nPlayMode, (DWORD)PLAY_MODE_NONE);
}

// One tooltip is caught halfway through opening and the other fully open. Both must be closed at
// once with no fade left, while the lock, which is separate from the state, keeps its value.
TEST_F(WorldFlowTest, ALevelStartClosesEveryTooltipAndKeepsTheirLocks) {
  AddFlowLevel();
  TestTooltip* open = AddTooltip();
  TestTooltip* locked = AddTooltip();
  open->m_nTooltipState = eTooltipOpening;
  open->m_fPanelFade = 0.5f;
  locked->m_nTooltipState = eTooltipOpen;
  locked->m_fPanelFade = 1.0f;
  locked->m_bLocked = 1;
  world.m_nSelectedLevel = 0;
  world.StartLevel(0);
  for (TestTooltip* t : {open, locked}) {
    EXPECT_EQ(t->m_nTooltipState, (DWORD)eTooltipClosed);
    EXPECT_EQ(t->m_fPanelFade, 0.0f);
  }
  EXPECT_EQ(open->m_bLocked, 0);
  EXPECT_EQ(locked->m_bLocked, 1);
}

TEST_F(WorldFlowTest, TooltipsOpenAndCloseByIndex) {
  TestTooltip* tooltip = AddTooltip();
  tooltip->m_nTooltipState = eTooltipClosed;
  world.OpenTooltip(0);
  EXPECT_EQ(tooltip->m_nTooltipState, (DWORD)eTooltipOpening);
  EXPECT_EQ(world.m_nTooltipBusy, 3);
  // Closing starts from the opening state, without waiting for it to end, and also locks the
  // tooltip. With one tooltip present, index 5 is out of range, and those calls pass simply by
  // returning.
  world.CloseTooltip(0);
  EXPECT_EQ(tooltip->m_nTooltipState, (DWORD)eTooltipClosing);
  EXPECT_EQ(tooltip->m_bLocked, 1);
  world.OpenTooltip(5);  // names no tooltip
  world.CloseTooltip(5);
}

}  // namespace
