// Measuring, alignment, hit test and word wrap of the font.
#include <cmath>

#include "font/KestrinFont.h"
#include "mesh/3DObject.h"

namespace {

bool InSet(const WCHAR* szSet, WCHAR c) {
  if (!szSet) return false;
  for (; *szSet; ++szSet)
    if (*szSet == c) return true;
  return false;
}

}  // namespace

float CKestrinFont::BaseGlyphWidth(const CKestrinFont* pFont, WCHAR wCode, float fScaleX) {
  // Codes past the table, and a font without its tables, give 0; the measuring and wrapping loops
  // then add nothing to the line.
  if (wCode >= FONT_CHAR_COUNT || !pFont->m_pCharRects || !pFont->m_pFontInfos) return 0.0f;
  const FontCharRect& rect = pFont->m_pCharRects[wCode];
  if (IsEmptyRect(rect)) return 0.0f;
  return RectWidth(rect, pFont->m_pFontInfos[0], fScaleX);
}

// The width is that of the widest line, the height the line count times the vertical scale. With
// glyphs 10 wide and a vertical scale of 16, "ab", a line feed and "cde" give x = 30 and y = 32.
Vec3* CKestrinFont::MeasureWith(Vec3* pOut, const WCHAR* szText, float fScaleX, float fScaleY,
                                PFN_GLYPHWIDTH pfWidth) {
  const float ax = std::fabs(fScaleX);
  float line = 0.0f, widest = 0.0f;
  // Counting starts at 1, so null or empty text still has the height of one line.
  DWORD lines = 1;
  // The shortcut must give the same sums as BaseGlyphWidth, so a change there belongs here too.
  // Another callback, or missing tables, takes the second loop.
  if (szText && pfWidth == BaseGlyphWidth && m_pCharRects && m_pFontInfos) {
    // The base font's widths inline: every text of the game is measured before it is drawn.
    const FontCharRect* rects = m_pCharRects;
    const float factor = WidthFactor(m_pFontInfos[0], ax);
    for (const WCHAR* p = szText; *p; ++p) {
      const WCHAR c = *p;
      if (c == 10) {
        line = 0.0f;
        ++lines;
        continue;
      }
      // An empty rectangle adds its width of 0: no test needed for it here.
      if (c == 13 || c >= FONT_CHAR_COUNT) continue;
      line += (rects[c].fRight - rects[c].fLeft) * factor;
      if (line > widest) widest = line;
    }
  } else if (szText) {
    for (const WCHAR* p = szText; *p; ++p) {
      if (*p == 10) {
        line = 0.0f;
        ++lines;
        continue;
      }
      if (*p == 13) continue;
      const float w = pfWidth(this, *p, ax);
      // Written as a negation so that a NaN width is skipped as well.
      if (!(w > 0.0f)) continue;
      line += w;
      if (line > widest) widest = line;
    }
  }
  // Glyphs were measured with the absolute scale; the sign returns here, so centring mirrored text
  // in AlignPosition shifts it the other way.
  pOut->x = fScaleX < 0.0f ? -widest : widest;
  pOut->y = (float)lines * std::fabs(fScaleY);
  pOut->z = 0.0f;
  return pOut;
}

Vec3* CKestrinFont::MeasureText(Vec3* pOut, const WCHAR* szText, float fScaleX, float fScaleY) {
  return MeasureWith(pOut, szText, fScaleX, fScaleY, BaseGlyphWidth);
}

// pOut is written last, so it may be the same vector as pPosition.
Vec3* CKestrinFont::AlignPosition(Vec3* pOut, const Vec3* pPosition, DWORD dwFlags, const Vec3* pSize) {
  Vec3 pos = *pPosition;
  if (dwFlags & 0xFFFFu) {
    const float sw = pSize->x, sh = pSize->y, sz = pSize->z;
    if (m_pQuadObject && (m_pQuadObject->m_dwCreateFlags & FONT_3D)) {
      if (dwFlags & TEXT_CENTER_X) pos.x -= sw / 2.0f;
      if (dwFlags & TEXT_CENTER_Y) pos.y -= sh / 2.0f;
    } else {
      const float w = m_pSharedInfos ? (float)m_pSharedInfos->m_wVirtualWidth : 0.0f;
      const float h = m_pSharedInfos ? (float)m_pSharedInfos->m_wVirtualHeight : 0.0f;
      const bool portrait = (dwFlags & TEXT_PORTRAIT) != 0;
      const float across = portrait ? h : w;  // the screen extent along the text
      const float down = portrait ? w : h;
      // The first matching flag wins. With across = 800, a width of 200 and x = 10, screen
      // centring gives 310 and right alignment 610 (pSize->z being 0, as MeasureWith leaves it).
      if (dwFlags & TEXT_CENTER_X)
        pos.x = pPosition->x - sw / 2.0f;
      else if (dwFlags & TEXT_SCREEN_CENTER_X)
        pos.x = (across - sw) / 2.0f + pPosition->x;
      else if (dwFlags & TEXT_SCREEN_RIGHT)
        pos.x = across - (sw - sz) + pPosition->x;
      if (dwFlags & TEXT_CENTER_Y)
        pos.y = pPosition->y - sh / 2.0f;
      else if (dwFlags & TEXT_SCREEN_CENTER_Y)
        pos.y = (down - sh) / 2.0f + pPosition->y;
    }
  }
  *pOut = pos;
  return pOut;
}

