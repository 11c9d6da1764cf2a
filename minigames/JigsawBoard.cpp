/*
 * Keeps a grid of picture pieces and plays the moves on it: slides into a hole, exchanges, quarter
 * turns, flips and drags of whole lines. The records in m_aPieces are ordered by place, row by
 * row, and each names the piece lying there, so moving a piece means moving its record. Setup must
 * size the board before anything else is used, and SetCellSize must give positive sizes before
 * clicks or drags can hit a piece. Clicked slides, exchanges and turns change the records at once
 * and start an animation, and Advance tests for a solved picture when it ends; flips and drags
 * start none. Sounds and outcomes collect as bits in m_dwEvents until TakeEvents.
 */
#include "JigsawBoard.h"

#include <cmath>
#include <cstdlib>

#include "Stream.h"

namespace {

// Animation progress per tick.
const float kAnimationSpeed = 0.15f;
// The scramble gives up a move after this many draws that did not apply, and gives up
// repeating it after this many rounds that left the picture whole: flags whose moves cannot
// break the picture on this board would repeat for ever.
const int kTriesPerMove = 32;
const int kScrambleRounds = 32;
// Draws of a neighbour or a second place before that move is taken as not applying.
const int kRedraws = 16;

// A draw of 2 bits: the move type or the direction.
DWORD Quarter(DWORD r) { return r >> 30; }

}  // namespace

CJigsawBoard::CJigsawBoard(RandomSource random)
    : m_nColumns(0),
      m_nRows(0),
      m_wHole(JIGSAW_NO_HOLE),
      m_wFlags(0),
      m_fCellWidth(0.0f),
      m_fCellHeight(0.0f),
      m_bSolved(0),
      m_wSelection(JIGSAW_NO_SELECTION),
      m_nMode(eJigsawModeNone),
      m_bScrambleMoves(0),
      m_nAnimation(eJigsawIdle),
      m_nMovingA(-1),
      m_nMovingB(-1),
      m_fProgress(0.0f),
      m_nDragColumn(-1),
      m_nDragRow(-1),
      m_fDragOffsetX(0.0f),
      m_fDragOffsetY(0.0f),
      m_fPointerStartX(0.0f),
      m_fPointerStartY(0.0f),
      m_fPointerLastX(0.0f),
      m_fPointerLastY(0.0f),
      m_random(std::move(random)),
      m_dwEvents(0),
      m_nDragAxis(eAxisNone) {}

// Refuses an empty grid before changing anything, since places are later divided by the column
// count. wHole is a piece number, not a place: the hole moves about like any other piece.
bool CJigsawBoard::Setup(BYTE columns, BYTE rows, WORD wHole, WORD wFlags) {
  if (columns == 0 || rows == 0) return false;
  m_nColumns = columns;
  m_nRows = rows;
  m_wHole = wHole;
  m_wFlags = wFlags;
  m_aPieces.assign((size_t)PlaceCount(), JigsawPiece());
  PutPiecesHome();
  // The pieces lie at home, yet the board does not count as solved until a move, a skip or loaded
  // progress says so.
  m_bSolved = 0;
  m_wSelection = JIGSAW_NO_SELECTION;
  ChooseModes();
  StopAnimation();
  ClearDrag();
  m_dwEvents = 0;
  return true;
}

void CJigsawBoard::SetCellSize(float fWidth, float fHeight) {
  m_fCellWidth = fWidth;
  m_fCellHeight = fHeight;
}

// Searches because the hole's record travels with the moves; -1 also covers a hole number that no
// piece has.
int CJigsawBoard::HolePlace() const {
  if (!HasHole()) return -1;
  for (int i = 0; i < PlaceCount(); ++i)
    if (m_aPieces[i].m_wPiece == m_wHole) return i;
  return -1;
}

bool CJigsawBoard::IsModeAllowed(JigsawMode mode) const {
  switch (mode) {
    case eJigsawModeSlide:
      return Allows(JIGSAW_MOVE_SLIDE);
    case eJigsawModeExchange:
      return Allows(JIGSAW_MOVE_EXCHANGE);
    case eJigsawModeTurn:
      return Allows(JIGSAW_MOVE_TURN);
    case eJigsawModeFlip:
      return Allows(JIGSAW_MOVE_FLIP);
    default:
      return false;
  }
}

