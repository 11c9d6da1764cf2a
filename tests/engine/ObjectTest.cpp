// The mesh interface's own behaviour through the recording back end: index widths, releases and
// texture references, building from a model record (cull forcing, the three texture roads, bad
// records), saving back, bounds and ray hits.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "WideText.h"
#include "World.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "mesh/3DObjectPrivate.h"
#include "model/3DObjectRaw.h"
#include "render/3DTexture.h"

namespace {

// Gives -1 once the list has dropped value, where a live entry gives its count.
int RefCount(const CRefList& list, const void* value) {
  for (const ListNode* n = list.m_pFirst; n; n = n->pNext)
    if (n->pValue == value) return static_cast<const RefListNode*>(n)->nRefCount;
  return -1;
}

// The record built here gives vertices, groups and colours values that can be told apart, so a
// result shows which of them it came from. Tests spoil or extend the record before loading it.
class ObjectTest : public RendererFixture {
 protected:
  // A record of two triangle-list groups over a quad each: group 0 vertices 0-3, group 1
  // vertices 4-7, indices counted from each group's base.
  void TwoQuadRecord(C3DObjectRaw* raw) {
    // A failed ASSERT returns from this helper but not from the test that called it.
    ASSERT_EQ(raw->Create(2, 8, 12), K_OK);
    C3DObjectRawData& d = *raw->m_pData;
    const DWORD quad[6] = {0, 1, 2, 0, 2, 3};
    // Both halves hold the same values 0 to 3; group 1 reaches vertices 4 to 7 through its base
    // vertex of 4.
    for (int k = 0; k < 12; ++k) d.m_pIndices[k] = quad[k % 6];
    for (int v = 0; v < 8; ++v) {
      // Vertex 5 gives x = 1 and y = 0; from vertex 4 on x is shifted by 10, so it lies at (11, 0,
      // 5). The shift keeps the bounds of the two groups apart.
      float x = (float)(v & 1), y = (float)((v >> 1) & 1);
      d.m_pPositions[v] = {x + (v >= 4 ? 10.0f : 0.0f), y, (float)v};
      d.m_pNormals[v] = {0, 0, 1};
      d.m_pUVs[v] = {x, y};
      d.m_pDiffuse[v] = 0xFF000000u + (DWORD)v;
      d.m_pSpecular[v] = 0x10u + (DWORD)v;
    }
    // An id of -1 is replaced on loading by the group's own position, so group 1 ends up with id
    // 1.
    d.m_pGroups[0] = {-1, 0, 4, 0, 6, 2, ePrimitiveTriangleList, eCullCW};
    d.m_pGroups[1] = {-1, 4, 4, 6, 6, 2, ePrimitiveTriangleList, eCullCW};
    d.m_pMaterials[1].fPower = 7.0f;
    // Group 1 keeps an empty name, and a group without a name asks for no texture.
    strcpy(d.m_pTextureNames[0], "wood.png");
    d.m_pTextureFlags[0] = 1;
    d.m_pTextureFlags2[0] = 0x52;
  }

};

// --- vertex kinds ---

TEST(ObjectVertexKinds, FlagsPickTheFirstKindWithItsLayout) {
  // The first three rows set two kind bits at once to fix which wins: lit over lit2, lit2 over
  // screen, point over screen. An offset of -1 marks a field the kind lacks. Lit takes 12 bytes of
  // position, 12 of normal, 4 for each colour and 8 of UV, 40 in all.
  struct Case {
    DWORD flags, kind;
    int stride, normal, diffuse, specular, uv, uv2;
  } cases[] = {
      {OBJECT_VERTEX_LIT | OBJECT_VERTEX_LIT2, OBJECT_VERTEX_LIT, 40, 12, 24, 28, 32, -1},
      {OBJECT_VERTEX_LIT2 | OBJECT_VERTEX_SCREEN, OBJECT_VERTEX_LIT2, 48, 12, 24, 28, 32, 40},
      {OBJECT_VERTEX_POINT | OBJECT_VERTEX_SCREEN, OBJECT_VERTEX_POINT, 16, -1, 12, -1, -1, -1},
      {OBJECT_QUAD_CREATE_FLAGS, OBJECT_VERTEX_SCREEN, 24, -1, 12, -1, 16, -1},
  };
  // The storage order differs from SetVertex's argument order: normal before the colours.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ASSERT_EQ(ObjectVertexKind(c.flags), c.kind);
    const ObjectVertexLayout& layout = ObjectVertexLayoutOf(c.kind);
    EXPECT_EQ(layout.iStride, c.stride);
    EXPECT_EQ(layout.iPosition, 0);
    EXPECT_EQ(layout.iNormal, c.normal);
    EXPECT_EQ(layout.iDiffuse, c.diffuse);
    EXPECT_EQ(layout.iSpecular, c.specular);
    EXPECT_EQ(layout.iUV, c.uv);
    EXPECT_EQ(layout.iUV2, c.uv2);
  }
  // Flags without a kind bit give 0; no kind is picked by default.
  EXPECT_EQ(ObjectVertexKind(OBJECT_SHAREABLE | OBJECT_FLAT_NORMALS), 0u);
}

