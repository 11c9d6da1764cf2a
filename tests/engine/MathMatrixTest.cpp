// The maths library: matrices, rotations, inverse, projections and angles.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "MathTestSupport.h"
#include "math/3DMath.h"

namespace {

// Checks the matrix half of C3DMath, mostly against values worked out by hand and otherwise
// against other routines of the same class. The tests share one convention: 16 floats stored row
// by row, vectors multiplied from the left, the axes in the first three rows and the translation
// in elements 12 to 14. The fixture builds sample matrices and applies them to points, so a test
// can look at elements or at where a point ends up. Outputs are often filled with an odd value
// first, which shows what a routine writes and what it leaves alone.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class MathMatrixTest : public testing::Test {
 protected:
  // Works through the library's own point transform, so a test that uses it depends on
  // Vec3TransformCoord as well as on the matrix routine it checks.
  Vec3 Apply(const Matrix& m, Vec3 v) {
    Vec3 out;
    math.Vec3TransformCoord(&out, &v, &m);
    return out;
  }
  Matrix Translation(float x, float y, float z) {
    Matrix m = Identity();
    math.MatrixSetTranslationXYZ(&m, x, y, z);
    return m;
  }
  // Scale, then rotate about x, y and z, then move: a typical node matrix.
  Matrix NodeMatrix() {
    // The calls run opposite to the order in which a point meets them, because an in-place
    // operation goes in front of what the matrix already holds. Moving first therefore keeps the
    // translation at exactly (3, -4, 5), neither turned nor scaled.
    Matrix m = Translation(3, -4, 5);
    Vec3 angles = {0.3f, -1.1f, 2.2f};
    math.MatrixRotateXYZ(&m, &angles);
    math.MatrixScale(&m, 2, 0.5f, 3);
    return m;
  }
  C3DMath math;
};

TEST_F(MathMatrixTest, IdentityAndReset) {
  Matrix m = Filled(7);
  EXPECT_EQ(math.MatrixIdentity(&m), &m);
  EXPECT_TRUE(MatricesIdentical(m, Identity()));
  m = Filled(-3);
  math.MatrixReset(&m);
  EXPECT_TRUE(MatricesIdentical(m, Identity()));
}

// No tolerance is allowed: the neighbouring floats just above and below 1 already fail, and so
// does -1e-30 in place of a 0. Negative zero passes because it compares equal to 0, and NaN fails
// because it equals nothing.
TEST_F(MathMatrixTest, IsIdentityWantsExactValues) {
  struct Case {
    int element;
    float value;
    bool identity;
  };
  const Case cases[] = {
      {-1, 0, true},
      {0, 1.0f + 1.2e-7f, false},
      {15, 1.0f - 6e-8f, false},
      {5, 0, false},
      {1, 1e-7f, false},
      {12, 1e-7f, false},
      {3, -1e-30f, false},
      {14, -0.0f, true},
      {7, kNaN, false},
      {10, kNaN, false},
  };
  for (const Case& c : cases) {
    Matrix m = Identity();
    // Element -1 stands for no change, so the first row tests the plain identity.
    if (c.element >= 0) m.m[c.element] = c.value;
    EXPECT_EQ(math.MatrixIsIdentity(&m), c.identity) << "element " << c.element << " = "
                                                      << c.value;
  }
}

TEST_F(MathMatrixTest, EqualCountsNaNAsEqual) {
  Matrix a = NodeMatrix();
  Matrix b = a;
  EXPECT_TRUE(math.MatrixEqual(&a, &b));
  // Element 9 is at most 3 in size, where neighbouring floats are about 2.4e-7 apart, so adding
  // 1e-6 does change it.
  b.m[9] += 1e-6f;
  EXPECT_FALSE(math.MatrixEqual(&a, &b));
  b = a;
  a.m[6] = kNaN;
  b.m[6] = kNaN;
  EXPECT_TRUE(math.MatrixEqual(&a, &b));
  // Only a difference that compares unequal counts, and a NaN compares with nothing.
  b.m[6] = 42;
  EXPECT_TRUE(math.MatrixEqual(&a, &b));
  // Element 6 still holds NaN against 42 and is passed over, so the difference that is found has
  // to come from element 0, which is not zero in a node matrix.
  b.m[0] = -a.m[0];
  EXPECT_FALSE(math.MatrixEqual(&a, &b));
}