// Takes the first allowed mode in the order of the table, or none when the flags allow none of
// them.
void CJigsawBoard::ChooseModes() {
  static const JigsawMode kPreference[] = {eJigsawModeExchange, eJigsawModeSlide, eJigsawModeTurn, eJigsawModeFlip};
  m_nMode = eJigsawModeNone;
  for (JigsawMode mode : kPreference)
    if (IsModeAllowed(mode)) {
      m_nMode = mode;
      return;
    }
}

// Writes two bytes per mode: the first is set for the active mode, the second for an allowed mode
// that is not active. The second byte's index is the id ClickBar takes to switch to that mode.
void CJigsawBoard::WriteModeFlags(BYTE* pbBar) const {
  for (int m = eJigsawModeSlide; m <= eJigsawModeFlip; ++m) {
    const bool active = m == m_nMode;
    pbBar[JIGSAW_BAR_MODES + 2 * m] = active ? 1 : 0;
    pbBar[JIGSAW_BAR_MODES + 2 * m + 1] = !active && IsModeAllowed((JigsawMode)m) ? 1 : 0;
  }
}

// Reads back only the active bytes. The first one set for an allowed mode wins, otherwise the
// default choice applies.
void CJigsawBoard::ReadModeFlags(const BYTE* pbBar) {
  for (int m = eJigsawModeSlide; m <= eJigsawModeFlip; ++m)
    if (pbBar[JIGSAW_BAR_MODES + 2 * m] && IsModeAllowed((JigsawMode)m)) {
      m_nMode = (JigsawMode)m;
      return;
    }
  ChooseModes();
}

void CJigsawBoard::SetMode(JigsawMode mode) {
  if (IsModeAllowed(mode)) m_nMode = mode;
}

void CJigsawBoard::PutPiecesHome() {
  for (int i = 0; i < PlaceCount(); ++i) m_aPieces[i] = JigsawPiece{(WORD)i, 0, 0, 0, 0};
}

bool CJigsawBoard::IsSolved() const {
  for (int k = 0; k < PlaceCount(); ++k) {
    // The hole's home place is not checked. Piece numbers are unique, so once all others are home
    // the hole can only be there, and its own turn or flip does not matter.
    if (k == m_wHole) continue;
    const JigsawPiece& piece = m_aPieces[k];
    if (piece.m_wPiece != k || piece.m_bFlipped || piece.m_bTurns) return false;
  }
  return true;
}

// A direction is of use only if the board has more than one place along it.
bool CJigsawBoard::CanScrambleSlide() const {
  if (!HasHole() || !Allows(JIGSAW_MOVE_SLIDE)) return false;
  return (Allows(JIGSAW_MOVE_VERTICAL) && m_nRows > 1) || (Allows(JIGSAW_MOVE_HORIZONTAL) && m_nColumns > 1);
}

bool CJigsawBoard::CanScrambleLines() const {
  if (!Allows(JIGSAW_MOVE_LINES)) return false;
  return (Allows(JIGSAW_MOVE_VERTICAL) && m_nRows > 1) || (Allows(JIGSAW_MOVE_HORIZONTAL) && m_nColumns > 1);
}

// Asks whether at least one of the move types ScrambleOnce draws could apply, so that Shuffle does
// not spend its draws for nothing.
bool CJigsawBoard::CanScramble() const {
  // With a hole and sliding allowed the first move type slides, else it drags lines.
  const bool first = HasHole() && Allows(JIGSAW_MOVE_SLIDE) ? CanScrambleSlide() : CanScrambleLines();
  return first || (Allows(JIGSAW_MOVE_EXCHANGE) && PlaceCount() > 1) || Allows(JIGSAW_MOVE_TURN) ||
         Allows(JIGSAW_MOVE_FLIP);
}

// Starts from the whole picture and applies permitted moves only, so the result can be undone by
// permitted moves; a random arrangement could be unreachable by sliding. No animation or event
// comes of it.
void CJigsawBoard::Shuffle(BYTE nScrambleMoves) {
  m_bScrambleMoves = nScrambleMoves;
  m_bSolved = 0;
  m_wSelection = JIGSAW_NO_SELECTION;
  ChooseModes();
  PutPiecesHome();
  if (m_wFlags != 0 && nScrambleMoves != 0 && CanScramble()) {
    // Another round runs only if the moves cancelled out, as four turns of one piece do. Each
    // round continues from the last one's pieces.
    for (int round = 0; round < kScrambleRounds && IsSolved(); ++round) {
      int done = 0;
      // Draws that did not apply are not counted as moves: 10 moves may take up to 320 draws.
      for (int tries = 0; done < nScrambleMoves && tries < nScrambleMoves * kTriesPerMove; ++tries)
        if (ScrambleOnce()) ++done;
    }
  }
  StopAnimation();
  ClearDrag();
}

