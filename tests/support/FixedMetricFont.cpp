/*
 * Measures text by counting characters and lines, and logs prints in place of drawing them.
 */
#include "FixedMetricFont.h"

#include <cmath>

FixedMetricFont::FixedMetricFont(SharedInfos* pSharedInfos, float fCharWidth, float fCharHeight)
    : CKestrinFont(pSharedInfos), charWidth(fCharWidth), charHeight(fCharHeight) {}

Vec3* FixedMetricFont::Print(Vec3* pOut, const WCHAR* szText, const Vec3* pPosition, DWORD dwFlags, DWORD dwColor,
                             float fScaleX, float fScaleY, const float*, const void*, DWORD) {
  const std::u16string text = szText ? szText : u"";
  const Vec3 at = pPosition ? *pPosition : Vec3{0, 0, 0};
  printed.push_back({text, at, dwFlags, dwColor, fScaleX, fScaleY});
  Vec3 size;
  // Measured through the override below, so the returned end point agrees with MeasureText.
  MeasureText(&size, szText, fScaleX, fScaleY);
  if (pOut) *pOut = {at.x + size.x, at.y + size.y, 0.0f};
  return pOut;
}

Vec3* FixedMetricFont::MeasureText(Vec3* pOut, const WCHAR* szText, float fScaleX, float fScaleY) {
  // "ab\ncde" gives a longest line of 3 and 2 lines, hence 3 x 2 at unit size and scale. A
  // trailing newline adds a line; null or empty text measures 0 x 0.
  size_t longest = 0, line = 0, lines = szText && szText[0] ? 1 : 0;
  for (const WCHAR* p = szText; p && *p; ++p) {
    if (*p == u'\n') {
      ++lines;
      line = 0;
    } else if (++line > longest) {
      longest = line;
    }
  }
  if (pOut) *pOut = {(float)longest * charWidth * fScaleX, (float)lines * charHeight * std::fabs(fScaleY), 0.0f};
  return pOut;
}
