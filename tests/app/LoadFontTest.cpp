// The world's main font: the kind chosen, each kind's loader, the character-set file and page
// textures from the external and the main packer, the failure lines, and the release at Unload.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CharsetFixtures.h"
#include "GlyphFixtures.h"
#include "ImageWriters.h"
#include "PackerWriter.h"
#include "Params.h"
#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "ResultCodes.h"
#include "TempDir.h"
#include "TestWorld.h"
#include "WideStrings.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "font/KestrinFontCharset.h"
#include "math/3DMath.h"
#include "render/3DTexture.h"

namespace {

using Strings = std::vector<std::string>;

// A grey picture of size x size: page textures from different packers differ by size.
std::string GreyPng(uint32_t size) {
  // Colour type 0 is greyscale at one byte per pixel, so the rows hold size * size bytes of mid
  // grey: 4 for size 2, 16 for size 4. The cast widens the product before it is taken.
  PngFixture png;
  png.width = png.height = size;
  png.colorType = 0;
  png.rows.assign((size_t)size * size, 0x80);
  return WritePngBytes(png);
}

// Shared by the tests as a whole file, or cut short to stand for a damaged one. It describes two
// pages, so a complete load needs pages 0 and 1.
const std::string kCharset = CharsetBytes(TwoPageCharset());

// The tests set up packers, loose files and parameters, call LoadFont on the world, then read the
// outcome from four places: the result, the font object, the log file and the shared error text.
class LoadFontTest : public RendererFixtureFor<TestWorld> {
 protected:
  // The base runs first because it provides the renderer and the shared infos written here. Fake
  // texture loads are off, so page pictures are really decoded and their widths can tell where
  // they came from. The error text starts as "untouched", which lets a test show that a successful
  // load wrote nothing there.
  void SetUp() override {
    RendererFixtureFor<TestWorld>::SetUp();
    renderer->fakeTextureLoads = false;
    StrCopyW(si->m_szLogPath, MAX_PATH, WideFromBytes(dir.File("log.txt")).c_str());
    StrCopyW(si->m_szDataPath, MAX_PATH, WideFromBytes(dir.Path() + "/").c_str());
    StrCopyW(si->m_szError, MAX_PATH, u"untouched");
    si->pfGetResPacker = PackerLookup;
    SetMode(RESOURCE_MODE_PACKER);
    SetGameParams({});
  }
  // The font goes before the packers and the renderer, since it may still hold textures. Unload
  // leaves the pointer null and skips this block. After the page test the font has already been
  // released once, so Release must bear a second call.
  void TearDown() override {
    if (world.m_pFont) {
      world.m_pFont->Release();
      delete world.m_pFont;
      world.m_pFont = nullptr;
    }
    ClosePackerRecord(&si->m_mainPacker);
    ClosePackerRecord(&world.m_externalPacker);
    RendererFixtureFor<TestWorld>::TearDown();
  }

