/*
 * Draws the score texts: the numbers are formatted into a small local buffer, translated for a
 * character-set font, then printed. The score text's place goes through the scene camera, while an
 * entry's position is used as given. Both draw nothing without a world, a font or the game data,
 * but the shared record itself must exist.
 */
#include "MiniGameScores.h"

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "math/3DMath.h"

namespace {

const DWORD kScoreFlags = TEXT_CENTER_X | TEXT_CENTER_Y;
const DWORD kEntryFlags = TEXT_SHADOW;
const DWORD kGain = 0x00FF00, kLoss = 0xFF0000;
const float kEntryScale = 1.5f;
const int kTextSize = 32;

// A character-set font draws the strings' own glyph codes.
void Translate(CHiddenObjectsWorld* pWorld, WCHAR* text) {
  if (pWorld->m_iFontType == FONT_KIND_CHARSET && pWorld->m_pStringsManager) pWorld->m_pStringsManager->TranslateText(text);
}

}  // namespace

void RenderScoreText(SharedInfos* pSharedInfos, CHiddenObjectsWorld* pWorld, const Vec3& position, int nScore,
                     int nTarget) {
  const GameData* data = pSharedInfos->m_pGameData;
  if (!pWorld || !pWorld->m_pFont || !data || !pSharedInfos->m_p3DMath) return;
  WCHAR text[kTextSize];
  FormatW(text, kTextSize, u"%d/%d", nScore, nTarget);
  Translate(pWorld, text);
  Vec3 at, end;
  pSharedInfos->m_p3DMath->Vec3TransformCoord(&at, &position, &data->m_matSceneCamera);
  pWorld->m_pFont->Print(&end, text, &at, kScoreFlags, 0xFFFFFFFFu, data->m_fTimerFontWidth, data->m_fTimerFontHeight,
                         nullptr, nullptr, 0);
}

void RenderScoreEntry(SharedInfos* pSharedInfos, CHiddenObjectsWorld* pWorld, const Vec3& position, float fLife,
                      int nPoints) {
  const GameData* data = pSharedInfos->m_pGameData;
  if (nPoints == 0 || !pWorld || !pWorld->m_pFont || !data) return;
  WCHAR text[kTextSize];
  // A loss gets its minus sign from the number itself; only a gain needs its sign added.
  FormatW(text, kTextSize, nPoints > 0 ? u"+%d" : u"%d", nPoints);
  Translate(pWorld, text);
  // Life 0.5 gives alpha 127. The limits keep the value inside the top byte: a life of -0.02 would
  // otherwise give -5, which wraps to a nearly opaque 251.
  int alpha = (int)(fLife * 255.0f);
  if (alpha < 1) alpha = 1;
  if (alpha > 255) alpha = 255;
  const DWORD colour = ((DWORD)alpha << 24) | (nPoints > 0 ? kGain : kLoss);
  // At life 1 the text stands at its position, at life 0 half a font height above it.
  const Vec3 at = {position.x, position.y - (1.0f - fLife) * data->m_fTimerFontHeight / 2.0f, position.z};
  Vec3 end;
  pWorld->m_pFont->Print(&end, text, &at, kEntryFlags, colour, kEntryScale * data->m_fTimerFontWidth,
                         kEntryScale * data->m_fTimerFontHeight, nullptr, nullptr, 0);
}
