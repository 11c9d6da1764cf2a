/*
 * Keeps the part of a mesh that does not depend on a graphics API: counts, flags, colour, name,
 * per-group materials and textures, and an index object obtained from the engine behind
 * SharedInfos. Drawing, vertex storage and texture loading are stubs for derived classes, and the
 * shared code reaches them through virtual calls. Model loads read a raw record, check its ranges,
 * size the mesh with Create, then write indices, vertices, groups and textures between Lock and
 * Unlock; saves copy the same data back. Bounds and ray queries lock too, and find a group through
 * the id stored at its position. Release must run before destruction, since the destructor frees
 * arrays without returning engine references.
 */
#include "mesh/3DObject.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Log.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Strings.h"
#include "WideText.h"
#include "math/3DMath.h"
#include "mesh/3DObjectIndex.h"
#include "model/3DObjectRaw.h"
#include "model/ModelFormats.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"
#include "render/3DView.h"

// Hands out a reference to a static table, so the result stays valid for the life of the program.
// The argument must be one kind bit, as ObjectVertexKind returns it: a whole creation flag word
// matches no case and falls to the lit layout.
const ObjectVertexLayout& ObjectVertexLayoutOf(DWORD dwKind) {
#define KESTRIN_AT(type, field) (int)offsetof(type, field)
  static const ObjectVertexLayout kLit = {
      (int)sizeof(ObjectVertexLit),           KESTRIN_AT(ObjectVertexLit, x),        KESTRIN_AT(ObjectVertexLit, nx),
      KESTRIN_AT(ObjectVertexLit, diffuse),   KESTRIN_AT(ObjectVertexLit, specular), KESTRIN_AT(ObjectVertexLit, u),
      -1};
  // Six floats put diffuse at byte 24 and specular at 28, so the first texture pair starts at 32
  // and the second at 40, in a stride of 48.
  static const ObjectVertexLayout kLit2 = {
      (int)sizeof(ObjectVertexLit2),          KESTRIN_AT(ObjectVertexLit2, x),        KESTRIN_AT(ObjectVertexLit2, nx),
      KESTRIN_AT(ObjectVertexLit2, diffuse),  KESTRIN_AT(ObjectVertexLit2, specular), KESTRIN_AT(ObjectVertexLit2, u),
      KESTRIN_AT(ObjectVertexLit2, u2)};
  static const ObjectVertexLayout kPoint = {
      (int)sizeof(ObjectVertexPoint), KESTRIN_AT(ObjectVertexPoint, x), -1, KESTRIN_AT(ObjectVertexPoint, diffuse),
      -1, -1, -1};
  // With no normal or specular, diffuse follows the position at byte 12 and the texture pair
  // starts at 16. Code using these offsets has to test for -1 before adding one to a vertex
  // address.
  static const ObjectVertexLayout kScreen = {
      (int)sizeof(ObjectVertexScreen), KESTRIN_AT(ObjectVertexScreen, x),  -1, KESTRIN_AT(ObjectVertexScreen, diffuse),
      -1,                              KESTRIN_AT(ObjectVertexScreen, u), -1};
#undef KESTRIN_AT
  switch (dwKind) {
    case OBJECT_VERTEX_LIT2:
      return kLit2;
    case OBJECT_VERTEX_POINT:
      return kPoint;
    case OBJECT_VERTEX_SCREEN:
      return kScreen;
    default:
      return kLit;
  }
}

DWORD ObjectVertexKind(DWORD dwCreateFlags) {
  // The order of this array settles which kind wins when several bits are set: 0x12 holds both
  // 0x02 and 0x10 and gives 0x02. A word with no kind bit gives 0, which ObjectVertexLayoutOf
  // treats as lit.
  static const DWORD kKinds[] = {OBJECT_VERTEX_LIT, OBJECT_VERTEX_LIT2, OBJECT_VERTEX_POINT, OBJECT_VERTEX_SCREEN};
  for (DWORD kind : kKinds)
    if (dwCreateFlags & kind) return kind;
  return 0;
}

C3DObject::C3DObject(SharedInfos* pSharedInfos) {
  m_pSharedInfos = pSharedInfos;
  m_matLocal = Matrix{};
  m_pMatrix = nullptr;
}

C3DObject::~C3DObject() {
  free(m_pGroupTextures);
  free(m_pMaterials);
  delete[] m_szName;
}

// SetPointSize reads the sprite limits from SharedInfos, so m_pSharedInfos must be valid by now.
// UseOwnMatrix comes before Identity because the constructor left m_pMatrix null.
HRESULT C3DObject::Init() {
  SetPointSize(1.0f);
  UseOwnMatrix();
  Identity();
  // Only the dynamic bit is carried over, so the render flags have to be set before Init runs; a
  // bit added to them later does not reach the creation flags by this route.
  m_dwCreateFlags |= m_dwRenderFlags & OBJECT_DYNAMIC;
  return K_OK;
}

// Gives the index object and the textures back to the engine, then frees the arrays and returns to
// an identity matrix of its own. The pointers and the group count are cleared, so a second call
// finds nothing left to hand back.
HRESULT C3DObject::Release() {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  if (m_pObjectIndex) {
    // Failing here leaves the textures, materials and group count untouched, so the mesh is still
    // whole and Release can be tried again.
    if (!engine || engine->ReleaseObjectIndex(m_pObjectIndex) < 0) return K_FAIL;
    m_pObjectIndex = nullptr;
  }
  if (m_pGroupTextures && engine) {
    for (DWORD g = 0; g < m_nGroupCount; ++g) {
      engine->ReleaseTexture(m_pGroupTextures[g][0]);
      engine->ReleaseTexture(m_pGroupTextures[g][1]);
    }
  }
  free(m_pGroupTextures);
  m_pGroupTextures = nullptr;
  free(m_pMaterials);
  m_pMaterials = nullptr;
  m_nGroupCount = 0;
  UseOwnMatrix();
  Identity();
  return K_OK;
}

