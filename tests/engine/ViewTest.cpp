// The view's base behaviour through the recording back end: the screen and camera projections
// for each orientation, the size exchanges and their shared flag, the view matrix and the
// viewport.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "SharedInfos.h"
#include "World.h"
#include "math/3DMath.h"
#include "render/3DEngine.h"
#include "render/3DView.h"

namespace {

using Strings = std::vector<std::string>;

const float kHalfPi = 1.57079633f;

class ViewTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    si->m_fViewFieldDeg = 45.0f;
    si->m_fViewNear = 1.0f;
    si->m_fViewFar = 20000.0f;
    si->m_fViewNearScreen = -1000.0f;
    si->m_fViewFarScreen = 1000.0f;
    si->m_wVirtualWidth = si->m_wRealWidth = 1024;
    si->m_wVirtualHeight = si->m_wRealHeight = 768;
    ASSERT_EQ(renderer->Load(nullptr), 0);
    view = renderer->m_pView;
    ASSERT_NE(view, nullptr);
    renderer->deviceCalls.clear();
  }
  void TearDown() override {
    RendererFixture::TearDown();
  }

  // Normalised device coordinates of a point through a projection.
  Vec3 Project(const Matrix& m, float x, float y, float z) {
    Vec4 v = {x, y, z, 1.0f};
    math.Vec4Transform(&v, &v, &m);
    return Vec3{v.x / v.w, v.y / v.w, v.z / v.w};
  }

  C3DView* view = nullptr;
};

