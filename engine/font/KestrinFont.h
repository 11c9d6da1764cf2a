// The engine's bitmap font: character rectangles on a glyph texture, a font information
// record and one quad object into which a text is laid out, two triangles per character.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "MathTypes.h"
#include "RootObject.h"
#include "SharedInfos.h"

class C3DObject;
class C3DTexture;
class CParams;
class CStream;
struct PackerRecord;

// Text flags of Print, BuildLine, Draw, AlignPosition and HitTest (alignment: low 16 bits).
#define TEXT_CENTER_X 0x0001u
#define TEXT_CENTER_Y 0x0002u
#define TEXT_SCREEN_CENTER_X 0x0004u
#define TEXT_SCREEN_CENTER_Y 0x0008u
#define TEXT_SCREEN_RIGHT 0x0010u
#define TEXT_PORTRAIT 0x0020u
#define TEXT_MIRROR 0x0040u
#define TEXT_GLYPH_MARGINS 0x0080u
#define TEXT_SHADOW 0x0100u
#define TEXT_HIT_MARGIN 0x0200u
#define TEXT_HOVER 0x0400u
#define TEXT_ROTATE 0x0800u
#define TEXT_MATRIX 0x1000u

// Font flags of Create.
#define FONT_SCREEN 0x01u
#define FONT_3D 0x02u
#define FONT_CULL_NONE 0x04u
#define FONT_CULL_CCW 0x08u
#define FONT_CULL_CW 0x10u

// Glyph texture flag words (shareable; linear filters and alpha blending).
#define FONT_TEXTURE_FLAGS 1u
#define FONT_TEXTURE_FLAGS2 0x52u

#define FONT_CHAR_COUNT 256

// Texture coordinates of a character's cell; all four zero: no glyph.
struct FontCharRect {
  float fLeft;
  float fTop;
  float fRight;
  float fBottom;
};

// All four 0 (either sign), tested on the bits: this runs for every character drawn. Two
// 64-bit loads straight from the table: no round trip through a spilled vector.
inline bool FontRectIsEmpty(const FontCharRect& rect) {
  uint64_t bits[2];
  static_assert(sizeof bits == sizeof rect, "four f32");
  std::memcpy(&bits[0], &rect, sizeof bits[0]);
  std::memcpy(&bits[1], reinterpret_cast<const BYTE*>(&rect) + sizeof bits[0], sizeof bits[1]);
  return ((bits[0] | bits[1]) & 0x7FFFFFFF7FFFFFFFull) == 0;
}

// The pixel size the glyphs were made for and the glyph texture's size in pixels.
struct FontInfo {
  BYTE byCharSize;
  float fTextureWidth;
  float fTextureHeight;
};

class CKestrinFont : public CRootObject {
 public:
  explicit CKestrinFont(SharedInfos* pSharedInfos);
  // Frees the tables when Release has not.
  ~CKestrinFont() override;

