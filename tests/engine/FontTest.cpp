// The bitmap font through the recording back end: creation and cloning, the quads Print and
// BuildLine lay out (advances, line breaks, batches, portrait, margins, mirror), drawing passes,
// measuring, alignment, hit tests, hover colours, word wrap and the grid-texture loaders.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageWriters.h"
#include "Params.h"
#include "ParamsText.h"
#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "SharedInfos.h"
#include "World.h"
#include "font/KestrinFont.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"
#include "scene/3DContainer.h"

namespace {

// The font's general failure code in these tests: Clone from a font without an object, refused
// grid settings, failed or null texture sources and printing through a null font are all expected
// to answer it.
const HRESULT kFail = (HRESULT)0x80000001;
// Create answers this, and leaves it in the shared infos as the last error, when the flags name
// neither FONT_SCREEN nor FONT_3D.
const HRESULT kNoVertexKind = (HRESULT)0x8100000a;

// One glyph as two triangles without shared vertices. The corners run top left, top right, bottom
// left, then bottom left, top right, bottom right, so in upright text p[0] and p[5] span the whole
// rectangle and the tests often check just those two.
struct Quad {
  Vec3 p[6];
  Vec2 uv[6];
};

// Holds one font per test and wraps its long calls with defaults. Font() has to run before the
// other helpers, because they read through the font member and its quad object.
class FontTest : public RendererFixture {
 protected:
  // The base fixture supplies si, so its SetUp goes first. The virtual size then fixes the numbers
  // used below: 768 is the H of the portrait formulas, and 512 and 384 are the screen centres.
  void SetUp() override {
    RendererFixture::SetUp();
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
  }
  void TearDown() override {
    RendererFixture::TearDown();
  }

  // Character size 10, texture 80 wide: a rectangle 0.125 wide is 10 units at sx = 10 (exact
  // in binary, so sums of widths compare exactly). 'W' is twice as wide, '|' has no glyph.
  void Fill(CKestrinFont* font) {
    // The advance works out as rectangle width * texture width / character size * sx. For an
    // ordinary glyph that is 0.125 * 80 / 10 * 10 = 10, and for 'W' it is 0.25 * 80 / 10 * 10 =
    // 20.
    font->m_pFontInfos[0] = {10, 80.0f, 80.0f};
    for (int c = 32; c < 256; ++c) {
      if (c == '|') continue;
      // The rectangles repeat over a grid of 4 columns and 8 rows. 'A' is 65, so its left is 65 %
      // 4 * 0.125 = 0.125 and its top is 65 / 4 % 8 * 0.125 = 0. Different characters may share a
      // rectangle, which does not matter for layout.
      const float left = (float)(c % 4) * 0.125f;
      const float top = (float)(c / 4 % 8) * 0.125f;
      const FontCharRect r = {left, top, left + (c == 'W' ? 0.25f : 0.125f), top + 0.125f};
      font->SetCharRect((WORD)c, &r);
    }
  }
  // Replaces the previous font, so a test may call it once per case with another capacity or kind.
  // Pointers taken from the old font are dead afterwards.
  CKestrinFont* Font(DWORD capacity = 1024, DWORD flags = FONT_SCREEN) {
    font.reset(new CKestrinFont(si));
    // Create comes before Fill because it allocates the tables Fill writes to. EXPECT is used
    // since the ASSERT macros need a function that returns void.
    EXPECT_EQ(font->Create(flags, capacity), 0);
    Fill(font.get());
    return font.get();
  }
  // The cast holds because the recording renderer makes RecordingObjects and the probes that tests
  // swap in derive from that class.
  RecordingObject* Quads() { return static_cast<RecordingObject*>(font->m_pQuadObject); }
  // Vertices in use in group 0 after the last batch, six per visible glyph. On the way it checks
  // that there is one index per vertex and one triangle per three vertices.
  int GroupVertices() {
    int base, count, start, indices, primitives, type, cull, id;
    Quads()->GetGroup(0, &base, &count, &start, &indices, &primitives, &type, &cull, &id);
    EXPECT_EQ(indices, count);
    EXPECT_EQ(primitives * 3, count);
    return count;
  }
  // Reads the k-th quad of the last batch. k counts glyphs that were laid out, not characters of
  // the text: line feeds and skipped codes have no quad.
  Quad QuadAt(int k) {
    Quad q;
    for (int i = 0; i < 6; ++i) {
      Quads()->GetVertexPosition(&q.p[i], 6 * k + i);
      Quads()->GetVertexUV(&q.uv[i], 6 * k + i);
    }
    return q;
  }
  // Counts the render calls in the log, one per batch and pass. The log keeps growing over several
  // prints, so a test that wants the count of one call clears drawCalls first.
  int Renders() {
    int n = 0;
    for (const std::string& call : renderer->drawCalls)
      if (call.rfind("Render ", 0) == 0) ++n;
    return n;
  }
  // By default a plain glyph is 10 wide and 20 high. The result holds the pen after the text in x
  // and y, and in z 1 or 0 for whether the hit point lies on the text.
  Vec3 Print(const char16_t* text, Vec3 at, DWORD flags = 0, DWORD color = 0xFFFFFFFF, float sx = 10,
             float sy = 20, const float* hit = nullptr, const void* extra = nullptr, DWORD stride = 0) {
    Vec3 out;
    font->Print(&out, text, &at, flags, color, sx, sy, hit, extra, stride);
    return out;
  }
  Vec3 Measure(const char16_t* text, float sx = 10, float sy = 20) {
    Vec3 out;
    // Returns a copy made through the pointer MeasureText answers, taken before the local goes out
    // of scope.
    return *font->MeasureText(&out, text, sx, sy);
  }

