// The renderer's view: projections for the camera and the screen, the view matrix, the
// viewport. The back ends derive from it and load the matrices into their device.
#pragma once

#include <windows.h>

#include "RootObject.h"
#include "SharedInfos.h"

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
  // The camera's perspective projection and the screen's pixel projection (y down, origin at
  // the top left) for the display size and the orientation's angle; then Apply3D.
  virtual HRESULT UpdateProjection();
  // Modes 3 and 4 are portrait: the display size pair is exchanged; then the viewport follows.
  virtual HRESULT SetDisplayOrientation(int mode);
  // As above for the window size pair; returns the orientation's angle.
  virtual float SetOrientation(int mode);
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
  int m_iViewOrientation = ORIENTATION_LANDSCAPE;
  float m_fAngle = 0.0f;
  // One flag for both size pairs: once either operation has exchanged its pair, the other
  // exchanges nothing until a landscape mode clears it.
  BYTE m_bSwapped = 0;

 private:
  // Exchanges the pair for a portrait mode, or back for a landscape one, as m_bSwapped says.
  void SwapForMode(int mode, WORD* pWidth, WORD* pHeight);
};