// With each element equal to its index, the values read back name the elements they came from: x
// is 0 to 2, y is 4 to 6, z is 8 to 10 and the translation is 12 to 14.
TEST_F(MathMatrixTest, TranslationAndAxesAreTheirRows) {
  Matrix m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
  Vec3 v;
  EXPECT_EQ(math.MatrixGetTranslation(&v, &m), &v);
  EXPECT_TRUE(VectorsNear(v, Vec3{12, 13, 14}, 0));
  EXPECT_EQ(math.MatrixGetAxisX(&v, &m), &v);
  EXPECT_TRUE(VectorsNear(v, Vec3{0, 1, 2}, 0));
  EXPECT_EQ(math.MatrixGetAxisY(&v, &m), &v);
  EXPECT_TRUE(VectorsNear(v, Vec3{4, 5, 6}, 0));
  EXPECT_EQ(math.MatrixGetAxisZ(&v, &m), &v);
  EXPECT_TRUE(VectorsNear(v, Vec3{8, 9, 10}, 0));

  // The -1 that survives in elements 3, 7, 11 and 15 shows that the setters write three floats and
  // leave the fourth of the row alone.
  Matrix n = Filled(-1);
  const Vec3 x = {1, 2, 3}, y = {4, 5, 6}, z = {7, 8, 9}, t = {10, 11, 12};
  math.MatrixSetAxisX(&n, &x);
  math.MatrixSetAxisY(&n, &y);
  math.MatrixSetAxisZ(&n, &z);
  math.MatrixSetTranslation(&n, &t);
  EXPECT_TRUE(MatricesIdentical(n, MakeMatrix({1, 2, 3, -1, 4, 5, 6, -1, 7, 8, 9, -1, 10, 11,
                                               12, -1})));
  math.MatrixSetTranslationXYZ(&n, -5, -6, -7);
  EXPECT_TRUE(MatricesIdentical(n, MakeMatrix({1, 2, 3, -1, 4, 5, 6, -1, 7, 8, 9, -1, -5, -6,
                                               -7, -1})));
}

TEST_F(MathMatrixTest, TransposeSwapsRowsAndColumnsAlsoInPlace) {
  Matrix m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
  Matrix t;
  EXPECT_EQ(math.MatrixTranspose(&t, &m), &t);
  EXPECT_TRUE(MatricesIdentical(
      t, MakeMatrix({0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15})));
  Matrix inPlace = m;
  // Source and target are the same matrix here. Copying element by element would overwrite element
  // 4 with element 1 before it had been read, so the routine has to hold values back or swap them
  // in pairs.
  math.MatrixTranspose(&inPlace, &inPlace);
  EXPECT_TRUE(MatricesIdentical(inPlace, t));
  math.MatrixTranspose(&inPlace, &inPlace);
  EXPECT_TRUE(MatricesIdentical(inPlace, m));
}

// Column three of the left operand is 4, 8, 12, 16 and not 0, 0, 0, 1, so a product that assumed
// an affine matrix would fail. Row 0 becomes 1 + 4 x 1, 2 + 4 x 2, 3 + 4 x 3 and 4, that is 5, 10,
// 15, 4. The numbers are small integers, so the float results are exact.
TEST_F(MathMatrixTest, MultiplyAppliesTheFirstOperandFirst) {
  Matrix a;
  for (int i = 0; i < 16; ++i) a.m[i] = static_cast<float>(i + 1);
  Matrix t = Translation(1, 2, 3);
  Matrix out = Filled(99);
  math.MatrixMultiply(&out, &a, &t);
  EXPECT_TRUE(MatricesIdentical(out, MakeMatrix({5, 10, 15, 4, 13, 22, 31, 8, 21, 34, 47, 12,
                                                 29, 46, 63, 16})));

  // A vector moved by a x b is moved by a, then by b.
  Matrix scale = Identity();
  math.MatrixScale(&scale, 2, 2, 2);
  Matrix move = Translation(10, 0, 0);
  Matrix product;
  math.MatrixMultiply(&product, &scale, &move);
  // Scaling first gives (2, 2, 2) and then 12 in x. With the operands swapped the point moves to
  // (11, 1, 1) first and ends with 22 in x.
  EXPECT_TRUE(VectorsNear(Apply(product, {1, 1, 1}), Vec3{12, 2, 2}, 0));
  math.MatrixMultiply(&product, &move, &scale);
  EXPECT_TRUE(VectorsNear(Apply(product, {1, 1, 1}), Vec3{22, 2, 2}, 0));
}

// The output may be the left operand, the right operand or both at once. The results must be
// identical and not merely close, so the routine has to finish reading an element before it
// overwrites it.
TEST_F(MathMatrixTest, MultiplyIntoEitherOperandGivesTheSameProduct) {
  Matrix a = NodeMatrix();
  Matrix b;
  math.MatrixPerspectiveFovLH(&b, 1.0f, 1.5f, 0.5f, 50);
  // Together with the projection's non-zero column three, this puts values in places where a plain
  // node matrix has zeros.
  b.m[12] = 0.25f;
  Matrix expected;
  math.MatrixMultiply(&expected, &a, &b);

  Matrix out = a;
  math.MatrixMultiply(&out, &out, &b);
  EXPECT_TRUE(MatricesIdentical(out, expected));
  out = b;
  math.MatrixMultiply(&out, &a, &out);
  EXPECT_TRUE(MatricesIdentical(out, expected));

  Matrix square;
  math.MatrixMultiply(&square, &a, &a);
  out = a;
  math.MatrixMultiply(&out, &out, &out);
  EXPECT_TRUE(MatricesIdentical(out, square));
}

