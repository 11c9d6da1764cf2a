// The flashlight: its mask and cover, the light's states and timer, and the pointer handlers
// limited to the scene area.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "BuiltinParams.h"
#include "Flashlight.h"
#include "Params.h"
#include "ParamsText.h"
#include "RecordingObjects.h"
#include "UiFixture.h"

namespace {

// The pointer handlers return this even when they have moved the spot, so the tests judge them by
// the light's fields. Load returns it for a real failure.
const HRESULT kFail = (HRESULT)0x80000001;

class FlashlightTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Sets the centre the tests expect, (512, 384), and the 678 limit of the scene area: 768 less
    // a toolbar of 90.
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    // With a factor of 1 each Update counts as one whole tick, which the tick counts below rely
    // on.
    si->m_dFrameFactor = 1.0;
    OpenPacker(PackerWriter().Add("flashlight.png", "png"));
    light.reset(new CFlashlight(si));
  }
  void TearDown() override {
    // Has to work after a failed Load too, when both object pointers are null. It comes before the
    // fixture's TearDown because the light still uses the fixture's shared state.
    light->Unload();
    light.reset();
    UiFixture::TearDown();
  }
  RecordingObject* Mask() { return static_cast<RecordingObject*>(light->m_pMaskObject); }
  RecordingObject* Cover() { return static_cast<RecordingObject*>(light->m_pCoverObject); }
  // Positions are relative to the centre of the hole; the render matrix is what carries them to
  // the spot.
  Vec3 Vertex(RecordingObject* o, int i) {
    Vec3 p;
    o->Lock();
    o->GetVertexPosition(&p, i);
    o->Unlock(false);
    return p;
  }
  // Ticks of Update until the state is reached (at most limit).
  int TicksUntil(int state, int limit) {
    int ticks = 0;
    // Gives 0 if the light is already in that state, and limit if it never gets there, so callers
    // must expect a count well below the limit.
    while (light->m_nLightState != state && ticks < limit) {
      light->Update();
      ++ticks;
    }
    return ticks;
  }
  void Touch(float x, float y) {
    // The button flag and the handler call are separate inputs, so both are set here, the flag
    // first. The table of pointer events below calls the handlers without touching the flag.
    si->m_mouseDown[0] = 1;
    EXPECT_EQ(light->OnPointerDown(x, y), kFail);
  }
  void Release(float x, float y) {
    si->m_mouseDown[0] = 0;
    EXPECT_EQ(light->OnPointerUp(x, y), kFail);
  }

  std::unique_ptr<CFlashlight> light;
};

