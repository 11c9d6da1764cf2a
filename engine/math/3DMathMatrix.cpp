// The matrix operations and angles of the maths library.
#include <cmath>
#include <cstring>

#include "ResultCodes.h"
#include "math/3DMath.h"
#include "math/3DMathInternal.h"

using math_internal::IsNonZero;

namespace {

// Builds, combines and takes apart 4 x 4 matrices. Moves, scales and the Rotate methods edit rows
// of m directly, while the Rotation methods and the perspective builders go through
// MatrixMultiply, which fills its result row by row. The angle methods read the axis rows back.
// Nothing is kept between calls, but their order on one matrix matters: of the transforms put in
// front, the one added last acts first on a point.
const float kPi = 3.1415927f;
const float kHalfPi = 1.5707964f;

// Writes x * row a + y * row b into row a and z * row a + w * row b into row b (whole rows,
// column 3 included): the two rows a rotation in front of m changes.
void CombineRows(Matrix* m, int a, int b, float x, float y, float z, float w) {
  float* ra = &m->m[4 * a];
  float* rb = &m->m[4 * b];
  for (int k = 0; k < 4; ++k) {
    // Both old values are kept, as the second sum still needs the element the first one
    // overwrites.
    float va = ra[k];
    float vb = rb[k];
    ra[k] = x * va + y * vb;
    rb[k] = z * va + w * vb;
  }
}

// out must not be b: storing one row would change what the later rows read.
void MultiplyRow(int row, Matrix* out, const Matrix* a, const Matrix* b) {
  const float* ra = &a->m[4 * row];
  const float* e = b->m;
  // Computed whole before it is stored, so out may be a.
  float r[4];
  for (int c = 0; c < 4; ++c)
    r[c] = ra[0] * e[c] + ra[1] * e[4 + c] + ra[2] * e[8 + c] + ra[3] * e[12 + c];
  std::memcpy(&out->m[4 * row], r, sizeof r);
}

}  // namespace

void C3DMath::MatrixReset(Matrix* m) { MatrixIdentity(m); }

