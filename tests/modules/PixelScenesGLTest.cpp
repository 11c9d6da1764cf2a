// The shared pixel scenes on the OpenGL renderer.
#include <gtest/gtest.h>

#include <string>

#include "PixelScenes.h"

namespace {

class PixelScenesGL : public ::testing::TestWithParam<PixelScene> {};

// Scenes that rely on what this renderer does differently on purpose.
const char* Unsupported(const std::string& name) {
  // The scene ambient stays at GL's default of 0.2; [LIGHT] AMBIENT_COLOR is Direct3D's.
  if (name == "DirectionalLightLightsTheFacingSide") return "expects the ambient colour 0 to reach the scene ambient";
  return nullptr;
}

TEST_P(PixelScenesGL, Draws) {
  if (const char* why = Unsupported(GetParam().name)) GTEST_SKIP() << why;
  RendererWindow rw;
  ASSERT_TRUE(OpenRenderer(rw, RendererKind::GL, kPixelSceneSize, kPixelSceneSize));
  GetParam().run(rw);
  CloseRenderer(rw);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PixelScenesGL, ::testing::ValuesIn(AllPixelScenes()),
                         [](const ::testing::TestParamInfo<PixelScene>& info) { return std::string(info.param.name); });

}  // namespace
