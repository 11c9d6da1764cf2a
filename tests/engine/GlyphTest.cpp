// TrueType baking through FreeType with the DejaVu faces, the ".glyph" file and its readers:
// atlas heights, bake-then-load agreement with the run-time rasteriser, table sizes and
// versions, refused faces and sizes, clipping of ink, and paths that do not fit.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GlyphFixtures.h"
#include "Packer.h"
#include "PackerWriter.h"
#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "WideText.h"
#include "World.h"
#include "font/GlyphBaker.h"
#include "font/KestrinFont.h"
#include "image/3DTextureRaw.h"
#include "math/3DMath.h"

namespace {

// Bytes come back unchanged because the stream is binary. A file that cannot be opened gives an
// empty string, so Log() is simply empty when nothing was logged.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

// Exact comparison on purpose: rectangles that took the same route must match to the last bit. A
// NaN in either one makes them differ.
bool SameRect(const FontCharRect& a, const FontCharRect& b) {
  return a.fLeft == b.fLeft && a.fTop == b.fTop && a.fRight == b.fRight && a.fBottom == b.fBottom;
}

bool ZeroRect(const FontCharRect& r) { return r.fLeft == 0 && r.fTop == 0 && r.fRight == 0 && r.fBottom == 0; }

// --- TrueType patches: the faults need faces that no shipped font has ---

uint32_t BigU32(const std::string& b, size_t at) {
  // Each char goes through uint8_t first. Where char is signed, a byte such as 0x80 would
  // otherwise sign-extend and fill the higher bits with ones. Bytes 00 01 02 03 give 0x00010203.
  return ((uint32_t)(uint8_t)b[at] << 24) | ((uint32_t)(uint8_t)b[at + 1] << 16) |
         ((uint32_t)(uint8_t)b[at + 2] << 8) | (uint8_t)b[at + 3];
}
uint16_t BigU16(const std::string& b, size_t at) { return (uint16_t)(((uint8_t)b[at] << 8) | (uint8_t)b[at + 1]); }
// Overwrites two bytes in place, so the size of the face and the offsets in its table directory
// stay valid.
void PutBigU16(std::string& b, size_t at, uint16_t v) {
  b[at] = (char)(v >> 8);
  b[at + 1] = (char)(v & 0xFF);
}

// Offset of a table of the face, or 0.
size_t TableOffset(const std::string& font, const char* tag) {
  // The directory is a 12-byte header, with the table count at 4, then 16-byte records: tag,
  // checksum, offset, length. Record 2 starts at 12 + 32 = 44 and holds its offset at 52. The tag
  // must be exactly four characters, since four bytes are compared with the whole string.
  const uint16_t count = BigU16(font, 4);
  for (uint16_t i = 0; i < count; ++i) {
    const size_t record = 12 + 16u * i;
    if (font.compare(record, 4, tag) == 0) return BigU32(font, record + 8);
  }
  // No table can start at 0, where the header lies, so 0 is free to mean "not found". The patch
  // functions below do not test for it; they expect a face that has the table.
  return 0;
}

// The face box (head yMin at 38, yMax at 42).
std::string WithBox(std::string font, int16_t yMin, int16_t yMax) {
  // The face arrives by value, so one set of bytes can serve several patches. Negative values are
  // stored as two's complement: -500 becomes 0xFE0C. The checksums keep their old values.
  const size_t head = TableOffset(font, "head");
  PutBigU16(font, head + 38, (uint16_t)yMin);
  PutBigU16(font, head + 42, (uint16_t)yMax);
  return font;
}

// Every advance 0: the ink of each glyph runs over its 10-pixel cell.
std::string WithoutAdvances(std::string font) {
  // The count of full metrics stands at hhea + 34, and each hmtx entry is four bytes, advance then
  // left bearing. Only the advance is cleared, so the outlines and bearings stay as they were.
  // Glyphs beyond the count share the last advance, so they become 0 as well.
  const size_t hhea = TableOffset(font, "hhea");
  const size_t hmtx = TableOffset(font, "hmtx");
  const uint16_t metrics = BigU16(font, hhea + 34);
  for (uint16_t i = 0; i < metrics; ++i) PutBigU16(font, hmtx + 4u * i, 0);
  return font;
}

// A small BDF bitmap font: FreeType opens it, but it is not scalable.
const char kBitmapFont[] =
    "STARTFONT 2.1\nFONT -test-fixed-medium-r-normal--8-80-75-75-c-80-iso8859-1\nSIZE 8 75 75\n"
    "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
    "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n18\n24\n42\n42\n7E\n42\n42\n00\n"
    "ENDCHAR\nENDFONT\n";

// Gives each test a temporary folder, a log file that can be read back, and fonts that the fixture
// owns. A typical test marks a font, runs an operation that should fail, then checks the result
// code, the marks and the logged reason.
class GlyphTest : public RendererFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first, because the lines after it use renderer and si.
    RendererFixture::SetUp();
    // Texture loads are real by default. Tests whose "picture" is only a few placeholder bytes
    // switch the fake on themselves.
    renderer->fakeTextureLoads = false;
    renderer->Load(nullptr);
    logPath = dir.File("log.txt");
    StrCopyW(si->m_szLogPath, MAX_PATH, WideFromUtf8(logPath).c_str());
  }
  void TearDown() override {
    // The fonts were built on si and may still hold textures, so they are destroyed before the
    // base fixture takes its part down.
    fonts.clear();
    RendererFixture::TearDown();
  }

  // The returned pointer is valid until TearDown. Later calls may grow the vector, but that moves
  // only the unique_ptrs, not the fonts. EXPECT is used since ASSERT cannot appear in a function
  // that returns a value.
  CKestrinFont* NewFont() {
    fonts.emplace_back(new CKestrinFont(si));
    EXPECT_EQ(fonts.back()->Create(FONT_SCREEN, 64), K_OK);
    return fonts.back().get();
  }
  // Page 0 only. A null page stays null through the cast, so tests can compare the result with
  // nullptr.
  RecordingTexture* Texture(CKestrinFont* font) { return static_cast<RecordingTexture*>(font->GetPageTexture(0)); }
  std::string Log() { return ReadFile(logPath); }

  // Marks the font so a test sees whether a failed operation changed it.
  static void Mark(CKestrinFont* font) {
    // Real rectangles are fractions of the texture, at most 1, and the sample tables use character
    // size 20. These values therefore cannot be mistaken for loaded ones.
    for (int c = 0; c < FONT_CHAR_COUNT; ++c) font->m_pCharRects[c] = {1, 2, 3, 4};
    *font->m_pFontInfos = {7, 70.0f, 700.0f};
  }
  static bool Marked(CKestrinFont* font) {
    // One changed rectangle is enough to fail, which catches a reader that stopped half way. The
    // texture is not covered, so tests check it separately.
    for (int c = 0; c < FONT_CHAR_COUNT; ++c)
      if (!SameRect(font->m_pCharRects[c], {1, 2, 3, 4})) return false;
    return font->m_pFontInfos->byCharSize == 7 && font->m_pFontInfos->fTextureWidth == 70.0f &&
           font->m_pFontInfos->fTextureHeight == 700.0f;
  }

  TempDir dir;
  std::string logPath;
  std::vector<std::unique_ptr<CKestrinFont>> fonts;
};