// --- creation and release ---

TEST_F(ObjectTest, CreateChoosesTheIndexWidthFromFlagsAndCounts) {
  // The type column is the width really used, while wide says whether the mesh ends up with the
  // OBJECT_INDEX32 flag. They differ in the second row, where 70000 indices bring 32-bit storage
  // without the flag. Counts of 0xFFFF still get 16 bits, 65536 vertices do not.
  struct Case {
    DWORD flags, vertices, indices;
    int type;
    bool wide;
  } cases[] = {
      {OBJECT_INDEX16, 65536, 6, INDEX_TYPE_32, true},  // too many vertices for 16 bits whatever was asked
      {0, 20000, 70000, INDEX_TYPE_32, false},
      {OBJECT_INDEX16, 20000, 70000, INDEX_TYPE_16, false},
      {OBJECT_INDEX32, 10, 6, INDEX_TYPE_32, true},
      {0, 0xFFFF, 0xFFFF, INDEX_TYPE_16, false},
  };
  for (const Case& c : cases) {
    RecordingObject* mesh = NewMesh(OBJECT_VERTEX_LIT | c.flags, 0);
    ASSERT_EQ(mesh->Create(1, c.vertices, c.indices), K_OK);
    ASSERT_NE(mesh->m_pObjectIndex, nullptr);
    EXPECT_EQ(mesh->m_pObjectIndex->m_nType, c.type) << c.flags << " " << c.vertices << " " << c.indices;
    EXPECT_EQ((mesh->m_dwCreateFlags & OBJECT_INDEX32) != 0, c.wide) << c.vertices;
    // The request for 16 bits is struck from the flags too, so they do not contradict the width in
    // use.
    if (c.vertices > 0xFFFF) {
      EXPECT_EQ(mesh->m_dwCreateFlags & OBJECT_INDEX16, 0u);
    }
  }
}

TEST_F(ObjectTest, CreateGivesEveryGroupTheDefaultMaterial) {
  RecordingObject* mesh = NewMesh();
  ASSERT_EQ(mesh->Create(3, 4, 6), K_OK);
  for (int g = 0; g < 3; ++g) {
    const C3DObjectMaterial& m = mesh->m_pMaterials[g];
    // Diffuse alpha starts at 0 while the other three colours start with 1, so code that takes
    // opacity from it has to set it first.
    EXPECT_EQ(std::vector<float>(m.fDiffuse, m.fDiffuse + 4), std::vector<float>({1, 1, 1, 0}));
    EXPECT_EQ(std::vector<float>(m.fAmbient, m.fAmbient + 4), std::vector<float>({1, 1, 1, 1}));
    EXPECT_EQ(std::vector<float>(m.fSpecular, m.fSpecular + 4), std::vector<float>({0, 0, 0, 1}));
    EXPECT_EQ(std::vector<float>(m.fEmissive, m.fEmissive + 4), std::vector<float>({0, 0, 0, 1}));
    EXPECT_EQ(m.fPower, 20.0f);
  }
}

TEST_F(ObjectTest, ColourAlphaAndPointSize) {
  RecordingObject* mesh = NewMesh();
  mesh->SetColor(0xFF102030);
  // The top byte alone is replaced, and the new colour is also the return value.
  EXPECT_EQ(mesh->SetAlpha(0x80), 0x80102030u);
  EXPECT_EQ(mesh->m_dwColor, 0x80102030u);
  si->m_fPointSpriteMinSize = 1.0f;
  si->m_fPointSpriteMaxSize = 9.0f;
  // The argument is a fraction of the span between the limits: 0.5 * (9 - 1) is 4. The minimum is
  // not added, or the result would be 5.
  mesh->SetPointSize(0.5f);
  EXPECT_EQ(mesh->m_fPointSize, 4.0f);
}

