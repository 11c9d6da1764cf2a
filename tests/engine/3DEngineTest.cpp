// The renderer's shared bookkeeping, driven through the recording back end: texture sharing and
// references, the factories and their failures, the release answers, the display-mode walks,
// the lighting loop, the container releases and the leak report at Unload.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Packer.h"
#include "RecordingRenderer.h"
#include "RendererFixture.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "World.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DShader.h"
#include "render/3DStencilShadow.h"
#include "render/3DTexture.h"
#include "scene/3DContainer.h"

namespace {

// The literal is unsigned, so the cast is needed to get a signed, negative HRESULT. The tests use
// this value in two roles: as the failure they script into the recording back end, and as the
// answer they expect for refused releases and failed walks.
const HRESULT kFail = (HRESULT)0x80000001;

using Strings = std::vector<std::string>;

// The count of the first node holding the value, or -1 when it is not listed.
int RefCount(const CRefList& list, const void* value) {
  // The value is compared as a bare pointer and never followed. The cast to RefListNode holds only
  // because the parameter is a CRefList; a plain CList has to go through Entries instead.
  for (const ListNode* n = list.m_pFirst; n; n = n->pNext)
    if (n->pValue == value) return static_cast<const RefListNode*>(n)->nRefCount;
  return -1;
}

// Taking the base CList lets one helper count the reference-counted lists as well as the container
// and child lists. It walks with its own pointer from m_pFirst, so counting does not move the
// position that GetLast and AddRefCurrent work on.
int Entries(const CList& list) {
  int n = 0;
  for (const ListNode* node = list.m_pFirst; node; node = node->pNext) ++n;
  return n;
}

// A world whose renderer is the recording back end, so meshes reach it as they do in the game.
class EngineTest : public RendererFixture {
 protected:

