// The screen change cross-fade as the world holds it: the capture texture's size by renderer,
// the quads of the four orientations, the fade, a capture after the window was resized, and
// the world's load and unload of it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Modules.h"
#include "RendererFixture.h"
#include "Screenshot.h"
#include "TestWorld.h"
#include "render/3DView.h"

namespace {

const HRESULT kFail = (HRESULT)0x80000001;

// The base supplies the renderer, shared infos and world. Each test picks a renderer and a window
// size, then loads the screenshot itself, because Load reads both.
class ScreenshotTest : public RendererFixtureFor<TestWorld> {
 protected:
  void SetUp() override {
    RendererFixtureFor<TestWorld>::SetUp();
    renderer->Load(nullptr);
    UseRenderer(4);
    Resize(1024, 768);
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    si->m_iOrientation = 1;
    si->m_dFrameFactor = 1.0;
  }
  // Unload must come before the base tears down the renderer that made the texture and the object.
  // Tests that use the world's own screenshot leave this one null.
  void TearDown() override {
    if (shot) shot->Unload();
    shot.reset();
    RendererFixtureFor<TestWorld>::TearDown();
  }
  void UseRenderer(int id) { si->m_selectedRenderer.pDescriptor = &g_aRendererModules[id]; }
  // Changes just the recorded window size. The screenshot learns of it at its next Load or
  // Capture.
  void Resize(WORD width, WORD height) {
    si->m_wRealWidth = width;
    si->m_wRealHeight = height;
  }
  // Call it once in a test: a second call would delete the first screenshot without unloading it.
  HRESULT Load() {
    shot.reset(new CScreenshot(si));
    return shot->Load(1024);
  }
  // The cast relies on the fixture's recording renderer having made the texture. The result is
  // null once a remake has failed.
  RecordingTexture* Texture() { return static_cast<RecordingTexture*>(shot->m_pShotTexture); }
  RecordingObject* Object() { return static_cast<RecordingObject*>(shot->m_pShotObject); }
  // Vertices are read between Lock and Unlock, and the value is copied out before the lock is
  // given up.
  Vec2 UV(int vertex) {
    Vec2 uv;
    Object()->Lock();
    Object()->GetVertexUV(&uv, vertex);
    Object()->Unlock(false);
    return uv;
  }
  Vec3 Position(int vertex) {
    Vec3 p;
    Object()->Lock();
    Object()->GetVertexPosition(&p, vertex);
    Object()->Unlock(false);
    return p;
  }

  std::unique_ptr<CScreenshot> shot;
};

struct SizeCase {
  const char* label;
  int renderer;  // index of the renderer's descriptor
  WORD width, height;
  WORD textureWidth, textureHeight;
  // The frame lies at the bottom left of the texture, so right is width / texture width and top is
  // 1 - height / texture height.
  float right, top;  // the frame's corners in the texture
};
// GoogleTest finds this by its name and prints the label in failure messages in place of the raw
// bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.label; }

class ScreenshotSizeTest : public ScreenshotTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(ScreenshotSizeTest, TheTextureFitsTheWindowAsTheRendererNeeds) {
  const SizeCase& c = GetParam();
  UseRenderer(c.renderer);
  Resize(c.width, c.height);
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(shot->m_wShotWidth, c.width);
  EXPECT_EQ(shot->m_wShotHeight, c.height);
  EXPECT_EQ(Texture()->m_wWidth, c.textureWidth);
  EXPECT_EQ(Texture()->m_wHeight, c.textureHeight);
  EXPECT_EQ(Texture()->m_wBits, 24);
  EXPECT_EQ(Texture()->m_dwTextureFlags, 1u);
  EXPECT_EQ(Texture()->m_dwTextureFlags2, 0x52u);
  // 24 bits are 3 bytes a pixel, all 0, so the texture is black until a frame is captured.
  EXPECT_EQ(Texture()->pixels, std::vector<BYTE>((size_t)c.textureWidth * c.textureHeight * 3, 0));
  // Group 0 shows the frame upright: its top-left corner at (0, top), its bottom-right at
  // (right, 1).
  EXPECT_FLOAT_EQ(UV(0).x, 0.0f);
  EXPECT_FLOAT_EQ(UV(0).y, c.top);
  EXPECT_FLOAT_EQ(UV(3).x, c.right);
  EXPECT_FLOAT_EQ(UV(3).y, 1.0f);
}

// Renderers 4, 5, 7 and 8 raise each side to the next power of two, while 1 and 2 keep the
// window's size. For 800 x 600 both sides become 1024, right is 0.78125 and top is 0.4140625. A
// side that is already a power of two stays. The labels become test names, so they hold letters
// and digits alone.
INSTANTIATE_TEST_SUITE_P(
    Table, ScreenshotSizeTest,
    testing::Values(SizeCase{"OpenGLRaised", 4, 1024, 768, 1024, 1024, 1.0f, 0.25f},
                    SizeCase{"Direct3DKept", 2, 1024, 768, 1024, 768, 1.0f, 0.0f},
                    SizeCase{"Direct3D9Kept", 1, 800, 600, 800, 600, 1.0f, 0.0f},
                    SizeCase{"OpenGLBothSides", 4, 800, 600, 1024, 1024, 800.0f / 1024, 1.0f - 600.0f / 1024},
                    SizeCase{"OpenGLESRaised", 5, 640, 480, 1024, 512, 640.0f / 1024, 1.0f - 480.0f / 512},
                    SizeCase{"PSGLRaised", 7, 300, 200, 512, 256, 300.0f / 512, 1.0f - 200.0f / 256},
                    SizeCase{"PSPGURaised", 8, 480, 272, 512, 512, 480.0f / 512, 1.0f - 272.0f / 512},
                    SizeCase{"PowerOfTwoStays", 4, 512, 256, 512, 256, 1.0f, 0.0f}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.label); });

