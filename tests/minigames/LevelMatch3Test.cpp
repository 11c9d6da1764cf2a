// The match-three level over its board: the level file's tail, the win and its hints, the bar,
// the re-deal, the hint star's handle, the progress record and the tutorial answers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "ByteStream.h"
#include "CaseNames.h"
#include "Hint.h"
#include "LevelFileWriter.h"
#include "LevelMatch3.h"
#include "Match3FileWriter.h"
#include "MiniGameFixture.h"
#include "PopupText.h"
#include "RecordingObjects.h"
#include "mesh/3DObject.h"

namespace {

// Runs CLevelMatch3 on a small board whose letters stand for item kinds. SetUp fills in one param
// by hand instead of reading a level file, so tests can change its tail and call ResetBoard to
// apply it. Board lays down settled items; a test then often sets the falling animation near its
// end, so that the next Update lands the items and looks for matches or for a lack of moves.
// Matched items score through entries that need time to land, and UpdateGameFlow declares the win
// once none is left and the target is reached. kFail means refused or not handled.
const HRESULT kFail = (HRESULT)0x80000001;

// The board has 4 columns and 3 rows of 10 x 10 cells starting at (0, 0), so the point (15, 5)
// lies in column 1 of row 0. An item is worth 10 points and the target is 30, which makes a single
// match of three a win.
class LevelMatch3Test : public MiniGameFixture {
 protected:
  void SetUp() override {
    MiniGameFixture::SetUp();
    hint.reset(new CHint(si));
    hint->m_wMaxCount = 10;
    hint->m_wCount = 0;
    world.m_pHint = hint.get();
    data->m_fTimerFontWidth = 10.0f;
    data->m_fTimerFontHeight = 20.0f;
    // A made-up text number by which the no-move message can be recognised in the text queue.
    data->m_anTutoTable[MATCH3_TUTORIAL_NO_MOVE] = 77;
    math.MatrixIdentity(&data->m_matSceneCamera);
    level.reset(new CLevelMatch3(si, 0));
    // Set first, because AllocParams goes by this count.
    level->m_nParams = 1;
    ASSERT_EQ(level->AllocParams(), 0);
    Match3Param* p = static_cast<Match3Param*>(level->GetParam(0));
    for (LevelText* text : {&p->m_leaveText, &p->m_introText, &p->m_hintText, &p->m_failureText})
      text->m_nTextId = -1;
    p->m_nNextLevel = p->m_nNextParam = -1;
    Match3Tail& t = p->m_tail;
    t.m_byTileColumns = t.m_byTileRows = 4;
    t.m_byColumns = 4;
    t.m_byRows = 3;
    t.m_byKindCount = 4;
    t.m_byMoveFlags = MATCH3_MOVE_EXCHANGE;
    t.m_fIdleTicks = 100.0f;
    t.m_nPointsPerItem = 10;
    t.m_nTarget = 30;
    t.m_fEntryLife = 1.0f;
    t.m_wMoveSound = t.m_wWinSound = t.m_wMatchSound = 0xFFFF;
    // The hint count stands both in the tail and in the param. ReadDefinition would fill the
    // param's from the tail; without a file both are set here.
    t.m_wHintsGiven = 2;
    p->m_wHintsGiven = 2;
    p->m_wWinSound = 0xFFFF;
    level->m_board.SetCellSize(10.0f, 10.0f);
    ASSERT_EQ(level->OnEnterLevel(LEVEL_STATE_START), 0);
  }
  void TearDown() override {
    // The level is released while the hint and the world it was given still exist, and the world's
    // pointer is cleared before the hint is destroyed.
    if (level) level->Release();
    level.reset();
    world.m_pHint = nullptr;
    hint.reset();
    MiniGameFixture::TearDown();
  }
  // Refers to the live param, so a change takes effect in the level without being written back.
  Match3Tail& Tail() { return static_cast<Match3Param*>(level->GetParam(0))->m_tail; }
  // The board's kinds from rows of letters, settled and idle.
  void Board(const std::vector<std::string>& rows) {
    for (int r = 0; r < (int)rows.size(); ++r)
      for (int c = 0; c < (int)rows[(size_t)r].size(); ++c) {
        Match3Cell& cell = level->m_board.Cell(c, r);
        // Letter a is kind 0 and d is kind 3, the last of the four kinds.
        cell.m_nKind = (short)(rows[(size_t)r][(size_t)c] - 'a');
        cell.m_nState = eCellSettled;
        cell.m_fFallOffset = 0.0f;
      }
    level->m_board.m_nAnimation = eAnimIdle;
  }
  // The flow runs before the update, so points that land in one frame can win in the next at the
  // earliest.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      level->UpdateGameFlow();
      level->Update();
    }
  }
  std::unique_ptr<CHint> hint;
  std::unique_ptr<CLevelMatch3> level;
};

