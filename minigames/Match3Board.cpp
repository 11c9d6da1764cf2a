/*
 * Runs a match-three grid: it deals the items, follows drags and exchanges, marks runs of three or
 * more and refills the gaps from above. Cells lie row by row in one vector, and gravity pulls
 * towards the last row. A release or a click starts an animation; Advance carries it to
 * EndAnimation, which marks, drops or settles cells and chains the next animation until a fall
 * leaves no run. Run tests count settled cells alone, so possible moves are searched after a fall
 * has settled. SetRules sizes the grid and has to come before Deal or Load.
 */
#include "Match3Board.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Match3Definition.h"
#include "Stream.h"

namespace {

// Progress per frame of each animation.
const float kSpeed[MATCH3_ANIMATION_COUNT] = {0.0f, 0.15f, 0.15f, 0.075f, 0.05f, 0.125f};

// The remainder in C++ takes the sign of the dividend, so a negative one is lifted by n: Wrap(-1,
// 5) gives 4. n must be above zero.
int Wrap(int i, int n) {
  int m = i % n;
  return m < 0 ? m + n : m;
}

bool IsExcluded(int i, const int* pnExcluded, int nExcluded) {
  for (int k = 0; k < nExcluded; ++k)
    if (pnExcluded[k] == i) return true;
  return false;
}

}  // namespace

CMatch3Board::CMatch3Board(CMatch3Random* pRandom)
    : m_nAnimation(eAnimIdle),
      m_nMovingA(MATCH3_NO_CELL),
      m_nMovingB(MATCH3_NO_CELL),
      m_fMovingOffset(0.0f),
      m_fProgress(0.0f),
      m_fIdleTime(0.0f),
      m_wSelection(MATCH3_NO_SELECTION),
      m_nDragColumn(MATCH3_NO_CELL),
      m_nDragRow(MATCH3_NO_CELL),
      m_fDragX(0.0f),
      m_fDragY(0.0f),
      m_fLastX(0.0f),
      m_fLastY(0.0f),
      m_pRandom(pRandom),
      m_rules{0, 0, 0, 1, 0},
      m_fCellWidth(0.0f),
      m_fCellHeight(0.0f),
      m_fBoardX(0.0f),
      m_fBoardY(0.0f) {}

// Replaces all cells with blank ones, so a board in play is lost; Deal or Load has to fill it
// again.
void CMatch3Board::SetRules(const Match3Rules& rules) {
  m_rules = rules;
  m_cells.assign((size_t)CellCount(), Match3Cell());
}

// Fall offsets and drag distances are measured in these units, so the size has to be set before a
// deal or a drag. Cells already falling keep the offsets worked out from the old height.
void CMatch3Board::SetCellSize(float fWidth, float fHeight) {
  m_fCellWidth = fWidth;
  m_fCellHeight = fHeight;
}

void CMatch3Board::SetOrigin(float x, float y) {
  m_fBoardX = x;
  m_fBoardY = y;
}

// ---- Kinds and the deal ----

int CMatch3Board::NextKind(int nKind) const {
  // Steps through the kinds in a ring: with first kind 3 and five kinds, 7 goes to (7 - 3 + 1) % 5
  // + 3 = 3.
  return (nKind - m_rules.m_nFirstKind + 1) % m_rules.m_nKindCount + m_rules.m_nFirstKind;
}

// Scales a 32-bit draw to 0..n-1 by taking the high half of the product: r = 0x80000000 with n = 6
// gives 3. The product needs 64 bits, or its high half would be lost. Without a random source the
// result is 0.
int CMatch3Board::RandomBelow(int n) {
  DWORD r = m_pRandom ? m_pRandom->Next() : 0;
  return (int)(((uint64_t)r * (uint64_t)n) >> 32);
}

int CMatch3Board::RandomKind() { return m_rules.m_nFirstKind + RandomBelow(m_rules.m_nKindCount); }

