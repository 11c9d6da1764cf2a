// The hidden-object scene drawn by the Direct3D renderer in an offscreen window and read back:
// its objects in their textures, a found object fading out of the picture, and the flashlight
// lighting the picture only where the pointer is.
#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <vector>

#include "Flashlight.h"
#include "GameData.h"
#include "GameFixture.h"
#include "HiddenObjectsWorld.h"
#include "ImageWriters.h"
#include "LevelScene.h"
#include "ModelWriters.h"
#include "PackerWriter.h"
#include "Params.h"
#include "ParamsText.h"
#include "RendererHarness.h"
#include "SceneFileWriter.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "MemoryStream.h"
#include "model/3DObjectRaw.h"
#include "render/3DEngine.h"

namespace {

// The window, the background size and the level's reference size all use these numbers, and the
// camera is the identity, so one scene unit is one pixel and the probes can use the model's own
// coordinates.
constexpr int kWidth = 256, kHeight = 224;
// Colours are 0xRRGGBB without alpha, the form in which they are compared with the pixels that are
// read back.
constexpr DWORD kRed = 0xD02020, kGreen = 0x20C040;

// Builds an opaque 8 by 8 picture of one colour, 64 pixels of four bytes in the order red, green,
// blue, alpha. For kRed each pixel is D0 20 20 FF.
std::string SolidPng(DWORD rgb) {
  PngFixture png;
  png.width = png.height = 8;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int k = 0; k < 64; ++k) {
    png.rows.push_back((uint8_t)(rgb >> 16));
    png.rows.push_back((uint8_t)(rgb >> 8));
    png.rows.push_back((uint8_t)rgb);
    png.rows.push_back(0xFF);
  }
  return WritePngBytes(png);
}

// Two 100-unit squares side by side from (20, 20), textured red and green.
ModelFile TwoSquares() {
  ModelFile m = SquaresModel(2);
  m.flags |= MODEL_TEXTURE_NAMES | MODEL_TEXTURE_FLAGS | MODEL_TEXTURE_FLAGS2;
  for (int g = 0; g < 2; ++g) {
    m.groups[g].textureName = g == 0 ? "red.png" : "green.png";
    m.groups[g].flags1 = 1;
    m.groups[g].flags2 = 0x52;
  }
  // The shift moves the squares off the window's edge. The red one then covers x 20 to 120 and the
  // green one x 120 to 220, both y 20 to 120, so (70, 70) and (170, 70) are their centres.
  for (ModelVertex& v : m.vertices) {
    v.x += 20.0f;
    v.y += 20.0f;
  }
  return m;
}

