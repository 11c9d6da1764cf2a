// The renderer's view: projections for the camera and the screen, the view matrix, the
// viewport. The back ends derive from it and load the matrices into their device.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;

class C3DView : public CRootObject {
 public:
  explicit C3DView(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

  virtual HRESULT Create() { return 0; }
  virtual HRESULT Release() { return 0; }
  // View matrix = the inverse of the camera matrix.
  virtual HRESULT UpdateViewMatrix();
  virtual void Apply3D() {}
  virtual void Apply2D() {}
  virtual HRESULT ApplyGammaRamp() { return 0; }
  virtual HRESULT ResetViewMatrix();
  virtual HRESULT UpdateProjection() = 0;
  virtual void SetDisplayOrientation(int mode) = 0;
  virtual float SetOrientation(int mode) = 0;
  virtual HRESULT ResetViewport();
  virtual HRESULT SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) {
    (void)x, (void)y, (void)width, (void)height;
    return 0;
  }
  virtual HRESULT DisableScissor() { return 0; }
  virtual HRESULT SetScissor(DWORD x, DWORD y, DWORD width, DWORD height) {
    (void)x, (void)y, (void)width, (void)height;
    return 0;
  }

  SharedInfos* m_pSharedInfos;
  int m_iViewOrientation = 1;
  float m_fAngle = 0.0f;
  BYTE m_bSwapped = 0;
};
