// The model record: creation, the building operations, the version-16 writer checked against
// hand-made bytes, round trips through a file and the choice of reader by path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "ModelWriters.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "model/3DObjectRaw.h"

namespace {

// These tests build a model record in memory, either group by group or by filling the arrays that
// Create makes, then inspect the arrays or send the record through a file. When building,
// AddGroups must come before AddVertex, and UpdateGroups comes last because it derives start
// indices, base vertices, primitive counts and the index array from the groups' counts. Saved
// files are checked in two ways: ReadFile compares raw bytes with those of the test's own writer,
// and LoadFromFile brings back a second record for a field-by-field comparison.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ModelRecord : public testing::Test {
 protected:
  // Records take this pointer when they are made. The fixture owns the object, so it outlives the
  // records, which are locals of the test bodies.
  std::unique_ptr<SharedInfos> si{new SharedInfos()};
  TempDir dir;

  // A strip group of 4 vertices and a list group of 3, built as the terrain code builds them.
  void Build(C3DObjectRaw* raw) {
    // A failed ASSERT in here leaves just this helper; the calling test carries on with a
    // half-built record.
    ASSERT_EQ(raw->AddGroups(1, ePrimitiveTriangleStrip, eCullCCW, "strip"), K_OK);
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(raw->AddVertex(0, (float)i, 2.0f * i, -1.0f, 0xFF000000u + i, 0.25f * i, 1.0f - 0.25f * i, 0, 1, 0,
                               0xFF808080u),
                K_OK);
    ASSERT_EQ(raw->AddGroups(1, ePrimitiveTriangleList, eCullCW, nullptr), K_OK);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(raw->AddVertex(1, 10.0f + i, 0, 0, 0x80FFFFFFu, 0, 0, 1, 0, 0, 0), K_OK);
    // The group must exist before its texture can be set; an index past the last group is refused.
    ASSERT_EQ(raw->SetGroupTexture(1, "grass.png", 3, 4), K_OK);
    ASSERT_EQ(raw->UpdateGroups(), K_OK);
  }
};