class ScenePixelTest : public testing::Test {
 protected:
  void SetUp() override {
    rw.pWorld = &world;
    ASSERT_TRUE(OpenRenderer(rw, RendererKind::DX81, kWidth, kHeight));
    opened = true;
    si = world.m_pSharedInfos;
    si->m_dwClearColor = 0xFF000000;
    si->m_alphaSwitch.byCurrent = 1;
    si->m_dFrameFactor = 1.0;
    world.m_uIdentityFlags = 0x2000;  // packer mode
    data = si->m_pGameData;
    data->m_fBackgroundTextureWidth = kWidth;
    data->m_fBackgroundTextureHeight = kHeight;
    // With a frame factor of 1 each UpdateFades takes a quarter off a found object, so two calls
    // leave it at half strength and four remove it.
    data->m_fObjectsFadeOutSpeed = 0.25f;
    rw.math.MatrixIdentity(&data->m_matSceneCamera);
    data->m_matScreenFixed = data->m_matSceneCamera;
    // One model serves under all three of the level's names, so what is drawn and what the scene
    // reads from the other two files have the same shape.
    const std::string model = Write3dxBytes(TwoSquares());
    PackerWriter packer;
    packer.Add("_raw/_level_0.obj.3dx", model).Add("_raw/_level_0.col.3dx", model).Add("_raw/_level_0.sil.3dx", model);
    packer.Add("red.png", SolidPng(kRed)).Add("green.png", SolidPng(kGreen));
    packer.Add("flashlight.png", SpotPngBytes(32, 12));
    const std::string path = dir.File("scene.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    paramsText = ParamsText({"[FLASHLIGHT]", "FLASHLIGHT_SIZE_WIDTH = 64", "FLASHLIGHT_SIZE_HEIGHT = 64"});
    params.reset(new CParamsFromAddress(reinterpret_cast<const BYTE*>(paramsText.data()), (DWORD)paramsText.size()));
    ASSERT_EQ(world.SetParameters(nullptr, params.get(), nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr),
              0);
    si->m_pGameParams = params.get();
    StrCopyW(data->m_szRawFolder, MAX_PATH, u"_raw/");

    SceneFileSpec want;
    for (int i = 0; i < 2; ++i) {
      SubObjectSpec sub;
      sub.param = 1;
      sub.key = 10 + i;
      sub.flags = SUBOBJECT_VISIBLE | SUBOBJECT_TO_FIND;
      want.level.definition.subObjects.push_back(sub);
    }
    want.level.definition.refWidth = kWidth;
    want.level.definition.refHeight = kHeight;
    want.level.params.resize(1);
    want.tails.resize(1);
    // The flashlight is set in the entry of state 1, the same state that m_nLevelState is given at
    // the end of SetUp.
    want.tails[0].states[1].flashlight = 1;
    const std::string body = SceneBodyBytes(want);
    scene.reset(new CLevelScene(si, 0));
    ASSERT_EQ(scene->Create(), 0);
    levels[0] = scene.get();
    world.m_ppLevels = levels;
    world.m_nLevelCount = 1;
    world.m_nCurrentLevel = 0;
    CMemoryStream stream(reinterpret_cast<const BYTE*>(body.data()), (DWORD)body.size(), STREAM_READ);
    ASSERT_EQ(scene->ReadDefinition(&stream), 0);
    // The objects come last: their number is read from the definition, and their models and
    // textures from the packer opened by SetParameters.
    ASSERT_EQ(scene->LoadObjects(), 0);
    scene->m_nLevelState = 1;
  }
  void TearDown() override {
    // googletest runs TearDown even after a failed ASSERT in SetUp, so the scene may not have been
    // made yet.
    if (scene) {
      scene->UnloadObjects();
      scene->Release();
    }
    world.m_ppLevels = nullptr;
    world.m_nLevelCount = 0;
    // The test's CFlashlight is a local that is already destroyed here, so the world must not keep
    // its address.
    world.m_pFlashlight = nullptr;
    si->m_pGameParams = nullptr;
    ClosePackerRecord(&si->m_mainPacker);
    if (opened) CloseRenderer(rw);
  }
  // Draws one frame and returns its pixels, read before EndFrame. The checks are EXPECT because an
  // ASSERT cannot be used in a function that returns a value.
  std::vector<BYTE> Draw() {
    EXPECT_GE(rw.engine->BeginFrame(), 0);
    scene->Render();
    int w = 0, h = 0;
    std::vector<BYTE> pixels = ReadFrame(rw, &w, &h);
    rw.engine->EndFrame();
    EXPECT_EQ(w, kWidth);
    return pixels;
  }
  DWORD At(const std::vector<BYTE>& frame, int x, int y) { return FramePixel(frame, kWidth, x, y); }

  CHiddenObjectsWorld world;
  RendererWindow rw;
  bool opened = false;
  SharedInfos* si = nullptr;
  GameData* data = nullptr;
  // Declared before params and so destroyed after it, because params is built on the address of
  // these bytes.
  std::string paramsText;
  std::unique_ptr<CParams> params;
  std::unique_ptr<CLevelScene> scene;
  CLevel* levels[1] = {};
  TempDir dir;
};

TEST_F(ScenePixelTest, AFoundObjectFadesOutOfThePicture) {
  std::vector<BYTE> frame = Draw();
  EXPECT_EQ(At(frame, 70, 70), kRed);
  EXPECT_EQ(At(frame, 170, 70), kGreen);
  // Outside both squares the clear colour shows. Its alpha of FF is not part of the value
  // compared.
  EXPECT_EQ(At(frame, 240, 200), 0u);
  scene->MarkFound(0, true, 0xFFFF);
  scene->UpdateFades();
  scene->UpdateFades();
  frame = Draw();
  // Half way: the red at half its strength over the black.
  const DWORD half = At(frame, 70, 70);
  // 0xD0 is 208, so half is 104. The margin of 3 leaves room for the rounding of the blend.
  EXPECT_NEAR((int)(half >> 16), 0xD0 / 2, 3);
  EXPECT_EQ(At(frame, 170, 70), kGreen);
  scene->UpdateFades();
  scene->UpdateFades();
  frame = Draw();
  EXPECT_EQ(At(frame, 70, 70), 0u);
  EXPECT_EQ(At(frame, 170, 70), kGreen);
}

TEST_F(ScenePixelTest, TheFlashlightLightsThePictureWhereThePointerIs) {
  CFlashlight light(si);
  ASSERT_EQ(light.Load(), 0);
  world.m_pFlashlight = &light;
  ASSERT_EQ(scene->OnPointerDown(170, 70), 0);
  // The light does not reach eLightOn at the press itself; ten updates give it time to get there
  // before the frame is drawn.
  for (int i = 0; i < 10; ++i) scene->Update();
  ASSERT_EQ(light.m_nLightState, eLightOn);
  const std::vector<BYTE> frame = Draw();
  EXPECT_EQ(At(frame, 170, 70), kGreen);
  EXPECT_EQ(At(frame, 180, 60), kGreen);
  // The rest of the picture lies in the dark.
  EXPECT_EQ(At(frame, 70, 70), 0u);
  // This point is still on the green square, which ends at y 120, but 45 units below the pointer.
  // The light is 64 units high, so it reaches 32 at most.
  EXPECT_EQ(At(frame, 170, 115), 0u);
  // The light's texture is released while the renderer is still open; TearDown closes it
  // afterwards.
  light.Unload();
}

}  // namespace
