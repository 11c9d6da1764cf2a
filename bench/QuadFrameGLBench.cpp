// The 1,000-quad frame of QuadFrameBench (textured screen quads, each its own mesh with the
// game's render flags, one shared texture) drawn through the Direct3D 8.1 renderer and through
// the OpenGL renderer, alternately in the same iterations. Each frame is cleared, drawn,
// presented and finished (glFinish), so the rasteriser's work is inside the time. The goal:
// the OpenGL frame at most 1.1 times the Direct3D one (gl_vs_dx81; ratio is its inverse).
#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "FrameBench.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kQuads = 1000, kSide = 32, kTexture = 64;
constexpr DWORD kScreenMesh = OBJECT_VERTEX_SCREEN | OBJECT_INDEX16;
constexpr DWORD kScreenTextured = OBJECT_QUAD_RENDER_FLAGS;  // the render flags make it dynamic

// One renderer with the frame's texture and quads.
struct QuadFrame {
  RendererWindow rw;
  C3DTexture* texture = nullptr;
  std::vector<C3DObject*> quads;

  bool Open(RendererKind kind) {
    if (!OpenRenderer(rw, kind, kWidth, kHeight)) return false;
    C3DEngine* engine = rw.engine;
    engine->m_pSharedInfos->m_alphaSwitch.byCurrent = 1;
    texture = engine->CreateTexture(1, 0x52);
    if (!texture) return false;
    std::vector<BYTE> pixels((size_t)kTexture * kTexture * 4);
    for (int i = 0; i < kTexture * kTexture; ++i) {
      pixels[i * 4 + 0] = (BYTE)(i * 7), pixels[i * 4 + 1] = (BYTE)(i * 13), pixels[i * 4 + 2] = (BYTE)(i >> 4);
      pixels[i * 4 + 3] = (BYTE)(128 + (i & 127));
    }
    if (texture->MakeTextureFromRaw(kTexture, kTexture, 32, pixels.data(), nullptr) < 0) return false;
    // A grid that wraps over the window, so the quads overlap.
    for (int q = 0; q < kQuads; ++q) {
      C3DObject* o = engine->CreateObject(kScreenMesh, kScreenTextured);
      if (!o) return false;
      quads.push_back(o);
      const float x = (float)((q * 23) % (kWidth - kSide)), y = (float)((q * 17) % (kHeight - kSide));
      const DWORD colour = 0xFF000000u | (DWORD)((q * 40503u) & 0xFFFFFF);
      if (o->Create(1, 4, 6) < 0) return false;
      o->Lock();
      o->SetVertex(0, x, y, 0, colour, 0, 0, 0, 0, 0, 0);
      o->SetVertex(1, x + kSide, y, 0, colour, 1, 0, 0, 0, 0, 0);
      o->SetVertex(2, x, y + kSide, 0, colour, 0, 1, 0, 0, 0, 0);
      o->SetVertex(3, x + kSide, y + kSide, 0, colour, 1, 1, 0, 0, 0, 0);
      const DWORD order[6] = {0, 1, 2, 2, 1, 3};
      for (int k = 0; k < 6; ++k) o->SetIndex(k, order[k]);
      o->SetGroup(0, 0, 4, 0, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
      o->Unlock(true);
      if (o->SetGroupTexture(texture, 0, 0) < 0) return false;
    }
    return true;
  }
  void Close() {
    if (rw.engine) {
      for (C3DObject* o : quads) rw.engine->ReleaseObject(o);
      if (texture) rw.engine->ReleaseTexture(texture);
    }
    quads.clear();
    texture = nullptr;
    CloseRenderer(rw);
  }
  // Both renderers draw through GL: the frame is done when the current context is.
  void Draw() { RenderFrame(rw.engine, quads); }
};

void BM_QuadFrameDX81AgainstGL(benchmark::State& state) {
  QuadFrame d3d, gl;
  if (!d3d.Open(RendererKind::DX81) || !gl.Open(RendererKind::GL)) {
    state.SkipWithError("a renderer did not open");
    d3d.Close();
    gl.Close();
    return;
  }
  FrameTimes d3d81, gl11;
  for (auto _ : state) {
    d3d81.Time([&] { d3d.Draw(); });
    gl11.Time([&] { gl.Draw(); });
  }
  const double d3dUs = d3d81.MedianUs(), glUs = gl11.MedianUs();
  state.counters["dx81_us"] = d3dUs;
  state.counters["gl_us"] = glUs;
  state.counters["ratio"] = FrameRatio(d3dUs, glUs);
  state.counters["gl_vs_dx81"] = FrameRatio(glUs, d3dUs);
  state.counters["dx81_thread_us"] = d3d81.MedianThreadUs();
  state.counters["gl_thread_us"] = gl11.MedianThreadUs();
  d3d.Close();
  gl.Close();
}

}  // namespace

BENCHMARK(BM_QuadFrameDX81AgainstGL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