TEST_F(ObjectTest, ReleaseHandsEverythingBackOnceAndASecondReleaseFindsNothing) {
  RecordingObject* mesh = NewMesh();
  ASSERT_EQ(mesh->Create(2, 4, 6), K_OK);
  // The test keeps the reference it gets here. Two groups add two more, and exactly this one must
  // be left when the mesh lets go.
  C3DTexture* t = renderer->FindOrLoadTextureFromFile(0, 0, u"a.png");
  ASSERT_NE(t, nullptr);
  mesh->SetTexture(t, 0);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 3);
  Vec3 move = {1, 2, 3};
  mesh->Translate(&move);
  EXPECT_EQ(mesh->Release(), K_OK);
  EXPECT_EQ(mesh->m_pObjectIndex, nullptr);
  EXPECT_EQ(mesh->m_nGroupCount, 0u);
  // Unlike the group count, the vertex count survives a release, so it cannot tell whether a mesh
  // still has geometry.
  EXPECT_EQ(mesh->m_nVertexCount, 4u);
  EXPECT_EQ(mesh->m_pMatrix, &mesh->m_matLocal);
  EXPECT_EQ(mesh->m_matLocal.m[12], 0.0f);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 1);
  // Emptied slots keep this call from lowering the count again, which would take away the
  // reference the test still owns.
  EXPECT_EQ(mesh->Release(), K_OK);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 1);
  renderer->ReleaseTexture(t);
  EXPECT_EQ(renderer->liveIndices, 0);
}

TEST_F(ObjectTest, CreatingAgainHandsBackTheOldGroupTextures) {
  RecordingObject* mesh = NewMesh();
  ASSERT_EQ(mesh->Create(2, 4, 6), K_OK);
  C3DTexture* t = renderer->FindOrLoadTextureFromFile(0, 0, u"a.png");
  mesh->SetGroupTexture(t, 1, 1);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 2);
  // The old slots must be given back before arrays for five groups replace them, since their
  // textures could not be reached afterwards.
  ASSERT_EQ(mesh->Create(5, 8, 12), K_OK);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 1);
  EXPECT_EQ(mesh->GetTexture(1, 1), nullptr);
  EXPECT_EQ(renderer->liveIndices, 1);
  renderer->ReleaseTexture(t);
}

TEST_F(ObjectTest, ProceduralShapesRefuseANullRecordAndUnknownTypes) {
  RecordingObject* mesh = NewMesh();
  // Gives the mesh something to lose: the count of 3 below shows that a refused call leaves the
  // old geometry alone.
  ASSERT_EQ(mesh->Create(1, 3, 3), K_OK);
  for (DWORD type : {0u, (DWORD)ePrimitiveSphere, (DWORD)ePrimitiveDisc, 11u})
    EXPECT_EQ(mesh->MakePrimitive(type, nullptr), K_FAIL) << type;
  EXPECT_EQ(mesh->m_nVertexCount, 3u);
}

TEST_F(ObjectTest, PrimitiveTypeAndCullModeReachEveryGroup) {
  RecordingObject* mesh = NewMesh();
  ASSERT_EQ(mesh->Create(3, 4, 6), K_OK);
  mesh->SetPrimitiveType(ePrimitiveLineStrip);
  // This writes to all groups, so the exception for group 2 has to come after it.
  mesh->SetCullMode(eCullCW);
  mesh->SetGroupCullMode(2, eCullNone);
  for (int g = 0; g < 3; ++g) EXPECT_EQ(mesh->GetGroupPrimitiveType(g), ePrimitiveLineStrip);
  EXPECT_EQ(mesh->GetGroupCullMode(0), eCullCW);
  EXPECT_EQ(mesh->GetGroupCullMode(2), eCullNone);
  mesh->SetGroup(1, 4, 4, 4, 4, 2, ePrimitiveTriangleStrip, eCullCCW, -1);
  ObjectGroupRecord r;
  mesh->GetGroupRecord(1, &r);
  EXPECT_EQ(r.iId, 1);
  EXPECT_EQ(r.iBaseVertex, 4);
  EXPECT_EQ(r.iPrimitiveType, ePrimitiveTriangleStrip);
}

