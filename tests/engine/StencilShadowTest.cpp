// The stencil-shadow base over meshes of the recording back end: caster records, silhouettes
// of a lit cube and of fans, extrusion and clamping, the caps, and meshes whose counts lie.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Params.h"
#include "ParamsText.h"
#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "SharedInfos.h"
#include "World.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DStencilShadow.h"

namespace {

const HRESULT kFail = (HRESULT)0x80000001;

using EdgeSet = std::set<std::pair<int, int>>;

// Corner i of the cube [-1, 1]^3: x from bit 0, y from bit 1, z from bit 2.
Vec3 Corner(int i) { return Vec3{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f}; }

// Two triangles per face, wound so that the engine's normal (P2 - P1) x (P1 - P0) points out.
const std::vector<DWORD> kCubeIndices = {4, 2, 6, 4, 0, 2, 1, 7, 3, 1, 5, 7, 1, 4, 5, 1, 0, 4,
                                         2, 7, 6, 2, 3, 7, 2, 1, 3, 2, 0, 1, 4, 7, 5, 4, 6, 7};

// Builds a record with vertex and index counts of 0; volumes still come out, as the build goes by
// the primitive count. The default id of -1 casts like a plain group, while an id such as 1
// chooses the record to read.
ObjectGroupRecord Group(int base, int start, int primitives, int type, int id = -1) {
  return ObjectGroupRecord{id, base, 0, start, 0, primitives, type, eCullNone};
}

// Compares each component on its own, not the distance. A NaN in either point makes its comparison
// false, so it never counts as near.
bool Near(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
}

std::string Text(const Vec3& v) {
  return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// Gives each test a light, a shadow with two casters and helpers that make meshes and read the
// volume back. The usual order is Mesh or Cube, SetCaster, then BuildVolume; the light is read at
// the build, so a test can move it and build again without setting the caster anew.
class StencilShadowTest : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    SetLight(Vec3{1, 2, -3});
    shadow = renderer->CreateStencilShadow(2, 0x80000000);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a null
    // shadow.
    ASSERT_NE(shadow, nullptr);
  }
  void TearDown() override {
    RendererFixture::TearDown();
  }

  void SetLight(const Vec3& position) {
    si->m_light[0].fPosX = position.x;
    si->m_light[0].fPosY = position.y;
    si->m_light[0].fPosZ = position.z;
  }
  Vec3 Light() const { return Vec3{si->m_light[0].fPosX, si->m_light[0].fPosY, si->m_light[0].fPosZ}; }

  // Creates a mesh through the renderer and fills it between Lock and Unlock. Create takes the
  // counts in the order groups, vertices, indices. Indices and groups are passed on unchecked
  // here, which lets the later tests build meshes with impossible ranges.
  RecordingObject* Mesh(const std::vector<Vec3>& positions, const std::vector<DWORD>& indices,
                        const std::vector<ObjectGroupRecord>& groups) {
    auto* mesh = static_cast<RecordingObject*>(renderer->CreateObject(OBJECT_VERTEX_LIT, 0));
    // The function returns a value, so an ASSERT, which needs a void function, can't be used; the
    // null is reported and handed back.
    EXPECT_NE(mesh, nullptr);
    if (!mesh) return nullptr;
    EXPECT_EQ(mesh->Create((DWORD)groups.size(), (DWORD)positions.size(), (DWORD)indices.size()), 0);
    mesh->Lock();
    for (size_t i = 0; i < positions.size(); ++i) mesh->SetVertexPosition((int)i, &positions[i]);
    for (size_t i = 0; i < indices.size(); ++i) mesh->SetIndex((int)i, indices[i]);
    for (size_t g = 0; g < groups.size(); ++g) {
      const ObjectGroupRecord& r = groups[g];
      mesh->SetGroup((int)g, r.iBaseVertex, r.iVertexCount, r.iStartIndex, r.iIndexCount, r.iPrimitiveCount,
                     r.iPrimitiveType, r.iCullMode, r.iId);
    }
    mesh->Unlock(true);
    return mesh;
  }
  RecordingObject* Cube() {
    std::vector<Vec3> corners;
    // The faces share eight corners, so two triangles meeting at an edge name the same pair of
    // vertices and their edge can cancel.
    for (int i = 0; i < 8; ++i) corners.push_back(Corner(i));
    return Mesh(corners, kCubeIndices, {Group(0, 0, 12, ePrimitiveTriangleList)});
  }

