// A match-three level's head and param tails as the level reads them after the param heads,
// then the board and the level's part of the last param's progress record; the board is played
// for a few moves. The first byte is the param count less one (modulo 4).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ByteStream.h"
#include "FuzzSupport.h"
#include "Match3Board.h"
#include "Match3Definition.h"

namespace {

// The same draws for every input.
class FuzzRandom : public CMatch3Random {
 public:
  void Reseed() override { m_state = 12345; }
  DWORD Next() override { return m_state = m_state * 1664525u + 1013904223u; }

 private:
  DWORD m_state = 1;
};

void PlayAFewMoves(CMatch3Board& board) {
  for (int i = 0; i < board.CellCount() && i < 4; ++i) {
    board.ClickCell(i);
    board.ClickCell(i + 1 < board.CellCount() ? i + 1 : 0);
    for (int frame = 0; frame < 200 && board.IsAnimating(); ++frame) {
      Match3Outcome outcome = board.Advance(3.0f);
      FUZZ_CHECK(board.IsValid());
      if (outcome.m_bNoMove) board.Deal();
    }
  }
  board.PointerDown(15.0f, 15.0f, 0.0f, 0.0f);
  board.PointerMove(15.0f, 40.0f, 0.0f, 0.0f, true);
  board.PointerUp();
  FUZZ_CHECK(board.IsValid());
  board.SolveMostFrequent();
  FUZZ_CHECK(board.IsValid());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int params = 1 + data[0] % 4;
  ByteStream stream(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  Match3Head head{};
  if (ReadMatch3Head(&stream, &head) != 0) return 0;
  Match3Tail tail{};
  for (int i = 0; i < params; ++i) {
    memset(&tail, 0xCD, sizeof tail);
    if (ReadMatch3Tail(&stream, &tail) != 0) return 0;
    FUZZ_CHECK(IsPlayableMatch3Tail(tail));
    FUZZ_CHECK(memchr(tail.m_szTexture, 0, sizeof tail.m_szTexture) != nullptr);
  }
  FuzzRandom random;
  CMatch3Board board(&random);
  board.SetRules({tail.m_byColumns, tail.m_byRows, tail.m_byFirstKind, tail.m_byKindCount, tail.m_byMoveFlags});
  board.SetCellSize(10.0f, 10.0f);
  const size_t before = stream.Consumed();
  if (!board.Load(&stream)) {
    // A refused record leaves the empty board it found.
    FUZZ_CHECK(board.m_nAnimation == eAnimIdle && board.m_nMovingA == MATCH3_NO_CELL);
    return 0;
  }
  FUZZ_CHECK(stream.Consumed() - before == (size_t)board.CellCount() * MATCH3_CELL_SIZE + 16);
  FUZZ_CHECK(board.IsValid());
  Match3ProgressTail progress{};
  if (ReadMatch3ProgressTail(&stream, &progress) == 0) {
    const bool kept = board.SetSelection(progress.m_wSelection);
    FUZZ_CHECK(kept == (progress.m_wSelection == MATCH3_NO_SELECTION || progress.m_wSelection < board.CellCount()));
    FUZZ_CHECK(board.IsValid());
  }
  // Larger boards take long to search for moves; their load is what matters.
  if (board.CellCount() <= 36) PlayAFewMoves(board);
  return 0;
}