TEST_F(FlashlightTest, TheMaskItsHoleAndTheCover) {
  ASSERT_EQ(light->Load(), 0);
  // The hole spans -64 to 64, so the radius is a quarter of its width of 128.
  EXPECT_EQ(light->m_fSpotRadius, 32.0f);
  EXPECT_FLOAT_EQ(light->m_fTimerRate, 1.0f / 90.0f);
  EXPECT_EQ(light->m_nLightState, eLightOff);
  EXPECT_EQ(light->m_vSpot.x, 512.0f);
  EXPECT_EQ(light->m_vSpot.y, 384.0f);
  RecordingObject* mask = Mask();
  EXPECT_EQ(mask->m_nGroupCount, 2u);
  EXPECT_EQ(mask->m_nVertexCount, 14u);
  EXPECT_EQ(mask->m_dwRenderFlags, 0xC29u);
  // The frame reaches two and a half half-pictures from the hole.
  const float frame[10][2] = {{-64, -64},  {-1280, -960}, {64, -64},  {1280, -960}, {64, 64},
                              {1280, 960}, {-64, 64},     {-1280, 960}, {-64, -64}, {-1280, -960}};
  // 1280 is 2.5 times 512 and 960 is 2.5 times 384, so the dark frame still covers the whole
  // picture when the spot is in a corner. The last two vertices repeat the first two to close the
  // ring.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(Vertex(mask, i).x, frame[i][0]) << i;
    EXPECT_EQ(Vertex(mask, i).y, frame[i][1]) << i;
  }
  const Vec2 uvs[4] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
  mask->Lock();
  for (int i = 0; i < 4; ++i) {
    Vec2 uv;
    mask->GetVertexUV(&uv, 10 + i);
    EXPECT_EQ(uv.x, uvs[i].x) << i;
    EXPECT_EQ(uv.y, uvs[i].y) << i;
  }
  // The ring is opaque black and has no texture; the hole's four vertices, from 10 on, are white
  // so that the texture shows unchanged.
  EXPECT_EQ(mask->GetVertexDiffuse(0), 0xFF000000u);
  EXPECT_EQ(mask->GetVertexDiffuse(10), 0xFFFFFFFFu);
  mask->Unlock(false);
  EXPECT_EQ(mask->GetTexture(0, 0), nullptr);
  ASSERT_NE(mask->GetTexture(1, 0), nullptr);
  EXPECT_EQ(Utf8(mask->GetTexture(1, 0)->m_szName), "flashlight.png");
  EXPECT_EQ(mask->GetTexture(1, 0)->m_dwTextureFlags2, 0x52u);
  EXPECT_EQ(Cover()->m_dwRenderFlags, 0x20429u);
  // 70.4 is 64 times 1.1: the cover is a tenth larger than the hole and overlaps the ring, leaving
  // no lit rim between them.
  EXPECT_NEAR(Vertex(Cover(), 3).x, 70.4f, 1e-4f);
  EXPECT_NEAR(Vertex(Cover(), 0).y, -70.4f, 1e-4f);
}

TEST_F(FlashlightTest, TheGameTextsSizeAndTime) {
  // Replaces the packer opened in SetUp, so Load succeeds only if it finds the texture under this
  // longer name.
  OpenPacker(PackerWriter().Add("textures/flashlight.png", "png"));
  CParamsFromAddress game(g_abyGameParams, g_abyGameParamsSize);
  si->m_pGameParams = &game;
  ASSERT_EQ(light->Load(), 0);
  EXPECT_EQ(light->m_fSpotRadius, 128.0f);
  EXPECT_FLOAT_EQ(light->m_fTimerRate, 1.0f / 150.0f);
  // The parameters are a local object and TearDown runs after they are gone, so the pointer is
  // cleared first.
  si->m_pGameParams = nullptr;
}

TEST_F(FlashlightTest, AMissingTextureFailsAndLeavesNothing) {
  OpenPacker(PackerWriter().Add("other.png", "png"));
  // The failure comes from the texture, yet no object may stay alive: Load has to give back
  // whatever it created before it failed.
  EXPECT_EQ(light->Load(), kFail);
  EXPECT_EQ(light->m_pMaskObject, nullptr);
  EXPECT_EQ(light->m_pCoverObject, nullptr);
  EXPECT_EQ(renderer->liveObjects, 0);
}

