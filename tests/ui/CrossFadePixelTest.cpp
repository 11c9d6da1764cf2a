// The screen change cross-fade drawn by both renderers in an offscreen window and read back:
// frame A is captured, frame B drawn, and the capture over it at a few alphas mixes the two
// pixel by pixel. The background's black fade and an intro picture are checked the same way.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Background.h"
#include "GameData.h"
#include "ImageWriters.h"
#include "PackerWriter.h"
#include "Params.h"
#include "RendererHarness.h"
#include "Screenshot.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"

namespace {

// Not a power of two on either side: the OpenGL renderer copies into 512 x 256.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
// A screen quad coloured by its vertices.
constexpr DWORD kColouredRenderFlags = 0x421;

using Frame = std::vector<BYTE>;

std::string SolidPng(int size, DWORD (*texel)(int x, int y, int size)) {
  PngFixture png;
  png.width = png.height = (uint32_t)size;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const DWORD c = texel(x, y, size);
      png.rows.push_back((uint8_t)(c >> 16));
      png.rows.push_back((uint8_t)(c >> 8));
      png.rows.push_back((uint8_t)c);
      png.rows.push_back(0xFF);
    }
  return WritePngBytes(png);
}

DWORD White(int, int, int) { return 0xFFFFFF; }
// Four quadrants: red, green above; blue, yellow below.
DWORD Quadrants(int x, int y, int size) {
  const bool right = x >= size / 2, bottom = y >= size / 2;
  return bottom ? (right ? 0xFFFF00 : 0x0000FF) : (right ? 0x00FF00 : 0xFF0000);
}

class CrossFadePixelTest : public testing::TestWithParam<RendererKind> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(rw, GetParam(), kWidth, kHeight));
    si = rw.world.m_pSharedInfos;
    si->m_alphaSwitch.byCurrent = 1;
    si->m_dwClearColor = 0xFF000000;
  }
  void TearDown() override {
    for (C3DObject* o : meshes) rw.engine->ReleaseObject(o);
    ClosePackerRecord(&si->m_mainPacker);
    CloseRenderer(rw);
  }
  // A quad over the whole window with four different corners: a flip or a shift of the copy
  // shows in every pixel.
  C3DObject* Ramp(DWORD topLeft, DWORD topRight, DWORD bottomLeft, DWORD bottomRight) {
    C3DObject* o = rw.engine->CreateObject(OBJECT_VERTEX_SCREEN | OBJECT_INDEX16, kColouredRenderFlags);
    if (!o) return nullptr;
    meshes.push_back(o);
    if (o->Create(1, 4, 4) < 0 || o->Lock() < 0) return nullptr;
    o->SetSequentialIndices();
    o->SetGroup(0, 0, 4, 0, 4, 2, ePrimitiveTriangleStrip, eCullNone, 0);
    o->SetVertex(0, 0, 0, 0, topLeft, 0, 0, 0, 0, 0, 0);
    o->SetVertex(1, kWidth, 0, 0, topRight, 0, 0, 0, 0, 0, 0);
    o->SetVertex(2, 0, kHeight, 0, bottomLeft, 0, 0, 0, 0, 0, 0);
    o->SetVertex(3, kWidth, kHeight, 0, bottomRight, 0, 0, 0, 0, 0, 0);
    o->Unlock(true);
    return o;
  }
  // One frame: what draw puts on screen, read back before it is presented.
  template <typename Draw>
  Frame DrawFrame(Draw draw) {
    EXPECT_GE(rw.engine->BeginFrame(), 0);
    draw();
    int w = 0, h = 0;
    Frame frame = ReadFrame(rw, &w, &h);
    rw.engine->EndFrame();
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    return frame;
  }
  // Every pixel of got against the mix of over at alpha (0 to 255) on under, channel by
  // channel within the tolerance; the number of pixels off (at most a few reported).
  static int CountOffMix(const Frame& got, const Frame& over, const Frame& under, int alpha, int tolerance) {
    int off = 0;
    if (got.size() != over.size() || got.size() != under.size()) return -1;
    for (size_t i = 0; i < got.size(); i += 4)
      for (size_t c = 0; c < 3; ++c) {
        const double want = (over[i + c] * alpha + under[i + c] * (255.0 - alpha)) / 255.0;
        if (std::abs(got[i + c] - want) > tolerance) {
          if (++off <= 5)
            ADD_FAILURE() << "alpha " << alpha << " pixel " << (i / 4) % kWidth << "," << (i / 4) / kWidth
                          << " channel " << c << ": " << (int)got[i + c] << " instead of " << want;
          break;
        }
      }
    return off;
  }

  RendererWindow rw;
  SharedInfos* si = nullptr;
  std::vector<C3DObject*> meshes;
  TempDir dir;
};

