// The board's rules over small fixed boards: run tests, turned lines, drags, exchanges,
// removal, gravity, the moves left, the solve and the animation states.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ByteStream.h"
#include "CaseNames.h"
#include "Match3BoardFixture.h"
#include "Match3FileWriter.h"

namespace {

using Grid = std::vector<std::string>;

// ---- Run tests ----

enum Axis { kRow, kColumn, kEither };

// One question to a run test: would an item of this kind at the given cell complete three in a
// line? The cell itself holds an x in the rows, so a true answer can't come from what already lies
// there. Capital letters are falling items.
struct RunCase {
  std::string name;
  Grid rows;
  int column, row;
  char kind;
  // Cell indices, counted row by row from the top left, that end the search on their side as
  // another kind would.
  std::vector<int> excluded;
  Axis axis;
  bool expected;
};

class RunTest : public Match3BoardFixture, public testing::WithParamInterface<RunCase> {};

// The cell asked about counts as the first of the three, so two more are needed from both sides
// together. In "axab" one a on each side is enough. In "aAxa" the falling A is stepped over, the a
// behind it counts one and the a on the right makes two.
INSTANTIATE_TEST_SUITE_P(
    Cells, RunTest,
    testing::Values(RunCase{"two to the right", {"xaab"}, 0, 0, 'a', {}, kRow, true},
                    RunCase{"one to the left then another kind", {"bax"}, 2, 0, 'a', {}, kRow, false},
                    RunCase{"two to the left", {"aaxb"}, 2, 0, 'a', {}, kRow, true},
                    RunCase{"one on each side", {"axab"}, 1, 0, 'a', {}, kRow, true},
                    RunCase{"one item at the board edge", {"xa"}, 0, 0, 'a', {}, kRow, false},
                    RunCase{"another settled kind stops a side", {"xbaa"}, 0, 0, 'a', {}, kRow, false},
                    RunCase{"a falling item neither counts", {"xAa"}, 0, 0, 'a', {}, kRow, false},
                    RunCase{"nor stops a side", {"aAxa"}, 2, 0, 'a', {}, kRow, true},
                    RunCase{"an excluded cell stops a side", {"xaa"}, 0, 0, 'a', {1}, kRow, false},
                    RunCase{"an excluded cell on the other side", {"aaxa"}, 2, 0, 'a', {3}, kRow, true},
                    RunCase{"the row test does not look down", {"x", "a", "a"}, 0, 0, 'a', {}, kRow, false},
                    RunCase{"down the column", {"x", "a", "a"}, 0, 0, 'a', {}, kColumn, true},
                    RunCase{"up the column", {"a", "a", "x"}, 0, 2, 'a', {}, kColumn, true},
                    RunCase{"either line", {"xb", "ac", "ad"}, 0, 0, 'a', {}, kEither, true},
                    RunCase{"neither line", {"xa", "ac", "bd"}, 0, 0, 'a', {}, kEither, false}),
    NameOfCase());

TEST_P(RunTest, CountsTheTwoNearestPositionsOnEachSide) {
  const RunCase& c = GetParam();
  Build(c.rows);
  // Kinds are numbered from 0 in letter order, so 'a' is kind 0 and 'c' is kind 2.
  const int kind = c.kind - 'a';
  // Without excluded cells the board gets a null pointer and a count of 0, so that form of the
  // call is covered too.
  const int* excluded = c.excluded.empty() ? nullptr : c.excluded.data();
  const int n = (int)c.excluded.size();
  bool runs = c.axis == kRow      ? board.IsRowRun(c.column, c.row, kind, excluded, n)
              : c.axis == kColumn ? board.IsColumnRun(c.column, c.row, kind, excluded, n)
                                  : board.MakesRun(c.column, c.row, kind, excluded, n);
  EXPECT_EQ(runs, c.expected);
}

// ---- Turned lines ----

struct TurnCase {
  std::string name;
  Grid rows;
  // Either column or row is -1, and the other names the line to turn. A positive shift turns a row
  // left or a column up, a negative one right or down.
  int column, row, shift;
  bool expected;
  // The board once turned, when the line is turned.
  Grid turned;
};

class FindRunTest : public Match3BoardFixture, public testing::WithParamInterface<TurnCase> {};

// The run may lie in the turned line or cross it. Turning "cdab" left by two gives "abcd", whose
// first a stands between the a above and the a below, so column 0 runs although the row itself has
// none.
INSTANTIATE_TEST_SUITE_P(
    Lines, FindRunTest,
    testing::Values(
        TurnCase{"a row left by one", {"abcaa"}, -1, 0, 1, true, {"bcaaa"}},
        TurnCase{"a row right by one", {"aabca"}, -1, 0, -1, true, {"aaabc"}},
        TurnCase{"a row right by one without a run", {"abcaa"}, -1, 0, -1, false, {"aabca"}},
        TurnCase{"a row left by two across its crossing column", {"abcd", "cdab", "adbc"}, -1, 1, 2, true,
                 {"abcd", "abcd", "adbc"}},
        TurnCase{"a row left by one without a run", {"abcd", "cdab", "adbc"}, -1, 1, 1, false,
                 {"abcd", "dabc", "adbc"}},
        TurnCase{"a column up by one", {"aca", "bad", "cdb", "dbc"}, 1, -1, 1, true, {"aaa", "bdd", "cbb", "dcc"}},
        TurnCase{"a column down by one", {"aca", "bad", "cdb", "dbc"}, 1, -1, -1, false, {"aba", "bcd", "cab", "ddc"}},
        // Two items brought across the seam and one that was not: the scan stops at the seam.
        TurnCase{"a run across the seam is missed", {"aabcda"}, -1, 0, 2, false, {"bcdaaa"}}),
    NameOfCase());

TEST_P(FindRunTest, TestsTheTurnedLineAndTheUnturnedCrossings) {
  const TurnCase& c = GetParam();
  Build(c.rows);
  // FindRun predicts from the board as it is before the turn, so it has to be asked first. The
  // grid comparison after the turn also shows that asking moved nothing.
  EXPECT_EQ(board.FindRun(c.column, c.row, c.shift, 2), c.expected);
  if (c.row >= 0)
    board.TurnRow(c.row, c.shift);
  else
    board.TurnColumn(c.column, c.shift);
  EXPECT_EQ(Kinds(), c.turned);
}

// MarkRuns looks at the items where they lie and not at a shift, so it finds what FindRun does not
// report: "aabcda" turned left by two is "bcdaaa", with three a at its end.
TEST_F(Match3BoardFixture, TheSeamMissTurnsIntoARealRunOnceTurned) {
  Build({"aabcda"});
  board.TurnRow(0, 2);
  EXPECT_EQ(board.MarkRuns(), 3);
}

// ---- Drags ----

TEST_F(Match3BoardFixture, ReleasedDragsRoundToWholeCells) {
  // Exactly half a cell rounds down, at odd and even counts alike: 1.5 gives 1 and 2.5 gives 2.
  // The result is a count without direction, so both signs expect the same number.
  struct {
    float cells;
    int expected;
  } cases[] = {{0.5f, 0}, {0.51f, 1}, {1.0f, 1}, {1.5f, 1}, {1.51f, 2}, {2.5f, 2}, {2.51f, 3}};
  for (const auto& c : cases)
    for (float sign : {1.0f, -1.0f})
      EXPECT_EQ(CMatch3Board::WholeCells(sign * c.cells * kCell, kCell), c.expected) << sign * c.cells << " cells";
}

// A press at the centre of one cell and a single move to a point in board units. Cells are 10
// units wide, so column 3 is pressed at x 35, and a move to 24 is 11 units or 1.1 cells, which
// rounds to one.
struct DragCase {
  std::string name;
  Grid rows;
  int column, row;
  float toX, toY;
  // Whether the release turns the line. When it does not, the grid below equals the starting rows.
  bool turned;
  Grid after;
  int animation;
};

class DragTest : public Match3BoardFixture, public testing::WithParamInterface<DragCase> {};

// The column board turns up by one, the row board left by one; the other way makes no run.
INSTANTIATE_TEST_SUITE_P(
    Releases, DragTest,
    testing::Values(
        DragCase{"a column dragged up", {"aca", "bad", "cdb", "dbc"}, 1, 3, 15, 24, true,
                 {"aaa", "bdd", "cbb", "dcc"}, eAnimRemoving},
        DragCase{"a column dragged down slides back", {"aca", "bad", "cdb", "dbc"}, 1, 0, 15, 16, false,
                 {"aca", "bad", "cdb", "dbc"}, eAnimSlideBack},
        DragCase{"a row dragged left", {"abcd", "cadb", "adbc"}, 3, 1, 24, 15, true, {"abcd", "adbc", "adbc"},
                 eAnimRemoving},
        DragCase{"a row dragged right slides back", {"abcd", "cadb", "adbc"}, 0, 1, 16, 15, false,
                 {"abcd", "cadb", "adbc"}, eAnimSlideBack},
        DragCase{"half a cell does nothing", {"abcd", "cadb", "adbc"}, 3, 1, 30, 15, false,
                 {"abcd", "cadb", "adbc"}, eAnimIdle}),
    NameOfCase());

TEST_P(DragTest, TurnsTheLineOnlyWhenThatMakesARun) {
  const DragCase& c = GetParam();
  Build(c.rows, MATCH3_MOVE_DRAG);
  // Any selected cell will do here. It is set only so that the check after the release can tell a
  // cleared selection from an untouched one.
  board.m_wSelection = 2;
  board.PointerDown(Centre(c.column), Centre(c.row), 0.0f, 0.0f);
  board.PointerMove(c.toX, c.toY, 0.0f, 0.0f, true);
  Match3Release release = board.PointerUp();
  EXPECT_TRUE(release.m_bLinePicked);
  EXPECT_EQ(release.m_bTurned, c.turned);
  // The release marks the run in the same call that turns the line, so the count is known before
  // any animation step.
  EXPECT_EQ(release.m_outcome.m_nMarked, c.turned ? 3 : 0);
  EXPECT_EQ(Kinds(), c.after);
  EXPECT_EQ(board.m_nAnimation, c.animation);
  // A tried move clears the selection; half a cell tries none.
  EXPECT_EQ(board.m_wSelection, c.animation == eAnimIdle ? 2 : MATCH3_NO_SELECTION);
  EXPECT_FALSE(board.IsLinePicked());
  // A slide back records the line in one of two fields, the column in m_nMovingA or the row in
  // m_nMovingB, with -1 in the other. The offset is the distance really dragged, 11 units here,
  // and not the whole cell it rounds to, so the line starts back from where it was let go.
  if (c.animation == eAnimSlideBack) {
    // The case does not name its axis. An x that stayed at the pressed column's centre means that
    // the drag went along the column.
    const bool column = c.toX == Centre(c.column);
    EXPECT_EQ(board.m_nMovingA, column ? c.column : -1);
    EXPECT_EQ(board.m_nMovingB, column ? -1 : c.row);
    EXPECT_FLOAT_EQ(board.m_fMovingOffset, column ? c.toY - Centre(c.row) : c.toX - Centre(c.column));
  }
}

// The first move goes 3 across and 1 up, and the larger part picks the row. The axis then holds
// until the release, even for a later move that goes mostly the other way.
TEST_F(Match3BoardFixture, TheFirstMoveChoosesTheAxisAndLaterMovesFollowIt) {
  Build({"abcd", "cadb", "adbc"}, MATCH3_MOVE_DRAG);
  board.PointerDown(15, 15, 0, 0);
  board.PointerMove(18, 14, 0, 0, true);
  EXPECT_EQ(board.m_nDragColumn, -1);
  EXPECT_EQ(board.m_nDragRow, 1);
  // Later moves add only along the row.
  board.PointerMove(12, 25, 0, 0, true);
  // The drag stood at 3 and the pointer went from 18 to 12, so 3 - 6 leaves -3. The 11 units down
  // in the same move are dropped.
  EXPECT_FLOAT_EQ(board.m_fDragX, -3.0f);
  EXPECT_FLOAT_EQ(board.m_fDragY, 0.0f);
  // A first move of nothing picks the column.
  board.PointerUp();
  // The drag just released was 3 units of a 10 unit cell, which rounds to no cell, so the second
  // press meets the same board as the first.
  board.PointerDown(15, 15, 0, 0);
  board.PointerMove(15, 15, 0, 0, true);
  EXPECT_EQ(board.m_nDragColumn, 1);
  EXPECT_EQ(board.m_nDragRow, -1);
}

// Two different bounds act on the same drag. The pointer goes 30 units left but the one cell rule
// stops it at 10. Without that rule the pointer itself is held at x 0, which is 35 units from the
// press.
TEST_F(Match3BoardFixture, TheOneCellLimitAndTheBoardEdgeHoldTheDrag) {
  Build({"abcd", "cadb", "adbc"}, MATCH3_MOVE_DRAG | MATCH3_MOVE_ONE_CELL);
  board.PointerDown(35, 15, 0, 0);
  board.PointerMove(5, 15, 0, 0, true);
  EXPECT_FLOAT_EQ(board.m_fDragX, -10.0f);
  // Without the limit the pointer is held at the board's edge.
  Build({"abcd", "cadb", "adbc"}, MATCH3_MOVE_DRAG);
  board.PointerDown(35, 15, 0, 0);
  board.PointerMove(-50, 15, 0, 0, true);
  EXPECT_FLOAT_EQ(board.m_fDragX, -35.0f);
}

// The last argument of PointerMove decides whether a picked line follows the pointer, and here it
// is false. The distance is chosen to matter: 15 units round to one cell, and turning this row
// left by one would make a run of a in column 0, so an unchanged grid shows that no turn was
// tried.
TEST_F(Match3BoardFixture, WithoutDragModeTheLineIsPickedButNotMoved) {
  Build({"abcd", "cadb", "adbc"}, MATCH3_MOVE_DRAG | MATCH3_MOVE_EXCHANGE);
  board.PointerDown(35, 15, 0, 0);
  board.PointerMove(20, 15, 0, 0, false);
  Match3Release release = board.PointerUp();
  // The release over a cell still sounds.
  EXPECT_TRUE(release.m_bLinePicked);
  EXPECT_FALSE(release.m_bMoveTried);
  EXPECT_EQ(Kinds(), (Grid{"abcd", "cadb", "adbc"}));
  // Off the board nothing is picked.
  board.PointerDown(45, 15, 0, 0);
  EXPECT_FALSE(board.PointerUp().m_bLinePicked);
}

// The pointer is given with the camera offset of 7 and 3 still in it, which CellAt takes off
// before it compares. The board then spans 100 to 130 across and 50 to 70 down. A point on a line
// between two cells, such as x 110, belongs to neither, and neither does the outer edge at x 100.
TEST_F(Match3BoardFixture, CellsAreHitStrictlyInsideWithTheCamera) {
  Build({"abc", "bca"});
  board.SetOrigin(100, 50);
  struct {
    float x, y;
    int column, row;
  } cases[] = {{105 + 7, 55 + 3, 0, 0}, {129.9f + 7, 69.9f + 3, 2, 1}, {110 + 7, 55 + 3, -1, -1},
               {105 + 7, 60 + 3, -1, -1}, {100 + 7, 55 + 3, -1, -1}, {131 + 7, 55 + 3, -1, -1}};
  for (const auto& c : cases) {
    // Both start at 9, which is neither a cell of this board nor the -1 of a miss. A miss must
    // write -1 to both, even when just one coordinate is off.
    int column = 9, row = 9;
    EXPECT_EQ(board.CellAt(c.x, c.y, 7, 3, &column, &row), c.column >= 0) << c.x << "," << c.y;
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
  }
}

// ---- Exchanges ----

struct ExchangeCase {
  std::string name;
  Grid rows;
  // Cell indices counted row by row, clicked in this order. In four columns, 5 is the second cell
  // of the second row, and -1 stands for a click off the board.
  std::vector<int> clicks;
  // What the last click returns; the results of the earlier clicks are not kept.
  Match3Exchange last;
  int selection;
  int animation;
  Grid after;
};

class ExchangeTest : public Match3BoardFixture, public testing::WithParamInterface<ExchangeCase> {};

// Exactly one exchange makes a run here: b in cell 1 against a in cell 5 below it, which turns the
// top row into "aaac". The moves test further down relies on the same fact.
const Grid kExchangeBoard = {"abac", "cadb", "dbcb"};

// Neighbours share an edge. Cells 3 and 4 follow each other by index, but one ends the first row
// and the other starts the second, so the second click just moves the selection. A failed exchange
// leaves the grid as it was and clears the selection, as a successful one does.
INSTANTIATE_TEST_SUITE_P(
    Clicks, ExchangeTest,
    testing::Values(
        ExchangeCase{"a first click selects", kExchangeBoard, {5}, eExchangeNone, 5, eAnimIdle, kExchangeBoard},
        ExchangeCase{"the selected cell clears it", kExchangeBoard, {5, 5}, eExchangeNone, 0xFFFF, eAnimIdle,
                     kExchangeBoard},
        ExchangeCase{"a neighbour that makes a run", kExchangeBoard, {1, 5}, eExchangeMade, 0xFFFF, eAnimExchange,
                     {"aaac", "cbdb", "dbcb"}},
        ExchangeCase{"a neighbour that makes none", kExchangeBoard, {0, 1}, eExchangeFailed, 0xFFFF,
                     eAnimFailedExchange, kExchangeBoard},
        ExchangeCase{"a diagonal reselects", kExchangeBoard, {0, 5}, eExchangeNone, 5, eAnimIdle, kExchangeBoard},
        ExchangeCase{"the next index on the next row reselects", kExchangeBoard, {3, 4}, eExchangeNone, 4,
                     eAnimIdle, kExchangeBoard},
        ExchangeCase{"a click off the board clears", kExchangeBoard, {3, -1}, eExchangeNone, 0xFFFF, eAnimIdle,
                     kExchangeBoard},
        // Already in a run with its neighbours: the same kind still makes no exchange.
        ExchangeCase{"the same kind never runs", {"bbbc", "bacd", "cdab"}, {0, 4}, eExchangeFailed, 0xFFFF,
                     eAnimFailedExchange, {"bbbc", "bacd", "cdab"}}),
    NameOfCase());

TEST_P(ExchangeTest, SelectsAndExchangesNeighbours) {
  const ExchangeCase& c = GetParam();
  Build(c.rows);
  Match3Exchange result = eExchangeNone;
  for (int cell : c.clicks) result = board.ClickCell(cell);
  EXPECT_EQ(result, c.last);
  EXPECT_EQ(board.m_wSelection, c.selection);
  EXPECT_EQ(board.m_nAnimation, c.animation);
  EXPECT_EQ(Kinds(), c.after);
  // Made or failed, an exchange keeps both cells for its animation, the one selected first in
  // m_nMovingA and the one clicked second in m_nMovingB.
  if (c.last != eExchangeNone) {
    EXPECT_EQ(board.m_nMovingA, c.clicks[0]);
    EXPECT_EQ(board.m_nMovingB, c.clicks[1]);
  }
}

// ---- Removal and gravity ----

TEST_F(Match3BoardFixture, RunsOfAnLOrATShapeCountTheSharedCellOnce) {
  // An L of two runs of three gives 3 + 3 - 1 = 5, since the corner is marked once. MarkRuns wants
  // settled items side by side: in "aaBa" the falling B breaks the line, whereas the single cell
  // run tests step over a falling item.
  struct {
    Grid rows;
    int marked;
    Grid states;
  } cases[] = {{{"aaa", "abc", "acb"}, 5, {"xxx", "x..", "x.."}},
               {{"aaa", "bab", "cac"}, 5, {"xxx", ".x.", ".x."}},
               {{"aaaa", "bcdb"}, 4, {"xxxx", "...."}},
               {{"aaBa", "bcdb"}, 0, {"....", "...."}},
               {{"abab", "baba"}, 0, {"....", "...."}}};
  for (const auto& c : cases) {
    Build(c.rows);
    EXPECT_EQ(board.MarkRuns(), c.marked) << c.rows[0];
    EXPECT_EQ(States(eCellMarked), c.states) << c.rows[0];
    // Cells that are already marked are not counted again, so a repeated call can't score the same
    // run twice.
    EXPECT_EQ(board.MarkRuns(), 0) << "marked once";
  }
}

// The column has gaps in rows 1 and 3. Kept items sink first, a by two rows and c by one, and the
// two free rows on top take new items.
TEST_F(Match3BoardFixture, GravityDropsItemsAndFillsEachColumnFromOneGapAbove) {
  Build({"a", "b", "c", "d"}, MATCH3_MOVE_EXCHANGE, 5);
  board.Cell(0, 1).m_nState = eCellMarked;
  board.Cell(0, 3).m_nState = eCellMarked;
  // The first draw fills the lower free row with e and the second the top row with d, so the order
  // of this list is the order of filling from the bottom up.
  scripted.draws = {DrawFor(4, 5), DrawFor(3, 5)};
  board.ApplyGravity();
  // a fell two rows, c one; the new items come in bottom up.
  EXPECT_EQ(Kinds(), (Grid{"d", "e", "a", "c"}));
  // The distance each item still has to fall, in units of 10 to a cell. Both new items get the
  // full gap of two cells, 20 units, so they enter stacked as they will lie.
  const float offsets[] = {20, 20, 20, 10};
  for (int r = 0; r < 4; ++r) {
    EXPECT_FLOAT_EQ(board.Cell(0, r).m_fFallOffset, offsets[r]) << "row " << r;
    EXPECT_EQ(board.Cell(0, r).m_nState, eCellFalling);
  }
  // Settling drops the rest of the fall at once and makes the items count for run tests again.
  board.SettleCells();
  EXPECT_EQ(States(eCellSettled), (Grid{"x", "x", "x", "x"}));
  EXPECT_FLOAT_EQ(board.Cell(0, 0).m_fFallOffset, 0.0f);
}

// ---- Moves left ----

TEST_F(Match3BoardFixture, NeighbourMovesMarkTheItemThatWouldMove) {
  // Only the a in cell 5 gets a hint, as it is the item that completes the top row. The b that
  // would trade places with it gains nothing and stays unmarked.
  Build(kExchangeBoard);
  EXPECT_EQ(board.FindMoves(), 1);
  EXPECT_EQ(Hints(), (Grid{"....", ".x..", "...."}));
  Build({"abcd", "cdab", "abcd"});
  EXPECT_EQ(board.FindMoves(), 0);
}

// Turning "aaba" right by one gives "aaab", so the last a completes a run by wrapping round the
// end. The top row is the same in both boards, and only the number of rows decides whether its
// last cell gets the hint.
TEST_F(Match3BoardFixture, LineEndsAreCheckedAlongRowsOnlyWhenTheBoardHasMoreThanThreeRows) {
  const Grid tall = {"aaba", "bcdb", "cdbc", "dbcd"};
  Build(tall, MATCH3_MOVE_DRAG, 4);
  board.FindMoves();
  EXPECT_TRUE(board.Cell(3, 0).m_bHint);
  Build({"aaba", "bcdb", "cdbc"}, MATCH3_MOVE_DRAG, 4);
  board.FindMoves();
  EXPECT_FALSE(board.Cell(3, 0).m_bHint);
}

TEST_F(Match3BoardFixture, LineMovesMarkItemsThatMakeACrossingRunElsewhereInTheirLine) {
  // The a at the end of the middle row makes a column run in column 0.
  Build({"abcd", "cdba", "adbc"}, MATCH3_MOVE_DRAG, 4);
  // Turning "cdba" right by one brings its a to column 0, between the a above and the a below.
  board.FindMoves();
  EXPECT_TRUE(board.Cell(3, 1).m_bHint);
}

// Exchange marks are exact: a cell is marked exactly when one of its exchanges makes a run.
TEST(Match3Moves, ExchangeMarksAreExactOnDealtBoards) {
  // A fixed seed makes the 200 boards the same in each run, so a failing game number can be
  // repeated. The kinds go from 3 to 6, which gives boards with many moves and boards with few.
  SeededRandom random(7);
  CMatch3Board board(&random);
  for (int game = 0; game < 200; ++game) {
    board.SetRules({6, 5, 0, 3 + game % 4, MATCH3_MOVE_EXCHANGE});
    board.SetCellSize(10, 10);
    board.Deal();
    // A deal leaves the items falling, and falling items don't count for runs, so without this
    // step the search would find no moves.
    board.SettleCells();
    board.FindMoves();
    for (int i = 0; i < board.CellCount(); ++i) {
      const int c = i % 6, r = i / 6;
      bool move = false;
      const int neighbours[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
      for (const auto& n : neighbours)
        if (n[0] >= 0 && n[0] < 6 && n[1] >= 0 && n[1] < 5) {
          const int j = n[1] * 6 + n[0];
          // Both cells of the exchange are left out of the count. In "aba", moving the first a one
          // step right would otherwise count the cell it has just left together with the third a,
          // and report a run that the exchange does not make.
          const int pair[2] = {i, j};
          move = move || board.MakesRun(n[0], n[1], board.CellIndex(i).m_nKind, pair, 2);
        }
      // The comparison goes both ways, so a missing hint fails as well as a hint too many.
      ASSERT_EQ(board.CellIndex(i).m_bHint != 0, move) << "game " << game << " cell " << i;
    }
  }
}

// ---- The solve ----

TEST_F(Match3BoardFixture, SolveRemovesTheMostFrequentKindTheLowestOnATie) {
  // In "abc" over "cab" each kind occurs twice and a, the lowest, goes. In "ccb" over "dca" c
  // occurs three times and wins over the lower a and b. The marked cells need not touch each
  // other.
  struct {
    Grid rows;
    int marked;
    Grid states;
  } cases[] = {{{"abc", "cab"}, 2, {"x..", ".x."}},
               {{"cbc", "bcb"}, 3, {".x.", "x.x"}},
               {{"ccb", "dca"}, 3, {"xx.", ".x."}}};
  for (const auto& c : cases) {
    Build(c.rows);
    EXPECT_EQ(board.SolveMostFrequent(), c.marked);
    EXPECT_EQ(States(eCellMarked), c.states);
    EXPECT_EQ(board.m_nAnimation, eAnimRemoving);
  }
}

// ---- Animation ----

TEST_F(Match3BoardFixture, EachAnimationRunsAtItsSpeedIntoTheNext) {
  // The failed exchange takes 14 frames, twice the 7 of an exchange, since it goes there and back.
  // The board used has no run, so its fall ends idle, while an exchange goes on to removal without
  // looking for one.
  struct {
    int from;
    int frames;  // frames until it ends at a frame factor of 1
    int to;
  } cases[] = {{eAnimSlideBack, 7, eAnimIdle},     {eAnimFailedExchange, 14, eAnimIdle},
               {eAnimExchange, 7, eAnimRemoving},  {eAnimRemoving, 9, eAnimFalling},
               {eAnimFalling, 20, eAnimIdle}};
  for (const auto& c : cases) {
    Build({"abc", "bca", "cab"});
    board.m_nAnimation = c.from;
    // Stops one frame short of the end, so that an animation that finishes too early is caught as
    // well as one that finishes late.
    for (int i = 1; i < c.frames; ++i) board.Advance(1.0f);
    EXPECT_EQ(board.m_nAnimation, c.from) << c.from;
    board.Advance(1.0f);
    EXPECT_EQ(board.m_nAnimation, c.to) << c.from;
    EXPECT_FLOAT_EQ(board.m_fProgress, 0.0f);
  }
}

// A fall ends in one of three ways: idle with hints when a move is left, idle with a no move
// outcome when none is, or removal when a run has landed. In the last case the fall and removal
// repeat until the board rests.
TEST_F(Match3BoardFixture, AFallWithoutRunsFindsTheMovesAndAFallWithRunsRemovesThem) {
  Build({"ABAC", "CADB", "DBCB"});
  board.m_nAnimation = eAnimFalling;
  std::vector<Match3Outcome> outcomes;
  ASSERT_TRUE(RunToIdle(&outcomes));
  EXPECT_TRUE(outcomes.empty());
  EXPECT_EQ(Hints(), (Grid{"....", ".x..", "...."}));

  Build({"ABCD", "CDAB", "ABCD"});
  board.m_nAnimation = eAnimFalling;
  ASSERT_TRUE(RunToIdle(&outcomes));
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_TRUE(outcomes[0].m_bNoMove);

  Build({"AAAD", "CDAB", "ABCD"});
  board.m_nAnimation = eAnimFalling;
  // The run empties the first three cells of the top row. One new item is drawn for each of these
  // columns from left to right: b, c and e, which gives "bced" without a new run.
  scripted.draws = {DrawFor(1, 6), DrawFor(2, 6), DrawFor(4, 6)};
  // The no move outcome of the second board is still in the list and would otherwise be read as
  // the first one here.
  outcomes.clear();
  ASSERT_TRUE(RunToIdle(&outcomes));
  ASSERT_GE(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].m_nMarked, 3);
  EXPECT_EQ(Kinds(), (Grid{"bced", "cdab", "abcd"}));
  EXPECT_EQ(States(eCellSettled), (Grid{"xxxx", "xxxx", "xxxx"}));
}

// The two calls of 100 add up to 200, which passes the limit of 150, and reaching it sets the time
// back to 0 so that the next wait starts afresh. A won game and a fall report nothing, however
// much time is passed in.
TEST_F(Match3BoardFixture, IdleTimeCountsWhileIdleOrAfterAFailedExchange) {
  Build({"abac", "cadb", "dbcb"});
  board.FindMoves();
  EXPECT_FALSE(board.AdvanceIdle(100.0f, 150.0f, false));
  EXPECT_TRUE(board.AdvanceIdle(100.0f, 150.0f, false));
  EXPECT_FLOAT_EQ(board.m_fIdleTime, 0.0f);
  EXPECT_FALSE(board.AdvanceIdle(1000.0f, 150.0f, true)) << "won";
  board.m_nAnimation = eAnimFailedExchange;
  EXPECT_TRUE(board.AdvanceIdle(1000.0f, 150.0f, false));
  board.m_nAnimation = eAnimFalling;
  EXPECT_FALSE(board.AdvanceIdle(1000.0f, 150.0f, false));
  // The slide back and the failed exchange keep the idle time when they end.
  board.m_nAnimation = eAnimSlideBack;
  board.m_fIdleTime = 40.0f;
  // A step of 10 frames is longer than the 7 that a slide back or an exchange needs, so one call
  // ends it.
  board.Advance(10.0f);
  EXPECT_FLOAT_EQ(board.m_fIdleTime, 40.0f);
  board.m_nAnimation = eAnimExchange;
  board.Advance(10.0f);
  EXPECT_FLOAT_EQ(board.m_fIdleTime, 0.0f);
}

// The draw is scaled to the number of marked cells and counts through them in index order. The
// smallest draw gives the first, cell 2, and the largest possible one still gives the last, cell
// 7, and not one past it.
TEST_F(Match3BoardFixture, AHintPicksTheNthMarkedCell) {
  Build({"abcd", "cdab", "abcd"});
  board.CellIndex(2).m_bHint = board.CellIndex(5).m_bHint = board.CellIndex(7).m_bHint = 1;
  scripted.draws = {0, 0xFFFFFFFFu, DrawFor(1, 3)};
  EXPECT_EQ(board.PickHintCell(), 2);
  EXPECT_EQ(board.PickHintCell(), 7);
  EXPECT_EQ(board.PickHintCell(), 5);
  board.PointerDown(5, 5, 0, 0);
  EXPECT_EQ(board.PickHintCell(), MATCH3_NO_CELL) << "a line is picked";
  board.PointerUp();
  board.CellIndex(2).m_bHint = board.CellIndex(5).m_bHint = board.CellIndex(7).m_bHint = 0;
  EXPECT_EQ(board.PickHintCell(), MATCH3_NO_CELL);
}

// ---- The deal ----

TEST(Match3Deal, ThreeKindsOrMoreDealNoRunAndEveryItemFallsFromAbove) {
  // Runs already lying to the left of a cell and above it can rule out two kinds at most, so with
  // three or more there is one that fits. The first kind varies from 0 to 2, to cover boards that
  // don't start at kind 0.
  SeededRandom random(11);
  CMatch3Board board(&random);
  for (int game = 0; game < 500; ++game) {
    const int columns = 3 + game % 6, rows = 3 + game % 5, kinds = 3 + game % 5, first = game % 3;
    board.SetRules({columns, rows, first, kinds, MATCH3_MOVE_EXCHANGE});
    board.SetCellSize(10, 12);
    board.Deal();
    ASSERT_TRUE(board.IsValid());
    EXPECT_EQ(board.m_nAnimation, eAnimFalling);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) {
        EXPECT_EQ(board.Cell(c, r).m_nState, eCellFalling);
        // Higher rows start further from their places. With three rows of 12 units the top row has
        // 3.5 cells or 42 units to fall, and the bottom row 1.5 cells or 18.
        EXPECT_FLOAT_EQ(board.Cell(c, r).m_fFallOffset, ((float)(rows - r) + 0.5f) * 12.0f);
      }
    // The items must be settled before the search, or MarkRuns would return 0 whatever was dealt.
    board.SettleCells();
    ASSERT_EQ(board.MarkRuns(), 0) << "game " << game;
  }
}

