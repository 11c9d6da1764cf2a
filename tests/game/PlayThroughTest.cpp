// The sample game built from data/ and played through as a person would, by mouse and
// keyboard at its window: the intro logos, the menus, a profile with a typed name, a new game,
// the options and the credits, quitting through the menu, and a second start that finds the
// profile again; every level played to the end of the game; and, shorter, into the first level
// with the OpenGL renderer. Frames read back from the window show ink where each screen's
// layout puts it.
#include <gtest/gtest.h>

#include <host_test.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "BuildModules.h"
#include "BuiltinParams.h"
#include "EntryPoint.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "LevelKinds.h"
#include "Log.h"
#include "MiniGames.h"
#include "Modules.h"
#include "PlayThroughDriver.h"
#include "PlayThroughMiniGames.h"
#include "PlayThroughScene.h"
#include "ProgramRun.h"
#include "SampleGame.h"
#include "Screenshot.h"
#include "ScopedEnvironment.h"
#include "SelectPlatformDialog.h"
#include "SharedInfos.h"
#include "Toolbar.h"
#include "WorkingFolder.h"
#include "menu/MenuDialog.h"
#include "scene/3DContainer.h"

namespace {

PlayThroughDriver* g_pDriver = nullptr;

// The game's own world; only the end of each drawn frame is shared with the player.
class WatchedWorld : public CHiddenObjectsWorld {
 public:
  HRESULT Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
               int orientation, const WCHAR* dataPath, WORD designWidth, WORD designHeight) override {
    const HRESULT hr = CHiddenObjectsWorld::Load(hWnd, width, height, depth, fullscreen, resizable, vsync,
                                                 orientation, dataPath, designWidth, designHeight);
    // The player held Shift for a window while the program started, and lets go now.
    host::test::ForceKeyState(VK_SHIFT, false);
    return hr;
  }
  void Render() override {
    CHiddenObjectsWorld::Render();
    g_pDriver->OnFrameDrawn(this);
  }
};

CManagedWorld* CreateWatchedWorld() { return new WatchedWorld(); }

// Every log line of the run, the ones the program keeps off included.
std::vector<std::u16string> g_logLines;
void KeepLogLine(const WCHAR* line, bool) { g_logLines.push_back(line); }

// The menu's item ids.
enum {
  kMenuPlay = 0,
  kMenuProfiles = 4,
  kMenuOptions = 5,
  kMenuQuit = 7,
  kMenuNewNormal = 8,
  kMenuContinueNormal = 9,
  kMenuBackToMenu = 13,
  // A finished game's new-game row, which asks before it starts again.
  kMenuRestartNormal = 52,
  kMenuCredits = 39,
  kMenuYes = 58,
};
// The first slot's name button: the slot row's second icon.
const DWORD kSlot0Name = 43 | MENU_ICON_2;

// Frame limits: the logos run their own time; a screen comes within seconds of game time.
const int kLogoFrames = 2000;
const int kScreenFrames = 600;

const char16_t kPlayerName[] = u"Ada Lovel";

bool IsLogo(int nState) { return nState >= eStateLogo1 && nState <= eStateLogo4; }

// ---- What the player does ----

// The logos, each skipped by a click as it shows, to the settled main menu.
bool PlayToMainMenu(PlayThroughDriver& d) {
  for (int frame = 0; frame < kLogoFrames && d.World().m_nState != eStateMainMenu; ++frame) {
    CHiddenObjectsWorld& w = d.World();
    const bool ok = IsLogo(w.m_nState) && w.m_nNextState == eStateNone
                        ? d.Click(d.ClientPoint(w.m_pSharedInfos->m_wVirtualWidth / 2.0f,
                                                w.m_pSharedInfos->m_wVirtualHeight / 2.0f))
                        : d.NextFrame();
    if (!ok) return false;
  }
  return d.RunUntilState(eStateMainMenu, 0) && d.RunUntilSettled(kScreenFrames);
}

int DialogId(PlayThroughDriver& d) { return d.World().m_pMenuDialog ? d.World().m_pMenuDialog->m_nDialogId : -1; }

bool RunUntilDialog(PlayThroughDriver& d, int nDialog) {
  const std::string what = "menu page " + std::to_string(nDialog);
  return d.RunUntil(what.c_str(), [&](CHiddenObjectsWorld&) { return DialogId(d) == nDialog; }, kScreenFrames);
}