TEST_P(CrossFadePixelTest, TheCaptureFadesFromFrameAToFrameB) {
  CScreenshot shot(si);
  ASSERT_EQ(shot.Load(1024), 0);
  C3DObject* a = Ramp(0xFFE02010, 0xFF20E040, 0xFF3050E0, 0xFFF0F0A0);
  C3DObject* b = Ramp(0xFF103020, 0xFF806000, 0xFF00A0A0, 0xFF402080);
  ASSERT_TRUE(a && b);
  const Frame frameA = DrawFrame([&] {
    a->Render();
    EXPECT_EQ(shot.Capture(0, 0, 0, 0), 0);
  });
  EXPECT_EQ(shot.m_fAlpha, 1.0f);
  const Frame frameB = DrawFrame([&] { b->Render(); });
  for (int alpha : {255, 191, 128, 64, 0}) {
    const Frame mixed = DrawFrame([&] {
      b->Render();
      shot.RenderAlpha(alpha);
    });
    EXPECT_EQ(CountOffMix(mixed, frameA, frameB, alpha, 2), 0) << "alpha " << alpha;
  }
  // The fade as the world runs it: each frame's alpha from the last update.
  si->m_dFrameFactor = 4.0;
  shot.Update();
  const int alpha = (int)(shot.m_fAlpha * 255.0f);
  EXPECT_EQ(alpha, (int)((1.0f - 0.3f) * 255.0f));
  const Frame fading = DrawFrame([&] {
    b->Render();
    shot.Render();
  });
  EXPECT_EQ(CountOffMix(fading, frameA, frameB, alpha, 2), 0);
  shot.Unload();
}

TEST_P(CrossFadePixelTest, TheBackgroundFadesToBlackAndShowsALogoUpright) {
  PackerWriter packer;
  for (const char* name : {"loading_lower_right.png", "loading_centered.png", "dlg_background.png"})
    packer.Add(name, SolidPng(8, White));
  packer.Add("logo.png", SolidPng(16, Quadrants));
  const std::string path = dir.File("background.pak");
  ASSERT_TRUE(packer.WriteTo(path));
  ASSERT_EQ(rw.world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
  const std::string text = "\xEF\xBB\xBF////////\r\n[LOGOS_INTRO]\r\nLOGO_TEXTURE_Q = logo.png\r\n";
  CParamsFromAddress params(reinterpret_cast<const BYTE*>(text.data()), (DWORD)text.size());
  si->m_pGameParams = &params;
  GameData data{};
  data.m_aszLogoTexture[0][0] = u'Q';
  si->m_pGameData = &data;

  CBackground background(si);
  ASSERT_EQ(background.Load(), 0);
  ASSERT_EQ(background.GetFirstLogo(), 0);
  C3DObject* b = Ramp(0xFF103020, 0xFF806000, 0xFF00A0A0, 0xFF402080);
  ASSERT_NE(b, nullptr);
  const Frame frameB = DrawFrame([&] { b->Render(); });
  const Frame black(frameB.size(), 0);
  for (int alpha : {255, 128, 40}) {
    const Frame faded = DrawFrame([&] {
      b->Render();
      background.RenderFade(alpha);
    });
    EXPECT_EQ(CountOffMix(faded, black, frameB, alpha, 2), 0) << "alpha " << alpha;
  }
  const Frame logo = DrawFrame([&] { background.RenderLogo(); });
  // The quadrants' inner parts, away from the filtered seams.
  for (int y = 0; y < kHeight; y += 7)
    for (int x = 0; x < kWidth; x += 7) {
      const int dx = x - kWidth / 2, dy = y - kHeight / 2;
      if (std::abs(dx) < 16 || std::abs(dy) < 16) continue;
      const DWORD want = Quadrants(dx > 0 ? 1 : 0, dy > 0 ? 1 : 0, 2);
      EXPECT_EQ(FramePixel(logo, kWidth, x, y), want) << x << "," << y;
    }
  background.Unload();
  si->m_pGameData = nullptr;
  si->m_pGameParams = nullptr;
}

INSTANTIATE_TEST_SUITE_P(BothRenderers, CrossFadePixelTest, testing::Values(RendererKind::DX81, RendererKind::GL),
                         [](const testing::TestParamInfo<RendererKind>& info) {
                           return std::string(info.param == RendererKind::DX81 ? "Direct3D" : "OpenGL");
                         });

}  // namespace