// Draws one of four move types, and returns false if it is not allowed or could not be carried
// out.
bool CJigsawBoard::ScrambleOnce() {
  switch (Quarter(Draw())) {
    case 0:
      if (HasHole() && Allows(JIGSAW_MOVE_SLIDE)) return ScrambleSlide();
      return Allows(JIGSAW_MOVE_LINES) && ScrambleLine();
    case 1:
      return Allows(JIGSAW_MOVE_EXCHANGE) && ScrambleExchange();
    case 2: {
      if (!Allows(JIGSAW_MOVE_TURN)) return false;
      JigsawPiece& piece = m_aPieces[DrawBelow((DWORD)PlaceCount())];
      // Turns run 0 to 3, so a fourth quarter turn wraps from 3 to 0.
      piece.m_bTurns = (BYTE)((piece.m_bTurns + 1) & 3);
      return true;
    }
    default: {
      if (!Allows(JIGSAW_MOVE_FLIP)) return false;
      JigsawPiece& piece = m_aPieces[DrawBelow((DWORD)PlaceCount())];
      piece.m_bFlipped = !piece.m_bFlipped;
      return true;
    }
  }
}

bool CJigsawBoard::ScrambleSlide() {
  const int hole = HolePlace();
  if (hole < 0) return false;
  const int column = hole % m_nColumns, row = hole / m_nColumns;
  const bool vertical = Allows(JIGSAW_MOVE_VERTICAL), horizontal = Allows(JIGSAW_MOVE_HORIZONTAL);
  // Redraws directions that are not allowed or leave the board. With the hole at place 0 of a 3 by
  // 3 board, only down (place 3) and right (place 1) can succeed.
  for (int i = 0; i < kRedraws; ++i) {
    int neighbour = -1;
    switch (Quarter(Draw())) {
      case 0:
        if (vertical && row > 0) neighbour = hole - m_nColumns;
        break;
      case 1:
        if (vertical && row < m_nRows - 1) neighbour = hole + m_nColumns;
        break;
      case 2:
        if (horizontal && column > 0) neighbour = hole - 1;
        break;
      default:
        if (horizontal && column < m_nColumns - 1) neighbour = hole + 1;
        break;
    }
    if (neighbour >= 0) {
      SwapRecords(hole, neighbour);
      return true;
    }
  }
  return false;
}

bool CJigsawBoard::ScrambleLine() {
  // The amounts take the other dimension, modulo the line's length, as the data was made with.
  if (Quarter(Draw()) < 2) {
    if (!Allows(JIGSAW_MOVE_VERTICAL)) return false;
    const int column = (int)DrawBelow((DWORD)m_nColumns);
    // With 4 columns and 3 rows the amount is 1, 2 or 3 % 3 = 0; a zero leaves the column as it
    // was and still counts as a move.
    RotateColumn(column, (int)((1 + DrawBelow((DWORD)m_nColumns - 1)) % (DWORD)m_nRows));
  } else {
    if (!Allows(JIGSAW_MOVE_HORIZONTAL)) return false;
    const int row = (int)DrawBelow((DWORD)m_nRows);
    RotateRow(row, (int)((1 + DrawBelow((DWORD)m_nRows - 1)) % (DWORD)m_nColumns));
  }
  return true;
}

bool CJigsawBoard::ScrambleExchange() {
  const DWORD count = (DWORD)PlaceCount();
  if (count < 2) return false;
  const int a = (int)DrawBelow(count);
  // Redraws the second place until it differs from the first, since swapping a place with itself
  // would change nothing.
  for (int i = 0; i < kRedraws; ++i) {
    const int b = (int)DrawBelow(count);
    if (b != a) {
      SwapRecords(a, b);
      return true;
    }
  }
  return false;
}

void CJigsawBoard::SwapRecords(int a, int b) {
  const JigsawPiece kept = m_aPieces[a];
  m_aPieces[a] = m_aPieces[b];
  m_aPieces[b] = kept;
}

