// A popup page drawn by the Direct3D renderer in an offscreen window and read back: a page
// without a speaker centred on the screen, and a spoken page in its bubble while it types. The
// font's glyphs are solid boxes, so each character's ink is a box of the font size.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BubbleText.h"
#include "GameData.h"
#include "GlyphFixtures.h"
#include "ImageWriters.h"
#include "Labels.h"
#include "PackerWriter.h"
#include "PopupText.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "TestWorld.h"
#include "WideStrings.h"
#include "font/KestrinFont.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr float kCharWidth = 16, kCharHeight = 20;
constexpr DWORD kClear = 0x202020, kBubble = 0x3060C0, kWhite = 0xFFFFFF, kBlack = 0x000000;

std::string SolidPng(DWORD rgb) {
  PngFixture png;
  png.width = png.height = 16;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int i = 0; i < 16 * 16; ++i) {
    png.rows.push_back((uint8_t)(rgb >> 16));
    png.rows.push_back((uint8_t)(rgb >> 8));
    png.rows.push_back((uint8_t)rgb);
    png.rows.push_back(0xFF);
  }
  return WritePngBytes(png);
}

HRESULT PrintWithTestFont(const Vec3* pPosition, DWORD dwColor, const float* pScale, WORD wFlags,
                          const WCHAR* szText, void* pFont) {
  return PrintTextWithFont(static_cast<CKestrinFont*>(pFont), pPosition, dwColor, pScale, wFlags, szText);
}

class PopupPixelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(rw, RendererKind::DX81, kWidth, kHeight));
    si = rw.world.m_pSharedInfos;
    // The elements were made before the renderer's record existed.
    font.m_pSharedInfos = bubble.m_pSharedInfos = labels.m_pSharedInfos = popup.m_pSharedInfos = si;
    si->m_dwClearColor = 0xFF000000 | kClear;
    si->m_alphaSwitch.byCurrent = 1;
    si->m_dFrameFactor = 1.0;
    // The popup reaches the font and the resource mode through a managed world.
    game.m_uIdentityFlags = 0x2000;
    game.m_iFontType = FONT_KIND_TRUETYPE;
    game.m_pFont = &font;
    si->m_pWorld = &game;
    data.m_wPopupTextFlags = TEXT_SCREEN_CENTER_X | TEXT_SCREEN_CENTER_Y;
    data.m_matBackgroundScale = Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    si->m_pGameData = &data;
    ASSERT_NO_FATAL_FAILURE(LoadFont());
    ASSERT_NO_FATAL_FAILURE(LoadBubble());
    ASSERT_NO_FATAL_FAILURE(LoadLabels());
    PopupTextParts parts;
    parts.pBubble = &bubble;
    parts.pLabels = &labels;
    parts.pfTextDraw = PrintWithTestFont;
    parts.pTextDrawData = &font;
    popup.SetParts(parts);
    ASSERT_EQ(popup.Load(kCharWidth, kCharHeight), 0);
  }
  void TearDown() override {
    popup.Unload();
    bubble.Unload();
    labels.Release();
    font.Release();
    si->m_pGameData = nullptr;
    si->m_pWorld = &rw.world;
    game.m_pFont = nullptr;
    ClosePackerRecord(&si->m_mainPacker);
    CloseRenderer(rw);
  }
  // Every glyph of 'X' is the whole of a white picture: a box of the font size.
  void LoadFont() {
    ASSERT_EQ(font.Create(FONT_SCREEN, 1024), 0);
    GlyphTableDesc table;
    table.byCharSize = 16;
    table.fTextureWidth = table.fTextureHeight = 16;
    table.rects['X' - 32] = {0, 0, 1, 1};
    dir.Write("boxes.png", SolidPng(kWhite));
    ASSERT_TRUE(WriteGlyphFile(dir.File("boxes.glyph"), table));
    ASSERT_EQ(font.LoadFontGlyphFromFile(WideFromBytes(dir.File("boxes.png")).c_str(),
                                         WideFromBytes(dir.File("boxes.glyph")).c_str()),
              0);
  }
  void LoadBubble() {
    PackerWriter packer;
    for (const char* name : {"bubble_up_left.png", "bubble_up.png", "bubble_up_right.png", "bubble_left.png",
                             "bubble_body.png", "bubble_right.png", "bubble_bottom_left.png", "bubble_bottom.png",
                             "bubble_bottom_right.png", "bubble_arrow.png"})
      packer.Add(name, SolidPng(kBubble));
    const std::string path = dir.File("bubble.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(rw.world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr),
              0);
    ASSERT_EQ(bubble.Load(), 0);
  }
  // One plate on the left with its anchor up and left of the centre; its model draws nothing.
  void LoadLabels() {
    ASSERT_EQ(labels.Create(), 0);
    labels.m_pLabelRecords = new LabelRecord[1]{{0, 40, {-60, -40, 0}, LABEL_SIDE_LEFT}};
    labels.m_nLabelRecords = 1;
    ASSERT_EQ(labels.m_p3DObject->Create(1, 4, 4), 0);
  }
  std::vector<BYTE> DrawPopup() {
    EXPECT_GE(rw.engine->BeginFrame(), 0);
    popup.RenderBackdrop(false, false, false);
    popup.Render();
    int w = 0, h = 0;
    std::vector<BYTE> frame = ReadFrame(rw, &w, &h);
    rw.engine->EndFrame();
    EXPECT_EQ(w, kWidth);
    return frame;
  }
  // Pixels off what expected says (at most a few reported); -1 skips a pixel near an edge.
  static int CountOff(const std::vector<BYTE>& frame, const std::function<int(float x, float y)>& expected) {
    int off = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int want = expected(x + 0.5f, y + 0.5f);
        if (want < 0) continue;
        const DWORD got = FramePixel(frame, kWidth, x, y);
        if (got != (DWORD)want && ++off <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " instead of " << want;
      }
    return off;
  }
  // Inside the box [x0, x1) x [y0, y1), 1.5 pixels clear of its edges: 1; near an edge: -1; else 0.
  static int Inside(float x, float y, float x0, float y0, float x1, float y1) {
    const float m = 1.5f;
    if (x > x0 + m && x < x1 - m && y > y0 + m && y < y1 - m) return 1;
    if (x > x0 - m && x < x1 + m && y > y0 - m && y < y1 + m) return -1;
    return 0;
  }

  RendererWindow rw;
  SharedInfos* si = nullptr;
  TestWorld game;
  GameData data{};
  TempDir dir;
  CKestrinFont font{nullptr};
  CBubbleText bubble{nullptr};
  CLabels labels{nullptr, 0};
  CPopupText popup{nullptr};
};

