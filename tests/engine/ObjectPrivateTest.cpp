// The generic mesh through the recording back end: pending normals at Unlock, flat and smooth
// normals with welding, group textures and their references, merging and the normals mesh.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "World.h"
#include "math/3DMath.h"
#include "mesh/3DObjectIndex.h"
#include "mesh/3DObjectPrivate.h"
#include "render/3DTexture.h"

namespace {

// Answers -1 when no node carries value, which keeps an entry that is gone apart from one that
// still has references.
int RefCount(const CRefList& list, const void* value) {
  for (const ListNode* n = list.m_pFirst; n; n = n->pNext)
    if (n->pValue == value) return static_cast<const RefListNode*>(n)->nRefCount;
  return -1;
}

// Lets one exact EXPECT_EQ compare all three components.
std::vector<float> V(const Vec3& v) { return {v.x, v.y, v.z}; }

void ExpectNear(const Vec3& v, float x, float y, float z, const std::string& what) {
  EXPECT_NEAR(v.x, x, 1e-4f) << what;
  EXPECT_NEAR(v.y, y, 1e-4f) << what;
  EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

// Shape hands its mesh back still locked because pending normals are computed in Unlock: a test
// can change groups or normals first, and its own Unlock is then the step that computes.
class ObjectPrivateTest : public RendererFixture {
 protected:
  // One group of the given type over the positions, indices as given; left locked.
  RecordingObject* Shape(DWORD createFlags, int type, const std::vector<Vec3>& positions,
                         const std::vector<DWORD>& indices, int primitives) {
    RecordingObject* mesh = NewMesh(createFlags, 0);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
    // method has to return the mesh.
    EXPECT_EQ(mesh->Create(1, (DWORD)positions.size(), (DWORD)indices.size()), K_OK);
    mesh->Lock();
    // The normal starts as (9, 9, 9), which no normalised face can give, so a later zero or unit
    // vector shows that the computation wrote the vertex.
    for (size_t v = 0; v < positions.size(); ++v)
      mesh->SetVertex((int)v, positions[v].x, positions[v].y, positions[v].z, 0xFF00FF00, 0, 0, 9, 9, 9, 0);
    for (size_t k = 0; k < indices.size(); ++k) mesh->SetIndex((int)k, indices[k]);
    mesh->SetGroup(0, 0, (int)positions.size(), 0, (int)indices.size(), primitives, type, eCullNone, -1);
    return mesh;
  }
  Vec3 Normal(C3DObject* mesh, int v) {
    Vec3 n;
    mesh->GetVertexNormal(&n, v);
    return n;
  }

};

// --- Unlock and normals ---

TEST_F(ObjectPrivateTest, UnlockComputesPendingNormalsOnceAndOnlyForLitKinds) {
  // The lit rows must lose their pending bits and the other two must keep them. The third row asks
  // for both kinds of normals, and one Unlock has to clear both bits.
  struct Case {
    DWORD kind, pending;
    bool computed;
  } cases[] = {
      {OBJECT_VERTEX_LIT, OBJECT_FLAT_NORMALS, true},
      {OBJECT_VERTEX_LIT2, OBJECT_SMOOTH_NORMALS, true},
      {OBJECT_VERTEX_LIT, OBJECT_FLAT_NORMALS | OBJECT_SMOOTH_NORMALS, true},
      {OBJECT_VERTEX_SCREEN, OBJECT_FLAT_NORMALS, false},
      {OBJECT_VERTEX_POINT, OBJECT_SMOOTH_NORMALS, false},
  };
  for (const Case& c : cases) {
    RecordingObject* mesh =
        Shape(c.kind | c.pending, ePrimitiveTriangleList, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 1);
    // Taken before Unlock, so that for the screen and point kinds a single byte written by the
    // computation would show.
    std::vector<BYTE> before = mesh->vertices;
    EXPECT_EQ(mesh->Unlock(true), K_OK);
    EXPECT_EQ(mesh->m_dwCreateFlags & c.pending, c.computed ? 0u : c.pending) << c.kind;
    if (c.computed) {
      ExpectNear(Normal(mesh, 1), 0, 0, 1, "computed");
    } else {
      EXPECT_EQ(mesh->vertices, before) << c.kind;
    }
    EXPECT_EQ(mesh->calls.back(), "RecordRenderState");
  }
}

TEST_F(ObjectPrivateTest, FlatNormalsFollowTheWalkOfEachPrimitiveType) {
  // All three walks must cut this square into triangles that wind the same way. The list uses
  // 0-1-2 and 2-1-3, the fan 0-1-3 and 0-3-2, and both triangles face +z.
  const std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  struct Case {
    const char* what;
    int type;
    std::vector<DWORD> indices;
    int primitives;
  } cases[] = {
      {"list", ePrimitiveTriangleList, {0, 1, 2, 2, 1, 3}, 2},
      // The odd strip triangle swaps its first corners; without it vertices 1 and 2 cancel out.
      {"strip", ePrimitiveTriangleStrip, {0, 1, 2, 3}, 2},
      {"fan", ePrimitiveTriangleFan, {0, 1, 3, 2}, 2},
  };
  for (const Case& c : cases) {
    RecordingObject* mesh = Shape(OBJECT_VERTEX_LIT | OBJECT_FLAT_NORMALS, c.type, square, c.indices, c.primitives);
    mesh->Unlock(false);
    // A corner shared by both triangles adds +z twice and is scaled back to length 1.
    for (int v = 0; v < 4; ++v) ExpectNear(Normal(mesh, v), 0, 0, 1, std::string(c.what) + " " + std::to_string(v));
  }
}

TEST_F(ObjectPrivateTest, FlatNormalsRenormaliseAfterEveryFaceAndIgnoreDegenerateOnes) {
  // Vertex 0 is in a +z face, then a +x face, then a degenerate one.
  RecordingObject* mesh = Shape(OBJECT_VERTEX_LIT | OBJECT_FLAT_NORMALS, ePrimitiveTriangleList,
                                {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 2, 0}},
                                {0, 1, 2, 0, 3, 4, 0, 2, 5}, 3);
  // Lines and points are not walked.
  mesh->Unlock(false);
  // Vertex 0 starts from zero, is (0, 0, 1) after the first face and (1, 0, 1) after the second,
  // which scales to 0.7071 on both axes. The third face has its corners on the y axis, so its
  // cross product is zero and adds nothing.
  ExpectNear(Normal(mesh, 0), 0.70710677f, 0, 0.70710677f, "blend of +z and +x");
  ExpectNear(Normal(mesh, 1), 0, 0, 1, "one face");
  // Zero rather than (9, 9, 9) or NaN: the old normal is cleared first, and scaling a zero vector
  // has to leave it zero.
  ExpectNear(Normal(mesh, 5), 0, 0, 0, "only in the degenerate face");
}

TEST_F(ObjectPrivateTest, SmoothNormalsWeighEveryStepThenWeldEqualPositions) {
  // Triangle A faces +x, triangle B faces +y; vertex 0 and 3 share a position, as do 2 and 4.
  std::vector<Vec3> positions = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
  // The triangles share no index, so without welding vertex 0 would stay +x and vertex 3 would
  // stay +y.
  RecordingObject* mesh = Shape(OBJECT_VERTEX_LIT | OBJECT_SMOOTH_NORMALS, ePrimitiveTriangleList, positions,
                                {0, 1, 2, 3, 4, 5}, 2);
  mesh->Unlock(false);
  for (int v : {0, 3, 2, 4}) ExpectNear(Normal(mesh, v), 0.70710677f, 0.70710677f, 0, "welded " + std::to_string(v));
  ExpectNear(Normal(mesh, 1), 1, 0, 0, "alone");
  ExpectNear(Normal(mesh, 5), 0, 1, 0, "alone");

  // One unit in the last place apart is not the same position.
  positions[3].x = std::nextafter(0.0f, 1.0f);
  // The smallest positive float in x is enough to part vertex 3 from vertex 0, so positions are
  // matched exactly, without a tolerance.
  mesh = Shape(OBJECT_VERTEX_LIT | OBJECT_SMOOTH_NORMALS, ePrimitiveTriangleList, positions, {0, 1, 2, 3, 4, 5}, 2);
  mesh->Unlock(false);
  ExpectNear(Normal(mesh, 0), 1, 0, 0, "not welded");
  ExpectNear(Normal(mesh, 3), 0, 1, 0, "not welded");
  ExpectNear(Normal(mesh, 2), 0.70710677f, 0.70710677f, 0, "still welded");

  // A vertex of two faces gets ((0 + n1) / 2 + n2) / 2 before normalising, not the average.
  mesh = Shape(OBJECT_VERTEX_LIT | OBJECT_SMOOTH_NORMALS, ePrimitiveTriangleList,
               {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 0, 3, 4}, 2);
  mesh->Unlock(false);
  // The first face is +z and the second +x: halving gives (0, 0, 0.5), and adding (1, 0, 0) before
  // halving again gives (0.5, 0, 0.25). Scaled to length 1 that is (0.894, 0, 0.447), so later
  // faces weigh more and the order of triangles matters.
  ExpectNear(Normal(mesh, 0), 2.0f / std::sqrt(5.0f), 0, 1.0f / std::sqrt(5.0f), "weighted");
}

TEST_F(ObjectPrivateTest, SmoothNormalsOfSparseIndicesStayInsideTheirCounters) {
  // A hundred vertices but three indices, one of them naming the last vertex: whatever is kept per
  // vertex must be sized by the vertex count.
  std::vector<Vec3> positions(100);
  for (int v = 0; v < 100; ++v) positions[v] = {(float)v, (float)(v % 7), (float)(v % 3)};
  // From vertex 0 at the origin the edges are (0, 5, 0) and (0, 0, 5), with cross product (25, 0,
  // 0). No two positions coincide, so welding cannot alter the result.
  positions[50] = {0, 5, 0};
  positions[99] = {0, 0, 5};
  RecordingObject* mesh =
      Shape(OBJECT_VERTEX_LIT | OBJECT_SMOOTH_NORMALS, ePrimitiveTriangleList, positions, {0, 50, 99}, 1);
  mesh->Unlock(false);
  ExpectNear(Normal(mesh, 99), 1, 0, 0, "face normal");
  ExpectNear(Normal(mesh, 1), 0, 0, 0, "unused");
}

TEST_F(ObjectPrivateTest, NormalsSkipTrianglesWhoseIndicesLeaveTheMesh) {
  // Index 7 is past the three vertices, so the second triangle must add nothing, not even to its
  // valid corners 0 and 1.
  RecordingObject* mesh = Shape(OBJECT_VERTEX_LIT | OBJECT_FLAT_NORMALS, ePrimitiveTriangleList,
                                {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0, 1, 7}, 2);
  mesh->SetGroup(0, 0, 3, 0, 9, 3, ePrimitiveTriangleList, eCullNone, -1);  // a run past the indices
  mesh->Unlock(false);
  ExpectNear(Normal(mesh, 0), 0, 0, 1, "the sound triangle");
}

// --- group textures ---

TEST_F(ObjectPrivateTest, TextureLoadsPutOneReferencePerSlot) {
  RecordingObject* mesh = NewMesh();
  ASSERT_EQ(mesh->Create(3, 4, 6), K_OK);
  // Group -1 stands for all groups: one load fills stage 1 of three groups and takes three
  // references.
  ASSERT_EQ(mesh->LoadOneTextureFromFile(1, 0, u"a.png", -1, 1), K_OK);
  C3DTexture* t = mesh->GetTexture(0, 1);
  ASSERT_NE(t, nullptr);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(mesh->GetTexture(g, 1), t);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 3);
  // Replacing the texture in group 2 gives back the reference that slot held.
  ASSERT_EQ(mesh->LoadOneTextureFromFile(1, 0, u"b.png", 2, 1), K_OK);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 2);
  EXPECT_EQ(mesh->ReleaseTexture(0, 1), K_OK);
  EXPECT_EQ(mesh->GetTexture(0, 1), nullptr);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 1);
  // A load that fails leaves the slots as they were.
  renderer->fakeLoadResult = K_FAIL;
  // The new texture has to be in hand before the old one is let go, or a failed load would empty
  // group 1, the last slot holding t.
  EXPECT_EQ(mesh->LoadTextureFromFile(1, 0, u"c.png", 1), K_FAIL);
  EXPECT_EQ(mesh->GetTexture(1, 1), t);
  renderer->fakeLoadResult = K_OK;
  // Empty memory and an empty path clear the stage, and are no failure.
  EXPECT_EQ(mesh->MakeTextureFromAddress(1, 0, nullptr, 10, 1, u"x"), K_OK);
  EXPECT_EQ(renderer->liveTextures, 0);
  static const BYTE kData[2] = {1, 2};
  ASSERT_EQ(mesh->MakeOneTextureFromAddress(0, 0, kData, 2, 0, 0, u"mem"), K_OK);
  EXPECT_EQ(mesh->LoadOneTextureFromFile(0, 0, u"", 0, 0), K_OK);
  EXPECT_EQ(mesh->GetTexture(0, 0), nullptr);
  EXPECT_EQ(mesh->SetGroupTexture(nullptr, 3, 0), K_FAIL) << "past the groups";
  EXPECT_EQ(mesh->SetGroupTexture(nullptr, 0, 2), K_FAIL) << "past the stages";
  EXPECT_EQ(mesh->GetTexture(0, 2), nullptr);
  EXPECT_EQ(mesh->SaveTextureToFile(u"x.png"), K_FAIL);
}

