// The character-set font through the recording back end: reading ".charset" files (versions,
// lying counts, truncation, reloads that fail), pages drawn into their own groups with their
// own textures and records, glyph-code mapping, page textures, measuring, wrapping, cloning.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "CharsetFixtures.h"
#include "MemoryStream.h"
#include "PackerWriter.h"
#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "WideText.h"
#include "World.h"
#include "font/KestrinFontCharset.h"
#include "image/3DTextureRaw.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

// Tests a bitmap font whose glyphs are spread over pages: the high byte of a character code picks
// the page and the low byte the slot in it. The tests build a font file in memory, load it into
// one font object and then print, measure or wrap text. Printed text ends up as six-vertex quads
// in the vertex group of the glyph's page, which the tests read back from an object that records
// its draws. A load has to come before page textures, since a new load drops them, and a refused
// load has to leave the previous tables in place. The fixture holds one reference to a texture it
// makes, apart from those the font takes, so live counts can show whether the font gave its own
// back.
const HRESULT kFail = (HRESULT)0x80000001;
const DWORD kCapacity = 16;

// Page 0 also has a space at slot 32 (10 units wide at scale 10), page 1 a glyph at slot 44:
// the code 300.
CharsetDesc TestCharset() {
  CharsetDesc desc = TwoPageCharset();
  desc.pages[0].rects[32] = {0.5f, 0.0f, 0.6f, 0.5f};
  // The list must reach 45 entries before slot 44 can be written. The slots added in between get
  // all-zero rectangles, which the font treats as empty.
  desc.pages[1].rects.resize(45, CharsetRect{0, 0, 0, 0});
  desc.pages[1].rects[44] = {0.5f, 0.25f, 0.55f, 0.75f};  // 10 units at scale 10
  return desc;
}

// The texture count is lowered with the page list, because the file stores the two numbers
// separately.
CharsetDesc OnePageCharset() {
  CharsetDesc desc = TestCharset();
  desc.pages.resize(1);
  desc.dwTextureCount = 1;
  return desc;
}

struct Quad {
  float x0, y0, x1, y1;  // vertex 0 and vertex 5
  float u0, v0, u1, v1;
};

// Gives a test a created but unloaded font with room for 16 characters per batch.
class CharsetFontTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    font = new CKestrinFontCharset(si);
    ASSERT_EQ(font->Create(FONT_SCREEN, kCapacity), 0);
  }
  // The font goes first, while the renderer that counts its object and textures still exists. Some
  // tests have already released the font by now, so Release must bear being called twice. Textures
  // left in the list are released exactly once here.
  void TearDown() override {
    font->Release();
    delete font;
    for (C3DTexture* t : textures) renderer->ReleaseTexture(t);
    RendererFixture::TearDown();
  }

  HRESULT Load(const CharsetDesc& desc) { return LoadBytes(CharsetBytes(desc)); }
  // The bytes are kept in a member so that the address given to the font stays valid after this
  // call, until the next load replaces them.
  HRESULT LoadBytes(const std::string& bytes) {
    blob = bytes;
    return font->MakeFontCharsetFromAddress(reinterpret_cast<const BYTE*>(blob.data()), (DWORD)blob.size());
  }
  // Release clears the font's object pointer and Create makes a new object, so the pointer is
  // fetched on each call. The cast holds because the fixture's renderer creates recording objects.
  RecordingObject* Object() { return static_cast<RecordingObject*>(font->m_pQuadObject); }
  // The reference from CreateTexture belongs to the test and is given back in TearDown, unless a
  // test releases it earlier and clears the list. The check is an EXPECT because ASSERT cannot be
  // used in a function that returns a value.
  C3DTexture* Texture(const char16_t* name) {
    C3DTexture* t = renderer->CreateTexture(1, 0x52);
    EXPECT_EQ(t->LoadTextureFromFile(name), 0);
    textures.push_back(t);
    return t;
  }
  // Needs a loaded font with at least two pages and a texture count of at least two, otherwise
  // SetPageTextures refuses the call.
  void GivePageTextures() {
    C3DTexture* pages[2] = {Texture(u"page0.png"), Texture(u"page1.png")};
    ASSERT_EQ(font->SetPageTextures(pages, 2), 0);
  }
  // The quads of group g, as the last BuildLine left them.
  std::vector<Quad> Quads(C3DObject* object, int group) {
    int base, count, start, indices, primitives, type, cull, id;
    object->GetGroup(group, &base, &count, &start, &indices, &primitives, &type, &cull, &id);
    std::vector<Quad> quads;
    // A quad takes six vertices, and its first and sixth are opposite corners. GetVertex counts
    // from the start of the whole buffer, so the group's base is included: the second quad of
    // group 1 starts at 96 + 6 = 102.
    for (int v = base; v < base + count; v += 6) {
      Vec3 a, b;
      Vec2 ta, tb;
      object->GetVertex(v, &a, nullptr, &ta, nullptr, nullptr);
      object->GetVertex(v + 5, &b, nullptr, &tb, nullptr, nullptr);
      quads.push_back({a.x, a.y, b.x, b.y, ta.x, ta.y, tb.x, tb.y});
    }
    return quads;
  }
  // There is one index per vertex and each group has index space as large as its vertex space, so
  // the index start equals the base vertex. Two glyphs in group 1 give base 96, 12 vertices, 12
  // indices and 4 triangles.
  void ExpectGroup(int group, int base, int count) {
    int b, n, start, indices, primitives, type, cull, id;
    Object()->GetGroup(group, &b, &n, &start, &indices, &primitives, &type, &cull, &id);
    EXPECT_EQ(b, base) << "group " << group;
    EXPECT_EQ(n, count) << "group " << group;
    EXPECT_EQ(start, base) << "group " << group;
    EXPECT_EQ(indices, count) << "group " << group;
    EXPECT_EQ(primitives, count / 3) << "group " << group;
  }

  CKestrinFontCharset* font = nullptr;
  std::vector<C3DTexture*> textures;
  std::string blob;
};