  // Owns the font under test. A test that swaps the quad object must put the original back before
  // this font is replaced or destroyed, since the font releases whatever object it points to.
  std::unique_ptr<CKestrinFont> font;
};

// --- creation, cloning, release ---

TEST_F(FontTest, CreatePicksTheObjectKindAndCullModeByFlags) {
  // Where flags are combined, the order of precedence shows: FONT_SCREEN wins over FONT_3D, and
  // FONT_CULL_NONE over FONT_CULL_CW over FONT_CULL_CCW. With no cull flag the mode is 1, the same
  // as for FONT_CULL_CCW.
  struct Case {
    DWORD flags;
    DWORD createFlags;
    DWORD cull;
  } cases[] = {
      {FONT_SCREEN, 0x28010, 1},
      {FONT_3D, 0x28002, 1},
      {FONT_SCREEN | FONT_3D, 0x28010, 1},
      {FONT_SCREEN | FONT_CULL_NONE | FONT_CULL_CW | FONT_CULL_CCW, 0x28010, 0},
      {FONT_SCREEN | FONT_CULL_CW | FONT_CULL_CCW, 0x28010, 2},
      {FONT_3D | FONT_CULL_CCW, 0x28002, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    CKestrinFont f(si);
    ASSERT_EQ(f.Create(c.flags, 8), 0);
    EXPECT_EQ(f.m_pQuadObject->m_dwCreateFlags, c.createFlags);
    // Bit 0x08 is masked out because BuildLine switches it with the alpha of the vertex colour, so
    // its state after Create is not part of this check.
    EXPECT_EQ(f.m_pQuadObject->m_dwRenderFlags & ~0x08u, 0x20C29u & ~0x08u);
    EXPECT_EQ(f.m_dwCullMode, c.cull);
    // A capacity of 8 characters needs 8 * 6 = 48 vertices. The indices simply count up, so the
    // last one, at 47, is 47.
    EXPECT_EQ(f.m_pQuadObject->m_nVertexCount, 48u);
    EXPECT_EQ(f.m_pQuadObject->m_nGroupCount, 1u);
    EXPECT_EQ(f.m_pQuadObject->GetIndex(47), 47u);
    EXPECT_EQ(f.m_nCapacity, 8u);
    f.Release();
  }
  // Each font was released inside the loop, so an object left behind by one of the cases would
  // show here.
  EXPECT_EQ(renderer->liveObjects, 0);
}

// Failure has to leave the font as if Create had not been called: no tables, no object, and the
// reason in the shared last error.
TEST_F(FontTest, CreateWithoutAKindFailsAndAllocatesNothing) {
  CKestrinFont f(si);
  // Cleared first so that the value checked below can only come from this Create.
  si->m_iLastError = 0;
  EXPECT_EQ(f.Create(FONT_CULL_NONE, 1024), kNoVertexKind);
  EXPECT_EQ(si->m_iLastError, kNoVertexKind);
  EXPECT_EQ(f.m_pCharRects, nullptr);
  EXPECT_EQ(f.m_pFontInfos, nullptr);
  EXPECT_EQ(f.m_pQuadObject, nullptr);
  // A font that never got an object prints nothing and still ends.
  Vec3 at = {3, 4, 0}, out;
  f.Print(&out, u"abc", &at, 0, 0xFFFFFFFF, 10, 20, nullptr, nullptr, 0);
  EXPECT_EQ(f.m_szCursor, nullptr);
}

// Create on a font that already has an object must give the old one back. The live count tells: it
// stays at 1 after the second Create, where a leaked object would make it 2.
TEST_F(FontTest, ReleaseAndCreateAgainLeaveOneObject) {
  Font();
  EXPECT_EQ(renderer->liveObjects, 1);
  EXPECT_EQ(font->Create(FONT_SCREEN, 16), 0);
  EXPECT_EQ(renderer->liveObjects, 1);
  EXPECT_EQ(font->Release(), 0);
  EXPECT_EQ(renderer->liveObjects, 0);
  EXPECT_EQ(font->m_pCharRects, nullptr);
  EXPECT_EQ(font->m_pQuadObject, nullptr);
  EXPECT_EQ(font->Create(FONT_SCREEN, 16), 0);
  EXPECT_EQ(renderer->liveObjects, 1);
}

// The clone gets tables of its own but the same texture, so either font can be released first.
TEST_F(FontTest, CloneCopiesTablesAndSharesTheTexture) {
  Font();
  C3DTexture* texture = renderer->CreateTexture(FONT_TEXTURE_FLAGS, FONT_TEXTURE_FLAGS2);
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(font->m_pQuadObject->SetGroupTexture(texture, 0, 0), 0);
  renderer->ReleaseTexture(texture);  // the group holds it now
  // Create with FONT_SCREEN sets 1, so a 2 in the clone proves the mode was copied from the source
  // and not chosen again by default.
  font->m_dwCullMode = 2;

  CKestrinFont copy(si);
  // FONT_3D gives other create flags than the source has, so the comparison of m_dwCreateFlags
  // below also shows that this first object was replaced.
  ASSERT_EQ(copy.Create(FONT_3D, 4), 0);  // an object that Clone must give back first
  ASSERT_EQ(copy.Clone(font.get(), 32), 0);
  // One object for the source and one for the clone. If Clone kept the object from the Create
  // above, there would be three.
  EXPECT_EQ(renderer->liveObjects, 2);
  // The capacity comes from Clone's argument, not from the source, which has 1024. The vertex
  // buffer follows it with 6 * 32 vertices.
  EXPECT_EQ(copy.m_nCapacity, 32u);
  EXPECT_EQ(copy.m_dwCullMode, 2u);
  EXPECT_EQ(copy.m_pQuadObject->m_dwCreateFlags, font->m_pQuadObject->m_dwCreateFlags);
  EXPECT_EQ(copy.m_pQuadObject->m_nVertexCount, 6u * 32u);
  EXPECT_EQ(copy.GetPageTexture(0), texture);
  EXPECT_EQ(copy.GetPageTexture(1), nullptr);
  // Different pointers with equal contents: a shared table would dangle in the clone once the
  // source is released.
  EXPECT_NE(copy.m_pCharRects, font->m_pCharRects);
  EXPECT_EQ(copy.m_pCharRects['A'].fLeft, font->m_pCharRects['A'].fLeft);
  EXPECT_EQ(copy.m_pFontInfos[0].byCharSize, 10);

  // The texture outlives the source's release: the clone holds its own reference.
  font->Release();
  EXPECT_EQ(renderer->liveTextures, 1);
  copy.Release();
  EXPECT_EQ(renderer->liveTextures, 0);
}

// A source without a quad object has nothing to copy the object kind from, so Clone fails and the
// target stays without an object too.
TEST_F(FontTest, CloneOfAFontWithoutObjectFails) {
  CKestrinFont empty(si), copy(si);
  EXPECT_EQ(copy.Clone(&empty, 8), kFail);
  EXPECT_EQ(copy.m_pQuadObject, nullptr);
}

// --- Print and BuildLine ---

TEST_F(FontTest, EmptyTextDrawsNothingAndMovesDownOneLine) {
  Font();
  // An empty text still counts as one line, so y goes from 30 to 30 + 20 = 50 while x only gets
  // its snapping.
  const Vec3 out = Print(u"", {10.25f, 30, 0});
  EXPECT_EQ(GroupVertices(), 0);
  EXPECT_FLOAT_EQ(out.x, 10.5f);  // snapped to a pixel centre
  EXPECT_FLOAT_EQ(out.y, 50);
  EXPECT_EQ(out.z, 0);
  // A null cursor is the sign that the text is finished. Print loops on it, so it must be null
  // after each complete print.
  EXPECT_EQ(font->m_szCursor, nullptr);
  EXPECT_EQ(font->m_szPrintedText, nullptr);
}

TEST_F(FontTest, QuadsSitAtTheAdvancesWithTheVertexOrder) {
  Font();
  // The pen starts at 100 snapped to 100.5. 'A' advances it by 10 to 110.5 and 'W' by 20 to 130.5,
  // which is also the x that Print returns.
  const Vec3 out = Print(u"AW", {100, 50, 0});
  ASSERT_EQ(GroupVertices(), 12);
  const Quad a = QuadAt(0), w = QuadAt(1);
  // Expected corners in the order of the two triangles. The texture coordinates below follow the
  // same order, so a swapped corner shows up in both.
  const float xs[6] = {100.5f, 110.5f, 100.5f, 100.5f, 110.5f, 110.5f};
  const float ys[6] = {50, 50, 70, 70, 50, 70};
  const FontCharRect& r = font->m_pCharRects['A'];
  const float us[6] = {r.fLeft, r.fRight, r.fLeft, r.fLeft, r.fRight, r.fRight};
  const float vs[6] = {r.fTop, r.fTop, r.fBottom, r.fBottom, r.fTop, r.fBottom};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(a.p[i].x, xs[i]);
    EXPECT_FLOAT_EQ(a.p[i].y, ys[i]);
    EXPECT_EQ(a.p[i].z, 0);
    EXPECT_FLOAT_EQ(a.uv[i].x, us[i]);
    EXPECT_FLOAT_EQ(a.uv[i].y, vs[i]);
    // The vertices stay white although a text may have a colour: Print puts that on the object
    // instead.
    EXPECT_EQ(Quads()->GetVertexDiffuse(i), 0xFFFFFFFFu);
  }
  EXPECT_FLOAT_EQ(w.p[0].x, 110.5f);
  EXPECT_FLOAT_EQ(w.p[5].x, 130.5f);  // twice as wide
  EXPECT_FLOAT_EQ(out.x, 130.5f);
  EXPECT_FLOAT_EQ(out.y, 70);
  EXPECT_EQ(Renders(), 1);
}

TEST_F(FontTest, LineFeedsReturnToTheLineStartAndMeasureAgrees) {
  Font();
  // The first line is 2 * 10 = 20 wide and the second 3 * 20 = 60, so the size is the widest line
  // by two lines of 20.
  const Vec3 size = Measure(u"AB\nWWW");
  EXPECT_FLOAT_EQ(size.x, 60);
  EXPECT_FLOAT_EQ(size.y, 40);
  EXPECT_EQ(size.z, 0);
  const Vec3 out = Print(u"AB\nWWW", {7, 10, 0});
  ASSERT_EQ(GroupVertices(), 5 * 6);
  // The line feed makes no quad, so quad 2 is the first 'W'. It starts again at the snapped line
  // start, 7.5, one line lower at 10 + 20 = 30.
  EXPECT_FLOAT_EQ(QuadAt(2).p[0].x, 7.5f);
  EXPECT_FLOAT_EQ(QuadAt(2).p[0].y, 30);
  // Print ends where Measure says the last line ends, which holds here because the last line is
  // also the widest.
  EXPECT_FLOAT_EQ(out.x, 7.5f + size.x);
  EXPECT_FLOAT_EQ(out.y, 10 + 2 * 20);
}

TEST_F(FontTest, CarriageReturnsEmptyGlyphsAndWideCodesTakeNoSpace) {
  Font();
  // Between 'A' and 'B' stand a carriage return, the character without a glyph and three codes
  // from 0x100 up, which lie outside the 256 entries of the glyph table. None may be looked up
  // there, draw a quad or move the pen.
  const char16_t text[] = {'A', 13, '|', 0x0410, 0xFFFF, 0x100, 'B', 0};
  const Vec3 size = Measure(text);
  EXPECT_FLOAT_EQ(size.x, 20);
  const Vec3 out = Print(text, {0, 0, 0});
  EXPECT_EQ(GroupVertices(), 12);
  // 'B' is quad 1 and follows 'A' directly at 0.5 + 10, as if the codes between were absent.
  EXPECT_FLOAT_EQ(QuadAt(1).p[0].x, 10.5f);
  EXPECT_FLOAT_EQ(out.x, 20.5f);
}

TEST_F(FontTest, LongTextsAreDrawnInBatchesOnTheSameLine) {
  Font();
  // The default capacity is 1024 characters, so 1500 need two batches, of 1024 and 476.
  std::u16string text(1500, u'A');
  const Vec3 out = Print(text.c_str(), {0, 100, 0});
  EXPECT_EQ(Renders(), 2);
  // What is left is the second batch: 476 characters from where the first ended.
  EXPECT_EQ(GroupVertices(), 476 * 6);
  // The second batch carries on from the pen of the first, at 1024 * 10 + 0.5, and must not return
  // to the line start or move down.
  EXPECT_FLOAT_EQ(QuadAt(0).p[0].x, 1024 * 10 + 0.5f);
  EXPECT_FLOAT_EQ(QuadAt(0).p[0].y, 100);
  EXPECT_FLOAT_EQ(out.x, 1500 * 10 + 0.5f);
  EXPECT_FLOAT_EQ(out.y, 120);

  // BuildLine alone: a full batch keeps the pen on its line and leaves the cursor mid-text.
  Vec3 pen = {0, 0, 0}, res;
  // BuildLine lays out one batch and neither draws nor loops. The caller goes on from m_szCursor
  // and the returned pen, as Print does.
  font->BuildLine(&res, text.c_str(), 0, &pen, 0, 0xFFFFFFFF, 10, 20, nullptr, nullptr, 0);
  EXPECT_EQ(font->m_szCursor, text.c_str() + 1024);
  // The line height is added only when the text ends, so a batch cut off in the middle of a line
  // returns the y it was given.
  EXPECT_FLOAT_EQ(res.y, 0);
  EXPECT_EQ(GroupVertices(), 1024 * 6);
}

TEST_F(FontTest, ZeroCapacityEndsInsteadOfLooping) {
  // With no room for a single character a batch can make no progress, so Print has to finish the
  // text itself instead of waiting for the cursor to reach the end.
  Font(0);
  const Vec3 out = Print(u"ABC", {0, 0, 0});
  EXPECT_EQ(font->m_szCursor, nullptr);
  EXPECT_FLOAT_EQ(out.y, 20);
}

TEST_F(FontTest, AlphaBlendFollowsTheVertexColourAlpha) {
  Font();
  Vec3 pen = {0, 0, 0}, res;
  // White with alpha 0 against black with alpha 1: the two colours show that the alpha byte alone
  // decides on the blend bit, and that the smallest alpha above 0 is enough to set it.
  font->BuildLine(&res, u"A", 0, &pen, 0, 0x00FFFFFF, 10, 20, nullptr, nullptr, 0);
  EXPECT_EQ(font->m_pQuadObject->m_dwRenderFlags & 0x08u, 0u);
  font->BuildLine(&res, u"A", 0, &pen, 0, 0x01000000, 10, 20, nullptr, nullptr, 0);
  EXPECT_EQ(font->m_pQuadObject->m_dwRenderFlags & 0x08u, 0x08u);
}

TEST_F(FontTest, PortraitPlacesTextDownTheScreen) {
  Font();
  Print(u"A", {100, 50, 0}, TEXT_PORTRAIT);
  const Quad q = QuadAt(0);
  // In portrait, the text's y becomes the screen x and the text's x runs up from the bottom as H -
  // x. The first corner (100.5, 50) therefore lands on (50, 768 - 100.5 = 667.5).
  const float H = 768;
  const Vec2 expected[6] = {{50, H - 100.5f}, {50, H - 110.5f}, {70, H - 100.5f},
                            {70, H - 100.5f}, {50, H - 110.5f}, {70, H - 110.5f}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(q.p[i].x, expected[i].x);
    EXPECT_FLOAT_EQ(q.p[i].y, expected[i].y);
  }
}

TEST_F(FontTest, GlyphMarginsEnlargeQuadsButNotAdvances) {
  Font();
  // Per character: mx, my and a pad, so the stride is 12 bytes.
  std::vector<float> margins(256 * 3, 0.0f);
  margins['A' * 3] = 2;
  margins['A' * 3 + 1] = 3;
  const Vec3 out = Print(u"AA", {0, 0, 0}, TEXT_GLYPH_MARGINS, 0xFFFFFFFF, 10, 20, nullptr, margins.data(), 12);
  EXPECT_FLOAT_EQ(out.x, 20.5f);
  Quad q = QuadAt(1);
  // The second 'A' has its cell at 10.5 to 20.5, widened by 2 on both sides to 8.5 to 22.5, while
  // its height of 0 to 20 grows by 3 to -3 to 23. Neighbouring quads overlap, since the advance
  // stays 10.
  EXPECT_FLOAT_EQ(q.p[0].x, 10.5f - 2);
  EXPECT_FLOAT_EQ(q.p[0].y, -3);
  EXPECT_FLOAT_EQ(q.p[5].x, 20.5f + 2);
  EXPECT_FLOAT_EQ(q.p[5].y, 23);

  // In portrait mx widens the screen x range and my the screen y range.
  Print(u"A", {0, 0, 0}, TEXT_GLYPH_MARGINS | TEXT_PORTRAIT, 0xFFFFFFFF, 10, 20, nullptr, margins.data(), 12);
  q = QuadAt(0);
  EXPECT_FLOAT_EQ(q.p[0].x, -2);
  // Screen y falls as the text advances, so enlarging the quad means adding my at the start of the
  // glyph, 767.5 + 3, and subtracting it at the end, 757.5 - 3.
  EXPECT_FLOAT_EQ(q.p[0].y, 768 - 0.5f + 3);
  EXPECT_FLOAT_EQ(q.p[5].x, 22);
  EXPECT_FLOAT_EQ(q.p[5].y, 768 - 10.5f - 3);

  // Without the flag the table is not read.
  Print(u"A", {0, 0, 0}, 0, 0xFFFFFFFF, 10, 20, nullptr, margins.data(), 12);
  EXPECT_FLOAT_EQ(QuadAt(0).p[0].x, 0.5f);
}

TEST_F(FontTest, MirrorDrawsBackwardsFromTheFarCorner) {
  Font();
  // The text measures 20 by 20, so the pen starts at the far corner (120.5, 70) and both scales
  // run backwards. 'A' covers 120.5 down to 110.5, 'B' goes on to 100.5, and the pen ends at the
  // corner where upright text would start.
  const Vec3 out = Print(u"AB", {100, 50, 0}, TEXT_MIRROR);
  const Quad a = QuadAt(0), b = QuadAt(1);
  EXPECT_FLOAT_EQ(a.p[0].x, 120.5f);
  EXPECT_FLOAT_EQ(a.p[0].y, 70);
  EXPECT_FLOAT_EQ(a.p[5].x, 110.5f);
  EXPECT_FLOAT_EQ(a.p[5].y, 50);
  EXPECT_FLOAT_EQ(b.p[5].x, 100.5f);
  EXPECT_FLOAT_EQ(out.x, 100.5f);
  EXPECT_FLOAT_EQ(out.y, 50);
}

TEST_F(FontTest, PrintColoursTheObjectAndShadowDrawsBlackFirst) {
  Font();
  Print(u"A", {0, 0, 0}, TEXT_SHADOW, 0x80123456);
  // One batch rendered twice, the shadow first and the text over it. The object's last colour must
  // be that of the text again, or whatever renders the object next would inherit the shadow's
  // black.
  ASSERT_EQ(Renders(), 2);
  EXPECT_EQ(Quads()->lastRenderColor, 0x80123456u);
  EXPECT_EQ(Quads()->m_dwColor, 0x80123456u);
  // The last matrix is the plain identity again.
  Matrix identity;
  math.MatrixIdentity(&identity);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Quads()->lastRenderMatrix.m[i], identity.m[i]);
}

