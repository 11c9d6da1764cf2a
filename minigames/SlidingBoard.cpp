/*
 * Loads, checks and plays a board of sliding blocks. Loading takes the tile mask, the shapes and
 * two layouts in file order, then accepts the layouts only if each block's cells fill its shape
 * and share one origin. Play runs from Deal or Restore to Press, which finds how far the picked
 * block can slide, then Drag, which adds up clamped motion, and Release, which turns it into whole
 * cells, moves the block and tests for the win. The board keeps a pointer to its definition, so
 * the definition must outlive its use here.
 */
#include "SlidingBoard.h"

#include <cmath>
#include <cstring>
#include <map>

#include "ResultCodes.h"
#include "Stream.h"

namespace {

// A block shape's cell record in the file: the offsets, then bytes no one reads.
const DWORD kShapeRecordSize = 12;
const DWORD kShapeRecordRowAt = 4;
// Six fields of two bytes each; it must agree with what ReadCell takes from the stream.
const DWORD kCellSize = 12;

bool ReadCell(CStream* pStream, SlidingCell* pCell) {
  return ReadValue(pStream, &pCell->m_nColumn) && ReadValue(pStream, &pCell->m_nRow) &&
         ReadValue(pStream, &pCell->m_wTile) && ReadValue(pStream, &pCell->m_wShape) &&
         ReadValue(pStream, &pCell->m_wBlock) && ReadValue(pStream, &pCell->m_wFlags);
}

// The field order must stay the same as in ReadCell, or saved cells come back scrambled.
bool WriteCell(CStream* pStream, const SlidingCell& cell) {
  return WriteValue(pStream, cell.m_nColumn) && WriteValue(pStream, cell.m_nRow) && WriteValue(pStream, cell.m_wTile) &&
         WriteValue(pStream, cell.m_wShape) && WriteValue(pStream, cell.m_wBlock) && WriteValue(pStream, cell.m_wFlags);
}

bool SideInRange(WORD wSide) { return wSide >= 1 && wSide <= SLIDING_MAX_SIDE; }

// StreamHolds is asked before the resize, so a count it refuses allocates nothing. The flags byte
// follows the last offset record.
bool ReadShape(CStream* pStream, SlidingBlock* pBlock) {
  WORD count = 0;
  if (!ReadValue(pStream, &count) || !StreamHolds(pStream, count, kShapeRecordSize)) return false;
  pBlock->m_offsets.resize(count);
  for (SlidingOffset& offset : pBlock->m_offsets) {
    BYTE record[kShapeRecordSize];
    if (!pStream->Read(record, 1, kShapeRecordSize)) return false;
    // The record's bytes as they lie: little-endian i16 fields.
    offset.m_nColumn = (short)(record[0] | record[1] << 8);
    // The cast to short restores the sign: bytes FE FF make 0xFFFE, which becomes -2, a place
    // above the block's origin.
    offset.m_nRow = (short)(record[kShapeRecordRowAt] | record[kShapeRecordRowAt + 1] << 8);
  }
  return ReadValue(pStream, &pBlock->m_byFlags);
}

bool ReadLayout(CStream* pStream, size_t nCount, SlidingLayout* pLayout) {
  return ReadSlidingCells(pStream, nCount, &pLayout->m_cells) && ReadValue(pStream, &pLayout->m_nExit);
}

// The sides are checked before they size the mask. The mask's length later serves as the upper
// bound for each cell's tile number.
bool ReadTileGrid(CStream* pStream, SlidingDefinition* d) {
  if (!ReadValue(pStream, &d->m_wTileColumns) || !ReadValue(pStream, &d->m_wTileRows)) return false;
  if (!SideInRange(d->m_wTileColumns) || !SideInRange(d->m_wTileRows)) return false;
  d->m_tileMask.resize((size_t)d->m_wTileColumns * d->m_wTileRows);
  for (WORD& entry : d->m_tileMask)
    if (!ReadValue(pStream, &entry)) return false;
  return true;
}

bool ReadShapes(CStream* pStream, SlidingDefinition* d) {
  WORD count = 0;
  // Each shape takes at least its count and its flags.
  if (!ReadValue(pStream, &count) || !StreamHolds(pStream, count, 3)) return false;
  d->m_blocks.resize(count);
  for (SlidingBlock& block : d->m_blocks)
    if (!ReadShape(pStream, &block)) return false;
  return true;
}

// Both layouts have the same board size, which is stored once ahead of them.
bool ReadBoard(CStream* pStream, SlidingDefinition* d) {
  if (!ReadValue(pStream, &d->m_wColumns) || !ReadValue(pStream, &d->m_wRows)) return false;
  if (!SideInRange(d->m_wColumns) || !SideInRange(d->m_wRows)) return false;
  const size_t cells = (size_t)d->m_wColumns * d->m_wRows;
  return ReadLayout(pStream, cells, &d->m_layouts[0]) && ReadLayout(pStream, cells, &d->m_layouts[1]);
}

bool ReadEnd(CStream* pStream, SlidingDefinition* d) {
  // Read only to step past four bytes, so that the sounds after it are taken from the right place.
  int unused = 0;
  if (!pStream->Read(d->m_szTexture, 1, SLIDING_NAME_SIZE)) return false;
  // The last byte is overwritten, so the name is terminated even when the file fills the whole
  // field.
  d->m_szTexture[SLIDING_NAME_SIZE - 1] = 0;
  return ReadValue(pStream, &d->m_nNextParam) && ReadValue(pStream, &d->m_nNextLevel) && ReadValue(pStream, &unused) &&
         ReadValue(pStream, &d->m_wMoveSound) && ReadValue(pStream, &d->m_wWinSound) &&
         ReadValue(pStream, &d->m_wHintsGiven);
}

}  // namespace