TEST_F(ObjectPrivateTest, PackerLoadsAlwaysLoadAndSetTextureAnswersTheGroupCount) {
  RecordingObject* mesh = NewMesh();
  ASSERT_EQ(mesh->Create(2, 4, 6), K_OK);
  PackerRecord record = {};
  StrCopyW(record.szEntryName, MAX_PATH, u"leaf.png");
  ASSERT_EQ(mesh->LoadTextureFromPacker(0, 0, &record, 0), K_OK);
  EXPECT_EQ(renderer->textureLoads, std::vector<std::string>({"packer leaf.png"}));
  EXPECT_EQ(mesh->GetTexture(1, 0), mesh->GetTexture(0, 0));
  // The answer is the number of groups, not a result code, so it must not be compared with K_OK.
  EXPECT_EQ(mesh->SetTexture(nullptr, 0), 2);
  EXPECT_EQ(renderer->liveTextures, 0);
}

TEST_F(ObjectPrivateTest, ATextureSharedByTwoMeshesOutlivesTheFirstRelease) {
  RecordingObject* a = NewMesh();
  RecordingObject* b = NewMesh();
  // The two groups of a take two references and the one of b a third, so releasing a must leave
  // exactly one.
  ASSERT_EQ(a->Create(2, 4, 6), K_OK);
  ASSERT_EQ(b->Create(1, 4, 6), K_OK);
  ASSERT_EQ(a->LoadTextureFromFile(1, 0, u"shared.png", 0), K_OK);
  ASSERT_EQ(b->LoadTextureFromFile(1, 0, u"shared.png", 0), K_OK);
  EXPECT_EQ(renderer->textureLoads.size(), 1u) << "shareable: found the second time";
  C3DTexture* t = b->GetTexture(0, 0);
  EXPECT_EQ(a->GetTexture(1, 0), t);
  // Taken out of made before the release by hand, so that the list keeps no pointer to a released
  // mesh.
  made.erase(made.begin());
  EXPECT_EQ(renderer->ReleaseObject(a), K_OK);
  EXPECT_EQ(renderer->liveTextures, 1);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 1);
  EXPECT_EQ(b->GetTexture(0, 0)->m_szName != nullptr, true);
}