TEST_F(CharsetFontTest, ReadsPagesRectanglesAndRecordsAndShapesOneGroupPerPage) {
  ASSERT_EQ(Load(TestCharset()), 0);
  ASSERT_EQ(font->GetPageCount(), 2u);
  EXPECT_EQ(font->GetTextureCount(), 2u);
  EXPECT_EQ(font->GetPageLanguageMask(0), 0x1u);
  EXPECT_EQ(font->GetPageLanguageMask(1), 0x2u);
  // A page number past the end gives an empty mask instead of reading outside the table.
  EXPECT_EQ(font->GetPageLanguageMask(2), 0u);
  EXPECT_EQ(font->m_pPages[1].dwSecondWord, 0x22u);
  ASSERT_EQ(font->m_pPages[1].nCharCount, 3u);
  EXPECT_EQ(font->m_pPages[1].pCharacters[2], 0x0412);
  // The rectangles of all pages lie in one flat table with 256 entries per page, used or not, so
  // page 1, slot 44 is entry 300, the same number as the character code.
  EXPECT_FLOAT_EQ(font->m_pCharRects[256 + 44].fLeft, 0.5f);
  EXPECT_FLOAT_EQ(font->m_pCharRects[256 + 44].fBottom, 0.75f);
  EXPECT_EQ(font->m_pFontInfos[1].byCharSize, 20);
  EXPECT_FLOAT_EQ(font->m_pFontInfos[1].fTextureWidth, 400.0f);
  EXPECT_FLOAT_EQ(font->m_pFontInfos[1].fTextureHeight, 100.0f);

  RecordingObject* object = Object();
  EXPECT_EQ(object->m_nGroupCount, 2u);
  // Each page gets room for a full batch, because all 16 characters may fall on one page: 2 x 6 x
  // 16 = 192 vertices.
  EXPECT_EQ(object->m_nVertexCount, 2 * 6 * kCapacity);
  // Each group has its own base vertex, so every page's indices run from 0.
  object->Lock();
  for (DWORD p = 0; p < 2; ++p) {
    // Page 1's indices fill entries 96 to 191 but hold the values 0 to 95.
    EXPECT_EQ(object->GetIndex((int)(p * 6 * kCapacity)), 0u);
    EXPECT_EQ(object->GetIndex((int)(p * 6 * kCapacity + 6 * kCapacity - 1)), 6 * kCapacity - 1);
  }
  object->Unlock(false);
}

TEST_F(CharsetFontTest, CreateMakesTheObjectButNoTables) {
  EXPECT_NE(font->m_pQuadObject, nullptr);
  EXPECT_EQ(font->m_pCharRects, nullptr);
  EXPECT_EQ(font->m_pFontInfos, nullptr);
  EXPECT_EQ(Object()->m_nGroupCount, 0u);
  // Nothing to draw with yet, and Print still ends.
  Vec3 out, at = {0, 0, 0};
  // With no pages loaded no glyph can be placed, yet the pen still ends one line height further
  // down.
  font->Print(&out, u"AB", &at, 0, 0xFFFFFFFF, 10, 10, nullptr, nullptr, 0);
  EXPECT_FLOAT_EQ(out.y, 10.0f);

  CKestrinFontCharset other(si);
  // Type 0 is refused, and the same error code is also left in the shared infos.
  EXPECT_EQ(other.Create(0, kCapacity), (HRESULT)0x8100000a);
  EXPECT_EQ(si->m_iLastError, (int)0x8100000a);
}

// Files the reader must refuse. Each is made from the good fixture by the edit given.
struct BadFile {
  const char* name;
  std::string (*make)();
};

std::string WithVersion(WORD version) {
  CharsetDesc desc = TestCharset();
  desc.wVersion = version;
  return CharsetBytes(desc);
}

// Overwrites four bytes low byte first, the order the file uses. The offset counts from the start
// of the file: the page count is at 2, right after the two-byte version.
std::string PatchU32(size_t offset, DWORD value) {
  std::string bytes = CharsetBytes(TestCharset());
  for (int i = 0; i < 4; ++i) bytes[offset + i] = (char)((value >> (8 * i)) & 0xFF);
  return bytes;
}

// Offset of page 0's character count: version, page count, texture count, mask, second word.
const size_t kPage0Count = 2 + 4 + 4 + 4 + 4;

