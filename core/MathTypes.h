// The vector and matrix values of the engine. Matrices are row-major with row vectors:
// element (row r, column c) is m[4r + c], and v' = v x M.
#pragma once

struct Vec2 {
  float x, y;
};

struct Vec3 {
  float x, y, z;
};

struct Vec4 {
  float x, y, z, w;
};

struct Matrix {
  float m[16];
};
