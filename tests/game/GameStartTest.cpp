// The whole program over the minimal data folder, in this process: the world loads in all its
// steps with the Direct3D renderer and gives everything back, the state machine runs from the
// intro logos through the main menu into the level and back, over the minimal folder and over
// the sample game built from data/, and each file the load reads stops the load at its step
// when it is missing.
#include <gtest/gtest.h>

#include <host_test.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BuildModules.h"
#include "BuiltinParams.h"
#include "EntryPoint.h"
#include "GameData.h"
#include "GameDataFolder.h"
#include "HiddenObjectsWorld.h"
#include "Log.h"
#include "Modules.h"
#include "Level.h"
#include "ProgramRun.h"
#include "SampleGame.h"
#include "ScopedEnvironment.h"
#include "SelectPlatformDialog.h"
#include "SharedInfos.h"
#include "WorkingFolder.h"
#include "menu/MenuDialog.h"
#include "render/3DEngine.h"

namespace {

// What the run saw, kept past the world's deletion.
struct StartRecord {
  std::vector<int> states;
  bool loaded = false;
  int rendererId = -1;
  // Lit pixels of a frame read back in the main menu and in play.
  int menuPixels = -1, levelPixels = -1;
  int frames = 0;
  // The levels entered in play, in order.
  std::vector<int> levelsPlayed;
};
StartRecord g_start;
// The sample game runs its own levels and goes through each hidden-object level; the minimal
// folder's level is a plain one.
bool g_sampleGame = false;

// The player of the road: each frame looks at the screen and acts as a player would.
class ScriptedWorld : public PlayedWorld {
 public:
  HRESULT Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
               int orientation, const WCHAR* dataPath, WORD designWidth, WORD designHeight) override {
    const HRESULT hr = PlayedWorld::Load(hWnd, width, height, depth, fullscreen, resizable, vsync, orientation,
                                         dataPath, designWidth, designHeight);
    g_start.loaded = hr >= 0;
    if (m_pSharedInfos->m_selectedRenderer.pDescriptor)
      g_start.rendererId = (int)m_pSharedInfos->m_selectedRenderer.pDescriptor->dwId;
    return hr;
  }
  void Render() override {
    CHiddenObjectsWorld::Render();
    if (m_nState == eStateMainMenu && m_nNextState == eStateNone && menuFrames == 5) g_start.menuPixels = LitPixels();
    if (m_nState == eStatePlay && m_nNextState == eStateNone && sawTutorial && g_start.levelPixels < 0)
      g_start.levelPixels = LitPixels();
  }
  HRESULT Frame() override {
    const HRESULT hr = PlayedWorld::Frame();
    if (g_start.states.empty() || g_start.states.back() != m_nState) g_start.states.push_back(m_nState);
    Act();
    return hr;
  }

 protected:
  CLevel* NewLevel(DWORD nType, WORD wIndex) override {
    return g_sampleGame ? CHiddenObjectsWorld::NewLevel(nType, wIndex) : PlayedWorld::NewLevel(nType, wIndex);
  }

