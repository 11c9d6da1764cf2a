// Rasterises a TrueType face through FreeType into a 1024-pixel-wide 8-bit coverage atlas:
// cells packed left to right in rows, 10 pixels of padding, a power-of-two height. The font's
// TrueType loaders, the ".glyph" baker and the character-set tool all bake through this.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "font/KestrinFont.h"

struct SharedInfos;

#define GLYPH_ATLAS_WIDTH 1024
#define GLYPH_ATLAS_PADDING 10
// Beyond this a texture height no longer fits its 16-bit field.
#define GLYPH_ATLAS_MAX_HEIGHT 32768
// The pixel sizes FitPixelSize may try.
#define GLYPH_MAX_PIXEL_SIZE 1024u

#define GLYPH_FILE_VERSION 2
#define GLYPH_FILE_RECTS 256
#define GLYPH_FILE_SIZE 4110
// The codes a ".glyph" file holds: 32 to 287 (readers keep those below 256).
#define GLYPH_FIRST_CODE 32

// What one bake made.
struct GlyphAtlas {
  WORD wHeight = 0;
  BYTE byCharSize = 0;
  BYTE bySpaceSize = 0;
  DWORD dwPixelSize = 0;  // the FreeType pixel size chosen for the character size
  int iAscent = 0;
  int iDescent = 0;
  int iLineHeight = 0;  // ascent + descent + padding
  int nRows = 0;
  std::vector<FontCharRect> rects;  // one per code baked, in the order asked
  std::vector<BYTE> coverage;       // 1024 x height bytes, top row first
};

// Library and face live from Open to Close (or destruction). Failures are logged.
class CGlyphBaker {
 public:
  explicit CGlyphBaker(SharedInfos* pSharedInfos);
  ~CGlyphBaker();
  CGlyphBaker(const CGlyphBaker&) = delete;
  CGlyphBaker& operator=(const CGlyphBaker&) = delete;

  // The face in memory must stay valid until Close. 0, or 0x80000001 when FreeType cannot
  // start, refuses the face, or the face is not both scalable and horizontal.
  HRESULT OpenMemory(const WCHAR* szName, const BYTE* pData, DWORD dwSize);
  // Reads the file whole through the program's file open, then as OpenMemory.
  HRESULT OpenFile(const WCHAR* szPath);
  void Close();

  // The largest pixel size whose face box is at most s pixels high (the face keeps it).
  // 0x80000001 for s = 0, an empty box, a size FreeType refuses or one that cannot be reached.
  HRESULT FitPixelSize(BYTE byCharSize);
  // Fits the size, measures and draws the given codes. Nothing of pOut is kept on failure.
  HRESULT Bake(const DWORD* pCodes, DWORD nCodes, BYTE byCharSize, BYTE bySpaceSize, GlyphAtlas* pOut);
  // Whether the open face draws the code with a glyph of its own (not its missing-glyph shape).
  bool HasGlyph(DWORD dwCode) const;

 private:
  void LogFailure(const char* szWhat, const char* szWhy);
  bool SetPixelSize(DWORD dwPixels, int64_t* pHeight);

  SharedInfos* m_pSharedInfos;
  void* m_pLibrary = nullptr;  // FT_Library
  void* m_pFace = nullptr;     // FT_Face
  std::vector<BYTE> m_fileData;
  WCHAR m_szName[MAX_PATH] = {};
};

// A whole font file read through the program's file open (separators, case); false when it
// cannot be opened or read, is empty, or is far larger than any font.
bool ReadFontFile(const WCHAR* szPath, std::vector<BYTE>* pData);

// The 256 codes of a ".glyph" table, 32 to 287.
const DWORD* GlyphFileCodes();

// The whole ".glyph" image: version 2, the 256 rectangles, the information record with its
// three padding bytes zero. pOut holds GLYPH_FILE_SIZE bytes.
void EncodeGlyphFile(const FontCharRect* pRects, const FontInfo& info, BYTE* pOut);

// The atlas as 32-bit pixels (255, 255, 255, coverage), top row first, in a malloc'ed buffer
// (null when none can be had).
BYTE* CoverageToRGBA(const GlyphAtlas& atlas);