TEST_F(FlashlightTest, TheSceneArea) {
  ASSERT_EQ(light->Load(), 0);
  struct Case {
    SceneArea area;
    float x, y;
    bool inside;
  };
  // Both limits are inclusive: x 100 and y 678 (768 - 90) are inside, 99 and 679 are not. An area
  // with a zero width or height gives that strip back to the scene.
  const Case cases[] = {
      {{100, 90}, 99, 300, false},  // the menubar column
      {{100, 90}, 100, 300, true},
      {{100, 90}, 500, 678, true},
      {{100, 90}, 500, 679, false},  // the toolbar
      {{0, 90}, 0, 300, true},       // the level hides the menubar
      {{100, 0}, 500, 768, true},    // the level hides the toolbar
  };
  for (const Case& c : cases) {
    light->SetSceneArea(c.area);
    EXPECT_EQ(light->IsInSceneArea(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

TEST_F(FlashlightTest, PointerEventsAgainstTheLightStates) {
  ASSERT_EQ(light->Load(), 0);
  enum Event { kDown, kMove, kUp };
  struct Case {
    const char* what;
    int state;
    float light;
    Event event;
    float x, y;
    int newState;
    float newLight;
    bool moves;  // the spot moves there and the timer restarts
  };
  // The spot is at (300, 300), the radius 32; the scene lies right of x 100 and above y 678.
  const Case cases[] = {
      {"dark, touched", eLightOff, 0, kDown, 350, 320, eLightRising, 0, true},
      {"lit, touched within the radius", eLightOn, 1, kDown, 320, 310, eLightOn, 1, true},
      {"lit, touched beyond the radius", eLightOn, 1, kDown, 340, 300, eLightRising, 0, true},
      {"fading, touched", eLightFading, 0.5f, kDown, 500, 500, eLightRising, 0.5f, true},
      {"rising, touched", eLightRising, 0.3f, kDown, 600, 500, eLightRising, 0.3f, true},
      {"touch on the menubar", eLightOff, 0, kDown, 50, 300, eLightOff, 0, false},
      {"touch on the toolbar", eLightOn, 1, kDown, 500, 700, eLightOn, 1, false},
      {"move in the scene", eLightOn, 1, kMove, 800, 200, eLightOn, 1, true},
      {"move over the toolbar", eLightOn, 1, kMove, 800, 720, eLightOn, 1, false},
      {"release", eLightOn, 1, kUp, 800, 200, eLightOn, 1, false},
  };
  // A touch while the light fades or rises keeps its level, so 0.5 climbs on from there. On a lit
  // spot distance decides: (320, 310) is about 22 away and stays lit, while (340, 300) is 40 away
  // and starts again from 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    light->SetSceneArea({100, 90});
    light->m_nLightState = c.state;
    light->m_fLight = c.light;
    // 0.25 is neither the full timer nor an empty one, so both a restart and an unwanted change
    // would show.
    light->m_fTimer = 0.25f;
    light->m_vSpot = {300, 300, 0};
    const HRESULT result = c.event == kDown   ? light->OnPointerDown(c.x, c.y)
                           : c.event == kMove ? light->OnPointerMove(c.x, c.y)
                                              : light->OnPointerUp(c.x, c.y);
    EXPECT_EQ(result, kFail);
    EXPECT_EQ(light->m_nLightState, c.newState);
    EXPECT_EQ(light->m_fLight, c.newLight);
    EXPECT_EQ(light->m_vSpot.x, c.moves ? c.x : 300.0f);
    EXPECT_EQ(light->m_vSpot.y, c.moves ? c.y : 300.0f);
    EXPECT_EQ(light->m_fTimer, c.moves ? 1.0f : 0.25f);
  }
}

TEST_F(FlashlightTest, LitInTenTicksHeldWhileTheButtonIsDownDarkAfterItsTime) {
  ASSERT_EQ(light->Load(), 0);
  Touch(400, 400);
  EXPECT_EQ(TicksUntil(eLightOn, 1000), 10);
  EXPECT_EQ(light->m_fLight, 1.0f);
  // Held: the countdown waits for the release.
  for (int i = 0; i < 500; ++i) light->Update();
  EXPECT_EQ(light->m_nLightState, eLightOn);
  EXPECT_EQ(light->m_fTimer, 1.0f);
  Release(400, 400);
  // FLASHLIGHT_SECONDS_SHOWED of 3 by default: 90 ticks, to within the float steps.
  const int shown = TicksUntil(eLightFading, 1000);
  // 1/90 has no exact float value, so 90 subtractions can leave a tiny remainder that takes one
  // more tick.
  EXPECT_GE(shown, 90);
  EXPECT_LE(shown, 91);
  EXPECT_EQ(light->m_fTimer, 0.0f);
  const int fading = TicksUntil(eLightOff, 1000);
  EXPECT_GE(fading, 99);
  EXPECT_LE(fading, 101);
  EXPECT_EQ(light->m_fLight, 0.0f);
  // The cover's alpha darkens the hole as the light goes.
  EXPECT_EQ(Cover()->m_dwColor, 0xFF000000u);
  // Three ticks into a new rise the light is between dark and full, which tests the alpha formula
  // away from its ends. The colour under the alpha has to stay black.
  Touch(400, 400);
  light->Update();
  light->Update();
  light->Update();
  EXPECT_EQ(Cover()->m_dwColor >> 24, (DWORD)((1.0f - light->m_fLight) * 255.0f));
  EXPECT_EQ(Cover()->m_dwColor & 0xFFFFFF, 0u);
}

TEST_F(FlashlightTest, NoSecondsShownTurnsTheLightOffAtTheRelease) {
  UseParams({"[FLASHLIGHT]", "FLASHLIGHT_SECONDS_SHOWED = 0"});
  ASSERT_EQ(light->Load(), 0);
  // A time of zero must give a rate of 0 instead of dividing by it; the timer then drops to 0 in
  // the first tick after the release.
  EXPECT_EQ(light->m_fTimerRate, 0.0f);
  Touch(400, 400);
  for (int i = 0; i < 20; ++i) light->Update();
  EXPECT_EQ(light->m_nLightState, eLightOn);
  Release(400, 400);
  light->Update();
  EXPECT_EQ(light->m_nLightState, eLightFading);
  EXPECT_EQ(light->m_fTimer, 0.0f);
  EXPECT_TRUE(std::isfinite(light->m_fLight));
}

TEST_F(FlashlightTest, ATimerRunningOutExactlyAtZeroStillDarkens) {
  ASSERT_EQ(light->Load(), 0);
  // 0.25 is exact in binary, so the timer goes 1, 0.75, 0.5, 0.25, 0 and lands on zero itself. A
  // test for values below zero alone would need a fifth tick.
  light->m_fTimerRate = 0.25f;
  Touch(400, 400);
  for (int i = 0; i < 20; ++i) light->Update();
  Release(400, 400);
  EXPECT_EQ(TicksUntil(eLightFading, 100), 4);
}

TEST_F(FlashlightTest, TheMaskSitsAtTheSpotThroughTheSceneMatrix) {
  ASSERT_EQ(light->Load(), 0);
  // Scale 2 and offset (-100, -50) put scene point (200, 125) at (300, 200). The mask takes the
  // scale, but its offset has to be the touched point itself.
  data.m_matSceneCamera = Matrix{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, -100, -50, 0, 1}};
  Touch(300, 200);
  light->Update();
  light->Render();
  const Matrix& m = Mask()->lastRenderMatrix;
  EXPECT_EQ(m.m[0], 2.0f);
  EXPECT_EQ(m.m[12], 300.0f);
  EXPECT_EQ(m.m[13], 200.0f);
  // The cover shares it.
  EXPECT_EQ(Cover()->m_pMatrix, Mask()->m_pMatrix);
  EXPECT_EQ(Cover()->lastRenderMatrix.m[12], 300.0f);

  const Vec3 at = {600, 500, 0};
  renderer->drawCalls.clear();
  // Draws the mask and the cover at a given point, with the cover fully transparent although the
  // light has had only one tick to rise.
  light->RenderAt(&at);
  EXPECT_EQ(Mask()->lastRenderMatrix.m[12], 600.0f);
  EXPECT_EQ(Cover()->lastRenderColor, 0u);
  EXPECT_EQ(renderer->drawCalls.size(), 2u);

  // Puts out the light and clears its timer as well as moving the spot back to the middle.
  light->Centre();
  EXPECT_EQ(light->m_nLightState, eLightOff);
  EXPECT_EQ(light->m_vSpot.x, 512.0f);
  EXPECT_EQ(light->m_vSpot.y, 384.0f);
  EXPECT_EQ(light->m_fLight, 0.0f);
  EXPECT_EQ(light->m_fTimer, 0.0f);
}

}  // namespace
