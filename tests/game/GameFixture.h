// The game world for the level, action, hint, toolbar and camera tests: the recording renderer,
// a fixed-metric font (10 x 20 units a character at scale 1), a strings table "S0", "S1" ...,
// the game data with a 1024 x 768 virtual screen and background, and the world's requests
// recorded. Levels and tooltips are the test's own and are put into the world's arrays.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FakeAudio.h"
#include "FixedMetricFont.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "MemoryStream.h"
#include "ModelWriters.h"
#include "PackerWriter.h"
#include "Params.h"
#include "RendererFixture.h"
#include "SharedInfos.h"
#include "SoundsManager.h"
#include "StringsManager.h"
#include "StringsTable.h"
#include "TempDir.h"
#include "Tooltip.h"
#include "WideStrings.h"

// The flow's requests, as "GoToLevel 2", "FinishGame 0", "Pause".
class RecordingGameWorld : public CHiddenObjectsWorld {
 public:
  ~RecordingGameWorld() override {
    m_ppLevels = nullptr;
    m_ppTooltips = nullptr;
  }
  void ShowLevelText() override { requests.push_back("ShowLevelText"); }
  void ToggleZoom() override { requests.push_back("ToggleZoom"); }
  void OnSolve() override { requests.push_back("OnSolve"); }
  void Pause() override { requests.push_back("Pause"); }
  HRESULT GoToLevel(int nLevel) override {
    requests.push_back("GoToLevel " + std::to_string(nLevel));
    return 0;
  }
  void FinishGame(int bAborted) override { requests.push_back("FinishGame " + std::to_string(bAborted)); }
  void GoToParam(int nParam) override { requests.push_back("GoToParam " + std::to_string(nParam)); }
  // The play state's click road and the question's draw, for the scene's tests.
  using CHiddenObjectsWorld::OfferClick;
  using CHiddenObjectsWorld::RenderSceneQuestion;
  std::vector<std::string> requests;
};

// A model whose group i is a 100-unit square at x = 100 i, its uv running 0 to 1 across it.
ModelFile SquaresModel(int groups);

// A level kind over the base's param head alone.
class TestLevel : public CLevel {
 public:
  TestLevel(SharedInfos* si, WORD index, DWORD type = eTypeLevelScene) : CLevel(si, index) { m_nType = type; }
  HRESULT AllocParams() override { return MakeParams<LevelParam>(); }
  LevelParam* GetParam(DWORD i) override { return ParamAt<LevelParam>(i); }
  bool HasNoStars() override { return noStars; }
  bool IsStarTimeBonusOff() override { return starTimeBonusOff; }
  int GetFirstTutorialPage() override { return firstPage; }
  int GetLastTutorialPage() override { return lastPage; }
  bool IsTutorialPageSkipped(int page) override {
    for (int s : skipped)
      if (s == page) return true;
    return false;
  }
  void ShowTutorialPage() override { shownPages.push_back((int)m_pSharedInfos->m_pGameData->m_nTutoStep); }
  int GetTutorialIndex() override { return tutorialIndex; }
  HRESULT OnHintCharged() override {
    ++hintCharged;
    return 0;
  }
  // A sub-object table of n entries of that kind, zeroed, without a file.
  void GiveSubObjects(DWORD n, DWORD kind = 1) {
    delete[] m_pSubObjects;
    m_pSubObjects = new ScreenSubObject[n]();
    for (DWORD i = 0; i < n; ++i) m_pSubObjects[i].m_nParam = kind;
    m_nSubObjects = n;
  }
  // n zeroed params without a file.
  void GiveParams(DWORD n) {
    m_nParams = n;
    AllocParams();
  }

  bool noStars = true;
  bool starTimeBonusOff = true;
  int firstPage = 0, lastPage = 0;
  std::vector<int> skipped;
  std::vector<int> shownPages;
  int tutorialIndex = 8;
  int hintCharged = 0;
};

// A tooltip that records the reveals asked of it.
class TestTooltip : public CTooltip {
 public:
  TestTooltip(SharedInfos* si, WORD index) : CTooltip(si, index) {}
  int RevealObject(int key, int key2, int fade) override {
    reveals.push_back(std::to_string(key) + "," + std::to_string(key2) + "," + std::to_string(fade));
    return -1;
  }
  bool CheckCompleted() override {
    ++checks;
    return false;
  }
  void GiveSubObjects(DWORD n) {
    delete[] m_pSubObjects;
    m_pSubObjects = new ScreenSubObject[n]();
    m_nSubObjects = n;
  }
  std::vector<std::string> reveals;
  int checks = 0;
};

