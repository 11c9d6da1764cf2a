#include "font/GlyphBaker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Log.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"

namespace {

// Fonts are a few megabytes at most; anything far larger is not a font we bake.
const DWORD kMaxFontFileSize = 256u * 1024u * 1024u;

FT_Library Library(void* p) { return static_cast<FT_Library>(p); }
FT_Face Face(void* p) { return static_cast<FT_Face>(p); }

void PutU16(BYTE* p, WORD v) {
  p[0] = (BYTE)(v & 0xFF);
  p[1] = (BYTE)(v >> 8);
}

void PutF32(BYTE* p, float f) {
  uint32_t v;
  memcpy(&v, &f, 4);
  for (int i = 0; i < 4; ++i) p[i] = (BYTE)(v >> (8 * i));
}

// Copies one rendered bitmap into the atlas, clipped to it: a wide italic or a far left
// bearing must not run into the next row or past the buffer.
void Blit(const FT_Bitmap& bitmap, int left, int top, BYTE* pAtlas, int atlasHeight) {
  if (!bitmap.buffer || bitmap.rows == 0 || bitmap.width == 0) return;
  const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
  const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
  if (!gray && !mono) return;
  const int rows = (int)bitmap.rows;
  const int width = (int)bitmap.width;
  const int pitch = bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch;
  if (pitch < (gray ? width : (width + 7) / 8)) return;
  // Only the part inside the atlas is walked: a huge bitmap far off the atlas costs nothing.
  const int64_t firstRow = std::max<int64_t>(0, -(int64_t)top);
  const int64_t endRow = std::min<int64_t>(rows, (int64_t)atlasHeight - top);
  const int64_t firstColumn = std::max<int64_t>(0, -(int64_t)left);
  const int64_t endColumn = std::min<int64_t>(width, (int64_t)GLYPH_ATLAS_WIDTH - left);
  if (firstColumn >= endColumn) return;
  for (int64_t r = firstRow; r < endRow; ++r) {
    // An upward flow keeps the top row last in memory.
    const BYTE* src = bitmap.buffer + (size_t)(bitmap.pitch < 0 ? rows - 1 - r : r) * (size_t)pitch;
    BYTE* dst = pAtlas + (size_t)(top + r) * GLYPH_ATLAS_WIDTH + (left + firstColumn);
    if (gray) {
      memcpy(dst, src + firstColumn, (size_t)(endColumn - firstColumn));
      continue;
    }
    for (int64_t c = firstColumn; c < endColumn; ++c) *dst++ = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
  }
}

// Loads and renders a glyph into the face's slot. False for one FreeType refuses, and for one
// whose outline is larger than an atlas can hold: a crafted face can otherwise make FreeType
// allocate a bitmap of a gigabyte for a few hundred bytes of input.
bool RenderGlyph(FT_Face face, FT_UInt index) {
  if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return false;
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  const FT_Pos widest = (FT_Pos)GLYPH_ATLAS_WIDTH * 64, tallest = (FT_Pos)GLYPH_ATLAS_MAX_HEIGHT * 64;
  if (m.width < 0 || m.height < 0 || m.width > widest || m.height > tallest) return false;
  return FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

}  // namespace

CGlyphBaker::CGlyphBaker(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

CGlyphBaker::~CGlyphBaker() { Close(); }

void CGlyphBaker::LogFailure(const char* szWhat, const char* szWhy) {
  PrintLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, true, u"# CGlyphBaker::%S failed! %S : \"%s\"\n",
           szWhat, szWhy, m_szName);
}

void CGlyphBaker::Close() {
  if (m_pFace) FT_Done_Face(Face(m_pFace));
  if (m_pLibrary) FT_Done_FreeType(Library(m_pLibrary));
  m_pFace = nullptr;
  m_pLibrary = nullptr;
  m_fileData.clear();
  m_fileData.shrink_to_fit();
}

HRESULT CGlyphBaker::OpenMemory(const WCHAR* szName, const BYTE* pData, DWORD dwSize) {
  Close();
  StrCopyW(m_szName, MAX_PATH, szName ? szName : u"");
  if (!pData || dwSize == 0) {
    LogFailure("OpenMemory", "no data");
    return K_FAIL;
  }
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0 || !library) {
    LogFailure("OpenMemory", "FreeType cannot start");
    return K_FAIL;
  }
  m_pLibrary = library;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, pData, (FT_Long)dwSize, 0, &face) != 0 || !face) {
    LogFailure("OpenMemory", "face refused");
    Close();
    return K_FAIL;
  }
  m_pFace = face;
  if (!(face->face_flags & FT_FACE_FLAG_SCALABLE) || !(face->face_flags & FT_FACE_FLAG_HORIZONTAL)) {
    LogFailure("OpenMemory", "face not scalable and horizontal");
    Close();
    return K_FAIL;
  }
  return K_OK;
}

