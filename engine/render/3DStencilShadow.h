// Stencil shadow volumes cast by meshes from the first light: the base builds the volumes on
// the CPU, the back ends draw them into the stencil buffer.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "RootObject.h"

struct SharedInfos;
class C3DObject;

struct StencilCaster {
  C3DObject* pObject;     // null: no caster
  const Matrix* pMatrix;  // the caster's world matrix; null counts as the identity
  Vec3 vMax;              // every volume point is clamped into [vMin, vMax]
  Vec3 vMin;
  Vec3* pVolume;    // triangle list of the sides
  DWORD nCapacity;  // points each array holds: the caster's vertex count x 200, more if a
                    // silhouette ever needed it
  DWORD nVolume;
  Vec3* pCaps;  // triangle list of the two caps of every group
  DWORD nCaps;
};

class C3DStencilShadow : public CRootObject {
 public:
  explicit C3DStencilShadow(SharedInfos* pSharedInfos);
  // Frees the caster array (and what Release left).
  ~C3DStencilShadow() override;

  // casterCount empty casters (no clamping), the colour, an identity world matrix; 0, or
  // 0x80000001 when the casters cannot be had.
  virtual HRESULT Create(DWORD nCasterCount, DWORD dwShadowColor);
  // Frees every caster's point arrays; 0.
  virtual HRESULT Release();
  // Stores the caster and its box and sizes its arrays for the object's vertices. 0x80000001
  // for an index past the casters or when the arrays cannot be had.
  virtual HRESULT SetCaster(DWORD iIndex, C3DObject* pObject, const Matrix* pMatrix, const Vec3* pUpper,
                            const Vec3* pLower);
  // The silhouette volume of one caster from light 1: the caster's Unlock result (0 without
  // an object), 0x80000001 for an index past the casters, 0x80000002 when a group had to be
  // left out for want of memory.
  virtual HRESULT BuildVolume(DWORD iIndex);
  // Nothing here; back ends draw the volumes.
  virtual HRESULT Render(DWORD iIndex);

  SharedInfos* m_pSharedInfos;
  DWORD m_dwShadowColor = 0;
  Matrix m_matWorld = {};
  BYTE m_bShowConstruct = 0;
  StencilCaster* m_pCasters = nullptr;
  DWORD m_nCasters = 0;
};
