// The main menu drawn by the Direct3D renderer in an offscreen window and read back: each row's
// frame, its text and the play row's profile icon where the layout puts them, and the
// navigation row beside it.
#include <gtest/gtest.h>

#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "BuiltinParams.h"
#include "HiddenObjectsWorld.h"
#include "ImageWriters.h"
#include "MemoryStream.h"
#include "MenuDialogFileWriter.h"
#include "PackerWriter.h"
#include "Params.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "StringsTable.h"
#include "TempDir.h"
#include "UniformFont.h"
#include "WideStrings.h"
#include "menu/MenuDialog.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr DWORD kClear = 0x000000;
constexpr DWORD kCorner = 0xFF3030, kEdge = 0x30FF30, kBody = 0x3030FF, kText = 0xFFFFFF;
// The cells of the 2 x 2 pictures: top-left, top-right, bottom-left, bottom-right.
constexpr DWORD kCells[4] = {0xFFFF30, 0x30FFFF, 0xFF30FF, 0x808080};
constexpr DWORD kOther = 0x604020;

// An 8 x 8 picture of one colour, or of four 4 x 4 cells.
std::string Png(const DWORD* colours, bool cells) {
  PngFixture png;
  png.width = png.height = 8;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const DWORD rgb = cells ? colours[(y / 4) * 2 + x / 4] : colours[0];
      png.rows.push_back((uint8_t)(rgb >> 16));
      png.rows.push_back((uint8_t)(rgb >> 8));
      png.rows.push_back((uint8_t)rgb);
      png.rows.push_back(0xFF);
    }
  return WritePngBytes(png);
}

class MainMenuPixelTest : public testing::Test {
 protected:
  void SetUp() override {
    rw.pWorld = &world;
    ASSERT_TRUE(OpenRenderer(rw, RendererKind::DX81, kWidth, kHeight));
    opened = true;
    si = world.m_pSharedInfos;
    si->m_dwClearColor = 0xFF000000 | kClear;
    si->m_alphaSwitch.byCurrent = 1;
    world.m_uIdentityFlags = 0x2000;  // packer mode
    world.m_iPlatform = PLATFORM_WIN32;
    world.m_menuFontSize = {16.0f, 24.0f, 0};
    world.m_gameFontSize = {10.0f, 20.0f, 0};
    strings.reset(new CStringsManager(si));
    world.m_pStringsManager = strings.get();
    strings->OnRawSymbols(0, u"");
    strings->SetLineBreakRules(0);
    std::vector<std::u16string> entries;
    for (int i = 0; i < MENU_ITEM_COUNT; ++i) entries.push_back(u"I" + std::u16string(1, (char16_t)(u'0' + i % 10)));
    SetStrings(strings.get(), entries);
    MakeFont();
    params.reset(new CParamsFromAddress(g_abyGameParams, g_abyGameParamsSize));
    OpenPacker();
    si->m_pGameParams = params.get();
  }
  void TearDown() override {
    if (menu) menu->Unload();
    menu.reset();
    if (world.m_pFont) {
      world.m_pFont->Release();
      delete world.m_pFont;
      world.m_pFont = nullptr;
    }
    if (fontTexture) rw.engine->ReleaseTexture(fontTexture);
    world.m_pStringsManager = nullptr;
    si->m_pGameParams = nullptr;
    ClosePackerRecord(&si->m_mainPacker);
    if (opened) CloseRenderer(rw);
  }

