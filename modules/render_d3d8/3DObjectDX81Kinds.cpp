// The vertex storage of the four kinds and the leaf classes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DView.h"
#include "render_d3d8/3DObjectDX81.h"
#include "render_d3d8/DeviceInfosDX81.h"

namespace {

// 0x2D2 declares exactly the two texture sets the 48-byte vertex holds.
constexpr VertexLayoutDX81 kLit = {40, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1,
                                   0,  12, 24, 28, 32, -1};
constexpr VertexLayoutDX81 kLit2 = {48, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2,
                                    0,  12, 24, 28, 32, 40};
constexpr VertexLayoutDX81 kPoint = {16, D3DFVF_XYZ | D3DFVF_DIFFUSE, 0, -1, 12, -1, -1, -1};
constexpr VertexLayoutDX81 kScreen = {24, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 0, -1, 12, -1, 16, -1};

void PutFloats(BYTE* at, const float* values, int n) {
  if (at) std::memcpy(at, values, sizeof(float) * (size_t)n);
}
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

const VertexLayoutDX81* VertexLayoutOfKindDX81(DWORD dwKind) {
  switch (dwKind) {
    case OBJECT_VERTEX_LIT: return &kLit;
    case OBJECT_VERTEX_LIT2: return &kLit2;
    case OBJECT_VERTEX_POINT: return &kPoint;
    case OBJECT_VERTEX_SCREEN: return &kScreen;
    default: return nullptr;
  }
}

BYTE* C3DObjectDX81::Field(int i, int iOffset) const {
  if (!m_pLockedVertices || iOffset < 0 || i < 0 || (DWORD)i >= m_nVertexCount) return nullptr;
  return m_pLockedVertices + (size_t)i * m_dwVertexStride + (size_t)iOffset;
}

void* C3DObjectDX81::GetVertexStride(DWORD* pdwStride) {
  if (pdwStride) *pdwStride = m_pLayout ? m_pLayout->dwStride : 0;
  return m_pVertexBuffer;
}

HRESULT C3DObjectDX81::Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) {
  // The old buffer goes first, locked memory with it: the new counts never describe it, even
  // when the rest of Create fails.
  if (m_pVertexBuffer) {
    if (m_pLockedVertices) m_pVertexBuffer->Unlock();
    m_pVertexBuffer->Release();
    m_pVertexBuffer = nullptr;
  }
  m_pLockedVertices = nullptr;
  if (CreateMesh(nGroupCount, nVertexCount, nIndexCount) < 0 || !m_pLayout) return K_FAIL;
  m_dwVertexStride = m_pLayout->dwStride;
  m_dwFVF = m_pLayout->dwFVF;
  IDirect3DDevice8* device = Device();
  // A vertex count whose buffer does not fit 32 bits cannot be made.
  uint64_t bytes = (uint64_t)nVertexCount * m_dwVertexStride;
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
  if (m_pVertexBuffer->Lock(0, 0, &m_pLockedVertices, 0) < 0) {
    m_pLockedVertices = nullptr;
    return K_FAIL;
  }
  return K_OK;
}

// SetVertex fills a whole vertex of the kind's struct at once, so the tables must match them.
namespace {
constexpr bool At(int iOffset, size_t field) { return iOffset >= 0 && (size_t)iOffset == field; }
}  // namespace
static_assert(kLit.dwStride == sizeof(ObjectVertexLit) && At(kLit.iPosition, offsetof(ObjectVertexLit, x)) &&
                  At(kLit.iNormal, offsetof(ObjectVertexLit, nx)) &&
                  At(kLit.iDiffuse, offsetof(ObjectVertexLit, diffuse)) &&
                  At(kLit.iSpecular, offsetof(ObjectVertexLit, specular)) && At(kLit.iUV, offsetof(ObjectVertexLit, u)),
              "lit vertex fields");
static_assert(kLit2.dwStride == sizeof(ObjectVertexLit2) && At(kLit2.iPosition, offsetof(ObjectVertexLit2, x)) &&
                  At(kLit2.iNormal, offsetof(ObjectVertexLit2, nx)) &&
                  At(kLit2.iDiffuse, offsetof(ObjectVertexLit2, diffuse)) &&
                  At(kLit2.iSpecular, offsetof(ObjectVertexLit2, specular)) &&
                  At(kLit2.iUV, offsetof(ObjectVertexLit2, u)) && At(kLit2.iUV2, offsetof(ObjectVertexLit2, u2)),
              "two-set vertex fields");
static_assert(kPoint.dwStride == sizeof(ObjectVertexPoint) && At(kPoint.iPosition, offsetof(ObjectVertexPoint, x)) &&
                  At(kPoint.iDiffuse, offsetof(ObjectVertexPoint, diffuse)),
              "point vertex fields");
static_assert(kScreen.dwStride == sizeof(ObjectVertexScreen) &&
                  At(kScreen.iPosition, offsetof(ObjectVertexScreen, x)) &&
                  At(kScreen.iDiffuse, offsetof(ObjectVertexScreen, diffuse)) &&
                  At(kScreen.iUV, offsetof(ObjectVertexScreen, u)),
              "screen vertex fields");

void C3DObjectDX81::SetVertex(int i, float x, float y, float z, DWORD dwDiffuse, float u, float v, float nx,
                              float ny, float nz, DWORD dwSpecular) {
  // One check for the whole vertex: the stride is the kind's, so every field lies inside.
  if (!m_pLockedVertices || i < 0 || (DWORD)i >= m_nVertexCount) return;
  BYTE* at = m_pLockedVertices + (size_t)i * m_dwVertexStride;
  switch (m_dwKind) {
    case OBJECT_VERTEX_SCREEN: {
      const ObjectVertexScreen vertex = {x, y, z, dwDiffuse, u, v};
      std::memcpy(at, &vertex, sizeof vertex);
      break;
    }
    case OBJECT_VERTEX_LIT: {
      const ObjectVertexLit vertex = {x, y, z, nx, ny, nz, dwDiffuse, dwSpecular, u, v};
      std::memcpy(at, &vertex, sizeof vertex);
      break;
    }
    case OBJECT_VERTEX_LIT2: {
      // The two-set kind takes the one pair into both sets.
      const ObjectVertexLit2 vertex = {x, y, z, nx, ny, nz, dwDiffuse, dwSpecular, u, v, u, v};
      std::memcpy(at, &vertex, sizeof vertex);
      break;
    }
    case OBJECT_VERTEX_POINT: {
      const ObjectVertexPoint vertex = {x, y, z, dwDiffuse};
      std::memcpy(at, &vertex, sizeof vertex);
      break;
    }
    default: break;
  }
}

BYTE* C3DObjectDX81::LockedVertexMemory(DWORD* pdwStride, DWORD* pdwCount, DWORD* pdwLayout) {
  const bool locked = m_pLockedVertices && m_pLayout;
  if (pdwStride) *pdwStride = locked ? m_dwVertexStride : 0;
  if (pdwCount) *pdwCount = locked ? m_nVertexCount : 0;
  if (pdwLayout) *pdwLayout = locked ? VERTEX_MEMORY_PLAIN : 0;
  return locked ? m_pLockedVertices : nullptr;
}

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

void C3DObjectDX81Screen::ApplyTransform() {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  if (engine && engine->m_pView) engine->m_pView->Apply2D();
}
