// The device over GL. D3D state is kept as D3D values and turned into GL state at each draw,
// so state blocks, Reset and Get calls answer exactly what was set.
#include "d3d8/Device.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d8/Direct3D.h"
#include "d3d8/Gl.h"
#include "sdl/FramePacer.h"
#include "user32/WindowRecords.h"

namespace host::d3d8 {

// Implements a Direct3D 8 device on an SDL window and its GL context. Set calls store state, or
// add it to the state block being recorded, and mark what changed through dirty bits and version
// counts. Draws may wait in a batch, so Present, EndScene, Clear and ReadTarget flush them before
// they touch the buffers. What is remembered about GL has to be forgotten after code changes GL
// behind its back, and what is remembered about applied state blocks after state or blocks change
// outside the usual path.
static DWORD AsBits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

// A window waits for the display only with the vsync copy; full screen unless immediate.
static int SwapInterval(const D3DPRESENT_PARAMETERS& p) {
  if (p.Windowed) return p.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC ? 1 : 0;
  return p.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1;
}

// Width and height are filled in separately: 640 by 0 keeps 640 and takes only the height from the
// window's drawable size.
D3DPRESENT_PARAMETERS WithPresentDefaults(const D3DPRESENT_PARAMETERS& params, SDL_Window* window) {
  D3DPRESENT_PARAMETERS p = params;
  if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (p.BackBufferWidth == 0) p.BackBufferWidth = UINT(w);
    if (p.BackBufferHeight == 0) p.BackBufferHeight = UINT(h);
  }
  if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_X8R8G8B8;
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  return p;
}

static D3DMATRIX Identity() {
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// D3DCOLOR packs alpha, red, green and blue from the high byte down, while GL wants red first:
// 0x80FF0000 becomes 1, 0, 0 and about 0.5.
void ColorOf(D3DCOLOR c, float out[4]) {
  out[0] = ((c >> 16) & 0xFF) / 255.0f;
  out[1] = ((c >> 8) & 0xFF) / 255.0f;
  out[2] = (c & 0xFF) / 255.0f;
  out[3] = (c >> 24) / 255.0f;
}

// The device holds a reference on the Direct3D object and owns the context; the destructor gives
// up both.
Device::Device(Direct3D* d3d, HWND window, void* context,
               const D3DPRESENT_PARAMETERS& params)
    : d3d_(d3d), window_(window), context_(context), params_(params) {
  d3d_->AddRef();
  // SDL unloads GL with its last GL window, which would end the context when the program
  // destroys its window before making the next one.
  SDL_GL_LoadLibrary(nullptr);
  // The swap interval applies to the current context, so the context is made current before it is
  // set.
  MakeCurrent();
  SDL_GL_SetSwapInterval(SwapInterval(params_));
  SetDefaults();
}

// GL names can only be deleted while their context is current, so programs and the present texture
// go before the context. The library unload balances the load in the constructor and follows the
// last GL call.
Device::~Device() {
  MakeCurrent();
  batch_.Clear();
  for (auto& entry : programs_) gl::DeleteProgram(entry.second.name);
  if (presentTexture_) glDeleteTextures(1, &presentTexture_);
  SDL_GL_MakeCurrent(Window(), nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  SDL_GL_UnloadLibrary();
  d3d_->Release();
}

// Looked up on each call instead of kept, since the program may destroy or replace its window. The
// result can be null, and callers have to allow for that.
SDL_Window* Device::Window() const { return host::SdlWindowOf(window_); }

// Switches only when the context or its window differs, which spares a costly call on the usual
// path. Without a window it leaves the current context as it is.
void Device::MakeCurrent() {
  SDL_Window* window = Window();
  if (window && (SDL_GL_GetCurrentContext() != context_ || SDL_GL_GetCurrentWindow() != window))
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context_));
}

