// A mesh: vertices of one vertex kind, an index object with its groups, a material and two
// texture stages per group. The renderer's CreateObject makes the back end's class for the
// kind; this class keeps the common data and leaves storage and drawing to the classes below.
#pragma once

#include <windows.h>

#include "Packer.h"
#include "SharedInfos.h"
#include "mesh/3DTransform.h"

class C3DObjectIndex;
class C3DObjectRaw;
class C3DTexture;
struct ObjectGroupRecord;

// Creation flags (m_dwCreateFlags). The vertex kind is the first of 0x02, 0x04, 0x08, 0x10 set.
#define OBJECT_SHAREABLE 0x01u
#define OBJECT_VERTEX_LIT 0x02u     // x y z, nx ny nz, diffuse, specular, u v: 40 bytes
#define OBJECT_VERTEX_LIT2 0x04u    // as LIT with a second u v: 48 bytes
#define OBJECT_VERTEX_POINT 0x08u   // x y z, diffuse: 16 bytes
#define OBJECT_VERTEX_SCREEN 0x10u  // x y z, diffuse, u v: 24 bytes
#define OBJECT_VERTEX_KINDS 0x1Eu
#define OBJECT_FLAT_NORMALS 0x2000u
#define OBJECT_SMOOTH_NORMALS 0x4000u
#define OBJECT_INDEX16 0x8000u
#define OBJECT_INDEX32 0x10000u
// The one bit of both flag words: Init copies it from the render flags into the creation
// flags. A dynamic mesh changes every frame, so the OpenGL back end compiles no display lists
// for it, and both back ends draw it in the object colour (m_dwColor) instead of its vertex
// colours.
#define OBJECT_DYNAMIC 0x20000u

// Render flags (m_dwRenderFlags); OBJECT_DYNAMIC is one of them. A flag that names an engine
// switch takes effect only while the switch in SharedInfos is on.
#define OBJECT_RENDER_LIT_BY_SCENE 0x01u  // scene lights 0 and 1, each while enabled
#define OBJECT_RENDER_LIGHTING 0x02u
#define OBJECT_RENDER_FOG 0x04u
#define OBJECT_RENDER_ALPHA_BLEND 0x08u  // source-alpha blending and the alpha test
#define OBJECT_RENDER_SPECULAR 0x10u
#define OBJECT_RENDER_MATERIAL 0x20u  // each group's material, fed by the vertex colours
// The cull mode that loads, merges and primitives force on every group, tested in the order
// each of them gives.
#define OBJECT_RENDER_CULL_NONE 0x40u
#define OBJECT_RENDER_CULL_CCW 0x80u
#define OBJECT_RENDER_CULL_CW 0x100u
#define OBJECT_RENDER_APPLY_STATE 0x400u  // replay the recorded render state at the start of Render
#define OBJECT_RENDER_TEXTURE0 0x800u     // each group's stage-0 texture
#define OBJECT_RENDER_TEXTURE1 0x1000u    // each group's stage-1 texture
#define OBJECT_RENDER_TEXTURES (OBJECT_RENDER_TEXTURE0 | OBJECT_RENDER_TEXTURE1)
#define OBJECT_RENDER_ALPHA_TEST 0x2000u  // Direct3D records the alpha test in the state block
#define OBJECT_RENDER_WIREFRAME 0x4000u
#define OBJECT_RENDER_DEPTH_TEST 0x8000u
#define OBJECT_RENDER_DEPTH_WRITE 0x10000u

// The words of the interface quads and font strings: dynamic screen meshes with 16-bit
// indices (0x28010), blended, lit by the scene through their material, textured at stage 0
// and drawn from their recorded state (0x20C29).
#define OBJECT_QUAD_CREATE_FLAGS (OBJECT_VERTEX_SCREEN | OBJECT_INDEX16 | OBJECT_DYNAMIC)
#define OBJECT_QUAD_RENDER_FLAGS                                                                           \
  (OBJECT_RENDER_LIT_BY_SCENE | OBJECT_RENDER_ALPHA_BLEND | OBJECT_RENDER_MATERIAL | OBJECT_RENDER_APPLY_STATE | \
   OBJECT_RENDER_TEXTURE0 | OBJECT_DYNAMIC)
// The same quads written once and never again: not dynamic (0x8010, 0xC29).
#define OBJECT_STATIC_QUAD_CREATE_FLAGS (OBJECT_QUAD_CREATE_FLAGS & ~OBJECT_DYNAMIC)
#define OBJECT_STATIC_QUAD_RENDER_FLAGS (OBJECT_QUAD_RENDER_FLAGS & ~OBJECT_DYNAMIC)
// The collision meshes laid over them: the same word in wireframe without textures (0x24429).
#define OBJECT_COLLISION_RENDER_FLAGS ((OBJECT_QUAD_RENDER_FLAGS & ~OBJECT_RENDER_TEXTURE0) | OBJECT_RENDER_WIREFRAME)

