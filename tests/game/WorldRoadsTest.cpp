// The world's roads through the whole program over the minimal data folder, frame by frame, a
// script acting each frame as the player would: a saved game continued after a restart, the
// last level finished and the level-end road back to the play page, the credits opened from
// the options, and a change of language with its texts and font pages.
#include <gtest/gtest.h>

#include <host_test.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BuildModules.h"
#include "GameData.h"
#include "GameDataFolder.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "ProgramRun.h"
#include "SaveSlots.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "font/KestrinFontCharset.h"
#include "menu/MenuDialog.h"
#include "render/3DTexture.h"
#include "scene/3DContainer.h"

namespace {

class RoadWorld;
// One thing the player does, tried each frame until it is done (true): then the next one's turn.
typedef std::function<bool(RoadWorld&)> Step;
// The road's steps left; the program quits once they are all done.
std::vector<Step> g_steps;
size_t g_step = 0;
std::vector<int> g_states;
int g_frames = 0;
bool Act(RoadWorld& w);

class RoadWorld : public PlayedWorld {
 public:
  HRESULT Frame() override {
    if (m_bClick) PressAndRelease();
    const HRESULT hr = PlayedWorld::Frame();
    if (g_states.empty() || g_states.back() != m_nState) g_states.push_back(m_nState);
    if (++g_frames > 3000 || !Act(*this)) PostQuitMessage(0);
    return hr;
  }

  // Steady: no change pending and the picture faded in.
  bool Settled(int state) const { return m_nState == state && m_nNextState == eStateNone && IsFadeOver(); }
  // A press and release on the point, seen by the next frame.
  void ClickAt(float x, float y) {
    m_bClick = true;
    m_fClickX = x;
    m_fClickY = y;
  }
  // The item of that id on the page the menu shows.
  bool ClickItem(DWORD id) {
    C3DContainer* node = m_pMenuDialog && m_pMenuDialog->m_pItems ? m_pMenuDialog->m_pItems->FindByType(id) : nullptr;
    if (!node || node->GetClassFlags() == CONTAINER_CLASS_GROUP) return false;
    const Matrix* at = node->GetWorldMatrix();
    ClickAt(at->m[12], at->m[13]);
    return true;
  }
  bool ClickNav(int id) {
    for (const NavButton& button : m_pMenuDialog->m_aNavButtons)
      if (button.m_pNode && (int)button.m_pNode->GetType() == id && button.m_pNode->IsVisible()) {
        const Matrix* at = button.m_pNode->GetWorldMatrix();
        ClickAt(at->m[12], at->m[13]);
        return true;
      }
    return false;
  }
  int CurrentParam() {
    CLevel* level = CurrentLevel();
    return level ? (int)level->m_nCurrentParam : -1;
  }
  std::u16string Text(int i) const { return StringOf(i); }
  const SaveSlotRecord& StoryRecord() const { return Data()->m_saveSlots[PLAY_MODE_STORY][Data()->m_nSaveSlot]; }

