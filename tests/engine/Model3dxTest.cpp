// The .3dx readers of every version against files written field by field, and what they do
// with truncated, lying and hostile files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "ModelWriters.h"
#include "Packer.h"
#include "PackerWriter.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "model/3DObjectRaw.h"

namespace {

// Describes a model as a ModelFile, turns it into bytes in the layout of a chosen version, loads
// those through C3DObjectRaw and compares the resulting record with the description. Accepted
// files go through ExpectReadAs, which works out what a version keeps and what it replaces by
// defaults. Refusal tests start from a valid model and spoil a count, a record field, a name or
// the length, then expect K_FAIL. The same bytes are also read from memory, from a file and from a
// packer entry. The readers borrow the fixture's SharedInfos, which must outlive them.
const uint32_t kAllParts = MODEL_ALL_PARTS;

// Two groups: a quad of 4 vertices drawn by 6 indices, and a triangle. Every value differs,
// so a field read from the wrong place shows.
ModelFile SampleModel(uint32_t version, uint32_t flags) {
  ModelFile m;
  m.version = version;
  m.flags = flags;
  ModelGroup a, b;
  // The fields are id, base vertex, vertex count, start index, index count, primitive count,
  // primitive type and cull mode.
  const int32_t ra[8] = {0, 0, 4, 0, 6, 2, ePrimitiveTriangleList, eCullCCW};
  // Continues where the first group stops, at vertex 4 and index 6. The groups add up to 7
  // vertices and 9 indices, which must match the loop and the index list below.
  const int32_t rb[8] = {1, 4, 3, 6, 3, 1, ePrimitiveTriangleList, eCullCW};
  memcpy(a.record, ra, sizeof ra);
  memcpy(b.record, rb, sizeof rb);
  a.textureName = "wall.png";
  b.textureName = "floor/stone.tga";
  a.flags1 = 0x11;
  a.flags2 = 0x12;
  b.flags1 = 0x21;
  b.flags2 = 0x22;
  for (int k = 0; k < 17; ++k) {
    // Positive for one group and negative for the other, so materials read in the wrong order
    // show. The steps are exact in float and allow exact comparison.
    a.material[k] = 0.5f + (float)k;
    b.material[k] = -1.25f - (float)k;
  }
  m.groups = {a, b};
  for (int i = 0; i < 7; ++i) {
    ModelVertex v;
    v.x = 1.0f + (float)i;
    v.y = 10.0f + (float)i;
    v.z = -100.0f - (float)i;
    v.nx = 0.125f * (float)i;
    v.ny = -0.25f;
    v.nz = 0.5f + (float)i;
    v.diffuse = 0xFF102030u + (uint32_t)i;
    v.specular = 0x80405060u + (uint32_t)i;
    v.u = 0.1f * (float)i;
    v.v = 1.0f - 0.1f * (float)i;
    m.vertices.push_back(v);
  }
  // Indices count from their group's base vertex: the last three, 0, 1, 2, mean vertices 4, 5 and
  // 6.
  m.indices = {0, 1, 2, 0, 2, 3, 0, 1, 2};
  return m;
}

class Model3dx : public testing::Test {
 protected:
  // Readers get a plain pointer to this. They are locals of the test bodies, so they are gone
  // before the fixture releases it.
  std::unique_ptr<SharedInfos> si{new SharedInfos()};
  TempDir dir;
};

// What the record must hold after reading the fixture, given what the version keeps.
void ExpectReadAs(const C3DObjectRawData* d, const ModelFile& m) {
  const bool v2 = m.version == 2;
  // Version 2 stores the vertex parts and names whatever its flags say, so they are expected here
  // even when the flags omit them.
  const uint32_t flags = v2 ? (m.flags | MODEL_VERTEX_PARTS | MODEL_TEXTURE_NAMES) : m.flags;
  // These three stop the helper on a mismatch, since the loops below index the record's arrays by
  // the model's sizes. They end only this function, not the calling test.
  ASSERT_EQ(d->m_nGroupCount, m.groups.size());
  ASSERT_EQ(d->m_nVertexCount, m.vertices.size());
  ASSERT_EQ(d->m_nIndexCount, m.indices.size());
  // The size word counts only in version 16, where 1 means 16 bits; another value, such as 7, is
  // reported as 2.
  EXPECT_EQ(d->m_nIndexSize, m.version == 16 && m.indexSize == 1 ? 1u : 2u);
  // The record's elements have one type for both index sizes, so 16-bit indices come out widened.
  for (size_t i = 0; i < m.indices.size(); ++i) EXPECT_EQ(d->m_pIndices[i], m.indices[i]) << "index " << i;
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    const ModelVertex& v = m.vertices[i];
    const bool p = flags & MODEL_POSITIONS, n = flags & MODEL_NORMALS, uv = flags & MODEL_UV;
    // A part missing from the file must read as zero, not as leftover memory.
    EXPECT_EQ(d->m_pPositions[i].x, p ? v.x : 0) << i;
    EXPECT_EQ(d->m_pPositions[i].z, p ? v.z : 0) << i;
    EXPECT_EQ(d->m_pNormals[i].x, n ? v.nx : 0) << i;
    EXPECT_EQ(d->m_pNormals[i].z, n ? v.nz : 0) << i;
    EXPECT_EQ(d->m_pDiffuse[i], (flags & MODEL_DIFFUSE) ? v.diffuse : 0) << i;
    EXPECT_EQ(d->m_pSpecular[i], (flags & MODEL_SPECULAR) ? v.specular : 0) << i;
    EXPECT_EQ(d->m_pUVs[i].x, uv ? v.u : 0) << i;
    EXPECT_EQ(d->m_pUVs[i].y, uv ? v.v : 0) << i;
  }
  const C3DObjectMaterial defaults = MeshDefaultMaterial();
  for (size_t g = 0; g < m.groups.size(); ++g) {
    const ModelGroup& mg = m.groups[g];
    EXPECT_EQ(RecordText(d->m_pGroups[g]), RecordText(mg.record)) << "group " << g;
    EXPECT_STREQ(d->m_pTextureNames[g], (flags & MODEL_TEXTURE_NAMES) ? mg.textureName.c_str() : "");
    // Version 2 gets fixed values for both flag words, whatever the model holds; other versions
    // give 0 when the part is absent.
    EXPECT_EQ(d->m_pTextureFlags[g], v2 ? 1u : (flags & MODEL_TEXTURE_FLAGS) ? mg.flags1 : 0u);
    EXPECT_EQ(d->m_pTextureFlags2[g], v2 ? 0x52u : (flags & MODEL_TEXTURE_FLAGS2) ? mg.flags2 : 0u);
    C3DObjectMaterial expected = defaults;
    if (v2) {
      // Version 2 takes three components of each of these colours, four floats apart. For group 0
      // the first ambient value is material[4], or 4.5. The fourth components and the remaining
      // fields keep their defaults.
      for (int k = 0; k < 3; ++k) {
        expected.fDiffuse[k] = mg.material[k];
        expected.fAmbient[k] = mg.material[4 + k];
        expected.fSpecular[k] = mg.material[8 + k];
      }
    } else if (flags & MODEL_MATERIALS) {
      // The 17 floats are copied in the structure's own order, so a change to C3DObjectMaterial
      // must be matched in ModelGroup's array.
      memcpy(&expected, mg.material, sizeof expected);
    }
    EXPECT_TRUE(SameMaterial(d->m_pMaterials[g], expected)) << "material " << g;
  }
}