// Fills the grid from the top left, so a new item can complete a run only with the two cells to
// its left or the two above, and those are the ones tested.
void CMatch3Board::Deal() {
  m_nDragColumn = m_nDragRow = MATCH3_NO_CELL;
  m_fDragX = m_fDragY = 0.0f;
  m_wSelection = MATCH3_NO_SELECTION;
  if (m_pRandom) m_pRandom->Reseed();
  m_cells.assign((size_t)CellCount(), Match3Cell());
  const int columns = m_rules.m_nColumns, rows = m_rules.m_nRows;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      int k = RandomKind();
      auto leftHolds = [&] { return c >= 2 && KindAt(c - 1, r) == k && KindAt(c - 2, r) == k; };
      if (leftHolds()) k = NextKind(k);
      if (r >= 2 && KindAt(c, r - 1) == k && KindAt(c, r - 2) == k) k = NextKind(k);
      // The step away from the upper pair can land on the kind of the left pair, hence the second
      // look. With kinds 0 to 4, a left pair of 3, an upper pair of 2 and a draw of 2, the item
      // goes to 3 and then to 4. It takes at least three kinds for one to be free of both pairs.
      if (leftHolds()) k = NextKind(k);
      Match3Cell& cell = Cell(c, r);
      cell.m_nKind = (short)k;
      cell.m_nState = eCellFalling;
      // Higher rows have further to fall: in a grid of eight rows, row 0 starts 8.5 cells away
      // from its place and row 7 starts 1.5.
      cell.m_fFallOffset = ((float)(rows - r) + 0.5f) * m_fCellHeight;
    }
  }
  m_nMovingA = m_nMovingB = MATCH3_NO_CELL;
  m_fMovingOffset = 0.0f;
  m_fIdleTime = 0.0f;
  StartAnimation(eAnimFalling);
}

// ---- Cells under the pointer ----

bool CMatch3Board::CellAt(float x, float y, float fCameraX, float fCameraY, int* pnColumn, int* pnRow) const {
  int column = MATCH3_NO_CELL, row = MATCH3_NO_CELL;
  for (int c = 0; c < m_rules.m_nColumns && column < 0; ++c)
    if (x > (float)c * m_fCellWidth + m_fBoardX + fCameraX && x < (float)(c + 1) * m_fCellWidth + m_fBoardX + fCameraX)
      column = c;
  for (int r = 0; r < m_rules.m_nRows && row < 0; ++r)
    if (y > (float)r * m_fCellHeight + m_fBoardY + fCameraY && y < (float)(r + 1) * m_fCellHeight + m_fBoardY + fCameraY)
      row = r;
  // A point on a border, or outside, hits nothing.
  if (column < 0 || row < 0) column = row = MATCH3_NO_CELL;
  // Both results are written on a miss too, as MATCH3_NO_CELL, which PointerDown relies on to
  // forget an earlier pick. Either pointer may be null.
  if (pnColumn) *pnColumn = column;
  if (pnRow) *pnRow = row;
  return column >= 0;
}

// ---- Run tests ----

bool CMatch3Board::IsInside(int nColumn, int nRow) const {
  return nColumn >= 0 && nColumn < m_rules.m_nColumns && nRow >= 0 && nRow < m_rules.m_nRows;
}

// Counts matching settled cells on one side, looking at most two away because two partners already
// make three. Another kind or an excluded cell ends the scan; an unsettled cell adds nothing but
// does not end it. The start cell itself is never read, so nKind can be an item that is yet to
// arrive there.
int CMatch3Board::SideCount(int nColumn, int nRow, int dc, int dr, int nKind, const int* pnExcluded,
                            int nExcluded) const {
  int count = 0;
  for (int step = 1; step <= 2; ++step) {
    const int c = nColumn + dc * step, r = nRow + dr * step;
    if (!IsInside(c, r)) continue;
    if (IsExcluded(r * m_rules.m_nColumns + c, pnExcluded, nExcluded)) break;
    const Match3Cell& cell = Cell(c, r);
    if (cell.m_nState != eCellSettled) continue;
    if (cell.m_nKind != nKind) break;
    ++count;
  }
  return count;
}

// The two sides are added, so an item that drops between two partners counts as well: one on the
// left and one on the right make 2, and the item itself is the third.
bool CMatch3Board::IsRowRun(int nColumn, int nRow, int nKind, const int* pnExcluded, int nExcluded) const {
  return SideCount(nColumn, nRow, -1, 0, nKind, pnExcluded, nExcluded) +
             SideCount(nColumn, nRow, 1, 0, nKind, pnExcluded, nExcluded) >=
         2;
}

bool CMatch3Board::IsColumnRun(int nColumn, int nRow, int nKind, const int* pnExcluded, int nExcluded) const {
  return SideCount(nColumn, nRow, 0, -1, nKind, pnExcluded, nExcluded) +
             SideCount(nColumn, nRow, 0, 1, nKind, pnExcluded, nExcluded) >=
         2;
}

bool CMatch3Board::MakesRun(int nColumn, int nRow, int nKind, const int* pnExcluded, int nExcluded) const {
  return IsRowRun(nColumn, nRow, nKind, pnExcluded, nExcluded) ||
         IsColumnRun(nColumn, nRow, nKind, pnExcluded, nExcluded);
}

