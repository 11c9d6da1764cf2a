/*
 * Keeps a table of shadow casters, each with two vertex buffers sized from its object. The buffers
 * stay unfilled: BuildVolume only resets the counts and Render draws nothing. Create must succeed
 * before SetCaster or BuildVolume, which refuse an index outside the table. Release frees the
 * buffers but keeps the table, so SetCaster can allocate them again.
 */
#include "3DStencilShadow.h"

#include <cfloat>
#include <cstdlib>

#include "3DMath.h"
#include "3DObject.h"
#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"

C3DStencilShadow::C3DStencilShadow(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

C3DStencilShadow::~C3DStencilShadow() {
  Release();
  free(m_pCasters);
}

HRESULT C3DStencilShadow::Create(DWORD nCasterCount, DWORD dwShadowColor) {
  Release();
  free(m_pCasters);
  m_nCasters = 0;
  // One record is allocated even for zero casters, because calloc may answer null for a zero size
  // and that would read as a failure.
  m_pCasters = static_cast<StencilCaster*>(calloc(nCasterCount ? nCasterCount : 1, sizeof(StencilCaster)));
  if (!m_pCasters) return K_FAIL;
  m_nCasters = nCasterCount;
  for (DWORD i = 0; i < nCasterCount; ++i) {
    // Until SetCaster supplies corners, the box spans the whole float range.
    m_pCasters[i].vMax = Vec3{FLT_MAX, FLT_MAX, FLT_MAX};
    m_pCasters[i].vMin = Vec3{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  }
  CParams* params = m_pSharedInfos->m_pEngineParams;
  m_bShowConstruct = params && params->GetBool(u"STENCIL_SHADOW", u"SHOW_CONSTRUCT", false) ? 1 : 0;
  m_dwShadowColor = dwShadowColor;
  if (m_pSharedInfos->m_p3DMath)
    m_pSharedInfos->m_p3DMath->MatrixIdentity(&m_matWorld);
  return K_OK;
}

HRESULT C3DStencilShadow::Release() {
  for (DWORD i = 0; m_pCasters && i < m_nCasters; ++i) {
    StencilCaster& c = m_pCasters[i];
    free(c.pVolume);
    free(c.pCaps);
    c.pVolume = c.pCaps = nullptr;
    c.nCapacity = c.nVolume = c.nCaps = 0;
  }
  return K_OK;
}

HRESULT C3DStencilShadow::SetCaster(DWORD iIndex, C3DObject* pObject, const Matrix* pMatrix, const Vec3* pUpper,
                                    const Vec3* pLower) {
  if (!m_pCasters || iIndex >= m_nCasters) return K_FAIL;
  StencilCaster& c = m_pCasters[iIndex];
  c.pObject = pObject;
  c.pMatrix = pMatrix;
  if (pUpper) c.vMax = *pUpper;
  if (pLower) c.vMin = *pLower;
  c.nVolume = c.nCaps = 0;
  if (pObject && pObject->m_nVertexCount) {
    free(c.pVolume);
    free(c.pCaps);
    c.pVolume = c.pCaps = nullptr;
    // The product is taken in 64 bits: 21,474,836 vertices give 4,294,967,200, which fits a DWORD,
    // but one more gives 4,294,967,400, so the capacity becomes 0 and the call fails below.
    unsigned long long capacity = (unsigned long long)pObject->m_nVertexCount * 200u;
    c.nCapacity = capacity > 0xFFFFFFFFull ? 0 : (DWORD)capacity;
    if (c.nCapacity) {
      c.pVolume = static_cast<Vec3*>(malloc((size_t)c.nCapacity * sizeof(Vec3)));
      c.pCaps = static_cast<Vec3*>(malloc((size_t)c.nCapacity * sizeof(Vec3)));
    }
    // A caster holds both buffers or neither; its new object and matrix stay set even on this
    // failure.
    if (!c.pVolume || !c.pCaps) {
      free(c.pVolume);
      free(c.pCaps);
      c.pVolume = c.pCaps = nullptr;
      c.nCapacity = 0;
      return K_FAIL;
    }
  }
  return K_OK;
}

// The silhouette extrusion joins the engine with the shadow back ends; until then no volume
// is built.
HRESULT C3DStencilShadow::BuildVolume(DWORD iIndex) {
  if (!m_pCasters || iIndex >= m_nCasters) return K_FAIL;
  m_pCasters[iIndex].nVolume = m_pCasters[iIndex].nCaps = 0;
  return K_OK;
}

HRESULT C3DStencilShadow::Render(DWORD) { return K_OK; }