 private:
  void Act() {
    ++g_start.frames;
    if (g_start.frames > 2000 || !script) {
      PostQuitMessage(0);
      return;
    }
    if (m_nNextState != eStateNone) return;
    if (m_nState >= eStateLogo1 && m_nState <= eStateLogo4) {
      OnPointerDown(10, 10, 0);  // a press skips the logo
    } else if (m_nState == eStateMainMenu && !started && ++menuFrames < 10) {
      // The menu stays on screen a few frames before the player chooses.
    } else if (m_nState == eStateMainMenu && !started) {
      started = true;
      OnNewGame(PLAY_MODE_STORY);
    } else if (m_nState == eStateTutorial) {
      sawTutorial = true;
      OnSolve();  // the page is closed as read
    } else if (m_nState == eStateLevelIntroText || m_nState == eStateIngameText || m_nState == eStateLevelText) {
      OnSolve();  // and so is a level's text
    } else if (m_nState == eStatePlay && sawTutorial && g_sampleGame && NextScene() >= 0) {
      // Each hidden-object level in turn, entered as the game's flow enters it.
      NotePlayedLevel();
      if (m_nSelectedLevel == -1) GoToLevel(NextScene());
    } else if (m_nState == eStatePlay && sawTutorial && !paused) {
      NotePlayedLevel();
      paused = true;
      Pause();
    } else if (m_nState == eStatePause) {
      OnBackToMenu();
    } else if (m_nState == eStateMainMenu && started) {
      script = false;
    }
  }
  // The hidden-object level after the current one, -1 when none is left.
  int NextScene() const {
    for (DWORD i = (DWORD)(m_nCurrentLevel + 1); i < GetLevelCount(); ++i)
      if (GetLevel(i)->m_nType == eTypeLevelScene) return (int)i;
    return -1;
  }
  void NotePlayedLevel() {
    if (g_start.levelsPlayed.empty() || g_start.levelsPlayed.back() != m_nCurrentLevel)
      g_start.levelsPlayed.push_back(m_nCurrentLevel);
  }
  // The frame drawn so far, read back from the window: the pixels that are not black.
  static int LitPixels() {
    std::vector<unsigned char> pixels(1024 * 768 * 4);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int lit = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
      if (pixels[i] | pixels[i + 1] | pixels[i + 2]) ++lit;
    return lit;
  }
  int menuFrames = 0;
  bool sawTutorial = false;
  bool started = false, paused = false, script = true;
};

CManagedWorld* CreateScriptedWorld() { return new ScriptedWorld(); }

// The hidden-object levels the sample game lists, by their index.
std::vector<int> SampleSceneLevels() {
  std::ifstream in(std::string(SAMPLE_GAME_SOURCES) + "/levels.txt");
  std::vector<int> levels;
  std::string line;
  while (std::getline(in, line)) {
    int index = -1;
    char kind[16] = {};
    if (line[0] != '#' && sscanf(line.c_str(), "%d = %15s", &index, kind) == 2 && std::string(kind) == "scene")
      levels.push_back(index);
  }
  return levels;
}

class GameStartTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    g_start = StartRecord();
    g_sampleGame = false;
  }

  // The renderers a test chooses, and the network module the score service needs.
  // With its data folder already made (the sample game), the audio module joins them.
  int Run(HRESULT (*registerRenderer)(CWorld*) = RegisterRendererDX81, bool sampleGame = false) {
    static HRESULT (*s_registerRenderer)(CWorld*) = nullptr;
    static bool s_audio = false;
    s_registerRenderer = registerRenderer;
    s_audio = sampleGame;
    HRESULT (*registerModules)(CWorld*) = [](CWorld* pWorld) {
      HRESULT hr = s_registerRenderer(pWorld);
      if (hr >= 0 && s_audio) hr = RegisterAudioDX81(pWorld);
      return hr < 0 ? hr : RegisterNetworkOS(pWorld);
    };
    std::string error;
    if (!sampleGame) {
      EXPECT_TRUE(WriteGameDataFolder(m_data, m_folder.Dir().Path() + "/Data_full_Win32", &error)) << error;
    }
    return RunProgram(m_engineText, m_gameText, CreateScriptedWorld, registerModules);
  }
  bool Visited(int state) const {
    return std::find(g_start.states.begin(), g_start.states.end(), state) != g_start.states.end();
  }
};

TEST_F(GameStartTest, RunsFromTheLogosIntoTheLevelAndBackWithDirect3D) {
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(g_start.loaded);
  EXPECT_TRUE(host::test::RecordedMessageBoxes().empty());
  for (int state : {eStateLogo2, eStateFadeToMenu, eStateLoadMenu, eStateMenuZoom, eStateMainMenu, eStateStartLevel,
                    eStateLoadLevel, eStatePlay, eStatePause})
    EXPECT_TRUE(Visited(state)) << state;
  EXPECT_EQ(g_start.states.back(), eStateMainMenu);
  // Both screens were drawn: a good part of the window is lit.
  EXPECT_GT(g_start.menuPixels, 1024 * 768 / 10);
  EXPECT_GT(g_start.levelPixels, 1024 * 20);
  // Every step logged, and everything given back to the renderer before it went.
  EXPECT_TRUE(Logged(u"# CHiddenObjectsWorld::Load - CManagedWorld::eOK 035\n"));
  EXPECT_FALSE(Logged(u"detected memory leaks"));
}