// --- building from a model record ---

TEST_F(ObjectTest, LoadFromRawBuildsGeometryGroupsAndMaterials) {
  C3DObjectRaw raw(si);
  TwoQuadRecord(&raw);
  RecordingObject* mesh = NewMesh(OBJECT_VERTEX_LIT, OBJECT_RENDER_TEXTURE0);
  // The folder is joined to the texture name as it stands, so it has to end with its own
  // separator.
  ASSERT_EQ(mesh->LoadFromRaw(&raw, nullptr, nullptr, u"tex/"), K_OK);
  EXPECT_EQ(mesh->m_nGroupCount, 2u);
  EXPECT_EQ(mesh->m_nVertexCount, 8u);
  ObjectGroupRecord r;
  mesh->GetGroupRecord(1, &r);
  EXPECT_EQ(r.iId, 1);
  EXPECT_EQ(r.iBaseVertex, 4);
  EXPECT_EQ(r.iStartIndex, 6);
  EXPECT_EQ(mesh->m_pMaterials[1].fPower, 7.0f);
  Vec3 p;
  mesh->GetVertexPosition(&p, 5);
  EXPECT_EQ(p.x, 11.0f);
  EXPECT_EQ(mesh->GetVertexDiffuse(5), 0xFF000005u);
  EXPECT_EQ(mesh->GetVertexSpecular(5), 0x15u);
  // Index 8 is the third of the second quad. It stays 2, counted from base 4, and so means vertex
  // 6.
  EXPECT_EQ(mesh->GetIndex(8), 2u);
  EXPECT_EQ(renderer->textureLoads, std::vector<std::string>({"file tex/wood.png"}));
  ASSERT_NE(mesh->GetTexture(0, 0), nullptr);
  EXPECT_EQ(mesh->GetTexture(0, 0)->m_dwTextureFlags2, 0x52u);
  EXPECT_EQ(mesh->GetTexture(1, 0), nullptr);
  EXPECT_EQ(mesh->calls.back(), "RecordRenderState");
}

TEST_F(ObjectTest, LoadFromRawForcesCullModesInFlagOrder) {
  // Of the three flags 0x40 is tested first, then 0x80, then 0x100, so 0x80 | 0x100 gives
  // eCullCCW. With none of them set the mode in the record stands.
  struct Case {
    DWORD renderFlags;
    int cull;
  } cases[] = {{0, eCullCW}, {0x40 | 0x100, eCullNone}, {0x80 | 0x100, eCullCCW}, {0x100, eCullCW},
               {0x40, eCullNone}};
  for (const Case& c : cases) {
    C3DObjectRaw raw(si);
    TwoQuadRecord(&raw);
    raw.m_pData->m_pGroups[0].iCullMode = eCullCW;
    raw.m_pData->m_pGroups[1].iCullMode = eCullCW;
    RecordingObject* mesh = NewMesh(OBJECT_VERTEX_LIT, c.renderFlags);
    ASSERT_EQ(mesh->LoadFromRaw(&raw, nullptr, nullptr, nullptr), K_OK) << "no texture flags, no road needed";
    EXPECT_EQ(mesh->GetGroupCullMode(0), c.cull) << std::hex << c.renderFlags;
    EXPECT_EQ(mesh->GetGroupCullMode(1), c.cull) << std::hex << c.renderFlags;
  }
  // Group 0 names a texture in the record, but without a texture flag on the mesh it is passed
  // over.
  EXPECT_TRUE(renderer->textureLoads.empty());
}

// Static storage keeps the bytes valid after the callback has returned their address.
HRESULT StaticFound(const WCHAR*, StaticResource* r) {
  static const BYTE kData[4] = {1, 2, 3, 4};
  r->pAddress = kData;
  r->dwSize = sizeof kData;
  return K_OK;
}
HRESULT StaticMissing(const WCHAR*, StaticResource*) { return K_FAIL; }
// Copies the requested name into the entry, so the load log shows what the mesh asked the callback
// for.
HRESULT PackerFound(const WCHAR* name, PackerRecord* r) {
  StrCopyW(r->szEntryName, MAX_PATH, name);
  return K_OK;
}
HRESULT PackerMissing(const WCHAR*, PackerRecord*) { return K_FAIL; }

