// Level and tooltip models made of flat quads, one group per quad: the display model draws
// each quad with its own picture, the pick model gives the hit test the same rectangles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ModelQuad {
  // Corners in scene units, y downwards: (x0, y0) top-left, (x1, y1) bottom-right.
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // The picture drawn over the quad; empty draws the colour alone.
  std::string texture;
  // The part of the picture it shows, in texture coordinates: all of it unless given.
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  uint32_t diffuse = 0xFFFFFFFFu;
};

// The quad of the rectangle (x, y, width, height) with the picture.
ModelQuad QuadAt(float x, float y, float w, float h, const std::string& texture = std::string());

// A ".3dx" model of the quads, group g over quad g as two triangles of a list.
std::string QuadModelBytes(const std::vector<ModelQuad>& quads);