 private:
  void PressAndRelease() {
    SharedInfos* si = m_pSharedInfos;
    si->m_mouseClicked[0] = 1;
    si->m_fMousePressX = si->m_fMouseX = m_fClickX;
    si->m_fMousePressY = si->m_fMouseY = m_fClickY;
    m_bClick = false;
  }
  bool m_bClick = false;
  float m_fClickX = 0.0f, m_fClickY = 0.0f;
};

CManagedWorld* CreateRoadWorld() { return new RoadWorld(); }

// The renderer, and the network module the score service needs.
HRESULT RegisterModules(CWorld* pWorld) {
  const HRESULT hr = RegisterRendererDX81(pWorld);
  return hr < 0 ? hr : RegisterNetworkOS(pWorld);
}

// The logos skipped and the tutorial pages closed, then the road's steps from the main menu on.
bool Act(RoadWorld& w) {
  if (w.m_nState >= eStateLogo1 && w.m_nState <= eStateLogo4 && w.m_nNextState == eStateNone) {
    w.OnPointerDown(10, 10, 0);  // a press skips the logo
    return true;
  }
  if (w.Settled(eStateTutorial)) {
    w.OnSolve();  // the page is closed as read
    return true;
  }
  if (g_step == 0 && !w.Settled(eStateMainMenu)) return true;
  while (g_step < g_steps.size() && g_steps[g_step](w)) ++g_step;
  return g_step < g_steps.size();
}

// Once the game is steady in that state.
Step Then(int state, std::function<void(RoadWorld&)> act) {
  return [state, act](RoadWorld& w) {
    if (!w.Settled(state)) return false;
    act(w);
    return true;
  };
}

// A new game, played from its first level into the second.
std::vector<Step> IntoTheSecondLevel() {
  return {Then(eStateMainMenu, [](RoadWorld& w) { EXPECT_EQ(w.OnNewGame(PLAY_MODE_STORY), 0); }),
          Then(eStatePlay, [](RoadWorld& w) { w.GoToLevel(1); }),
          [](RoadWorld& w) { return w.Settled(eStatePlay) && w.m_nCurrentLevel == 1; }};
}

class WorldRoadsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // Two levels of two params each.
    ShapeGameLevels(&m_data, 2, 2);
  }

  // One start of the program over the folder, the script playing; true when it ran through.
  bool Play(std::vector<Step> steps) {
    std::string error;
    const std::string folder = m_folder.Dir().Path() + "/Data_full_Win32";
    EXPECT_TRUE(WriteGameDataFolder(m_data, folder, &error)) << error;
    if (!m_prefetch.empty()) std::ofstream(folder + "/prefetch.params", std::ios::binary) << m_prefetch;
    g_states.clear();
    s_logLines.clear();
    g_frames = 0;
    g_steps = std::move(steps);
    g_step = 0;
    const int exit = RunProgram(m_engineText, m_gameText, CreateRoadWorld, RegisterModules);
    g_steps.clear();
    EXPECT_TRUE(host::test::RecordedMessageBoxes().empty()) << Log();
    EXPECT_LT(g_frames, 3000) << "the road never ended: " << States();
    return exit == 0 && g_frames < 3000;
  }
  static std::string States() {
    std::string states;
    for (int state : g_states) states += std::to_string(state) + " ";
    return states;
  }
  bool Visited(int state) const { return std::find(g_states.begin(), g_states.end(), state) != g_states.end(); }

  // The switches beside the packer: none when empty.
  std::string m_prefetch;
};

TEST_F(WorldRoadsTest, AContinuedGameResumesTheLevelAndParamItWasSavedAt) {
  // A new game played into the second level's second param, then back to the menu.
  std::vector<Step> road = IntoTheSecondLevel();
  road.push_back([](RoadWorld& w) {
    w.GoToParam(1);
    return true;
  });
  road.push_back([](RoadWorld& w) {
    if (!w.Settled(eStatePlay) || w.CurrentParam() != 1) return false;
    w.Pause();
    return true;
  });
  road.push_back(Then(eStatePause, [](RoadWorld& w) { w.OnBackToMenu(); }));
  road.push_back(Then(eStateMainMenu, [](RoadWorld&) {}));
  ASSERT_TRUE(Play(road));
  // The next start continues it.
  int level = -1, param = -1;
  ASSERT_TRUE(Play({Then(eStateMainMenu,
                         [](RoadWorld& w) {
                           EXPECT_EQ(w.StoryRecord().m_bInUse, 1);
                           EXPECT_EQ(w.OnContinueGame(PLAY_MODE_STORY), 0);
                         }),
                    Then(eStatePlay, [&](RoadWorld& w) {
                      level = w.m_nCurrentLevel;
                      param = w.CurrentParam();
                    })}));
  EXPECT_EQ(level, 1);
  EXPECT_EQ(param, 1);
}

