// The character-set font: glyphs spread over pages of 256, each page with its own texture and
// information record. Its texts hold glyph codes (page x 256 + slot), not characters.
#pragma once

#include <windows.h>

#include "font/KestrinFont.h"

// The largest page count and characters per page a ".charset" file may announce: glyph
// codes are 16 bits.
#define CHARSET_MAX_PAGES 256u
#define CHARSET_MAX_PAGE_CHARS 256u
#define CHARSET_VERSION 6

struct CharsetPage {
  DWORD dwLanguageMask;  // the language groups whose texts use the page
  DWORD dwSecondWord;    // kept as read; nothing uses it
  DWORD nCharCount;
  WORD* pCharacters;  // new[]: the character shown by each slot
};

class CKestrinFontCharset : public CKestrinFont {
 public:
  explicit CKestrinFontCharset(SharedInfos* pSharedInfos);
  ~CKestrinFontCharset() override;

  // The source must be a character-set font.
  HRESULT Clone(CKestrinFont* pSource, DWORD nCapacity) override;
  // Makes the quad object only: ReadCharset shapes it and allocates the tables.
  HRESULT Create(DWORD dwFontFlags, DWORD nCapacity) override;
  HRESULT Release() override;
  Vec3* BuildLine(Vec3* pOut, const WCHAR* szText, float fLineStartX, Vec3* pPen, DWORD dwFlags, DWORD dwColor,
                  float fScaleX, float fScaleY, const float* pHitPoint, const void* pExtra,
                  DWORD dwExtraStride) override;
  Vec3* MeasureText(Vec3* pOut, const WCHAR* szText, float fScaleX, float fScaleY) override;
  Vec3* AlignPosition(Vec3* pOut, const Vec3* pPosition, DWORD dwFlags, const Vec3* pSize) override;
  // Codes whose page is beyond the page count are dropped from the target.
  DWORD WordWrap(float fScaleX, float fScaleY, const WCHAR* szSource, WCHAR* szTarget, DWORD nTargetCapacity,
                 WORD wWidth, WORD wBreakChar, const WCHAR* szNoBreakAfter, const WCHAR* szNoBreakBefore) override;

  // 28-30: read a ".charset" image from memory, a packer entry or a file.
  virtual HRESULT MakeFontCharsetFromAddress(const BYTE* pData, DWORD dwSize);
  virtual HRESULT LoadFontCharsetFromPacker(PackerRecord* pRecord);
  virtual HRESULT LoadFontCharsetFromFile(const WCHAR* szPath);
  // 31: texture i to group i, stage 0; each group takes its own reference, the caller keeps
  // its one. count above the texture count or the page count: 0x80000001, nothing set.
  virtual HRESULT SetPageTextures(C3DTexture** ppTextures, DWORD nCount);
  // 32
  virtual void Reserved32(DWORD dwIgnored);
  // 33: every glyph code with a known page and slot becomes the character of that slot.
  virtual void MapGlyphIndices(WCHAR* szText);
  // 34: replaces every table and reshapes the quad object (dropping its group textures) only
  // when the whole file reads well; a failure leaves the font as it was.
  virtual HRESULT ReadCharset(CStream* pStream);

  DWORD GetPageCount() const { return m_nPageCount; }
  DWORD GetTextureCount() const { return m_nTextureCount; }
  // 0 for a page beyond the page count.
  DWORD GetPageLanguageMask(DWORD nPage) const;

  CharsetPage* m_pPages;
  DWORD m_nPageCount;
  DWORD m_nTextureCount;
  DWORD* m_pPageVertexCounts;  // vertices the last BuildLine wrote into each page's group

 private:
  // The tables a read or a clone builds before the font takes them.
  struct Tables;
  // Frees the font's pages and tables and takes these (the pages' count with them); the
  // given tables are left empty.
  void TakeTables(Tables* pTables, DWORD nTextureCount);
  // The stream holds at most dwLimit bytes from its current position (0xFFFFFFFF: unknown).
  HRESULT ReadCharsetWithin(CStream* pStream, DWORD dwLimit);
  HRESULT ReadThrough(CStream* pStream, DWORD dwLimit);
  // Groups, vertices and index runs for the current page count and capacity.
  HRESULT ShapeQuadObject();
  void FreePages();
  static float CharsetGlyphWidth(const CKestrinFont* pFont, WCHAR wCode, float fScaleX);
};