// Reads the line as it would stand after a turn by nShift, without moving anything: position j
// shows the cell now at j + nShift. In a line of 6 with a shift of 2, position 3 shows cell 5, and
// position 4 would need cell 6, so the scan stops there.
int CMatch3Board::TurnedSideCount(int nLine, int nLength, int nPosition, int nDirection, int nShift, int nKind,
                                  bool bColumn) const {
  int count = 0;
  for (int step = 1; step <= 2; ++step) {
    const int j = nPosition + nDirection * step;
    if (j < 0 || j >= nLength) continue;
    // The scan does not follow the line across its seam.
    const int from = j + nShift;
    if (from < 0 || from >= nLength) break;
    const Match3Cell& cell = bColumn ? Cell(nLine, from) : Cell(from, nLine);
    if (cell.m_nState != eCellSettled) continue;
    if (cell.m_nKind != nKind) break;
    ++count;
  }
  return count;
}

// Tries a turn before it is made, on a column when nRow is negative and on a row otherwise. For
// each place it takes the item that would arrive, then looks for nNeeded partners along the turned
// line or for a run across it. The crossing lines can be read as they stand, since the turn moves
// nothing outside its own line.
bool CMatch3Board::FindRun(int nColumn, int nRow, int nShift, int nNeeded) const {
  const bool column = nRow < 0;
  const int line = column ? nColumn : nRow;
  const int length = column ? m_rules.m_nRows : m_rules.m_nColumns;
  if (line < 0 || length <= 0) return false;
  for (int i = 0; i < length; ++i) {
    const int from = Wrap(i + nShift, length);
    const int kind = column ? KindAt(line, from) : KindAt(from, line);
    const int along = TurnedSideCount(line, length, i, -1, nShift, kind, column) +
                      TurnedSideCount(line, length, i, 1, nShift, kind, column);
    if (along >= nNeeded) return true;
    if (column ? IsRowRun(line, i, kind) : IsColumnRun(i, line, kind)) return true;
  }
  return false;
}

// A positive shift brings items towards row 0: with five rows and a shift of 1, row 0 takes the
// old row 1 and row 4 the old row 0. The line is built in a copy because writing in place would
// overwrite cells still to be read. Whole cells move, with state and hint.
void CMatch3Board::TurnColumn(int nColumn, int nShift) {
  const int rows = m_rules.m_nRows;
  std::vector<Match3Cell> line((size_t)rows);
  for (int r = 0; r < rows; ++r) line[(size_t)r] = Cell(nColumn, Wrap(r + nShift, rows));
  for (int r = 0; r < rows; ++r) Cell(nColumn, r) = line[(size_t)r];
}

void CMatch3Board::TurnRow(int nRow, int nShift) {
  const int columns = m_rules.m_nColumns;
  std::vector<Match3Cell> line((size_t)columns);
  for (int c = 0; c < columns; ++c) line[(size_t)c] = Cell(Wrap(c + nShift, columns), nRow);
  for (int c = 0; c < columns; ++c) Cell(c, nRow) = line[(size_t)c];
}

// ---- Removal, gravity, moves left ----

int CMatch3Board::MarkLine(int nStart, int nStride, int nLength) {
  // A row is walked with a stride of 1, a column with a stride of the column count. The result
  // counts newly marked cells, so one shared by a row run and a column run is counted once.
  int marked = 0;
  int runStart = 0, runLength = 0, runKind = -1;
  auto closeRun = [&] {
    if (runLength >= 3)
      for (int k = runStart; k < runStart + runLength; ++k) {
        Match3Cell& cell = m_cells[(size_t)(nStart + k * nStride)];
        if (cell.m_nState != eCellMarked) ++marked;
        cell.m_nState = eCellMarked;
      }
    runLength = 0;
  };
  for (int i = 0; i < nLength; ++i) {
    const Match3Cell& cell = m_cells[(size_t)(nStart + i * nStride)];
    // An item still falling ends the run it would break.
    if (cell.m_nState != eCellSettled && cell.m_nState != eCellMarked) {
      closeRun();
      continue;
    }
    if (runLength && cell.m_nKind == runKind) {
      ++runLength;
      continue;
    }
    closeRun();
    runStart = i;
    runLength = 1;
    runKind = cell.m_nKind;
  }
  // A run that reaches the end of the line has no different item after it to close it.
  closeRun();
  return marked;
}

// Cells marked by the row pass still take part in the column pass, so crossing runs are both
// found. Three in a row and three in a column that share a corner give 5.
int CMatch3Board::MarkRuns() {
  const int columns = m_rules.m_nColumns, rows = m_rules.m_nRows;
  int marked = 0;
  for (int r = 0; r < rows; ++r) marked += MarkLine(r * columns, 1, columns);
  for (int c = 0; c < columns; ++c) marked += MarkLine(c, columns, rows);
  return marked;
}