// Shared by the constructor and Reset. It also releases the bound textures, vertex buffer and
// index buffer, so params_ must already hold the new values and the pointers must be null or
// owned.
void Device::SetDefaults() {
  std::fill(std::begin(renderStates_), std::end(renderStates_), 0);
  DWORD* rs = renderStates_;
  rs[D3DRS_ZENABLE] = params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  // Float-valued render states travel in DWORDs, so the bits of the float are stored, not its
  // value converted to an integer.
  rs[D3DRS_FOGEND] = AsBits(1.0f);
  rs[D3DRS_FOGDENSITY] = AsBits(1.0f);
  rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_POINTSIZE] = AsBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = AsBits(1.0f);
  rs[D3DRS_POINTSIZE_MAX] = AsBits(64.0f);
  rs[D3DRS_POINTSCALE_A] = AsBits(1.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  rs[D3DRS_PATCHSEGMENTS] = AsBits(1.0f);
  rs[D3DRS_COLORWRITEENABLE] = 0xF;
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  for (int s = 0; s < kStages; ++s) {
    DWORD* ts = stageStates_[s];
    std::fill(ts, ts + kStageStates, 0);
    // Only stage 0 starts active, multiplying texture by current colour; the disabled stages after
    // it end the chain.
    ts[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    ts[D3DTSS_TEXCOORDINDEX] = DWORD(s);
    ts[D3DTSS_ADDRESSU] = ts[D3DTSS_ADDRESSV] = ts[D3DTSS_ADDRESSW] = D3DTADDRESS_WRAP;
    ts[D3DTSS_MAGFILTER] = ts[D3DTSS_MINFILTER] = D3DTEXF_POINT;
    ts[D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    ts[D3DTSS_MAXANISOTROPY] = 1;
    if (textures_[s]) textures_[s]->Release();
    textures_[s] = nullptr;
  }
  world_ = view_ = projection_ = Identity();
  for (D3DMATRIX& m : textureTransforms_) m = Identity();
  // Covers the whole back buffer, which is why the zero sizes in params_ must be filled in
  // beforehand.
  viewport_ = {0, 0, params_.BackBufferWidth, params_.BackBufferHeight, 0.0f, 1.0f};
  material_ = {};
  lights_.clear();
  lightsOn_.clear();
  // -1 means not known. It equals neither 0 nor 1, so the first PutLightEnable for each index
  // takes the full path through the maps.
  quickLightsOn_.fill(-1);
  fvf_ = 0;
  if (stream_) stream_->Release();
  stream_ = nullptr;
  streamStride_ = 0;
  if (indices_) indices_->Release();
  indices_ = nullptr;
  baseVertex_ = 0;
  // A block still being recorded is dropped, since no token was handed out for it yet.
  delete recording_;
  recording_ = nullptr;
  // The state arrays were written directly above, so a block remembered as last applied may no
  // longer match them and must not be skipped.
  ForgetLastApplied();
  // The buffers hold nothing defined after a reset: waiting clears have nothing to wait for.
  batch_.Clear();
  pendingClear_ = PendingClear();
  glDraws_ = 0;
  ++lightingVersion_;
  ForgetGlState();
}

// Call this after GL state was changed without going through gl_. With everything invalid and all
// dirty bits set, the next draw has to send its state again instead of relying on old values.
void Device::ForgetGlState() {
  gl_.Forget();
  loaded_.valid = false;
  applied_.valid = false;
  dirty_ = ~0u;
}

// ---- lifecycle ----------------------------------------------------------------------------
HRESULT Device::TestCooperativeLevel() {
  // Queued answers are handed out once each, in order; with none left the device reports itself as
  // working.
  auto& queue = Scripted().cooperativeLevel;
  if (queue.empty()) return D3D_OK;
  HRESULT answer = queue.front();
  queue.pop_front();
  return answer;
}

HRESULT Device::GetDirect3D(IDirect3D8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  // The caller receives its own reference and has to release it.
  d3d_->AddRef();
  *out = d3d_;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  FillCaps(type_, caps);
  return D3D_OK;
}

HRESULT Device::GetDisplayMode(D3DDISPLAYMODE* mode) {
  return d3d_->GetAdapterDisplayMode(0, mode);
}

// A scripted failure returns before anything changes. A scripted success is used up and the real
// reset still runs.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) return D3DERR_INVALIDCALL;
  auto& queue = Scripted().reset;
  if (!queue.empty()) {
    HRESULT answer = queue.front();
    queue.pop_front();
    if (FAILED(answer)) return answer;
  }
  // A recreated window keeps the context: GL objects survive a move to it.
  if (params->hDeviceWindow && host::SdlWindowOf(params->hDeviceWindow))
    window_ = params->hDeviceWindow;
  SDL_Window* window = Window();
  if (!window) return D3DERR_INVALIDCALL;
  // Called directly and not through MakeCurrent, because the result is needed: a failure returns
  // while the old parameters and state are still in place.
  if (SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context_)) != 0)
    return D3DERR_NOTAVAILABLE;
  // The filled-in values also go back to the caller, who can read the real back buffer size from
  // its own structure.
  D3DPRESENT_PARAMETERS p = WithPresentDefaults(*params, window);
  *params = p;
  params_ = p;
  SDL_GL_SetSwapInterval(SwapInterval(p));
  inScene_ = false;
  SetDefaults();
  return D3D_OK;
}