// Moves the column down by n places, wrapping at the bottom; a negative n moves it up.
void CJigsawBoard::RotateColumn(int nColumn, int n) {
  if (nColumn < 0 || nColumn >= m_nColumns) return;
  // Brings any n into 0 to rows - 1, as % keeps the sign in C++: for 4 rows, -1 becomes 3, sending
  // row 0 to row 3.
  const int shift = ((n % m_nRows) + m_nRows) % m_nRows;
  if (shift == 0) return;
  // The separate line keeps records from being overwritten before they have been moved.
  std::vector<JigsawPiece> line((size_t)m_nRows);
  for (int r = 0; r < m_nRows; ++r) line[(r + shift) % m_nRows] = m_aPieces[Place(nColumn, r)];
  for (int r = 0; r < m_nRows; ++r) m_aPieces[Place(nColumn, r)] = line[r];
}

// The row counterpart of RotateColumn: a positive n moves to the right.
void CJigsawBoard::RotateRow(int nRow, int n) {
  if (nRow < 0 || nRow >= m_nRows) return;
  const int shift = ((n % m_nColumns) + m_nColumns) % m_nColumns;
  if (shift == 0) return;
  std::vector<JigsawPiece> line((size_t)m_nColumns);
  for (int c = 0; c < m_nColumns; ++c) line[(c + shift) % m_nColumns] = m_aPieces[Place(c, nRow)];
  for (int c = 0; c < m_nColumns; ++c) m_aPieces[Place(c, nRow)] = line[c];
}

int CJigsawBoard::PieceAt(float x, float y) const {
  if (!(m_fCellWidth > 0.0f) || !(m_fCellHeight > 0.0f)) return -1;
  // Written as negated comparisons so that a NaN coordinate, for which every comparison is false,
  // is rejected as well.
  if (!(x > 0.0f) || !(y > 0.0f) || !(x < m_nColumns * m_fCellWidth) || !(y < m_nRows * m_fCellHeight)) return -1;
  const int column = (int)(x / m_fCellWidth), row = (int)(y / m_fCellHeight);
  // The division can round up to the column or row count for a point just inside the far edge.
  if (column >= m_nColumns || row >= m_nRows) return -1;
  // A point on a border between two places hits neither.
  if (!(x > column * m_fCellWidth && x < (column + 1) * m_fCellWidth)) return -1;
  if (!(y > row * m_fCellHeight && y < (row + 1) * m_fCellHeight)) return -1;
  return Place(column, row);
}

// Tells on which side of the given place the hole lies, whether or not the board allows that
// direction; 0 if it is not adjacent.
BYTE CJigsawBoard::HoleNeighbours(int nColumn, int nRow) const {
  if (!HasHole()) return 0;
  BYTE marks = 0;
  auto holeAt = [&](int c, int r) {
    return c >= 0 && c < m_nColumns && r >= 0 && r < m_nRows && m_aPieces[Place(c, r)].m_wPiece == m_wHole;
  };
  if (holeAt(nColumn, nRow - 1)) marks |= JIGSAW_MARK_UP;
  if (holeAt(nColumn, nRow + 1)) marks |= JIGSAW_MARK_DOWN;
  if (holeAt(nColumn - 1, nRow)) marks |= JIGSAW_MARK_LEFT;
  if (holeAt(nColumn + 1, nRow)) marks |= JIGSAW_MARK_RIGHT;
  return marks;
}

void CJigsawBoard::AfterMove() {
  m_dwEvents |= eJigsawEventMoveSound;
  // While an animation runs the test waits for Advance, so callers must set m_nAnimation before
  // calling this.
  if (!IsAnimating()) TestSolved();
  m_wSelection = JIGSAW_NO_SELECTION;
}

void CJigsawBoard::TestSolved() {
  m_bSolved = IsSolved() ? 1 : 0;
  if (m_bSolved) m_dwEvents |= eJigsawEventSolvedByPlay;
}