  // Every character a solid white block, 16 x 24 at the menu font size.
  void MakeFont() {
    world.m_pFont = NewUniformFont(si);
    fontTexture = rw.engine->CreateTexture(1, TEXTURE2_MIN_NEAREST | TEXTURE2_MAG_NEAREST);
    ASSERT_NE(fontTexture, nullptr);
    std::vector<BYTE> white(8 * 8 * 4, 0xFF);
    ASSERT_GE(fontTexture->MakeTextureFromRaw(8, 8, 32, white.data(), nullptr), 0);
    world.m_pFont->m_pQuadObject->SetGroupTexture(fontTexture, 0, 0);
  }
  void OpenPacker() {
    const DWORD corner[] = {kCorner}, edge[] = {kEdge}, body[] = {kBody}, other[] = {kOther};
    PackerWriter packer;
    const char* parts[] = {"up_left", "up", "up_right", "left", "body", "right", "bottom_left", "bottom", "bottom_right"};
    for (int part = 0; part < 9; ++part) {
      const DWORD* colour = part == 4 ? body : (part % 2 == 0 ? corner : edge);
      packer.Add(std::string("textures.Desktop/dlg_") + parts[part] + ".png", Png(colour, false));
    }
    packer.Add("textures/buttons.nav.png", Png(kCells, true));
    packer.Add("textures/buttons.profiles.png", Png(kCells, true));
    for (const char* name : {"textures/buttons.slider.png", "textures/buttons.lyx.png", "textures/extended.edition.png",
                             "textures/buttons.modes.png", "textures/buttons.langs.png",
                             "textures.Desktop/logo.windows.128x128.png"})
      packer.Add(name, Png(other, false));
    const std::string path = dir.File("menu.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
  }

  CHiddenObjectsWorld world;
  RendererWindow rw;
  bool opened = false;
  SharedInfos* si = nullptr;
  std::unique_ptr<CStringsManager> strings;
  std::unique_ptr<CParams> params;
  std::unique_ptr<CMenuDialog> menu;
  C3DTexture* fontTexture = nullptr;
  TempDir dir;
};

TEST_F(MainMenuPixelTest, FramesTextsIconAndNavigationRow) {
  menu.reset(new CMenuDialog(si));
  const std::string body = MenuDialogBody(MenuDialogFileSpec());
  CMemoryStream stream(reinterpret_cast<const BYTE*>(body.data()), (DWORD)body.size(), STREAM_READ);
  ASSERT_EQ(menu->Read(&stream), 0);
  ASSERT_EQ(menu->Load(), 0);
  ASSERT_EQ(menu->Show(eDialogMain), 0);
  menu->Update();
  menu->HideNavButtons();
  menu->ShowNavButtons(true, true, true);
  menu->UpdateNavButtons();

  ASSERT_GE(rw.engine->BeginFrame(), 0);
  menu->Render();
  menu->RenderNavButtons();
  int w = 0, h = 0;
  const std::vector<BYTE> frame = ReadFrame(rw, &w, &h);
  rw.engine->EndFrame();
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);

  // Four button rows ("I0", "I4", "I5", "I7"): frames 80 x 43.2 (edges at -40..40 and -22..22
  // around the centre, borders of 16), 73.92 apart, centred on 0.6 of the height.
  const float rows[4] = {349.92f, 423.84f, 497.76f, 571.68f};
  struct Probe {
    float dx, dy;
    DWORD colour;
    const char* what;
  };
  const Probe probes[] = {
      {0, 0, kText, "text"},          {-12, 8, kText, "text's first letter"},
      {-21, 0, kBody, "body left"},   {20, 0, kBody, "body right"},
      {0, -18, kEdge, "upper edge"},  {0, 18, kEdge, "lower edge"},
      {-37, 0, kEdge, "left edge"},   {37, 0, kEdge, "right edge"},
      {-37, -18, kCorner, "corner"},  {37, 18, kCorner, "corner"},
      {0, -27, kClear, "above"},      {46, 0, kClear, "beside"},
  };
  for (float y : rows)
    for (const Probe& p : probes)
      EXPECT_EQ(FramePixel(frame, w, (int)(512 + p.dx), (int)(y + p.dy)), p.colour) << p.what << " of the row at " << y;
  // The play row's profile picture: the first cell, 64 x 64, 0.0488 of the width left of the frame.
  const float iconX = 512 - (0.0488f * kWidth + 40);
  EXPECT_EQ(FramePixel(frame, w, (int)iconX, (int)rows[0]), kCells[0]);
  // Filtered pictures blend with the next cell within a texel of its edge: 16 pixels here.
  EXPECT_EQ(FramePixel(frame, w, (int)(iconX + 20), (int)(rows[0] - 20)), kCells[0]);
  EXPECT_EQ(FramePixel(frame, w, (int)(iconX - 36), (int)rows[0]), kClear);
  EXPECT_EQ(FramePixel(frame, w, (int)iconX, (int)rows[1]), kClear);
  // The navigation row: close the first cell, next-with-close the second, previous the third.
  const struct {
    int x;
    DWORD colour;
  } nav[] = {{944, kCells[0]}, {838, kCells[1]}, {90, kCells[2]}};
  for (const auto& n : nav) {
    EXPECT_EQ(FramePixel(frame, w, n.x, 688), n.colour) << n.x;
    EXPECT_EQ(FramePixel(frame, w, n.x + 20, 688 + 20), n.colour) << n.x;
    EXPECT_EQ(FramePixel(frame, w, n.x, 688 + 36), kClear) << n.x;
  }
}

}  // namespace