TEST_F(ModelRecord, CreateMakesZeroedArraysAndDefaultMaterials) {
  C3DObjectRaw raw(si.get());
  EXPECT_EQ(raw.m_pData, nullptr);
  ASSERT_EQ(raw.Create(2, 3, 4), K_OK);
  const C3DObjectRawData* d = raw.m_pData;
  EXPECT_EQ(d->m_nGroupCount, 2u);
  EXPECT_EQ(d->m_nVertexCount, 3u);
  EXPECT_EQ(d->m_nIndexCount, 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(d->m_pIndices[i], 0u);
  for (int i = 0; i < 3; ++i) {
    // One component of each array stands for the rest: the sum and the OR are zero when the
    // sampled fields are.
    EXPECT_EQ(d->m_pPositions[i].x + d->m_pNormals[i].y + d->m_pUVs[i].x, 0.0f);
    EXPECT_EQ(d->m_pDiffuse[i] | d->m_pSpecular[i], 0u);
  }
  for (int g = 0; g < 2; ++g) {
    EXPECT_TRUE(SameMaterial(d->m_pMaterials[g], MeshDefaultMaterial()));
    EXPECT_EQ(RecordText(d->m_pGroups[g]), "0 0 0 0 0 0 0 0");
    // A missing name is an empty string, not a null pointer.
    EXPECT_STREQ(d->m_pTextureNames[g], "");
    EXPECT_STREQ(d->m_pGroupNames[g], "");
  }
  // A second Create replaces the first record. A count of zero leaves its arrays null, while the 5
  // indices still get theirs.
  ASSERT_EQ(raw.Create(0, 0, 5), K_OK);
  EXPECT_EQ(raw.m_pData->m_pPositions, nullptr);
  EXPECT_EQ(raw.m_pData->m_pGroups, nullptr);
  EXPECT_NE(raw.m_pData->m_pIndices, nullptr);
  EXPECT_EQ(raw.Release(), K_OK);
  EXPECT_EQ(raw.m_pData, nullptr);
  // Releasing an empty record succeeds, so callers need not check first.
  EXPECT_EQ(raw.Release(), K_OK);
}

TEST_F(ModelRecord, BuildingGroupByGroup) {
  C3DObjectRaw raw(si.get());
  EXPECT_EQ(raw.AddGroups(0, ePrimitiveTriangleList, 0, "none"), K_OK);
  EXPECT_EQ(raw.m_pData, nullptr) << "count 0 does nothing";
  EXPECT_EQ(raw.AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), K_FAIL) << "no group yet";
  Build(&raw);
  const C3DObjectRawData* d = raw.m_pData;
  ASSERT_EQ(d->m_nGroupCount, 2u);
  EXPECT_EQ(d->m_nVertexCount, 7u);
  EXPECT_EQ(d->m_nIndexCount, 7u);
  EXPECT_STREQ(d->m_pGroupNames[0], "strip");
  EXPECT_STREQ(d->m_pGroupNames[1], "");
  // The fields are id, base vertex, vertex count, start index, index count, primitive count, type
  // and cull mode. Four strip corners give 4 - 2 = 2 triangles; the list group after it starts at
  // vertex 4 and index 4, and its 3 corners give 3 / 3 = 1.
  EXPECT_EQ(RecordText(d->m_pGroups[0]), "0 0 4 0 4 2 0 1");
  EXPECT_EQ(RecordText(d->m_pGroups[1]), "1 4 3 4 3 1 1 2");
  // The numbering restarts at 0 for the second group, since the base vertex supplies the offset.
  const DWORD indices[] = {0, 1, 2, 3, 0, 1, 2};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(d->m_pIndices[i], indices[i]);
  // Vertex 5 is the second one of group 1: 10 + 1 = 11.
  EXPECT_EQ(d->m_pPositions[5].x, 11.0f);
  EXPECT_EQ(d->m_pDiffuse[2], 0xFF000002u);
  EXPECT_EQ(d->m_pUVs[1].y, 0.75f);
  EXPECT_EQ(d->m_pNormals[6].x, 1.0f);
  EXPECT_EQ(d->m_pSpecular[0], 0xFF808080u);
  EXPECT_STREQ(d->m_pTextureNames[1], "grass.png");
  EXPECT_EQ(d->m_pTextureFlags[1], 3u);
  EXPECT_EQ(d->m_pTextureFlags2[1], 4u);
  EXPECT_TRUE(SameMaterial(d->m_pMaterials[1], MeshDefaultMaterial()));

  // Only the last group grows: a vertex for an earlier one would land in the next group's run.
  EXPECT_EQ(raw.AddVertex(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), K_FAIL);
  EXPECT_EQ(raw.AddVertex(2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), K_FAIL);
  EXPECT_EQ(raw.AddVertex(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), K_FAIL);
  EXPECT_EQ(raw.SetGroupTexture(2, "x.png", 1, 1), K_FAIL);
  // The refused calls above must leave the record as it was.
  EXPECT_EQ(raw.m_pData->m_nVertexCount, 7u);

  // A long name is cut to the field.
  ASSERT_EQ(raw.SetGroupTexture(0, std::string(400, 'n').c_str(), 0, 0), K_OK);
  // The field holds 260 characters, of which the last is the terminator.
  EXPECT_EQ(strlen(d->m_pTextureNames[0]), 259u);
}

TEST_F(ModelRecord, ManyVerticesGrowTheArrays) {
  C3DObjectRaw raw(si.get());
  ASSERT_EQ(raw.AddGroups(3, ePrimitiveTriangleList, 0, "x"), K_OK);
  // The three groups come from one call, and vertices go to the last of them; groups 0 and 1 stay
  // empty. A float holds whole numbers of this size exactly, so the positions can be compared for
  // equality.
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(raw.AddVertex(2, (float)i, 0, 0, (DWORD)i, 0, 0, 0, 0, 0, 0), K_OK);
  ASSERT_EQ(raw.UpdateGroups(), K_OK);
  // The record is fetched after the last AddVertex, so the test does not depend on it staying in
  // place while the arrays grow.
  const C3DObjectRawData* d = raw.m_pData;
  EXPECT_EQ(d->m_nVertexCount, 100000u);
  EXPECT_EQ(d->m_pPositions[99999].x, 99999.0f);
  EXPECT_EQ(d->m_pDiffuse[12345], 12345u);
  // 100000 / 3 gives 33333 triangles, and the one corner left over is not counted.
  EXPECT_EQ(RecordText(d->m_pGroups[2]), "2 0 100000 0 100000 33333 1 0");
  EXPECT_EQ(d->m_pIndices[99999], 99999u);
}