// Gathers the neighbours in the allowed directions and slides into the one holding the hole. The
// row and column checks keep it from wrapping: with 3 columns, place 3 has no left neighbour,
// although place 2 exists.
bool CJigsawBoard::SlideIntoHole(int nPlace) {
  if (nPlace < 0 || nPlace >= PlaceCount() || !HasHole()) return false;
  const int column = nPlace % m_nColumns, row = nPlace / m_nColumns;
  int neighbours[4];
  int count = 0;
  if (Allows(JIGSAW_MOVE_VERTICAL)) {
    if (row > 0) neighbours[count++] = nPlace - m_nColumns;
    if (row < m_nRows - 1) neighbours[count++] = nPlace + m_nColumns;
  }
  if (Allows(JIGSAW_MOVE_HORIZONTAL)) {
    if (column > 0) neighbours[count++] = nPlace - 1;
    if (column < m_nColumns - 1) neighbours[count++] = nPlace + 1;
  }
  for (int i = 0; i < count; ++i) {
    const int hole = neighbours[i];
    if (m_aPieces[hole].m_wPiece != m_wHole) continue;
    // The records change now and the animation only shows it: m_nMovingA is the place the piece
    // left, m_nMovingB the one where it already lies.
    SwapRecords(nPlace, hole);
    m_nAnimation = eJigsawSliding;
    m_nMovingA = nPlace;
    m_nMovingB = hole;
    m_fProgress = 0.0f;
    AfterMove();
    return true;
  }
  return false;
}

// Does not refuse the hole; ClickPlace filters it out before calling.
bool CJigsawBoard::SwapPieces(int a, int b) {
  if (a < 0 || b < 0 || a >= PlaceCount() || b >= PlaceCount() || a == b) return false;
  SwapRecords(a, b);
  m_nAnimation = eJigsawExchanging;
  m_nMovingA = a;
  m_nMovingB = b;
  m_fProgress = 0.0f;
  AfterMove();
  return true;
}

bool CJigsawBoard::RotatePiece(int nPlace) {
  if (nPlace < 0 || nPlace >= PlaceCount()) return false;
  JigsawPiece& piece = m_aPieces[nPlace];
  piece.m_bTurns = (BYTE)((piece.m_bTurns + 1) & 3);
  m_nAnimation = eJigsawTurning;
  m_nMovingA = nPlace;
  m_nMovingB = -1;
  m_fProgress = 0.0f;
  AfterMove();
  return true;
}

bool CJigsawBoard::FlipPiece(int nPlace) {
  if (nPlace < 0 || nPlace >= PlaceCount()) return false;
  // Flips have no animation, so AfterMove can test for a solved picture at once if none is
  // running.
  m_aPieces[nPlace].m_bFlipped = !m_aPieces[nPlace].m_bFlipped;
  AfterMove();
  return true;
}

void CJigsawBoard::Advance(float fFrameFactor) {
  if (!IsAnimating()) return;
  // At a frame factor of 1, six ticks reach about 0.9 and the seventh passes 1 and ends the
  // animation.
  m_fProgress += kAnimationSpeed * fFrameFactor;
  if (!(m_fProgress > 1.0f)) return;
  TestSolved();
  StopAnimation();
}

// Sets the solved flag directly instead of testing, and raises its own event so that a skip can be
// told from a win by play.
void CJigsawBoard::Skip() {
  PutPiecesHome();
  m_bSolved = 1;
  m_dwEvents |= eJigsawEventSolvedBySkip;
}

void CJigsawBoard::ClickBar(int nId) {
  switch (nId) {
    case 0:
      // Repeats the last scramble's move count; if that was 0, the pieces are simply put home.
      Shuffle(m_bScrambleMoves);
      m_dwEvents |= eJigsawEventMoveSound;
      return;
    case 2:
      m_dwEvents |= eJigsawEventShowObjective | eJigsawEventMoveSound;
      return;
    case 4:
      Skip();
      return;
    case JIGSAW_BAR_MODES + 1:
    case JIGSAW_BAR_MODES + 3:
    case JIGSAW_BAR_MODES + 5:
    case JIGSAW_BAR_MODES + 7:
      // Maps the odd offsets 1, 3, 5 and 7 to modes 0, 1, 2 and 3. SetMode ignores a mode the
      // board does not allow, but the selection is cleared and the sound raised all the same.
      SetMode((JigsawMode)((nId - JIGSAW_BAR_MODES - 1) / 2));
      m_wSelection = JIGSAW_NO_SELECTION;
      m_dwEvents |= eJigsawEventMoveSound;
      return;
    default:
      return;
  }
}

