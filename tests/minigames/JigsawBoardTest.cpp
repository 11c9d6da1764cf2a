// The jigsaw's rules without a renderer: the scramble, the solved test, every move, the modes,
// the pointer's slides and line drags, the clicks and the board's part of the progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ByteStream.h"
#include "CaseNames.h"
#include "JigsawBoard.h"
#include "JigsawFileWriter.h"

namespace {

// With 10 units to a place, half a place is exactly 5.0, so the drag cases can hit the rounding
// tie itself instead of a value near it.
const float kCell = 10.0f;

// A board with a seeded generator and 10 x 10 places.
struct Board {
  // The cases in this file show the flag bits: 0x01 slide into the hole, 0x02 horizontal, 0x04
  // vertical, 0x08 line drags, 0x10 exchange, 0x20 turn and 0x40 flip. So 0x07 is sliding on both
  // axes. A hole of 0xFFFF means the board has none; other values name the piece that acts as the
  // hole.
  explicit Board(BYTE columns, BYTE rows, WORD hole, WORD flags, unsigned seed = 1)
      : generator(seed), board([this] { return (DWORD)generator(); }) {
    // EXPECT rather than ASSERT, because the fatal macros return from the function and cannot be
    // used in a constructor.
    EXPECT_TRUE(board.Setup(columns, rows, hole, flags));
    board.SetCellSize(kCell, kCell);
  }
  // The piece numbers given place by place, unflipped and unturned.
  void Lay(const std::vector<int>& pieces) {
    // Only the pieces are replaced, with their turns, flips and slide marks cleared; selection,
    // solved flag and animation stay as they were. There is no bounds check, so the list must not
    // be longer than the board.
    for (size_t i = 0; i < pieces.size(); ++i) board.m_aPieces[i] = JigsawPiece{(WORD)pieces[i], 0, 0, 0, 0};
  }
  // Turns and flips are left out, so two boards with equal lists can still differ in how their
  // pieces lie.
  std::vector<int> Pieces() const {
    std::vector<int> out;
    for (const JigsawPiece& p : board.m_aPieces) out.push_back(p.m_wPiece);
    return out;
  }
  // The middle of a place.
  float X(int column) const { return (column + 0.5f) * kCell; }
  float Y(int row) const { return (row + 0.5f) * kCell; }
  // Goes straight to ClickPlace without the pointer calls. The result is true only when the click
  // made a move; selecting or clearing a piece gives false.
  bool Click(int column, int row) { return board.ClickPlace(X(column), Y(row)); }
  // A whole gesture with a single move between press and release, so the offset reaches the board
  // in one jump. Offsets are in board units: 6.0 is six tenths of a place.
  void Drag(int column, int row, float dx, float dy) {
    board.PointerDown(X(column), Y(row));
    board.PointerMove(X(column) + dx, Y(row) + dy);
    board.PointerUp();
  }
  // Must stay declared before board: members are built in this order and destroyed in reverse, so
  // the generator is alive whenever the board's lambda draws from it. The lambda holds this, so a
  // Board has to stay where it was built.
  std::mt19937 generator;
  CJigsawBoard board;
};

// The solved order, where place i holds piece i.
std::vector<int> Home(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

// One scramble setup: the board, its allowed moves and how many to make. The last field says
// whether any allowed move can change what the solved test sees.
struct ShuffleCase {
  std::string name;
  BYTE columns, rows;
  WORD hole, flags;
  BYTE moves;
  bool scrambled;  // false: every piece stays home
};

class JigsawShuffle : public testing::TestWithParam<ShuffleCase> {};

// The scrambled cases include counts that can undo themselves: ten slides may bring the hole back,
// and three equal shifts of a row of three restore it. The others have no useful move at all, such
// as 0x01 with no axis, or rows one place wide where a horizontal shift changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Flags, JigsawShuffle,
    testing::Values(ShuffleCase{"exchange", 3, 3, 0xFFFF, 0x10, 5, true},
                    ShuffleCase{"slide both axes with a hole", 3, 3, 8, 0x07, 10, true},
                    ShuffleCase{"slide vertically only", 3, 3, 8, 0x05, 10, true},
                    ShuffleCase{"line drags", 3, 2, 0xFFFF, 0x0F, 3, true},
                    ShuffleCase{"line drags one way on one row", 4, 1, 0xFFFF, 0x0B, 1, true},
                    ShuffleCase{"turn", 2, 2, 0xFFFF, 0x20, 1, true},
                    ShuffleCase{"flip", 2, 2, 0xFFFF, 0x40, 1, true},
                    ShuffleCase{"exchange one move of two", 2, 1, 0xFFFF, 0x10, 1, true},
                    ShuffleCase{"no flags", 3, 3, 8, 0x00, 10, false},
                    ShuffleCase{"no scramble moves", 3, 3, 0xFFFF, 0x10, 0, false},
                    ShuffleCase{"slide without an axis", 3, 3, 8, 0x01, 10, false},
                    ShuffleCase{"slide without a hole", 3, 3, 0xFFFF, 0x07, 10, false},
                    ShuffleCase{"exchange of one place", 1, 1, 0xFFFF, 0x10, 10, false},
                    ShuffleCase{"line drags across a single line", 1, 3, 0xFFFF, 0x0B, 10, false},
                    ShuffleCase{"turning only the hole", 1, 1, 0, 0x20, 10, false}),
    NameOfCase());

// Fifty seeds are tried because a random walk ends at home only now and then, and a single seed
// could miss it.
TEST_P(JigsawShuffle, NeverStartsWholeWhenAMoveAppliesAndEndsWhenNone) {
  const ShuffleCase& c = GetParam();
  for (unsigned seed = 1; seed <= 50; ++seed) {
    Board b(c.columns, c.rows, c.hole, c.flags, seed);
    b.board.Shuffle(c.moves);
    // The stored flag stays 0 even where the pieces are all home. m_bSolved records a finished
    // game, while IsSolved looks at the pieces now, so the two can differ after a scramble.
    EXPECT_EQ(b.board.m_bSolved, 0);
    EXPECT_EQ(b.board.m_wSelection, JIGSAW_NO_SELECTION);
    EXPECT_FALSE(b.board.IsAnimating());
    if (c.scrambled) {
      // ASSERT ends the test at the first bad seed and prints it, so that the same scramble can be
      // run again.
      ASSERT_FALSE(b.board.IsSolved()) << "seed " << seed;
    } else {
      // Turning the single place of a hole changes nothing the test looks at.
      std::vector<int> pieces = b.Pieces();
      EXPECT_EQ(pieces, Home(c.columns * c.rows));
      EXPECT_TRUE(b.board.IsSolved());
    }
  }
}

TEST(JigsawBoard, ShuffleKeepsEveryPieceOnceAndTheHoleWhole) {
  Board b(4, 3, 5, 0x77);
  b.board.Shuffle(40);
  // Sorting turns "every piece exactly once" into one comparison: a lost or doubled piece would
  // leave a gap or a repeat in 0 to 11.
  std::vector<int> pieces = b.Pieces();
  std::sort(pieces.begin(), pieces.end());
  EXPECT_EQ(pieces, Home(12));
}

TEST(JigsawBoard, AStuckGeneratorCannotHoldTheScrambleForEver) {
  // Always the first move type and the first direction: above, which a top-row hole lacks.
  CJigsawBoard board([] { return (DWORD)0; });
  // Piece 1 is the hole and sits in the middle of the top row, so a generator that returns 0 each
  // time keeps asking for the place above it. Shuffle has to give up after a bounded number of
  // tries, and the board is left whole.
  ASSERT_TRUE(board.Setup(3, 3, 1, 0x05));
  board.Shuffle(255);
  EXPECT_TRUE(board.IsSolved());
  EXPECT_EQ(board.m_bSolved, 0);
}

struct ModeCase {
  std::string name;
  WORD flags;
  // Bar ids 6 to 13.
  std::vector<int> bar;
};

class JigsawModes : public testing::TestWithParam<ModeCase> {};

// The expected bytes are pairs of active and offered: ids 6 and 7 for slide, 8 and 9 for exchange,
// 10 and 11 for turn, 12 and 13 for flip. At most one mode is active, chosen in the order
// exchange, slide, turn, flip, and the other allowed ones are offered. For 0x27 slide is active
// (6) and turn is offered (11).
INSTANTIATE_TEST_SUITE_P(Preference, JigsawModes,
                         testing::Values(ModeCase{"none", 0x00, {0, 0, 0, 0, 0, 0, 0, 0}},
                                         ModeCase{"exchange first", 0x71, {0, 1, 1, 0, 0, 1, 0, 1}},
                                         ModeCase{"slide before turn", 0x27, {1, 0, 0, 0, 0, 1, 0, 0}},
                                         ModeCase{"turn before flip", 0x60, {0, 0, 0, 0, 1, 0, 0, 1}},
                                         ModeCase{"flip alone", 0x40, {0, 0, 0, 0, 0, 0, 1, 0}},
                                         ModeCase{"line drags are no mode", 0x0E, {0, 0, 0, 0, 0, 0, 0, 0}}),
                         NameOfCase());

TEST_P(JigsawModes, ActiveAndOfferedFromTheFlags) {
  Board b(3, 3, 0xFFFF, GetParam().flags);
  b.board.Shuffle(3);
  // Indexed by bar id and zeroed first, so an id the board does not write reads as 0. The range
  // below ends at 14, one past the last mode id.
  BYTE bar[21] = {};
  b.board.WriteModeFlags(bar);
  EXPECT_EQ(std::vector<int>(bar + 6, bar + 14), GetParam().bar);
}

TEST(JigsawBoard, ModeButtonsSwitchOnlyAllowedModes) {
  Board b(3, 3, 0xFFFF, 0x31);
  b.board.Shuffle(3);
  // A selection is planted so that the switch can be seen to drop it; a piece picked in one mode
  // must not carry over into the next.
  b.board.m_wSelection = 2;
  BYTE bar[21] = {};
  // Id 11 is the offered turn button. The flags 0x31 allow slide, exchange and turn, so afterwards
  // slide and exchange are the offered ones.
  b.board.ClickBar(11);
  EXPECT_EQ(b.board.m_nMode, eJigsawModeTurn);
  EXPECT_EQ(b.board.m_wSelection, JIGSAW_NO_SELECTION);
  EXPECT_EQ(b.board.TakeEvents(), (DWORD)eJigsawEventMoveSound);
  b.board.WriteModeFlags(bar);
  EXPECT_EQ(std::vector<int>(bar + 6, bar + 14), (std::vector<int>{0, 1, 0, 1, 1, 0, 0, 0}));
  // Flipping is not allowed: the mode stays.
  b.board.ClickBar(13);
  EXPECT_EQ(b.board.m_nMode, eJigsawModeTurn);
  // Saved flags bring the mode back; a mode the param does not allow is not taken.
  BYTE saved[21] = {};
  saved[6] = 1;
  b.board.ReadModeFlags(saved);
  EXPECT_EQ(b.board.m_nMode, eJigsawModeSlide);
  saved[6] = 0;
  saved[12] = 1;
  // Byte 12 asks for flip, which 0x31 lacks. The board does not keep the slide mode it was in but
  // falls back to the first allowed mode in the order of preference, which is exchange.
  b.board.ReadModeFlags(saved);
  EXPECT_EQ(b.board.m_nMode, eJigsawModeExchange);
}

TEST(JigsawBoard, SolvedIgnoresOnlyTheHolesPlace) {
  Board b(2, 2, 3, 0x07);
  EXPECT_TRUE(b.board.IsSolved());
  // The hole piece is at home in place 3, where its turns and flip do not count. The same change
  // on any other piece would break the picture.
  b.board.m_aPieces[3].m_bTurns = 2;
  b.board.m_aPieces[3].m_bFlipped = 1;
  EXPECT_TRUE(b.board.IsSolved());
  b.board.m_aPieces[0].m_bTurns = 1;
  EXPECT_FALSE(b.board.IsSolved());
  // The hole away from home leaves another piece out of its place.
  b.Lay({0, 1, 3, 2});
  EXPECT_FALSE(b.board.IsSolved());
  b.board.m_aPieces[0].m_bFlipped = 1;
  b.Lay({0, 1, 2, 3});
  b.board.m_aPieces[1].m_bFlipped = 1;
  EXPECT_FALSE(b.board.IsSolved());
}

TEST(JigsawBoard, FlipSolvesAtOnceTurnAfterItsAnimation) {
  Board b(2, 1, 0xFFFF, 0x60);
  b.board.m_aPieces[1].m_bFlipped = 1;
  // A flip has no animation, so the solved test runs inside the call and both events are waiting
  // at once.
  EXPECT_TRUE(b.board.FlipPiece(1));
  EXPECT_FALSE(b.board.IsAnimating());
  EXPECT_EQ(b.board.m_bSolved, 1);
  EXPECT_EQ(b.board.TakeEvents(), (DWORD)(eJigsawEventMoveSound | eJigsawEventSolvedByPlay));

  // One turn from 3 wraps to 0, so the piece is upright in the data as soon as RotatePiece
  // returns. The solved flag was set by the flip above and is cleared to watch it being set again.
  b.board.m_aPieces[0].m_bTurns = 3;
  b.board.m_bSolved = 0;
  EXPECT_TRUE(b.board.RotatePiece(0));
  EXPECT_EQ(b.board.m_aPieces[0].m_bTurns, 0);
  EXPECT_EQ(b.board.m_nAnimation, eJigsawTurning);
  EXPECT_EQ(b.board.m_nMovingA, 0);
  // The pieces already form the picture, but the win waits until the turning has been shown.
  EXPECT_EQ(b.board.m_bSolved, 0);
  EXPECT_EQ(b.board.TakeEvents(), (DWORD)eJigsawEventMoveSound);
  // 0.15 a tick: the seventh tick passes 1.
  for (int i = 0; i < 6; ++i) b.board.Advance(1.0f);
  EXPECT_TRUE(b.board.IsAnimating());
  EXPECT_EQ(b.board.TakeEvents(), 0u);
  b.board.Advance(1.0f);
  EXPECT_FALSE(b.board.IsAnimating());
  EXPECT_EQ(b.board.m_fProgress, 0.0f);
  EXPECT_EQ(b.board.m_nMovingA, -1);
  EXPECT_EQ(b.board.m_bSolved, 1);
  EXPECT_EQ(b.board.TakeEvents(), (DWORD)eJigsawEventSolvedByPlay);
}

// One click on a 3 x 3 board, where place = row * 3 + column. Place 3 therefore has place 0 above
// it, 6 below it and 4 to its right.
struct SlideCase {
  std::string name;
  WORD flags;
  std::vector<int> pieces;  // 3 x 3, hole piece 4
  int clicked;
  int hole;  // where the hole was taken from, -1 no move
};

class JigsawSlideIntoHole : public testing::TestWithParam<SlideCase> {};

// The last case guards the row ends: places 2 and 3 follow each other in the array, but one ends
// the top row and the other starts the next, so the piece must not slide.
INSTANTIATE_TEST_SUITE_P(
    Neighbours, JigsawSlideIntoHole,
    testing::Values(SlideCase{"above", 0x07, {4, 1, 2, 3, 0, 5, 6, 7, 8}, 3, 0},
                    SlideCase{"below", 0x07, {0, 1, 2, 3, 5, 6, 4, 7, 8}, 3, 6},
                    SlideCase{"left", 0x07, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 5, 4},
                    SlideCase{"right", 0x07, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3, 4},
                    SlideCase{"vertical not allowed", 0x03, {4, 1, 2, 3, 0, 5, 6, 7, 8}, 3, -1},
                    SlideCase{"horizontal not allowed", 0x05, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 3, -1},
                    SlideCase{"diagonal", 0x07, {4, 1, 2, 3, 0, 5, 6, 7, 8}, 4, -1},
                    SlideCase{"no wrap from the row's end", 0x07, {0, 1, 2, 4, 3, 5, 6, 7, 8}, 2, -1}),
    NameOfCase());

TEST_P(JigsawSlideIntoHole, ExchangesWithTheFirstNeighbourHoldingTheHole) {
  const SlideCase& c = GetParam();
  Board b(3, 3, 4, c.flags);
  b.Lay(c.pieces);
  // Read before the slide, since the clicked place holds the hole afterwards.
  const WORD piece = b.board.m_aPieces[c.clicked].m_wPiece;
  const bool moved = b.board.SlideIntoHole(c.clicked);
  EXPECT_EQ(moved, c.hole >= 0);
  if (!moved) {
    EXPECT_EQ(b.Pieces(), c.pieces);
    return;
  }
  // The exchange in the data is complete when SlideIntoHole returns; the two moving places only
  // tell the animation what to show.
  EXPECT_EQ(b.board.m_aPieces[c.clicked].m_wPiece, 4);
  EXPECT_EQ(b.board.m_aPieces[c.hole].m_wPiece, piece);
  EXPECT_EQ(b.board.m_nAnimation, eJigsawSliding);
  EXPECT_EQ(b.board.m_nMovingA, c.clicked);
  EXPECT_EQ(b.board.m_nMovingB, c.hole);
}

TEST(JigsawBoard, ASlideThatCompletesThePictureSolvesWhenItLands) {
  Board b(3, 1, 2, 0x03);
  b.Lay({0, 2, 1});
  // The hole is in place 1, so piece 1 slides left from place 2 and gives 0, 1, 2. The solved flag
  // still waits for the seven ticks of 0.15 that carry the progress past 1.
  EXPECT_TRUE(b.Click(2, 0));
  EXPECT_EQ(b.board.m_bSolved, 0);
  for (int i = 0; i < 7; ++i) b.board.Advance(1.0f);
  EXPECT_EQ(b.board.m_bSolved, 1);
}

// A press on a line that holds the hole, dragged along that line. The same lists serve a row and a
// column, as place i is the i-th along the line in both.
struct MultiSlideCase {
  std::string name;
  std::vector<int> pieces;  // 4 x 1 or 1 x 4, hole piece 3
  bool row;
  int pressed;
  float offset;  // along the line
  std::vector<int> after;
};

class JigsawMultiSlide : public testing::TestWithParam<MultiSlideCase> {};

// With the hole in place 0 and a press on place 2, a drag of -6 moves the pieces of places 1 and 2
// one place left, and the hole ends where the press was: 3, 0, 1, 2 becomes 0, 1, 3, 2. The drag
// must pass half a place, so -5 does nothing.
INSTANTIATE_TEST_SUITE_P(
    Marks, JigsawMultiSlide,
    testing::Values(MultiSlideCase{"two pieces left", {3, 0, 1, 2}, true, 2, -6.0f, {0, 1, 3, 2}},
                    MultiSlideCase{"three pieces left", {3, 0, 1, 2}, true, 3, -6.0f, {0, 1, 2, 3}},
                    MultiSlideCase{"two pieces right", {0, 1, 2, 3}, true, 1, 6.0f, {0, 3, 1, 2}},
                    MultiSlideCase{"two pieces up", {3, 0, 1, 2}, false, 2, -6.0f, {0, 1, 3, 2}},
                    MultiSlideCase{"half a cell moves nothing", {3, 0, 1, 2}, true, 2, -5.0f, {3, 0, 1, 2}},
                    MultiSlideCase{"away from the hole", {3, 0, 1, 2}, true, 2, 6.0f, {3, 0, 1, 2}}),
    NameOfCase());

TEST_P(JigsawMultiSlide, MovesEveryMarkedPieceTowardsTheHole) {
  const MultiSlideCase& c = GetParam();
  Board b(c.row ? 4 : 1, c.row ? 1 : 4, 3, 0x07);
  b.board.Shuffle(0);
  b.Lay(c.pieces);
  const int column = c.row ? c.pressed : 0, row = c.row ? 0 : c.pressed;
  b.board.PointerDown(b.X(column), b.Y(row));
  // From the pressed piece up to the one next to the hole.
  const int hole = std::find(c.pieces.begin(), c.pieces.end(), 3) - c.pieces.begin();
  for (int i = 0; i < 4; ++i) {
    // The pressed place counts and the hole's does not. With the hole at 3 and a press on 1,
    // places 1 and 2 are marked; with the hole at 0 and a press on 2, again 1 and 2.
    const bool between = (i > hole && i <= c.pressed) || (i < hole && i >= c.pressed);
    EXPECT_EQ(b.board.m_aPieces[i].m_bSlideMarks != 0, between) << "place " << i;
  }
  b.board.PointerMove(b.X(column) + (c.row ? c.offset : 0.0f), b.Y(row) + (c.row ? 0.0f : c.offset));
  b.board.PointerUp();
  EXPECT_EQ(b.Pieces(), c.after);
  // The sound is expected in every case, also in the two that move nothing. The mask leaves other
  // events unchecked, as the case of three pieces ends in the home order.
  EXPECT_EQ(b.board.TakeEvents() & eJigsawEventMoveSound, (DWORD)eJigsawEventMoveSound);
  EXPECT_EQ(b.board.m_nDragColumn, -1);
  EXPECT_EQ(b.board.m_fDragOffsetX, 0.0f);
}

TEST(JigsawBoard, APieceOutOfLineWithTheHoleSlidesNothing) {
  Board b(3, 3, 8, 0x07);
  b.board.Shuffle(0);
  // Place 0 shares neither row nor column with the hole in place 8, so no piece gets a mark and
  // the drag has nothing to move.
  b.board.PointerDown(b.X(0), b.Y(0));
  for (const JigsawPiece& piece : b.board.m_aPieces) EXPECT_EQ(piece.m_bSlideMarks, 0);
  b.board.PointerMove(b.X(0) + 9.0f, b.Y(0));
  b.board.PointerUp();
  EXPECT_EQ(b.Pieces(), Home(9));
  // The drag is held to one cell and the axis kept once chosen.
  b.board.PointerDown(b.X(2), b.Y(1));
  b.board.PointerMove(b.X(2) + 1.0f, b.Y(1) + 3.0f);
  // The first move, 1 across and 3 down, settled on the vertical axis. The 8 across is then
  // ignored, and the 40 down is cut to one place, 10.
  b.board.PointerMove(b.X(2) + 8.0f, b.Y(1) + 40.0f);
  EXPECT_EQ(b.board.m_fDragOffsetX, 0.0f);
  EXPECT_EQ(b.board.m_fDragOffsetY, kCell);
}

struct LineCase {
  std::string name;
  bool row;
  float offset;
  int shift;  // places moved right or down
};

class JigsawLineDrag : public testing::TestWithParam<LineCase> {};

// Shifts go to the nearest whole place and exact halves go towards zero: 5 gives 0, 15 gives 1 and
// -15 gives -1, while 16 gives 2.
INSTANTIATE_TEST_SUITE_P(Rounding, JigsawLineDrag,
                         testing::Values(LineCase{"half a cell", true, 5.0f, 0}, LineCase{"over half", true, 6.0f, 1},
                                         LineCase{"one and a half", true, 15.0f, 1},
                                         LineCase{"over one and a half", true, 16.0f, 2},
                                         LineCase{"back over half", true, -6.0f, -1},
                                         LineCase{"column down", false, 6.0f, 1},
                                         LineCase{"column up one and a half", false, -15.0f, -1}),
                         NameOfCase());

TEST_P(JigsawLineDrag, RotatesByWholePlacesWithWrapAround) {
  const LineCase& c = GetParam();
  Board b(4, 4, 0xFFFF, 0x0F);
  b.board.Shuffle(0);
  // Start from the far end so that the pointer stays inside the board.
  const int at = c.offset > 0 ? 0 : 3;
  b.Drag(c.row ? at : 1, c.row ? 1 : at, c.row ? c.offset : 0.0f, c.row ? 0.0f : c.offset);
  for (int i = 0; i < 4; ++i) {
    // Finds the place a piece came from. In C++ the remainder of a negative number is negative,
    // hence the added 4: with a shift of 1, place 0 gives -1, then 3, so the last piece wraps
    // round to the front.
    const int from = ((i - c.shift) % 4 + 4) % 4;
    const int place = c.row ? b.board.Place(i, 1) : b.board.Place(1, i);
    const int home = c.row ? b.board.Place(from, 1) : b.board.Place(1, from);
    EXPECT_EQ(b.board.m_aPieces[place].m_wPiece, home) << "line place " << i;
  }
  EXPECT_EQ(b.board.TakeEvents(), (DWORD)eJigsawEventMoveSound);
}

TEST(JigsawBoard, ALineDragThatRestoresThePictureSolvesAtOnce) {
  Board b(3, 2, 0xFFFF, 0x0B);
  b.board.Shuffle(0);
  // Moves the top row one place right, giving 2, 0, 1. The drag of -8 below rounds to one place
  // left and undoes it.
  b.board.RotateRow(0, 1);
  EXPECT_FALSE(b.board.IsSolved());
  b.Drag(2, 0, -8.0f, 0.0f);
  // No Advance is needed here: unlike a slide into the hole, a line drag is finished on release,
  // so the solved test runs there.
  EXPECT_EQ(b.board.m_bSolved, 1);
  EXPECT_EQ(b.board.TakeEvents(), (DWORD)(eJigsawEventMoveSound | eJigsawEventSolvedByPlay));
}

TEST(JigsawBoard, PlacesAreHitOnlyStrictlyInside) {
  Board b(2, 2, 0xFFFF, 0x10);
  EXPECT_EQ(b.board.PieceAt(5.0f, 5.0f), 0);
  EXPECT_EQ(b.board.PieceAt(15.0f, 15.0f), 3);
  // The shared edge at 10 belongs to neither neighbour, and the outer edges at 0 and 20 do not
  // count either. The result is then -1, which must not be used as an index.
  EXPECT_EQ(b.board.PieceAt(10.0f, 5.0f), -1);
  EXPECT_EQ(b.board.PieceAt(5.0f, 0.0f), -1);
  EXPECT_EQ(b.board.PieceAt(20.0f, 5.0f), -1);
  EXPECT_EQ(b.board.PieceAt(-1.0f, 5.0f), -1);
}

TEST(JigsawBoard, ClicksSelectExchangeAndClear) {
  // Flags 0x13 allow exchange and horizontal sliding. Exchange is preferred, so the first clicks
  // select pieces even though the hole could take a slide.
  Board b(3, 1, 2, 0x13);
  b.board.Shuffle(0);
  b.Lay({1, 0, 2});
  // The hole's place does nothing.
  EXPECT_FALSE(b.Click(2, 0));
  EXPECT_EQ(b.board.m_wSelection, JIGSAW_NO_SELECTION);
  EXPECT_FALSE(b.Click(0, 0));
  EXPECT_EQ(b.board.m_wSelection, 0);
  // The selected piece again clears it.
  EXPECT_FALSE(b.Click(0, 0));
  EXPECT_EQ(b.board.m_wSelection, JIGSAW_NO_SELECTION);
  EXPECT_FALSE(b.Click(0, 0));
  EXPECT_TRUE(b.Click(1, 0));
  EXPECT_EQ(b.Pieces(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(b.board.m_wSelection, JIGSAW_NO_SELECTION);
  EXPECT_EQ(b.board.m_nAnimation, eJigsawExchanging);
  // A selection outside exchange mode takes no second click.
  for (int i = 0; i < 7; ++i) b.board.Advance(1.0f);
  EXPECT_EQ(b.board.m_bSolved, 1);
  // Id 7 is the offered slide button. The selection is set by hand afterwards, since changing the
  // mode clears it.
  b.board.ClickBar(7);
  b.board.m_wSelection = 0;
  // Place 1 is next to the hole and could slide, yet the leftover selection makes the click do
  // nothing. The same click works below once it is cleared.
  EXPECT_FALSE(b.Click(1, 0));
  EXPECT_EQ(b.Pieces(), (std::vector<int>{0, 1, 2}));
  // In slide mode a click slides into the hole.
  b.board.m_wSelection = JIGSAW_NO_SELECTION;
  EXPECT_TRUE(b.Click(1, 0));
  EXPECT_EQ(b.Pieces(), (std::vector<int>{0, 2, 1}));
}

TEST(JigsawBoard, TurnAndFlipModesAnswerClicks) {
  Board b(2, 1, 0xFFFF, 0x60);
  b.board.Shuffle(0);
  // Turn is preferred over flip with 0x60, so the first click turns without a mode button.
  EXPECT_TRUE(b.Click(1, 0));
  EXPECT_EQ(b.board.m_aPieces[1].m_bTurns, 1);
  for (int i = 0; i < 7; ++i) b.board.Advance(1.0f);
  b.board.ClickBar(13);
  EXPECT_TRUE(b.Click(0, 0));
  EXPECT_EQ(b.board.m_aPieces[0].m_bFlipped, 1);
}

TEST(JigsawBoard, SkipSolvesWithoutHintsAndSolveOnlyShowsThePicture) {
  Board b(3, 3, 0xFFFF, 0x30);
  b.board.Shuffle(10);
  const std::vector<int> scrambled = b.Pieces();
  // Showing the picture is left to the event's receiver; the board itself keeps its scramble and
  // does not count as solved.
  b.board.ClickBar(2);
  EXPECT_EQ(b.board.TakeEvents(), (DWORD)(eJigsawEventShowObjective | eJigsawEventMoveSound));
  EXPECT_EQ(b.Pieces(), scrambled);
  EXPECT_EQ(b.board.m_bSolved, 0);
  b.board.ClickBar(4);
  // A skip raises its own event instead of the one for a win by play, so the receiver can tell
  // them apart.
  EXPECT_EQ(b.board.TakeEvents(), (DWORD)eJigsawEventSolvedBySkip);
  EXPECT_EQ(b.Pieces(), Home(9));
  EXPECT_EQ(b.board.m_bSolved, 1);
  EXPECT_TRUE(b.board.IsSolved());
  // Restart scrambles again with the same count.
  b.board.ClickBar(0);
  EXPECT_EQ(b.board.m_bSolved, 0);
  EXPECT_FALSE(b.board.IsSolved());
  EXPECT_EQ(b.board.TakeEvents(), (DWORD)eJigsawEventMoveSound);
}

TEST(JigsawBoard, ProgressRoundTrip) {
  Board b(3, 2, 5, 0x77);
  b.board.Shuffle(20);
  // Marks and a selection are planted so that these fields carry something other than their
  // defaults; a field left out of the stream would otherwise pass unnoticed.
  b.board.m_aPieces[1].m_bSlideMarks = 4;
  b.board.m_wSelection = 4;
  ByteStream stream;
  ASSERT_TRUE(b.board.WriteProgress(&stream));
  // Six bytes for each of the 6 pieces, plus 3: the two of the selection and one more. That makes
  // 39, and a change in the layout shows here first.
  EXPECT_EQ(stream.Bytes().size(), 6u * 6 + 3);
  Board c(3, 2, 5, 0x77);
  ASSERT_TRUE(c.board.ReadProgress(&stream));
  // Reading must use up exactly what was written, or whatever follows the board's part in a stream
  // would be read from the wrong position.
  EXPECT_EQ(stream.Left(), "");
  EXPECT_EQ(c.Pieces(), b.Pieces());
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(c.board.m_aPieces[i].m_bTurns, b.board.m_aPieces[i].m_bTurns);
    EXPECT_EQ(c.board.m_aPieces[i].m_bFlipped, b.board.m_aPieces[i].m_bFlipped);
    EXPECT_EQ(c.board.m_aPieces[i].m_bSlideMarks, b.board.m_aPieces[i].m_bSlideMarks);
  }
  EXPECT_EQ(c.board.m_wSelection, 4);
}

struct ProgressCase {
  std::string name;
  std::vector<JigsawPieceSpec> pieces;
  uint16_t selection;
  size_t cut;  // bytes taken off the end
};

class JigsawBadProgress : public testing::TestWithParam<ProgressCase> {};

// Each case breaks one rule: pieces must be distinct and below the number of places, turns run
// from 0 to 3, and a selection must name a place. The full data is 4 * 6 + 3 = 27 bytes; taking 1
// off cuts the selection, and taking 5 off goes beyond the 3 extra bytes into a piece.
INSTANTIATE_TEST_SUITE_P(
    Refused, JigsawBadProgress,
    testing::Values(ProgressCase{"a piece twice", {{0}, {0}, {2}, {3}}, 0xFFFF, 0},
                    ProgressCase{"a piece past the board", {{0}, {1}, {2}, {4}}, 0xFFFF, 0},
                    ProgressCase{"four turns", {{0}, {1, 0, 4}, {2}, {3}}, 0xFFFF, 0},
                    ProgressCase{"a selection past the board", {{0}, {1}, {2}, {3}}, 4, 0},
                    ProgressCase{"cut in the selection", {{0}, {1}, {2}, {3}}, 0xFFFF, 1},
                    ProgressCase{"cut in a piece", {{0}, {1}, {2}, {3}}, 0xFFFF, 5}),
    NameOfCase());

TEST_P(JigsawBadProgress, LeavesTheBoardAsItWas) {
  const ProgressCase& c = GetParam();
  Board b(2, 2, 0xFFFF, 0x10);
  // The reversed order differs from the stream's in every place, so a reader that stored pieces
  // before checking the rest would be caught. ReadProgress has to accept everything or change
  // nothing.
  b.Lay({3, 2, 1, 0});
  std::string bytes = JigsawBoardProgressBytes(c.pieces, 1, c.selection);
  bytes.resize(bytes.size() - c.cut);
  ByteStream stream(bytes);
  EXPECT_FALSE(b.board.ReadProgress(&stream));
  EXPECT_EQ(b.Pieces(), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(b.board.m_bSolved, 0);
}

}  // namespace
