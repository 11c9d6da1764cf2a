/*
 * Keeps a mesh's indices in client memory beside a table of display-list names, one entry per
 * group. CreateGroups allocates both zeroed, Lock exposes the index array itself, and ApplyGroup
 * hands a slice of it straight to glDrawElements. GenerateLists only reserves a block of names;
 * the table stays zero until SetList fills it. CreateGroups and Release both go through
 * FreeStorage, which gives the GL names back before it frees the table.
 */
#include "render_gl/3DObjectIndexGL.h"

#include <GL/glew.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "ResultCodes.h"
#include "SharedInfos.h"

C3DObjectIndexGL::C3DObjectIndexGL(SharedInfos* pSharedInfos, int iType)
    : C3DObjectIndex(pSharedInfos), m_iIndexSize(iType == INDEX_TYPE_32 ? 4 : 2) {}

// Frees memory only and makes no GL call; display-list names go back through DeleteLists, which
// Release runs.
C3DObjectIndexGL::~C3DObjectIndexGL() {
  free(m_pLists);
  free(m_pIndices);
}

HRESULT C3DObjectIndexGL::Create() { return K_OK; }

void C3DObjectIndexGL::DeleteLists() {
  // Only the range this object generated: a zero entry or another mesh's names are never
  // passed to GL.
  if (m_dwListBase && m_nListRange > 0) glDeleteLists(m_dwListBase, m_nListRange);
  m_dwListBase = 0;
  m_nListRange = 0;
  if (m_pLists)
    for (int g = 0; g < m_nGroupCount; ++g) m_pLists[g] = 0;
}

bool C3DObjectIndexGL::GenerateLists() {
  DeleteLists();
  if (!m_pLists || m_nGroupCount <= 0) return false;
  // A base of 10 with four groups reserves names 10 to 13. The result 0 means GL gave no range,
  // and the base and range then stay cleared by DeleteLists.
  GLuint base = glGenLists(m_nGroupCount);
  if (!base) return false;
  // Kept even when unusable, so the names are given back.
  m_dwListBase = base;
  m_nListRange = m_nGroupCount;
  return glIsList(base) == GL_TRUE;
}

void C3DObjectIndexGL::SetList(int iGroup, DWORD dwList) {
  if (m_pLists && iGroup >= 0 && iGroup < m_nGroupCount) m_pLists[iGroup] = dwList;
}

DWORD C3DObjectIndexGL::GetList(int iGroup) const {
  if (!m_pLists || iGroup < 0 || iGroup >= m_nGroupCount) return 0;
  return m_pLists[iGroup];
}

void C3DObjectIndexGL::FreeStorage() {
  DeleteLists();
  free(m_pLists);
  m_pLists = nullptr;
  free(m_pIndices);
  m_pIndices = nullptr;
  m_pLocked = nullptr;
  m_bRangeKnown = false;
}

HRESULT C3DObjectIndexGL::Release() {
  FreeStorage();
  m_nIndexCount = 0;
  return C3DObjectIndex::Release();
}

HRESULT C3DObjectIndexGL::CreateGroups(int nGroupCount, int nIndexCount) {
  // Must run before the counts change: DeleteLists walks the old table with the old m_nGroupCount.
  FreeStorage();
  if (nGroupCount < 0 || nIndexCount < 0) {
    m_nGroupCount = m_nIndexCount = 0;
    return K_FAIL;
  }
  if (nGroupCount > 0) {
    m_pLists = static_cast<DWORD*>(calloc((size_t)nGroupCount, sizeof(DWORD)));
    if (!m_pLists) {
      m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
      return K_OUT_OF_MEMORY;
    }
  }
  HRESULT hr = C3DObjectIndex::CreateGroups(nGroupCount, nIndexCount);
  if (hr < 0) return hr;
  if (nIndexCount > 0) {
    m_pIndices = calloc((size_t)nIndexCount, (size_t)m_iIndexSize);
    if (!m_pIndices) {
      // Without an array the count must be zero too, since GetIndex loops and range checks rely on
      // it.
      m_nIndexCount = 0;
      m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
      return K_OUT_OF_MEMORY;
    }
  }
  return K_OK;
}

void C3DObjectIndexGL::Lock() { m_pLocked = m_pIndices; }

void C3DObjectIndexGL::Unlock(bool) { m_pLocked = nullptr; }