TEST_F(FontTest, DrawPassesUseTheShadowOffsetRotationAndMatrix) {
  Font();
  Vec3 pen = {0, 0, 0}, res;
  // Draw is called directly in this test, so a batch has to be laid out first for it to render.
  font->BuildLine(&res, u"A", 0, &pen, 0, 0xFFFFFFFF, 10, 20, nullptr, nullptr, 0);
  // Half transparent white, a colour the shadow pass has to replace and then restore.
  Quads()->SetColor(0x80FFFFFF);

  struct Case {
    const char* name;
    DWORD flags;
    float angle;
  } cases[] = {{"shadow", TEXT_SHADOW, 0}, {"portrait shadow", TEXT_SHADOW | TEXT_PORTRAIT, 0},
               {"rotate", TEXT_ROTATE, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log is emptied per case so that Renders() counts the passes of one Draw.
    renderer->drawCalls.clear();
    // The meaning of Draw's second argument depends on the flags: one angle for TEXT_ROTATE,
    // sixteen floats for TEXT_MATRIX further down.
    EXPECT_EQ(font->Draw(c.flags, &c.angle, 0), 0);
    Matrix expected;
    math.MatrixIdentity(&expected);
    if (c.flags & TEXT_ROTATE) math.MatrixRotateZ(&expected, c.angle);
    // The text pass comes last, so the matrix seen here carries the rotation but no shadow offset.
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(Quads()->lastRenderMatrix.m[i], expected.m[i]);
    EXPECT_EQ(Renders(), (c.flags & TEXT_SHADOW) ? 2 : 1);
    EXPECT_EQ(Quads()->m_dwColor, 0x80FFFFFFu);
  }

  Matrix given;
  // Sixteen different values, so that a transposed or partly copied matrix cannot pass.
  for (int i = 0; i < 16; ++i) given.m[i] = (float)(i + 1);
  font->Draw(TEXT_MATRIX, given.m, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Quads()->lastRenderMatrix.m[i], given.m[i]);
}

// Keeps the colour and matrix of every render, so the shadow pass can be seen.
class PassRecorder : public RecordingObject {
 public:
  using RecordingObject::RecordingObject;
  // The base object remembers just the last render, which hides the shadow pass. The matrix is
  // copied by value, because the one m_pMatrix points to may be changed before the next pass.
  HRESULT Render() override {
    colors.push_back(m_dwColor);
    matrices.push_back(*m_pMatrix);
    return 0;
  }
  std::vector<DWORD> colors;
  std::vector<Matrix> matrices;
};

TEST_F(FontTest, ShadowPassIsBlackWithTheTextAlphaAndOffsetByTwo) {
  Font();
  struct Case {
    const char* name;
    DWORD flags;
    float angle;
    // Vertical shadow offset on the screen. In portrait it is -2, because text runs towards
    // smaller screen y; with x + 2 the shadow still falls to the right of and below the text as it
    // is read.
    float dy;
  } cases[] = {{"landscape", TEXT_SHADOW, 0, 2},
               {"portrait", TEXT_SHADOW | TEXT_PORTRAIT, 0, -2},
               {"rotated", TEXT_SHADOW | TEXT_ROTATE, 0.25f, 2}};
  C3DObject* own = font->m_pQuadObject;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PassRecorder probe(renderer, OBJECT_VERTEX_SCREEN);
    ASSERT_EQ(probe.Init(), 0);
    probe.SetColor(0x80FFEEDD);
    // The probe lives on the stack and the font only borrows it. The original goes back straight
    // after Draw and before the ASSERT below, because a failing ASSERT leaves the test at once and
    // the font would then release the probe.
    font->m_pQuadObject = &probe;
    EXPECT_EQ(font->Draw(c.flags, &c.angle, 0), 0);
    font->m_pQuadObject = own;
    ASSERT_EQ(probe.colors.size(), 2u);
    // The shadow keeps the alpha of 0x80FFEEDD and drops its colour channels, which gives
    // 0x80000000, so half transparent text casts a half transparent shadow.
    EXPECT_EQ(probe.colors[0], 0x80000000u);
    EXPECT_EQ(probe.colors[1], 0x80FFEEDDu);
    EXPECT_EQ(probe.m_dwColor, 0x80FFEEDDu);
    Matrix shadow, text;
    math.MatrixIdentity(&shadow);
    // An angle of 0 leaves the identity, so the same lines serve the cases without rotation.
    math.MatrixRotateZ(&shadow, c.angle);
    text = shadow;
    math.MatrixTranslate(&shadow, 2, c.dy, 0);
    for (int i = 0; i < 16; ++i) {
      EXPECT_FLOAT_EQ(probe.matrices[0].m[i], shadow.m[i]);
      EXPECT_FLOAT_EQ(probe.matrices[1].m[i], text.m[i]);
    }
  }
}