// The entries separate limits from lies. A count of 200 pages or 256 characters is within the
// limits, but the file holds too little data for it. The wrapping count is chosen for the size of
// a page's rectangles, 256 x 16 = 4096 bytes: 0x00100001 x 4096 is 0x100001000, which a 32-bit
// product would cut to 4096, the size of a single page.
const BadFile kBadFiles[] = {
    {"version 5", [] { return WithVersion(5); }},
    {"version 7", [] { return WithVersion(7); }},
    {"no pages", [] { return PatchU32(2, 0); }},
    {"257 pages", [] { return PatchU32(2, 257); }},
    {"page count wraps a 32-bit size", [] { return PatchU32(2, 0x00100001); }},
    {"page count beyond the file", [] { return PatchU32(2, 200); }},
    {"257 characters on a page", [] { return PatchU32(kPage0Count, 257); }},
    {"huge character count", [] { return PatchU32(kPage0Count, 0xFFFFFFFF); }},
    {"character count beyond the file", [] { return PatchU32(kPage0Count, 256); }},
    {"character size 0",
     [] {
       // Glyph widths are divided by the character size, so a zero has to be stopped while
       // reading.
       CharsetDesc desc = TestCharset();
       desc.pages[1].byCharSize = 0;
       return CharsetBytes(desc);
     }},
    {"cut in the header", [] { return CharsetBytes(TestCharset()).substr(0, 7); }},
    {"cut in a page record", [] { return CharsetBytes(TestCharset()).substr(0, kPage0Count + 6); }},
    {"cut in the rectangles", [] { return CharsetBytes(TestCharset()).substr(0, 200 + 4096); }},
    {"cut in the last record",
     [] {
       // One missing byte at the very end must be enough to refuse the file, even though
       // everything before it reads well.
       const std::string bytes = CharsetBytes(TestCharset());
       return bytes.substr(0, bytes.size() - 1);
     }},
};

// The good font has one page while the bad files are made from a two-page one, so tables taken
// over from a half-read file would show up in the counts.
TEST_F(CharsetFontTest, RefusedFilesLeaveTheLoadedFontAsItWas) {
  ASSERT_EQ(Load(OnePageCharset()), 0);
  C3DTexture* page0 = Texture(u"only.png");
  ASSERT_EQ(font->SetPageTextures(&page0, 1), 0);
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    EXPECT_EQ(LoadBytes(bad.make()), kFail);
    EXPECT_EQ(font->GetPageCount(), 1u);
    EXPECT_EQ(Object()->m_nGroupCount, 1u);
    EXPECT_EQ(font->m_pFontInfos[0].byCharSize, 10);
    EXPECT_EQ(font->GetPageTexture(0), page0);
    Vec3 size;
    // Measuring goes through the rectangles and the page record together, so it would notice if
    // just one of them had been replaced.
    font->MeasureText(&size, u"AB", 10, 10);
    EXPECT_FLOAT_EQ(size.x, 20.0f);
  }
}

TEST_F(CharsetFontTest, RefusedFilesOnAFreshFontLeaveNothingToDrawInto) {
  for (const BadFile& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    EXPECT_EQ(LoadBytes(bad.make()), kFail);
    EXPECT_EQ(font->GetPageCount(), 0u);
    Vec3 out, at = {0, 0, 0};
    font->Print(&out, u"AB", &at, 0, 0xFFFFFFFF, 10, 10, nullptr, nullptr, 0);
    // Print starts half a unit to the right of the given position. Ending there means that no
    // glyph moved the pen.
    EXPECT_FLOAT_EQ(out.x, 0.5f);
  }
}

TEST_F(CharsetFontTest, ATextUsingBothPagesDrawsEachPageFromItsOwnGroupAndTexture) {
  ASSERT_EQ(Load(TestCharset()), 0);
  GivePageTextures();
  // The text alternates between the pages: codes 0x0100 and 0x0101 are slots 0 and 1 of page 1.
  const WCHAR text[] = {u'A', 0x0100, u'B', 0x0101, 0};
  Vec3 out, at = {0, 100, 0};
  font->Print(&out, text, &at, 0, 0x80FFFFFF, 10, 10, nullptr, nullptr, 0);
  // The half unit is added to x alone: x ends at 60.5, while y ends at exactly 100 + 10.
  EXPECT_FLOAT_EQ(out.x, 0.5f + 10 + 20 + 10 + 20);
  EXPECT_FLOAT_EQ(out.y, 110.0f);

  const int perPage = 6 * kCapacity;
  ExpectGroup(0, 0, 12);
  ExpectGroup(1, perPage, 12);
  // The font's own vertex counts per page must agree with the group ranges, two glyphs of six
  // vertices on each page.
  EXPECT_EQ(font->m_pPageVertexCounts[0], 12u);
  EXPECT_EQ(font->m_pPageVertexCounts[1], 12u);
  const std::vector<Quad> latin = Quads(Object(), 0);
  const std::vector<Quad> cyrillic = Quads(Object(), 1);
  ASSERT_EQ(latin.size(), 2u);
  ASSERT_EQ(cyrillic.size(), 2u);
  // Page 0 glyphs: 10 units from their record; page 1 glyphs: 20 units from theirs.
  EXPECT_FLOAT_EQ(latin[0].x0, 0.5f);
  EXPECT_FLOAT_EQ(latin[0].x1, 10.5f);
  // The pen is shared by the pages although the quads go to different groups. The first page 1
  // glyph starts where A ended, and B starts at 30.5, after that glyph's 20 units.
  EXPECT_FLOAT_EQ(cyrillic[0].x0, 10.5f);
  EXPECT_FLOAT_EQ(cyrillic[0].x1, 30.5f);
  EXPECT_FLOAT_EQ(latin[1].x0, 30.5f);
  EXPECT_FLOAT_EQ(cyrillic[1].x0, 40.5f);
  EXPECT_FLOAT_EQ(cyrillic[1].x1, 60.5f);
  EXPECT_FLOAT_EQ(cyrillic[0].y0, 100.0f);
  EXPECT_FLOAT_EQ(cyrillic[0].y1, 110.0f);
  EXPECT_FLOAT_EQ(latin[1].u0, 0.1f);
  EXPECT_FLOAT_EQ(cyrillic[1].u0, 0.1f);
  EXPECT_FLOAT_EQ(cyrillic[1].v0, 0.25f);
  EXPECT_FLOAT_EQ(cyrillic[1].v1, 0.75f);

  const std::vector<RecordingObject::GroupDraw>& draws = Object()->groupDraws;
  // One draw per page, not one per glyph or per change of page within the text.
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].texture, "page0.png");
  EXPECT_EQ(draws[1].texture, "page1.png");
}