// Returns true only if a piece moved. In exchange mode the first click selects and returns false,
// a second on another piece swaps the two, and a second on the same piece clears the selection.
bool CJigsawBoard::ClickPlace(float x, float y) {
  const int place = PieceAt(x, y);
  if (place < 0 || m_aPieces[place].m_wPiece == m_wHole) return false;
  if (place == m_wSelection) {
    m_wSelection = JIGSAW_NO_SELECTION;
    return false;
  }
  if (m_wSelection != JIGSAW_NO_SELECTION) {
    if (m_nMode != eJigsawModeExchange) return false;
    const bool moved = SwapPieces(m_wSelection, place);
    m_wSelection = JIGSAW_NO_SELECTION;
    return moved;
  }
  switch (m_nMode) {
    case eJigsawModeSlide:
      return HasHole() && Allows(JIGSAW_MOVE_SLIDE) && SlideIntoHole(place);
    case eJigsawModeExchange:
      m_wSelection = (WORD)place;
      return false;
    case eJigsawModeTurn:
      return RotatePiece(place);
    case eJigsawModeFlip:
      return FlipPiece(place);
    default:
      return false;
  }
}

void CJigsawBoard::StopAnimation() {
  m_nAnimation = eJigsawIdle;
  m_nMovingA = m_nMovingB = -1;
  m_fProgress = 0.0f;
}

void CJigsawBoard::ClearDrag() {
  m_nDragColumn = m_nDragRow = -1;
  m_fDragOffsetX = m_fDragOffsetY = 0.0f;
  m_nDragAxis = eAxisNone;
}

bool CJigsawBoard::IsSlideDragging() const { return m_nMode == eJigsawModeSlide && Allows(JIGSAW_MOVE_SLIDE); }

// Starts a drag on the piece under the pointer. The hole cannot be picked, and nothing happens
// during an animation.
void CJigsawBoard::PointerDown(float x, float y) {
  if (IsAnimating()) return;
  for (JigsawPiece& piece : m_aPieces) piece.m_bSlideMarks = 0;
  ClearDrag();
  const int place = PieceAt(x, y);
  if (place >= 0 && m_aPieces[place].m_wPiece != m_wHole) {
    m_nDragColumn = place % m_nColumns;
    m_nDragRow = place / m_nColumns;
    // Marks matter only when single pieces slide; where lines may be dragged, PointerUp uses
    // ReleaseLine, which does not read them.
    if (IsSlideDragging() && !Allows(JIGSAW_MOVE_LINES)) MarkSlide(place);
  }
  m_fPointerStartX = m_fPointerLastX = x;
  m_fPointerStartY = m_fPointerLastY = y;
}

// Records which way the picked piece may go, for ReleaseSlide to check. A piece in neither the
// hole's row nor its column gets no mark and so cannot be slid.
void CJigsawBoard::MarkSlide(int nPlace) {
  const int column = nPlace % m_nColumns, row = nPlace / m_nColumns;
  const BYTE next = HoleNeighbours(column, row);
  if (next) {
    m_aPieces[nPlace].m_bSlideMarks = next;
    return;
  }
  const int hole = HolePlace();
  if (hole < 0) return;
  const int holeColumn = hole % m_nColumns, holeRow = hole / m_nColumns;
  // Every piece from the one next to the hole up to the picked one moves with it.
  if (holeColumn == column) {
    const BYTE mark = holeRow < row ? JIGSAW_MARK_UP : JIGSAW_MARK_DOWN;
    const int step = holeRow < row ? 1 : -1;
    for (int r = holeRow + step; r != row + step; r += step) m_aPieces[Place(column, r)].m_bSlideMarks |= mark;
  } else if (holeRow == row) {
    const BYTE mark = holeColumn < column ? JIGSAW_MARK_LEFT : JIGSAW_MARK_RIGHT;
    const int step = holeColumn < column ? 1 : -1;
    // With the hole in column 0 and the picked piece in column 3, columns 1, 2 and 3 are marked
    // left.
    for (int c = holeColumn + step; c != column + step; c += step) m_aPieces[Place(c, row)].m_bSlideMarks |= mark;
  }
}