HRESULT CGlyphBaker::OpenFile(const WCHAR* szPath) {
  Close();
  StrCopyW(m_szName, MAX_PATH, szPath ? szPath : u"");
  std::vector<BYTE> data;
  if (!ReadFontFile(szPath, &data)) {
    LogFailure("OpenFile", "cannot read");
    return K_FAIL;
  }
  const HRESULT hr = OpenMemory(szPath, data.data(), (DWORD)data.size());
  // FreeType reads the face from these bytes until Close.
  if (SUCCEEDED(hr)) m_fileData.swap(data);
  return hr;
}

bool CGlyphBaker::SetPixelSize(DWORD dwPixels, int64_t* pHeight) {
  FT_Face face = Face(m_pFace);
  if (FT_Set_Pixel_Sizes(face, dwPixels, dwPixels) != 0 || !face->size) return false;
  *pHeight = (int64_t)FT_MulFix(face->bbox.yMax - face->bbox.yMin, face->size->metrics.y_scale);
  return true;
}

HRESULT CGlyphBaker::FitPixelSize(BYTE byCharSize) {
  FT_Face face = Face(m_pFace);
  if (!face) return K_FAIL;
  if (byCharSize == 0) {
    LogFailure("FitPixelSize", "character size 0");
    return K_FAIL;
  }
  const int64_t box = (int64_t)face->bbox.yMax - (int64_t)face->bbox.yMin;
  if (box <= 0 || face->units_per_EM == 0) {
    LogFailure("FitPixelSize", "empty face box");
    return K_FAIL;
  }
  int64_t p = (int64_t)face->units_per_EM * byCharSize / box;
  if (p < 1) p = 1;
  if (p > (int64_t)GLYPH_MAX_PIXEL_SIZE) p = GLYPH_MAX_PIXEL_SIZE;
  const int64_t target = (int64_t)byCharSize * 64;
  int64_t h = 0;
  DWORD pixels = (DWORD)p;
  bool ok = SetPixelSize(pixels, &h);
  // Both searches stop at the ends of the range, so a face whose height never moves ends.
  while (ok && h < target && pixels < GLYPH_MAX_PIXEL_SIZE) ok = SetPixelSize(++pixels, &h);
  while (ok && h > target && pixels > 1) ok = SetPixelSize(--pixels, &h);
  if (!ok) {
    LogFailure("FitPixelSize", "size refused");
    return K_FAIL;
  }
  if (h > target) {
    LogFailure("FitPixelSize", "size cannot be reached");
    return K_FAIL;
  }
  return K_OK;
}

HRESULT CGlyphBaker::Bake(const DWORD* pCodes, DWORD nCodes, BYTE byCharSize, BYTE bySpaceSize, GlyphAtlas* pOut) {
  FT_Face face = Face(m_pFace);
  if (!face || !pOut || (!pCodes && nCodes)) return K_FAIL;
  HRESULT hr = FitPixelSize(byCharSize);
  if (FAILED(hr)) return hr;

  // Measuring pass: cell widths, rows and the common ascent and descent.
  std::vector<BYTE> widths(nCodes, 0);
  std::vector<bool> loaded(nCodes, false);
  int remaining = GLYPH_ATLAS_WIDTH - GLYPH_ATLAS_PADDING;
  int64_t rows = 1;
  int ascent = 0, descent = 0;
  // Codes that share a glyph in a row (a face without most of them gives them all its
  // missing-glyph shape) measure and draw alike: the glyph is loaded once for the run.
  FT_UInt previous = 0;
  for (DWORD i = 0; i < nCodes; ++i) {
    const FT_UInt index = FT_Get_Char_Index(face, pCodes[i]);
    if (i > 0 && index == previous) {
      loaded[i] = loaded[i - 1];
      widths[i] = widths[i - 1];
    } else {
      int advance = 0;
      // A glyph FreeType cannot load gets an empty cell rather than the previous one's shape.
      if (RenderGlyph(face, index)) {
        loaded[i] = true;
        const FT_GlyphSlot slot = face->glyph;
        advance = (int)(slot->advance.x >> 6);
        const int top = slot->bitmap_top;
        const int64_t below = (int64_t)slot->bitmap.rows - top;
        if (top > ascent) ascent = top;
        if (below > descent) descent = (int)std::min<int64_t>(below, GLYPH_ATLAS_MAX_HEIGHT + 1);
      }
      widths[i] = (BYTE)(advance + GLYPH_ATLAS_PADDING);
    }
    previous = index;
    if (widths[i] > remaining) {
      ++rows;
      remaining = GLYPH_ATLAS_WIDTH - GLYPH_ATLAS_PADDING;
    }
    remaining -= widths[i];
    // The atlas only grows: once it cannot fit, the codes left would be rendered for nothing
    // (a face whose glyphs dwarf its box can make each one a large bitmap).
    if (((int64_t)ascent + descent + GLYPH_ATLAS_PADDING) * rows + GLYPH_ATLAS_PADDING > GLYPH_ATLAS_MAX_HEIGHT) {
      LogFailure("Bake", "atlas too high");
      return K_FAIL;
    }
  }

  const int64_t line = (int64_t)ascent + descent + GLYPH_ATLAS_PADDING;
  const BYTE glyphHeight = (BYTE)(ascent + descent);
  const int64_t needed = line * rows + GLYPH_ATLAS_PADDING;
  if (needed > GLYPH_ATLAS_MAX_HEIGHT) {
    LogFailure("Bake", "atlas too high");
    return K_FAIL;
  }
  int height = 16;
  while (height < needed) height *= 2;

  GlyphAtlas atlas;
  try {
    atlas.coverage.assign((size_t)GLYPH_ATLAS_WIDTH * (size_t)height, 0);
    atlas.rects.resize(nCodes);
  } catch (const std::bad_alloc&) {
    LogFailure("Bake", "no memory");
    return K_OUT_OF_MEMORY;
  }
  atlas.wHeight = (WORD)height;
  atlas.byCharSize = byCharSize;
  atlas.bySpaceSize = bySpaceSize;
  atlas.dwPixelSize = face->size ? face->size->metrics.y_ppem : 0;
  atlas.iAscent = ascent;
  atlas.iDescent = descent;
  atlas.iLineHeight = (int)line;
  atlas.nRows = (int)rows;

  // Drawing pass, the same codes in the same order.
  const float fHeight = (float)height;
  int y = ascent + GLYPH_ATLAS_PADDING;
  int x = GLYPH_ATLAS_PADDING;
  bool drawn = false;
  for (DWORD i = 0; i < nCodes; ++i) {
    const int w = widths[i];
    if (w > GLYPH_ATLAS_WIDTH - x) {
      y += (int)line;
      x = GLYPH_ATLAS_PADDING;
    }
    FontCharRect& r = atlas.rects[i];
    r.fLeft = (float)x / (float)GLYPH_ATLAS_WIDTH;
    r.fTop = (float)(y - ascent) / fHeight;
    r.fRight = (float)(x + w + bySpaceSize - GLYPH_ATLAS_PADDING) / (float)GLYPH_ATLAS_WIDTH;
    r.fBottom = (float)(y - ascent) / fHeight + (float)glyphHeight / fHeight;
    if (loaded[i]) {
      const FT_UInt index = FT_Get_Char_Index(face, pCodes[i]);
      // The slot still holds the bitmap of the same glyph drawn for the code before.
      if (!(drawn && index == previous)) drawn = RenderGlyph(face, index);
      previous = index;
      if (drawn) {
        const FT_GlyphSlot slot = face->glyph;
        Blit(slot->bitmap, x + slot->bitmap_left, y - slot->bitmap_top, atlas.coverage.data(), height);
      }
    } else {
      drawn = false;
    }
    x += w;
  }
  *pOut = std::move(atlas);
  return K_OK;
}

