// The Direct3D 8.1 meshes: one vertex buffer in the kind's layout, a recorded state block
// with the fixed render states of the object's flags, and the draws of its groups.
#pragma once

#include <d3d8.h>
#include <windows.h>

#include "mesh/3DObjectPrivate.h"

struct DeviceInfosDX81;

// The vertex formats of the kinds, whose fields lie as ObjectVertexLayoutOf gives them. The
// two-set kind declares exactly its two texture sets, so no set reads past its 48-byte stride.
#define FVF_OBJECT_LIT (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1)
#define FVF_OBJECT_LIT2 (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2)
#define FVF_OBJECT_POINT (D3DFVF_XYZ | D3DFVF_DIFFUSE)
#define FVF_OBJECT_SCREEN (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1)
// The format of a vertex kind (OBJECT_VERTEX_*), 0 for none.
DWORD VertexFormatDX81(DWORD dwKind);

// The group's primitive type 0..5 as a D3DPRIMITIVETYPE (out of range: triangle list).
D3DPRIMITIVETYPE PrimitiveTypeDX81(int iType);
// The group's cull value 0..2 as a D3DCULL (out of range: no culling).
D3DCULL CullModeDX81(int iCullMode);

class C3DObjectDX81 : public C3DObjectPrivate {
 public:
  C3DObjectDX81(SharedInfos* pSharedInfos, DWORD dwKind);
  // Releases the vertex buffer.
  ~C3DObjectDX81() override;

  HRESULT Init() override;
  HRESULT Release() override;
  HRESULT Render() override;
  HRESULT RenderGroup(int iPosition) override;
  HRESULT RenderGeometry() override;
  HRESULT RenderGroupGeometry(int iPosition) override;
  HRESULT PrepareGroup(int iPosition) override;
  HRESULT DrawPrimitives(DWORD dwIgnored, int iFirstVertex, int nPrimitiveCount, int iPrimitiveType,
                         int iCullMode) override;
  HRESULT Unlock(bool bRecordState) override;
  HRESULT RecordRenderState() override;
  void ApplyRenderState() override;
  HRESULT Restore() override;
  HRESULT Invalidate() override;

  // The vertex buffer itself (not locked memory) and the kind's stride.
  void* GetVertexStride(DWORD* pdwStride) override;
  HRESULT Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) override;
  HRESULT Lock() override;

  IDirect3DVertexBuffer8* m_pVertexBuffer = nullptr;
  DWORD m_dwVertexStride = 0;
  DWORD m_dwFVF = 0;
  DWORD m_dwVertexUsage = 0;
  BYTE* m_pLockedVertices = nullptr;
  DWORD m_dwStateBlock = 0;

 protected:
  IDirect3DDevice8* Device() const;
  // The locked buffer in the plain layout while the buffer is locked, else nothing.
  ObjectVertexMemory VertexMemory() override;
  // The start of every draw: with bStates the recorded state and the render states of the
  // flags, then the transform and the vertex stream.
  void BeginDraw(bool bStates);
  // SetTexture(0, NULL), material and both group textures of record g.
  void ApplyGroupMaterial(int g);
  // Cull mode, indices and the draw of one record.
  HRESULT DrawGroup(const ObjectGroupRecord* pRecord);
  // The record drawn at position i (through its id), or null.
  const ObjectGroupRecord* RecordAt(int iPosition, int* pId);

  DWORD m_dwKind;
  const ObjectVertexLayout* m_pLayout;  // null for no kind
};

class C3DObjectDX81Lit : public C3DObjectDX81 {
 public:
  explicit C3DObjectDX81Lit(SharedInfos* pSharedInfos);
  ~C3DObjectDX81Lit() override;
  HRESULT Release() override;
};

class C3DObjectDX81Lit2 : public C3DObjectDX81 {
 public:
  explicit C3DObjectDX81Lit2(SharedInfos* pSharedInfos);
  ~C3DObjectDX81Lit2() override;
  HRESULT Release() override;
};

class C3DObjectDX81Point : public C3DObjectDX81 {
 public:
  explicit C3DObjectDX81Point(SharedInfos* pSharedInfos);
  ~C3DObjectDX81Point() override;
  HRESULT Release() override;
};

class C3DObjectDX81Screen : public C3DObjectDX81 {
 public:
  explicit C3DObjectDX81Screen(SharedInfos* pSharedInfos);
  ~C3DObjectDX81Screen() override;
  HRESULT Release() override;
  // The screen's pixel projection.
  void ApplyTransform() override;
};