// From the main page: the profiles, the first slot's name typed, and the play page.
bool CreateProfile(PlayThroughDriver& d, const std::u16string& name) {
  return d.ClickMenuNode(kMenuProfiles, kScreenFrames) && RunUntilDialog(d, eDialogProfiles) &&
         d.ClickMenuNode(kSlot0Name, kScreenFrames) && RunUntilDialog(d, eDialogProfileName) && d.Type(name) &&
         d.ClickMenuNode(NAV_NEXT_CLOSE, kScreenFrames) && RunUntilDialog(d, eDialogPlay);
}

// The level's opening texts and tutorial pages read and closed as a player does, to play.
bool ReadIntoPlay(PlayThroughDriver& d) {
  for (int frame = 0; frame < kScreenFrames; ++frame) {
    CHiddenObjectsWorld& w = d.World();
    if (w.m_nState == eStatePlay && w.m_nNextState == eStateNone && !w.m_bInputBlocked) return true;
    bool read = false;
    if (!ReadShownText(d, &read) || (!read && !d.NextFrame())) return false;
  }
  ADD_FAILURE() << "play did not come (state " << d.World().m_nState << ")";
  return false;
}

bool Settled(CHiddenObjectsWorld& w) {
  return w.m_nNextState == eStateNone && !w.m_bInputBlocked && (!w.m_pScreenshot || w.m_pScreenshot->m_fAlpha <= 0.0f);
}

// From a new game through every level to the end, its closing screens and the score service's
// questions, back to the menu's play page.
bool PlayTheGame(PlayThroughDriver& d, ScenePlayRecord* pRecord, MiniGamePlayRecord* pGames) {
  enum { kMenuLater = 61 };
  if (!d.RunUntil("the game under way", [](CHiddenObjectsWorld& w) { return w.m_nState != eStateMainMenu; },
                  kScreenFrames))
    return false;
  for (int step = 0; step < 6000; ++step) {
    CHiddenObjectsWorld& w = d.World();
    bool read = false;
    if (!ReadShownText(d, &read)) return false;
    if (read) continue;
    bool ok = true;
    if (w.m_nState == eStatePlay && Settled(w) && w.CurrentLevel()) {
      const DWORD kind = w.CurrentLevel()->m_nType;
      if (kind == eTypeLevelScene) {
        ok = PlaySceneLevel(d, pRecord);
      } else if (IsMiniGameLevel(kind)) {
        ok = PlayMiniGameLevel(d, pGames);
      } else {
        ADD_FAILURE() << "the player knows no level of kind " << std::hex << kind;
        return false;
      }
    } else if (w.m_nState == eStateLevelEndMenu && Settled(w)) {
      ok = d.ClickMenuNode(NAV_CLOSE, kScreenFrames);
    } else if (w.m_nState == eStateMainMenu && Settled(w) &&
               (DialogId(d) == eDialogPlay || DialogId(d) == eDialogMain)) {
      // Back in the menu: the play page, or the main page once the score prompt was answered.
      return true;
    } else if (w.m_nState == eStateMainMenu && Settled(w) &&
               (DialogId(d) == eDialogUploadScores || DialogId(d) == eDialogWebAccount)) {
      ++pRecord->scorePrompts;
      ok = d.ClickMenuNode(kMenuLater, kScreenFrames);
    } else {
      ok = d.NextFrame();
    }
    if (!ok) return false;
  }
  ADD_FAILURE() << "the game did not end (state " << d.World().m_nState << ", menu page " << DialogId(d) << ")";
  return false;
}

// The menubar's pause, then back to the main menu from the pause page.
bool PauseToMainMenu(PlayThroughDriver& d) {
  return d.ClickMenubarButton(eMenubarPause, kScreenFrames) && d.RunUntilState(eStatePause, kScreenFrames) &&
         RunUntilDialog(d, eDialogPause) && d.ClickMenuNode(kMenuBackToMenu, kScreenFrames) &&
         d.RunUntilState(eStateMainMenu, kScreenFrames) && d.RunUntilSettled(kScreenFrames);
}

// ---- What the player sees ----

// The node's rectangle in client pixels.
RECT ClientRectOf(PlayThroughDriver& d, C3DContainer* pNode) {
  const POINT lt = d.ClientPoint(pNode->m_vWorldPos.x - pNode->m_rcHit[0], pNode->m_vWorldPos.y - pNode->m_rcHit[1]);
  const POINT rb = d.ClientPoint(pNode->m_vWorldPos.x + pNode->m_rcHit[2], pNode->m_vWorldPos.y + pNode->m_rcHit[3]);
  return {lt.x, lt.y, rb.x, rb.y};
}