// A mesh of the recording back end that counts SetVertex calls and can hide or misdescribe its
// vertex memory, to see which way the font writes its vertices.
class VertexPathProbe : public RecordingObject {
 public:
  using RecordingObject::RecordingObject;

  // Lock fails and leaves the storage closed.
  HRESULT Lock() override {
    // Without lockFails the probe locks like an ordinary object.
    if (!lockFails) return RecordingObject::Lock();
    ++locks;
    return kFail;
  }
  BYTE* LockedVertexMemory(DWORD* pdwStride, DWORD* pdwCount, DWORD* pdwLayout) override {
    // The base object is always asked first and its answer altered afterwards, so an untouched
    // probe behaves exactly like the real object.
    BYTE* memory = RecordingObject::LockedVertexMemory(pdwStride, pdwCount, pdwLayout);
    if (hideMemory) {
      *pdwStride = *pdwCount = *pdwLayout = 0;
      return nullptr;
    }
    // Only the description is changed, not the memory: the font must notice from the stride or
    // layout that it cannot write here itself.
    if (memory && stride) *pdwStride = stride;
    if (memory && layout) *pdwLayout = layout;
    return memory;
  }
  void SetVertex(int i, float x, float y, float z, DWORD dwDiffuse, float u, float v, float nx, float ny, float nz,
                 DWORD dwSpecular) override {
    // Counts and then passes the call on, so the vertices arrive whichever way the font takes. A
    // count of 0 after a layout means that it wrote the memory directly.
    ++setVertexCalls;
    RecordingObject::SetVertex(i, x, y, z, dwDiffuse, u, v, nx, ny, nz, dwSpecular);
  }
  // In GL's order the storage keeps red and blue swapped and every v as 1 - v.
  ObjectVertexMemory VertexMemory() override {
    ObjectVertexMemory memory = RecordingObject::VertexMemory();
    if (glOrder) memory.dwLayout = VERTEX_MEMORY_RGBA_FLIP_V;
    return memory;
  }

  bool hideMemory = false;
  bool lockFails = false;
  bool glOrder = false;
  DWORD stride = 0;  // when not 0, answered instead of the real stride
  DWORD layout = 0;  // when not 0, answered instead of the real layout
  int setVertexCalls = 0;
};

// Puts a probe in place of the font's quad object for a test's scope, with the object's flags.
class ProbeInPlace {
 public:
  // The probe stays the caller's and must outlive this guard, so it has to be declared first. It
  // gets the flags of the font's own object before Create so that it stands in for it faithfully.
  ProbeInPlace(CKestrinFont* font, VertexPathProbe* probe, DWORD nVertexCount)
      : font_(font), own_(font->m_pQuadObject) {
    EXPECT_EQ(probe->Init(), 0);
    probe->m_dwCreateFlags = own_->m_dwCreateFlags;
    probe->m_dwRenderFlags = own_->m_dwRenderFlags;
    EXPECT_EQ(probe->Create(1, nVertexCount, nVertexCount), 0);
    probe_ = probe;
    font_->m_pQuadObject = probe;
  }
  // The font gets its own object back before the probe is released, so that it never points to a
  // released mesh. The guard must end before Font() makes a new font.
  ~ProbeInPlace() {
    font_->m_pQuadObject = own_;
    probe_->Release();
  }