// The rectangles, window override and dirty region are ignored: the whole back buffer goes to the
// device's window.
HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) {
  auto& queue = Scripted().present;
  if (!queue.empty()) {
    HRESULT answer = queue.front();
    queue.pop_front();
    if (FAILED(answer)) return answer;
  }
  // Presenting between BeginScene and EndScene is an error, found before any draw is flushed.
  if (inScene_) return D3DERR_INVALIDCALL;
  SDL_Window* window = Window();
  if (!window) return D3DERR_INVALIDCALL;
  // Queued draws must reach the back buffer before StretchToWindow copies it and the swap shows
  // it.
  FlushDraws();
  MakeCurrent();
  StretchToWindow(window);
  SDL_GL_SwapWindow(window);
  // The presentation interval holds even where no display refresh holds the swap.
  if (SwapInterval(params_)) host::PaceSwap(window);
  return D3D_OK;
}

// D3D scales the back buffer to the window's client area. Here the back buffer is the lower
// left corner of the window's GL buffer, so a window of another size (resized, or desktop full
// screen at another resolution) gets that corner drawn over it in full.
void Device::StretchToWindow(SDL_Window* window) {
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(window, &dw, &dh);
  const int bw = TargetWidth(), bh = TargetHeight();
  if (dw <= 0 || dh <= 0 || bw <= 0 || bh <= 0 || (dw == bw && dh == bh)) return;
  // Only what lies inside the window's buffer was drawn.
  const int cw = std::min(bw, dw), ch = std::min(bh, dh);
  // The attribute stack does not save the program in use, so it is read here and restored by hand
  // at the end.
  GLint program = 0, active = GL_TEXTURE0, bound = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  gl::UseProgram(0);
  gl::ActiveTexture(GL_TEXTURE0);
  // Texture bindings belong to a unit, so this is read only after unit 0 has been selected.
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  if (!presentTexture_) glGenTextures(1, &presentTexture_);
  glBindTexture(GL_TEXTURE_2D, presentTexture_);
  // Storage is allocated again only when the back buffer size changes; otherwise each frame reuses
  // the texture.
  if (presentWidth_ != bw || presentHeight_ != bh) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bw, bh, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    presentWidth_ = bw;
    presentHeight_ = bh;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The texture has a single level, and this tells GL not to expect more.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glReadBuffer(GL_BACK);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, cw, ch);
  // Each of these could discard, blend or tint the copied pixels, so the program's last draw state
  // must not reach the quad.
  for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_SCISSOR_TEST,
                     GL_FOG, GL_LIGHTING, GL_COLOR_SUM})
    glDisable(cap);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glViewport(0, 0, dw, dh);
  // With identity matrices the vertices are clip coordinates, so -1 to 1 spans the viewport, here
  // the whole window.
  for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
  }
  // The part of the texture that was filled. An 800x600 back buffer in a 640x480 window copies
  // 640x480, so u and v are both 0.8; in a 1600x1200 window both are 1.
  const float u = float(cw) / float(bw), v = float(ch) / float(bh);
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(0, 0), glVertex2f(-1, -1);
  glTexCoord2f(u, 0), glVertex2f(1, -1);
  glTexCoord2f(0, v), glVertex2f(-1, 1);
  glTexCoord2f(u, v), glVertex2f(1, 1);
  glEnd();
  // Matrix stacks are not part of the saved attributes, so they are popped separately, while unit
  // 0 is still active because texture matrices belong to a unit.
  for (GLenum mode : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(mode);
    glPopMatrix();
  }
  glBindTexture(GL_TEXTURE_2D, GLuint(bound));
  glPopAttrib();
  gl::ActiveTexture(GLenum(active));
  gl::UseProgram(GLuint(program));
  // The calls above went past gl_, so its record of GL state is dropped.
  ForgetGlState();
}