TEST_F(Model3dx, EveryVersionReadsItsLayout) {
  const struct {
    const char* name;
    uint32_t version, flags, indexSize;
  } cases[] = {
      {"16, every part, 16-bit indices", 16, kAllParts, 1},
      {"16, every part, 32-bit indices", 16, kAllParts, 2},
      {"16, any index-size word but 1 is 32-bit", 16, kAllParts, 7},
      {"16, positions and uv", 16, MODEL_POSITIONS | MODEL_UV, 2},
      {"16, names and materials only", 16, MODEL_TEXTURE_NAMES | MODEL_MATERIALS, 1},
      {"16, no parts, unknown bits ignored", 16, 0x4000000u | 0x1u, 2},
      {"8, every part", 8, kAllParts, 2},
      {"8, positions, diffuse and names", 8, MODEL_POSITIONS | MODEL_DIFFUSE | MODEL_TEXTURE_NAMES, 2},
      {"4, every part", 4, kAllParts, 2},
      {"4, normals, specular and second flags", 4, MODEL_NORMALS | MODEL_SPECULAR | MODEL_TEXTURE_FLAGS2, 2},
      {"2, the vertex parts", 2, MODEL_VERTEX_PARTS, 2},
      {"2, material flags do not change the layout", 2, kAllParts, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelFile m = SampleModel(c.version, c.flags);
    // Set for all versions, but ExpectReadAs takes it into account for version 16 alone.
    m.indexSize = c.indexSize;
    // A new reader per case, so an array left by an earlier load can't hide a missing part.
    C3DObjectRaw raw(si.get());
    ASSERT_EQ(LoadModelBytes(&raw, Write3dxBytes(m)), K_OK);
    ExpectReadAs(raw.m_pData, m);
  }
}

TEST_F(Model3dx, Version16SizesFollowTheFlags) {
  // Positions and uv only: 20 bytes a vertex, colours left 0.
  ModelFile m = SampleModel(16, MODEL_POSITIONS | MODEL_UV);
  m.indexSize = 1;
  const std::string bytes = Write3dxBytes(m);
  const Model16Layout l = Layout3dx16(m);
  // Three position floats and two uv floats make 20 bytes; the seven vertices end where the size
  // word starts.
  EXPECT_EQ(l.indexSizeStart - l.verticesStart, 7u * 20);
  // Index size 1: 9 indices in 18 bytes after the size word.
  EXPECT_EQ(bytes.size(), l.indicesStart + 18);
  C3DObjectRaw raw(si.get());
  ASSERT_EQ(LoadModelBytes(&raw, bytes), K_OK);
  EXPECT_EQ(raw.m_pData->m_pDiffuse[3], 0u);
  EXPECT_EQ(raw.m_pData->m_pPositions[3].y, 13.0f);
  EXPECT_EQ(raw.m_pData->m_pUVs[3].x, m.vertices[3].u);

  // No indices: nothing after the vertices, not even the size word.
  ModelFile empty = SampleModel(16, MODEL_POSITIONS);
  empty.indices.clear();
  // The records must give up their indices too: group 1 would otherwise claim 6 + 3 indices out of
  // 0 and be refused.
  for (ModelGroup& g : empty.groups) g.record[3] = g.record[4] = g.record[5] = 0;
  const std::string noIndices = Write3dxBytes(empty);
  // Position alone takes 12 bytes a vertex, so the file ends 84 bytes after the vertices start.
  EXPECT_EQ(noIndices.size(), Layout3dx16(empty).verticesStart + 7 * 12);
  ASSERT_EQ(LoadModelBytes(&raw, noIndices), K_OK);
  EXPECT_EQ(raw.m_pData->m_nIndexCount, 0u);
}

TEST_F(Model3dx, NameFieldsAtTheirLimits) {
  const std::string n128(128, 'a'), n259(259, 'b'), n260(260, 'c');
  // Versions 4 and 8 have a fixed field of 128 bytes that a name may fill without a terminator.
  // Versions 16 and 2 accept names up to 259 bytes and refuse 260.
  const struct {
    const char* name;
    uint32_t version;
    std::string texture;
    HRESULT hr;
    std::string kept;
  } cases[] = {
      {"8: 128 bytes without a zero are kept whole", 8, n128, K_OK, n128},
      {"4: 128 bytes without a zero are kept whole", 4, n128, K_OK, n128},
      {"16: 259 bytes fit", 16, n259, K_OK, n259},
      {"16: 260 bytes are refused", 16, n260, K_FAIL, ""},
      {"2: 259 bytes and a zero fit", 2, n259, K_OK, n259},
      {"2: 260 bytes are refused", 2, n260, K_FAIL, ""},
      {"2: 512 bytes without a zero are refused", 2, std::string(512, 'd'), K_FAIL, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ModelFile m = SampleModel(c.version, kAllParts);
    m.groups[1].textureName = c.texture;
    C3DObjectRaw raw(si.get());
    ASSERT_EQ(LoadModelBytes(&raw, Write3dxBytes(m)), c.hr);
    if (c.hr == K_OK) {
      // Building the string reads up to the first zero, so this also needs the reader to terminate
      // a name that filled its field.
      EXPECT_EQ(std::string(raw.m_pData->m_pTextureNames[1]), c.kept);
    }
  }
}

TEST_F(Model3dx, HeaderRefusals) {
  // Neighbours of the accepted versions 2, 4, 8 and 16, and the two extremes.
  const uint32_t versions[] = {0, 1, 3, 5, 15, 17, 32, 0xFFFFFFFF};
  for (uint32_t version : versions) {
    ModelFile m = SampleModel(16, kAllParts);
    m.version = version;
    C3DObjectRaw raw(si.get());
    EXPECT_EQ(LoadModelBytes(&raw, Write3dxBytes(m)), K_FAIL) << version;
  }
  // Version 2 needs every vertex part, though its layout does not depend on them.
  const uint32_t missing[] = {MODEL_POSITIONS, MODEL_NORMALS, MODEL_DIFFUSE, MODEL_SPECULAR, MODEL_UV};
  for (uint32_t part : missing) {
    // Clears one vertex part at a time, so each refusal can be traced to that part.
    ModelFile m = SampleModel(2, MODEL_VERTEX_PARTS & ~part);
    C3DObjectRaw raw(si.get());
    EXPECT_EQ(LoadModelBytes(&raw, Write3dxBytes(m)), K_FAIL) << std::hex << part;
  }
}

TEST_F(Model3dx, EveryCutIsAShortRead) {
  ModelFile m = SampleModel(16, kAllParts);
  m.indexSize = 1;
  const std::string bytes = Write3dxBytes(m);
  const Model16Layout l = Layout3dx16(m);
  // Offsets come from the computed layout. In the first group 32 bytes of record and 4 more
  // precede the name, so 3 further bytes end inside "wall.png". The cut before the size word
  // leaves complete vertices but none of the promised indices.
  const struct {
    const char* name;
    size_t length;
  } cuts[] = {
      {"empty", 0},
      {"inside the header", 10},
      {"after the header", 20},
      {"inside the first group record", l.groupsStart + 17},
      {"inside the first name", l.groupsStart + 32 + 4 + 3},
      {"inside the second material", l.verticesStart - 1},
      {"inside the vertices", l.verticesStart + 100},
      {"before the index-size word", l.indexSizeStart},
      {"inside the index-size word", l.indexSizeStart + 2},
      {"inside the indices", l.indicesStart + 5},
      {"one byte short", l.end - 1},
  };
  // Checks that the layout agrees with the writer; otherwise the cuts would fall somewhere other
  // than their labels say.
  ASSERT_EQ(bytes.size(), l.end);
  for (const auto& cut : cuts) {
    C3DObjectRaw raw(si.get());
    EXPECT_EQ(LoadModelBytes(&raw, bytes.substr(0, cut.length)), K_FAIL) << cut.name;
  }
  for (uint32_t version : {8u, 4u, 2u}) {
    const std::string other = Write3dxBytes(SampleModel(version, kAllParts));
    // The cast gives the list a single element type, without which the loop would not compile.
    for (size_t length : {other.size() - 1, other.size() / 2, (size_t)24}) {
      C3DObjectRaw raw(si.get());
      EXPECT_EQ(LoadModelBytes(&raw, other.substr(0, length)), K_FAIL) << version << " cut at " << length;
    }
  }
}

TEST_F(Model3dx, LyingCountsAreRefusedBeforeAllocating) {
  // Here -1 keeps the true count. The fields are 64 bits wide so that 0xFFFFFFFF stays distinct
  // from it. In version 16, 50 full vertices of 40 bytes need 2,000 bytes where 280 are stored.
  const struct {
    const char* name;
    int64_t groups, vertices, indices;
  } cases[] = {
      {"4 billion vertices", -1, 0xFFFFFFFF, -1},
      {"4 billion indices", -1, -1, 0xFFFFFFFF},
      {"4 billion groups", 0xFFFFFFFF, -1, -1},
      {"a few more vertices than stored", -1, 50, -1},
  };
  for (uint32_t version : {16u, 8u, 4u, 2u}) {
    for (const auto& c : cases) {
      ModelFile m = SampleModel(version, kAllParts);
      m.groupCount = c.groups;
      m.vertexCount = c.vertices;
      m.indexCount = c.indices;
      C3DObjectRaw raw(si.get());
      EXPECT_EQ(LoadModelBytes(&raw, Write3dxBytes(m)), K_FAIL) << version << ": " << c.name;
    }
  }
  // With no vertex parts a vertex takes no bytes, yet its arrays would: still bounded.
  ModelFile bare = SampleModel(16, 0);
  bare.vertexCount = 0xFFFFFFFF;
  C3DObjectRaw raw(si.get());
  EXPECT_EQ(LoadModelBytes(&raw, Write3dxBytes(bare)), K_FAIL);
}

TEST_F(Model3dx, RangesAndIndicesAreChecked) {
  // Slots of a group record, in the order SampleModel fills them.
  enum { BASE = 1, VCOUNT = 2, START = 3, ICOUNT = 4, PRIMS = 5, TYPE = 6, CULL = 7, ID = 0 };
  // Applied to group 1, which has base 4, 3 vertices, start 6 and 3 indices, out of 7 and 9. Four
  // vertices would end at 8 and four indices at 10. A base of -1 read as unsigned, plus 3, wraps
  // to 2 in 32 bits and would pass a plain sum check. Two triangles need 6 indices where the group
  // has 3.
  const struct {
    const char* name;
    int field;
    int32_t value;
  } cases[] = {
      {"vertices past the total", VCOUNT, 4},
      {"base past the total", BASE, 8},
      {"base that wraps the sum", BASE, -1},
      {"negative vertex count", VCOUNT, -2},
      {"indices past the total", ICOUNT, 4},
      {"start that wraps the sum", START, -1},
      {"more primitives than indices draw", PRIMS, 2},
      {"unknown primitive type", TYPE, 6},
      {"unknown cull mode", CULL, 3},
      {"id past the groups", ID, 2},
      {"negative id", ID, -1},
  };
  // Version 2 is left out because its group records are rebuilt on reading, not taken from the
  // file.
  for (uint32_t version : {16u, 8u, 4u}) {
    for (const auto& c : cases) {
      ModelFile m = SampleModel(version, kAllParts);
      m.groups[1].record[c.field] = c.value;
      C3DObjectRaw raw(si.get());
      EXPECT_EQ(LoadModelBytes(&raw, Write3dxBytes(m)), K_FAIL) << version << ": " << c.name;
    }
  }
  // An index whose vertex (base + index) is past the total; version 2 rebuilds its records,
  // so only its indices can lie.
  for (uint32_t version : {16u, 8u, 4u, 2u}) {
    ModelFile m = SampleModel(version, kAllParts);
    m.indices[8] = 3;  // group 1 starts at vertex 4: vertex 7 of 7
    C3DObjectRaw raw(si.get());
    EXPECT_EQ(LoadModelBytes(&raw, Write3dxBytes(m)), K_FAIL) << version;
  }
  // Version 2 groups whose running counts pass the totals.
  ModelFile v2 = SampleModel(2, kAllParts);
  // The groups hold 4 and 3 vertices, so the running count reaches 7 against a total of 6.
  v2.vertexCount = 6;
  C3DObjectRaw raw(si.get());
  EXPECT_EQ(LoadModelBytes(&raw, Write3dxBytes(v2)), K_FAIL);
  // Old files hold negative group-relative indices: the wrapped sum is what counts.
  ModelFile wrapped = SampleModel(16, kAllParts);
  wrapped.indices[8] = 0xFFFFFFFF;  // vertex 4 - 1 = 3
  ASSERT_EQ(LoadModelBytes(&raw, Write3dxBytes(wrapped)), K_OK);
  // The stored index is kept as it was; a user of the record must add the base with the same
  // wrap-around.
  EXPECT_EQ(raw.m_pData->m_pIndices[8], 0xFFFFFFFFu);
}

// The index check runs four lanes at a time with a tail: an index past the total is found in
// any position of a group of any length.
TEST_F(Model3dx, AnIndexPastTheTotalIsFoundAnywhere) {
  // Lengths 1 to 3 are tail only, 4 and 8 are whole blocks, and the others mix blocks with a tail.
  for (uint32_t n = 1; n <= 9; ++n) {
    ModelFile m;
    m.flags = MODEL_POSITIONS;
    ModelGroup group;
    // A point list draws one primitive per index, so any length from 1 upwards makes a valid
    // record.
    const int32_t record[8] = {0, 0, (int32_t)n, 0, (int32_t)n, (int32_t)n, ePrimitivePointList, eCullNone};
    memcpy(group.record, record, sizeof record);
    m.groups = {group};
    m.vertices.resize(n);
    // The other indices stay at the highest valid vertex, so a check that is off by one would
    // refuse the good file.
    m.indices.assign(n, n - 1);
    C3DObjectRaw raw(si.get());
    ASSERT_EQ(LoadModelBytes(&raw, Write3dxBytes(m)), K_OK) << n;
    for (uint32_t at = 0; at < n; ++at) {
      ModelFile bad = m;
      // n is the first vertex that doesn't exist, the smallest possible overrun.
      bad.indices[at] = n;
      EXPECT_EQ(LoadModelBytes(&raw, Write3dxBytes(bad)), K_FAIL) << n << " indices, the bad one at " << at;
    }
  }
}

TEST_F(Model3dx, TextureNamesStayInsideTheFolder) {
  // The rule works on path components: ".." is refused as a whole component after either kind of
  // slash, even in "sub/..", which would not leave the folder. Inside a longer name, as in
  // "a..b.png", two dots are ordinary. A leading slash or a drive letter is refused as well, with
  // or without a slash after the colon.
  const struct {
    const char* texture;
    HRESULT hr;
  } cases[] = {
      {"wall.png", K_OK},
      {"sub/dir/wall.png", K_OK},
      {"a..b.png", K_OK},
      {"..", K_FAIL},
      {"../wall.png", K_FAIL},
      {"sub/../../wall.png", K_FAIL},
      {"sub\\..\\wall.png", K_FAIL},
      {"sub/..", K_FAIL},
      {"/etc/passwd", K_FAIL},
      {"\\share\\x.png", K_FAIL},
      {"C:\\x.png", K_FAIL},
      {"c:x.png", K_FAIL},
  };
  for (uint32_t version : {16u, 8u, 4u, 2u}) {
    for (const auto& c : cases) {
      ModelFile m = SampleModel(version, kAllParts);
      m.groups[0].textureName = c.texture;
      C3DObjectRaw raw(si.get());
      EXPECT_EQ(LoadModelBytes(&raw, Write3dxBytes(m)), c.hr) << version << ": " << c.texture;
    }
  }
}

TEST_F(Model3dx, SourcesAndNames) {
  const std::string bytes = Write3dxBytes(SampleModel(16, kAllParts));
  const ModelFile expected = SampleModel(16, kAllParts);
  C3DObjectRaw raw(si.get());
  // Memory: the name decides, by case-sensitive substring.
  EXPECT_EQ(LoadModelBytes(&raw, bytes, "level_1.obj.3dx"), K_OK);
  // Accepted spellings are wholly lower or wholly upper case; the mixed one below is refused.
  EXPECT_EQ(LoadModelBytes(&raw, bytes, "MODEL.3DX"), K_OK);
  EXPECT_EQ(LoadModelBytes(&raw, bytes, "model.3Dx"), K_FAIL);
  // The loads before it succeeded, so this shows that a failed load also drops the earlier record.
  EXPECT_EQ(raw.m_pData, nullptr) << "a refused load leaves no record";
  EXPECT_EQ(LoadModelBytes(&raw, bytes, "model.obj"), K_FAIL);
  EXPECT_EQ(raw.MakeFromAddress(nullptr, 0, u"model.3dx"), K_FAIL);
  // Good bytes don't help without a name, because the name selects the reader.
  EXPECT_EQ(raw.MakeFromAddress(reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size(), nullptr), K_FAIL);

  // File.
  dir.Write("scene_level_2.obj.3dx", bytes);
  ASSERT_EQ(raw.LoadFromFile(WideFromBytes(dir.File("scene_level_2.obj.3dx")).c_str()), K_OK);
  ExpectReadAs(raw.m_pData, expected);
  EXPECT_EQ(raw.LoadFromFile(WideFromBytes(dir.File("missing.3dx")).c_str()), K_FAIL);
  dir.Write("empty.3dx", "");
  EXPECT_EQ(raw.LoadFromFile(WideFromBytes(dir.File("empty.3dx")).c_str()), K_FAIL);

  // Packer: the entry's size bounds the reader, whatever follows it in the file.
  PackerWriter packer;
  // The good entry sits between others, so the reader must start at the entry's offset. The cut
  // entry is followed by more data, which would complete its missing 4 bytes if the reader ran
  // past the end. The .png entry holds valid model bytes, so its refusal comes from the name.
  packer.Add("first.bin", "xx")
      .Add("scene_level_1.obj.3dx", bytes)
      .Add("cut.3dx", bytes.substr(0, bytes.size() - 4))
      .Add("model.png", bytes)
      .Add("tail.bin", std::string(64, 'z'));
  const std::string path = dir.File("data.pak");
  ASSERT_TRUE(packer.WriteTo(path));
  PackerRecord* record = new PackerRecord();
  ASSERT_TRUE(OpenPackerRecord(path, record));
  // The lookup leaves the found entry in the record and the load reads from there, so a lookup
  // must come before each load.
  ASSERT_EQ(PackerLookup(u"scene_level_1.obj.3dx", record), K_OK);
  ASSERT_EQ(raw.LoadFromPacker(record), K_OK);
  ExpectReadAs(raw.m_pData, expected);
  ASSERT_EQ(PackerLookup(u"cut.3dx", record), K_OK);
  EXPECT_EQ(raw.LoadFromPacker(record), K_FAIL);
  ASSERT_EQ(PackerLookup(u"model.png", record), K_OK);
  EXPECT_EQ(raw.LoadFromPacker(record), K_FAIL);
  EXPECT_EQ(raw.LoadFromPacker(nullptr), K_FAIL);
  // Closing comes before the delete, since it needs the record.
  ClosePackerRecord(record);
  delete record;
}

// Two groups over 30,000 vertices, one index per vertex: the parts pass the file stream's
// read-ahead and go through it in chunks and straight through.
ModelFile LargeModel(uint32_t version, uint32_t indexSize) {
  ModelFile m;
  m.version = version;
  m.flags = kAllParts;
  m.indexSize = indexSize;
  // Both counts stay under 65,536, so group-relative indices fit in 16 bits, and both divide by 3
  // for whole triangles.
  const int32_t counts[2] = {18000, 12000};
  int32_t first = 0;
  for (int g = 0; g < 2; ++g) {
    ModelGroup group;
    // With one index per vertex the same running start serves as base vertex and start index:
    // group 1 begins at 18,000 in both arrays and draws 4,000 triangles.
    const int32_t record[8] = {g, first, counts[g], first, counts[g], counts[g] / 3, ePrimitiveTriangleList, eCullCCW};
    memcpy(group.record, record, sizeof record);
    group.textureName = g ? "b.png" : "a.png";
    m.groups.push_back(group);
    for (int32_t k = 0; k < counts[g]; ++k) m.indices.push_back((uint32_t)k);
    first += counts[g];
  }
  for (int i = 0; i < first; ++i) {
    ModelVertex v;
    v.x = (float)i;
    v.y = 0.5f * (float)i;
    v.z = -(float)i;
    // Adding 1 keeps the first vertex from dividing by zero.
    v.nx = 1.0f / (float)(i + 1);
    v.diffuse = 0xFF000000u | (uint32_t)i;
    v.specular = 0x80000000u | (uint32_t)(i * 3);
    v.u = 0.001f * (float)i;
    v.v = 1.0f - 0.001f * (float)i;
    m.vertices.push_back(v);
  }
  return m;
}

TEST_F(Model3dx, LargeModelsReadTheSameFromEverySource) {
  const struct {
    uint32_t version, indexSize;
  } cases[] = {{16, 2}, {16, 1}, {8, 2}, {4, 2}, {2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE("version " + std::to_string(c.version) + ", index size " + std::to_string(c.indexSize));
    const std::string bytes = Write3dxBytes(LargeModel(c.version, c.indexSize));
    C3DObjectRaw fromMemory(si.get()), fromFile(si.get()), fromPacker(si.get());
    // The record read from memory is the reference that the file and packer loads are compared
    // with.
    ASSERT_EQ(LoadModelBytes(&fromMemory, bytes), K_OK);

    dir.Write("large.3dx", bytes);
    ASSERT_EQ(fromFile.LoadFromFile(WideFromBytes(dir.File("large.3dx")).c_str()), K_OK);
    ExpectSameRecord(fromFile.m_pData, fromMemory.m_pData);

    ASSERT_TRUE(PackerWriter().Add("small.bin", "xyz").Add("large.3dx", bytes).WriteTo(dir.File("large.pak")));
    PackerRecord record{};
    ASSERT_TRUE(OpenPackerRecord(dir.File("large.pak"), &record));
    ASSERT_EQ(PackerLookup(u"large.3dx", &record), K_OK);
    // Only an expectation, so that the packer is still closed when the load fails.
    EXPECT_EQ(fromPacker.LoadFromPacker(&record), K_OK);
    ClosePackerRecord(&record);
    // Compared after closing, so the loaded record must own its data and not depend on the open
    // packer.
    ExpectSameRecord(fromPacker.m_pData, fromMemory.m_pData);

    // Cut inside the vertices, inside the indices and by one byte: short reads from the file.
    for (size_t length : {bytes.size() / 2, bytes.size() - 30000, bytes.size() - 1}) {
      // In version 16 the 30,000 indices end the file and take 60,000 or 120,000 bytes, so
      // removing 30,000 bytes cuts into them at either size. The vertices take 1,200,000 bytes, so
      // half the file ends among them.
      dir.Write("cut.3dx", bytes.substr(0, length));
      C3DObjectRaw cut(si.get());
      EXPECT_EQ(cut.LoadFromFile(WideFromBytes(dir.File("cut.3dx")).c_str()), K_FAIL) << "cut at " << length;
    }
  }
}

TEST_F(Model3dx, ReadingAgainReplacesTheRecord) {
  C3DObjectRaw raw(si.get());
  ASSERT_EQ(LoadModelBytes(&raw, Write3dxBytes(SampleModel(16, kAllParts))), K_OK);
  ModelFile one = SampleModel(8, MODEL_POSITIONS);
  // The first group alone is still consistent: 4 vertices, 6 indices and a base and start of 0.
  one.groups.resize(1);
  one.vertices.resize(4);
  one.indices.resize(6);
  ASSERT_EQ(LoadModelBytes(&raw, Write3dxBytes(one)), K_OK);
  EXPECT_EQ(raw.m_pData->m_nGroupCount, 1u);
  EXPECT_EQ(raw.m_pData->m_nVertexCount, 4u);
  EXPECT_STREQ(raw.m_pData->m_pTextureNames[0], "");
  // The first load put 0.5 here, so a zero proves that the old normals were not carried over.
  EXPECT_EQ(raw.m_pData->m_pNormals[0].z, 0.0f);
}

TEST_F(Model3dx, DamagedFilesFailCleanly) {
  // Random bytes changed in valid files of every version: each load either fails or gives a
  // record whose every group and index is inside the totals (the sanitizer build watches the
  // reads).
  uint32_t seed = 12345;
  // A generator with a fixed start repeats the same damage on each run. The low 8 bits are dropped
  // because in a generator that wraps at a power of two they repeat after short periods.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (uint32_t version : {16u, 8u, 4u, 2u}) {
    ModelFile m = SampleModel(version, kAllParts);
    m.indexSize = 1;
    const std::string good = Write3dxBytes(m);
    int loaded = 0;
    for (int round = 0; round < 1500; ++round) {
      std::string bytes = good;
      const int changes = 1 + (int)(next() % 3);
      for (int c = 0; c < changes; ++c) {
        // Mostly the header and group records, where the counts live.
        const size_t at = (next() % 2) ? next() % 140 : next() % bytes.size();
        // About a third of the changes write 0xFF, which tends to make counts huge or negative.
        // The remainder keeps the position inside files shorter than 140 bytes.
        bytes[at % bytes.size()] = (char)(next() % 3 == 0 ? 0xFF : next());
      }
      // About a quarter of the files are also cut, to between 0 and one less than the full length,
      // so damage and short reads occur together.
      if (next() % 4 == 0) bytes.resize(next() % bytes.size());
      C3DObjectRaw raw(si.get());
      const HRESULT hr = LoadModelBytes(&raw, bytes);
      ASSERT_TRUE(hr == K_OK || hr == K_FAIL) << hr;
      if (hr != K_OK) continue;
      ++loaded;
      const C3DObjectRawData* d = raw.m_pData;
      for (DWORD g = 0; g < d->m_nGroupCount; ++g) {
        const ObjectGroupRecord& r = d->m_pGroups[g];
        // The sum is taken in 64 bits from unsigned values, so it can't wrap: a start of -1 with 3
        // indices gives about 4 billion here and not 2.
        ASSERT_LE((uint64_t)(DWORD)r.iStartIndex + (DWORD)r.iIndexCount, d->m_nIndexCount);
        ASSERT_LE((uint64_t)(DWORD)r.iBaseVertex + (DWORD)r.iVertexCount, d->m_nVertexCount);
        for (int k = 0; k < r.iIndexCount; ++k)
          ASSERT_LT((DWORD)(r.iBaseVertex + (int)d->m_pIndices[r.iStartIndex + k]), d->m_nVertexCount);
      }
    }
    // Without this a reader that refused everything would pass, because the range checks above run
    // only on files that load.
    EXPECT_GT(loaded, 0) << "some changes (in vertex values) are harmless";
  }
}

}  // namespace