TEST_F(LevelMatch3Test, ReadsItsTailAfterTheLevelHead) {
  LevelFileSpec file = SampleLevelFile();
  // Cuts the sample down to one param without exits, so the head matches the single tail that
  // follows it.
  file.params.resize(1);
  file.exits.clear();
  file.currentParam = 0;
  file.params[0].exitSounds.clear();
  Match3TailSpec tail;
  tail.nextParam = -1;
  tail.nextLevel = 1;
  tail.winSound = 6;
  tail.hintsGiven = 3;
  ByteStream stream(LevelHeadBytes(file) + Match3TailBytes(Match3HeadSpec{2, 5, 300.0f, 40.0f}, {tail}));
  CLevelMatch3 read(si, 1);
  ASSERT_EQ(read.ReadDefinition(&stream), 0);
  EXPECT_TRUE(stream.Left().empty());
  const Match3Param* p = static_cast<Match3Param*>(read.GetParam(0));
  EXPECT_EQ(p->m_nNextLevel, 1);
  EXPECT_EQ(p->m_nNextParam, -1);
  EXPECT_EQ(p->m_wWinSound, 6);
  EXPECT_EQ(p->m_wHintsGiven, 3);
  EXPECT_EQ(p->m_tail.m_byColumns, 4);
  // The second number of the head spec above is the board's group.
  EXPECT_EQ(read.m_head.m_nBoardGroup, 5);

  // A board without item kinds could not be filled, so the reader has to refuse it.
  tail.kindCount = 0;
  ByteStream refused(LevelHeadBytes(file) + Match3TailBytes(Match3HeadSpec(), {tail}));
  CLevelMatch3 bad(si, 2);
  EXPECT_EQ(bad.ReadDefinition(&refused), kFail);
  read.Release();
  bad.Release();
}

TEST_F(LevelMatch3Test, TheWinComesWhenTheLastPointsLandAndAwardsTheHintsOnce) {
  Board({"aaab", "bcdc", "cdab"});
  // At 0.99 the fall is all but over, and the next Update lands the items. The three a in the top
  // row are then marked for removal.
  level->m_board.m_nAnimation = eAnimFalling;
  level->m_board.m_fProgress = 0.99f;
  const WORD before = hint->m_wCount;
  Frames(1);
  EXPECT_EQ(level->m_board.m_nAnimation, eAnimRemoving);
  EXPECT_FALSE(level->IsWon()) << "marking scores nothing yet";
  // The entry lives one second.
  Frames(40);
  // Three items at 10 points reach the target of 30 exactly, but the score counts them only after
  // their entry has run out.
  EXPECT_EQ(level->Score(), 30);
  EXPECT_TRUE(level->IsWon());
  EXPECT_EQ(hint->m_wCount, before + 2);
  // Later cascades and frames do not win again.
  level->m_scores.m_nScore = 0;
  Board({"aaab", "bcdc", "cdab"});
  level->m_board.m_nAnimation = eAnimFalling;
  Frames(60);
  EXPECT_EQ(hint->m_wCount, before + 2);
}

TEST_F(LevelMatch3Test, TheScoreStopsAtTheTarget) {
  // The score keeps a target of its own, so it is set in the tail and in the score object. The
  // match is worth 30 and must stop at 25.
  Tail().m_nTarget = 25;
  level->m_scores.SetTarget(25);
  Board({"aaab", "bcdc", "cdab"});
  level->m_board.m_nAnimation = eAnimFalling;
  level->m_board.m_fProgress = 0.99f;
  Frames(40);
  EXPECT_EQ(level->Score(), 25);
}

