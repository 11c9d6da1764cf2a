// The Direct3D 8.1 index buffers of the meshes, 16- or 32-bit, in system memory.
#pragma once

#include <d3d8.h>
#include <windows.h>

#include "mesh/3DObjectIndex.h"

class C3DObjectIndexDX81 : public C3DObjectIndex {
 public:
  C3DObjectIndexDX81(SharedInfos* pSharedInfos, int iType);
  // Releases the index buffer.
  ~C3DObjectIndexDX81() override;

  HRESULT Create() override;
  HRESULT Release() override;
  void* GetIndexData(BYTE* pbyIndexSize) override;
  void ApplyGroup(const ObjectGroupRecord* pGroup) override;
  HRESULT CreateGroups(int nGroupCount, int nIndexCount) override;
  void Lock() override;
  void SetIndex(int iPosition, DWORD dwValue) override;
  DWORD GetIndex(int iPosition) override;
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
  DWORD m_dwIndexSize;  // 2 or 4
};

class C3DObjectIndex16DX81 : public C3DObjectIndexDX81 {
 public:
  explicit C3DObjectIndex16DX81(SharedInfos* pSharedInfos);
  ~C3DObjectIndex16DX81() override;
};

class C3DObjectIndex32DX81 : public C3DObjectIndexDX81 {
 public:
  explicit C3DObjectIndex32DX81(SharedInfos* pSharedInfos);
  ~C3DObjectIndex32DX81() override;
};