// A hit also sets pPosition->z to 1; a miss leaves z as it was. The bounds are strict, so a point
// exactly on an edge is outside.
bool CKestrinFont::HitTest(const WCHAR*, const Vec3* pSize, DWORD dwFlags, Vec3* pPosition, const float* pPoint,
                           WORD wScreenHeight) {
  if (!pPoint || !pSize || !pPosition) return false;
  const float sw = pSize->x, sh = pSize->y;
  const float m = (dwFlags & TEXT_HIT_MARGIN) ? 0.75f * sh : 0.0f;
  const float x = pPosition->x, y = pPosition->y;
  const float px = pPoint[0], py = pPoint[1];
  bool inside;
  if (dwFlags & TEXT_PORTRAIT) {
    // Portrait text runs up the screen, so its x counts from the bottom: with a height of 600, py
    // = 500 lies at 100 along the text.
    const float ty = (float)wScreenHeight - py;
    inside = y - m < px && px < y + sh + m && x < ty && ty < x + sw;
  } else {
    inside = x < px && px < x + sw && y - m < py && py < y + sh + m;
  }
  if (inside) pPosition->z = 1.0f;
  return inside;
}

DWORD CKestrinFont::WordWrapWith(float fScaleX, const WCHAR* szSource, WCHAR* szTarget, DWORD nTargetCapacity,
                                 WORD wWidth, WORD wBreakChar, const WCHAR* szNoBreakAfter,
                                 const WCHAR* szNoBreakBefore, PFN_GLYPHWIDTH pfWidth) {
  if (!szTarget || nTargetCapacity == 0) return 0;
  // One place is kept for the terminator, so the final write fits even when the text is cut short.
  const DWORD limit = nTargetCapacity - 1;
  DWORD out = 0;
  if (szSource) {
    const float width = (float)wWidth;
    float x = 0.0f;
    bool haveBreak = false;
    size_t breakSource = 0;
    DWORD breakTarget = 0;
    DWORD lineStart = 0;  // target position where the current line begins
    size_t i = 0;
    while (szSource[i]) {
      const WCHAR c = szSource[i];
      if (c == 10) {
        if (out >= limit) break;
        szTarget[out++] = c;
        ++i;
        x = 0.0f;
        haveBreak = false;
        lineStart = out;
        continue;
      }
      if (c == wBreakChar) {
        // A trailing break character is dropped.
        if (szSource[i + 1] == 0) break;
        const bool blocked =
            InSet(szNoBreakBefore, szSource[i + 1]) || (i > 0 && InSet(szNoBreakAfter, szSource[i - 1]));
        if (!blocked) {
          // Both positions are those of the break character itself, taken before it is copied, so
          // a rewind overwrites it with the line feed.
          haveBreak = true;
          breakSource = i;
          breakTarget = out;
        }
      }
      const float w = pfWidth(this, c, fScaleX);
      if (w > 0.0f) x += w;
      if (x <= width || (!haveBreak && out == lineStart)) {
        // A character wider than the whole line still takes the empty line, so the wrap ends.
        if (out >= limit) break;
        szTarget[out++] = c;
        ++i;
        continue;
      }
      // With glyphs 10 wide and a width of 40, "aa bb" overflows at the last b: out returns to 2,
      // the feed replaces the space and both b are copied again. Without a break, the feed goes in
      // before the current character, which is then measured again.
      if (haveBreak) {
        out = breakTarget;
        i = breakSource + 1;
      }
      if (out >= limit) break;
      szTarget[out++] = 10;
      x = 0.0f;
      haveBreak = false;
      lineStart = out;
    }
  }
  szTarget[out] = 0;
  return out;
}

DWORD CKestrinFont::WordWrap(float fScaleX, float, const WCHAR* szSource, WCHAR* szTarget, DWORD nTargetCapacity,
                             WORD wWidth, WORD wBreakChar, const WCHAR* szNoBreakAfter,
                             const WCHAR* szNoBreakBefore) {
  return WordWrapWith(fScaleX, szSource, szTarget, nTargetCapacity, wWidth, wBreakChar, szNoBreakAfter,
                      szNoBreakBefore, BaseGlyphWidth);
}