TEST_F(ModelRecord, UpdateGroupsCountsPrimitivesByType) {
  // Lists divide and drop the remainder: 7 indices make 2 triangles, 5 make 2 lines. Strips and
  // fans subtract, so a line strip of 5 gives 4 and a triangle strip of 6 gives 4, and too few
  // indices give 0 rather than a negative count. Type 9 is none of the known ones.
  const struct {
    int type;
    int indices;
    int primitives;
  } cases[] = {
      {ePrimitiveTriangleList, 0, 0}, {ePrimitiveTriangleList, 2, 0},  {ePrimitiveTriangleList, 7, 2},
      {ePrimitiveLineList, 5, 2},     {ePrimitiveLineStrip, 1, 0},     {ePrimitiveLineStrip, 5, 4},
      {ePrimitivePointList, 5, 5},    {ePrimitiveTriangleStrip, 2, 0}, {ePrimitiveTriangleStrip, 6, 4},
      {ePrimitiveTriangleFan, 2, 0},  {ePrimitiveTriangleFan, 5, 3},   {9, 5, 77},
  };
  for (const auto& c : cases) {
    C3DObjectRaw raw(si.get());
    // A group in front makes the start index and base vertex of the tested group something other
    // than zero.
    ASSERT_EQ(raw.AddGroups(1, ePrimitiveTriangleList, 0, nullptr), K_OK);
    ASSERT_EQ(raw.AddGroups(1, c.type, 0, nullptr), K_OK);
    raw.m_pData->m_pGroups[1].iPrimitiveCount = 77;  // kept for an unknown type
    for (int i = 0; i < 3; ++i) ASSERT_EQ(raw.AddVertex(1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), K_OK);
    // Counts set by hand, as code that sizes its groups first does.
    raw.m_pData->m_pGroups[0].iIndexCount = 2;
    raw.m_pData->m_pGroups[0].iVertexCount = 5;
    raw.m_pData->m_pGroups[1].iIndexCount = c.indices;
    ASSERT_EQ(raw.UpdateGroups(), K_OK);
    const C3DObjectRawData* d = raw.m_pData;
    EXPECT_EQ(d->m_pGroups[1].iPrimitiveCount, c.primitives) << c.type << " with " << c.indices;
    // Both offsets are running sums of the counts in the groups before: 2 indices and 5 vertices
    // from group 0. The vertices really added are not consulted, as there are just 3 of them.
    EXPECT_EQ(d->m_pGroups[1].iStartIndex, 2);
    EXPECT_EQ(d->m_pGroups[1].iBaseVertex, 5);
    // The index array is sized from the groups' counts, so 7 indices in group 1 make 9 in total.
    ASSERT_EQ(d->m_nIndexCount, (DWORD)(2 + c.indices));
    for (int k = 0; k < c.indices; ++k) EXPECT_EQ(d->m_pIndices[2 + k], (DWORD)k);
    EXPECT_EQ(d->m_pIndices[1], 1u);
  }
}