// The bar button drawn and clicked where the bar puts it.
TEST_F(LevelMatch3Test, TheRestartDealsAgainWithTheScoreKeptButNotOnceWon) {
  // The restart button is at 0.95 of the width and 0.65 of the height of the 1024 x 768 screen,
  // which is (972.8, 499.2).
  const float x = 0.95f * 1024, y = 0.65f * 768;
  for (bool won : {false, true}) {
    Board({"abac", "cadb", "dbcb"});
    level->m_scores.m_nScore = 20;
    level->m_bWon = won;
    // The bar needs a drawn frame before its button can be clicked.
    level->Render();
    Click(x, y);
    EXPECT_EQ(level->OnClick(x, y), won ? kFail : 0);
    EXPECT_EQ(level->IsWon(), won);
    // A new deal lets its items fall, so the falling state is the sign that the board was dealt
    // again; after a win the board stays idle.
    EXPECT_EQ(level->m_board.m_nAnimation, won ? eAnimIdle : eAnimFalling) << "won " << won;
    EXPECT_EQ(level->Score(), 20);
  }
}

TEST_F(LevelMatch3Test, ABoardWithoutMovesQueuesItsTextAndIsDealtAgainWithTheScoreKept) {
  // No exchange helps here. A row has four different kinds and can gain one item from another row,
  // which makes two alike at most. Column 0 is a, c, a, and the one sideways neighbour of its c is
  // a d; the other columns fail the same way.
  Board({"abcd", "cdab", "abcd"});
  level->m_scores.m_nScore = 20;
  level->m_board.m_nAnimation = eAnimFalling;
  level->m_board.m_fProgress = 0.99f;
  // The first Update lands the fall, finds no move, queues the message and just notes the re-deal.
  // The second Update carries it out.
  level->Update();
  EXPECT_EQ(level->m_board.m_nAnimation, eAnimIdle);
  EXPECT_EQ(level->PeekNextText(), 77);
  EXPECT_TRUE(level->m_bRedeal);
  level->Update();
  EXPECT_FALSE(level->m_bRedeal);
  EXPECT_EQ(level->m_board.m_nAnimation, eAnimFalling);
  EXPECT_EQ(level->Score(), 20);
}

TEST_F(LevelMatch3Test, ARedealAfterTheWinKeepsIt) {
  level->m_bWon = 1;
  level->m_bRedeal = 1;
  // The re-deal asked for by the flag renews the items and leaves the win alone, whereas
  // ResetBoard(true) starts the param afresh and clears it.
  level->Update();
  EXPECT_TRUE(level->IsWon());
  level->ResetBoard(true);
  EXPECT_FALSE(level->IsWon());
}

TEST_F(LevelMatch3Test, PendingPointsAreSavedInTheScore) {
  // The 20 points are still on their way and the score stands at 5. The record stores 5 + 20 = 25,
  // so saving in that moment loses nothing.
  level->m_scores.Add(20, Vec3{});
  level->m_scores.m_nScore = 5;
  ByteStream stream;
  ASSERT_EQ(level->SaveProgress(&stream), 0);
  ByteStream in(stream.Bytes());
  // This level reads no file either, so it gets a param of its own and a copy of the first
  // level's, which must be in place before the record is loaded.
  CLevelMatch3 loaded(si, 0);
  loaded.m_nParams = 1;
  ASSERT_EQ(loaded.AllocParams(), 0);
  *static_cast<Match3Param*>(loaded.GetParam(0)) = *static_cast<Match3Param*>(level->GetParam(0));
  ASSERT_EQ(loaded.LoadProgress(&in), 0);
  EXPECT_EQ(loaded.Score(), 25);
  // With no points left to land, a score at the target wins.
  loaded.m_scores.m_nScore = 30;
  loaded.UpdateGameFlow();
  EXPECT_TRUE(loaded.IsWon());
  loaded.Release();
}