// There is one back buffer, so any index but 0 fails, with the output already nulled. Each call
// makes a new RenderTarget, so two calls give different objects for the same pixels.
HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (index != 0) return D3DERR_INVALIDCALL;
  *out = new RenderTarget(this);
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(IDirect3DSurface8** out) { return GetBackBuffer(0, {}, out); }

// The ramp is kept before the display is asked, so GetGammaRamp returns it even when the display
// refuses it.
void Device::SetGammaRamp(DWORD, const D3DGAMMARAMP* ramp) {
  if (!ramp) return;
  gamma_ = *ramp;
  gammaSet_ = true;
  // Displays without gamma (Xvfb, offscreen) refuse, which D3D does not report.
  if (Window()) SDL_SetWindowGammaRamp(Window(), ramp->red, ramp->green, ramp->blue);
}

void Device::GetGammaRamp(D3DGAMMARAMP* ramp) {
  if (!ramp) return;
  if (gammaSet_) {
    *ramp = gamma_;
    return;
  }
  if (!Window() || SDL_GetWindowGammaRamp(Window(), ramp->red, ramp->green, ramp->blue) != 0) {
    // The fallback is a straight ramp over the full 16 bits: 255 * 257 = 65535, and 128 gives
    // 32896.
    for (int i = 0; i < 256; ++i) ramp->red[i] = ramp->green[i] = ramp->blue[i] = WORD(i * 257);
  }
}

