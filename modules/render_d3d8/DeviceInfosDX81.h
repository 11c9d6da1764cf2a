// The Direct3D device record the engine owns and publishes in SharedInfos m_p3DDeviceInfos:
// every Direct3D object class reaches the device through it.
#pragma once

#include <d3d8.h>

struct DeviceInfosDX81 {
  HWND m_hDeviceWindow;
  BYTE m_bReference;  // the reference rasterizer instead of the hardware device
  IDirect3D8* m_pD3D;
  D3DDISPLAYMODE m_displayMode;  // the desktop mode at Load
  D3DPRESENT_PARAMETERS m_presentParams;
  D3DCAPS8 m_caps;
  IDirect3DDevice8* m_pDevice;
  DWORD m_dwStateBlock;  // 0 = none
  D3DLIGHT8 m_lights[2];
};
