// Model files of every kind into meshes of the recording back end: counts, group ranges,
// materials and the group textures the files name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "ModelWriters.h"
#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "World.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "model/3DObjectRaw.h"
#include "render/3DTexture.h"

namespace {

// The tests write model bytes into a temporary folder, load them with LoadFromFile into a mesh
// from the fixture, and read the result back through the mesh's getters or its recorded draws.
// TwoQuads supplies both the .3dx bytes, by way of Write3dxBytes, and the expected numbers, so the
// two cannot drift apart. The renderer's list of texture loads is cleared before a load whose
// textures are counted, because several meshes share that renderer.
class ModelMesh : public RendererFixture {
 protected:

  TempDir dir;
};

// Two quads of 4 vertices, 6 indices each; group 1 is textured.
ModelFile TwoQuads(uint32_t version) {
  ModelFile m;
  m.version = version;
  m.flags = MODEL_ALL_PARTS;
  for (int g = 0; g < 2; ++g) {
    ModelGroup group;
    // The order is id, base vertex, vertex count, start index, index count, primitive count, type
    // and cull mode. Group 1 starts with 1, 4, 4, 6, 6, 2.
    const int32_t record[8] = {g, 4 * g, 4, 6 * g, 6, 2, ePrimitiveTriangleList, eCullCCW};
    memcpy(group.record, record, sizeof record);
    // Sixteen colour values, then the power. The values differ between slots and between groups,
    // so a mix-up shows: the power is 16.25 in group 0 and 16.5 in group 1.
    for (int k = 0; k < 17; ++k) group.material[k] = 0.25f * (g + 1) + k;
    if (g == 1) {
      group.textureName = "walls/brick.png";
      group.flags1 = 1;
      group.flags2 = 0x52;
    }
    m.groups.push_back(group);
    for (int i = 0; i < 4; ++i) {
      ModelVertex v;
      // Group 1 stands 2 to the right, so vertex 5, its second, has x = 1 + 2 = 3.
      v.x = (float)(i & 1) + 2.0f * g;
      v.y = (float)(i >> 1);
      v.u = (float)(i & 1);
      v.v = (float)(i >> 1);
      v.diffuse = 0xFFFFFFFF;
      m.vertices.push_back(v);
    }
    // Both groups count from 0, because an index is relative to its group's base vertex.
    for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u}) m.indices.push_back(i);
  }
  return m;
}

TEST_F(ModelMesh, EveryVersionBuildsTheSameMesh) {
  for (uint32_t version : {16u, 8u, 4u, 2u}) {
    SCOPED_TRACE(version);
    const ModelFile m = TwoQuads(version);
    const std::string name = "level_" + std::to_string(version) + ".obj.3dx";
    dir.Write(name, Write3dxBytes(m));
    C3DObject* mesh = NewMesh(OBJECT_VERTEX_LIT, OBJECT_RENDER_TEXTURE0);
    // Forgets earlier loads, so that the limit of one below counts this mesh alone.
    renderer->textureLoads.clear();
    ASSERT_EQ(mesh->LoadFromFile(WideFromBytes(dir.File(name)).c_str(), WideFromBytes(dir.Path() + "/").c_str()), K_OK);
    EXPECT_EQ(mesh->m_nGroupCount, 2u);
    EXPECT_EQ(mesh->m_nVertexCount, 8u);
    for (int g = 0; g < 2; ++g) {
      int base, vertices, start, indices, primitives, type, cull, id;
      mesh->GetGroup(g, &base, &vertices, &start, &indices, &primitives, &type, &cull, &id);
      EXPECT_EQ(base, 4 * g);
      EXPECT_EQ(vertices, 4);
      EXPECT_EQ(start, 6 * g);
      EXPECT_EQ(indices, 6);
      EXPECT_EQ(primitives, 2);
      EXPECT_EQ(id, g);
      // Version 2 keeps only the colours' red, green and blue.
      EXPECT_EQ(mesh->m_pMaterials[g].fDiffuse[1], m.groups[g].material[1]);
      // Without a stored power the material falls back to the default of 20.
      EXPECT_EQ(mesh->m_pMaterials[g].fPower, version == 2 ? 20.0f : m.groups[g].material[16]);
      // The last corner reads 3 in group 1 too, not 7: the base vertex is not added in.
      EXPECT_EQ(mesh->GetIndex(6 * g + 5), 3u);
    }
    Vec3 p;
    mesh->GetVertexPosition(&p, 5);
    EXPECT_EQ(p.x, 3.0f);
    EXPECT_EQ(mesh->GetTexture(0, 0), nullptr);
    C3DTexture* texture = mesh->GetTexture(1, 0);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->m_szName, nullptr);
    // The first mesh loads it; the others share the loaded texture.
    const std::u16string textureName(texture->m_szName);
    // Without this check a shorter name would wrap the unsigned subtraction below and make substr
    // throw.
    ASSERT_GE(textureName.size(), 9u);
    EXPECT_EQ(textureName.substr(textureName.size() - 9), u"brick.png");
    EXPECT_LE(renderer->textureLoads.size(), 1u);
  }
}