TEST(Match3Deal, TwoKindsCanLeaveARunThatIsScoredOnceFallenIn) {
  // With two kinds, a cell that has two a to its left and two b above it completes a run either
  // way. Not every deal meets this, so games are dealt until one does.
  SeededRandom random(3);
  CMatch3Board board(&random);
  int withRun = 0;
  for (int game = 0; game < 200 && !withRun; ++game) {
    board.SetRules({6, 6, 0, 2, MATCH3_MOVE_EXCHANGE});
    board.SetCellSize(10, 10);
    board.Deal();
    Match3Outcome outcome;
    // The outcome kept is that of the step that ended the fall, the one that reports a landed run.
    // The bound of 100 steps keeps a fall that doesn't end from hanging the test.
    for (int i = 0; i < 100 && board.m_nAnimation == eAnimFalling; ++i) outcome = board.Advance(1.0f);
    if (outcome.m_nMarked) {
      ++withRun;
      EXPECT_EQ(board.m_nAnimation, eAnimRemoving);
    }
  }
  EXPECT_EQ(withRun, 1);
}

TEST_F(Match3BoardFixture, EachDealTakesAFreshSeedAndClearsTheMoves) {
  Build({"abc", "bca"});
  // Each of these values differs from what a deal leaves behind, so a field that the deal forgets
  // to clear shows up below.
  board.m_wSelection = 3;
  board.PointerDown(5, 5, 0, 0);
  board.m_nMovingA = 2;
  board.m_fIdleTime = 50;
  board.Deal();
  EXPECT_EQ(scripted.reseeds, 1);
  EXPECT_EQ(board.m_wSelection, MATCH3_NO_SELECTION);
  EXPECT_FALSE(board.IsLinePicked());
  EXPECT_EQ(board.m_nMovingA, -1);
  EXPECT_FLOAT_EQ(board.m_fIdleTime, 0.0f);
}