// Code 300 is 256 + 44, so it needs page 1. The same text is printed with and without that page.
TEST_F(CharsetFontTest, Code300UsesPageOneOrIsPassedOverWithoutAPageOne) {
  const WCHAR text[] = {u'A', 300, u'B', 0};
  Vec3 out, at = {0, 0, 0};

  ASSERT_EQ(Load(TestCharset()), 0);
  font->Print(&out, text, &at, 0, 0xFFFFFFFF, 10, 10, nullptr, nullptr, 0);
  std::vector<Quad> page1 = Quads(Object(), 1);
  ASSERT_EQ(page1.size(), 1u);
  // Slot 44's rectangle is 0.05 wide: 0.05 x 400 / 20 x 10 = 10 units.
  EXPECT_FLOAT_EQ(page1[0].x0, 10.5f);
  EXPECT_FLOAT_EQ(page1[0].x1, 20.5f);
  EXPECT_FLOAT_EQ(page1[0].u0, 0.5f);
  EXPECT_FLOAT_EQ(out.x, 30.5f);

  // Loading again into the same font also has to bring the object down to one group.
  ASSERT_EQ(Load(OnePageCharset()), 0);
  font->Print(&out, text, &at, 0, 0xFFFFFFFF, 10, 10, nullptr, nullptr, 0);
  EXPECT_EQ(Object()->m_nGroupCount, 1u);
  const std::vector<Quad> page0 = Quads(Object(), 0);
  ASSERT_EQ(page0.size(), 2u);
  EXPECT_FLOAT_EQ(page0[1].x0, 10.5f);  // the pen did not move for 300
  EXPECT_FLOAT_EQ(out.x, 20.5f);
  Vec3 size;
  // Measuring must skip the same codes as printing, or text laid out by its measured width would
  // not match what is drawn.
  font->MeasureText(&size, text, 10, 10);
  EXPECT_FLOAT_EQ(size.x, 20.0f);
}

TEST_F(CharsetFontTest, AMissingPageDoesNotBreakTheLine) {
  ASSERT_EQ(Load(OnePageCharset()), 0);
  // 0x050A is slot 10 of page 5: not a line feed.
  const WCHAR text[] = {u'A', 0x050A, u'B', 10, u'C', 0};
  Vec3 out, at = {0, 0, 0};
  font->Print(&out, text, &at, 0, 0xFFFFFFFF, 10, 10, nullptr, nullptr, 0);
  const std::vector<Quad> quads = Quads(Object(), 0);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_FLOAT_EQ(quads[1].y0, 0.0f);
  EXPECT_FLOAT_EQ(quads[2].y0, 10.0f);
  EXPECT_FLOAT_EQ(quads[2].x0, 0.5f);
  Vec3 size;
  font->MeasureText(&size, text, 10, 10);
  // The width is that of the widest line, AB, and the height counts both lines.
  EXPECT_FLOAT_EQ(size.x, 20.0f);
  EXPECT_FLOAT_EQ(size.y, 20.0f);
}

TEST_F(CharsetFontTest, LongTextsGoInBatchesPerPage) {
  ASSERT_EQ(Load(TestCharset()), 0);
  std::u16string text;
  // Twenty characters, A at even places and a page 1 glyph at odd ones.
  for (DWORD i = 0; i < kCapacity + 4; ++i) text.push_back(i % 2 ? (char16_t)0x0100 : u'A');
  Vec3 out, at = {0, 0, 0};
  font->Print(&out, text.c_str(), &at, 0, 0xFFFFFFFF, 10, 10, nullptr, nullptr, 0);
  // The last batch: 4 characters, two per page, on the same line as the first.
  ExpectGroup(0, 0, 12);
  // The capacity counts characters over all pages together. Counted per page, the ten glyphs of
  // each page would fit in one batch and leave 60 vertices per group. A new batch writes again
  // from the start of each group.
  ExpectGroup(1, 6 * kCapacity, 12);
  // Ten pairs of 10 + 20 units give 300, so the pen carries over from the first batch to the
  // second.
  EXPECT_FLOAT_EQ(out.x, 0.5f + (kCapacity + 4) / 2 * 30.0f);
  EXPECT_FLOAT_EQ(out.y, 10.0f);
  // The cursor that marks where the next batch resumes must be cleared once the text is finished.
  EXPECT_EQ(font->m_szCursor, nullptr);
}

