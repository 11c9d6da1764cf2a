// The OpenGL index objects: indices in client memory and the display-list table of the mesh
// that owns them, one list name per group (0 = none).
#pragma once

#include <windows.h>

#include "mesh/3DObjectIndex.h"

class C3DObjectIndexGL : public C3DObjectIndex {
 public:
  // iType INDEX_TYPE_16 or INDEX_TYPE_32.
  C3DObjectIndexGL(SharedInfos* pSharedInfos, int iType);
  // Frees the list table.
  ~C3DObjectIndexGL() override;

  HRESULT Create() override;
  // Deletes the lists this object generated (and no other names), frees the table and the
  // indices, then the base release.
  HRESULT Release() override;
  // glDrawElements of the record's indices, the count following from its primitive count.
  void ApplyGroup(const ObjectGroupRecord* pGroup) override;
  // The zeroed list table, the base groups and the zeroed index array; 0x80000002 without
  // memory.
  HRESULT CreateGroups(int nGroupCount, int nIndexCount) override;
  void Lock() override;
  void Unlock(bool bRecordState) override;
  HRESULT Restore() override;
  HRESULT Invalidate() override;

  // The list name of a group id, 0 when it has none or the id is out of range.
  DWORD GetList(int iGroup) const;
  // Deletes the range glGenLists gave and zeroes the table.
  void DeleteLists();
  // Generates one name per group: true when GL gave a usable range. Entry g becomes base + g
  // when the mesh compiles group g.
  bool GenerateLists();
  void SetList(int iGroup, DWORD dwList);
  DWORD GetListBase() const { return m_dwListBase; }

  // Indices drawn for a primitive count: strip n + 2, triangles 3n, fan n + 2, lines 2n,
  // line strip n + 1, points n; 0 for an unknown type or a count below 1.
  static int IndexCountOf(int iPrimitiveType, int nPrimitiveCount);
  // The GL mode of a group primitive type (GL_POINTS for an unknown one).
  static unsigned int ModeOf(int iPrimitiveType);

  // The smallest and largest index stored, for the mesh's check that the client arrays cover
  // every index; false when there are none.
  bool IndexRange(DWORD* pMin, DWORD* pMax);

  DWORD* m_pLists = nullptr;  // m_nGroupCount names
  DWORD m_dwListBase = 0;     // first name of the range generated, 0 for none
  int m_nListRange = 0;
  void* m_pLocked = nullptr;  // the index array between Lock and Unlock

 protected:
  // The index array, locked or not: GL draws from it directly.
  void* IndexMemory() const { return m_pIndices; }
  // The stored range is read again at the next check.
  void IndicesWritten() { m_bRangeKnown = false; }

  void* m_pIndices = nullptr;
  int m_iIndexSize;  // 2 or 4
  bool m_bRangeKnown = false;
  DWORD m_dwMinIndex = 0, m_dwMaxIndex = 0;

 private:
  // The lists, the table and the indices given back.
  void FreeStorage();
};

// The leaves keep GL_UNSIGNED_SHORT or GL_UNSIGNED_INT indices.
using C3DObjectIndex16GL = C3DObjectIndexOfWidth<C3DObjectIndexGL, WORD>;
using C3DObjectIndex32GL = C3DObjectIndexOfWidth<C3DObjectIndexGL, DWORD>;

// The leaf of an index type (INDEX_TYPE_16 or INDEX_TYPE_32), or null for another type or
// without memory. The renderer's CreateObjectIndex lists it.
C3DObjectIndexGL* NewObjectIndexGL(SharedInfos* pSharedInfos, int iType);
