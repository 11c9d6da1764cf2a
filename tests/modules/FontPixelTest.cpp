// Text drawn through fonts baked from DejaVu Sans, on the real renderers: a ".glyph" font and a
// two-page character-set font, loaded from files the way the world loads its main font. The
// ink lies where the font measures and lays out each character, and has the text's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CharsetFixtures.h"
#include "GlyphFixtures.h"
#include "ImageWriters.h"
#include "Params.h"
#include "ParamsText.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "font/KestrinFontCharset.h"
#include "image/3DTextureRaw.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 96;
constexpr BYTE kCharSize = 30;
constexpr BYTE kSpaceSize = 3;
// Opaque orange over a black frame: every ink pixel is a fraction of the text colour.
constexpr DWORD kTextColour = 0xFFFFC040;
constexpr DWORD kClear = 0xFF000000;
// A channel above this counts as ink (filtering leaves faint traces beside the glyphs).
constexpr int kInkLevel = 24;

enum class FontKind { Glyph, Charset };

struct FontPixelCase {
  const char* name;
  RendererKind renderer;
  FontKind font;
  // Direct3D puts pixel centres on whole coordinates, so the font's x snap to n + 0.5 lays one
  // texel on one pixel. OpenGL has no such shift: every texel falls across two columns, half
  // in each, and no vertical stroke reaches the full colour.
  bool sharp;
};

// Page pictures as the font's groups show them, to predict each character's ink.
struct AtlasPage {
  C3DTextureRaw raw{nullptr};
  // Alpha of texel (x, y), y counted from the top.
  int Alpha(int x, int y) const {
    if (x < 0 || y < 0 || x >= raw.m_wWidth || y >= raw.m_wHeight) return 0;
    const int row = raw.m_wHeight - 1 - y;
    return raw.m_pPixels[((size_t)row * raw.m_wWidth + x) * 4 + 3];
  }
};

// One character as the font lays it out: its glyph cell in the atlas and its width on screen.
struct Laid {
  WCHAR code;
  int page;
  FontCharRect rect;
  float width;
};