void CMatch3Board::ApplyGravity() {
  const int columns = m_rules.m_nColumns, rows = m_rules.m_nRows;
  for (int c = 0; c < columns; ++c) {
    // Rows below the lowest free place are filled; those between it and r are marked.
    int free = rows - 1;
    for (int r = rows - 1; r >= 0; --r) {
      if (Cell(c, r).m_nState == eCellMarked) continue;
      // Survivors sink in order while the marked cells are swapped upwards. In a column of six
      // with rows 3 to 5 marked, the item in row 2 goes to row 5 with three cells to fall, and the
      // next one goes to row 4.
      if (free != r) std::swap(Cell(c, free), Cell(c, r));
      Match3Cell& item = Cell(c, free);
      // Items that stay where they are become falling too, with an offset of 0, and SettleCells
      // settles them with the rest.
      item.m_nState = eCellFalling;
      item.m_fFallOffset = (float)(free - r) * m_fCellHeight;
      --free;
    }
  }
  for (int c = 0; c < columns; ++c) {
    int fresh = 0;
    for (int r = rows - 1; r >= 0; --r) {
      Match3Cell& cell = Cell(c, r);
      if (cell.m_nState != eCellMarked) continue;
      ++fresh;
      cell.m_nKind = (short)RandomKind();
      cell.m_nState = eCellFalling;
      // The marked cells now fill the top of the column, so r + fresh comes to the number of gaps
      // for each of them. With three gaps, rows 2, 1 and 0 give 2 + 1, 1 + 2 and 0 + 3, and the
      // new items fall together as one block.
      cell.m_fFallOffset = (float)(r + fresh) * m_fCellHeight;
    }
  }
}

void CMatch3Board::SettleCells() {
  for (Match3Cell& cell : m_cells)
    if (cell.m_nState == eCellFalling) {
      cell.m_nState = eCellSettled;
      cell.m_fFallOffset = 0.0f;
    }
}

void CMatch3Board::FindNeighbourMoves() {
  const int columns = m_rules.m_nColumns, rows = m_rules.m_nRows;
  // Both cells of the pair are excluded, since the item would otherwise count itself at its old
  // place. In the row A B A, moving the right A to the middle would seem to give three. The hint
  // goes to the item that makes the run, not to the one it trades places with.
  auto tryPair = [&](int ac, int ar, int bc, int br) {
    const int pair[2] = {ar * columns + ac, br * columns + bc};
    if (MakesRun(bc, br, KindAt(ac, ar), pair, 2)) SetHint(ac, ar);
    if (MakesRun(ac, ar, KindAt(bc, br), pair, 2)) SetHint(bc, br);
  };
  // Pairing each cell with its right and lower neighbour visits every adjacent pair once.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      if (c + 1 < columns) tryPair(c, r, c + 1, r);
      if (r + 1 < rows) tryPair(c, r, c, r + 1);
    }
}

// Turning a line can bring an item to any other place in it, so each item is tested at each of
// those places for a run across the line. Runs along the line are left to FindLineEndMoves, as a
// turn brings new neighbours together where the ends meet.
void CMatch3Board::FindLineMoves() {
  const int columns = m_rules.m_nColumns, rows = m_rules.m_nRows;
  for (int r = 0; r < rows; ++r)
    for (int a = 0; a < columns; ++a)
      for (int b = 0; b < columns; ++b)
        if (a != b && IsColumnRun(b, r, KindAt(a, r))) SetHint(a, r);
  for (int c = 0; c < columns; ++c)
    for (int a = 0; a < rows; ++a)
      for (int b = 0; b < rows; ++b)
        if (a != b && IsRowRun(c, b, KindAt(c, a))) SetHint(c, a);
}

// A line whose end item matches the two at its other end makes a run by wrapping.
void CMatch3Board::FindLineEndMoves() {
  const int columns = m_rules.m_nColumns, rows = m_rules.m_nRows;
  if (rows > 3 && columns >= 2)
    for (int r = 0; r < rows; ++r) {
      const int first = KindAt(0, r), second = KindAt(1, r);
      const int last = KindAt(columns - 1, r), beforeLast = KindAt(columns - 2, r);
      // In the row 4 4 1 2 3 4, a turn to the right by one puts the last 4 before the other two,
      // so the last item gets the hint.
      if (first == last && second == last) SetHint(columns - 1, r);
      if (beforeLast == first && last == first) SetHint(0, r);
    }
  if (columns > 3 && rows >= 2)
    for (int c = 0; c < columns; ++c) {
      const int top = KindAt(c, 0), second = KindAt(c, 1);
      const int bottom = KindAt(c, rows - 1), beforeBottom = KindAt(c, rows - 2);
      if (top == bottom && second == bottom) SetHint(c, rows - 1);
      if (beforeBottom == top && bottom == top) SetHint(c, 0);
    }
}

