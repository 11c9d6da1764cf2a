// The match-three board as plain rules: the deal, the run tests, line drags with wrap-around,
// exchanges of neighbours, removal, gravity and refills, the moves left, and the animation
// states between them. It knows no renderer and no level: random numbers come from the source
// it is given, and what the level must answer (points, sounds, a re-deal) comes back from each
// operation.
#pragma once

#include <windows.h>

#include <vector>

class CStream;

// A cell as the progress record stores it (16 bytes).
struct Match3Cell {
  // How far above its cell the item is falling from; 0 when settled.
  float m_fFallOffset;
  short m_nKind;
  WORD m_wUnused;
  int m_nState;
  // Set when the item takes part in a possible move.
  BYTE m_bHint;
  BYTE m_abUnused[3];
};

// Cell states.
enum Match3CellState {
  eCellFalling = 0,
  eCellSettled = 1,
  eCellMarked = 2,
};

enum Match3Animation {
  eAnimIdle = 0,
  // A dragged line that made no run goes back.
  eAnimSlideBack = 1,
  // An exchange that makes a run.
  eAnimExchange = 2,
  // An exchange that does not: the items go and come back.
  eAnimFailedExchange = 3,
  eAnimFalling = 4,
  // Marked items fade out.
  eAnimRemoving = 5,
};
#define MATCH3_ANIMATION_COUNT 6

// No cell, no line.
#define MATCH3_NO_CELL (-1)
#define MATCH3_NO_SELECTION 0xFFFFu

// Bytes of one cell in the progress record.
#define MATCH3_CELL_SIZE 16u

// Where the board's random numbers come from: the level's shared generator, a test's own.
class CMatch3Random {
 public:
  virtual ~CMatch3Random() {}
  // A fresh seed for the next deal.
  virtual void Reseed() = 0;
  virtual DWORD Next() = 0;
};

// The rules of one param's board.
struct Match3Rules {
  int m_nColumns;
  int m_nRows;
  int m_nFirstKind;
  int m_nKindCount;
  DWORD m_dwMoveFlags;
};

// What the level answers after a board operation.
struct Match3Outcome {
  // Items marked for removal by this operation, to be scored.
  int m_nMarked = 0;
  // The board has fallen in and no move is left: the level re-deals it.
  bool m_bNoMove = false;
};

// What a pointer release did.
struct Match3Release {
  // A line was under the pointer when it went down: the move sound plays.
  bool m_bLinePicked = false;
  // The line was dragged by more than half a cell.
  bool m_bMoveTried = false;
  // It made a run and was turned; the runs are marked.
  bool m_bTurned = false;
  Match3Outcome m_outcome;
};

// What a click on a cell in exchange mode did.
enum Match3Exchange {
  // Only the selection changed.
  eExchangeNone,
  eExchangeMade,
  eExchangeFailed,
};

class CMatch3Board {
 public:
  explicit CMatch3Board(CMatch3Random* pRandom);

  // The rules and the screen size of a cell; the cells are dealt by Deal or loaded.
  void SetRules(const Match3Rules& rules);
  void SetCellSize(float fWidth, float fHeight);
  // Where the board's top-left corner lies on the screen before the camera moves it.
  void SetOrigin(float x, float y);

  // A new board from a fresh seed, falling in from above. A kind takes the next kind when the
  // two cells to its left, then the two above, then the two to its left again hold it: with
  // three kinds or more no run is dealt.
  void Deal();

  // The cell under a screen point with the camera's translation, strictly inside it.
  bool CellAt(float x, float y, float fCameraX, float fCameraY, int* pnColumn, int* pnRow) const;

  // Would an item of that kind at the cell make a run along its row, its column, or either?
  // The two nearest positions on each side count settled items of the kind, up to a settled
  // item of another kind; unsettled cells neither count nor stop a side; a side stops at an
  // excluded cell.
  bool IsRowRun(int nColumn, int nRow, int nKind, const int* pnExcluded = nullptr, int nExcluded = 0) const;
  bool IsColumnRun(int nColumn, int nRow, int nKind, const int* pnExcluded = nullptr, int nExcluded = 0) const;
  bool MakesRun(int nColumn, int nRow, int nKind, const int* pnExcluded = nullptr, int nExcluded = 0) const;
  // Would turning the column (nRow -1) or the row (nColumn -1) by nShift cells make a run?
  // Position i of the turned line holds the item now at i + shift, with wrap-around; along
  // the line a side stops where i + shift leaves the board, across it the board is unturned.
  bool FindRun(int nColumn, int nRow, int nShift, int nNeeded) const;
  // The item at row r goes to row r - shift (column), at column c to c - shift (row).
  void TurnColumn(int nColumn, int nShift);
  void TurnRow(int nRow, int nShift);

  // Marks every run of three or more settled or marked equal items; answers the newly marked.
  int MarkRuns();
  // Items fall into the marked places and new items fall in from one gap above.
  void ApplyGravity();
  void SettleCells();
  // Sets the hint marks of the items that take part in a possible move; answers their count.
  int FindMoves();
  // Marks every item of the most frequent kind (the lowest on a tie) and starts removing
  // them; answers their count.
  int SolveMostFrequent();

