// Vectors, projection and the intersection tests of the maths library. The matrix operations
// are in 3DMathMatrix.cpp.
#include "math/3DMath.h"

#include <cmath>

#include "ResultCodes.h"
#include "math/3DMathInternal.h"

using math_internal::IsNonZero;

// Does the vector arithmetic, the conversion between world and pixel coordinates, and the
// visibility, distance, ray and circle tests. The larger routines rest on the small ones:
// projection on Vec4Transform, the ray test on cross and dot products, the sphere test on the
// matrix product and transpose. No state is kept between calls. Where a result is built in a local
// and stored last, out may be one of the inputs.
C3DMath::~C3DMath() {}

Vec2* C3DMath::Vec2Normalize(Vec2* out, const Vec2* v) {
  Vec2 r = *v;
  float length = Vec2Length(v);
  if (IsNonZero(length)) {
    r.x /= length;
    r.y /= length;
  }
  *out = r;
  return out;
}

float C3DMath::Vec2Length(const Vec2* v) { return std::sqrt(v->x * v->x + v->y * v->y); }

Vec3* C3DMath::Vec3Cross(Vec3* out, const Vec3* a, const Vec3* b) {
  Vec3 r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
  *out = r;
  return out;
}

float C3DMath::Vec3Dot(const Vec3* a, const Vec3* b) {
  return a->x * b->x + a->y * b->y + a->z * b->z;
}

Vec3* C3DMath::Vec3Normalize(Vec3* out, const Vec3* v) {
  Vec3 r = *v;
  float length = Vec3Length(v);
  if (IsNonZero(length)) {
    r.x /= length;
    r.y /= length;
    r.z /= length;
  }
  *out = r;
  return out;
}