// Needs settled cells, as the run tests count no others. Old hints are cleared first. The result
// is the number of items that can make a run, not of moves: an item with several ways to do so
// counts once, and 0 means that the board is stuck.
int CMatch3Board::FindMoves() {
  for (Match3Cell& cell : m_cells) cell.m_bHint = 0;
  const DWORD flags = m_rules.m_dwMoveFlags;
  const bool drag = (flags & MATCH3_MOVE_DRAG) != 0, oneCell = (flags & MATCH3_MOVE_ONE_CELL) != 0;
  if ((flags & MATCH3_MOVE_EXCHANGE) || (drag && oneCell)) FindNeighbourMoves();
  if (drag && !oneCell) {
    FindLineMoves();
    FindLineEndMoves();
  }
  int count = 0;
  for (const Match3Cell& cell : m_cells) count += cell.m_bHint ? 1 : 0;
  return count;
}

// Marks the whole of the commonest kind whether or not it lies in runs, and the removal then goes
// on as after a normal move. On a tie the lowest kind wins, because a later one has to be strictly
// more frequent.
int CMatch3Board::SolveMostFrequent() {
  std::vector<int> counts((size_t)m_rules.m_nKindCount, 0);
  for (const Match3Cell& cell : m_cells) {
    const int k = cell.m_nKind - m_rules.m_nFirstKind;
    if (k >= 0 && k < m_rules.m_nKindCount) ++counts[(size_t)k];
  }
  int best = 0;
  for (int k = 1; k < m_rules.m_nKindCount; ++k)
    if (counts[(size_t)k] > counts[(size_t)best]) best = k;
  const int kind = best + m_rules.m_nFirstKind;
  int marked = 0;
  for (Match3Cell& cell : m_cells)
    if (cell.m_nKind == kind) {
      cell.m_nState = eCellMarked;
      ++marked;
    }
  StartAnimation(eAnimRemoving);
  return marked;
}

// ---- Drags ----

void CMatch3Board::PointerDown(float x, float y, float fCameraX, float fCameraY) {
  // Column and row together hold the state of the drag: both set means a pressed cell with its
  // axis still open, one set means that line is being dragged, and neither means nothing is held.
  CellAt(x, y, fCameraX, fCameraY, &m_nDragColumn, &m_nDragRow);
  m_fDragX = m_fDragY = 0.0f;
  m_fLastX = x;
  m_fLastY = y;
}

void CMatch3Board::PointerMove(float x, float y, float fCameraX, float fCameraY, bool bDrag) {
  const float left = m_fBoardX + fCameraX, top = m_fBoardY + fCameraY;
  // The pointer is held to the board's rectangle before the step is measured, so movement beyond
  // the edge does not push the line further.
  x = std::min(std::max(x, left), left + (float)m_rules.m_nColumns * m_fCellWidth);
  y = std::min(std::max(y, top), top + (float)m_rules.m_nRows * m_fCellHeight);
  const float dx = x - m_fLastX, dy = y - m_fLastY;
  // The last point is kept up to date even without a drag, so that a drag that begins later does
  // not jump by the distance in between.
  m_fLastX = x;
  m_fLastY = y;
  if (!bDrag) return;
  if (m_nDragColumn != MATCH3_NO_CELL && m_nDragRow != MATCH3_NO_CELL) {
    // The first move decides the axis; a move of nothing picks the column.
    if (std::fabs(dy) >= std::fabs(dx)) {
      m_nDragRow = MATCH3_NO_CELL;
      m_fDragY += dy;
    } else {
      m_nDragColumn = MATCH3_NO_CELL;
      m_fDragX += dx;
    }
  } else if (m_nDragColumn != MATCH3_NO_CELL) {
    m_fDragY += dy;
  } else if (m_nDragRow != MATCH3_NO_CELL) {
    m_fDragX += dx;
  }
  if (m_rules.m_dwMoveFlags & MATCH3_MOVE_ONE_CELL) {
    m_fDragY = std::min(std::max(m_fDragY, -m_fCellHeight), m_fCellHeight);
    m_fDragX = std::min(std::max(m_fDragX, -m_fCellWidth), m_fCellWidth);
  }
}

