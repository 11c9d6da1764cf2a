// One 1024 x 768 frame of N alpha-blended 64 x 64 sprites with nearest filtering, drawn three
// ways in the same run, alternately: through the Direct3D 8.1 renderer (one screen mesh per
// sprite with the game's render flags, BeginFrame, Render for each, EndFrame), through a plain
// GL loop that draws each sprite from client arrays in its own context on the same window,
// and through
// SDL_Renderer, which batches as it does. Each frame ends with its swap and a finish, so each
// pays for its pixels. The goals: ratio_vs_sdl (Direct3D / SDL_Renderer) at most 1.0 and
// ratio_vs_gl (Direct3D / plain GL) at most 0.9, for N = 1,000 and 200. Before timing, the
// Direct3D frame must equal the plain loop's pixel for pixel. Beside them, the frame of all
// sprites as one mesh through the Direct3D renderer, against the plain loop (one_mesh_vs_gl)
// and SDL_Renderer's against it (sdl_vs_gl): what a frame costs once only its pixels are left.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PlainGlContext.h"
#include "FrameBench.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kSide = 64;
constexpr DWORD kScreenMesh = OBJECT_VERTEX_SCREEN | OBJECT_INDEX16;
// The game's flags for an interface sprite: dynamic, object colour times the texture, alpha.
constexpr DWORD kSpriteFlags = 0x20C29;
constexpr DWORD kSpriteTexture = TEXTURE2_ALPHA_BLEND | TEXTURE2_MIN_NEAREST | TEXTURE2_MAG_NEAREST;

struct Sprite {
  int x, y;
};

// A grid that wraps over the window, so the sprites overlap.
std::vector<Sprite> Sprites(int n) {
  std::vector<Sprite> s;
  for (int q = 0; q < n; ++q) s.push_back({(q * 37) % (kWidth - kSide), (q * 23) % (kHeight - kSide)});
  return s;
}

// R, G, B, A rows, top row first; the alpha runs from 0 (clear corners) to opaque.
std::vector<BYTE> SpritePixels() {
  std::vector<BYTE> p((size_t)kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      BYTE* t = &p[((size_t)y * kSide + x) * 4];
      t[0] = (BYTE)(x * 4), t[1] = (BYTE)(y * 4), t[2] = (BYTE)((x ^ y) * 4);
      const int edge = std::min(std::min(x, kSide - 1 - x), std::min(y, kSide - 1 - y));
      t[3] = (BYTE)std::min(255, edge * 24);
    }
  return p;
}

class SpriteFrames {
 public:
  explicit SpriteFrames(int n) : sprites_(Sprites(n)) {}
  ~SpriteFrames() { Close(); }