TEST_F(ViewTest, ScreenProjectionMapsDisplayPixelsForEachOrientation) {
  struct Corner {
    float x, y, ndcX, ndcY;
  };
  struct Case {
    int mode;
    float angle;
    std::vector<Corner> corners;
  };
  // 1024 x 768 display. Portrait modes draw a 768-wide, 1024-tall screen turned onto it.
  const Case cases[] = {
      {ORIENTATION_LANDSCAPE, 0.0f, {{0, 0, -1, 1}, {1024, 768, 1, -1}, {512, 384, 0, 0}, {1024, 0, 1, 1}}},
      {ORIENTATION_LANDSCAPE_UPSIDE_DOWN, 2 * kHalfPi, {{0, 0, 1, -1}, {1024, 768, -1, 1}, {512, 384, 0, 0}}},
      {ORIENTATION_PORTRAIT,
       -kHalfPi,
       {{0, 0, 1, 1}, {768, 0, 1, -1}, {0, 1024, -1, 1}, {768, 1024, -1, -1}, {384, 512, 0, 0}}},
      {ORIENTATION_PORTRAIT_UPSIDE_DOWN,
       kHalfPi,
       {{0, 0, -1, -1}, {768, 0, -1, 1}, {0, 1024, 1, -1}, {768, 1024, 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_NEAR(view->SetOrientation(c.mode), c.angle, 1e-6);
    EXPECT_EQ(view->m_iViewOrientation, c.mode);
    EXPECT_EQ(si->m_wVirtualWidth, 1024);  // the window pair is the one exchanged
    for (const Corner& k : c.corners) {
      Vec3 ndc = Project(si->m_matOrtho, k.x, k.y, 0);
      EXPECT_NEAR(ndc.x, k.ndcX, 1e-5) << k.x << "," << k.y;
      EXPECT_NEAR(ndc.y, k.ndcY, 1e-5) << k.x << "," << k.y;
    }
    // Depth from the screen's near to far distance.
    EXPECT_NEAR(Project(si->m_matOrtho, 0, 0, 500).z, -0.5f, 1e-6);
  }
}

TEST_F(ViewTest, CameraProjectionUsesTheFieldOfViewAspectAndAngle) {
  const float t = std::tan(22.5f * 3.14159265f / 180.0f);
  const float aspect = 1024.0f / 768.0f;
  struct Case {
    int mode;
    Vec3 point;  // in camera space
    float ndcX, ndcY;
  };
  const Case cases[] = {
      {ORIENTATION_LANDSCAPE, {0, t * 100, 100}, 0, 1},              // top of the field of view
      {ORIENTATION_LANDSCAPE, {t * aspect * 50, 0, 50}, 1, 0},       // its right edge
      {ORIENTATION_LANDSCAPE_UPSIDE_DOWN, {0, t * 100, 100}, 0, -1},
      {ORIENTATION_PORTRAIT, {0, t * 100, 100}, 1 / aspect, 0},      // turned a quarter
      {ORIENTATION_PORTRAIT_UPSIDE_DOWN, {0, t * 100, 100}, -1 / aspect, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    view->SetOrientation(c.mode);
    EXPECT_FLOAT_EQ(si->m_fAspect, aspect);
    Vec3 ndc = Project(si->m_matProjection, c.point.x, c.point.y, c.point.z);
    EXPECT_NEAR(ndc.x, c.ndcX, 1e-5);
    EXPECT_NEAR(ndc.y, c.ndcY, 1e-5);
  }
  view->SetOrientation(ORIENTATION_LANDSCAPE);
  EXPECT_NEAR(Project(si->m_matProjection, 0, 0, 1).z, -1, 1e-5);
  EXPECT_NEAR(Project(si->m_matProjection, 0, 0, 20000).z, 1, 1e-4);
  // The projection is loaded into the device at once.
  EXPECT_EQ(renderer->deviceCalls.back(), "Apply3D");
}

TEST_F(ViewTest, OrientationsShareOneSwappedFlag) {
  struct Step {
    const char* call;
    int mode;
    int realW, realH, virtualW, virtualH;
    bool swapped;
  };
  const Step steps[] = {
      {"window", ORIENTATION_PORTRAIT, 768, 1024, 1024, 768, true},
      // Already exchanged.
      {"window", ORIENTATION_PORTRAIT_UPSIDE_DOWN, 768, 1024, 1024, 768, true},
      // The window's exchange counts for both, and the next step undoes one that never happened.
      {"display", ORIENTATION_PORTRAIT, 768, 1024, 1024, 768, true},
      {"display", ORIENTATION_LANDSCAPE, 768, 1024, 768, 1024, false},
      {"window", ORIENTATION_LANDSCAPE, 768, 1024, 768, 1024, false},
      {"window", 7, 768, 1024, 768, 1024, false},  // unknown: nothing exchanged
      {"display", ORIENTATION_PORTRAIT_UPSIDE_DOWN, 768, 1024, 1024, 768, true},
      {"window", ORIENTATION_LANDSCAPE_UPSIDE_DOWN, 1024, 768, 1024, 768, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.call) + " " + std::to_string(s.mode));
    if (s.call[0] == 'w')
      view->SetOrientation(s.mode);
    else
      view->SetDisplayOrientation(s.mode);
    EXPECT_EQ(si->m_wRealWidth, s.realW);
    EXPECT_EQ(si->m_wRealHeight, s.realH);
    EXPECT_EQ(si->m_wVirtualWidth, s.virtualW);
    EXPECT_EQ(si->m_wVirtualHeight, s.virtualH);
    EXPECT_EQ(view->m_bSwapped != 0, s.swapped);
    EXPECT_EQ(view->m_iViewOrientation, s.mode);
  }
}

TEST_F(ViewTest, UnknownModeKeepsTheAngle) {
  view->SetOrientation(ORIENTATION_PORTRAIT_UPSIDE_DOWN);
  EXPECT_NEAR(view->SetOrientation(9), kHalfPi, 1e-6);
  // The display orientation changes the screen layout but not the angle.
  view->SetDisplayOrientation(ORIENTATION_LANDSCAPE);
  EXPECT_NEAR(view->m_fAngle, kHalfPi, 1e-6);
}

TEST_F(ViewTest, DisplayOrientationSetsTheViewportToTheDisplaySize) {
  EXPECT_EQ(view->SetDisplayOrientation(ORIENTATION_PORTRAIT), 0);
  EXPECT_EQ(renderer->deviceCalls,
            (Strings{"SetDisplayOrientation 3", "Apply3D", "SetViewport 0,0,768,1024"}));
  EXPECT_FLOAT_EQ(si->m_fAspect, 768.0f / 1024.0f);
  renderer->deviceCalls.clear();
  view->ResetViewport();
  EXPECT_EQ(renderer->deviceCalls, (Strings{"SetViewport 0,0,1024,768"}));
}

TEST_F(ViewTest, ZeroDisplayHeightGivesAFiniteAspect) {
  si->m_wVirtualHeight = 0;
  view->UpdateProjection();
  EXPECT_TRUE(std::isfinite(si->m_fAspect));
}

TEST_F(ViewTest, ViewMatrixIsTheInverseCamera) {
  math.MatrixIdentity(&si->m_matCamera);
  math.MatrixRotateY(&si->m_matCamera, 0.5f);
  si->m_matCamera.m[12] = 10;
  si->m_matCamera.m[13] = -4;
  si->m_matCamera.m[14] = 7;
  EXPECT_EQ(view->ResetViewMatrix(), 0);
  Matrix product;
  math.MatrixMultiply(&product, &si->m_matCamera, &si->m_matView);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5) << i;

  // A singular camera fails and leaves the copy.
  si->m_matCamera = Matrix{};
  EXPECT_LT(view->UpdateViewMatrix(), 0);
}

}  // namespace