// With a cell of 40, an offset of 20 gives 0, 21 to 60 give 1 and 61 gives 2. The cell size must
// be above zero, because the loop ends by subtracting it.
int CMatch3Board::WholeCells(float fOffset, float fCell) {
  const float magnitude = std::fabs(fOffset);
  if (!(magnitude > fCell / 2.0f)) return 0;
  // Rounded to the nearest cell, a half rounding down.
  int n = 1;
  for (float rest = magnitude - fCell / 2.0f; rest > fCell; rest -= fCell) ++n;
  return n;
}

void CMatch3Board::StartSlideBack(int nColumn, int nRow, float fOffset) {
  // For this animation the two fields hold a column and a row, one of them MATCH3_NO_CELL; for
  // exchanges they hold cell indexes.
  m_nMovingA = nColumn;
  m_nMovingB = nRow;
  StartAnimation(eAnimSlideBack);
  // Set after StartAnimation, which resets the offset to zero.
  m_fMovingOffset = fOffset;
}

void CMatch3Board::ReleaseLine(bool bColumn, Match3Release* pRelease) {
  const float offset = bColumn ? m_fDragY : m_fDragX;
  const int n = WholeCells(offset, bColumn ? m_fCellHeight : m_fCellWidth);
  // A drag of half a cell or less is no move: m_bMoveTried stays false, and PointerUp then keeps
  // the selection.
  if (!n) return;
  pRelease->m_bMoveTried = true;
  // Up and left bring the items after the line's start to it.
  const int shift = offset < 0.0f ? n : -n;
  const int column = bColumn ? m_nDragColumn : MATCH3_NO_CELL, row = bColumn ? MATCH3_NO_CELL : m_nDragRow;
  // The turn is tested first, so a line that makes no run keeps its cells and just slides back
  // from where it was let go.
  if (!FindRun(column, row, shift, 2)) {
    StartSlideBack(column, row, offset);
    return;
  }
  if (bColumn)
    TurnColumn(column, shift);
  else
    TurnRow(row, shift);
  pRelease->m_bTurned = true;
  StartAnimation(eAnimRemoving);
  pRelease->m_outcome.m_nMarked = MarkRuns();
}

Match3Release CMatch3Board::PointerUp() {
  Match3Release release;
  // Read before the drag state is cleared below.
  release.m_bLinePicked = IsLinePicked();
  if (m_rules.m_dwMoveFlags & MATCH3_MOVE_DRAG) {
    if (m_nDragColumn != MATCH3_NO_CELL && m_nDragRow == MATCH3_NO_CELL)
      ReleaseLine(true, &release);
    else if (m_nDragRow != MATCH3_NO_CELL && m_nDragColumn == MATCH3_NO_CELL)
      ReleaseLine(false, &release);
  }
  if (release.m_bMoveTried) m_wSelection = MATCH3_NO_SELECTION;
  m_nDragColumn = m_nDragRow = MATCH3_NO_CELL;
  m_fDragX = m_fDragY = 0.0f;
  return release;
}

void CMatch3Board::ClearPointer() {
  m_nDragColumn = m_nDragRow = MATCH3_NO_CELL;
  m_fDragX = m_fDragY = 0.0f;
  m_wSelection = MATCH3_NO_SELECTION;
}

// ---- Exchanges ----

bool CMatch3Board::ExchangeMakesRun(int s, int f) const {
  // Each item is tested in the other's place with both cells left out of the count. Two of the
  // same kind are refused at once, since exchanging them changes nothing.
  const int columns = m_rules.m_nColumns;
  const Match3Cell &a = m_cells[(size_t)s], &b = m_cells[(size_t)f];
  if (a.m_nKind == b.m_nKind) return false;
  const int moved[2] = {s, f};
  return MakesRun(s % columns, s / columns, b.m_nKind, moved, 2) ||
         MakesRun(f % columns, f / columns, a.m_nKind, moved, 2);
}

// A successful exchange swaps the cells at once and the animation follows, so its end has only the
// runs to mark. A failed one leaves the cells alone.
void CMatch3Board::SwapCells(int s, int f, bool bMakesRun) {
  if (bMakesRun) std::swap(m_cells[(size_t)s], m_cells[(size_t)f]);
  StartAnimation(bMakesRun ? eAnimExchange : eAnimFailedExchange);
  m_nMovingA = s;
  m_nMovingB = f;
}