TEST_F(ScreenshotTest, FourQuadsOverTheVirtualScreenOneForEachOrientation) {
  ASSERT_EQ(Load(), 0);  // the OpenGL renderer: top 0.25
  const float t = 0.25f;
  struct Corner {
    float x, y, u, v;
  };
  // Strip order: top-left, top-right, bottom-left, bottom-right of the quad on screen.
  const Corner expected[4][4] = {
      {{-512, -384, 0, t}, {512, -384, 1, t}, {-512, 384, 0, 1}, {512, 384, 1, 1}},
      {{-512, -384, 1, 1}, {512, -384, 0, 1}, {-512, 384, 1, t}, {512, 384, 0, t}},
      {{-512, -384, 0, t}, {512, -384, 1, t}, {-512, 384, 0, 1}, {512, 384, 1, 1}},
      {{-384, -512, 1, t}, {384, -512, 1, 1}, {-384, 512, 0, t}, {384, 512, 0, 1}},
  };
  for (int g = 0; g < 4; ++g)
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE("group " + std::to_string(g) + " vertex " + std::to_string(k));
      const Corner& e = expected[g][k];
      EXPECT_EQ(Position(g * 4 + k).x, e.x);
      EXPECT_EQ(Position(g * 4 + k).y, e.y);
      EXPECT_FLOAT_EQ(UV(g * 4 + k).x, e.u);
      EXPECT_FLOAT_EQ(UV(g * 4 + k).y, e.v);
    }
  // The corners are laid around the origin, and the matrix moves them to the middle of the 1024 x
  // 768 virtual screen.
  EXPECT_EQ(Object()->m_pMatrix->m[12], 512.0f);
  EXPECT_EQ(Object()->m_pMatrix->m[13], 384.0f);
  EXPECT_EQ(Object()->GetTexture(0, 0), shot->m_pShotTexture);
}

TEST_F(ScreenshotTest, EachOrientationDrawsItsGroup) {
  ASSERT_EQ(Load(), 0);
  // Indexed by orientation from 1; entry 0 is not used. Orientations 3 and 4 draw groups 3 and 2,
  // so the numbers do not simply follow each other.
  const int groups[5] = {0, 0, 1, 3, 2};
  for (int orientation = 1; orientation <= 4; ++orientation) {
    renderer->m_pView->m_iViewOrientation = orientation;
    renderer->drawCalls.clear();
    shot->RenderAlpha(255);
    EXPECT_EQ(renderer->drawCalls,
              std::vector<std::string>{"RenderGroup " + Object()->tag + " " + std::to_string(groups[orientation])})
        << "orientation " << orientation;
  }
}