class FontPixelTest : public ::testing::TestWithParam<FontPixelCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(rw, GetParam().renderer, kWidth, kHeight));
    opened = true;
    si = rw.world.m_pSharedInfos;
    si->m_dwClearColor = kClear;
    si->m_alphaSwitch.byCurrent = 1;  // the params default
    StrCopyW(si->m_szDataPath, MAX_PATH, WideFromBytes(dir.Path() + "/").c_str());
    StrCopyW(si->m_szLogPath, MAX_PATH, WideFromBytes(dir.File("log.txt")).c_str());
    ttf = CopyFontInto(dir, "DejaVuSans.ttf");
    ASSERT_FALSE(ttf.empty()) << "fonts-dejavu-core is needed";
    if (GetParam().font == FontKind::Glyph)
      LoadGlyphFont();
    else
      LoadCharsetFont();
  }
  void TearDown() override {
    if (font) {
      font->Release();
      font.reset();
    }
    if (opened) CloseRenderer(rw);
  }

  void SetParams(std::initializer_list<const char*> lines) {
    paramsText = ParamsText(lines);
    params.reset(new CParamsFromAddress(reinterpret_cast<const BYTE*>(paramsText.data()), (DWORD)paramsText.size()));
  }

  void LoadGlyphFont() {
    // The baker writes "<font>.1024x<H>.<size>.<space>.glyph" and ".png" beside the font.
    CKestrinFont baker(si);
    ASSERT_EQ(baker.MakeGlyphFile(WideFromBytes(ttf).c_str(), kCharSize, kSpaceSize), 0);
    std::string stem;
    for (int h = 64; h <= 2048 && stem.empty(); h *= 2) {
      const std::string candidate = "DejaVuSans.ttf.1024x" + std::to_string(h) + ".30.3";
      if (FILE* f = fopen(dir.File(candidate + ".glyph").c_str(), "rb")) {
        fclose(f);
        stem = candidate;
      }
    }
    ASSERT_FALSE(stem.empty()) << "no baked table";
    const std::string texture = "MAIN_FONT_GLYPH_TEXTURE_PATH = " + stem + ".png";
    const std::string table = "MAIN_FONT_GLYPH_FILE_PATH = " + stem + ".glyph";
    SetParams({"[MAIN_FONT]", texture.c_str(), table.c_str()});
    font.reset(new CKestrinFont(si));
    ASSERT_EQ(font->Create(FONT_SCREEN, 1024), 0);
    ASSERT_EQ(AutoLoadFontGlyphFromParam(eLoadTextureFromFile, font.get(), params.get(), u"MAIN_FONT",
                                         u"MAIN_FONT_GLYPH_TEXTURE_PATH", u"MAIN_FONT_GLYPH_TEXTURE_PATH",
                                         u"MAIN_FONT", u"MAIN_FONT_GLYPH_FILE_PATH", u"MAIN_FONT_GLYPH_FILE_PATH",
                                         si),
              0)
        << Utf8Of(si->m_szError);
    pages.resize(1);
    ASSERT_EQ(pages[0].raw.LoadFromFile(WideFromBytes(dir.File(stem + ".png")).c_str()), 0);
    ASSERT_EQ(pages[0].raw.m_byBits, 32);
    // Latin capitals and small letters, digits and spaces.
    text = u"Hidden Object 42";
  }

  void LoadCharsetFont() {
    // Page 0 holds ASCII at the slots of the same number (placeholders below the space), page 1
    // the Cyrillic capitals, so a text's glyph codes are page x 256 + slot.
    std::vector<CharsetBakePage> bake(2);
    bake[0].dwLanguageMask = 0x1;
    for (WORD c = 0; c < 127; ++c) bake[0].characters.push_back(c < 32 ? u'?' : c);
    bake[1].dwLanguageMask = 0x6;
    for (WORD c = 0x0410; c < 0x0430; ++c) bake[1].characters.push_back(c);
    dir.Write("fonts/keep", "");
    CharsetBakeResult baked;
    ASSERT_EQ(BakeCharset(ttf, kCharSize, kSpaceSize, bake, dir.File("fonts/EFFLB.desktop"), &baked), "");
    SetParams({"[MAIN_FONT]", "MAIN_FONT_CHARSET_FILE_PATH = fonts/EFFLB.desktop.charset",
               "MAIN_FONT_CHARSET_TEXTURE_PATH = fonts/EFFLB.desktop.%d.png"});
    CKestrinFontCharset* charset = new CKestrinFontCharset(si);
    font.reset(charset);
    ASSERT_EQ(charset->Create(FONT_SCREEN, 1024), 0);
    ASSERT_EQ(AutoLoadFontCharsetFromParam(eLoadTextureFromFile, charset, params.get(), u"MAIN_FONT",
                                           u"MAIN_FONT_CHARSET_FILE_PATH", u"", si),
              0)
        << Utf8Of(si->m_szError);
    ASSERT_EQ(charset->GetPageCount(), 2u);
    // Page textures as the world makes them: shareable, linear, blended; the groups keep
    // their own references.
    C3DTexture* textures[2] = {};
    pages.resize(2);
    for (int p = 0; p < 2; ++p) {
      textures[p] = rw.engine->CreateTexture(1, 0x52);
      ASSERT_NE(textures[p], nullptr);
      const std::u16string name = WideFromBytes("fonts/EFFLB.desktop." + std::to_string(p) + ".png");
      EXPECT_EQ(AutoLoadTexture(eLoadTextureFromFile, textures[p], name.c_str(), si), 0);
      ASSERT_EQ(pages[p].raw.LoadFromFile(WideFromBytes(baked.files[1 + p]).c_str()), 0);
      ASSERT_EQ(pages[p].raw.m_byBits, 32);
    }
    EXPECT_EQ(charset->SetPageTextures(textures, 2), 0);
    for (C3DTexture* t : textures) rw.engine->ReleaseTexture(t);
    // "Map " from page 0, then the capitals KA, EL, YU, CHE from page 1.
    text = u"Map ";
    for (WCHAR slot : {0x0A, 0x0B, 0x1E, 0x17}) text += (WCHAR)(0x100 + slot);
  }

  static std::string Utf8Of(const WCHAR* s) {
    std::string out;
    for (; s && *s; ++s) out += *s < 128 ? (char)*s : '?';
    return out;
  }

  // The characters of the text with their cells and widths, from the font's own tables.
  std::vector<Laid> LayOut(float sx) const {
    std::vector<Laid> laid;
    for (WCHAR c : text) {
      const int page = GetParam().font == FontKind::Charset ? c >> 8 : 0;
      const FontCharRect& r = font->m_pCharRects[c];
      const FontInfo& info = font->m_pFontInfos[page];
      laid.push_back({c, page, r, (r.fRight - r.fLeft) * info.fTextureWidth / (float)info.byCharSize * sx});
    }
    return laid;
  }

  // The cell height in pixels of the first character (every page shares it).
  float CellHeight() const {
    const Laid first = LayOut(kCharSize).front();
    return (first.rect.fBottom - first.rect.fTop) * font->m_pFontInfos[first.page].fTextureHeight;
  }

  RendererWindow rw;
  bool opened = false;
  SharedInfos* si = nullptr;
  TempDir dir;
  std::string ttf;
  std::string paramsText;
  std::unique_ptr<CParams> params;
  std::unique_ptr<CKestrinFont> font;
  std::vector<AtlasPage> pages;
  std::u16string text;
};