// The first click selects, a click on the selected cell or outside the board clears, and a click
// on a distant cell moves the selection there. A click on a neighbour tries the exchange and
// clears the selection whether or not it succeeds.
Match3Exchange CMatch3Board::ClickCell(int f) {
  const int columns = m_rules.m_nColumns;
  const int s = m_wSelection == MATCH3_NO_SELECTION ? MATCH3_NO_CELL : (int)m_wSelection;
  const WORD picked = f < 0 ? (WORD)MATCH3_NO_SELECTION : (WORD)f;
  if (s == MATCH3_NO_CELL || f == s) {
    m_wSelection = f == s ? (WORD)MATCH3_NO_SELECTION : picked;
    return eExchangeNone;
  }
  // Column and row distances are summed because indexes alone would mislead: with eight columns,
  // cells 7 and 8 follow each other but are 7 + 1 = 8 steps apart.
  const bool neighbours = f >= 0 && std::abs(s % columns - f % columns) + std::abs(s / columns - f / columns) == 1;
  if (!neighbours) {
    m_wSelection = picked;
    return eExchangeNone;
  }
  const bool runs = ExchangeMakesRun(s, f);
  SwapCells(s, f, runs);
  m_wSelection = MATCH3_NO_SELECTION;
  return runs ? eExchangeMade : eExchangeFailed;
}

// ---- Animation ----

void CMatch3Board::StartAnimation(int nAnimation) {
  // The moving cells are left as they were, so callers that need them set them themselves.
  m_nAnimation = nAnimation;
  m_fProgress = 0.0f;
  m_fMovingOffset = 0.0f;
}

// Time adds up while the board rests or shows a failed exchange. The call returns true once when
// the limit is passed, and the count starts again from zero.
bool CMatch3Board::AdvanceIdle(float fFrameFactor, float fIdleTicks, bool bWon) {
  if (bWon || (m_nAnimation != eAnimIdle && m_nAnimation != eAnimFailedExchange)) return false;
  m_fIdleTime += fFrameFactor;
  if (!(m_fIdleTime > fIdleTicks)) return false;
  m_fIdleTime = 0.0f;
  return true;
}

int CMatch3Board::PickHintCell() {
  if (IsLinePicked()) return MATCH3_NO_CELL;
  int count = 0;
  for (const Match3Cell& cell : m_cells) count += cell.m_bHint ? 1 : 0;
  if (!count) return MATCH3_NO_CELL;
  // Draws the number of a hinted cell, counting from 1, so each hint is equally likely. With three
  // hints and n = 2, the loop returns the second one.
  int n = 1 + RandomBelow(count);
  for (int i = 0; i < CellCount(); ++i)
    if (m_cells[(size_t)i].m_bHint && --n == 0) return i;
  return MATCH3_NO_CELL;
}

Match3Outcome CMatch3Board::EndAnimation() {
  Match3Outcome outcome;
  const int ended = m_nAnimation;
  // Failed attempts do not restart the idle time; other animations do when they end.
  if (ended != eAnimSlideBack && ended != eAnimFailedExchange) m_fIdleTime = 0.0f;
  switch (ended) {
    case eAnimExchange:
      StartAnimation(eAnimRemoving);
      outcome.m_nMarked = MarkRuns();
      break;
    case eAnimFalling:
      SettleCells();
      outcome.m_nMarked = MarkRuns();
      StartAnimation(outcome.m_nMarked ? eAnimRemoving : eAnimIdle);
      // Moves are searched once the board has come to rest, so m_bNoMove is not raised in the
      // middle of a chain.
      if (!outcome.m_nMarked) outcome.m_bNoMove = FindMoves() == 0;
      break;
    case eAnimRemoving:
      StartAnimation(eAnimFalling);
      ApplyGravity();
      break;
    default:
      StartAnimation(eAnimIdle);
      break;
  }
  return outcome;
}

Match3Outcome CMatch3Board::Advance(float fFrameFactor) {
  // The range test also keeps the index inside the speed table.
  if (m_nAnimation == eAnimIdle || m_nAnimation < 0 || m_nAnimation >= MATCH3_ANIMATION_COUNT) return Match3Outcome();
  m_fProgress += fFrameFactor * kSpeed[m_nAnimation];
  // Progress has to pass 1, not just reach it: at a speed of 0.15 and a frame factor of 1, the
  // animation ends on the seventh frame with 1.05.
  if (!(m_fProgress > 1.0f)) return Match3Outcome();
  return EndAnimation();
}

// ---- Progress ----

