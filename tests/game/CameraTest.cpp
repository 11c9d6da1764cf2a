// The scene camera: its arithmetic over plain values as tables of cases, then the world's
// operations over a level, the toolbar's bars and the game data's matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "Camera.h"
#include "GameFixture.h"
#include "Toolbar.h"

namespace {

// A 1024 x 768 screen with a 60-unit menubar and a 45-unit toolbar over a 2000 x 1000 picture:
// the fit zoom is the height's, 723 / 1000.
CameraFrame Frame() {
  // Zeroing the record leaves zoom mode 0 and the fixed, locked, aligned and reversed switches
  // off, so a case sets only what it changes.
  CameraFrame f = {};
  f.fScreenWidth = 1024;
  f.fScreenHeight = 768;
  f.fMenubarWidth = 60;
  f.fToolbarHeight = 45;
  f.fPictureWidth = 2000;
  f.fPictureHeight = 1000;
  f.fMaxZoom = 2.0f;
  return f;
}

// The width alone would give (1024 - 60) / 2000 = 0.482, so the height's ratio wins. At this zoom
// the picture is exactly as high as the 723 units the toolbar leaves, which closes the y range to
// the single value 0.
const float kFit = 0.723f;

// A frame of factor 1 that asks for nothing: no step, toggle, hold or easing. What
// ConstrainCameraView then changes comes from the limits alone.
CameraRequest Request() {
  CameraRequest r = {};
  r.dFrameFactor = 1.0;
  return r;
}

// m and b are the menubar's width and the toolbar's height, W and H the picture's size; the screen
// stays 1024 x 768.
struct FitCase {
  const char* name;
  float m, b, W, H;
  float fit;
};

// The larger ratio covers the free area on both axes. For 500 x 2000 the width gives 964 / 500 =
// 1.928 against the height's 723 / 2000 = 0.3615. For 1024 x 768 both give 0.9414, as the free 964
// x 723 is again 4:3.
TEST(CameraArithmetic, FitZoomIsTheLargerOfTheTwoAxes) {
  const FitCase cases[] = {
      {"height wins", 60, 45, 2000, 1000, 0.723f},
      {"width wins", 60, 45, 500, 2000, 1.928f},
      {"no bars", 0, 0, 1024, 768, 1.0f},
      {"equal axes", 60, 45, 1024, 768, 964.0f / 1024},
  };
  for (const FitCase& c : cases) {
    CameraFrame f = Frame();
    f.fMenubarWidth = c.m;
    f.fToolbarHeight = c.b;
    f.fPictureWidth = c.W;
    f.fPictureHeight = c.H;
    EXPECT_NEAR(CameraFitZoom(f), c.fit, 1e-5) << c.name;
    EXPECT_NEAR(CameraFitZoomX(f), (1024 - c.m) / c.W, 1e-6) << c.name;
    EXPECT_NEAR(CameraFitZoomY(f), (768 - c.b) / c.H, 1e-6) << c.name;
  }
}

struct ZoomCase {
  const char* name;
  int mode;
  bool locked, easing, toggle;
  float maxZoom, zoom, step;
  float expected;
};

TEST(CameraArithmetic, ZoomRules) {
  const ZoomCase cases[] = {
      {"-1 is the fit zoom", 0, false, false, false, 2.0f, -1.0f, 0.0f, kFit},
      {"a step adds", 0, false, false, false, 2.0f, 1.0f, 0.25f, 1.25f},
      {"below fit stops at fit", 0, false, false, false, 2.0f, 0.8f, -0.5f, kFit},
      {"above the maximum stops there", 0, false, false, false, 2.0f, 1.9f, 0.5f, 2.0f},
      {"a maximum below fit wins", 0, false, false, false, 0.5f, 1.0f, 0.0f, 0.5f},
      {"toggle from fit", 0, false, false, true, 2.0f, kFit, 0.0f, 2.0f},
      {"toggle from the maximum", 0, false, false, true, 2.0f, 2.0f, 0.0f, kFit},
      {"toggle from between", 0, false, false, true, 2.0f, 1.5f, 0.0f, 2.0f},
      {"mode 1 fixes fit", 1, false, false, false, 2.0f, 1.5f, 0.3f, kFit},
      {"mode 2 fixes the maximum", 2, false, false, false, 2.0f, 1.0f, -0.3f, 2.0f},
      {"a locked zoom is fit", 0, true, false, false, 2.0f, 1.5f, 0.3f, kFit},
      {"a locked zoom moves while easing", 0, true, true, false, 2.0f, 1.5f, 0.3f, 1.8f},
  };
  for (const ZoomCase& c : cases) {
    CameraFrame f = Frame();
    f.nZoomMode = c.mode;
    f.bZoomLocked = c.locked;
    f.fMaxZoom = c.maxZoom;
    CameraRequest r = Request();
    r.bEasing = c.easing;
    r.bToggle = c.toggle;
    r.fZoomStep = c.step;
    Vec3 p = {-200, -100, 0};
    float zoom = c.zoom;
    ConstrainCameraView(f, r, &p, &zoom, nullptr);
    EXPECT_NEAR(zoom, c.expected, 1e-5) << c.name;
  }
}

// The picture point under the focus before the change is under it after.
TEST(CameraArithmetic, ZoomKeepsThePointUnderTheFocus) {
  // focus is the screen point expected to stay put. The toggle row sets the pointer elsewhere, at
  // (100, 100), to show that a toggle does not use it.
  struct Case {
    const char* name;
    bool toggle;
    float step;
    Vec3 pointer;
    Vec3 focus;
  };
  // Both results stay inside the position limits, as a clamp would shift the point. The wheel step
  // goes to zoom 1.2 and x = 400 - 700 * 1.2 = -440, within -1376 to 60; the toggle goes to zoom 2
  // and x = 512 - 812 * 2 = -1112, within -2976 to 60.
  const Case cases[] = {
      {"a wheel step about the pointer", false, 0.2f, {400, 300, 0}, {400, 300, 0}},
      {"a toggle about the screen centre", true, 0.0f, {100, 100, 0}, {512, 384, 0}},
  };
  for (const Case& c : cases) {
    CameraFrame f = Frame();
    CameraRequest r = Request();
    r.bToggle = c.toggle;
    r.fZoomStep = c.step;
    r.vPointer = c.pointer;
    Vec3 p = {-300, -200, 0};
    float zoom = 1.0f;
    const float u = (c.focus.x - p.x) / zoom, v = (c.focus.y - p.y) / zoom;
    ConstrainCameraView(f, r, &p, &zoom, nullptr);
    // With an unchanged zoom the two checks below would pass without testing anything.
    ASSERT_NE(zoom, 1.0f) << c.name;
    EXPECT_NEAR((c.focus.x - p.x) / zoom, u, 1e-3) << c.name;
    EXPECT_NEAR((c.focus.y - p.y) / zoom, v, 1e-3) << c.name;
  }
}

// The 65535 markers in from lie far beyond either range, so the result is the end itself.
struct ClampCase {
  const char* name;
  float maxZoom, zoom;
  Vec3 from;
  Vec3 expected;
};

TEST(CameraArithmetic, PositionHeldInsideThePicturesRange) {
  // At zoom 1 the x range runs from 1024 - 2000 = -976 to the menubar's 60, y from
  // 768 - 45 - 1000 = -277 to 0. A picture smaller than the area (zoom 0.3 under a maximum
  // of 0.3: 600 x 300) lies between x 60 and 424, y 0 and 423.
  const ClampCase cases[] = {
      {"inside stays", 2.0f, 1.0f, {-500, -100, 0}, {-500, -100, 0}},
      {"left end", 2.0f, 1.0f, {65535, 65535, 0}, {60, 0, 0}},
      {"right end", 2.0f, 1.0f, {-65535, -65535, 0}, {-976, -277, 0}},
      {"small picture, low end", 0.3f, 0.3f, {-65535, -65535, 0}, {60, 0, 0}},
      {"small picture, high end", 0.3f, 0.3f, {65535, 65535, 0}, {424, 423, 0}},
      {"small picture, between", 0.3f, 0.3f, {200, 100, 0}, {200, 100, 0}},
  };
  for (const ClampCase& c : cases) {
    CameraFrame f = Frame();
    // The small picture needs the lower maximum: under 2.0 a zoom of 0.3 would be raised to the
    // fit zoom 0.723 and the picture would no longer be small.
    f.fMaxZoom = c.maxZoom;
    Vec3 p = c.from;
    float zoom = c.zoom;
    ConstrainCameraView(f, Request(), &p, &zoom, nullptr);
    EXPECT_NEAR(p.x, c.expected.x, 1e-2) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-2) << c.name;
  }
}

