// A font double for code that measures and prints text: every character is the same size and
// nothing is drawn. Printed texts are recorded with what they were printed with.
#pragma once

#include <string>
#include <vector>

#include "font/KestrinFont.h"

class FixedMetricFont : public CKestrinFont {
 public:
  // Each character is charWidth x charHeight text units before the print's scale.
  FixedMetricFont(SharedInfos* pSharedInfos, float fCharWidth = 1.0f, float fCharHeight = 1.0f);

  // Records the call; answers the end of the text as MeasureText lays it out from the position.
  Vec3* Print(Vec3* pOut, const WCHAR* szText, const Vec3* pPosition, DWORD dwFlags, DWORD dwColor, float fScaleX,
              float fScaleY, const float* pHitPoint, const void* pExtra, DWORD dwExtraStride) override;
  // (longest line x width x sx, lines x height x |sy|, 0).
  Vec3* MeasureText(Vec3* pOut, const WCHAR* szText, float fScaleX, float fScaleY) override;

  struct Printed {
    std::u16string text;
    Vec3 position;
    DWORD flags;
    DWORD color;
    float scaleX, scaleY;
  };
  std::vector<Printed> printed;
  float charWidth, charHeight;
};