  // Every texture this returns carries one reference that belongs to the test, shared or not, so
  // each successful call needs its own ReleaseTexture.
  C3DTexture* FromFile(DWORD flags, DWORD flags2, const char16_t* path) {
    return renderer->FindOrLoadTextureFromFile(flags, flags2, path);
  }
  // A mesh of one kind with groups and vertices made.
  RecordingObject* Mesh(DWORD groups, DWORD vertices = 4, DWORD indices = 4) {
    auto* mesh = static_cast<RecordingObject*>(renderer->CreateObject(OBJECT_VERTEX_LIT, OBJECT_RENDER_TEXTURE0));
    // EXPECT is used because the fatal ASSERT macros can only return from a void function. A null
    // mesh therefore does not end the helper, and the check below keeps Create from being called
    // on it.
    EXPECT_NE(mesh, nullptr);
    if (mesh) {
      EXPECT_EQ(mesh->Create(groups, vertices, indices), 0);
    }
    return mesh;
  }

};

// --- shared textures ---

TEST_F(EngineTest, FileLookUpsShareByNameAndBothFlagWords) {
  // Mind the field names: flags1 and flags2_1 are the first and second flag words of the first
  // look-up, while flags2 and flags2_2 are the first and second words of the second look-up. Bit
  // 0x01 of the first word is the one that makes a texture shareable.
  struct Case {
    const char* name;
    int nameCut;
    DWORD flags1, flags2_1;
    const char16_t* path1;
    DWORD flags2, flags2_2;
    const char16_t* path2;
    bool shared;
  };
  // With a cut of 5, "Data/a.png" and "Xxxx/a.png" both lose five units and meet as "a.png"; with
  // 0 they stay whole and differ. With -1, "Data/x/a.png" and "Other\a.png" also meet as "a.png",
  // so either kind of slash ends the folder part. Apart from the name-cut rows, a row differs from
  // the first in one respect, so a wrong result points at a single rule.
  const Case cases[] = {
      {"same name and words with bit 0x01", -1, 1, 0x52, u"Data/a.png", 1, 0x52, u"Data/a.png", true},
      {"bit 0x01 clear loads anew", -1, 0, 0x52, u"Data/a.png", 0, 0x52, u"Data/a.png", false},
      {"an unshareable texture is never found", -1, 0, 0x52, u"Data/a.png", 1, 0x52, u"Data/a.png", false},
      {"another second word (filter) is not shared", -1, 1, 0x52, u"Data/a.png", 1, 0x12, u"Data/a.png", false},
      {"another first word is not shared", -1, 1 | 2, 0x52, u"Data/a.png", 1, 0x52, u"Data/a.png", false},
      {"another name is not shared", -1, 1, 0x52, u"Data/a.png", 1, 0x52, u"Data/b.png", false},
      {"names compare case-sensitively", -1, 1, 0x52, u"Data/a.png", 1, 0x52, u"Data/A.png", false},
      {"cut -1 keeps the file-name part only", -1, 1, 0x52, u"Data/x/a.png", 1, 0x52, u"Other\\a.png", true},
      {"cut n drops the first n units", 5, 1, 0x52, u"Data/a.png", 1, 0x52, u"Xxxx/a.png", true},
      {"cut 0 compares whole paths", 0, 1, 0x52, u"Data/a.png", 1, 0x52, u"Xxxx/a.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cut lives in the shared infos, not in the texture, so it is set before both look-ups and
    // stays in force until the next row overwrites it.
    si->m_iNameCut = c.nameCut;
    renderer->textureLoads.clear();
    C3DTexture* first = FromFile(c.flags1, c.flags2_1, c.path1);
    C3DTexture* second = FromFile(c.flags2, c.flags2_2, c.path2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Sharing is checked three ways: the same pointer comes back, the second look-up loads
    // nothing, and only one texture is alive.
    EXPECT_EQ(first == second, c.shared);
    EXPECT_EQ(renderer->textureLoads.size(), c.shared ? 1u : 2u);
    EXPECT_EQ(renderer->liveTextures, c.shared ? 1 : 2);
    if (c.shared) {
      EXPECT_EQ(RefCount(renderer->m_plistTextures, first), 2);
      // The first hand-back answers 0 and frees nothing; the last one frees.
      EXPECT_EQ(renderer->ReleaseTexture(first), 0);
      EXPECT_EQ(renderer->liveTextures, 1);
      EXPECT_EQ(RefCount(renderer->m_plistTextures, first), 1);
    } else {
      EXPECT_EQ(RefCount(renderer->m_plistTextures, first), 1);
      EXPECT_EQ(renderer->ReleaseTexture(first), 0);
    }
    // In a shared row second is the same pointer as first, so this is the last of two references:
    // 2, then 1 above, then freed here. In the other rows it frees the second, separate texture.
    // Both paths must end with an empty list, or the next row would start with leftovers.
    EXPECT_EQ(renderer->ReleaseTexture(second), 0);
    EXPECT_EQ(renderer->liveTextures, 0);
    EXPECT_EQ(Entries(renderer->m_plistTextures), 0);
  }
}

TEST_F(EngineTest, AddressAndPackerLookUpsShareByTheirOwnNames) {
  static const BYTE kData[4] = {1, 2, 3, 4};
  C3DTexture* a = renderer->FindOrMakeTextureFromAddress(1, 0x52, kData, 4, u"glyphs.png");
  C3DTexture* b = renderer->FindOrMakeTextureFromAddress(1, 0x52, kData, 4, u"glyphs.png");
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // A memory image without a name can never be found again.
  C3DTexture* unnamed1 = renderer->FindOrMakeTextureFromAddress(1, 0x52, kData, 4, nullptr);
  C3DTexture* unnamed2 = renderer->FindOrMakeTextureFromAddress(1, 0x52, kData, 4, nullptr);
  EXPECT_NE(unnamed1, unnamed2);

  // The record is zeroed and only its entry name is filled in, because that name is what the
  // second look-up has to match.
  PackerRecord record = {};
  StrCopyW(record.szEntryName, MAX_PATH, u"menu.jpg");
  C3DTexture* p = renderer->FindOrLoadTextureFromPacker(1, 0x52, &record);
  C3DTexture* q = renderer->FindOrLoadTextureFromPacker(1, 0x52, &record);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(p, q);
  EXPECT_NE(p, a);
  // Six look-ups leave four log lines: the two named address calls share one load, each unnamed
  // call loads for itself, and the two packer calls share one.
  EXPECT_EQ(renderer->textureLoads,
            (Strings{"address glyphs.png", "address (null)", "address (null)", "packer menu.jpg"}));
  // The pairs a, b and p, q are the same pointers listed twice on purpose. Each look-up took a
  // reference, so each must be handed back before the live count can reach 0.
  for (C3DTexture* t : {a, b, unnamed1, unnamed2, p, q}) EXPECT_EQ(renderer->ReleaseTexture(t), 0);
  EXPECT_EQ(renderer->liveTextures, 0);
}

TEST_F(EngineTest, AFailedLoadOrCreateLeavesNothingBehind) {
  struct Case {
    const char* name;
    HRESULT createResult, loadResult;
    Strings loads;
  };
  // The expected log shows the order of work. When the load fails it has already been tried, so
  // one line is logged and the new texture must be freed again. When the texture's own set-up
  // fails the load is never reached and the log stays empty.
  const Case cases[] = {
      {"the load fails", 0, kFail, {"file a.png"}},
      {"the texture's own set-up fails", kFail, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer->textureLoads.clear();
    renderer->textureCreateResult = c.createResult;
    renderer->fakeLoadResult = c.loadResult;
    EXPECT_EQ(FromFile(1, 0x52, u"a.png"), nullptr);
    EXPECT_EQ(renderer->textureLoads, c.loads);
    EXPECT_EQ(renderer->liveTextures, 0);
    EXPECT_EQ(Entries(renderer->m_plistTextures), 0);
  }
  // Null records and paths are refused before anything is made.
  EXPECT_EQ(renderer->FindOrLoadTextureFromPacker(1, 0, nullptr), nullptr);
  EXPECT_EQ(FromFile(1, 0, nullptr), nullptr);
  EXPECT_EQ(renderer->liveTextures, 0);
}

// Textures keep cut names: a second look-up of a name with a folder part finds the first
// texture on every road, not only the file road.
TEST_F(EngineTest, NamesWithAFolderPartAreSharedOnEveryRoad) {
  static const BYTE kTga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3};
  // Real loading is switched on so that the loader itself stores the name. The stored name is then
  // "one.tga" while the caller asks for "textures/one.tga", so the look-up must cut the asked name
  // as well; comparing it whole would miss and make b a second texture.
  renderer->fakeTextureLoads = false;
  C3DTexture* a = renderer->FindOrMakeTextureFromAddress(1, 0x52, kTga, sizeof kTga, u"textures/one.tga");
  C3DTexture* b = renderer->FindOrMakeTextureFromAddress(1, 0x52, kTga, sizeof kTga, u"textures/one.tga");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Utf8(a->m_szName), "one.tga");
  EXPECT_EQ(renderer->ReleaseTexture(a), 0);
  EXPECT_EQ(renderer->ReleaseTexture(b), 0);
  EXPECT_EQ(renderer->liveTextures, 0);
}

TEST_F(EngineTest, RealLoadsDecodeAndKeepTheCutName) {
  // An uncompressed 2 x 1 TGA: blue then red, stored B, G, R.
  static const BYTE kTga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 255, 0, 0, 0, 0, 255};
  renderer->fakeTextureLoads = false;
  auto* t = static_cast<RecordingTexture*>(
      renderer->FindOrMakeTextureFromAddress(1, 0x52, kTga, sizeof kTga, u"pics/two.tga"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Utf8(t->m_szName), "two.tga");
  EXPECT_EQ(t->m_wWidth, 2);
  EXPECT_EQ(t->m_wHeight, 1);
  // The loader turns the stored order into R, G, B: blue goes from 255, 0, 0 to 0, 0, 255, and red
  // from 0, 0, 255 to 255, 0, 0. The six bytes are 2 x 1 pixels of three bytes, with no alpha or
  // row padding.
  EXPECT_EQ(t->pixels, (std::vector<BYTE>{0, 0, 255, 255, 0, 0}));
  EXPECT_EQ(renderer->ReleaseTexture(t), 0);
}

TEST_F(EngineTest, AddRefTextureTakesOnlyShareableListedTextures) {
  C3DTexture* shareable = FromFile(1, 0, u"a.png");
  C3DTexture* own = FromFile(0, 0, u"b.png");
  // This texture is built directly, so it never enters the renderer's list. Its shareable bit is
  // set below so that AddRefTexture can only refuse it for not being listed, whereas own is listed
  // and is refused for the missing bit.
  RecordingTexture unlisted(renderer);
  unlisted.m_dwTextureFlags = 1;
  EXPECT_EQ(renderer->AddRefTexture(shareable), shareable);
  EXPECT_EQ(renderer->AddRefTexture(own), nullptr);
  EXPECT_EQ(renderer->AddRefTexture(&unlisted), nullptr);
  EXPECT_EQ(renderer->AddRefTexture(nullptr), nullptr);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, shareable), 2);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, own), 1);
  // The engine's own add-reference serves every listed texture.
  EXPECT_EQ(renderer->AddRefListedTexture(own), own);
  EXPECT_EQ(renderer->AddRefListedTexture(&unlisted), nullptr);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, own), 2);
  // Releasing a texture that is not listed answers 0 and frees nothing.
  EXPECT_EQ(renderer->ReleaseTexture(&unlisted), 0);
  // Both textures stand at two references, one from the look-up and one from the single
  // add-reference call that accepted each of them. Two rounds therefore free both; a refused call
  // that had counted anyway would leave one alive.
  for (int i = 0; i < 2; ++i) {
    renderer->ReleaseTexture(shareable);
    renderer->ReleaseTexture(own);
  }
  EXPECT_EQ(renderer->liveTextures, 1);  // the unlisted one, on the stack
}

