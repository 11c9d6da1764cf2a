/*
 * Reads the stored records of a match-three level field by field, and writes the progress record
 * back. Each reader chains its reads, so the first short read ends the chain and the result is
 * K_FAIL, with the fields before it already filled. Every read moves the stream on, so the order
 * of the calls is the file format; the progress reader and writer must change together.
 */
#include "Match3Definition.h"

#include "ResultCodes.h"
#include "Stream.h"

HRESULT ReadMatch3Head(CStream* pStream, Match3Head* pHead) {
  if (!pStream || !pHead) return K_FAIL;
  return ReadValue(pStream, &pHead->m_nPictureGroup) && ReadValue(pStream, &pHead->m_nBoardGroup) &&
                 ReadValue(pStream, &pHead->m_fScoreX) && ReadValue(pStream, &pHead->m_fScoreY)
             ? K_OK
             : K_FAIL;
}

// A sheet of 4 by 4 tiles has the numbers 0 to 15: first kind 10 with 6 kinds passes (16 <= 16),
// with 7 it fails. A sheet without columns or rows fails too, as at least one kind is needed.
bool IsPlayableMatch3Tail(const Match3Tail& t) {
  // The next kind is counted modulo the kind count, and every kind is drawn as a tile.
  return t.m_byKindCount >= 1 && (DWORD)t.m_byFirstKind + t.m_byKindCount <= (DWORD)t.m_byTileColumns * t.m_byTileRows &&
         t.m_byColumns >= 1 && t.m_byRows >= 1;
}

HRESULT ReadMatch3Tail(CStream* pStream, Match3Tail* t) {
  if (!pStream || !t) return K_FAIL;
  // Seven single bytes stand before the DWORD without padding in the file, unlike in the struct,
  // so the tail cannot be read as one block.
  bool read = ReadValue(pStream, &t->m_byTileColumns) && ReadValue(pStream, &t->m_byTileRows) &&
              ReadValue(pStream, &t->m_byColumns) && ReadValue(pStream, &t->m_byRows) &&
              ReadValue(pStream, &t->m_byKindCount) && ReadValue(pStream, &t->m_byFirstKind) &&
              ReadValue(pStream, &t->m_byMoveFlags) && ReadValue(pStream, &t->m_dwSelectionColor) &&
              pStream->Read(t->m_szTexture, 1, MATCH3_TEXTURE_NAME_SIZE);
  if (!read) return K_FAIL;
  // A name that fills its field has no terminator of its own.
  t->m_szTexture[MATCH3_TEXTURE_NAME_SIZE - 1] = 0;
  read = ReadValue(pStream, &t->m_bDrawBoardGroup) && ReadValue(pStream, &t->m_byHintEffect) &&
         ReadValue(pStream, &t->m_fIdleTicks) && ReadValue(pStream, &t->m_fUnused) &&
         ReadValue(pStream, &t->m_nNextParam) && ReadValue(pStream, &t->m_nNextLevel) &&
         ReadValue(pStream, &t->m_nUnused) && ReadValue(pStream, &t->m_nPointsPerItem) &&
         ReadValue(pStream, &t->m_nTarget) && ReadValue(pStream, &t->m_nTutorialValue) &&
         ReadValue(pStream, &t->m_fEntryLife) && ReadValue(pStream, &t->m_wMoveSound) &&
         ReadValue(pStream, &t->m_wWinSound) && ReadValue(pStream, &t->m_wMatchSound) &&
         ReadValue(pStream, &t->m_wHintsGiven);
  if (!read) return K_FAIL;
  // The check comes after the whole tail is read: on failure the caller's struct already holds the
  // refused values.
  return IsPlayableMatch3Tail(*t) ? K_OK : K_FAIL;
}

HRESULT ReadMatch3ProgressTail(CStream* pStream, Match3ProgressTail* t) {
  if (!pStream || !t) return K_FAIL;
  return ReadValue(pStream, &t->m_nScore) && ReadValue(pStream, &t->m_bWon) && ReadValue(pStream, &t->m_bRedeal) &&
                 ReadValue(pStream, &t->m_wSelection) && pStream->Read(t->m_abBar, 1, MATCH3_PROGRESS_BAR_COUNT)
             ? K_OK
             : K_FAIL;
}

// Writes 18 bytes; a failure midway leaves the earlier fields in the stream.
HRESULT WriteMatch3ProgressTail(CStream* pStream, const Match3ProgressTail& t) {
  if (!pStream) return K_FAIL;
  return WriteValue(pStream, t.m_nScore) && WriteValue(pStream, t.m_bWon) && WriteValue(pStream, t.m_bRedeal) &&
                 WriteValue(pStream, t.m_wSelection) && pStream->Write(t.m_abBar, 1, MATCH3_PROGRESS_BAR_COUNT)
             ? K_OK
             : K_FAIL;
}
