// The world the screen readers' targets share: the recording renderer, the maths library,
// the game data, and a fixed-metric font for the texts they print.
#pragma once

#include "FixedMetricFont.h"
#include "GameData.h"
#include "RecordingRenderer.h"
#include "SharedInfos.h"
#include "TestWorld.h"
#include "math/3DMath.h"

struct ScreenFuzzWorld {
  ScreenFuzzWorld() : font(world.m_pSharedInfos) {
    si = world.m_pSharedInfos;
    si->m_p3DMath = &math;
    renderer = new RecordingRenderer(si);
    world.Set3DEngine(renderer);
    ResetGameData(&data);
    si->m_pGameData = &data;
    si->m_dFrameFactor = 1.0;
    world.m_pFont = &font;
  }

  // One per process, never torn down: the targets run until the process ends.
  static ScreenFuzzWorld& Shared() {
    static ScreenFuzzWorld* shared = new ScreenFuzzWorld();
    return *shared;
  }

  TestWorld world;
  C3DMath math;
  GameData data{};
  FixedMetricFont font;
  SharedInfos* si = nullptr;
  RecordingRenderer* renderer = nullptr;
};
