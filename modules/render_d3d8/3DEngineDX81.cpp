/*
 * Runs the Direct3D 8.1 device of the main window through its whole life. Load creates the
 * Direct3D object, the device, a state block and the view; each frame then goes through BeginFrame
 * and EndFrame, and Unload takes everything down with the device last. A failed device check or
 * Present leads to HandleDeviceLost, which calls RestoreDisplayMode and then SetDisplayMode, so
 * that device resources are dropped before Reset and rebuilt after it. Objects reach the device
 * through m_deviceInfos, which the constructor publishes in the shared record.
 */
#include "render_d3d8/3DEngineDX81.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "Log.h"
#include "Modules.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "math/3DMath.h"
#include "render_d3d8/3DObjectDX81.h"
#include "render_d3d8/3DObjectIndexDX81.h"
#include "render_d3d8/3DShaderDX81.h"
#include "render_d3d8/3DStencilShadowDX81.h"
#include "render_d3d8/3DTextureDX81.h"
#include "render_d3d8/3DViewDX81.h"

namespace {

const HRESULT kNoWindow = (HRESULT)0x80000006;
const HRESULT kNoDevice = (HRESULT)0x80000007;

// Stencil operations the shadows use; INCRSAT is not one of them.
const DWORD kNeededStencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE |
                                 D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR |
                                 D3DSTENCILCAPS_DECR;

const DWORD kBehaviourModes[4] = {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  D3DCREATE_MIXED_VERTEXPROCESSING, D3DCREATE_SOFTWARE_VERTEXPROCESSING};

// SetRenderState takes a DWORD, so a float state must be passed as its bit pattern: 1.0f goes in
// as 0x3F800000, while a plain cast would pass 1.
DWORD FloatBits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

D3DCOLORVALUE Grey(float level) { return D3DCOLORVALUE{level, level, level, 0.0f}; }

}  // namespace

C3DEngineDX81::C3DEngineDX81(SharedInfos* pSharedInfos) : C3DEngine(pSharedInfos) {
  std::memset(&m_deviceInfos, 0, sizeof m_deviceInfos);
  if (pSharedInfos) pSharedInfos->m_p3DDeviceInfos = &m_deviceInfos;
}

C3DEngineDX81::~C3DEngineDX81() {
  if (m_pSharedInfos && m_pSharedInfos->m_p3DDeviceInfos == &m_deviceInfos) m_pSharedInfos->m_p3DDeviceInfos = nullptr;
}

void C3DEngineDX81::FillPresentParams(HWND hWnd, WORD wWidth, WORD wHeight, bool bFullscreen, BYTE byBits) {
  D3DPRESENT_PARAMETERS& pp = m_deviceInfos.m_presentParams;
  bool vsync = m_pSharedInfos->m_bVSync != 0;
  pp.BackBufferWidth = wWidth;
  pp.BackBufferHeight = wHeight;
  // Full screen picks the format itself, and a depth other than 32 gives 16-bit R5G6B5. A window
  // must use the desktop's format, which Load read into m_displayMode.
  if (bFullscreen)
    pp.BackBufferFormat = byBits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
  else
    pp.BackBufferFormat = m_deviceInfos.m_displayMode.Format;
  pp.BackBufferCount = 1;
  pp.MultiSampleType = D3DMULTISAMPLE_NONE;
  // A window waits for the retrace through its swap effect, since Direct3D 8 accepts just the
  // default presentation interval there; full screen waits through the interval set below.
  pp.SwapEffect = !bFullscreen && vsync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_DISCARD;
  pp.hDeviceWindow = hWnd;
  pp.Windowed = bFullscreen ? FALSE : TRUE;
  pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  pp.FullScreen_RefreshRateInHz = 0;
  if (!bFullscreen)
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
  else
    pp.FullScreen_PresentationInterval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

HRESULT C3DEngineDX81::CreateDevice() {
  DeviceInfosDX81& di = m_deviceInfos;
  D3DDEVTYPE type = di.m_bReference ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
  for (DWORD flags : kBehaviourModes) {
    IDirect3DDevice8* device = nullptr;
    // Creation may rewrite the parameters; every attempt starts from the same ones.
    D3DPRESENT_PARAMETERS pp = di.m_presentParams;
    if (SUCCEEDED(di.m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, type, di.m_hDeviceWindow, flags, &pp, &device)) &&
        device) {
      if (SUCCEEDED(device->TestCooperativeLevel())) {
        di.m_pDevice = device;
        di.m_presentParams = pp;
        return K_OK;
      }
      // Given back before the next attempt: it would keep its context and its hold on Direct3D.
      device->Release();
    }
  }
  return K_FAIL;
}

