// The vertex storage of the four kinds and the leaf classes.
#include <cstdint>
#include <cstring>

#include "3DEngine.h"
#include "3DView.h"
#include "3DObjectDX81.h"
#include "3DObjectIndex.h"
#include "DeviceInfosDX81.h"
#include "ResultCodes.h"
#include "SharedInfos.h"

namespace {

// 0x2D2 declares exactly the two texture sets the 48-byte vertex holds.
const VertexLayoutDX81 kLit = {40, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1,
                               0,  12, 24, 28, 32, -1};
// The offsets follow the order Direct3D prescribes for these flags: position 0, normal 12, diffuse
// 24, specular 28, then the two texture pairs at 32 and 40, which end at 48.
const VertexLayoutDX81 kLit2 = {48, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2,
                                0,  12, 24, 28, 32, 40};
// An offset of -1 marks a field the kind does not have. Field answers null for it, so writes are
// dropped and reads give zero.
const VertexLayoutDX81 kPoint = {16, D3DFVF_XYZ | D3DFVF_DIFFUSE, 0, -1, 12, -1, -1, -1};
const VertexLayoutDX81 kScreen = {24, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 0, -1, 12, -1, 16, -1};

// The null test is what lets the setters write every field without asking which kind they serve.
void PutFloats(BYTE* at, const float* values, int n) {
  if (at) std::memcpy(at, values, sizeof(float) * (size_t)n);
}
// Fills the output with zeros when there is no source, so a caller never reads uninitialised
// floats.
void GetFloats(const BYTE* at, float* values, int n) {
  if (at)
    std::memcpy(values, at, sizeof(float) * (size_t)n);
  else
    for (int k = 0; k < n; ++k) values[k] = 0.0f;
}
void PutWord(BYTE* at, DWORD value) {
  if (at) std::memcpy(at, &value, 4);
}
DWORD GetWord(const BYTE* at) {
  DWORD value = 0;
  if (at) std::memcpy(&value, at, 4);
  return value;
}

}  // namespace

// An unknown kind has no layout, and Create fails for an object without one.
const VertexLayoutDX81* VertexLayoutOfKindDX81(DWORD dwKind) {
  switch (dwKind) {
    case OBJECT_VERTEX_LIT: return &kLit;
    case OBJECT_VERTEX_LIT2: return &kLit2;
    case OBJECT_VERTEX_POINT: return &kPoint;
    case OBJECT_VERTEX_SCREEN: return &kScreen;
    default: return nullptr;
  }
}

// The one place where vertex addresses are made. It answers null unless the buffer is locked, the
// kind has the field and the index is in range. In a lit vertex (stride 40) the diffuse word of
// vertex 3 lies at 3 x 40 + 24 = 144.
BYTE* C3DObjectDX81::Field(int i, int iOffset) const {
  if (!m_pLockedVertices || iOffset < 0 || i < 0 || (DWORD)i >= m_nVertexCount) return nullptr;
  return m_pLockedVertices + (size_t)i * m_dwVertexStride + (size_t)iOffset;
}

// Returns the vertex buffer itself, without adding a reference; the stride goes out through the
// pointer and is 0 without a layout.
void* C3DObjectDX81::GetVertexStride(DWORD* pdwStride) {
  if (pdwStride) *pdwStride = m_pLayout ? m_pLayout->dwStride : 0;
  return m_pVertexBuffer;
}

// Once the mesh is made, the old buffer is dropped before the new one is requested, so a failure
// after that leaves the object without a vertex buffer.
HRESULT C3DObjectDX81::Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) {
  if (CreateMesh(nGroupCount, nVertexCount, nIndexCount) < 0 || !m_pLayout) return K_FAIL;
  m_dwVertexStride = m_pLayout->dwStride;
  m_dwFVF = m_pLayout->dwFVF;
  if (m_pVertexBuffer) {
    m_pVertexBuffer->Release();
    m_pVertexBuffer = nullptr;
  }
  IDirect3DDevice8* device = Device();
  // A vertex count whose buffer does not fit 32 bits cannot be made.
  uint64_t bytes = (uint64_t)nVertexCount * m_dwVertexStride;
  // The product is taken in 64 bits because 107374183 vertices of 40 bytes need 4294967320 bytes,
  // which would wrap to 24 in 32 bits and pass as a tiny buffer.
  if (!device || bytes > 0xFFFFFFFFu) return K_FAIL;
  if (device->CreateVertexBuffer((UINT)bytes, m_dwVertexUsage, m_dwFVF, D3DPOOL_SYSTEMMEM, &m_pVertexBuffer) < 0) {
    m_pVertexBuffer = nullptr;
    return K_FAIL;
  }
  return K_OK;
}

HRESULT C3DObjectDX81::Lock() {
  if (m_pObjectIndex) m_pObjectIndex->Lock();
  if (!m_pVertexBuffer) return K_FAIL;
  // Offset 0 and size 0 lock the whole buffer, which Field relies on when it counts from the first
  // vertex.
  if (m_pVertexBuffer->Lock(0, 0, &m_pLockedVertices, 0) < 0) {
    m_pLockedVertices = nullptr;
    return K_FAIL;
  }
  return K_OK;
}

// Writes only what the kind holds: a point vertex keeps just the position and the diffuse colour.
// The layout is read before Field checks anything, so the object must be of a known kind, as for
// the other accessors.
void C3DObjectDX81::SetVertex(int i, float x, float y, float z, DWORD dwDiffuse, float u, float v, float nx,
                              float ny, float nz, DWORD dwSpecular) {
  const float position[3] = {x, y, z}, normal[3] = {nx, ny, nz}, uv[2] = {u, v};
  PutFloats(Field(i, m_pLayout->iPosition), position, 3);
  PutFloats(Field(i, m_pLayout->iNormal), normal, 3);
  PutWord(Field(i, m_pLayout->iDiffuse), dwDiffuse);
  PutWord(Field(i, m_pLayout->iSpecular), dwSpecular);
  PutFloats(Field(i, m_pLayout->iUV), uv, 2);
  // The two-set kind takes the one pair into both sets.
  PutFloats(Field(i, m_pLayout->iUV2), uv, 2);
}