// A fixed camera ignores the position it is given and sits at the end its alignment names. A
// locked zoom first becomes fit, so the right end is 1024 - 1446 = -422. While easing, the
// alignment is set aside and only the clamp holds, which leaves (-500, -100) alone at zoom 1.
TEST(CameraArithmetic, FixedAndAlignedCameras) {
  struct Case {
    const char* name;
    bool fixed, locked, easing, right, bottom;
    Vec3 expected;
  };
  // Zoom 1: the right end is 1024 - 2000, the bottom end 768 - 45 - 1000.
  const Case cases[] = {
      {"fixed, left and top", true, false, false, false, false, {60, 0, 0}},
      {"fixed, right and bottom", true, false, false, true, true, {-976, -277, 0}},
      {"locked zoom aligns at fit", false, true, false, true, false, {1024 - 2000 * kFit, 0, 0}},
      {"locked zoom while easing clamps", false, true, true, true, true, {-500, -100, 0}},
  };
  for (const Case& c : cases) {
    CameraFrame f = Frame();
    f.bCameraFixed = c.fixed;
    f.bZoomLocked = c.locked;
    f.bAlignedRight = c.right;
    f.bAlignedBottom = c.bottom;
    CameraRequest r = Request();
    r.bEasing = c.easing;
    Vec3 p = {-500, -100, 0};
    float zoom = 1.0f;
    ConstrainCameraView(f, r, &p, &zoom, nullptr);
    EXPECT_NEAR(p.x, c.expected.x, 1e-3) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-3) << c.name;
  }
}