// ---- Progress ----

TEST_F(Match3BoardFixture, SavedBoardsLoadBackToTheSameBytes) {
  Build({"abac", "cadb", "dbcB"});
  board.FindMoves();
  board.Cell(3, 2).m_fFallOffset = 7.5f;
  // The exchange carries the hint along with its item, from cell 5 to cell 1, and its last
  // argument starts the exchange animation with both cells recorded.
  board.SwapCells(1, 5, true);
  ByteStream first;
  ASSERT_TRUE(board.Save(&first));
  // Twelve cells of 16 bytes each, then 16 bytes for the state of the whole board.
  EXPECT_EQ(first.Bytes().size(), 12 * 16 + 16u);
  EXPECT_EQ(first.Bytes(), [&] {
    Match3BoardSpec want = Match3BoardFromRows({"aaac", "cbdb", "dbcb"});
    want.cells[5].hint = 0;
    want.cells[1].hint = 1;
    want.cells[11].state = 0;
    want.cells[11].fallOffset = 7.5f;
    want.animation = eAnimExchange;
    want.movingA = 1;
    want.movingB = 5;
    return Match3BoardBytes(want);
  }());

  // A board of other items, so that equal bytes after the load can only come from the record.
  Build({"aaaa", "aaaa", "aaaa"});
  ByteStream in(first.Bytes());
  ASSERT_TRUE(board.Load(&in));
  ByteStream second;
  ASSERT_TRUE(board.Save(&second));
  EXPECT_EQ(second.Bytes(), first.Bytes());
}