TEST_F(ObjectTest, LoadFromRawTakesTheFirstTextureRoadAndReportsItsFailure) {
  // Path comes before static and static before packer. Having no road at all gives plain K_FAIL
  // without an error text, while a texture that is not found or does not load gives
  // K_GROUP_TEXTURE_FAILED and a message with the name.
  struct Case {
    const char* what;
    const char16_t* path;
    PFN_GETRESSTATIC pfStatic;
    PFN_GETRESPACKER pfPacker;
    HRESULT loadResult;
    HRESULT answer;
    std::string load;  // the texture load asked for, or empty
    std::u16string error;
  } cases[] = {
      {"path first", u"tex/", StaticFound, PackerFound, K_OK, K_OK, "file tex/wood.png", u""},
      {"static next", nullptr, StaticFound, PackerFound, K_OK, K_OK, "address wood.png", u""},
      {"packer last", nullptr, nullptr, PackerFound, K_OK, K_OK, "packer wood.png", u""},
      {"no road", nullptr, nullptr, nullptr, K_OK, K_FAIL, "", u""},
      {"file fails", u"tex/", nullptr, nullptr, K_FAIL, K_GROUP_TEXTURE_FAILED, "file tex/wood.png",
       u"Missing file: tex/wood.png"},
      {"static not found", nullptr, StaticMissing, nullptr, K_OK, K_GROUP_TEXTURE_FAILED, "",
       u"Missing file: wood.png"},
      {"packer not found", nullptr, nullptr, PackerMissing, K_OK, K_GROUP_TEXTURE_FAILED, "",
       u"Missing file: wood.png"},
  };
  for (const Case& c : cases) {
    // Log, load result and error text outlive a row, so they are set afresh or one row's failure
    // would show in the next.
    renderer->textureLoads.clear();
    renderer->fakeLoadResult = c.loadResult;
    si->m_szError[0] = 0;
    C3DObjectRaw raw(si);
    TwoQuadRecord(&raw);
    // The second group names a texture too: a failure on it must not stop it being tried.
    strcpy(raw.m_pData->m_pTextureNames[1], "wood.png");
    raw.m_pData->m_pTextureFlags[1] = 1;
    raw.m_pData->m_pTextureFlags2[1] = 0x52;
    RecordingObject* mesh = NewMesh(OBJECT_VERTEX_LIT, OBJECT_RENDER_TEXTURE1);
    EXPECT_EQ(mesh->LoadFromRaw(&raw, c.pfStatic, c.pfPacker, c.path), c.answer) << c.what;
    // The geometry is complete in all rows: a texture failure changes the answer, not the mesh.
    EXPECT_EQ(mesh->m_nVertexCount, 8u) << c.what;
    std::vector<std::string> loads;
    if (!c.load.empty()) loads = {c.load};
    // A shared texture loads once, the second group finds it.
    if (!c.load.empty() && c.loadResult < 0) loads.push_back(c.load);
    // A failed load leaves nothing to share, so the second group asks again and the same entry
    // appears twice.
    EXPECT_EQ(renderer->textureLoads, loads) << c.what;
    EXPECT_EQ(std::u16string(si->m_szError), c.error) << c.what;
    if (c.answer == K_GROUP_TEXTURE_FAILED) {
      EXPECT_EQ(si->m_iLastError, K_GROUP_TEXTURE_FAILED);
    }
    EXPECT_EQ(mesh->GetTexture(0, 0) != nullptr, c.answer == K_OK) << c.what;
    EXPECT_EQ(mesh->GetTexture(1, 0), mesh->GetTexture(0, 0)) << c.what;
    // The newest mesh is the last in made; it leaves the list before being released by hand, so
    // that the row can check that its textures are gone.
    made.pop_back();
    EXPECT_EQ(renderer->ReleaseObject(mesh), K_OK);
    EXPECT_EQ(renderer->liveTextures, 0) << c.what;
  }
}