// The widening follows 1 - cos(band * 90 degrees), so a full band gives the whole 241 and x ends
// at 301. When released, the band drops by 0.1 before it is used: 0.9 gives a share of 0.8436, and
// x ends near 263.3.
TEST(CameraArithmetic, RubberBandWidensOnlyWhileHeldAboveFit) {
  struct Case {
    const char* name;
    bool held, panReversed;
    float zoom, band;
    float expectedBand;
    float expectedX;  // from far to the left
  };
  // At zoom 1 a band of 1 widens x by (1024 - 60) / 4 = 241 at both ends.
  const float r09 = (float)(1.0 - std::cos(0.9 * 1.5707963267948966));
  const Case cases[] = {
      {"held, full band", true, false, 1.0f, 1.0f, 1.0f, 60 + 241.0f},
      {"released, the band falls first", false, false, 1.0f, 1.0f, 0.9f, 60 + 241.0f * r09},
      {"at fit nothing widens", true, false, kFit, 1.0f, 1.0f, 60},
      {"reversed pan never widens", true, true, 1.0f, 1.0f, 1.0f, 60},
      {"no band", true, false, 1.0f, 0.0f, 0.0f, 60},
  };
  for (const Case& c : cases) {
    CameraFrame f = Frame();
    f.bPanReversed = c.panReversed;
    CameraRequest r = Request();
    r.bHeld = c.held;
    // Far beyond the left end, so that x lands on the widened limit and shows its value.
    Vec3 p = {65535, 0, 0};
    float zoom = c.zoom, band = c.band;
    ConstrainCameraView(f, r, &p, &zoom, &band);
    EXPECT_NEAR(band, c.expectedBand, 1e-5) << c.name;
    EXPECT_NEAR(p.x, c.expectedX, 1e-2) << c.name;
  }
}