// --- merging and the normals mesh ---

TEST_F(ObjectPrivateTest, MergeConcatenatesSourcesThroughTheirMatrices) {
  RecordingObject* a =
      Shape(OBJECT_VERTEX_LIT, ePrimitiveTriangleList, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 1);
  a->Unlock(false);
  a->SetGroupCullMode(0, eCullCCW);
  RecordingObject* b = NewMesh(OBJECT_VERTEX_LIT, 0x80 | 0x100);
  ASSERT_EQ(b->Create(2, 5, 6), K_OK);
  b->Lock();
  // The vertices lie on one line, so recomputed normals would be zero; finding (0, 1, 0) after the
  // merge shows that the stored ones were copied.
  for (int v = 0; v < 5; ++v) b->SetVertex(v, (float)v, 0, 0, 0xFF0000FF, 0.5f, 0.25f, 0, 1, 0, 7);
  b->SetIndexRun(0, 3);
  b->SetIndexRun(3, 3);
  b->SetGroup(0, 0, 3, 0, 3, 1, ePrimitiveTriangleList, eCullNone, -1);
  // Base 2 and start 3 make the offsets visible: behind a's 3 vertices and 3 indices they become 5
  // and 6.
  b->SetGroup(1, 2, 3, 3, 3, 1, ePrimitiveTriangleFan, eCullNone, -1);
  b->Unlock(false);
  Vec3 move = {0, 0, 10};
  b->SetPosition(&move);
  // A turn about z leaves the move (0, 0, 10) where it is, so the expected point does not depend
  // on the order of the two.
  b->RotateZ(1.5707964f);
  ASSERT_EQ(b->LoadOneTextureFromFile(0, 0, u"b.png", 1, 1), K_OK);
  C3DTexture* t = b->GetTexture(1, 1);

  RecordingObject* merged = NewMesh(OBJECT_VERTEX_LIT | OBJECT_SMOOTH_NORMALS, 0);
  C3DObject* sources[2] = {a, b};
  ASSERT_EQ(merged->Merge(sources, 2, nullptr), K_OK);
  EXPECT_EQ(merged->m_nGroupCount, 3u);
  EXPECT_EQ(merged->m_nVertexCount, 8u);
  EXPECT_EQ(merged->m_pObjectIndex->m_nIndexCount, 9);
  // The sources bring finished normals, so the pending bit is dropped without being acted on.
  EXPECT_EQ(merged->m_dwCreateFlags & OBJECT_SMOOTH_NORMALS, 0u);
  ObjectGroupRecord r;
  merged->GetGroupRecord(0, &r);
  EXPECT_EQ(r.iCullMode, eCullCCW) << "a's own";
  // Loading from a model record tests these two flags the other way round.
  merged->GetGroupRecord(2, &r);
  EXPECT_EQ(std::vector<int>({r.iId, r.iBaseVertex, r.iVertexCount, r.iStartIndex, r.iIndexCount, r.iPrimitiveType,
                              r.iCullMode}),
            std::vector<int>({2, 5, 3, 6, 3, ePrimitiveTriangleFan, eCullCW}))
      << "0x100 is tested before 0x80";
  // Index 7 is the second index of b's fan. Values count from the group's base vertex, so moving
  // the base from 2 to 5 is enough.
  EXPECT_EQ(merged->GetIndex(7), 1u) << "index values kept";
  Vec3 p;
  merged->GetVertexPosition(&p, 4);  // b's vertex 1 at (1, 0, 0), turned a quarter and moved
  ExpectNear(p, 0, 1, 10, "through b's matrix");
  // Had the quarter turn been applied to the normal as well, it would read (-1, 0, 0).
  ExpectNear(Normal(merged, 4), 0, 1, 0, "normals copied as stored");
  EXPECT_EQ(merged->GetVertexDiffuse(4), 0xFF0000FFu);
  EXPECT_EQ(merged->GetTexture(2, 1), t);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 2);
  // The merge holds its own reference.
  made.erase(made.begin(), made.begin() + 2);
  renderer->ReleaseObject(a);
  renderer->ReleaseObject(b);
  EXPECT_EQ(renderer->liveTextures, 1);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 1);
}