bool CMatch3Board::Save(CStream* pStream) const {
  // Written field by field in the order in which Load reads them. The number of cells is not
  // stored, so loading needs rules with the same grid size. Progress, selection and drag are left
  // out, and Load resets them.
  for (const Match3Cell& cell : m_cells)
    if (!WriteValue(pStream, cell.m_fFallOffset) || !WriteValue(pStream, cell.m_nKind) ||
        !WriteValue(pStream, cell.m_wUnused) || !WriteValue(pStream, cell.m_nState) ||
        !WriteValue(pStream, cell.m_bHint) || !pStream->Write(cell.m_abUnused, 1, sizeof cell.m_abUnused))
      return false;
  return WriteValue(pStream, m_nAnimation) && WriteValue(pStream, m_nMovingA) && WriteValue(pStream, m_nMovingB) &&
         WriteValue(pStream, m_fMovingOffset);
}

bool CMatch3Board::Load(CStream* pStream) {
  if (!StreamHolds(pStream, (DWORD)CellCount(), MATCH3_CELL_SIZE)) return false;
  std::vector<Match3Cell> cells((size_t)CellCount());
  for (Match3Cell& cell : cells)
    if (!ReadValue(pStream, &cell.m_fFallOffset) || !ReadValue(pStream, &cell.m_nKind) ||
        !ReadValue(pStream, &cell.m_wUnused) || !ReadValue(pStream, &cell.m_nState) ||
        !ReadValue(pStream, &cell.m_bHint) || !pStream->Read(cell.m_abUnused, 1, sizeof cell.m_abUnused))
      return false;
  int animation = 0, a = 0, b = 0;
  float offset = 0.0f;
  if (!ReadValue(pStream, &animation) || !ReadValue(pStream, &a) || !ReadValue(pStream, &b) ||
      !ReadValue(pStream, &offset))
    return false;
  // The values are checked on a copy that has this board's rules, so a refused record leaves the
  // board as it was.
  CMatch3Board loaded(*this);
  loaded.m_cells.swap(cells);
  loaded.m_nAnimation = animation;
  loaded.m_nMovingA = a;
  loaded.m_nMovingB = b;
  loaded.m_fMovingOffset = offset;
  loaded.m_wSelection = MATCH3_NO_SELECTION;
  if (!loaded.IsValid()) return false;
  m_cells.swap(loaded.m_cells);
  m_nAnimation = animation;
  m_nMovingA = a;
  m_nMovingB = b;
  m_fMovingOffset = offset;
  // The loaded animation plays again from its start.
  m_fProgress = 0.0f;
  m_wSelection = MATCH3_NO_SELECTION;
  m_nDragColumn = m_nDragRow = MATCH3_NO_CELL;
  m_fDragX = m_fDragY = 0.0f;
  return true;
}

bool CMatch3Board::SetSelection(WORD wSelection) {
  if (wSelection != MATCH3_NO_SELECTION && (int)wSelection >= CellCount()) return false;
  m_wSelection = wSelection;
  return true;
}

bool CMatch3Board::IsValidCell(const Match3Cell& cell) const {
  // The finite test keeps NaN and infinity out of the fall offsets.
  return cell.m_nKind >= m_rules.m_nFirstKind && cell.m_nKind < m_rules.m_nFirstKind + m_rules.m_nKindCount &&
         cell.m_nState >= eCellFalling && cell.m_nState <= eCellMarked && std::isfinite(cell.m_fFallOffset);
}

// What the two numbers may be depends on the animation: one line for a slide back, two cell
// indexes for an exchange. Other animations may still carry values left from an earlier one, so
// there any cell or none is accepted.
bool CMatch3Board::AreValidMovingCells() const {
  const int cells = CellCount();
  switch (m_nAnimation) {
    case eAnimSlideBack:
      // One line: a column or a row.
      return (m_nMovingA >= 0 && m_nMovingA < Columns() && m_nMovingB == MATCH3_NO_CELL) ||
             (m_nMovingA == MATCH3_NO_CELL && m_nMovingB >= 0 && m_nMovingB < Rows());
    case eAnimExchange:
    case eAnimFailedExchange:
      return m_nMovingA >= 0 && m_nMovingA < cells && m_nMovingB >= 0 && m_nMovingB < cells;
    default:
      return m_nMovingA >= MATCH3_NO_CELL && m_nMovingA < cells && m_nMovingB >= MATCH3_NO_CELL && m_nMovingB < cells;
  }
}

bool CMatch3Board::IsValid() const {
  if ((int)m_cells.size() != CellCount()) return false;
  for (const Match3Cell& cell : m_cells)
    if (!IsValidCell(cell)) return false;
  if (m_nAnimation < 0 || m_nAnimation >= MATCH3_ANIMATION_COUNT || !std::isfinite(m_fMovingOffset)) return false;
  if (m_wSelection != MATCH3_NO_SELECTION && (int)m_wSelection >= CellCount()) return false;
  return AreValidMovingCells();
}