// Row r of a product needs row r of the left operand and the whole of the right one. That is why
// writing into the left operand works: the other rows are neither read nor changed. The right
// operand is not tried as the output here.
TEST_F(MathMatrixTest, MultiplyRowWritesOnlyItsRow) {
  Matrix a;
  for (int i = 0; i < 16; ++i) a.m[i] = static_cast<float>(i + 1);
  Matrix b = Translation(1, 2, 3);
  Matrix full;
  math.MatrixMultiply(&full, &a, &b);
  auto multiplyRow = [this](int row, Matrix* out, const Matrix* x, const Matrix* y) {
    switch (row) {
      case 0: math.MatrixMultiplyRow0(out, x, y); break;
      case 1: math.MatrixMultiplyRow1(out, x, y); break;
      case 2: math.MatrixMultiplyRow2(out, x, y); break;
      default: math.MatrixMultiplyRow3(out, x, y); break;
    }
  };
  for (int r = 0; r < 4; ++r) {
    Matrix out = Filled(-7);
    multiplyRow(r, &out, &a, &b);
    // i / 4 is the row of element i, so elements 4 to 7 belong to row 1.
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(out.m[i], i / 4 == r ? full.m[i] : -7.0f) << "row " << r << " element " << i;
    // Into the first operand itself.
    Matrix self = a;
    multiplyRow(r, &self, &self, &b);
    for (int i = 0; i < 16; ++i)
      EXPECT_EQ(self.m[i], i / 4 == r ? full.m[i] : a.m[i]) << "row " << r << " element " << i;
  }
}

// The affine case can be checked by its upper 3 x 3 block, as column three is 0, 0, 0, 1: 2 x (3 x
// 4 - 0) + 1 x (1 x 1 - 0) = 25.
TEST_F(MathMatrixTest, Determinants) {
  struct Case {
    Matrix m;
    float expected;
    const char* what;
  };
  const Case cases[] = {
      {Identity(), 1, "identity"},
      {MakeMatrix({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 5}), 120, "diagonal"},
      {MakeMatrix({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), -1, "two rows swapped"},
      {MakeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), 0, "singular"},
      {MakeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 2, 6, 4, 8, 3, 1, 1, 2}), 72, "general"},
      {MakeMatrix({2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, 6, 7, 1}), 25, "affine"},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(math.MatrixDeterminant(&c.m), c.expected) << c.what;

  // det(a x b) = det(a) det(b).
  Matrix a = NodeMatrix();
  // Picks the general matrix by its position in the table. The 72 below is its determinant, so
  // both have to change if rows are inserted before it.
  Matrix b = cases[4].m;
  Matrix ab;
  math.MatrixMultiply(&ab, &a, &b);
  EXPECT_NEAR(math.MatrixDeterminant(&ab), math.MatrixDeterminant(&a) * 72, 1e-3f);
  // Rotations and moves leave the determinant alone, so just the scale remains: 2 x 0.5 x 3 = 3.
  EXPECT_NEAR(math.MatrixDeterminant(&a), 3.0f, 1e-5f);
}

TEST_F(MathMatrixTest, InverseOfTheIdentityIsTheIdentity) {
  Matrix id = Identity();
  Matrix out = Filled(5);
  float k = 0;
  EXPECT_EQ(math.MatrixInverse(&out, &k, &id), &out);
  EXPECT_TRUE(MatricesNear(out, Identity(), 0));
  EXPECT_EQ(k, 1.0f);
}

// The second output k is one over the determinant of the source. The product is checked from both
// sides, and the matrices used have 0, 0, 0, 1 in column three, which is the form this inverse
// works for.
TEST_F(MathMatrixTest, InverseUndoesANodeMatrix) {
  const Matrix matrices[] = {
      NodeMatrix(),
      Translation(-8, 0.5f, 100),
      MakeMatrix({2, 0, 1, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, 6, 7, 1}),
  };
  for (const Matrix& m : matrices) {
    Matrix inverse;
    float k = 0;
    ASSERT_EQ(math.MatrixInverse(&inverse, &k, &m), &inverse);
    EXPECT_NEAR(k, 1.0f / math.MatrixDeterminant(&m), 1e-6f);
    Matrix product;
    math.MatrixMultiply(&product, &inverse, &m);
    EXPECT_TRUE(MatricesNear(product, Identity(), 1e-5f)) << m;
    math.MatrixMultiply(&product, &m, &inverse);
    EXPECT_TRUE(MatricesNear(product, Identity(), 1e-5f)) << m;

    // In place, and through MatrixInvert: the same inverse, which undoes m.
    Matrix self = m;
    math.MatrixInverse(&self, &k, &self);
    EXPECT_TRUE(MatricesIdentical(self, inverse));
    self = m;
    EXPECT_EQ(math.MatrixInvert(&self), &self);
    math.MatrixMultiply(&product, &self, &m);
    EXPECT_TRUE(MatricesNear(product, Identity(), 1e-5f)) << m;
  }
}