class GameFixture : public RendererFixtureFor<RecordingGameWorld> {
 protected:
  void SetUp() override {
    RendererFixtureFor<RecordingGameWorld>::SetUp();
    data = si->m_pGameData;
    ResetGameData(data);
    data->m_fBackgroundTextureWidth = 1024.0f;
    data->m_fBackgroundTextureHeight = 768.0f;
    data->m_fToolbarFontWidth = 1.0f;
    data->m_fToolbarFontHeight = 1.0f;
    data->m_nPlayMode = PLAY_MODE_STORY;
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    si->m_dFrameFactor = 1.0;
    world.m_uIdentityFlags = 0x2000;  // packer mode
    font.reset(new FixedMetricFont(si, 10.0f, 20.0f));
    world.m_pFont = font.get();
    world.m_gameFontSize = {1.0f, 1.0f, 0xFFFFFFFF};
    strings.reset(new CStringsManager(si));
    world.m_pStringsManager = strings.get();
    std::vector<std::u16string> entries;
    for (int i = 0; i < 20; ++i) {
      const std::string n = std::to_string(i);
      entries.push_back(u"S" + std::u16string(n.begin(), n.end()));
    }
    strings->OnRawSymbols(0, u"");
    SetStrings(strings.get(), entries);
    strings->m_nLanguage = 0;
  }
  void TearDown() override {
    for (CLevel* level : levels) {
      level->Release();
      delete level;
    }
    for (CTooltip* tooltip : tooltips) {
      tooltip->Release();
      delete tooltip;
    }
    world.m_ppLevels = nullptr;
    world.m_nLevelCount = 0;
    world.m_ppTooltips = nullptr;
    world.m_nTooltipCount = 0;
    world.m_pFont = nullptr;
    world.m_pStringsManager = nullptr;
    world.m_pExternalParams = nullptr;
    si->m_pGameParams = nullptr;
    if (sounds) {
      world.m_pSoundsManager = nullptr;
      sounds.reset();
      audio->Unload();
      audio.reset();
      world.m_pAudioEngine = nullptr;
    }
    RendererFixtureFor<RecordingGameWorld>::TearDown();
    ClosePackerRecord(&si->m_mainPacker);
  }

  // A level of the world at the next index, created (its meshes made).
  TestLevel* AddLevel(DWORD type = eTypeLevelScene) {
    TestLevel* level = new TestLevel(si, (WORD)levels.size(), type);
    EXPECT_EQ(level->Create(), 0);
    levels.push_back(level);
    world.m_ppLevels = levels.data();
    world.m_nLevelCount = (DWORD)levels.size();
    return level;
  }
  TestTooltip* AddTooltip() {
    TestTooltip* tooltip = new TestTooltip(si, (WORD)tooltips.size());
    tooltips.push_back(tooltip);
    world.m_ppTooltips = tooltips.data();
    world.m_nTooltipCount = (DWORD)tooltips.size();
    return tooltip;
  }
  // Game params from a text, kept for the test's length.
  void UseGameParams(const std::string& text) {
    gameParamsText = text;
    gameParams.reset(new CParamsFromAddress(reinterpret_cast<const BYTE*>(gameParamsText.data()),
                                            (DWORD)gameParamsText.size()));
    si->m_pGameParams = gameParams.get();
  }
  void UseExternalParams(const std::string& text) {
    externalParamsText = text;
    externalParams.reset(new CParamsFromAddress(reinterpret_cast<const BYTE*>(externalParamsText.data()),
                                                (DWORD)externalParamsText.size()));
    world.m_pExternalParams = externalParams.get();
  }
  // The packer becomes the world's main packer.
  void OpenPacker(const PackerWriter& packer) {
    ClosePackerRecord(&si->m_mainPacker);
    const std::string path = dir.File("main.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    CParams* params = si->m_pGameParams;
    ASSERT_EQ(world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
    si->m_pGameParams = params;
  }
  // An audio engine with n sounds, all loaded, and a sounds manager over them.
  void UseSounds(WORD n) {
    audio.reset(new FakeSoundEngine(si));
    world.m_pAudioEngine = audio.get();
    sounds.reset(new CSoundsManager(si));
    sounds->m_pEntries = new SoundEntry[n]();
    for (WORD i = 0; i < n; ++i) sounds->m_pEntries[i] = {audio->CreateSound(0, 0), SOUND_STATE_USED};
    sounds->m_nCount = n;
    world.m_pSoundsManager = sounds.get();
  }
  // What sound i was asked: "play", "stop", "volume" ...
  std::vector<std::string> SoundCalls(int i) { return audio->made[i]->calls; }
  static HRESULT ReadBytes(CGameObject* object, const std::string& bytes) {
    CMemoryStream stream(reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size(), STREAM_READ);
    return object->ReadDefinition(&stream);
  }

  GameData* data = nullptr;
  std::unique_ptr<FixedMetricFont> font;
  std::unique_ptr<CStringsManager> strings;
  std::vector<CLevel*> levels;
  std::vector<CTooltip*> tooltips;
  std::string gameParamsText, externalParamsText;
  std::unique_ptr<CParams> gameParams, externalParams;
  std::unique_ptr<FakeSoundEngine> audio;
  std::unique_ptr<CSoundsManager> sounds;
  TempDir dir;
};