TEST_F(ObjectTest, LoadFromRawRefusesTextureNamesThatLeaveTheFolder) {
  // Covers steps to the parent, both slashes at the start and a drive letter. In a/../../b.png the
  // first step up cancels a and the second leaves the folder, so a look at the start of the name
  // is not enough.
  for (const char* name : {"../secret.png", "/etc/passwd", "a/../../b.png", "\\x.png", "C:x.png"}) {
    renderer->textureLoads.clear();
    C3DObjectRaw raw(si);
    TwoQuadRecord(&raw);
    strcpy(raw.m_pData->m_pTextureNames[0], name);
    RecordingObject* mesh = NewMesh(OBJECT_VERTEX_LIT, OBJECT_RENDER_TEXTURE0);
    // Such a name counts as a failed texture, and the renderer is not asked for it.
    EXPECT_EQ(mesh->LoadFromRaw(&raw, nullptr, nullptr, u"tex/"), K_GROUP_TEXTURE_FAILED) << name;
    EXPECT_TRUE(renderer->textureLoads.empty()) << name;
  }
}

TEST_F(ObjectTest, LoadFromRawRefusesRecordsWhoseRangesLie) {
  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to this plain pointer. Index 7 belongs to group
    // 1, where 4 is one past the local range 0 to 3 although the mesh has 8 vertices. Five
    // vertices from base 4 end at 9 of 8, and six indices from 7 end at 13 of 12.
    void (*spoil)(C3DObjectRawData*);
  } cases[] = {
      {"index past the vertices", [](C3DObjectRawData* d) { d->m_pIndices[7] = 4; }},
      {"huge index", [](C3DObjectRawData* d) { d->m_pIndices[0] = 0xFFFFFFFF; }},
      {"vertex range past the total", [](C3DObjectRawData* d) { d->m_pGroups[1].iVertexCount = 5; }},
      {"index run past the total", [](C3DObjectRawData* d) { d->m_pGroups[1].iStartIndex = 7; }},
      {"negative start", [](C3DObjectRawData* d) { d->m_pGroups[0].iStartIndex = -1; }},
      {"id past the groups", [](C3DObjectRawData* d) { d->m_pGroups[0].iId = 2; }},
      {"lying vertex count", [](C3DObjectRawData* d) { d->m_nVertexCount = 0xFFFFFFFF; }},
  };
  for (const Case& c : cases) {
    C3DObjectRaw raw(si);
    TwoQuadRecord(&raw);
    C3DObjectRawData saved = *raw.m_pData;
    c.spoil(raw.m_pData);
    RecordingObject* mesh = NewMesh();
    EXPECT_EQ(mesh->LoadFromRaw(&raw, nullptr, nullptr, nullptr), K_FAIL) << c.what;
    // The ranges are checked before anything is created, so a refused record leaves the mesh
    // empty.
    EXPECT_EQ(mesh->m_pObjectIndex, nullptr) << c.what << ": nothing is built";
    // The true count goes back before raw is destroyed, because the record's arrays were made for
    // 8 vertices.
    raw.m_pData->m_nVertexCount = saved.m_nVertexCount;
  }
}

TEST_F(ObjectTest, SaveToRawThenLoadFromRawGivesTheSameMesh) {
  C3DObjectRaw raw(si);
  TwoQuadRecord(&raw);
  // An id that differs from the group's position, so that a save which renumbers groups would be
  // noticed.
  raw.m_pData->m_pGroups[1].iId = 0;
  RecordingObject* first = NewMesh(OBJECT_VERTEX_LIT, OBJECT_RENDER_TEXTURE0);
  ASSERT_EQ(first->LoadFromRaw(&raw, nullptr, nullptr, u"tex/"), K_OK);
  C3DObjectRaw saved(si);
  ASSERT_EQ(first->SaveToRaw(&saved, 0), K_OK);
  const C3DObjectRawData& d = *saved.m_pData;
  // The field reads 1 for this mesh of 16-bit indices, so it is not a number of bytes per index.
  EXPECT_EQ(d.m_nIndexSize, 1u);
  // The folder tex/ is not saved with the name, so a later load has to supply one again.
  EXPECT_STREQ(d.m_pTextureNames[0], "wood.png") << "the name the texture keeps";
  EXPECT_EQ(d.m_pTextureFlags2[0], 0x52u);
  EXPECT_EQ(d.m_pTextureNames[1][0], 0);
  EXPECT_EQ(d.m_pGroups[1].iId, 0) << "ids are saved as stored";
  RecordingObject* second = NewMesh(OBJECT_VERTEX_LIT, 0);
  ASSERT_EQ(second->LoadFromRaw(&saved, nullptr, nullptr, nullptr), K_OK);
  EXPECT_EQ(first->vertices, second->vertices);
  // The casts reach the index arrays that the recording back end keeps in memory.
  auto* a = static_cast<RecordingObjectIndex*>(first->m_pObjectIndex);
  auto* b = static_cast<RecordingObjectIndex*>(second->m_pObjectIndex);
  EXPECT_EQ(a->indices16, b->indices16);
  for (int g = 0; g < 2; ++g)
    EXPECT_EQ(memcmp(a->GetGroupRecord(g), b->GetGroupRecord(g), sizeof(ObjectGroupRecord)), 0) << g;
  EXPECT_EQ(memcmp(first->m_pMaterials, second->m_pMaterials, 2 * sizeof(C3DObjectMaterial)), 0);
}