void C3DEngineDX81::RecordStateBlock() {
  IDirect3DDevice8* device = m_deviceInfos.m_pDevice;
  if (!device) return;
  if (m_deviceInfos.m_dwStateBlock) device->DeleteStateBlock(m_deviceInfos.m_dwStateBlock);
  m_deviceInfos.m_dwStateBlock = 0;
  // Nothing is set between begin and end, so the block is empty. A failed end leaves the token at
  // 0, which the rest of the class reads as no block.
  device->BeginStateBlock();
  DWORD token = 0;
  if (SUCCEEDED(device->EndStateBlock(&token))) {
    m_deviceInfos.m_dwStateBlock = token;
    device->CaptureStateBlock(token);
  }
}

// An early failure leaves what was already made in place; Unload and ReleaseDevice test the view,
// token and device before using them, so they can take down a partial Load.
HRESULT C3DEngineDX81::Load(HWND hWnd) {
  SharedInfos* si = m_pSharedInfos;
  DeviceInfosDX81& di = m_deviceInfos;
  di.m_hDeviceWindow = hWnd;
  if (!hWnd) {
    si->m_iLastError = kNoWindow;
    return kNoWindow;
  }
  di.m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
  if (!di.m_pD3D) {
    const ModuleDescriptor* descriptor = si->m_selectedRenderer.pDescriptor;
    FormatW(si->m_szError, MAX_PATH, u"No compatible %s was found",
            descriptor && descriptor->szLabel ? descriptor->szLabel : g_aRendererModules[2].szLabel);
    PrintLog(si->m_szLogPath, false, u"# C3DEngineDX81::Load failed! %s\n", si->m_szError);
    si->m_iLastError = kNoDevice;
    return kNoDevice;
  }
  if (SUCCEEDED(di.m_pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &di.m_displayMode))) {
    si->m_wDesktopWidth = (WORD)di.m_displayMode.Width;
    si->m_wDesktopHeight = (WORD)di.m_displayMode.Height;
  }

  di.m_bReference = 0;
  std::memset(&di.m_presentParams, 0, sizeof di.m_presentParams);
  FillPresentParams(hWnd, si->m_wRealWidth, si->m_wRealHeight, si->m_bFullscreen != 0, si->m_byDepth);
  // Set once here, after the memset: FillPresentParams does not touch these two fields, so each
  // Reset asks for the same depth buffer. The stencil bits in D24S8 are needed by the shadows and
  // by Clear, which clears stencil along with depth.
  di.m_presentParams.EnableAutoDepthStencil = TRUE;
  di.m_presentParams.AutoDepthStencilFormat = D3DFMT_D24S8;

  if (CreateDevice() < 0) {
    // The reference rasteriser is very slow, so it is tried only after every behaviour mode has
    // failed on the hardware device.
    di.m_bReference = 1;
    if (CreateDevice() < 0) {
      PrintLog(si->m_szLogPath, false,
               u"# No compatible device found.\nYour video card is not installed correctly.\nOr your video card "
               u"is too old.\nThe application must exit now.\n");
      si->m_iLastError = kNoDevice;
      return kNoDevice;
    }
  }
  if (FAILED(di.m_pDevice->GetDeviceCaps(&di.m_caps))) return K_FAIL;

  RecordStateBlock();

  C3DViewDX81* view = new (std::nothrow) C3DViewDX81(si);
  if (!view) {
    si->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  // Stored before Create, so that Unload frees the view even if Create fails.
  m_pView = view;
  if (view->Create() < 0) return K_FAIL;

  si->m_dwMaxTextureWidth = si->m_dwCurrentMaxTextureWidth = di.m_caps.MaxTextureWidth;
  si->m_dwMaxTextureHeight = si->m_dwCurrentMaxTextureHeight = di.m_caps.MaxTextureHeight;

  return C3DEngine::Load(hWnd) < 0 ? K_FAIL : K_OK;
}