HRESULT C3DObject::Render() { return K_OK; }
HRESULT C3DObject::RenderGroup(int) { return K_OK; }
HRESULT C3DObject::SetTexture(C3DTexture*, int) { return K_OK; }
HRESULT C3DObject::SetGroupTexture(C3DTexture*, int, int) { return K_OK; }

// Keeps the low 24 bits and puts the low eight bits of iAlpha on top: colour 0xFF112233 with alpha
// 0x80 becomes 0x80112233. Higher bits of iAlpha are shifted out, so 256 acts as 0.
DWORD C3DObject::SetAlpha(int iAlpha) {
  m_dwColor = ((DWORD)iAlpha << 24) | (m_dwColor & 0x00FFFFFF);
  return m_dwColor;
}

void C3DObject::SetColor(DWORD dwColor) { m_dwColor = dwColor; }

// Does nothing when there is no engine or the engine has no view yet.
void C3DObject::ApplyTransform() {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  if (engine && engine->m_pView) engine->m_pView->Apply3D();
}

HRESULT C3DObject::RenderGeometry() { return K_OK; }
HRESULT C3DObject::RenderGroupGeometry(int) { return K_OK; }
HRESULT C3DObject::PrepareGroup(int) { return K_OK; }
HRESULT C3DObject::DrawPrimitives(DWORD, int, int, int, int) { return K_OK; }
void C3DObject::FinishRender() {}

void* C3DObject::GetIndexStride(BYTE* pbyIndexSize) {
  if (m_pObjectIndex) return m_pObjectIndex->GetIndexData(pbyIndexSize);
  if (pbyIndexSize) *pbyIndexSize = 0;
  return nullptr;
}

void* C3DObject::GetVertexStride(DWORD* pdwStride) {
  if (pdwStride) *pdwStride = 0;
  return nullptr;
}

namespace {

// Create applies this to each group because malloc leaves the material array unset; LoadFromRaw
// later overwrites it with the model's own values.
void DefaultMaterial(C3DObjectMaterial* m) {
  *m = C3DObjectMaterial{{1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
                         {0.0f, 0.0f, 0.0f, 1.0f}, 20.0f};
}

}  // namespace

// Can be called again on a mesh that already has contents: the old textures and index object go
// back to the engine first. On failure the mesh may be partly rebuilt, with the new counts already
// stored, so it must not be used until a later Create succeeds.
HRESULT C3DObject::Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  // A 16-bit index cannot number every vertex of a mesh this large, so the wide type overrides a
  // request for the narrow one. The change stays in m_dwCreateFlags and also governs later Create
  // calls.
  if (nVertexCount > 0xFFFF) m_dwCreateFlags = (m_dwCreateFlags & ~OBJECT_INDEX16) | OBJECT_INDEX32;
  // The old texture pointers each hold a reference: hand them back before the array goes.
  if (m_pGroupTextures && engine) {
    // This loop needs the old m_nGroupCount and the old array, so it has to come before both are
    // replaced below.
    for (DWORD g = 0; g < m_nGroupCount; ++g) {
      if (m_pGroupTextures[g][0]) engine->ReleaseTexture(m_pGroupTextures[g][0]);
      if (m_pGroupTextures[g][1]) engine->ReleaseTexture(m_pGroupTextures[g][1]);
    }
  }
  m_nVertexCount = nVertexCount;
  m_nGroupCount = nGroupCount;
  free(m_pGroupTextures);
  // At least one element is requested because calloc may return null for a size of zero, which the
  // next line would take for a failure. The zero fill matters as well: null entries mark stages
  // without a texture, and the release loop above skips them.
  m_pGroupTextures = static_cast<C3DTexture* (*)[2]>(calloc(nGroupCount ? nGroupCount : 1, sizeof(*m_pGroupTextures)));
  if (!m_pGroupTextures) return K_FAIL;
  free(m_pMaterials);
  m_pMaterials = static_cast<C3DObjectMaterial*>(malloc((nGroupCount ? nGroupCount : 1) * sizeof(C3DObjectMaterial)));
  if (!m_pMaterials) return K_FAIL;
  for (DWORD g = 0; g < nGroupCount; ++g) DefaultMaterial(&m_pMaterials[g]);
  if (!engine) return K_FAIL;
  if (m_pObjectIndex) {
    if (engine->ReleaseObjectIndex(m_pObjectIndex) < 0) return K_FAIL;
    m_pObjectIndex = nullptr;
  }
  int type;
  // An explicit width flag decides first, 16-bit before 32-bit. With neither set, the index count
  // decides: 65535 indices get 16-bit storage and 65536 get 32-bit.
  if (m_dwCreateFlags & OBJECT_INDEX16)
    type = INDEX_TYPE_16;
  else if (m_dwCreateFlags & OBJECT_INDEX32)
    type = INDEX_TYPE_32;
  else
    type = nIndexCount <= 0xFFFF ? INDEX_TYPE_16 : INDEX_TYPE_32;
  m_pObjectIndex = engine->CreateObjectIndex(nIndexCount, type);
  if (!m_pObjectIndex) return K_FAIL;
  // If the groups cannot be made, the index object stays in m_pObjectIndex, and the next Create or
  // Release hands it back.
  return m_pObjectIndex->CreateGroups((int)nGroupCount, (int)nIndexCount) < 0 ? K_FAIL : K_OK;
}

// Locks only the index object; a class with its own vertex storage has to lock that in its
// override. The index object's result is not passed on.
HRESULT C3DObject::Lock() {
  if (m_pObjectIndex) m_pObjectIndex->Lock();
  return K_OK;
}

