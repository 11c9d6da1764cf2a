#include "render_d3d8/3DViewDX81.h"

#include <cmath>
#include <cstring>

#include "ResultCodes.h"
#include "SharedInfos.h"
#include "render_d3d8/DeviceInfosDX81.h"

namespace {

IDirect3DDevice8* DeviceOf(SharedInfos* si) {
  auto* infos = si ? static_cast<DeviceInfosDX81*>(si->m_p3DDeviceInfos) : nullptr;
  return infos ? infos->m_pDevice : nullptr;
}

// Both are row-major with row vectors: the floats go over as they are.
HRESULT SetMatrix(IDirect3DDevice8* device, D3DTRANSFORMSTATETYPE which, const Matrix& m) {
  D3DMATRIX d;
  std::memcpy(d.m, m.m, sizeof d.m);
  return device->SetTransform(which, &d);
}

// One channel: 65535 x (i/255)^e with e = ln(sum/255) / ln(0.5), so a sum of 127.5 is the
// identity. Sums outside 1..255 would give an infinite or negative exponent, and rounding
// could push an entry past the 16-bit range: both are held to what the device takes.
void FillChannel(WORD* out, int sum) {
  if (sum < 1) sum = 1;
  if (sum > 255) sum = 255;
  double exponent = std::log((double)sum / 255.0) / std::log(0.5);
  for (int i = 0; i < 256; ++i) {
    float x = (float)i / 255.0f;
    double value = 65535.0 * std::pow((double)x, exponent);
    if (!(value > 0.0)) value = 0.0;
    if (value > 65535.0) value = 65535.0;
    out[i] = (WORD)value;
  }
}

}  // namespace

C3DViewDX81::C3DViewDX81(SharedInfos* pSharedInfos) : C3DView(pSharedInfos) {
  std::memset(&m_gammaRamp, 0, sizeof m_gammaRamp);
}

HRESULT C3DViewDX81::Create() { return K_OK; }

HRESULT C3DViewDX81::Release() { return K_OK; }

void C3DViewDX81::Apply3D() {
  IDirect3DDevice8* device = DeviceOf(m_pSharedInfos);
  if (!device) {
    m_hrLastApply = K_FAIL;
    return;
  }
  SetMatrix(device, D3DTS_PROJECTION, m_pSharedInfos->m_matProjection);
  m_hrLastApply = SetMatrix(device, D3DTS_VIEW, m_pSharedInfos->m_matView);
}

void C3DViewDX81::Apply2D() {
  IDirect3DDevice8* device = DeviceOf(m_pSharedInfos);
  if (!device) {
    m_hrLastApply = K_FAIL;
    return;
  }
  SetMatrix(device, D3DTS_PROJECTION, m_pSharedInfos->m_matOrtho);
  m_hrLastApply = SetMatrix(device, D3DTS_VIEW, m_pSharedInfos->m_matView2D);
}

HRESULT C3DViewDX81::ApplyGammaRamp() {
  SharedInfos* si = m_pSharedInfos;
  FillChannel(m_gammaRamp.red, si->m_iGammaInitial + si->m_iGammaCorrectRed);
  FillChannel(m_gammaRamp.green, si->m_iGammaInitial + si->m_iGammaCorrectGreen);
  FillChannel(m_gammaRamp.blue, si->m_iGammaInitial + si->m_iGammaCorrectBlue);
  IDirect3DDevice8* device = DeviceOf(si);
  if (!device) return K_FAIL;
  device->SetGammaRamp(D3DSGR_NO_CALIBRATION, &m_gammaRamp);
  return K_OK;
}

HRESULT C3DViewDX81::SetViewport(DWORD x, DWORD y, DWORD width, DWORD height) {
  if (IDirect3DDevice8* device = DeviceOf(m_pSharedInfos)) {
    D3DVIEWPORT8 viewport = {x, y, width, height, 0.0f, 1.0f};
    device->SetViewport(&viewport);
  }
  return K_OK;
}

HRESULT C3DViewDX81::DisableScissor() { return K_OK; }

HRESULT C3DViewDX81::SetScissor(DWORD, DWORD, DWORD, DWORD) { return K_FAIL; }
