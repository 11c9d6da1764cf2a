// A fragment program in the OpenGL shading language, built through the shader-object
// extension from a buffer, a packer entry or a file.
#pragma once

#include <GL/glew.h>
#include <windows.h>

#include "render/3DShader.h"

class C3DShaderGL : public C3DShader {
 public:
  explicit C3DShaderGL(SharedInfos* pSharedInfos);
  // Frees the program and the shader.
  ~C3DShaderGL() override;

  // Base Release (the name), then the program and the shader.
  HRESULT Release() override;
  // With a program: operation 6 of the target interface with (0, 1, 0, value), as on Direct3D.
  void Prepare(void* pTarget, DWORD dwValue) override;
  // Uses the program, applies the given textures to units 2, 1, 0 and points the samplers
  // "Texture0".."Texture2" at them.
  void Bind(C3DTexture* pTexture0, C3DTexture* pTexture1, C3DTexture* pTexture2) override;
  void Unbind() override;
  HRESULT MakeShaderFromAddress(const BYTE* pData, DWORD dwSize, const WCHAR* szName) override;
  HRESULT LoadShaderFromPacker(PackerRecord* pRecord) override;
  HRESULT LoadShaderFromFile(const WCHAR* szPath) override;

  // True when the current context offers the shader-object entry points.
  static bool HasShaderObjects();

  GLhandleARB m_hShader = 0;   // 0 = none
  GLhandleARB m_hProgram = 0;  // 0 = none

 private:
  // Frees the program and the shader only.
  void FreeObjects();
  // Compiles the text and links it into the program.
  HRESULT Build(const char* pSource, GLint iLength, const WCHAR* szOperation);
};
