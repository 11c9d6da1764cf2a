// One frame of 1,000 textured screen quads, each its own mesh with the game's render flags
// and one shared texture, through the Direct3D 8.1 renderer, against a plain OpenGL loop that
// draws the same quads from client arrays in its own context on the same window. Both frames end with the
// swap and a finish, so both pay for their pixels; the ratio (renderer / plain GL) should
// stay at or under 2.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <GL/gl.h>

#include <cstdlib>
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

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kQuads = 1000;
constexpr int kSide = 32;
constexpr int kTexture = 64;
constexpr DWORD kScreenMesh = OBJECT_VERTEX_SCREEN | OBJECT_INDEX16;
constexpr DWORD kScreenTextured = OBJECT_QUAD_RENDER_FLAGS;

struct QuadVertex {
  float x, y, z;
  DWORD diffuse;  // D3DCOLOR: B, G, R, A in memory
  float u, v;
};

// The quads of the frame: a grid that wraps over the window, so they overlap.
std::vector<QuadVertex> QuadVertices() {
  std::vector<QuadVertex> v;
  v.reserve(kQuads * 4);
  for (int q = 0; q < kQuads; ++q) {
    float x = (float)((q * 23) % (kWidth - kSide));
    float y = (float)((q * 17) % (kHeight - kSide));
    DWORD colour = 0xFF000000u | (DWORD)((q * 40503u) & 0xFFFFFF);
    v.push_back({x, y, 0, colour, 0, 0});
    v.push_back({x + kSide, y, 0, colour, 1, 0});
    v.push_back({x, y + kSide, 0, colour, 0, 1});
    v.push_back({x + kSide, y + kSide, 0, colour, 1, 1});
  }
  return v;
}

std::vector<BYTE> TexturePixels() {
  std::vector<BYTE> p((size_t)kTexture * kTexture * 4);
  for (int i = 0; i < kTexture * kTexture; ++i) {
    p[i * 4 + 0] = (BYTE)(i * 7);
    p[i * 4 + 1] = (BYTE)(i * 13);
    p[i * 4 + 2] = (BYTE)(i >> 4);
    p[i * 4 + 3] = (BYTE)(128 + (i & 127));
  }
  return p;
}

const GLushort kCorners[6] = {0, 1, 2, 2, 1, 3};

class Frames {
 public:
  Frames() {
    if (!OpenRenderer(rw_, RendererKind::DX81, kWidth, kHeight)) abort();
    C3DEngine* engine = rw_.engine;
    engine->m_pSharedInfos->m_alphaSwitch.byCurrent = 1;
    vertices_ = QuadVertices();
    std::vector<BYTE> pixels = TexturePixels();
    texture_ = engine->CreateTexture(1, 0x52);
    if (!texture_ || texture_->MakeTextureFromRaw(kTexture, kTexture, 32, pixels.data(), nullptr) < 0) abort();
    for (int q = 0; q < kQuads; ++q) {
      C3DObject* o = engine->CreateObject(kScreenMesh, kScreenTextured);
      if (!o || o->Create(1, 4, 6) < 0 || o->Lock() < 0) abort();
      for (int k = 0; k < 4; ++k) {
        const QuadVertex& v = vertices_[q * 4 + k];
        o->SetVertex(k, v.x, v.y, v.z, v.diffuse, v.u, v.v, 0, 0, 0, 0);
      }
      for (int k = 0; k < 6; ++k) o->SetIndex(k, kCorners[k]);
      o->SetGroup(0, 0, 4, 0, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
      o->Unlock(true);
      if (o->SetGroupTexture(texture_, 0, 0) < 0) abort();
      objects_.push_back(o);
    }
    // The reference's own texture of the same texels, in its own context.
    engine->BeginFrame();
    engine->EndFrame();
    if (!plain_.Open()) abort();
    glTexture_ = plain_.Texture(kTexture, pixels.data(), GL_LINEAR);
  }
  ~Frames() {
    plain_.MakeCurrent();
    glDeleteTextures(1, &glTexture_);
    plain_.Close();
    for (C3DObject* o : objects_) rw_.engine->ReleaseObject(o);
    rw_.engine->ReleaseTexture(texture_);
    CloseRenderer(rw_);
  }

  void RendererFrame() { RenderFrame(rw_.engine, objects_); }

  // What a program drawing these quads straight on GL does: fixed-function texturing and
  // blending and alpha test set once, then one client-array draw per quad.
  void PlainFrame() {
    plain_.MakeCurrent();
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    PlainGlContext::ScreenProjection(kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The game's alpha flag tests alpha >= 1 as well as blending.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 1.0f / 255.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, glTexture_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (int q = 0; q < kQuads; ++q) {
      const QuadVertex* v = &vertices_[q * 4];
      glVertexPointer(3, GL_FLOAT, sizeof(QuadVertex), &v->x);
      glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(QuadVertex), &v->diffuse);
      glTexCoordPointer(2, GL_FLOAT, sizeof(QuadVertex), &v->u);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kCorners);
    }
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    SDL_GL_SwapWindow(plain_.Window());
    glFinish();
  }

 private:
  RendererWindow rw_;
  std::vector<QuadVertex> vertices_;
  C3DTexture* texture_ = nullptr;
  std::vector<C3DObject*> objects_;
  PlainGlContext plain_;
  GLuint glTexture_ = 0;
};

void BM_QuadFrameAgainstPlainGL(benchmark::State& state) {
  Frames frames;
  FrameTimes plain, renderer;
  for (auto _ : state) {
    plain.Time([&] { frames.PlainFrame(); });
    renderer.Time([&] { frames.RendererFrame(); });
  }
  const double plainUs = plain.MedianUs(), rendererUs = renderer.MedianUs();
  state.counters["plain_gl_us"] = plainUs;
  state.counters["dx81_us"] = rendererUs;
  state.counters["ratio"] = FrameRatio(rendererUs, plainUs);
  state.counters["plain_gl_thread_us"] = plain.MedianThreadUs();
  state.counters["dx81_thread_us"] = renderer.MedianThreadUs();
}

}  // namespace

BENCHMARK(BM_QuadFrameAgainstPlainGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