struct Frame {
  std::vector<BYTE> rgba;
  int width = 0, height = 0;
  const BYTE* At(int x, int y) const { return &rgba[((size_t)y * width + x) * 4]; }
  int Ink(int x, int y) const {
    const BYTE* p = At(x, y);
    return std::max(std::max(p[0], p[1]), p[2]);
  }
};

struct Placement {
  const char* name;
  DWORD flags;
  Vec3 position;
};

TEST_P(FontPixelTest, InkLiesInTheMeasuredCellsInTheTextColour) {
  const float sx = kCharSize;
  // One screen pixel per texel both ways: the layout can be read off the frame.
  const float sy = CellHeight();
  ASSERT_GT(sy, 10.0f);
  Vec3 size;
  font->MeasureText(&size, text.c_str(), sx, sy);
  ASSERT_GT(size.x, 80.0f);
  ASSERT_LT(size.x, kWidth - 20.0f);
  EXPECT_FLOAT_EQ(size.y, sy);

  const Placement placements[] = {
      {"at a point", 0, {13.7f, 20.25f, 0.0f}},
      {"screen centred", TEXT_SCREEN_CENTER_X | TEXT_SCREEN_CENTER_Y, {4.0f, -6.0f, 0.0f}},
      {"centred on a point", TEXT_CENTER_X | TEXT_CENTER_Y, {150.0f, 50.0f, 0.0f}},
  };
  for (const Placement& place : placements) {
    SCOPED_TRACE(place.name);
    // Where the box must land: aligned by the flags, x on a pixel centre.
    float left = place.position.x, top = place.position.y;
    if (place.flags & TEXT_SCREEN_CENTER_X) left += (kWidth - size.x) / 2.0f;
    if (place.flags & TEXT_SCREEN_CENTER_Y) top += (kHeight - size.y) / 2.0f;
    if (place.flags & TEXT_CENTER_X) left -= size.x / 2.0f;
    if (place.flags & TEXT_CENTER_Y) top -= size.y / 2.0f;
    left = std::floor(left) + 0.5f;

    ASSERT_GE(rw.engine->BeginFrame(), 0);
    Vec3 end;
    font->Print(&end, text.c_str(), &place.position, place.flags, kTextColour, sx, sy, nullptr, nullptr, 0);
    Frame frame;
    frame.rgba = ReadFrame(rw, &frame.width, &frame.height);
    rw.engine->EndFrame();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    EXPECT_FLOAT_EQ(end.x, left + size.x);

    // Predicted ink columns: pixel n + 1 + k shows texel column k of a cell whose screen left
    // edge is n + 0.5.
    std::vector<int> predicted(kWidth, 0);  // strongest alpha over the glyph's rows
    const std::vector<Laid> laid = LayOut(sx);
    std::vector<float> cellLeft;
    float pen = left;
    for (const Laid& c : laid) {
      cellLeft.push_back(pen);
      const AtlasPage& atlas = pages[c.page];
      const int u0 = (int)std::lround(c.rect.fLeft * atlas.raw.m_wWidth);
      const int u1 = (int)std::lround(c.rect.fRight * atlas.raw.m_wWidth);
      const int v0 = (int)std::lround(c.rect.fTop * atlas.raw.m_wHeight);
      const int v1 = (int)std::lround(c.rect.fBottom * atlas.raw.m_wHeight);
      ASSERT_NEAR(u1 - u0, c.width, 0.01f) << "one texel per pixel";
      for (int u = u0; u < u1; ++u) {
        const int x = (int)std::floor(pen) + 1 + (u - u0);
        if (x < 0 || x >= kWidth) continue;
        for (int v = v0; v < v1; ++v) predicted[x] = std::max(predicted[x], atlas.Alpha(u, v));
      }
      pen += c.width;
    }
    EXPECT_NEAR(pen, left + size.x, 0.01f) << "measuring agrees with the advances";

    // Observed ink: nothing outside the measured box beyond a pixel of filtering.
    std::vector<int> observed(kWidth, 0);
    int outside = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int ink = frame.Ink(x, y);
        if (ink <= kInkLevel) continue;
        observed[x] = std::max(observed[x], ink);
        if (x < left - 1 || x > left + size.x + 1 || y < top - 1 || y > top + size.y + 1) ++outside;
      }
    EXPECT_EQ(outside, 0) << "ink outside the box at (" << left << ", " << top << ") size " << size.x << " x "
                          << size.y;

    // Columns: every solid column of the atlas shows on screen, and every inked column of
    // the screen is one the atlas inks (a pixel either side for filtering).
    auto near = [](const std::vector<int>& v, int x, int level) {
      for (int d = -1; d <= 1; ++d)
        if (x + d >= 0 && x + d < (int)v.size() && v[x + d] > level) return true;
      return false;
    };
    for (int x = 0; x < kWidth; ++x) {
      if (predicted[x] >= 160) {
        EXPECT_TRUE(near(observed, x, kInkLevel)) << "missing ink at column " << x;
      }
      if (observed[x] > kInkLevel) {
        EXPECT_TRUE(near(predicted, x, 0)) << "stray ink at column " << x;
      }
    }

    // Each character's cell: ink when its glyph has any, none in a space's.
    for (size_t i = 0; i < laid.size(); ++i) {
      const int x0 = (int)std::ceil(cellLeft[i]), x1 = (int)std::floor(cellLeft[i] + laid[i].width);
      int strongest = 0;
      for (int x = x0 + 1; x < x1 - 1; ++x) strongest = std::max(strongest, observed[x]);
      if (laid[i].code == u' ') {
        EXPECT_EQ(strongest, 0) << "ink in the space at " << i;
      } else {
        EXPECT_GT(strongest, GetParam().sharp ? 200 : 100) << "no ink in the cell of character " << i;
      }
    }

    // Colour: solid ink is the text colour, and fainter ink a fraction of it.
    const int tr = (kTextColour >> 16) & 0xFF, tg = (kTextColour >> 8) & 0xFF, tb = kTextColour & 0xFF;
    int solid = 0, wrong = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const BYTE* p = frame.At(x, y);
        if (frame.Ink(x, y) <= kInkLevel) continue;
        const float a = p[0] / (float)tr;
        if (std::abs(p[1] - a * tg) > 3 || std::abs(p[2] - a * tb) > 3) ++wrong;
        if (p[0] >= 254) {
          ++solid;
          EXPECT_NEAR(p[1], tg, 2);
          EXPECT_NEAR(p[2], tb, 2);
        }
      }
    EXPECT_EQ(wrong, 0) << "ink not of the text colour";
    if (GetParam().sharp) {
      EXPECT_GT(solid, 50) << "no solid strokes";
    }
  }
}

