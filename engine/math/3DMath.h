// The engine's stateless vector and matrix library. The world makes one instance and every
// subsystem reaches it through the shared state.
//
// Conventions: matrices are row-major with row vectors (v' = v x M), the translation sits in
// elements 12 to 14, rotations are left-handed. The operations that change a matrix in place put
// the new transform in front (m = R x m), so it acts first, in the object's local frame. A length
// or w is divided by only when it is really unequal to 0: 0 and NaN are left alone.
#pragma once

#include <windows.h>

#include "MathTypes.h"

class C3DMath {
 public:
  C3DMath() {}
  virtual ~C3DMath();

  virtual Vec2* Vec2Normalize(Vec2* out, const Vec2* v);
  virtual float Vec2Length(const Vec2* v);
  virtual Vec3* Vec3Cross(Vec3* out, const Vec3* a, const Vec3* b);
  virtual float Vec3Dot(const Vec3* a, const Vec3* b);
  virtual Vec3* Vec3Normalize(Vec3* out, const Vec3* v);
  virtual float Vec3Length(const Vec3* v);
  // (x, y, z, 1) x m, without the division by w.
  virtual Vec3* Vec3TransformCoord(Vec3* out, const Vec3* v, const Matrix* m);
  virtual float Vec3TransformZ(const Vec3* v, const Matrix* m);
  virtual Vec3* Vec3CrossProduct(Vec3* out, const Vec3* a, const Vec3* b);
  // To pixels, y downwards; (0, 0, -1) when the point lands on w = 0. world may be null.
  virtual Vec3* Vec3Project(Vec3* out, UINT width, UINT height, const Matrix* world,
                            const Matrix* m1, const Matrix* m2, const Vec3* point);
  // From pixels through m (an inverse view-projection); screen row 0 maps to -1.
  virtual Vec3* Vec3Unproject(Vec3* out, UINT width, UINT height, const Matrix* m,
                              const Vec3* screen);
  virtual void Vec3Clamp(Vec3* v, const Vec3* max, const Vec3* min);
  virtual Vec3* Vec3Clamped(Vec3* out, const Vec3* v, const Vec3* max, const Vec3* min);
  // Tests the sphere's three axis segments against the frustum of a x b.
  virtual bool IsSphereVisible(const Matrix* a, const Matrix* b, const Vec3* centre,
                               float radius);
  virtual float DistancePointSegment(const Vec3* p, const Vec3* a, const Vec3* b);
  virtual Vec4* Vec4Transform(Vec4* out, const Vec4* v, const Matrix* m);

