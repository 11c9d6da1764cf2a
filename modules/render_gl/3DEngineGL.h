// The OpenGL 1.2 renderer: the pixel format and WGL context of the main window, the extension
// entry points through GLEW, full-screen mode changes, frames, lights, fog and point sprites,
// and the OpenGL leaves of the engine objects.
#pragma once

#include "render/3DEngine.h"
#include "render_gl/3DDrawBatchGL.h"
#include "render_gl/DeviceInfosGL.h"

class C3DEngineGL : public C3DEngine {
 public:
  // Zeroes the device record and publishes it in the shared record.
  explicit C3DEngineGL(SharedInfos* pSharedInfos);
  ~C3DEngineGL() override;

  HRESULT Load(HWND hWnd) override;
  HRESULT Unload() override;
  HRESULT SetDisplayMode(HWND hWnd, WORD wWidth, WORD wHeight, bool bFullscreen, BYTE byBits,
                         bool bRestoreObjects) override;
  HRESULT RestoreDisplayMode(bool bInvalidateObjects) override;
  HRESULT SetLight(DWORD dwIndex) override;
  HRESULT LightingInit(DWORD dwCount) override;
  HRESULT PointSpriteInit() override;
  HRESULT FogingInit() override;
  HRESULT BeginFrame() override;
  HRESULT EndFrame() override;
  void Clear() override;

  C3DObject* CreateObject(DWORD dwCreateFlags, DWORD dwRenderFlags) override;
  HRESULT ReleaseObject(C3DObject* pObject) override;
  C3DObjectIndex* CreateObjectIndex(DWORD dwIgnored, int iType) override;
  HRESULT ReleaseObjectIndex(C3DObjectIndex* pIndex) override;
  C3DTexture* CreateTexture(DWORD dwTextureFlags, DWORD dwTextureFlags2) override;
  HRESULT ReleaseTexture(C3DTexture* pTexture) override;
  C3DShader* CreateShader(DWORD dwFlags, DWORD dwIgnored) override;
  HRESULT ReleaseShader(C3DShader* pShader) override;
  C3DStencilShadow* CreateStencilShadow(DWORD nCasterCount, DWORD dwShadowColor) override;
  HRESULT ReleaseStencilShadow(C3DStencilShadow* pShadow) override;
  HRESULT CheckStencilCaps() override;

  DeviceInfosGL m_deviceInfos;
  // Draws of the frame that wait to go to GL together; Flush sends them (a reader of the frame
  // between BeginFrame and EndFrame calls it first).
  C3DDrawBatchGL m_drawBatch;

 private:
  // The window's pixel format, and a logical palette when the format needs one.
  HRESULT SetupPixelFormat(HWND hWnd);
  // Writes the user text naming this renderer and answers 0x80000007.
  HRESULT NoCompatibleGL();
};

// 1 when a GL_VERSION string reads "major.minor.release" with version 1.4 or later; 0 for
// anything else, including strings without three dot-separated numbers.
BYTE IsGLVersion14(const char* szVersion);