TEST_F(ObjectTest, SaveToFileWithoutGeometryFails) {
  RecordingObject* mesh = NewMesh();
  EXPECT_EQ(mesh->SaveToFile(u"/nonexistent/x.3dx", 0), K_FAIL);
}

TEST_F(ObjectTest, AModelSavedToFileLoadsBackWithItsNameCut) {
  TempDir dir;
  C3DObjectRaw raw(si);
  TwoQuadRecord(&raw);
  RecordingObject* first = NewMesh(OBJECT_VERTEX_LIT, 0);
  ASSERT_EQ(first->LoadFromRaw(&raw, nullptr, nullptr, nullptr), K_OK);
  const std::u16string path = WideFromUtf8(dir.File("quads.3dx"));
  // The comparison below needs positions, normals, colours and texture coordinates in the file,
  // hence all parts.
  ASSERT_EQ(first->SaveToFile(path.c_str(), MODEL_ALL_PARTS), K_OK);
  // With -1 the name becomes the last part of the path, extension included.
  si->m_iNameCut = -1;
  RecordingObject* second = NewMesh(OBJECT_VERTEX_LIT, 0);
  ASSERT_EQ(second->LoadFromFile(path.c_str(), nullptr), K_OK);
  EXPECT_EQ(first->vertices, second->vertices);
  ASSERT_NE(second->m_szName, nullptr);
  EXPECT_EQ(std::u16string(second->m_szName), u"quads.3dx");
  RecordingObject* third = NewMesh(OBJECT_VERTEX_LIT, 0);
  const std::u16string missing = WideFromUtf8(dir.File("none.3dx"));
  // A failed load answers with a negative result and must leave the name unset.
  EXPECT_LT(third->LoadFromFile(missing.c_str(), nullptr), 0);
  EXPECT_EQ(third->m_szName, nullptr);
}

// --- bounds and rays ---

TEST_F(ObjectTest, BoundsOfAnEmptyMeshKeepTheirStartValues) {
  RecordingObject* mesh = NewMesh();
  ASSERT_EQ(mesh->Create(1, 0, 0), K_OK);
  Vec3 mn, mx;
  // The minimum starts at the largest float and the maximum at the smallest positive normal one.
  // With no vertex to change them they come back under K_OK, so callers must expect a minimum
  // above the maximum.
  EXPECT_EQ(mesh->GetBoundingBox(&mn, &mx, false), K_OK);
  EXPECT_EQ(mn.x, 3.4028235e38f);
  EXPECT_EQ(mx.z, 1.1754944e-38f);
}