// The four parts must be read in this order, as each starts where the one before it ended. The
// cell check comes last because it needs the mask, the shapes and the board's sides. After a
// failure the definition may be partly filled.
HRESULT ReadSlidingDefinition(CStream* pStream, SlidingDefinition* pDefinition) {
  SlidingDefinition& d = *pDefinition;
  if (!ReadTileGrid(pStream, &d) || !ReadShapes(pStream, &d) || !ReadBoard(pStream, &d) || !ReadEnd(pStream, &d))
    return K_FAIL;
  if (!MakeSlidingCellsSound(d, &d.m_layouts[0].m_cells) || !MakeSlidingCellsSound(d, &d.m_layouts[1].m_cells))
    return K_FAIL;
  return K_OK;
}

// Checks only that the cells can be read, not that they make sense together; that is left to
// MakeSlidingCellsSound.
bool ReadSlidingCells(CStream* pStream, size_t nCount, std::vector<SlidingCell>* pCells) {
  if (!StreamHolds(pStream, (DWORD)nCount, kCellSize)) return false;
  pCells->resize(nCount);
  for (SlidingCell& cell : *pCells)
    if (!ReadCell(pStream, &cell)) return false;
  return true;
}

// No count is written, so the reader has to know it from the board's size.
bool WriteSlidingCells(CStream* pStream, const std::vector<SlidingCell>& cells) {
  for (const SlidingCell& cell : cells)
    if (!WriteCell(pStream, cell)) return false;
  return true;
}

// Establishes what CanMoveBlock and MoveBlock rely on: testing a block's shape tests every cell
// the block has. Empty cells lose their target flag first, and that change stays even when the
// result is false.
bool MakeSlidingCellsSound(const SlidingDefinition& d, std::vector<SlidingCell>* pCells) {
  const int columns = d.m_wColumns, rows = d.m_wRows;
  std::vector<SlidingCell>& cells = *pCells;
  if (columns < 1 || rows < 1 || cells.size() != (size_t)columns * rows) return false;
  for (SlidingCell& cell : cells)
    if (cell.m_wTile == SLIDING_EMPTY) cell.m_wFlags &= (WORD)~SLIDING_CELL_TARGET;
  // One block per id: the first cell of each id gives the origin and shape all its cells share.
  std::map<WORD, const SlidingCell*> blocks;
  for (size_t i = 0; i < cells.size(); ++i) {
    const SlidingCell& cell = cells[i];
    if (cell.m_wTile == SLIDING_EMPTY) continue;
    if (cell.m_wTile >= d.m_tileMask.size() || cell.m_wShape >= d.m_blocks.size() || cell.m_wBlock == SLIDING_EMPTY)
      return false;
    // emplace keeps an entry that is already there, so this yields the first cell seen with the
    // id, or this very cell if the id is new.
    const SlidingCell* first = blocks.emplace(cell.m_wBlock, &cell).first->second;
    if (first->m_nColumn != cell.m_nColumn || first->m_nRow != cell.m_nRow || first->m_wShape != cell.m_wShape)
      return false;
    // Every place of the block's shape holds a cell of this block with the same origin...
    const SlidingBlock& shape = d.m_blocks[cell.m_wShape];
    // Stays false for a shape without offsets, so a block with such a shape is refused.
    bool mine = false;
    for (const SlidingOffset& offset : shape.m_offsets) {
      const int c = cell.m_nColumn + offset.m_nColumn, r = cell.m_nRow + offset.m_nRow;
      if (c < 0 || c >= columns || r < 0 || r >= rows) return false;
      const SlidingCell& other = cells[(size_t)r * columns + c];
      if (other.m_wTile == SLIDING_EMPTY || other.m_wBlock != cell.m_wBlock || other.m_wShape != cell.m_wShape ||
          other.m_nColumn != cell.m_nColumn || other.m_nRow != cell.m_nRow)
        return false;
      if ((size_t)r * columns + c == i) mine = true;
    }
    // ...and this cell is one of those places, so no block has cells outside its shape.
    if (!mine) return false;
  }
  return true;
}