  const StencilCaster& Caster(DWORD i = 0) const { return shadow->m_pCasters[i]; }
  // Each silhouette edge adds one side quad, two triangles or 6 points, so an nVolume of 36 means
  // 6 edges.
  DWORD Edges(DWORD i = 0) const { return Caster(i).nVolume / 6; }

  // The silhouette edges of caster 0 as corner pairs (smaller first), found by matching the
  // near points of each side quad against the transformed corners.
  EdgeSet CubeEdges(const Matrix* world = nullptr) {
    Matrix identity;
    if (!world) world = math.MatrixIdentity(&identity);
    auto cornerOf = [&](const Vec3& p) {
      for (int i = 0; i < 8; ++i) {
        Vec3 corner = Corner(i), moved;
        math.Vec3TransformCoord(&moved, &corner, world);
        if (Near(moved, p)) return i;
      }
      ADD_FAILURE() << "no corner at " << Text(p);
      return -1;
    };
    EdgeSet edges;
    for (DWORD e = 0; e < Edges(); ++e) {
      // Points 0 and 1 of each quad are the near ends of the edge. Ordering the pair drops its
      // direction, and the set merges an edge cast twice, so a duplicate shows only in the point
      // count.
      int a = cornerOf(Caster().pVolume[6 * e]), b = cornerOf(Caster().pVolume[6 * e + 1]);
      edges.insert({std::min(a, b), std::max(a, b)});
    }
    return edges;
  }

  C3DStencilShadow* shadow = nullptr;
};

// --- records ---

TEST_F(StencilShadowTest, CreateMakesOpenCastersWithAnIdentityMatrix) {
  EXPECT_EQ(shadow->m_nCasters, 2u);
  EXPECT_EQ(shadow->m_dwShadowColor, 0x80000000u);
  EXPECT_TRUE(math.MatrixIsIdentity(&shadow->m_matWorld));
  for (DWORD i = 0; i < 2; ++i) {
    const StencilCaster& c = Caster(i);
    EXPECT_EQ(c.pObject, nullptr);
    EXPECT_EQ(c.pMatrix, nullptr);
    EXPECT_EQ(c.pVolume, nullptr);
    EXPECT_EQ(c.pCaps, nullptr);
    EXPECT_EQ(c.nCapacity + c.nVolume + c.nCaps, 0u);
    // The limits lie at the far ends of the float range, so a box like this clamps nothing.
    EXPECT_EQ(c.vMax.x, FLT_MAX);
    EXPECT_EQ(c.vMax.z, FLT_MAX);
    EXPECT_EQ(c.vMin.y, -FLT_MAX);
  }
}