void C3DObject::SetIndex(int iPosition, DWORD dwValue) {
  if (m_pObjectIndex) m_pObjectIndex->SetIndex(iPosition, dwValue);
}

// 0xFFFFFFFF stands for "no index". ForGroupVertices and IntersectRay skip that value instead of
// using it as a vertex number.
DWORD C3DObject::GetIndex(int iPosition) { return m_pObjectIndex ? m_pObjectIndex->GetIndex(iPosition) : 0xFFFFFFFF; }

void C3DObject::SetVertex(int, float, float, float, DWORD, float, float, float, float, float, DWORD) {}
void C3DObject::SetVertexPosition(int, const Vec3*) {}
void C3DObject::SetVertexUV(int, const Vec2*) {}
void C3DObject::SetVertexUV2(int, const Vec2*) {}
void C3DObject::SetVertexNormal(int, const Vec3*) {}
void C3DObject::SetVertexDiffuse(int, DWORD) {}
void C3DObject::SetVertexSpecular(int, DWORD) {}
void C3DObject::GetVertex(int, Vec3*, DWORD*, Vec2*, Vec3*, DWORD*) {}

Vec3* C3DObject::GetVertexPosition(Vec3* pOut, int) {
  *pOut = Vec3{};
  return pOut;
}

Vec2* C3DObject::GetVertexUV(Vec2* pOut, int) {
  *pOut = Vec2{};
  return pOut;
}

Vec2* C3DObject::GetVertexUV2(Vec2* pOut, int) {
  *pOut = Vec2{};
  return pOut;
}

Vec3* C3DObject::GetVertexNormal(Vec3* pOut, int) {
  *pOut = Vec3{};
  return pOut;
}

DWORD C3DObject::GetVertexDiffuse(int) { return 0; }
DWORD C3DObject::GetVertexSpecular(int) { return 0; }

void C3DObject::GetGroupRecord(int iGroup, ObjectGroupRecord* pOut) {
  GetGroup(iGroup, &pOut->iBaseVertex, &pOut->iVertexCount, &pOut->iStartIndex, &pOut->iIndexCount,
           &pOut->iPrimitiveCount, &pOut->iPrimitiveType, &pOut->iCullMode, &pOut->iId);
}

// Without an index object none of the outputs is written, so callers should set them beforehand if
// Create may not have run.
void C3DObject::GetGroup(int iGroup, int* pBaseVertex, int* pVertexCount, int* pStartIndex, int* pIndexCount,
                         int* pPrimitiveCount, int* pPrimitiveType, int* pCullMode, int* pId) {
  if (m_pObjectIndex)
    m_pObjectIndex->GetGroup(iGroup, pBaseVertex, pVertexCount, pStartIndex, pIndexCount, pPrimitiveCount,
                             pPrimitiveType, pCullMode, pId);
}

HRESULT C3DObject::Unlock(bool) { return K_OK; }

void C3DObject::SetPrimitiveType(int iType) {
  for (DWORD g = 0; g < m_nGroupCount; ++g) SetGroupPrimitiveType((int)g, iType);
}

// Needs the index object from a successful Create and a valid group number; neither is checked
// here. The loop in SetPrimitiveType avoids the call on an empty mesh because its group count is
// 0.
void C3DObject::SetGroupPrimitiveType(int iGroup, int iType) {
  m_pObjectIndex->GetGroupRecord(iGroup)->iPrimitiveType = iType;
}

int C3DObject::GetGroupPrimitiveType(int iGroup) { return m_pObjectIndex->GetGroupRecord(iGroup)->iPrimitiveType; }

void C3DObject::SetCullMode(int iMode) {
  for (DWORD g = 0; g < m_nGroupCount; ++g) SetGroupCullMode((int)g, iMode);
}

void C3DObject::SetGroupCullMode(int iGroup, int iMode) { m_pObjectIndex->GetGroupRecord(iGroup)->iCullMode = iMode; }

int C3DObject::GetGroupCullMode(int iGroup) { return m_pObjectIndex->GetGroupRecord(iGroup)->iCullMode; }

HRESULT C3DObject::ComputeFlatNormals() { return K_OK; }
HRESULT C3DObject::ComputeSmoothNormals() { return K_OK; }

// With limits of 1 and 64, a factor of 1 gives 63 and a factor of 0.5 gives 31.5.
void C3DObject::SetPointSize(float fFactor) {
  m_fPointSize = (m_pSharedInfos->m_fPointSpriteMaxSize - m_pSharedInfos->m_fPointSpriteMinSize) * fFactor;
}

// The texture loaders fail in this class. LoadFromRaw calls the single-group ones virtually, so a
// model with named textures loads fully only through a class that overrides them.
HRESULT C3DObject::MakeTextureFromAddress(DWORD, DWORD, const BYTE*, DWORD, int, const WCHAR*) { return K_FAIL; }
HRESULT C3DObject::MakeOneTextureFromAddress(DWORD, DWORD, const BYTE*, DWORD, int, int, const WCHAR*) {
  return K_FAIL;
}
HRESULT C3DObject::LoadTextureFromPacker(DWORD, DWORD, PackerRecord*, int) { return K_FAIL; }
HRESULT C3DObject::LoadOneTextureFromPacker(DWORD, DWORD, PackerRecord*, int, int) { return K_FAIL; }
HRESULT C3DObject::LoadTextureFromFile(DWORD, DWORD, const WCHAR*, int) { return K_FAIL; }
HRESULT C3DObject::LoadOneTextureFromFile(DWORD, DWORD, const WCHAR*, int, int) { return K_FAIL; }
HRESULT C3DObject::SaveTextureToFile(const WCHAR*) { return K_FAIL; }
C3DTexture* C3DObject::GetTexture(int, int) { return nullptr; }
HRESULT C3DObject::ReleaseTextures(int) { return K_OK; }
HRESULT C3DObject::ReleaseTexture(int, int) { return K_OK; }

