// A Direct3D 8 device on a small window, with helpers that draw screen quads and read the
// back buffer.
#pragma once

#include <d3d8.h>

#include <cstring>
#include <vector>

#include "HostFixture.h"

constexpr int kWidth = 64;
constexpr int kHeight = 48;

struct ScreenVertex {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct WorldVertex {  // XYZ | DIFFUSE | TEX1, the game's screen meshes
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kWorldFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class Direct3D8Test : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::test::ClearDirect3DScripts();
    RegisterTestClass();
    window_ = Create(WS_POPUP, kWidth, kHeight);
    ASSERT_NE(window_, nullptr);
    d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    params_ = Params();
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                 D3DCREATE_HARDWARE_VERTEXPROCESSING, &params_, &device_),
              D3D_OK);
  }
  void TearDown() override {
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u);
    }
    if (d3d_) {
      EXPECT_EQ(d3d_->Release(), 0u);
    }
    host::test::ClearDirect3DScripts();
    HostTest::TearDown();
  }

  D3DPRESENT_PARAMETERS Params() const {
    D3DPRESENT_PARAMETERS p = {};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = window_;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    return p;
  }

  // The back buffer pixel as 0xRRGGBB.
  DWORD Pixel(int x, int y) {
    int w = 0, h = 0;
    std::vector<BYTE> rgba = host::test::ReadBackBuffer(device_, &w, &h);
    const BYTE* p = rgba.data() + (size_t(y) * w + x) * 4;
    return (DWORD(p[0]) << 16) | (DWORD(p[1]) << 8) | p[2];
  }

  // A screen quad covering pixels [x0, x1) x [y0, y1), as a triangle strip.
  void ScreenQuad(float x0, float y0, float x1, float y1, D3DCOLOR colour, float z = 0.5f) {
    ScreenVertex v[4] = {{x0, y0, z, 1, colour, 0, 0},
                         {x1, y0, z, 1, colour, 1, 0},
                         {x0, y1, z, 1, colour, 0, 1},
                         {x1, y1, z, 1, colour, 1, 1}};
    ASSERT_EQ(device_->SetVertexShader(kScreenFvf), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
  }

  // Every channel of 0xRRGGBB within `tolerance` levels.
  static bool Near(DWORD got, DWORD want, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
      const int g = int((got >> shift) & 0xFF), w = int((want >> shift) & 0xFF);
      if (g - w > tolerance || w - g > tolerance) return false;
    }
    return true;
  }

  // A texture of ARGB texels, one row after another, with its mip levels given level by
  // level; the caller releases it.
  IDirect3DTexture8* MakeTexture(UINT width, UINT height, const std::vector<std::vector<DWORD>>& levels) {
    IDirect3DTexture8* texture = nullptr;
    if (device_->CreateTexture(width, height, UINT(levels.size()), 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                               &texture) != D3D_OK)
      return nullptr;
    for (UINT i = 0; i < levels.size(); ++i) {
      D3DLOCKED_RECT locked;
      if (texture->LockRect(i, &locked, nullptr, 0) != D3D_OK) return texture;
      std::memcpy(locked.pBits, levels[i].data(), levels[i].size() * 4);
      texture->UnlockRect(i);
    }
    return texture;
  }

  // Camera space to the screen without perspective: 8 pixels a unit, x right and y up from
  // the window's centre, z from 0 to 10 into the depth range.
  static D3DMATRIX Orthographic() {
    D3DMATRIX m = {};
    m._11 = 8.0f * 2 / kWidth;
    m._22 = 8.0f * 2 / kHeight;
    m._33 = 0.1f;
    m._44 = 1.0f;
    return m;
  }

  // Pixels to clip space, y down, z kept in [0, 1]: world vertices land where screen ones do.
  static D3DMATRIX PixelProjection() {
    D3DMATRIX m = {};
    m._11 = 2.0f / kWidth;
    m._22 = -2.0f / kHeight;
    m._33 = 1.0f;
    m._41 = -1.0f;
    m._42 = 1.0f;
    m._44 = 1.0f;
    return m;
  }

  void Prepare2D() {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  }

  HWND window_ = nullptr;
  IDirect3D8* d3d_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  D3DPRESENT_PARAMETERS params_ = {};
};