TEST_F(LevelMatch3Test, ProgressSavesAndLoadsToTheSameBytes) {
  Board({"abac", "cadb", "dbcb"});
  level->m_board.FindMoves();
  // Cells count row by row, so 6 is column 2 of row 1.
  level->m_board.m_wSelection = 6;
  level->m_scores.m_nScore = 10;
  ByteStream first;
  ASSERT_EQ(level->SaveProgress(&first), 0);
  ByteStream in(first.Bytes());
  ASSERT_EQ(level->LoadProgress(&in), 0);
  EXPECT_TRUE(in.Left().empty());
  ByteStream second;
  ASSERT_EQ(level->SaveProgress(&second), 0);
  // Equal bytes show that saving writes again what loading took in.
  EXPECT_EQ(second.Bytes(), first.Bytes());
  // A profile's board stays when the param is entered again after the load.
  ASSERT_EQ(level->OnEnterLevel(LEVEL_STATE_START), 0);
  EXPECT_EQ(level->m_board.m_wSelection, 6);
}

TEST_F(LevelMatch3Test, AProgressRecordWithACellOrSelectionPastTheBoardIsRefused) {
  ByteStream good;
  ASSERT_EQ(level->SaveProgress(&good), 0);
  const std::string bytes = good.Bytes();
  // Finds the first cell by counting back from the end: 12 cells of 16 bytes, then 42 more bytes,
  // 234 in all.
  const size_t board = bytes.size() - (12 * 16 + 16 + 4 + 2 + 2 + 10 + 8);
  // The selection lies 8 bytes after the board part.
  std::string selection = bytes;
  const size_t at = board + 12 * 16 + 16 + 6;
  // The cells are numbered 0 to 11, so 12 is the first value past the board. The low byte comes
  // first.
  selection[at] = 12;
  selection[at + 1] = 0;
  ByteStream in(selection);
  EXPECT_EQ(level->LoadProgress(&in), kFail);
  std::string kind = bytes;
  // The kind lies 4 bytes into a cell, and 9 is outside the four kinds 0 to 3. This copy starts
  // from the good bytes again, so the kind is the sole reason for the refusal.
  kind[board + 4] = 9;
  ByteStream in2(kind);
  EXPECT_EQ(level->LoadProgress(&in2), kFail);
}

TEST_F(LevelMatch3Test, TutorialPagesAndTheViewFollowTheMoves) {
  struct {
    BYTE flags;
    bool skipped[9];  // pages 38 to 46
    bool scrollable;
  } cases[] = {
      {MATCH3_MOVE_EXCHANGE, {false, true, true, false, true, true, false, false, false}, false},
      {MATCH3_MOVE_DRAG, {false, true, true, true, false, true, false, false, false}, true},
      {MATCH3_MOVE_DRAG | MATCH3_MOVE_ONE_CELL, {false, true, true, true, true, false, false, false, false}, true},
      {MATCH3_MOVE_DRAG | MATCH3_MOVE_EXCHANGE, {false, true, true, false, false, true, false, false, false}, false},
  };
  for (const auto& c : cases) {
    Tail().m_byMoveFlags = c.flags;
    // Applies the new flags. The view follows the starting mode: with drag and exchange both
    // allowed the board starts in swap mode, which does not scroll.
    level->ResetBoard(true);
    // Page 41 goes with exchanges, 42 with free drags and 43 with drags limited to one cell, which
    // replaces 42. Pages 39 and 40 are skipped throughout.
    for (int page = 38; page <= 46; ++page)
      EXPECT_EQ(level->IsTutorialPageSkipped(page), c.skipped[page - 38]) << (int)c.flags << " page " << page;
    EXPECT_EQ(level->IsViewScrollable(), c.scrollable) << (int)c.flags;
  }
  EXPECT_EQ(level->GetTutorialIndex(), 7);
  EXPECT_EQ(level->GetFirstTutorialPage(), 38);
  EXPECT_EQ(level->GetLastTutorialPage(), 46);
}