// Rounds a drag to the nearest whole cell, with an exact half going towards zero. With cells of
// 40, an offset of 20 gives 0, 60 gives 1, and -70 gives -2: 70 - 20 leaves 50, which is over 40
// once. The negated comparison also turns away a NaN cell size, and the count stops at
// SLIDING_MAX_SIDE.
int WholeCellsOf(float fOffset, float fCell) {
  if (!(fCell > 0.0f) || !std::isfinite(fOffset)) return 0;
  const float half = fCell / 2.0f;
  const float distance = std::fabs(fOffset);
  if (distance <= half) return 0;
  int n = 1;
  for (float rest = distance - half; rest > fCell && n < (int)SLIDING_MAX_SIDE; rest -= fCell) ++n;
  return fOffset < 0.0f ? -n : n;
}

CSlidingBoard::CSlidingBoard()
    : m_bSolutionLayout(false),
      m_bSolved(false),
      m_nHorizontalCell(-1),
      m_nVerticalCell(-1),
      m_fDragX(0.0f),
      m_fDragY(0.0f),
      m_afDragRange(),
      m_pDefinition(nullptr) {}

// The definition and the layout choice are set first because ActiveLayout reads both. A null
// definition leaves a board without cells.
void CSlidingBoard::Deal(const SlidingDefinition* pDefinition, bool bSolutionLayout) {
  m_pDefinition = pDefinition;
  m_bSolutionLayout = bSolutionLayout;
  m_bSolved = false;
  m_cells.clear();
  if (const SlidingLayout* layout = ActiveLayout()) m_cells = layout->m_cells;
  CancelDrag();
}

// Needs an earlier Deal for the definition. Only the number of cells is checked here, so their
// content must already satisfy MakeSlidingCellsSound.
bool CSlidingBoard::Restore(const std::vector<SlidingCell>& cells, bool bSolutionLayout) {
  if (!m_pDefinition || cells.size() != (size_t)Columns() * Rows()) return false;
  m_cells = cells;
  m_bSolutionLayout = bSolutionLayout;
  CancelDrag();
  return true;
}

const SlidingLayout* CSlidingBoard::ActiveLayout() const {
  return m_pDefinition ? &m_pDefinition->m_layouts[m_bSolutionLayout ? 1 : 0] : nullptr;
}

int CSlidingBoard::Columns() const { return m_pDefinition ? m_pDefinition->m_wColumns : 0; }
int CSlidingBoard::Rows() const { return m_pDefinition ? m_pDefinition->m_wRows : 0; }

const SlidingBlock* CSlidingBoard::ShapeOf(const SlidingCell& cell) const {
  if (!m_pDefinition || cell.m_wTile == SLIDING_EMPTY || cell.m_wShape >= m_pDefinition->m_blocks.size()) return nullptr;
  return &m_pDefinition->m_blocks[cell.m_wShape];
}

