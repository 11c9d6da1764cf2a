/*
 * Checks the sliding puzzle without renderer or level: a param spec is written to bytes, read back
 * into a definition, and dealt onto a board that the tests then move. The reading tests spoil one
 * detail of a good sample at a time and expect the whole read to fail. The board tests go from
 * single questions (may this block move, how far) through direct moves to the press, drag, release
 * sequence of a pointer. Most expectations rest on the sample's first layout, a 3 x 3 board with
 * the target block 1 at (0,0), block 2 across (0,1)-(1,1) and the goal at (0,2).
 */
#include <gtest/gtest.h>

#include "ByteStream.h"
#include "ResultCodes.h"
#include "SlidingBoard.h"
#include "SlidingFileWriter.h"

namespace {

std::string Bytes(const SlidingParamSpec& want) {
  RawWriter writer = RawWriter::Headless();
  return AppendSlidingParam(writer, want).Data();
}

HRESULT ReadBytes(const std::string& bytes, SlidingDefinition* definition) {
  ByteStream stream(bytes);
  return ReadSlidingDefinition(&stream, definition);
}

class SlidingBoardTest : public testing::Test {
 protected:
  // A failed assertion here leaves only this helper, so the calling test would go on with a board
  // that was not dealt.
  void Load(const SlidingParamSpec& want, bool solution = false) {
    ASSERT_EQ(ReadBytes(Bytes(want), &definition), K_OK);
    board.Deal(&definition, solution);
  }
  // Cells are numbered row by row, so on the sample's three columns (1,1) is cell 4 and (0,2) is
  // cell 6. The width comes from the definition, so this is usable only after Load.
  int At(int column, int row) const { return row * definition.m_wColumns + column; }
  WORD BlockAt(int column, int row) const { return board.Cells()[At(column, row)].m_wBlock; }