// ---- resources ----------------------------------------------------------------------------
HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                              D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (width == 0 || height == 0 || width > 4096 || height > 4096) return D3DERR_INVALIDCALL;
  // A texel size of 0 marks a format the layer cannot store.
  if (TexelBytes(format) == 0) return D3DERR_INVALIDCALL;
  if (levels == 0) {
    levels = 1;
    // Counts halvings until both sides are down to 1: 256x64 takes 8 steps, so 9 levels. The
    // shorter side may reach 0 while the longer one goes on.
    for (UINT w = width, h = height; w > 1 || h > 1; w /= 2, h /= 2) ++levels;
  }
  *out = new Texture(this, width, height, levels, usage, format, pool);
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  // Buffers are limited to 256 MiB; an empty one is refused too.
  if (length == 0 || length > (256u << 20)) return D3DERR_INVALIDCALL;
  *out = new VertexBuffer(this, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (length == 0 || length > (256u << 20)) return D3DERR_INVALIDCALL;
  if (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  *out = new IndexBuffer(this, length, usage, format, pool);
  return D3D_OK;
}

// ---- frame --------------------------------------------------------------------------------
HRESULT Device::BeginScene() {
  // Scenes do not nest: a second BeginScene without EndScene fails and leaves the first one open.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  FlushDraws();
  inScene_ = false;
  return D3D_OK;
}

// Colour is cleared at once, while depth and stencil clears of the whole target are only noted in
// pendingClear_. Asking to clear a depth or stencil buffer that does not exist fails before
// anything is flushed or cleared.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                      DWORD stencil) {
  const bool depth = (flags & D3DCLEAR_ZBUFFER) != 0, stencilToo = (flags & D3DCLEAR_STENCIL) != 0;
  if ((depth && !HasDepth()) || (stencilToo && !HasStencil())) return D3DERR_INVALIDCALL;
  // Draws queued before the clear must land before it, or they would appear on top of the cleared
  // buffer.
  FlushDraws();
  MakeCurrent();
  const bool whole = (!count || !rects) && viewport_.X == 0 && viewport_.Y == 0 &&
                     int(viewport_.Width) == TargetWidth() && int(viewport_.Height) == TargetHeight();
  if (whole && (depth || stencilToo)) {
    // Nothing sees depth or stencil but a draw that tests them: the clear waits for one.
    if (depth) pendingClear_.depth = true, pendingClear_.z = z;
    // A later clear of the whole target replaces the noted value, so several in a row cost one GL
    // clear.
    if (stencilToo) pendingClear_.stencil = true, pendingClear_.stencilValue = stencil;
  } else if (depth || stencilToo) {
    // An older waiting clear has to run before this partial one; run later, it would wipe out the
    // smaller area cleared here.
    ClearPendingDepthStencil();
  }
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    float c[4];
    ColorOf(color, c);
    gl_.ClearColor(c);
    // GL applies its write masks to clears, so all four channels are opened first; depth and
    // stencil are treated the same way below.
    gl_.ColorMask(15);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (!whole && depth) {
    gl_.ClearDepth(std::clamp(z, 0.0f, 1.0f));
    gl_.DepthMask(true);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (!whole && stencilToo) {
    gl_.ClearStencil(GLint(stencil & 0xFF));
    gl_.StencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // The mask is empty when only whole depth or stencil was asked for, and then no GL clear is
  // issued. A count without rectangles also passes as 0.
  if (mask) ClearBoxes(mask, whole ? 0 : count, rects);
  return D3D_OK;
}

// D3D clears through every write mask; its only limits are the viewport and the rects. A
// clear of the whole target goes without a scissor, which GL clears fastest.
void Device::ClearBoxes(GLbitfield mask, DWORD count, const D3DRECT* rects) {
  const int th = TargetHeight();
  auto clearBox = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
    x1 = std::max<LONG>(x1, LONG(viewport_.X));
    y1 = std::max<LONG>(y1, LONG(viewport_.Y));
    x2 = std::min<LONG>(x2, LONG(viewport_.X + viewport_.Width));
    y2 = std::min<LONG>(y2, LONG(viewport_.Y + viewport_.Height));
    // A rectangle wholly outside the viewport ends up empty after clipping and is skipped.
    if (x2 <= x1 || y2 <= y1) return;
    const bool all = x1 == 0 && y1 == 0 && x2 == TargetWidth() && y2 == th;
    gl_.Enable(GL_SCISSOR_TEST, !all);
    // D3D counts rows from the top and GL from the bottom: in a target 600 high, rows 100 to 200
    // become a scissor at y = 400 with height 100.
    if (!all) gl_.Scissor(x1, th - y2, x2 - x1, y2 - y1);
    glClear(mask);
  };
  if (count && rects) {
    for (DWORD i = 0; i < count; ++i) clearBox(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  } else {
    clearBox(LONG(viewport_.X), LONG(viewport_.Y), LONG(viewport_.X + viewport_.Width),
             LONG(viewport_.Y + viewport_.Height));
  }
}

// Carries out the clears that Clear put off. The record is emptied, so a second call does nothing
// until another clear is noted.
void Device::ClearPendingDepthStencil() {
  if (!pendingClear_.depth && !pendingClear_.stencil) return;
  GLbitfield mask = 0;
  if (pendingClear_.depth) {
    gl_.ClearDepth(std::clamp(pendingClear_.z, 0.0f, 1.0f));
    gl_.DepthMask(true);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (pendingClear_.stencil) {
    gl_.ClearStencil(GLint(pendingClear_.stencilValue & 0xFF));
    gl_.StencilMask(0xFF);
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  pendingClear_ = PendingClear();
  // Only clears of the whole target are put off, so a scissor left from earlier work must not
  // limit this one.
  gl_.Enable(GL_SCISSOR_TEST, false);
  glClear(mask);
}

// Returns the back buffer as tightly packed R, G, B, A bytes, after finishing the queued draws.
std::vector<BYTE> Device::ReadTarget() {
  FlushDraws();
  MakeCurrent();
  int w = TargetWidth(), h = TargetHeight();
  std::vector<BYTE> flipped(size_t(w) * h * 4), rows(size_t(w) * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  // GL returns the bottom row first, so rows are copied in reverse: with h = 480, output row 0
  // comes from row 479.
  for (int y = 0; y < h; ++y)
    std::memcpy(rows.data() + size_t(y) * w * 4, flipped.data() + size_t(h - 1 - y) * w * 4,
                size_t(w) * 4);
  return rows;
}

// ---- state --------------------------------------------------------------------------------
D3DMATRIX* Device::TextureTransform(D3DTRANSFORMSTATETYPE state) {
  if (state < D3DTS_TEXTURE0 || state > D3DTS_TEXTURE7) return nullptr;
  return &textureTransforms_[state - D3DTS_TEXTURE0];
}

// Stores `value` into `kept`; true when that changed it.
template <class T>
static bool Replace(T& kept, const T& value) {
  // Compares bytes, not numbers, so 0.0 and -0.0 count as different; the cost is one needless
  // refresh, never a missed change. T must be plain data.
  if (std::memcmp(&kept, &value, sizeof kept) == 0) return false;
  kept = value;
  return true;
}

// Takes effect at once even while a state block is being recorded, since blocks here do not hold
// transforms. Setting an equal matrix marks nothing dirty.
HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  D3DMATRIX* kept = TextureTransform(state);
  if (!kept) {
    switch (state) {
      case D3DTS_WORLD: kept = &world_; break;
      case D3DTS_VIEW: kept = &view_; break;
      case D3DTS_PROJECTION: kept = &projection_; break;
      // The other world matrices belong to vertex blending, which the layer does not do.
      default: return state > D3DTS_WORLD ? D3D_OK : D3DERR_INVALIDCALL;
    }
  }
  if (Replace(*kept, *matrix)) dirty_ |= kDirtyTransforms;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  if (const D3DMATRIX* texture = TextureTransform(state)) {
    *matrix = *texture;
    return D3D_OK;
  }
  switch (state) {
    case D3DTS_WORLD: *matrix = world_; return D3D_OK;
    case D3DTS_VIEW: *matrix = view_; return D3D_OK;
    case D3DTS_PROJECTION: *matrix = projection_; return D3D_OK;
    // World matrices past the first are accepted by SetTransform but not kept, so they read back
    // as identity.
    default: *matrix = Identity(); return D3D_OK;
  }
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  // Touching the edge is allowed: X 320 with Width 320 fits a back buffer 640 wide.
  if (viewport->X + viewport->Width > params_.BackBufferWidth ||
      viewport->Y + viewport->Height > params_.BackBufferHeight || viewport->Width == 0 ||
      viewport->Height == 0)
    return D3DERR_INVALIDCALL;
  if (Replace(viewport_, *viewport)) dirty_ |= kDirtyViewport;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  // The version moves only on a real change, so setting the same material again does not make
  // lighting look new.
  if (Replace(material_, *material)) ++lightingVersion_;
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (!light) return D3DERR_INVALIDCALL;
  if (light->Type != D3DLIGHT_POINT && light->Type != D3DLIGHT_SPOT && light->Type != D3DLIGHT_DIRECTIONAL)
    return D3DERR_INVALIDCALL;
  // Indexing the map creates a zeroed light for a new index. Its type of 0 is not one of the
  // accepted types, so a first light always counts as a change.
  if (Replace(lights_[index], *light)) ++lightingVersion_;
  return D3D_OK;
}

void Device::PutLightEnable(DWORD index, bool on) {
  // Blocks switch the same few lights at every draw: those are answered without the maps.
  if (index < kQuickLights && quickLightsOn_[index] == (on ? 1 : 0)) return;
  // Mirrors lightsOn_ for the low indices. The early return above can only match after one full
  // pass for that index, so the default light and the map entry exist by then.
  if (index < kQuickLights) quickLightsOn_[index] = on ? 1 : 0;
  // D3D makes a default light for an index never set.
  if (!lights_.count(index)) {
    D3DLIGHT8 light = {};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
    lights_[index] = light;
    ++lightingVersion_;
  }
  auto found = lightsOn_.find(index);
  if (found != lightsOn_.end() && found->second == on) return;
  // Switching off a light never seen before still stores an entry, which makes GetLightEnable
  // succeed for it afterwards.
  lightsOn_[index] = on;
  ++lightingVersion_;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  // While recording, the change goes into the block only and the device's own state stays as it
  // was.
  if (recording_)
    recording_->RecordLight(index, enable);
  else
    PutLightEnable(index, enable != FALSE);
  return D3D_OK;
}

// A light that was never switched on or off is an error, not FALSE, even if SetLight has described
// it.
HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  auto on = lightsOn_.find(index);
  if (!enable || on == lightsOn_.end()) return D3DERR_INVALIDCALL;
  *enable = on->second ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // The state number indexes renderStates_, so it is checked before it is recorded or stored.
  if (DWORD(state) >= DWORD(kRenderStates)) return D3DERR_INVALIDCALL;
  if (recording_)
    recording_->RecordRenderState(state, value);
  else
    PutRenderState(state, value);
  return D3D_OK;
}

// Answers from the device's state, so values set while a block is being recorded are not seen
// here.
HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  if (!value || DWORD(state) >= DWORD(kRenderStates)) return D3DERR_INVALIDCALL;
  *value = renderStates_[state];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= DWORD(kStages) || DWORD(type) >= DWORD(kStageStates)) return D3DERR_INVALIDCALL;
  if (recording_)
    recording_->RecordStageState(stage, type, value);
  else
    PutStageState(stage, type, value);
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  if (!value || stage >= DWORD(kStages) || DWORD(type) >= DWORD(kStageStates))
    return D3DERR_INVALIDCALL;
  *value = stageStates_[stage][type];
  return D3D_OK;
}

// Textures are compared with what the last draw used when the next one comes, so a texture
// unset and set again between two draws leaves them one run.
void Device::PutTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (textures_[stage] == texture) return;
  // A stage owns one reference on its texture, taken here and released when another texture or
  // null replaces it.
  if (texture) texture->AddRef();
  if (textures_[stage]) textures_[stage]->Release();
  textures_[stage] = texture;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  if (stage >= DWORD(kStages)) return D3DERR_INVALIDCALL;
  if (recording_)
    recording_->RecordTexture(stage, texture);
  else
    PutTexture(stage, texture);
  return D3D_OK;
}

