// The jigsaw level in the recording world: its level file, the start of a param, the bar, the
// board clicks and drags through the screen, the solve with its objective view, hints and
// hand-back, the progress in a profile, the tutorial pages and the drawing order.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ByteStream.h"
#include "CaseNames.h"
#include "JigsawFixture.h"
#include "MiniGames.h"
#include "FixedMetricFont.h"
#include "PopupText.h"
#include "RecordingObjects.h"
#include "StringsTable.h"

namespace {

// Plays CLevelJigsaw as the world would, through its clicks, frames and flow calls. Open reads a
// level file and adds the model, Enter builds the board and starts the param, and Lay then
// replaces the scrambled pieces by a known order. Moves change the pieces at once, but Update has
// to run their animation to its end before a solve counts or another click is taken. kFail is also
// the answer to clicks that did something, such as a selection or a bar button, so tests check the
// state as well as the result.
const HRESULT kFail = (HRESULT)0x80000001;

// In the flags, 0x10 allows exchanges, 0x20 turns, 0x40 flips and 0x08 drags of whole lines; 0x03
// allows horizontal slides. The default hole, 0xFFFF, is no piece number on these small boards, so
// no place is empty.
JigsawTailSpec Tail(uint8_t columns, uint8_t rows, uint16_t flags, uint16_t hole = 0xFFFF) {
  JigsawTailSpec t;
  t.columns = columns;
  t.rows = rows;
  t.flags = flags;
  t.hole = hole;
  t.scrambleMoves = 6;
  t.back = "jigsaw_back.png";
  t.moveSound = 0xFFFF;
  t.winSound = 0xFFFF;
  t.hints = 2;
  return t;
}

using LevelJigsawTest = JigsawFixture;

TEST_F(LevelJigsawTest, ReadsTheGroupsAndEveryParamsTail) {
  // A 4 x 3 board numbers its pieces 0 to 11, so the hole is the last piece.
  JigsawTailSpec first = Tail(4, 3, 0x67, 11);
  first.nextParam = 1;
  first.winSound = 5;
  JigsawTailSpec second = Tail(2, 2, 0x10);
  second.nextLevel = 3;
  ASSERT_TRUE(Open({first, second}));
  EXPECT_EQ(jigsaw->m_nType, (DWORD)eTypeLevelJigsaw);
  EXPECT_EQ(jigsaw->m_groups.m_nPictureGroup, 2);
  EXPECT_EQ(jigsaw->m_groups.m_nBoardGroup, 1);
  const JigsawParam* p = static_cast<const JigsawParam*>(jigsaw->GetParam(0));
  EXPECT_EQ(p->m_tail.m_bColumns, 4);
  EXPECT_EQ(p->m_tail.m_wHolePiece, 11);
  EXPECT_EQ(p->m_nNextParam, 1);
  EXPECT_EQ(p->m_nNextLevel, -1);
  EXPECT_EQ(p->m_wWinSound, 5);
  EXPECT_EQ(p->m_wHintsGiven, 2);
  EXPECT_STREQ(p->m_tail.m_szBack, "jigsaw_back.png");
  const JigsawParam* q = static_cast<const JigsawParam*>(jigsaw->GetParam(1));
  EXPECT_EQ(q->m_nNextLevel, 3);
  EXPECT_EQ(q->m_tail.m_wMoveFlags, 0x10);
  // The board is the current param's.
  EXPECT_EQ(jigsaw->m_board.m_nColumns, 4);
  EXPECT_EQ(jigsaw->m_board.m_nRows, 3);
}

TEST_F(LevelJigsawTest, ACutFileOrAnEmptyBoardIsRefused) {
  const std::string whole = File({Tail(3, 3, 0x10), Tail(2, 2, 0x10)});
  // The length of the head for two params, like the whole file's, so that the cuts below fall
  // inside the jigsaw's own part.
  const size_t head = LevelHeadBytes(JigsawSampleLevel(2)).size();
  // The cuts fall between the two group numbers, inside the first param's tail and on the very
  // last byte of the second tail.
  for (size_t keep : {head + 4, head + 8 + 200, whole.size() - 1}) {
    TestJigsaw level(si, 0);
    ASSERT_EQ(level.Create(), 0);
    ByteStream stream(whole.substr(0, keep));
    EXPECT_EQ(level.ReadDefinition(&stream), kFail) << keep << " bytes";
    // A level whose file was refused is released like any other, as Create has succeeded.
    level.Release();
  }
  EXPECT_FALSE(Open({Tail(0, 3, 0x10)}));
}

TEST_F(LevelJigsawTest, EnteringScramblesTheBoardAndSetsTheBar) {
  ASSERT_TRUE(Open({Tail(3, 3, 0x30)}));
  // Charges and level state start out wrong on purpose, so the values checked below can come from
  // entering alone.
  data->m_fSolveChargeLeft = data->m_fSkipChargeLeft = 0.0f;
  jigsaw->m_nLevelState = LEVEL_STATE_EXITS;
  Enter();
  EXPECT_FALSE(jigsaw->m_board.IsSolved());
  EXPECT_EQ(jigsaw->m_board.m_bSolved, 0);
  EXPECT_EQ(jigsaw->m_nLevelState, LEVEL_STATE_START);
  // Restart; solve and skip charging; exchange active, turn offered.
  EXPECT_EQ(BarFlags(), (std::vector<int>{1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(data->m_fSolveChargeLeft, data->m_fSolveChargeTicks);
  EXPECT_EQ(data->m_fSkipChargeLeft, data->m_fSkipChargeTicks);
  EXPECT_FALSE(jigsaw->IsViewScrollable());
  // The cells from the board box at the fit zoom of 1.
  EXPECT_FLOAT_EQ(jigsaw->m_board.m_fCellWidth, 400.0f / 3);
  EXPECT_FLOAT_EQ(jigsaw->m_board.m_fCellHeight, 100.0f);
  EXPECT_EQ(jigsaw->m_fBoardX, 100.0f);
  EXPECT_EQ(jigsaw->m_fBoardY, 80.0f);
}

TEST_F(LevelJigsawTest, AnExchangeThatSolvesShowsThePictureGivesHintsAndHandsBackAfterTheView) {
  JigsawTailSpec tail = Tail(2, 2, 0x10);
  tail.nextParam = 1;
  ASSERT_TRUE(Open({tail, Tail(2, 2, 0x10)}));
  Enter();
  // Pieces 1 and 3 lie in each other's places, so one exchange solves the board. Places count row
  // by row: column 1 of row 1 is 1 * 2 + 1 = 3.
  Lay({0, 3, 2, 1});
  const WORD hints = hint->m_wCount;
  // The first click of an exchange just selects, which is not a move and so answers kFail.
  EXPECT_EQ(ClickPlace(1, 0), kFail);
  EXPECT_EQ(jigsaw->m_board.m_wSelection, 1);
  EXPECT_EQ(ClickPlace(1, 1), 0);
  // The pieces have changed places already, though the animation has not started to run.
  EXPECT_EQ(Pieces(), (std::vector<int>{0, 1, 2, 3}));
  // Clicks wait while the pieces move.
  EXPECT_EQ(ClickPlace(0, 0), kFail);
  EXPECT_EQ(jigsaw->m_board.m_wSelection, JIGSAW_NO_SELECTION);
  // The move takes seven frames. After six the board must not count as solved yet, and the seventh
  // sets the solved byte, asks for the objective view and gives the hints.
  for (int frame = 0; frame < 6; ++frame) jigsaw->Update();
  EXPECT_EQ(jigsaw->m_board.m_bSolved, 0);
  jigsaw->Update();
  EXPECT_EQ(jigsaw->m_board.m_bSolved, 1);
  EXPECT_EQ(world.m_nNextState, eStateObjective);
  // The 2 comes from the param's tail and fits under the fixture's maximum of 9.
  EXPECT_EQ(hint->m_wCount, hints + 2);
  // Nothing is handed back while the finished picture is on its way or on screen.
  jigsaw->UpdateGameFlow();
  // Two moments are tried: the objective state still waiting as the next state, and then the
  // objective state itself. The flow must stay empty in both, or the player would lose the view of
  // the finished picture.
  world.m_nState = eStateObjective;
  world.m_nNextState = -1;
  jigsaw->UpdateGameFlow();
  EXPECT_TRUE(world.flow.empty());
  world.m_nState = eStatePlay;
  jigsaw->UpdateGameFlow();
  // Back in play, the solved level goes on to the param its tail names.
  EXPECT_EQ(world.flow, (std::vector<std::string>{"GoToParam 1"}));
}

TEST_F(LevelJigsawTest, SkipPutsEveryPieceHomeWithoutHints) {
  ASSERT_TRUE(Open({Tail(3, 3, 0x10)}));
  Enter();
  // The ready and charging pictures of a button share one position, so the charging one is
  // switched off when the ready one is put on.
  jigsaw->m_abBar[eBarSkipReady] = 1;
  jigsaw->m_abBar[eBarSkipCharging] = 0;
  const WORD hints = hint->m_wCount;
  EXPECT_EQ(ClickBar(eBarSkipReady), kFail);
  EXPECT_EQ(Pieces(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  // A skip needs no frames: the solved byte is set within the click.
  EXPECT_EQ(jigsaw->m_board.m_bSolved, 1);
  EXPECT_EQ(world.m_nNextState, eStateObjective);
  // The tail offers 2 hints, but a skipped puzzle must not earn them.
  EXPECT_EQ(hint->m_wCount, hints);
}

TEST_F(LevelJigsawTest, TheSolveButtonOnlyShowsThePicture) {
  ASSERT_TRUE(Open({Tail(3, 3, 0x10)}));
  Enter();
  jigsaw->m_abBar[eBarSolveReady] = 1;
  jigsaw->m_abBar[eBarSolveCharging] = 0;
  const std::vector<int> scrambled = Pieces();
  EXPECT_EQ(ClickBar(eBarSolveReady), kFail);
  EXPECT_EQ(world.m_nNextState, eStateObjective);
  // Solve is no move here: the scrambled order stays and the board remains unsolved.
  EXPECT_EQ(Pieces(), scrambled);
  EXPECT_EQ(jigsaw->m_board.m_bSolved, 0);
  // Looking at the picture does not use the button up, so it stays ready after the click.
  EXPECT_EQ(jigsaw->m_abBar[eBarSolveReady], 1);
  EXPECT_EQ(data->m_fSolveChargeLeft, data->m_fSolveChargeTicks);
}

TEST_F(LevelJigsawTest, RestartScramblesAgainAndKeepsTheCharges) {
  ASSERT_TRUE(Open({Tail(3, 3, 0x10)}));
  Enter();
  // Differs from the full charge that Enter sets, so a restart that began the charge again would
  // show.
  data->m_fSkipChargeLeft = 100.0f;
  jigsaw->m_board.Skip();
  // Takes away the events that Skip left on the board, so the level does not meet them along with
  // the restart click.
  jigsaw->m_board.TakeEvents();
  EXPECT_EQ(ClickBar(eBarRestart), kFail);
  EXPECT_FALSE(jigsaw->m_board.IsSolved());
  EXPECT_EQ(jigsaw->m_board.m_bSolved, 0);
  EXPECT_EQ(data->m_fSkipChargeLeft, 100.0f);
}

TEST_F(LevelJigsawTest, ModeButtonsChangeWhatAClickDoesAndWhetherTheViewScrolls) {
  // Slides, turns and flips are allowed, exchanges are not, and piece 3 is the hole.
  ASSERT_TRUE(Open({Tail(2, 2, 0x63, 3)}));
  Enter();
  EXPECT_EQ(jigsaw->m_board.m_nMode, eJigsawModeSlide);
  // The view scrolls in slide mode and stops doing so once turn mode is chosen below.
  EXPECT_TRUE(jigsaw->IsViewScrollable());
  EXPECT_EQ(ClickBar(11), kFail);
  // Turn is now active (10), while slide (7) and flip (13) are offered. Ids 8 and 9 stay off
  // because the param has no exchange.
  EXPECT_EQ(BarFlags(), (std::vector<int>{1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_FALSE(jigsaw->IsViewScrollable());
  Lay({0, 1, 2, 3});
  EXPECT_EQ(ClickPlace(0, 0), 0);
  EXPECT_EQ(jigsaw->m_board.m_aPieces[0].m_bTurns, 1);
  // Lets the turn finish, since clicks are refused while a piece moves.
  for (int frame = 0; frame < 7; ++frame) jigsaw->Update();
  EXPECT_EQ(ClickBar(13), kFail);
  EXPECT_EQ(ClickPlace(1, 0), 0);
  EXPECT_EQ(jigsaw->m_board.m_aPieces[1].m_bFlipped, 1);
  // The hole's place takes no click in any mode.
  EXPECT_EQ(ClickPlace(1, 1), kFail);
}

TEST_F(LevelJigsawTest, ASlideDragOnTheScreenMovesTheMarkedPieces) {
  // One row of three with piece 0 as the hole; the cells are 400 / 3 = 133.3 wide.
  ASSERT_TRUE(Open({Tail(3, 1, 0x03, 0)}));
  Enter();
  Lay({0, 1, 2});
  const Vec3 none = {0, 0, 0};
  EXPECT_EQ(jigsaw->OnPointerDown(X(2), Y(0)), kFail);
  // A drag of 80 is 0.6 of a cell, enough to complete the step on release. The press was on place
  // 2 and the hole is at place 0, so pieces 1 and 2 both move one place left and the hole ends up
  // on the right.
  EXPECT_EQ(jigsaw->OnPointerMove(X(2) - 80.0f, Y(0), &none), kFail);
  // The pointer calls answer kFail even when the drag moves pieces.
  EXPECT_EQ(jigsaw->OnPointerUp(X(2) - 80.0f, Y(0)), kFail);
  EXPECT_EQ(Pieces(), (std::vector<int>{1, 2, 0}));
  // No drag in the exits state.
  jigsaw->m_nLevelState = LEVEL_STATE_EXITS;
  // The same distance to the right would bring the pieces back to 0, 1, 2, so an unchanged order
  // shows that the drag was ignored.
  jigsaw->OnPointerDown(X(0), Y(0));
  jigsaw->OnPointerMove(X(0) + 80.0f, Y(0), &none);
  jigsaw->OnPointerUp(X(0) + 80.0f, Y(0));
  EXPECT_EQ(Pieces(), (std::vector<int>{1, 2, 0}));
}

TEST_F(LevelJigsawTest, ProgressComesBackFromTheProfile) {
  ASSERT_TRUE(Open({Tail(3, 2, 0x70)}));
  Enter();
  ASSERT_EQ(ClickBar(13), kFail);
  // Turns, selection and charge get values that a freshly read level would not have.
  jigsaw->m_board.m_aPieces[4].m_bTurns = 3;
  jigsaw->m_board.m_wSelection = 5;
  data->m_fSolveChargeLeft = 12.5f;
  ByteStream saved;
  ASSERT_EQ(jigsaw->SaveProgress(&saved), 0);
  const std::vector<int> pieces = Pieces();
  const std::vector<int> bar = BarFlags();

  TestJigsaw other(si, 0);
  ASSERT_EQ(other.Create(), 0);
  ByteStream file(File({Tail(3, 2, 0x70)}));
  ASSERT_EQ(other.ReadDefinition(&file), 0);
  // Both levels share this charge through the game data; clearing it makes sure that the 12.5
  // below comes out of the record.
  data->m_fSolveChargeLeft = 0.0f;
  // Loads into a level that has read its file but was never entered.
  ASSERT_EQ(other.LoadProgress(&saved), 0);
  EXPECT_EQ(saved.Left(), "");
  std::vector<int> loaded;
  for (const JigsawPiece& p : other.m_board.m_aPieces) loaded.push_back(p.m_wPiece);
  EXPECT_EQ(loaded, pieces);
  EXPECT_EQ(other.m_board.m_aPieces[4].m_bTurns, 3);
  EXPECT_EQ(other.m_board.m_wSelection, 5);
  EXPECT_EQ(other.m_board.m_nMode, eJigsawModeFlip);
  EXPECT_EQ(std::vector<int>(other.m_abBar, other.m_abBar + 14), bar);
  EXPECT_EQ(data->m_fSolveChargeLeft, 12.5f);
  // The fixture's TearDown releases just its own level, so this one is released here.
  other.Release();
}

TEST_F(LevelJigsawTest, AProfileWhosePiecesAreNotEachPieceOnceIsRefused) {
  ASSERT_TRUE(Open({Tail(2, 2, 0x10)}));
  Enter();
  ByteStream saved;
  ASSERT_EQ(jigsaw->SaveProgress(&saved), 0);
  std::string bytes = saved.Bytes();
  // The board's record follows the level's: the pieces start 6 x 4 + 25 bytes before the end.
  const size_t pieces = bytes.size() - (6 * 4 + 25);
  // A piece takes 6 bytes and its number is the first two. Copying piece number 1 of the list over
  // number 0 leaves one piece twice and another missing, while all the numbers stay in range, so a
  // range check alone would not notice.
  bytes[pieces] = bytes[pieces + 6];
  bytes[pieces + 1] = bytes[pieces + 7];
  ByteStream bad(bytes);
  EXPECT_EQ(jigsaw->LoadProgress(&bad), kFail);
}

struct SkippedCase {
  std::string name;
  uint16_t flags;
  std::vector<int> skipped;  // of pages 14 to 23
};

// WithParamInterface adds GetParam to a fixture that is already a test class; TestWithParam would
// bring in testing::Test a second time.
class JigsawTutorialPages : public JigsawFixture, public testing::WithParamInterface<SkippedCase> {};

// Page 16 belongs to exchanges, 17 to slides, 18 to line drags, 19 to turns and 20 to flips. Line
// drags take the place of the slide page although the slide flag is set too. Page 15 is skipped in
// all four cases, and 14 and 21 to 23 in none.
INSTANTIATE_TEST_SUITE_P(ByFlags, JigsawTutorialPages,
                         testing::Values(SkippedCase{"exchange", 0x10, {15, 17, 18, 19, 20}},
                                         SkippedCase{"slides", 0x07, {15, 16, 18, 19, 20}},
                                         SkippedCase{"line drags", 0x0F, {15, 16, 17, 19, 20}},
                                         SkippedCase{"turn and flip", 0x60, {15, 16, 17, 18}}),
                         NameOfCase());

// The board is never entered: the answers are there as soon as the level file is read.
TEST_P(JigsawTutorialPages, SkipsThePagesOfMovesTheParamDoesNotAllow) {
  ASSERT_TRUE(Open({Tail(2, 2, GetParam().flags)}));
  EXPECT_EQ(jigsaw->GetTutorialIndex(), 4);
  EXPECT_EQ(jigsaw->GetFirstTutorialPage(), 14);
  EXPECT_EQ(jigsaw->GetLastTutorialPage(), 23);
  std::vector<int> skipped;
  for (int page = 14; page <= 23; ++page)
    if (jigsaw->IsTutorialPageSkipped(page)) skipped.push_back(page);
  EXPECT_EQ(skipped, GetParam().skipped);
}

struct TutorialTextCase {
  std::string name;
  int page;
  uint16_t hints;
  std::u16string source;   // the popup's text
  std::u16string printed;  // what the page prints itself, empty for none
};

class JigsawTutorialTexts : public JigsawFixture, public testing::WithParamInterface<TutorialTextCase> {};

// The bar character in a table string becomes a line break. The page prints both lines when there
// are hints to win, and stops at the break when there are none. The 9 is the fixture's hint
// maximum, and the %d on page 19 stays as it is because that page has no argument.
INSTANTIATE_TEST_SUITE_P(
    Pages, JigsawTutorialTexts,
    testing::Values(TutorialTextCase{"hints and their most", 14, 2, u"Win 2 of 9\nhints", u"Win 2 of 9\nhints"},
                    TutorialTextCase{"no hints cut at the break", 14, 0, u"Win 0 of 9\nhints", u"Win 0 of 9"},
                    TutorialTextCase{"a plain page", 19, 2, u"Page 19 %d", u""},
                    TutorialTextCase{"solve minutes", 22, 2, u"Solve in 1", u""},
                    TutorialTextCase{"skip minutes", 23, 2, u"Skip in 3", u""}),
    NameOfCase());

TEST_P(JigsawTutorialTexts, TakeTheirTableEntryAndArguments) {
  const TutorialTextCase& c = GetParam();
  JigsawTailSpec tail = Tail(2, 2, 0x10);
  tail.hints = c.hints;
  ASSERT_TRUE(Open({tail}));
  // Entries 18 to 27 name strings 0 to 9.
  SetStrings(strings, {u"Win %d of %d|hints", u"Page 15", u"Page 16", u"Page 17", u"Page 18", u"Page 19 %d",
                       u"Page 20", u"Page 21", u"Solve in %d", u"Skip in %d"});
  // Page 14 reads entry 18 and page 23 entry 27, so an entry lies 4 above its page. The entries
  // are filled with string numbers 0 to 9.
  for (int entry = 18; entry < 28; ++entry) data->m_anTutoTable[entry] = entry - 18;
  CPopupText popup(si);
  ASSERT_EQ(popup.Load(1.0f, 1.0f), 0);
  world.m_pPopupTextTuto = &popup;
  CKestrinFont* uniform = world.m_pFont;
  // Takes the place of the world's font to record what is printed. Both it and the popup are
  // locals, so the world must be given its old pointers back before the test ends.
  FixedMetricFont font(si, 10.0f, 20.0f);
  world.m_pFont = &font;
  data->m_nTutoStep = (DWORD)c.page;
  jigsaw->ShowTutorialPage();
  EXPECT_EQ(std::u16string(popup.m_szSource), c.source);
  jigsaw->RenderTutorialPage();
  std::vector<std::u16string> printed;
  for (const auto& p : font.printed) printed.push_back(p.text);
  // A page without text of its own may still lead to other printing, so the check just rules out
  // the popup's text coming first.
  if (c.printed.empty())
    EXPECT_TRUE(printed.empty() || printed[0] != c.source);
  else
    EXPECT_EQ(printed, std::vector<std::u16string>{c.printed});
  world.m_pFont = uniform;
  world.m_pPopupTextTuto = nullptr;
  popup.Unload();
}

TEST_F(LevelJigsawTest, ButtonPagesShowTheirBarPictureAlone) {
  ASSERT_TRUE(Open({Tail(2, 2, 0x10)}));
  Enter();
  // Indexed by page - 16. Slides and line drags, pages 17 and 18, share picture 17.
  const int pictures[] = {18, 17, 17, 19, 20, 14, 15, 16};
  for (int page = 16; page <= 23; ++page) {
    data->m_nTutoStep = (DWORD)page;
    jigsaw->RenderTutorialPage();
    // The pages are drawn one after another without hiding the bar, so a list of one picture also
    // shows that the previous page's was taken away.
    EXPECT_EQ(BarShown(), std::vector<int>{pictures[page - 16]}) << "page " << page;
  }
}

TEST_F(LevelJigsawTest, DrawsUnderTheBoardThePiecesTheSurroundThenTheRest) {
  ASSERT_TRUE(Open({Tail(2, 1, 0x13, 1)}));
  Enter();
  // The tags can be set now that Enter has built the pieces and the surround. They name the
  // objects in the renderer's log.
  static_cast<RecordingObject*>(jigsaw->m_p3DObject)->tag = "model";
  static_cast<RecordingObject*>(jigsaw->m_pPiecesObject)->tag = "pieces";
  static_cast<RecordingObject*>(jigsaw->m_pSurroundObject)->tag = "surround";
  Lay({0, 1});
  // Drops the calls made while entering, so the order checked below is that of one Render.
  renderer->drawCalls.clear();
  jigsaw->Render();
  std::vector<std::string> calls;
  for (const std::string& call : renderer->drawCalls)
    if (call.find("model") != std::string::npos || call.find("pieces") != std::string::npos ||
        call.find("surround") != std::string::npos)
      calls.push_back(call);
  // The hole (piece 1) is not drawn; the board group only when the param asks.
  EXPECT_EQ(calls, (std::vector<std::string>{"RenderGroup model 0", "RenderGroup pieces 0", "Render surround"}));
  // The piece stands at its place's centre.
  const Matrix& m = static_cast<RecordingObject*>(jigsaw->m_pPiecesObject)->lastRenderMatrix;
  // Place 0 is 200 wide and 300 high: 100 + 100 = 200 across and 80 + 150 = 230 down.
  EXPECT_FLOAT_EQ(m.m[12], 200.0f);
  EXPECT_FLOAT_EQ(m.m[13], 230.0f);
}

TEST_F(LevelJigsawTest, IsMadeByItsCodeAndTheDevelopersSolveSetsTheSolvedByteWithoutTheView) {
  ASSERT_TRUE(Open({Tail(3, 3, 0x20)}));
  Enter();
  const WORD hints = hint->m_wCount;
  RegisterMiniGames();
  CLevel* made = NewRegisteredLevel(eTypeLevelJigsaw, si, 3);
  EXPECT_NE(dynamic_cast<CLevelJigsaw*>(made), nullptr);
  // The caller owns a level made from its code. This one was never created or read, so deleting it
  // is enough.
  delete made;
  // The world's developer solve knows only the level and its code.
  EXPECT_TRUE(SolveRegisteredLevel(jigsaw.get()));
  EXPECT_EQ(jigsaw->m_board.m_bSolved, 1);
  // The pieces are put home as well, not just the byte set.
  EXPECT_TRUE(jigsaw->m_board.IsSolved());
  jigsaw->Update();
  // The next state is still the -1 from the fixture: the Update after this solve asks for no
  // objective view and gives no hints.
  EXPECT_EQ(world.m_nNextState, -1);
  EXPECT_EQ(hint->m_wCount, hints);
}

}  // namespace
