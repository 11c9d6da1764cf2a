// The Direct3D 8.1 meshes: one vertex buffer in the kind's layout, a recorded state block
// with the fixed render states of the object's flags, and the draws of its groups.
#pragma once

#include <d3d8.h>
#include <windows.h>

#include "mesh/3DObjectPrivate.h"

struct DeviceInfosDX81;

// Byte offsets of the fields of one vertex of a kind; -1 for a field the kind lacks.
struct VertexLayoutDX81 {
  DWORD dwStride;
  DWORD dwFVF;
  int iPosition, iNormal, iDiffuse, iSpecular, iUV, iUV2;
};
// The layout of a vertex kind (OBJECT_VERTEX_*), or null for none.
const VertexLayoutDX81* VertexLayoutOfKindDX81(DWORD dwKind);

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

  // The storage shared by the four kinds, driven by the kind's layout.
  void* GetVertexStride(DWORD* pdwStride) override;
  HRESULT Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount) override;
  HRESULT Lock() override;
  void SetVertex(int i, float x, float y, float z, DWORD dwDiffuse, float u, float v, float nx, float ny, float nz,
                 DWORD dwSpecular) override;
  void SetVertexPosition(int i, const Vec3* pPosition) override;
  void SetVertexUV(int i, const Vec2* pUV) override;
  void SetVertexUV2(int i, const Vec2* pUV) override;
  void SetVertexNormal(int i, const Vec3* pNormal) override;
  void SetVertexDiffuse(int i, DWORD dwDiffuse) override;
  void SetVertexSpecular(int i, DWORD dwSpecular) override;
  void GetVertex(int i, Vec3* pPosition, DWORD* pdwDiffuse, Vec2* pUV, Vec3* pNormal, DWORD* pdwSpecular) override;
  Vec3* GetVertexPosition(Vec3* pOut, int i) override;
  Vec2* GetVertexUV(Vec2* pOut, int i) override;
  Vec2* GetVertexUV2(Vec2* pOut, int i) override;
  Vec3* GetVertexNormal(Vec3* pOut, int i) override;
  DWORD GetVertexDiffuse(int i) override;
  DWORD GetVertexSpecular(int i) override;
  // The locked buffer in the plain layout while the buffer is locked, else null.
  BYTE* LockedVertexMemory(DWORD* pdwStride, DWORD* pdwCount, DWORD* pdwLayout) override;

  IDirect3DVertexBuffer8* m_pVertexBuffer = nullptr;
  DWORD m_dwVertexStride = 0;
  DWORD m_dwFVF = 0;
  DWORD m_dwVertexUsage = 0;
  BYTE* m_pLockedVertices = nullptr;
  DWORD m_dwStateBlock = 0;

 protected:
  IDirect3DDevice8* Device() const;
  // Steps 1 to 4 of a draw: recorded state, the flag render states, transform, stream.
  void BeginDraw(bool bStates);
  // SetTexture(0, NULL), material and both group textures of record g.
  void ApplyGroupMaterial(int g);
  // Cull mode, indices and the draw of one record.
  HRESULT DrawGroup(const ObjectGroupRecord* pRecord);
  // The record drawn at position i (through its id), or null.
  const ObjectGroupRecord* RecordAt(int iPosition, int* pId);
  // The address of a field of vertex i, or null outside the locked buffer or the layout.
  BYTE* Field(int i, int iOffset) const;

  DWORD m_dwKind;
  const VertexLayoutDX81* m_pLayout;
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