// AB covers x from about 0 to 20 and y from 0 to 10, so the point (5, 5) hits it and (25, 5)
// misses. A hit turns the colour part white and keeps the alpha: 0x40102030 becomes 0x40FFFFFF.
TEST_F(CharsetFontTest, HoverRaisesTheColourWhenAHitPointIsGivenEvenWithoutTheFlag) {
  ASSERT_EQ(Load(TestCharset()), 0);
  Vec3 out, pen = {0, 0, 0};
  const float inside[2] = {5, 5};
  font->BuildLine(&out, u"AB", 0, &pen, 0, 0x40102030, 10, 10, inside, nullptr, 0);
  DWORD colour = 0;
  Object()->GetVertex(0, nullptr, &colour, nullptr, nullptr, nullptr);
  EXPECT_EQ(colour, 0x40FFFFFFu);
  const float outside[2] = {25, 5};
  // The pen is passed by address, so it is set back to let both calls start from the same place.
  pen = {0, 0, 0};
  font->BuildLine(&out, u"AB", 0, &pen, 0, 0x40102030, 10, 10, outside, nullptr, 0);
  Object()->GetVertex(0, nullptr, &colour, nullptr, nullptr, nullptr);
  EXPECT_EQ(colour, 0x40102030u);
}

TEST_F(CharsetFontTest, MapGlyphIndicesReplacesOnlyKnownSlots) {
  ASSERT_EQ(Load(TestCharset()), 0);
  // Page 1 has three characters: slot 2 is the last one known, and slot 3 is the first that must
  // stay as it is. Code 0x0300 asks for a page that is not loaded.
  WCHAR text[] = {0x0100, 0x0102, 0x0103, 0x01FF, 0x0041, 0x0043, 0x0044, 0x0300, 0};
  font->MapGlyphIndices(text);
  const WCHAR expected[] = {0x0410, 0x0412, 0x0103, 0x01FF, u'A', u'C', 0x0044, 0x0300, 0};
  // The size of the array includes the closing zero, so the end of the string is checked too.
  for (size_t i = 0; i < sizeof expected / sizeof expected[0]; ++i) EXPECT_EQ(text[i], expected[i]) << i;
  font->MapGlyphIndices(nullptr);
}

TEST_F(CharsetFontTest, PageTexturesAreBoundedByTheTextureCountAndThePageCount) {
  ASSERT_EQ(Load(TestCharset()), 0);
  C3DTexture* pages[3] = {Texture(u"a.png"), Texture(u"b.png"), Texture(u"c.png")};
  // A call with too many textures is refused as a whole; the first two are not set either.
  EXPECT_EQ(font->SetPageTextures(pages, 3), kFail);
  EXPECT_EQ(font->GetPageTexture(0), nullptr);
  EXPECT_EQ(font->SetPageTextures(pages, 2), 0);
  EXPECT_EQ(font->GetPageTexture(0), pages[0]);
  EXPECT_EQ(font->GetPageTexture(1), pages[1]);
  EXPECT_EQ(font->SetPageTextures(pages, 0), 0);

  // A file announcing more textures than pages still gives textures only to its pages.
  CharsetDesc desc = TestCharset();
  // Here three textures pass the announced count, so it is the page count of two that refuses
  // them.
  desc.dwTextureCount = 3;
  ASSERT_EQ(Load(desc), 0);
  EXPECT_EQ(font->SetPageTextures(pages, 3), kFail);
  EXPECT_EQ(font->GetPageTexture(0), nullptr);
  // Fewer textures than pages: the rest stay without.
  desc.dwTextureCount = 1;
  ASSERT_EQ(Load(desc), 0);
  EXPECT_EQ(font->SetPageTextures(pages, 2), kFail);
  EXPECT_EQ(font->SetPageTextures(pages, 1), 0);
  EXPECT_EQ(font->GetPageTexture(1), nullptr);
}

TEST_F(CharsetFontTest, ASecondReadDropsThePageTextures) {
  ASSERT_EQ(Load(TestCharset()), 0);
  GivePageTextures();
  // Counts the textures alive while both the test and the font hold references.
  const int live = renderer->liveTextures;
  ASSERT_EQ(Load(TestCharset()), 0);
  EXPECT_EQ(font->GetPageTexture(0), nullptr);
  EXPECT_EQ(font->GetPageTexture(1), nullptr);
  EXPECT_EQ(renderer->liveTextures, live);  // the test still holds its own references
  for (C3DTexture* t : textures) renderer->ReleaseTexture(t);
  // Emptying the list keeps TearDown from releasing the same textures a second time. The count of
  // zero below shows that the second load gave back the font's own references.
  textures.clear();
  EXPECT_EQ(renderer->liveTextures, 0);
}