  // Empty when everything opened; else what failed.
  std::string Open() {
    if (!OpenRenderer(rw_, RendererKind::DX81, kWidth, kHeight)) return "the Direct3D renderer does not load";
    C3DEngine* engine = rw_.engine;
    engine->m_pSharedInfos->m_alphaSwitch.byCurrent = 1;
    const std::vector<BYTE> pixels = SpritePixels();
    // The raw image lies bottom row first.
    std::vector<BYTE> raw(pixels.size());
    for (int y = 0; y < kSide; ++y)
      std::memcpy(&raw[(size_t)(kSide - 1 - y) * kSide * 4], &pixels[(size_t)y * kSide * 4], (size_t)kSide * 4);
    texture_ = engine->CreateTexture(TEXTURE_SHAREABLE, kSpriteTexture);
    if (!texture_ || texture_->MakeTextureFromRaw(kSide, kSide, 32, raw.data(), nullptr) < 0)
      return "the sprite texture is not made";
    for (const Sprite& s : sprites_) {
      C3DObject* o = engine->CreateObject(kScreenMesh, kSpriteFlags);
      if (!o) return "a sprite mesh is not made";
      meshes_.push_back(o);
      if (o->Create(1, 4, 6) < 0 || o->Lock() < 0) return "a sprite mesh is not filled";
      const float x0 = (float)s.x, y0 = (float)s.y, x1 = x0 + kSide, y1 = y0 + kSide;
      o->SetVertex(0, x0, y0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
      o->SetVertex(1, x1, y0, 0, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0);
      o->SetVertex(2, x0, y1, 0, 0xFFFFFFFF, 0, 1, 0, 0, 0, 0);
      o->SetVertex(3, x1, y1, 0, 0xFFFFFFFF, 1, 1, 0, 0, 0, 0);
      const WORD corners[6] = {0, 1, 2, 2, 1, 3};
      for (int k = 0; k < 6; ++k) o->SetIndex(k, corners[k]);
      o->SetGroup(0, 0, 4, 0, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
      o->Unlock(true);
      if (o->SetGroupTexture(texture_, 0, 0) < 0) return "a sprite has no texture";
    }
    if (!MakeOneMesh(engine)) return "the mesh of all sprites is not made";
    // The plain loop's texture, in its context.
    engine->BeginFrame();
    engine->EndFrame();
    if (!plain_.Open()) return "no GL context for the plain loop";
    glTexture_ = plain_.Texture(kSide, pixels.data(), GL_NEAREST);
    return OpenSdlRenderer(pixels);
  }

  // The Direct3D frame and the plain loop's, read before their swaps; empty when they match.
  std::string CompareFrames() {
    C3DEngine* engine = rw_.engine;
    if (engine->BeginFrame() < 0) return "the Direct3D frame does not begin";
    for (C3DObject* o : meshes_) o->Render();
    int w = 0, h = 0;
    const std::vector<BYTE> d3d = ReadFrame(rw_, &w, &h);
    engine->EndFrame();
    const std::vector<BYTE> plain = PlainFrame(true);
    if (d3d.size() != plain.size() || w != kWidth || h != kHeight) return "the frames are not read";
    for (size_t i = 0; i < d3d.size(); i += 4)
      if (std::memcmp(&d3d[i], &plain[i], 3) != 0) {
        const size_t pixel = i / 4;
        return "the frames differ first at " + std::to_string(pixel % kWidth) + "," + std::to_string(pixel / kWidth);
      }
    return "";
  }

  void Direct3DFrame() { RenderFrame(rw_.engine, meshes_); }
  // All the sprites as one mesh through the same renderer: the frame with no per-sprite work
  // of ours left, as fast as the Direct3D path can draw these pixels.
  void OneMeshFrame() { RenderFrame(rw_.engine, oneMesh_); }

  // What a program drawing these sprites straight on GL does: its state set once, then one
  // client-array draw per sprite. With `read` the frame comes back as R, G, B, A rows, top row
  // first, before the swap.
  std::vector<BYTE> PlainFrame(bool read = false) {
    plain_.MakeCurrent();
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    PlainGlContext::ScreenProjection(kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glTexture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    static const GLfloat uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    glTexCoordPointer(2, GL_FLOAT, 0, uv);
    GLfloat corners[8];
    for (const Sprite& s : sprites_) {
      const GLfloat x0 = (GLfloat)s.x, y0 = (GLfloat)s.y, x1 = x0 + kSide, y1 = y0 + kSide;
      const GLfloat at[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
      std::memcpy(corners, at, sizeof corners);
      glVertexPointer(2, GL_FLOAT, 0, corners);
      glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    std::vector<BYTE> frame;
    if (read) frame = ReadBack();
    SDL_GL_SwapWindow(plain_.Window());
    glFinish();
    return frame;
  }

  void SdlFrame() {
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    SDL_Rect source = {0, 0, kSide, kSide};
    for (const Sprite& s : sprites_) {
      SDL_Rect target = {s.x, s.y, kSide, kSide};
      SDL_RenderCopy(sdl_, sdlTexture_, &source, &target);
    }
    SDL_RenderPresent(sdl_);
    glFinish();  // the renderer's own context is current after its present
  }

 private:
  bool MakeOneMesh(C3DEngine* engine) {
    C3DObject* o = engine->CreateObject(kScreenMesh, kSpriteFlags);
    if (!o) return false;
    oneMesh_.push_back(o);
    const DWORD n = (DWORD)sprites_.size();
    if (o->Create(1, 4 * n, 6 * n) < 0 || o->Lock() < 0) return false;
    for (DWORD q = 0; q < n; ++q) {
      const float x0 = (float)sprites_[q].x, y0 = (float)sprites_[q].y, x1 = x0 + kSide, y1 = y0 + kSide;
      const DWORD v = 4 * q;
      o->SetVertex(v + 0, x0, y0, 0, 0xFFFFFFFF, 0, 0, 0, 0, 0, 0);
      o->SetVertex(v + 1, x1, y0, 0, 0xFFFFFFFF, 1, 0, 0, 0, 0, 0);
      o->SetVertex(v + 2, x0, y1, 0, 0xFFFFFFFF, 0, 1, 0, 0, 0, 0);
      o->SetVertex(v + 3, x1, y1, 0, 0xFFFFFFFF, 1, 1, 0, 0, 0, 0);
      const DWORD corners[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
      for (int k = 0; k < 6; ++k) o->SetIndex((int)(6 * q) + k, corners[k]);
    }
    o->SetGroup(0, 0, (int)(4 * n), 0, (int)(6 * n), (int)(2 * n), ePrimitiveTriangleList, eCullNone, -1);
    o->Unlock(true);
    return o->SetGroupTexture(texture_, 0, 0) >= 0;
  }

  std::string OpenSdlRenderer(const std::vector<BYTE>& pixels) {
    sdlWindow_ = SDL_CreateWindow("SDL_Renderer", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    if (!sdlWindow_) return std::string("no window for SDL_Renderer: ") + SDL_GetError();
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    sdl_ = SDL_CreateRenderer(sdlWindow_, -1, SDL_RENDERER_ACCELERATED);
    if (!sdl_) return std::string("no SDL_Renderer: ") + SDL_GetError();
    sdlTexture_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    if (!sdlTexture_ || SDL_UpdateTexture(sdlTexture_, nullptr, pixels.data(), kSide * 4) != 0)
      return std::string("no SDL texture: ") + SDL_GetError();
    SDL_SetTextureBlendMode(sdlTexture_, SDL_BLENDMODE_BLEND);
    return "";
  }

  std::vector<BYTE> ReadBack() {
    std::vector<BYTE> flipped((size_t)kWidth * kHeight * 4), rows(flipped.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&rows[(size_t)y * kWidth * 4], &flipped[(size_t)(kHeight - 1 - y) * kWidth * 4], (size_t)kWidth * 4);
    return rows;
  }

  void Close() {
    if (sdlTexture_) SDL_DestroyTexture(sdlTexture_);
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (sdlWindow_) SDL_DestroyWindow(sdlWindow_);
    sdlTexture_ = nullptr, sdl_ = nullptr, sdlWindow_ = nullptr;
    if (glTexture_) {
      plain_.MakeCurrent();
      glDeleteTextures(1, &glTexture_);
    }
    glTexture_ = 0;
    plain_.Close();
    if (rw_.engine) {
      for (C3DObject* o : meshes_) rw_.engine->ReleaseObject(o);
      for (C3DObject* o : oneMesh_) rw_.engine->ReleaseObject(o);
      if (texture_) rw_.engine->ReleaseTexture(texture_);
    }
    meshes_.clear();
    oneMesh_.clear();
    texture_ = nullptr;
    CloseRenderer(rw_);
  }

  std::vector<Sprite> sprites_;
  RendererWindow rw_;
  C3DTexture* texture_ = nullptr;
  std::vector<C3DObject*> meshes_;
  std::vector<C3DObject*> oneMesh_;
  PlainGlContext plain_;
  GLuint glTexture_ = 0;
  SDL_Window* sdlWindow_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  SDL_Texture* sdlTexture_ = nullptr;
};

void BM_SpriteFrame(benchmark::State& state) {
  SpriteFrames frames((int)state.range(0));
  std::string failed = frames.Open();
  if (failed.empty()) failed = frames.CompareFrames();
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  FrameTimes d3d, gl, sdl, oneMesh;
  for (auto _ : state) {
    gl.Time([&] { frames.PlainFrame(); });
    d3d.Time([&] { frames.Direct3DFrame(); });
    sdl.Time([&] { frames.SdlFrame(); });
    oneMesh.Time([&] { frames.OneMeshFrame(); });
  }
  const double d3dUs = d3d.MedianUs(), glUs = gl.MedianUs(), sdlUs = sdl.MedianUs(), oneUs = oneMesh.MedianUs();
  state.counters["d3d_us"] = d3dUs;
  state.counters["plain_gl_us"] = glUs;
  state.counters["sdl_us"] = sdlUs;
  state.counters["ratio_vs_sdl"] = FrameRatio(d3dUs, sdlUs);
  state.counters["ratio_vs_gl"] = FrameRatio(d3dUs, glUs);
  state.counters["d3d_thread_us"] = d3d.MedianThreadUs();
  state.counters["plain_gl_thread_us"] = gl.MedianThreadUs();
  state.counters["sdl_thread_us"] = sdl.MedianThreadUs();
  // How close to the plain loop the pixels alone let a frame come: one draw of everything,
  // through SDL_Renderer and through the Direct3D renderer.
  state.counters["one_mesh_us"] = oneUs;
  state.counters["one_mesh_vs_gl"] = FrameRatio(oneUs, glUs);
  state.counters["sdl_vs_gl"] = FrameRatio(sdlUs, glUs);
}

}  // namespace

BENCHMARK(BM_SpriteFrame)->Arg(1000)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(2.0);