 private:
  CKestrinFont* font_;
  C3DObject* own_;
  VertexPathProbe* probe_ = nullptr;
};

TEST_F(FontTest, EveryVertexPathWritesTheSameQuad) {
  const float H = 768;
  const Vec2 landscape[6] = {{100.5f, 50}, {110.5f, 50}, {100.5f, 70}, {100.5f, 70}, {110.5f, 50}, {110.5f, 70}};
  const Vec2 portrait[6] = {{50, H - 100.5f}, {50, H - 110.5f}, {70, H - 100.5f},
                            {70, H - 100.5f}, {50, H - 110.5f}, {70, H - 110.5f}};
  struct Case {
    const char* name;
    // The kind must match the font flags: OBJECT_VERTEX_SCREEN for FONT_SCREEN and
    // OBJECT_VERTEX_LIT for FONT_3D. The hidden cases take away the vertex memory and so force the
    // way through SetVertex.
    DWORD fontFlags;
    DWORD kind;
    DWORD textFlags;
    bool hidden;
  } cases[] = {
      {"screen", FONT_SCREEN, OBJECT_VERTEX_SCREEN, 0, false},
      {"screen portrait", FONT_SCREEN, OBJECT_VERTEX_SCREEN, TEXT_PORTRAIT, false},
      {"screen through SetVertex", FONT_SCREEN, OBJECT_VERTEX_SCREEN, 0, true},
      {"screen portrait through SetVertex", FONT_SCREEN, OBJECT_VERTEX_SCREEN, TEXT_PORTRAIT, true},
      {"lit", FONT_3D, OBJECT_VERTEX_LIT, 0, false},
      {"lit portrait", FONT_3D, OBJECT_VERTEX_LIT, TEXT_PORTRAIT, false},
      {"lit through SetVertex", FONT_3D, OBJECT_VERTEX_LIT, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Font(16, c.fontFlags);
    VertexPathProbe hidden(renderer, c.kind);
    hidden.hideMemory = true;
    std::unique_ptr<ProbeInPlace> inPlace;
    // Room for 16 characters of 6 vertices, the capacity of the font above. The guard is declared
    // after the probe and so is destroyed before it at the end of each round.
    if (c.hidden) inPlace.reset(new ProbeInPlace(font.get(), &hidden, 96));
    // Vertices left from an earlier text must all be overwritten.
    Quads()->Lock();
    // Each field gets a value that the expected quad does not have, normal and specular included,
    // so a field the font fails to write is noticed.
    for (int i = 0; i < 6; ++i) Quads()->SetVertex(i, -1, -1, -1, 0x12345678, -1, -1, 1, 1, 1, 0x9ABCDEF0);
    Quads()->Unlock(false);
    Print(u"A", {100, 50, 0}, c.textFlags, 0x80FF0000);
    const FontCharRect& r = font->m_pCharRects['A'];
    const float us[6] = {r.fLeft, r.fRight, r.fLeft, r.fLeft, r.fRight, r.fRight};
    const float vs[6] = {r.fTop, r.fTop, r.fBottom, r.fBottom, r.fTop, r.fBottom};
    const Vec2* expected = (c.textFlags & TEXT_PORTRAIT) ? portrait : landscape;
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i);
      Vec3 p, n;
      Vec2 uv;
      DWORD diffuse, specular;
      Quads()->GetVertex(i, &p, &diffuse, &uv, &n, &specular);
      EXPECT_FLOAT_EQ(p.x, expected[i].x);
      EXPECT_FLOAT_EQ(p.y, expected[i].y);
      EXPECT_EQ(p.z, 0);
      EXPECT_EQ(diffuse, 0xFFFFFFFFu);  // the text colour is the object's
      EXPECT_EQ(uv.x, us[i]);
      EXPECT_EQ(uv.y, vs[i]);
      // The normal and the specular colour are checked for the lit kind alone, where the font has
      // to reset both to zero.
      if (c.kind == OBJECT_VERTEX_LIT) {
        EXPECT_EQ(n.x, 0);
        EXPECT_EQ(n.y, 0);
        EXPECT_EQ(n.z, 0);
        EXPECT_EQ(specular, 0u);
      }
    }
  }
}

// Lays a text out batch by batch as Print does (without the draws) into the font's object and
// keeps the raw vertex bytes and the pen after each batch.
struct Layout {
  // Raw copies of the vertex buffer, one per batch. They include vertices behind the end of a
  // short batch, so two layouts compare equal only if their buffers also began with the same
  // contents.
  std::vector<std::vector<BYTE>> batches;
  std::vector<Vec3> pens;
};
// lineStart is the x a line feed returns to. It is separate from the pen because a later batch may
// begin in the middle of a line.
Layout LayOutBatches(CKestrinFont* font, const char16_t* text, Vec3 pen, float lineStart, DWORD flags, DWORD color,
                     float sx, float sy) {
  Layout out;
  font->m_szCursor = text;
  // BuildLine sets the cursor to null at the end of the text. The guard stops the loop after 100
  // batches should that not happen, so that the test fails instead of hanging.
  for (int guard = 0; font->m_szCursor && guard < 100; ++guard) {
    // The pen is copied because it is both the start of this batch and the place where BuildLine
    // writes the result.
    Vec3 start = pen;
    font->BuildLine(&pen, font->m_szCursor, lineStart, &start, flags, color, sx, sy, nullptr, nullptr, 0);
    out.batches.push_back(static_cast<RecordingObject*>(font->m_pQuadObject)->vertices);
    out.pens.push_back(pen);
  }
  return out;
}

TEST_F(FontTest, DirectVertexFillWritesTheBytesSetVertexWrites) {
  // Inexact scales, a negative zero pen, mirrored text, line feeds, skipped codes and more
  // characters than one batch holds: every value must still match SetVertex to the bit.
  std::u16string skipped = u"A\r|";
  skipped += (char16_t)0x0100;
  skipped += u"W\nB";
  // 20 + 25 = 45 glyphs at 16 to a batch: more than two batches can hold, and the line feed falls
  // inside the second. Later batches therefore start in mid-line, once in either line.
  const std::u16string longText = std::u16string(20, u'W') + u"\n" + std::u16string(25, u'A');
  struct Case {
    const char* name;
    std::u16string text;
    Vec3 pen;
    float lineStart, sx, sy;
    DWORD color;
  } cases[] = {
      {"plain", u"AW", {100.5f, 50, 0}, 100.5f, 10, 20, 0xFFFFFFFF},
      {"inexact scales", u"AWB\nWA", {3.1f, 7.3f, 0}, 3.1f, 0.3f, 13.7f, 0x80FF4020},
      {"negative zero", u"AB\nA", {-0.0f, -0.0f, 0}, -0.0f, 10, -0.0f, 0x01020304},
      {"mirrored", u"WAB", {300.5f, 200, 0}, 300.5f, -10, -20, 0xFF00FF00},
      {"skipped codes", skipped, {0.5f, 0, 0}, 0.5f, 10, 20, 0x12345678},
      {"two batches", longText, {1.5f, 2, 0}, 1.5f, 1.1f, 3.3f, 0xA0B0C0D0},
  };
  // Both storage orders are tried. With red and blue swapped and v flipped, the direct fill has to
  // do the same conversion that SetVertex does.
  for (bool glOrder : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (glOrder ? " in GL order" : ""));
      Font(16);
      VertexPathProbe direct(renderer, OBJECT_VERTEX_SCREEN), calls(renderer, OBJECT_VERTEX_SCREEN);
      direct.glOrder = calls.glOrder = glOrder;
      calls.hideMemory = true;
      Layout fast, slow;
      {
        // Each guard needs its own scope: if both were alive together, the second would take the
        // first probe for the font's own object.
        ProbeInPlace inPlace(font.get(), &direct, 96);
        fast = LayOutBatches(font.get(), c.text.c_str(), c.pen, c.lineStart, 0, c.color, c.sx, c.sy);
      }
      {
        ProbeInPlace inPlace(font.get(), &calls, 96);
        slow = LayOutBatches(font.get(), c.text.c_str(), c.pen, c.lineStart, 0, c.color, c.sx, c.sy);
      }
      // Shows that the two layouts really went different ways. Without these two checks the
      // comparison could pass by testing one path against itself.
      EXPECT_EQ(direct.setVertexCalls, 0);
      EXPECT_GT(calls.setVertexCalls, 0);
      // An ASSERT, because the loop indexes both lists with the same number.
      ASSERT_EQ(fast.batches.size(), slow.batches.size());
      for (size_t b = 0; b < fast.batches.size(); ++b) {
        SCOPED_TRACE(b);
        // Bytes are compared instead of floats because 0.0f == -0.0f is true, so a lost sign of
        // zero would go unnoticed. The pens go through memcmp for the same reason.
        EXPECT_TRUE(fast.batches[b] == slow.batches[b]);
        EXPECT_EQ(std::memcmp(&fast.pens[b], &slow.pens[b], sizeof(Vec3)), 0);
      }
    }
  }
}