HRESULT C3DObjectIndexGL::Restore() { return K_OK; }

HRESULT C3DObjectIndexGL::Invalidate() { return K_OK; }

int C3DObjectIndexGL::IndexCountOf(int iPrimitiveType, int nPrimitiveCount) {
  if (nPrimitiveCount < 1) return 0;
  // Widened because 3n can exceed an int: 1,000,000,000 triangles need 3,000,000,000 indices,
  // which the return clamps to INT32_MAX instead of wrapping negative.
  const int64_t n = nPrimitiveCount;
  int64_t count;
  switch (iPrimitiveType) {
    case ePrimitiveTriangleStrip:
    case ePrimitiveTriangleFan:
      count = n + 2;
      break;
    case ePrimitiveTriangleList:
      count = 3 * n;
      break;
    case ePrimitiveLineList:
      count = 2 * n;
      break;
    case ePrimitiveLineStrip:
      count = n + 1;
      break;
    case ePrimitivePointList:
      count = n;
      break;
    default:
      return 0;
  }
  return count > INT32_MAX ? INT32_MAX : (int)count;
}

unsigned int C3DObjectIndexGL::ModeOf(int iPrimitiveType) {
  switch (iPrimitiveType) {
    case ePrimitiveTriangleStrip:
      return GL_TRIANGLE_STRIP;
    case ePrimitiveTriangleList:
      return GL_TRIANGLES;
    case ePrimitiveTriangleFan:
      return GL_TRIANGLE_FAN;
    case ePrimitiveLineList:
      return GL_LINES;
    case ePrimitiveLineStrip:
      return GL_LINE_STRIP;
    default:
      return GL_POINTS;
  }
}

bool C3DObjectIndexGL::IndexRange(DWORD* pMin, DWORD* pMax) {
  if (!m_pIndices || m_nIndexCount <= 0) return false;
  // The scan runs once and is cached until IndicesWritten or FreeStorage clears the flag, so code
  // that changes indices must call IndicesWritten. The starting values are reversed so that the
  // first index replaces both: 5, 2, 9 gives 2 and 9.
  if (!m_bRangeKnown) {
    DWORD lo = 0xFFFFFFFF, hi = 0;
    for (int i = 0; i < m_nIndexCount; ++i) {
      DWORD v = GetIndex(i);
      lo = v < lo ? v : lo;
      hi = v > hi ? v : hi;
    }
    m_dwMinIndex = lo;
    m_dwMaxIndex = hi;
    m_bRangeKnown = true;
  }
  *pMin = m_dwMinIndex;
  *pMax = m_dwMaxIndex;
  return true;
}

void C3DObjectIndexGL::ApplyGroup(const ObjectGroupRecord* pGroup) {
  if (!pGroup || !m_pIndices || pGroup->iStartIndex < 0 || pGroup->iStartIndex >= m_nIndexCount) return;
  // With 100 indices, a start of 90 and 5 listed triangles, 15 indices are cut to 10, and GL
  // ignores the incomplete last triangle. Subtracting the start instead of adding it to the count
  // avoids overflow. An unknown type gives 0, so the GL_POINTS fallback of ModeOf is not drawn
  // here.
  int count = IndexCountOf(pGroup->iPrimitiveType, pGroup->iPrimitiveCount);
  // Never past the array, whatever the record says.
  if (count > m_nIndexCount - pGroup->iStartIndex) count = m_nIndexCount - pGroup->iStartIndex;
  if (count <= 0) return;
  // A real client address, so no element array buffer may be bound, or GL would read it as an
  // offset. Start 90 is byte 180 with 2-byte indices.
  const BYTE* first = static_cast<const BYTE*>(m_pIndices) + (size_t)pGroup->iStartIndex * (size_t)m_iIndexSize;
  glDrawElements(ModeOf(pGroup->iPrimitiveType), count, m_iIndexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, first);
}

C3DObjectIndexGL* NewObjectIndexGL(SharedInfos* pSharedInfos, int iType) {
  switch (iType) {
    case INDEX_TYPE_16:
      return new (std::nothrow) C3DObjectIndex16GL(pSharedInfos);
    case INDEX_TYPE_32:
      return new (std::nothrow) C3DObjectIndex32GL(pSharedInfos);
    default:
      return nullptr;
  }
}