// The vertex layouts of the kinds, as the back ends store them: every field is 32 bits.
struct ObjectVertexLit {
  float x, y, z, nx, ny, nz;
  DWORD diffuse, specular;  // ARGB
  float u, v;
};
struct ObjectVertexLit2 {
  float x, y, z, nx, ny, nz;
  DWORD diffuse, specular;
  float u, v, u2, v2;
};
struct ObjectVertexPoint {
  float x, y, z;
  DWORD diffuse;
};
struct ObjectVertexScreen {
  float x, y, z;
  DWORD diffuse;
  float u, v;
};
static_assert(sizeof(ObjectVertexLit) == 40, "lit vertex stride");
static_assert(sizeof(ObjectVertexLit2) == 48, "two-set vertex stride");
static_assert(sizeof(ObjectVertexPoint) == 16, "point vertex stride");
static_assert(sizeof(ObjectVertexScreen) == 24, "screen vertex stride");

// How the bytes LockedVertexMemory hands out hold a vertex: the fields sit at the offsets of the
// kind's struct above, and these tell how two of them are stored.
#define VERTEX_MEMORY_PLAIN 1u       // diffuse as ARGB, every u v as given
#define VERTEX_MEMORY_RGBA_FLIP_V 2u  // diffuse red and blue swapped (bytes R G B A), every v as 1 - v

// ARGB with red and blue exchanged, both ways: the diffuse of VERTEX_MEMORY_RGBA_FLIP_V.
inline DWORD SwapRedBlue(DWORD c) { return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16); }

// Byte offsets of the fields of one vertex of a kind, those of the structs above; -1 for a
// field the kind lacks.
struct ObjectVertexLayout {
  int iStride, iPosition, iNormal, iDiffuse, iSpecular, iUV, iUV2;
};
// The layout of a vertex kind (OBJECT_VERTEX_*); any other kind is the lit kind.
const ObjectVertexLayout& ObjectVertexLayoutOf(DWORD dwKind);

// The Direct3D 8 material layout.
struct C3DObjectMaterial {
  float fDiffuse[4];
  float fAmbient[4];
  float fSpecular[4];
  float fEmissive[4];
  float fPower;
};

// The last triangle a ray hit: three vertex numbers, or -1 in the first when none is cached.
struct RayHit {
  int iVertex[3];
};

// The virtual operations stand in the order of the mesh interface's slot table, the empty
// Reserved* slots included, so every operation keeps the slot number it is known by and the
// back ends' own operations start at slot 105: a reserved slot may be filled, never removed
// or moved.
class C3DObject : public C3DTransform {
 public:
  // Matrix zeroed and no current matrix until Init.
  explicit C3DObject(SharedInfos* pSharedInfos);
  // Frees the group-texture and material arrays and the name; Release hands the textures and
  // the index object back to the renderer first.
  ~C3DObject() override;

