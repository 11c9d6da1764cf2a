// The device-independent mesh between C3DObject and the back ends' mesh classes: pending
// normals at Unlock, the per-group texture slots and their loads, merging and the normals mesh.
#pragma once

#include "mesh/3DObject.h"

struct ObjectGroupRecord;

// The shapes of MakePrimitive, each with its own parameter record of 32-bit fields.
enum {
  ePrimitiveSphere = 1,
  ePrimitiveSphere2 = 2,  // half sphere
  ePrimitiveCone = 3,
  ePrimitiveGrid = 4,
  ePrimitiveBox = 5,
  ePrimitiveAxes = 6,
  ePrimitivePolygon = 7,  // pyramid
  ePrimitiveTerrain = 8,
  ePrimitiveRing = 9,
  ePrimitiveDisc = 10,
};

// Where a back end keeps the vertices that the generic setters and getters reach.
struct ObjectVertexMemory {
  BYTE* pBytes = nullptr;  // vertex 0; null while the vertices are out of reach
  DWORD nCount = 0;        // vertices
  const ObjectVertexLayout* pLayout = nullptr;
  DWORD dwLayout = 0;  // how diffuse and v are stored: VERTEX_MEMORY_PLAIN or _RGBA_FLIP_V
};

// The cull mode a group keeps under the render flags that force one, in the order merges and
// primitives test them: OBJECT_RENDER_CULL_NONE, then _CW, then _CCW.
int ForcedCullMode(DWORD dwRenderFlags, int iCullMode);

// Every stored texture pointer of a group slot holds one renderer reference of its own: a
// slot takes one when set and hands it back when cleared, replaced or released, so a texture
// shared by several groups or objects outlives each of them.
class C3DObjectPrivate : public C3DObject {
 public:
  explicit C3DObjectPrivate(SharedInfos* pSharedInfos);
  ~C3DObjectPrivate() override;

  // The back ends' Create runs this before making their vertex storage: C3DObject::Create with
  // the answer reduced to 0 or 0x80000001. (It cannot be named Create: that would override.)
  HRESULT CreateMesh(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount);

  // The vertex fields, read and written in the back end's memory (VertexMemory) with the
  // conversions its layout asks for. Outside that memory, or for a field the kind lacks, a
  // setter does nothing and a getter answers zero.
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
  // VertexMemory as the stride, count and layout word the fonts write through.
  BYTE* LockedVertexMemory(DWORD* pdwStride, DWORD* pdwCount, DWORD* pdwLayout) override;

  // SetGroupTexture on every group; the group count.
  HRESULT SetTexture(C3DTexture* pTexture, int iStage) override;
  // The slot takes a reference on the new texture and hands back the old one's; 0, or
  // 0x80000001 for a group or stage out of range or a texture the renderer does not list.
  HRESULT SetGroupTexture(C3DTexture* pTexture, int iGroup, int iStage) override;
  HRESULT Lock() override;
  void SetIndex(int iPosition, DWORD dwValue) override;
  DWORD GetIndex(int iPosition) override;
  // Pending normals (not for the point and screen kinds), then the render state when asked.
  // Back ends call this first, while their storage is still locked, then unlock it.
  HRESULT Unlock(bool bRecordState) override;
  HRESULT ComputeFlatNormals() override;
  HRESULT ComputeSmoothNormals() override;
  HRESULT MakeTextureFromAddress(DWORD dwTextureFlags, DWORD dwTextureFlags2, const BYTE* pData, DWORD dwSize,
                                 int iStage, const WCHAR* szName) override;
  HRESULT MakeOneTextureFromAddress(DWORD dwTextureFlags, DWORD dwTextureFlags2, const BYTE* pData, DWORD dwSize,
                                    int iGroup, int iStage, const WCHAR* szName) override;
  HRESULT LoadTextureFromPacker(DWORD dwTextureFlags, DWORD dwTextureFlags2, PackerRecord* pRecord,
                                int iStage) override;
  HRESULT LoadOneTextureFromPacker(DWORD dwTextureFlags, DWORD dwTextureFlags2, PackerRecord* pRecord, int iGroup,
                                   int iStage) override;
  HRESULT LoadTextureFromFile(DWORD dwTextureFlags, DWORD dwTextureFlags2, const WCHAR* szPath,
                              int iStage) override;
  HRESULT LoadOneTextureFromFile(DWORD dwTextureFlags, DWORD dwTextureFlags2, const WCHAR* szPath, int iGroup,
                                 int iStage) override;
  HRESULT SaveTextureToFile(const WCHAR* szPath) override;
  C3DTexture* GetTexture(int iGroup, int iStage) override;
  HRESULT ReleaseTextures(int iStage) override;
  HRESULT ReleaseTexture(int iGroup, int iStage) override;
  // One of the ten shapes, replacing the geometry (records in 3DPrimitives.h); 0x80000001 for
  // another type, a null record or refused counts (the mesh as it was) and for a mesh that
  // could not be created.
  HRESULT MakePrimitive(DWORD dwType, const void* pParameters) override;
  HRESULT Merge(C3DObject** ppObjects, int nCount, const WCHAR* szTextureFolder) override;
  HRESULT MakeNormalsObject(C3DObject** ppObjects, int nCount, float fLength, DWORD dwColor) override;

 protected:
  // The back end's vertex storage; none here.
  virtual ObjectVertexMemory VertexMemory();

 private:
  // The bytes of a field of vertex i in that memory, or null.
  BYTE* VertexField(const ObjectVertexMemory& memory, int i, int iOffset) const;
  // Puts a texture that holds one load reference on the groups named (-1: all), then hands
  // the load's reference back.
  HRESULT PlaceLoadedTexture(C3DTexture* pTexture, int iGroup, int iStage);
  // Clears the stage on the groups named (-1: all).
  void ClearStage(int iGroup, int iStage);
};
