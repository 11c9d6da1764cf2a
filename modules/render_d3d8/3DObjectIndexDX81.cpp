// The index buffers of the Direct3D 8.1 meshes.
#include "render_d3d8/3DObjectIndexDX81.h"

#include <cstdint>
#include <cstring>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "render_d3d8/DeviceInfosDX81.h"

// Any type other than INDEX_TYPE_32 becomes 16-bit, so m_nType and the index size always agree.
C3DObjectIndexDX81::C3DObjectIndexDX81(SharedInfos* pSharedInfos, int iType)
    : C3DObjectIndex(pSharedInfos), m_dwIndexSize(iType == INDEX_TYPE_32 ? 4 : 2) {
  m_nType = iType == INDEX_TYPE_32 ? INDEX_TYPE_32 : INDEX_TYPE_16;
}

C3DObjectIndexDX81::~C3DObjectIndexDX81() {
  if (m_pIndexBuffer) m_pIndexBuffer->Release();
}

IDirect3DDevice8* C3DObjectIndexDX81::Device() const {
  auto* infos = static_cast<DeviceInfosDX81*>(m_pSharedInfos->m_p3DDeviceInfos);
  return infos ? infos->m_pDevice : nullptr;
}

// Makes no buffer yet: it only chooses the usage that CreateGroups passes on, so it has to run
// before CreateGroups for the usage to take effect.
HRESULT C3DObjectIndexDX81::Create() {
  HRESULT hr = C3DObjectIndex::Create();
  m_dwIndexUsage = D3DUSAGE_DYNAMIC;
  return hr;
}

HRESULT C3DObjectIndexDX81::Release() {
  HRESULT hr = C3DObjectIndex::Release();
  if (m_pIndexBuffer) {
    m_pIndexBuffer->Release();
    m_pIndexBuffer = nullptr;
  }
  m_pLockedIndices = nullptr;
  return hr;
}

// Direct3D 8 takes the base vertex here and not in the draw call, so this must run before the draw
// of each group with another base. With base 100, index 3 reads vertex 103.
void C3DObjectIndexDX81::ApplyGroup(const ObjectGroupRecord* pGroup) {
  IDirect3DDevice8* device = Device();
  if (device && pGroup) device->SetIndices(m_pIndexBuffer, (UINT)pGroup->iBaseVertex);
}

HRESULT C3DObjectIndexDX81::CreateGroups(int nGroupCount, int nIndexCount) {
  // The old buffer and its lock pointer go first, so a failure further down leaves no buffer that
  // disagrees with the new counts.
  if (m_pIndexBuffer) {
    m_pIndexBuffer->Release();
    m_pIndexBuffer = nullptr;
  }
  m_pLockedIndices = nullptr;
  if (C3DObjectIndex::CreateGroups(nGroupCount, nIndexCount) < 0) return K_FAIL;
  IDirect3DDevice8* device = Device();
  // A negative count is taken as 0 here so the cast cannot turn it into a huge size, and is
  // refused below. Only 4-byte indices can pass the 32-bit limit: 1073741823 of them fit, one more
  // does not.
  uint64_t bytes = (uint64_t)(nIndexCount < 0 ? 0 : nIndexCount) * m_dwIndexSize;
  if (!device || nIndexCount < 0 || bytes > 0xFFFFFFFFu) return K_FAIL;
  D3DFORMAT format = m_dwIndexSize == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16;
  if (device->CreateIndexBuffer((UINT)bytes, m_dwIndexUsage, format, D3DPOOL_SYSTEMMEM, &m_pIndexBuffer) < 0) {
    m_pIndexBuffer = nullptr;
    return K_FAIL;
  }
  return K_OK;
}

// Returns nothing, so a null m_pLockedIndices is the only sign that the lock failed.
void C3DObjectIndexDX81::Lock() {
  if (!m_pIndexBuffer || m_pIndexBuffer->Lock(0, 0, &m_pLockedIndices, 0) < 0) m_pLockedIndices = nullptr;
}

// Does nothing without a lock, so a repeated call is harmless. The flag plays no part here.
void C3DObjectIndexDX81::Unlock(bool) {
  if (m_pIndexBuffer && m_pLockedIndices) m_pIndexBuffer->Unlock();
  m_pLockedIndices = nullptr;
}

ObjectGroupRecord* C3DObjectIndexDX81::GetGroupRecord(int i) { return C3DObjectIndex::GetGroupRecord(i); }

void C3DObjectIndexDX81::GetGroup(int i, int* pBaseVertex, int* pVertexCount, int* pStartIndex, int* pIndexCount,
                                  int* pPrimitiveCount, int* pPrimitiveType, int* pCullMode, int* pId) {
  C3DObjectIndex::GetGroup(i, pBaseVertex, pVertexCount, pStartIndex, pIndexCount, pPrimitiveCount, pPrimitiveType,
                           pCullMode, pId);
}

// The buffer lives in system memory and outlasts a device reset, so there is nothing to rebuild or
// give up.
HRESULT C3DObjectIndexDX81::Restore() { return K_OK; }
HRESULT C3DObjectIndexDX81::Invalidate() { return K_OK; }
