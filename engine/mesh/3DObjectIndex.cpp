/*
 * Keeps a mesh's table of group records and gives default behaviour for the index operations that
 * a back end overrides. CreateGroups sizes the table, after which SetGroup fills records and
 * GetGroup or GetGroupRecord read them back. The index values themselves have no storage here, so
 * the two fill helpers write through the virtual SetIndex and have an effect just where a derived
 * class implements it.
 */
#include "mesh/3DObjectIndex.h"

#include <cstdlib>

#include "ResultCodes.h"

C3DObjectIndex::C3DObjectIndex(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

C3DObjectIndex::~C3DObjectIndex() { free(m_pGroups); }

HRESULT C3DObjectIndex::Create() { return K_OK; }

HRESULT C3DObjectIndex::Release() {
  free(m_pGroups);
  // Cleared so that the destructor's own free, or a second Release, gets a null pointer and does
  // nothing.
  m_pGroups = nullptr;
  return K_OK;
}

void* C3DObjectIndex::GetIndexData(BYTE* pbyIndexSize) {
  if (pbyIndexSize) *pbyIndexSize = 0;
  return nullptr;
}

void C3DObjectIndex::ApplyGroup(const ObjectGroupRecord*) {}

HRESULT C3DObjectIndex::CreateGroups(int nGroupCount, int nIndexCount) {
  m_nGroupCount = nGroupCount;
  m_nIndexCount = nIndexCount;
  // Drops the table of an earlier call, so the method can be called again to resize. A count of
  // zero or less then succeeds with no table.
  free(m_pGroups);
  m_pGroups = nullptr;
  if (nGroupCount <= 0) return K_OK;
  m_pGroups = static_cast<ObjectGroupRecord*>(calloc((size_t)nGroupCount, sizeof(ObjectGroupRecord)));
  return m_pGroups ? K_OK : K_FAIL;
}

void C3DObjectIndex::Lock() {}

void C3DObjectIndex::SetIndex(int, DWORD) {}

DWORD C3DObjectIndex::GetIndex(int) { return 0xFFFFFFFF; }

void C3DObjectIndex::Unlock(bool) {}

ObjectGroupRecord* C3DObjectIndex::GetGroupRecord(int i) { return &m_pGroups[i]; }

void C3DObjectIndex::GetGroup(int i, int* pBaseVertex, int* pVertexCount, int* pStartIndex, int* pIndexCount,
                              int* pPrimitiveCount, int* pPrimitiveType, int* pCullMode, int* pId) {
  const ObjectGroupRecord& g = m_pGroups[i];
  if (pBaseVertex) *pBaseVertex = g.iBaseVertex;
  if (pVertexCount) *pVertexCount = g.iVertexCount;
  if (pStartIndex) *pStartIndex = g.iStartIndex;
  if (pIndexCount) *pIndexCount = g.iIndexCount;
  if (pPrimitiveCount) *pPrimitiveCount = g.iPrimitiveCount;
  if (pPrimitiveType) *pPrimitiveType = g.iPrimitiveType;
  if (pCullMode) *pCullMode = g.iCullMode;
  if (pId) *pId = g.iId;
}

HRESULT C3DObjectIndex::Restore() { return K_OK; }

HRESULT C3DObjectIndex::Invalidate() { return K_OK; }

void C3DObjectIndex::SetSequentialIndices() {
  for (int i = 0; i < m_nIndexCount; ++i) SetIndex(i, (DWORD)i);
}

int C3DObjectIndex::SetIndexRun(int iFirst, int nCount) {
  // Values restart at 0 for each run: SetIndexRun(6, 4) writes 0 to 3 at positions 6 to 9 and
  // returns 10, where the next run can begin.
  for (int k = 0; k < nCount; ++k) SetIndex(iFirst + k, (DWORD)k);
  return iFirst + nCount;
}

void C3DObjectIndex::SetGroup(int i, int iBaseVertex, int iVertexCount, int iStartIndex, int iIndexCount,
                              int iPrimitiveCount, int iPrimitiveType, int iCullMode, int iId) {
  ObjectGroupRecord& g = m_pGroups[i];
  g.iId = iId == -1 ? i : iId;
  g.iBaseVertex = iBaseVertex;
  g.iVertexCount = iVertexCount;
  g.iStartIndex = iStartIndex;
  g.iIndexCount = iIndexCount;
  g.iPrimitiveCount = iPrimitiveCount;
  g.iPrimitiveType = iPrimitiveType;
  g.iCullMode = iCullMode;
}