TEST_F(CharsetFontTest, CloneCopiesTheTablesAndKeepsTextureReferences) {
  ASSERT_EQ(Load(TestCharset()), 0);
  GivePageTextures();
  for (C3DTexture* t : textures) renderer->ReleaseTexture(t);
  textures.clear();  // the font's groups hold the only references now

  CKestrinFontCharset copy(si);
  // The clone takes its own capacity, so its object is built anew for 8 characters per page, 2 x 6
  // x 8 = 96 vertices, not copied from the source's 16.
  ASSERT_EQ(copy.Clone(font, 8), 0);
  EXPECT_EQ(copy.m_nCapacity, 8u);
  EXPECT_EQ(copy.GetPageCount(), 2u);
  EXPECT_EQ(copy.GetTextureCount(), 2u);
  EXPECT_NE(copy.m_pPages, font->m_pPages);
  // The character lists must be copied as well as the page array. With shared lists the copy would
  // point into freed memory once the source is released.
  EXPECT_NE(copy.m_pPages[1].pCharacters, font->m_pPages[1].pCharacters);
  EXPECT_EQ(copy.m_pPages[1].pCharacters[1], 0x0411);
  EXPECT_EQ(copy.m_pQuadObject->m_nGroupCount, 2u);
  EXPECT_EQ(copy.m_pQuadObject->m_nVertexCount, 2u * 6 * 8);
  C3DTexture* page1 = font->GetPageTexture(1);
  EXPECT_EQ(copy.GetPageTexture(1), page1);

  // The copy's textures outlive the source.
  font->Release();
  // Both textures live on through the references the clone took.
  EXPECT_EQ(renderer->liveTextures, 2);
  const WCHAR text[] = {u'A', 0x0101, 0};
  Vec3 out, at = {0, 0, 0};
  copy.Print(&out, text, &at, 0, 0xFFFFFFFF, 10, 10, nullptr, nullptr, 0);
  EXPECT_FLOAT_EQ(out.x, 30.5f);
  // This refers to data inside the clone's object, so it may be used only until the clone is
  // released.
  const auto& draws = static_cast<RecordingObject*>(copy.m_pQuadObject)->groupDraws;
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].texture, "page1.png");
  copy.Release();
  EXPECT_EQ(renderer->liveTextures, 0);

  // Only a character-set font can be the source.
  CKestrinFont plain(si);
  ASSERT_EQ(plain.Create(FONT_SCREEN, 4), 0);
  // A plain font has no page tables to copy, so it is refused as a source.
  EXPECT_EQ(copy.Clone(&plain, 4), kFail);
  plain.Release();
}

TEST_F(CharsetFontTest, ReleaseFreesEverything) {
  ASSERT_EQ(Load(TestCharset()), 0);
  GivePageTextures();
  EXPECT_EQ(font->Release(), 0);
  EXPECT_EQ(font->GetPageCount(), 0u);
  EXPECT_EQ(font->m_pPages, nullptr);
  EXPECT_EQ(font->m_pPageVertexCounts, nullptr);
  EXPECT_EQ(font->m_pQuadObject, nullptr);
  EXPECT_EQ(renderer->liveObjects, 0);
  // And it can be made again.
  ASSERT_EQ(font->Create(FONT_SCREEN, kCapacity), 0);
  EXPECT_EQ(Load(TestCharset()), 0);
}

struct MeasureCase {
  std::u16string text;
  float sx;
  float width, height;
};

TEST_F(CharsetFontTest, MeasuresEachGlyphWithItsPageRecord) {
  ASSERT_EQ(Load(TestCharset()), 0);
  // An empty text is still one line high. In the text with a line feed the first line is 10 + 20 =
  // 30 wide and the second 20, so the width is 30 and the height 20. A negative scale gives a
  // negative width.
  const MeasureCase cases[] = {
      {u"", 10, 0, 10},
      {u"AB", 10, 20, 10},
      {std::u16string{0x0100, 0x0102}, 10, 40, 10},
      {std::u16string{u'A', 0x0100, 10, 0x0101}, 10, 30, 20},
      {std::u16string{u'A', 0x0105, 13, 0x0900}, 10, 10, 10},  // empty slot, CR, missing page
      {std::u16string{0x0100}, -10, -20, 10},
  };
  for (const MeasureCase& c : cases) {
    Vec3 size;
    font->MeasureText(&size, c.text.c_str(), c.sx, 10);
    EXPECT_FLOAT_EQ(size.x, c.width) << Utf8(c.text.c_str());
    EXPECT_FLOAT_EQ(size.y, c.height) << Utf8(c.text.c_str());
  }
}

struct WrapCase {
  const char* name;
  std::u16string source;
  WORD width;
  std::u16string expected;
};

TEST_F(CharsetFontTest, WordWrapUsesPageWidthsAndDropsCodesOfMissingPages) {
  ASSERT_EQ(Load(TestCharset()), 0);
  const WCHAR big = 0x0100;  // 20 units
  // The width limit is inclusive: 20 + 10 + 20 = 50 fits in 50. At 35 the second glyph would end
  // at 50, so the space turns into a line feed. A glyph wider than the line is placed anyway,
  // since waiting for room would never end.
  const WrapCase cases[] = {
      {"fits", {big, u' ', big}, 50, {big, u' ', big}},
      {"breaks at the space", {big, u' ', big}, 35, {big, 10, big}},
      {"missing page dropped", {big, 0x0500, big}, 100, {big, big}},
      {"wider than the line still placed", {big, big}, 15, {big, 10, big}},
  };
  for (const WrapCase& c : cases) {
    WCHAR target[32];
    const DWORD n = font->WordWrap(10, 10, c.source.c_str(), target, 32, c.width, u' ', nullptr, nullptr);
    EXPECT_EQ(std::u16string(target), c.expected) << c.name;
    // The returned length does not count the closing zero.
    EXPECT_EQ(n, c.expected.size()) << c.name;
  }
}

class CharsetLoadTest : public CharsetFontTest {};

