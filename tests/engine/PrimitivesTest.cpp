// The procedural shapes through the recording back end: their counts for ordinary and extreme
// parameters, refused counts, a mesh that cannot be created, and the geometry of each shape.
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageWriters.h"
#include "Random.h"
#include "RendererFixture.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "WideText.h"
#include "mesh/3DObjectIndex.h"
#include "mesh/3DObjectPrivate.h"
#include "mesh/3DPrimitives.h"

namespace {

const double kPi = 3.14159265358979323846;

// Flattens a parameter struct into owned bytes, so that structs of different types can sit in one
// table and reach MakePrimitive through a plain pointer. The memcpy needs T to be trivially
// copyable.
template <typename T>
std::vector<BYTE> Record(const T& params) {
  std::vector<BYTE> bytes(sizeof(T));
  memcpy(bytes.data(), &params, sizeof(T));
  return bytes;
}

// The two colours differ so that a swap of diffuse and specular shows up in the geometry tests.
PrimitiveSphereParams Sphere(float r, DWORD n) { return {r, n, 0xFF102030, 0xFF405060}; }
// The 4 is a diameter and the 6 a full height: the geometry test finds the rim at radius 2, the
// apex at +3 and the base at -3. Axis 2 stands the cone along y.
PrimitiveConeParams Cone(DWORD n, DWORD axis = 2, DWORD mode = 0) {
  return {4.0f, n, 6.0f, axis, mode, 0xFF00FF00, 0xFF0000FF, 1.0f, 1.0f};
}
// Spans x from -4 to 4 and the other direction from 3 to -3. The texture scales 2 and 3 differ, so
// exchanged coordinates cannot pass unnoticed.
PrimitiveGridParams Grid(DWORD a, DWORD c, DWORD axis = 2) {
  return {8.0f, 6.0f, a, c, axis, 0xFFFFFFFF, 0, 2.0f, 3.0f};
}
// The sizes are half extents: corners lie at ±1, ±2 and ±3. The texture bounds 0.25 and 0.75 are
// exact in binary, which lets the box test compare them with ==.
PrimitiveBoxParams Box(DWORD variant) { return {1.0f, 2.0f, 3.0f, variant, 0xFFAABBCC, 0xFF112233, 0.25f, 0.75f}; }
PrimitiveAxesParams Axes() { return {5.0f, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF}; }
// Puts the apex at z = -1 and the corners at z = 9, a depth of 10. The corner count comes first in
// this record, unlike in the other shapes.
PrimitivePolygonParams Pyramid(DWORD n) { return {n, 1.0f, 10.0f, 0.5f, 0xFFFFFF00, 0xFF00FFFF}; }
// A 64-wide square of n x n cells centred on the origin, with heights mapped from the range -2 to
// 8. The last two values scale u and v.
PrimitiveTerrainParams Terrain(DWORD n, DWORD keepEdges = 1) {
  return {64.0f, n, -2.0f, 8.0f, keepEdges, {0, 0}, 1.0f, 2.0f};
}
// The 4 and 6 are diameters, so the circles have radii 2 and 3. With h = 0 the ring is flat; with
// h = 4 about axis 2 its two edges lie at z = 2 and z = -2.
PrimitiveRingParams Ring(DWORD n, float h = 0.0f, DWORD axis = 0, DWORD mode = 0) {
  return {4.0f, 6.0f, h, 0, n, axis, mode, 0xFF808080, 0xFF010203, 2.0f, 3.0f};
}
// Diameter 8, height 2 and growth ratio 0.5; n is the number of segments around and m the number
// of rings the triangles use.
PrimitiveDiscParams Disc(DWORD n, DWORD m, DWORD axis = 0) {
  return {8.0f, n, 2.0f, 0.5f, m, axis, 0xFFC0C0C0, 0xFF000000};
}

// What a built mesh must report. The primitive count is per group, not a total: a box has 6 groups
// of 2 triangles, 12 in all.
struct Counts {
  DWORD vertices, indices, groups;
  int primitivesPerGroup;
  int primitiveType;
};

// The counts as the shapes' formulas give them.
Counts SphereCounts(DWORD n) {
  // The builder clamps sphere counts instead of refusing them, so the expectation clamps too. At
  // 255 the vertex count is 65534; 256 would already give 66047, past the 65536 that the other
  // shapes stop at.
  n = n < 3 ? 3 : n > 255 ? 255 : n;
  // n top and n bottom pole vertices plus n - 1 rings of n + 1 make n² + 2n - 1. The caps give 2n
  // triangles and the n - 2 bands 2n each, so 2n(n - 1). For n = 3 that is 14 vertices, 12
  // triangles and 36 indices.
  return {n * n + 2 * n - 1, 6 * n * (n - 1), 1, (int)(2 * n * (n - 1)), ePrimitiveTriangleList};
}
// Shared by the cone and the pyramid: an apex, n rim vertices and a repeat of the first rim vertex
// that closes the fan, giving n triangles.
Counts FanCounts(DWORD n) { return {n + 2, n + 2, 1, (int)n, ePrimitiveTriangleFan}; }
Counts GridCounts(DWORD a, DWORD c) {
  // Cells need one more vertex than their number in either direction, and each cell is two
  // triangles: 2 x 1 cells give 3 * 2 = 6 vertices and 12 indices.
  return {(a + 1) * (c + 1), 6 * a * c, 1, (int)(2 * a * c), ePrimitiveTriangleList};
}
Counts TerrainCounts(DWORD n) { return {(n + 1) * (n + 1), 6 * n * n, 1, (int)(2 * n * n), ePrimitiveTriangleList}; }
// A strip of n vertex pairs whose last pair repeats the first, so n pairs cover n - 1 segments.
// For n = 24 that is 48 vertices and 46 triangles.
Counts RingCounts(DWORD n) { return {2 * n, 2 * n, 1, (int)(2 * n - 2), ePrimitiveTriangleStrip}; }
Counts DiscCounts(DWORD n, DWORD m) {
  // A centre plus m + 1 rings of n vertices, although the indices use m rings. Triangles are a
  // centre fan of n and m - 1 bands of 2n, together n(2m - 1). For n = 12, m = 5: 73 vertices, 108
  // triangles, 324 indices.
  return {n * (m + 1) + 1, 3 * n * (2 * m - 1), 1, (int)(n * (2 * m - 1)), ePrimitiveTriangleList};
}

// One row of the shape table. The record holds its own copy of the parameters, so a row stays
// usable after the struct it came from is gone.
struct CountCase {
  const char* name;
  DWORD type;
  std::vector<BYTE> record;
  Counts expected;
};

std::vector<CountCase> CountCases() {
  // The rows named after the vertex limit land on exactly 65536 vertices: cone 65534 + 2, grid and
  // terrain 256 * 256, ring 2 * 32768, disc 13107 * 5 + 1. Several rows spell their counts out as
  // literals, so a mistake in a formula above does not go unnoticed.
  return {
      {"sphere n=8", ePrimitiveSphere, Record(Sphere(1.0f, 8)), SphereCounts(8)},
      {"sphere n=2 is built with 3", ePrimitiveSphere, Record(Sphere(1.0f, 2)), {14, 36, 1, 12, 1}},
      {"sphere n=0 is built with 3", ePrimitiveSphere, Record(Sphere(1.0f, 0)), SphereCounts(3)},
      {"sphere n=1000 is built with 255", ePrimitiveSphere, Record(Sphere(1.0f, 1000)), SphereCounts(255)},
      {"sphere n=0xFFFFFFFF is built with 255", ePrimitiveSphere, Record(Sphere(1.0f, 0xFFFFFFFF)), SphereCounts(255)},
      {"half sphere n=12", ePrimitiveSphere2, Record(Sphere(2.0f, 12)), SphereCounts(12)},
      {"half sphere n=1000", ePrimitiveSphere2, Record(Sphere(2.0f, 1000)), SphereCounts(255)},
      {"cone n=16", ePrimitiveCone, Record(Cone(16)), FanCounts(16)},
      {"cone n=1 is built with 3", ePrimitiveCone, Record(Cone(1)), {5, 5, 1, 3, ePrimitiveTriangleFan}},
      {"cone n=0 is built with 3", ePrimitiveCone, Record(Cone(0)), FanCounts(3)},
      {"cone at the vertex limit", ePrimitiveCone, Record(Cone(65534)), FanCounts(65534)},
      {"grid 2 x 1", ePrimitiveGrid, Record(Grid(2, 1)), {6, 12, 1, 4, ePrimitiveTriangleList}},
      {"grid 1 x 1", ePrimitiveGrid, Record(Grid(1, 1)), GridCounts(1, 1)},
      {"grid 10 x 7", ePrimitiveGrid, Record(Grid(10, 7)), GridCounts(10, 7)},
      {"grid at the vertex limit", ePrimitiveGrid, Record(Grid(255, 255)), GridCounts(255, 255)},
      {"grid of one long row", ePrimitiveGrid, Record(Grid(32767, 1)), GridCounts(32767, 1)},
      {"box variant 0", ePrimitiveBox, Record(Box(0)), {24, 24, 6, 2, ePrimitiveTriangleStrip}},
      {"box variant 2", ePrimitiveBox, Record(Box(2)), {24, 24, 6, 2, ePrimitiveTriangleStrip}},
      {"box variant 3", ePrimitiveBox, Record(Box(3)), {24, 24, 6, 2, ePrimitiveTriangleStrip}},
      {"axes", ePrimitiveAxes, Record(Axes()), {6, 6, 1, 3, ePrimitiveLineList}},
      {"pyramid of 4 corners", ePrimitivePolygon, Record(Pyramid(4)), FanCounts(4)},
      {"pyramid of 7 corners", ePrimitivePolygon, Record(Pyramid(7)), FanCounts(7)},
      {"pyramid of 1 corner", ePrimitivePolygon, Record(Pyramid(1)), FanCounts(1)},
      {"terrain n=1", ePrimitiveTerrain, Record(Terrain(1)), TerrainCounts(1)},
      {"terrain n=16", ePrimitiveTerrain, Record(Terrain(16)), TerrainCounts(16)},
      {"terrain at the vertex limit", ePrimitiveTerrain, Record(Terrain(255)), TerrainCounts(255)},
      {"ring n=24", ePrimitiveRing, Record(Ring(24)), RingCounts(24)},
      {"ring n=1 is built with 3", ePrimitiveRing, Record(Ring(1)), RingCounts(3)},
      {"ring at the vertex limit", ePrimitiveRing, Record(Ring(32768)), RingCounts(32768)},
      {"disc of one ring", ePrimitiveDisc, Record(Disc(8, 1)), DiscCounts(8, 1)},
      {"disc of 5 rings", ePrimitiveDisc, Record(Disc(12, 5)), DiscCounts(12, 5)},
      {"disc of one segment", ePrimitiveDisc, Record(Disc(1, 1)), DiscCounts(1, 1)},
      {"disc at the vertex limit", ePrimitiveDisc, Record(Disc(13107, 4)), DiscCounts(13107, 4)},
  };
}

// Corners stay in index order, because the sign of the cross product of two edges is what tells
// the winding.
struct Tri {
  Vec3 a, b, c;
};

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  // The operand order matters: exchanging a and b negates the result and would turn the winding
  // checks round.
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
float Coord(const Vec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Reports the three components separately and does not stop the test, so one failing vertex shows
// its full error. The label tells which vertex of a loop it was.
void ExpectVec(const Vec3& v, double x, double y, double z, const std::string& what, double tolerance = 1e-4) {
  EXPECT_NEAR(v.x, x, tolerance) << what;
  EXPECT_NEAR(v.y, y, tolerance) << what;
  EXPECT_NEAR(v.z, z, tolerance) << what;
}

// Adds a fixed screen size, a log file in a temporary directory and short readers for vertices and
// groups to the renderer fixture.
class PrimitivesTest : public RendererFixture {
 protected:
  void SetUp() override {
    // The base class has to run first, since the lines below write through si.
    RendererFixture::SetUp();
    // The pyramid of 4 corners takes its proportions from this size: 1024 / 768 stretches one half
    // extent by 4/3.
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    logPath = dir.File("log.txt");
    // Without this path the refusal tests could not find the message that a failing MakePrimitive
    // writes.
    StrCopyW(si->m_szLogPath, MAX_PATH, WideFromBytes(logPath).c_str());
  }

  // Opens the file anew on each call, so it sees what was logged since the last one. A file that
  // does not exist gives an empty string.
  std::string Log() const {
    std::ifstream in(logPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  RecordingObject* Build(DWORD type, const std::vector<BYTE>& record, DWORD createFlags = OBJECT_VERTEX_LIT,
                         DWORD renderFlags = 0x800) {
    RecordingObject* mesh = NewMesh(createFlags, renderFlags);
    // EXPECT rather than ASSERT, because the fatal form needs a function returning void. After a
    // failed build the mesh is still returned and the caller's own checks run on it.
    EXPECT_EQ(mesh->MakePrimitive(type, record.data()), K_OK);
    return mesh;
  }
  template <typename T>
  RecordingObject* Build(DWORD type, const T& params, DWORD createFlags = OBJECT_VERTEX_LIT,
                         DWORD renderFlags = 0x800) {
    // Record gives a std::vector<BYTE>, for which the overload above is preferred to this template
    // as an equally good non-template match, so the call does not recurse.
    return Build(type, Record(params), createFlags, renderFlags);
  }

  // This and the next two readers turn the out-parameter getters into return values that can be
  // used inside an expectation.
  static Vec3 Position(RecordingObject* mesh, int i) {
    Vec3 v;
    mesh->GetVertexPosition(&v, i);
    return v;
  }
  static Vec3 Normal(RecordingObject* mesh, int i) {
    Vec3 v;
    mesh->GetVertexNormal(&v, i);
    return v;
  }
  static Vec2 UV(RecordingObject* mesh, int i) {
    Vec2 v;
    mesh->GetVertexUV(&v, i);
    return v;
  }
  // Returns a copy, so it stays valid when the mesh is rebuilt. The mesh must already have its
  // index object, since the pointer is not checked.
  static ObjectGroupRecord Group(RecordingObject* mesh, int g) { return *mesh->m_pObjectIndex->GetGroupRecord(g); }

  // The triangles of a list group, as positions.
  static std::vector<Tri> ListTriangles(RecordingObject* mesh, int g) {
    const ObjectGroupRecord rec = Group(mesh, g);
    std::vector<Tri> out;
    // The k + 2 bound leaves out an incomplete triple at the end of the run instead of reading
    // past it.
    for (int k = rec.iStartIndex; k + 2 < rec.iStartIndex + rec.iIndexCount; k += 3) {
      Vec3 p[3];
      // Indices are relative to the group's base vertex, so the base is added before the position
      // is looked up.
      for (int c = 0; c < 3; ++c) p[c] = Position(mesh, (int)mesh->GetIndex(k + c) + rec.iBaseVertex);
      out.push_back({p[0], p[1], p[2]});
    }
    return out;
  }

  TempDir dir;
  std::string logPath;
};

// --- Counts ---

TEST_F(PrimitivesTest, EveryShapeHasTheCountsOfItsFormulas) {
  for (const CountCase& c : CountCases()) {
    SCOPED_TRACE(c.name);
    RecordingObject* mesh = NewMesh();
    // A failed build ends the test here, since the checks below would read counts and groups that
    // do not belong to this row.
    ASSERT_EQ(mesh->MakePrimitive(c.type, c.record.data()), K_OK);
    const Counts& e = c.expected;
    // Rebuilds the text that the recording mesh keeps for its Create call, in the order groups,
    // vertices, indices: a box gives "Create 6,24,24", a cone of 16 gives "Create 1,18,18".
    const std::string create =
        "Create " + std::to_string(e.groups) + "," + std::to_string(e.vertices) + "," + std::to_string(e.indices);
    EXPECT_NE(std::find(mesh->calls.begin(), mesh->calls.end(), create), mesh->calls.end()) << create;
    EXPECT_EQ(mesh->m_nVertexCount, e.vertices);
    // Meshes from NewMesh() with its default flags store 40 bytes per vertex; another vertex kind
    // would need its own stride here.
    EXPECT_EQ(mesh->vertices.size(), (size_t)e.vertices * 40);
    ASSERT_NE(mesh->m_pObjectIndex, nullptr);
    EXPECT_EQ(mesh->m_pObjectIndex->m_nIndexCount, (int)e.indices);
    // These two are fatal because the loop below reads a record for each expected group.
    ASSERT_EQ(mesh->m_nGroupCount, e.groups);
    ASSERT_EQ(mesh->m_pObjectIndex->m_nGroupCount, (int)e.groups);
    // The groups tile the index run in order; every index stays inside the mesh.
    int nextIndex = 0;
    for (DWORD g = 0; g < e.groups; ++g) {
      const ObjectGroupRecord rec = Group(mesh, (int)g);
      EXPECT_EQ(rec.iId, (int)g);
      EXPECT_EQ(rec.iPrimitiveCount, e.primitivesPerGroup);
      EXPECT_EQ(rec.iPrimitiveType, e.primitiveType);
      // Each group must begin where the previous one ended. For the box the starts are 0, 4, 8,
      // 12, 16 and 20, and the running sum has to finish at 24.
      EXPECT_EQ(rec.iStartIndex, nextIndex);
      nextIndex += rec.iIndexCount;
      EXPECT_GE(rec.iBaseVertex, 0);
      EXPECT_LE((DWORD)(rec.iBaseVertex + rec.iVertexCount), e.vertices);
      for (int k = rec.iStartIndex; k < rec.iStartIndex + rec.iIndexCount; ++k) {
        const DWORD index = mesh->GetIndex(k);
        // Fatal on purpose: the grid at the limit has 390150 indices, and one wrong base could
        // otherwise print a failure for a great many of them.
        ASSERT_LT(index + (DWORD)rec.iBaseVertex, e.vertices) << "index " << k;
      }
    }
    EXPECT_EQ(nextIndex, (int)e.indices);
  }
}

TEST_F(PrimitivesTest, EveryVertexKindKeepsTheFieldsItStores) {
  for (DWORD kind : {OBJECT_VERTEX_LIT, OBJECT_VERTEX_LIT2, OBJECT_VERTEX_POINT, OBJECT_VERTEX_SCREEN}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    // Five segments make 5 + 2 = 7 vertices. The flat normals flag is passed as well, and the
    // cone's own normal (0, 1, 0) must still come out where the kind stores normals.
    RecordingObject* mesh = Build(ePrimitiveCone, Cone(5), kind | OBJECT_FLAT_NORMALS);
    EXPECT_EQ(mesh->m_nVertexCount, 7u);
    // The stride is looked up from the kind's layout, so the size check follows whatever fields
    // the kind has.
    EXPECT_EQ(mesh->vertices.size(), 7u * (size_t)ObjectVertexLayoutOf(kind).iStride);
    ExpectVec(Position(mesh, 0), 0, 3, 0, "apex");
    EXPECT_EQ(mesh->GetVertexDiffuse(3), 0xFF00FF00u);
    // The two lit kinds store normal and specular. For the point and screen kinds the getters must
    // give zeros, while position and diffuse are present in all four.
    const bool lit = kind == OBJECT_VERTEX_LIT || kind == OBJECT_VERTEX_LIT2;
    EXPECT_EQ(Normal(mesh, 3).y, lit ? 1.0f : 0.0f);
    EXPECT_EQ(mesh->GetVertexSpecular(3), lit ? 0xFF0000FFu : 0u);
  }
}

TEST_F(PrimitivesTest, ANewShapeReplacesTheWholeGeometry) {
  RecordingObject* mesh = Build(ePrimitiveBox, Box(0));
  ASSERT_EQ(mesh->m_nGroupCount, 6u);
  ASSERT_EQ(mesh->MakePrimitive(ePrimitiveSphere, Record(Sphere(1.0f, 4)).data()), K_OK);
  EXPECT_EQ(mesh->m_nGroupCount, 1u);
  // Sphere with n = 4: 16 + 8 - 1 = 23 vertices, against the 24 of the box it replaces.
  EXPECT_EQ(mesh->m_nVertexCount, 23u);
  // The box's index object must have been released when the sphere took its place; a count of 2
  // would mean that it is still alive.
  EXPECT_EQ(renderer->liveIndices, 1);
}

// --- Refusals ---

struct RefusedCase {
  const char* name;
  DWORD type;
  std::vector<BYTE> record;
};

TEST_F(PrimitivesTest, ZeroHugeAndWrappingCountsAreRefusedAndLeaveTheMeshAlone) {
  // 0x10000 * (0xFFFF + 1) + 1 is 2^32 + 1, which is just 1 in 32 bits. A limit check done on the
  // wrapped product would let this disc through.
  PrimitiveDiscParams wrappingDisc = Disc(0x10000, 0xFFFF);
  // Limit rows go just past 65536 vertices: cone 65535 + 2, disc 32768 * 2 + 1. The wrapping rows
  // give small 32-bit results: cone 0xFFFFFFFF + 2 is 1, ring 2 * 0x80000000 is 0. For the grid
  // with both counts at 0xFFFFFFFF the true product is 2^64, so even 64-bit arithmetic gives 0.
  const std::vector<RefusedCase> cases = {
      {"type 0", 0, Record(Sphere(1.0f, 8))},
      {"type 11", 11, Record(Sphere(1.0f, 8))},
      {"cone one past the limit", ePrimitiveCone, Record(Cone(65535))},
      {"cone whose count wraps", ePrimitiveCone, Record(Cone(0xFFFFFFFF))},
      {"cone axis 3", ePrimitiveCone, Record(Cone(8, 3))},
      {"grid of no columns", ePrimitiveGrid, Record(Grid(0, 4))},
      {"grid of no rows", ePrimitiveGrid, Record(Grid(4, 0))},
      {"grid one row past the limit", ePrimitiveGrid, Record(Grid(255, 256))},
      {"grid whose product wraps", ePrimitiveGrid, Record(Grid(0xFFFF, 0x10001))},
      {"grid of huge columns", ePrimitiveGrid, Record(Grid(0xFFFFFFFF, 1))},
      {"grid whose product wraps in 64 bits", ePrimitiveGrid, Record(Grid(0xFFFFFFFF, 0xFFFFFFFF))},
      {"grid axis 7", ePrimitiveGrid, Record(Grid(2, 2, 7))},
      {"pyramid of no corners", ePrimitivePolygon, Record(Pyramid(0))},
      {"pyramid whose count wraps", ePrimitivePolygon, Record(Pyramid(0xFFFFFFFE))},
      {"terrain of no cells", ePrimitiveTerrain, Record(Terrain(0))},
      {"terrain one past the limit", ePrimitiveTerrain, Record(Terrain(256))},
      {"terrain whose count wraps", ePrimitiveTerrain, Record(Terrain(0xFFFFFFFF))},
      {"ring one past the limit", ePrimitiveRing, Record(Ring(32769))},
      {"ring whose count wraps", ePrimitiveRing, Record(Ring(0x80000000))},
      {"ring axis 3", ePrimitiveRing, Record(Ring(8, 0.0f, 3))},
      {"disc of no segments", ePrimitiveDisc, Record(Disc(0, 3))},
      {"disc of no rings", ePrimitiveDisc, Record(Disc(8, 0))},
      {"disc one past the limit", ePrimitiveDisc, Record(Disc(32768, 1))},
      {"disc whose product wraps", ePrimitiveDisc, Record(wrappingDisc)},
      {"disc of huge counts", ePrimitiveDisc, Record(Disc(0xFFFFFFFF, 0xFFFFFFFF))},
      {"disc axis 3", ePrimitiveDisc, Record(Disc(8, 2, 3))},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingObject* mesh = NewMesh(OBJECT_VERTEX_LIT | OBJECT_FLAT_NORMALS, OBJECT_RENDER_TEXTURE0);
    // Gives the mesh a small known geometry of one group, 3 vertices and 3 indices, against which
    // any change made by a refused call can be seen.
    ASSERT_EQ(mesh->Create(1, 3, 3), K_OK);
    // Taken after the test's own Create, so that only calls made by MakePrimitive count.
    const size_t callsBefore = mesh->calls.size();
    // Starts each case with no log, so the message checked below was written by this case and not
    // by an earlier one.
    std::remove(logPath.c_str());
    EXPECT_EQ(mesh->MakePrimitive(c.type, c.record.data()), K_FAIL);
    // No recorded call at all: the parameters have to be checked before the old geometry is
    // released or a new one created.
    EXPECT_EQ(mesh->calls.size(), callsBefore);
    EXPECT_EQ(mesh->m_nVertexCount, 3u);
    EXPECT_EQ(mesh->m_pObjectIndex->m_nIndexCount, 3);
    // A refused shape must not use up the pending request for normals, which still belongs to the
    // geometry that stays.
    EXPECT_EQ(mesh->m_dwCreateFlags & OBJECT_FLAT_NORMALS, OBJECT_FLAT_NORMALS);
    EXPECT_EQ(mesh->locks, 0);
    // rfind with position 0 can match only at the start, so this tests that the log begins with
    // the message.
    EXPECT_EQ(Log().rfind("# C3DObjectPrivate::MakePrimitive failed! ", 0), 0u) << Log();
  }
}

TEST_F(PrimitivesTest, ANullRecordIsRefusedForEveryType) {
  RecordingObject* mesh = NewMesh();
  ASSERT_EQ(mesh->Create(1, 3, 3), K_OK);
  // Steps through the shape types as plain numbers, which relies on the enumerators following one
  // another from the sphere to the disc.
  for (DWORD type = ePrimitiveSphere; type <= ePrimitiveDisc; ++type)
    EXPECT_EQ(mesh->MakePrimitive(type, nullptr), K_FAIL) << type;
  EXPECT_EQ(mesh->m_nVertexCount, 3u);
}

// Every builder, fed ordinary parameters, with a mesh that cannot be created.
std::vector<CountCase> OneOfEach() {
  // The expected counts are left as {} and so are zero; tests that use this table must not compare
  // against them.
  std::vector<CountCase> all;
  // The loop variable refers into a temporary vector that lives until the loop ends, so the rows
  // are copied out before it goes.
  for (const auto& c : std::vector<CountCase>{
           {"sphere", ePrimitiveSphere, Record(Sphere(1.0f, 6)), {}},
           {"half sphere", ePrimitiveSphere2, Record(Sphere(1.0f, 6)), {}},
           {"cone", ePrimitiveCone, Record(Cone(8)), {}},
           {"grid", ePrimitiveGrid, Record(Grid(3, 2)), {}},
           {"box", ePrimitiveBox, Record(Box(1)), {}},
           {"axes", ePrimitiveAxes, Record(Axes()), {}},
           {"pyramid", ePrimitivePolygon, Record(Pyramid(4)), {}},
           {"terrain", ePrimitiveTerrain, Record(Terrain(4)), {}},
           {"ring", ePrimitiveRing, Record(Ring(8)), {}},
           {"disc", ePrimitiveDisc, Record(Disc(6, 3)), {}},
       })
    all.push_back(c);
  return all;
}

TEST_F(PrimitivesTest, EveryBuilderStopsWhenItsMeshCannotBeCreated) {
  for (const CountCase& c : OneOfEach()) {
    SCOPED_TRACE(c.name);
    RecordingObject* mesh = NewMesh();
    // Makes the creation of the index part fail, while the parameters themselves are acceptable;
    // the failure therefore comes after the parameter checks.
    renderer->indexCreateResult = K_FAIL;
    std::remove(logPath.c_str());
    EXPECT_EQ(mesh->MakePrimitive(c.type, c.record.data()), K_FAIL);
    // Put back at once, because the renderer is shared by the remaining rows and by whatever the
    // fixture does afterwards.
    renderer->indexCreateResult = K_OK;
    EXPECT_EQ(mesh->m_pObjectIndex, nullptr);
    // Nothing was locked, written or unlocked after the failed creation.
    EXPECT_EQ(mesh->locks, 0);
    EXPECT_EQ(mesh->unlocks, 0);
    EXPECT_TRUE(mesh->vertices.empty());
    // Searches the whole log rather than its start, since the failing creation may write lines of
    // its own before this one.
    EXPECT_NE(Log().find("# C3DObjectPrivate::MakePrimitive failed! "), std::string::npos);
  }
}

TEST_F(PrimitivesTest, NoBuilderWritesIntoTheCallersRecord) {
  // Every record lies in a read-only page: a write would fault.
  const long page = sysconf(_SC_PAGESIZE);
  for (const CountCase& c : OneOfEach()) {
    SCOPED_TRACE(c.name);
    // The page has to be writable first so the record can be copied in; it becomes read-only just
    // before the build.
    void* memory = mmap(nullptr, (size_t)page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    memcpy(memory, c.record.data(), c.record.size());
    ASSERT_EQ(mprotect(memory, (size_t)page, PROT_READ), 0);
    RecordingObject* mesh = NewMesh();
    EXPECT_EQ(mesh->MakePrimitive(c.type, memory), K_OK);
    // The contents are compared too, which would also catch a builder that changed the protection
    // or the mapping and then wrote.
    EXPECT_EQ(memcmp(memory, c.record.data(), c.record.size()), 0);
    // The record needs to live only until MakePrimitive returns and the comparison is done, so the
    // page can go while the mesh still exists.
    munmap(memory, (size_t)page);
  }
}

// --- Cull modes and normals flags ---

TEST_F(PrimitivesTest, TheGroupCullModeFollowsTheRenderFlagsInTheirOrder) {
  struct FlagCase {
    DWORD renderFlags;
    int cull;
  };
  // Together the rows fix a precedence. Bit 0x40 gives eCullNone even beside 0x80 or both other
  // bits (0x0C0, 0x1C0); next 0x100 gives eCullCW even beside 0x80 (0x180); 0x080 alone gives
  // eCullCCW; no bit gives eCullNone.
  const FlagCase flagCases[] = {
      {0x000, eCullNone}, {0x040, eCullNone}, {0x1C0, eCullNone}, {0x100, eCullCW},
      {0x180, eCullCW},   {0x080, eCullCCW},  {0x0C0, eCullNone},
  };
  for (const CountCase& c : OneOfEach()) {
    if (c.type == ePrimitiveTerrain) continue;  // its cull mode comes from the model record
    for (const FlagCase& f : flagCases) {
      SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(f.renderFlags));
      RecordingObject* mesh = Build(c.type, c.record, OBJECT_VERTEX_LIT, f.renderFlags);
      // The axes and the pyramid carry -1, no cull mode at all.
      const int expected = c.type == ePrimitiveAxes || c.type == ePrimitivePolygon ? -1 : f.cull;
      // Runs over the groups because the box has six, and the mode is stored in each group record.
      for (DWORD g = 0; g < mesh->m_nGroupCount; ++g) EXPECT_EQ(Group(mesh, (int)g).iCullMode, expected);
    }
  }
}

TEST_F(PrimitivesTest, TheFirstFiveShapesDropPendingNormalsTheOthersHonourThem) {
  // A flat ring about axis 2 lies in z = 0: computed normals point along z, its own along y.
  RecordingObject* ring = Build(ePrimitiveRing, Ring(8, 0.0f, 2), OBJECT_VERTEX_LIT | OBJECT_SMOOTH_NORMALS);
  // The flag is used up by the build, whether the normals were computed or, as for the shapes
  // below, the request was dropped.
  EXPECT_EQ(ring->m_dwCreateFlags & OBJECT_SMOOTH_NORMALS, 0u);
  // The 16 vertices are the 8 pairs. The absolute value is taken because the direction of a
  // computed normal depends on the winding, which is not the point here.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(std::fabs(Normal(ring, i).z), 1.0f, 1e-4f) << i;

  // The third box's first face lies in x = X but carries the normal (0, 0, -1): computed
  // normals would point along x.
  RecordingObject* box = Build(ePrimitiveBox, Box(2), OBJECT_VERTEX_LIT | OBJECT_FLAT_NORMALS);
  EXPECT_EQ(box->m_dwCreateFlags & OBJECT_FLAT_NORMALS, 0u);
  // The table's own normal survives, which shows that the request was dropped and not merely
  // cleared after computing.
  for (int i = 0; i < 4; ++i) ExpectVec(Normal(box, i), 0, 0, -1, "box " + std::to_string(i));
  RecordingObject* sphere = Build(ePrimitiveSphere, Sphere(1.0f, 6), OBJECT_VERTEX_LIT | OBJECT_SMOOTH_NORMALS);
  EXPECT_EQ(sphere->m_dwCreateFlags & OBJECT_SMOOTH_NORMALS, 0u);
  ExpectVec(Normal(sphere, 0), 0, 1, 0, "sphere pole");

  // The disc keeps the flag to its final unlock: its first ring, where the dome starts to
  // rise, gets a computed normal leaning off the axis.
  RecordingObject* disc = Build(ePrimitiveDisc, Disc(6, 2, 2), OBJECT_VERTEX_LIT | OBJECT_FLAT_NORMALS);
  EXPECT_EQ(disc->m_dwCreateFlags & OBJECT_FLAT_NORMALS, 0u);
  EXPECT_NEAR(Length(Normal(disc, 1)), 1.0f, 1e-4f);
  // A y of 1 would be the disc's own axis normal. Staying below 0.999 shows that the normal was
  // computed from the faces around vertex 1, the first vertex of the first ring.
  EXPECT_LT(std::fabs(Normal(disc, 1).y), 0.999f);
  // The same disc without the flag keeps exactly (0, 1, 0) at that vertex, so the lean above can
  // only come from the request.
  RecordingObject* own = Build(ePrimitiveDisc, Disc(6, 2, 2));
  ExpectVec(Normal(own, 1), 0, 1, 0, "own disc normal");
}

// --- Geometry ---

TEST_F(PrimitivesTest, TheSphereLiesOnItsRadiusWithOutwardUnitNormalsAndOneWinding) {
  const DWORD n = 8;
  const float r = 2.5f;
  RecordingObject* mesh = Build(ePrimitiveSphere, Sphere(r, n));
  for (DWORD i = 0; i < mesh->m_nVertexCount; ++i) {
    const Vec3 p = Position(mesh, (int)i), nrm = Normal(mesh, (int)i);
    EXPECT_NEAR(Length(p), r, 1e-4f) << i;
    EXPECT_NEAR(Length(nrm), 1.0f, 1e-5f) << i;
    // The sphere is centred on the origin, so the outward unit normal is the position divided by
    // the radius.
    ExpectVec(nrm, p.x / r, p.y / r, p.z / r, "normal " + std::to_string(i));
    EXPECT_EQ(mesh->GetVertexDiffuse((int)i), 0xFF102030u);
    EXPECT_EQ(mesh->GetVertexSpecular((int)i), 0xFF405060u);
  }
  // Caps, then the ring vertex R(k, j) numbered (n + 1)k - 1 + j, then the bottom cap.
  for (DWORD j = 0; j < n; ++j) {
    // A pole is stored n times in one place, so that each cap triangle can have its own u there.
    ExpectVec(Position(mesh, (int)j), 0, r, 0, "top");
    EXPECT_NEAR(UV(mesh, (int)j).x, (double)j / n, 1e-6);
    EXPECT_NEAR(UV(mesh, (int)j).y, 0.0, 1e-6);
    // The bottom cap starts after the n top vertices and n - 1 rings of n + 1: for n = 8 that is 8
    // + 63 = 71, and 71 + 8 gives the total of 79.
    ExpectVec(Position(mesh, (int)(n * n + n - 1 + j)), 0, -r, 0, "bottom");
    EXPECT_NEAR(UV(mesh, (int)(n * n + n - 1 + j)).y, 1.0, 1e-6);
  }
  for (DWORD k = 1; k < n; ++k) {
    for (DWORD j = 0; j <= n; ++j) {
      // Ring 1 starts at 9 - 1 = 8, right after the top cap. The step j = n repeats the position
      // of j = 0 with u = 1, so the texture does not run backwards over the seam.
      const int v = (int)((n + 1) * k - 1 + j);
      // The angle a goes from the top pole at 90 degrees through 180 to 270, so cos(a) is negative
      // on the rings. For k = 4 and j = 0 the point is (-2.5, 0, 0), on the equator opposite to
      // where theta = 0 might suggest.
      const double a = kPi / 2 + k * kPi / n, theta = j * 2 * kPi / n;
      ExpectVec(Position(mesh, v), r * std::cos(theta) * std::cos(a), r * std::sin(a),
                r * std::sin(theta) * std::cos(a), "ring " + std::to_string(v));
      EXPECT_NEAR(UV(mesh, v).x, (double)j / n, 1e-6);
      EXPECT_NEAR(UV(mesh, v).y, (double)k / n, 1e-6);
    }
  }
  // Every triangle turns the same way seen from outside.
  int outward = 0, inward = 0;
  for (const Tri& t : ListTriangles(mesh, 0)) {
    const Vec3 face = Cross(Sub(t.b, t.a), Sub(t.c, t.a));
    // With the centre of the sphere at the origin, the centroid of a triangle also serves as its
    // outward direction.
    const Vec3 centre = {(t.a.x + t.b.x + t.c.x) / 3, (t.a.y + t.b.y + t.c.y) / 3, (t.a.z + t.b.z + t.c.z) / 3};
    // Rules out triangles without area, such as one built from two copies of a pole, whose winding
    // could not be told.
    ASSERT_GT(Length(face), 1e-6f);
    (Dot(face, centre) > 0 ? outward : inward)++;
  }
  // Either direction is accepted as long as it is the same for the whole mesh; the sum below makes
  // sure that all 2 * 8 * 7 = 112 triangles were counted.
  EXPECT_TRUE(outward == 0 || inward == 0) << outward << " outward, " << inward << " inward";
  EXPECT_EQ(outward + inward, (int)(2 * n * (n - 1)));
}

TEST_F(PrimitivesTest, TheHalfSphereCoversTheSideOfPositiveZPoleToPole) {
  // Must be even: the ring's middle vertex is read at n / 2 below and has to lie exactly a quarter
  // turn from both ends.
  const DWORD n = 10;
  RecordingObject* mesh = Build(ePrimitiveSphere2, Sphere(1.0f, n));
  for (DWORD i = 0; i < mesh->m_nVertexCount; ++i) {
    EXPECT_NEAR(Length(Position(mesh, (int)i)), 1.0f, 1e-5f) << i;
    // The small negative allowance is for the ring ends, which lie on z = 0 and may round to
    // either side.
    EXPECT_GE(Position(mesh, (int)i).z, -1e-5f) << i;
  }
  // Each ring spans half a turn: its ends are mirror images in x.
  for (DWORD k = 1; k < n; ++k) {
    // Numbered as in the full sphere: ring 1 covers vertices 10 to 20, and the two ends are n
    // apart.
    const Vec3 first = Position(mesh, (int)((n + 1) * k - 1)), last = Position(mesh, (int)((n + 1) * k - 1 + n));
    // Between the poles cos(a) is negative, so -cos(a) below is positive: the first vertex has
    // positive x, the last negative x, and the middle one positive z.
    const double a = kPi / 2 + k * kPi / n;
    ExpectVec(first, -std::cos(a), std::sin(a), 0, "first of ring");
    ExpectVec(last, std::cos(a), std::sin(a), 0, "last of ring");
    const Vec3 middle = Position(mesh, (int)((n + 1) * k - 1 + n / 2));
    EXPECT_NEAR(middle.z, -std::cos(a), 1e-5) << k;
  }
}

TEST_F(PrimitivesTest, TheConeStandsOnItsBaseCircleWithTheAxisNormal) {
  const DWORD n = 6;
  RecordingObject* mesh = Build(ePrimitiveCone, Cone(n, 2, 0));
  ExpectVec(Position(mesh, 0), 0, 3, 0, "apex");
  EXPECT_NEAR(UV(mesh, 0).x, 0.5, 1e-6);
  EXPECT_NEAR(UV(mesh, 0).y, 0.5, 1e-6);
  for (DWORD k = 1; k <= n + 1; ++k) {
    // Rim vertex 1 is already one step of 60 degrees round, not at angle 0. Vertex 7 is at 420
    // degrees and so falls on vertex 1 again, which closes the fan.
    const double theta = k * 2 * kPi / n;
    ExpectVec(Position(mesh, (int)k), 2 * std::sin(theta), -3, 2 * std::cos(theta), "rim " + std::to_string(k));
    // The rim maps to a circle of radius 0.5 about (0.5, 0.5), a quarter turn behind the position.
    // For k = 6 the point is (0, -3, 2) and the texture coordinate (0.5, 0).
    EXPECT_NEAR(UV(mesh, (int)k).x, 0.5 * std::cos(theta - kPi / 2) + 0.5, 1e-5);
    EXPECT_NEAR(UV(mesh, (int)k).y, 0.5 * std::sin(theta - kPi / 2) + 0.5, 1e-5);
  }
  ExpectVec(Position(mesh, (int)n + 1), Position(mesh, 1).x, -3, Position(mesh, 1).z, "closing vertex");
  for (DWORD i = 0; i < n + 2; ++i) ExpectVec(Normal(mesh, (int)i), 0, 1, 0, "normal");
  // The fan uses its vertices in stored order, so the index run is simply 0 to 7.
  for (DWORD k = 0; k < n + 2; ++k) EXPECT_EQ(mesh->GetIndex((int)k), k);

  // Mode 2 leaves the texture coordinates at zero, and axis 0 lays the cone along z with its base
  // at z = -3 and the normal pointing to -z.
  RecordingObject* plain = Build(ePrimitiveCone, Cone(n, 0, 2));
  for (DWORD k = 1; k <= n + 1; ++k) {
    EXPECT_EQ(UV(plain, (int)k).x, 0.0f);
    EXPECT_EQ(UV(plain, (int)k).y, 0.0f);
    EXPECT_NEAR(Position(plain, (int)k).z, -3, 1e-6);
    ExpectVec(Normal(plain, (int)k), 0, 0, -1, "axis 0 normal");
  }
  // Axis 1 lays the cone along x, with the base at x = -3 and the normal along +x.
  RecordingObject* sideways = Build(ePrimitiveCone, Cone(n, 1, 1));
  for (DWORD k = 1; k <= n + 1; ++k) {
    EXPECT_NEAR(Position(sideways, (int)k).x, -3, 1e-6);
    ExpectVec(Normal(sideways, (int)k), 1, 0, 0, "axis 1 normal");
  }
}

TEST_F(PrimitivesTest, TheGridSpansItsSizeAndDividesBothCoordinatesByTheColumns) {
  // 2 x 1 cells: the last row's v is half the v scale.
  RecordingObject* mesh = Build(ePrimitiveGrid, Grid(2, 1, 2));
  // Columns run towards larger x, but rows run from z = 3 down to z = -3, so vertex 0 is at (-4,
  // 0, 3).
  const double x[3] = {-4, 0, 4}, y[2] = {3, -3};
  for (int m = 0; m < 2; ++m) {
    for (int i = 0; i < 3; ++i) {
      const int v = i + 3 * m;
      ExpectVec(Position(mesh, v), x[i], 0, y[m], "vertex " + std::to_string(v));
      ExpectVec(Normal(mesh, v), 0, 1, 0, "normal");
      EXPECT_NEAR(UV(mesh, v).x, i / 2.0 * 2.0, 1e-6);
      // The divisor is the 2 columns although there is a single row of cells: row 1 gets v = 1 / 2
      // * 3 = 1.5, where dividing by the rows would give 3.
      EXPECT_NEAR(UV(mesh, v).y, m / 2.0 * 3.0, 1e-6);
    }
  }
  // Cell 0 has vertices 0 and 1 on the first row and 3 and 4 on the second, cut into (3, 0, 1) and
  // (3, 1, 4); cell 1 adds one to each. For (3, 0, 1) the edges are (0, 0, 6) and (4, 0, 6), whose
  // cross product has y = 24, so the cell faces up.
  const DWORD expected[12] = {3, 0, 1, 3, 1, 4, 4, 1, 2, 4, 2, 5};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(mesh->GetIndex(k), expected[k]) << k;
  // All cells face one way.
  for (const Tri& t : ListTriangles(mesh, 0)) EXPECT_GT(Cross(Sub(t.b, t.a), Sub(t.c, t.a)).y, 0.0f);

  // Vertex 5 is the last column of the last row. Being the corner farthest from vertex 0, it shows
  // both the direction and the sign with which each axis lays the grid out.
  RecordingObject* upright = Build(ePrimitiveGrid, Grid(2, 1, 0));
  ExpectVec(Position(upright, 5), 4, -3, 0, "axis 0");
  ExpectVec(Normal(upright, 5), 0, 0, -1, "axis 0 normal");
  RecordingObject* side = Build(ePrimitiveGrid, Grid(2, 1, 1));
  ExpectVec(Position(side, 5), 0, -3, 4, "axis 1");
  ExpectVec(Normal(side, 5), 1, 0, 0, "axis 1 normal");
}

TEST_F(PrimitivesTest, TheBoxFacesLieOnTheirPlanesWithEveryTextureCorner) {
  const float extent[3] = {1.0f, 2.0f, 3.0f};
  // Variant 3 is left out because it writes no vertices; it has its own test below.
  for (DWORD variant : {0u, 1u, 2u}) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    RecordingObject* mesh = Build(ePrimitiveBox, Box(variant));
    for (int f = 0; f < 6; ++f) {
      const ObjectGroupRecord rec = Group(mesh, f);
      EXPECT_EQ(rec.iBaseVertex, 4 * f);
      EXPECT_EQ(rec.iVertexCount, 4);
      EXPECT_EQ(rec.iStartIndex, 4 * f);
      EXPECT_EQ(rec.iIndexCount, 4);
      int corners = 0;
      for (int k = 0; k < 4; ++k) {
        // Indices count from 0 again in each face and depend on the group's base vertex 4 * f to
        // reach the right four vertices.
        EXPECT_EQ(mesh->GetIndex(4 * f + k), (DWORD)k);
        const int v = 4 * f + k;
        const Vec2 uv = UV(mesh, v);
        // Sets one bit for each texture corner met: (0.75, 0.25) sets bit 2, (0.75, 0.75) bit 3.
        // The result is 0xF only if the four vertices of the face use four different corners.
        corners |= 1 << ((uv.x == 0.75f ? 2 : 0) + (uv.y == 0.75f ? 1 : 0));
        EXPECT_TRUE(uv.x == 0.25f || uv.x == 0.75f);
        EXPECT_TRUE(uv.y == 0.25f || uv.y == 0.75f);
        EXPECT_EQ(mesh->GetVertexDiffuse(v), 0xFFAABBCCu);
        EXPECT_EQ(mesh->GetVertexSpecular(v), 0xFF112233u);
      }
      EXPECT_EQ(corners, 0xF) << "face " << f;
      // The four corners share one coordinate at its extent: the face's plane.
      int planes = 0;
      for (int axis = 0; axis < 3; ++axis) {
        const float first = Coord(Position(mesh, 4 * f), axis);
        // Exact comparison works because the extents are small whole numbers that only change sign
        // on their way into the vertices.
        bool same = std::fabs(first) == extent[axis];
        for (int k = 1; k < 4; ++k) same = same && Coord(Position(mesh, 4 * f + k), axis) == first;
        if (!same) continue;
        ++planes;
        // Variant 2 is skipped since its normals need not fit the plane: its first face lies in x
        // = 1 but carries (0, 0, -1).
        if (variant == 2) continue;
        // Variants 0 and 1 point every normal out of that plane.
        for (int k = 0; k < 4; ++k) {
          const Vec3 nrm = Normal(mesh, 4 * f + k);
          EXPECT_EQ(Coord(nrm, axis), first > 0 ? 1.0f : -1.0f) << "face " << f;
          EXPECT_NEAR(Length(nrm), 1.0f, 1e-6f);
        }
      }
      // Exactly one shared coordinate: none would be a slanted or misplaced face, two would be a
      // face shrunk to a line.
      EXPECT_EQ(planes, 1) << "face " << f;
    }
  }
  // Rows of the vertex table where the variants differ.
  RecordingObject* v0 = Build(ePrimitiveBox, Box(0));
  RecordingObject* v1 = Build(ePrimitiveBox, Box(1));
  RecordingObject* v2 = Build(ePrimitiveBox, Box(2));
  ExpectVec(Position(v0, 0), -1, 2, 3, "v0 0");
  // Variants 0 and 1 give vertex 0 opposite texture corners, (0.75, 0.25) and (0.25, 0.75).
  EXPECT_EQ(UV(v0, 0).x, 0.75f);
  EXPECT_EQ(UV(v0, 0).y, 0.25f);
  EXPECT_EQ(UV(v1, 0).x, 0.25f);
  EXPECT_EQ(UV(v1, 0).y, 0.75f);
  ExpectVec(Position(v2, 0), 1, 2, -3, "v2 0");
  ExpectVec(Normal(v2, 0), 0, 0, -1, "v2 normal 0");
  // Vertex v belongs to face v / 4: vertex 10 is the third corner of face 2, and vertex 16 the
  // first of face 4.
  ExpectVec(Position(v2, 10), -1, 2, 3, "v2 10");
  ExpectVec(Normal(v2, 10), -1, 0, 0, "v2 normal 10");
  ExpectVec(Normal(v2, 16), 0, 1, 0, "v2 normal 16");
  EXPECT_EQ(UV(v2, 16).x, 0.25f);
  EXPECT_EQ(UV(v2, 16).y, 0.25f);
  EXPECT_EQ(UV(v1, 9).x, 0.75f);
  EXPECT_EQ(UV(v1, 9).y, 0.25f);
  ExpectVec(Position(v0, 13), -1, 2, -3, "v0 13");
  ExpectVec(Position(v0, 19), 1, -2, -3, "v0 19");
  ExpectVec(Normal(v0, 19), 0, -1, 0, "v0 normal 19");
}

TEST_F(PrimitivesTest, AnotherBoxVariantSetsTheFacesButWritesNoVertex) {
  RecordingObject* mesh = Build(ePrimitiveBox, Box(3));
  // The vertex buffer starts out as zeros here, so a colour or a normal written without its
  // position would be caught as well.
  for (BYTE b : mesh->vertices) ASSERT_EQ(b, 0);
  for (int f = 0; f < 6; ++f) EXPECT_EQ(Group(mesh, f).iPrimitiveType, ePrimitiveTriangleStrip);
  // The indices are written even though the vertices are not: 0 to 3 for each of the six faces.
  for (int k = 0; k < 24; ++k) EXPECT_EQ(mesh->GetIndex(k), (DWORD)(k % 4));
}

TEST_F(PrimitivesTest, TheAxesAreThreeColouredLinesFromTheOrigin) {
  RecordingObject* mesh = Build(ePrimitiveAxes, Axes());
  const DWORD colours[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (int axis = 0; axis < 3; ++axis) {
    // Every line has its own copy of the origin, since its two ends must share a colour that
    // differs from the other lines.
    ExpectVec(Position(mesh, 2 * axis), 0, 0, 0, "origin");
    const Vec3 tip = Position(mesh, 2 * axis + 1);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(Coord(tip, c), c == axis ? 5.0f : 0.0f);
    for (int end = 0; end < 2; ++end) {
      EXPECT_EQ(mesh->GetVertexDiffuse(2 * axis + end), colours[axis]);
      EXPECT_EQ(mesh->GetVertexSpecular(2 * axis + end), 0u);
      ExpectVec(Normal(mesh, 2 * axis + end), 0, 0, 0, "normal");
    }
  }
}

TEST_F(PrimitivesTest, ThePyramidOfFourCornersHasTheScreensProportions) {
  RecordingObject* mesh = Build(ePrimitivePolygon, Pyramid(4));
  ExpectVec(Position(mesh, 0), 0, 0, -1, "apex");
  EXPECT_EQ(mesh->GetVertexDiffuse(0), 0xFFFFFF00u);
  // tan(0.5) * 10 is about 5.463, and the 4/3 of the screen set in SetUp makes the other half
  // extent about 7.284. The first corner is then near (-3.863, 5.151, 9).
  const double e = std::tan(0.5) * 10.0, s = e * 1024.0 / 768.0;
  // Corners start at 135 degrees and go on in quarter turns. The fifth, at 495, is the first plus
  // a full turn and closes the fan.
  const double degrees[5] = {135, 225, 315, 405, 495};
  for (int k = 0; k < 5; ++k) {
    const double phi = degrees[k] * kPi / 180.0;
    ExpectVec(Position(mesh, k + 1), e * std::cos(phi), s * std::sin(phi), 9, "corner " + std::to_string(k));
    EXPECT_EQ(mesh->GetVertexDiffuse(k + 1), 0xFF00FFFFu);
  }
  ExpectVec(Position(mesh, 5), Position(mesh, 1).x, Position(mesh, 1).y, 9, "closing corner");

  // With 6 corners the screen's proportions play no part: the rim is a circle of radius 2.5 that
  // starts at 90 + 60 degrees, and the seventh vertex repeats the first.
  RecordingObject* round = Build(ePrimitivePolygon, Pyramid(6));
  for (int k = 1; k <= 7; ++k) {
    const double phi = k * 2 * kPi / 6 + kPi / 2;
    ExpectVec(Position(round, k), 2.5 * std::cos(phi), 2.5 * std::sin(phi), 9, "rim " + std::to_string(k));
  }
}

TEST_F(PrimitivesTest, TheFlatRingIsAnAnnulusBetweenItsTwoCircles) {
  const DWORD n = 9;
  RecordingObject* mesh = Build(ePrimitiveRing, Ring(n, 0.0f, 0, 0));
  for (DWORD i = 0; i < n; ++i) {
    // Divided by n - 1 because the last pair lies on the first: 9 pairs make 8 steps of 45
    // degrees.
    const double theta = i * 2 * kPi / (n - 1);
    // Even vertices are on the inner circle and odd ones on the outer, the order in which a strip
    // zigzags across the band.
    ExpectVec(Position(mesh, (int)(2 * i)), 2 * std::sin(theta), 0, 2 * std::cos(theta), "inner");
    ExpectVec(Position(mesh, (int)(2 * i + 1)), 3 * std::sin(theta), 0, 3 * std::cos(theta), "outer");
    ExpectVec(Normal(mesh, (int)(2 * i)), 0, 1, 0, "normal");
    // u runs backwards around the ring, from the full scale 2 at the first pair through 1 at the
    // fifth to 0 at the closing pair.
    const double u = (1.0 - (double)i / (n - 1)) * 2.0;
    EXPECT_NEAR(UV(mesh, (int)(2 * i)).x, u, 1e-5);
    EXPECT_NEAR(UV(mesh, (int)(2 * i)).y, 0, 1e-6);
    EXPECT_NEAR(UV(mesh, (int)(2 * i + 1)).x, u, 1e-5);
    EXPECT_NEAR(UV(mesh, (int)(2 * i + 1)).y, 3, 1e-6);
  }
  // The last pair closes the band on the first.
  ExpectVec(Position(mesh, (int)(2 * n - 1)), Position(mesh, 1).x, 0, Position(mesh, 1).z, "closing");

  // Height 4 about axis 2 puts even vertices at z = 2 and odd ones at z = -2. In mode 1, u tells
  // only the edge, 1 or 0, and does not change around the ring.
  RecordingObject* band = Build(ePrimitiveRing, Ring(5, 4.0f, 2, 1));
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(Position(band, 2 * i).z, 2, 1e-6);
    EXPECT_NEAR(Position(band, 2 * i + 1).z, -2, 1e-6);
    EXPECT_EQ(UV(band, 2 * i).x, 1.0f);
    EXPECT_EQ(UV(band, 2 * i + 1).x, 0.0f);
  }
  // Five pairs make steps of 90 degrees, so vertex 2, the first of the second pair, is at (0, 2,
  // 2) on the radius 2 circle.
  ExpectVec(Position(band, 2), 0, 2, 2, "axis 2, a quarter turn");
}

TEST_F(PrimitivesTest, TheDiscGrowsItsRingsTowardsTheDiameterAndHeight) {
  const DWORD n = 6, m = 3;
  RecordingObject* mesh = Build(ePrimitiveDisc, Disc(n, m, 0));
  ExpectVec(Position(mesh, 0), 0, 0, 0, "centre");
  EXPECT_EQ(UV(mesh, 0).x, 0.5f);
  // e1 = D/m, e(k+1) = e(k) + (D - e(k)) q, heights H - H q^k.
  const double D = 8, H = 2, q = 0.5;
  // e is a diameter, hence the e / 2 below. With D = 8 and m = 3 it takes the values 2.667, 5.333
  // and 6.667, at heights 0, 1 and 1.5; the rings approach the full size without reaching it.
  double e = D / m;
  for (DWORD ring = 0; ring < m; ++ring) {
    if (ring > 0) e = e + (D - e) * q;
    const double height = ring == 0 ? 0 : H - H * std::pow(q, ring);
    for (DWORD j = 0; j < n; ++j) {
      // Vertex 0 is the centre, so ring 0 covers 1 to 6 and ring 1 covers 7 to 12.
      const int v = (int)(ring * n + 1 + j);
      const double theta = (j + 1) * 2 * kPi / n;
      ExpectVec(Position(mesh, v), e / 2 * std::sin(theta), e / 2 * std::cos(theta), height,
                "ring " + std::to_string(ring) + " vertex " + std::to_string(j));
      EXPECT_NEAR(UV(mesh, v).x, 0.5 + e / D * 0.5 * std::cos(theta - kPi / 2), 1e-5);
      EXPECT_NEAR(UV(mesh, v).y, 0.5 + e / D * 0.5 * std::sin(theta - kPi / 2), 1e-5);
      ExpectVec(Normal(mesh, v), 0, 0, -1, "normal");
    }
  }
  // Centre fan, then the bands; no index reaches the unused last ring.
  const DWORD first[6] = {0, 1, 2, 0, 2, 3};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(mesh->GetIndex(k), first[k]);
  // The last fan triangle is (0, 6, 1): it goes back to vertex 1, because the rings carry no
  // closing duplicate.
  EXPECT_EQ(mesh->GetIndex(3 * (int)n - 2), n);
  EXPECT_EQ(mesh->GetIndex(3 * (int)n - 1), 1u);
  // The first quad between the rings has vertices 1 and 2 inside and 7 and 8 outside, cut into (1,
  // 7, 8) and (2, 1, 8).
  const DWORD band[6] = {1, 7, 8, 2, 1, 8};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(mesh->GetIndex(3 * (int)n + k), band[k]);
  // The mesh has 6 * 4 + 1 = 25 vertices, but indices stop at 18; vertices 19 to 24 are stored and
  // not drawn.
  for (int k = 0; k < mesh->m_pObjectIndex->m_nIndexCount; ++k) EXPECT_LE(mesh->GetIndex(k), n * m);
  // The band's last pair wraps to its first vertices.
  const int last = 3 * (int)n + 6 * ((int)n - 1);
  const DWORD wrap[6] = {6, 12, 7, 1, 6, 7};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(mesh->GetIndex(last + k), wrap[k]);
}

// --- Terrain ---

// The height field the terrain's steps describe, for a seeded generator.
std::vector<float> ReferenceHeights(SharedInfos* si, DWORD n, float low, float high, bool keepEdges) {
  const DWORD N = n + 1;
  std::vector<float> h(N * N);
  // Same numbering as the mesh: x runs fastest and a row has n + 1 entries, so results compare
  // index by index.
  auto at = [N](DWORD x, DWORD z) { return x + N * z; };
  // The nesting, with x outside and z inside, is part of the reference: it decides which cell gets
  // which random number. Draws below 0.55 give 0 and the rest 100.
  for (DWORD x = 0; x <= n; ++x)
    for (DWORD z = 0; z <= n; ++z) h[at(x, z)] = RandomNext(si) / 4294967296.0 >= 0.55 ? 100.0f : 0.0f;
  // Smoothing works in place, so a cell already sees the new values of neighbours visited before
  // it. A second array or another visiting order would give different heights.
  for (int pass = 0; pass < 2; ++pass) {
    for (DWORD x = 0; x <= n; ++x) {
      for (DWORD z = 0; z <= n; ++z) {
        // Neighbours wrap round the edges. N is added first because the coordinates are unsigned:
        // for x = 0, dx = -1 and N = 13 the result is 12.
        float sum = 0;
        for (int dx = -1; dx <= 1; ++dx)
          for (int dz = -1; dz <= 1; ++dz) sum += h[at((x + N + dx) % N, (z + N + dz) % N)];
        // The factor is 0.1 for nine cells, so each pass also lowers the field a little: nine
        // cells of 100 give 90, not 100.
        h[at(x, z)] = 0.1f * sum;
        // The far edge is copied onto the near one during the pass, not after it, so cells visited
        // later read the copied values. Together with the corner line this keeps opposite edges
        // equal.
        if (z == n) h[at(x, 0)] = h[at(x, z)];
        if (x == n) h[at(0, z)] = h[at(x, z)];
        if (x == n && z == n) h[at(0, 0)] = h[at(0, n)] = h[at(n, 0)] = h[at(x, z)];
      }
    }
  }
  // Turns the field upside down: 0 maps to high, 50 to low, and larger values fall below low. With
  // -2 and 8, a value of 90 gives -10, so low is not a floor.
  for (float& v : h) v = low + (high - low) * (1.0f - 0.02f * v);
  // Done after the mapping, so the border is at height 0 itself and not at low.
  if (!keepEdges)
    for (DWORD i = 0; i <= n; ++i) h[at(i, 0)] = h[at(i, n)] = h[at(0, i)] = h[at(n, i)] = 0;
  return h;
}

TEST_F(PrimitivesTest, TheTerrainTilesWithoutASeam) {
  const DWORD n = 12, N = n + 1;
  // The reference draws from the same generator as the builder. Seeding again with the same number
  // before the build makes both see the same sequence; without it the fields would differ.
  RandomSeed(si, 4242);
  const std::vector<float> expected = ReferenceHeights(si, n, -2.0f, 8.0f, true);
  RandomSeed(si, 4242);
  RecordingObject* mesh = Build(ePrimitiveTerrain, Terrain(n, 1));
  const ObjectGroupRecord rec = Group(mesh, 0);
  EXPECT_EQ(rec.iCullMode, eCullCCW);
  EXPECT_EQ(rec.iId, 0);
  const float cell = 64.0f / n;
  // Guards against a flat terrain, on which the seam and edge checks below would hold without
  // proving anything.
  bool anyDifferent = false;
  for (DWORD x = 0; x <= n; ++x) {
    for (DWORD z = 0; z <= n; ++z) {
      const int v = (int)(x + N * z);
      const Vec3 p = Position(mesh, v);
      EXPECT_NEAR(p.x, x * cell - 32.0f, 1e-4f);
      EXPECT_NEAR(p.z, z * cell - 32.0f, 1e-4f);
      EXPECT_NEAR(p.y, expected[v], 1e-3f) << x << "," << z;
      anyDifferent = anyDifferent || std::fabs(p.y - expected[0]) > 1e-3f;
      EXPECT_NEAR(UV(mesh, v).x, (double)x / n * 1.0, 1e-5);
      // v is turned round against z: the row z = 0 has v = 2 and the row z = n has v = 0, while u
      // follows x directly.
      EXPECT_NEAR(UV(mesh, v).y, (1.0 - (double)z / n) * 2.0, 1e-5);
      EXPECT_EQ(mesh->GetVertexDiffuse(v), 0xFFFFFFFFu);
      EXPECT_NEAR(Length(Normal(mesh, v)), 1.0f, 1e-4f) << x << "," << z;
    }
  }
  EXPECT_TRUE(anyDifferent);
  // Opposite edges meet with equal heights and equal normals; the corners share one normal.
  for (DWORD i = 0; i <= n; ++i) {
    // Pairs a vertex of the first row with the one in the last, and the first column with the
    // last. For n = 12 these are i with i + 156, and 13i with 13i + 12.
    for (auto pair : {std::make_pair(i, i + N * n), std::make_pair(N * i, N * i + n)}) {
      // Exact equality, since edge heights are copied rather than computed twice; a difference in
      // the last bit would open a crack between tiles.
      EXPECT_EQ(Position(mesh, (int)pair.first).y, Position(mesh, (int)pair.second).y) << i;
      const Vec3 a = Normal(mesh, (int)pair.first), b = Normal(mesh, (int)pair.second);
      ExpectVec(a, b.x, b.y, b.z, "seam normal " + std::to_string(i), 1e-6);
    }
  }
  const Vec3 corner = Normal(mesh, 0);
  // With n = 12 the other three corners are vertices 12, 156 and 168.
  for (int v : {(int)n, (int)(N * n), (int)(N * N - 1)})
    ExpectVec(Normal(mesh, v), corner.x, corner.y, corner.z, "corner", 1e-6);
  // The cells face up.
  for (const Tri& t : ListTriangles(mesh, 0)) EXPECT_GT(Cross(Sub(t.b, t.a), Sub(t.c, t.a)).y, 0.0f);
}

TEST_F(PrimitivesTest, TheTerrainWithoutItsEdgesHasAZeroBorder) {
  const DWORD n = 8, N = n + 1;
  RandomSeed(si, 99);
  const std::vector<float> expected = ReferenceHeights(si, n, 5.0f, 9.0f, false);
  RandomSeed(si, 99);
  PrimitiveTerrainParams p = Terrain(n, 0);
  // A range well above zero keeps the border apart from low: a border left at 5 would fail the
  // check below.
  p.fLow = 5.0f;
  p.fHigh = 9.0f;
  RecordingObject* mesh = Build(ePrimitiveTerrain, p);
  for (DWORD i = 0; i <= n; ++i) {
    for (int v : {(int)i, (int)(i + N * n), (int)(N * i), (int)(N * i + n)}) EXPECT_EQ(Position(mesh, v).y, 0.0f);
  }
  // Compares the inside as well, so that clearing the border must not have disturbed the cells
  // next to it.
  for (DWORD v = 0; v < N * N; ++v) EXPECT_NEAR(Position(mesh, (int)v).y, expected[v], 1e-4f) << v;
}

}  // namespace