// Each call takes off 0.1 times the frame factor. The second would reach -0.05 but stops at
// exactly 0, hence the exact comparison. A null band must be accepted, as callers without a rubber
// band pass one.
TEST(CameraArithmetic, BandRelaxesToZero) {
  float band = 0.15f;
  RelaxCameraBand(&band, 1.0);
  EXPECT_NEAR(band, 0.05f, 1e-6);
  RelaxCameraBand(&band, 1.0);
  EXPECT_EQ(band, 0.0f);
  RelaxCameraBand(nullptr, 1.0);
}

// Progress is the sine of ease * 90 degrees: at 0.5 it is 0.7071, so x is 70.7 and zoom 1.7071.
// The second step would bring ease to 1.1; it is cut to 1, the view lands on the target and the
// call returns true.
TEST(CameraArithmetic, EasedMoveFollowsASineAndEnds) {
  Vec3 p = {0, 0, 0};
  float zoom = 1.0f, ease = 0.0f;
  const Vec3 target = {100, 50, 0};
  EXPECT_FALSE(EaseCameraStep(&p, &zoom, target, 2.0f, &ease, 0.5));
  const float s = (float)std::sin(0.5 * 1.5707963267948966);
  EXPECT_NEAR(p.x, 100 * s, 1e-3);
  EXPECT_NEAR(zoom, 1 + s, 1e-5);
  EXPECT_TRUE(EaseCameraStep(&p, &zoom, target, 2.0f, &ease, 0.6));
  EXPECT_EQ(ease, 1.0f);
  EXPECT_NEAR(p.x, 100, 1e-4);
  EXPECT_NEAR(p.y, 50, 1e-4);
  EXPECT_NEAR(zoom, 2.0f, 1e-6);
}

// ---- The world's camera ----

class WorldCameraTest : public GameFixture {
 protected:
  // The base comes first because it makes si, the world and the game data used here. The sizes
  // repeat those of Frame(), so the fit zoom is again 0.723; height mode 1 selects the 90-unit
  // toolbar instead. The param exists only after GiveParams.
  void SetUp() override {
    GameFixture::SetUp();
    toolbar.reset(new CToolbar(si));
    toolbar->m_fMenubarWidth = 60;
    toolbar->m_heights[0].fSize = 45;
    toolbar->m_heights[1].fSize = 90;
    toolbar->SetHeightMode(0);
    world.m_pToolbar = toolbar.get();
    level = AddLevel();
    level->m_fRefWidth = 2000;
    level->m_fRefHeight = 1000;
    level->GiveParams(1);
    param = level->GetParam(0);
    world.m_nCurrentLevel = 0;
    world.m_nState = eStatePlay;
    data->m_fMaxZoomRefRatio = 2.0f;
  }
  void TearDown() override {
    // The world only borrows the toolbar, so its pointer is dropped before the base takes the
    // world down; the toolbar itself lives until the fixture is destroyed.
    world.m_pToolbar = nullptr;
    GameFixture::TearDown();
  }
  std::unique_ptr<CToolbar> toolbar;
  // Owned by the fixture's level list and deleted in GameFixture::TearDown; param points into this
  // level's params.
  TestLevel* level = nullptr;
  LevelParam* param = nullptr;
};

// The third argument leaves the toolbar out: 768 / 1000 = 0.768 instead of 723 / 1000. In height
// mode 1 the toolbar takes 90, so (768 - 90) / 1000 = 0.678.
TEST_F(WorldCameraTest, FitZoomLeavesTheBarsUnlessTheLevelHidesThem) {
  EXPECT_NEAR(world.GetFitZoom(2000, 1000, false, false), 0.723f, 1e-6);
  EXPECT_NEAR(world.GetFitZoom(2000, 1000, true, false), 0.768f, 1e-6);
  EXPECT_NEAR(world.GetFitZoomX(1000, true), 1.024f, 1e-6);
  toolbar->SetHeightMode(1);
  EXPECT_NEAR(world.GetFitZoomY(1000, false), 0.678f, 1e-6);
  param->m_bToolbarHidden = 1;
  param->m_bMenubarHidden = 1;
  EXPECT_EQ(world.MenubarWidthFor(level), 0.0f);
  EXPECT_EQ(world.ToolbarHeightFor(level), 0.0f);
}

