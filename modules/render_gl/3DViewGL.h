// The OpenGL view: the projection matrices, the viewport and the scissor box.
#pragma once

#include "render/3DView.h"

class C3DViewGL : public C3DView {
 public:
  explicit C3DViewGL(SharedInfos* pSharedInfos);
  ~C3DViewGL() override;

  HRESULT Create() override;
  HRESULT Release() override;
  void Apply3D() override;
  void Apply2D() override;
  // The brightness of this back end is the device gamma ramp: nothing to do here.
  HRESULT ApplyGammaRamp() override;
  HRESULT SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) override;
  HRESULT DisableScissor() override;
  // The caller's y runs down from the top of the virtual screen; GL's runs up.
  HRESULT SetScissor(DWORD x, DWORD y, DWORD width, DWORD height) override;
};
