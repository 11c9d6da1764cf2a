// A model in memory, as stored in .3dx files: one array per vertex field, the group records,
// materials, names and texture flag words. Filled by the .3dx, OBJ and 3DS readers or built in
// code group by group; C3DObject::LoadFromRaw makes a mesh from it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "MathTypes.h"
#include "RootObject.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"

struct SharedInfos;
struct PackerRecord;
class CStream;

// Parts present in a .3dx file (the header's flags word). Other bits are ignored.
#define MODEL_POSITIONS 0x10000u
#define MODEL_NORMALS 0x20000u
#define MODEL_DIFFUSE 0x40000u
#define MODEL_SPECULAR 0x80000u
#define MODEL_UV 0x100000u
#define MODEL_VERTEX_PARTS 0x1F0000u
#define MODEL_MATERIALS 0x400000u
#define MODEL_TEXTURE_NAMES 0x800000u
#define MODEL_TEXTURE_FLAGS 0x1000000u
#define MODEL_TEXTURE_FLAGS2 0x2000000u
#define MODEL_ALL_PARTS 0x3DF0000u

// Not a file flag: the index array, for CreateForReader.
#define MODEL_INDEX_ARRAY 0x1u

#define MODEL_NAME_SIZE 260

// The texture flag words the importers give every named group texture.
#define MODEL_IMPORT_TEXTURE_FLAGS 1u
#define MODEL_IMPORT_TEXTURE_FLAGS2 0x52u

// The model record. Vertex arrays hold vertex-count entries (null when the count is 0),
// group arrays group-count entries (null when 0), the index array index-count entries.
struct C3DObjectRawData {
  DWORD m_nIndexCount = 0;
  DWORD m_nVertexCount = 0;
  DWORD m_nGroupCount = 0;
  DWORD m_nIndexSize = 2;       // 1: written as 16-bit indices, 2: 32-bit
  DWORD* m_pIndices = nullptr;  // group-relative: the group's base vertex is added when drawn
  Vec3* m_pPositions = nullptr;
  DWORD* m_pDiffuse = nullptr;   // ARGB
  DWORD* m_pSpecular = nullptr;  // ARGB
  Vec2* m_pUVs = nullptr;
  Vec3* m_pNormals = nullptr;
  ObjectGroupRecord* m_pGroups = nullptr;
  C3DObjectMaterial* m_pMaterials = nullptr;
  char (*m_pGroupNames)[MODEL_NAME_SIZE] = nullptr;    // zero-terminated
  char (*m_pTextureNames)[MODEL_NAME_SIZE] = nullptr;  // stage-0 texture file name, zero-terminated
  DWORD* m_pTextureFlags = nullptr;
  DWORD* m_pTextureFlags2 = nullptr;
};

class C3DObjectRaw : public CRootObject {
 public:
  explicit C3DObjectRaw(SharedInfos* pSharedInfos);
  ~C3DObjectRaw() override;

  // Releases any record and makes a new one, every array zeroed and every material at the
  // mesh defaults; 0x80000002 (m_iLastError set) when memory runs out.
  virtual HRESULT Create(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount);
  // Frees the record; 0.
  virtual HRESULT Release();
  // A .3dx model in memory; the name must hold ".3dx" or ".3DX".
  virtual HRESULT MakeFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName);
  // The .3dx entry the record's last lookup found.
  virtual HRESULT LoadFromPacker(PackerRecord* pRecord);
  // Chosen by the path, in this order: ".3dx"/".3DX", ".3ds"/".3DS", ".obj"/".OBJ".
  virtual HRESULT LoadFromFile(const WCHAR* szPath);
  // Writes .3dx version 16 with the parts the flags select; only to a ".3dx"/".3DX" path.
  virtual HRESULT SaveToFile(const WCHAR* szPath, DWORD dwFlags);
  // Appends group iGroup of another record (one vertex per index position) as a new group.
  virtual HRESULT AppendGroup(int iGroup, C3DObjectRaw* pOther);
  // Appends count empty groups of the primitive type and cull mode.
  virtual HRESULT AddGroups(DWORD nCount, int iPrimitiveType, int iCullMode, const char* szName);
  // Appends one vertex and one index slot to the last group.
  virtual HRESULT AddVertex(int iGroup, float x, float y, float z, DWORD dwDiffuse, float u, float v, float nx,
                            float ny, float nz, DWORD dwSpecular);
  virtual HRESULT SetGroupTexture(int iGroup, const char* szName, DWORD dwFlags, DWORD dwFlags2);
  // Primitive counts, start indices and base vertices from the counts; indices 0, 1, 2, ...
  virtual HRESULT UpdateGroups();

  // As Create, for a reader that then writes the index array and the vertex arrays of the
  // given parts (MODEL_POSITIONS ..., MODEL_INDEX_ARRAY) whole: those are not zeroed first.
  HRESULT CreateForReader(DWORD nGroupCount, DWORD nVertexCount, DWORD nIndexCount, DWORD dwFilledParts);

  SharedInfos* m_pSharedInfos;
  C3DObjectRawData* m_pData = nullptr;  // owned; null until Create

 private:
  // Sets m_iLastError; 0x80000002.
  HRESULT NoMemory();
  // Grows the vertex and index arrays (or the group arrays) to hold at least n entries.
  bool ReserveVertices(DWORD nVertices, DWORD nIndices);
  bool ReserveGroups(DWORD nGroups);
  // The .3dx reader shared by the three sources: the stream is open, budget is what it holds.
  HRESULT Read3dxStream(CStream* pStream, uint64_t nBudget, const WCHAR* szName, const char* szCaller);

  // Allocated entries, at least the counts; the building operations grow them geometrically.
  DWORD m_nVertexCapacity = 0;
  DWORD m_nIndexCapacity = 0;
  DWORD m_nGroupCapacity = 0;
};