// Elements 3, 7, 11 and 15 are taken over from the source, which is right for an affine matrix. A
// projection has 0, 0, 1, 0 there, so the call reports success and yet the product is not the
// identity. A non-null result therefore doesn't prove that a projection was undone.
TEST_F(MathMatrixTest, InverseCopiesColumnThreeSoAProjectionIsNotInverted) {
  Matrix projection;
  math.MatrixPerspectiveFovLH(&projection, 1.2f, 1.0f, 1, 10);
  Matrix inverse;
  float k;
  ASSERT_NE(math.MatrixInverse(&inverse, &k, &projection), nullptr);
  EXPECT_EQ(inverse.m[3], projection.m[3]);
  EXPECT_EQ(inverse.m[7], projection.m[7]);
  EXPECT_EQ(inverse.m[11], 1.0f);
  EXPECT_EQ(inverse.m[15], 0.0f);
  Matrix product;
  math.MatrixMultiply(&product, &projection, &inverse);
  EXPECT_FALSE(MatricesNear(product, Identity(), 1e-3f));
}

// Failure is reported by a null result together with k = 0. The scale of 0 in y turns a whole row
// to zero, and a NaN element has to take the same way out as a zero determinant.
TEST_F(MathMatrixTest, InverseOfASingularMatrixFailsAndLeavesTheOutputAlone) {
  Matrix flattened = NodeMatrix();
  math.MatrixScale(&flattened, 1, 0, 1);
  Matrix withNaN = NodeMatrix();
  withNaN.m[5] = kNaN;
  const Matrix cases[] = {flattened, Filled(0), withNaN,
                          MakeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})};
  for (const Matrix& m : cases) {
    Matrix out = Filled(3);
    float k = 9;
    EXPECT_EQ(math.MatrixInverse(&out, &k, &m), nullptr) << m;
    EXPECT_TRUE(MatricesIdentical(out, Filled(3)));
    EXPECT_EQ(k, 0.0f);
    Matrix self = m;
    EXPECT_EQ(math.MatrixInvert(&self), nullptr);
    // Comparing bytes works for the NaN matrix too, where comparing floats would find the element
    // different from itself.
    EXPECT_EQ(std::memcmp(&self, &m, sizeof m), 0);
  }
}

// The left-handed rotations of a quarter turn, seen on the unit axes.
TEST_F(MathMatrixTest, RotationSigns) {
  enum Axis { kX, kY, kZ };
  struct Case {
    Axis axis;
    Vec3 in, expected;
  };
  const Case cases[] = {
      {kX, {0, 1, 0}, {0, 0, 1}}, {kX, {0, 0, 1}, {0, -1, 0}}, {kX, {1, 0, 0}, {1, 0, 0}},
      {kY, {1, 0, 0}, {0, 0, -1}}, {kY, {0, 0, 1}, {1, 0, 0}}, {kY, {0, 1, 0}, {0, 1, 0}},
      {kZ, {1, 0, 0}, {0, 1, 0}}, {kZ, {0, 1, 0}, {-1, 0, 0}}, {kZ, {0, 0, 1}, {0, 0, 1}},
  };
  const float angle = kPiF / 2;
  for (const Case& c : cases) {
    // With a single non-zero angle the order of the three turns can't matter, so the routines that
    // take three angles must agree with the single-axis ones. A mix of angles is tested further
    // down.
    Vec3 angles = {c.axis == kX ? angle : 0, c.axis == kY ? angle : 0, c.axis == kZ ? angle : 0};
    Matrix rotate = Identity(), rotation = Identity(), xyz = Identity(), axes = Identity();
    switch (c.axis) {
      case kX:
        EXPECT_EQ(math.MatrixRotateX(&rotate, angle), &rotate);
        EXPECT_EQ(math.MatrixRotationX(&rotation, angle), &rotation);
        break;
      case kY:
        EXPECT_EQ(math.MatrixRotateY(&rotate, angle), &rotate);
        EXPECT_EQ(math.MatrixRotationY(&rotation, angle), &rotation);
        break;
      case kZ:
        EXPECT_EQ(math.MatrixRotateZ(&rotate, angle), &rotate);
        EXPECT_EQ(math.MatrixRotationZ(&rotation, angle), &rotation);
        break;
    }
    EXPECT_EQ(math.MatrixRotateXYZ(&xyz, &angles), &xyz);
    EXPECT_EQ(math.MatrixRotateAxes(&axes, &angles), &axes);
    for (const Matrix* m : {&rotate, &rotation, &xyz, &axes}) {
      EXPECT_TRUE(VectorsNear(Apply(*m, c.in), c.expected, 1e-6f))
          << "axis " << c.axis << " on " << c.in;
      // A determinant of 1 rules out a mirrored axis or a hidden scale, which one transformed
      // vector could miss.
      EXPECT_NEAR(math.MatrixDeterminant(m), 1.0f, 1e-6f);
    }
  }
}

