// A minimal mini-game over the shared layer, in a recording world with the loaded menu: its
// won flag and bar flags are the test's, its frame runs the charges, the hand-back, the bar
// and the click dispatch as every game does. The world has 5 levels; the game has 3 params.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LevelMiniGame.h"
#include "Particules.h"
#include "Stars.h"
#include "game/MenuFixture.h"
#include "math/3DMath.h"

struct TestParam : MiniGameParam {
  int m_nOwnField;
};

class CTestMiniGame : public CLevelMiniGameOf<TestParam> {
 public:
  CTestMiniGame(SharedInfos* pSharedInfos, WORD wIndex) : CLevelMiniGameOf<TestParam>(pSharedInfos, wIndex) {
    m_nType = eTypeLevelMatch3;
  }
  void Update() override { UpdateCharges(bar); }
  void Render() override { RenderBar(bar); }
  int UpdateGameFlow() override {
    HandBack(won != 0, gate);
    return 0;
  }
  void Solve() override { won = 1; }
  HRESULT OnClick(float x, float y) override {
    int id = BAR_NONE;
    switch (OfferClick(x, y, animating, &id)) {
      case eClickTaken:
        return 0;
      case eClickIgnored:
        return (HRESULT)0x80000001;
      case eClickBoard:
        break;
    }
    barClicks.push_back(id);
    return 0;
  }

  using CLevelMiniGame::CurrentMiniGameParam;
  using CLevelMiniGame::EnterParam;
  using CLevelMiniGame::LoadBarTexture;
  using CLevelMiniGame::LoadCharges;
  using CLevelMiniGame::ReleaseBarTexture;
  using CLevelMiniGame::ResetCharges;
  using CLevelMiniGame::RestartSolveCharge;
  using CLevelMiniGame::SaveCharges;
  using CLevelMiniGameOf<TestParam>::CurrentGameParam;

  BYTE won = 0;
  BYTE bar[MINIGAME_BAR_COUNT] = {};
  HandBackGate gate = eGateObjectiveView;
  bool animating = false;
  // The bar ids the clicks that reached the board carried.
  std::vector<int> barClicks;
};

// The bursts asked for, as "x,y texture part fade life colour matrix".
class RecordingParticules : public CParticules {
 public:
  using CParticules::CParticules;
  HRESULT ExplosionAround(const Vec3* pPosition, int iTexture, int iPart, int iFadeType, float fLife, DWORD dwColor,
                          const Matrix* pMatrix) override {
    char text[128];
    snprintf(text, sizeof text, "%g,%g %d %d %d %g %08x %s", pPosition->x, pPosition->y, iTexture, iPart, iFadeType,
             fLife, (unsigned)dwColor, pMatrix ? "matrix" : "none");
    bursts.push_back(text);
    return 0;
  }
  std::vector<std::string> bursts;
};

class MiniGameFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    LoadMenu();
    world.m_pMenuDialog = menu.get();
    particles.reset(new RecordingParticules(si));
    world.m_pParticules = particles.get();
    world.m_nLevelCount = 5;
    si->m_dFrameFactor = 1.0;
    Charges(1, 3);
    game.reset(new CTestMiniGame(si, 0));
    game->m_nParams = 3;
    ASSERT_EQ(game->AllocParams(), 0);
    for (DWORD i = 0; i < 3; ++i) {
      MiniGameParam* p = static_cast<MiniGameParam*>(game->GetParam(i));
      p->m_nNextLevel = -1;
      p->m_nNextParam = -1;
      p->m_leaveText.m_nTextId = -1;
    }
  }
  void TearDown() override {
    if (game) game->Release();
    game.reset();
    world.m_pParticules = nullptr;
    world.m_pMenuDialog = nullptr;
    world.m_pStars = nullptr;
    MenuFixture::TearDown();
  }
  // [MINI_GAMES] as the world's load leaves them: whole minutes of 1800 ticks.
  void Charges(int solveMinutes, int skipMinutes, int particleIndex = 3) {
    data->m_fSolveChargeTicks = (float)solveMinutes * 1800;
    data->m_fSkipChargeTicks = (float)skipMinutes * 1800;
    data->m_nChargeParticleIndex = (BYTE)(particleIndex - 1);
  }
  MiniGameParam* Param(DWORD i) { return static_cast<MiniGameParam*>(game->GetParam(i)); }
  // The bar buttons shown, in id order.
  std::vector<int> BarShown() {
    std::vector<int> ids;
    for (int id = 0; id < BAR_BUTTON_COUNT; ++id)
      if (menu->m_apBarButtons[id] && menu->m_apBarButtons[id]->IsVisible()) ids.push_back(id);
    return ids;
  }

  std::unique_ptr<RecordingParticules> particles;
  std::unique_ptr<CTestMiniGame> game;
};