TEST_F(FontTest, DirectVertexFillOnlyIntoLockedMemoryThatHoldsTheBatch) {
  struct Case {
    const char* name;
    // The font holds 16 characters, so a full batch is 16 * 6 = 96 vertices. With 90 the two
    // glyphs printed here would still fit, yet the direct way is refused: room for a whole batch
    // is what counts, not the length of the text.
    DWORD fontFlags, kind, textFlags, vertices;
    bool hide, lockFails;
    // For stride and layout, 0 keeps the object's real answer.
    DWORD stride, layout;
    // Direct filling is expected for upright screen text without glyph margins, in memory that is
    // locked, large enough and of a known shape. Each refused case breaks one of these conditions.
    bool direct;
  } cases[] = {
      {"shown", FONT_SCREEN, OBJECT_VERTEX_SCREEN, 0, 200, false, false, 0, 0, true},
      {"exactly a batch", FONT_SCREEN, OBJECT_VERTEX_SCREEN, 0, 96, false, false, 0, 0, true},
      {"hidden", FONT_SCREEN, OBJECT_VERTEX_SCREEN, 0, 96, true, false, 0, 0, false},
      {"not locked", FONT_SCREEN, OBJECT_VERTEX_SCREEN, 0, 96, false, true, 0, 0, false},
      {"one quad short of a batch", FONT_SCREEN, OBJECT_VERTEX_SCREEN, 0, 90, false, false, 0, 0, false},
      {"another stride", FONT_SCREEN, OBJECT_VERTEX_SCREEN, 0, 96, false, false, 28, 0, false},
      {"an unknown layout", FONT_SCREEN, OBJECT_VERTEX_SCREEN, 0, 96, false, false, 0, 7, false},
      {"lit", FONT_3D, OBJECT_VERTEX_LIT, 0, 96, false, false, 0, 0, false},
      {"portrait", FONT_SCREEN, OBJECT_VERTEX_SCREEN, TEXT_PORTRAIT, 96, false, false, 0, 0, false},
      {"glyph margins", FONT_SCREEN, OBJECT_VERTEX_SCREEN, TEXT_GLYPH_MARGINS, 96, false, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Font(16, c.fontFlags);
    VertexPathProbe probe(renderer, c.kind);
    probe.hideMemory = c.hide;
    probe.lockFails = c.lockFails;
    probe.stride = c.stride;
    probe.layout = c.layout;
    ProbeInPlace inPlace(font.get(), &probe, c.vertices);
    Vec3 pen = {0, 0, 0}, res;
    font->BuildLine(&res, u"AB", 0, &pen, c.textFlags, 0xFFFFFFFF, 10, 20, nullptr, nullptr, 0);
    // Two glyphs of six vertices make 12 calls on the slow way and none on the direct way.
    EXPECT_EQ(probe.setVertexCalls, c.direct ? 0 : 12);
    // Either way the two quads are there.
    Vec3 p;
    // Vertex 11 is the last corner of 'B'. Its y is 20 in upright text and 768 - 20 = 748 in
    // portrait, so it differs from 0 whichever way it was written.
    probe.GetVertexPosition(&p, 11);
    EXPECT_NE(p.y, 0.0f);
  }
}

// What the world's callback does with its user data, here the font itself.
HRESULT PrintThroughFont(const Vec3* pPosition, DWORD dwColor, const float* pScale, WORD wFlags,
                         const WCHAR* szText, void* pUserData) {
  return PrintTextWithFont(static_cast<CKestrinFont*>(pUserData), pPosition, dwColor, pScale, wFlags, szText);
}

TEST_F(FontTest, TextNodesDrawThroughTheFont) {
  Font();
  C3DContainerText* node = renderer->CreateContainerText(0, false);
  node->SetDrawCallback(PrintThroughFont);
  // The node hands this pointer to the callback as pUserData, which is how the callback finds its
  // font. The font must stay alive as long as the node may render.
  node->SetUserData(font.get());
  node->SetText(u"AB");
  node->SetScale(10, 20);
  node->SetFlags(TEXT_CENTER_X);
  node->SetColor(0x80FF8000, false, 0);
  const Vec3 at = {200, 100, 0};
  node->SetPosition(&at);
  node->UpdateWorldMatrix();
  node->Render(0);
  ASSERT_EQ(GroupVertices(), 12);
  // "AB" is 20 wide, so centring moves x from 200 to 190, and the snap makes it 190.5.
  EXPECT_FLOAT_EQ(QuadAt(0).p[0].x, 190.5f);
  EXPECT_FLOAT_EQ(QuadAt(0).p[0].y, 100);
  EXPECT_FLOAT_EQ(QuadAt(1).p[5].y, 120);
  EXPECT_EQ(Quads()->lastRenderColor, 0x80FF8000u);

  // A node without text draws nothing; a missing font is a failure, not a crash.
  const float scale[2] = {10, 20};
  renderer->drawCalls.clear();
  // Null text counts as success with nothing to do, while a null font is an error.
  EXPECT_EQ(PrintTextWithFont(font.get(), &at, 0xFFFFFFFF, scale, 0, nullptr), 0);
  EXPECT_EQ(Renders(), 0);
  EXPECT_EQ(PrintTextWithFont(nullptr, &at, 0xFFFFFFFF, scale, 0, u"A"), kFail);
  renderer->ReleaseContainer(node);
}

// --- hit test and hover ---

TEST_F(FontTest, HoverSaturatesColourChannelsWhenThePointIsOnTheText) {
  Font();
  struct Case {
    DWORD color;
    DWORD flags;
    float point[2];
    DWORD expected;
    // Expected z of Print's result, 1 when the point is on the text.
    float hit;
  } cases[] = {
      {0x80400000, TEXT_HOVER, {105, 60}, 0x80FF0000, 1},
      {0x40102030, TEXT_HOVER, {105, 60}, 0x40FFFFFF, 1},
      {0x40102030, TEXT_HOVER, {99, 60}, 0x40102030, 0},
      {0x40102030, TEXT_HIT_MARGIN, {105, 60}, 0x40102030, 1},  // a hit without hover keeps the colour
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.color);
    const Vec3 out = Print(u"AB", {100, 50, 0}, c.flags, c.color, 10, 20, c.point);
    EXPECT_EQ(Quads()->m_dwColor, c.expected);
    EXPECT_EQ(out.z, c.hit);
  }
  // Without flags the hit is answered but the colour never changes.
  const float on[2] = {105, 60};
  const Vec3 out = Print(u"AB", {100, 50, 0}, 0, 0x40102030, 10, 20, on);
  EXPECT_EQ(out.z, 1);
  EXPECT_EQ(Quads()->m_dwColor, 0x40102030u);
}