TEST_F(ModelRecord, AppendGroupCopiesCornersThroughTheIndices) {
  // A .3dx group whose 6 indices share 4 vertices: each corner is fetched by its index.
  ModelFile m;
  m.flags = MODEL_ALL_PARTS;
  ModelGroup g;
  // The group's base vertex is 2, so vertices 0 and 1 lie outside it and must not turn up in the
  // copy.
  const int32_t record[8] = {0, 2, 4, 0, 6, 2, ePrimitiveTriangleList, eCullCW};
  memcpy(g.record, record, sizeof record);
  g.textureName = "rock.png";
  g.flags1 = 9;
  // Makes the source material differ from the default, without which the material check below
  // would prove nothing.
  g.material[0] = 0.25f;
  m.groups = {g};
  for (int i = 0; i < 6; ++i) {
    ModelVertex v;
    v.x = (float)i;
    v.u = 0.5f * i;
    v.nz = -1.0f * i;
    v.diffuse = 0x11111111u * i;
    v.specular = 0xFF000000u + i;
    m.vertices.push_back(v);
  }
  m.indices = {0, 1, 2, 0, 2, 3};
  C3DObjectRaw source(si.get());
  ASSERT_EQ(LoadModelBytes(&source, Write3dxBytes(m)), K_OK);

  C3DObjectRaw raw(si.get());
  ASSERT_EQ(raw.AddGroups(1, ePrimitiveTriangleList, 0, "first"), K_OK);
  // One vertex in front moves the appended group to base vertex 1 and start index 1.
  ASSERT_EQ(raw.AddVertex(0, 99, 99, 99, 0, 0, 0, 0, 0, 0, 0), K_OK);
  ASSERT_EQ(raw.AppendGroup(0, &source), K_OK);
  ASSERT_EQ(raw.UpdateGroups(), K_OK);
  const C3DObjectRawData* d = raw.m_pData;
  ASSERT_EQ(d->m_nGroupCount, 2u);
  // The 4 shared vertices have become 6 separate ones, one for each index. Type and cull mode come
  // from the source group.
  EXPECT_EQ(RecordText(d->m_pGroups[1]), "1 1 6 1 6 2 1 2");
  // Base 2 plus the indices 0, 1, 2, 0, 2, 3 selects the source vertices 2, 3, 4, 2, 4, 5, whose x
  // equals their number.
  const float xs[] = {2, 3, 4, 2, 4, 5};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(d->m_pPositions[1 + k].x, xs[k]) << k;
    EXPECT_EQ(d->m_pUVs[1 + k].x, 0.5f * xs[k]) << k;
    EXPECT_EQ(d->m_pNormals[1 + k].z, -xs[k]) << k;
    EXPECT_EQ(d->m_pDiffuse[1 + k], 0x11111111u * (DWORD)xs[k]) << k;
    EXPECT_EQ(d->m_pSpecular[1 + k], 0xFF000000u + (DWORD)xs[k]) << k;
  }
  EXPECT_STREQ(d->m_pTextureNames[1], "rock.png");
  // The appended group has flags 1 and 0x52, although the source file gives 9 as its first flag
  // word.
  EXPECT_EQ(d->m_pTextureFlags[1], 1u);
  EXPECT_EQ(d->m_pTextureFlags2[1], 0x52u);
  EXPECT_TRUE(SameMaterial(d->m_pMaterials[1], MeshDefaultMaterial())) << "the material is not copied";

  EXPECT_EQ(raw.AppendGroup(1, &source), K_FAIL);
  EXPECT_EQ(raw.AppendGroup(-1, &source), K_FAIL);
  EXPECT_EQ(raw.AppendGroup(0, nullptr), K_FAIL);
  // A corner pointing past the other record's vertices is refused before anything is added.
  source.m_pData->m_pIndices[3] = 4;
  EXPECT_EQ(raw.AppendGroup(0, &source), K_FAIL);
  EXPECT_EQ(raw.m_pData->m_nGroupCount, 2u);
}

