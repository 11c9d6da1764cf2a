// The index buffer of one mesh with its group records. The renderer makes it of one of the two
// index types; the back ends add the storage.
#pragma once

#include <windows.h>

#include <cstring>

#include "RootObject.h"

struct SharedInfos;

// Index types (m_nType, the type argument of the renderer's CreateObjectIndex).
#define INDEX_TYPE_16 1  // WORD indices
#define INDEX_TYPE_32 2  // DWORD indices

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
  int m_nType = 0;  // INDEX_TYPE_16 or INDEX_TYPE_32
  ObjectGroupRecord* m_pGroups = nullptr;
  int m_nGroupCount = 0;
  int m_nIndexCount = 0;
};

// A back end's index class at one width (TIndex WORD or DWORD): it reads and writes the
// indices in the memory the back end hands out. TBase gives that memory as IndexMemory()
// (null while out of reach), takes its index type in its constructor and is told of every
// write through IndicesWritten().
template <class TBase, typename TIndex>
class C3DObjectIndexOfWidth : public TBase {
  static_assert(sizeof(TIndex) == 2 || sizeof(TIndex) == 4, "16- or 32-bit indices");

 public:
  explicit C3DObjectIndexOfWidth(SharedInfos* pSharedInfos)
      : TBase(pSharedInfos, sizeof(TIndex) == 4 ? INDEX_TYPE_32 : INDEX_TYPE_16) {}

  void* GetIndexData(BYTE* pbyIndexSize) override {
    if (pbyIndexSize) *pbyIndexSize = (BYTE)sizeof(TIndex);
    return this->IndexMemory();
  }
  void SetIndex(int iPosition, DWORD dwValue) override {
    BYTE* at = At(iPosition);
    if (!at) return;
    const TIndex value = (TIndex)dwValue;
    std::memcpy(at, &value, sizeof value);
    this->IndicesWritten();
  }
  // 0xFFFFFFFF outside the memory.
  DWORD GetIndex(int iPosition) override {
    const BYTE* at = At(iPosition);
    if (!at) return 0xFFFFFFFF;
    TIndex value;
    std::memcpy(&value, at, sizeof value);
    return value;
  }

 private:
  BYTE* At(int iPosition) {
    BYTE* memory = static_cast<BYTE*>(this->IndexMemory());
    if (!memory || iPosition < 0 || iPosition >= this->m_nIndexCount) return nullptr;
    return memory + (size_t)iPosition * sizeof(TIndex);
  }
};