TEST_F(ObjectPrivateTest, MergeWithAFolderLoadsTexturesAgainAndGoesOnAfterAFailure) {
  RecordingObject* a = NewMesh();
  ASSERT_EQ(a->Create(2, 3, 3), K_OK);
  a->SetGroup(0, 0, 3, 0, 3, 1, ePrimitiveTriangleList, eCullNone, -1);
  a->SetGroup(1, 0, 3, 0, 3, 1, ePrimitiveTriangleList, eCullNone, -1);
  ASSERT_EQ(a->LoadOneTextureFromFile(0, 0x52, u"x.png", 0, 0), K_OK);
  ASSERT_EQ(a->LoadOneTextureFromFile(0, 0x52, u"y.png", 1, 0), K_OK);
  renderer->textureLoads.clear();
  renderer->fakeLoadResult = K_OK;
  RecordingObject* merged = NewMesh(OBJECT_VERTEX_LIT, 0);
  C3DObject* sources[1] = {a};
  ASSERT_EQ(merged->Merge(sources, 1, u"hd/"), K_OK);
  // The folder is put in front of the name that the source's texture keeps.
  EXPECT_EQ(renderer->textureLoads, std::vector<std::string>({"file hd/x.png", "file hd/y.png"}));
  EXPECT_NE(merged->GetTexture(0, 0), a->GetTexture(0, 0));
  renderer->fakeLoadResult = K_FAIL;
  // The failure shows in the answer, yet both groups are built, and the texture of the earlier
  // merge does not linger in its slot.
  EXPECT_EQ(merged->Merge(sources, 1, u"sd/"), K_FAIL);
  EXPECT_EQ(merged->m_nGroupCount, 2u);
  EXPECT_EQ(merged->GetTexture(1, 0), nullptr);
}