void CJigsawBoard::PointerMove(float x, float y) {
  if (IsAnimating()) return;
  const float right = m_nColumns * m_fCellWidth, bottom = m_nRows * m_fCellHeight;
  x = x < 0.0f ? 0.0f : (x > right ? right : x);
  y = y < 0.0f ? 0.0f : (y > bottom ? bottom : y);
  // NaN passes through both clamps above, and would spoil the drag offsets for good if it were
  // added.
  if (std::isnan(x) || std::isnan(y)) return;
  const float dx = x - m_fPointerLastX, dy = y - m_fPointerLastY;
  m_fPointerLastX = x;
  m_fPointerLastY = y;
  if (!IsSlideDragging() || (m_nDragColumn < 0 && m_nDragRow < 0)) return;
  const bool lines = Allows(JIGSAW_MOVE_LINES);
  // The axis is settled by the first real movement and then kept until the drag ends.
  if (m_nDragAxis == eAxisNone && (dx != 0.0f || dy != 0.0f)) ChooseDragAxis(dx, dy, lines);
  if (m_nDragAxis == eAxisX) m_fDragOffsetX += dx;
  if (m_nDragAxis == eAxisY) m_fDragOffsetY += dy;
  if (!lines) {
    // A sliding piece can move one cell at most, so the offsets are held within one cell either
    // way.
    m_fDragOffsetX = Clamp(m_fDragOffsetX, m_fCellWidth);
    m_fDragOffsetY = Clamp(m_fDragOffsetY, m_fCellHeight);
  }
}

float CJigsawBoard::Clamp(float fOffset, float fCell) {
  return fOffset < -fCell ? -fCell : (fOffset > fCell ? fCell : fOffset);
}

// Horizontal needs a strictly larger dx, so a tie goes to vertical. If the vertical direction is
// not allowed the axis stays open and the next movement tries again.
void CJigsawBoard::ChooseDragAxis(float dx, float dy, bool bLines) {
  if (m_nDragColumn < 0 || m_nDragRow < 0) return;
  if (Allows(JIGSAW_MOVE_HORIZONTAL) && std::fabs(dy) < std::fabs(dx)) {
    m_nDragAxis = eAxisX;
    // Dropping the column leaves only the row set, which is how ReleaseLine tells a row drag from
    // a column drag.
    if (bLines) m_nDragColumn = -1;
  } else if (Allows(JIGSAW_MOVE_VERTICAL)) {
    m_nDragAxis = eAxisY;
    if (bLines) m_nDragRow = -1;
  }
}

void CJigsawBoard::PointerUp() {
  if (IsAnimating()) return;
  const bool picked = m_nDragColumn >= 0 || m_nDragRow >= 0;
  bool moved = false;
  if (Allows(JIGSAW_MOVE_LINES))
    moved = ReleaseLine();
  else if (IsSlideDragging())
    moved = ReleaseSlide();
  // A picked piece makes the sound on release even if it did not move.
  if (picked) m_dwEvents |= eJigsawEventMoveSound;
  if (moved) {
    if (!IsAnimating()) TestSolved();
    m_wSelection = JIGSAW_NO_SELECTION;
  }
  // Must come last, since both release methods read the drag's place and offsets.
  ClearDrag();
}

// Rounds a drag to whole cells, exact halves going toward zero: 1.5 cells give 1, 1.6 give 2 and
// 0.5 gives 0. The sign of the offset is kept.
int CJigsawBoard::WholePlaces(float fOffset, float fCell) {
  if (!(fCell > 0.0f) || !std::isfinite(fOffset)) return 0;
  const float cells = std::fabs(fOffset) / fCell;
  if (!(cells > 0.5f)) return 0;
  const int n = (int)std::ceil(cells - 0.5f);
  return fOffset < 0.0f ? -n : n;
}

// A press without movement still has both row and column set, matches neither branch and moves
// nothing.
bool CJigsawBoard::ReleaseLine() {
  if (m_nDragRow >= 0 && m_nDragColumn < 0) {
    const int n = WholePlaces(m_fDragOffsetX, m_fCellWidth);
    if (n == 0) return false;
    RotateRow(m_nDragRow, n);
    return true;
  }
  if (m_nDragColumn >= 0 && m_nDragRow < 0) {
    const int n = WholePlaces(m_fDragOffsetY, m_fCellHeight);
    if (n == 0) return false;
    RotateColumn(m_nDragColumn, n);
    return true;
  }
  return false;
}