float C3DMath::MatrixDeterminant(const Matrix* m) {
  const float* e = m->m;
  // 2 x 2 minors of rows 0 and 1, and of rows 2 and 3.
  float s0 = e[0] * e[5] - e[1] * e[4];
  float s1 = e[0] * e[6] - e[2] * e[4];
  float s2 = e[0] * e[7] - e[3] * e[4];
  float s3 = e[1] * e[6] - e[2] * e[5];
  float s4 = e[1] * e[7] - e[3] * e[5];
  float s5 = e[2] * e[7] - e[3] * e[6];
  float c5 = e[10] * e[15] - e[11] * e[14];
  float c4 = e[9] * e[15] - e[11] * e[13];
  float c3 = e[9] * e[14] - e[10] * e[13];
  float c2 = e[8] * e[15] - e[11] * e[12];
  float c1 = e[8] * e[14] - e[10] * e[12];
  float c0 = e[8] * e[13] - e[9] * e[12];
  // Each upper minor meets the lower minor of the other two columns. Scales of 2, 3 and 4 give s0
  // = 6 and c5 = 4, so 24.
  return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

Vec3* C3DMath::MatrixGetTranslation(Vec3* out, const Matrix* m) {
  *out = Vec3{m->m[12], m->m[13], m->m[14]};
  return out;
}

void C3DMath::MatrixSetTranslation(Matrix* m, const Vec3* v) {
  MatrixSetTranslationXYZ(m, v->x, v->y, v->z);
}

void C3DMath::MatrixSetTranslationXYZ(Matrix* m, float x, float y, float z) {
  m->m[12] = x;
  m->m[13] = y;
  m->m[14] = z;
}

Matrix* C3DMath::MatrixIdentity(Matrix* m) {
  for (int i = 0; i < 16; ++i) m->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
  return m;
}

bool C3DMath::MatrixIsIdentity(const Matrix* m) {
  for (int i = 0; i < 16; ++i) {
    float expected = (i % 5 == 0) ? 1.0f : 0.0f;
    if (!(m->m[i] == expected)) return false;
  }
  return true;
}

bool C3DMath::MatrixEqual(const Matrix* a, const Matrix* b) {
  for (int i = 0; i < 16; ++i) {
    // Spelled out: a != b would also be true for a NaN, which must count as equal.
    if (a->m[i] < b->m[i] || a->m[i] > b->m[i]) return false;
  }
  return true;
}

Matrix* C3DMath::MatrixTranspose(Matrix* out, const Matrix* m) {
  Matrix t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[4 * r + c] = m->m[4 * c + r];
  *out = t;
  return out;
}

void C3DMath::MatrixMultiply(Matrix* out, const Matrix* a, const Matrix* b) {
  // Writing the rows of out one by one would change an operand that is out itself.
  Matrix copyA;
  Matrix copyB;
  // Both copies are made before any row is written, so out may be a and b at once. The Rotation
  // methods pass m as out and b and depend on this, because each row of the result reads all of b.
  if (out == a) {
    copyA = *a;
    a = &copyA;
  }
  if (out == b) {
    copyB = *b;
    b = &copyB;
  }
  MatrixMultiplyRow0(out, a, b);
  MatrixMultiplyRow1(out, a, b);
  MatrixMultiplyRow2(out, a, b);
  MatrixMultiplyRow3(out, a, b);
}

Matrix* C3DMath::MatrixInverse(Matrix* out, float* inverseDeterminant, const Matrix* m) {
  float det = MatrixDeterminant(m);
  // A matrix scaled to nothing has no inverse; filling out with infinities would poison every
  // matrix made from it afterwards.
  if (!IsNonZero(det)) {
    *inverseDeterminant = 0.0f;
    return nullptr;
  }
  // The full 4 x 4 determinant scales a 3 x 3 adjugate here. The two belong together when column 3
  // is (0, 0, 0, 1), which a true inverse requires.
  float k = 1.0f / det;
  const float* e = m->m;
  Matrix r;
  // The adjugate of the upper 3 x 3 block.
  r.m[0] = k * (e[5] * e[10] - e[6] * e[9]);
  r.m[1] = k * (e[2] * e[9] - e[1] * e[10]);
  r.m[2] = k * (e[1] * e[6] - e[2] * e[5]);
  r.m[4] = k * (e[6] * e[8] - e[4] * e[10]);
  r.m[5] = k * (e[0] * e[10] - e[2] * e[8]);
  r.m[6] = k * (e[2] * e[4] - e[0] * e[6]);
  r.m[8] = k * (e[4] * e[9] - e[5] * e[8]);
  r.m[9] = k * (e[1] * e[8] - e[0] * e[9]);
  r.m[10] = k * (e[0] * e[5] - e[1] * e[4]);
  // Column 3 is taken as it is: the inverse is that of an affine matrix.
  r.m[3] = e[3];
  r.m[7] = e[7];
  r.m[11] = e[11];
  r.m[15] = e[15];
  // The old translation goes through the new 3 x 3 block and is negated, so that block must be
  // finished first. A scale of 2 with translation (6, 0, 0) gives a diagonal of 0.5 and x = -3.
  r.m[12] = -(e[12] * r.m[0] + e[13] * r.m[4] + e[14] * r.m[8]);
  r.m[13] = -(e[12] * r.m[1] + e[13] * r.m[5] + e[14] * r.m[9]);
  r.m[14] = -(e[12] * r.m[2] + e[13] * r.m[6] + e[14] * r.m[10]);
  *out = r;
  *inverseDeterminant = k;
  return out;
}

Matrix* C3DMath::MatrixInvert(Matrix* m) {
  float scratch;
  return MatrixInverse(m, &scratch, m);
}

void C3DMath::MatrixNormalizeAxes(Matrix* m) {
  Vec3 z, y, x;
  MatrixGetAxisZ(&z, m);
  MatrixGetAxisY(&y, m);
  MatrixGetAxisX(&x, m);
  // Only lengths change: axes that are not perpendicular stay so. An axis of length 0 passes
  // through as 0, which the test below relies on.
  Vec3Normalize(&z, &z);
  Vec3Normalize(&y, &y);
  Vec3Normalize(&x, &x);
  auto isZero = [](const Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; };
  // A collapsed axis leaves no frame worth keeping.
  if (isZero(z) || isZero(y) || isZero(x)) {
    // All three axes are replaced, not just the collapsed one; translation and column 3 stay.
    x = Vec3{1.0f, 0.0f, 0.0f};
    y = Vec3{0.0f, 1.0f, 0.0f};
    z = Vec3{0.0f, 0.0f, 1.0f};
  }
  MatrixSetAxisZ(m, &z);
  MatrixSetAxisY(m, &y);
  MatrixSetAxisX(m, &x);
}

// Lengths carry no sign, so an axis scaled by -2 is reported as 2.
Vec3* C3DMath::MatrixGetScale(Vec3* out, const Matrix* m) {
  Vec3 x, y, z;
  MatrixGetAxisX(&x, m);
  MatrixGetAxisY(&y, m);
  MatrixGetAxisZ(&z, m);
  *out = Vec3{Vec3Length(&x), Vec3Length(&y), Vec3Length(&z)};
  return out;
}

void C3DMath::MatrixScaleUniform(Matrix* m, float s) { MatrixScale(m, s, s, s); }

void C3DMath::MatrixScaleVec(Matrix* m, const Vec3* v) { MatrixScale(m, v->x, v->y, v->z); }

Matrix* C3DMath::MatrixScale(Matrix* m, float x, float y, float z) {
  const float s[3] = {x, y, z};
  // Row 3 is left out, so the object is scaled about its own origin and keeps its position.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m->m[4 * r + c] *= s[r];
  return m;
}

void C3DMath::MatrixTranslateX(Matrix* m, float x) { MatrixTranslate(m, x, 0.0f, 0.0f); }

void C3DMath::MatrixTranslateY(Matrix* m, float y) { MatrixTranslate(m, 0.0f, y, 0.0f); }

void C3DMath::MatrixTranslateZ(Matrix* m, float z) { MatrixTranslate(m, 0.0f, 0.0f, z); }

void C3DMath::MatrixTranslateVec(Matrix* m, const Vec3* v) {
  MatrixTranslate(m, v->x, v->y, v->z);
}

Matrix* C3DMath::MatrixTranslate(Matrix* m, float x, float y, float z) {
  // T x m changes only row 3: the move is along m's own axes.
  float* e = m->m;
  // The axes carry their scale: with row 0 at (2, 0, 0, 0), a move of x = 3 adds 6 to element 12.
  for (int c = 0; c < 4; ++c) e[12 + c] += x * e[c] + y * e[4 + c] + z * e[8 + c];
  return m;
}

Matrix* C3DMath::MatrixRotateXYZ(Matrix* m, const Vec3* angles) {
  // Each turn goes in front of the earlier ones, so a point is turned about z first; swapping
  // these lines changes the result.
  MatrixRotateX(m, angles->x);
  MatrixRotateY(m, angles->y);
  MatrixRotateZ(m, angles->z);
  return m;
}

Matrix* C3DMath::MatrixRotateX(Matrix* m, float angle) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  CombineRows(m, 1, 2, c, s, -s, c);
  return m;
}