double InkShare(const ReadBackFrame& f, const RECT& r) {
  const double area = (double)(r.right - r.left) * (r.bottom - r.top);
  return area > 0 ? f.LitPixels(r.left, r.top, r.right, r.bottom) / area : 0.0;
}

// Kept for a look by hand when PLAYTHROUGH_FRAMES names a folder.
void KeepFrame(const ReadBackFrame& f, const char* name) {
  const char* folder = getenv("PLAYTHROUGH_FRAMES");
  if (!folder) return;
  std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
  out << "P6\n" << f.width << " " << f.height << "\n255\n";
  for (size_t i = 0; i < f.pixels.size(); i += 4) out.write(reinterpret_cast<const char*>(&f.pixels[i]), 3);
}

class PlayThroughTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterMiniGames(); }
  void SetUp() override {
    host::test::Reset();
    host::test::RecordMessageBoxes(true);
    g_logLines.clear();
    SetLogObserver(KeepLogLine);
    m_engineText.assign(reinterpret_cast<const char*>(g_abyEngineParams), g_abyEngineParamsSize);
    m_gameText.assign(reinterpret_cast<const char*>(g_abyGameParams), g_abyGameParamsSize);
    m_env.Set("APPDATA", (m_folder.Dir().Path() + "/user").c_str());
    std::string error;
    ASSERT_TRUE(BuildSampleGame(SAMPLE_GAME_SOURCES, m_folder.Dir().Path() + "/Data_full_Win32", &error)) << error;
  }
  void TearDown() override {
    SetLogObserver(nullptr);
    host::test::Reset();
  }

  // The program started as a person starts it, with Shift held for a window, and played by
  // the script on its own thread; the program's exit code.
  int Play(PlayThroughDriver& driver, const std::function<void(PlayThroughDriver&)>& script,
           HRESULT (*registerModules)(CWorld*) = RegisterBuildModules) {
    g_pDriver = &driver;
    std::thread player([&] {
      if (driver.WaitForFirstFrame()) script(driver);
      driver.Finish();
    });
    const int code = RunProgram(m_engineText, m_gameText, CreateWatchedWorld, registerModules);
    driver.OnGameEnded();
    player.join();
    g_pDriver = nullptr;
    return code;
  }

  std::string UserFile(const char* name) const { return m_folder.Dir().Path() + "/user/Lyxmere/Tarn/" + name; }

  WorkingFolder m_folder;
  ScopedEnvironment m_env;
  std::string m_engineText, m_gameText;
};

// What the first run saw, read on the player's turns.
struct FirstRun {
  ReadBackFrame menu, level, credits;
  RECT playButton = {}, menubar = {}, toolbar = {}, picture = {}, creditsText = {}, creditsGap = {};
  std::u16string name;
  bool quitConfirmed = false;
};

// The credits text's lines where they are drawn this frame, right of the logos, and the band
// below them that the next copy of the text has not reached.
void MeasureCredits(PlayThroughDriver& d, FirstRun* pSeen) {
  CHiddenObjectsWorld& w = d.World();
  const SharedInfos* si = w.m_pSharedInfos;
  float logosRight = 0.0f;
  C3DContainer* logos = w.m_pMenuDialog->m_pCreditsLogos;
  for (void* v = logos->m_listChildren.GetFirst(); v; v = logos->m_listChildren.GetNext()) {
    C3DContainer* logo = static_cast<C3DContainer*>(v);
    if (logo->GetClassFlags() == CONTAINER_CLASS_OBJECT)
      logosRight = std::max(logosRight, logo->m_vWorldPos.x + logo->m_rcHit[2]);
  }
  const float top = w.m_fCreditsScroll, bottom = top + w.m_creditsSize.y;
  // The band ends where the next copy or the close button begins.
  float next = std::min<float>(top + si->m_wVirtualHeight / 2.0f + w.m_creditsSize.y, si->m_wVirtualHeight);
  if (C3DContainer* close = w.m_pMenuDialog->m_pNavButtons->FindByType(NAV_CLOSE))
    next = std::min(next, close->m_vWorldPos.y - close->m_rcHit[1]);
  const POINT lt = d.ClientPoint(logosRight + 1.0f, top), rb = d.ClientPoint(si->m_wVirtualWidth - 1.0f, bottom);
  const POINT gapTop = d.ClientPoint(logosRight + 1.0f, bottom + 4.0f);
  const POINT gapEnd = d.ClientPoint(si->m_wVirtualWidth - 1.0f, next - 4.0f);
  pSeen->creditsText = {lt.x, lt.y, rb.x, rb.y};
  pSeen->creditsGap = {gapTop.x, gapTop.y, gapEnd.x, gapEnd.y};
}