  virtual void MatrixReset(Matrix* m);
  virtual float MatrixDeterminant(const Matrix* m);
  virtual Vec3* MatrixGetTranslation(Vec3* out, const Matrix* m);
  virtual void MatrixSetTranslation(Matrix* m, const Vec3* v);
  virtual void MatrixSetTranslationXYZ(Matrix* m, float x, float y, float z);
  virtual Matrix* MatrixIdentity(Matrix* m);
  virtual bool MatrixIsIdentity(const Matrix* m);
  // A NaN element counts as equal to anything.
  virtual bool MatrixEqual(const Matrix* a, const Matrix* b);
  virtual Matrix* MatrixTranspose(Matrix* out, const Matrix* m);
  // out = a x b; out may be a or b.
  virtual void MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b);
  // Inverts m as an affine matrix (column 3 is copied, not inverted); out may be m. When the
  // determinant is 0 or NaN, out is left as it was, 0 is stored in *inverseDeterminant and the
  // answer is null.
  virtual Matrix* MatrixInverse(Matrix* out, float* inverseDeterminant, const Matrix* m);
  // Null when m cannot be inverted; m is then unchanged.
  virtual Matrix* MatrixInvert(Matrix* m);
  virtual void MatrixNormalizeAxes(Matrix* m);
  virtual Vec3* MatrixGetScale(Vec3* out, const Matrix* m);
  virtual void MatrixScaleUniform(Matrix* m, float s);
  virtual void MatrixScaleVec(Matrix* m, const Vec3* v);
  virtual Matrix* MatrixScale(Matrix* m, float x, float y, float z);
  virtual void MatrixTranslateX(Matrix* m, float x);
  virtual void MatrixTranslateY(Matrix* m, float y);
  virtual void MatrixTranslateZ(Matrix* m, float z);
  virtual void MatrixTranslateVec(Matrix* m, const Vec3* v);
  virtual Matrix* MatrixTranslate(Matrix* m, float x, float y, float z);
  // Two families put a rotation in front of m (m = R x m) with the same result. The Rotate
  // ones recompute only the two rows the rotation changes; the Rotation ones (despite the
  // name, they too rotate m rather than build a rotation) run a full MatrixMultiply.
  // m = Rz x Ry x Rx x m.
  virtual Matrix* MatrixRotateXYZ(Matrix* m, const Vec3* angles);
  virtual Matrix* MatrixRotateX(Matrix* m, float angle);
  virtual Matrix* MatrixRotateY(Matrix* m, float angle);
  virtual Matrix* MatrixRotateZ(Matrix* m, float angle);
  // The same as MatrixRotateXYZ, by full multiplications.
  virtual Matrix* MatrixRotateAxes(Matrix* m, const Vec3* angles);
  virtual Matrix* MatrixRotationX(Matrix* m, float angle);
  virtual Matrix* MatrixRotationY(Matrix* m, float angle);
  virtual Matrix* MatrixRotationZ(Matrix* m, float angle);
  // Turns the axes of m so its z axis points from its translation to target.
  virtual Matrix* MatrixLookAt(Matrix* m, const Vec3* target);
  virtual Matrix* MatrixLookAtTarget(Matrix* m, const Vec3* target);
  // a = a x b, keeping a's translation.
  virtual Matrix* MatrixMultiplyRotation(Matrix* a, const Matrix* b);
  // Both give depth from -1 at the near plane to +1 at the far plane.
  virtual Matrix* MatrixPerspectiveFovRH(Matrix* m, float fov, float aspect, float zNear,
                                         float zFar);
  virtual Matrix* MatrixPerspectiveFovLH(Matrix* m, float fov, float aspect, float zNear,
                                         float zFar);
  virtual HRESULT MatrixTextureBias(Matrix* bias, Matrix* scale, UINT width, UINT height);
  // No translation terms: callers centre the view with MatrixTranslate.
  virtual Matrix* MatrixOrtho(Matrix* m, float left, float right, float bottom, float top,
                              float zNear, float zFar);
  virtual Vec3* MatrixGetAxisZ(Vec3* out, const Matrix* m);
  virtual Vec3* MatrixGetAxisY(Vec3* out, const Matrix* m);
  virtual Vec3* MatrixGetAxisX(Vec3* out, const Matrix* m);
  virtual void MatrixSetAxisZ(Matrix* m, const Vec3* v);
  virtual void MatrixSetAxisY(Matrix* m, const Vec3* v);
  virtual void MatrixSetAxisX(Matrix* m, const Vec3* v);
  virtual Vec3* MatrixGetEulerAngles(Vec3* out, const Matrix* m);
  // The turn about y of the z axis, between -pi and pi.
  virtual float MatrixGetHeading(const Matrix* m);
  // The angles of m = Rz x Rx x Ry.
  virtual void MatrixToEulerAngles(const Matrix* m, float* x, float* y, float* z);

  // 0 when the triangle faces as winding asks, K_FAIL (0x80000001) when not. Only the z of
  // n = (a - b) x (a - c) counts: winding 2 wants it <= 0, 0 accepts everything, any other
  // winding wants it > 0.
  virtual HRESULT IsTriangleFrontFacing(const Vec3* a, const Vec3* b, const Vec3* c,
                                        const Vec3* ignored, int winding);
  // Two-sided; the signed distance along the normalised direction, 0 on a miss. u and v
  // (either may be null) receive the weights of vert1 and vert2.
  virtual float RayTriangleIntersect(const Vec3* origin, const Vec3* direction,
                                     const Vec3* vert0, const Vec3* vert1, const Vec3* vert2,
                                     float* u, float* v);
  virtual bool CircleTriangleIntersect2D(float cx, float cy, float radius, float x1, float y1,
                                         float x2, float y2, float x3, float y3);

  // Row n of a x b into row n of out; out may be a.
  virtual void MatrixMultiplyRow0(Matrix* out, const Matrix* a, const Matrix* b);
  virtual void MatrixMultiplyRow1(Matrix* out, const Matrix* a, const Matrix* b);
  virtual void MatrixMultiplyRow2(Matrix* out, const Matrix* a, const Matrix* b);
  virtual void MatrixMultiplyRow3(Matrix* out, const Matrix* a, const Matrix* b);
};
