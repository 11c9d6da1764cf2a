// Scenes drawn through the C3DEngine interface alone and checked pixel by pixel, so every
// renderer runs the same ones: each runs on a renderer opened kPixelSceneSize square.
#pragma once

#include <vector>

#include "RendererHarness.h"

constexpr int kPixelSceneSize = 64;

struct PixelScene {
  const char* name;
  void (*run)(RendererWindow& rw);
};

const std::vector<PixelScene>& AllPixelScenes();