// ---- state blocks -------------------------------------------------------------------------
HRESULT Device::BeginStateBlock() {
  if (recording_) return D3DERR_INVALIDCALL;
  recording_ = new StateBlock();
  return D3D_OK;
}

HRESULT Device::EndStateBlock(DWORD* token) {
  if (!token || !recording_) return D3DERR_INVALIDCALL;
  // Tokens are indices into blocks_, and the empty entry at 0 makes the first real token 1.
  if (blocks_.empty()) blocks_.emplace_back();  // token 0 names no block
  *token = DWORD(blocks_.size());
  // Share takes ownership of the block and may destroy it in favour of an equal one, so recording_
  // is cleared next and not used again.
  blocks_.push_back(Share(std::unique_ptr<StateBlock>(recording_)));
  recording_ = nullptr;
  return D3D_OK;
}

// An equal block among the last few recorded, else this one, which joins them.
std::shared_ptr<StateBlock> Device::Share(std::unique_ptr<StateBlock> block) {
  constexpr size_t kRecent = 8;
  // The list holds weak pointers, so it does not keep deleted blocks alive; expired entries fail
  // to lock and are passed over.
  for (const std::weak_ptr<StateBlock>& recent : recentBlocks_)
    if (std::shared_ptr<StateBlock> same = recent.lock())
      if (*same == *block) return same;
  std::shared_ptr<StateBlock> shared(std::move(block));
  // The oldest entry makes room, keeping at most kRecent blocks to compare with.
  if (recentBlocks_.size() == kRecent) recentBlocks_.erase(recentBlocks_.begin());
  recentBlocks_.push_back(shared);
  return shared;
}

