// The maths library: triangle facing, ray against triangle and circle against triangle.
#include <limits>

#include <gtest/gtest.h>

#include "MathTestSupport.h"
#include "ResultCodes.h"
#include "math/3DMath.h"

namespace {

// Checks the triangle facing, ray against triangle and circle against triangle queries of C3DMath
// against answers worked out by hand. One fixture holds the math object, and a second derives from
// it to add a fixed triangle and a helper for the ray tests. The tests loop over tables whose rows
// carry inputs, an expected answer and a label that is printed on failure, so a broken row can be
// told from its neighbours. Edge contact, flat triangles and NaN are in the tables because they
// fix which way the comparisons fall.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class MathGeometryTest : public testing::Test {
 protected:
  C3DMath math;
};

// The table fixes winding 2 as the exact opposite of winding 1. Winding 1 passes when the z of the
// normal is greater than 0, so a flat triangle (z = 0) and a NaN fail it, and both pass winding 2.
// Winding 0 accepts anything, and other values such as 3 and -1 act like 1.
TEST_F(MathGeometryTest, TriangleFacingByWinding) {
  // Counter-clockwise seen with x to the right and y up: (a - b) x (a - c) has z = +1.
  const Vec3 a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0};
  const Vec3 line = {2, 0, 0};
  const Vec3 bad = {kNaN, 0, 0};
  struct Case {
    const Vec3 *p, *q, *r;
    int winding;
    HRESULT expected;
    const char* what;
  };
  const Case cases[] = {
      {&a, &b, &c, 0, K_OK, "no culling, counter-clockwise"},
      {&a, &c, &b, 0, K_OK, "no culling, clockwise"},
      {&a, &b, &c, 1, K_OK, "winding 1, counter-clockwise"},
      {&a, &c, &b, 1, K_FAIL, "winding 1, clockwise"},
      {&a, &b, &c, 3, K_OK, "another winding, counter-clockwise"},
      {&a, &c, &b, -1, K_FAIL, "another winding, clockwise"},
      {&a, &b, &c, 2, K_FAIL, "winding 2, counter-clockwise"},
      {&a, &c, &b, 2, K_OK, "winding 2, clockwise"},
      {&a, &b, &line, 1, K_FAIL, "winding 1, no area"},
      {&a, &b, &line, 2, K_OK, "winding 2, no area"},
      {&a, &b, &bad, 1, K_FAIL, "winding 1, NaN"},
      {&a, &b, &bad, 2, K_OK, "winding 2, NaN"},
      {&bad, &b, &c, 0, K_OK, "no culling, NaN"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(math.IsTriangleFrontFacing(k.p, k.q, k.r, nullptr, k.winding), k.expected)
        << k.what;
  // Only the z of the normal counts: a triangle standing in the x-z plane has none.
  const Vec3 up = {0, 0, 1};
  // Here a - b = (-1, 0, 0) and a - c = (0, 0, -1), whose cross product is (0, -1, 0). The area is
  // real but z is 0, so the answers match those of the flat triangle above.
  EXPECT_EQ(math.IsTriangleFrontFacing(&a, &b, &up, nullptr, 1), K_FAIL);
  EXPECT_EQ(math.IsTriangleFrontFacing(&a, &b, &up, nullptr, 2), K_OK);
}

// The unit right triangle in the z = 0 plane.
class RayTriangleTest : public MathGeometryTest {
 protected:
  // The vectors come in by value so that table entries and temporaries can be passed, and their
  // addresses stay valid for the length of the call.
  float Hit(Vec3 origin, Vec3 direction, float* u = nullptr, float* v = nullptr) {
    return math.RayTriangleIntersect(&origin, &direction, &v0, &v1, &v2, u, v);
  }
  const Vec3 v0 = {0, 0, 0};
  const Vec3 v1 = {1, 0, 0};
  const Vec3 v2 = {0, 1, 0};
};

// u is the weight of v1 and v that of v2, which leaves 1 - u - v for v0. The distance is measured
// in units of length whatever the length of the direction: from z = -2 along (0, 0, 7) it is 2. It
// is negative when the plane lies behind the origin, and the edges count as hits.
TEST_F(RayTriangleTest, HitsGiveTheDistanceAndTheWeights) {
  struct Case {
    Vec3 origin, direction;
    float distance, u, v;
    const char* what;
  };
  const Case cases[] = {
      {{0.25f, 0.25f, -1}, {0, 0, 1}, 1, 0.25f, 0.25f, "from below"},
      {{0.25f, 0.25f, 1}, {0, 0, -1}, 1, 0.25f, 0.25f, "from above"},
      {{0.5f, 0.25f, -2}, {0, 0, 7}, 2, 0.5f, 0.25f, "a long direction is normalised"},
      {{0.25f, 0.25f, 1}, {0, 0, 1}, -1, 0.25f, 0.25f, "behind the origin"},
      {{0, 0.5f, -1}, {0, 0, 1}, 1, 0, 0.5f, "on the edge u = 0"},
      {{0.5f, 0, -1}, {0, 0, 1}, 1, 0.5f, 0, "on the edge v = 0"},
      {{0.5f, 0.5f, -1}, {0, 0, 1}, 1, 0.5f, 0.5f, "on the edge u + v = 1"},
      {{0, 0, 3}, {0, 0, -1}, 3, 0, 0, "through vertex 0"},
      {{1, 0, 3}, {0, 0, -1}, 3, 1, 0, "through vertex 1"},
      {{-1, 0.2f, -1}, {1, 0, 1}, 1.41421356f, 0, 0.2f, "slanting onto an edge"},
  };
  for (const Case& c : cases) {
    // -9 lies outside the 0 to 1 range of a weight, so a value that was not stored shows up.
    float u = -9, v = -9;
    EXPECT_NEAR(Hit(c.origin, c.direction, &u, &v), c.distance, 1e-6f) << c.what;
    EXPECT_NEAR(u, c.u, 1e-6f) << c.what;
    EXPECT_NEAR(v, c.v, 1e-6f) << c.what;
    // The weights are optional.
    EXPECT_NEAR(Hit(c.origin, c.direction), c.distance, 1e-6f) << c.what;
  }
}

// Zero is the answer for a miss, so a caller has to test for it before reading u and v, which keep
// their old values. The point (0.6, 0.5) misses because its weights add up to 1.1.
TEST_F(RayTriangleTest, MissesGiveZeroAndStoreNothing) {
  struct Case {
    Vec3 origin, direction;
    const char* what;
  };
  const Case cases[] = {
      {{0.25f, 0.25f, 1}, {1, 0, 0}, "parallel, above"},
      {{0.25f, 0.25f, 0}, {0, 1, 0}, "parallel, in the plane"},
      {{-0.1f, 0.5f, -1}, {0, 0, 1}, "beside the edge u = 0"},
      {{0.5f, -0.1f, -1}, {0, 0, 1}, "beside the edge v = 0"},
      {{0.6f, 0.5f, -1}, {0, 0, 1}, "beyond the edge u + v = 1"},
      {{2, 2, -1}, {0, 0, 1}, "far away"},
      {{0.25f, 0.25f, -1}, {0, 0, 0}, "no direction"},
      {{0.25f, 0.25f, -1}, {0, 0, kNaN}, "NaN direction"},
  };
  for (const Case& c : cases) {
    float u = -9, v = -9;
    EXPECT_EQ(Hit(c.origin, c.direction, &u, &v), 0.0f) << c.what;
    EXPECT_EQ(u, -9.0f) << c.what;
    EXPECT_EQ(v, -9.0f) << c.what;
  }
}

TEST_F(RayTriangleTest, AWeightedPointOfTheTriangleIsWhereTheRayMeetsIt) {
  const Vec3 a = {1, 2, 3}, b = {4, -1, 2}, c = {0, 5, -2};
  const Vec3 origin = {-3, 1, 8};
  const Vec3 target = {1.9f, 1.7f, 1.1f};  // 0.3 a + 0.4 b + 0.3 c
  const Vec3 direction = {target.x - origin.x, target.y - origin.y, target.z - origin.z};
  float u = 0, v = 0;
  float t = math.RayTriangleIntersect(&origin, &direction, &a, &b, &c, &u, &v);
  // The direction runs exactly from origin to target, so its own length, about 8.49, is the
  // distance to expect.
  EXPECT_NEAR(t, math.Vec3Length(&direction), 1e-5f);
  EXPECT_NEAR(u, 0.4f, 1e-5f);
  EXPECT_NEAR(v, 0.3f, 1e-5f);
}

// Winding matters just for a circle that lies inside without reaching an edge: at (2, 2) with
// radius 0.5 the nearest edge is 2 away, so the inside test alone decides. Contact with an edge or
// a vertex counts in both windings, and touching is enough: (13, -4) is 5 from (10, 0), so radius
// 5 hits and 4.99 misses. The last row lies on an edge's line but 5 beyond its end, so distances
// must be taken to the segment and not to the line.
TEST_F(MathGeometryTest, CircleAgainstTriangle) {
  // Counted as inside in this winding: (0, 0), (0, 10), (10, 0).
  struct Case {
    float cx, cy, r;
    bool otherWinding;
    bool expected;
    const char* what;
  };
  const Case cases[] = {
      {2, 2, 0.5f, false, true, "small circle deep inside"},
      {2, 2, 0.5f, true, false, "small circle deep inside, the other winding"},
      {2, 2, 5, true, true, "large circle over a vertex, the other winding"},
      {13, -4, 5, false, true, "touching a vertex"},
      {13, -4, 5, true, true, "touching a vertex, the other winding"},
      {13, -4, 4.99f, false, false, "just short of a vertex"},
      {13, -4, 4.99f, true, false, "just short of a vertex, the other winding"},
      {5, -1, 2, true, true, "crossing an edge"},
      {5, -1, 1, true, true, "touching an edge"},
      {5, -1, 0.9f, true, false, "just short of an edge"},
      {5, -1, 0.9f, false, false, "just short of an edge, the other winding"},
      {8, 8, 1, false, false, "off the long edge"},
      {6, 6, 1.5f, false, true, "over the long edge"},
      {-20, -20, 3, false, false, "far away"},
      {-1, 5, 1.5f, false, true, "over the edge on the y axis"},
      {15, 0, 4, false, false, "beyond a vertex along the edge's line"},
  };
  for (const Case& c : cases) {
    // Swapping the last two vertices reverses the winding and leaves the shape as it was.
    bool hit = c.otherWinding
                   ? math.CircleTriangleIntersect2D(c.cx, c.cy, c.r, 0, 0, 10, 0, 0, 10)
                   : math.CircleTriangleIntersect2D(c.cx, c.cy, c.r, 0, 0, 0, 10, 10, 0);
    EXPECT_EQ(hit, c.expected) << c.what;
  }
}

}  // namespace
