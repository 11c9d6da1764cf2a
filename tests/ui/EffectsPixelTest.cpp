// Particles and the flashlight drawn by the Direct3D renderer in an offscreen window and read
// back: each quarter of a particle atlas where its group puts it, and the flashlight's hole
// showing the picture while the light is on, closed by the cover as it goes off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Flashlight.h"
#include "GameData.h"
#include "ImageWriters.h"
#include "PackerWriter.h"
#include "Params.h"
#include "ParamsText.h"
#include "Particules.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 224;

class EffectsPixelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(rw, RendererKind::DX81, kWidth, kHeight));
    si = rw.world.m_pSharedInfos;
    si->m_dwClearColor = 0xFF000000;
    si->m_alphaSwitch.byCurrent = 1;
    si->m_dFrameFactor = 1.0;
    ResetGameData(&data);
    data.m_fBackgroundTextureWidth = kWidth;
    data.m_fBackgroundTextureHeight = kHeight;
    rw.math.MatrixIdentity(&data.m_matSceneCamera);
    si->m_pGameData = &data;
  }
  void TearDown() override {
    if (picture) rw.engine->ReleaseObject(picture);
    si->m_pGameParams = nullptr;
    si->m_pGameData = nullptr;
    ClosePackerRecord(&si->m_mainPacker);
    CloseRenderer(rw);
  }
  void OpenPacker(const PackerWriter& packer) {
    const std::string path = dir.File("effects.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(rw.world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
  }
  // A screen-wide quad in one colour: the scene under the flashlight.
  void MakePicture(DWORD argb) {
    picture = rw.engine->CreateObject(0x8010, 0x421);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Create(1, 4, 4), 0);
    picture->Lock();
    picture->SetSequentialIndices();
    picture->SetGroup(0, 0, 4, 0, 4, 2, ePrimitiveTriangleStrip, eCullNone, 0);
    const float w = kWidth, h = kHeight;
    picture->SetVertex(0, 0, 0, 0, argb, 0, 0, 0, 0, 0, 0);
    picture->SetVertex(1, w, 0, 0, argb, 0, 0, 0, 0, 0, 0);
    picture->SetVertex(2, 0, h, 0, argb, 0, 0, 0, 0, 0, 0);
    picture->SetVertex(3, w, h, 0, argb, 0, 0, 0, 0, 0, 0);
    picture->Unlock(true);
  }
  // Draws, reads the frame back and ends it.
  std::vector<BYTE> Draw(const std::function<void()>& render) {
    EXPECT_GE(rw.engine->BeginFrame(), 0);
    render();
    int w = 0, h = 0;
    std::vector<BYTE> pixels = ReadFrame(rw, &w, &h);
    rw.engine->EndFrame();
    EXPECT_EQ(w, kWidth);
    return pixels;
  }
  static bool Near(DWORD got, DWORD want, int tolerance) {
    for (int shift = 0; shift <= 16; shift += 8)
      if (std::abs((int)((got >> shift) & 0xFF) - (int)((want >> shift) & 0xFF)) > tolerance) return false;
    return true;
  }

  RendererWindow rw;
  SharedInfos* si = nullptr;
  GameData data{};
  C3DObject* picture = nullptr;
  TempDir dir;
  std::string text;
  std::unique_ptr<CParamsFromAddress> params;
};

