// Small helpers for the maths tests: matrices from rows, and comparisons exact or within a
// tolerance.
#pragma once

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <ostream>

#include <gtest/gtest.h>

#include "math/3DMath.h"

inline std::ostream& operator<<(std::ostream& os, const Vec3& v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Matrix& m) {
  os << "[";
  for (int r = 0; r < 4; ++r) {
    os << (r ? "; " : "");
    for (int c = 0; c < 4; ++c) os << (c ? " " : "") << m.m[4 * r + c];
  }
  return os << "]";
}

// Sixteen values, row by row.
inline Matrix MakeMatrix(std::initializer_list<float> values) {
  Matrix m = {};
  int i = 0;
  for (float v : values) m.m[i++] = v;
  return m;
}

inline Matrix Identity() {
  return MakeMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

// Every element set to one recognisable value, to see what an operation leaves alone.
inline Matrix Filled(float value) {
  Matrix m;
  for (float& e : m.m) e = value;
  return m;
}

inline testing::AssertionResult MatricesNear(const Matrix& actual, const Matrix& expected,
                                             float tolerance) {
  for (int i = 0; i < 16; ++i) {
    if (!(std::fabs(actual.m[i] - expected.m[i]) <= tolerance))
      return testing::AssertionFailure() << "element " << i << ": " << actual.m[i] << " vs "
                                         << expected.m[i] << "\n  actual   " << actual
                                         << "\n  expected " << expected;
  }
  return testing::AssertionSuccess();
}

// Bit for bit, so that -0 and 0 or two NaNs of different payloads are told apart.
inline testing::AssertionResult MatricesIdentical(const Matrix& actual, const Matrix& expected) {
  if (std::memcmp(actual.m, expected.m, sizeof actual.m) == 0)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "\n  actual   " << actual << "\n  expected " << expected;
}

inline testing::AssertionResult VectorsNear(const Vec3& actual, const Vec3& expected,
                                            float tolerance) {
  if (std::fabs(actual.x - expected.x) <= tolerance &&
      std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << actual << " vs " << expected;
}

const float kPiF = 3.14159265f;
const float kTolerance = 1e-5f;
