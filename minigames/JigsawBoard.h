// The jigsaw's rules: a grid of places each holding one piece (piece k belongs at place k), one
// piece possibly a hole, and the moves the param allows: slides into the hole, line drags with
// wrap-around, exchanges, quarter turns and flips. It knows no renderer and no world; the level
// draws its state and acts on the events it raises. Pointer positions are in board space: the
// board's top-left corner is (0, 0), a place is one cell wide and high.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

class CStream;

// Move flags of a param.
#define JIGSAW_MOVE_SLIDE 0x01
#define JIGSAW_MOVE_HORIZONTAL 0x02
#define JIGSAW_MOVE_VERTICAL 0x04
#define JIGSAW_MOVE_LINES 0x08
#define JIGSAW_MOVE_EXCHANGE 0x10
#define JIGSAW_MOVE_TURN 0x20
#define JIGSAW_MOVE_FLIP 0x40

#define JIGSAW_NO_HOLE 0xFFFF
#define JIGSAW_NO_SELECTION 0xFFFF

// Slide marks of a piece: the direction it moves towards the hole.
#define JIGSAW_MARK_UP 0x01
#define JIGSAW_MARK_DOWN 0x02
#define JIGSAW_MARK_LEFT 0x04
#define JIGSAW_MARK_RIGHT 0x08
#define JIGSAW_MARKS 0x0F

// The first bar id of the modes: each mode has an "active" id and the "switch to it" id after it.
#define JIGSAW_BAR_MODES 6
#define JIGSAW_BAR_MODE_COUNT 8

// One place of the board, as the progress record stores it.
struct JigsawPiece {
  WORD m_wPiece;
  BYTE m_bFlipped;
  BYTE m_bTurns;  // quarter turns 0 to 3
  BYTE m_bSlideMarks;
  BYTE m_bUnused;
};

// The four modes in their bar order (slide 6/7, exchange 8/9, turn 10/11, flip 12/13).
enum JigsawMode {
  eJigsawModeNone = -1,
  eJigsawModeSlide = 0,
  eJigsawModeExchange = 1,
  eJigsawModeTurn = 2,
  eJigsawModeFlip = 3,
};

enum JigsawAnimation {
  eJigsawIdle = 0,
  eJigsawSliding = 1,
  eJigsawExchanging = 2,
  eJigsawTurning = 3,
};

// What the level has to do after a call: bits of TakeEvents.
enum JigsawEvent {
  eJigsawEventMoveSound = 0x01,
  // Solved by play: the objective view, the param's hints and the win sound.
  eJigsawEventSolvedByPlay = 0x02,
  // Solved by the skip button: the objective view and the win sound, no hints.
  eJigsawEventSolvedBySkip = 0x04,
  // The solve button: the finished picture only.
  eJigsawEventShowObjective = 0x08,
};

class CJigsawBoard {
 public:
  // A 32-bit draw of the shared generator.
  typedef std::function<DWORD()> RandomSource;

  explicit CJigsawBoard(RandomSource random);

  // A board of columns x rows (each at least 1) with every piece at home and nothing picked.
  bool Setup(BYTE columns, BYTE rows, WORD wHole, WORD wFlags);
  void SetCellSize(float fWidth, float fHeight);

  // The param's start: the modes from the flags, the pieces at home, then, unless the flags
  // allow no move that applies here or ask for no scramble moves, scrambled by that many
  // random moves until the picture is no longer whole.
  void Shuffle(BYTE nScrambleMoves);
  // Every piece at its home place, unflipped and unturned; the hole's place is not looked at.
  bool IsSolved() const;
  // The place strictly inside which the point lies, -1 on a border or outside.
  int PieceAt(float x, float y) const;

  // The moves, each true when it moved.
  bool SlideIntoHole(int nPlace);
  bool SwapPieces(int a, int b);
  bool RotatePiece(int nPlace);
  bool FlipPiece(int nPlace);
  // A column moved down (a row right) by n places with wrap-around; negative n the other way.
  void RotateColumn(int nColumn, int n);
  void RotateRow(int nRow, int n);