TEST_F(GameStartTest, RunsTheSampleGameBuiltFromItsSources) {
  std::string error;
  ASSERT_TRUE(BuildSampleGame(SAMPLE_GAME_SOURCES, m_folder.Dir().Path() + "/Data_full_Win32", &error)) << error;
  g_sampleGame = true;
  EXPECT_EQ(Run(RegisterRendererDX81, true), 0);
  EXPECT_TRUE(g_start.loaded);
  EXPECT_TRUE(host::test::RecordedMessageBoxes().empty());
  for (int state : {eStateMainMenu, eStateLoadLevel, eStatePlay}) EXPECT_TRUE(Visited(state)) << state;
  // The later levels load behind their waiting texts.
  EXPECT_TRUE(Visited(eStateLoadLevelWithText));
  EXPECT_EQ(g_start.states.back(), eStateMainMenu);
  EXPECT_TRUE(Logged(u"# CHiddenObjectsWorld::Load - CManagedWorld::eOK 035\n"));
  // Every sound the table names and the music were found beside the packer.
  EXPECT_FALSE(Logged(u"is missing"));
  EXPECT_FALSE(Logged(u"CMusicManager::Load failed"));
  // The new game took the virgin profile, and every hidden-object level of the sample was
  // entered from it with its models and pictures.
  EXPECT_FALSE(Logged(u"LoadProfile failed"));
  EXPECT_FALSE(Logged(u"LoadFromRaw"));
  EXPECT_EQ(g_start.levelsPlayed, SampleSceneLevels());
}

HRESULT RegisterBothRenderers(CWorld* pWorld) {
  const HRESULT dx = RegisterRendererDX81(pWorld);
  return dx < 0 ? dx : RegisterRendererGL(pWorld);
}

TEST_F(GameStartTest, ReachesTheMainMenuWithOpenGL) {
  // The select-platform dialog is asked for, and the player picks the OpenGL renderer (id 4).
  const std::string ask = "ASK_ME_ON_START     = 0";
  ASSERT_NE(m_engineText.find(ask), std::string::npos);
  m_engineText.replace(m_engineText.find(ask), ask.size(), "ASK_ME_ON_START     = 1");
  host::test::AnswerDialogs([](HWND d, int) {
    ASSERT_EQ(SendDlgItemMessageW(d, IDC_RENDERER, CB_GETITEMDATA, 1, 0), 4);
    SendDlgItemMessageW(d, IDC_RENDERER, CB_SETCURSEL, 1, 0);
    SendMessageW(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(Run(RegisterBothRenderers), 0);
  EXPECT_EQ(g_start.rendererId, 4);
  EXPECT_FALSE(Logged(u"detected memory leaks"));
  EXPECT_TRUE(g_start.loaded);
  EXPECT_TRUE(Visited(eStateMainMenu));
}

TEST_F(GameStartTest, EachFileOfTheLoadStopsItWhenMissing) {
  const GameDataFolder whole = m_data;
  for (const std::string& name : GameDataFilesOfTheLoad()) {
    SCOPED_TRACE(name);
    ASSERT_EQ(whole.entries.count(name), 1u);
    m_data = whole;
    m_data.entries.erase(name);
    host::test::Reset();
    host::test::RecordMessageBoxes(true);
    g_start = StartRecord();
    s_logLines.clear();
    EXPECT_EQ(Run(), -1);
    // The load stopped at the step that reads it, and that step says which file it missed.
    EXPECT_FALSE(Logged(u"eOK 035"));
    EXPECT_FALSE(g_start.loaded);
    const auto& boxes = host::test::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.find(u"An error occurred while loading."), 0u);
    // Some steps name the file without its folder; a model's loader names it in the box.
    const std::u16string wide(name.begin(), name.end());
    const std::u16string base = wide.substr(wide.rfind(u'/') + 1);
    EXPECT_TRUE(Logged(wide) || Logged(base) || boxes[0].text.find(base) != std::u16string::npos);
    // Nothing of the player's was written by a world that did not load.
    EXPECT_FALSE(std::ifstream(m_folder.Dir().Path() + "/user/Lyxmere/Tarn/Tarn.v2.profile_normal_full_0.sav"));
  }
}

}  // namespace
