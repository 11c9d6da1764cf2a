// The first move of a shortest way to the sliding puzzle's goal, found over the board's own
// moves: what a player who has thought the puzzle through plays next.
#pragma once

#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SlidingBoard.h"

inline std::string SlidingBoardKey(const CSlidingBoard& board) {
  std::string key;
  for (const SlidingCell& c : board.Cells()) key += (char)c.m_wBlock;
  return key;
}

// The cell of the block to move and the columns and rows it goes; false when no way leads to
// the goal.
inline bool FirstSlidingMove(const CSlidingBoard& start, int* pCell, int* pDc, int* pDr) {
  struct Step {
    CSlidingBoard board;
    int cell, dc, dr;  // the first move of the way here
  };
  std::deque<Step> open = {{start, -1, 0, 0}};
  std::set<std::string> seen = {SlidingBoardKey(start)};
  while (!open.empty()) {
    const Step step = open.front();
    open.pop_front();
    std::set<int> blocks;
    const int columns = step.board.Columns();
    for (int i = 0; i < (int)step.board.Cells().size(); ++i) {
      const SlidingCell& c = step.board.Cells()[i];
      if (c.m_wTile == SLIDING_EMPTY || !blocks.insert(c.m_wBlock).second) continue;
      int minC = 0, minR = 0, maxC = 0, maxR = 0;
      step.board.SlideRange(i % columns, i / columns, &minC, &minR, &maxC, &maxR);
      std::vector<std::pair<int, int>> moves;
      for (int k = minC; k <= maxC; ++k)
        if (k) moves.push_back({k, 0});
      for (int k = minR; k <= maxR; ++k)
        if (k) moves.push_back({0, k});
      for (const auto& m : moves) {
        Step next = step;
        next.board.MoveBlock(i, m.first, m.second);
        if (!seen.insert(SlidingBoardKey(next.board)).second) continue;
        if (step.cell < 0) {
          next.cell = i;
          next.dc = m.first;
          next.dr = m.second;
        }
        if (next.board.IsSolved()) {
          *pCell = next.cell;
          *pDc = next.dc;
          *pDr = next.dr;
          return true;
        }
        open.push_back(next);
      }
    }
  }
  return false;
}