// Render and stage states are skipped when this block was the last applied and the change count
// has not moved since. Textures and lights are gone through each time, as their Put methods return
// early when nothing differs.
HRESULT Device::ApplyStateBlock(DWORD token) {
  const StateBlock* block = Block(token);
  if (!block || recording_) return D3DERR_INVALIDCALL;
  if (!lastRenderStates_.Holds(block, renderStateChanges_)) {
    for (const StateBlock::Entry& e : block->renderStates) PutRenderState(e.state, e.value);
    // Stored after the loop, so the count includes any changes the loop itself made.
    lastRenderStates_ = {block, renderStateChanges_};
  }
  if (!lastStageStates_.Holds(block, stageStateChanges_)) {
    for (const StateBlock::Entry& e : block->stageStates)
      PutStageState(e.state / kStageStates, e.state % kStageStates, e.value);
    lastStageStates_ = {block, stageStateChanges_};
  }
  // Bit n of textureStages says that the block covers stage n, so a mask of 5 touches stages 0 and
  // 2 only. A covered stage may hold null, which unbinds its texture.
  for (DWORD stage = 0; stage < DWORD(kStages); ++stage)
    if (block->textureStages & (1u << stage)) PutTexture(stage, block->textures[stage].Get());
  for (const StateBlock::Entry& e : block->lightsOn) PutLightEnable(e.state, e.value != FALSE);
  return D3D_OK;
}

