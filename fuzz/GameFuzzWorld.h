// The game world the level and head-up display targets share: the recording renderer, the
// maths library, a fixed-metric font, the hint, the stars and a toolbar (not loaded), a
// mini-game as level 1, a hidden-object scene as level 2 and one tooltip. A target puts its
// own level at index 0 for one input.
#pragma once

#include <string>

#include "ByteStream.h"
#include "FixedMetricFont.h"
#include "FuzzSupport.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "Level.h"
#include "Params.h"
#include "Random.h"
#include "RecordingRenderer.h"
#include "SharedInfos.h"
#include "Stars.h"
#include "Toolbar.h"
#include "Tooltip.h"
#include "math/3DMath.h"

// A level kind over the base's param head alone, with stars.
class FuzzLevel : public CLevel {
 public:
  FuzzLevel(SharedInfos* si, WORD index, DWORD type) : CLevel(si, index) { m_nType = type; }
  HRESULT AllocParams() override { return MakeParams<LevelParam>(); }
  LevelParam* GetParam(DWORD i) override { return ParamAt<LevelParam>(i); }
  bool HasNoStars() override { return false; }
  bool IsStarTimeBonusOff() override { return false; }
};

struct GameFuzzWorld {
  GameFuzzWorld()
      : paramsText("[STARS]\nSTARS_COUNT_PER_LEVEL = 3\n"),
        params(reinterpret_cast<const BYTE*>(paramsText.data()), (DWORD)paramsText.size()),
        font(world.m_pSharedInfos, 10.0f, 20.0f),
        hint(world.m_pSharedInfos),
        stars(world.m_pSharedInfos),
        toolbar(world.m_pSharedInfos),
        game(world.m_pSharedInfos, 1, eTypeLevelShoot),
        scene(world.m_pSharedInfos, 2, eTypeLevelScene),
        tooltip(world.m_pSharedInfos, 0) {
    si = world.m_pSharedInfos;
    si->m_p3DMath = &math;
    renderer = new RecordingRenderer(si);
    world.Set3DEngine(renderer);
    si->m_pGameParams = &params;
    data = si->m_pGameData;
    data->m_fBackgroundTextureWidth = 1024.0f;
    data->m_fBackgroundTextureHeight = 768.0f;
    data->m_fToolbarFontWidth = data->m_fToolbarFontHeight = 1.0f;
    data->m_fObjectsFadeOutSpeed = 0.05f;
    data->m_fStarsFadeInSpeed = 0.01f;
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    si->m_dFrameFactor = 1.0;
    RandomSeed(si, 1);
    world.m_pFont = &font;
    hint.m_wMaxCount = 9;
    hint.m_wMinStar = 8;
    hint.m_wStartCount = 9;
    hint.m_fChargeTime = 300.0f;
    stars.m_fStarHalfWidth = 16.0f;
    stars.m_fStarRadius = 22.6f;
    toolbar.m_fMenubarWidth = 60.0f;
    toolbar.m_fStartX = 20.0f;
    toolbar.m_fSeparatorX = 40.0f;
    toolbar.m_fAvailableWidth = 1024.0f - 60 - 40;
    toolbar.m_heights[0] = {45.0f, 0xFF000000, 0xFFFFFFFF};
    toolbar.m_heights[1] = {90.0f, 0xFFC0C0C0, 0xFF000000};
    toolbar.SetHeightMode(0);
    world.m_pHint = &hint;
    world.m_pStars = &stars;
    world.m_pToolbar = &toolbar;
    game.Create();
    scene.Create();
    // The scene draws toolbar pictures from a display model of a few groups.
    scene.m_p3DObject->Create(3, 12, 12);
    levels[1] = &game;
    levels[2] = &scene;
    world.m_ppLevels = levels;
    world.m_nLevelCount = 3;
    tooltips[0] = &tooltip;
    world.m_ppTooltips = tooltips;
    world.m_nTooltipCount = 1;
  }

  // One per process, never torn down: the targets run until the process ends.
  static GameFuzzWorld& Shared() {
    static GameFuzzWorld* shared = new GameFuzzWorld();
    return *shared;
  }

  CHiddenObjectsWorld world;
  C3DMath math;
  std::string paramsText;
  CParamsFromAddress params;
  FixedMetricFont font;
  CHint hint;
  CStars stars;
  CToolbar toolbar;
  FuzzLevel game;
  FuzzLevel scene;
  CTooltip tooltip;
  CLevel* levels[3] = {};
  CTooltip* tooltips[1] = {};
  SharedInfos* si = nullptr;
  GameData* data = nullptr;
  RecordingRenderer* renderer = nullptr;
};

// What a level saves as progress it reads back whole, and saves the same again.
inline void CheckProgressRoundTrip(CLevel* level) {
  ByteStream first;
  FUZZ_CHECK(level->SaveProgress(&first) == 0);
  FUZZ_CHECK(level->LoadProgress(&first) == 0 && first.Left().empty());
  ByteStream again;
  FUZZ_CHECK(level->SaveProgress(&again) == 0 && again.Bytes() == first.Bytes());
}
