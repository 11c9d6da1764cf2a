// The border frame: a quarter of the picture wide around it, in the [BORDER] colour, through
// the scene matrix.
#include <gtest/gtest.h>

#include <memory>

#include "Borders.h"
#include "BuiltinParams.h"
#include "Params.h"
#include "RecordingObjects.h"
#include "UiFixture.h"

namespace {

// Loads a CBorders over the recording renderer and reads back what it built: vertices, flags, the
// group and the matrix of the last draw. SetUp only constructs the object, so a test can set the
// picture size, the parameters or a renderer failure before it calls Load itself. TearDown unloads
// even after a failed Load, and does so before the base fixture, whose si the borders were built
// with, is taken down.
class BordersTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    borders.reset(new CBorders(si));
  }
  void TearDown() override {
    borders->Unload();
    borders.reset();
    UiFixture::TearDown();
  }
  RecordingObject* Frame() { return static_cast<RecordingObject*>(borders->m_pBorderObject); }

  std::unique_ptr<CBorders> borders;
};

TEST_F(BordersTest, AFrameAQuarterOfThePictureWideInTheBorderColour) {
  data.m_fBackgroundTextureWidth = 1000.0f;
  data.m_fBackgroundTextureHeight = 600.0f;
  struct Case {
    const char* what;
    bool gameText;
    DWORD colour;
  };
  // Without parameters the colour falls back to opaque white; the built-in text gives opaque
  // black.
  const Case cases[] = {{"keys missing", false, 0xFFFFFFFFu}, {"the built-in game text", true, 0xFF000000u}};
  CParamsFromAddress game(g_abyGameParams, g_abyGameParamsSize);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    si->m_pGameParams = c.gameText ? &game : nullptr;
    ASSERT_EQ(borders->Load(), 0);
    RecordingObject* frame = Frame();
    EXPECT_EQ(frame->m_dwCreateFlags & 0x1FFFFu, 0x8010u);
    EXPECT_EQ(frame->m_dwRenderFlags, 0x421u);
    ASSERT_EQ(frame->m_nVertexCount, 10u);
    // Inner and outer corners alternate, the outer ones a quarter further out: 1000 / 4 = 250 and
    // 600 / 4 = 150. The first pair comes again at the end to close the ring, so the strip has 10
    // vertices and 10 - 2 = 8 triangles.
    const float expected[10][2] = {{0, 0},      {-250, -150}, {1000, 0},  {1250, -150}, {1000, 600},
                                   {1250, 750}, {0, 600},     {-250, 750}, {0, 0},      {-250, -150}};
    frame->Lock();
    for (int i = 0; i < 10; ++i) {
      Vec3 p;
      frame->GetVertexPosition(&p, i);
      EXPECT_EQ(p.x, expected[i][0]) << i;
      EXPECT_EQ(p.y, expected[i][1]) << i;
      EXPECT_EQ(frame->GetVertexDiffuse(i), c.colour) << i;
    }
    frame->Unlock(false);
    int base = 0, count = 0, start = 0, primitives = 0, type = -1;
    frame->GetGroup(0, &base, nullptr, &start, &count, &primitives, &type, nullptr, nullptr);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(primitives, 8);
    EXPECT_EQ(type, (int)ePrimitiveTriangleStrip);
  }
}

TEST_F(BordersTest, FollowsTheSceneMatrix) {
  ASSERT_EQ(borders->Load(), 0);
  // Set after Load, so the frame has to pick the matrix up in Update or Render. Scale sits in
  // elements 0 and 5, translation in 12 and 13.
  data.m_matSceneCamera = Matrix{{1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1, 0, -40, 25, 0, 1}};
  borders->Update();
  borders->Render();
  EXPECT_EQ(Frame()->lastRenderMatrix.m[0], 1.5f);
  EXPECT_EQ(Frame()->lastRenderMatrix.m[12], -40.0f);
  EXPECT_EQ(Frame()->lastRenderMatrix.m[13], 25.0f);
}

TEST_F(BordersTest, ARefusedObjectFailsTheLoad) {
  renderer->objectInitResult = (HRESULT)0x80000001;
  EXPECT_EQ(borders->Load(), (HRESULT)0x80000001);
  EXPECT_EQ(borders->m_pBorderObject, nullptr);
}

}  // namespace
