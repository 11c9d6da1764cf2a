// Writes the layered menus' "%s_menu_%d.raw": header, screen definition, a u32 layer count,
// 20-byte layer records, then f32 offset x, f32 offset y and the u32 menu value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ScreenDefinitionWriter.h"

struct MenuLayerSpec {
  uint32_t group = 0;
  uint8_t flagA = 0;
  uint8_t flagB = 0;
  uint8_t reserved[2] = {0, 0};
  float scale = 0.0f;
  float factorX = 0.0f;
  float factorY = 0.0f;
};

struct LayeredMenuFileSpec {
  ScreenDefinitionSpec definition;
  std::vector<MenuLayerSpec> layers;
  // The stored layer count; -1 writes the number of layers.
  int64_t count = -1;
  float offsetX = 0.0f;
  float offsetY = 0.0f;
  uint32_t value = 0;
};

// The whole file, with the ".raw" header of "Tarn".
std::string LayeredMenuFile(const LayeredMenuFileSpec& menu);
// The body alone, as a reader sees it after the header.
std::string LayeredMenuBody(const LayeredMenuFileSpec& menu);
// Where the two offsets begin in the body (for cutting a file inside them).
size_t LayeredMenuOffsetsStart(const LayeredMenuFileSpec& menu);