// --- atlas sizes ---

TEST_F(GlyphTest, AtlasHeightIsTheSmallestPowerOfTwoThatHoldsTheRows) {
  // Observed with Debian 12's FreeType; the rule is checked against the baker's own counts.
  struct Case {
    const char* font;
    BYTE size;
    WORD height;
  } cases[] = {{"DejaVuSans.ttf", 30, 256}, {"DejaVuSans.ttf", 48, 512}, {"DejaVuSansMono.ttf", 16, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.size));
    const std::string path = CopyFontInto(dir, c.font);
    ASSERT_FALSE(path.empty());
    CKestrinFont* font = NewFont();
    ASSERT_EQ(font->LoadFontTTFFromFile(WideFromUtf8(path).c_str(), c.size, 3), K_OK);
    EXPECT_EQ(font->m_pFontInfos->byCharSize, c.size);
    EXPECT_EQ(font->m_pFontInfos->fTextureWidth, 1024.0f);
    EXPECT_EQ(font->m_pFontInfos->fTextureHeight, (float)c.height);
    RecordingTexture* texture = Texture(font);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->m_wWidth, 1024);
    EXPECT_EQ(texture->m_wHeight, c.height);
    EXPECT_EQ(texture->m_wBits, 8);
    EXPECT_EQ(texture->m_dwTextureFlags, FONT_TEXTURE_FLAGS);
    EXPECT_EQ(texture->m_dwTextureFlags2, FONT_TEXTURE_FLAGS2);

    // A second bake with the same face, size and space, made directly on the baker, gives the row
    // count and line height that the font's own record lacks.
    CGlyphBaker baker(si);
    GlyphAtlas atlas;
    ASSERT_EQ(baker.OpenFile(WideFromUtf8(path).c_str()), K_OK);
    ASSERT_EQ(baker.Bake(GlyphFileCodes(), GLYPH_FILE_RECTS, c.size, 3, &atlas), K_OK);
    // Each row takes one line height, and 10 pixels of padding are added once. For a height of 256
    // the need must lie from 129 to 256: at 128 the next smaller power would do, at 257 it would
    // take 512.
    const int needed = atlas.iLineHeight * atlas.nRows + 10;
    EXPECT_EQ(atlas.wHeight, c.height);
    EXPECT_LE(needed, c.height);
    EXPECT_GT(needed, c.height / 2);
    EXPECT_EQ(atlas.iLineHeight, atlas.iAscent + atlas.iDescent + 10);
  }
}