TEST_F(EngineTest, ATextureSharedByTwoMeshesIsFreedOnceAtTheLastRelease) {
  C3DTexture* t = FromFile(1, 0x52, u"wood.png");
  ASSERT_NE(t, nullptr);
  RecordingObject* a = Mesh(2);
  RecordingObject* b = Mesh(1);
  // Every stored pointer holds a reference: two groups of a, one of b, and the look-up's own.
  EXPECT_EQ(a->SetTexture(t, 0), 2);
  EXPECT_EQ(b->SetGroupTexture(t, 0, 0), 0);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 4);
  // From here the count goes 4 to 3 as the look-up's reference goes back, to 1 when a is
  // re-created and drops its two, to 2 when a takes the texture again, to 1 when a is released,
  // and to 0 with b. Until the end it is a mesh's reference that keeps t valid for the calls
  // below.
  EXPECT_EQ(renderer->ReleaseTexture(t), 0);
  // A re-create drops the old pointers too.
  EXPECT_EQ(a->Create(1, 4, 4), 0);
  EXPECT_EQ(a->GetTexture(0, 0), nullptr);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 1);
  EXPECT_EQ(a->SetGroupTexture(t, 0, 1), 0);
  EXPECT_EQ(renderer->ReleaseObject(a), 0);
  EXPECT_EQ(renderer->liveTextures, 1);
  EXPECT_EQ(RefCount(renderer->m_plistTextures, t), 1);
  EXPECT_EQ(renderer->ReleaseObject(b), 0);
  EXPECT_EQ(renderer->liveTextures, 0);
  EXPECT_EQ(renderer->liveObjects, 0);
  EXPECT_EQ(renderer->liveIndices, 0);
  EXPECT_EQ(Entries(renderer->m_plistTextures), 0);
}

// --- factories ---

TEST_F(EngineTest, CreateObjectTakesTheFirstVertexKindBit) {
  struct Case {
    DWORD createFlags;
    DWORD kind;  // 0: refused
  };
  // The rows pair each kind with the next one to pin the order of the test: LIT before LIT2 before
  // POINT before SCREEN. Flags that name no vertex kind, such as shareable or dynamic alone, are
  // refused just like 0.
  const Case cases[] = {
      {OBJECT_VERTEX_LIT, OBJECT_VERTEX_LIT},
      {OBJECT_VERTEX_LIT | OBJECT_VERTEX_LIT2, OBJECT_VERTEX_LIT},
      {OBJECT_VERTEX_LIT2, OBJECT_VERTEX_LIT2},
      {OBJECT_VERTEX_LIT2 | OBJECT_VERTEX_POINT, OBJECT_VERTEX_LIT2},
      {OBJECT_VERTEX_POINT, OBJECT_VERTEX_POINT},
      {OBJECT_VERTEX_POINT | OBJECT_VERTEX_SCREEN, OBJECT_VERTEX_POINT},
      {OBJECT_VERTEX_SCREEN, OBJECT_VERTEX_SCREEN},
      {OBJECT_SHAREABLE | OBJECT_QUAD_CREATE_FLAGS, OBJECT_VERTEX_SCREEN},
      {0, 0},
      {OBJECT_SHAREABLE, 0},
      {OBJECT_DYNAMIC, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.createFlags);
    // The last error stays set until something overwrites it, so it is cleared for each row;
    // otherwise a refused row could pass on the code left by an earlier one.
    si->m_iLastError = 0;
    auto* object = static_cast<RecordingObject*>(renderer->CreateObject(c.createFlags, OBJECT_QUAD_RENDER_FLAGS));
    if (!c.kind) {
      EXPECT_EQ(object, nullptr);
      EXPECT_EQ(si->m_iLastError, (int)0x8100000a);
      continue;
    }
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_dwKind, c.kind);
    // Init copies the dynamic render flag into the creation flags.
    EXPECT_EQ(object->m_dwCreateFlags, c.createFlags | OBJECT_DYNAMIC);
    EXPECT_EQ(object->m_dwRenderFlags, OBJECT_QUAD_RENDER_FLAGS);
    EXPECT_EQ(object->m_pMatrix, &object->m_matLocal);
    EXPECT_TRUE(math.MatrixIsIdentity(object->m_pMatrix));
    // New objects are appended at the tail, which is how the test finds the node of the mesh just
    // made. The node keeps its own copy of creation bit 0x01 in bShareable, as exactly 0 or 1.
    EXPECT_EQ(renderer->m_plistObjects.m_pLast->pValue, object);
    EXPECT_EQ(static_cast<RefListNode*>(renderer->m_plistObjects.m_pLast)->bShareable, c.createFlags & 1);
    EXPECT_EQ(renderer->ReleaseObject(object), 0);
  }
  EXPECT_EQ(renderer->liveObjects, 0);
}

