// The Direct3D 8.1 index buffers of the meshes, 16- or 32-bit, in system memory.
#pragma once

#include <d3d8.h>
#include <windows.h>

#include "mesh/3DObjectIndex.h"

class C3DObjectIndexDX81 : public C3DObjectIndex {
 public:
  // iType INDEX_TYPE_16 or INDEX_TYPE_32.
  C3DObjectIndexDX81(SharedInfos* pSharedInfos, int iType);
  // Releases the index buffer.
  ~C3DObjectIndexDX81() override;

  HRESULT Create() override;
  HRESULT Release() override;
  void ApplyGroup(const ObjectGroupRecord* pGroup) override;
  HRESULT CreateGroups(int nGroupCount, int nIndexCount) override;
  void Lock() override;
  void Unlock(bool bRecordState) override;
  ObjectGroupRecord* GetGroupRecord(int i) override;
  void GetGroup(int i, int* pBaseVertex, int* pVertexCount, int* pStartIndex, int* pIndexCount,
                int* pPrimitiveCount, int* pPrimitiveType, int* pCullMode, int* pId) override;
  HRESULT Restore() override;
  HRESULT Invalidate() override;

  IDirect3DIndexBuffer8* m_pIndexBuffer = nullptr;
  DWORD m_dwIndexUsage = 0;
  BYTE* m_pLockedIndices = nullptr;

 protected:
  IDirect3DDevice8* Device() const;
  // The indices between Lock and Unlock, for the leaves.
  void* IndexMemory() const { return m_pLockedIndices; }
  void IndicesWritten() {}
  DWORD m_dwIndexSize;  // 2 or 4
};

// The leaves read and write the locked buffer as D3DFMT_INDEX16 or D3DFMT_INDEX32.
using C3DObjectIndex16DX81 = C3DObjectIndexOfWidth<C3DObjectIndexDX81, WORD>;
using C3DObjectIndex32DX81 = C3DObjectIndexOfWidth<C3DObjectIndexDX81, DWORD>;