float C3DMath::Vec3Length(const Vec3* v) {
  return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

Vec3* C3DMath::Vec3TransformCoord(Vec3* out, const Vec3* v, const Matrix* m) {
  const float* e = m->m;
  // Column 3 of m is not read, so the w of a projection would be lost; that needs Vec4Transform.
  Vec3 r = {v->x * e[0] + v->y * e[4] + v->z * e[8] + e[12],
            v->x * e[1] + v->y * e[5] + v->z * e[9] + e[13],
            v->x * e[2] + v->y * e[6] + v->z * e[10] + e[14]};
  *out = r;
  return out;
}

float C3DMath::Vec3TransformZ(const Vec3* v, const Matrix* m) {
  const float* e = m->m;
  return v->x * e[2] + v->y * e[6] + v->z * e[10] + e[14];
}

Vec3* C3DMath::Vec3CrossProduct(Vec3* out, const Vec3* a, const Vec3* b) {
  return Vec3Cross(out, a, b);
}

// Applies world, m1 and m2 in that order, then divides by w. At 640 x 480 a quotient of (0, 0, 0)
// becomes pixel (320, 240) with depth 0.5.
Vec3* C3DMath::Vec3Project(Vec3* out, UINT width, UINT height, const Matrix* world,
                           const Matrix* m1, const Matrix* m2, const Vec3* point) {
  Vec3 p = *point;
  if (world != nullptr) Vec3TransformCoord(&p, point, world);
  Vec4 v = {p.x, p.y, p.z, 1.0f};
  Vec4Transform(&v, &v, m1);
  Vec4Transform(&v, &v, m2);
  if (!IsNonZero(v.w)) {
    *out = Vec3{0.0f, 0.0f, -1.0f};
    return out;
  }
  // The half sizes are whole pixels, as the viewport has them.
  float halfWidth = static_cast<float>(width >> 1);
  float halfHeight = static_cast<float>(height >> 1);
  Vec3 r = {(v.x / v.w + 1.0f) * halfWidth,
            static_cast<float>(height) - (v.y / v.w + 1.0f) * halfHeight,
            (v.z / v.w + 1.0f) * 0.5f};
  *out = r;
  return out;
}

Vec3* C3DMath::Vec3Unproject(Vec3* out, UINT width, UINT height, const Matrix* m,
                             const Vec3* screen) {
  // Depth is scaled back as Vec3Project scaled it, but y is not turned over: a row that came from
  // there must be passed as height - y. Neither size may be 0.
  Vec4 n = {screen->x * 2.0f / static_cast<float>(width) - 1.0f,
            screen->y * 2.0f / static_cast<float>(height) - 1.0f, screen->z * 2.0f - 1.0f, 1.0f};
  Vec4 v;
  Vec4Transform(&v, &n, m);
  if (!IsNonZero(v.w)) {
    *out = Vec3{0.0f, 0.0f, 0.0f};
    return out;
  }
  *out = Vec3{v.x / v.w, v.y / v.w, v.z / v.w};
  return out;
}

// The bounds are copied first, so v may be one of them. If min exceeds max, the later test wins
// and the component becomes max.
void C3DMath::Vec3Clamp(Vec3* v, const Vec3* max, const Vec3* min) {
  float* c[3] = {&v->x, &v->y, &v->z};
  const float lo[3] = {min->x, min->y, min->z};
  const float hi[3] = {max->x, max->y, max->z};
  for (int i = 0; i < 3; ++i) {
    if (*c[i] < lo[i]) *c[i] = lo[i];
    if (*c[i] > hi[i]) *c[i] = hi[i];
  }
}

Vec3* C3DMath::Vec3Clamped(Vec3* out, const Vec3* v, const Vec3* max, const Vec3* min) {
  *out = *v;
  // out already holds v here, so it must not be the same object as max or min.
  Vec3Clamp(out, max, min);
  return out;
}

namespace {

enum SegmentClass { kSegmentOutside = 0, kSegmentIntersecting = 1, kSegmentInside = 2 };

// planes[i] = (a, b, c, d); a point is outside a plane when a x + b y + c z + d > 0.
SegmentClass ClassifySegment(const float planes[6][4], const float lo[3], const float hi[3]) {
  bool intersecting = false;
  for (int i = 0; i < 6; ++i) {
    const float* plane = planes[i];
    float nearValue = plane[3];
    float farValue = plane[3];
    for (int k = 0; k < 3; ++k) {
      // The near corner is the end that gives the plane its smallest value.
      bool negative = plane[k] < 0.0f;
      nearValue += plane[k] * (negative ? hi[k] : lo[k]);
      farValue += plane[k] * (negative ? lo[k] : hi[k]);
    }
    // For the plane x - 5 > 0, a segment from x = 6 to 8 has nearValue 1 and is outside; from 4 to
    // 6 the values are -1 and 1, so it crosses. Passing all six planes proves only that no single
    // one cuts the whole segment off.
    if (nearValue > 0.0f) return kSegmentOutside;
    if (farValue >= 0.0f) intersecting = true;
  }
  return intersecting ? kSegmentIntersecting : kSegmentInside;
}

}  // namespace

bool C3DMath::IsSphereVisible(const Matrix* a, const Matrix* b, const Vec3* centre,
                              float radius) {
  Matrix product;
  MatrixMultiply(&product, a, b);
  Matrix t;
  MatrixTranspose(&t, &product);
  // After the transpose these rows are the columns of a x b; their products with (x, y, z, 1) are
  // clip x, y, z and w.
  const float* r0 = &t.m[0];
  const float* r1 = &t.m[4];
  const float* r2 = &t.m[8];
  const float* r3 = &t.m[12];
  float planes[6][4];
  for (int k = 0; k < 4; ++k) {
    // Planes 0 and 1 are outside where clip x > w and x < -w; the next pairs do the same for y and
    // z. Only signs are tested, so nothing is normalised.
    planes[0][k] = -(r3[k] - r0[k]);
    planes[1][k] = -(r3[k] + r0[k]);
    planes[2][k] = -(r3[k] - r1[k]);
    planes[3][k] = -(r3[k] + r1[k]);
    planes[4][k] = -(r3[k] - r2[k]);
    planes[5][k] = -(r3[k] + r2[k]);
  }
  const float c[3] = {centre->x, centre->y, centre->z};
  for (int axis = 0; axis < 3; ++axis) {
    float lo[3] = {c[0], c[1], c[2]};
    float hi[3] = {c[0], c[1], c[2]};
    // radius must not be negative: ClassifySegment picks its corners on the assumption that lo <=
    // hi.
    lo[axis] -= radius;
    hi[axis] += radius;
    if (ClassifySegment(planes, lo, hi) != kSegmentOutside) return true;
  }
  return false;
}

// Finds the foot of the perpendicular from squared lengths. For a = (0, 0, 0), b = (4, 0, 0), p =
// (1, 3, 0): t = (10 + 16 - 18) / 8 = 1 and the distance is sqrt(10 - 1) = 3.
float C3DMath::DistancePointSegment(const Vec3* p, const Vec3* a, const Vec3* b) {
  Vec3 ab = {a->x - b->x, a->y - b->y, a->z - b->z};
  Vec3 pa = {p->x - a->x, p->y - a->y, p->z - a->z};
  Vec3 pb = {p->x - b->x, p->y - b->y, p->z - b->z};
  float length = Vec3Length(&ab);
  float pa2 = Vec3Dot(&pa, &pa);
  // A segment of length 0 (or NaN) has no direction: the distance is that to a.
  if (!IsNonZero(length)) return std::sqrt(pa2);
  float pb2 = Vec3Dot(&pb, &pb);
  // The distance of p's foot from a, along the segment.
  float t = (pa2 + length * length - pb2) / (2.0f * length);
  if (!(t >= 0.0f)) return std::sqrt(pa2);
  if (t > length) return std::sqrt(pb2);
  // Rounding takes the radicand below 0 for points on the segment.
  float squared = pa2 - t * t;
  return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

Vec4* C3DMath::Vec4Transform(Vec4* out, const Vec4* v, const Matrix* m) {
  const float* e = m->m;
  // Vec3Project passes one vector as both out and v, so r must be complete before it is stored.
  Vec4 r = {v->x * e[0] + v->y * e[4] + v->z * e[8] + v->w * e[12],
            v->x * e[1] + v->y * e[5] + v->z * e[9] + v->w * e[13],
            v->x * e[2] + v->y * e[6] + v->z * e[10] + v->w * e[14],
            v->x * e[3] + v->y * e[7] + v->z * e[11] + v->w * e[15]};
  *out = r;
  return out;
}

HRESULT C3DMath::IsTriangleFrontFacing(const Vec3* a, const Vec3* b, const Vec3* c,
                                       const Vec3* /*ignored*/, int winding) {
  if (winding == 0) return K_OK;
  Vec3 ab = {a->x - b->x, a->y - b->y, a->z - b->z};
  Vec3 ac = {a->x - c->x, a->y - c->y, a->z - c->z};
  Vec3 n;
  Vec3Cross(&n, &ab, &ac);
  // For (0, 0, 0), (1, 0, 0), (0, 1, 0) n.z is 1, which winding 2 refuses and winding 1 accepts.
  // An edge-on triangle, with n.z = 0, does the opposite.
  bool positive = n.z > 0.0f;
  if (winding == 2) return positive ? K_FAIL : K_OK;
  return positive ? K_OK : K_FAIL;
}

// Keeps the weights scaled by det until the hit is certain. From (0.25, 0.25, -2) along (0, 0, 1)
// onto (0, 0, 0), (1, 0, 0), (0, 1, 0), det turns from -1 to 1, uu and vv are 0.25 and the
// distance is 2.
float C3DMath::RayTriangleIntersect(const Vec3* origin, const Vec3* direction,
                                    const Vec3* vert0, const Vec3* vert1, const Vec3* vert2,
                                    float* u, float* v) {
  Vec3 d;
  // A unit direction makes the result a true length. A direction of 0 stays 0, gives det = 0 and
  // misses.
  Vec3Normalize(&d, direction);
  Vec3 e1 = {vert1->x - vert0->x, vert1->y - vert0->y, vert1->z - vert0->z};
  Vec3 e2 = {vert2->x - vert0->x, vert2->y - vert0->y, vert2->z - vert0->z};
  Vec3 p;
  Vec3Cross(&p, &d, &e2);
  float det = Vec3Dot(&e1, &p);
  Vec3 s;
  // Both faces count: a back-facing triangle is met with the signs turned over.
  if (det > 0.0f) {
    s = Vec3{origin->x - vert0->x, origin->y - vert0->y, origin->z - vert0->z};
  } else {
    s = Vec3{vert0->x - origin->x, vert0->y - origin->y, vert0->z - origin->z};
    det = -det;
  }
  // The tests are written so that NaN misses rather than hitting with NaN weights.
  if (!(det >= 0.0001f)) return 0.0f;
  float uu = Vec3Dot(&s, &p);
  if (!(uu >= 0.0f && uu <= det)) return 0.0f;
  Vec3 q;
  Vec3Cross(&q, &s, &e1);
  float vv = Vec3Dot(&d, &q);
  if (!(vv >= 0.0f && uu + vv <= det)) return 0.0f;
  // Reached only on a hit; a miss leaves u and v as they were.
  if (u != nullptr) *u = uu / det;
  if (v != nullptr) *v = vv / det;
  return Vec3Dot(&e2, &q) / det;
}

bool C3DMath::CircleTriangleIntersect2D(float cx, float cy, float radius, float x1, float y1,
                                        float x2, float y2, float x3, float y3) {
  const float xs[3] = {x1, x2, x3};
  const float ys[3] = {y1, y2, y3};
  float r2 = radius * radius;
  // The centre's squared distance to each vertex, less r squared.
  float rest[3];
  for (int i = 0; i < 3; ++i) {
    float dx = cx - xs[i];
    float dy = cy - ys[i];
    rest[i] = dx * dx + dy * dy - r2;
    if (rest[i] <= 0.0f) return true;
  }
  bool inside = true;
  for (int i = 0; i < 3 && inside; ++i) {
    int j = (i + 1) % 3;
    // The centre must be on the same side of all three edges. The sign fits vertices that run
    // clockwise with y upwards, such as (0, 0), (0, 1), (1, 0).
    inside = (cx - xs[i]) * (ys[j] - ys[i]) - (cy - ys[i]) * (xs[j] - xs[i]) >= 0.0f;
  }
  if (inside) return true;
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    float ex = xs[j] - xs[i];
    float ey = ys[j] - ys[i];
    float k = (cx - xs[i]) * ex + (cy - ys[i]) * ey;
    float edge2 = ex * ex + ey * ey;
    // The foot lies within the edge and rest - k * k / edge2 is at most 0, written without the
    // division. For edge (0, 0) to (4, 0), centre (2, 1) and radius 1.5, rest is 2.75 and k is 8:
    // 64 >= 44 hits.
    if (k > 0.0f && k < edge2 && k * k >= edge2 * rest[i]) return true;
  }
  return false;
}