  // The marks of the direct neighbours that hold the hole: 1 above, 2 below, 4 left, 8 right.
  BYTE HoleNeighbours(int nColumn, int nRow) const;

  // A bar button: 0 restart, 2 solve, 4 skip, 7/9/11/13 the modes; others do nothing.
  void ClickBar(int nId);
  // A click on the board: selection, exchange, slide, turn or flip by the mode. True after a move.
  bool ClickPlace(float x, float y);
  // The skip button: every piece home and the param solved.
  void Skip();

  void PointerDown(float x, float y);
  void PointerMove(float x, float y);
  void PointerUp();

  // One frame of the animation; its end tests the board.
  void Advance(float fFrameFactor);
  bool IsAnimating() const { return m_nAnimation != eJigsawIdle; }

  // The mode bar ids 6 to 13 of the active and offered modes.
  void WriteModeFlags(BYTE* pbBar) const;
  // The active mode taken back from saved bar flags, kept only when the param allows it.
  void ReadModeFlags(const BYTE* pbBar);
  bool IsModeAllowed(JigsawMode mode) const;
  bool Allows(WORD wFlags) const { return (m_wFlags & wFlags) == wFlags; }

  // Pieces, solved byte and selection of the progress record. The load keeps the board
  // untouched unless the pieces are a permutation, turns are at most 3 and the selection
  // names a place or none.
  bool WriteProgress(CStream* pStream) const;
  bool ReadProgress(CStream* pStream);

  DWORD TakeEvents();

  int Place(int nColumn, int nRow) const { return nRow * m_nColumns + nColumn; }
  int PlaceCount() const { return m_nColumns * m_nRows; }
  // The place whose piece is the hole, -1 without a hole.
  int HolePlace() const;
  bool HasHole() const { return m_wHole < (DWORD)PlaceCount(); }

  int m_nColumns;
  int m_nRows;
  WORD m_wHole;
  WORD m_wFlags;
  std::vector<JigsawPiece> m_aPieces;
  float m_fCellWidth;
  float m_fCellHeight;
  BYTE m_bSolved;
  WORD m_wSelection;
  JigsawMode m_nMode;
  // What the last shuffle was given; the restart button shuffles with it again.
  BYTE m_bScrambleMoves;

  JigsawAnimation m_nAnimation;
  int m_nMovingA;
  int m_nMovingB;
  // 0 to 1 while an animation runs.
  float m_fProgress;

  int m_nDragColumn;
  int m_nDragRow;
  float m_fDragOffsetX;
  float m_fDragOffsetY;
  float m_fPointerStartX, m_fPointerStartY;
  float m_fPointerLastX, m_fPointerLastY;

 private:
  enum DragAxis { eAxisNone, eAxisX, eAxisY };

  DWORD Draw() { return m_random(); }
  DWORD DrawBelow(DWORD n) { return (DWORD)(((unsigned long long)Draw() * n) >> 32); }

  void ChooseModes();
  void PutPiecesHome();
  bool CanScramble() const;
  bool CanScrambleSlide() const;
  bool CanScrambleLines() const;
  bool ScrambleOnce();
  bool ScrambleSlide();
  bool ScrambleLine();
  bool ScrambleExchange();
  void SwapRecords(int a, int b);
  // After any move: the sound, the test unless an animation runs, the selection cleared.
  void AfterMove();
  void TestSolved();
  void SetMode(JigsawMode mode);

  void StopAnimation();
  void ClearDrag();
  // Slide mode with sliding allowed: the only time the pointer drags.
  bool IsSlideDragging() const;
  void ChooseDragAxis(float dx, float dy, bool bLines);
  static float Clamp(float fOffset, float fCell);
  void MarkSlide(int nPlace);
  bool ReleaseSlide();
  bool ReleaseLine();
  // A drag turned into whole places: more than half a cell moves, exactly one and a half is one.
  static int WholePlaces(float fOffset, float fCell);

  RandomSource m_random;
  DWORD m_dwEvents;
  DragAxis m_nDragAxis;
};