TEST_F(GlyphTest, CellsSpanAdvancePlusSpaceAndTheFullGlyphHeight) {
  const std::string path = CopyFontInto(dir, "DejaVuSans.ttf");
  CKestrinFont* font = NewFont();
  ASSERT_EQ(font->LoadFontTTFFromFile(WideFromUtf8(path).c_str(), 30, 3), K_OK);
  // Rectangles are stored as fractions of the texture, so vertical values are multiplied by H, and
  // horizontal ones by 1024, to get pixels back.
  const float H = font->m_pFontInfos->fTextureHeight;
  // Control codes keep no glyph.
  for (int c = 0; c < 32; ++c) EXPECT_TRUE(ZeroRect(font->m_pCharRects[c])) << c;
  // The first cell starts at the padding, on the first row.
  EXPECT_EQ(font->m_pCharRects[32].fLeft, 10.0f / 1024.0f);
  EXPECT_EQ(font->m_pCharRects[32].fTop, 10.0f / H);
  const float glyphHeight = (font->m_pCharRects[32].fBottom - font->m_pCharRects[32].fTop) * H;
  EXPECT_GT(glyphHeight, 10.0f);
  EXPECT_LE(glyphHeight, 31.0f);
  for (int c = 32; c < 256; ++c) {
    SCOPED_TRACE(c);
    const FontCharRect& r = font->m_pCharRects[c];
    EXPECT_NEAR((r.fBottom - r.fTop) * H, glyphHeight, 1e-3);
    const float width = (r.fRight - r.fLeft) * 1024.0f;
    // The exact test is sound because 1024 is a power of two: dividing a whole pixel position by
    // it and multiplying back loses nothing in a float.
    EXPECT_EQ(width, std::floor(width));  // whole pixels: advance + space
    // The space of 3 is part of the cell, so even a glyph with no advance is this wide.
    EXPECT_GE(width, 3.0f);
    EXPECT_LE(r.fRight, 1.0f);
  }
  // Same-row neighbours sit one cell plus padding apart: right + 10 - space = next left.
  const FontCharRect& a = font->m_pCharRects['A'];
  const FontCharRect& b = font->m_pCharRects['B'];
  // The gap below holds only inside a row; after a row break the next cell starts again at the
  // left.
  ASSERT_EQ(a.fTop, b.fTop);
  // The next cell starts at advance + 10, whatever the space is. With a left edge at 100 and an
  // advance of 20, the cell ends at 123 and its neighbour starts at 130, which leaves 7.
  EXPECT_FLOAT_EQ((b.fLeft - a.fRight) * 1024.0f, 10.0f - 3.0f);
  // A wider space size widens each cell by the difference.
  CKestrinFont* wide = NewFont();
  ASSERT_EQ(wide->LoadFontTTFFromFile(WideFromUtf8(path).c_str(), 30, 8), K_OK);
  EXPECT_FLOAT_EQ((wide->m_pCharRects['A'].fRight - wide->m_pCharRects['A'].fLeft) * 1024.0f,
                  (a.fRight - a.fLeft) * 1024.0f + 5.0f);
}

// --- bake then load ---