// A loaded model draws each group with its own texture and material.
TEST_F(ModelMesh, ALoadedModelDrawsItsGroupsWithTheirTexturesAndMaterials) {
  // Version 16 keeps the whole material, so the power is compared without an exception for version
  // 2.
  const ModelFile m = TwoQuads(16);
  dir.Write("draw.obj.3dx", Write3dxBytes(m));
  C3DObject* mesh = NewMesh(OBJECT_VERTEX_LIT, OBJECT_RENDER_TEXTURE0);
  ASSERT_EQ(mesh->LoadFromFile(WideFromBytes(dir.File("draw.obj.3dx")).c_str(), WideFromBytes(dir.Path() + "/").c_str()), K_OK);
  ASSERT_EQ(mesh->Render(), K_OK);
  // The cast relies on NewMesh handing out RecordingObject meshes, which keep the texture and
  // material of a group draw.
  const auto& draws = static_cast<RecordingObject*>(mesh)->groupDraws;
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].texture, "");
  ASSERT_GE(draws[1].texture.size(), 9u);
  EXPECT_EQ(draws[1].texture.substr(draws[1].texture.size() - 9), "brick.png");
  for (int g = 0; g < 2; ++g) {
    EXPECT_EQ(draws[g].material.fDiffuse[0], m.groups[g].material[0]);
    EXPECT_EQ(draws[g].material.fPower, m.groups[g].material[16]);
  }
}

TEST_F(ModelMesh, ImportedModelsBuildMeshes) {
  // The quad of group a becomes two triangles with 4 vertices and 6 indices. Group b names three
  // of the same corners but gets its own copies, hence 7 vertices in total and a second group at
  // base 4, start 6.
  const std::string obj = std::string(kObjCinema4dHeader) +
                          "\ng a\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\n"
                          "usemtl grass.png\nf 1/1 2/1 3/2 4/2\ng b\nf 3/2 4/2 1/1\n";
  dir.Write("field.obj", ObjBytes(obj, OBJ_8BIT));
  C3DObject* mesh = NewMesh(OBJECT_VERTEX_LIT, 0);
  ASSERT_EQ(mesh->LoadFromFile(WideFromBytes(dir.File("field.obj")).c_str(), nullptr), K_OK);
  EXPECT_EQ(mesh->m_nGroupCount, 2u);
  EXPECT_EQ(mesh->m_nVertexCount, 7u);
  int base, vertices, start, indices;
  mesh->GetGroup(1, &base, &vertices, &start, &indices, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(base, 4);
  EXPECT_EQ(vertices, 3);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(indices, 3);

  Model3dsFile f;
  Model3dsMaterial m;
  m.name = "stone";
  m.textureName = "stone.png";
  f.materials = {m};
  Model3dsMesh tri;
  tri.name = "Tri";
  tri.points = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  tri.texels = {0, 0, 1, 0, 0, 1};
  // The face names a material and the material names the texture, so a load of stone.png shows
  // that both links were followed.
  tri.faces = {{0, 1, 2, "stone"}};
  f.meshes = {tri};
  f.nodes = {{"Tri", "", -1, true}};
  ASSERT_TRUE(Write3dsFile(dir.File("tri.3ds"), f));
  C3DObject* imported = NewMesh(OBJECT_VERTEX_LIT, OBJECT_RENDER_TEXTURE0);
  renderer->textureLoads.clear();
  ASSERT_EQ(imported->LoadFromFile(WideFromBytes(dir.File("tri.3ds")).c_str(), WideFromBytes(dir.Path() + "/").c_str()), K_OK);
  EXPECT_EQ(imported->m_nVertexCount, 3u);
  Vec3 p;
  imported->GetVertexPosition(&p, 0);
  // The import negates x, which takes point 0 from 1 to -1. Such a mirror reverses the winding,
  // and index 1 is accordingly 2 where the face lists 1.
  EXPECT_EQ(p.x, -1.0f);
  EXPECT_EQ(imported->GetIndex(1), 2u);
  EXPECT_NE(imported->GetTexture(0, 0), nullptr);
  ASSERT_EQ(renderer->textureLoads.size(), 1u);
  EXPECT_NE(renderer->textureLoads[0].find("stone.png"), std::string::npos);
}

}  // namespace