TEST_F(WorldRoadsTest, FinishingTheLastLevelSavesAndGoesThroughTheLevelEndToThePlayPage) {
  // Web scores off: the level-end menu leads straight back to the menu.
  m_prefetch = std::string("\x02\x00\x00\x01\x00\x01", 6);
  int dialog = -1;
  std::vector<Step> road = IntoTheSecondLevel();
  road.push_back([](RoadWorld& w) {
    w.FinishGame(0);
    EXPECT_EQ(w.StoryRecord().m_bFinished, 1);
    return true;
  });
  // The level-end menu closes with its close button.
  road.push_back([](RoadWorld& w) { return w.Settled(eStateLevelEndMenu) && w.ClickNav(NAV_CLOSE); });
  road.push_back(Then(eStateMainMenu, [&](RoadWorld& w) { dialog = w.m_pMenuDialog->m_nDialogId; }));
  ASSERT_TRUE(Play(road));
  for (int state : {eStateLeaveLevel, eStateLoadMenuFromLevel, eStateMenuReturnZoom, eStateMenuReturnSlide,
                    eStateLevelEndMenu, eStateFadeToMenu})
    EXPECT_TRUE(Visited(state)) << state;
  EXPECT_EQ(dialog, eDialogPlay);
  // The finished game was saved: the next start reads it so.
  int finished = -1;
  ASSERT_TRUE(Play({Then(eStateMainMenu, [&](RoadWorld& w) { finished = w.StoryRecord().m_bFinished; })}));
  EXPECT_EQ(finished, 1);
}

TEST_F(WorldRoadsTest, TheCreditsOpenFromTheOptions) {
  std::u16string credits;
  ASSERT_TRUE(Play({[](RoadWorld& w) { return w.ClickItem(5); },  // options
                    [](RoadWorld& w) { return w.m_pMenuDialog->m_nDialogId == eDialogOptions && w.ClickItem(39); },
                    Then(eStateCredits, [&](RoadWorld& w) {
                      if (w.m_pCreditsText) credits = w.m_pCreditsText;
                    })}));
  EXPECT_TRUE(Visited(eStateLoadCredits));
  // Both entries, one a line.
  EXPECT_NE(credits.find(GameDataIndexed(u"Credits") + u"\n"), std::u16string::npos);
  EXPECT_NE(credits.find(GameDataIndexed(u"A game")), std::u16string::npos);
}

TEST_F(WorldRoadsTest, AChangeOfLanguageReloadsTheTextsAndTheFontPages) {
  GameDataTables russian;
  for (const char* suffix : {"", ".commons"}) {
    std::vector<std::u16string> table;
    for (int i = 0; i < GAME_DATA_STRING_COUNT; ++i) table.push_back(u"R" + std::u16string(1, (char16_t)('0' + i % 10)));
    russian[suffix] = table;
  }
  ASSERT_TRUE(AddGameLanguage(&m_data, "ru", russian));
  const int kRussian = 8;
  std::u16string text;
  bool pageGone = false, pageBack = false;
  auto page = [](RoadWorld& w) { return static_cast<CKestrinFontCharset*>(w.m_pFont)->GetPageTexture(0); };
  ASSERT_TRUE(Play({Then(eStateMainMenu,
                         [](RoadWorld& w) {
                           // The font's one page is taken for one that draws the Latin languages alone.
                           CKestrinFontCharset* font = dynamic_cast<CKestrinFontCharset*>(w.m_pFont);
                           ASSERT_TRUE(font && font->GetPageCount() == 1);
                           font->m_pPages[0].dwLanguageMask = g_aLanguages[0].dwCharsetBits;
                           w.RequestLanguage(kRussian);
                         }),
                    Then(eStateMainMenu,
                         [&](RoadWorld& w) {
                           text = w.Text(3);
                           pageGone = !page(w)->IsLoaded();
                           w.RequestLanguage(0);
                         }),
                    Then(eStateMainMenu, [&](RoadWorld& w) {
                      pageBack = page(w)->IsLoaded() && w.Text(3) == GameDataIndexed(u"T3");
                    })}));
  EXPECT_TRUE(Visited(eStateChangeLanguage));
  EXPECT_EQ(text, GameDataIndexed(u"R3"));
  EXPECT_TRUE(pageGone);
  EXPECT_TRUE(pageBack);
}

}  // namespace