// Refreshes the values of the states the block already covers; it adds no new ones.
HRESULT Device::CaptureStateBlock(DWORD token) {
  if (!Block(token) || recording_) return D3DERR_INVALIDCALL;
  // The block's contents change under the same pointer, so having applied it before no longer
  // means its values are in force.
  ForgetLastApplied();
  // Equal blocks share one object between tokens. The copy keeps a capture on this token from
  // changing the others; the weak pointers in recentBlocks_ do not add to the count.
  if (blocks_[token].use_count() > 1) blocks_[token] = std::shared_ptr<StateBlock>(blocks_[token]->Copy());
  StateBlock* block = blocks_[token].get();
  for (StateBlock::Entry& e : block->renderStates) e.value = renderStates_[e.state];
  for (StateBlock::Entry& e : block->stageStates) e.value = stageStates_[e.state / kStageStates][e.state % kStageStates];
  for (DWORD stage = 0; stage < DWORD(kStages); ++stage)
    if (block->textureStages & (1u << stage)) block->textures[stage].Hold(textures_[stage]);
  for (StateBlock::Entry& e : block->lightsOn) {
    BOOL on = FALSE;
    // For a light never switched, the call fails and leaves on at FALSE, which is then what gets
    // captured.
    GetLightEnable(e.state, &on);
    e.value = DWORD(on);
  }
  return D3D_OK;
}

HRESULT Device::DeleteStateBlock(DWORD token) {
  if (recording_ || !Block(token)) return D3DERR_INVALIDCALL;
  // A later block could be allocated at the freed address and be mistaken for the one last
  // applied.
  ForgetLastApplied();
  // The slot stays behind empty, so other tokens keep their meaning and this one is not handed out
  // again.
  blocks_[token].reset();
  return D3D_OK;
}

// ---- shaders and streams ------------------------------------------------------------------
HRESULT Device::SetVertexShader(DWORD handle) {
  // Only fixed-function vertex formats: a handle is an FVF code.
  fvf_ = handle;
  return D3D_OK;
}

// The shader code is not read; the handle is only registered so that SetPixelShader and
// DeletePixelShader can recognise it.
HRESULT Device::CreatePixelShader(const DWORD* function, DWORD* handle) {
  if (!function || !handle) return D3DERR_INVALIDCALL;
  *handle = nextPixelShader_++;
  pixelShaders_[*handle] = true;
  return D3D_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
  // Handle 0 means no pixel shader. A known handle is accepted but selects nothing, so it leaves
  // the device's state unchanged.
  if (handle != 0 && !pixelShaders_.count(handle)) return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT Device::DeletePixelShader(DWORD handle) {
  return pixelShaders_.erase(handle) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::SetStreamSource(UINT number, IDirect3DVertexBuffer8* buffer, UINT stride) {
  if (number != 0) return D3DERR_INVALIDCALL;
  if (buffer == stream_ && stride == streamStride_) return D3D_OK;
  // The same buffer can come back with a new stride, so the new reference is taken before the old
  // one is released; the other order could destroy the buffer in between.
  if (buffer) buffer->AddRef();
  if (stream_) stream_->Release();
  stream_ = static_cast<VertexBuffer*>(buffer);
  streamStride_ = stride;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertex) {
  if (buffer == indices_ && baseVertex == baseVertex_) return D3D_OK;
  // As with the stream, AddRef comes first because the same buffer may be set again with another
  // base vertex.
  if (buffer) buffer->AddRef();
  if (indices_) indices_->Release();
  indices_ = static_cast<IndexBuffer*>(buffer);
  baseVertex_ = baseVertex;
  return D3D_OK;
}

}  // namespace host::d3d8
