// The Direct3D object, and the answers tests script for it.
#pragma once

#include <deque>
#include <functional>

#include "d3d8/Objects.h"

namespace host::d3d8 {

class Direct3D final : public Counted<IDirect3D8> {
 public:
  UINT GetAdapterCount() override { return 1; }
  UINT GetAdapterModeCount(UINT adapter) override;
  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) override;
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override;
  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back,
                          BOOL windowed) override;
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out) override;
};

void FillCaps(D3DDEVTYPE type, D3DCAPS8* caps);

// Scripted answers (tests); empty queues answer as the layer itself would.
struct Script {
  std::deque<HRESULT> cooperativeLevel;
  std::deque<HRESULT> reset;
  std::deque<HRESULT> present;
  bool failCreate = false;
  std::function<HRESULT(int, DWORD)> createDevice;
};
Script& Scripted();

}  // namespace host::d3d8