void C3DEngineDX81::ReleaseDevice() {
  DeviceInfosDX81& di = m_deviceInfos;
  // The device holds its own reference to the Direct3D object, so dropping ours first does not
  // pull it from under the device.
  if (di.m_pD3D) di.m_pD3D->Release();
  di.m_pD3D = nullptr;
  if (di.m_pDevice) {
    // What the last frame left bound is held by the device and would hold the device in turn.
    for (DWORD stage = 0; stage < 8; ++stage) di.m_pDevice->SetTexture(stage, nullptr);
    di.m_pDevice->SetStreamSource(0, nullptr, 0);
    di.m_pDevice->SetIndices(nullptr, 0);
    // Release returns the count of references still left. With everything handed back it is 0; a
    // vertex buffer nobody released, for instance, keeps it above 0 and gets logged.
    ULONG lost = di.m_pDevice->Release();
    if (lost > 0)
      PrintLog(m_pSharedInfos->m_szLogPath, false, u"# C3DEngineDX81 detected memory leaks in DX81! (%u lost)\n",
               (unsigned)lost);
  }
  di.m_pDevice = nullptr;
}

HRESULT C3DEngineDX81::Unload() {
  DeviceInfosDX81& di = m_deviceInfos;
  if (m_pView) {
    m_pView->Release();
    delete m_pView;
    m_pView = nullptr;
  }
  if (di.m_dwStateBlock && di.m_pDevice) di.m_pDevice->DeleteStateBlock(di.m_dwStateBlock);
  di.m_dwStateBlock = 0;
  // The objects hand their buffers and textures back to the device before it goes, so the
  // device's last count tells only of what nobody released.
  HRESULT hr = C3DEngine::Unload();
  ReleaseDevice();
  return hr < 0 ? K_FAIL : K_OK;
}

// Second half of a mode change. Direct3D 8 refuses a Reset while default-pool resources still
// exist, so RestoreDisplayMode(true) has to come first when there are any, as in HandleDeviceLost.
HRESULT C3DEngineDX81::SetDisplayMode(HWND hWnd, WORD wWidth, WORD wHeight, bool bFullscreen, BYTE byBits,
                                      bool bRestoreObjects) {
  SharedInfos* si = m_pSharedInfos;
  DeviceInfosDX81& di = m_deviceInfos;
  di.m_hDeviceWindow = hWnd;
  if (!hWnd) return kNoWindow;
  IDirect3DDevice8* device = di.m_pDevice;
  if (!device) return K_FAIL;
  FillPresentParams(hWnd, wWidth, wHeight, bFullscreen, byBits);
  if (FAILED(device->Reset(&di.m_presentParams))) {
    // Reset fails while the device is still lost. The loop polls up to 10 times, 100 ms apart, so
    // about one second, until the device can be reset; then Reset is tried once more whatever the
    // outcome.
    for (int i = 0; i < 10; ++i) {
      if (device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) break;
      Sleep(100);
    }
    if (FAILED(device->Reset(&di.m_presentParams))) {
      si->m_iLastError = kNoDevice;
      return kNoDevice;
    }
  }
  if (C3DEngine::SetDisplayMode(hWnd, wWidth, wHeight, bFullscreen, byBits, bRestoreObjects) < 0) return K_FAIL;
  RecordStateBlock();
  return K_OK;
}

// First half of a mode change: the base deals with the objects, then the state block is deleted,
// as it would not survive a Reset. The token is zeroed even without a device, so that it is not
// deleted again later.
HRESULT C3DEngineDX81::RestoreDisplayMode(bool bInvalidateObjects) {
  HRESULT hr = C3DEngine::RestoreDisplayMode(bInvalidateObjects);
  DeviceInfosDX81& di = m_deviceInfos;
  if (di.m_dwStateBlock) {
    if (di.m_pDevice) di.m_pDevice->DeleteStateBlock(di.m_dwStateBlock);
    di.m_dwStateBlock = 0;
  }
  return hr < 0 ? K_FAIL : K_OK;
}

// K_OK for a lost device means only that 100 ms were waited, not that it works again. BeginFrame
// and EndFrame ignore the result and fail the frame either way, so the next BeginFrame tests the
// device anew until it reports that it can be reset.
HRESULT C3DEngineDX81::HandleDeviceLost(HRESULT hrCode) {
  SharedInfos* si = m_pSharedInfos;
  if (hrCode == D3DERR_DEVICELOST) {
    Sleep(100);
    return K_OK;
  }
  if (hrCode == D3DERR_DEVICENOTRESET) {
    if (RestoreDisplayMode(true) < 0) return K_FAIL;
    if (SetDisplayMode(m_deviceInfos.m_hDeviceWindow, si->m_wVirtualWidth, si->m_wVirtualHeight,
                       si->m_bFullscreen != 0, si->m_byDepth, true) < 0)
      return K_FAIL;
    return K_OK;
  }
  return K_FAIL;
}

