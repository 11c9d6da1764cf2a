// The Direct3D view: projection and view matrices, viewport and gamma ramp on the device.
#pragma once

#include <d3d8.h>

#include "render/3DView.h"

class C3DViewDX81 : public C3DView {
 public:
  explicit C3DViewDX81(SharedInfos* pSharedInfos);

  HRESULT Create() override;
  HRESULT Release() override;
  void Apply3D() override;
  void Apply2D() override;
  HRESULT ApplyGammaRamp() override;
  HRESULT SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) override;
  HRESULT DisableScissor() override;
  HRESULT SetScissor(DWORD x, DWORD y, DWORD width, DWORD height) override;

  // The result of the last Apply3D or Apply2D (their second SetTransform).
  HRESULT m_hrLastApply = 0;
  D3DGAMMARAMP m_gammaRamp;
};
