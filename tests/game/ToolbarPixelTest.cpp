// The toolbar's bar, frame and menubar drawn by the Direct3D renderer in an offscreen window of
// 320 x 240 virtual units and read back.
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "ImageWriters.h"
#include "PackerWriter.h"
#include "Params.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "Toolbar.h"
#include "WideStrings.h"
#include "render/3DEngine.h"
#include "scene/3DContainer.h"

namespace {

// The window has as many pixels as virtual units, so the probes below are both layout positions
// and pixel positions.
constexpr int kWidth = 320, kHeight = 240;
// kBar is the bar colour from the parameters below: red 10, green 200 and blue 30 are 0A, C8 and
// 1E.
constexpr DWORD kMenubar = 0xE02020, kEdge = 0x2020E0, kBar = 0x0AC81E;
// The quarters of the two button pictures: top-left, top-right, bottom-left, bottom-right.
constexpr DWORD kIngame[4] = {0x808000, 0x008080, 0xF0F0F0, 0x800080};
// Three quarters share one grey, so the orange can be seen only if the pause button takes exactly
// the lower-right one.
constexpr DWORD kModes[4] = {0x404040, 0x404040, 0x404040, 0xF09000};

// A picture of one colour, made as four equal quarters; clear is handed on to make it transparent.
std::string SolidPng(DWORD rgb, bool clear = false) {
  const DWORD quarters[4] = {rgb, rgb, rgb, rgb};
  return QuarterPng(quarters, clear);
}

// The menubar's width of 20 comes from its file name. The bar is 30 high, so it fills x 20 to 320
// and y 210 to 240. The buttons are 16 wide around x 10, which leaves strips of menubar between
// them.
const char kParams[] =
    "[MENUBAR]\n"
    "MENUBAR_TEXTURE_FILE_NAME = menubar.20x240.png\n"
    "BUTTON_WIDTH = 16\n"
    "OBJCTIF_BUTTON_POS_X = 10\nOBJCTIF_BUTTON_POS_Y = 50\n"
    "ZOOM_BUTTON_POS_X = 10\nZOOM_BUTTON_POS_Y = 100\n"
    "PAUSE_BUTTON_POS_X = 10\nPAUSE_BUTTON_POS_Y = 150\n"
    "[TOOLBAR]\n"
    "TOOLBAR_HEIGHT_SIMPLE_TEXTS_SIZE = 30\n"
    "TOOLBAR_HEIGHT_SIMPLE_TEXTS_COLOR_R = 10\nTOOLBAR_HEIGHT_SIMPLE_TEXTS_COLOR_G = 200\n"
    "TOOLBAR_HEIGHT_SIMPLE_TEXTS_COLOR_B = 30\n"
    "TOOLBAR_BORDER_HEIGHT_REF = 8\n";

// Loads a real toolbar from a packer written for the test, draws its three parts once, and
// compares single pixels with the layout worked out by hand from kParams.
TEST(ToolbarPixelTest, BarFrameAndMenubarWhereTheLayoutPutsThem) {
  RendererWindow rw;
  ASSERT_TRUE(OpenRenderer(rw, RendererKind::DX81, kWidth, kHeight));
  SharedInfos* si = rw.world.m_pSharedInfos;
  si->m_alphaSwitch.byCurrent = 1;
  const std::string paramsText = kParams;
  CParamsFromAddress params(reinterpret_cast<const BYTE*>(paramsText.data()), (DWORD)paramsText.size());

  TempDir dir;
  PackerWriter packer;
  for (const char* part : {"up_left", "up", "up_right", "left", "right", "bottom_left", "bottom", "bottom_right"})
    packer.Add(std::string("toolbar_") + part + ".png", SolidPng(kEdge));
  // A clear body lets the bar show through the frame.
  packer.Add("toolbar_body.png", SolidPng(0, true));
  packer.Add("menubar.20x240.png", SolidPng(kMenubar));
  packer.Add("buttons.ingame.png", QuarterPng(kIngame)).Add("buttons.modes.png", QuarterPng(kModes));
  const std::string path = dir.File("toolbar.pak");
  ASSERT_TRUE(packer.WriteTo(path));
  ASSERT_EQ(rw.world.SetParameters(nullptr, &params, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr),
            0);

  CToolbar toolbar(si);
  ASSERT_EQ(toolbar.Load(), 0);
  // No level text and a locked camera: the inactive objective and zoom, and the pause.
  const bool shown[eMenubarButtonCount] = {false, true, false, true, true};
  // The button types run from 0 to 4 and serve as indexes into shown. The active and inactive
  // forms of a button share one position, so just one of each pair may be visible.
  for (int k = 0; k < eMenubarButtonCount; ++k) toolbar.m_pRoot->FindByType((DWORD)k)->SetVisible(shown[k]);

  ASSERT_GE(rw.engine->BeginFrame(), 0);
  // The bar goes first and the frame over it: the frame's opaque edges must cover the bar's
  // colour, while its clear body leaves it visible.
  toolbar.RenderBar();
  toolbar.RenderFrame();
  toolbar.RenderMenubar();
  int w = 0, h = 0;
  const std::vector<BYTE> frame = ReadFrame(rw, &w, &h);
  rw.engine->EndFrame();
  // The toolbar gives up its textures while the renderer that made them is still open.
  toolbar.Unload();
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);

  struct Probe {
    const char* name;
    int x, y;
    DWORD rgb;
  };
  const Probe probes[] = {
      {"menubar above the buttons", 10, 20, kMenubar},
      {"menubar beside the bar", 10, 230, kMenubar},
      {"inactive objective: the lower-left quarter", 10, 50, kIngame[2]},
      {"inactive zoom: the lower-right quarter", 10, 100, kIngame[3]},
      {"pause: the second picture's lower-right quarter", 10, 150, kModes[3]},
      {"menubar between the buttons", 10, 75, kMenubar},
      {"bar through the clear body", 170, 225, kBar},
      {"frame's upper edge", 170, 213, kEdge},
      {"frame's lower edge", 170, 237, kEdge},
      {"frame's left edge", 23, 225, kEdge},
      {"frame's right edge", 316, 225, kEdge},
      {"the scene above the bar", 170, 100, 0x000000},
      {"the scene just above the bar", 170, 207, 0x000000},
      {"the scene right of the menubar", 22, 100, 0x000000},
  };
  // EXPECT with the probe's name lets one run report each wrong spot. The edge probes lie 3 or 4
  // pixels inside the bar's outline, and y 207 lies 3 above it.
  for (const Probe& p : probes) EXPECT_EQ(FramePixel(frame, kWidth, p.x, p.y), p.rgb) << p.name;
  CloseRenderer(rw);
  ClosePackerRecord(&si->m_mainPacker);
}

}  // namespace
