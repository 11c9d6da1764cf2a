// The hidden-object scene in the game world of the level tests: the sample scene read from its
// writer as level 0 of a two-level game, its three models in the packer (group i of each a
// 100-unit square at x = 100 i), a toolbar and a timer, and particles that record the effects
// asked of them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "LevelScene.h"
#include "ModelWriters.h"
#include "Particules.h"
#include "Random.h"
#include "SceneFileWriter.h"
#include "Timer.h"
#include "Toolbar.h"
#include "WideText.h"
#include "model/3DObjectRaw.h"

// "burst 1,6", "trail 1,6", "pulse 2,16", "remove" ...; pulses answer addresses of their own.
class RecordingParticules : public CParticules {
 public:
  explicit RecordingParticules(SharedInfos* si) : CParticules(si) {}
  HRESULT ExplosionUp(const Vec3*, int iTexture, int iPart, int, float, DWORD, const Matrix*) override {
    calls.push_back("burst " + std::to_string(iTexture) + "," + std::to_string(iPart));
    return 0;
  }
  HRESULT AddParticle(const Vec3*, const Vec3* pEnd, int iTexture, int iPart, int, float, DWORD, const Matrix*) override {
    calls.push_back("trail " + std::to_string(iTexture) + "," + std::to_string(iPart));
    lastEnd = *pEnd;
    return 0;
  }
  CParticle* AddPulseEffect(const Vec3*, int iTexture, int iPart, int, float, bool, DWORD, const Matrix*) override {
    calls.push_back("pulse " + std::to_string(iTexture) + "," + std::to_string(iPart));
    return reinterpret_cast<CParticle*>(&handles[(next++) % 64]);
  }
  void RemoveParticle(CParticle*) override { calls.push_back("remove"); }
  bool HasNoParticles() override { return noFlights; }
  std::vector<std::string> calls;
  Vec3 lastEnd = {};
  char handles[64] = {};
  int next = 0;
  bool noFlights = true;
};

class SceneFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StrCopyW(data->m_szRawFolder, MAX_PATH, u"_raw/");
    data->m_fObjectsFadeOutSpeed = 0.25f;
    RandomSeed(si, 99);
    scene = new CLevelScene(si, 0);
    ASSERT_EQ(scene->Create(), 0);
    levels.push_back(scene);
    AddLevel();
    world.m_nCurrentLevel = 0;
    toolbar.reset(new CToolbar(si));
    world.m_pToolbar = toolbar.get();
    toolbar->m_fFadeInSpeed = toolbar->m_fFadeOutSpeed = toolbar->m_fRenderSpeed = toolbar->m_fHighlightSpeed = 0.2f;
    timer.reset(new CTimer(si, 0));
    world.m_pTimer = timer.get();
    particles.reset(new RecordingParticules(si));
    world.m_pParticules = particles.get();
    data->m_matSceneCamera = Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    data->m_matScreenFixed = data->m_matSceneCamera;
  }
  void TearDown() override {
    world.m_pToolbar = nullptr;
    world.m_pTimer = nullptr;
    world.m_pParticules = nullptr;
    toolbar->Clear();
    GameFixture::TearDown();
  }
  static ModelFile Squares(int groups) { return SquaresModel(groups); }
  void PackModels(int groups) { PackModel(Squares(groups)); }
  void PackModel(const ModelFile& file) {
    const std::string model = Write3dxBytes(file);
    OpenPacker(PackerWriter()
                   .Add("_raw/_level_0.obj.3dx", model)
                   .Add("_raw/_level_0.col.3dx", model)
                   .Add("_raw/_level_0.sil.3dx", model));
  }
  HRESULT Read(const SceneFileSpec& want) { return ReadBytes(scene, SceneBodyBytes(want)); }
  // The sample read, its models loaded, and the level started fresh.
  void Start(const SceneFileSpec& want = SampleSceneFile()) {
    Start(want, Squares((int)want.level.definition.subObjects.size()));
  }
  void Start(const SceneFileSpec& want, const ModelFile& model) {
    PackModel(model);
    ASSERT_EQ(Read(want), 0);
    ASSERT_EQ(scene->LoadObjects(), 0);
    scene->OnParamDone(true, nullptr);
    StepToolbar();
  }
  // The toolbar's frame; every item stays laid out, as a wide bar would show them.
  void StepToolbar() {
    toolbar->Update();
    for (ListNode* n = toolbar->m_listItems.m_pFirst; n; n = n->pNext) static_cast<ToolbarItem*>(n->pValue)->m_bVisible = 1;
  }
  // A click at the centre of object i's square, pressed there too.
  HRESULT ClickObject(int i, float y = 50.0f) {
    si->m_fMousePressX = si->m_fMouseX = 100.0f * i + 50.0f;
    si->m_fMousePressY = si->m_fMouseY = y;
    return scene->OnClick(si->m_fMouseX, y);
  }
  // Fades run to their end, and the flow sees the frame.
  void RunFrames(int n) {
    for (int k = 0; k < n; ++k) {
      scene->UpdateGameFlow();
      StepToolbar();
    }
  }
  std::vector<int> Keys() {
    std::vector<int> keys;
    for (ListNode* n = toolbar->m_listItems.m_pFirst; n; n = n->pNext)
      for (DWORD c = 0; c < static_cast<ToolbarItem*>(n->pValue)->m_nCount; ++c)
        keys.push_back(static_cast<ToolbarItem*>(n->pValue)->m_nKey);
    return keys;
  }
  SceneParam* Param() { return static_cast<SceneParam*>(scene->GetParam(0)); }
  DWORD Flags(int i) { return scene->m_pSubObjects[i].m_nFlags; }

  CLevelScene* scene = nullptr;
  std::unique_ptr<CToolbar> toolbar;
  std::unique_ptr<CTimer> timer;
  std::unique_ptr<RecordingParticules> particles;
};
