/*
 * Creates a font and places characters 32 to 255, except '|', on a grid of four columns and eight
 * rows.
 */
#include "UniformFont.h"

CKestrinFont* NewUniformFont(SharedInfos* pSharedInfos, const std::u16string& wide) {
  CKestrinFont* font = new CKestrinFont(pSharedInfos);
  font->Create(FONT_SCREEN, 1024);
  // Character size 10 on a texture 80 wide: a rectangle 0.125 wide is sx units.
  font->m_pFontInfos[0] = {10, 80.0f, 80.0f};
  for (int c = 32; c < 256; ++c) {
    if (c == '|') continue;
    // Codes 32 apart share a cell: 'A' (65) lands in column 1, row 0.
    const float left = (float)(c % 4) * 0.125f;
    const float top = (float)(c / 4 % 8) * 0.125f;
    const bool twice = wide.find((char16_t)c) != std::u16string::npos;
    const FontCharRect rect = {left, top, left + (twice ? 0.25f : 0.125f), top + 0.125f};
    font->SetCharRect((WORD)c, &rect);
  }
  return font;
}