TEST_F(ScreenshotTest, ACaptureFadesOutInThirteenTicks) {
  ASSERT_EQ(Load(), 0);
  // Idle: nothing is drawn.
  shot->Update();
  shot->Render();
  EXPECT_TRUE(renderer->drawCalls.empty());
  EXPECT_EQ(shot->m_fAlpha, 0.0f);
  // The recording back end cannot copy a frame; the fade starts all the same.
  EXPECT_EQ(shot->Capture(0, 0, 0, 0), kFail);
  EXPECT_EQ(shot->m_fAlpha, 1.0f);
  shot->Render();
  EXPECT_EQ(Object()->lastRenderColor >> 24, 255u);
  int ticks = 0;
  // The limit of 100 ends the loop if the alpha never falls, so the tick count below fails and the
  // test does not hang.
  while (shot->m_fAlpha > 0.0f && ticks < 100) {
    shot->Update();
    ++ticks;
    renderer->drawCalls.clear();
    shot->Render();
    if (shot->m_fAlpha > 0.0f) {
      EXPECT_EQ(renderer->drawCalls.size(), 1u);
      // The product is cut and not rounded: after the first tick 0.925 * 255 = 235.875 gives 235.
      EXPECT_EQ(Object()->lastRenderColor >> 24, (DWORD)(shot->m_fAlpha * 255.0f));
    } else {
      EXPECT_TRUE(renderer->drawCalls.empty());
    }
  }
  EXPECT_EQ(ticks, 14);  // 13 ticks leave 0.025; the 14th reaches 0 and stops there
  EXPECT_EQ(shot->m_fAlpha, 0.0f);
  // Twice the frame factor, half the ticks.
  shot->Capture(0, 0, 0, 0);
  si->m_dFrameFactor = 2.0;
  ticks = 0;
  while (shot->m_fAlpha > 0.0f && ticks < 100) shot->Update(), ++ticks;
  // The step doubles from 0.075 to 0.15, so 6 ticks leave 0.1 and the 7th reaches 0.
  EXPECT_EQ(ticks, 7);
}

TEST_F(ScreenshotTest, ACaptureAfterAResizeRemakesTheTexture) {
  ASSERT_EQ(Load(), 0);
  // Taken after the load, so later counts show whether a remake gave the old texture back.
  const int textures = renderer->liveTextures;
  C3DTexture* before = shot->m_pShotTexture;
  shot->Capture(0, 0, 0, 0);
  EXPECT_EQ(shot->m_pShotTexture, before);  // same size: kept
  Resize(640, 480);
  shot->Capture(0, 0, 0, 0);
  EXPECT_EQ(shot->m_wShotWidth, 640);
  EXPECT_EQ(shot->m_wShotHeight, 480);
  EXPECT_EQ(Texture()->m_wWidth, 1024);
  EXPECT_EQ(Texture()->m_wHeight, 512);
  // The same count as before the resize: the new texture took the place of the old one.
  EXPECT_EQ(renderer->liveTextures, textures);
  EXPECT_EQ(shot->m_fAlpha, 1.0f);
  // When the new texture cannot be made, nothing is left to capture into.
  renderer->textureCreateResult = kFail;
  Resize(800, 600);
  // The capture before left the alpha at 1, so it is cleared to show that the failed one does not
  // start a fade.
  shot->m_fAlpha = 0.0f;
  EXPECT_EQ(shot->Capture(0, 0, 0, 0), kFail);
  EXPECT_EQ(shot->m_pShotTexture, nullptr);
  EXPECT_EQ(shot->m_pShotObject, nullptr);
  EXPECT_EQ(shot->m_fAlpha, 0.0f);
  // Must be harmless with neither texture nor object.
  shot->Render();
  // One fewer than at the start: the old texture was released although no new one could be made.
  EXPECT_EQ(renderer->liveTextures, textures - 1);
}

TEST_F(ScreenshotTest, TheWorldLoadsItAndGivesItBack) {
  ASSERT_EQ(world.LoadScreenshot(), 0);
  ASSERT_NE(world.m_pScreenshot, nullptr);
  EXPECT_EQ(world.m_pScreenshot->m_nTextureSize, 1024);
  EXPECT_NE(world.m_pScreenshot->m_pShotTexture, nullptr);
  world.Unload();
  EXPECT_EQ(world.m_pScreenshot, nullptr);
  for (int list = 0; list < eEngineListCount; ++list) EXPECT_EQ(renderer->leaksAtUnload[list], 0) << list;
  // A texture that cannot be made fails the world's step.
  TestWorld other;
  // A second world does not go through the fixture's setup, so it borrows the math and the
  // renderer and gets its own window size.
  other.m_pSharedInfos->m_p3DMath = &math;
  other.Set3DEngine(renderer);
  other.m_pSharedInfos->m_wRealWidth = 1024;
  other.m_pSharedInfos->m_wRealHeight = 768;
  renderer->textureCreateResult = kFail;
  EXPECT_EQ(other.LoadScreenshot(), kFail);
  // The failed step leaves the screenshot object in the world, so the test has to unload and
  // delete it.
  other.m_pScreenshot->Unload();
  delete other.m_pScreenshot;
  other.m_pScreenshot = nullptr;
  // Lets go of the borrowed renderer before this world is destroyed, since the fixture still uses
  // it in TearDown.
  other.Set3DEngine(nullptr);
}

}  // namespace