  // Deal is given this member's address. Being declared before the board, it is also destroyed
  // after it.
  SlidingDefinition definition{};
  CSlidingBoard board;
};

TEST(SlidingDefinitionTest, ReadsTheSampleAndSkipsTheUnreadBytesOfShapeRecords) {
  SlidingParamSpec want = SampleSlidingParam();
  // A recognisable non-zero filler: if the reader took these bytes for fields or lost its place at
  // them, the values checked below would come out wrong.
  want.shapeFiller = 0xAB;
  SlidingDefinition d{};
  ASSERT_EQ(ReadBytes(Bytes(want), &d), K_OK);
  EXPECT_EQ(d.m_wTileColumns, 3);
  EXPECT_EQ(d.m_tileMask.size(), 9u);
  ASSERT_EQ(d.m_blocks.size(), 2u);
  ASSERT_EQ(d.m_blocks[1].m_offsets.size(), 2u);
  EXPECT_EQ(d.m_blocks[1].m_offsets[1].m_nColumn, 1);
  EXPECT_EQ(d.m_blocks[1].m_offsets[1].m_nRow, 0);
  EXPECT_EQ(d.m_blocks[1].m_byFlags, SLIDING_MOVES_HORIZONTALLY);
  EXPECT_EQ(d.m_wColumns, 3);
  // Cell 3 is (0,1), where the second layout has the target block; the first layout has block 2
  // there, so this also tells the two layouts apart.
  EXPECT_EQ(d.m_layouts[1].m_cells[3].m_wBlock, 1);
  EXPECT_EQ(d.m_layouts[0].m_nExit, eSlidingExitDown);
  EXPECT_STREQ(d.m_szTexture, "sliding_tiles.png");
  EXPECT_EQ(d.m_nNextParam, -1);
  EXPECT_EQ(d.m_wMoveSound, 3);
  EXPECT_EQ(d.m_wWinSound, 4);
  EXPECT_EQ(d.m_wHintsGiven, 2);
}

TEST(SlidingDefinitionTest, FailsAtEveryShortRead) {
  const std::string bytes = Bytes(SampleSlidingParam());
  // Cuts the data at each length from zero to one byte short, so the end of the stream falls
  // inside every field once. The full length is left out because it reads successfully.
  for (size_t keep = 0; keep < bytes.size(); ++keep) {
    SlidingDefinition d{};
    EXPECT_EQ(ReadBytes(bytes.substr(0, keep), &d), K_FAIL) << keep;
  }
}

TEST(SlidingDefinitionTest, TerminatesTheTextureName) {
  SlidingParamSpec want = SampleSlidingParam();
  want.texture = std::string(300, 'x');
  SlidingDefinition d{};
  ASSERT_EQ(ReadBytes(Bytes(want), &d), K_OK);
  // An overlong name is cut, not refused: of the 300 characters 259 remain, followed by the
  // terminator.
  EXPECT_EQ(std::string(d.m_szTexture).size(), 259u);
}

// One way to spoil the good sample. The lambdas capture nothing, so they convert to the plain
// function pointer, and the name becomes the test's suffix, which has to be unique and free of
// spaces.
struct BadLayout {
  const char* name;
  void (*spoil)(SlidingParamSpec&);
};

class SlidingDefinitionRefuses : public testing::TestWithParam<BadLayout> {};

TEST_P(SlidingDefinitionRefuses, ItsLayout) {
  SlidingParamSpec want = SampleSlidingParam();
  GetParam().spoil(want);
  SlidingDefinition d{};
  EXPECT_EQ(ReadBytes(Bytes(want), &d), K_FAIL);
}

// Each case breaks one rule of a layout. Tile 9 is one past a 3 x 3 grid's last tile, 8, and shape
// 2 one past a list of two. The block cases use block 2, whose cells 3 and 4 must both name the
// origin (0,1): cell 4 gets another origin, goes missing, or is joined by cell 5, which the shape
// does not have.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlidingDefinitionRefuses,
    testing::Values(
        BadLayout{"NoColumns", [](SlidingParamSpec& s) { s.columns = 0, s.layouts[0].clear(), s.layouts[1].clear(); }},
        BadLayout{"TooManyRows",
                  [](SlidingParamSpec& s) {
                    s.rows = 65;
                    // Both layouts grow with the row count, so the cells still match the board's
                    // size and the count itself is what gets refused.
                    s.layouts[0] = s.layouts[1] = EmptySlidingCells(3, 65);
                  }},
        BadLayout{"NoTileRows", [](SlidingParamSpec& s) { s.tileRows = 0; }},
        BadLayout{"TileBeyondTheGrid", [](SlidingParamSpec& s) { s.layouts[0][0].tile = 9; }},
        BadLayout{"ShapeBeyondTheList", [](SlidingParamSpec& s) { s.layouts[1][3].shape = 2; }},
        BadLayout{"TiledCellWithoutBlock", [](SlidingParamSpec& s) { s.layouts[0][0].block = 0xFFFF; }},
        BadLayout{"OriginNotTheBlocks", [](SlidingParamSpec& s) { s.layouts[0][4].column = 1; }},
        BadLayout{"BlockMissingACell", [](SlidingParamSpec& s) { s.layouts[0][4] = SlidingCellSpec{-1, -1}; }},
        BadLayout{"ExtraCellOfABlock",
                  [](SlidingParamSpec& s) { s.layouts[0][5] = SlidingCellSpec{0, 1, 5, 1, 2, 0}; }},
        BadLayout{"ShapeLeavesTheBoard",
                  [](SlidingParamSpec& s) {
                    // From the origin in column 0 this offset lands in column 3, one past the
                    // right edge of a three-column board.
                    s.shapes[1].offsets[1] = {3, 0};
                  }},
        BadLayout{"TwoBlocksShareAnId", [](SlidingParamSpec& s) { s.layouts[1][3].block = 2; }}),
    [](const testing::TestParamInfo<BadLayout>& info) { return std::string(info.param.name); });

TEST(SlidingDefinitionTest, EmptyPlacesCarryNoTargetMark) {
  SlidingParamSpec want = SampleSlidingParam();
  // Cell 8 holds no block in the sample. The mark belongs to a block, so the reader drops it here
  // and still accepts the layout.
  want.layouts[0][8].flags = 0x8000;
  SlidingDefinition d{};
  ASSERT_EQ(ReadBytes(Bytes(want), &d), K_OK);
  EXPECT_EQ(d.m_layouts[0].m_cells[8].m_wFlags, 0);
}

struct MoveCase {
  const char* name;
  int column, row;  // a cell of the block
  int dc, dr;
  bool possible;
};

// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SlidingMoves : public SlidingBoardTest, public testing::WithParamInterface<MoveCase> {};