namespace {

// The record's ranges must hold before any of it reaches the mesh: every group within the
// totals, every index of a group within the vertex count once its base is added. The sum
// wraps at 32 bits as the readers and back ends compute it, so old models with negative
// indices still load. Texture names are checked per group where they are joined.
bool IsRecordSound(const C3DObjectRawData& d) {
  // Arrays that LoadFromRaw reads without a null test are required here. Positions, normals,
  // colours and texture data are optional, as the loader has a default for each.
  if (d.m_nGroupCount && (!d.m_pGroups || !d.m_pMaterials)) return false;
  if (d.m_nIndexCount && !d.m_pIndices) return false;
  // The counts are later cast to int for group ids, SetIndex and SetVertex, so none may exceed the
  // largest positive int.
  if (d.m_nVertexCount > 0x7FFFFFFF || d.m_nIndexCount > 0x7FFFFFFF || d.m_nGroupCount > 0x7FFFFFFF) return false;
  for (DWORD g = 0; g < d.m_nGroupCount; ++g) {
    const ObjectGroupRecord& r = d.m_pGroups[g];
    // An id of -1 is accepted and names no record; GroupAt later rejects such a position.
    if (r.iId < -1 || r.iId >= (int)d.m_nGroupCount) return false;
    if (r.iVertexCount < 0 || r.iStartIndex < 0 || r.iIndexCount < 0) return false;
    // A negative base is an old file's wrapped one: its indices are checked below.
    if (r.iBaseVertex >= 0 && (uint64_t)r.iBaseVertex + (uint64_t)r.iVertexCount > d.m_nVertexCount) return false;
    // Added in 64 bits so that a large start and count cannot wrap to a small sum. This test must
    // come before the index loop, which relies on it to stay inside m_pIndices.
    if ((uint64_t)r.iStartIndex + (uint64_t)r.iIndexCount > d.m_nIndexCount) return false;
    // Adding in 32 bits lets a negative base work: base -4 is 0xFFFFFFFC, and index 10 plus that
    // wraps to vertex 6. Index 3 would wrap to 0xFFFFFFFF and be refused.
    for (int k = 0; k < r.iIndexCount; ++k)
      if ((DWORD)(d.m_pIndices[r.iStartIndex + k] + (DWORD)r.iBaseVertex) >= d.m_nVertexCount) return false;
  }
  return true;
}

// Returns a new[] copy that the caller owns and frees with delete[], or null when memory runs out.
WCHAR* CopyName(const WCHAR* name) {
  size_t n = StrLenW(name);
  WCHAR* copy = new (std::nothrow) WCHAR[n + 1];
  if (copy) StrCopyW(copy, n + 1, name);
  return copy;
}

}  // namespace