// Moves the picked piece, and those between it and the hole, one place toward the hole. The drag
// must pass half a cell in a marked direction.
bool CJigsawBoard::ReleaseSlide() {
  if (m_nDragColumn < 0 || m_nDragRow < 0) return false;
  const int place = Place(m_nDragColumn, m_nDragRow);
  const BYTE marks = m_aPieces[place].m_bSlideMarks;
  const float halfX = m_fCellWidth / 2, halfY = m_fCellHeight / 2;
  int dc = 0, dr = 0;
  if (m_fDragOffsetY < -halfY && (marks & JIGSAW_MARK_UP))
    dr = -1;
  else if (m_fDragOffsetY > halfY && (marks & JIGSAW_MARK_DOWN))
    dr = 1;
  else if (m_fDragOffsetX < -halfX && (marks & JIGSAW_MARK_LEFT))
    dc = -1;
  else if (m_fDragOffsetX > halfX && (marks & JIGSAW_MARK_RIGHT))
    dc = 1;
  else
    return false;
  const int hole = HolePlace();
  if (hole < 0) return false;
  const int holeColumn = hole % m_nColumns, holeRow = hole / m_nColumns;
  // The hole must lie that way along the picked piece's line.
  const int distance = dc ? (holeColumn - m_nDragColumn) * dc : (holeRow - m_nDragRow) * dr;
  if ((dc ? holeRow != m_nDragRow : holeColumn != m_nDragColumn) || distance <= 0) return false;
  const int step = dc + dr * m_nColumns;
  const JigsawPiece gap = m_aPieces[hole];
  // Works from the hole back to the picked piece, so each record is copied before it is
  // overwritten. With the hole at 0 and place 2 dragged left, 1 goes to 0 and 2 to 1, then the
  // hole's record goes to 2.
  for (int at = hole; at != place; at -= step) m_aPieces[at] = m_aPieces[at - step];
  m_aPieces[place] = gap;
  return true;
}

// Writes the pieces in place order, then the solved flag and the selection. Neither the board's
// size nor its mode is included, so a board must be set up with the same size before ReadProgress,
// which relies on this exact order.
bool CJigsawBoard::WriteProgress(CStream* pStream) const {
  for (const JigsawPiece& piece : m_aPieces)
    if (!WriteValue(pStream, piece.m_wPiece) || !WriteValue(pStream, piece.m_bFlipped) ||
        !WriteValue(pStream, piece.m_bTurns) || !WriteValue(pStream, piece.m_bSlideMarks) ||
        !WriteValue(pStream, piece.m_bUnused))
      return false;
  return WriteValue(pStream, m_bSolved) && WriteValue(pStream, m_wSelection);
}

// Reads into a local copy and commits only after everything has passed, so a failed read leaves
// the board as it was, though the stream has advanced.
bool CJigsawBoard::ReadProgress(CStream* pStream) {
  const int count = PlaceCount();
  std::vector<JigsawPiece> pieces((size_t)count);
  std::vector<bool> seen((size_t)count, false);
  for (JigsawPiece& piece : pieces) {
    if (!ReadValue(pStream, &piece.m_wPiece) || !ReadValue(pStream, &piece.m_bFlipped) ||
        !ReadValue(pStream, &piece.m_bTurns) || !ReadValue(pStream, &piece.m_bSlideMarks) ||
        !ReadValue(pStream, &piece.m_bUnused))
      return false;
    // Piece numbers index the model's groups: each exactly once.
    if (piece.m_wPiece >= count || seen[piece.m_wPiece] || piece.m_bTurns > 3) return false;
    // As many distinct numbers as places, all below the count, means that no piece is missing
    // either.
    seen[piece.m_wPiece] = true;
  }
  BYTE solved = 0;
  WORD selection = 0;
  if (!ReadValue(pStream, &solved) || !ReadValue(pStream, &selection)) return false;
  // The selection is later used as a place, so it must lie on the board or be the no-selection
  // value.
  if (selection != JIGSAW_NO_SELECTION && selection >= count) return false;
  m_aPieces.swap(pieces);
  m_bSolved = solved;
  m_wSelection = selection;
  // The moving places and the drag belonged to the replaced pieces.
  StopAnimation();
  ClearDrag();
  return true;
}

// Hands over the collected bits and clears them, so each is reported once; the same event raised
// twice between calls shows as one bit.
DWORD CJigsawBoard::TakeEvents() {
  const DWORD events = m_dwEvents;
  m_dwEvents = 0;
  return events;
}