  // 1: a copy of pSource sharing its textures.
  virtual HRESULT Clone(CKestrinFont* pSource, DWORD nCapacity);
  // 2: FONT_* flags; capacity = characters per batch.
  virtual HRESULT Create(DWORD dwFontFlags, DWORD nCapacity);
  // 3: quad object back to the engine, tables freed; 0.
  virtual HRESULT Release();
  // 4: lays out and draws a whole text; (end x, y below the last line, 1 when hit, else 0).
  virtual Vec3* Print(Vec3* pOut, const WCHAR* szText, const Vec3* pPosition, DWORD dwFlags, DWORD dwColor,
                      float fScaleX, float fScaleY, const float* pHitPoint, const void* pExtra,
                      DWORD dwExtraStride);
  // 5: fills the quad object with the next batch (up to capacity characters) and moves the cursor.
  virtual Vec3* BuildLine(Vec3* pOut, const WCHAR* szText, float fLineStartX, Vec3* pPen, DWORD dwFlags,
                          DWORD dwColor, float fScaleX, float fScaleY, const float* pHitPoint, const void* pExtra,
                          DWORD dwExtraStride);
  // 6: draws the batch BuildLine made (shadow pass, rotation or matrix).
  virtual HRESULT Draw(DWORD dwFlags, const void* pExtra, DWORD dwExtraStride);
  // 7-9: the grid-texture font, laid out by the [FONT] section of the params.
  virtual HRESULT MakeTextureFromAddress(CParams* pParams, const WCHAR* szName, const BYTE* pData, DWORD dwSize);
  virtual HRESULT LoadTextureFromPacker(CParams* pParams, PackerRecord* pRecord);
  virtual HRESULT LoadTextureFromFile(CParams* pParams, const WCHAR* szPath);
  // 10-22 and 27: TrueType baking and the ".glyph" table (KestrinFontTTF.cpp).
  virtual HRESULT MakeFontTTFFromAddress(const WCHAR* szName, const BYTE* pData, DWORD dwSize, BYTE byCharSize,
                                         BYTE bySpaceSize);
  virtual HRESULT LoadFontTTFFromPacker(PackerRecord* pRecord, BYTE byCharSize, BYTE bySpaceSize);
  virtual HRESULT LoadFontTTFFromFile(const WCHAR* szPath, BYTE byCharSize, BYTE bySpaceSize);
  virtual HRESULT MakeGlyphFile(const WCHAR* szPath, BYTE byCharSize, BYTE bySpaceSize);
  virtual HRESULT MakeFontGlyphFromAddress(const BYTE* pTextureData, DWORD dwTextureSize, const BYTE* pTableData,
                                           DWORD dwTableSize);
  virtual HRESULT MakeGlyphTextureFromAddress(const BYTE* pData, DWORD dwSize);
  virtual HRESULT MakeGlyphTableFromAddress(const BYTE* pData, DWORD dwSize);
  virtual HRESULT LoadFontGlyphFromPacker(PackerRecord* pTextureRecord, PackerRecord* pTableRecord);
  virtual HRESULT LoadGlyphTextureFromPacker(PackerRecord* pRecord);
  virtual HRESULT LoadGlyphTableFromPacker(PackerRecord* pRecord);
  virtual HRESULT LoadFontGlyphFromFile(const WCHAR* szTexturePath, const WCHAR* szTablePath);
  virtual HRESULT LoadGlyphTextureFromFile(const WCHAR* szPath);
  virtual HRESULT LoadGlyphTableFromFile(const WCHAR* szPath);
  // 23: (widest line, negated when sx < 0; lines x |sy|; 0).
  virtual Vec3* MeasureText(Vec3* pOut, const WCHAR* szText, float fScaleX, float fScaleY);
  // 24: the position aligned by the text flags for a text of that size.
  virtual Vec3* AlignPosition(Vec3* pOut, const Vec3* pPosition, DWORD dwFlags, const Vec3* pSize);
  // 25: copies source into target (nTargetCapacity units, terminator included) with line feeds
  // so that no line is wider than wWidth; characters written, terminator not counted.
  virtual DWORD WordWrap(float fScaleX, float fScaleY, const WCHAR* szSource, WCHAR* szTarget,
                         DWORD nTargetCapacity, WORD wWidth, WORD wBreakChar, const WCHAR* szNoBreakAfter,
                         const WCHAR* szNoBreakBefore);
  // 26: the texture at stage 0 of group page, or null.
  virtual C3DTexture* GetPageTexture(DWORD nPage);
  // 27: the 256 rectangles and the information record, after the version word; a table cut
  // short or with a bad record changes nothing.
  virtual HRESULT ReadGlyphTable(CStream* pStream);

  // Strictly inside the text box (position's z becomes 1 when inside).
  bool HitTest(const WCHAR* szText, const Vec3* pSize, DWORD dwFlags, Vec3* pPosition, const float* pPoint,
               WORD wScreenHeight);
  // Codes of 256 and above are ignored.
  void SetCharRect(WORD wCode, const FontCharRect* pRect);

  SharedInfos* m_pSharedInfos;
  FontCharRect* m_pCharRects;  // new[]: 256 here, pages x 256 in the character-set font
  FontInfo* m_pFontInfos;      // new[]: 1 here, one per page in the character-set font
  const WCHAR* m_szPrintedText;
  const WCHAR* m_szCursor;
  DWORD m_dwCullMode;
  DWORD m_nCapacity;
  C3DObject* m_pQuadObject;

