// The jigsaw's part of a level file: once the two model groups, then one tail per param.
#pragma once

#include <windows.h>

class CStream;

// Names of the two textures, in bytes, the terminator included.
#define JIGSAW_NAME_SIZE 260
// Columns and rows are bytes: the exclusion arrays hold at most this many entries.
#define JIGSAW_MAX_LINES 255

struct JigsawLevelGroups {
  // The group whose texture the surround and the finished picture show.
  int m_nPictureGroup;
  // The group whose box is the board.
  int m_nBoardGroup;
};

// One param's tail, as the file holds it. Kept inside the param record, which the level
// allocates zeroed and frees without destructors.
struct JigsawTail {
  BYTE m_bColumns;
  BYTE m_bRows;
  // Non-zero: the column or row is left out of the finished picture.
  BYTE m_abColumnExcluded[JIGSAW_MAX_LINES];
  BYTE m_abRowExcluded[JIGSAW_MAX_LINES];
  WORD m_wHolePiece;  // 0xFFFF none
  WORD m_wMoveFlags;
  DWORD m_dwSelectionColour;
  BYTE m_bScrambleMoves;
  // Both always terminated; the back is loaded only when flipping is allowed.
  char m_szFront[JIGSAW_NAME_SIZE];
  char m_szBack[JIGSAW_NAME_SIZE];
  BYTE m_bDrawBoardGroup;
  int m_nNextParam;
  int m_nNextLevel;
  int m_nUnused;
  WORD m_wMoveSound;
  WORD m_wWinSound;
  WORD m_wHintsGiven;
};

// False at a short read.
bool ReadJigsawGroups(CStream* pStream, JigsawLevelGroups* pGroups);
// False at a short read or a board of no column or no row.
bool ReadJigsawTail(CStream* pStream, JigsawTail* pTail);
// Line drags that the player cannot make: the slide flag is missing.
bool HasUnplayableLineDrags(const JigsawTail& tail);