// Any cell of the block will do for nCell, since all of them carry the same origin. Places held by
// the block itself count as free: a block on columns 1 and 2 moving by 1 needs only column 3
// empty. Just the landing place is tested, not the way there.
bool CSlidingBoard::CanMoveBlock(int nCell, int nColumns, int nRows) const {
  if (nCell < 0 || (size_t)nCell >= m_cells.size()) return false;
  const SlidingCell& cell = m_cells[nCell];
  const SlidingBlock* shape = ShapeOf(cell);
  if (!shape) return false;
  const int columns = Columns(), rows = Rows();
  for (const SlidingOffset& offset : shape->m_offsets) {
    const int c = cell.m_nColumn + offset.m_nColumn + nColumns, r = cell.m_nRow + offset.m_nRow + nRows;
    if (c < 0 || c >= columns || r < 0 || r >= rows) return false;
    const SlidingCell& place = m_cells[(size_t)r * columns + c];
    if (place.m_wTile != SLIDING_EMPTY && place.m_wBlock != cell.m_wBlock) return false;
  }
  return true;
}

// Tries one step more each time, so a block cannot jump over another one. The minimums are zero or
// negative and the maximums zero or positive; all four are 0 for an empty cell or a place off the
// board.
void CSlidingBoard::SlideRange(int nColumn, int nRow, int* pnMinColumns, int* pnMinRows, int* pnMaxColumns,
                               int* pnMaxRows) const {
  *pnMinColumns = *pnMinRows = *pnMaxColumns = *pnMaxRows = 0;
  const int columns = Columns(), rows = Rows();
  if (nColumn < 0 || nColumn >= columns || nRow < 0 || nRow >= rows) return;
  const int index = nRow * columns + nColumn;
  const SlidingCell& cell = m_cells[index];
  const SlidingBlock* shape = ShapeOf(cell);
  if (!shape) return;
  // Each count stops at the first step that fails, and at the board's side for the origin.
  if (shape->m_byFlags & SLIDING_MOVES_HORIZONTALLY) {
    for (int k = 1; cell.m_nColumn - k >= 0 && CanMoveBlock(index, -k, 0); ++k) *pnMinColumns = -k;
    for (int k = 1; cell.m_nColumn + k < columns && CanMoveBlock(index, k, 0); ++k) *pnMaxColumns = k;
  }
  if (shape->m_byFlags & SLIDING_MOVES_VERTICALLY) {
    for (int k = 1; cell.m_nRow - k >= 0 && CanMoveBlock(index, 0, -k); ++k) *pnMinRows = -k;
    for (int k = 1; cell.m_nRow + k < rows && CanMoveBlock(index, 0, k); ++k) *pnMaxRows = k;
  }
}

// Works in two passes, lifting all the block's cells before setting any down. A block on columns 1
// and 2 moving by 1 would otherwise write its first cell over its second before that was copied.
void CSlidingBoard::MoveBlock(int nCell, int nColumns, int nRows) {
  if ((nColumns == 0 && nRows == 0) || !CanMoveBlock(nCell, nColumns, nRows)) return;
  const WORD block = m_cells[nCell].m_wBlock;
  const int columns = Columns();
  struct Lifted {
    size_t at;
    SlidingCell cell;
  };
  std::vector<Lifted> lifted;
  for (size_t i = 0; i < m_cells.size(); ++i) {
    SlidingCell& place = m_cells[i];
    if (place.m_wTile == SLIDING_EMPTY || place.m_wBlock != block) continue;
    lifted.push_back({i, place});
    // The place keeps its goal mark but no longer holds a target.
    const WORD flags = (WORD)(place.m_wFlags & ~SLIDING_CELL_TARGET);
    // Sets every field to all ones, the empty mark, so the flags have to be saved before and put
    // back after.
    std::memset(&place, 0xFF, sizeof place);
    place.m_wFlags = flags;
  }
  for (const Lifted& from : lifted) {
    // The index gives the place: on a board 5 wide, index 7 is column 2, row 1, and a move by one
    // column lands on index 8.
    const int c = (int)(from.at % columns) + nColumns, r = (int)(from.at / columns) + nRows;
    SlidingCell& place = m_cells[(size_t)r * columns + c];
    // The target flag travels with the block, while the other flags, the goal mark among them,
    // belong to the place.
    const WORD flags = (WORD)((place.m_wFlags & ~SLIDING_CELL_TARGET) | (from.cell.m_wFlags & SLIDING_CELL_TARGET));
    place = from.cell;
    place.m_nColumn = (short)(from.cell.m_nColumn + nColumns);
    place.m_nRow = (short)(from.cell.m_nRow + nRows);
    place.m_wFlags = flags;
  }
}