TEST_F(WorldCameraTest, LockedWithoutALevelAFixedZoomOrNoRoomToZoom) {
  EXPECT_FALSE(world.IsCameraLocked());
  param->m_nZoomMode = 1;
  EXPECT_TRUE(world.IsCameraLocked());
  // The free zoom mode is restored first, so that the ratio of 1 is what locks the camera next.
  param->m_nZoomMode = 0;
  data->m_fMaxZoomRefRatio = 1.0f;
  EXPECT_TRUE(world.IsCameraLocked());
  world.m_nCurrentLevel = -1;
  EXPECT_TRUE(world.IsCameraLocked());
}

TEST_F(WorldCameraTest, UpdateCameraStartsAtTheStartCorner) {
  world.UpdateCamera();
  EXPECT_NEAR(world.m_fCameraZoom, 0.723f, 1e-6);
  // x 65535 is the picture's left edge at the menubar; y -65535 the bottom end.
  EXPECT_NEAR(world.m_vCameraPos.x, 60, 1e-3);
  // At the fit zoom the picture fills the height exactly, so the top and bottom ends are both 0.
  EXPECT_NEAR(world.m_vCameraPos.y, 0, 1e-3);
  param->m_bStartViewReversed = 1;
  // The reset only stores markers: a y of 65535 for the reversed start and a zoom of -1 for fit.
  // They become a real view when the limits are next applied.
  EXPECT_TRUE(world.ResetCameraLimits());
  EXPECT_EQ(world.m_vCameraPos.y, 65535.0f);
  EXPECT_EQ(world.m_fCameraZoom, -1.0f);
}

TEST_F(WorldCameraTest, ApplyCameraBuildsTheThreeMatrices) {
  world.m_vCameraPos = {-100, -50, 0};
  world.m_fCameraZoom = 1.5f;
  world.ApplyCamera();
  // A reference into the game data, which each ApplyCamera rewrites. Elements 0 and 5 hold the
  // scale, 12 and 13 the translation.
  const Matrix& scene = data->m_matSceneCamera;
  EXPECT_EQ(scene.m[0], 1.5f);
  EXPECT_EQ(scene.m[5], 1.5f);
  EXPECT_EQ(scene.m[12], -100.0f);
  EXPECT_EQ(scene.m[13], -50.0f);
  EXPECT_NEAR(data->m_matFitView.m[0], 0.723f, 1e-6);
  EXPECT_EQ(data->m_matFitView.m[12], 60.0f);
  EXPECT_EQ(data->m_matScreenFixed.m[12], 60.0f);
  // A level without the toolbar on a screen the background fills keeps the fit view at 0.
  param->m_bToolbarHidden = 1;
  world.ApplyCamera();
  EXPECT_EQ(data->m_matFitView.m[12], 0.0f);
  EXPECT_EQ(data->m_matScreenFixed.m[12], 60.0f);
  // Outside the level states the matrices only scale the background to the screen.
  world.m_nState = 20;
  // The background is 1024 wide, so a virtual width of 2048 gives the scale 2.
  si->m_wVirtualWidth = 2048;
  world.ApplyCamera();
  for (const Matrix* m : {&data->m_matSceneCamera, &data->m_matFitView, &data->m_matScreenFixed}) {
    EXPECT_EQ(m->m[0], 2.0f);
    EXPECT_EQ(m->m[12], 0.0f);
  }
}