  // The pointer in drag mode. Down picks the line under it; a move drags along the axis its
  // first step takes; up turns the line when that makes a run, else it slides back.
  void PointerDown(float x, float y, float fCameraX, float fCameraY);
  // bDrag: dragging is allowed and drag mode is active.
  void PointerMove(float x, float y, float fCameraX, float fCameraY, bool bDrag);
  Match3Release PointerUp();
  // Whole cells a released drag moves its line by: 0 for half a cell or less, a half more
  // rounding down.
  static int WholeCells(float fOffset, float fCell);
  // No line picked, no drag, no selection.
  void ClearPointer();
  bool IsLinePicked() const { return m_nDragColumn != MATCH3_NO_CELL || m_nDragRow != MATCH3_NO_CELL; }

  // A click on cell f (MATCH3_NO_CELL for none) in exchange mode.
  Match3Exchange ClickCell(int f);
  // Would exchanging the two cells make a run?
  bool ExchangeMakesRun(int s, int f) const;
  // Exchanges them only when it makes a run, and animates the try.
  void SwapCells(int s, int f, bool bMakesRun);

  // Idle time counts while nothing animates but a failed exchange; true when it passed the
  // idle ticks in this frame and a hint should show.
  bool AdvanceIdle(float fFrameFactor, float fIdleTicks, bool bWon);
  // A random cell among the hint marks, or MATCH3_NO_CELL when none or a line is picked.
  int PickHintCell();
  // One frame of the animation; the states follow each other as their progress ends.
  Match3Outcome Advance(float fFrameFactor);

  // The cells, then i32 animation, i32 moving A and B, f32 moving offset.
  bool Save(CStream* pStream) const;
  // Reads the same for the current rules; false at a short read or a state the board cannot
  // hold (a kind outside the rules, a cell state, an offset that is not finite, an index).
  bool Load(CStream* pStream);
  // A cell of the board or none; false for any other.
  bool SetSelection(WORD wSelection);
  // The whole board is one the rules allow.
  bool IsValid() const;

  int Columns() const { return m_rules.m_nColumns; }
  int Rows() const { return m_rules.m_nRows; }
  int CellCount() const { return m_rules.m_nColumns * m_rules.m_nRows; }
  const Match3Rules& Rules() const { return m_rules; }
  Match3Cell& Cell(int nColumn, int nRow) { return m_cells[nRow * m_rules.m_nColumns + nColumn]; }
  const Match3Cell& Cell(int nColumn, int nRow) const { return m_cells[nRow * m_rules.m_nColumns + nColumn]; }
  Match3Cell& CellIndex(int i) { return m_cells[i]; }
  const Match3Cell& CellIndex(int i) const { return m_cells[i]; }
  float CellWidth() const { return m_fCellWidth; }
  float CellHeight() const { return m_fCellHeight; }
  float OriginX() const { return m_fBoardX; }
  float OriginY() const { return m_fBoardY; }
  bool IsAnimating() const { return m_nAnimation != eAnimIdle; }

  int m_nAnimation;
  // Slide back: the column and the row of the line (-1 the other); exchanges: the two cells.
  int m_nMovingA;
  int m_nMovingB;
  float m_fMovingOffset;
  // 0 to 1 through the current animation.
  float m_fProgress;
  float m_fIdleTime;
  WORD m_wSelection;
  int m_nDragColumn;
  int m_nDragRow;
  float m_fDragX;
  float m_fDragY;
  float m_fLastX;
  float m_fLastY;

 private:
  int KindAt(int nColumn, int nRow) const { return Cell(nColumn, nRow).m_nKind; }
  int NextKind(int nKind) const;
  int RandomKind();
  // A draw scaled to an index below n.
  int RandomBelow(int n);
  bool IsInside(int nColumn, int nRow) const;
  // The settled items of the kind on one side of a cell, up to two positions out.
  int SideCount(int nColumn, int nRow, int dc, int dr, int nKind, const int* pnExcluded, int nExcluded) const;
  int TurnedSideCount(int nLine, int nLength, int nPosition, int nDirection, int nShift, int nKind,
                      bool bColumn) const;
  int MarkLine(int nStart, int nStride, int nLength);
  void FindNeighbourMoves();
  void FindLineMoves();
  void FindLineEndMoves();
  void SetHint(int nColumn, int nRow) { Cell(nColumn, nRow).m_bHint = 1; }
  void ReleaseLine(bool bColumn, Match3Release* pRelease);
  void StartSlideBack(int nColumn, int nRow, float fOffset);
  void StartAnimation(int nAnimation);
  Match3Outcome EndAnimation();
  bool IsValidCell(const Match3Cell& cell) const;
  bool AreValidMovingCells() const;

  CMatch3Random* m_pRandom;
  Match3Rules m_rules;
  std::vector<Match3Cell> m_cells;
  float m_fCellWidth;
  float m_fCellHeight;
  float m_fBoardX;
  float m_fBoardY;
};