TEST_F(StencilShadowTest, ShowConstructComesFromTheEngineParameters) {
  struct Case {
    const char* name;
    std::string text;
    BYTE expected;
  } cases[] = {
      {"no parameters", "", 0},
      {"key absent", ParamsText({"[STENCIL_SHADOW]", "OTHER = 1"}), 0},
      {"off", ParamsText({"[STENCIL_SHADOW]", "SHOW_CONSTRUCT = 0"}), 0},
      {"on", ParamsText({"[STENCIL_SHADOW]", "SHOW_CONSTRUCT = 1"}), 1},
      {"other section", ParamsText({"[LIGHT]", "SHOW_CONSTRUCT = 1"}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CParamsFromAddress params(reinterpret_cast<const BYTE*>(c.text.data()), (DWORD)c.text.size());
    // Create reads the setting, so the pointer must be in place before it. An empty text means no
    // parameters object at all, not an empty one.
    si->m_pEngineParams = c.text.empty() ? nullptr : &params;
    C3DStencilShadow own(si);
    EXPECT_EQ(own.Create(1, 0), 0);
    EXPECT_EQ(own.m_bShowConstruct, c.expected);
    // params ends with this round of the loop while si lives on, so its address must not stay
    // behind.
    si->m_pEngineParams = nullptr;
  }
}

TEST_F(StencilShadowTest, CasterIndicesPastTheCountAreRefused) {
  RecordingObject* cube = Cube();
  EXPECT_EQ(shadow->SetCaster(2, cube, nullptr, nullptr, nullptr), kFail);
  // Taken as a signed number this index would be -1 and slip below the count.
  EXPECT_EQ(shadow->SetCaster(0xFFFFFFFF, cube, nullptr, nullptr, nullptr), kFail);
  EXPECT_EQ(shadow->BuildVolume(2), kFail);
  EXPECT_EQ(cube->locks, 1);  // only the build of the fixture

  C3DStencilShadow empty(si);
  EXPECT_EQ(empty.Create(0, 0), 0);
  EXPECT_EQ(empty.SetCaster(0, cube, nullptr, nullptr, nullptr), kFail);
  EXPECT_EQ(empty.BuildVolume(0), kFail);
}

TEST_F(StencilShadowTest, SetCasterSizesTheArraysForTheLatestObject) {
  RecordingObject* cube = Cube();
  RecordingObject* triangle = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {Group(0, 0, 1, 1)});
  const Vec3 upper = {1, 2, 3}, lower = {-1, -2, -3};
  Matrix matrix;
  math.MatrixIdentity(&matrix);

  ASSERT_EQ(shadow->SetCaster(0, cube, &matrix, &upper, &lower), 0);
  EXPECT_EQ(Caster().pObject, cube);
  EXPECT_EQ(Caster().pMatrix, &matrix);
  // Room is made for 200 points per vertex: the cube's 8 vertices give 1600, the triangle's 3
  // further down give 600.
  EXPECT_EQ(Caster().nCapacity, 8u * 200u);
  EXPECT_TRUE(Near(Caster().vMax, upper));
  EXPECT_TRUE(Near(Caster().vMin, lower));
  ASSERT_EQ(shadow->BuildVolume(0), 0);
  EXPECT_GT(Caster().nVolume, 0u);

  // Again with a smaller object: the counts restart and the arrays shrink to it.
  ASSERT_EQ(shadow->SetCaster(0, triangle, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Caster().pObject, triangle);
  EXPECT_EQ(Caster().nCapacity, 3u * 200u);
  EXPECT_EQ(Caster().nVolume, 0u);
  EXPECT_EQ(Caster().nCaps, 0u);
  EXPECT_EQ(Caster().vMax.x, FLT_MAX);  // no corner given: open again
  EXPECT_EQ(Caster().vMin.x, -FLT_MAX);

  // Without an object the arrays stay as they are.
  const Vec3* volume = Caster().pVolume;
  ASSERT_EQ(shadow->SetCaster(0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Caster().pVolume, volume);
  EXPECT_EQ(Caster().nCapacity, 3u * 200u);

  EXPECT_EQ(shadow->Release(), 0);
  // Caster() still reads m_pCasters[0] here, so Release frees the point arrays and clears their
  // fields but has to leave the records themselves in place.
  EXPECT_EQ(Caster().pVolume, nullptr);
  EXPECT_EQ(Caster().pCaps, nullptr);
  EXPECT_EQ(Caster().nCapacity, 0u);
}

TEST_F(StencilShadowTest, ACasterWithoutAnObjectHasNoVolume) {
  // Caster 1 exists but was never set, so the build succeeds with nothing to draw, unlike one for
  // an index past the count.
  EXPECT_EQ(shadow->BuildVolume(1), 0);
  EXPECT_EQ(Caster(1).nVolume, 0u);
  EXPECT_EQ(Caster(1).nCaps, 0u);
}

// --- the volume of a cube ---

TEST_F(StencilShadowTest, ALitCubeKeepsOnlyItsSilhouetteLoop) {
  // Faces with N . L = 0 count as lit, so axis lights leave a square.
  struct Case {
    // Each row pairs a light with the loop between lit and unlit faces. From the front, the light
    // is (0, 0, -5000): the -z face is lit, the four sides have N . L = 0 and count as lit, and
    // only the +z face is dark, so the loop runs round its corners 4, 5, 7 and 6.
    const char* name;
    Vec3 light;
    EdgeSet silhouette;
  } cases[] = {
      {"corner light", {1, 2, -3}, {{0, 1}, {1, 5}, {5, 7}, {6, 7}, {2, 6}, {0, 2}}},
      {"opposite corner", {-1, -2, 3}, {{0, 1}, {1, 5}, {5, 7}, {6, 7}, {2, 6}, {0, 2}}},
      {"from the front", {0, 0, -5000}, {{4, 5}, {5, 7}, {6, 7}, {4, 6}}},
      {"from the back", {0, 0, 5000}, {{0, 1}, {1, 3}, {2, 3}, {0, 2}}},
      {"edge-on", {1, 1, 0}, {{0, 1}, {1, 5}, {4, 5}, {4, 6}, {2, 6}, {0, 2}}},
  };
  RecordingObject* cube = Cube();
  ASSERT_EQ(shadow->SetCaster(0, cube, nullptr, nullptr, nullptr), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLight(c.light);
    ASSERT_EQ(shadow->BuildVolume(0), 0);
    // The set in CubeEdges hides duplicates, the counts don't. They also show that each build
    // starts again from zero points, as all five use the same caster.
    EXPECT_EQ(Caster().nVolume, 6u * c.silhouette.size());
    EXPECT_EQ(Caster().nCaps, 6u * c.silhouette.size());
    EXPECT_EQ(CubeEdges(), c.silhouette);

    // The loop keeps the winding of its lit triangles: every corner starts one edge and ends one.
    std::map<int, int> starts, ends;
    for (DWORD e = 0; e < Edges(); ++e) {
      for (int i = 0; i < 8; ++i) {
        if (Near(Caster().pVolume[6 * e], Corner(i))) ++starts[i];
        if (Near(Caster().pVolume[6 * e + 1], Corner(i))) ++ends[i];
      }
    }
    EXPECT_EQ(starts, ends);
    for (const auto& s : starts) EXPECT_EQ(s.second, 1) << "corner " << s.first;
  }
  // One lock comes from Mesh and one from each of the five builds.
  EXPECT_EQ(cube->locks, 1 + 5);
  EXPECT_EQ(cube->unlocks, 1 + 5);
  // The build unlocks without recording the state again; only the fixture's own Unlock did.
  EXPECT_EQ(std::count(cube->calls.begin(), cube->calls.end(), "RecordRenderState"), 1);
}

TEST_F(StencilShadowTest, SidesExtrudeAwayFromTheLightAndCapsCloseThem) {
  RecordingObject* cube = Cube();
  ASSERT_EQ(shadow->SetCaster(0, cube, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(shadow->BuildVolume(0), 0);
  const StencilCaster& c = Caster();
  ASSERT_EQ(c.nVolume, 36u);
  const Vec3 L = Light();
  // Far points are shifted by minus ten times the light vector: for the light (1, 2, -3) that is
  // (-10, -20, 30), which takes corner 1 from (1, -1, -1) to (-9, -21, 29).
  const Vec3 away = {-10 * L.x, -10 * L.y, -10 * L.z};
  Vec3 nearCentre = {0, 0, 0};
  for (DWORD e = 0; e < 6; ++e) {
    const Vec3* s = c.pVolume + 6 * e;
    const Vec3 a = s[0], b = s[1];
    const Vec3 a2 = {a.x + away.x, a.y + away.y, a.z + away.z}, b2 = {b.x + away.x, b.y + away.y, b.z + away.z};
    // A side quad is the triangles a, b, a2 and b, b2, a2, so near b and far a are each written
    // twice.
    EXPECT_TRUE(Near(s[2], a2)) << e;
    EXPECT_TRUE(Near(s[3], b)) << e;
    EXPECT_TRUE(Near(s[4], b2)) << e;
    EXPECT_TRUE(Near(s[5], a2)) << e;
    // Each edge also adds one triangle to both caps: near centre, a, b and then far centre, a2,
    // b2. The centres depend on all the edges, so they are checked in a second loop.
    const Vec3* k = c.pCaps + 6 * e;
    EXPECT_TRUE(Near(k[1], a) && Near(k[2], b)) << e;
    EXPECT_TRUE(Near(k[4], a2) && Near(k[5], b2)) << e;
    nearCentre = {nearCentre.x + a.x + b.x, nearCentre.y + a.y + b.y, nearCentre.z + a.z + b.z};
  }
  // Six edges have 12 ends, and each corner of the loop is counted twice, which leaves the average
  // unchanged. Corners 3 and 4, the two left out, are opposite each other, so the centre here is
  // the origin.
  nearCentre = {nearCentre.x / 12, nearCentre.y / 12, nearCentre.z / 12};
  const Vec3 farCentre = {nearCentre.x + away.x, nearCentre.y + away.y, nearCentre.z + away.z};
  for (DWORD e = 0; e < 6; ++e) {
    EXPECT_TRUE(Near(c.pCaps[6 * e], nearCentre)) << Text(c.pCaps[6 * e]);
    EXPECT_TRUE(Near(c.pCaps[6 * e + 3], farCentre)) << Text(c.pCaps[6 * e + 3]);
  }
}

TEST_F(StencilShadowTest, TheCasterMatrixPlacesTheVolumeAndDrivesTheMesh) {
  RecordingObject* cube = Cube();
  // Half a turn about y and a move along x: world +z is the local -z face.
  Matrix matrix = {};
  // The translation sits in m[12], so points are row vectors to the left of the matrix. Local x
  // and z change sign, then x moves by 10.
  matrix.m[0] = -1, matrix.m[5] = 1, matrix.m[10] = -1, matrix.m[15] = 1;
  matrix.m[12] = 10;
  SetLight(Vec3{0, 0, -5000});
  // The matrix is kept by address and handed on to the mesh, so it has to live as long as either
  // uses it.
  ASSERT_EQ(shadow->SetCaster(0, cube, &matrix, nullptr, nullptr), 0);
  ASSERT_EQ(shadow->BuildVolume(0), 0);
  // The light at -z reaches the local +z face, which leaves the local -z face, corners 0 to 3, as
  // the dark one.
  EXPECT_EQ(CubeEdges(&matrix), (EdgeSet{{0, 1}, {1, 3}, {2, 3}, {0, 2}}));
  for (DWORD i = 0; i < Caster().nVolume; ++i) {
    // The light has no x part, so extruding does not move points in x, and all stay within 1 of
    // the new centre at 10.
    EXPECT_GE(Caster().pVolume[i].x, 8.99f);
    EXPECT_LE(Caster().pVolume[i].x, 11.01f);
  }
  // The mesh is drawn through the caster's matrix from then on.
  EXPECT_EQ(cube->m_pMatrix, &matrix);
}

TEST_F(StencilShadowTest, ExtrudedPointsAreClampedOntoTheCasterBox) {
  RecordingObject* cube = Cube();
  SetLight(Vec3{0, 0, -5000});  // extrusion runs to z = +50001
  // Only the limits x = 0.5 and z = 20 take effect; the others lie beyond the volume.
  const Vec3 upper = {0.5f, 100, 20}, lower = {-100, -100, -100};
  ASSERT_EQ(shadow->SetCaster(0, cube, nullptr, &upper, &lower), 0);
  ASSERT_EQ(shadow->BuildVolume(0), 0);
  ASSERT_EQ(Caster().nVolume, 24u);
  for (DWORD e = 0; e < 4; ++e) {
    const Vec3* s = Caster().pVolume + 6 * e;
    // Points 0, 1 and 3 of a quad are near ones, on the rim of the dark face at z = 1; 2, 4 and 5
    // are the extruded ones.
    for (int k : {0, 1, 3}) {
      EXPECT_LE(s[k].x, 0.5f);  // near points too: x = 1 is pulled back to the box
      EXPECT_EQ(s[k].z, 1.0f);
    }
    for (int k : {2, 4, 5}) {
      EXPECT_EQ(s[k].z, 20.0f);
      EXPECT_LE(s[k].x, 0.5f);
    }
  }
}

TEST_F(StencilShadowTest, ALitSphereLeavesExactlyTheEdgesBetweenLitAndUnlitTriangles) {
  // A closed sphere with shared vertices: thousands of toggles, most of them cancelling.
  const int rings = 40, segments = 48;
  std::vector<Vec3> positions = {{0, 1, 0}, {0, -1, 0}};
  for (int r = 1; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const float theta = 3.14159265f * r / rings, phi = 6.2831853f * s / segments;
      positions.push_back({std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)});
    }
  }
  // Numbers the vertices so that neighbouring triangles share them: the poles are 0 and 1, ring r
  // starts at 2 + (r - 1) * 48, and s % segments closes the seam, as in at(1, 48) = at(1, 0) = 2.
  // Doubled seam vertices would leave edges that never cancel.
  auto at = [&](int r, int s) -> DWORD {
    if (r == 0) return 0;
    if (r == rings) return 1;
    return (DWORD)(2 + (r - 1) * segments + s % segments);
  };
  std::vector<std::vector<DWORD>> triangles;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      // The two conditions leave out the triangles that would collapse at a pole, where a whole
      // ring is one vertex. What remains is 39 * 48 * 2 = 3744 triangles.
      if (r > 0) triangles.push_back({at(r, s), at(r, s + 1), at(r + 1, s)});
      if (r < rings - 1) triangles.push_back({at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
    }
  }
  const Vec3 L = Light();
  std::map<std::pair<DWORD, DWORD>, int> litAround;  // lit triangles on each edge
  std::vector<DWORD> indices;
  for (auto& t : triangles) {
    Vec3 p[3] = {positions[t[0]], positions[t[1]], positions[t[2]]}, normal, e1, e0;
    e1 = {p[2].x - p[1].x, p[2].y - p[1].y, p[2].z - p[1].z};
    e0 = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
    // The cross product has the same order as the engine's normal. On a sphere round the origin an
    // outward normal points along its vertices, so a negative product with p[0] means that the
    // winding must be swapped.
    math.Vec3Cross(&normal, &e1, &e0);
    if (math.Vec3Dot(&normal, &p[0]) < 0) {  // make it face out
      std::swap(t[1], t[2]);
      normal = {-normal.x, -normal.y, -normal.z};
    }
    // Uses the build's own rule that N . L = 0 is lit; with > an edge-on triangle would be
    // predicted dark and the two sets could differ.
    const bool lit = math.Vec3Dot(&normal, &L) >= 0;
    for (int k = 0; k < 3; ++k) {
      DWORD a = t[k], b = t[(k + 1) % 3];
      // Adding 0 still creates the entry. Each edge has two triangles, so its sum ends at 0 (both
      // dark), 1 (silhouette) or 2 (both lit).
      litAround[{std::min(a, b), std::max(a, b)}] += lit ? 1 : 0;
      indices.push_back(t[k]);
    }
  }
  std::set<std::pair<DWORD, DWORD>> expected;
  for (const auto& e : litAround)
    if (e.second == 1) expected.insert(e.first);
  // Without this, two empty sets would agree and the test would prove nothing.
  ASSERT_GT(expected.size(), 40u);

  RecordingObject* sphere =
      Mesh(positions, indices, {Group(0, 0, (int)triangles.size(), ePrimitiveTriangleList)});
  ASSERT_EQ(shadow->SetCaster(0, sphere, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(shadow->BuildVolume(0), 0);
  auto vertexOf = [&](const Vec3& p) {
    for (size_t i = 0; i < positions.size(); ++i)
      if (Near(positions[i], p, 1e-6f)) return (DWORD)i;
    ADD_FAILURE() << "no vertex at " << Text(p);
    return 0xFFFFFFFFu;
  };
  std::set<std::pair<DWORD, DWORD>> found;
  std::map<DWORD, int> starts, ends;
  for (DWORD e = 0; e < Edges(); ++e) {
    DWORD a = vertexOf(Caster().pVolume[6 * e]), b = vertexOf(Caster().pVolume[6 * e + 1]);
    found.insert({std::min(a, b), std::max(a, b)});
    ++starts[a];
    ++ends[b];
  }
  // The count catches edges written twice, which found would merge. Equal starts and ends then
  // show that the loops are closed and no edge is turned round.
  EXPECT_EQ(Edges(), expected.size());
  EXPECT_EQ(found, expected);
  EXPECT_EQ(starts, ends);
}

// --- fans and many groups ---

TEST_F(StencilShadowTest, FansGiveOnlyTheirOuterEdges) {
  // A closed fan round the origin in z = 0, counter-clockwise seen from +z.
  std::vector<Vec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  // Four fan triangles take 4 + 2 = 6 indices, the last one repeating vertex 1 to close the fan.
  // For the first, (P2 - P1) x (P1 - P0) is (-1, 1, 0) x (1, 0, 0) = (0, 0, -1), so it is lit from
  // -z.
  RecordingObject* fan = Mesh(positions, {0, 1, 2, 3, 4, 1}, {Group(0, 0, 4, ePrimitiveTriangleFan)});
  ASSERT_EQ(shadow->SetCaster(0, fan, nullptr, nullptr, nullptr), 0);
  struct Case {
    const char* name;
    Vec3 light;
    DWORD edges;
  } cases[] = {{"facing", {0, 0, -5}, 4}, {"behind", {0, 0, 5}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetLight(c.light);
    ASSERT_EQ(shadow->BuildVolume(0), 0);
    EXPECT_EQ(Edges(), c.edges);
    for (DWORD e = 0; e < Edges(); ++e) {
      EXPECT_FALSE(Near(Caster().pVolume[6 * e], positions[0])) << "a spoke in edge " << e;
      EXPECT_FALSE(Near(Caster().pVolume[6 * e + 1], positions[0])) << "a spoke in edge " << e;
    }
  }
}

TEST_F(StencilShadowTest, GroupsAreReadThroughTheirIds) {
  // Both positions name record 1, the lit triangle; record 0 (a strip) is never read.
  std::vector<Vec3> positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  RecordingObject* mesh = Mesh(positions, {0, 1, 2},
                               {Group(0, 0, 1, ePrimitiveTriangleStrip, 1), Group(0, 0, 1, ePrimitiveTriangleList, 1)});
  SetLight(Vec3{0, 0, -5});
  ASSERT_EQ(shadow->SetCaster(0, mesh, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(shadow->BuildVolume(0), 0);
  // The triangle is cast once per position, with 3 edges each time; the equal edges of the two
  // groups do not cancel each other.
  EXPECT_EQ(Edges(), 6u);
}

TEST_F(StencilShadowTest, MoreSilhouettePointsThanTheArraysHoldGrowThem) {
  // Three vertices give room for 600 points; 40 groups of one lit triangle need 720.
  std::vector<ObjectGroupRecord> groups(40, Group(0, 0, 1, ePrimitiveTriangleList));
  // Each group adds 3 edges of 6 points, 18 in all, so 33 groups fill 594 of the 600 points and
  // the next one goes past the end.
  RecordingObject* mesh = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, groups);
  SetLight(Vec3{0, 0, -5});
  ASSERT_EQ(shadow->SetCaster(0, mesh, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(Caster().nCapacity, 600u);
  ASSERT_EQ(shadow->BuildVolume(0), 0);
  EXPECT_EQ(Caster().nVolume, 40u * 18u);
  EXPECT_EQ(Caster().nCaps, 40u * 18u);
  EXPECT_GE(Caster().nCapacity, 720u);
  // The last group's points are whole, and the first group's survived the growth.
  EXPECT_TRUE(Near(Caster().pVolume[0], Vec3{0, 0, 0}) || Near(Caster().pVolume[0], Vec3{1, 0, 0}) ||
              Near(Caster().pVolume[0], Vec3{0, 1, 0}));
  // The last edge starts at point 714, so cap point 719 and side point 718 are both the far copy
  // of its second end.
  EXPECT_TRUE(Near(Caster().pCaps[719], Caster().pVolume[718]));
}

TEST_F(StencilShadowTest, VertexNumbersPast32767AreKept) {
  // One lit triangle on vertices 33000 to 33002, reached through its base vertex.
  std::vector<Vec3> positions(33003, Vec3{0, 0, 0});
  positions[33000] = {5, 0, 0};
  positions[33001] = {6, 0, 0};
  positions[33002] = {5, 1, 0};
  // The indices are only 0 to 2, and the base vertex adds 33000. Every vertex outside the triangle
  // is at the origin, so reading a wrong one fails the check on x below.
  RecordingObject* mesh = Mesh(positions, {0, 1, 2}, {Group(33000, 0, 1, ePrimitiveTriangleList)});
  SetLight(Vec3{0, 0, -5});
  ASSERT_EQ(shadow->SetCaster(0, mesh, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(shadow->BuildVolume(0), 0);
  ASSERT_EQ(Edges(), 3u);
  for (DWORD e = 0; e < 3; ++e) EXPECT_GE(Caster().pVolume[6 * e].x, 5.0f) << Text(Caster().pVolume[6 * e]);
}

// --- meshes that lie ---

TEST_F(StencilShadowTest, GroupRangesPastTheMeshCastOnlyWhatExists) {
  // The first row is the sound triangle that the others vary. Three indices hold one list
  // triangle, so larger counts still cast its 3 edges, and 0x7FFFFFFF would overflow 32 bits if
  // multiplied by 3. A start of -3 drops the whole group, though its second triangle would begin
  // at index 0. A base of 1 turns index 2 into vertex 3, one past the last. A single fan triangle
  // casts only the edge opposite its centre, hence 1.
  struct Case {
    const char* name;
    ObjectGroupRecord group;
    DWORD thirdIndex;
    DWORD edges;
  } cases[] = {
      {"sound", Group(0, 0, 1, ePrimitiveTriangleList), 2, 3},
      {"primitive count past the indices", Group(0, 0, 1000, ePrimitiveTriangleList), 2, 3},
      {"huge primitive count", Group(0, 0, 0x7FFFFFFF, ePrimitiveTriangleList), 2, 3},
      {"negative primitive count", Group(0, 0, -4, ePrimitiveTriangleList), 2, 0},
      {"start past the indices", Group(0, 2, 1, ePrimitiveTriangleList), 2, 0},
      {"negative start", Group(0, -3, 2, ePrimitiveTriangleList), 2, 0},
      {"base vertex pushes past the vertices", Group(1, 0, 1, ePrimitiveTriangleList), 2, 0},
      {"negative base vertex", Group(-1, 0, 1, ePrimitiveTriangleList), 2, 0},
      {"index past the vertices", Group(0, 0, 1, ePrimitiveTriangleList), 9, 0},
      {"index 0xFFFF", Group(0, 0, 1, ePrimitiveTriangleList), 0xFFFF, 0},
      {"id past the groups", Group(0, 0, 1, ePrimitiveTriangleList, 7), 2, 0},
      {"negative id", Group(0, 0, 1, ePrimitiveTriangleList, -5), 2, 0},
      {"fan past the indices", Group(0, 0, 1000, ePrimitiveTriangleFan), 2, 1},
      {"strip", Group(0, 0, 1, ePrimitiveTriangleStrip), 2, 0},
      {"line list", Group(0, 0, 1, ePrimitiveLineList), 2, 0},
      {"unknown type", Group(0, 0, 1, 99), 2, 0},
  };
  SetLight(Vec3{0, 0, -5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingObject* mesh = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, c.thirdIndex}, {c.group});
    ASSERT_EQ(shadow->SetCaster(0, mesh, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(shadow->BuildVolume(0), 0);
    EXPECT_EQ(Edges(), c.edges);
    // The lock must be given back also when every group is skipped.
    EXPECT_EQ(mesh->locks, mesh->unlocks);
    EXPECT_EQ(renderer->ReleaseObject(mesh), 0);
    // Clears the caster's pointer to the mesh just released before the next round makes another.
    ASSERT_EQ(shadow->SetCaster(0, nullptr, nullptr, nullptr, nullptr), 0);
  }
}

TEST_F(StencilShadowTest, GroupCountsOfMeshAndIndexDisagree) {
  RecordingObject* mesh = Mesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, {Group(0, 0, 1, 1)});
  SetLight(Vec3{0, 0, -5});
  ASSERT_EQ(shadow->SetCaster(0, mesh, nullptr, nullptr, nullptr), 0);
  // Going by the mesh's count alone would read 49 records past the end of the index object.
  mesh->m_nGroupCount = 50;  // the index object holds one record
  EXPECT_EQ(shadow->BuildVolume(0), 0);
  EXPECT_EQ(Edges(), 3u);
  // The true count comes back so that nothing later walks groups that do not exist.
  mesh->m_nGroupCount = 1;
}

}  // namespace