// The level's menubar strip on the left and its toolbar band at the bottom.
void MeasureBars(PlayThroughDriver& d, FirstRun* pSeen) {
  CHiddenObjectsWorld& w = d.World();
  const float width = w.m_pSharedInfos->m_wVirtualWidth, height = w.m_pSharedInfos->m_wVirtualHeight;
  const float bar = w.m_pToolbar->GetBarHeight(), menubar = w.m_pToolbar->m_fMenubarWidth;
  const POINT m = d.ClientPoint(menubar - 1.0f, height - bar - 1.0f), t = d.ClientPoint(menubar, height - bar);
  const POINT end = d.ClientPoint(width - 1.0f, height - 1.0f);
  pSeen->menubar = {0, 0, m.x, m.y};
  pSeen->toolbar = {t.x, t.y, end.x, end.y};
  pSeen->picture = {t.x, 0, end.x, t.y};
}

TEST_F(PlayThroughTest, FromTheLogosThroughTheMenusIntoTheLevelAndBackAfterARestart) {
  PlayThroughDriver first;
  FirstRun seen;
  const int code = Play(first, [&](PlayThroughDriver& d) {
    ASSERT_TRUE(PlayToMainMenu(d));
    ASSERT_EQ(DialogId(d), eDialogMain);
    ASSERT_TRUE(d.ReadFrame(&seen.menu));
    POINT at;
    ASSERT_TRUE(d.FindMenuNode(kMenuPlay, &at, kScreenFrames));
    seen.playButton = ClientRectOf(d, d.World().m_pMenuDialog->m_pItems->FindByType(kMenuPlay));

    ASSERT_TRUE(CreateProfile(d, kPlayerName));
    seen.name = d.World().m_pSharedInfos->m_pGameData->m_szProfileName[0];
    ASSERT_TRUE(d.ClickMenuNode(kMenuNewNormal, kScreenFrames));
    ASSERT_TRUE(ReadIntoPlay(d));
    ASSERT_TRUE(d.RunFrames(30));
    ASSERT_TRUE(d.ReadFrame(&seen.level));
    MeasureBars(d, &seen);
    ASSERT_TRUE(PauseToMainMenu(d));

    ASSERT_TRUE(d.ClickMenuNode(kMenuOptions, kScreenFrames));
    ASSERT_TRUE(RunUntilDialog(d, eDialogOptions));
    ASSERT_TRUE(d.ClickMenuNode(kMenuCredits, kScreenFrames));
    ASSERT_TRUE(d.RunUntilState(eStateCredits, kScreenFrames));
    ASSERT_TRUE(d.RunUntilSettled(kScreenFrames));
    // The text scrolls up in a loop: once in the upper half the whole text and the band below
    // it are on screen.
    ASSERT_TRUE(d.RunUntil(
        "the credits in the upper half",
        [](CHiddenObjectsWorld& w) {
          return w.m_fCreditsScroll > 0.0f &&
                 w.m_fCreditsScroll + w.m_creditsSize.y < w.m_pSharedInfos->m_wVirtualHeight / 2.0f - 2.0f;
        },
        kScreenFrames));
    ASSERT_TRUE(d.ReadFrame(&seen.credits));
    MeasureCredits(d, &seen);
    ASSERT_TRUE(d.ClickMenuNode(NAV_CLOSE, kScreenFrames));
    // The credits close onto the options page they were opened from.
    ASSERT_TRUE(d.RunUntilState(eStateMainMenu, kScreenFrames));
    ASSERT_TRUE(RunUntilDialog(d, eDialogOptions));
    ASSERT_TRUE(d.ClickMenuNode(NAV_CLOSE, kScreenFrames));
    ASSERT_TRUE(RunUntilDialog(d, eDialogMain));

    ASSERT_TRUE(d.ClickMenuNode(kMenuQuit, kScreenFrames));
    ASSERT_TRUE(RunUntilDialog(d, eDialogQuit));
    ASSERT_TRUE(d.ClickMenuNode(kMenuYes, kScreenFrames));
    seen.quitConfirmed = true;
    EXPECT_TRUE(d.RunUntilGameEnds(kScreenFrames));
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(seen.quitConfirmed);
  EXPECT_TRUE(first.FocusedThroughout());
  EXPECT_TRUE(host::test::RecordedMessageBoxes().empty());
  for (int state : {eStateLogo2, eStateFadeToMenu, eStateLoadMenu, eStateMainMenu, eStateStartLevel, eStateLoadLevel,
                    eStateTutorial, eStatePlay, eStatePause, eStateLoadCredits, eStateCredits})
    EXPECT_TRUE(first.Visited(state)) << state;
  EXPECT_EQ(seen.name, kPlayerName);
  KeepFrame(seen.menu, "menu");
  KeepFrame(seen.level, "level");
  KeepFrame(seen.credits, "credits");
  // Ink where each screen's layout puts it: the menu's button, the level's bars, the credits'
  // lines, and none below the lines where the next copy has not come yet.
  EXPECT_GT(InkShare(seen.menu, seen.playButton), 0.5);
  EXPECT_GT(InkShare(seen.level, seen.menubar), 0.5);
  // The toolbar's black bar shows the names of the objects to find, and nothing covers them.
  EXPECT_GT(InkShare(seen.level, seen.toolbar), 0.004);
  EXPECT_LT(InkShare(seen.level, seen.toolbar), 0.5);
  EXPECT_GT(InkShare(seen.level, seen.picture), 0.9);
  EXPECT_GT(InkShare(seen.credits, seen.creditsText), 0.02);
  EXPECT_EQ(InkShare(seen.credits, seen.creditsGap), 0.0);
  // The profile was written when the game was left.
  EXPECT_TRUE(std::ifstream(UserFile("Tarn.v2.profile_normal_full_0.sav")));

  // The next start finds the player's name and the game to continue.
  host::test::RecordMessageBoxes(true);
  PlayThroughDriver second;
  std::u16string name;
  bool continued = false;
  EXPECT_EQ(Play(second, [&](PlayThroughDriver& d) {
              ASSERT_TRUE(PlayToMainMenu(d));
              name = d.World().m_pSharedInfos->m_pGameData->m_szProfileName[0];
              ASSERT_TRUE(d.ClickMenuNode(kMenuPlay, kScreenFrames));
              ASSERT_TRUE(RunUntilDialog(d, eDialogPlay));
              ASSERT_TRUE(d.ClickMenuNode(kMenuContinueNormal, kScreenFrames));
              ASSERT_TRUE(ReadIntoPlay(d));
              continued = true;
            }),
            0);
  EXPECT_EQ(name, kPlayerName);
  EXPECT_TRUE(continued);
  EXPECT_TRUE(host::test::RecordedMessageBoxes().empty());
}

TEST_F(PlayThroughTest, PlaysEveryLevelToTheEndOfTheGame) {
  PlayThroughDriver driver;
  ScenePlayRecord played;
  MiniGamePlayRecord games;
  std::vector<DWORD> kinds;
  bool finished = false, ended = false;
  EXPECT_EQ(Play(driver, [&](PlayThroughDriver& d) {
              ASSERT_TRUE(PlayToMainMenu(d));
              for (DWORD i = 0; i < d.World().m_nLevelCount; ++i) kinds.push_back(d.World().GetLevel(i)->m_nType);
              ASSERT_TRUE(CreateProfile(d, kPlayerName));
              ASSERT_TRUE(d.ClickMenuNode(kMenuNewNormal, kScreenFrames));
              ended = PlayTheGame(d, &played, &games);
              const GameData* data = d.World().m_pSharedInfos->m_pGameData;
              finished = data->m_saveSlots[PLAY_MODE_STORY][0].m_bFinished != 0;
            }),
            0);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(finished);
  EXPECT_TRUE(driver.FocusedThroughout());
  EXPECT_TRUE(host::test::RecordedMessageBoxes().empty());
  // Every scene in its order, each searched to its end; every mini-game won by its moves.
  std::vector<int> scenes;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == eTypeLevelScene) {
      scenes.push_back((int)i);
      continue;
    }
    SCOPED_TRACE(i);
    EXPECT_TRUE(IsMiniGameLevel(kinds[i]));
    EXPECT_TRUE(games.won[(int)i]);
    EXPECT_GE(games.moves[(int)i], 1);
  }
  EXPECT_EQ(played.levels, scenes);
  EXPECT_GE(played.found, (int)scenes.size());
  EXPECT_GE(played.exits, 1);
  EXPECT_EQ(played.hints, 1);
  EXPECT_GE(played.tooltipsOpened, 1);
  EXPECT_GE(played.questions, 1);
  ASSERT_FALSE(played.toolbarCounts.empty());
  EXPECT_EQ(*std::min_element(played.toolbarCounts.begin(), played.toolbarCounts.end()), 0);
  for (int state : {eStateLeaveLevel, eStateLoadMenuFromLevel, eStateLevelEndMenu, eStateFadeToMenu})
    EXPECT_TRUE(driver.Visited(state)) << state;

  // The next start reads the finished game back: the play page offers it again from the start.
  PlayThroughDriver second;
  bool finishedAfterRestart = false;
  EXPECT_EQ(Play(second, [&](PlayThroughDriver& d) {
              ASSERT_TRUE(PlayToMainMenu(d));
              ASSERT_TRUE(d.ClickMenuNode(kMenuPlay, kScreenFrames));
              ASSERT_TRUE(RunUntilDialog(d, eDialogPlay));
              finishedAfterRestart = d.World().m_pSharedInfos->m_pGameData->m_saveSlots[PLAY_MODE_STORY][0].m_bFinished != 0;
              POINT at;
              EXPECT_TRUE(d.FindMenuNode(kMenuRestartNormal, &at, kScreenFrames));
            }),
            0);
  EXPECT_TRUE(finishedAfterRestart);
}