Matrix* C3DMath::MatrixRotateY(Matrix* m, float angle) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  // Starting from the identity, row 2 becomes (sin, 0, cos), the form from which MatrixGetHeading
  // reads the angle.
  CombineRows(m, 0, 2, c, -s, s, c);
  return m;
}

Matrix* C3DMath::MatrixRotateZ(Matrix* m, float angle) {
  float c = std::cos(angle);
  float s = std::sin(angle);
  CombineRows(m, 0, 1, c, s, -s, c);
  return m;
}

Matrix* C3DMath::MatrixRotateAxes(Matrix* m, const Vec3* angles) {
  MatrixRotationX(m, angles->x);
  MatrixRotationY(m, angles->y);
  MatrixRotationZ(m, angles->z);
  return m;
}

Matrix* C3DMath::MatrixRotationX(Matrix* m, float angle) {
  Matrix r;
  MatrixIdentity(&r);
  float c = std::cos(angle);
  float s = std::sin(angle);
  r.m[5] = c;
  r.m[6] = s;
  r.m[9] = -s;
  r.m[10] = c;
  MatrixMultiply(m, &r, m);
  return m;
}

Matrix* C3DMath::MatrixRotationY(Matrix* m, float angle) {
  Matrix r;
  MatrixIdentity(&r);
  float c = std::cos(angle);
  float s = std::sin(angle);
  r.m[0] = c;
  r.m[2] = -s;
  r.m[8] = s;
  r.m[10] = c;
  MatrixMultiply(m, &r, m);
  return m;
}

Matrix* C3DMath::MatrixRotationZ(Matrix* m, float angle) {
  Matrix r;
  MatrixIdentity(&r);
  float c = std::cos(angle);
  float s = std::sin(angle);
  r.m[0] = c;
  r.m[1] = s;
  r.m[4] = -s;
  r.m[5] = c;
  MatrixMultiply(m, &r, m);
  return m;
}