HRESULT C3DEngineDX81::SetLight(DWORD dwIndex) {
  IDirect3DDevice8* device = m_deviceInfos.m_pDevice;
  if (dwIndex > 1 || !device) return K_FAIL;
  LightSettings& settings = m_pSharedInfos->m_light[dwIndex];
  if (settings.bEnable) {
    D3DLIGHT8& light = m_deviceInfos.m_lights[dwIndex];
    std::memset(&light, 0, sizeof light);
    light.Type = settings.iType ? D3DLIGHT_POINT : D3DLIGHT_DIRECTIONAL;
    light.Diffuse = Grey(settings.fDiffuse);
    light.Specular = Grey(settings.fSpecular);
    light.Ambient = Grey(settings.fAmbient);
    light.Position = D3DVECTOR{settings.fPosX, settings.fPosY, settings.fPosZ};
    // A directional light shines from its position towards the origin: position (0, 10, 0) gives
    // (0, -10, 0), normalised to (0, -1, 0). A point light has no direction and stores zeros.
    // Either result is written back to the shared settings.
    Vec3 direction = {0.0f, 0.0f, 0.0f};
    if (light.Type == D3DLIGHT_DIRECTIONAL) {
      Vec3 towards = {-settings.fPosX, -settings.fPosY, -settings.fPosZ};
      C3DMath local;
      C3DMath* math = m_pSharedInfos->m_p3DMath ? m_pSharedInfos->m_p3DMath : &local;
      math->Vec3Normalize(&direction, &towards);
    }
    light.Direction = D3DVECTOR{direction.x, direction.y, direction.z};
    settings.fDirX = direction.x;
    settings.fDirY = direction.y;
    settings.fDirZ = direction.z;
    // The largest range Direct3D 8 allows. With Attenuation0 at 1 and the other two left at 0 by
    // the memset, a point light does not fade with distance.
    light.Range = std::sqrt(FLT_MAX);
    light.Falloff = 0.0f;
    light.Attenuation0 = 1.0f;
    device->SetLight(dwIndex, &light);
  }
  device->LightEnable(dwIndex, settings.bEnable ? TRUE : FALSE);
  return K_OK;
}

HRESULT C3DEngineDX81::LightingInit(DWORD dwCount) { return C3DEngine::LightingInit(dwCount); }

HRESULT C3DEngineDX81::PointSpriteInit() { return K_OK; }

// Fog stays on only if it is enabled and the device offers both WFOG and table fog. Otherwise both
// enable flags are cleared in the shared record, so later frames leave at the first test until
// something sets bEnable again. A device with ZFOG and table fog but no WFOG therefore gets no
// fog.
HRESULT C3DEngineDX81::FogingInit() {
  IDirect3DDevice8* device = m_deviceInfos.m_pDevice;
  if (!device) return K_FAIL;
  FogSettings& fog = m_pSharedInfos->m_fog;
  DWORD raster = m_deviceInfos.m_caps.RasterCaps;
  bool tableFog = (raster & D3DPRASTERCAPS_FOGTABLE) && (raster & (D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG));
  if (!fog.bEnable || !(raster & D3DPRASTERCAPS_WFOG)) {
    fog.bEnable = fog.bConfiguredEnable = 0;
    return K_OK;
  }
  device->SetRenderState(D3DRS_FOGCOLOR, fog.dwColor);
  device->SetRenderState(D3DRS_FOGSTART, FloatBits(fog.fStart));
  device->SetRenderState(D3DRS_FOGEND, FloatBits(fog.fEnd));
  device->SetRenderState(D3DRS_FOGDENSITY, FloatBits(fog.fDensity));
  fog.bTableFog = tableFog ? 1 : 0;
  if (fog.bTableFog) {
    device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, fog.dwTableMode);
    return K_OK;
  }
  fog.bEnable = fog.bConfiguredEnable = 0;
  return K_OK;
}

HRESULT C3DEngineDX81::BeginFrame() {
  IDirect3DDevice8* device = m_deviceInfos.m_pDevice;
  if (!device) return K_FAIL;
  HRESULT level = device->TestCooperativeLevel();
  // The frame is given up even when the device was just rebuilt; drawing starts again with the
  // next BeginFrame.
  if (FAILED(level)) {
    HandleDeviceLost(level);
    return K_FAIL;
  }
  Clear();
  device->BeginScene();
  FogingInit();
  LightingInit(0xFFFFFFFF);
  if (m_pView) m_pView->Apply3D();
  C3DEngine::BeginFrame();
  return K_OK;
}