TEST_F(WorldCameraTest, TargetsEaseOnlyWhenTheyMove) {
  world.UpdateCamera();
  // y is negated because SetCameraTarget turns it over again. The target is then the present view,
  // and the call only has to clear the old ease.
  const Vec3 here = {world.m_vCameraPos.x, -world.m_vCameraPos.y, 0};
  world.m_fCameraEase = 0.5f;
  world.SetCameraTarget(&here, -1.0f);
  EXPECT_FALSE(world.m_bCameraEasing);
  EXPECT_EQ(world.m_fCameraEase, 0.0f);
  // y is turned upside down, and the clamp turns the markers into the picture's edges.
  world.m_vCameraPos = {-300, -100, 0};
  world.m_fCameraZoom = 1.0f;
  world.CameraToQuestionView();
  EXPECT_TRUE(world.m_bCameraEasing);
  EXPECT_NEAR(world.m_vCameraTarget.x, 60, 1e-3);
  EXPECT_NEAR(world.m_vCameraTarget.y, 0, 1e-3);
  world.CancelCameraTarget();
  // y 300 turns into -300, beyond the bottom end at zoom 1, and is held at -277.
  const Vec3 middle = {-300, 300, 0};
  world.SetCameraTarget(&middle, 1.0f);
  EXPECT_TRUE(world.m_bCameraEasing);
  EXPECT_NEAR(world.m_vCameraTarget.x, -300, 1e-3);
  EXPECT_NEAR(world.m_vCameraTarget.y, -277, 1e-3);
  // A level whose zoom is not free never eases.
  world.CancelCameraTarget();
  // The view is still at zoom 1, away from the start view, so only the zoom mode can stop this
  // move.
  param->m_nZoomMode = 1;
  world.CameraToStartView();
  EXPECT_FALSE(world.m_bCameraEasing);
}

TEST_F(WorldCameraTest, FrameEasesInPlayAndRelaxesTheBandTwice) {
  world.UpdateCamera();
  const Vec3 middle = {-300, 100, 0};
  world.SetCameraTarget(&middle, 1.0f);
  // With a frame factor of 1, a speed of 0.5 fills the ease in two frames. The full band falls by
  // 0.1 twice in a frame, to 0.8.
  world.m_fAutoCenterSpeed = 0.5f;
  world.m_fOverscroll = 1.0f;
  world.RunCameraFrame(nullptr, true);
  EXPECT_TRUE(world.m_bCameraEasing);
  EXPECT_NEAR(world.m_fCameraEase, 0.5f, 1e-6);
  EXPECT_NEAR(world.m_fOverscroll, 0.8f, 1e-6);
  world.RunCameraFrame(nullptr, true);
  world.RunCameraFrame(nullptr, true);
  EXPECT_FALSE(world.m_bCameraEasing);
  EXPECT_NEAR(world.m_vCameraPos.x, -300, 1e-3);
  EXPECT_NEAR(world.m_fCameraZoom, 1.0f, 1e-6);
  // The flow holds the move back while something else runs, and outside play.
  world.SetCameraTarget(&middle, 2.0f);
  world.RunCameraFrame(nullptr, false);
  EXPECT_EQ(world.m_fCameraEase, 0.0f);
  // Holding drops the pending target and leaves the band full at 1, though the frames before had
  // run it down.
  world.HoldCamera();
  EXPECT_FALSE(world.m_bCameraEasing);
  EXPECT_EQ(world.m_fOverscroll, 1.0f);
}

TEST_F(WorldCameraTest, DragMovesTheViewTheWayTheLevelSays) {
  world.m_vCameraPos = {-500, -100, 0};
  // At zoom 1 x may run from -976 to 60 and y from -277 to 0, so these small drags never meet an
  // end.
  world.m_fCameraZoom = 1.0f;
  const Vec3 drag = {10, 5, 0};
  world.RunCameraFrame(&drag, true);
  EXPECT_NEAR(world.m_vCameraPos.x, -490, 1e-3);
  EXPECT_NEAR(world.m_vCameraPos.y, -95, 1e-3);
  param->m_bPanReversed = 1;
  world.RunCameraFrame(&drag, true);
  EXPECT_NEAR(world.m_vCameraPos.x, -500, 1e-3);
  // A drag along one axis only is not taken.
  const Vec3 sideways = {10, 0, 0};
  world.RunCameraFrame(&sideways, true);
  EXPECT_NEAR(world.m_vCameraPos.x, -500, 1e-3);
}

}  // namespace
