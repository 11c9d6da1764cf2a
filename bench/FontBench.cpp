// Measuring a 2,000-character paragraph and building its quads through the font (MeasureText,
// then BuildLine batch after batch, as Print does without the draw), against a loop that only
// sums the advances of the same characters from the same table. Both run in the same
// iterations; the ratio (font / sum) should stay at or under 5.
//
// The first case lays the text into the recording back end's mesh. The others, built when the
// bench links the renderers (FONTBENCH_WITH_RENDERER), lay it into the real screen mesh of the
// Direct3D 8.1 renderer (and of the OpenGL one): the font's own object, its vertex buffer
// locked, filled and unlocked per batch, nothing drawn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "RecordingRenderer.h"
#include "SharedInfos.h"
#include "World.h"
#include "font/KestrinFont.h"
#include "math/3DMath.h"

#ifdef FONTBENCH_WITH_RENDERER
#include "RendererHarness.h"
#endif

namespace {

#ifdef FONTBENCH_WITH_RENDERER
// Before main: the headless drivers, unless the caller chose others.
const bool kHeadless = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  return true;
}();
#endif

// Words of varied length with spaces and a few line feeds, 2,000 characters.
std::u16string Paragraph() {
  static const char16_t* kWords[] = {u"the",   u"quick", u"brown",  u"fox",   u"jumps",  u"over",
                                     u"lazy",  u"dogs",  u"Hidden", u"object", u"clock", u"lantern",
                                     u"key",   u"feather", u"map",  u"ring"};
  std::u16string text;
  unsigned seed = 7;
  while (text.size() < 2000) {
    seed = seed * 1103515245u + 12345u;
    text += kWords[(seed >> 16) % 16];
    text += ((seed >> 8) % 23 == 0) ? u'\n' : u' ';
  }
  text.resize(2000);
  return text;
}

void FillTable(CKestrinFont* font) {
  font->m_pFontInfos[0] = {30, 1024.0f, 256.0f};
  for (int c = 32; c < 256; ++c) {
    const float left = (float)(c % 32) * 32.0f / 1024.0f;
    const float top = (float)(c / 32) * 32.0f / 256.0f;
    const float advance = (float)(8 + c % 17) / 1024.0f;
    const FontCharRect r = {left, top, left + advance, top + 30.0f / 256.0f};
    font->SetCharRect((WORD)c, &r);
  }
}

// The reference: the advances alone, the same formula and table as the font's.
float SumAdvances(const CKestrinFont* font, const std::u16string& text, float sx) {
  const FontInfo& info = font->m_pFontInfos[0];
  float x = 0.0f;
  for (char16_t c : text) {
    if (c >= 256) continue;
    const FontCharRect& r = font->m_pCharRects[c];
    x += (r.fRight - r.fLeft) * info.fTextureWidth / (float)info.byCharSize * sx;
  }
  return x;
}

float LayOut(CKestrinFont* font, const std::u16string& text, float sx, float sy) {
  Vec3 size;
  font->MeasureText(&size, text.c_str(), sx, sy);
  Vec3 pen = {0.5f, 0.0f, 0.0f};
  font->m_szCursor = text.c_str();
  while (font->m_szCursor) {
    Vec3 start = pen;
    font->BuildLine(&pen, font->m_szCursor, 0.5f, &start, 0, 0xFFFFFFFF, sx, sy, nullptr, nullptr, 0);
  }
  return size.x + pen.x;
}

// The font and the reference in the same iterations, reported the same way for every back end.
void MeasureAgainstAdvanceSum(benchmark::State& state, SharedInfos* si) {
  CKestrinFont font(si);
  if (font.Create(FONT_SCREEN, 1024) != 0) {
    state.SkipWithError("the font has no quad object");
    return;
  }
  FillTable(&font);
  const std::u16string text = Paragraph();

  typedef std::chrono::steady_clock Clock;
  double sumUs = 0, fontUs = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(SumAdvances(&font, text, 20.0f));
    const Clock::time_point t1 = Clock::now();
    benchmark::DoNotOptimize(LayOut(&font, text, 20.0f, 24.0f));
    const Clock::time_point t2 = Clock::now();
    sumUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    fontUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
  }
  const double n = (double)state.iterations();
  state.counters["sum_us"] = sumUs / n;
  state.counters["font_us"] = fontUs / n;
  state.counters["ratio"] = sumUs > 0 ? fontUs / sumUs : 0;
  font.Release();
}

void BM_MeasureAndBuildAgainstAdvanceSum(benchmark::State& state) {
  CWorld world;
  C3DMath math;
  SharedInfos* si = world.m_pSharedInfos;
  si->m_p3DMath = &math;
  si->m_wVirtualWidth = 1024;
  si->m_wVirtualHeight = 768;
  RecordingRenderer* renderer = new RecordingRenderer(si);
  world.Set3DEngine(renderer);
  MeasureAgainstAdvanceSum(state, si);
  renderer->Unload();
  delete renderer;
  world.Set3DEngine(nullptr);
}

#ifdef FONTBENCH_WITH_RENDERER
void MeasureOnRenderer(benchmark::State& state, RendererKind kind) {
  RendererWindow rw;
  if (!OpenRenderer(rw, kind, 1024, 768)) {
    state.SkipWithError("the renderer does not open");
    return;
  }
  MeasureAgainstAdvanceSum(state, rw.world.m_pSharedInfos);
  CloseRenderer(rw);
}

void BM_MeasureAndBuildDX81AgainstAdvanceSum(benchmark::State& state) { MeasureOnRenderer(state, RendererKind::DX81); }
void BM_MeasureAndBuildGLAgainstAdvanceSum(benchmark::State& state) { MeasureOnRenderer(state, RendererKind::GL); }
#endif

}  // namespace

BENCHMARK(BM_MeasureAndBuildAgainstAdvanceSum)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
#ifdef FONTBENCH_WITH_RENDERER
BENCHMARK(BM_MeasureAndBuildDX81AgainstAdvanceSum)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_MeasureAndBuildGLAgainstAdvanceSum)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
#endif
