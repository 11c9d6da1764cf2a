/*
 * Answers what the display and the layer can do, and makes the objects a program draws with.
 * Direct3DCreate8 starts SDL video and returns the Direct3D object; its CreateDevice turns a
 * window into a GL context owned by a new Device. Modes and capabilities are worked out afresh at
 * each call, so the object itself keeps no state. The one thing shared here is the Script that
 * Scripted() returns: the hooks in host::test write it, while Direct3DCreate8 and CreateDevice
 * consult it before doing real work.
 */
#include "d3d8/Direct3D.h"

#include <SDL.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include <host_test.h>

#include "d3d8/Device.h"
#include "d3d8/Gl.h"
#include "user32/WindowRecords.h"

namespace host::d3d8 {

// Built on first use and returned by reference, so that what a test sets stays in force for later
// calls until it is replaced or cleared.
Script& Scripted() {
  static Script script;
  return script;
}

// Anything but 16 counts as 32-bit, so callers round SDL's depth to 16 or 32 first.
static D3DFORMAT FormatOfBits(int bits) { return bits == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8; }

// The display's modes at 16 and 32 bits, largest first as SDL lists them, without repeats.
static std::vector<D3DDISPLAYMODE> Modes() {
  std::vector<D3DDISPLAYMODE> modes;
  // SDL reports an error as a negative count; the loop then runs no times and the desktop mode
  // fallback below applies.
  int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    // SDL counts only the bits that carry colour for some formats: a 32-bit pixel without alpha
    // reads as 24. Hence the threshold of 24, with anything lower taken as 16-bit.
    int bits = SDL_BITSPERPIXEL(mode.format);
    D3DDISPLAYMODE d = {UINT(mode.w), UINT(mode.h), UINT(mode.refresh_rate),
                        FormatOfBits(bits >= 24 ? 32 : 16)};
    // SDL modes that differ only in pixel layout become equal once reduced to two formats, so a
    // 24-bit and a 32-bit mode of the same size and rate leave one entry.
    bool seen = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& m) {
      return m.Width == d.Width && m.Height == d.Height && m.RefreshRate == d.RefreshRate &&
             m.Format == d.Format;
    });
    if (!seen) modes.push_back(d);
  }
  // The list is never empty, since GetAdapterDisplayMode succeeds for adapter 0 even when SDL
  // cannot answer.
  if (modes.empty()) {
    D3DDISPLAYMODE current;
    Direct3D().GetAdapterDisplayMode(0, &current);
    modes.push_back(current);
  }
  return modes;
}

UINT Direct3D::GetAdapterModeCount(UINT adapter) {
  return adapter == 0 ? static_cast<UINT>(Modes().size()) : 0;
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out) {
  if (!out || adapter != 0) return D3DERR_INVALIDCALL;
  std::vector<D3DDISPLAYMODE> modes = Modes();
  // The index counts entries after repeats are dropped, as GetAdapterModeCount does, not SDL's own
  // mode numbers.
  if (mode >= modes.size()) return D3DERR_INVALIDCALL;
  *out = modes[mode];
  return D3D_OK;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) {
  if (!out || adapter != 0) return D3DERR_INVALIDCALL;
  SDL_DisplayMode mode;
  // Without a desktop mode from SDL a plausible fixed one is given, and the call still succeeds.
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    *out = {1024, 768, 60, D3DFMT_X8R8G8B8};
    return D3D_OK;
  }
  int bits = SDL_BITSPERPIXEL(mode.format);
  *out = {UINT(mode.w), UINT(mode.h), UINT(mode.refresh_rate), FormatOfBits(bits >= 24 ? 32 : 16)};
  return D3D_OK;
}

