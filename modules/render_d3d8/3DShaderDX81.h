// A Direct3D 8 pixel shader assembled through D3DX from a buffer, a packer entry or a file.
#pragma once

#include <d3d8.h>
#include <windows.h>

#include "render/3DShader.h"

class C3DShaderDX81 : public C3DShader {
 public:
  explicit C3DShaderDX81(SharedInfos* pSharedInfos);
  ~C3DShaderDX81() override;

  // Base Release (the name), then the pixel shader.
  HRESULT Release() override;
  // With a shader: operation 6 of the target interface with (0, 1, 0, value).
  void Prepare(void* pTarget, DWORD dwValue) override;
  void Bind(C3DTexture* pTexture0, C3DTexture* pTexture1, C3DTexture* pTexture2) override;
  void Unbind() override;
  HRESULT MakeShaderFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) override;
  HRESULT LoadShaderFromPacker(PackerRecord* pRecord) override;
  HRESULT LoadShaderFromFile(const WCHAR* szPath) override;

  DWORD m_dwShader = 0;  // pixel-shader handle, 0 = none

 private:
  IDirect3DDevice8* Device() const;
  void ReleaseShader();
  // Assembles the file when a path is given, else the text, and makes the pixel shader.
  HRESULT Assemble(const BYTE* pData, DWORD dwSize, const WCHAR* szPath);
};
