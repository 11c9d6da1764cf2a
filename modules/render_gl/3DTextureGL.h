// A texture of the OpenGL renderer: one texture name with its mipmaps, made from a raw image,
// and the blending and texture environment a mesh group needs when it draws with it.
#pragma once

#include <GL/glew.h>
#include <windows.h>

#include "render/3DTexture.h"

class C3DTextureGL : public C3DTexture {
 public:
  explicit C3DTextureGL(SharedInfos* pSharedInfos);
  ~C3DTextureGL() override;

  // Base Release, then the texture name.
  HRESULT Release() override;
  // Blending, the texture environment and texture-coordinate generation for one unit, then
  // the bind.
  HRESULT Apply(DWORD dwObjectRenderFlags, int iStage) override;
  HRESULT Bind(int iStage) override;
  // The whole texture size (raised to powers of two) from the frame's lower left corner, as RGB
  // into level 0; the rectangle is not used, as on Direct3D.
  HRESULT CopyFromScreen(int x, int y, int w, int h) override;
  // The frame copy of this renderer: into part of the existing level or a new one; the window's
  // size instead of the texture's; luminance instead of RGB. Sizes are exchanged for the
  // portrait orientations and raised to powers of two. 0x80000001 without a texture.
  HRESULT CopyFrame(bool bSubImage, bool bWindowSize, bool bLuminance, int iLevel);
  // The texel at (u, v), clamped to the texture, as its A, R, G, B word (v = 0 is the top row,
  // as on Direct3D); 0 without a texture.
  DWORD GetPixelColor(float u, float v) override;
  // 8 bits become alpha (0x40 in the second flag word) or luminance, 16 luminance-alpha,
  // 24 RGB, 32 RGBA; the rows go up bottom row first, as stored.
  HRESULT MakeTextureFromRaw(WORD wWidth, WORD wHeight, BYTE byBits, const BYTE* pPixels,
                             const WCHAR* szName) override;

  GLuint m_uTexture = 0;  // 0 = none
};