TEST_F(FontTest, HitTestIsStrictAndHonoursMarginAndPortrait) {
  Font();
  // The size is passed in already measured, so HitTest works on the box 100 to 120 by 50 to 70. A
  // point exactly on an edge is outside.
  const Vec3 size = {20, 20, 0};
  struct Case {
    const char* name;
    DWORD flags;
    float px, py;
    bool inside;
  } cases[] = {
      {"inside", 0, 110, 60, true},
      {"left edge", 0, 100, 60, false},
      {"right edge", 0, 120, 60, false},
      {"top edge", 0, 110, 50, false},
      {"bottom edge", 0, 110, 70, false},
      {"above, no margin", 0, 110, 45, false},
      {"above, in margin", TEXT_HIT_MARGIN, 110, 36, true},
      {"margin edge", TEXT_HIT_MARGIN, 110, 35, false},
      {"below, in margin", TEXT_HIT_MARGIN, 110, 84, true},
      // Portrait: px runs along y, H - py along x.
      {"portrait inside", TEXT_PORTRAIT, 60, 768 - 110, true},
      {"portrait edge", TEXT_PORTRAIT, 50, 768 - 110, false},
      {"portrait landscape point", TEXT_PORTRAIT, 110, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case because HitTest writes its answer into z as well as returning it.
    Vec3 pos = {100, 50, 0};
    const float point[2] = {c.px, c.py};
    EXPECT_EQ(font->HitTest(u"AB", &size, c.flags, &pos, point, 768), c.inside);
    EXPECT_EQ(pos.z, c.inside ? 1.0f : 0.0f);
  }
}

// --- measuring and alignment ---

TEST_F(FontTest, MeasureUsesMagnitudesButKeepsTheWidthSign) {
  Font();
  struct Case {
    const char16_t* text;
    float sx, sy;
    float w, h;
  } cases[] = {
      {u"", 10, 20, 0, 20},
      {u"ABC", 10, 20, 30, 20},
      {u"ABC", -10, 20, -30, 20},
      {u"ABC", 10, -20, 30, 20},
      {u"A\n\nWW\n", 5, 8, 20, 32},
      {u"WW\nAAA", 10, 20, 40, 40},
  };
  for (const Case& c : cases) {
    // The trace shows the length of the text, not the text itself.
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.text).size()));
    const Vec3 size = Measure(c.text, c.sx, c.sy);
    EXPECT_FLOAT_EQ(size.x, c.w);
    EXPECT_FLOAT_EQ(size.y, c.h);
    EXPECT_EQ(size.z, 0);
  }
}

