// The maths library: vectors, projection, sphere visibility and point-segment distance.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "MathTestSupport.h"
#include "math/3DMath.h"

namespace {

// Feeds hand-worked inputs to a C3DMath object and compares the answers with values written out in
// the tests, exactly where the arithmetic is exact in float and within a tolerance where it
// rounds. Outputs go through a pointer given as the first argument, and many tests also pass an
// input as that output to prove the operation reads it before overwriting it. Matrices act on row
// vectors, so elements 12 to 14 hold the translation. The sphere tests extend the common fixture
// with a camera that is rebuilt before each test.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class MathTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so no test sees an instance another one
  // has used.
  C3DMath math;
};

// The library keeps no state: what an operation answers depends on its arguments alone,
// whichever instance runs it and whatever ran before.
TEST(MathState, AnswersDependOnTheArgumentsAlone) {
  C3DMath used, fresh;
  Matrix scratch = {};
  const Vec3 angles = {0.4f, -1.2f, 2.0f};
  used.MatrixIdentity(&scratch);
  used.MatrixRotateXYZ(&scratch, &angles);
  used.MatrixPerspectiveFovLH(&scratch, 1.0f, 1.5f, 1.0f, 100.0f);
  float k = 0;
  // The results go nowhere: these calls only give one instance a history that the other lacks.
  used.MatrixInverse(&scratch, &k, &scratch);

  // Both start from zero bytes, so the later byte comparison never meets an indeterminate value.
  Matrix a = {}, b = {};
  used.MatrixIdentity(&a);
  fresh.MatrixIdentity(&b);
  used.MatrixRotateXYZ(&a, &angles);
  fresh.MatrixRotateXYZ(&b, &angles);
  used.MatrixTranslate(&a, 1, 2, 3);
  fresh.MatrixTranslate(&b, 1, 2, 3);
  // Comparing bytes is stricter than comparing floats: it also tells -0 from 0.
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  const Vec3 p = {5, -6, 7};
  Vec3 pa, pb;
  used.Vec3TransformCoord(&pa, &p, &a);
  fresh.Vec3TransformCoord(&pb, &p, &b);
  EXPECT_EQ(std::memcmp(&pa, &pb, sizeof pa), 0);
  EXPECT_EQ(used.MatrixDeterminant(&a), fresh.MatrixDeterminant(&b));
}

TEST_F(MathTest, LengthsOfVectors) {
  Vec2 v2 = {3, -4};
  EXPECT_FLOAT_EQ(math.Vec2Length(&v2), 5.0f);
  // 4 + 9 + 36 = 49, whose root is 7; the sign of a component drops out in the square.
  Vec3 v3 = {2, -3, 6};
  EXPECT_FLOAT_EQ(math.Vec3Length(&v3), 7.0f);
}

TEST_F(MathTest, Vec2NormalizeGivesUnitLengthAndLeavesZeroAndNaNAsTheyAre) {
  Vec2 v = {3, 4};
  Vec2 out;
  EXPECT_EQ(math.Vec2Normalize(&out, &v), &out);
  EXPECT_FLOAT_EQ(out.x, 0.6f);
  EXPECT_FLOAT_EQ(out.y, 0.8f);

  Vec2 zero = {0, 0};
  // The sevens show whether zeros are really written; dividing by the zero length would give NaN
  // instead.
  out = {7, 7};
  math.Vec2Normalize(&out, &zero);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);

  // A NaN length is not divided by: the other component keeps its value.
  Vec2 bad = {kNaN, 2};
  // The length of (NaN, 2) is itself NaN, so dividing by it would turn y into NaN too.
  math.Vec2Normalize(&out, &bad);
  EXPECT_TRUE(std::isnan(out.x));
  EXPECT_EQ(out.y, 2.0f);

  // In place.
  Vec2 w = {0, -5};
  math.Vec2Normalize(&w, &w);
  EXPECT_EQ(w.x, 0.0f);
  EXPECT_FLOAT_EQ(w.y, -1.0f);
}