TEST_F(LevelMatch3Test, TutorialPagesTakeTheirTableEntryAndArguments) {
  // Entries 40 to 48 name strings 0 to 8.
  SetStrings(strings, {u"Win %d of %d", u"Score %d", u"Entry 42", u"Entry 43", u"Entry 44", u"Entry 45", u"Entry 46",
                       u"Solve in %d", u"Skip in %d"});
  // An entry lies 2 above its page, so page 38 reads entry 40, which names string 0.
  for (int entry = 40; entry < 49; ++entry) data->m_anTutoTable[entry] = entry - 40;
  CPopupText popup(si);
  ASSERT_EQ(popup.Load(1.0f, 1.0f), 0);
  world.m_pPopupTextTuto = &popup;
  const struct {
    int page;
    std::u16string text;
  } pages[] = {{38, u"Win 2 of 10"}, {39, u"Score 100"},  {41, u"Entry 43"},
               {44, u"Entry 46"},     {45, u"Solve in 1"}, {46, u"Skip in 3"}};
  // Fills the number in the text of page 39. The 2 and the 10 on page 38 are the param's hints and
  // the hint maximum from SetUp.
  Tail().m_nTutorialValue = 100;
  for (const auto& p : pages) {
    data->m_nTutoStep = (DWORD)p.page;
    level->ShowTutorialPage();
    EXPECT_EQ(std::u16string(popup.m_szSource), p.text) << "page " << p.page;
  }
  // The popup is a local of this test, so the world must let go of it before it is gone.
  world.m_pPopupTextTuto = nullptr;
  popup.Unload();
}

TEST_F(LevelMatch3Test, BothMovesOfferDragModeAndStartInSwapMode) {
  Tail().m_byMoveFlags = MATCH3_MOVE_DRAG | MATCH3_MOVE_EXCHANGE;
  level->ResetBoard(true);
  // Ids 6 to 9 are drag active, drag offered, swap active and swap offered.
  EXPECT_EQ(std::vector<int>(level->m_abBar + 6, level->m_abBar + 10), (std::vector<int>{0, 1, 1, 0}));
  Tail().m_byMoveFlags = MATCH3_MOVE_DRAG;
  level->ResetBoard(true);
  EXPECT_EQ(level->m_abBar[eBarDragActive], 1);
  // With drags as the sole move there is nothing to switch to, so the mode is active but not
  // offered.
  EXPECT_EQ(level->m_abBar[eBarDragOffer], 0);
}

TEST_F(LevelMatch3Test, ADeadHintStarIsNeverTouchedAgain) {
  // The handle of a star the particle system no longer lists finds nothing.
  level->m_dwHintEffect = 12345;
  Tail().m_byMoveFlags = MATCH3_MOVE_DRAG;
  level->ResetBoard(true);
  EXPECT_EQ(level->m_dwHintEffect, 0u);
  level->m_dwHintEffect = 54321;
  // Now the second way is tried, a pointer drag. The new deal is still falling, so the board is
  // set idle for the press to count.
  level->m_board.m_nAnimation = eAnimIdle;
  level->OnPointerDown(5, 5);
  // Moves 10 down, the height of one cell.
  level->OnPointerMove(5, 15, nullptr);
  EXPECT_EQ(level->m_dwHintEffect, 0u);
}

// The result therefore tells a caller nothing about whether a drag has begun.
TEST_F(LevelMatch3Test, PointerOperationsAlwaysAnswerNotHandled) {
  EXPECT_EQ(level->OnPointerDown(5, 5), kFail);
  EXPECT_EQ(level->OnPointerMove(5, 6, nullptr), kFail);
  EXPECT_EQ(level->OnPointerUp(5, 6), kFail);
}

}  // namespace