TEST_F(PlayThroughTest, IntoTheFirstLevelWithOpenGL) {
  // The select-platform dialog is asked for, and the player picks the OpenGL renderer (id 4).
  const std::string ask = "ASK_ME_ON_START     = 0";
  ASSERT_NE(m_engineText.find(ask), std::string::npos);
  m_engineText.replace(m_engineText.find(ask), ask.size(), "ASK_ME_ON_START     = 1");
  host::test::AnswerDialogs([](HWND dialog, int) {
    const LRESULT count = SendDlgItemMessageW(dialog, IDC_RENDERER, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
      if (SendDlgItemMessageW(dialog, IDC_RENDERER, CB_GETITEMDATA, (WPARAM)i, 0) == 4)
        SendDlgItemMessageW(dialog, IDC_RENDERER, CB_SETCURSEL, (WPARAM)i, 0);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  PlayThroughDriver driver;
  int renderer = -1;
  ReadBackFrame menu, level;
  RECT playButton = {};
  FirstRun bars;
  EXPECT_EQ(Play(driver, [&](PlayThroughDriver& d) {
              const SharedInfos* si = d.World().m_pSharedInfos;
              if (si->m_selectedRenderer.pDescriptor) renderer = (int)si->m_selectedRenderer.pDescriptor->dwId;
              ASSERT_TRUE(PlayToMainMenu(d));
              ASSERT_TRUE(d.ReadFrame(&menu));
              POINT at;
              ASSERT_TRUE(d.FindMenuNode(kMenuPlay, &at, kScreenFrames));
              playButton = ClientRectOf(d, d.World().m_pMenuDialog->m_pItems->FindByType(kMenuPlay));
              ASSERT_TRUE(CreateProfile(d, u"Grace"));
              ASSERT_TRUE(d.ClickMenuNode(kMenuNewNormal, kScreenFrames));
              ASSERT_TRUE(ReadIntoPlay(d));
              ASSERT_TRUE(d.RunFrames(30));
              ASSERT_TRUE(d.ReadFrame(&level));
              MeasureBars(d, &bars);
            }),
            0);
  EXPECT_EQ(renderer, 4);
  EXPECT_TRUE(driver.FocusedThroughout());
  EXPECT_TRUE(host::test::RecordedMessageBoxes().empty());
  KeepFrame(menu, "menu.gl");
  KeepFrame(level, "level.gl");
  EXPECT_GT(InkShare(menu, playButton), 0.5);
  EXPECT_GT(InkShare(level, bars.menubar), 0.5);
  EXPECT_GT(InkShare(level, bars.toolbar), 0.004);
  EXPECT_LT(InkShare(level, bars.toolbar), 0.5);
  EXPECT_GT(InkShare(level, bars.picture), 0.9);
}

}  // namespace