// The vertex bytes the font's object holds after one batch of the text, read while locked.
std::vector<BYTE> BatchBytes(CKestrinFont* font, const std::u16string& text, DWORD flags, DWORD* pLayout) {
  Vec3 pen = {13.5f, 20.25f, 0.0f}, end;
  font->BuildLine(&end, text.c_str(), 13.5f, &pen, flags, 0x80FFC040u, 30.3f, 37.1f, nullptr, nullptr, 0);
  C3DObject* object = font->m_pQuadObject;
  std::vector<BYTE> bytes;
  if (object->Lock() != 0) return bytes;
  DWORD stride = 0, count = 0;
  if (const BYTE* memory = object->LockedVertexMemory(&stride, &count, pLayout)) {
    const size_t used = std::min<size_t>((size_t)6 * text.size(), count) * stride;
    bytes.assign(memory, memory + used);
  }
  object->Unlock(false);
  return bytes;
}

TEST_P(FontPixelTest, DirectVertexFillLeavesWhatSetVertexLeaves) {
  C3DObject* object = font->m_pQuadObject;
  ASSERT_EQ(object->Lock(), 0);
  DWORD stride = 0, count = 0, layout = 0;
  EXPECT_NE(object->LockedVertexMemory(&stride, &count, &layout), nullptr);
  EXPECT_EQ(stride, 24u);
  EXPECT_GE(count, 6u * 1024u);
  EXPECT_EQ(layout, GetParam().renderer == RendererKind::GL ? VERTEX_MEMORY_RGBA_FLIP_V : VERTEX_MEMORY_PLAIN);
  object->Unlock(false);

  // Glyph margins without a margin table add nothing, but go through SetVertex.
  DWORD directLayout = 0, callsLayout = 0;
  const std::vector<BYTE> direct = BatchBytes(font.get(), text, 0, &directLayout);
  const std::vector<BYTE> calls = BatchBytes(font.get(), text, TEXT_GLYPH_MARGINS, &callsLayout);
  ASSERT_FALSE(direct.empty());
  EXPECT_TRUE(direct == calls);

  // Read back through the mesh, the direct fill gives the colour and cells it was handed.
  BatchBytes(font.get(), text, 0, &directLayout);
  ASSERT_EQ(object->Lock(), 0);
  const FontCharRect& r = font->m_pCharRects[text[0]];
  const float us[6] = {r.fLeft, r.fRight, r.fLeft, r.fLeft, r.fRight, r.fRight};
  const float vs[6] = {r.fTop, r.fTop, r.fBottom, r.fBottom, r.fTop, r.fBottom};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    Vec2 uv;
    object->GetVertexUV(&uv, i);
    EXPECT_EQ(object->GetVertexDiffuse(i), 0x80FFC040u);
    EXPECT_EQ(uv.x, us[i]);
    EXPECT_FLOAT_EQ(uv.y, vs[i]);  // GL gives back 1 - (1 - v)
  }
  object->Unlock(false);
}

const FontPixelCase kCases[] = {
    {"DX81_Glyph", RendererKind::DX81, FontKind::Glyph, true},
    {"DX81_Charset", RendererKind::DX81, FontKind::Charset, true},
    {"GL_Glyph", RendererKind::GL, FontKind::Glyph, false},
    {"GL_Charset", RendererKind::GL, FontKind::Charset, false},
};

INSTANTIATE_TEST_SUITE_P(Fonts, FontPixelTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FontPixelCase>& info) { return std::string(info.param.name); });

}  // namespace