namespace {

// A board larger than the tile grid shows the tiles there are, each once.
TEST_F(LevelMatch3Test, TheObjectiveDrawsOnlyTheTilesTheTextureHas) {
  // Four tiles for a board of twelve cells. The counts are set before BuildItemsObject, which
  // makes the tile groups from them.
  Tail().m_byTileColumns = 2;
  Tail().m_byTileRows = 2;
  Tail().m_szTexture[0] = 0;
  level->m_pItemsObject = renderer->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  ASSERT_NE(level->m_pItemsObject, nullptr);
  ASSERT_EQ(level->BuildItemsObject(Vec2{0, 0}, Vec2{1, 1}), 0);
  ASSERT_EQ(level->LoadItemsTexture(), 0) << "no texture named: none loaded";
  level->RenderObjective();
  const auto& renders = static_cast<RecordingObject*>(level->m_pItemsObject)->groupRenders;
  std::vector<int> groups;
  for (const auto& render : renders) groups.push_back(render.group);
  EXPECT_EQ(groups, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace

namespace {

// Solve, skip and an exchange by clicks where the bar and the board put them.
TEST_F(LevelMatch3Test, TheSolveAndSkipButtonsAndAnExchangeByClicks) {
  // The kinds count three a, four b, three c and two d, and no three alike lie in a line, so
  // nothing is removed before a button is pressed.
  Board({"abac", "cadb", "dbcb"});
  level->m_abBar[eBarSolveReady] = 1;
  level->m_abBar[eBarSolveCharging] = 0;
  level->Render();
  // The solve button is at 0.77 of the screen's height, 591.36, and the skip button further down
  // at 0.89, 683.52.
  Click(972.8f, 591.36f);
  EXPECT_EQ(level->OnClick(972.8f, 591.36f), 0);
  // Four b, more than any other kind.
  EXPECT_EQ(level->m_board.m_nAnimation, eAnimRemoving);
  // The corner is an a and stays; its right neighbour is a b and is marked.
  EXPECT_EQ(level->m_board.Cell(0, 0).m_nState, eCellSettled);
  EXPECT_EQ(level->m_board.Cell(1, 0).m_nState, eCellMarked);
  ASSERT_TRUE(level->m_scores.HasEntries());
  // Four items at 10 points each, in one entry.
  EXPECT_EQ(static_cast<Match3Score*>(level->m_scores.m_listEntries.m_pFirst->pValue)->m_nPoints, 40);
  // Unlike a click on a board cell, using solve costs its charge: the button turns to charging and
  // the time starts from full.
  EXPECT_EQ(level->m_abBar[eBarSolveReady], 0);
  EXPECT_EQ(level->m_abBar[eBarSolveCharging], 1);
  EXPECT_EQ(data->m_fSolveChargeLeft, data->m_fSolveChargeTicks);

  // Solve has marked the old items, so the letters are laid again for the skip.
  Board({"abac", "cadb", "dbcb"});
  level->m_abBar[eBarSkipReady] = 1;
  level->m_abBar[eBarSkipCharging] = 0;
  level->Render();
  Click(972.8f, 683.52f);
  EXPECT_EQ(level->OnClick(972.8f, 683.52f), 0);
  EXPECT_TRUE(level->IsWon());

  // The b at (1, 0) and the a below it make a row of a.
  Board({"abac", "cadb", "dbcb"});
  menu->HideButtonBar();
  // Selects the cell (1, 0) and then (1, 1) below it. With their kinds exchanged the top row reads
  // a, a, a, c.
  for (float y : {5.0f, 15.0f}) {
    Click(15.0f, y);
    EXPECT_EQ(level->OnClick(15.0f, y), 0);
  }
  EXPECT_EQ(level->m_board.m_nAnimation, eAnimExchange);
  // The kinds are exchanged as soon as the second click is taken, while the animation is still to
  // run.
  EXPECT_EQ(level->m_board.Cell(1, 0).m_nKind, 0);
  // A click exactly on a border selects nothing.
  level->m_board.m_nAnimation = eAnimIdle;
  // x = 10 is the line between columns 0 and 1 and belongs to neither.
  Click(10.0f, 5.0f);
  EXPECT_EQ(level->OnClick(10.0f, 5.0f), kFail);
  EXPECT_EQ(level->m_board.m_wSelection, MATCH3_NO_SELECTION);
}

TEST_F(LevelMatch3Test, TutorialPagesShowTheirBarPictureAlone) {
  // Indexed by page - 41. Both drag pages, 42 and 43, show picture 17.
  const int pictures[] = {18, 17, 17, 14, 15, 16};
  for (int page = 41; page <= 46; ++page) {
    data->m_nTutoStep = (DWORD)page;
    level->RenderTutorialPage();
    EXPECT_EQ(BarShown(), (std::vector<int>{pictures[page - 41]})) << "page " << page;
  }
}

}  // namespace