// Three floats are copied starting at x, so Vec3 must keep x, y and z adjacent. A null pointer
// leaves the vertex as it was.
void C3DObjectDX81::SetVertexPosition(int i, const Vec3* pPosition) {
  if (pPosition) PutFloats(Field(i, m_pLayout->iPosition), &pPosition->x, 3);
}
void C3DObjectDX81::SetVertexUV(int i, const Vec2* pUV) {
  if (pUV) PutFloats(Field(i, m_pLayout->iUV), &pUV->x, 2);
}
void C3DObjectDX81::SetVertexUV2(int i, const Vec2* pUV) {
  if (pUV) PutFloats(Field(i, m_pLayout->iUV2), &pUV->x, 2);
}
void C3DObjectDX81::SetVertexNormal(int i, const Vec3* pNormal) {
  if (pNormal) PutFloats(Field(i, m_pLayout->iNormal), &pNormal->x, 3);
}
void C3DObjectDX81::SetVertexDiffuse(int i, DWORD dwDiffuse) { PutWord(Field(i, m_pLayout->iDiffuse), dwDiffuse); }
void C3DObjectDX81::SetVertexSpecular(int i, DWORD dwSpecular) {
  PutWord(Field(i, m_pLayout->iSpecular), dwSpecular);
}

// Each output may be null and is then skipped. The values come from the locked memory, so without
// a lock they all read as zero. The second texture pair has its own getter.
void C3DObjectDX81::GetVertex(int i, Vec3* pPosition, DWORD* pdwDiffuse, Vec2* pUV, Vec3* pNormal,
                              DWORD* pdwSpecular) {
  if (pPosition) GetVertexPosition(pPosition, i);
  if (pdwDiffuse) *pdwDiffuse = GetVertexDiffuse(i);
  if (pUV) GetVertexUV(pUV, i);
  if (pNormal) GetVertexNormal(pNormal, i);
  if (pdwSpecular) *pdwSpecular = GetVertexSpecular(i);
}

Vec3* C3DObjectDX81::GetVertexPosition(Vec3* pOut, int i) {
  if (pOut) GetFloats(Field(i, m_pLayout->iPosition), &pOut->x, 3);
  return pOut;
}
Vec2* C3DObjectDX81::GetVertexUV(Vec2* pOut, int i) {
  if (pOut) GetFloats(Field(i, m_pLayout->iUV), &pOut->x, 2);
  return pOut;
}
Vec2* C3DObjectDX81::GetVertexUV2(Vec2* pOut, int i) {
  if (pOut) GetFloats(Field(i, m_pLayout->iUV2), &pOut->x, 2);
  return pOut;
}
Vec3* C3DObjectDX81::GetVertexNormal(Vec3* pOut, int i) {
  if (pOut) GetFloats(Field(i, m_pLayout->iNormal), &pOut->x, 3);
  return pOut;
}
DWORD C3DObjectDX81::GetVertexDiffuse(int i) { return GetWord(Field(i, m_pLayout->iDiffuse)); }
DWORD C3DObjectDX81::GetVertexSpecular(int i) { return GetWord(Field(i, m_pLayout->iSpecular)); }

// ---- leaves -------------------------------------------------------------------------------
namespace {
// Reduces whatever code the base Release gives to the two results K_OK and K_FAIL.
HRESULT ReleaseResult(HRESULT hr) { return hr < 0 ? K_FAIL : K_OK; }
}  // namespace

C3DObjectDX81Lit::C3DObjectDX81Lit(SharedInfos* pSharedInfos) : C3DObjectDX81(pSharedInfos, OBJECT_VERTEX_LIT) {}
C3DObjectDX81Lit::~C3DObjectDX81Lit() = default;
HRESULT C3DObjectDX81Lit::Release() { return ReleaseResult(C3DObjectDX81::Release()); }

C3DObjectDX81Lit2::C3DObjectDX81Lit2(SharedInfos* pSharedInfos)
    : C3DObjectDX81(pSharedInfos, OBJECT_VERTEX_LIT2) {}
C3DObjectDX81Lit2::~C3DObjectDX81Lit2() = default;
HRESULT C3DObjectDX81Lit2::Release() { return ReleaseResult(C3DObjectDX81::Release()); }

C3DObjectDX81Point::C3DObjectDX81Point(SharedInfos* pSharedInfos)
    : C3DObjectDX81(pSharedInfos, OBJECT_VERTEX_POINT) {}
C3DObjectDX81Point::~C3DObjectDX81Point() = default;
HRESULT C3DObjectDX81Point::Release() { return ReleaseResult(C3DObjectDX81::Release()); }

C3DObjectDX81Screen::C3DObjectDX81Screen(SharedInfos* pSharedInfos)
    : C3DObjectDX81(pSharedInfos, OBJECT_VERTEX_SCREEN) {}
C3DObjectDX81Screen::~C3DObjectDX81Screen() = default;
HRESULT C3DObjectDX81Screen::Release() { return ReleaseResult(C3DObjectDX81::Release()); }

// Asks the engine's view for its 2D projection; without an engine or a view the current state
// stays.
void C3DObjectDX81Screen::ApplyTransform() {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  if (engine && engine->m_pView) engine->m_pView->Apply2D();
}
