// The Direct3D 8.1 renderer: the device of the main window, its resets and losses, frames,
// lights, fog, gamma, and the Direct3D leaves of the engine objects.
#pragma once

#include "render/3DEngine.h"
#include "render_d3d8/DeviceInfosDX81.h"

class C3DEngineDX81 : public C3DEngine {
 public:
  // Zeroes the device record and publishes it in the shared record.
  explicit C3DEngineDX81(SharedInfos* pSharedInfos);
  ~C3DEngineDX81() override;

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

  // After a failed cooperative-level check or Present: waits out a lost device, or rebuilds
  // the device and every object when it can be reset.
  virtual HRESULT HandleDeviceLost(HRESULT hrCode);

  DeviceInfosDX81 m_deviceInfos;

 private:
  // Presentation parameters for that mode; the depth-stencil fields are set by Load only.
  void FillPresentParams(HWND hWnd, WORD wWidth, WORD wHeight, bool bFullscreen, BYTE byBits);
  // The four behaviour modes on the current device type; 0 at the first usable device.
  HRESULT CreateDevice();
  // Replaces the state-block token with a freshly recorded (empty) block.
  void RecordStateBlock();
  void ReleaseDevice();
};
