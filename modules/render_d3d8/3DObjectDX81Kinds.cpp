// The vertex storage of the four kinds and the leaf classes.
#include <cstdint>
#include <cstring>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DView.h"
#include "render_d3d8/3DObjectDX81.h"
#include "render_d3d8/DeviceInfosDX81.h"

DWORD VertexFormatDX81(DWORD dwKind) {
  switch (dwKind) {
    case OBJECT_VERTEX_LIT: return FVF_OBJECT_LIT;
    case OBJECT_VERTEX_LIT2: return FVF_OBJECT_LIT2;
    case OBJECT_VERTEX_POINT: return FVF_OBJECT_POINT;
    case OBJECT_VERTEX_SCREEN: return FVF_OBJECT_SCREEN;
    default: return 0;
  }
}

// The lock pointer doubles as the locked flag, so callers get an empty memory description outside
// a lock and must check it before touching vertices.
ObjectVertexMemory C3DObjectDX81::VertexMemory() {
  if (!m_pLockedVertices || !m_pLayout) return ObjectVertexMemory{};
  return ObjectVertexMemory{m_pLockedVertices, m_nVertexCount, m_pLayout, VERTEX_MEMORY_PLAIN};
}

// The stride comes from the layout, so it is right even before Create has filled m_dwVertexStride.
// The returned buffer gains no reference and may be null, so the caller must not release it.
void* C3DObjectDX81::GetVertexStride(DWORD* pdwStride) {
  if (pdwStride) *pdwStride = m_pLayout ? (DWORD)m_pLayout->iStride : 0;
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
  m_dwVertexStride = (DWORD)m_pLayout->iStride;
  // Format and stride both follow from the kind and must agree, because the buffer is later read
  // with this stride.
  m_dwFVF = VertexFormatDX81(m_dwKind);
  IDirect3DDevice8* device = Device();
  // A vertex count whose buffer does not fit 32 bits cannot be made.
  uint64_t bytes = (uint64_t)nVertexCount * m_dwVertexStride;
  // The product is formed in 64 bits so it cannot wrap before this test. With a 48-byte stride,
  // 89478485 vertices (4294967280 bytes) still pass and one more is refused.
  if (!device || bytes > 0xFFFFFFFFu) return K_FAIL;
  // A system-memory buffer is not lost when the device is reset, so its contents need no second
  // upload.
  if (device->CreateVertexBuffer((UINT)bytes, m_dwVertexUsage, m_dwFVF, D3DPOOL_SYSTEMMEM, &m_pVertexBuffer) < 0) {
    m_pVertexBuffer = nullptr;
    return K_FAIL;
  }
  return K_OK;
}

// Locks the indices, then the whole vertex buffer. The result speaks of the vertices alone, since
// the index lock reports nothing.
HRESULT C3DObjectDX81::Lock() {
  if (m_pObjectIndex) m_pObjectIndex->Lock();
  if (!m_pVertexBuffer) return K_FAIL;
  if (m_pVertexBuffer->Lock(0, 0, &m_pLockedVertices, 0) < 0) {
    // VertexMemory and Create read this pointer as the sign of a lock, so a failed lock must leave
    // it null.
    m_pLockedVertices = nullptr;
    return K_FAIL;
  }
  return K_OK;
}

// ---- leaves -------------------------------------------------------------------------------
namespace {
// Folds every success code into K_OK and every failure into K_FAIL for the leaves' Release.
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

// Replaces the mesh's own transform with the view's 2D one. Without an engine or a view, the
// transforms on the device stay as they were.
void C3DObjectDX81Screen::ApplyTransform() {
  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  if (engine && engine->m_pView) engine->m_pView->Apply2D();
}