struct LoadCase {
  // Spoils one field of an otherwise good record. Null stands for the case where the record is cut
  // short instead.
  std::string name;
  void (*change)(Match3BoardSpec&);
};

class BoardLoadTest : public Match3BoardFixture, public testing::WithParamInterface<LoadCase> {};

// The board has 12 cells in four columns with kinds 0 to 3, so cell 12, column 4 and kind 4 are
// each the first value past the end. What the moving fields may hold depends on the animation: two
// cell indices for an exchange, a column or a row for a slide back.
INSTANTIATE_TEST_SUITE_P(
    Refused, BoardLoadTest,
    testing::Values(LoadCase{"a kind below the first", [](Match3BoardSpec& b) { b.cells[0].kind = -1; }},
                    LoadCase{"a kind past the last", [](Match3BoardSpec& b) { b.cells[3].kind = 4; }},
                    LoadCase{"a cell state", [](Match3BoardSpec& b) { b.cells[2].state = 3; }},
                    LoadCase{"a fall offset that is no number",
                             [](Match3BoardSpec& b) { b.cells[1].fallOffset = std::numeric_limits<float>::quiet_NaN(); }},
                    LoadCase{"an endless fall offset",
                             [](Match3BoardSpec& b) { b.cells[1].fallOffset = std::numeric_limits<float>::infinity(); }},
                    LoadCase{"an animation", [](Match3BoardSpec& b) { b.animation = 6; }},
                    LoadCase{"an exchanged cell past the board",
                             [](Match3BoardSpec& b) {
                               b.animation = eAnimExchange;
                               b.movingA = 0;
                               b.movingB = 12;
                             }},
                    LoadCase{"a slide back of no line",
                             [](Match3BoardSpec& b) {
                               b.animation = eAnimSlideBack;
                               b.movingA = b.movingB = -1;
                             }},
                    LoadCase{"a slide back of a column past the board",
                             [](Match3BoardSpec& b) {
                               b.animation = eAnimSlideBack;
                               b.movingA = 4;
                             }},
                    LoadCase{"a moving offset that is no number",
                             [](Match3BoardSpec& b) { b.movingOffset = std::numeric_limits<float>::quiet_NaN(); }},
                    LoadCase{"a short record", nullptr}),
    NameOfCase());

TEST_P(BoardLoadTest, LeavesTheBoardAsItWas) {
  Build({"abcd", "cdab", "abcd"}, MATCH3_MOVE_EXCHANGE, 4);
  const Grid before = Kinds();
  // The record holds d in every cell, a kind this board allows, so cells copied before the refusal
  // would show in the comparison.
  Match3BoardSpec want = Match3BoardFromRows({"dddd", "dddd", "dddd"});
  std::string bytes;
  if (GetParam().change) {
    GetParam().change(want);
    bytes = Match3BoardBytes(want);
  } else {
    // Only the last 4 bytes are missing. All the cells can still be read, so the load must not
    // touch the board until the whole record has been read.
    bytes = Match3BoardBytes(want).substr(0, 12 * 16 + 12);
  }
  ByteStream in(bytes);
  EXPECT_FALSE(board.Load(&in));
  EXPECT_EQ(Kinds(), before);
  EXPECT_TRUE(board.IsValid());
}

}  // namespace
