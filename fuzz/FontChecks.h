// The fonts make their quad objects and textures through the engine: the fuzz targets give
// them the recording back end, and then lay out texts with whatever tables a reader accepted.
#pragma once

#include <cmath>
#include <vector>

#include "FuzzSupport.h"
#include "RecordingRenderer.h"
#include "SharedInfos.h"
#include "World.h"
#include "font/KestrinFont.h"
#include "math/3DMath.h"

// One world and one renderer for the whole run; texture loads make 1 x 1 images by name.
struct FontWorld {
  CWorld world;
  C3DMath math;
  SharedInfos* si = nullptr;
  RecordingRenderer* renderer = nullptr;

  FontWorld() {
    si = world.m_pSharedInfos;
    si->m_p3DMath = &math;
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    renderer = new RecordingRenderer(si);
    world.Set3DEngine(renderer);
    renderer->Load(nullptr);
    renderer->fakeTextureLoads = true;
  }

  // What the renderer recorded for one input would pile up over millions of them.
  void EndInput() {
    renderer->calls.clear();
    renderer->deviceCalls.clear();
    renderer->drawCalls.clear();
    renderer->textureLoads.clear();
    FUZZ_CHECK(renderer->liveTextures == 0);
    FUZZ_CHECK(renderer->liveObjects == 0);
  }
};

inline FontWorld& TheFontWorld() {
  static FontWorld* world = new FontWorld();
  return *world;
}

// Measures, wraps and prints the given codes the way the game's texts do: a font that was
// accepted must lay out any text without reading outside its tables.
inline void LayOut(CKestrinFont* font, const std::vector<WCHAR>& codes) {
  std::vector<WCHAR> text(codes);
  text.push_back(0);
  Vec3 size;
  font->MeasureText(&size, text.data(), 1.0f, 24.0f);
  font->MeasureText(&size, text.data(), -0.5f, -12.0f);

  std::vector<WCHAR> wrapped(text.size() * 2 + 1);
  const DWORD written = font->WordWrap(1.0f, 24.0f, text.data(), wrapped.data(), (DWORD)wrapped.size(), 200, u' ',
                                       u"(", u".,!?)");
  FUZZ_CHECK(written < wrapped.size());
  FUZZ_CHECK(wrapped[written] == 0);

  Vec3 end;
  const Vec3 at = {512.0f, 384.0f, 0.0f};
  const float hit[2] = {512.0f, 384.0f};
  font->Print(&end, text.data(), &at, TEXT_CENTER_X | TEXT_CENTER_Y | TEXT_SHADOW, 0xFF808080u, 1.0f, 24.0f, hit,
              nullptr, 0);
  font->Print(&end, wrapped.data(), &at, TEXT_MIRROR | TEXT_HOVER, 0x80FFFFFFu, 0.5f, 12.0f, hit, nullptr, 0);
}