TEST_F(CharsetLoadTest, LoadsFromAFileAndFromAPackerEntry) {
  TempDir dir;
  const std::string bytes = CharsetBytes(TestCharset());
  ASSERT_TRUE(WriteCharsetFile(dir.File("font.charset"), TestCharset()));
  EXPECT_EQ(font->LoadFontCharsetFromFile(WideFromUtf8(dir.File("font.charset")).c_str()), 0);
  EXPECT_EQ(font->GetPageCount(), 2u);
  // A file that cannot be opened leaves the font from the previous load in place.
  EXPECT_EQ(font->LoadFontCharsetFromFile(WideFromUtf8(dir.File("missing.charset")).c_str()), kFail);
  EXPECT_EQ(font->GetPageCount(), 2u);

  // A packer whose entry is followed by another: the reader must stop at its entry's end.
  ASSERT_TRUE(PackerWriter()
                  .Add("one.charset", CharsetBytes(OnePageCharset()))
                  .Add("cut.charset", bytes.substr(0, bytes.size() - 12))
                  .Add("tail", std::string(4096, 'x'))
                  .WriteTo(dir.File("data.pak")));
  PackerRecord record;
  memset(&record, 0, sizeof record);
  // The test opens and closes the pack file itself. One record serves both lookups, each of which
  // points it at another entry of the open file.
  record.pFile = fopen(dir.File("data.pak").c_str(), "rb");
  ASSERT_NE(record.pFile, nullptr);
  ASSERT_EQ(PackerLookup(u"one.charset", &record), 0);
  EXPECT_EQ(font->LoadFontCharsetFromPacker(&record), 0);
  EXPECT_EQ(font->GetPageCount(), 1u);
  ASSERT_EQ(PackerLookup(u"cut.charset", &record), 0);
  // The entry lacks its last 12 bytes, but the pack file goes on with the tail entry. A reader
  // bounded only by the end of the file would take those bytes as font data and succeed.
  EXPECT_EQ(font->LoadFontCharsetFromPacker(&record), kFail);
  EXPECT_EQ(font->GetPageCount(), 1u);
  fclose(record.pFile);
}

TEST_F(CharsetLoadTest, RefusesPathsThatDoNotFitAndEmptyBlocks) {
  // The path is longer than the platform's limit and has to be refused, not cut short.
  const std::u16string longPath(MAX_PATH + 10, u'a');
  EXPECT_EQ(font->LoadFontCharsetFromFile(longPath.c_str()), kFail);
  EXPECT_EQ(font->MakeFontCharsetFromAddress(nullptr, 0), kFail);
  EXPECT_EQ(font->LoadFontCharsetFromPacker(nullptr), kFail);
  EXPECT_EQ(font->GetPageCount(), 0u);
}

TEST_F(CharsetLoadTest, ReadCharsetOnAStreamOfItsOwn) {
  const std::string bytes = CharsetBytes(TestCharset());
  CMemoryStream stream(reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size(), STREAM_READ);
  // ReadCharset works on a stream that is already open; opening and closing it stay with the
  // caller.
  ASSERT_EQ(stream.Open(), 0);
  EXPECT_EQ(font->ReadCharset(&stream), 0);
  EXPECT_EQ(font->GetPageCount(), 2u);
  stream.Close();
}

}  // namespace

namespace {

// This test needs the system font at this path; without it the copy below fails and the test
// stops.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool CopyFile(const std::string& from, const std::string& to) {
  FILE* in = fopen(from.c_str(), "rb");
  if (!in) return false;
  FILE* out = fopen(to.c_str(), "wb");
  bool ok = out != nullptr;
  char buffer[65536];
  size_t n;
  while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, n, out) == n;
  fclose(in);
  // Buffered data may not reach the disk until the file is closed, so a failing close also counts
  // as a failed copy.
  if (out && fclose(out) != 0) ok = false;
  return ok;
}

// The largest coverage inside a glyph's cell of a page picture.
int CellInk(const C3DTextureRaw& raw, const FontCharRect& r) {
  int ink = 0;
  // Rectangles are stored as fractions of the page picture. Multiplying by its size gives pixels,
  // with the right and bottom ends excluded from the loops.
  const int x0 = (int)(r.fLeft * raw.m_wWidth), x1 = (int)(r.fRight * raw.m_wWidth);
  const int y0 = (int)(r.fTop * raw.m_wHeight), y1 = (int)(r.fBottom * raw.m_wHeight);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      // Rows are kept bottom row first.
      const int row = raw.m_wHeight - 1 - y;
      // A pixel has four bytes and the fourth is its alpha. In a picture 512 rows high, the top
      // row y = 0 is stored as row 511.
      const int alpha = raw.m_pPixels[((size_t)row * raw.m_wWidth + x) * 4 + 3];
      if (alpha > ink) ink = alpha;
    }
  return ink;
}

}  // namespace