HRESULT C3DEngineDX81::EndFrame() {
  IDirect3DDevice8* device = m_deviceInfos.m_pDevice;
  if (!device) return K_FAIL;
  device->EndScene();
  HRESULT presented = device->Present(nullptr, nullptr, nullptr, nullptr);
  // Present also reports a lost device, so loss is handled here as well as in BeginFrame. The base
  // EndFrame is then skipped.
  if (FAILED(presented)) {
    HandleDeviceLost(presented);
    return K_FAIL;
  }
  C3DEngine::EndFrame();
  return K_OK;
}

void C3DEngineDX81::Clear() {
  if (IDirect3DDevice8* device = m_deviceInfos.m_pDevice)
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, m_pSharedInfos->m_dwClearColor,
                  1.0f, 0);
}

C3DObject* C3DEngineDX81::CreateObject(DWORD dwCreateFlags, DWORD dwRenderFlags) {
  C3DObject* object = nullptr;
  switch (ObjectVertexKind(dwCreateFlags)) {
    case OBJECT_VERTEX_LIT: object = new (std::nothrow) C3DObjectDX81Lit(m_pSharedInfos); break;
    case OBJECT_VERTEX_LIT2: object = new (std::nothrow) C3DObjectDX81Lit2(m_pSharedInfos); break;
    case OBJECT_VERTEX_POINT: object = new (std::nothrow) C3DObjectDX81Point(m_pSharedInfos); break;
    case OBJECT_VERTEX_SCREEN: object = new (std::nothrow) C3DObjectDX81Screen(m_pSharedInfos); break;
    default: m_pSharedInfos->m_iLastError = K_NO_VERTEX_KIND; return nullptr;
  }
  return AddNewObject(object, dwCreateFlags, dwRenderFlags);
}

HRESULT C3DEngineDX81::ReleaseObject(C3DObject* pObject) { return ReleaseListedObject(pObject); }

// The first argument is ignored. An index type other than the two below returns null and, unlike
// an unknown kind in CreateObject, leaves m_iLastError as it was.
C3DObjectIndex* C3DEngineDX81::CreateObjectIndex(DWORD, int iType) {
  C3DObjectIndex* index = nullptr;
  if (iType == INDEX_TYPE_16)
    index = new (std::nothrow) C3DObjectIndex16DX81(m_pSharedInfos);
  else if (iType == INDEX_TYPE_32)
    index = new (std::nothrow) C3DObjectIndex32DX81(m_pSharedInfos);
  else
    return nullptr;
  return AddNewObjectIndex(index, iType);
}

HRESULT C3DEngineDX81::ReleaseObjectIndex(C3DObjectIndex* pIndex) { return ReleaseListedObjectIndex(pIndex); }

C3DTexture* C3DEngineDX81::CreateTexture(DWORD dwTextureFlags, DWORD dwTextureFlags2) {
  return AddNewTexture(new (std::nothrow) C3DTextureDX81(m_pSharedInfos), dwTextureFlags, dwTextureFlags2);
}

HRESULT C3DEngineDX81::ReleaseTexture(C3DTexture* pTexture) { return ReleaseListedTexture(pTexture); }

C3DShader* C3DEngineDX81::CreateShader(DWORD dwFlags, DWORD) {
  return AddNewShader(new (std::nothrow) C3DShaderDX81(m_pSharedInfos), dwFlags);
}

HRESULT C3DEngineDX81::ReleaseShader(C3DShader* pShader) { return ReleaseListedShader(pShader); }

C3DStencilShadow* C3DEngineDX81::CreateStencilShadow(DWORD nCasterCount, DWORD dwShadowColor) {
  return AddNewStencilShadow(new (std::nothrow) C3DStencilShadowDX81(m_pSharedInfos), nCasterCount, dwShadowColor);
}

HRESULT C3DEngineDX81::ReleaseStencilShadow(C3DStencilShadow* pShadow) { return ReleaseListedStencilShadow(pShadow); }

HRESULT C3DEngineDX81::CheckStencilCaps() {
  // Every needed bit must be there, so the masked value is compared with the whole mask; testing
  // for non-zero would accept a device that has KEEP alone.
  return (m_deviceInfos.m_caps.StencilCaps & kNeededStencilCaps) == kNeededStencilCaps ? K_OK : K_FAIL;
}