TEST_F(MathTest, Vec3NormalizeGivesUnitLengthAndLeavesZeroAndNaNAsTheyAre) {
  struct Case {
    Vec3 in;
    Vec3 expected;
  };
  const Case cases[] = {
      {{0, 3, 4}, {0, 0.6f, 0.8f}},
      {{-2, 0, 0}, {-1, 0, 0}},
      {{1, 1, 1}, {0.57735027f, 0.57735027f, 0.57735027f}},
      {{0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec3 out = {9, 9, 9};
    EXPECT_EQ(math.Vec3Normalize(&out, &c.in), &out);
    EXPECT_TRUE(VectorsNear(out, c.expected, 1e-6f)) << c.in;
    Vec3 inPlace = c.in;
    // The three components must share one length taken before the first write; a length worked out
    // again after x changed would be wrong.
    math.Vec3Normalize(&inPlace, &inPlace);
    EXPECT_TRUE(VectorsNear(inPlace, c.expected, 1e-6f)) << c.in;
  }
  Vec3 bad = {1, kNaN, 2};
  Vec3 out;
  math.Vec3Normalize(&out, &bad);
  EXPECT_EQ(out.x, 1.0f);
  EXPECT_TRUE(std::isnan(out.y));
  EXPECT_EQ(out.z, 2.0f);
}

TEST_F(MathTest, CrossProductsFollowTheAxes) {
  struct Case {
    Vec3 a, b, expected;
  };
  // The first three rows go round the axes in order, and the fourth swaps the factors, which flips
  // the sign. For (1, 2, 3) x (4, 5, 6) the terms are 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4
  // = -3. Parallel factors give zero.
  const Case cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
      {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
      {{2, 4, 6}, {1, 2, 3}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    Vec3 out;
    EXPECT_EQ(math.Vec3Cross(&out, &c.a, &c.b), &out);
    // Tolerance 0 asks for equality, which small whole numbers can meet; a -0 still passes as 0.
    EXPECT_TRUE(VectorsNear(out, c.expected, 0)) << c.a << " x " << c.b;
    Vec3 other;
    EXPECT_EQ(math.Vec3CrossProduct(&other, &c.a, &c.b), &other);
    EXPECT_TRUE(VectorsNear(other, c.expected, 0)) << c.a << " x " << c.b;
    // The product is perpendicular to both factors.
    EXPECT_EQ(math.Vec3Dot(&out, &c.a), 0.0f);
    EXPECT_EQ(math.Vec3Dot(&out, &c.b), 0.0f);
    // Either factor may be the output.
    Vec3 a = c.a;
    // Writing x too early would spoil y: with a = (1, 2, 3), once a.x has become -3, y would be
    // 3*4 + 3*6 = 30 instead of 6.
    math.Vec3Cross(&a, &a, &c.b);
    EXPECT_TRUE(VectorsNear(a, c.expected, 0));
    Vec3 b = c.b;
    math.Vec3Cross(&b, &c.a, &b);
    EXPECT_TRUE(VectorsNear(b, c.expected, 0));
  }
}

TEST_F(MathTest, DotProduct) {
  Vec3 a = {1, 2, 3};
  Vec3 b = {4, -5, 6};
  EXPECT_EQ(math.Vec3Dot(&a, &b), 12.0f);
}

TEST_F(MathTest, TransformCoordAddsTheTranslationAndNeverDividesByW) {
  // Column 3 would make w = 2 + x: it must not be used.
  Matrix m = MakeMatrix({0, 1, 0, 1,  //
                         -1, 0, 0, 0,  //
                         0, 0, 2, 0,  //
                         10, 20, 30, 2});
  // x = 2*-1 + 10 = 8, y = 1*1 + 20 = 21 and z = 3*2 + 30 = 36. Here w would be 3, so a division
  // would show at once.
  Vec3 v = {1, 2, 3};
  Vec3 out;
  EXPECT_EQ(math.Vec3TransformCoord(&out, &v, &m), &out);
  EXPECT_TRUE(VectorsNear(out, Vec3{8, 21, 36}, 0));
  // This must come before the in-place call below, which replaces v.
  EXPECT_EQ(math.Vec3TransformZ(&v, &m), 36.0f);
  // If x were stored before y is computed, y would come out as 8 + 20 = 28.
  math.Vec3TransformCoord(&v, &v, &m);
  EXPECT_TRUE(VectorsNear(v, Vec3{8, 21, 36}, 0));
}

TEST_F(MathTest, Vec4TransformUsesTheWholeMatrix) {
  Matrix m;
  // Sixteen different values, so a swapped row and column or a skipped element changes some
  // result.
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i + 1);
  struct Case {
    Vec4 in, expected;
  };
  // A unit vector picks out one row, and a w of 0 leaves the last row out. The last case gives x =
  // 1 - 5 + 2*9 = 14.
  const Case cases[] = {
      {{1, 0, 0, 0}, {1, 2, 3, 4}},
      {{0, 0, 0, 1}, {13, 14, 15, 16}},
      {{1, 1, 1, 1}, {28, 32, 36, 40}},
      {{1, -1, 2, 0}, {14, 16, 18, 20}},
  };
  for (const Case& c : cases) {
    Vec4 out;
    EXPECT_EQ(math.Vec4Transform(&out, &c.in, &m), &out);
    EXPECT_EQ(out.x, c.expected.x);
    EXPECT_EQ(out.y, c.expected.y);
    EXPECT_EQ(out.z, c.expected.z);
    EXPECT_EQ(out.w, c.expected.w);
  }
  Vec4 v = {1, 1, 1, 1};
  math.Vec4Transform(&v, &v, &m);
  EXPECT_EQ(v.w, 40.0f);
}

TEST_F(MathTest, ClampTakesTheMaximumFirstAndRaisesBeforeItLowers) {
  struct Case {
    Vec3 v, max, min, expected;
  };
  // Bounds are per component: in the first row -5 rises to 0, 0.5 stays and 9 drops to 1.
  const Case cases[] = {
      {{-5, 0.5f, 9}, {1, 1, 1}, {0, 0, 0}, {0, 0.5f, 1}},
      {{2, -2, 0}, {3, -1, 0}, {1, -3, 0}, {2, -2, 0}},
      // min above max: raised to min, then lowered to max.
      {{0, 10, 4}, {3, 3, 3}, {5, 5, 5}, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    Vec3 v = c.v;
    // The maximum comes before the minimum. Swapped, the first row would turn 0.5 into 0, because
    // it would be raised to 1 and then lowered to 0.
    math.Vec3Clamp(&v, &c.max, &c.min);
    EXPECT_TRUE(VectorsNear(v, c.expected, 0)) << c.v;
    Vec3 out;
    EXPECT_EQ(math.Vec3Clamped(&out, &c.v, &c.max, &c.min), &out);
    EXPECT_TRUE(VectorsNear(out, c.expected, 0)) << c.v;
  }
}

// The pixel centre of the view maps to the middle of the window; y runs downwards.
TEST_F(MathTest, ProjectMapsClipSpaceToPixels) {
  Matrix id = Identity();
  struct Case {
    UINT width, height;
    Vec3 point, expected;
  };
  // x is (1 + x) times half the width, y is the height less (1 + y) times half the height, and
  // depth is (1 + z) / 2. So (0.5, -0.5) gives 1.5*320 = 480 and 480 - 0.5*240 = 360. With a width
  // of 641 the half is 320, so the right edge lands on 640; with a height of 481 the top lands on
  // 481 - 480 = 1.
  const Case cases[] = {
      {640, 480, {0, 0, 0}, {320, 240, 0.5f}},
      {640, 480, {-1, -1, -1}, {0, 480, 0}},
      {640, 480, {1, 1, 1}, {640, 0, 1}},
      {640, 480, {0.5f, -0.5f, 0}, {480, 360, 0.5f}},
      // The halves are whole pixels.
      {641, 481, {1, 1, 0}, {640, 1, 0.5f}},
      {641, 481, {-1, -1, 0}, {0, 481, 0.5f}},
  };
  for (const Case& c : cases) {
    Vec3 out;
    // A null world matrix must act like the identity, which the second call passes explicitly for
    // the same expected point.
    EXPECT_EQ(math.Vec3Project(&out, c.width, c.height, nullptr, &id, &id, &c.point), &out);
    EXPECT_TRUE(VectorsNear(out, c.expected, 1e-4f)) << c.point << " in " << c.width;
    Vec3 withWorld;
    math.Vec3Project(&withWorld, c.width, c.height, &id, &id, &id, &c.point);
    EXPECT_TRUE(VectorsNear(withWorld, c.expected, 1e-4f));
  }
}

TEST_F(MathTest, ProjectAppliesWorldThenFirstThenSecondMatrixAndDividesByW) {
  // world moves by 1 in x, m1 moves by 0.5, m2 halves x and makes w = 2.
  Matrix world = Identity();
  world.m[12] = 1;
  Matrix m1 = Identity();
  m1.m[12] = 0.5f;
  Matrix m2 = Identity();
  m2.m[0] = 0.5f;
  m2.m[15] = 2;
  Vec3 point = {0, 0, 0};
  Vec3 out;
  // The numbers expose the order: if x were halved before the two moves, it would be 1.5 / 2 =
  // 0.75 and land on pixel 175.
  math.Vec3Project(&out, 200, 100, &world, &m1, &m2, &point);
  // x: ((0 + 1 + 0.5) * 0.5) / 2 = 0.375 -> 1.375 * 100.
  EXPECT_TRUE(VectorsNear(out, Vec3{137.5f, 50, 0.5f}, 1e-4f)) << out;
}

TEST_F(MathTest, ProjectOfAPointOnWZeroGivesMinusOneDepth) {
  Matrix id = Identity();
  Matrix flat = Identity();
  flat.m[15] = 0;  // w = 0 for every point
  Vec3 point = {3, 4, 5};
  Vec3 out = {7, 7, 7};
  math.Vec3Project(&out, 640, 480, nullptr, &id, &flat, &point);
  // Depths inside the clip range map to 0 to 1, so -1 can't be mistaken for one of them.
  EXPECT_TRUE(VectorsNear(out, Vec3{0, 0, -1}, 0)) << out;
}

TEST_F(MathTest, UnprojectMapsPixelsBackWithoutTurningYOver) {
  Matrix id = Identity();
  struct Case {
    Vec3 screen, expected;
  };
  // A pixel maps to twice its share of the window less 1: 480/640 gives 0.5 and 120/480 gives
  // -0.5. Depth 0.25 gives -0.5 in the same way.
  const Case cases[] = {
      {{0, 0, 0}, {-1, -1, -1}},
      {{640, 480, 1}, {1, 1, 1}},
      {{320, 240, 0.5f}, {0, 0, 0}},
      {{480, 120, 0.25f}, {0.5f, -0.5f, -0.5f}},
  };
  for (const Case& c : cases) {
    Vec3 out;
    EXPECT_EQ(math.Vec3Unproject(&out, 640, 480, &id, &c.screen), &out);
    EXPECT_TRUE(VectorsNear(out, c.expected, 1e-6f)) << c.screen;
  }
  Matrix flat = Identity();
  flat.m[15] = 0;
  Vec3 screen = {100, 100, 0.5f};
  Vec3 out = {7, 7, 7};
  math.Vec3Unproject(&out, 640, 480, &flat, &screen);
  EXPECT_TRUE(VectorsNear(out, Vec3{0, 0, 0}, 0));

  // A NaN w is not divided by either.
  Matrix bad = Identity();
  bad.m[15] = kNaN;
  // A plain comparison of w with zero would let NaN through, since NaN equals nothing.
  math.Vec3Unproject(&out, 640, 480, &bad, &screen);
  EXPECT_TRUE(VectorsNear(out, Vec3{0, 0, 0}, 0));
}

TEST_F(MathTest, ProjectThenUnprojectThroughThePerspectiveInverseGivesThePointBack) {
  Matrix projection;
  math.MatrixPerspectiveFovLH(&projection, kPiF / 3, 4.0f / 3.0f, 1, 100);
  // Its true inverse, by hand: (a x, b y, c z + d, z) back to (x, y, z, 1).
  const float a = projection.m[0], b = projection.m[5];
  const float c = projection.m[10], d = projection.m[14];
  // For the input (a x, b y, c z + d, z) the third output takes the fourth input, z, and the
  // fourth output is (c z + d)/d - c z/d = 1.
  Matrix inverse = MakeMatrix({1 / a, 0, 0, 0,  //
                               0, 1 / b, 0, 0,  //
                               0, 0, 0, 1 / d,  //
                               0, 0, 1, -c / d});
  Matrix product;
  math.MatrixMultiply(&product, &projection, &inverse);
  // The rest relies on this inverse, so the test stops here if it is wrong.
  ASSERT_TRUE(MatricesNear(product, Identity(), 1e-5f));

  Matrix id = Identity();
  const Vec3 points[] = {{0, 0, 10}, {1.5f, -2, 7}, {-20, 10, 60}, {0.1f, 0.2f, 1.5f}};
  for (const Vec3& p : points) {
    Vec3 screen;
    // The perspective matrix goes in as the first matrix and the identity as the second; their
    // product is what counts.
    math.Vec3Project(&screen, 640, 480, nullptr, &projection, &id, &p);
    EXPECT_GE(screen.x, 0);
    EXPECT_LE(screen.x, 640);
    // Unproject counts rows from the other edge.
    Vec3 turned = {screen.x, 480 - screen.y, screen.z};
    Vec3 back;
    math.Vec3Unproject(&back, 640, 480, &inverse, &turned);
    // The allowance grows with depth because perspective depth packs far points closely together:
    // at z = 60 it is about 0.12.
    EXPECT_TRUE(VectorsNear(back, p, 2e-3f * (1 + p.z))) << p;
    // Without the turn the point comes back mirrored in y.
    math.Vec3Unproject(&back, 640, 480, &inverse, &screen);
    EXPECT_TRUE(VectorsNear(back, Vec3{p.x, -p.y, p.z}, 2e-3f * (1 + p.z))) << p;
  }
}

// A camera at the origin looking along +z, 90 degrees wide, from 1 to 100.
class SphereVisibilityTest : public MathTest {
 protected:
  void SetUp() override {
    view = Identity();
    // A quarter turn with aspect 1 puts the side planes at x = z and x = -z, and likewise for y,
    // which keeps the cases easy to work out.
    math.MatrixPerspectiveFovLH(&projection, kPiF / 2, 1, 1, 100);
  }
  // The centre is taken by value so that a braced literal can be passed and still have an address.
  bool Visible(Vec3 centre, float radius) {
    return math.IsSphereVisible(&view, &projection, &centre, radius);
  }
  Matrix view;
  Matrix projection;
};

TEST_F(SphereVisibilityTest, SpheresAgainstTheFrustum) {
  struct Case {
    Vec3 centre;
    float radius;
    bool visible;
    const char* what;
  };
  // At depth 10 the right plane passes through x = 10. A centre at 10.5 is 0.5/1.414 = 0.35
  // outside it, within radius 1; at 12 it is 1.41 outside, so the sphere is hidden. A centre at z
  // = -0.5 is 1.5 from the near plane: radius 2 reaches it and radius 1 does not.
  const Case cases[] = {
      {{0, 0, 10}, 1, true, "in front"},
      {{0, 0, 10}, 0, true, "a point in front"},
      {{0, 0, -10}, 1, false, "behind"},
      {{0, 0, 0.5f}, 1, true, "straddling the near plane"},
      {{0, 0, -0.5f}, 2, true, "centre behind the camera, reaching past the near plane"},
      {{0, 0, -0.5f}, 1, false, "centre behind the camera, short of the near plane"},
      {{0, 0, 99}, 0, true, "a point just before the far plane"},
      {{0, 0, 105}, 10, true, "straddling the far plane"},
      {{0, 0, 150}, 10, false, "beyond the far plane"},
      {{50, 0, 10}, 1, false, "far to the right"},
      {{-50, 0, 10}, 1, false, "far to the left"},
      {{0, 50, 10}, 1, false, "far above"},
      {{0, -50, 10}, 1, false, "far below"},
      {{10.5f, 0, 10}, 1, true, "over the right plane"},
      {{0, -10.5f, 10}, 1, true, "over the bottom plane"},
      {{12, 0, 10}, 1, false, "just off the right plane"},
  };
  for (const Case& c : cases) EXPECT_EQ(Visible(c.centre, c.radius), c.visible) << c.what;
}

TEST_F(SphereVisibilityTest, TheViewMatrixActsBeforeTheProjection) {
  // Moving the world 20 forward brings a sphere from behind the camera into view.
  view.m[14] = 20;
  // -10 + 20 puts the centre at depth 10, while 90 + 20 = 110 with radius 1 stays beyond 100.
  EXPECT_TRUE(Visible({0, 0, -10}, 1));
  EXPECT_FALSE(Visible({0, 0, 90}, 1)) << "pushed beyond the far plane";
}

TEST_F(MathTest, DistancePointSegmentAtTheEndsAndInTheMiddle) {
  const Vec3 a = {0, 0, 0};
  const Vec3 b = {10, 0, 0};
  struct Case {
    Vec3 p;
    float expected;
    const char* what;
  };
  // Before a and beyond b the nearest point is the end itself, giving the root of 9 + 16 = 5; the
  // endless line through both would give 4.
  const Case cases[] = {
      {{5, 3, 0}, 3, "beside the middle"},
      {{2, 0, -4}, 4, "beside, off in z"},
      {{0, 4, 0}, 4, "beside a"},
      {{10, 4, 0}, 4, "beside b"},
      {{-3, 4, 0}, 5, "before a"},
      {{13, 4, 0}, 5, "beyond b"},
      {{0, 0, 0}, 0, "at a"},
      {{10, 0, 0}, 0, "at b"},
      {{7, 0, 0}, 0, "on the segment"},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(math.DistancePointSegment(&c.p, &a, &b), c.expected, 1e-5f) << c.what;
    // The segment's direction does not matter.
    EXPECT_NEAR(math.DistancePointSegment(&c.p, &b, &a), c.expected, 1e-5f) << c.what;
  }
}

TEST_F(MathTest, DistancePointSegmentOfAPointSegment) {
  const Vec3 a = {1, 1, 1};
  const Vec3 p = {4, 5, 1};
  // With both ends equal the segment has no length to divide by, so the answer is the distance to
  // that one point: the root of 9 + 16.
  EXPECT_FLOAT_EQ(math.DistancePointSegment(&p, &a, &a), 5.0f);
  EXPECT_FLOAT_EQ(math.DistancePointSegment(&a, &a, &a), 0.0f);
}

TEST_F(MathTest, DistancePointSegmentOfPointsOnTheSegmentIsNeverNaN) {
  // The fixed seed makes a failing trial repeatable with the same standard library; how the
  // distribution turns the engine's output into floats is left to the library.
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> coordinate(-10, 10);
  std::uniform_real_distribution<float> along(0, 1);
  for (int i = 0; i < 20000; ++i) {
    Vec3 a = {coordinate(random), coordinate(random), coordinate(random)};
    Vec3 b = {coordinate(random), coordinate(random), coordinate(random)};
    float t = along(random);
    Vec3 p = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
    // The point is on the segment only up to rounding. A squared distance found by subtraction
    // could then fall just below zero, and its root would be NaN.
    float d = math.DistancePointSegment(&p, &a, &b);
    ASSERT_FALSE(std::isnan(d)) << "trial " << i;
    ASSERT_GE(d, 0.0f);
    // The bound is loose because a root magnifies small errors: 0.0001 in a squared distance
    // becomes 0.01.
    ASSERT_LT(d, 0.05f) << "trial " << i;
  }
}

}  // namespace
