// What a match-three level file holds after the common level head: one level-wide head, then
// one tail per param with the board, its kinds, its moves, its score and its sounds.
#pragma once

#include <windows.h>

class CStream;

// Move flags of a param.
#define MATCH3_MOVE_DRAG 0x01u
// A drag moves its line by one cell at most.
#define MATCH3_MOVE_ONE_CELL 0x02u
#define MATCH3_MOVE_EXCHANGE 0x04u

// The items texture name, in bytes, its terminator included.
#define MATCH3_TEXTURE_NAME_SIZE 260

// Stored sizes.
#define MATCH3_HEAD_SIZE 16u
#define MATCH3_TAIL_SIZE 317u

// Once per level.
struct Match3Head {
  int m_nPictureGroup;
  int m_nBoardGroup;
  float m_fScoreX;
  float m_fScoreY;
};

// One param's board, as stored.
struct Match3Tail {
  BYTE m_byTileColumns;
  BYTE m_byTileRows;
  BYTE m_byColumns;
  BYTE m_byRows;
  BYTE m_byKindCount;
  // Kinds are tile numbers of the items texture, from this one on.
  BYTE m_byFirstKind;
  BYTE m_byMoveFlags;
  DWORD m_dwSelectionColor;
  // 8-bit, always terminated; empty for no texture.
  char m_szTexture[MATCH3_TEXTURE_NAME_SIZE];
  BYTE m_bDrawBoardGroup;
  // The star's particle part is this + 16.
  BYTE m_byHintEffect;
  float m_fIdleTicks;
  float m_fUnused;
  int m_nNextParam;
  int m_nNextLevel;
  int m_nUnused;
  int m_nPointsPerItem;
  int m_nTarget;
  int m_nTutorialValue;
  float m_fEntryLife;  // seconds
  WORD m_wMoveSound;
  WORD m_wWinSound;
  WORD m_wMatchSound;
  WORD m_wHintsGiven;
};

// 0x80000001 at a short read.
HRESULT ReadMatch3Head(CStream* pStream, Match3Head* pHead);
// 0x80000001 at a short read, and for a board the game cannot play: no kind, kinds past the
// tiles of the texture, or a board without a column or a row.
HRESULT ReadMatch3Tail(CStream* pStream, Match3Tail* pTail);
bool IsPlayableMatch3Tail(const Match3Tail& tail);

// The level's part of the progress record after the board: i32 score, u8 won, u8 re-deal
// pending, u16 swap selection, then the flags of bar ids 0 to 9.
#define MATCH3_PROGRESS_BAR_COUNT 10
struct Match3ProgressTail {
  int m_nScore;
  BYTE m_bWon;
  BYTE m_bRedeal;
  WORD m_wSelection;
  BYTE m_abBar[MATCH3_PROGRESS_BAR_COUNT];
};
// 0x80000001 at a short read or write.
HRESULT ReadMatch3ProgressTail(CStream* pStream, Match3ProgressTail* pTail);
HRESULT WriteMatch3ProgressTail(CStream* pStream, const Match3ProgressTail& tail);