// The tolerance is 0, so the library has to arrive at the same floats as std::cos and std::sin in
// single precision. The sign of s sets the direction: about x and z it is positive in the upper of
// the two rows, about y it is negative there.
TEST_F(MathMatrixTest, RotationElementsOfAnAngle) {
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  Matrix m = Identity();
  math.MatrixRotateX(&m, 0.7f);
  EXPECT_TRUE(MatricesNear(m, MakeMatrix({1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}), 0));
  m = Identity();
  math.MatrixRotateY(&m, 0.7f);
  EXPECT_TRUE(MatricesNear(m, MakeMatrix({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}), 0));
  m = Identity();
  math.MatrixRotateZ(&m, 0.7f);
  EXPECT_TRUE(MatricesNear(m, MakeMatrix({c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0));
}

// The new transform goes in front: it acts first, in the object's own frame.
TEST_F(MathMatrixTest, InPlaceOperationsActInTheLocalFrame) {
  Matrix m = Translation(10, 0, 0);
  // The turn acts before the older move: the origin stays at (10, 0, 0), while (1, 0, 0) becomes
  // (0, 1, 0) and then (10, 1, 0).
  math.MatrixRotateZ(&m, kPiF / 2);
  EXPECT_TRUE(VectorsNear(Apply(m, {0, 0, 0}), Vec3{10, 0, 0}, 1e-5f));
  EXPECT_TRUE(VectorsNear(Apply(m, {1, 0, 0}), Vec3{10, 1, 0}, 1e-5f));

  m = Identity();
  math.MatrixRotateZ(&m, kPiF / 2);
  // In this order the move runs along the turned x axis: the origin goes to (1, 0, 0) and from
  // there to (0, 1, 0).
  EXPECT_EQ(math.MatrixTranslate(&m, 1, 0, 0), &m);
  EXPECT_TRUE(VectorsNear(Apply(m, {0, 0, 0}), Vec3{0, 1, 0}, 1e-6f));

  m = Translation(5, 0, 0);
  EXPECT_EQ(math.MatrixScale(&m, 2, 3, 4), &m);
  EXPECT_TRUE(VectorsNear(Apply(m, {1, 1, 1}), Vec3{7, 3, 4}, 0));
  m = Identity();
  math.MatrixScale(&m, 2, 2, 2);
  math.MatrixTranslate(&m, 1, 0, 0);
  EXPECT_TRUE(VectorsNear(Apply(m, {0, 0, 0}), Vec3{2, 0, 0}, 0));

  // Rotations too: x first, then y, then z, each in front of the last.
  m = Identity();
  // Two angles make the order visible. The y turn is in front, so (1, 0, 0) becomes (0, 0, -1),
  // which the x turn takes to (0, 1, 0). The opposite order would end at (0, 0, -1).
  Vec3 angles = {kPiF / 2, kPiF / 2, 0};
  math.MatrixRotateXYZ(&m, &angles);
  EXPECT_TRUE(VectorsNear(Apply(m, {1, 0, 0}), Vec3{0, 1, 0}, 1e-6f));
  m = Identity();
  math.MatrixRotateAxes(&m, &angles);
  EXPECT_TRUE(VectorsNear(Apply(m, {1, 0, 0}), Vec3{0, 1, 0}, 1e-6f));
}

// Starting from a matrix with uneven scale and a translation shows that both routines combine with
// what is there in the same way, which an identity start couldn't show. They agree within a
// tolerance, not to the bit.
TEST_F(MathMatrixTest, TheTwoRotationFamiliesAgree) {
  const Vec3 angleSets[] = {{0.3f, -1.1f, 2.2f}, {-2.9f, 0.05f, -0.6f}, {1, 2, 3}};
  for (const Vec3& angles : angleSets) {
    Matrix a = NodeMatrix();
    Matrix b = a;
    math.MatrixRotateXYZ(&a, &angles);
    math.MatrixRotateAxes(&b, &angles);
    EXPECT_TRUE(MatricesNear(a, b, 1e-5f)) << angles;
    // Their translation is untouched by rotations in front.
    Vec3 t;
    math.MatrixGetTranslation(&t, &a);
    EXPECT_TRUE(VectorsNear(t, Vec3{3, -4, 5}, 1e-5f));
  }
}

// Each shorthand on a quarter turn about z moved to (3, -4, 5), against the matrix worked out
// by hand: a scale multiplies the axis rows, a move adds the axis rows to the translation.
TEST_F(MathMatrixTest, ShorthandsOfScaleAndTranslate) {
  const Matrix start = MakeMatrix({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, -4, 5, 1});
  struct Case {
    const char* name;
    // A lambda without captures converts to a plain function pointer, so the math object has to be
    // passed in as an argument.
    void (*apply)(C3DMath& math, Matrix* m);
    Matrix expected;
  };
  const Case cases[] = {
      {"uniform scale", [](C3DMath& math, Matrix* m) { math.MatrixScaleUniform(m, 2); },
       MakeMatrix({0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 3, -4, 5, 1})},
      {"scale by a vector",
       [](C3DMath& math, Matrix* m) {
         // Three different factors, one of them negative, would reveal rows that were mixed up or
         // a sign that was lost.
         const Vec3 s = {1.5f, -2, 0.25f};
         math.MatrixScaleVec(m, &s);
       },
       // The whole row is scaled: -2 x 0 is -0.
       MakeMatrix({0, 1.5f, 0, 0, 2, -0.0f, -0.0f, -0.0f, 0, 0, 0.25f, 0, 3, -4, 5, 1})},
      {"move along x", [](C3DMath& math, Matrix* m) { math.MatrixTranslateX(m, 4); },
       MakeMatrix({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, 0, 5, 1})},
      {"move along y", [](C3DMath& math, Matrix* m) { math.MatrixTranslateY(m, -3); },
       MakeMatrix({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 6, -4, 5, 1})},
      {"move along z", [](C3DMath& math, Matrix* m) { math.MatrixTranslateZ(m, 6); },
       MakeMatrix({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 3, -4, 11, 1})},
      {"move by a vector",
       [](C3DMath& math, Matrix* m) {
         // The start matrix has the rows x = (0, 1, 0), y = (-1, 0, 0) and z = (0, 0, 1), so the
         // move adds 1 x x + 2 x y + 3 x z = (-2, 1, 3) to (3, -4, 5), giving (1, -3, 8).
         const Vec3 t = {1, 2, 3};
         math.MatrixTranslateVec(m, &t);
       },
       MakeMatrix({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, -3, 8, 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Matrix m = start;
    c.apply(math, &m);
    EXPECT_TRUE(MatricesIdentical(m, c.expected)) << m;
  }
}

// The scale multiplied rows of length 1, so the lengths of the axis rows give it back despite the
// rotation.
TEST_F(MathMatrixTest, ScaleOfARotatedMatrix) {
  Matrix m = NodeMatrix();
  Vec3 scale;
  EXPECT_EQ(math.MatrixGetScale(&scale, &m), &scale);
  EXPECT_TRUE(VectorsNear(scale, Vec3{2, 0.5f, 3}, 1e-5f)) << scale;
}

TEST_F(MathMatrixTest, NormalizeAxesKeepsTheTurnAndDropsTheScale) {
  Matrix m = NodeMatrix();
  // Odd values in column three check that it is neither rewritten nor counted in the length of a
  // row. Counting 0.5 would make the x row about 2.06 long instead of 2, and the axes would come
  // out too short.
  m.m[3] = 0.5f;
  m.m[15] = 2;
  // The expected matrix takes the same steps as the node matrix but leaves out the scale.
  Matrix turned = Translation(3, -4, 5);
  Vec3 angles = {0.3f, -1.1f, 2.2f};
  math.MatrixRotateXYZ(&turned, &angles);
  math.MatrixNormalizeAxes(&m);
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_NEAR(m.m[i], turned.m[i], 1e-5f) << i;
  EXPECT_EQ(m.m[3], 0.5f);
  EXPECT_EQ(m.m[15], 2.0f);
  EXPECT_NEAR(m.m[12], 3, 1e-6f);
  EXPECT_NEAR(m.m[13], -4, 1e-6f);
  EXPECT_NEAR(m.m[14], 5, 1e-6f);
}

// A row of length 0 can't be brought to length 1. One such row resets the three axes together, so
// the rotation in the other two is lost as well, while the translation and column three stay.
TEST_F(MathMatrixTest, NormalizeAxesWithACollapsedAxisGivesTheUnitAxes) {
  for (int axis = 0; axis < 3; ++axis) {
    Matrix m = NodeMatrix();
    m.m[7] = 4;
    const Vec3 zero = {0, 0, 0};
    if (axis == 0) math.MatrixSetAxisX(&m, &zero);
    if (axis == 1) math.MatrixSetAxisY(&m, &zero);
    if (axis == 2) math.MatrixSetAxisZ(&m, &zero);
    Matrix expected = Identity();
    expected.m[7] = 4;
    math.MatrixSetTranslationXYZ(&expected, m.m[12], m.m[13], m.m[14]);
    math.MatrixNormalizeAxes(&m);
    EXPECT_TRUE(MatricesIdentical(m, expected)) << "axis " << axis;
  }
}

// The position isn't an argument: it is read from the matrix's own translation, which must be set
// before the call. The axes agree with x = up x z and y = z x x for up = (0, 1, 0): looking along
// (1, 0, 0) gives x = (0, 0, -1) and y = (0, 1, 0). Straight above, up x z is zero, so x and y
// come out as zero rows and the matrix can't be inverted.
TEST_F(MathMatrixTest, LookAtTurnsTheZAxisToTheTarget) {
  struct Case {
    Vec3 position, target, x, y, z;
  };
  const float r = 0.70710678f;
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 0, 0}, {5, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
      {{1, 2, 3}, {1, 2, -7}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
      {{0, 0, 0}, {0, 4, 4}, {1, 0, 0}, {0, r, -r}, {0, r, r}},
      // Straight above: no right or up axis can be made.
      {{2, 0, 2}, {2, 9, 2}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}},
  };
  // MatrixLookAtTarget turns the axes the same way.
  for (auto lookAt : {&C3DMath::MatrixLookAt, &C3DMath::MatrixLookAtTarget}) {
    for (const Case& c : cases) {
      // The old axes are filled with 8 to show that they have no influence on the new ones. The
      // same filler in elements 7 and 11 shows that column three is kept.
      Matrix m = Filled(8);
      m.m[3] = 0.25f;
      m.m[15] = 3;
      math.MatrixSetTranslation(&m, &c.position);
      EXPECT_EQ((math.*lookAt)(&m, &c.target), &m);
      Vec3 x, y, z, t;
      math.MatrixGetAxisX(&x, &m);
      math.MatrixGetAxisY(&y, &m);
      math.MatrixGetAxisZ(&z, &m);
      math.MatrixGetTranslation(&t, &m);
      EXPECT_TRUE(VectorsNear(x, c.x, 1e-6f)) << c.target;
      EXPECT_TRUE(VectorsNear(y, c.y, 1e-6f)) << c.target;
      EXPECT_TRUE(VectorsNear(z, c.z, 1e-6f)) << c.target;
      EXPECT_TRUE(VectorsNear(t, c.position, 0));
      EXPECT_EQ(m.m[3], 0.25f);
      EXPECT_EQ(m.m[7], 8.0f);
      EXPECT_EQ(m.m[11], 8.0f);
      EXPECT_EQ(m.m[15], 3.0f);
    }
  }
  // Looking along +x is a quarter turn about y.
  Matrix m = Identity();
  Vec3 target = {5, 0, 0};
  math.MatrixLookAt(&m, &target);
  EXPECT_NEAR(math.MatrixGetHeading(&m), kPiF / 2, 1e-6f);
}

// The matrix on the left is changed in place and becomes a x b, except that it keeps its own
// translation. In the full product that translation would have been turned by b and moved by (7,
// 8, 9).
TEST_F(MathMatrixTest, MultiplyRotationKeepsTheFirstTranslation) {
  Matrix a = NodeMatrix();
  Matrix b = Identity();
  math.MatrixRotateY(&b, 0.8f);
  math.MatrixSetTranslationXYZ(&b, 7, 8, 9);
  Matrix product;
  // The full product has to be taken first, since the next call overwrites a.
  math.MatrixMultiply(&product, &a, &b);
  EXPECT_EQ(math.MatrixMultiplyRotation(&a, &b), &a);
  // Elements 0 to 11 include the fourth float of the axis rows, so column three has to follow the
  // full product too.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(a.m[i], product.m[i]) << i;
  EXPECT_NEAR(a.m[12], 3, 1e-6f);
  EXPECT_NEAR(a.m[13], -4, 1e-6f);
  EXPECT_NEAR(a.m[14], 5, 1e-6f);
  EXPECT_EQ(a.m[15], product.m[15]);
}

// Depth of a point on the view axis after the projection and the division by w.
float DepthAt(C3DMath& math, const Matrix& projection, float z) {
  Vec4 v = {0, 0, z, 1};
  math.Vec4Transform(&v, &v, &projection);
  return v.z / v.w;
}

// Depth runs from -1 at the near plane to 1 at the far one. For near 1 and far 3, element 10 is (3
// + 1) / (3 - 1) = 2 and element 14 is -2 x 3 x 1 / (3 - 1) = -3, so z = 1 gives (2 - 3) / 1 = -1
// and z = 3 gives (6 - 3) / 3 = 1. Element 0 is element 5 divided by the aspect ratio.
TEST_F(MathMatrixTest, PerspectiveLeftHanded) {
  Matrix m = Filled(6);
  EXPECT_EQ(math.MatrixPerspectiveFovLH(&m, kPiF / 2, 2, 1, 3), &m);
  EXPECT_TRUE(MatricesNear(m, MakeMatrix({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, -3, 0}),
                           1e-6f));
  math.MatrixPerspectiveFovLH(&m, 1.1f, 4.0f / 3.0f, 0.5f, 200);
  const float f = 1 / std::tan(0.55f);
  EXPECT_NEAR(m.m[0], f * 0.75f, 1e-5f);
  EXPECT_NEAR(m.m[5], f, 1e-5f);
  EXPECT_EQ(m.m[11], 1.0f);
  EXPECT_NEAR(DepthAt(math, m, 0.5f), -1, 1e-5f);
  EXPECT_NEAR(DepthAt(math, m, 200), 1, 1e-5f);
}

// The view looks along -z, so elements 10 and 11 change sign and the planes lie at negative z.
// Depth still runs from -1 to 1: with near 1, z = -1 gives (2 - 3) / 1 = -1.
TEST_F(MathMatrixTest, PerspectiveRightHanded) {
  Matrix m = Filled(6);
  EXPECT_EQ(math.MatrixPerspectiveFovRH(&m, kPiF / 2, 2, 1, 3), &m);
  EXPECT_TRUE(MatricesNear(
      m, MakeMatrix({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0}), 1e-6f));
  math.MatrixPerspectiveFovRH(&m, 1.1f, 4.0f / 3.0f, 0.5f, 200);
  EXPECT_NEAR(DepthAt(math, m, -0.5f), -1, 1e-5f);
  EXPECT_NEAR(DepthAt(math, m, -200), 1, 1e-5f);
}

// The diagonal is 2 / (3 + 1), 2 / (4 - 0) and -2 / (5 - 1). The volume is off centre, but nothing
// shifts it back, so x from -1 to 3 lands on -0.5 to 1.5.
TEST_F(MathMatrixTest, OrthoHasNoTranslation) {
  Matrix m = Filled(4);
  EXPECT_EQ(math.MatrixOrtho(&m, -1, 3, 0, 4, 1, 5), &m);
  EXPECT_TRUE(MatricesIdentical(
      m, MakeMatrix({0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1})));
}

// One call fills both matrices and returns 0. The scale matrix turns x from 0 to 1 into 0 to 256
// and flips y: 0 goes to 128 and 1 goes to 0.
TEST_F(MathMatrixTest, TextureBiasAndScale) {
  Matrix bias = Filled(2), scale = Filled(2);
  EXPECT_EQ(math.MatrixTextureBias(&bias, &scale, 256, 128), 0);
  EXPECT_TRUE(MatricesIdentical(
      bias, MakeMatrix({0.49382713f, 0, 0, 0, 0, 0.42735043f, 0, 0, 0, 0, 0.5f, 0,
                        -0.009876533f, 0.9465812f, 0.5f, 1})));
  EXPECT_TRUE(MatricesIdentical(
      scale, MakeMatrix({256, 0, 0, 0, 0, -128, 0, 0, 0, 0, 1, 0, 0, 128, 0, 1})));
}

// The angles lie between -pi and pi and cover the four quadrants. 2.5 and -2.5 share a cosine, so
// a heading taken from one element without the sign of another could not give them both back.
TEST_F(MathMatrixTest, HeadingIsTheTurnAboutY) {
  Matrix id = Identity();
  EXPECT_EQ(math.MatrixGetHeading(&id), 0.0f);
  for (float angle : {2.5f, -2.5f, -3.0f, -1.5f, -0.4f, 0.0f, 0.9f, 1.6f, 3.1f}) {
    Matrix m = Translation(100, -50, 25);  // ignored
    math.MatrixRotateY(&m, angle);
    EXPECT_NEAR(math.MatrixGetHeading(&m), angle, 2e-6f) << angle;
  }
  Matrix m = Identity();
  math.MatrixRotateY(&m, 2.5f);
  EXPECT_FLOAT_EQ(math.MatrixGetHeading(&m), 2.5f);
}

// The x angles stay within a quarter turn either way, since beyond that another set of angles
// describes the same rotation. zExact is true in the rows where x is 0, and z is compared in those
// rows alone.
TEST_F(MathMatrixTest, EulerAnglesOfZThenXThenY) {
  struct Case {
    Vec3 angles;
    bool zExact;
  };
  const Case cases[] = {
      {{0, 0, 0}, true},         {{0, 1.2f, 0.4f}, true},   {{0, -2.7f, -1.9f}, true},
      {{0, 2.9f, 3.0f}, true},   {{0, 0.3f, -0.2f}, true},  {{0.6f, 0.5f, 0.7f}, false},
      {{-1.3f, -1.0f, 2.0f}, false}, {{1.5f, 2.0f, -0.1f}, false},
  };
  for (const Case& c : cases) {
    // A vector meets z first, then x, then y.
    Matrix m = Identity();
    math.MatrixRotateY(&m, c.angles.y);
    math.MatrixRotateX(&m, c.angles.x);
    math.MatrixRotateZ(&m, c.angles.z);
    // A translation must not influence the angles that are read back.
    math.MatrixSetTranslationXYZ(&m, 9, 9, 9);
    // Both forms give the angles back.
    Vec3 fromPointers, fromVector;
    math.MatrixToEulerAngles(&m, &fromPointers.x, &fromPointers.y, &fromPointers.z);
    EXPECT_EQ(math.MatrixGetEulerAngles(&fromVector, &m), &fromVector);
    for (const Vec3& found : {fromPointers, fromVector}) {
      EXPECT_NEAR(found.x, c.angles.x, 2e-5f) << c.angles;
      EXPECT_NEAR(found.y, c.angles.y, 2e-5f) << c.angles;
      if (c.zExact) {
        EXPECT_NEAR(found.z, c.angles.z, 2e-5f) << c.angles;
      }
    }
  }
}

}  // namespace