// Builds the mesh from a record that stays the caller's. Textures come from one source, chosen in
// the order szTexturePath, pfStatic, pfPacker. A texture that fails does not end the load: the
// remaining groups are still built and the code is returned at the end, so geometry is present
// even then.
HRESULT C3DObject::LoadFromRaw(C3DObjectRaw* pRaw, PFN_GETRESSTATIC pfStatic, PFN_GETRESPACKER pfPacker,
                               const WCHAR* szTexturePath) {
  SharedInfos* si = m_pSharedInfos;
  if (!pRaw || !pRaw->m_pData) return K_FAIL;
  const C3DObjectRawData& d = *pRaw->m_pData;
  // Has to pass before Create, so a bad record leaves the mesh's existing contents alone.
  if (!IsRecordSound(d)) {
    PrintLog(si->m_szLogPath, true, u"# C3DObject::LoadFromRaw bad model ranges! \"%s\"\n",
             m_szName ? m_szName : u"");
    return K_FAIL;
  }
  if (Create(d.m_nGroupCount, d.m_nVertexCount, d.m_nIndexCount) < 0) return K_FAIL;
  Lock();
  for (DWORD i = 0; i < d.m_nIndexCount; ++i) SetIndex((int)i, d.m_pIndices[i]);
  for (DWORD i = 0; i < d.m_nVertexCount; ++i) {
    // Missing arrays are replaced by zero vectors, opaque white diffuse and zero specular, so a
    // record with positions alone still fills each vertex.
    Vec3 p = d.m_pPositions ? d.m_pPositions[i] : Vec3{};
    Vec3 n = d.m_pNormals ? d.m_pNormals[i] : Vec3{};
    Vec2 uv = d.m_pUVs ? d.m_pUVs[i] : Vec2{};
    SetVertex((int)i, p.x, p.y, p.z, d.m_pDiffuse ? d.m_pDiffuse[i] : 0xFFFFFFFF, uv.x, uv.y, n.x, n.y, n.z,
              d.m_pSpecular ? d.m_pSpecular[i] : 0);
  }
  HRESULT result = K_OK;
  for (DWORD g = 0; g < d.m_nGroupCount; ++g) {
    const ObjectGroupRecord& r = d.m_pGroups[g];
    int cull = r.iCullMode;
    // The render flags override the cull mode stored in the model, tested as none, then
    // counter-clockwise, then clockwise; with none of them set the record's mode is kept.
    if (m_dwRenderFlags & OBJECT_RENDER_CULL_NONE)
      cull = eCullNone;
    else if (m_dwRenderFlags & OBJECT_RENDER_CULL_CCW)
      cull = eCullCCW;
    else if (m_dwRenderFlags & OBJECT_RENDER_CULL_CW)
      cull = eCullCW;
    SetGroup((int)g, r.iBaseVertex, r.iVertexCount, r.iStartIndex, r.iIndexCount, r.iPrimitiveCount,
             r.iPrimitiveType, cull, r.iId);
    m_pMaterials[g] = d.m_pMaterials[g];

    // Either texture flag is enough to enter this part, but the loads below fill stage 0 only.
    if (!d.m_pTextureNames || !(m_dwRenderFlags & OBJECT_RENDER_TEXTURES)) continue;
    char narrow[MODEL_NAME_SIZE];
    memcpy(narrow, d.m_pTextureNames[g], MODEL_NAME_SIZE);
    // The stored name may fill its whole array with no terminator, so the last byte is forced to
    // zero before the name is used as a string.
    narrow[MODEL_NAME_SIZE - 1] = 0;
    if (!narrow[0]) continue;
    const DWORD flags = d.m_pTextureFlags ? d.m_pTextureFlags[g] : 0;
    const DWORD flags2 = d.m_pTextureFlags2 ? d.m_pTextureFlags2[g] : 0;
    WCHAR name[MODEL_NAME_SIZE];
    NarrowToWide(narrow, name, MODEL_NAME_SIZE);
    const bool safe = IsSafeTextureName(narrow);
    if (szTexturePath) {
      WCHAR path[4096];
      // The strict comparison keeps room for the terminator: a joined length of 4095 fits the 4096
      // characters and 4096 does not. A path that does not fit is never opened.
      bool fits = StrLenW(szTexturePath) + StrLenW(name) < sizeof(path) / sizeof(WCHAR);
      FormatW(path, sizeof(path) / sizeof(WCHAR), u"%s%s", szTexturePath, name);
      if (!safe || !fits || LoadOneTextureFromFile(flags, flags2, path, (int)g, 0) < 0) {
        PrintLog(si->m_szLogPath, true, u"# C3DObject::LoadFromRaw LoadOneTextureFromFile failed! \"%s\"\n", path);
        FormatW(si->m_szError, MAX_PATH, u"Missing file: %s", path);
        si->m_iLastError = K_GROUP_TEXTURE_FAILED;
        result = K_GROUP_TEXTURE_FAILED;
      }
    } else if (pfStatic) {
      // The tests run left to right and stop at the first failure. The finder must succeed before
      // the address and size in the shared m_staticResource are read, and each texture reuses that
      // one record.
      if (!safe || pfStatic(name, &si->m_staticResource) < 0 ||
          MakeOneTextureFromAddress(flags, flags2, si->m_staticResource.pAddress, si->m_staticResource.dwSize,
                                    (int)g, 0, name) < 0) {
        PrintLog(si->m_szLogPath, true, u"# C3DObject::LoadFromRaw MakeOneTextureFromAddress failed! \"%s\"\n",
                 name);
        FormatW(si->m_szError, MAX_PATH, u"Missing file: %s", name);
        si->m_iLastError = K_GROUP_TEXTURE_FAILED;
        result = K_GROUP_TEXTURE_FAILED;
      }
    } else if (pfPacker) {
      // Follows the same order through the shared m_mainPacker: the finder is given the record
      // first, then the loader reads from it.
      if (!safe || pfPacker(name, &si->m_mainPacker) < 0 ||
          LoadOneTextureFromPacker(flags, flags2, &si->m_mainPacker, (int)g, 0) < 0) {
        PrintLog(si->m_szLogPath, true, u"# C3DObject::LoadFromRaw LoadOneTextureFromPacker failed! \"%s\"\n",
                 name);
        FormatW(si->m_szError, MAX_PATH, u"Missing file: %s", name);
        si->m_iLastError = K_GROUP_TEXTURE_FAILED;
        result = K_GROUP_TEXTURE_FAILED;
      }
    } else {
      // The group names a texture but the caller gave no place to find it. The geometry is still
      // completed before this failure is returned.
      result = K_FAIL;
    }
  }
  // Reached after texture failures too, so the Lock above is always paired.
  Unlock(true);
  return result;
}

// Fills a record that the caller owns, sized here by its own Create. The flags argument is unused.
// Vertices are read through the virtual GetVertex, so a class with vertex storage must override it
// for them to reach the record.
HRESULT C3DObject::SaveToRaw(C3DObjectRaw* pRaw, DWORD) {
  if (!pRaw || !m_pObjectIndex) return K_FAIL;
  Lock();
  // A negative count is saved as 0, which keeps the unsigned conversion from turning it into a
  // huge one.
  const DWORD indexCount = (DWORD)(m_pObjectIndex->m_nIndexCount < 0 ? 0 : m_pObjectIndex->m_nIndexCount);
  if (pRaw->Create(m_nGroupCount, m_nVertexCount, indexCount) < 0 || !pRaw->m_pData) {
    Unlock(true);
    return K_FAIL;
  }
  C3DObjectRawData& d = *pRaw->m_pData;
  d.m_nIndexSize = (DWORD)m_pObjectIndex->m_nType;
  for (DWORD i = 0; i < indexCount; ++i) d.m_pIndices[i] = GetIndex((int)i);
  for (DWORD i = 0; i < m_nVertexCount; ++i)
    GetVertex((int)i, &d.m_pPositions[i], &d.m_pDiffuse[i], &d.m_pUVs[i], &d.m_pNormals[i], &d.m_pSpecular[i]);
  for (DWORD g = 0; g < m_nGroupCount; ++g) {
    // Records are copied by their own number and not through the id at a position, so both the ids
    // and the order survive a save and reload.
    d.m_pGroups[g] = *m_pObjectIndex->GetGroupRecord((int)g);
    d.m_pMaterials[g] = m_pMaterials[g];
    // Only the stage-0 texture is recorded, matching what LoadFromRaw restores.
    C3DTexture* texture = m_pGroupTextures ? m_pGroupTextures[g][0] : nullptr;
    if (texture) {
      if (d.m_pTextureNames) WideToNarrow(texture->m_szName ? texture->m_szName : u"", d.m_pTextureNames[g],
                                          MODEL_NAME_SIZE);
      if (d.m_pTextureFlags) d.m_pTextureFlags[g] = texture->m_dwTextureFlags;
      if (d.m_pTextureFlags2) d.m_pTextureFlags2[g] = texture->m_dwTextureFlags2;
    }
  }
  Unlock(true);
  return K_OK;
}