TEST_F(ModelRecord, WriterMatchesHandMadeBytes) {
  ModelFile m;
  m.flags = MODEL_ALL_PARTS | 0x8u;  // the caller's word is written as given
  // Size 1 stores indices in 16 bits, size 2 in 32.
  m.indexSize = 1;
  ModelGroup a;
  const int32_t record[8] = {0, 0, 3, 0, 3, 1, ePrimitiveTriangleList, eCullCCW};
  memcpy(a.record, record, sizeof record);
  a.textureName = "tex/a.png";
  a.flags1 = 0x51;
  a.flags2 = 0x52;
  for (int k = 0; k < 17; ++k) a.material[k] = 0.125f * k;
  m.groups = {a};
  for (int i = 0; i < 3; ++i) {
    ModelVertex v;
    v.x = 1.5f * i;
    v.y = -2.0f;
    v.z = 3.0f + i;
    v.nx = 0.5f;
    v.ny = 0.25f * i;
    v.nz = -1;
    v.diffuse = 0xAABBCC00u + i;
    v.specular = 0x01020300u + i;
    v.u = 0.5f;
    v.v = 0.75f * i;
    m.vertices.push_back(v);
  }
  m.indices = {2, 1, 0};
  // These bytes come from the test's own writer, not from SaveToFile, so an error in the engine's
  // writer cannot hide in both sides.
  const std::string expected = Write3dxBytes(m);

  C3DObjectRaw raw(si.get());
  ASSERT_EQ(raw.Create(1, 3, 3), K_OK);
  C3DObjectRawData* d = raw.m_pData;
  d->m_nIndexSize = 1;
  // The record is filled in by hand, so UpdateGroups is not called and the written numbers are
  // exactly these.
  d->m_pGroups[0] = ObjectGroupRecord{0, 0, 3, 0, 3, 1, ePrimitiveTriangleList, eCullCCW};
  // The 17 floats lie in the order of the material's fields, so one copy fills the colours and the
  // power.
  memcpy(&d->m_pMaterials[0], a.material, sizeof a.material);
  ASSERT_EQ(raw.SetGroupTexture(0, "tex/a.png", 0x51, 0x52), K_OK);
  for (int i = 0; i < 3; ++i) {
    const ModelVertex& v = m.vertices[i];
    d->m_pPositions[i] = Vec3{v.x, v.y, v.z};
    d->m_pNormals[i] = Vec3{v.nx, v.ny, v.nz};
    d->m_pDiffuse[i] = v.diffuse;
    d->m_pSpecular[i] = v.specular;
    d->m_pUVs[i] = Vec2{v.u, v.v};
    d->m_pIndices[i] = m.indices[i];
  }
  const std::string path = dir.File("out.3dx");
  ASSERT_EQ(raw.SaveToFile(WideFromBytes(path).c_str(), m.flags), K_OK);
  EXPECT_EQ(ReadFile(path), expected);

  // The flags choose the parts: positions only.
  m.flags = MODEL_POSITIONS;
  // This save goes over the longer file of the first one; bytes left behind from it would break
  // the comparison.
  ASSERT_EQ(raw.SaveToFile(WideFromBytes(path).c_str(), m.flags), K_OK);
  EXPECT_EQ(ReadFile(path), Write3dxBytes(m));
}

TEST_F(ModelRecord, SavedModelLoadsBackEqual) {
  for (DWORD indexSize : {1u, 2u}) {
    C3DObjectRaw raw(si.get());
    Build(&raw);
    raw.m_pData->m_nIndexSize = indexSize;
    // A power other than the default of 20 shows that the material was read from the file and not
    // just initialised.
    raw.m_pData->m_pMaterials[0].fPower = 3.5f;
    const std::string path = dir.File("round.3DX");
    ASSERT_EQ(raw.SaveToFile(WideFromBytes(path).c_str(), MODEL_ALL_PARTS), K_OK);
    C3DObjectRaw back(si.get());
    ASSERT_EQ(back.LoadFromFile(WideFromBytes(path).c_str()), K_OK);
    ExpectSameRecord(raw.m_pData, back.m_pData);
  }
}