static bool IsDisplayFormat(D3DFORMAT f) { return f == D3DFMT_X8R8G8B8 || f == D3DFMT_R5G6B5; }

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display,
                                  D3DFORMAT back, BOOL) {
  if (adapter != 0) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
  if (!IsDisplayFormat(display)) return D3DERR_NOTAVAILABLE;
  // The back buffer must match the display, except that a 32-bit display also takes one with
  // alpha: X8R8G8B8 with A8R8G8B8 passes, R5G6B5 with A8R8G8B8 does not.
  bool backOk = back == display || (display == D3DFMT_X8R8G8B8 && back == D3DFMT_A8R8G8B8);
  return backOk ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Only what the layer draws as D3D8 does.
static DWORD TextureOpCaps() {
  // Operation n is reported in bit n - 1, so D3DTOP_DISABLE, which is 1, sets bit 0. The two
  // bump-mapping operations are left out.
  DWORD caps = 0;
  for (int op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op)
    if (op != D3DTOP_BUMPENVMAP && op != D3DTOP_BUMPENVMAPLUMINANCE) caps |= 1u << (op - 1);
  return caps;
}

// Sets one bit for each factor from D3DBLEND_ZERO up to and including last, factor n in bit n - 1.
// With D3DBLEND_INVDESTCOLOR, which is 10, the result is 0x3FF.
static DWORD BlendCaps(D3DBLEND last) {
  DWORD caps = 0;
  for (int factor = D3DBLEND_ZERO; factor <= last; ++factor) caps |= 1u << (factor - 1);
  return caps;
}

// The structure is zeroed first, so a capability not named below reads as absent.
void FillCaps(D3DDEVTYPE type, D3DCAPS8* caps) {
  *caps = {};
  caps->DeviceType = type;
  caps->Caps2 = D3DCAPS2_FULLSCREENGAMMA;
  caps->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  caps->DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  caps->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                            D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
  // Table fog by eye depth under a perspective, by the depth-buffer z otherwise.
  caps->RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                     D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG;
  caps->ZCmpCaps = caps->AlphaCmpCaps = 0xFF;
  // The two "both" factors are source factors only.
  caps->SrcBlendCaps = BlendCaps(D3DBLEND_BOTHINVSRCALPHA);
  // Stopping here also leaves out D3DBLEND_SRCALPHASAT, which comes next in the enumeration.
  caps->DestBlendCaps = BlendCaps(D3DBLEND_INVDESTCOLOR);
  // No power-of-two restriction.
  caps->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                      D3DPTEXTURECAPS_MIPMAP;
  caps->TextureFilterCaps = 0x03030300;
  caps->TextureAddressCaps = 0x1F;
  caps->MaxTextureWidth = caps->MaxTextureHeight = 4096;
  caps->MaxTextureRepeat = 8192;
  caps->MaxTextureAspectRatio = 4096;
  caps->MaxAnisotropy = 1;
  caps->MaxVertexW = 1e10f;
  caps->StencilCaps = 0xFF;
  caps->FVFCaps = kStages;  // coordinate sets a vertex may carry
  caps->TextureOpCaps = TextureOpCaps();
  caps->MaxTextureBlendStages = caps->MaxSimultaneousTextures = kStages;
  caps->VertexProcessingCaps = D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                               D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  caps->MaxActiveLights = kLights;
  caps->MaxPointSize = 64.0f;
  caps->MaxPrimitiveCount = 0xFFFFF;
  caps->MaxVertexIndex = 0xFFFFFF;
  caps->MaxStreams = 1;
  caps->MaxStreamStride = 255;
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (!caps || adapter != 0) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
  FillCaps(type, caps);
  return D3D_OK;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out) {
  // The result is cleared before the other checks, so a caller sees null after any later failure.
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!params || adapter != 0) return D3DERR_INVALIDCALL;
  if (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
  // Exactly one way of processing vertices must be asked for.
  DWORD processing = flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                              D3DCREATE_MIXED_VERTEXPROCESSING);
  // Comparing for equality, not testing for a bit, refuses both no flag and two flags together.
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  // A scripted failure ends the call before any window or context is touched; a scripted success
  // falls through to real creation.
  if (Scripted().createDevice) {
    HRESULT scripted = Scripted().createDevice(type, flags);
    if (FAILED(scripted)) return scripted;
  }
  // The device window wins over the focus window, which serves only when the parameters name none.
  HWND hWnd = params->hDeviceWindow ? params->hDeviceWindow : focus;
  SDL_Window* window = host::SdlWindowOf(hWnd);
  if (!window) return D3DERR_INVALIDCALL;
  // Defaults go into a copy, and the caller's parameters are overwritten only once the context and
  // the GL functions are ready, so a failed call leaves them as they were.
  D3DPRESENT_PARAMETERS p = WithPresentDefaults(*params, window);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) return D3DERR_NOTAVAILABLE;
  // SDL leaves the new context current. Until the Device takes it over, a failure here must delete
  // it.
  if (!gl::Load()) {
    SDL_GL_DeleteContext(context);
    return D3DERR_NOTAVAILABLE;
  }
  *params = p;
  Device* device = new Device(this, hWnd, context, p);
  device->SetDeviceType(type);
  *out = device;
  return D3D_OK;
}

}  // namespace host::d3d8

IDirect3D8* WINAPI Direct3DCreate8(UINT sdkVersion) {
  // Checked before SDL is touched, so a refused version or a scripted failure does not start the
  // video subsystem.
  if (sdkVersion != D3D_SDK_VERSION || host::d3d8::Scripted().failCreate) return nullptr;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  return new host::d3d8::Direct3D();
}

// ---- test hooks ---------------------------------------------------------------------------
namespace host::test {

// Replaces the answers still queued instead of adding to them, as do the reset and present hooks
// below.
void ScriptCooperativeLevel(std::vector<HRESULT> answers) {
  d3d8::Scripted().cooperativeLevel.assign(answers.begin(), answers.end());
}

void ScriptDeviceReset(std::vector<HRESULT> answers) {
  d3d8::Scripted().reset.assign(answers.begin(), answers.end());
}

// An empty function switches the script off, as CreateDevice calls it only when one is set.
void ScriptCreateDevice(std::function<HRESULT(int, DWORD)> answer) {
  d3d8::Scripted().createDevice = std::move(answer);
}

void ScriptPresent(std::vector<HRESULT> answers) {
  d3d8::Scripted().present.assign(answers.begin(), answers.end());
}

void FailDirect3DCreate(bool fail) { d3d8::Scripted().failCreate = fail; }

// Assigning a fresh Script drops the queues, the creation callback and the failure flag together.
void ClearDirect3DScripts() { d3d8::Scripted() = d3d8::Script(); }

// The device must be one of this layer's, since the cast is unchecked. Either size pointer may be
// null.
std::vector<BYTE> ReadBackBuffer(IDirect3DDevice8* device, int* width, int* height) {
  auto* d = static_cast<d3d8::Device*>(device);
  if (width) *width = d->TargetWidth();
  if (height) *height = d->TargetHeight();
  return d->ReadTarget();
}

unsigned GlDrawCount(IDirect3DDevice8* device) {
  auto* d = static_cast<d3d8::Device*>(device);
  // Gathered draws are counted only when issued, so they are flushed first. Two draws that joined
  // one batch count as one.
  d->FlushDraws();
  return d->GlDraws();
}

}  // namespace host::test