TEST_F(ObjectTest, BoundsFollowVerticesGroupsAndTheMatrix) {
  C3DObjectRaw raw(si);
  TwoQuadRecord(&raw);
  for (int v = 0; v < 8; ++v) raw.m_pData->m_pUVs[v] = {-1.0f - v, -2.0f};
  raw.m_pData->m_pGroups[0].iId = 1;  // position 0 is measured through group 1
  // A kind with two UV pairs, since the last check reads the second.
  RecordingObject* mesh = NewMesh(OBJECT_VERTEX_LIT2, 0);
  ASSERT_EQ(mesh->LoadFromRaw(&raw, nullptr, nullptr, nullptr), K_OK);
  Vec3 mn, mx;
  mesh->GetBoundingBox(&mn, &mx, false);
  // Taken over all eight vertices, whatever the group ids say: x reaches 10 + 1 and z the last
  // vertex number.
  EXPECT_EQ(std::vector<float>({mn.x, mn.y, mn.z, mx.x, mx.y, mx.z}), std::vector<float>({0, 0, 0, 11, 1, 7}));
  // The vertices of group 0 would give x from 0 to 1; its id of 1 leads to vertices 4 to 7
  // instead.
  mesh->GetGroupBoundingBox(0, &mn, &mx, false);
  EXPECT_EQ(std::vector<float>({mn.x, mn.z, mx.x, mx.z}), std::vector<float>({10, 4, 11, 7}));
  Vec3 move = {0, 0, 100};
  mesh->SetPosition(&move);
  // With true the points pass through the mesh's matrix, so z runs from 4 + 100 to 7 + 100.
  mesh->GetGroupBoundingBox(1, &mn, &mx, true);
  EXPECT_EQ(mn.z, 104.0f);
  EXPECT_EQ(mx.z, 107.0f);
  EXPECT_EQ(mesh->GetGroupBoundingBox(2, &mn, &mx, false), K_FAIL) << "a position past the groups";
  // All-negative coordinates: the maximum never falls below its start value.
  Vec2 uvMin, uvMax;
  mesh->GetUVBounds(&uvMin, &uvMax);
  EXPECT_EQ(uvMin.x, -8.0f);
  EXPECT_EQ(uvMin.y, -2.0f);
  EXPECT_EQ(uvMax.x, 1.1754944e-38f);
  mesh->GetGroupUV2Bounds(1, &uvMin, &uvMax);
  EXPECT_EQ(uvMin.x, -8.0f) << "the second pair is filled from the one given";
}

TEST_F(ObjectTest, IntersectRayFindsTheTriangleBehindTheSecondPointAndCachesIt) {
  RecordingObject* mesh = NewMesh();
  ASSERT_EQ(mesh->Create(2, 8, 10), K_OK);
  mesh->Lock();
  // Quad 0 (a list) at z = 0 and quad 1 (a strip) at z = 5, both over x, y in [-1, 1].
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int v = 0; v < 8; ++v)
    mesh->SetVertex(v, corners[v % 4][0], corners[v % 4][1], v < 4 ? 0.0f : 5.0f, 0, 0, 0, 0, 0, 1, 0);
  const DWORD list[6] = {0, 1, 2, 0, 2, 3};
  for (int k = 0; k < 6; ++k) mesh->SetIndex(k, list[k]);
  // The run writes 0 to 3, which base 4 turns into vertices 4 to 7.
  mesh->SetIndexRun(6, 4);
  mesh->SetGroup(0, 0, 4, 0, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
  mesh->SetGroup(1, 4, 4, 6, 4, 2, ePrimitiveTriangleStrip, eCullNone, -1);
  mesh->Unlock(false);

  // A first vertex of -1 means that there is no cached triangle to try.
  RayHit hit = {{-1, 0, 0}};
  // Both points share x and y, so the line runs along z. (0.5, 0.25) lies below the diagonal y = x
  // and therefore in triangle 0, 1, 2.
  Vec3 a = {0.5f, 0.25f, 10}, b = {0.5f, 0.25f, -3};
  // The result is measured from b, positive when leading away from a. With b at z = -3 and the
  // quad at 0 the hit is three units back towards a, hence -3; a negative value is a hit.
  float t = mesh->IntersectRay(&a, &b, &hit);
  EXPECT_NEAR(t, -3.0f, 1e-5f) << "met on a's side of b";
  EXPECT_EQ(std::vector<int>(hit.iVertex, hit.iVertex + 3), std::vector<int>({0, 1, 2}));
  // The cache answers first.
  t = mesh->IntersectRay(&a, &b, &hit);
  EXPECT_NEAR(t, -3.0f, 1e-5f);
  // Past the list quad towards a, only the strip lies behind b: it is not tested.
  Vec3 b2 = {0.5f, 0.25f, 2};
  // Empties the cache, so the outcome comes from the search over the groups.
  hit.iVertex[0] = -1;
  t = mesh->IntersectRay(&a, &b2, &hit);
  EXPECT_GE(t, 0.0f);
  EXPECT_EQ(hit.iVertex[0], -1);
  // A stale cache past the vertex count is dropped, not read.
  RayHit stale = {{100, 200, 300}};
  t = mesh->IntersectRay(&a, &b, &stale);
  EXPECT_LT(t, 0.0f);
  EXPECT_EQ(stale.iVertex[0], 0);
}

}  // namespace