TEST_F(ObjectPrivateTest, NormalsObjectDrawsOneLinePerSourceVertex) {
  RecordingObject* a =
      Shape(OBJECT_VERTEX_LIT, ePrimitiveTriangleList, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, 1);
  Vec3 up = {0, 0, 1};
  for (int v = 0; v < 3; ++v) a->SetVertexNormal(v, &up);
  a->Unlock(false);
  Vec3 move = {5, 0, 0};
  a->SetPosition(&move);
  RecordingObject* lines = NewMesh(OBJECT_VERTEX_LIT, 0);
  C3DObject* sources[1] = {a};
  ASSERT_EQ(lines->MakeNormalsObject(sources, 1, 2.0f, 0xFFFF0000), K_OK);
  EXPECT_EQ(lines->m_nVertexCount, 6u);
  ObjectGroupRecord r;
  lines->GetGroupRecord(0, &r);
  EXPECT_EQ(std::vector<int>({r.iVertexCount, r.iIndexCount, r.iPrimitiveCount, r.iPrimitiveType}),
            std::vector<int>({6, 6, 3, ePrimitiveLineList}));
  Vec3 p;
  // Source vertex v becomes line ends 2v and 2v + 1. Vertex 1 at (1, 0, 0) is moved by 5 to (6, 0,
  // 0), and its other end adds the normal times the length of 2.
  EXPECT_EQ(V(*lines->GetVertexPosition(&p, 2)), std::vector<float>({6, 0, 0}));
  EXPECT_EQ(V(*lines->GetVertexPosition(&p, 3)), std::vector<float>({6, 0, 2}));
  EXPECT_EQ(lines->GetVertexDiffuse(3), 0xFFFF0000u);
  EXPECT_EQ(V(Normal(lines, 3)), std::vector<float>({0, 0, 0}));
  EXPECT_EQ(lines->GetIndex(5), 5u);
}

}  // namespace
