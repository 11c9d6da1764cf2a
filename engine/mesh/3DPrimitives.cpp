/*
 * Generates simple shapes as vertices, indices and groups inside a mesh object, working from a
 * caller's parameter record. BuildPrimitive checks its arguments, copies the record and picks a
 * builder by shape number. The builders here follow one course: clamp or refuse bad counts and
 * axes while the old geometry is still in place, create and lock the new geometry, fill it through
 * the mesh's setters, describe the groups, then unlock. That order matters, because the setters
 * need locked storage and Unlock computes any pending normals from the geometry already written. A
 * finished shape answers K_OK, a failed one K_FAIL.
 */
#include "mesh/3DPrimitives.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "Log.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "mesh/3DObjectIndex.h"
#include "mesh/3DObjectPrivate.h"

namespace {

const float kPi = 3.14159265358979f;

// The builders' own copy of the caller's record: it may be read-only or shorter-lived.
template <typename T>
T ReadParams(const void* pParameters) {
  // Copying bytes asks nothing of the caller's pointer as to alignment or real type. It does need
  // sizeof(T) readable bytes there: the size is not checked, so the record must be the one that
  // belongs to the shape number.
  T p;
  memcpy(&p, pParameters, sizeof(T));
  return p;
}

// Logs and answers K_FAIL in every case, so a builder can refuse with a single return statement.
// It reads the object's shared infos for the log path, so the object must not be null.
HRESULT Refuse(C3DObjectPrivate* obj, DWORD type, const WCHAR* reason) {
  PrintLog(obj->m_pSharedInfos->m_szLogPath, true, u"# C3DObjectPrivate::MakePrimitive failed! %s (type %u)\n", reason,
           type);
  return K_FAIL;
}

// Takes 64 bits so that callers can widen a count before adding to it. A count of 0xFFFFFFFE plus
// 2 would wrap to 0 in 32 bits and pass.
bool TooManyVertices(uint64_t n) { return n > PRIMITIVE_MAX_VERTICES; }
// Each factor is checked first, so the product cannot wrap even in 64 bits.
bool TooManyVertices(uint64_t a, uint64_t b) {
  return TooManyVertices(a) || TooManyVertices(b) || TooManyVertices(a * b);
}

// Creates the geometry and locks it; false (logged) when the mesh could not be created, so
// nothing is written into storage that does not exist.
bool CreateLocked(C3DObjectPrivate* obj, DWORD type, DWORD groups, DWORD vertices, DWORD indices) {
  // This is the point of no return: it replaces the old geometry, so each check that should leave
  // the mesh as it was has to come before it. The index object is tested as well as the result,
  // since the builders go straight on to write indices.
  if (obj->Create(groups, vertices, indices) < 0 || !obj->m_pObjectIndex) {
    Refuse(obj, type, u"Create");
    return false;
  }
  obj->Lock();
  return true;
}

// The builders of types 1 to 5 write their own normals.
void DropPendingNormals(C3DObjectPrivate* obj) {
  // With these bits left set, Unlock would still have normals to compute and would replace the
  // ones the builder wrote. Nothing here sets them again, so the object stays without them after
  // the shape is built. The axes, polygon, ring and disc builders do not call this, so normals
  // asked for at creation are still computed for them.
  obj->m_dwCreateFlags &= ~(OBJECT_FLAT_NORMALS | OBJECT_SMOOTH_NORMALS);
}

// The normal of the axis a cone or a disc stands on.
void AxisNormal(DWORD axis, float* nx, float* ny, float* nz) {
  *nx = *ny = *nz = 0.0f;
  if (axis == 0)
    *nz = -1.0f;
  else if (axis == 1)
    *nx = 1.0f;
  else
    *ny = 1.0f;
}

// Builds stacked rings between two poles. Vertices run from the top pole (n copies) through n - 1
// rings of n + 1 vertices to the bottom pole (n copies). The poles and the ring ends are repeated
// because the same point needs a different u for each segment.
HRESULT BuildSphere(C3DObjectPrivate* obj, DWORD type, const PrimitiveSphereParams& p) {
  const bool half = type == ePrimitiveSphere2;
  DWORD n = p.nCount;
  if (n < 3) n = 3;
  // Bad counts are clamped here, not refused. At 255 the mesh has 255 * 255 + 510 - 1 = 65534
  // vertices, so the highest index, 65533, still fits in 16 bits and no separate vertex limit
  // check is needed.
  if (n > 255) n = 255;
  const float r = p.fRadius;
  // The sum of n + (n - 1)(n + 1) + n. For n = 3 that is 3 + 8 + 3 = 14 vertices, with 2 * 3 * 2 =
  // 12 triangles and 36 indices.
  const DWORD vertexCount = n * n + 2 * n - 1;
  const DWORD triangleCount = 2 * n * (n - 1);
  DropPendingNormals(obj);
  if (!CreateLocked(obj, type, 1, vertexCount, 3 * triangleCount)) return K_FAIL;

  // Index of vertex j on ring k, for k from 1 to n - 1 and j from 0 to n. For n = 3, ring 1 starts
  // at 4 - 1 = 3, right after the three top copies, and ring 2 ends at 8 - 1 + 3 = 10, right
  // before the bottom copies at 11. The index and vertex loops both rely on this layout.
  auto ring = [n](DWORD k, DWORD j) { return (int)((n + 1) * k - 1 + j); };
  const int bottom = (int)(n * n + n - 1);
  int at = 0;
  auto triangle = [&](int a, int b, int c) {
    obj->SetIndex(at++, (DWORD)a);
    obj->SetIndex(at++, (DWORD)b);
    obj->SetIndex(at++, (DWORD)c);
  };
  for (DWORD j = 0; j < n; ++j) triangle((int)j, ring(1, j + 1), ring(1, j));
  // Each cell between two neighbouring rings gives two triangles; the caps above and below give
  // one per segment. The total is n + 2n(n - 2) + n, which equals the 2n(n - 1) of triangleCount.
  for (DWORD k = 1; k + 1 < n; ++k) {
    for (DWORD j = 0; j < n; ++j) {
      triangle(ring(k, j), ring(k + 1, j + 1), ring(k + 1, j));
      triangle(ring(k, j), ring(k, j + 1), ring(k + 1, j + 1));
    }
  }
  for (DWORD j = 0; j < n; ++j) triangle(ring(n - 1, j), ring(n - 1, j + 1), bottom + (int)j);

  const float fn = (float)n;
  for (DWORD j = 0; j < n; ++j)
    obj->SetVertex((int)j, 0.0f, r, 0.0f, p.dwDiffuse, (float)j / fn, 0.0f, 0.0f, 1.0f, 0.0f, p.dwSpecular);
  // A whole sphere's rings go round once; the half sphere's go half way, on the z >= 0 side.
  const float step = (half ? kPi : 2.0f * kPi) / fn;
  // The angle a below lies between 90 and 270 degrees, where the cosine is negative. Flipping the
  // sign for the half sphere makes that factor positive, so theta from 0 to 180 degrees gives z
  // values that are not negative.
  const float sign = half ? -1.0f : 1.0f;
  for (DWORD k = 1; k < n; ++k) {
    // Rings 0 and n would be the poles, which are written separately. For n = 4, ring 2 gets a =
    // 180 degrees and so lies on the equator. The unit direction found from both angles serves as
    // the normal and, times the radius, as the position.
    const float a = kPi / 2.0f + (float)k * kPi / fn;
    for (DWORD j = 0; j <= n; ++j) {
      const float theta = (float)j * step;
      const float dx = sign * cosf(theta) * cosf(a), dy = sinf(a), dz = sign * sinf(theta) * cosf(a);
      obj->SetVertex(ring(k, j), r * dx, r * dy, r * dz, p.dwDiffuse, (float)j / fn, (float)k / fn, dx, dy, dz,
                     p.dwSpecular);
    }
  }
  for (DWORD j = 0; j < n; ++j)
    obj->SetVertex(bottom + (int)j, 0.0f, -r, 0.0f, p.dwDiffuse, (float)j / fn, 1.0f, 0.0f, -1.0f, 0.0f, p.dwSpecular);

  obj->SetGroup(0, 0, (int)vertexCount, 0, (int)(3 * triangleCount), (int)triangleCount, ePrimitiveTriangleList,
                ForcedCullMode(obj->m_dwRenderFlags, eCullNone), -1);
  obj->Unlock(true);
  return K_OK;
}

// Builds the side surface as a triangle fan: vertex 0 is the apex and the n + 1 rim vertices
// follow, with no base cap. The shape is centred on the origin, half the height to each side, and
// all its vertices share one normal.
HRESULT BuildCone(C3DObjectPrivate* obj, const PrimitiveConeParams& p) {
  const DWORD type = ePrimitiveCone;
  DWORD n = p.nCount < 3 ? 3 : p.nCount;
  if (TooManyVertices((uint64_t)n + 2)) return Refuse(obj, type, u"too many segments");
  if (p.dwAxis > 2) return Refuse(obj, type, u"bad axis");
  const DWORD count = n + 2;
  DropPendingNormals(obj);
  if (!CreateLocked(obj, type, 1, count, count)) return K_FAIL;
  obj->SetSequentialIndices();

  const float rho = p.fDiameter / 2.0f, h = p.fHeight;
  float nx, ny, nz;
  AxisNormal(p.dwAxis, &nx, &ny, &nz);
  // The apex stands on the axis, opposite the base.
  if (p.dwAxis == 0)
    obj->SetVertex(0, 0.0f, 0.0f, h / 2.0f, p.dwDiffuse, 0.5f, 0.5f, nx, ny, nz, p.dwSpecular);
  else if (p.dwAxis == 1)
    obj->SetVertex(0, h / 2.0f, 0.0f, 0.0f, p.dwDiffuse, 0.5f, 0.5f, nx, ny, nz, p.dwSpecular);
  else
    obj->SetVertex(0, 0.0f, h / 2.0f, 0.0f, p.dwDiffuse, 0.5f, 0.5f, nx, ny, nz, p.dwSpecular);
  // The rim takes one vertex more than it has segments, because a fan does not close by itself.
  // For n = 4 the angles are 90, 180, 270, 360 and 450 degrees, and the last falls on the first
  // again.
  for (DWORD k = 1; k <= n + 1; ++k) {
    const float theta = (float)k * 2.0f * kPi / (float)n;
    const float s = rho * sinf(theta), c = rho * cosf(theta);
    float u = 0.0f, v = 0.0f;
    // Lays the texture flat over the base as a circle around (0.5, 0.5), the apex's own
    // coordinates. The quarter turn makes u grow with the sine offset s and v grow against c: at
    // theta = 90 degrees and scale 1 the pair is (1, 0.5). In other modes the rim keeps (0, 0).
    if (p.dwTextureMode == 0 || p.dwTextureMode == 1) {
      u = p.fUScale * 0.5f * cosf(theta - kPi / 2.0f) + 0.5f;
      v = p.fVScale * 0.5f * sinf(theta - kPi / 2.0f) + 0.5f;
    }
    if (p.dwAxis == 0)
      obj->SetVertex((int)k, s, c, -h / 2.0f, p.dwDiffuse, u, v, nx, ny, nz, p.dwSpecular);
    else if (p.dwAxis == 1)
      obj->SetVertex((int)k, -h / 2.0f, c, s, p.dwDiffuse, u, v, nx, ny, nz, p.dwSpecular);
    else
      obj->SetVertex((int)k, s, -h / 2.0f, c, p.dwDiffuse, u, v, nx, ny, nz, p.dwSpecular);
  }
  obj->SetGroup(0, 0, (int)count, 0, (int)count, (int)n, ePrimitiveTriangleFan,
                ForcedCullMode(obj->m_dwRenderFlags, eCullNone), -1);
  obj->Unlock(true);
  return K_OK;
}

HRESULT BuildGrid(C3DObjectPrivate* obj, const PrimitiveGridParams& p) {
  const DWORD type = ePrimitiveGrid;
  const DWORD a = p.nColumns, c = p.nRows;
  if (a == 0 || c == 0) return Refuse(obj, type, u"no cells");
  // The factors are widened before 1 is added, so a count of 0xFFFFFFFF becomes 2^32 and is
  // refused instead of wrapping to 0. Zero cells must be refused earlier, as the vertex loops
  // divide by both counts.
  if (TooManyVertices((uint64_t)a + 1, (uint64_t)c + 1)) return Refuse(obj, type, u"too many cells");
  if (p.dwAxis > 2) return Refuse(obj, type, u"bad axis");
  const DWORD vertexCount = (a + 1) * (c + 1);
  const DWORD triangleCount = 2 * a * c;
  DropPendingNormals(obj);
  if (!CreateLocked(obj, type, 1, vertexCount, 3 * triangleCount)) return K_FAIL;

  // Vertices are numbered along each row, a + 1 to a row, while the cells below are visited column
  // by column. With two columns, cell (0, 0) gives the triangles 3, 0, 1 and 3, 1, 4, which share
  // the diagonal from 3 to 1.
  auto at = [a](DWORD i, DWORD m) { return (DWORD)(i + (a + 1) * m); };
  int k = 0;
  for (DWORD i = 0; i < a; ++i) {
    for (DWORD m = 0; m < c; ++m) {
      for (DWORD v : {at(i, m + 1), at(i, m), at(i + 1, m), at(i, m + 1), at(i + 1, m), at(i + 1, m + 1)})
        obj->SetIndex(k++, v);
    }
  }
  const float w = p.fWidth, d = p.fDepth;
  for (DWORD m = 0; m <= c; ++m) {
    for (DWORD i = 0; i <= a; ++i) {
      // Centres the grid on the origin: x runs from -w/2 up to w/2 with the column, y from d/2
      // down to -d/2 with the row. The axis then decides which plane takes the pair: XY for 0, ZY
      // for 1 and XZ for 2.
      const float x = (float)i * w / (float)a - w / 2.0f;
      const float y = d / 2.0f - (float)m * d / (float)c;
      // Both texture coordinates are divided by the column count.
      const float u = (float)i / (float)a * p.fUScale, v = (float)m / (float)a * p.fVScale;
      const int n = (int)at(i, m);
      if (p.dwAxis == 0)
        obj->SetVertex(n, x, y, 0.0f, p.dwDiffuse, u, v, 0.0f, 0.0f, -1.0f, p.dwSpecular);
      else if (p.dwAxis == 1)
        obj->SetVertex(n, 0.0f, y, x, p.dwDiffuse, u, v, 1.0f, 0.0f, 0.0f, p.dwSpecular);
      else
        obj->SetVertex(n, x, 0.0f, y, p.dwDiffuse, u, v, 0.0f, 1.0f, 0.0f, p.dwSpecular);
    }
  }
  obj->SetGroup(0, 0, (int)vertexCount, 0, (int)(3 * triangleCount), (int)triangleCount, ePrimitiveTriangleList,
                ForcedCullMode(obj->m_dwRenderFlags, eCullNone), -1);
  obj->Unlock(true);
  return K_OK;
}

// One box vertex: position signs and normal for variants 0 and 1, then for variant 2, and
// the texture pair of each variant ('A' or 'B': which texture value of the record).
struct BoxCorner {
  // Explicitly signed, because plain char may be unsigned and could not then hold -1.
  signed char p01[3], n01[3];
  const char* t0;
  const char* t1;
  signed char p2[3], n2[3];
  const char* t2;
};

// Rows are read in fours: rows 4f to 4f + 3 are the strip of face f, so moving a row alters the
// face's triangles. Variants 0 and 1 share positions and normals and differ only in their texture
// pairs. In a pair the first letter selects u and the second v, so "BA" means u = fTextureB and v
// = fTextureA.
const BoxCorner kBoxCorners[24] = {
    {{-1, 1, 1}, {0, 0, 1}, "BA", "AB", {1, 1, -1}, {0, 0, -1}, "BA"},
    {{-1, -1, 1}, {0, 0, 1}, "BB", "AA", {1, -1, -1}, {0, 0, -1}, "BB"},
    {{1, 1, 1}, {0, 0, 1}, "AA", "BB", {1, 1, 1}, {0, 0, -1}, "AA"},
    {{1, -1, 1}, {0, 0, 1}, "AB", "BA", {1, -1, 1}, {0, 0, -1}, "AB"},
    {{1, 1, -1}, {0, 0, -1}, "BA", "BA", {-1, 1, 1}, {0, 0, 1}, "BA"},
    {{1, -1, -1}, {0, 0, -1}, "BB", "BB", {-1, -1, 1}, {0, 0, 1}, "BB"},
    {{-1, 1, -1}, {0, 0, -1}, "AA", "AA", {-1, 1, -1}, {0, 0, 1}, "AA"},
    {{-1, -1, -1}, {0, 0, -1}, "AB", "AB", {-1, -1, -1}, {0, 0, 1}, "AB"},
    {{1, 1, 1}, {1, 0, 0}, "BA", "AA", {1, 1, 1}, {-1, 0, 0}, "BA"},
    {{1, -1, 1}, {1, 0, 0}, "BB", "BA", {1, -1, 1}, {-1, 0, 0}, "BB"},
    {{1, 1, -1}, {1, 0, 0}, "AA", "AB", {-1, 1, 1}, {-1, 0, 0}, "AA"},
    {{1, -1, -1}, {1, 0, 0}, "AB", "BB", {-1, -1, 1}, {-1, 0, 0}, "AB"},
    {{-1, 1, 1}, {-1, 0, 0}, "AA", "BA", {1, 1, -1}, {1, 0, 0}, "AA"},
    {{-1, 1, -1}, {-1, 0, 0}, "BA", "BB", {-1, 1, -1}, {1, 0, 0}, "BA"},
    {{-1, -1, 1}, {-1, 0, 0}, "AB", "AA", {1, -1, -1}, {1, 0, 0}, "AB"},
    {{-1, -1, -1}, {-1, 0, 0}, "BB", "AB", {-1, -1, -1}, {1, 0, 0}, "BB"},
    {{-1, -1, 1}, {0, -1, 0}, "AB", "AA", {1, -1, -1}, {0, 1, 0}, "AA"},
    {{-1, -1, -1}, {0, -1, 0}, "AA", "BA", {-1, -1, -1}, {0, 1, 0}, "BA"},
    {{1, -1, 1}, {0, -1, 0}, "BB", "AB", {1, -1, 1}, {0, 1, 0}, "AB"},
    {{1, -1, -1}, {0, -1, 0}, "BA", "BB", {-1, -1, 1}, {0, 1, 0}, "BB"},
    {{-1, 1, 1}, {0, 1, 0}, "AA", "AB", {1, 1, -1}, {0, -1, 0}, "AA"},
    {{1, 1, 1}, {0, 1, 0}, "BA", "AA", {1, 1, 1}, {0, -1, 0}, "BA"},
    {{-1, 1, -1}, {0, 1, 0}, "AB", "BB", {-1, 1, -1}, {0, -1, 0}, "AB"},
    {{1, 1, -1}, {0, 1, 0}, "BB", "BA", {-1, 1, 1}, {0, -1, 0}, "BB"},
};

HRESULT BuildBox(C3DObjectPrivate* obj, const PrimitiveBoxParams& p) {
  DropPendingNormals(obj);
  if (!CreateLocked(obj, ePrimitiveBox, 6, 24, 24)) return K_FAIL;
  // Indices restart at 0 for each face because they count from the first vertex of the group,
  // which SetGroup places at 4f below. Corners are not shared between faces, since each face needs
  // its own normal and texture pair; hence 24 vertices and not 8.
  for (int k = 0; k < 24; ++k) obj->SetIndex(k, (DWORD)(k % 4));
  // Another variant writes no vertex; the faces are still set up.
  if (p.dwVariant <= 2) {
    const float extent[3] = {p.fX, p.fY, p.fZ};
    auto value = [&p](char c) { return c == 'A' ? p.fTextureA : p.fTextureB; };
    for (int v = 0; v < 24; ++v) {
      const BoxCorner& b = kBoxCorners[v];
      const signed char* pos = p.dwVariant == 2 ? b.p2 : b.p01;
      const signed char* nrm = p.dwVariant == 2 ? b.n2 : b.n01;
      const char* tex = p.dwVariant == 0 ? b.t0 : p.dwVariant == 1 ? b.t1 : b.t2;
      // The table holds only signs, so the extents are half sizes: fX = 2 gives a box from x = -2
      // to x = 2, four units wide.
      obj->SetVertex(v, pos[0] * extent[0], pos[1] * extent[1], pos[2] * extent[2], p.dwDiffuse, value(tex[0]),
                     value(tex[1]), (float)nrm[0], (float)nrm[1], (float)nrm[2], p.dwSpecular);
    }
  }
  const int cull = ForcedCullMode(obj->m_dwRenderFlags, eCullNone);
  for (int f = 0; f < 6; ++f) obj->SetGroup(f, 4 * f, 4, 4 * f, 4, 2, ePrimitiveTriangleStrip, cull, -1);
  obj->Unlock(true);
  return K_OK;
}

HRESULT BuildAxes(C3DObjectPrivate* obj, const PrimitiveAxesParams& p) {
  if (!CreateLocked(obj, ePrimitiveAxes, 1, 6, 6)) return K_FAIL;
  obj->SetSequentialIndices();
  const float L = p.fLength;
  const float tips[3][3] = {{L, 0.0f, 0.0f}, {0.0f, L, 0.0f}, {0.0f, 0.0f, L}};
  const DWORD colors[3] = {p.dwColorX, p.dwColorY, p.dwColorZ};
  // Each axis is a line of its own from the origin to its tip. The origin is stored three times so
  // that each line keeps one colour from end to end.
  for (int axis = 0; axis < 3; ++axis) {
    obj->SetVertex(2 * axis, 0.0f, 0.0f, 0.0f, colors[axis], 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    obj->SetVertex(2 * axis + 1, tips[axis][0], tips[axis][1], tips[axis][2], colors[axis], 0.0f, 0.0f, 0.0f, 0.0f,
                   0.0f, 0);
  }
  // -1 is no cull mode at all: lines are never culled.
  obj->SetGroup(0, 0, 6, 0, 6, 3, ePrimitiveLineList, -1, -1);
  obj->Unlock(true);
  return K_OK;
}

// Builds an open pyramid along z as a fan: the apex first, then n + 1 rim vertices whose last
// repeats the first to close it. Its normals are written as zero.
HRESULT BuildPolygon(C3DObjectPrivate* obj, const PrimitivePolygonParams& p) {
  const DWORD type = ePrimitivePolygon;
  const DWORD n = p.nCorners;
  if (n == 0) return Refuse(obj, type, u"no corners");
  if (TooManyVertices((uint64_t)n + 2)) return Refuse(obj, type, u"too many corners");
  const DWORD count = n + 2;
  if (!CreateLocked(obj, type, 1, count, count)) return K_FAIL;
  obj->SetSequentialIndices();

  obj->SetVertex(0, 0.0f, 0.0f, -p.fNear, p.dwApexColor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
  // The rim lies fFar beyond the apex, not beyond the origin. With fNear = 1 and fFar = 10 the
  // apex is at z = -1 and the rim at z = 9.
  const float z = p.fFar - p.fNear;
  if (n == 4) {
    // A rectangle of the screen's proportions.
    const SharedInfos* si = obj->m_pSharedInfos;
    const float e = tanf(p.fAngle) * p.fFar;
    // A virtual height of 0 would divide by zero, so the rim then falls back to a square.
    const float s = si->m_wVirtualHeight ? e * (float)si->m_wVirtualWidth / (float)si->m_wVirtualHeight : e;
    for (int k = 0; k < 5; ++k) {
      // Starts at 135 degrees so that the vertices land on the corners and the sides run parallel
      // to x and y. The angles are 135, 225, 315, 405 and 495 degrees, the fifth closing the fan
      // on the first.
      const float phi = (135.0f + 90.0f * (float)k) * kPi / 180.0f;
      obj->SetVertex(k + 1, e * cosf(phi), s * sinf(phi), z, p.dwRimColor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }
  } else {
    const float radius = p.fAngle * p.fFar / 2.0f;
    for (DWORD k = 1; k <= n + 1; ++k) {
      const float phi = (float)k * 2.0f * kPi / (float)n + kPi / 2.0f;
      obj->SetVertex((int)k, radius * cosf(phi), radius * sinf(phi), z, p.dwRimColor, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    }
  }
  obj->SetGroup(0, 0, (int)count, 0, (int)count, (int)n, ePrimitiveTriangleFan, -1, -1);
  obj->Unlock(true);
  return K_OK;
}

// Builds an open band between two circles as one triangle strip. Vertices come in pairs, even ones
// on the first circle at half the height and odd ones on the second at minus half, so the
// sequential indices zigzag between the circles. Equal diameters give a tube, and a height of 0
// gives a flat ring.
HRESULT BuildRing(C3DObjectPrivate* obj, PrimitiveRingParams p) {
  const DWORD type = ePrimitiveRing;
  p.dwReserved = 1;
  const DWORD n = p.nCount < 3 ? 3 : p.nCount;
  if (TooManyVertices(2 * (uint64_t)n)) return Refuse(obj, type, u"too many segments");
  if (p.dwAxis > 2) return Refuse(obj, type, u"bad axis");
  const DWORD count = 2 * n;
  if (!CreateLocked(obj, type, 1, count, count)) return K_FAIL;
  obj->SetSequentialIndices();

  const float rho[2] = {p.fFirstDiameter / 2.0f, p.fSecondDiameter / 2.0f};
  const float level[2] = {p.fHeight / 2.0f, -p.fHeight / 2.0f};
  for (DWORD i = 0; i < n; ++i) {
    // Divides by n - 1 so that the last pair falls on the first in position and still has its own
    // u. The count is thus of vertex pairs, not segments: n = 5 gives t = 0, 0.25, 0.5, 0.75 and
    // 1, four segments and 2 * 5 - 2 = 8 triangles. The minimum of 3 also keeps the divisor from
    // being zero.
    const float t = (float)i / (float)(n - 1);
    const float theta = t * 2.0f * kPi;
    for (int side = 0; side < 2; ++side) {
      const float s = rho[side] * sinf(theta), c = rho[side] * cosf(theta);
      float u = 0.0f, v = 0.0f;
      // Mode 0 wraps the texture round the band, u falling from fUScale to 0 and v going from one
      // circle to the other. Mode 1 runs u across the band instead, unscaled, with v at 0. Other
      // modes leave both at 0.
      if (p.dwTextureMode == 0) {
        u = (1.0f - t) * p.fUScale;
        v = side ? p.fVScale : 0.0f;
      } else if (p.dwTextureMode == 1) {
        u = side ? 0.0f : 1.0f;
      }
      const int vertex = (int)(2 * i) + side;
      // Axis 2 stands the band along z; 0 and 1 both stand it along y.
      if (p.dwAxis == 2)
        obj->SetVertex(vertex, c, s, level[side], p.dwDiffuse, u, v, 0.0f, 1.0f, 0.0f, p.dwSpecular);
      else
        obj->SetVertex(vertex, s, level[side], c, p.dwDiffuse, u, v, 0.0f, 1.0f, 0.0f, p.dwSpecular);
    }
  }
  obj->SetGroup(0, 0, (int)count, 0, (int)count, (int)(2 * n - 2), ePrimitiveTriangleStrip,
                ForcedCullMode(obj->m_dwRenderFlags, eCullNone), -1);
  obj->Unlock(true);
  return K_OK;
}

// Builds concentric rings around a centre vertex, the outer ones raised to make a dish. Unlike the
// sphere's, the rings repeat no vertex at the seam: texture coordinates come from the position in
// the plane, so the last segment can share the first vertex without a jump.
HRESULT BuildDisc(C3DObjectPrivate* obj, const PrimitiveDiscParams& p) {
  const DWORD type = ePrimitiveDisc;
  const DWORD n = p.nSegments, m = p.nRings;
  if (n == 0 || m == 0) return Refuse(obj, type, u"no segments or rings");
  // The first test bounds the product, so the second can multiply and add the centre vertex
  // without wrapping. It runs only when the first has passed.
  if (TooManyVertices(n, (uint64_t)m + 1) || TooManyVertices((uint64_t)n * ((uint64_t)m + 1) + 1))
    return Refuse(obj, type, u"too many segments");
  if (p.dwAxis > 2) return Refuse(obj, type, u"bad axis");
  const DWORD vertexCount = n * (m + 1) + 1;
  // The innermost ring takes n triangles and each further band 2n. For n = 4 and m = 2 that is 4 +
  // 8 = 12, or 4 * 3.
  const DWORD triangleCount = n * (2 * m - 1);
  if (!CreateLocked(obj, type, 1, vertexCount, 3 * triangleCount)) return K_FAIL;

  int k = 0;
  auto triangle = [&](DWORD a, DWORD b, DWORD c) {
    obj->SetIndex(k++, a);
    obj->SetIndex(k++, b);
    obj->SetIndex(k++, c);
  };
  for (DWORD j = 1; j <= n; ++j) triangle(0, j, j == n ? 1 : j + 1);
  for (DWORD band = 1; band < m; ++band) {
    // First vertices of the two rings that bound this band; 1 is added for the centre. With n = 4,
    // band 1 has inner = 1 and outer = 5, and its last segment (j = 3, next = 0) gives the
    // triangles 4, 8, 5 and 1, 4, 5.
    const DWORD inner = (band - 1) * n + 1, outer = band * n + 1;
    for (DWORD j = 0; j < n; ++j) {
      const DWORD next = j + 1 == n ? 0 : j + 1;
      triangle(inner + j, outer + j, outer + next);
      triangle(inner + next, inner + j, outer + next);
    }
  }

  float nx, ny, nz;
  AxisNormal(p.dwAxis, &nx, &ny, &nz);
  obj->SetVertex(0, 0.0f, 0.0f, 0.0f, p.dwDiffuse, 0.5f, 0.5f, nx, ny, nz, p.dwSpecular);
  const float D = p.fDiameter, H = p.fHeight, q = p.fRatio;
  // e is the current ring's diameter, starting at an even share of the whole. Each later ring
  // moves it by the fraction q of what is left towards D, while the height becomes H(1 - q^k).
  // With D = 8, H = 8, m = 4 and q = 0.5 the diameters are 2, 5, 6.5 and 7.25 and the heights 0,
  // 4, 6 and 7. Each ring builds on the one before, so the loop must run from the inside out.
  float e = D / (float)m, height = 0.0f, qk = 1.0f;
  for (DWORD ringIndex = 0; ringIndex < m; ++ringIndex) {
    if (ringIndex > 0) {
      e = e + (D - e) * q;
      qk *= q;
      height = H - H * qk;
    }
    // Scales the texture circle by the ring's part of the full diameter, so the texture lies flat
    // over the disc seen along its axis. A diameter of 0 would divide by zero; the coordinates
    // then stay at the centre, (0.5, 0.5).
    const float share = D != 0.0f ? e / D : 0.0f;
    for (DWORD j = 0; j < n; ++j) {
      const float theta = (float)(j + 1) * 2.0f * kPi / (float)n;
      const float s = e / 2.0f * sinf(theta), c = e / 2.0f * cosf(theta);
      const float u = 0.5f + share * 0.5f * cosf(theta - kPi / 2.0f);
      const float v = 0.5f + share * 0.5f * sinf(theta - kPi / 2.0f);
      const int vertex = (int)(ringIndex * n + 1 + j);
      // The rings rise along the axis the normal names.
      if (p.dwAxis == 0)
        obj->SetVertex(vertex, s, c, height, p.dwDiffuse, u, v, nx, ny, nz, p.dwSpecular);
      else if (p.dwAxis == 1)
        obj->SetVertex(vertex, height, c, s, p.dwDiffuse, u, v, nx, ny, nz, p.dwSpecular);
      else
        obj->SetVertex(vertex, s, height, c, p.dwDiffuse, u, v, nx, ny, nz, p.dwSpecular);
    }
  }
  obj->SetGroup(0, 0, (int)vertexCount, 0, (int)(3 * triangleCount), (int)triangleCount, ePrimitiveTriangleList,
                ForcedCullMode(obj->m_dwRenderFlags, eCullNone), -1);
  obj->Unlock(true);
  return K_OK;
}

}  // namespace

// Dispatches by shape number after the checks common to all shapes. A null object is turned away
// without a log line, because the log path is reached through the object. The type is tested
// before the record, so an unknown shape is reported as such even when the record is null too.
HRESULT BuildPrimitive(C3DObjectPrivate* pObject, DWORD dwType, const void* pParameters) {
  if (!pObject) return K_FAIL;
  if (dwType < ePrimitiveSphere || dwType > ePrimitiveDisc) return Refuse(pObject, dwType, u"unknown shape");
  if (!pParameters) return Refuse(pObject, dwType, u"no parameters");
  switch (dwType) {
    case ePrimitiveSphere:
    case ePrimitiveSphere2:
      return BuildSphere(pObject, dwType, ReadParams<PrimitiveSphereParams>(pParameters));
    case ePrimitiveCone:
      return BuildCone(pObject, ReadParams<PrimitiveConeParams>(pParameters));
    case ePrimitiveGrid:
      return BuildGrid(pObject, ReadParams<PrimitiveGridParams>(pParameters));
    case ePrimitiveBox:
      return BuildBox(pObject, ReadParams<PrimitiveBoxParams>(pParameters));
    case ePrimitiveAxes:
      return BuildAxes(pObject, ReadParams<PrimitiveAxesParams>(pParameters));
    case ePrimitivePolygon:
      return BuildPolygon(pObject, ReadParams<PrimitivePolygonParams>(pParameters));
    case ePrimitiveTerrain:
      return BuildPrimitiveTerrain(pObject, ReadParams<PrimitiveTerrainParams>(pParameters));
    case ePrimitiveRing:
      return BuildRing(pObject, ReadParams<PrimitiveRingParams>(pParameters));
    // The range check above leaves only ePrimitiveDisc to arrive here. A shape number added later
    // needs its own case, or it would be built from a disc's record.
    default:
      return BuildDisc(pObject, ReadParams<PrimitiveDiscParams>(pParameters));
  }
}