TEST_F(GlyphTest, BakedFileAndPictureAgreeWithTheRunTimeRasteriser) {
  const std::string path = CopyFontInto(dir, "DejaVuSans.ttf");
  CKestrinFont* baker = NewFont();
  Mark(baker);
  ASSERT_EQ(baker->MakeGlyphFile(WideFromUtf8(path).c_str(), 30, 3), K_OK);
  // A tool operation: the font it runs on keeps its table, record and texture.
  EXPECT_TRUE(Marked(baker));
  EXPECT_EQ(Texture(baker), nullptr);

  // Output names are the font path plus atlas size, character size, space size and extension, so a
  // different height or size would give another name and the checks below would find no file.
  const std::string glyphPath = path + ".1024x256.30.3.glyph";
  const std::string pngPath = path + ".1024x256.30.3.png";
  ASSERT_TRUE(FileExists(pngPath));
  const std::string image = ReadFile(glyphPath);
  // 2 bytes of version, 256 rectangles of 16 bytes, and a 12-byte record: 2 + 4096 + 12 = 4110.
  ASSERT_EQ(image.size(), 4110u);
  // The version is little-endian. The explicit length keeps the zero byte, at which a plain
  // literal would end.
  EXPECT_EQ(image.substr(0, 2), std::string("\x02\x00", 2));
  // The record starts at 2 + 4096 = 4098 with the character size. Three zero padding bytes follow,
  // then the two floats at 4102 and 4106.
  EXPECT_EQ(image[4098], 30);
  EXPECT_EQ(image.substr(4099, 3), std::string(3, '\0'));
  // Codes 256 to 287 are stored too.
  EXPECT_NE(image.substr(2 + 16 * 250, 16), std::string(16, '\0'));

  CKestrinFont* live = NewFont();
  ASSERT_EQ(live->LoadFontTTFFromFile(WideFromUtf8(path).c_str(), 30, 3), K_OK);
  CKestrinFont* loaded = NewFont();
  ASSERT_EQ(loaded->LoadGlyphTableFromFile(WideFromUtf8(glyphPath).c_str()), K_OK);
  // Codes below 32 are not in the file. They agree here because the loaded font is fresh and
  // unmarked, and the live font has empty rectangles there.
  for (int c = 0; c < 256; ++c) EXPECT_TRUE(SameRect(live->m_pCharRects[c], loaded->m_pCharRects[c])) << c;
  EXPECT_EQ(loaded->m_pFontInfos->byCharSize, 30);
  EXPECT_EQ(loaded->m_pFontInfos->fTextureWidth, 1024.0f);
  EXPECT_EQ(loaded->m_pFontInfos->fTextureHeight, 256.0f);

  // The picture: white with the coverage as alpha, the same atlas as the live texture.
  C3DTextureRaw raw(si);
  ASSERT_EQ(raw.LoadFromFile(WideFromUtf8(pngPath).c_str()), K_OK);
  ASSERT_EQ(raw.m_wWidth, 1024);
  ASSERT_EQ(raw.m_wHeight, 256);
  ASSERT_EQ(raw.m_byBits, 32);
  // The live texture has one byte per pixel and the picture four, both in the same row order, so
  // pixel i lies at byte i in one and at 4 * i in the other.
  const std::vector<BYTE>& atlas = Texture(live)->pixels;
  ASSERT_EQ(atlas.size(), 1024u * 256u);
  // Differences are counted and checked once after the loop; an EXPECT per pixel could print up to
  // 262,144 failures.
  size_t differences = 0, whiteErrors = 0, ink = 0;
  for (size_t i = 0; i < atlas.size(); ++i) {
    const BYTE* p = raw.m_pPixels + 4 * i;
    if (p[0] != 255 || p[1] != 255 || p[2] != 255) ++whiteErrors;
    if (p[3] != atlas[i]) ++differences;
    if (atlas[i]) ++ink;
  }
  EXPECT_EQ(whiteErrors, 0u);
  EXPECT_EQ(differences, 0u);
  // Two blank atlases would also agree, so this makes sure that there was something to compare.
  EXPECT_GT(ink, 10000u);
  // Bottom row first in memory: the top padding rows are the last ones, and empty; the first
  // glyph row (from the top) has ink.
  size_t topPadding = 0, firstRow = 0;
  // Row r from the top is memory row 255 - r: the topmost row, r = 0, starts at byte 255 * 1024 =
  // 261,120.
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 1024; ++c) topPadding += atlas[(size_t)(255 - r) * 1024 + c];
  for (int r = 10; r < 40; ++r)
    for (int c = 0; c < 1024; ++c) firstRow += atlas[(size_t)(255 - r) * 1024 + c] != 0;
  EXPECT_EQ(topPadding, 0u);
  EXPECT_GT(firstRow, 1000u);
  raw.Release();
}

TEST_F(GlyphTest, BakerThatCannotCreateItsTableWritesNoPicture) {
  const std::string path = CopyFontInto(dir, "DejaVuSans.ttf");
  // A folder in the table's place: not even root can open it for writing.
  ASSERT_EQ(system(("mkdir '" + path + ".1024x256.30.3.glyph'").c_str()), 0);
  CKestrinFont* font = NewFont();
  Mark(font);
  // The folder blocks only the table's name; nothing stands in the way of the picture. A missing
  // .png therefore shows that a failed table stops the whole bake, rather than leaving a picture
  // without its rectangles.
  EXPECT_EQ(font->MakeGlyphFile(WideFromUtf8(path).c_str(), 30, 3), K_FAIL);
  EXPECT_FALSE(FileExists(path + ".1024x256.30.3.png"));
  EXPECT_TRUE(Marked(font));
  EXPECT_NE(Log().find("# CKestrinFont::MakeGlyphFile failed! cannot create"), std::string::npos);
}