Matrix* C3DMath::MatrixLookAt(Matrix* m, const Vec3* target) {
  Vec3 p;
  MatrixGetTranslation(&p, m);
  Vec3 f = {target->x - p.x, target->y - p.y, target->z - p.z};
  const Vec3 up = {0.0f, 1.0f, 0.0f};
  Vec3 r, u;
  // Lengths do not matter yet: f = (0, 0, 5) gives r = (5, 0, 0) and u = (0, 25, 0), normalised
  // below. The target must not be at the position or straight above or below it, where r and u
  // would be 0.
  Vec3Cross(&r, &up, &f);
  Vec3Cross(&u, &f, &r);
  Vec3Normalize(&f, &f);
  Vec3Normalize(&r, &r);
  Vec3Normalize(&u, &u);
  // The new axes have length 1, so a scale that m had is gone.
  MatrixSetAxisX(m, &r);
  MatrixSetAxisY(m, &u);
  MatrixSetAxisZ(m, &f);
  return m;
}

Matrix* C3DMath::MatrixLookAtTarget(Matrix* m, const Vec3* target) {
  return MatrixLookAt(m, target);
}

Matrix* C3DMath::MatrixMultiplyRotation(Matrix* a, const Matrix* b) {
  Vec3 t;
  MatrixGetTranslation(&t, a);
  // b goes behind a, so it turns the axes in the outer frame. The product moves the translation
  // too, hence the save before and the restore after.
  MatrixMultiply(a, a, b);
  MatrixSetTranslation(a, &t);
  return a;
}

namespace {

// Both hands share everything but the sign of the depth terms.
void Perspective(C3DMath* math, Matrix* m, float fov, float aspect, float zNear, float zFar,
                 float hand) {
  // Half the height of the near plane, with fov the full vertical angle in radians. zNear must not
  // be 0, which would make the quotients below 0 / 0, nor equal to zFar.
  float t = zNear * std::tan(fov * 0.5f);
  Matrix p;
  std::memset(&p, 0, sizeof p);
  p.m[0] = 2.0f * zNear / (2.0f * t * aspect);
  p.m[5] = 2.0f * zNear / (2.0f * t);
  p.m[10] = hand * (zFar + zNear) / (zFar - zNear);
  p.m[11] = hand;
  // The sign is the same for both hands, because w is hand * z. With hand 1, near 1 and far 3,
  // elements 10 and 14 are 2 and -3: z = 1 gives -1 / 1 and z = 3 gives 3 / 3.
  p.m[14] = -2.0f * zFar * zNear / (zFar - zNear);
  math->MatrixIdentity(m);
  math->MatrixMultiply(m, &p, m);
}

}  // namespace

Matrix* C3DMath::MatrixPerspectiveFovRH(Matrix* m, float fov, float aspect, float zNear,
                                        float zFar) {
  Perspective(this, m, fov, aspect, zNear, zFar, -1.0f);
  return m;
}

Matrix* C3DMath::MatrixPerspectiveFovLH(Matrix* m, float fov, float aspect, float zNear,
                                        float zFar) {
  Perspective(this, m, fov, aspect, zNear, zFar, 1.0f);
  return m;
}

HRESULT C3DMath::MatrixTextureBias(Matrix* bias, Matrix* scale, UINT width, UINT height) {
  MatrixIdentity(bias);
  bias->m[0] = 0.49382713f;
  bias->m[5] = 0.42735043f;
  // Together with element 14 this takes depth -1 to 0 and leaves 1 at 1.
  bias->m[10] = 0.5f;
  bias->m[12] = -0.009876533f;
  bias->m[13] = 0.9465812f;
  bias->m[14] = 0.5f;
  MatrixIdentity(scale);
  scale->m[0] = static_cast<float>(width);
  // Turns y over: at height 480, y = 0.25 becomes 480 - 120 = 360.
  scale->m[5] = -static_cast<float>(height);
  scale->m[12] = 0.0f;
  scale->m[13] = static_cast<float>(height);
  return K_OK;
}