  // The resource mode sits in bits 12 to 15 of the flags. The mask empties that field before the
  // new mode is put in, so mode 3 gives 0x3422. A mode above 15 would spill into the higher bits.
  void SetMode(DWORD mode) { world.m_uIdentityFlags = (0x0422u & ~0xF000u) | (mode << 12); }
  // Builds a parameter text with a UTF-8 byte order mark, a line of slashes and one MAIN_FONT
  // section. The text lives in a member, so the address handed to the parser stays valid after
  // this call. The shared pointer must be set again each time, because reset deletes the object it
  // pointed to.
  void SetGameParams(std::initializer_list<std::string> lines) {
    gameText = "\xEF\xBB\xBF////////\r\n[MAIN_FONT]\r\n";
    for (const std::string& line : lines) gameText += line + "\r\n";
    gameParams.reset(new CParamsFromAddress(reinterpret_cast<const BYTE*>(gameText.data()), (DWORD)gameText.size()));
    si->m_pGameParams = gameParams.get();
  }
  // The record is closed before its file is written again, so one test can open several packers in
  // turn. A failed ASSERT leaves this helper but not the test that called it.
  void OpenMain(const PackerWriter& packer) {
    ClosePackerRecord(&si->m_mainPacker);
    ASSERT_TRUE(packer.WriteTo(dir.File("main.pak")));
    ASSERT_TRUE(OpenPackerRecord(dir.File("main.pak"), &si->m_mainPacker));
  }
  void OpenExternal(const PackerWriter& packer) {
    ClosePackerRecord(&world.m_externalPacker);
    ASSERT_TRUE(packer.WriteTo(dir.File("external.pak")));
    ASSERT_TRUE(OpenPackerRecord(dir.File("external.pak"), &world.m_externalPacker));
  }
  // Binary mode keeps the line ends as written, as the tests compare the whole text. A log file
  // that does not exist reads as an empty string.
  std::string Log() const {
    std::ifstream in(dir.File("log.txt"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Null both when no font is loaded and when the font is of another kind, so it doubles as the
  // test for the kind.
  CKestrinFontCharset* Charset() const { return dynamic_cast<CKestrinFontCharset*>(world.m_pFont); }
  // The width of each page texture the font holds (0 for none).
  std::vector<int> PageWidths() const {
    // Stays empty when the font is not a charset font, so a wrong kind shows up as a mismatch and
    // not as a crash.
    std::vector<int> widths;
    CKestrinFontCharset* font = Charset();
    for (DWORD p = 0; font && p < font->GetPageCount(); ++p) {
      C3DTexture* t = font->GetPageTexture(p);
      widths.push_back(t ? t->m_wWidth : 0);
    }
    return widths;
  }

  TempDir dir;
  std::string gameText;
  std::unique_ptr<CParams> gameParams;
};

// Each load is made to fail on purpose: the packer holds nothing but "other", so the loader that
// was chosen betrays itself by its log line. With no type line the kind is TrueType, and forcing
// the charset overrides types 0 and 1.
TEST_F(LoadFontTest, TheKindComesFromTheParamsUnlessTheCharsetIsForced) {
  struct Case {
    bool force;
    const char* typeLine;  // null: no LOAD_FONT_TYPE
    int kind;
    const char* log;  // the loader that ran shows in its missing-file line
  } cases[] = {
      {false, nullptr, FONT_KIND_TRUETYPE, "# AutoLoadFontTTFFromParam::LoadFontTTFFromPacker failed! (\"MAIN_FONT_TTF_FILE_PATH\")\n"},
      {false, "LOAD_FONT_TYPE = 0", FONT_KIND_TRUETYPE,
       "# AutoLoadFontTTFFromParam::LoadFontTTFFromPacker failed! (\"MAIN_FONT_TTF_FILE_PATH\")\n"},
      {false, "LOAD_FONT_TYPE = 1", FONT_KIND_GLYPH,
       "# AutoLoadFontGlyphFromParam::LoadFontGlyphFromPacker failed! (\"MAIN_FONT_GLYPH_TEXTURE_PATH\")\n"},
      {false, "LOAD_FONT_TYPE = 2", FONT_KIND_CHARSET, "# CManagedWorld::LoadFont LoadFontCharsetFromPacker failed! (\"\")\n"},
      {true, "LOAD_FONT_TYPE = 0", FONT_KIND_CHARSET, "# CManagedWorld::LoadFont LoadFontCharsetFromPacker failed! (\"\")\n"},
      {true, "LOAD_FONT_TYPE = 1", FONT_KIND_CHARSET, "# CManagedWorld::LoadFont LoadFontCharsetFromPacker failed! (\"\")\n"},
  };
  OpenMain(PackerWriter().Add("other", "x"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    // The log is compared whole, so the lines of the case before must be gone.
    std::remove(dir.File("log.txt").c_str());
    if (c.typeLine)
      SetGameParams({c.typeLine});
    else
      SetGameParams({});
    EXPECT_EQ(world.LoadFont(c.force), K_FAIL);
    EXPECT_EQ(world.m_iFontType, c.kind);
    // A failed load still leaves a font object of the chosen kind in the world, and the caller has
    // to release it.
    ASSERT_NE(world.m_pFont, nullptr);
    EXPECT_EQ(Charset() != nullptr, c.kind == FONT_KIND_CHARSET);
    EXPECT_EQ(Log(), c.log);
  }
  // The key names stand for the missing names.
  EXPECT_EQ(Utf8(si->m_szError), "Missing file: MAIN_FONT_GLYPH_TEXTURE_PATH");
}

TEST_F(LoadFontTest, TrueTypeFromThePackerAtTheConfiguredSize) {
  // The face comes from the test's font data. Checking it first separates a missing font file from
  // a fault in the loader.
  const std::string face = ReadFontBytes("DejaVuSans.ttf");
  ASSERT_FALSE(face.empty());
  OpenMain(PackerWriter().Add("fonts/main.ttf", face));
  SetGameParams({"LOAD_FONT_TYPE = 0", "MAIN_FONT_TTF_FILE_PATH = fonts/main.ttf", "MAIN_FONT_TTF_CHAR_SIZE_REF = 24"});
  ASSERT_EQ(world.LoadFont(false), K_OK);
  ASSERT_NE(world.m_pFont->m_pFontInfos, nullptr);
  // The 24 is the configured size passed on to the first font info, and the texture width of 1024
  // is what the loader arrives at without a parameter for it.
  EXPECT_EQ(world.m_pFont->m_pFontInfos[0].byCharSize, 24);
  EXPECT_EQ(world.m_pFont->m_pFontInfos[0].fTextureWidth, 1024.0f);
  EXPECT_EQ(Utf8(si->m_szError), "untouched");
}

TEST_F(LoadFontTest, GlyphTableAndTextureFromLooseFiles) {
  // No packer is open in this test, so both names have to be found as files below the data path,
  // which SetUp points at the temporary directory.
  SetMode(RESOURCE_MODE_FILES);
  dir.Write("glyph.png", GreyPng(8));
  ASSERT_TRUE(WriteGlyphFile(dir.File("main.glyph"), SampleGlyphTable()));
  SetGameParams({"LOAD_FONT_TYPE = 1", "MAIN_FONT_GLYPH_TEXTURE_PATH = glyph.png",
                 "MAIN_FONT_GLYPH_FILE_PATH = main.glyph"});
  ASSERT_EQ(world.LoadFont(false), K_OK);
  EXPECT_EQ(world.m_iFontType, FONT_KIND_GLYPH);
  ASSERT_NE(world.m_pFont->m_pFontInfos, nullptr);
  EXPECT_EQ(world.m_pFont->m_pFontInfos[0].byCharSize, SampleGlyphTable().byCharSize);
}

// Page 0 decides for all pages. If the external packer has it, each page must come from there;
// otherwise the main packer supplies them all. So an external packer with page 1 alone gives
// widths 2 and 2, and one with page 0 alone fails although the main packer has both.
TEST_F(LoadFontTest, CharsetPagesComeFromOnePackerEach) {
  // The picture size marks the source: a page 2 wide is from the main packer, a page 4 wide from
  // the external one.
  const std::string main2 = GreyPng(2), external4 = GreyPng(4);
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> external;  // empty: no external packer
    std::vector<std::pair<std::string, std::string>> main;
    HRESULT result;
    // Compared after a successful load; the failing cases leave it empty.
    std::vector<int> widths;
  } cases[] = {
      {"main packer only", {}, {{"font.charset", kCharset}, {"charset.0.png", main2}, {"charset.1.png", main2}},
       K_OK, {2, 2}},
      {"everything in the external packer",
       {{"font.charset", kCharset}, {"charset.0.png", external4}, {"charset.1.png", external4}},
       {{"charset.0.png", main2}, {"charset.1.png", main2}}, K_OK, {4, 4}},
      {"external charset file, main pages", {{"font.charset", kCharset}},
       {{"charset.0.png", main2}, {"charset.1.png", main2}}, K_OK, {2, 2}},
      {"the external packer answers only from the first page on",
       {{"font.charset", kCharset}, {"charset.1.png", external4}},
       {{"charset.0.png", main2}, {"charset.1.png", main2}}, K_OK, {2, 2}},
      {"pages from the external packer must all be there",
       {{"font.charset", kCharset}, {"charset.0.png", external4}},
       {{"charset.0.png", main2}, {"charset.1.png", main2}}, K_FAIL, {}},
      {"a page missing from the main packer", {}, {{"font.charset", kCharset}, {"charset.0.png", main2}}, K_FAIL,
       {}},
  };
  SetGameParams({"LOAD_FONT_TYPE = 2", "MAIN_FONT_CHARSET_FILE_PATH = font.charset"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackerWriter main, external;
    for (const auto& e : c.main) main.Add(e.first, e.second);
    for (const auto& e : c.external) external.Add(e.first, e.second);
    OpenMain(main);
    // Without this, a case that has no external packer would still find the one opened for the
    // case before.
    ClosePackerRecord(&world.m_externalPacker);
    if (!c.external.empty()) OpenExternal(external);
    EXPECT_EQ(world.LoadFont(false), c.result);
    ASSERT_NE(Charset(), nullptr);
    if (c.result == K_OK) {
      EXPECT_EQ(Charset()->GetPageCount(), 2u);
      EXPECT_EQ(PageWidths(), c.widths);
    }
    // The world keeps no reference of its own: the font's groups hold the pages.
    world.m_pFont->Release();
    // This holds for the failing cases too, where page 0 was there to load and page 1 was not.
    EXPECT_EQ(renderer->liveTextures, 0);
  }
}

// The two lines differ by the word "external", which tells a maintainer which packer the bad file
// was in. The first case stores the good bytes under another name, so the lookup fails; the second
// finds the name but gets just 7 bytes.
TEST_F(LoadFontTest, CharsetFailureLinesNameTheFile) {
  struct Case {
    const char* what;
    bool external;
    std::string log;
  } cases[] = {
      {"absent from the main packer", false,
       "# CManagedWorld::LoadFont LoadFontCharsetFromPacker failed! (\"font.charset\")\n"},
      {"damaged in the external packer", true,
       "# CManagedWorld::LoadFont LoadFontCharsetFromPacker external failed! (\"font.charset\")\n"},
  };
  SetGameParams({"LOAD_FONT_TYPE = 2", "MAIN_FONT_CHARSET_FILE_PATH = font.charset"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(dir.File("log.txt").c_str());
    // The main packer's good copy is not tried once the external packer holds the name.
    OpenMain(PackerWriter().Add(c.external ? "font.charset" : "other", kCharset));
    ClosePackerRecord(&world.m_externalPacker);
    if (c.external) OpenExternal(PackerWriter().Add("font.charset", kCharset.substr(0, 7)));
    EXPECT_EQ(world.LoadFont(true), K_FAIL);
    EXPECT_EQ(Log(), c.log);
  }
}

TEST_F(LoadFontTest, CharsetFromLooseFilesWithAPagePattern) {
  SetMode(RESOURCE_MODE_FILES);
  // Loads are recorded and not decoded, so the test needs no page pictures on disk and can compare
  // the exact paths asked for.
  renderer->fakeTextureLoads = true;
  dir.Write("fonts/main.charset", kCharset);
  // Page paths are joined to the data path and not to the folder of the charset file: with the
  // default pattern, fonts/main.charset still looks for charset.0.png at the top.
  struct Case {
    const char* patternLine;  // null: the default pattern
    Strings loads;
  } cases[] = {
      {nullptr, {"file " + dir.Path() + "/charset.0.png", "file " + dir.Path() + "/charset.1.png"}},
      {"MAIN_FONT_CHARSET_TEXTURE_PATH = fonts/page%d.png",
       {"file " + dir.Path() + "/fonts/page0.png", "file " + dir.Path() + "/fonts/page1.png"}},
      // The pattern is data, never a format: only "%d" is replaced.
      {"MAIN_FONT_CHARSET_TEXTURE_PATH = %s%x_%d.png",
       {"file " + dir.Path() + "/%s%x_0.png", "file " + dir.Path() + "/%s%x_1.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patternLine ? c.patternLine : "default");
    renderer->textureLoads.clear();
    if (c.patternLine)
      SetGameParams({"MAIN_FONT_CHARSET_FILE_PATH = fonts/main.charset", c.patternLine});
    else
      SetGameParams({"MAIN_FONT_CHARSET_FILE_PATH = fonts/main.charset"});
    EXPECT_EQ(world.LoadFont(true), K_OK);
    EXPECT_EQ(renderer->textureLoads, c.loads);
  }
  // A missing page gives the texture loader's message, which names the page alone.
  renderer->fakeLoadResult = K_FAIL;
  SetGameParams({"MAIN_FONT_CHARSET_FILE_PATH = fonts/main.charset"});
  EXPECT_EQ(world.LoadFont(true), K_FAIL);
  // The name appears without the data path, though the load itself was asked for with the full
  // path.
  EXPECT_EQ(Utf8(si->m_szError), "Missing file: charset.0.png");
}

TEST_F(LoadFontTest, UnloadReleasesTheFontAndEverythingItHolds) {
  OpenMain(PackerWriter()
               .Add("font.charset", kCharset)
               .Add("charset.0.png", GreyPng(2))
               .Add("charset.1.png", GreyPng(2)));
  SetGameParams({"MAIN_FONT_CHARSET_FILE_PATH = font.charset"});
  ASSERT_EQ(world.LoadFont(true), K_OK);
  // A second load replaces the first font.
  ASSERT_EQ(world.LoadFont(true), K_OK);
  // Two loads of two pages each leave 2 live textures; 4 would mean that the first font was
  // dropped without a release.
  EXPECT_EQ(renderer->liveTextures, 2);
  world.Unload();
  EXPECT_EQ(world.m_pFont, nullptr);
  // Each engine list is checked separately, and the list number is printed to show which kind of
  // object was left behind.
  for (int list = 0; list < eEngineListCount; ++list) EXPECT_EQ(renderer->leaksAtUnload[list], 0) << list;
}

}  // namespace
