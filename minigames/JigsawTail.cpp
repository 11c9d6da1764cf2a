/*
 * Reads the jigsaw's part of a level file field by field in stored order: the two group numbers
 * once, then one tail per param. A reader stops at its first failed read and returns false with
 * the earlier fields already written, so a half-read tail must not be used.
 */
#include "JigsawTail.h"

#include "JigsawBoard.h"
#include "Stream.h"

bool ReadJigsawGroups(CStream* pStream, JigsawLevelGroups* pGroups) {
  return ReadValue(pStream, &pGroups->m_nPictureGroup) && ReadValue(pStream, &pGroups->m_nBoardGroup);
}

namespace {

bool ReadName(CStream* pStream, char* pszName) {
  if (!pStream->Read(pszName, 1, JIGSAW_NAME_SIZE)) return false;
  // A name that fills all 260 bytes loses its last one here, so loops over it find an end.
  pszName[JIGSAW_NAME_SIZE - 1] = 0;
  return true;
}

}  // namespace

bool ReadJigsawTail(CStream* pStream, JigsawTail* pTail) {
  JigsawTail& t = *pTail;
  if (!ReadValue(pStream, &t.m_bColumns) || !ReadValue(pStream, &t.m_bRows)) return false;
  // The board's box is later divided by both counts.
  if (t.m_bColumns == 0 || t.m_bRows == 0) return false;
  if (!pStream->Read(t.m_abColumnExcluded, 1, t.m_bColumns) || !pStream->Read(t.m_abRowExcluded, 1, t.m_bRows))
    return false;
  return ReadValue(pStream, &t.m_wHolePiece) && ReadValue(pStream, &t.m_wMoveFlags) &&
         ReadValue(pStream, &t.m_dwSelectionColour) && ReadValue(pStream, &t.m_bScrambleMoves) &&
         ReadName(pStream, t.m_szFront) && ReadName(pStream, t.m_szBack) && ReadValue(pStream, &t.m_bDrawBoardGroup) &&
         ReadValue(pStream, &t.m_nNextParam) && ReadValue(pStream, &t.m_nNextLevel) &&
         ReadValue(pStream, &t.m_nUnused) && ReadValue(pStream, &t.m_wMoveSound) &&
         ReadValue(pStream, &t.m_wWinSound) && ReadValue(pStream, &t.m_wHintsGiven);
}

// Flags 0x0A (lines, horizontal) give true, 0x09 (lines, slide) false.
bool HasUnplayableLineDrags(const JigsawTail& tail) {
  return (tail.m_wMoveFlags & JIGSAW_MOVE_LINES) && !(tail.m_wMoveFlags & JIGSAW_MOVE_SLIDE);
}