TEST_F(EngineTest, AFactoryWhoseObjectFailsItsSetUpFreesIt) {
  // Pointers to members let one loop drive all the factories: script picks the result to make fail
  // and live picks the counter that must return to 0. The factories return different types, so
  // each is wrapped in a lambda without captures that only answers whether something was made.
  struct Case {
    const char* name;
    HRESULT RecordingRenderer::*script;
    int RecordingRenderer::*live;
    bool (*make)(RecordingRenderer*);
  };
  const Case cases[] = {
      {"mesh", &RecordingRenderer::objectInitResult, &RecordingRenderer::liveObjects,
       [](RecordingRenderer* r) { return r->CreateObject(OBJECT_VERTEX_LIT, 0) != nullptr; }},
      {"index object", &RecordingRenderer::indexCreateResult, &RecordingRenderer::liveIndices,
       [](RecordingRenderer* r) { return r->CreateObjectIndex(0, INDEX_TYPE_16) != nullptr; }},
      {"texture", &RecordingRenderer::textureCreateResult, &RecordingRenderer::liveTextures,
       [](RecordingRenderer* r) { return r->CreateTexture(1, 0) != nullptr; }},
      {"shader", &RecordingRenderer::shaderCreateResult, &RecordingRenderer::liveShaders,
       [](RecordingRenderer* r) { return r->CreateShader(1, 0) != nullptr; }},
      {"stencil shadow", &RecordingRenderer::shadowCreateResult, &RecordingRenderer::liveShadows,
       [](RecordingRenderer* r) { return r->CreateStencilShadow(2, 0x80000000) != nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer->*c.script = kFail;
    EXPECT_FALSE(c.make(renderer));
    EXPECT_EQ(renderer->*c.live, 0);
    // The scripted failure is taken back so that the next row can fail only through its own
    // factory.
    renderer->*c.script = 0;
  }
  // The counts cannot be negative, so a sum of 0 proves every one of these lists empty. Stencil
  // shadows need no term of their own because they are kept in the shader list.
  EXPECT_EQ(Entries(renderer->m_plistObjects) + Entries(renderer->m_plistObjectsIndex) +
                Entries(renderer->m_plistTextures) + Entries(renderer->m_plistShaders),
            0);
}

TEST_F(EngineTest, CreateObjectIndexMakesOnlyTheTwoTypes) {
  // The refused values lie just outside the two valid types 1 and 2. The entry count at the end
  // also proves that the refused calls listed nothing.
  for (int type : {0, 3, -1}) EXPECT_EQ(renderer->CreateObjectIndex(0, type), nullptr);
  C3DObjectIndex* i16 = renderer->CreateObjectIndex(0, INDEX_TYPE_16);
  C3DObjectIndex* i32 = renderer->CreateObjectIndex(0, INDEX_TYPE_32);
  ASSERT_NE(i16, nullptr);
  ASSERT_NE(i32, nullptr);
  EXPECT_EQ(i16->m_nType, INDEX_TYPE_16);
  EXPECT_EQ(i32->m_nType, INDEX_TYPE_32);
  EXPECT_EQ(Entries(renderer->m_plistObjectsIndex), 2);
}

TEST_F(EngineTest, MeshCreatePicksTheIndexWidth) {
  struct Case {
    DWORD createFlags, vertices, indices;
    int type;
    DWORD flagsAfter;
  };
  // Type 1 is the 16-bit index object and type 2 the 32-bit one. 70000 indices choose type 2 by
  // themselves, but with bit 0x8000 set the mesh stays at type 1. 65536 vertices override that
  // bit: the type becomes 2 and the flags change from 0x8002 to 0x10002. Bit 0x10000 asks for type
  // 2 even for a tiny mesh.
  const Case cases[] = {
      {0x02, 4, 6, 1, 0x02},
      {0x02, 20000, 70000, 2, 0x02},
      {0x8002, 20000, 70000, 1, 0x8002},
      {0x8002, 65536, 6, 2, 0x10002},
      {0x10002, 4, 6, 2, 0x10002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.createFlags) + " " + std::to_string(c.vertices) + " " + std::to_string(c.indices));
    auto* mesh = static_cast<RecordingObject*>(renderer->CreateObject(c.createFlags, 0));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->Create(3, c.vertices, c.indices), 0);
    ASSERT_NE(mesh->m_pObjectIndex, nullptr);
    EXPECT_EQ(mesh->m_pObjectIndex->m_nType, c.type);
    EXPECT_EQ(mesh->m_dwCreateFlags, c.flagsAfter);
    EXPECT_EQ(mesh->m_pObjectIndex->m_nGroupCount, 3);
    EXPECT_EQ(mesh->m_pObjectIndex->m_nIndexCount, (int)c.indices);
    // Create fills the materials with defaults. The last of the three groups is examined so that a
    // fill that stops early is noticed.
    EXPECT_EQ(mesh->m_pMaterials[2].fPower, 20.0f);
    EXPECT_EQ(mesh->m_pMaterials[2].fDiffuse[3], 0.0f);
    // A second Create hands the old index object back and makes a new one.
    ASSERT_EQ(mesh->Create(1, 4, 4), 0);
    EXPECT_EQ(mesh->m_pObjectIndex->m_nGroupCount, 1);
    EXPECT_EQ(Entries(renderer->m_plistObjectsIndex), 1);
    EXPECT_EQ(renderer->liveIndices, 1);
    EXPECT_EQ(renderer->ReleaseObject(mesh), 0);
    EXPECT_EQ(renderer->liveIndices, 0);
  }
}