Matrix* C3DMath::MatrixOrtho(Matrix* m, float left, float right, float bottom, float top,
                             float zNear, float zFar) {
  std::memset(m, 0, sizeof *m);
  // Only the extents count, and none may be 0. For left 0 and right 640, x = 320 gives 1, or 0
  // once MatrixTranslate has put a move of -320 in front.
  m->m[0] = 2.0f / (right - left);
  m->m[5] = 2.0f / (top - bottom);
  m->m[10] = -2.0f / (zFar - zNear);
  m->m[15] = 1.0f;
  return m;
}

Vec3* C3DMath::MatrixGetAxisZ(Vec3* out, const Matrix* m) {
  *out = Vec3{m->m[8], m->m[9], m->m[10]};
  return out;
}

Vec3* C3DMath::MatrixGetAxisY(Vec3* out, const Matrix* m) {
  *out = Vec3{m->m[4], m->m[5], m->m[6]};
  return out;
}

Vec3* C3DMath::MatrixGetAxisX(Vec3* out, const Matrix* m) {
  *out = Vec3{m->m[0], m->m[1], m->m[2]};
  return out;
}

// The fourth element of the row is left alone, as in the two setters below.
void C3DMath::MatrixSetAxisZ(Matrix* m, const Vec3* v) {
  m->m[8] = v->x;
  m->m[9] = v->y;
  m->m[10] = v->z;
}

void C3DMath::MatrixSetAxisY(Matrix* m, const Vec3* v) {
  m->m[4] = v->x;
  m->m[5] = v->y;
  m->m[6] = v->z;
}

void C3DMath::MatrixSetAxisX(Matrix* m, const Vec3* v) {
  m->m[0] = v->x;
  m->m[1] = v->y;
  m->m[2] = v->z;
}

Vec3* C3DMath::MatrixGetEulerAngles(Vec3* out, const Matrix* m) {
  Vec3 r;
  MatrixToEulerAngles(m, &r.x, &r.y, &r.z);
  *out = r;
  return out;
}

float C3DMath::MatrixGetHeading(const Matrix* m) {
  Vec3 z;
  MatrixGetAxisZ(&z, m);
  // Opposite directions share one quotient, hence the correction: (1, 0, -1) gives -pi/4, and
  // adding pi makes 3 pi/4. Straight backwards, with x = 0, answers -pi. x and z must not both be
  // 0.
  float h = std::atan(z.x / z.z);
  // atan alone folds the backward half turn onto the forward one.
  if (!(z.z >= 0.0f)) h += (z.x > 0.0f) ? kPi : -kPi;
  return h;
}

void C3DMath::MatrixToEulerAngles(const Matrix* m, float* x, float* y, float* z) {
  float heading = MatrixGetHeading(m);
  Matrix undo;
  MatrixIdentity(&undo);
  // Pitch and bank are read from axes with the heading taken off, so the heading comes first. undo
  // has no translation, which lets Vec3TransformCoord turn directions with it.
  MatrixRotateY(&undo, -heading);
  Vec3 axis;
  Vec3 turned;
  MatrixGetAxisY(&axis, m);
  Vec3TransformCoord(&turned, &axis, &undo);
  float pitch = std::atan(turned.z / turned.y);
  MatrixGetAxisX(&axis, m);
  Vec3TransformCoord(&turned, &axis, &undo);
  float bank = std::atan(turned.x / turned.y);
  // The quotient is x over y, so its angle is taken from pi/2. A turned axis of (0.7, 0.7, 0)
  // gives pi/4; for (0.7, -0.7, 0) atan is -pi/4 and the second branch also ends at -pi/4.
  bank = (turned.y >= 0.0f) ? kHalfPi - bank : kHalfPi - (bank + kPi);
  *x = pitch;
  *y = heading;
  *z = bank;
}

// MatrixMultiply works through these four virtual methods, so overriding one changes its products.
void C3DMath::MatrixMultiplyRow0(Matrix* out, const Matrix* a, const Matrix* b) {
  MultiplyRow(0, out, a, b);
}

void C3DMath::MatrixMultiplyRow1(Matrix* out, const Matrix* a, const Matrix* b) {
  MultiplyRow(1, out, a, b);
}

void C3DMath::MatrixMultiplyRow2(Matrix* out, const Matrix* a, const Matrix* b) {
  MultiplyRow(2, out, a, b);
}

// For affine matrices this row is the translation of a, taken as a point through b.
void C3DMath::MatrixMultiplyRow3(Matrix* out, const Matrix* a, const Matrix* b) {
  MultiplyRow(3, out, a, b);
}