TEST_F(FontTest, AlignPositionFollowsTheFlagOrder) {
  Font();
  const Vec3 size = {100, 40, 0};
  struct Case {
    const char* name;
    DWORD flags;
    float x, y;
  } cases[] = {
      {"none", 0, 10, 20},
      {"high bits only", 0x10000, 10, 20},
      {"centre x", TEXT_CENTER_X, -40, 20},
      {"centre both", TEXT_CENTER_X | TEXT_CENTER_Y, -40, 0},
      {"screen centre", TEXT_SCREEN_CENTER_X | TEXT_SCREEN_CENTER_Y, 472, 384},
      {"centre wins over screen centre", TEXT_CENTER_X | TEXT_SCREEN_CENTER_X, -40, 20},
      {"screen right", TEXT_SCREEN_RIGHT, 934, 20},
      {"portrait screen centre", TEXT_PORTRAIT | TEXT_SCREEN_CENTER_X | TEXT_SCREEN_CENTER_Y, 344, 512},
      {"portrait screen right", TEXT_PORTRAIT | TEXT_SCREEN_RIGHT, 678, 20},
      {"portrait alone", TEXT_PORTRAIT, 10, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vec3 at = {10, 20, 5};
    Vec3 out;
    font->AlignPosition(&out, &at, c.flags, &size);
    EXPECT_FLOAT_EQ(out.x, c.x);
    EXPECT_FLOAT_EQ(out.y, c.y);
    EXPECT_EQ(out.z, 5);
  }
}

TEST_F(FontTest, ThreeDimensionalFontsOnlyCentre) {
  Font(16, FONT_3D);
  const Vec3 size = {100, 40, 0}, at = {10, 20, 0};
  Vec3 out;
  // The two screen flags are ignored for a 3D font, so x stays 10. TEXT_CENTER_Y still applies and
  // gives 20 - 40 / 2 = 0.
  font->AlignPosition(&out, &at, TEXT_SCREEN_CENTER_X | TEXT_SCREEN_CENTER_Y | TEXT_CENTER_Y, &size);
  EXPECT_FLOAT_EQ(out.x, 10);
  EXPECT_FLOAT_EQ(out.y, 0);
}

TEST_F(FontTest, PrintCentresOnThePositionAndSnapsToAPixelCentre) {
  Font();
  // Both x flags are set and the plain centring wins. Centring on the screen would have put the
  // text at 512 - 15 + 500.7 instead.
  const Vec3 out = Print(u"ABC", {500.7f, 300, 0}, TEXT_CENTER_X | TEXT_SCREEN_CENTER_X);
  // 500.7 - 15 = 485.7, snapped to 485.5.
  EXPECT_FLOAT_EQ(QuadAt(0).p[0].x, 485.5f);
  EXPECT_FLOAT_EQ(out.x, 515.5f);
}

// --- word wrap ---

std::u16string Wrap(CKestrinFont* f, const char16_t* source, WORD width, DWORD capacity = 256,
                    const char16_t* noBreakAfter = u"\u00AB", const char16_t* noBreakBefore = u"!?\u00BB",
                    DWORD* written = nullptr) {
  // Filled with '#' and one element longer than WordWrap is told, so that a write past the
  // capacity shows in the last element.
  std::vector<char16_t> target(capacity + 1, u'#');
  const DWORD n = f->WordWrap(10, 20, source, target.data(), capacity, width, u' ', noBreakAfter, noBreakBefore);
  if (written) *written = n;
  // The count returned leaves out the terminating zero, which stands right behind the counted
  // characters.
  EXPECT_EQ(target[n], 0);
  EXPECT_EQ(target[capacity], u'#');  // nothing past the capacity
  return std::u16string(target.data(), n);
}

TEST_F(FontTest, WordWrapBreaksAtTheAllowedBreakPoints) {
  Font();
  struct Case {
    const char* name;
    const char16_t* source;
    WORD width;
    const char16_t* expected;
  } cases[] = {
      {"fits", u"abc def", 70, u"abc def"},
      {"space becomes a line feed", u"abc def", 50, u"abc\ndef"},
      {"trailing space dropped", u"abc ", 100, u"abc"},
      {"trailing space dropped after wrap", u"abc def ", 50, u"abc\ndef"},
      {"no break before !", u"abc !de", 50, u"abc !\nde"},
      {"no break after guillemet", u"ab \u00AB cd", 50, u"ab\n\u00AB cd"},
      {"no break point: the overflowing character starts a line", u"abcdef", 30, u"abc\ndef"},
      {"existing line feed resets the line", u"ab\ncd ef", 50, u"ab\ncd ef"},
      {"breaks at the last break point", u"a b c d", 35, u"a b\nc d"},
      {"wide character alone on its line", u"aWa", 15, u"a\nW\na"},
      {"wide character after a space", u"a W", 15, u"a\nW"},
      {"width 0", u"ab", 0, u"a\nb"},
      {"empty", u"", 50, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD written = 0;
    EXPECT_EQ(Wrap(font.get(), c.source, c.width, 256, u"\u00AB", u"!?\u00BB", &written), c.expected);
    EXPECT_EQ(written, std::u16string(c.expected).size());
  }
}

TEST_F(FontTest, WordWrapStopsAtTheTargetCapacity) {
  Font();
  // One line feed per character in the worst case: the target bounds the output.
  EXPECT_EQ(Wrap(font.get(), u"WWWWWWWW", 5, 6), u"W\nW\nW");
  EXPECT_EQ(Wrap(font.get(), u"abcdef", 100, 4), u"abc");
  EXPECT_EQ(Wrap(font.get(), u"abc", 100, 1), u"");
  // A capacity of 0 leaves no room even for the zero, so the target must stay untouched. The Wrap
  // helper expects a terminated result and cannot test this.
  char16_t one = u'#';
  EXPECT_EQ(font->WordWrap(10, 20, u"abc", &one, 0, 100, u' ', nullptr, nullptr), 0u);
  EXPECT_EQ(one, u'#');
}

TEST_F(FontTest, WordWrapGivesWideCodesNoWidth) {
  Font();
  // Only 'a' and 'b' have a width, together exactly the 20 allowed, so no break is needed. The
  // null pointers stand for empty no-break lists.
  const char16_t source[] = {'a', 0x3042, 0x3044, 'b', 0};
  const char16_t expected[] = {'a', 0x3042, 0x3044, 'b', 0};
  EXPECT_EQ(Wrap(font.get(), source, 20, 16, nullptr, nullptr), std::u16string(expected));
}

// --- the grid-texture font ---

std::string GridPng(uint32_t width, uint32_t height) {
  PngFixture png;
  png.width = width;
  png.height = height;
  png.colorType = 0;  // grey
  // One grey byte for each pixel. The content does not matter to these tests, only the picture's
  // size does.
  png.rows.assign((size_t)width * height, 0x80);
  return WritePngBytes(png);
}

TEST_F(FontTest, GridFontPlacesKeyedCharactersOnTheirCells) {
  // The picture must really be decoded here, because the information record is worked out from its
  // size.
  renderer->fakeTextureLoads = false;
  Font();
  const FontCharRect untouched = {0.9f, 0.9f, 0.95f, 0.95f};
  font->SetCharRect('%', &untouched);
  font->SetCharRect(0x89, &untouched);
  // An empty information record lets the loader fill it from the picture. One that is already set
  // is kept, as the next test shows.
  font->m_pFontInfos[0] = {};
  // A value reads column.row, counted from 1, on a grid that has 16 by 16 cells when no counts are
  // given. "2.3" therefore becomes left 1/16 and top 2/16.
  const std::string text = ParamsText({"[FONT]", "MAJ_A = 2.3", "MIN_z = 16.16", "SPACE = 1.2", "! = 4.1",
                                       "POURCENT = 5.5", "{ = 3", "0 = x.y"});
  CParamsFromAddress params(reinterpret_cast<const BYTE*>(text.data()), (DWORD)text.size());
  const std::string png = GridPng(128, 256);
  ASSERT_EQ(font->MakeTextureFromAddress(&params, u"grid.png", reinterpret_cast<const BYTE*>(png.data()),
                                         (DWORD)png.size()),
            0);
  struct Case {
    WORD code;
    FontCharRect r;
  } cases[] = {
      {'A', {1 / 16.0f, 2 / 16.0f, 2 / 16.0f, 3 / 16.0f}},
      {'z', {15 / 16.0f, 15 / 16.0f, 1, 1}},
      {' ', {0, 1 / 16.0f, 1 / 16.0f, 2 / 16.0f}},
      {'!', {3 / 16.0f, 0, 4 / 16.0f, 1 / 16.0f}},
      {0x89, {4 / 16.0f, 4 / 16.0f, 5 / 16.0f, 5 / 16.0f}},
      {'B', {0, 0, 1 / 16.0f, 1 / 16.0f}},  // absent key: the default "1.1"
      {'%', untouched},                     // no key at all
      {'{', font->m_pCharRects['{']},       // no full stop: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const FontCharRect& r = font->m_pCharRects[c.code];
    EXPECT_FLOAT_EQ(r.fLeft, c.r.fLeft);
    EXPECT_FLOAT_EQ(r.fTop, c.r.fTop);
    EXPECT_FLOAT_EQ(r.fRight, c.r.fRight);
    EXPECT_FLOAT_EQ(r.fBottom, c.r.fBottom);
  }
  // The table above was built after the load, so its '{' entry compares the rectangle with itself.
  // This line does the real check: the width is still the 0.125 from Fill, where a grid cell would
  // be 0.0625.
  EXPECT_FLOAT_EQ(font->m_pCharRects['{'].fRight - font->m_pCharRects['{'].fLeft, 0.125f);
  ASSERT_NE(font->GetPageTexture(0), nullptr);
  // The information record comes from the picture: 16 rows of 16 pixels in a 128 x 256 picture,
  // so a cell measures half its height.
  EXPECT_EQ(font->m_pFontInfos[0].byCharSize, 16);
  EXPECT_FLOAT_EQ(font->m_pFontInfos[0].fTextureWidth, 128);
  // A cell is 128 / 16 = 8 pixels wide and the character size is 16, so each letter advances 8 /
  // 16 * 10 = 5.
  EXPECT_FLOAT_EQ(Measure(u"AB", 10, 10).x, 10);
}

TEST_F(FontTest, GridCellsDivideTheTextureByTheColumnAndRowCounts) {
  struct Case {
    const char* columns;
    const char* rows;
    float cw, ch;
  } cases[] = {{"NB_COL = 8", "NB_ROW = 4", 1 / 8.0f, 1 / 4.0f},
               {"NB_COL = 16", "NB_ROW = 16", 1 / 16.0f, 1 / 16.0f},
               {"NB_COL = 256", "NB_ROW = 1", 1 / 256.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    Font();
    // "2.1" is the second column of the first row, so the left edge equals one cell width, the
    // right edge two, and the bottom one cell height.
    const std::string text = ParamsText({"[FONT]", c.columns, c.rows, "MAJ_A = 2.1"});
    CParamsFromAddress params(reinterpret_cast<const BYTE*>(text.data()), (DWORD)text.size());
    // The recording renderer fakes this load, so the file need not exist. The log entry at the end
    // shows that the path was passed on unchanged.
    ASSERT_EQ(font->LoadTextureFromFile(&params, u"/nowhere/grid.png"), 0);
    const FontCharRect& r = font->m_pCharRects['A'];
    EXPECT_FLOAT_EQ(r.fLeft, c.cw);
    EXPECT_FLOAT_EQ(r.fRight, 2 * c.cw);
    EXPECT_FLOAT_EQ(r.fBottom, c.ch);
    EXPECT_EQ(font->m_pFontInfos[0].byCharSize, 10);  // a glyph table already read is kept
  }
  EXPECT_EQ(renderer->textureLoads.back(), "file /nowhere/grid.png");
}

TEST_F(FontTest, GridLoadersRefuseBadCountsAndFailedTextures) {
  Font();
  const FontCharRect before = font->m_pCharRects['A'];
  const std::string defaults = ParamsText({"[FONT]", "MAJ_A = 3.3"});
  CParamsFromAddress good(reinterpret_cast<const BYTE*>(defaults.data()), (DWORD)defaults.size());
  struct Case {
    const char* name;
    // Columns of 0 and 257 and a negative row count are refused, while 256 columns are accepted in
    // the test above. Each text also moves 'A', so a loader that applied the keys before checking
    // the counts would be noticed.
    std::string text;
  } bad[] = {{"no columns", ParamsText({"[FONT]", "NB_COL = 0", "MAJ_A = 3.3"})},
             {"too many columns", ParamsText({"[FONT]", "NB_COL = 257", "MAJ_A = 3.3"})},
             {"negative rows", ParamsText({"[FONT]", "NB_ROW = -1", "MAJ_A = 3.3"})}};
  for (const Case& c : bad) {
    SCOPED_TRACE(c.name);
    CParamsFromAddress params(reinterpret_cast<const BYTE*>(c.text.data()), (DWORD)c.text.size());
    EXPECT_EQ(font->LoadTextureFromFile(&params, u"grid.png"), kFail);
  }
  // Set only after the bad counts, so that those refusals come from the counts. From here on the
  // parameters are good and the texture load is what fails.
  renderer->fakeLoadResult = kFail;
  PackerRecord record = {};
  std::u16string entry = u"fonts/grid.png";
  // Copies the name without its terminator; the zeroed record supplies it.
  std::copy(entry.begin(), entry.end(), record.szEntryName);
  EXPECT_EQ(font->LoadTextureFromFile(&good, u"grid.png"), kFail);
  EXPECT_EQ(font->LoadTextureFromPacker(&good, &record), kFail);
  EXPECT_EQ(font->MakeTextureFromAddress(&good, u"grid", reinterpret_cast<const BYTE*>("x"), 1), kFail);
  EXPECT_EQ(font->LoadTextureFromPacker(&good, nullptr), kFail);
  EXPECT_EQ(font->LoadTextureFromFile(nullptr, u"grid.png"), kFail);
  EXPECT_EQ(font->m_pCharRects['A'].fLeft, before.fLeft);
  // Cell 3.3 starts at 2/16 = 0.125, the same left edge that Fill gave 'A'. It is the right edge,
  // 0.1875 for the cell against 0.25 from Fill, that shows whether the glyph was moved.
  EXPECT_EQ(font->m_pCharRects['A'].fRight, before.fRight);

  // A font without Create has no glyph table to fill, so the loader must refuse even with good
  // parameters.
  CKestrinFont unmade(si);
  EXPECT_EQ(unmade.LoadTextureFromFile(&good, u"grid.png"), kFail);
}

}  // namespace
