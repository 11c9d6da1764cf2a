// The rules of the sliding-block puzzle, apart from any drawing: the param's layouts and block
// shapes as the level file stores them, the board of cells, which moves a block can make, the
// drag of one block with its axis lock and rounding to whole cells, and the solved test.
#pragma once

#include <windows.h>

#include <vector>

class CStream;

#define SLIDING_EMPTY 0xFFFFu
// Cell flags: a goal place of the layout, and a cell of a block that must cover the goals.
#define SLIDING_CELL_GOAL 0x4000u
#define SLIDING_CELL_TARGET 0x8000u
// Block shape flags.
#define SLIDING_MOVES_HORIZONTALLY 0x01u
#define SLIDING_MOVES_VERTICALLY 0x02u
// The longest side of a board or of the tile grid the data may ask for.
#define SLIDING_MAX_SIDE 64u
#define SLIDING_NAME_SIZE 260

// One place of the board, 12 bytes as in the level file and the profile.
struct SlidingCell {
  short m_nColumn;  // origin of the block that owns the cell
  short m_nRow;
  WORD m_wTile;  // group of the tiles object, SLIDING_EMPTY for none
  WORD m_wShape;
  WORD m_wBlock;  // cells of one id move together
  WORD m_wFlags;
};

struct SlidingOffset {
  short m_nColumn;
  short m_nRow;
};

struct SlidingBlock {
  std::vector<SlidingOffset> m_offsets;
  BYTE m_byFlags;
};

// Where the target blocks leave the board once it is solved.
enum SlidingExit { eSlidingExitUp = 1, eSlidingExitDown = 2, eSlidingExitLeft = 3, eSlidingExitRight = 4 };

struct SlidingLayout {
  std::vector<SlidingCell> m_cells;
  int m_nExit;
};

// One param's part of the level file.
struct SlidingDefinition {
  WORD m_wTileColumns;
  WORD m_wTileRows;
  // Tile r * columns + c gets geometry only when its entry is not 0.
  std::vector<WORD> m_tileMask;
  std::vector<SlidingBlock> m_blocks;
  WORD m_wColumns;
  WORD m_wRows;
  // The board as dealt, then the one dealt after the solve button.
  SlidingLayout m_layouts[2];
  // Always terminated.
  char m_szTexture[SLIDING_NAME_SIZE];
  int m_nNextParam;
  int m_nNextLevel;
  WORD m_wMoveSound;
  WORD m_wWinSound;
  WORD m_wHintsGiven;
};

// A param's part: 0 when whole, 0x80000001 at a short read, at sizes outside 1..SLIDING_MAX_SIDE
// and at a layout whose cells do not make whole blocks of the param's shapes.
HRESULT ReadSlidingDefinition(CStream* pStream, SlidingDefinition* pDefinition);
// Columns x rows cells as the profile keeps them; false at a short read or write.
bool ReadSlidingCells(CStream* pStream, size_t nCount, std::vector<SlidingCell>* pCells);
bool WriteSlidingCells(CStream* pStream, const std::vector<SlidingCell>& cells);
// True when every cell with a tile names a tile of the grid, a shape of the param and a block
// id, and the cells of each block id lie exactly at its origin plus its shape's offsets inside
// the board. Empty places lose any target flag: they cover nothing.
bool MakeSlidingCellsSound(const SlidingDefinition& definition, std::vector<SlidingCell>* pCells);

// Whole cells for a drag offset: more than half a cell starts a move, and each further whole
// cell beyond one and a half adds one (exactly one and a half cells is one move).
int WholeCellsOf(float fOffset, float fCell);

// What a release did.
struct SlidingDrop {
  bool bPicked;  // a block was under the press
  bool bMoved;
};

class CSlidingBoard {
 public:
  CSlidingBoard();

  // Deals the first layout, or the second when the solve button was used; not solved.
  void Deal(const SlidingDefinition* pDefinition, bool bSolutionLayout);
  // The cells of a profile, already made sound; false when their count is not the board's.
  bool Restore(const std::vector<SlidingCell>& cells, bool bSolutionLayout);

  // True when the block of the cell fits k columns and m rows further: every place is inside
  // the board and is empty or holds a cell of the same block.
  bool CanMoveBlock(int nCell, int nColumns, int nRows) const;
  // The block of cell (column, row): how many single steps it can go each way along the axes
  // its shape allows (minimums negative, 0 where it cannot go).
  void SlideRange(int nColumn, int nRow, int* pnMinColumns, int* pnMinRows, int* pnMaxColumns, int* pnMaxRows) const;
  // Moves the whole block of the cell; its cells are taken out first, so a move that overlaps
  // the block's own places keeps it whole. The target flag travels with the block.
  void MoveBlock(int nCell, int nColumns, int nRows);
  // Every goal of the active layout is covered by a target block's cell.
  bool IsSolved() const;

  // The drag of one block. Press picks the block under a cell with a tile; Drag moves it along
  // the first allowed axis the pointer went, within its range; Release turns the offsets into
  // whole cells, moves the block and checks the solution after a move.
  void Press(int nCell, float fCellWidth, float fCellHeight);
  void Drag(float dx, float dy);
  SlidingDrop Release(float fCellWidth, float fCellHeight);
  // The block being dragged (its id), or -1.
  int DraggedBlock() const;
  void CancelDrag();

  const SlidingDefinition* Definition() const { return m_pDefinition; }
  const SlidingLayout* ActiveLayout() const;
  std::vector<SlidingCell>& Cells() { return m_cells; }
  const std::vector<SlidingCell>& Cells() const { return m_cells; }
  int Columns() const;
  int Rows() const;

  bool m_bSolutionLayout;
  bool m_bSolved;
  // The picked cell when its block can move that way, else -1.
  int m_nHorizontalCell;
  int m_nVerticalCell;
  float m_fDragX;
  float m_fDragY;
  // Minimum x, minimum y, maximum x, maximum y of the drag, in screen units.
  float m_afDragRange[4];

 private:
  const SlidingBlock* ShapeOf(const SlidingCell& cell) const;

  const SlidingDefinition* m_pDefinition;
  std::vector<SlidingCell> m_cells;
};