 protected:
  // Width of a glyph in text units, or a negative value for a code the font passes over
  // entirely (no width, no line feed, not copied by WordWrap).
  typedef float (*PFN_GLYPHWIDTH)(const CKestrinFont* pFont, WCHAR wCode, float fScaleX);

  // The base font's glyph width: 0 for codes of 256 and above and empty rectangles.
  static float BaseGlyphWidth(const CKestrinFont* pFont, WCHAR wCode, float fScaleX);
  // Text units per texture coordinate: texture width / character size x sx; 0 when the size
  // is 0 (a font without a character size has no measurable glyphs).
  static float WidthFactor(const FontInfo& info, float fScaleX) {
    return info.byCharSize ? info.fTextureWidth / (float)info.byCharSize * fScaleX : 0.0f;
  }
  // (right - left) x WidthFactor: every width of the font comes from here, so measuring and
  // drawing agree to the last bit.
  static float RectWidth(const FontCharRect& rect, const FontInfo& info, float fScaleX) {
    return (rect.fRight - rect.fLeft) * WidthFactor(info, fScaleX);
  }
  // FontRectIsEmpty, for the font classes.
  static bool IsEmptyRect(const FontCharRect& rect) { return FontRectIsEmpty(rect); }
  // Every non-zero red, green or blue byte becomes 255.
  static DWORD SaturateColor(DWORD dwColor);

  // The shared bodies of MeasureText and WordWrap, widths from pfWidth.
  Vec3* MeasureWith(Vec3* pOut, const WCHAR* szText, float fScaleX, float fScaleY, PFN_GLYPHWIDTH pfWidth);
  DWORD WordWrapWith(float fScaleX, const WCHAR* szSource, WCHAR* szTarget, DWORD nTargetCapacity, WORD wWidth,
                     WORD wBreakChar, const WCHAR* szNoBreakAfter, const WCHAR* szNoBreakBefore,
                     PFN_GLYPHWIDTH pfWidth);
  // The six vertices of one character from vertex iVertex, through SetVertex: pen (x, y),
  // width w, height h, portrait and glyph margins from the flags (pMargins: mx, my or null).
  // GetVertexStride's pointer is no place to write: the Direct3D back end answers its vertex
  // buffer object there, not the locked vertices.
  void EmitQuad(int iVertex, float x, float y, float w, float h, const FontCharRect& rect, DWORD dwFlags,
                DWORD dwColor, const float* pMargins);
  // The locked memory of a screen quad object when the back end shows it in a layout the font
  // writes (pbFlipV: v stored as 1 - v, colour red and blue swapped) and a whole batch fits;
  // else null, and the vertices go through SetVertex.
  BYTE* ScreenVertexMemory(bool* pbFlipV) const;
  // The margins of a character under TEXT_GLYPH_MARGINS, or null.
  static const float* GlyphMargins(DWORD dwFlags, const void* pExtra, DWORD dwExtraStride, WCHAR wCode);
  // Sets or clears alpha blending in the quad object's render flags by the colour's alpha.
  void SetAlphaBlendFromColor(DWORD dwColor);
  // Asks the engine for a quad object; null when it gives none.
  C3DObject* CreateQuadObject(DWORD dwCreateFlags, DWORD dwRenderFlags);
  // Makes the quad object for the font flags and the capacity, and takes the cull mode.
  HRESULT MakeQuadObject(DWORD dwFontFlags, DWORD nCapacity);
  // A clone's quad object: of the source's flags, culled as the source's.
  HRESULT MakeQuadObjectAs(const CKestrinFont* pSource);
  // Frees the two tables.
  void FreeTables();

 private:
  // One group of sequential indices for m_nCapacity characters and zeroed glyph tables; a
  // failure releases the font.
  HRESULT ShapeOneGroupWithTables();
  HRESULT LoadGridLayout(CParams* pParams);
  // A grid font alone gets its character size (cell height) and texture size from the picture.
  void FillInfoFromTexture(DWORD nRows);
};

// The body of the world's text-draw callback: Print through the font with the node's position,
// colour, scale pair and flags, no hit point and no extra data. A null text draws nothing.
HRESULT PrintTextWithFont(CKestrinFont* pFont, const Vec3* pPosition, DWORD dwColor, const float* pScale,
                          WORD wFlags, const WCHAR* szText);