TEST_F(GlyphTest, TrueTypeLoadsFromMemoryAndPackerAgreeWithTheFileLoad) {
  const std::string path = CopyFontInto(dir, "DejaVuSans.ttf");
  const std::string bytes = ReadFile(path);
  // Data paths are written with Windows separators.
  std::u16string windowsPath = WideFromUtf8(path);
  for (char16_t& c : windowsPath)
    if (c == u'/') c = u'\\';
  // This font is the reference for the other two. Its path has backslashes, so the load also shows
  // that Windows separators are accepted.
  CKestrinFont* fromFile = NewFont();
  ASSERT_EQ(fromFile->LoadFontTTFFromFile(windowsPath.c_str(), 30, 3), K_OK);
  CKestrinFont* fromMemory = NewFont();
  ASSERT_EQ(fromMemory->MakeFontTTFFromAddress(u"DejaVuSans.ttf", reinterpret_cast<const BYTE*>(bytes.data()),
                                               (DWORD)bytes.size(), 30, 3),
            K_OK);

  const std::string packerPath = dir.File("fonts.pak");
  // Another entry is added ahead of the font, so the loader has to go by the record and cannot
  // take the pack as one font file.
  ASSERT_TRUE(PackerWriter().Add("other.bin", "xyz").Add("fonts\\DejaVuSans.ttf", bytes).WriteTo(packerPath));
  PackerRecord record = {};
  record.pFile = fopen(packerPath.c_str(), "rb");
  ASSERT_NE(record.pFile, nullptr);
  ASSERT_EQ(PackerLookup(u"fonts\\DejaVuSans.ttf", &record), K_OK);
  CKestrinFont* fromPacker = NewFont();
  ASSERT_EQ(fromPacker->LoadFontTTFFromPacker(&record, 30, 3), K_OK);

  // An entry that says it is larger than what the packer holds is refused before reading.
  ASSERT_EQ(PackerLookup(u"fonts\\DejaVuSans.ttf", &record), K_OK);
  // The font is the last entry added, so the enlarged size reaches past what the pack has to
  // offer.
  record.dwEntrySize += 1000;
  CKestrinFont* lying = NewFont();
  Mark(lying);
  EXPECT_EQ(lying->LoadFontTTFFromPacker(&record, 30, 3), K_FAIL);
  EXPECT_TRUE(Marked(lying));
  // The test opened the stream and closes it. The comparisons below need only what the fonts have
  // already loaded.
  fclose(record.pFile);

  for (CKestrinFont* font : {fromMemory, fromPacker}) {
    for (int c = 0; c < 256; ++c) EXPECT_TRUE(SameRect(font->m_pCharRects[c], fromFile->m_pCharRects[c])) << c;
    EXPECT_EQ(Texture(font)->pixels, Texture(fromFile)->pixels);
  }
}

// --- table readers ---