TEST_F(EngineTest, RecordingMeshesKeepTheFieldsTheirKindHas) {
  struct Case {
    DWORD kind;
    DWORD stride;
    bool normal, specular, uv, uv2;
  };
  // The strides are the sums of the fields: position 12 and diffuse 4 make 16, a texture pair of 8
  // makes 24, normal 12 and specular 4 make 40, and a second pair makes 48. A field added to a
  // kind must change both its stride and its flag here.
  const Case cases[] = {
      {OBJECT_VERTEX_LIT, 40, true, true, true, false},
      {OBJECT_VERTEX_LIT2, 48, true, true, true, true},
      {OBJECT_VERTEX_POINT, 16, false, false, false, false},
      {OBJECT_VERTEX_SCREEN, 24, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto* mesh = static_cast<RecordingObject*>(renderer->CreateObject(c.kind, 0));
    ASSERT_EQ(mesh->Create(1, 2, 3), 0);
    mesh->Lock();
    // Vertex 1 and index 2 are the last ones of the mesh, so the values only come back if the
    // stride is applied correctly. The numbers differ between fields, so reading at a wrong offset
    // shows up.
    mesh->SetVertex(1, 1, 2, 3, 0xFF102030, 0.25f, 0.75f, 0, 1, 0, 0xFFFFFFFF);
    mesh->SetIndex(2, 1);
    mesh->Unlock(true);
    DWORD stride = 0;
    EXPECT_NE(mesh->GetVertexStride(&stride), nullptr);
    EXPECT_EQ(stride, c.stride);
    EXPECT_EQ(mesh->vertices.size(), 2 * c.stride);
    Vec3 p, n;
    Vec2 uv, uv2;
    mesh->GetVertexPosition(&p, 1);
    mesh->GetVertexNormal(&n, 1);
    mesh->GetVertexUV(&uv, 1);
    mesh->GetVertexUV2(&uv2, 1);
    EXPECT_EQ(p.z, 3.0f);
    EXPECT_EQ(mesh->GetVertexDiffuse(1), 0xFF102030u);
    // A getter for a field the kind does not have answers zero rather than bytes of a neighbouring
    // field, so the expected value falls back to 0 wherever the row says false.
    EXPECT_EQ(n.y, c.normal ? 1.0f : 0.0f);
    EXPECT_EQ(mesh->GetVertexSpecular(1), c.specular ? 0xFFFFFFFFu : 0u);
    EXPECT_EQ(uv.y, c.uv ? 0.75f : 0.0f);
    // SetVertex writes its one pair into both pairs of the two-set kind.
    EXPECT_EQ(uv2.x, c.uv2 ? 0.25f : 0.0f);
    EXPECT_EQ(mesh->GetIndex(2), 1u);
    BYTE size = 0;
    EXPECT_NE(mesh->GetIndexStride(&size), nullptr);
    EXPECT_EQ(size, 2);
    EXPECT_EQ(mesh->locks, 1);
    EXPECT_EQ(mesh->unlocks, 1);
  }
}

// --- release answers ---

TEST_F(EngineTest, ReleaseAnswersForNullUnlistedAndListedObjects) {
  // These objects live on the stack and never enter a list, so a release that deleted one would
  // corrupt memory. The kind is read from m_dwCreateFlags, not from the constructor's argument:
  // unlistedMesh has it set and gets as far as the list search, while noKind does not.
  RecordingObject unlistedMesh(renderer, OBJECT_VERTEX_LIT);
  unlistedMesh.m_dwCreateFlags = OBJECT_VERTEX_LIT;
  RecordingObject noKind(renderer, OBJECT_VERTEX_LIT);
  RecordingObjectIndex unlistedIndex(renderer);
  unlistedIndex.m_nType = 1;
  RecordingObjectIndex badType(renderer);
  RecordingTexture unlistedTexture(renderer);
  RecordingShader unlistedShader(renderer);
  RecordingStencilShadow unlistedShadow(renderer);
  struct Case {
    const char* name;
    HRESULT result, expected;
  };
  // The release calls run while this array is being initialised, so all of them are over before
  // the first comparison. The answers are not uniform: an unlisted mesh is a failure, but an
  // unlisted index object, texture, shader or shadow answers 0.
  const Case cases[] = {
      {"null mesh", renderer->ReleaseObject(nullptr), kFail},
      {"mesh without a vertex kind", renderer->ReleaseObject(&noKind), kFail},
      {"mesh not listed", renderer->ReleaseObject(&unlistedMesh), kFail},
      {"null index object", renderer->ReleaseObjectIndex(nullptr), kFail},
      {"index object of another type", renderer->ReleaseObjectIndex(&badType), kFail},
      {"index object not listed", renderer->ReleaseObjectIndex(&unlistedIndex), 0},
      {"null texture", renderer->ReleaseTexture(nullptr), kFail},
      {"texture not listed", renderer->ReleaseTexture(&unlistedTexture), 0},
      {"null shader", renderer->ReleaseShader(nullptr), kFail},
      {"shader not listed", renderer->ReleaseShader(&unlistedShader), 0},
      {"null stencil shadow", renderer->ReleaseStencilShadow(nullptr), kFail},
      {"stencil shadow not listed", renderer->ReleaseStencilShadow(&unlistedShadow), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.name;
  // Nothing unlisted was freed: the stack objects above are the only ones alive.
  EXPECT_EQ(renderer->liveObjects, 2);
  EXPECT_EQ(renderer->liveIndices, 2);
  EXPECT_EQ(renderer->liveTextures, 1);

  // A mesh still referenced answers 0x80000001 and stays; the last reference frees it.
  C3DObject* mesh = renderer->CreateObject(OBJECT_SHAREABLE | OBJECT_VERTEX_LIT, 0);
  // GetLast makes the tail, which is the mesh just created, the list's current node, and
  // AddRefCurrent then raises that node to two references. Nothing may move the list's position
  // between the two calls. Unlike a texture, which answers 0 while still shared, the mesh reports
  // failure on its first release.
  renderer->m_plistObjects.GetLast();
  renderer->m_plistObjects.AddRefCurrent();
  EXPECT_EQ(renderer->ReleaseObject(mesh), kFail);
  EXPECT_EQ(renderer->liveObjects, 3);
  EXPECT_EQ(renderer->ReleaseObject(mesh), 0);
  EXPECT_EQ(renderer->liveObjects, 2);
}

TEST_F(EngineTest, ShadersAndStencilShadowsShareOneList) {
  C3DShader* shareable = renderer->CreateShader(1, 0);
  C3DShader* own = renderer->CreateShader(0, 0);
  C3DStencilShadow* shadow = renderer->CreateStencilShadow(3, 0x80000000);
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->m_nCasters, 3u);
  EXPECT_EQ(shadow->m_dwShadowColor, 0x80000000u);
  EXPECT_EQ(Entries(renderer->m_plistShaders), 3);
  const RefListNode* node = static_cast<const RefListNode*>(renderer->m_plistShaders.m_pFirst);
  std::vector<int> shareableBytes;
  for (; node; node = static_cast<const RefListNode*>(node->pNext)) shareableBytes.push_back(node->bShareable);
  // The entries appear in creation order, with the stencil shadow last. It takes no shareable
  // argument and is listed as not shareable, like the shader made with 0.
  EXPECT_EQ(shareableBytes, (std::vector<int>{1, 0, 0}));
  EXPECT_EQ(renderer->ReleaseStencilShadow(shadow), 0);
  EXPECT_EQ(renderer->ReleaseShader(own), 0);
  EXPECT_EQ(renderer->liveShadows, 0);
  EXPECT_EQ(renderer->liveShaders, 1);
  (void)shareable;
}

// --- display modes, lights and frames ---

TEST_F(EngineTest, LightingInitProgramsTheAskedLights) {
  struct Case {
    DWORD count;
    Strings lights;
  };
  // A count with all bits set is not taken literally; it selects the renderer's own number of
  // lights, which is two here. Any other count programs exactly that many, starting at light 0,
  // and 0 programs none.
  const Case cases[] = {
      {0, {}},
      {0xFFFFFFFF, {"SetLight 0", "SetLight 1"}},
      {3, {"SetLight 0", "SetLight 1", "SetLight 2"}},
  };
  for (const Case& c : cases) {
    renderer->deviceCalls.clear();
    EXPECT_EQ(renderer->LightingInit(c.count), 0);
    EXPECT_EQ(renderer->deviceCalls, c.lights) << c.count;
  }
}

TEST_F(EngineTest, SetDisplayModeStoresTheModeRestoresObjectsAndSetsTheViewport) {
  ASSERT_EQ(renderer->Load(nullptr), 0);
  // The scales and the odd sizes are chosen so that both extents have a fraction to lose: 801 x
  // 1.5 = 1201.5 becomes 1201 and 601 x 0.5 = 300.5 becomes 300. Rounding to nearest would give
  // 1202 for the width.
  si->m_fScaleX = 1.5f;
  si->m_fScaleY = 0.5f;
  struct Case {
    const char* name;
    bool restore;
    int failingMesh;  // -1: none
    HRESULT expected;
    Strings meshCalls[3];
    Strings indexCalls;
    bool viewport;
  };
  // In the last row the second mesh fails, so it is still called but the third mesh, the index
  // object and the viewport are not. The mode itself is stored before the walk: size, depth,
  // fullscreen and window are expected in this row as well.
  const Case cases[] = {
      {"no restore", false, -1, 0, {{}, {}, {}}, {}, true},
      {"every object restored in list order", true, -1, 0, {{"Restore"}, {"Restore"}, {"Restore"}}, {"Restore"}, true},
      {"the first failure stops the walk", true, 1, kFail, {{"Restore"}, {"Restore"}, {}}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingObject* meshes[3];
    for (int i = 0; i < 3; ++i) {
      meshes[i] = static_cast<RecordingObject*>(renderer->CreateObject(OBJECT_VERTEX_LIT, 0));
      // Creating an object already logs a call. Clearing the log here leaves only what
      // SetDisplayMode causes.
      meshes[i]->calls.clear();
      if (i == c.failingMesh) meshes[i]->restoreResult = kFail;
    }
    auto* index = static_cast<RecordingObjectIndex*>(renderer->CreateObjectIndex(0, INDEX_TYPE_16));
    index->calls.clear();
    renderer->deviceCalls.clear();
    // This is no real window. It is only a recognisable value that must turn up unchanged in
    // m_hWnd.
    HWND window = reinterpret_cast<HWND>(uintptr_t{0x1234});
    EXPECT_EQ(renderer->SetDisplayMode(window, 801, 601, true, 32, c.restore), c.expected);
    EXPECT_EQ(si->m_wVirtualWidth, 801);
    EXPECT_EQ(si->m_wVirtualHeight, 601);
    EXPECT_EQ(si->m_bFullscreen, 1);
    EXPECT_EQ(si->m_byDepth, 32);
    EXPECT_EQ(si->m_hWnd, window);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(meshes[i]->calls, c.meshCalls[i]) << i;
    EXPECT_EQ(index->calls, c.indexCalls);
    // Extents are floor(size x scale).
    EXPECT_EQ(renderer->deviceCalls, c.viewport ? Strings{"SetViewport 0,0,1201,300"} : Strings{});
    // The walk visits everything listed, so each row has to remove its objects, or the next row
    // would restore them too, including the mesh scripted to fail.
    for (RecordingObject* mesh : meshes) renderer->ReleaseObject(mesh);
    renderer->ReleaseObjectIndex(index);
  }
}

TEST_F(EngineTest, RestoreDisplayModeInvalidatesUntilTheFirstFailure) {
  struct Case {
    const char* name;
    bool invalidate;
    HRESULT meshResult, indexResult, expected;
    Strings meshCalls, indexCalls;
  };
  // Only the first index object is given a failing result. It comes before the second in the list,
  // so a single "Invalidate" shows that the walk stopped there.
  const Case cases[] = {
      {"not asked", false, 0, 0, 0, {}, {}},
      {"meshes then index objects", true, 0, 0, 0, {"Invalidate"}, {"Invalidate", "Invalidate"}},
      {"a failing index object", true, 0, kFail, kFail, {"Invalidate"}, {"Invalidate"}},
      {"a failing mesh stops before the index objects", true, kFail, 0, kFail, {"Invalidate"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* mesh = static_cast<RecordingObject*>(renderer->CreateObject(OBJECT_VERTEX_LIT, 0));
    mesh->invalidateResult = c.meshResult;
    auto* index = static_cast<RecordingObjectIndex*>(renderer->CreateObjectIndex(0, INDEX_TYPE_16));
    index->invalidateResult = c.indexResult;
    auto* second = static_cast<RecordingObjectIndex*>(renderer->CreateObjectIndex(0, INDEX_TYPE_16));
    EXPECT_EQ(renderer->RestoreDisplayMode(c.invalidate), c.expected);
    // The two logs are joined with each object's creation entry left out. When both are
    // invalidated, "Create", "Invalidate" plus the tail of the second log gives "Create",
    // "Invalidate", "Invalidate", and the erase below drops the leading "Create". Skipping the
    // first entry relies on creation having logged exactly one call.
    Strings indexCalls = index->calls;
    indexCalls.insert(indexCalls.end(), second->calls.begin() + 1, second->calls.end());
    indexCalls.erase(indexCalls.begin());  // the index objects' own "Create"
    EXPECT_EQ(Strings(mesh->calls.begin() + 1, mesh->calls.end()), c.meshCalls);
    EXPECT_EQ(indexCalls, c.indexCalls);
    renderer->ReleaseObject(mesh);
    renderer->ReleaseObjectIndex(index);
    renderer->ReleaseObjectIndex(second);
  }
}

TEST_F(EngineTest, RecordingFramesClearBeginApplyAndPresent) {
  ASSERT_EQ(renderer->Load(nullptr), 0);
  EXPECT_EQ(si->m_dwCurrentMaxTextureWidth, 4096u);
  EXPECT_EQ(si->m_dwMaxTextureHeight, 4096u);
  ASSERT_NE(renderer->m_pView, nullptr);
  // Only the device log is cleared, so it holds a single frame from here on. The renderer's other
  // log, calls, is left alone, which is why "Load" still leads the list below.
  renderer->deviceCalls.clear();
  EXPECT_EQ(renderer->BeginFrame(), 0);
  EXPECT_EQ(renderer->EndFrame(), 0);
  EXPECT_EQ(renderer->deviceCalls, (Strings{"Clear", "BeginScene", "FogingInit", "SetLight 0", "SetLight 1",
                                            "Apply3D", "EndScene", "Present"}));
  EXPECT_EQ(renderer->calls, (Strings{"Load", "BeginFrame", "EndFrame"}));
  EXPECT_EQ(renderer->framesEnded, 1);
}

// --- containers ---

TEST_F(EngineTest, ContainerFactoriesSetTheClassFlags) {
  struct Case {
    C3DContainer* node;
    DWORD classFlags;
  };
  // The type passed in carries 0xFF in its top byte. The node must report 0x123 as its type and
  // take its class flags from the factory, so whatever a caller puts in the top byte cannot change
  // the class.
  const Case cases[] = {
      {renderer->CreateContainer(0xFF000123, false), 0},
      {renderer->CreateContainerObject(0xFF000123, true), 0x01000000},
      {renderer->CreateContainerText(0xFF000123, false), 0x02000000},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.node, nullptr);
    EXPECT_EQ(c.node->GetType(), 0x123u);
    EXPECT_EQ(c.node->GetClassFlags(), c.classFlags);
    EXPECT_EQ(c.node->m_pRoot, c.node);
    EXPECT_EQ(c.node->m_pOwner, c.node);
  }
  EXPECT_TRUE(cases[1].node->IsOwner());
  EXPECT_EQ(Entries(renderer->m_listContainer), 3);
  for (const Case& c : cases) EXPECT_EQ(renderer->ReleaseContainer(c.node), 0);
  EXPECT_EQ(Entries(renderer->m_listContainer), 0);
}

TEST_F(EngineTest, ReleaseContainerFollowsTheAttachCount) {
  C3DContainer* parentA = renderer->CreateContainer(1, false);
  C3DContainer* parentB = renderer->CreateContainer(2, false);
  C3DContainer* shared = renderer->CreateContainer(3, false);
  C3DContainer* child = renderer->CreateContainerObject(4, false);
  C3DContainer* grandChild = renderer->CreateContainerText(5, false);
  // Five nodes are listed: shared with child and grandChild beneath it, and the two parents that
  // each attach shared.
  ASSERT_EQ(shared->AttachChild(child, true), 0);
  ASSERT_EQ(child->AttachChild(grandChild, true), 0);
  ASSERT_EQ(parentA->AttachChild(shared, true), 0);
  ASSERT_EQ(parentB->AttachChild(shared, true), 0);
  EXPECT_EQ(shared->GetAttachCount(), 2);

  // Attached twice: the count drops to 1, the node stays listed, its sub-tree is gone.
  EXPECT_EQ(renderer->ReleaseContainer(shared), kFail);
  EXPECT_EQ(shared->GetAttachCount(), 1);
  EXPECT_EQ(Entries(shared->m_listChildren), 0);
  EXPECT_EQ(Entries(renderer->m_listContainer), 3);

  // Releasing a parent releases its last attachment of the shared node with it.
  EXPECT_EQ(renderer->ReleaseContainer(parentB), 0);
  EXPECT_EQ(Entries(renderer->m_listContainer), 1);
  EXPECT_EQ(renderer->m_listContainer.m_pFirst->pValue, parentA);
  EXPECT_EQ(renderer->ReleaseContainer(nullptr), kFail);
}

TEST_F(EngineTest, ReleaseContainerRefusesNodesItDidNotMake) {
  // Not listed: refused, not deleted.
  C3DContainer outside(si, 7, false);
  EXPECT_EQ(renderer->ReleaseContainer(&outside), kFail);
  // An unknown class is unlisted but not deleted.
  auto* odd = new C3DContainer(si, 0x05000007, false);
  renderer->m_listContainer.AddTail(odd);
  EXPECT_EQ(renderer->ReleaseContainer(odd), kFail);
  EXPECT_EQ(Entries(renderer->m_listContainer), 0);
  delete odd;
}

TEST_F(EngineTest, ReleaseContainerChildrenKeepsTheNode) {
  C3DContainer* root = renderer->CreateContainer(1, true);
  C3DContainer* a = renderer->CreateContainer(2, false);
  C3DContainer* b = renderer->CreateContainerText(3, false);
  // One link is made with true and the other with false. Both nodes below root are released all
  // the same, so only root of the three stays listed.
  root->AttachChild(a, true);
  a->AttachChild(b, false);
  EXPECT_EQ(renderer->ReleaseContainerChildren(root), 0);
  EXPECT_EQ(Entries(root->m_listChildren), 0);
  EXPECT_EQ(Entries(renderer->m_listContainer), 1);
  EXPECT_EQ(renderer->ReleaseContainerChildren(nullptr), kFail);
}

// --- the leak report ---

TEST_F(EngineTest, UnloadReportsWhatIsStillListedAndFreesIt) {
  // The positions in leaks follow the renderer's lists: 0 meshes, 1 index objects, 2 textures, 3
  // shaders together with stencil shadows, and 5 containers. Position 4 is 0 in every row.
  struct Case {
    const char* name;
    void (*leave)(RecordingRenderer*);
    int leaks[eEngineListCount];
  };
  const Case cases[] = {
      {"nothing left", [](RecordingRenderer*) {}, {0, 0, 0, 0, 0, 0}},
      {"a mesh hands its index object and textures back before they are counted",
       [](RecordingRenderer* r) {
         // Each row runs on a new renderer, so faked loads are switched on here for the file name
         // that stands for no real picture.
         r->fakeTextureLoads = true;
         C3DObject* mesh = r->CreateObject(OBJECT_VERTEX_LIT, 0);
         mesh->Create(2, 4, 6);
         C3DTexture* t = r->FindOrLoadTextureFromFile(1, 0, u"a.png");
         // The mesh has two groups, so the texture stands at three references and at two after the
         // release below. Freeing the mesh hands those two back along with its index object.
         // Meshes must therefore go first: counting the other lists before that would report 1, 1,
         // 1 instead of 1, 0, 0.
         mesh->SetTexture(t, 0);
         r->ReleaseTexture(t);
       },
       {1, 0, 0, 0, 0, 0}},
      {"a texture and an index object nobody released",
       [](RecordingRenderer* r) {
         // The returned pointers are dropped on purpose, so only the renderer's lists can still
         // reach these objects when Unload frees them.
         r->CreateTexture(1, 0);
         r->CreateTexture(0, 0);
         r->CreateObjectIndex(0, INDEX_TYPE_32);
       },
       {0, 1, 2, 0, 0, 0}},
      {"shaders and stencil shadows",
       [](RecordingRenderer* r) {
         r->CreateShader(1, 0);
         r->CreateStencilShadow(1, 0);
       },
       {0, 0, 0, 2, 0, 0}},
      {"a container tree",
       [](RecordingRenderer* r) {
         // The text node hangs below root but is also an entry in the renderer's own list, so the
         // tree counts as two leaks and not one.
         C3DContainer* root = r->CreateContainer(1, true);
         root->AttachChild(r->CreateContainerText(2, false), true);
       },
       {0, 0, 0, 0, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* fresh = new RecordingRenderer(si);
    // The world is pointed at the new renderer for the length of the row, while both renderers
    // share the same infos. Unload is checked on an object of its own, and the fixture's renderer
    // is left untouched.
    world.Set3DEngine(fresh);
    c.leave(fresh);
    EXPECT_EQ(fresh->Unload(), 0);
    for (int i = 0; i < eEngineListCount; ++i) EXPECT_EQ(fresh->leaksAtUnload[i], c.leaks[i]) << "list " << i;
    EXPECT_EQ(fresh->liveObjects + fresh->liveIndices + fresh->liveTextures + fresh->liveShaders +
                  fresh->liveShadows,
              0);
    EXPECT_EQ(Entries(fresh->m_plistObjects) + Entries(fresh->m_plistObjectsIndex) +
                  Entries(fresh->m_plistTextures) + Entries(fresh->m_plistShaders) +
                  Entries(fresh->m_listContainer),
              0);
    delete fresh;
  }
  // The last fresh renderer has just been deleted, so the world must get the fixture's renderer
  // back before the fixture is torn down, or it would keep a pointer to freed memory.
  world.Set3DEngine(renderer);
}

}  // namespace