TEST_F(EffectsPixelTest, EachQuarterOfTheAtlasWhereItsGroupPutsIt) {
  const uint32_t cells[4] = {0xFF3030FFu, 0x30FF30FFu, 0x3030FFFFu, 0xFFFF30FFu};
  const std::string atlas = AtlasPngBytes(8, cells);
  OpenPacker(PackerWriter().Add("star.png", atlas).Add("pulse.png", atlas));
  CParticules fx(si);
  fx.SetEnabledKinds(PARTICLE_STAR | PARTICLE_PULSE | PARTICLE_MOVING_STAR);
  std::vector<ParticleQuad> quads;
  const float sizes[4] = {15, 20, 25, 100};
  for (float s : sizes) quads.push_back({s, 0});
  for (float s : sizes)
    for (DWORD cell = 1; cell <= 4; ++cell) quads.push_back({s, cell});
  ASSERT_EQ(fx.Load(quads.data()), 0);
  // Pulses neither turn nor fade with no curve: the quarters of size 100 (groups 16 to 19).
  const Vec3 at[4] = {{64, 56, 0}, {192, 56, 0}, {64, 168, 0}, {192, 168, 0}};
  for (int q = 0; q < 4; ++q)
    ASSERT_NE(fx.AddPulse(&at[q], PARTICLE_TEXTURE_PULSE, 16 + q, 4, 1.0f, false, 0xFFFFFFFF, nullptr), nullptr);
  const std::vector<BYTE> frame = Draw([&] { fx.Render(); });
  for (int q = 0; q < 4; ++q)
    EXPECT_TRUE(Near(FramePixel(frame, kWidth, (int)at[q].x, (int)at[q].y), cells[q] >> 8, 2))
        << "quarter " << q << ": " << std::hex << FramePixel(frame, kWidth, (int)at[q].x, (int)at[q].y);
  // Outside the quads nothing is drawn.
  EXPECT_EQ(FramePixel(frame, kWidth, 128, 112), 0u);
  fx.Unload();
}

TEST_F(EffectsPixelTest, TheHoleShowsThePictureWhileLitAndTheCoverClosesIt) {
  // A 64-unit hole whose picture is clear within 24 units of its centre.
  OpenPacker(PackerWriter().Add("flashlight.png", SpotPngBytes(32, 12)));
  text = ParamsText({"[FLASHLIGHT]", "FLASHLIGHT_SIZE_WIDTH = 64", "FLASHLIGHT_SIZE_HEIGHT = 64"});
  params.reset(new CParamsFromAddress(reinterpret_cast<const BYTE*>(text.data()), (DWORD)text.size()));
  si->m_pGameParams = params.get();
  const DWORD green = 0x30C030;
  MakePicture(0xFF000000 | green);
  CFlashlight light(si);
  ASSERT_EQ(light.Load(), 0);
  light.OnPointerDown(100, 90);
  for (int i = 0; i < 10; ++i) light.Update();
  ASSERT_EQ(light.m_nLightState, eLightOn);

  auto scene = [&] {
    picture->Render();
    light.Render();
  };
  std::vector<BYTE> frame = Draw(scene);
  EXPECT_EQ(FramePixel(frame, kWidth, 100, 90), green);
  EXPECT_EQ(FramePixel(frame, kWidth, 100 + 15, 90 - 10), green);
  // Inside the hole's square but outside its clear disc, around it, and far from it: dark.
  const int dark[4][2] = {{100 + 29, 90}, {100, 90 + 40}, {230, 200}, {5, 5}};
  for (const auto& p : dark) EXPECT_EQ(FramePixel(frame, kWidth, p[0], p[1]), 0u) << p[0] << "," << p[1];

  // Going off: the cover's alpha follows the light.
  light.m_nLightState = eLightFading;
  light.m_fLight = 0.51f;
  light.Update();
  frame = Draw(scene);
  const float shown = light.m_fLight;
  const DWORD half = ((DWORD)(0x30 * shown) << 16) | ((DWORD)(0xC0 * shown) << 8) | (DWORD)(0x30 * shown);
  EXPECT_TRUE(Near(FramePixel(frame, kWidth, 100, 90), half, 2)) << std::hex << FramePixel(frame, kWidth, 100, 90);
  light.m_fLight = 0.005f;
  light.Update();
  ASSERT_EQ(light.m_nLightState, eLightOff);
  frame = Draw(scene);
  EXPECT_EQ(FramePixel(frame, kWidth, 100, 90), 0u);
  light.Unload();
}

}  // namespace