TEST_F(PopupPixelTest, APageWithoutASpeakerStandsWhiteInTheMiddle) {
  popup.SetText(-1, u"XX#XXXX");
  popup.NextPage(true);
  popup.OnFrame(POPUP_COMMAND_NEXT, 0);
  ASSERT_EQ(std::u16string(popup.m_szShown), u"XXXX");
  // Four boxes of 16 x 20, centred on the 320 x 240 screen.
  const std::vector<BYTE> frame = DrawPopup();
  EXPECT_EQ(CountOff(frame,
                     [](float x, float y) {
                       const int in = Inside(x, y, 128, 110, 192, 130);
                       return in < 0 ? -1 : in ? (int)kWhite : (int)kClear;
                     }),
            0);
}

TEST_F(PopupPixelTest, ASpokenPageTypesBlackInItsBubble) {
  popup.SetText(-1, u"\\L=1\\XXXXXX");
  popup.NextPage(true);
  while (popup.m_nPopupState != ePopupTyping) popup.OnFrame(POPUP_PAGE_CHANGED, 0);
  popup.OnFrame(POPUP_PAGE_CHANGED, 0);
  popup.OnFrame(POPUP_PAGE_CHANGED, 0);
  ASSERT_EQ(std::u16string(popup.m_szShown), u"XXX");
  // The page is 96 x 20, laid out centred on the screen from the anchor (-60, -40): it starts
  // at (52, 70) and the typed part covers its first three boxes. The bubble, 1.5 borders
  // larger than the page, stands around it at the anchor with its arrow under it on the left.
  const std::vector<BYTE> frame = DrawPopup();
  EXPECT_EQ(CountOff(frame,
                     [](float x, float y) {
                       const int typed = Inside(x, y, 52, 70, 100, 90);
                       if (typed) return typed < 0 ? -1 : (int)kBlack;
                       const int frameIn = Inside(x, y, 28, 46, 172, 114);
                       if (frameIn) return frameIn < 0 ? -1 : (int)kBubble;
                       const int arrow = Inside(x, y, 50, 114, 100, 164);
                       if (arrow) return -1;  // its picture's alpha edges are the bubble's own
                       return (int)kClear;
                     }),
            0);
}

}  // namespace
