// A texture on the Direct3D 8.1 device: one managed mip level made from a raw image, and the
// blend, stage and sampler states a mesh group needs when it draws with it.
#pragma once

#include <d3d8.h>
#include <windows.h>

#include "render/3DTexture.h"

class C3DTextureDX81 : public C3DTexture {
 public:
  explicit C3DTextureDX81(SharedInfos* pSharedInfos);
  ~C3DTextureDX81() override;

  // Base Release, then the device texture.
  HRESULT Release() override;
  // Blending, stage operations, addressing and filters for one stage, then SetTexture.
  HRESULT Apply(DWORD dwObjectRenderFlags, int iStage) override;
  HRESULT Bind(int iStage) override;
  // The whole current frame scaled into the whole texture; the rectangle is not used.
  HRESULT CopyFromScreen(int x, int y, int w, int h) override;
  // The texel at (u, v), clamped to the texture, as its A, R, G, B word; 0 without a texture.
  DWORD GetPixelColor(float u, float v) override;
  // 8 and 16 bits become A8L8, 24 bits X8R8G8B8, 32 bits A8R8G8B8; rows come bottom-up.
  HRESULT MakeTextureFromRaw(WORD wWidth, WORD wHeight, BYTE byBits, const BYTE* pPixels,
                             const WCHAR* szName) override;

  IDirect3DTexture8* m_pTexture = nullptr;

 private:
  IDirect3DDevice8* Device() const;
  // Lets a half-made texture go; 0x80000001.
  HRESULT DropTexture();
};