TEST_F(CharsetLoadTest, ABakedTwoPageFontLoadsWithItsPagesAndDrawsFromBoth) {
  TempDir dir;
  ASSERT_TRUE(CopyFile(kDejaVu, dir.File("DejaVuSans.ttf")));
  // Page 0: placeholders at codes 0..32 (never drawn: text end, line controls), then
  // "AB g"; page 1: Cyrillic capitals, taller than nothing on page 0 but without descenders.
  std::vector<CharsetBakePage> pages(2);
  pages[0].dwLanguageMask = 0x1;
  // A character's place in the list becomes its slot. The 32 placeholders fill slots 0 to 31,
  // which puts the space at 32, A at 33, B at 34 and g at 35.
  for (WORD c = 0; c < 32; ++c) pages[0].characters.push_back(u'?');
  for (WORD c : {u' ', u'A', u'B', u'g'}) pages[0].characters.push_back(c);
  pages[1].dwLanguageMask = 0x6;
  for (WORD c = 0x0410; c < 0x0420; ++c) pages[1].characters.push_back(c);
  CharsetBakeResult baked;
  // The first bake runs before the target folder exists and must report the file it could not
  // write. Once a file has been put in that folder, the same bake returns an empty message.
  ASSERT_EQ(BakeCharset(dir.File("DejaVuSans.ttf"), 30, 3, pages, dir.File("fonts/EFFLB.desktop"), &baked),
            "cannot write " + dir.File("fonts/EFFLB.desktop.0.png"));
  dir.Write("fonts/keep", "");
  ASSERT_EQ(BakeCharset(dir.File("DejaVuSans.ttf"), 30, 3, pages, dir.File("fonts/EFFLB.desktop"), &baked), "");
  // The page pictures start at index 1, so page p is at 1 + p from here on.
  ASSERT_EQ(baked.files.size(), 3u);
  EXPECT_EQ(baked.files[1], dir.File("fonts/EFFLB.desktop.0.png"));

  ASSERT_EQ(font->LoadFontCharsetFromFile(WideFromUtf8(dir.File("fonts/EFFLB.desktop.charset")).c_str()), 0);
  ASSERT_EQ(font->GetPageCount(), 2u);
  EXPECT_EQ(font->GetPageLanguageMask(1), 0x6u);
  EXPECT_EQ(font->m_pPages[1].pCharacters[1], 0x0411);

  C3DTextureRaw page0(nullptr), page1(nullptr);
  C3DTextureRaw* picture[2] = {&page0, &page1};
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p);
    const FontInfo& info = font->m_pFontInfos[p];
    EXPECT_EQ(info.byCharSize, 30);
    EXPECT_FLOAT_EQ(info.fTextureWidth, 1024.0f);
    ASSERT_EQ(picture[p]->LoadFromFile(WideFromUtf8(baked.files[1 + p]).c_str()), 0);
    EXPECT_EQ(picture[p]->m_wWidth, 1024);
    EXPECT_FLOAT_EQ(info.fTextureHeight, (float)picture[p]->m_wHeight);
  }
  // Both pages share one cell height: glyphs of either page line up on one baseline.
  const FontCharRect& a = font->m_pCharRects[33];
  const FontCharRect& be = font->m_pCharRects[256 + 1];
  // The pictures may differ in height, so the fractions are turned into pixels before they are
  // compared.
  EXPECT_FLOAT_EQ((a.fBottom - a.fTop) * font->m_pFontInfos[0].fTextureHeight,
                  (be.fBottom - be.fTop) * font->m_pFontInfos[1].fTextureHeight);
  EXPECT_GT(CellInk(*picture[0], a), 200);
  EXPECT_GT(CellInk(*picture[1], be), 200);
  EXPECT_EQ(CellInk(*picture[0], font->m_pCharRects[32]), 0);  // the space has no ink
  // The 32 placeholders and four real characters fill slots 0 to 35, so 36 is the first one that
  // must stay empty.
  const FontCharRect& past = font->m_pCharRects[36];           // past page 0's characters
  EXPECT_TRUE(past.fLeft == 0 && past.fTop == 0 && past.fRight == 0 && past.fBottom == 0);

  // Drawn with its page pictures: each page's glyphs from its own group and texture.
  renderer->fakeTextureLoads = false;
  C3DTexture* textures[2];
  for (int p = 0; p < 2; ++p) {
    textures[p] = renderer->CreateTexture(1, 0x52);
    // The local array hides the member of the same name, hence the explicit access. The member
    // list is what TearDown releases.
    this->textures.push_back(textures[p]);
    ASSERT_EQ(textures[p]->LoadTextureFromFile(WideFromUtf8(baked.files[1 + p]).c_str()), 0);
  }
  ASSERT_EQ(font->SetPageTextures(textures, 2), 0);
  // The text uses slot numbers, not Unicode: A was baked into slot 33, so its code here is 33 and
  // not 65.
  const WCHAR text[] = {33, 0x0101, 34, 0};  // "A", U+0411, "B"
  Vec3 out, at = {100, 100, 0};
  font->Print(&out, text, &at, 0, 0xFFFFFFFF, 30, 30, nullptr, nullptr, 0);
  const std::vector<Quad> latin = Quads(Object(), 0);
  const std::vector<Quad> cyrillic = Quads(Object(), 1);
  ASSERT_EQ(latin.size(), 2u);
  ASSERT_EQ(cyrillic.size(), 1u);
  EXPECT_FLOAT_EQ(cyrillic[0].x0, latin[0].x1);
  EXPECT_FLOAT_EQ(latin[1].x0, cyrillic[0].x1);
  Vec3 size;
  font->MeasureText(&size, text, 30, 30);
  // Printing and measuring must agree on real glyph widths: the pen ends at 100, plus the half
  // unit, plus the measured width.
  EXPECT_FLOAT_EQ(out.x, 100.5f + size.x);
  ASSERT_EQ(Object()->groupDraws.size(), 2u);
  // The recorded name is searched for the file name alone, since the textures were loaded by their
  // full path in the temporary folder.
  EXPECT_NE(Object()->groupDraws[0].texture.find("EFFLB.desktop.0.png"), std::string::npos);
  EXPECT_NE(Object()->groupDraws[1].texture.find("EFFLB.desktop.1.png"), std::string::npos);
}
