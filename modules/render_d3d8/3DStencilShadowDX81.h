// Shadow volumes drawn into the Direct3D stencil buffer, then one full-screen quad that
// multiplies the shadowed pixels by the shadow colour.
#pragma once

#include <d3d8.h>
#include <windows.h>

#include "render/3DStencilShadow.h"

class C3DStencilShadowDX81 : public C3DStencilShadow {
 public:
  explicit C3DStencilShadowDX81(SharedInfos* pSharedInfos);
  ~C3DStencilShadowDX81() override;

  // Base Create, then the full-screen quad of the virtual screen.
  HRESULT Create(DWORD nCasterCount, DWORD dwShadowColor) override;
  // The quad, then the base Release.
  HRESULT Release() override;
  HRESULT Render(DWORD iIndex) override;

  IDirect3DVertexBuffer8* m_pQuad = nullptr;

 private:
  IDirect3DDevice8* Device() const;
  void DrawVolume(IDirect3DDevice8* pDevice, const StencilCaster& caster);
};