TEST_F(ModelRecord, SixteenBitSaveNeverCutsAnIndex) {
  C3DObjectRaw raw(si.get());
  ASSERT_EQ(raw.AddGroups(1, ePrimitivePointList, 0, nullptr), K_OK);
  // 70000 vertices in one group give indices up to 69999, above the 16-bit limit of 65535. Cut to
  // 16 bits, the last would come back as 69999 - 65536 = 4463.
  for (int i = 0; i < 70000; ++i) ASSERT_EQ(raw.AddVertex(0, (float)i, 0, 0, 0, 0, 0, 0, 0, 0, 0), K_OK);
  ASSERT_EQ(raw.UpdateGroups(), K_OK);
  raw.m_pData->m_nIndexSize = 1;
  const std::string path = dir.File("big.3dx");
  ASSERT_EQ(raw.SaveToFile(WideFromBytes(path).c_str(), MODEL_POSITIONS), K_OK);
  C3DObjectRaw back(si.get());
  ASSERT_EQ(back.LoadFromFile(WideFromBytes(path).c_str()), K_OK);
  EXPECT_EQ(back.m_pData->m_nIndexSize, 2u) << "written in 32 bits instead";
  EXPECT_EQ(back.m_pData->m_pIndices[69999], 69999u);
  EXPECT_EQ(back.m_pData->m_pPositions[69999].x, 69999.0f);
}

TEST_F(ModelRecord, SaveRefusesOtherKinds) {
  C3DObjectRaw raw(si.get());
  EXPECT_EQ(raw.SaveToFile(WideFromBytes(dir.File("none.3dx")).c_str(), MODEL_ALL_PARTS), K_FAIL) << "no record";
  Build(&raw);
  // Existing content shows that a refused save leaves the file alone instead of emptying it first.
  dir.Write("keep.3ds", "original");
  EXPECT_EQ(raw.SaveToFile(WideFromBytes(dir.File("keep.3ds")).c_str(), MODEL_ALL_PARTS), K_FAIL);
  EXPECT_EQ(ReadFile(dir.File("keep.3ds")), "original");
  EXPECT_EQ(raw.SaveToFile(WideFromBytes(dir.File("m.obj")).c_str(), MODEL_ALL_PARTS), K_FAIL);
  // The upper-case .3DX is accepted elsewhere in these tests, but mixed case is not.
  EXPECT_EQ(raw.SaveToFile(WideFromBytes(dir.File("m.3Dx")).c_str(), MODEL_ALL_PARTS), K_FAIL);
  // The open must fail, because a refused save may not leave a new file behind.
  FILE* f = fopen(dir.File("m.obj").c_str(), "rb");
  EXPECT_EQ(f, nullptr);
  if (f) fclose(f);
  // Missing folders are not created on the way.
  EXPECT_EQ(raw.SaveToFile(WideFromBytes(dir.File("no/such/folder/m.3dx")).c_str(), MODEL_ALL_PARTS), K_FAIL);
}

TEST_F(ModelRecord, ThePathChoosesTheReader) {
  ModelFile m;
  // The smallest useful model: one vertex, positions only and no groups.
  m.flags = MODEL_POSITIONS;
  m.vertices.resize(1);
  const std::string model = Write3dxBytes(m);
  const std::string obj =
      ObjBytes(std::string(kObjCinema4dHeader) + "\ng a\nv 0 0 0\nvt 0 0 0\nf 1/1 1/1 1/1\n", OBJ_8BIT);
  const struct {
    const char* file;
    const std::string* bytes;
    HRESULT hr;
  } cases[] = {
      {"scene_level_1.obj.3dx", &model, K_OK},  // ".3dx" is tested first
      {"model.3DX", &model, K_OK},
      {"model.OBJ", &obj, K_OK},
      {"model.obj", &obj, K_OK},
      {"model.Obj", &obj, K_FAIL},
      {"model.3dX", &model, K_FAIL},
      {"model.txt", &model, K_FAIL},
      {"model.3ds.obj", &obj, K_FAIL},  // read as 3DS, which it is not
  };
  for (const auto& c : cases) {
    dir.Write(c.file, *c.bytes);
    // A fresh record for each case, so that nothing loaded earlier can affect the result.
    C3DObjectRaw raw(si.get());
    EXPECT_EQ(raw.LoadFromFile(WideFromBytes(dir.File(c.file)).c_str()), c.hr) << c.file;
  }
  C3DObjectRaw raw(si.get());
  EXPECT_EQ(raw.LoadFromFile(nullptr), K_FAIL);
}

}  // namespace