namespace {

// The model loaders' shared shape: read, build, name, and drop the record in every case.
template <typename Read, typename Build>
HRESULT LoadModel(C3DObject* obj, Read read, Build build, const WCHAR* name) {
  // The record lives only for this call. The two callables run before it returns, which is why the
  // loaders' lambdas may capture their arguments by reference.
  C3DObjectRaw* raw = new (std::nothrow) C3DObjectRaw(obj->m_pSharedInfos);
  if (!raw) {
    obj->m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  HRESULT hr = read(raw);
  if (hr >= 0) hr = build(raw);
  if (hr >= 0 && name) {
    // The copy is made before the old name is freed, so running out of memory keeps the old name
    // and still counts as a successful load. It also works when name points at the mesh's current
    // name.
    if (WCHAR* copy = CopyName(name)) {
      delete[] obj->m_szName;
      obj->m_szName = copy;
    }
  }
  raw->Release();
  delete raw;
  return hr;
}

}  // namespace

// Textures named by the model are looked up with the static finder registered in SharedInfos;
// MakeFromAddressPacker takes a packer finder from its caller instead.
HRESULT C3DObject::MakeFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
  PFN_GETRESSTATIC finder = m_pSharedInfos->pfGetResStatic;
  return LoadModel(
      this, [&](C3DObjectRaw* raw) { return raw->MakeFromAddress(pData, dwSize, szName); },
      [&](C3DObjectRaw* raw) { return LoadFromRaw(raw, finder, nullptr, nullptr); }, szName);
}

HRESULT C3DObject::MakeFromAddressPacker(const BYTE* pData, DWORD dwSize, const WCHAR* szName,
                                         PFN_GETRESPACKER pfPacker) {
  return LoadModel(
      this, [&](C3DObjectRaw* raw) { return raw->MakeFromAddress(pData, dwSize, szName); },
      [&](C3DObjectRaw* raw) { return LoadFromRaw(raw, nullptr, pfPacker, nullptr); }, szName);
}

HRESULT C3DObject::LoadFromPacker(PackerRecord* pRecord) {
  if (!pRecord) return K_FAIL;
  PFN_GETRESPACKER finder = m_pSharedInfos->pfGetResPacker;
  WCHAR name[MAX_PATH];
  // The name is copied before loading because texture lookups pass m_mainPacker to the finder. If
  // pRecord were that same record, its entry name could have changed by the time LoadModel stores
  // it.
  StrCopyW(name, MAX_PATH, pRecord->szEntryName);
  return LoadModel(
      this, [&](C3DObjectRaw* raw) { return raw->LoadFromPacker(pRecord); },
      [&](C3DObjectRaw* raw) { return LoadFromRaw(raw, nullptr, finder, nullptr); }, name);
}

HRESULT C3DObject::LoadFromPackerStatic(PackerRecord* pRecord, PFN_GETRESSTATIC pfStatic) {
  if (!pRecord) return K_FAIL;
  WCHAR name[MAX_PATH];
  StrCopyW(name, MAX_PATH, pRecord->szEntryName);
  return LoadModel(
      this, [&](C3DObjectRaw* raw) { return raw->LoadFromPacker(pRecord); },
      [&](C3DObjectRaw* raw) { return LoadFromRaw(raw, pfStatic, nullptr, nullptr); }, name);
}

HRESULT C3DObject::LoadFromFile(const WCHAR* szPath, const WCHAR* szTexturePath) {
  return LoadFromFileEx(szPath, szTexturePath, nullptr, nullptr);
}

// A given szTexturePath wins over both finders, which are then never called. With no folder and no
// finder, a model that needs textures ends in K_FAIL although its geometry is built.
HRESULT C3DObject::LoadFromFileEx(const WCHAR* szPath, const WCHAR* szTexturePath, PFN_GETRESSTATIC pfStatic,
                                  PFN_GETRESPACKER pfPacker) {
  if (!szPath) return K_FAIL;
  return LoadModel(
      this, [&](C3DObjectRaw* raw) { return raw->LoadFromFile(szPath); },
      [&](C3DObjectRaw* raw) { return LoadFromRaw(raw, pfStatic, pfPacker, szTexturePath); },
      CutTextureName(szPath, m_pSharedInfos->m_iNameCut));
}

