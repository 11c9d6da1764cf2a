// The index buffer of one mesh with its group records. The renderer makes it (type 1: 16-bit
// indices, 2: 32-bit); the back ends add the storage.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;

enum {
  ePrimitiveTriangleStrip = 0,
  ePrimitiveTriangleList = 1,
  ePrimitiveTriangleFan = 2,
  ePrimitiveLineList = 3,
  ePrimitiveLineStrip = 4,
  ePrimitivePointList = 5,
};

enum {
  eCullNone = 0,
  eCullCCW = 1,  // counter-clockwise faces are culled
  eCullCW = 2,
};

// One group of a mesh: a run of indices drawn with one primitive type and cull mode. Position
// i of the table is drawn through the record its id names (normally i itself).
struct ObjectGroupRecord {
  int iId;
  int iBaseVertex;  // added to every index of the group
  int iVertexCount;
  int iStartIndex;
  int iIndexCount;
  int iPrimitiveCount;
  int iPrimitiveType;
  int iCullMode;
};

class C3DObjectIndex : public CRootObject {
 public:
  explicit C3DObjectIndex(SharedInfos* pSharedInfos);
  // Frees the group table.
  ~C3DObjectIndex() override;

  // 0; back ends create their storage.
  virtual HRESULT Create();
  // Frees the group table; 0.
  virtual HRESULT Release();
  // Null and size 0 here; back ends return the index data and its element size (2 or 4).
  virtual void* GetIndexData(BYTE* pbyIndexSize);
  // Nothing here; back ends bind (Direct3D) or draw (OpenGL) the group's indices.
  virtual void ApplyGroup(const ObjectGroupRecord* pGroup);
  // Stores both counts and makes groupCount zeroed records: 0, or 0x80000001.
  virtual HRESULT CreateGroups(int nGroupCount, int nIndexCount);
  virtual void Lock();
  virtual void SetIndex(int iPosition, DWORD dwValue);
  // 0xFFFFFFFF here.
  virtual DWORD GetIndex(int iPosition);
  virtual void Unlock(bool bRecordState);
  virtual ObjectGroupRecord* GetGroupRecord(int i);
  // Copies the fields of record i to the pointers that are not null.
  virtual void GetGroup(int i, int* pBaseVertex, int* pVertexCount, int* pStartIndex, int* pIndexCount,
                        int* pPrimitiveCount, int* pPrimitiveType, int* pCullMode, int* pId);
  // 0 here; back ends rebuild or drop device state around a display change.
  virtual HRESULT Restore();
  virtual HRESULT Invalidate();

  // Index i := i for every position.
  void SetSequentialIndices();
  // Index first + k := k for k < count; returns first + count.
  int SetIndexRun(int iFirst, int nCount);
  // Writes record i; id -1 stores i. No bounds are checked: callers keep within the counts.
  void SetGroup(int i, int iBaseVertex, int iVertexCount, int iStartIndex, int iIndexCount, int iPrimitiveCount,
                int iPrimitiveType, int iCullMode, int iId);

  SharedInfos* m_pSharedInfos;
  int m_nType = 0;  // 1 = 16-bit indices, 2 = 32-bit
  ObjectGroupRecord* m_pGroups = nullptr;
  int m_nGroupCount = 0;
  int m_nIndexCount = 0;
};