TEST_F(GlyphTest, MemoryTablesMustBeWholeWithVersionTwo) {
  const GlyphTableDesc sample = SampleGlyphTable();
  struct Case {
    const char* name;
    WORD version;
    size_t size;
    HRESULT result;
  } cases[] = {{"whole", 2, 4110, K_OK},      {"no version", 2, 4096, K_FAIL}, {"one byte more", 2, 4111, K_FAIL},
               {"version 1", 1, 4110, K_FAIL}, {"version 3", 3, 4110, K_FAIL}, {"empty", 2, 0, K_FAIL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlyphTableDesc desc = sample;
    desc.wVersion = c.version;
    std::string bytes = GlyphFileBytes(desc);
    // GlyphFileBytes gives 4110 bytes; this cuts them or pads them with zeros to the size of the
    // case. The 4096 case is as long as the 256 rectangles alone, 14 bytes short for the version
    // and the record.
    bytes.resize(c.size, '\0');
    CKestrinFont* font = NewFont();
    Mark(font);
    EXPECT_EQ(font->MakeGlyphTableFromAddress(reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size()),
              c.result);
    if (c.result == K_OK) {
      // Stored rectangle n belongs to code n + 32, so 'A' (65) is rectangle 33.
      for (int code = 32; code < 256; ++code)
        EXPECT_TRUE(SameRect(font->m_pCharRects[code], sample.rects[code - 32])) << code;
      // The file has no place for codes below 32, and a successful load leaves their old
      // rectangles as they are instead of clearing them.
      for (int code = 0; code < 32; ++code) EXPECT_TRUE(SameRect(font->m_pCharRects[code], {1, 2, 3, 4}));
      EXPECT_EQ(font->m_pFontInfos->byCharSize, 20);
      EXPECT_EQ(font->m_pFontInfos->fTextureHeight, 64.0f);
    } else {
      EXPECT_TRUE(Marked(font));
    }
  }
}

TEST_F(GlyphTest, FailedFileTableLeavesTheLoadedTableWhole) {
  const GlyphTableDesc good = SampleGlyphTable();
  const std::string goodPath = dir.File("good.glyph");
  ASSERT_TRUE(WriteGlyphFile(goodPath, good, GLYPH_FILE_SIZE));
  // A second table with other rectangles, so any one taken from it shows.
  GlyphTableDesc other = good;
  for (FontCharRect& r : other.rects) r = {0.5f, 0.25f, 0.75f, 0.5f};
  GlyphTableDesc badRecord = other;
  // This file has its full length and fails only at the record, after all its rectangles. The old
  // table survives only if nothing is taken over before the record has been accepted.
  badRecord.byCharSize = 0;
  struct Case {
    const char* name;
    const GlyphTableDesc* desc;
    // Number of bytes written before the file is cut. 2 + 16 * 5 + 8 = 90 ends half way through
    // the sixth rectangle; 4098 ends just before the record; 4104 ends in the middle of the width,
    // which starts at 4102.
    size_t bytes;
  } cases[] = {{"inside the version", &other, 1},
               {"inside rectangle 6", &other, 2 + 16 * 5 + 8},
               {"before the record", &other, 2 + 16 * 256},
               {"inside the record", &other, 2 + 16 * 256 + 6},
               {"a record that breaks widths", &badRecord, GLYPH_FILE_SIZE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CKestrinFont* font = NewFont();
    Mark(font);
    // The good load comes after the marks, so the font now holds marks below code 32 and good
    // rectangles from there on. The failed load must preserve both.
    ASSERT_EQ(font->LoadGlyphTableFromFile(WideFromUtf8(goodPath).c_str()), K_OK);
    const std::string path = dir.File("broken.glyph");
    ASSERT_TRUE(WriteGlyphFile(path, *c.desc, c.bytes));
    EXPECT_EQ(font->LoadGlyphTableFromFile(WideFromUtf8(path).c_str()), K_FAIL);
    for (int code = 0; code < FONT_CHAR_COUNT; ++code) {
      const FontCharRect expected = code < 32 ? FontCharRect{1, 2, 3, 4} : good.rects[code - 32];
      ASSERT_TRUE(SameRect(font->m_pCharRects[code], expected)) << code;
    }
    EXPECT_EQ(font->m_pFontInfos->byCharSize, good.byCharSize);
    EXPECT_EQ(font->m_pFontInfos->fTextureWidth, good.fTextureWidth);
    EXPECT_EQ(font->m_pFontInfos->fTextureHeight, good.fTextureHeight);
  }
}

TEST_F(GlyphTest, InformationRecordsThatWouldBreakWidthsAreRefused) {
  struct Case {
    // The sizes and the version are right in each case, so only the values in the record can cause
    // the refusal. NaN needs its own case: every ordered comparison with it is false, so a check
    // written as width <= 0 would let it through.
    const char* name;
    BYTE size;
    float width, height;
  } cases[] = {{"character size 0", 0, 1024, 256},
               {"texture width 0", 30, 0, 256},
               {"texture height 0", 30, 1024, 0},
               {"negative width", 30, -1024, 256},
               {"width not a number", 30, NAN, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlyphTableDesc desc = SampleGlyphTable();
    desc.byCharSize = c.size;
    desc.fTextureWidth = c.width;
    desc.fTextureHeight = c.height;
    const std::string bytes = GlyphFileBytes(desc);
    CKestrinFont* font = NewFont();
    Mark(font);
    EXPECT_EQ(font->MakeGlyphTableFromAddress(reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size()),
              K_FAIL);
    EXPECT_EQ(font->m_pFontInfos->byCharSize, 7);
    EXPECT_EQ(font->m_pFontInfos->fTextureWidth, 70.0f);
  }
  EXPECT_NE(Log().find("# CKestrinFont::ReadGlyphTable failed! bad information record"), std::string::npos);
}

TEST_F(GlyphTest, PackerTablesMustBeWholeEntries) {
  const GlyphTableDesc sample = SampleGlyphTable();
  const std::string whole = GlyphFileBytes(sample);
  // The short entry holds 2,000 of the 4,110 bytes and a whole table is added right after it. A
  // reader that went by the table size alone could fill the missing 2,110 bytes from that
  // neighbour.
  const std::string packerPath = dir.File("glyphs.pak");
  ASSERT_TRUE(PackerWriter()
                  .Add("short.glyph", whole.substr(0, 2000))
                  .Add("font.glyph", whole)
                  .Add("font.png", "not read: textures load fake")
                  .WriteTo(packerPath));
  PackerRecord record = {};
  record.pFile = fopen(packerPath.c_str(), "rb");
  ASSERT_NE(record.pFile, nullptr);

  CKestrinFont* font = NewFont();
  Mark(font);
  ASSERT_EQ(PackerLookup(u"short.glyph", &record), K_OK);
  EXPECT_EQ(font->LoadGlyphTableFromPacker(&record), K_FAIL);
  EXPECT_TRUE(Marked(font));  // nothing read from the next entry

  ASSERT_EQ(PackerLookup(u"font.glyph", &record), K_OK);
  EXPECT_EQ(font->LoadGlyphTableFromPacker(&record), K_OK);
  EXPECT_TRUE(SameRect(font->m_pCharRects['A'], sample.rects['A' - 32]));
  EXPECT_EQ(font->m_pFontInfos->byCharSize, 20);

  // Both records: texture first, then the table; a null record is skipped.
  renderer->fakeTextureLoads = true;
  // The copy shares the same FILE*, which is why there is a single fclose at the end. Only the
  // entry data differ after the lookup.
  PackerRecord textureRecord = record;
  ASSERT_EQ(PackerLookup(u"font.png", &textureRecord), K_OK);
  CKestrinFont* both = NewFont();
  // The record is looked up again because the earlier load read from the shared stream.
  ASSERT_EQ(PackerLookup(u"font.glyph", &record), K_OK);
  EXPECT_EQ(both->LoadFontGlyphFromPacker(&textureRecord, &record), K_OK);
  EXPECT_NE(both->GetPageTexture(0), nullptr);
  EXPECT_EQ(both->m_pFontInfos->byCharSize, 20);
  CKestrinFont* none = NewFont();
  Mark(none);
  // With both records null there is nothing to do, which counts as success and must leave the font
  // as it was.
  EXPECT_EQ(none->LoadFontGlyphFromPacker(nullptr, nullptr), K_OK);
  EXPECT_TRUE(Marked(none));
  EXPECT_EQ(none->LoadGlyphTextureFromPacker(nullptr), K_OK);
  fclose(record.pFile);
}

TEST_F(GlyphTest, ATextureThatFailsStopsBeforeTheTable) {
  const std::string bytes = GlyphFileBytes(SampleGlyphTable());
  const BYTE* table = reinterpret_cast<const BYTE*>(bytes.data());
  // Three bytes that are no picture will do, since with the fake switched on the outcome is set by
  // fakeLoadResult.
  const BYTE picture[] = {1, 2, 3};
  renderer->fakeTextureLoads = true;
  renderer->fakeLoadResult = K_FAIL;
  CKestrinFont* font = NewFont();
  Mark(font);
  // The table itself is valid, so intact marks show that it was not applied after the texture
  // failed. Otherwise the font would have rectangles without the picture they refer to.
  EXPECT_EQ(font->MakeFontGlyphFromAddress(picture, sizeof picture, table, (DWORD)bytes.size()), K_FAIL);
  EXPECT_TRUE(Marked(font));
  const std::string tablePath = dir.File("t.glyph");
  ASSERT_TRUE(WriteGlyphFile(tablePath, SampleGlyphTable()));
  EXPECT_EQ(font->LoadFontGlyphFromFile(WideFromUtf8(dir.File("t.png")).c_str(), WideFromUtf8(tablePath).c_str()), K_FAIL);
  EXPECT_TRUE(Marked(font));

  // Same arguments, with only the texture result changed: the success shows that nothing but the
  // texture caused the failures above.
  renderer->fakeLoadResult = K_OK;
  EXPECT_EQ(font->MakeFontGlyphFromAddress(picture, sizeof picture, table, (DWORD)bytes.size()), K_OK);
  EXPECT_EQ(font->m_pFontInfos->byCharSize, 20);
  EXPECT_NE(font->GetPageTexture(0), nullptr);
  EXPECT_EQ(font->LoadFontGlyphFromFile(WideFromUtf8(dir.File("t.png")).c_str(), WideFromUtf8(tablePath).c_str()), K_OK);
  EXPECT_EQ(renderer->textureLoads.back(), "file " + dir.File("t.png"));
}

TEST_F(GlyphTest, TablePathsLongerThanTheStreamHoldsAreRefusedNotCut) {
  // A real table at a path of more than MAX_PATH units, and a decoy where the cut would land.
  std::string folder = dir.Path();
  // Each round adds 41 characters until the folder has at least 300. The length is spread over
  // many short names because file systems limit a single name too.
  while (folder.size() < 300) {
    folder += "/" + std::string(40, 'd');
    ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  }
  const std::string longPath = folder + "/table.glyph";
  // The table is complete and valid, so its path is the only reason left for a refusal.
  ASSERT_TRUE(WriteGlyphFile(longPath, SampleGlyphTable()));
  CKestrinFont* font = NewFont();
  Mark(font);
  EXPECT_EQ(font->LoadGlyphTableFromFile(WideFromUtf8(longPath).c_str()), K_FAIL);
  EXPECT_TRUE(Marked(font));
  EXPECT_NE(Log().find("# CKestrinFont::LoadGlyphTableFromFile failed! bad path"), std::string::npos);
}

// --- refused faces and sizes ---

TEST_F(GlyphTest, FacesFreeTypeRefusesOrThatAreNotScalableLeaveTheFontAlone) {
  // One sound face is the base for the patched boxes. Box 100 to 100 has height 0, 500 to -500 has
  // height -1000, and -32768 to 32767 spans 65,535 units, more than a signed 16-bit value can
  // hold. The last case keeps the face intact and spoils only the size.
  const std::string dejavu = ReadFontBytes("DejaVuSans.ttf");
  struct Case {
    const char* name;
    std::string bytes;
    BYTE size;
    const char* log;
  } cases[] = {{"not a font", std::string(5000, 'x'), 30, "face refused"},
               {"bitmap font", kBitmapFont, 30, "face not scalable and horizontal"},
               {"empty box", WithBox(dejavu, 100, 100), 30, "empty face box"},
               {"upside-down box", WithBox(dejavu, 500, -500), 30, "empty face box"},
               {"box too tall for the size", WithBox(dejavu, -32768, 32767), 30, "size cannot be reached"},
               {"character size 0", dejavu, 0, "character size 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CKestrinFont* font = NewFont();
    Mark(font);
    EXPECT_EQ(font->MakeFontTTFFromAddress(u"face.ttf", reinterpret_cast<const BYTE*>(c.bytes.data()),
                                           (DWORD)c.bytes.size(), c.size, 3),
              K_FAIL);
    EXPECT_TRUE(Marked(font));
    EXPECT_EQ(font->GetPageTexture(0), nullptr);
    EXPECT_NE(Log().find(c.log), std::string::npos);
    // The baker refuses the same faces and writes nothing.
    const std::string path = dir.File("face.ttf");
    // The same bytes go to disk, so the file route meets each faulty face as well as the memory
    // route.
    dir.Write("face.ttf", c.bytes);
    EXPECT_EQ(font->MakeGlyphFile(WideFromUtf8(path).c_str(), c.size, 3), K_FAIL);
    EXPECT_TRUE(Marked(font));
  }
  // The fixture still owns the fonts of all the cases, so a count of 0 means that no refused load
  // left a texture behind, not that the fonts were already destroyed.
  EXPECT_EQ(renderer->liveTextures, 0);
  CKestrinFont* font = NewFont();
  EXPECT_EQ(font->LoadFontTTFFromFile(WideFromUtf8(dir.File("missing.ttf")).c_str(), 30, 3), K_FAIL);
}

TEST_F(GlyphTest, InkBeyondItsCellIsClippedToTheAtlas) {
  // With every advance 0 the cells are 10 pixels wide: ink at a row's end reaches past the
  // atlas's right edge, and would reappear at the left edge of the row below.
  const std::string squeezed = WithoutAdvances(ReadFontBytes("DejaVuSans.ttf"));
  CGlyphBaker baker(si);
  ASSERT_EQ(baker.OpenMemory(u"squeezed", reinterpret_cast<const BYTE*>(squeezed.data()), (DWORD)squeezed.size()),
            K_OK);
  // A wide letter in every cell, so the last cell of each row surely overhangs.
  const std::vector<DWORD> codes(256, 'W');
  GlyphAtlas atlas;
  ASSERT_EQ(baker.Bake(codes.data(), (DWORD)codes.size(), 30, 3, &atlas), K_OK);
  // A cell start every 10 pixels gives about a hundred cells per row, so 256 codes need three
  // rows.
  ASSERT_EQ(atlas.nRows, 3);
  size_t leftEdgeInk = 0, ink = 0;
  for (int r = 0; r < atlas.wHeight; ++r) {
    // Cells start at pixel 10, so the first five columns hold ink only if it wrapped. A W 25
    // pixels wide that starts at 1010 would reach 1035, and without clipping its last 11 columns
    // would land at the left edge of a neighbouring row in memory.
    for (int c = 0; c < 5; ++c) leftEdgeInk += atlas.coverage[(size_t)r * 1024 + c];
    for (int c = 0; c < 1024; ++c) ink += atlas.coverage[(size_t)r * 1024 + c] != 0;
  }
  EXPECT_EQ(leftEdgeInk, 0u);
  // Guards against a baker that passes the edge check by drawing nothing.
  EXPECT_GT(ink, 1000u);
  // The last cell of a row still starts inside the atlas.
  EXPECT_LT(atlas.rects[100].fLeft, 1.0f);
}

TEST_F(GlyphTest, BakerNamesThatDoNotFitAreRefused) {
  // A folder chain deep enough that the names of the outputs no longer fit the scratch buffer,
  // while the font itself can still be opened.
  // The path is 4,080 bytes: the system opens it, but its output names need 4,101 units.
  std::string folder = dir.Path();
  // Each round adds 101 characters, so the folder ends between 3,900 and 4,000 and leaves room for
  // the file name that brings the path to its exact length.
  while (folder.size() < 3900) {
    folder += "/" + std::string(100, 'f');
    ASSERT_EQ(system(("mkdir -p '" + folder + "'").c_str()), 0);
  }
  // The 1 is the slash and 14 the length of "DejaVuSans.ttf"; the n's fill the rest. A folder of
  // 3,950 gets 115 of them. The suffix ".1024x256.30.3.glyph" adds 20 units and the terminator one
  // more: 4080 + 21 = 4101.
  const std::string path = folder + "/" + std::string(4080 - folder.size() - 1 - 14, 'n') + "DejaVuSans.ttf";
  ASSERT_EQ(path.size(), 4080u);
  {
    // The inner block closes the stream, and so flushes the font to disk, before MakeGlyphFile
    // opens it. A system that cannot create such a path skips the test instead of failing it.
    std::ofstream out(path, std::ios::binary);
    out << ReadFontBytes("DejaVuSans.ttf");
    if (!out) GTEST_SKIP() << "the system refuses a path this long";
  }
  CKestrinFont* font = NewFont();
  EXPECT_EQ(font->MakeGlyphFile(WideFromUtf8(path).c_str(), 30, 3), K_FAIL);
  EXPECT_NE(Log().find("# CKestrinFont::MakeGlyphFile failed! path too long"), std::string::npos);
}

}  // namespace
