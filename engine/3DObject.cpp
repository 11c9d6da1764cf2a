/*
 * Holds what a drawable object keeps per group, two texture slots and a material, and passes index
 * and group work on to an index object obtained from the engine. Init sets the starting state,
 * Create builds the arrays and the index object, and Release hands everything back and leaves an
 * object without groups. The group setters work on records inside the index object, so they need a
 * successful Create first. Vertices are not stored at this level: drawing calls answer success
 * without drawing, and vertex writes are dropped.
 */
#include "3DObject.h"

#include <cstdlib>

#include "3DEngine.h"
#include "3DObjectIndex.h"
#include "3DView.h"
#include "ResultCodes.h"

// The first kind in table order wins when several bits are set: flags with both OBJECT_VERTEX_LIT
// and OBJECT_VERTEX_SCREEN give OBJECT_VERTEX_LIT. The answer is 0 when none of the four is
// present.
DWORD ObjectVertexKind(DWORD dwCreateFlags) {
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

// Frees memory only. Texture references and the index object go back to the engine in Release,
// which therefore has to run before destruction. The name is freed with delete[], so it must come
// from new[], while the two arrays belong to the malloc family.
C3DObject::~C3DObject() {
  free(m_pGroupTextures);
  free(m_pMaterials);
  delete[] m_szName;
}

HRESULT C3DObject::Init() {
  SetPointSize(1.0f);
  UseOwnMatrix();
  Identity();
  // Only the OBJECT_DYNAMIC bit is carried over from the render flags; the other create flags stay
  // as they were.
  m_dwCreateFlags |= m_dwRenderFlags & OBJECT_DYNAMIC;
  return K_OK;
}

// The index object goes first: if the engine is missing or refuses it, the call fails with
// textures, materials and group count still intact, so it can be repeated. After a success the
// pointers are null, and a second call finds nothing to hand back.
HRESULT C3DObject::Release() {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  if (m_pObjectIndex) {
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
  // With no groups left, SetPrimitiveType and SetCullMode loop zero times and never reach for the
  // index object that is gone.
  m_nGroupCount = 0;
  UseOwnMatrix();
  Identity();
  return K_OK;
}

HRESULT C3DObject::Render() { return K_OK; }
HRESULT C3DObject::RenderGroup(int) { return K_OK; }
HRESULT C3DObject::SetTexture(C3DTexture*, int) { return K_OK; }
HRESULT C3DObject::SetGroupTexture(C3DTexture*, int, int) { return K_OK; }

DWORD C3DObject::SetAlpha(int iAlpha) {
  // Only the low 8 bits of iAlpha survive the shift: 0x80 on colour 0xFF112233 gives 0x80112233,
  // and 0x1FF counts as 0xFF.
  m_dwColor = ((DWORD)iAlpha << 24) | (m_dwColor & 0x00FFFFFF);
  return m_dwColor;
}

void C3DObject::SetColor(DWORD dwColor) { m_dwColor = dwColor; }

void C3DObject::ApplyTransform() {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  // The view is null until the back end's Load has made it; until then no transform is applied.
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

// A null pointer with stride 0 tells the caller that there is no vertex data here.
void* C3DObject::GetVertexStride(DWORD* pdwStride) {
  if (pdwStride) *pdwStride = 0;
  return nullptr;
}

namespace {

void DefaultMaterial(C3DObjectMaterial* m) {
  *m = C3DObjectMaterial{{1.0f, 1.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f},
                         {0.0f, 0.0f, 0.0f, 1.0f}, 20.0f};
}

}  // namespace

// Replaces the earlier content. It does not roll back: after K_FAIL the old textures are already
// gone, so the object needs another Create or a Release.
HRESULT C3DObject::Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  // A 16-bit index cannot reach every vertex beyond this count, so 70000 vertices force 32-bit
  // indices even if OBJECT_INDEX16 was asked for. The changed flags stay in the object and also
  // steer later Create calls.
  if (nVertexCount > 0xFFFF) m_dwCreateFlags = (m_dwCreateFlags & ~OBJECT_INDEX16) | OBJECT_INDEX32;
  // The old texture pointers each hold a reference: hand them back before the array goes.
  if (m_pGroupTextures && engine) {
    // Walks the old group count, so this has to run before m_nGroupCount takes the new value.
    for (DWORD g = 0; g < m_nGroupCount; ++g) {
      if (m_pGroupTextures[g][0]) engine->ReleaseTexture(m_pGroupTextures[g][0]);
      if (m_pGroupTextures[g][1]) engine->ReleaseTexture(m_pGroupTextures[g][1]);
    }
  }
  m_nVertexCount = nVertexCount;
  m_nGroupCount = nGroupCount;
  free(m_pGroupTextures);
  // Zeroed, so each new slot starts as a null texture. At least one element is requested because
  // calloc may answer null for size 0, which would look like a failure.
  m_pGroupTextures = static_cast<C3DTexture* (*)[2]>(calloc(nGroupCount ? nGroupCount : 1, sizeof(*m_pGroupTextures)));
  if (!m_pGroupTextures) return K_FAIL;
  free(m_pMaterials);
  m_pMaterials = static_cast<C3DObjectMaterial*>(malloc((nGroupCount ? nGroupCount : 1) * sizeof(C3DObjectMaterial)));
  if (!m_pMaterials) return K_FAIL;
  // malloc leaves the memory unset, so every group needs its default material before use.
  for (DWORD g = 0; g < nGroupCount; ++g) DefaultMaterial(&m_pMaterials[g]);
  if (!engine) return K_FAIL;
  if (m_pObjectIndex) {
    // The old index object must be returned before the pointer is overwritten below; if the engine
    // refuses, the object keeps it.
    if (engine->ReleaseObjectIndex(m_pObjectIndex) < 0) return K_FAIL;
    m_pObjectIndex = nullptr;
  }
  int type;
  // An explicit flag decides, 16-bit first if both are set. Without one the index count does:
  // 65535 indices give type 1, 65536 give type 2.
  if (m_dwCreateFlags & OBJECT_INDEX16)
    type = 1;
  else if (m_dwCreateFlags & OBJECT_INDEX32)
    type = 2;
  else
    type = nIndexCount <= 0xFFFF ? 1 : 2;
  m_pObjectIndex = engine->CreateObjectIndex(nIndexCount, type);
  if (!m_pObjectIndex) return K_FAIL;
  // If the groups cannot be made, the index object stays in m_pObjectIndex, where Release or the
  // next Create hands it back.
  return m_pObjectIndex->CreateGroups((int)nGroupCount, (int)nIndexCount) < 0 ? K_FAIL : K_OK;
}

HRESULT C3DObject::Lock() {
  if (m_pObjectIndex) m_pObjectIndex->Lock();
  return K_OK;
}

void C3DObject::SetIndex(int iPosition, DWORD dwValue) {
  if (m_pObjectIndex) m_pObjectIndex->SetIndex(iPosition, dwValue);
}

// The answer without an index object is 0xFFFFFFFF, a value no 16-bit index can have.
DWORD C3DObject::GetIndex(int iPosition) { return m_pObjectIndex ? m_pObjectIndex->GetIndex(iPosition) : 0xFFFFFFFF; }

void C3DObject::SetVertex(int, float, float, float, DWORD, float, float, float, float, float, DWORD) {}
void C3DObject::SetVertexPosition(int, const Vec3*) {}
void C3DObject::SetVertexUV(int, const Vec2*) {}
void C3DObject::SetVertexUV2(int, const Vec2*) {}
void C3DObject::SetVertexNormal(int, const Vec3*) {}
void C3DObject::SetVertexDiffuse(int, DWORD) {}
void C3DObject::SetVertexSpecular(int, DWORD) {}
// Writes none of its outputs, unlike the single getters below, which zero theirs; callers set
// their own defaults first.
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

// Without an index object the outputs keep the values they had, so callers should initialise them.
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

// Writes straight into the group's record. Unlike GetGroup it does not test for an index object,
// so it needs a successful Create and a valid group number.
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

// Reads both size limits from the shared infos, which must be set and filled in before Init, since
// Init calls this with factor 1.
void C3DObject::SetPointSize(float fFactor) {
  m_fPointSize = (m_pSharedInfos->m_fPointSpriteMaxSize - m_pSharedInfos->m_fPointSpriteMinSize) * fFactor;
}

HRESULT C3DObject::MakeTextureFromAddress(DWORD, DWORD, const BYTE*, DWORD, int, const WCHAR*) { return K_FAIL; }
HRESULT C3DObject::MakeOneTextureFromAddress(DWORD, DWORD, const BYTE*, DWORD, int, int, const WCHAR*) {
  return K_FAIL;
}
HRESULT C3DObject::LoadTextureFromPacker(DWORD, DWORD, PackerRecord*, int) { return K_FAIL; }
HRESULT C3DObject::LoadOneTextureFromPacker(DWORD, DWORD, PackerRecord*, int, int) { return K_FAIL; }
HRESULT C3DObject::LoadTextureFromFile(DWORD, DWORD, const WCHAR*, int) { return K_FAIL; }
HRESULT C3DObject::LoadOneTextureFromFile(DWORD, DWORD, const WCHAR*, int, int) { return K_FAIL; }
HRESULT C3DObject::SaveTextureToFile(const WCHAR*) { return K_FAIL; }
// Answers null even for slots that Create has allocated.
C3DTexture* C3DObject::GetTexture(int, int) { return nullptr; }
HRESULT C3DObject::ReleaseTextures(int) { return K_OK; }
HRESULT C3DObject::ReleaseTexture(int, int) { return K_OK; }

// The model loads and saves go through the model record; they answer 0x80000001 until the
// model reader joins the engine.
HRESULT C3DObject::MakeFromAddress(const BYTE*, DWORD, const WCHAR*) { return K_FAIL; }
HRESULT C3DObject::MakeFromAddressPacker(const BYTE*, DWORD, const WCHAR*, PFN_GETRESPACKER) { return K_FAIL; }
HRESULT C3DObject::LoadFromPacker(PackerRecord*) { return K_FAIL; }
HRESULT C3DObject::LoadFromPackerStatic(PackerRecord*, PFN_GETRESSTATIC) { return K_FAIL; }
HRESULT C3DObject::LoadFromFile(const WCHAR*, const WCHAR*) { return K_FAIL; }
HRESULT C3DObject::LoadFromFileEx(const WCHAR*, const WCHAR*, PFN_GETRESSTATIC, PFN_GETRESPACKER) { return K_FAIL; }
HRESULT C3DObject::SaveToFile(const WCHAR*, DWORD) { return K_FAIL; }
HRESULT C3DObject::LoadFromRaw(C3DObjectRaw*, PFN_GETRESSTATIC, PFN_GETRESPACKER, const WCHAR*) { return K_FAIL; }
HRESULT C3DObject::SaveToRaw(C3DObjectRaw*, DWORD) { return K_FAIL; }

HRESULT C3DObject::MakePrimitive(DWORD, const void*) { return K_FAIL; }
HRESULT C3DObject::Merge(C3DObject**, int, const WCHAR*) { return K_FAIL; }
HRESULT C3DObject::MakeNormalsObject(C3DObject**, int, float, DWORD) { return K_FAIL; }
HRESULT C3DObject::RecordRenderState() { return K_FAIL; }
void C3DObject::ApplyRenderState() {}

// The geometric queries answer 0x80000001 (IntersectRay 0, no hit) until the mesh queries
// join the engine.
HRESULT C3DObject::GetBoundingBox(Vec3*, Vec3*, bool) { return K_FAIL; }
HRESULT C3DObject::GetGroupBoundingBox(int, Vec3*, Vec3*, bool) { return K_FAIL; }
HRESULT C3DObject::GetUVBounds(Vec2*, Vec2*) { return K_FAIL; }
HRESULT C3DObject::GetGroupUVBounds(int, Vec2*, Vec2*) { return K_FAIL; }
HRESULT C3DObject::GetUV2Bounds(Vec2*, Vec2*) { return K_FAIL; }
HRESULT C3DObject::GetGroupUV2Bounds(int, Vec2*, Vec2*) { return K_FAIL; }
float C3DObject::IntersectRay(const Vec3*, const Vec3*, RayHit*) { return 0.0f; }

HRESULT C3DObject::Restore() { return K_OK; }
HRESULT C3DObject::Invalidate() { return K_OK; }

// This and the two calls below use the index object untested, so Create must have succeeded
// before.
void C3DObject::SetSequentialIndices() { m_pObjectIndex->SetSequentialIndices(); }

int C3DObject::SetIndexRun(int iFirst, int nCount) { return m_pObjectIndex->SetIndexRun(iFirst, nCount); }

void C3DObject::SetGroup(int iGroup, int iBaseVertex, int iVertexCount, int iStartIndex, int iIndexCount,
                         int iPrimitiveCount, int iPrimitiveType, int iCullMode, int iId) {
  m_pObjectIndex->SetGroup(iGroup, iBaseVertex, iVertexCount, iStartIndex, iIndexCount, iPrimitiveCount,
                           iPrimitiveType, iCullMode, iId);
}
