// Seeded games played to the end of their moves: exchanges derived from the hint marks, and
// random drags, never leave a board the rules do not allow.
#include <gtest/gtest.h>

#include <string>

#include "Match3BoardFixture.h"

namespace {

// Idle boards are settled, in place, and hold no run.
::testing::AssertionResult IsRestingBoard(const CMatch3Board& board) {
  // Checked first, so the cell reads below run only on a board that passed.
  if (!board.IsValid()) return ::testing::AssertionFailure() << "invalid board";
  for (int r = 0; r < board.Rows(); ++r)
    for (int c = 0; c < board.Columns(); ++c) {
      // Cell takes column then row, the reverse of the loop order here.
      const Match3Cell& cell = board.Cell(c, r);
      if (cell.m_nState != eCellSettled || cell.m_fFallOffset != 0.0f)
        return ::testing::AssertionFailure() << "cell " << c << "," << r << " not at rest";
      // A run is looked for only from its left or top end, since the scan reaches that cell
      // anyway. The bound comes first and keeps the reads on the board: with 5 columns, only
      // columns 0 to 2 can start one.
      const bool rowRun = c + 2 < board.Columns() && board.Cell(c + 1, r).m_nKind == cell.m_nKind &&
                          board.Cell(c + 2, r).m_nKind == cell.m_nKind;
      const bool columnRun = r + 2 < board.Rows() && board.Cell(c, r + 1).m_nKind == cell.m_nKind &&
                             board.Cell(c, r + 2).m_nKind == cell.m_nKind;
      if (rowRun || columnRun) return ::testing::AssertionFailure() << "a run at " << c << "," << r;
    }
  return ::testing::AssertionSuccess();
}

// Frames until the board rests, re-dealing a board without moves as the level does; the
// items removed are added up.
::testing::AssertionResult Settle(CMatch3Board& board, int* pRemoved, int* pRedeals) {
  // The limit turns a board that keeps moving into a failure instead of a hang. Both counters are
  // added to and never cleared, so the caller sets them to 0 first.
  for (int frame = 0; frame < 5000; ++frame) {
    if (!board.IsValid()) return ::testing::AssertionFailure() << "invalid at frame " << frame;
    // A board already at rest returns before any Advance and adds nothing to the counters.
    if (!board.IsAnimating()) return IsRestingBoard(board);
    Match3Outcome outcome = board.Advance(1.0f);
    *pRemoved += outcome.m_nMarked;
    if (outcome.m_bNoMove) {
      ++*pRedeals;
      // The loop goes on after the deal, so the new board must pass the same checks.
      board.Deal();
    }
  }
  return ::testing::AssertionFailure() << "never rests";
}

// An exchange that makes a run, from a hint mark: the marked cell and the neighbour it goes to.
bool MoveFromMarks(CMatch3Board& board, int* pFrom, int* pTo) {
  const int columns = board.Columns(), rows = board.Rows();
  for (int i = 0; i < board.CellCount(); ++i) {
    if (!board.CellIndex(i).m_bHint) continue;
    const int c = i % columns, r = i / columns;
    const int neighbours[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
    for (const auto& n : neighbours) {
      // Without this test the index would wrap to another row: on 5 columns, the left neighbour of
      // cell 5 would come out as cell 4, the end of the row above.
      if (n[0] < 0 || n[0] >= columns || n[1] < 0 || n[1] >= rows) continue;
      const int j = n[1] * columns + n[0];
      // A mark names a cell but no direction, so the board is asked about each neighbour.
      if (board.ExchangeMakesRun(i, j)) {
        *pFrom = i;
        *pTo = j;
        return true;
      }
    }
  }
  return false;
}

TEST(Match3Play, AThousandExchangeGamesFromTheHintMarksStayValid) {
  int moves = 0, redeals = 0;
  for (int game = 0; game < 1000; ++game) {
    // The seed comes from the game number, so a failing game can be replayed alone.
    SeededRandom random((DWORD)game + 1);
    CMatch3Board board(&random);
    // Boards run from 5 x 5 to 8 x 7; sizes and rules repeat every 12 games, under new seeds.
    const int columns = 5 + game % 4, rows = 5 + game % 3;
    board.SetRules({columns, rows, game % 2, 3 + game % 4, MATCH3_MOVE_EXCHANGE});
    board.SetCellSize(10, 10);
    board.Deal();
    int removed = 0;
    for (int move = 0; move < 15; ++move) {
      ASSERT_TRUE(Settle(board, &removed, &redeals)) << "game " << game << " move " << move;
      int from = 0, to = 0;
      ASSERT_TRUE(MoveFromMarks(board, &from, &to)) << "an idle board always has a marked move";
      // Taken after the first Settle, so items removed while the dealt board came to rest don't
      // count for this exchange.
      const int before = removed;
      // The first click only picks the cell; the second, on its neighbour, makes the exchange.
      ASSERT_EQ(board.ClickCell(from), eExchangeNone);
      ASSERT_EQ(board.ClickCell(to), eExchangeMade) << "game " << game << " move " << move;
      ASSERT_TRUE(Settle(board, &removed, &redeals));
      ASSERT_GE(removed - before, 3) << "an exchange that makes a run removes it";
      ++moves;
    }
  }
  EXPECT_EQ(moves, 15000);
  // Shows that the re-deal branch of Settle was really run.
  EXPECT_GT(redeals, 0) << "some boards ran out of moves";
}

TEST(Match3Play, RandomDragsStayValid) {
  int redeals = 0, turns = 0;
  for (int game = 0; game < 300; ++game) {
    SeededRandom random((DWORD)game + 5000);
    CMatch3Board board(&random);
    const int columns = 4 + game % 5, rows = 4 + game % 4;
    // Every third game, starting with game 0, adds the one-cell rule.
    const DWORD flags = MATCH3_MOVE_DRAG | (game % 3 == 0 ? MATCH3_MOVE_ONE_CELL : 0);
    board.SetRules({columns, rows, 0, 3 + game % 3, flags});
    board.SetCellSize(10, 8);
    board.SetOrigin(20, 30);
    board.Deal();
    // A generator apart from the board's, so choosing drags takes no numbers from the deals.
    std::mt19937 pointer((DWORD)game);
    int removed = 0;
    for (int move = 0; move < 20; ++move) {
      ASSERT_TRUE(Settle(board, &removed, &redeals)) << "game " << game << " move " << move;
      // Steps of a tenth across the board: 4 columns of width 10 give 20 to 59.9, so the press
      // lands on a cell.
      const float x = 20 + (float)(pointer() % (columns * 100)) / 10.0f;
      const float y = 30 + (float)(pointer() % (rows * 80)) / 10.0f;
      board.PointerDown(x + 0.01f, y + 0.01f, 0, 0);
      // The cast comes before the subtraction because the generator is unsigned and would wrap
      // below 40. Each offset is -40 to 40, so a drag may leave the board.
      const float dx = (float)((int)(pointer() % 81) - 40), dy = (float)((int)(pointer() % 81) - 40);
      board.PointerMove(x + dx, y + dy, 0, 0, true);
      board.PointerMove(x + dx * 1.5f, y + dy * 1.5f, 0, 0, true);
      turns += board.PointerUp().m_bTurned ? 1 : 0;
    }
  }
  // A single drag need not turn anything, but if none did, the test would have tried nothing.
  EXPECT_GT(turns, 0);
}

}  // namespace
