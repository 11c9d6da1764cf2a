// The sliding puzzle as a level: its file, the drag through the pointer, the solved delay and
// the hand-back, the bar's restart, solve and skip, the profile record and the tutorial pages.
#include <gtest/gtest.h>

#include "GameObject.h"
#include "LevelKinds.h"
#include "MiniGames.h"
#include "PopupText.h"
#include "SlidingLevelFixture.h"

namespace {

void TakeBackMiniGames() {
  for (DWORD code : {eTypeLevelJigsaw, eTypeLevelShoot, eTypeLevelSliding}) RegisterLevelKind(code, nullptr, nullptr);
}

const HRESULT kFail = (HRESULT)0x80000001;
const float kSolveY = 591.36f;
const float kSkipY = 683.52f;

using SlidingLevelTest = SlidingLevelFixture;

TEST_F(SlidingLevelTest, ReadsItsTailsAndGivesTheSharedFieldsToTheParams) {
  want.nextParam = 0;
  want.nextLevel = 3;
  Open();
  ASSERT_EQ(level->m_definitions.size(), 1u);
  EXPECT_EQ(level->m_nBoardGroup, 1);
  const MiniGameParam* p = static_cast<MiniGameParam*>(level->GetParam(0));
  EXPECT_EQ(p->m_nNextParam, 0);
  EXPECT_EQ(p->m_nNextLevel, 3);
  EXPECT_EQ(p->m_wWinSound, 4);
  EXPECT_EQ(p->m_wHintsGiven, 2);
  EXPECT_EQ(level->m_nType, (DWORD)eTypeLevelSliding);
  EXPECT_EQ(level->GetTutorialIndex(), 6);
  EXPECT_TRUE(level->IsViewScrollable());
}

TEST_F(SlidingLevelTest, ACutTailFailsTheLevelAndItsParamsDoNotCount) {
  const std::string body = FileBody();
  const size_t head = LevelHeadBytes(MiniGameLevelSpec()).size();
  for (size_t keep : {head, head + 5, body.size() - 1}) {
    CLevelSliding cut(si, 1);
    data->m_nParamTotal = 0;
    ByteStream stream(body.substr(0, keep));
    EXPECT_EQ(cut.ReadDefinition(&stream), kFail) << keep;
    EXPECT_EQ(data->m_nParamTotal, 0u) << keep;
    cut.Release();
  }
}

TEST_F(SlidingLevelTest, TheWorldMakesItFromItsCode) {
  RegisterMiniGames();
  CLevel* made = NewRegisteredLevel(eTypeLevelSliding, si, 2);
  ASSERT_NE(made, nullptr);
  TakeBackMiniGames();
  EXPECT_NE(dynamic_cast<CLevelSliding*>(made), nullptr);
  delete made;
}

TEST_F(SlidingLevelTest, TheDevelopersSolveWinsAndHandsBack) {
  RegisterMiniGames();
  Open();
  ASSERT_TRUE(SolveRegisteredLevel(level.get()));
  EXPECT_TRUE(level->m_bWon);
  level->UpdateGameFlow();
  EXPECT_EQ(level->m_nLevelState, LEVEL_STATE_EXITS);
  // Other tests count on no kind registered for the games' codes.
  TakeBackMiniGames();
}

TEST_F(SlidingLevelTest, EnteringDealsTheFirstLayoutAndTheBoardFitsTheModel) {
  Open();
  EXPECT_EQ(level->m_fCellWidth, 100.0f);
  EXPECT_EQ(level->m_fBoardX, 100.0f);
  EXPECT_EQ(BlockAt(0, 0), 1);
  EXPECT_EQ(BlockAt(1, 1), 2);
  EXPECT_EQ(level->m_nLevelState, LEVEL_STATE_START);
  EXPECT_EQ(level->CellAt(150, 150), 0);
  EXPECT_EQ(level->CellAt(399, 399), 8);
  EXPECT_EQ(level->CellAt(401, 150), -1);
  const BYTE bar[6] = {1, 0, 0, 1, 0, 1};
  EXPECT_EQ(std::vector<BYTE>(level->m_abBar, level->m_abBar + 6), std::vector<BYTE>(bar, bar + 6));
}

TEST_F(SlidingLevelTest, APlayedSolutionGivesHintsAndWinsAfterTheSolvedDelay) {
  Open();
  hint->m_wCount = 1;
  Drag(0, 1, 100, 0);
  EXPECT_EQ(BlockAt(2, 1), 2);
  EXPECT_FALSE(level->m_board.m_bSolved);
  // The pointer goes far past the board: the block stops at the bottom edge.
  Drag(0, 0, 0, 900);
  EXPECT_EQ(BlockAt(0, 2), 1);
  ASSERT_TRUE(level->m_board.m_bSolved);
  EXPECT_EQ(hint->m_wCount, 3);
  // Input stops while the targets slide out.
  Drag(1, 1, 100, 0);
  EXPECT_EQ(BlockAt(1, 1), 2);
  int frames = 0;
  while (!level->m_bWon && frames < 100) level->UpdateGameFlow(), ++frames;
  EXPECT_GE(frames, 20);
  EXPECT_LE(frames, 21);
  // The param names no next level or param: the hand-back opens the exits.
  level->UpdateGameFlow();
  EXPECT_EQ(level->m_nLevelState, LEVEL_STATE_EXITS);
}

TEST_F(SlidingLevelTest, TheSolveButtonDealsTheSecondLayoutAndGivesNoHints) {
  Open();
  data->m_fSolveChargeLeft = 1.0f;
  level->Update();
  ASSERT_TRUE(level->m_abBar[eBarSolveReady]);
  ClickBarButton(kSolveY);
  EXPECT_TRUE(level->m_board.m_bSolutionLayout);
  EXPECT_FALSE(level->m_abBar[eBarSolveReady] || level->m_abBar[eBarSolveCharging]);
  EXPECT_EQ(BlockAt(0, 1), 1);
  hint->m_wCount = 1;
  Drag(0, 1, 0, 100);
  EXPECT_TRUE(level->m_board.m_bSolved);
  EXPECT_EQ(hint->m_wCount, 1);
  // A restart keeps the second layout for the rest of the param.
  level->m_board.m_bSolved = false;
  ClickBarButton(kSolveY);
  EXPECT_FALSE(level->m_abBar[eBarSolveReady]);
  level->ResetBoard(false);
  EXPECT_EQ(BlockAt(0, 1), 1);
  // Entering again deals the first.
  ASSERT_EQ(level->OnEnterLevel(LEVEL_STATE_START), 0);
  EXPECT_EQ(BlockAt(0, 0), 1);
}

TEST_F(SlidingLevelTest, TheBarIsIgnoredOnceTheBoardIsSolved) {
  Open();
  data->m_fSkipChargeLeft = 1.0f;
  level->Update();
  level->m_board.m_bSolved = true;
  level->Render();
  Click(972.8f, kSkipY);
  EXPECT_EQ(level->OnClick(972.8f, kSkipY), kFail);
  EXPECT_FALSE(level->m_bWon);
}

TEST_F(SlidingLevelTest, ASaveDropsASkipNotYetHandedBackAndKeepsARealWin) {
  Open();
  data->m_fSkipChargeLeft = 1.0f;
  level->Update();
  ClickBarButton(kSkipY);
  ASSERT_TRUE(level->m_bWon);
  ByteStream skipped;
  ASSERT_EQ(level->SaveProgress(&skipped), 0);
  EXPECT_FALSE(level->m_bWon);

  Drag(0, 1, 100, 0);
  Drag(0, 0, 0, 200);
  ASSERT_TRUE(level->m_board.m_bSolved);
  for (int frame = 0; frame < 25; ++frame) level->UpdateGameFlow();
  ASSERT_TRUE(level->m_bWon);
  ByteStream solved;
  ASSERT_EQ(level->SaveProgress(&solved), 0);
  EXPECT_TRUE(level->m_bWon);

  // Read back into a fresh board.
  level->ResetBoard(true);
  ASSERT_EQ(level->LoadProgress(&solved), 0);
  EXPECT_TRUE(solved.Left().empty());
  EXPECT_TRUE(level->m_bWon);
  EXPECT_EQ(BlockAt(0, 2), 1);
  EXPECT_EQ(BlockAt(2, 1), 2);
}

TEST_F(SlidingLevelTest, AProfileWhoseCellsBreakABlockIsRefused) {
  Open();
  ByteStream saved;
  ASSERT_EQ(level->SaveProgress(&saved), 0);
  std::string bytes = saved.Bytes();
  // The cells follow CLevel's record; the progress ends 12 x 9 + 16 bytes after its start.
  const size_t cells = bytes.size() - (12 * 9 + 16);
  // Cell (1,1) of the horizontal block claims another origin.
  bytes[cells + 12 * 4] = 2;
  ByteStream broken(bytes);
  EXPECT_EQ(level->LoadProgress(&broken), kFail);
  ByteStream cut(saved.Bytes().substr(0, saved.Bytes().size() - 1));
  EXPECT_EQ(level->LoadProgress(&cut), kFail);
}

TEST_F(SlidingLevelTest, TutorialPagesRunFromThirtyOneToThirtyFiveWithoutThirtyTwo) {
  Open();
  EXPECT_EQ(level->GetFirstTutorialPage(), 31);
  EXPECT_EQ(level->GetLastTutorialPage(), 35);
  EXPECT_TRUE(level->IsTutorialPageSkipped(32));
  EXPECT_FALSE(level->IsTutorialPageSkipped(33));
  data->m_nTutoStep = 31;
  ASSERT_EQ(level->NextTutorialPage(), 0);
  EXPECT_EQ(data->m_nTutoStep, 33u);
}

}  // namespace