bool CGlyphBaker::HasGlyph(DWORD dwCode) const {
  return m_pFace && FT_Get_Char_Index(Face(m_pFace), dwCode) != 0;
}

bool ReadFontFile(const WCHAR* szPath, std::vector<BYTE>* pData) {
  FILE* file = szPath ? _wfopen(szPath, u"rb") : nullptr;
  if (!file) return false;
  bool ok = fseek(file, 0, SEEK_END) == 0;
  const auto end = ok ? ftell(file) : -1;
  ok = ok && end > 0 && (uint64_t)end <= kMaxFontFileSize && fseek(file, 0, SEEK_SET) == 0;
  if (ok) {
    try {
      pData->resize((size_t)end);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  ok = ok && fread(pData->data(), 1, pData->size(), file) == pData->size();
  fclose(file);
  return ok;
}

const DWORD* GlyphFileCodes() {
  static DWORD codes[GLYPH_FILE_RECTS];
  static bool made = false;
  if (!made) {
    for (DWORD i = 0; i < GLYPH_FILE_RECTS; ++i) codes[i] = GLYPH_FIRST_CODE + i;
    made = true;
  }
  return codes;
}

void EncodeGlyphFile(const FontCharRect* pRects, const FontInfo& info, BYTE* pOut) {
  memset(pOut, 0, GLYPH_FILE_SIZE);
  PutU16(pOut, GLYPH_FILE_VERSION);
  BYTE* p = pOut + 2;
  for (int k = 0; k < GLYPH_FILE_RECTS; ++k, p += 16) {
    PutF32(p, pRects[k].fLeft);
    PutF32(p + 4, pRects[k].fTop);
    PutF32(p + 8, pRects[k].fRight);
    PutF32(p + 12, pRects[k].fBottom);
  }
  p[0] = info.byCharSize;  // three zero padding bytes follow
  PutF32(p + 4, info.fTextureWidth);
  PutF32(p + 8, info.fTextureHeight);
}

BYTE* CoverageToRGBA(const GlyphAtlas& atlas) {
  const size_t count = atlas.coverage.size();
  BYTE* pixels = static_cast<BYTE*>(malloc(count * 4));
  if (!pixels) return nullptr;
  for (size_t i = 0; i < count; ++i) {
    pixels[4 * i] = pixels[4 * i + 1] = pixels[4 * i + 2] = 255;
    pixels[4 * i + 3] = atlas.coverage[i];
  }
  return pixels;
}
