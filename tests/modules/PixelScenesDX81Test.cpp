// The shared pixel scenes on the Direct3D 8.1 renderer.
#include <gtest/gtest.h>

#include <string>

#include "PixelScenes.h"

namespace {

class PixelScenesDX81 : public ::testing::TestWithParam<PixelScene> {};

TEST_P(PixelScenesDX81, Draws) {
  RendererWindow rw;
  // ASSERT_TRUE leaves the test here if opening fails; OpenRenderer has already closed everything
  // by then.
  ASSERT_TRUE(OpenRenderer(rw, RendererKind::DX81, kPixelSceneSize, kPixelSceneSize));
  // A failed ASSERT inside a scene returns from the scene function only, so CloseRenderer below
  // still runs.
  GetParam().run(rw);
  CloseRenderer(rw);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PixelScenesDX81, ::testing::ValuesIn(AllPixelScenes()),
                         [](const ::testing::TestParamInfo<PixelScene>& info) { return std::string(info.param.name); });

}  // namespace