// Layout 0 of the sample: target T at (0,0); horizontal block H at (0,1)-(1,1).
TEST_P(SlidingMoves, FollowTheBoard) {
  Load(SampleSlidingParam());
  const MoveCase& c = GetParam();
  // CanMoveBlock looks at room only, not at the axes a block's flags allow: the target may go
  // right and block 2 down here, although SlideRange gives neither that freedom.
  EXPECT_EQ(board.CanMoveBlock(At(c.column, c.row), c.dc, c.dr), c.possible);
}

INSTANTIATE_TEST_SUITE_P(Cases, SlidingMoves,
                         testing::Values(MoveCase{"IntoFreePlaces", 0, 0, 1, 0, true},
                                         MoveCase{"OntoAnotherBlock", 0, 0, 0, 1, false},
                                         MoveCase{"PastTheTopEdge", 0, 0, 0, -1, false},
                                         MoveCase{"PastTheLeftEdge", 0, 1, -1, 0, false},
                                         MoveCase{"OverlappingItsOwnCell", 1, 1, 1, 0, true},
                                         MoveCase{"FromItsSecondCell", 1, 1, 1, 0, true},
                                         MoveCase{"PastTheRightEdge", 0, 1, 2, 0, false},
                                         MoveCase{"DownIntoEmptyRow", 0, 1, 0, 1, true},
                                         MoveCase{"FromAnEmptyPlace", 2, 2, 0, -1, false}),
                         [](const testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

// The limits are offsets in cells from where the block stands, negative to the left and up, so
// four zeros mean it cannot slide at all.
struct RangeCase {
  const char* name;
  bool solution;
  int column, row;
  int minC, minR, maxC, maxR;
};

class SlidingRanges : public SlidingBoardTest, public testing::WithParamInterface<RangeCase> {};

TEST_P(SlidingRanges, StopAtBlocksEdgesAndForbiddenAxes) {
  const RangeCase& c = GetParam();
  Load(SampleSlidingParam(), c.solution);
  // Left unset on purpose of the check: SlideRange has to write all four, for an empty place too.
  int minC, minR, maxC, maxR;
  board.SlideRange(c.column, c.row, &minC, &minR, &maxC, &maxR);
  EXPECT_EQ(minC, c.minC);
  EXPECT_EQ(minR, c.minR);
  EXPECT_EQ(maxC, c.maxC);
  EXPECT_EQ(maxR, c.maxR);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SlidingRanges,
    testing::Values(
        // The target moves only vertically and the horizontal block sits under it.
        RangeCase{"VerticalBlockedBelow", false, 0, 0, 0, 0, 0, 0},
        // The horizontal block never moves vertically, however free the rows are.
        RangeCase{"HorizontalOnly", false, 1, 1, 0, 0, 1, 0},
        RangeCase{"HorizontalBetweenABlockAndTheEdge", true, 2, 1, 0, 0, 0, 0},
        RangeCase{"VerticalBothWays", true, 0, 1, 0, -1, 0, 1},
        RangeCase{"EmptyPlace", false, 2, 2, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST_F(SlidingBoardTest, AMoveKeepsTheBlockWholeAndMovesItsOrigin) {
  Load(SampleSlidingParam());
  board.MoveBlock(At(0, 1), 1, 0);
  EXPECT_EQ(board.Cells()[At(0, 1)].m_wTile, SLIDING_EMPTY);
  EXPECT_EQ(board.Cells()[At(0, 1)].m_wBlock, SLIDING_EMPTY);
  // Column 1 is both an old and a new cell of the block, so clearing the old cells must not wipe
  // what was moved in. Tile 3 moves from column 0 to 1 and tile 4 from 1 to 2.
  for (int column : {1, 2}) {
    const SlidingCell& cell = board.Cells()[At(column, 1)];
    EXPECT_EQ(cell.m_wBlock, 2);
    EXPECT_EQ(cell.m_nColumn, 1);
    EXPECT_EQ(cell.m_nRow, 1);
    EXPECT_EQ(cell.m_wTile, 3 + column - 1);
  }
}

TEST_F(SlidingBoardTest, TheTargetMarkTravelsWithItsBlockAndGoalsStay) {
  Load(SampleSlidingParam());
  // Block 2 goes first because its left cell lies in the target's column, between it and the goal.
  board.MoveBlock(At(0, 1), 1, 0);
  board.MoveBlock(At(0, 0), 0, 2);
  EXPECT_EQ(board.Cells()[At(0, 0)].m_wFlags, 0);
  EXPECT_EQ(board.Cells()[At(0, 2)].m_wFlags, SLIDING_CELL_GOAL | SLIDING_CELL_TARGET);
  EXPECT_TRUE(board.IsSolved());
  // Leaving the goal again uncovers it.
  board.MoveBlock(At(0, 2), 0, -1);
  EXPECT_EQ(board.Cells()[At(0, 2)].m_wFlags, SLIDING_CELL_GOAL);
  EXPECT_FALSE(board.IsSolved());
}

TEST_F(SlidingBoardTest, OnlyATargetBlockCoversAGoal) {
  SlidingParamSpec want = SampleSlidingParam();
  // The horizontal block starts on the bottom row and slides over the goal.
  for (auto& layout : want.layouts) {
    layout = EmptySlidingCells(3, 3);
    layout[6].flags = 0x4000;
    PlaceSlidingBlock(layout, 3, want.shapes[1], 1, 2, 1, 2, 3);
    PlaceSlidingBlock(layout, 3, want.shapes[0], 0, 1, 2, 0, 0, 0x8000);
  }
  Load(want);
  board.MoveBlock(At(1, 2), -1, 0);
  EXPECT_EQ(BlockAt(0, 2), 2);
  EXPECT_FALSE(board.IsSolved());
}

TEST_F(SlidingBoardTest, AMultiCellBlockMovesOverItsOwnPlacesVertically) {
  SlidingParamSpec want = SampleSlidingParam();
  // Flag value 2 lets the new two-cell upright shape slide vertically.
  want.shapes.push_back({{{0, 0}, {0, 1}}, 2});
  for (auto& layout : want.layouts) {
    layout = EmptySlidingCells(3, 3);
    PlaceSlidingBlock(layout, 3, want.shapes[2], 2, 7, 2, 0, 6);
  }
  Load(want);
  int minC, minR, maxC, maxR;
  board.SlideRange(2, 1, &minC, &minR, &maxC, &maxR);
  // Asked from the lower cell, the answer still holds for the whole block: rows 0-1 of three leave
  // one step down.
  EXPECT_EQ(maxR, 1);
  board.MoveBlock(At(2, 1), 0, 1);
  EXPECT_EQ(board.Cells()[At(2, 0)].m_wTile, SLIDING_EMPTY);
  EXPECT_EQ(board.Cells()[At(2, 1)].m_wTile, 6);
  EXPECT_EQ(board.Cells()[At(2, 2)].m_wTile, 7);
  EXPECT_EQ(board.Cells()[At(2, 2)].m_nRow, 1);
}

TEST(SlidingWholeCells, RoundAsTheDragRule) {
  // Cells are 10 wide here. Exactly half a cell rounds towards zero and anything beyond it away,
  // alike for both signs: 15 gives 1, 15.1 gives 2. A cell size of zero yields 0 instead of a
  // division.
  struct Case {
    float offset;
    int cells;
  } cases[] = {{0.0f, 0},   {5.0f, 0},  {-5.0f, 0},   {5.01f, 1},  {-5.01f, -1},
               {15.0f, 1},  {15.1f, 2}, {-15.1f, -2}, {25.0f, 2}, {25.5f, 3}};
  for (const Case& c : cases) EXPECT_EQ(WholeCellsOf(c.offset, 10.0f), c.cells) << c.offset;
  EXPECT_EQ(WholeCellsOf(40.0f, 0.0f), 0);
}

TEST_F(SlidingBoardTest, ADragFollowsTheFirstAllowedAxisWithinItsRange) {
  Load(SampleSlidingParam());
  board.Press(At(0, 1), 10.0f, 20.0f);
  EXPECT_EQ(board.m_nHorizontalCell, At(0, 1));
  EXPECT_EQ(board.m_nVerticalCell, -1);
  // The range is kept in drag units, not cells: one free cell to the right times the cell width of
  // 10.
  EXPECT_EQ(board.m_afDragRange[2], 10.0f);
  // A vertical pull moves nothing: the block has no vertical moves.
  board.Drag(0.0f, 30.0f);
  EXPECT_EQ(board.m_fDragY, 0.0f);
  // However far the pointer goes, the block stops at the next block or the edge.
  board.Drag(500.0f, 1.0f);
  EXPECT_EQ(board.m_fDragX, 10.0f);
  // Drags add up, and the sum is clamped at each step. The 500 was cut to 10, so -800 ends at 0
  // and the next 7 counts in full; 7 of 10 is past half, so the release moves one cell.
  board.Drag(-800.0f, 0.0f);
  EXPECT_EQ(board.m_fDragX, 0.0f);
  board.Drag(7.0f, 0.0f);
  EXPECT_EQ(board.DraggedBlock(), 2);
  const SlidingDrop drop = board.Release(10.0f, 20.0f);
  EXPECT_TRUE(drop.bPicked);
  EXPECT_TRUE(drop.bMoved);
  EXPECT_EQ(BlockAt(2, 1), 2);
  EXPECT_EQ(board.m_nHorizontalCell, -1);
  EXPECT_EQ(board.m_fDragX, 0.0f);
}

TEST_F(SlidingBoardTest, AReleaseUnderHalfACellPicksButDoesNotMove) {
  Load(SampleSlidingParam());
  board.Press(At(1, 1), 10.0f, 10.0f);
  // Exactly half a cell, the largest offset that still rounds to no move.
  board.Drag(5.0f, 0.0f);
  const SlidingDrop drop = board.Release(10.0f, 10.0f);
  EXPECT_TRUE(drop.bPicked);
  EXPECT_FALSE(drop.bMoved);
  EXPECT_EQ(BlockAt(0, 1), 2);
}

TEST_F(SlidingBoardTest, PressOnABlockThatCannotMovePicksNothing) {
  Load(SampleSlidingParam());
  board.Press(At(0, 0), 10.0f, 10.0f);
  EXPECT_EQ(board.DraggedBlock(), -1);
  EXPECT_FALSE(board.Release(10.0f, 10.0f).bPicked);
}

TEST_F(SlidingBoardTest, TheFirstMovedAxisHoldsForTheDrag) {
  SlidingParamSpec want = SampleSlidingParam();
  // A free cell that moves both ways at the bottom right.
  want.shapes.push_back({{{0, 0}}, 3});
  PlaceSlidingBlock(want.layouts[0], 3, want.shapes[2], 2, 9, 2, 2, 8);
  Load(want);
  board.Press(At(2, 2), 10.0f, 10.0f);
  EXPECT_EQ(board.m_nHorizontalCell, At(2, 2));
  EXPECT_EQ(board.m_nVerticalCell, At(2, 2));
  // The vertical axis wins this drag and the horizontal cell is dropped. The later pull of -8
  // therefore does nothing, although the places to the left are free, and -6 of 10 rounds to one
  // row up.
  board.Drag(1.0f, -6.0f);
  EXPECT_EQ(board.m_nHorizontalCell, -1);
  board.Drag(-8.0f, 0.0f);
  EXPECT_EQ(board.m_fDragX, 0.0f);
  EXPECT_EQ(board.m_fDragY, -6.0f);
  EXPECT_TRUE(board.Release(10.0f, 10.0f).bMoved);
  EXPECT_EQ(BlockAt(2, 1), 9);
}

TEST_F(SlidingBoardTest, ASolvedStartIsNoticedOnlyAfterAMove) {
  SlidingParamSpec want = SampleSlidingParam();
  // The goal lies under the target from the start.
  want.layouts[0][6].flags = 0;
  want.layouts[0][0].flags |= 0x4000;
  Load(want);
  // Dealing does not set the flag even with the goal covered; a release that moves a block does,
  // here one that moves block 2 and leaves the target alone.
  EXPECT_FALSE(board.m_bSolved);
  board.Press(At(1, 1), 10.0f, 10.0f);
  board.Drag(10.0f, 0.0f);
  EXPECT_TRUE(board.Release(10.0f, 10.0f).bMoved);
  EXPECT_TRUE(board.m_bSolved);
}

TEST_F(SlidingBoardTest, TheSolutionLayoutDealsTheSecondBoardAndItsGoals) {
  Load(SampleSlidingParam(), true);
  EXPECT_EQ(BlockAt(0, 1), 1);
  board.Press(At(0, 1), 10.0f, 10.0f);
  // The second layout has the target at (0,1), so 8 of 10 rounds to one row down, onto the goal at
  // (0,2).
  board.Drag(0.0f, 8.0f);
  EXPECT_TRUE(board.Release(10.0f, 10.0f).bMoved);
  EXPECT_TRUE(board.m_bSolved);
}

}  // namespace