// Goals are taken from the dealt layout and targets from the current cells. Which block brings a
// target does not matter, and a layout without goals counts as solved.
bool CSlidingBoard::IsSolved() const {
  const SlidingLayout* layout = ActiveLayout();
  if (!layout || layout->m_cells.size() != m_cells.size()) return false;
  for (size_t i = 0; i < m_cells.size(); ++i)
    if ((layout->m_cells[i].m_wFlags & SLIDING_CELL_GOAL) && !(m_cells[i].m_wFlags & SLIDING_CELL_TARGET)) return false;
  return true;
}

// Turns the slide range into drag limits in the units of the cell size: 2 free cells to the left
// at width 40 give -80. A block that cannot move either way is not picked at all.
void CSlidingBoard::Press(int nCell, float fCellWidth, float fCellHeight) {
  CancelDrag();
  if (nCell < 0 || (size_t)nCell >= m_cells.size() || m_cells[nCell].m_wTile == SLIDING_EMPTY) return;
  const int columns = Columns();
  int minC, minR, maxC, maxR;
  SlideRange(nCell % columns, nCell / columns, &minC, &minR, &maxC, &maxR);
  m_afDragRange[0] = minC * fCellWidth;
  m_afDragRange[1] = minR * fCellHeight;
  m_afDragRange[2] = maxC * fCellWidth;
  m_afDragRange[3] = maxR * fCellHeight;
  // Both may be set at this point; the first effective Drag clears one and so fixes the axis until
  // the drag ends.
  if (minC != 0 || maxC != 0) m_nHorizontalCell = nCell;
  if (minR != 0 || maxR != 0) m_nVerticalCell = nCell;
}

// Motion wider than it is high goes to the horizontal axis if that is still open; otherwise dy
// goes to the vertical one if it is open. The sum is clamped, so with a limit of 40, a drag of 30
// plus 25 stops at 40.
void CSlidingBoard::Drag(float dx, float dy) {
  const int picked = m_nHorizontalCell >= 0 ? m_nHorizontalCell : m_nVerticalCell;
  if (picked < 0) return;
  const SlidingBlock* shape = ShapeOf(m_cells[picked]);
  if (!shape) return;
  const bool rangeX = m_afDragRange[0] != 0.0f || m_afDragRange[2] != 0.0f;
  const bool rangeY = m_afDragRange[1] != 0.0f || m_afDragRange[3] != 0.0f;
  if (rangeX && (shape->m_byFlags & SLIDING_MOVES_HORIZONTALLY) && std::fabs(dy) < std::fabs(dx) &&
      m_nHorizontalCell >= 0) {
    m_nVerticalCell = -1;
    m_fDragX = std::fmin(std::fmax(m_fDragX + dx, m_afDragRange[0]), m_afDragRange[2]);
  } else if (rangeY && (shape->m_byFlags & SLIDING_MOVES_VERTICALLY) && m_nVerticalCell >= 0) {
    m_nHorizontalCell = -1;
    m_fDragY = std::fmin(std::fmax(m_fDragY + dy, m_afDragRange[1]), m_afDragRange[3]);
  }
}

// The cell sizes should be those given to Press, as the limits were scaled by them. A block let go
// within half a cell of its start counts as picked but not moved, and the win is tested only after
// a real move.
SlidingDrop CSlidingBoard::Release(float fCellWidth, float fCellHeight) {
  SlidingDrop drop = {false, false};
  const int picked = m_nHorizontalCell >= 0 ? m_nHorizontalCell : m_nVerticalCell;
  if (picked >= 0) {
    drop.bPicked = true;
    const int columns = WholeCellsOf(m_fDragX, fCellWidth), rows = WholeCellsOf(m_fDragY, fCellHeight);
    if ((columns != 0 || rows != 0) && CanMoveBlock(picked, columns, rows)) {
      MoveBlock(picked, columns, rows);
      drop.bMoved = true;
      m_bSolved = IsSolved();
    }
  }
  // Must follow the move, because the picked index names a place the block may have left.
  CancelDrag();
  return drop;
}

// Block ids are WORDs widened to int, so -1 cannot be mistaken for one.
int CSlidingBoard::DraggedBlock() const {
  const int picked = m_nHorizontalCell >= 0 ? m_nHorizontalCell : m_nVerticalCell;
  return picked >= 0 ? m_cells[picked].m_wBlock : -1;
}

void CSlidingBoard::CancelDrag() {
  m_nHorizontalCell = m_nVerticalCell = -1;
  m_fDragX = m_fDragY = 0.0f;
  for (float& limit : m_afDragRange) limit = 0.0f;
}