// Goes through a temporary record that is released and deleted whether or not the write succeeds.
// The flags matter only to the record's own SaveToFile.
HRESULT C3DObject::SaveToFile(const WCHAR* szPath, DWORD dwFlags) {
  if (!m_pObjectIndex) return K_FAIL;
  C3DObjectRaw* raw = new (std::nothrow) C3DObjectRaw(m_pSharedInfos);
  if (!raw) {
    m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  HRESULT hr = SaveToRaw(raw, dwFlags);
  if (hr >= 0) hr = raw->SaveToFile(szPath, dwFlags);
  raw->Release();
  delete raw;
  return hr;
}

HRESULT C3DObject::MakePrimitive(DWORD, const void*) { return K_FAIL; }
HRESULT C3DObject::Merge(C3DObject**, int, const WCHAR*) { return K_FAIL; }
HRESULT C3DObject::MakeNormalsObject(C3DObject**, int, float, DWORD) { return K_FAIL; }
HRESULT C3DObject::RecordRenderState() { return K_FAIL; }
void C3DObject::ApplyRenderState() {}

namespace {

// Starting corners: the minimum begins at the largest finite float and the maximum at the smallest
// positive normal one. A query that reaches no vertex therefore ends, before any transform, with
// its minimum above its maximum.
const float kBoundMin = 3.4028235e38f;
const float kBoundMax = 1.1754944e-38f;

// The record drawn at a position, when the position and the id it names are in range.
bool GroupAt(C3DObject* obj, int position, ObjectGroupRecord* out) {
  C3DObjectIndex* index = obj->m_pObjectIndex;
  if (!index || !index->m_pGroups || position < 0 || position >= index->m_nGroupCount) return false;
  // There are two lookups: the entry at a position supplies only an id, and the record with that
  // number is the one returned. If entry 0 holds id 2, position 0 yields record 2. On failure the
  // output is left unwritten.
  int id = index->m_pGroups[position].iId;
  if (id < 0 || id >= index->m_nGroupCount) return false;
  *out = index->m_pGroups[id];
  return true;
}

// Calls fn(vertex) for every vertex the group's indices reach inside the vertex count.
template <typename Fn>
void ForGroupVertices(C3DObject* obj, const ObjectGroupRecord& r, Fn fn) {
  // A group with a negative start, count or base visits nothing. A vertex shared by several
  // triangles is visited once per index, so fn must tolerate repeats.
  if (r.iStartIndex < 0 || r.iIndexCount < 0 || r.iBaseVertex < 0) return;
  for (int k = 0; k < r.iIndexCount; ++k) {
    DWORD index = obj->GetIndex(r.iStartIndex + k);
    if (index == 0xFFFFFFFF) continue;
    // The 64-bit sum keeps an out-of-range index from wrapping into range: 0xFFFFFFF0 plus base 32
    // would be 16 in 32 bits, but here it stays above the vertex count and is skipped.
    uint64_t v = (uint64_t)index + (uint64_t)r.iBaseVertex;
    if (v < obj->m_nVertexCount) fn((int)v);
  }
}

// Each axis is compared on its own, so the corners may combine coordinates from different
// vertices. A NaN coordinate in p fails both comparisons and changes neither corner.
void Widen(Vec3* mn, Vec3* mx, const Vec3& p) {
  mn->x = p.x < mn->x ? p.x : mn->x;
  mn->y = p.y < mn->y ? p.y : mn->y;
  mn->z = p.z < mn->z ? p.z : mn->z;
  mx->x = p.x > mx->x ? p.x : mx->x;
  mx->y = p.y > mx->y ? p.y : mx->y;
  mx->z = p.z > mx->z ? p.z : mx->z;
}

void WidenUV(Vec2* mn, Vec2* mx, const Vec2& p) {
  mn->x = p.x < mn->x ? p.x : mn->x;
  mn->y = p.y < mn->y ? p.y : mn->y;
  mx->x = p.x > mx->x ? p.x : mx->x;
  mx->y = p.y > mx->y ? p.y : mx->y;
}

// The end of both box queries: the corners carried through the current matrix when asked,
// handed out, and the mesh unlocked.
HRESULT FinishBounds(C3DObject* obj, Vec3 mn, Vec3 mx, bool bTransformed, Vec3* pMin, Vec3* pMax) {
  if (bTransformed) {
    C3DMath* math = obj->m_pSharedInfos->m_p3DMath;
    math->Vec3TransformCoord(&mn, &mn, obj->m_pMatrix);
    math->Vec3TransformCoord(&mx, &mx, obj->m_pMatrix);
  }
  if (pMin) *pMin = mn;
  if (pMax) *pMax = mx;
  return obj->Unlock(false);
}

}  // namespace

HRESULT C3DObject::GetBoundingBox(Vec3* pMin, Vec3* pMax, bool bTransformed) {
  Lock();
  Vec3 mn = {kBoundMin, kBoundMin, kBoundMin}, mx = {kBoundMax, kBoundMax, kBoundMax};
  for (DWORD i = 0; i < m_nVertexCount; ++i) {
    Vec3 p;
    GetVertexPosition(&p, (int)i);
    // The first vertex replaces both starting corners, so a mesh lying wholly in negative
    // coordinates gets a correct maximum.
    if (i == 0)
      mn = mx = p;
    else
      Widen(&mn, &mx, p);
  }
  return FinishBounds(this, mn, mx, bTransformed, pMin, pMax);
}

HRESULT C3DObject::GetGroupBoundingBox(int iPosition, Vec3* pMin, Vec3* pMax, bool bTransformed) {
  ObjectGroupRecord r;
  // Tested before Lock, so this early return needs no Unlock.
  if (!GroupAt(this, iPosition, &r)) return K_FAIL;
  Lock();
  Vec3 mn = {kBoundMin, kBoundMin, kBoundMin}, mx = {kBoundMax, kBoundMax, kBoundMax};
  // A flag is needed because the first vertex a group reaches can have any number, unlike the loop
  // in GetBoundingBox, where it is vertex 0.
  bool first = true;
  ForGroupVertices(this, r, [&](int v) {
    Vec3 p;
    GetVertexPosition(&p, v);
    if (first)
      mn = mx = p;
    else
      Widen(&mn, &mx, p);
    first = false;
  });
  return FinishBounds(this, mn, mx, bTransformed, pMin, pMax);
}

namespace {

// The bounds of the first or the second texture pair, over every vertex or one group's.
HRESULT UVBoundsOf(C3DObject* object, bool second, const ObjectGroupRecord* group, Vec2* pMin, Vec2* pMax) {
  object->Lock();
  Vec2 mn = {kBoundMin, kBoundMin}, mx = {kBoundMax, kBoundMax};
  // Reads through the pointer the getter returns, so an override must return a valid one, normally
  // pOut.
  auto widen = [&](int v) {
    Vec2 uv;
    WidenUV(&mn, &mx, second ? *object->GetVertexUV2(&uv, v) : *object->GetVertexUV(&uv, v));
  };
  if (group)
    ForGroupVertices(object, *group, widen);
  else
    for (DWORD i = 0; i < object->m_nVertexCount; ++i) widen((int)i);
  if (pMin) *pMin = mn;
  if (pMax) *pMax = mx;
  return object->Unlock(false);
}

}  // namespace

HRESULT C3DObject::GetUVBounds(Vec2* pMin, Vec2* pMax) { return UVBoundsOf(this, false, nullptr, pMin, pMax); }

HRESULT C3DObject::GetGroupUVBounds(int iPosition, Vec2* pMin, Vec2* pMax) {
  ObjectGroupRecord r;
  if (!GroupAt(this, iPosition, &r)) return K_FAIL;
  return UVBoundsOf(this, false, &r, pMin, pMax);
}

HRESULT C3DObject::GetUV2Bounds(Vec2* pMin, Vec2* pMax) { return UVBoundsOf(this, true, nullptr, pMin, pMax); }

HRESULT C3DObject::GetGroupUV2Bounds(int iPosition, Vec2* pMin, Vec2* pMax) {
  ObjectGroupRecord r;
  if (!GroupAt(this, iPosition, &r)) return K_FAIL;
  return UVBoundsOf(this, true, &r, pMin, pMax);
}

// Tests the line from pA to pB against the mesh's triangle lists after moving their vertices by
// m_pMatrix, so both points must be in the space that matrix leads to. The first triangle that
// passes ends the search, in group and index order, which need not be the nearest. Only a negative
// return means a hit; otherwise it is the last test's value, or 0 when nothing was tested.
float C3DObject::IntersectRay(const Vec3* pA, const Vec3* pB, RayHit* pHit) {
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  Vec3 d = {pB->x - pA->x, pB->y - pA->y, pB->z - pA->z};
  math->Vec3Normalize(&d, &d);
  Lock();
  float result = 0.0f;
  auto test = [&](DWORD a, DWORD b, DWORD c) {
    Vec3 p[3];
    const DWORD v[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
      GetVertexPosition(&p[k], (int)v[k]);
      math->Vec3TransformCoord(&p[k], &p[k], m_pMatrix);
    }
    // The ray starts at pB and its direction points away from pA, so anything on pA's side lies at
    // a negative distance. With pA at z 0 and pB at z 10, a point at z 4 is at -6.
    result = math->RayTriangleIntersect(pB, &d, &p[0], &p[1], &p[2], nullptr, nullptr);
    return result < 0.0f;
  };
  // Tries the triangle from the previous hit first, which saves the full search when the same one
  // is hit again. Its numbers are final vertex numbers with the base already added, and they are
  // checked again because the mesh may have changed.
  if (pHit && pHit->iVertex[0] != -1) {
    const int* c = pHit->iVertex;
    if (c[0] >= 0 && c[1] >= 0 && c[2] >= 0 && (DWORD)c[0] < m_nVertexCount && (DWORD)c[1] < m_nVertexCount &&
        (DWORD)c[2] < m_nVertexCount && test((DWORD)c[0], (DWORD)c[1], (DWORD)c[2])) {
      Unlock(false);
      return result;
    }
    // Forgetting the old triangle here means a search that finds nothing leaves the cache marked
    // empty.
    pHit->iVertex[0] = -1;
  }
  for (DWORD position = 0; position < m_nGroupCount; ++position) {
    ObjectGroupRecord r;
    if (!GroupAt(this, (int)position, &r) || r.iPrimitiveType != ePrimitiveTriangleList) continue;
    if (r.iStartIndex < 0 || r.iIndexCount < 0 || r.iBaseVertex < 0) continue;
    // Stops when fewer than three indices remain: a count of 7 tests the triangles at 0 and 3 and
    // ignores the last index.
    for (int k = 0; k + 2 < r.iIndexCount; k += 3) {
      uint64_t v[3];
      bool inside = true;
      for (int j = 0; j < 3; ++j) {
        DWORD index = GetIndex(r.iStartIndex + k + j);
        v[j] = (uint64_t)index + (uint64_t)r.iBaseVertex;
        // One missing or out-of-range corner drops the whole triangle, so the getters are never
        // asked for a vertex beyond the count.
        inside = inside && index != 0xFFFFFFFF && v[j] < m_nVertexCount;
      }
      if (!inside) continue;
      if (test((DWORD)v[0], (DWORD)v[1], (DWORD)v[2])) {
        if (pHit) {
          pHit->iVertex[0] = (int)v[0];
          pHit->iVertex[1] = (int)v[1];
          pHit->iVertex[2] = (int)v[2];
        }
        Unlock(false);
        return result;
      }
    }
  }
  Unlock(false);
  return result;
}

HRESULT C3DObject::Restore() { return K_OK; }
HRESULT C3DObject::Invalidate() { return K_OK; }

// This and the two forwards below use the index object without a null test, so they may be called
// only after Create has succeeded.
void C3DObject::SetSequentialIndices() { m_pObjectIndex->SetSequentialIndices(); }

int C3DObject::SetIndexRun(int iFirst, int nCount) { return m_pObjectIndex->SetIndexRun(iFirst, nCount); }

void C3DObject::SetGroup(int iGroup, int iBaseVertex, int iVertexCount, int iStartIndex, int iIndexCount,
                         int iPrimitiveCount, int iPrimitiveType, int iCullMode, int iId) {
  m_pObjectIndex->SetGroup(iGroup, iBaseVertex, iVertexCount, iStartIndex, iIndexCount, iPrimitiveCount,
                           iPrimitiveType, iCullMode, iId);
}