  // Called by the renderer's factory right after construction.
  virtual HRESULT Init();
  virtual HRESULT Release();
  virtual void Reserved13() {}
  // Drawing is the back end's; nothing here.
  virtual HRESULT Render();
  virtual HRESULT RenderGroup(int iPosition);
  // The generic mesh stores texture pointers; nothing here.
  virtual HRESULT SetTexture(C3DTexture* pTexture, int iStage);
  virtual HRESULT SetGroupTexture(C3DTexture* pTexture, int iGroup, int iStage);
  // Replaces the colour's alpha; the new colour.
  virtual DWORD SetAlpha(int iAlpha);
  virtual void SetColor(DWORD dwColor);
  // The camera projection of the renderer's view; the screen kind's back ends use the 2D one.
  virtual void ApplyTransform();
  virtual HRESULT RenderGeometry();
  virtual HRESULT RenderGroupGeometry(int iPosition);
  virtual HRESULT PrepareGroup(int iPosition);
  virtual void Reserved24() {}
  virtual HRESULT DrawPrimitives(DWORD dwIgnored, int iFirstVertex, int nPrimitiveCount, int iPrimitiveType,
                                 int iCullMode);
  virtual void FinishRender();
  virtual void Reserved27() {}
  virtual void Reserved28() {}
  virtual void Reserved29() {}
  virtual void Reserved30() {}
  virtual void Reserved31() {}
  virtual void Reserved32() {}
  // Despite its name, the index data itself (the index object's), with the element size (2
  // or 4) through the argument.
  virtual void* GetIndexStride(BYTE* pbyIndexSize);
  // Despite its name, the back end's vertex storage itself, with the stride through the
  // argument; null and 0 here.
  virtual void* GetVertexStride(DWORD* pdwStride);
  // Counts, group arrays and a new index object; back ends then make the vertex storage.
  virtual HRESULT Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount);
  // Every vertex and index access runs between Lock and Unlock.
  virtual HRESULT Lock();
  virtual void SetIndex(int iPosition, DWORD dwValue);
  virtual DWORD GetIndex(int iPosition);
  // Vertex setters and getters belong to the back end's storage; a field that the kind lacks
  // is ignored (getters answer zero).
  virtual void SetVertex(int i, float x, float y, float z, DWORD dwDiffuse, float u, float v, float nx, float ny,
                         float nz, DWORD dwSpecular);
  virtual void SetVertexPosition(int i, const Vec3* pPosition);
  virtual void SetVertexUV(int i, const Vec2* pUV);
  virtual void SetVertexUV2(int i, const Vec2* pUV);
  virtual void SetVertexNormal(int i, const Vec3* pNormal);
  virtual void SetVertexDiffuse(int i, DWORD dwDiffuse);
  virtual void SetVertexSpecular(int i, DWORD dwSpecular);
  virtual void GetVertex(int i, Vec3* pPosition, DWORD* pdwDiffuse, Vec2* pUV, Vec3* pNormal, DWORD* pdwSpecular);
  virtual Vec3* GetVertexPosition(Vec3* pOut, int i);
  virtual Vec2* GetVertexUV(Vec2* pOut, int i);
  virtual Vec2* GetVertexUV2(Vec2* pOut, int i);
  virtual Vec3* GetVertexNormal(Vec3* pOut, int i);
  virtual DWORD GetVertexDiffuse(int i);
  virtual DWORD GetVertexSpecular(int i);
  virtual void GetGroupRecord(int iGroup, ObjectGroupRecord* pOut);
  virtual void GetGroup(int iGroup, int* pBaseVertex, int* pVertexCount, int* pStartIndex, int* pIndexCount,
                        int* pPrimitiveCount, int* pPrimitiveType, int* pCullMode, int* pId);
  // Nothing here; the generic mesh computes pending normals, back ends unlock their storage.
  virtual HRESULT Unlock(bool bRecordState);
  virtual void SetPrimitiveType(int iType);
  virtual void SetGroupPrimitiveType(int iGroup, int iType);
  virtual int GetGroupPrimitiveType(int iGroup);
  virtual void SetCullMode(int iMode);
  virtual void SetGroupCullMode(int iGroup, int iMode);
  virtual int GetGroupCullMode(int iGroup);
  virtual HRESULT ComputeFlatNormals();
  virtual HRESULT ComputeSmoothNormals();
  // (maximum - minimum point-sprite size) x factor.
  virtual void SetPointSize(float fFactor);
  // The texture loads of the generic mesh; 0x80000001 here.
  virtual HRESULT MakeTextureFromAddress(DWORD dwTextureFlags, DWORD dwTextureFlags2, const BYTE* pData,
                                         DWORD dwSize, int iStage, const WCHAR* szName);
  virtual HRESULT MakeOneTextureFromAddress(DWORD dwTextureFlags, DWORD dwTextureFlags2, const BYTE* pData,
                                            DWORD dwSize, int iGroup, int iStage, const WCHAR* szName);
  virtual HRESULT LoadTextureFromPacker(DWORD dwTextureFlags, DWORD dwTextureFlags2, PackerRecord* pRecord,
                                        int iStage);
  virtual HRESULT LoadOneTextureFromPacker(DWORD dwTextureFlags, DWORD dwTextureFlags2, PackerRecord* pRecord,
                                           int iGroup, int iStage);
  virtual HRESULT LoadTextureFromFile(DWORD dwTextureFlags, DWORD dwTextureFlags2, const WCHAR* szPath,
                                      int iStage);
  virtual HRESULT LoadOneTextureFromFile(DWORD dwTextureFlags, DWORD dwTextureFlags2, const WCHAR* szPath,
                                         int iGroup, int iStage);
  virtual HRESULT SaveTextureToFile(const WCHAR* szPath);
  virtual C3DTexture* GetTexture(int iGroup, int iStage);
  virtual HRESULT ReleaseTextures(int iStage);
  virtual HRESULT ReleaseTexture(int iGroup, int iStage);
  // Model loads and saves through the model record.
  virtual HRESULT MakeFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName);
  virtual HRESULT MakeFromAddressPacker(const BYTE* pData, DWORD dwSize, const WCHAR* szName,
                                        PFN_GETRESPACKER pfPacker);
  virtual HRESULT LoadFromPacker(PackerRecord* pRecord);
  virtual HRESULT LoadFromPackerStatic(PackerRecord* pRecord, PFN_GETRESSTATIC pfStatic);
  virtual HRESULT LoadFromFile(const WCHAR* szPath, const WCHAR* szTexturePath);
  virtual HRESULT LoadFromFileEx(const WCHAR* szPath, const WCHAR* szTexturePath, PFN_GETRESSTATIC pfStatic,
                                 PFN_GETRESPACKER pfPacker);
  virtual HRESULT SaveToFile(const WCHAR* szPath, DWORD dwFlags);
  virtual HRESULT LoadFromRaw(C3DObjectRaw* pRaw, PFN_GETRESSTATIC pfStatic, PFN_GETRESPACKER pfPacker,
                              const WCHAR* szTexturePath);
  virtual HRESULT SaveToRaw(C3DObjectRaw* pRaw, DWORD dwFlags);
  // The generic mesh's builders; 0x80000001 here.
  virtual HRESULT MakePrimitive(DWORD dwType, const void* pParameters);
  virtual HRESULT Merge(C3DObject** ppObjects, int nCount, const WCHAR* szTextureFolder);
  virtual HRESULT MakeNormalsObject(C3DObject** ppObjects, int nCount, float fLength, DWORD dwColor);
  // 0x80000001 here; back ends record the fixed render state of the flags (OpenGL applies it
  // at once instead).
  virtual HRESULT RecordRenderState();
  virtual void ApplyRenderState();
  virtual HRESULT GetBoundingBox(Vec3* pMin, Vec3* pMax, bool bTransformed);
  virtual HRESULT GetGroupBoundingBox(int iPosition, Vec3* pMin, Vec3* pMax, bool bTransformed);
  virtual HRESULT GetUVBounds(Vec2* pMin, Vec2* pMax);
  virtual HRESULT GetGroupUVBounds(int iPosition, Vec2* pMin, Vec2* pMax);
  virtual HRESULT GetUV2Bounds(Vec2* pMin, Vec2* pMax);
  virtual HRESULT GetGroupUV2Bounds(int iPosition, Vec2* pMin, Vec2* pMax);
  virtual float IntersectRay(const Vec3* pA, const Vec3* pB, RayHit* pHit);
  // 0 here; Direct3D re-records or drops its state block around a display change.
  virtual HRESULT Restore();
  virtual HRESULT Invalidate();
  virtual void Reserved98() {}
  virtual void Reserved99() {}
  virtual void Reserved100() {}
  virtual void Reserved101() {}
  virtual void Reserved102() {}
  virtual void Reserved103() {}
  virtual void Reserved104() {}
  // The vertex memory writable between Lock and Unlock, null when the back end keeps none.
  virtual BYTE* LockedVertexMemory(DWORD* pdwStride, DWORD* pdwCount, DWORD* pdwLayout) {
    if (pdwStride) *pdwStride = 0;
    if (pdwCount) *pdwCount = 0;
    if (pdwLayout) *pdwLayout = 0;
    return nullptr;
  }

  // Forwarded to the index object, for code that builds geometry right after Create.
  void SetSequentialIndices();
  int SetIndexRun(int iFirst, int nCount);
  void SetGroup(int iGroup, int iBaseVertex, int iVertexCount, int iStartIndex, int iIndexCount,
                int iPrimitiveCount, int iPrimitiveType, int iCullMode, int iId);

  DWORD m_dwColor = 0xFFFFFFFF;
  DWORD m_nVertexCount = 0;
  DWORD m_nGroupCount = 0;
  WCHAR* m_szName = nullptr;  // owned
  DWORD m_dwCreateFlags = 0;
  DWORD m_dwRenderFlags = 0;
  C3DObjectIndex* m_pObjectIndex = nullptr;
  // Per group, the stage-0 and stage-1 texture: each pointer holds one renderer reference.
  C3DTexture* (*m_pGroupTextures)[2] = nullptr;
  C3DObjectMaterial* m_pMaterials = nullptr;
  float m_fPointSize = 0.0f;
};

// The vertex kind of a creation flag word: the first of 0x02, 0x04, 0x08, 0x10 that is set,
// or 0.
DWORD ObjectVertexKind(DWORD dwCreateFlags);
