// The screen state machine and the pointer and keys of the world, over the game fixture's
// world: states requested at once or deferred, the focus freeze, the click road and the
// misclick penalty, and the developer keys.
#include <gtest/gtest.h>

#include <host_test.h>

#include "GameFixture.h"
#include "WindowMessage.h"

namespace {

// A level that counts the clicks the world gives it and answers as told.
class ClickLevel : public TestLevel {
 public:
  using TestLevel::TestLevel;
  // The count goes up before the answer, so a refused click shows in clicks as well. The failing
  // answer has its top bit set, which makes the HRESULT negative, and the world then takes the
  // click as a miss.
  HRESULT OnClick(float, float) override {
    ++clicks;
    return takes ? 0 : (HRESULT)0x80000001;
  }
  // With true, a release 3 or more units from its press does not reach OnClick. With false, even
  // one 10 units away does.
  bool IsViewScrollable() override { return scrollable; }
  bool IsToolbarHidden() override { return true; }
  bool IsHintDisabled() override { return true; }
  int GetZoomMode() override { return 0; }
  float GetMaxZoom() override { return 2.0f; }
  int clicks = 0;
  bool takes = false;
  bool scrollable = true;
};

// A tooltip whose zone takes every click.
class ZoneTooltip : public TestTooltip {
 public:
  using TestTooltip::TestTooltip;
  HRESULT OnClickZone(float, float) override {
    ++zoneClicks;
    return 0;
  }
  int zoneClicks = 0;
};

// The tests set fields of world, si and data directly and then call one entry point of the world,
// so each test must first put the state, the level and the focus it relies on in place.
class WorldScreensTest : public GameFixture {
 protected:
  // The base goes first because si and data are used right after it. Focus is given so that Frame
  // does not ask for a pause, and an m_nAbuseOverClick of 3 means that the third miss of a series
  // asks for the penalty.
  void SetUp() override {
    GameFixture::SetUp();
    si->m_bFocused = 1;
    data->m_fAbuseWindow = 1.0f;
    data->m_fAbuseShown = 2.0f;
    data->m_nAbuseOverClick = 3;
  }
  // Forced keys live in the host and not in this fixture, so they are let go here. A Control key
  // left down would turn deferred requests of a later developer mode test into immediate ones.
  void TearDown() override {
    host::test::ForceKeyState(VK_CONTROL, false);
    host::test::ForceKeyState(VK_SHIFT, false);
    GameFixture::TearDown();
  }
  // The index is the vector's size before the push, so the first level gets 0. The world's pointer
  // and count are set again after each push because the vector may have moved its storage.
  ClickLevel* AddClickLevel() {
    ClickLevel* level = new ClickLevel(si, (WORD)levels.size());
    EXPECT_EQ(level->Create(), 0);
    levels.push_back(level);
    world.m_ppLevels = levels.data();
    world.m_nLevelCount = (DWORD)levels.size();
    return level;
  }
  // The fields are written without SetState, so entering play has no side effects. The cleared
  // m_nNextState lets a test read any later value there as a request it caused itself.
  void PlayIn(CLevel* level) {
    world.m_nCurrentLevel = level->m_nIndex;
    world.m_nState = eStatePlay;
    world.m_nNextState = eStateNone;
  }
  // A press and a release dx units apart.
  void Click(float x, float y, float dx = 0.0f) {
    // The button flag is set by hand because the calls go straight to the world, with no window
    // message to set it. The flag is already 0 when OnPointerUp runs.
    si->m_mouseDown[0] = 1;
    world.OnPointerDown(x, y, 0);
    si->m_mouseDown[0] = 0;
    world.OnPointerUp(x + dx, y, 0);
  }
  HRESULT Key(WPARAM key) {
    WindowMessage message = {};
    message.uMessage = WM_KEYDOWN;
    message.wParam = key;
    return world.OnMessage(&message);
  }
};

// The second argument of SetState decides when: 1 leaves m_nState alone and fills m_nNextState, 0
// changes m_nState within the call.
TEST_F(WorldScreensTest, SetStateAtOnceOrDeferredAndForgetsAClick) {
  world.m_nState = eStateMainMenu;
  // These three fields are filled first so that the zeros below prove something. The request
  // itself clears them, even a deferred one, so a press made on the old screen cannot act on the
  // next.
  si->m_mouseDown[0] = 1;
  si->m_mouseClicked[0] = 1;
  world.m_nLevelBusy = 2;
  world.SetState(eStateLoadCredits, 1);
  EXPECT_EQ(world.m_nState, eStateMainMenu);
  EXPECT_EQ(world.m_nNextState, eStateLoadCredits);
  EXPECT_EQ(si->m_mouseDown[0], 0);
  EXPECT_EQ(si->m_mouseClicked[0], 0);
  EXPECT_EQ(world.m_nLevelBusy, 0);
  // A second request in the same frame wins.
  world.SetState(eStateLoadLegals, 1);
  EXPECT_EQ(world.m_nNextState, eStateLoadLegals);
  // An immediate change does not drop the waiting request: eStateLoadLegals is still there for
  // ApplyNextState, and m_nPreviousState goes from the main menu to the fade.
  world.SetState(eStateFadeToMenu, 0);
  EXPECT_EQ(world.m_nState, eStateFadeToMenu);
  EXPECT_EQ(world.m_nPreviousState, eStateMainMenu);
  world.ApplyNextState();
  EXPECT_EQ(world.m_nState, eStateLoadLegals);
  EXPECT_EQ(world.m_nPreviousState, eStateFadeToMenu);
  EXPECT_EQ(world.m_nNextState, eStateNone);
}

TEST_F(WorldScreensTest, ControlMakesChangesImmediateOnlyInDeveloperMode) {
  world.m_nState = eStateMainMenu;
  // Control is down for both requests. The first is still deferred, so developer mode alone makes
  // the difference for the second.
  host::test::ForceKeyState(VK_CONTROL, true);
  world.SetState(eStateLoadCredits, 1);
  EXPECT_EQ(world.m_nState, eStateMainMenu);
  data->m_bDeveloperMode = 1;
  world.SetState(eStateLoadLegals, 1);
  EXPECT_EQ(world.m_nState, eStateLoadLegals);
}

TEST_F(WorldScreensTest, ADeferredChangeTakesEffectAtTheEndOfTheRender) {
  world.m_nState = eStateMainMenu;
  world.SetState(eStateLoadCredits, 1);
  // Render applies the waiting request itself, which is why no ApplyNextState call stands here.
  world.Render();
  EXPECT_EQ(world.m_nState, eStateLoadCredits);
  EXPECT_EQ(world.m_nPreviousState, eStateMainMenu);
  EXPECT_EQ(world.m_nNextState, eStateNone);
}

TEST_F(WorldScreensTest, LosingFocusInPlayPausesOnceAndFreezesTheGame) {
  ClickLevel* level = AddClickLevel();
  level->GiveParams(1);
  PlayIn(level);
  data->m_nPlayMode = PLAY_MODE_STORY;
  // Two frames without focus give one request: the pause is asked for when the focus goes, not
  // again while it stays away.
  si->m_bFocused = 0;
  world.Frame();
  world.Frame();
  EXPECT_EQ(world.requests, (std::vector<std::string>{"Pause"}));
  // Frozen: no play time while unfocused.
  EXPECT_EQ(data->m_saveSlots[PLAY_MODE_STORY][0].m_fPlayTicks, 0.0f);
  si->m_bFocused = 1;
  world.Frame();
  EXPECT_GT(data->m_saveSlots[PLAY_MODE_STORY][0].m_fPlayTicks, 0.0f);
  // A new loss of focus pauses again.
  si->m_bFocused = 0;
  world.Frame();
  EXPECT_EQ(world.requests.size(), 2u);
}

TEST_F(WorldScreensTest, PlayTimeRunsOnlyInThePlayingStates) {
  ClickLevel* level = AddClickLevel();
  level->GiveParams(1);
  world.m_nCurrentLevel = 0;
  for (int state : {eStateMainMenu, eStateObjective, eStateTutorial, eStateLoadMenu, eStatePause}) {
    world.m_nState = state;
    // Cleared in every round, so a request left by one Frame cannot decide the state of the next.
    world.m_nNextState = eStateNone;
    world.Frame();
  }
  EXPECT_EQ(data->m_saveSlots[PLAY_MODE_STORY][0].m_fPlayTicks, 0.0f);
  // The penalty counts as play time, and one Frame adds exactly 1. The 10 left keep the penalty
  // from ending within this frame.
  world.m_nState = eStateAbusePenalty;
  world.m_fAbuseRemaining = 10.0f;
  world.Frame();
  EXPECT_EQ(data->m_saveSlots[PLAY_MODE_STORY][0].m_fPlayTicks, 1.0f);
}

TEST_F(WorldScreensTest, TheLevelStartRuleEntersTheLevelStart) {
  AddClickLevel();
  world.m_nState = eStateMainMenu;
  // A selected level is enough: Frame sees level 0 chosen in the main menu and files the start as
  // a deferred request, so the check reads m_nNextState.
  world.m_nSelectedLevel = 0;
  world.Frame();
  EXPECT_EQ(world.m_nNextState, eStateStartLevel);
}

TEST(WorldClick, ThreeUnitsIsNeitherAClickNorAPan) {
  // Both limits are strict, so 2.9 and 3.1 fall on either side of 3 and no case here is a click
  // and a pan at once.
  struct {
    float distance;
    bool click, pan;
  } cases[] = {{0.0f, true, false}, {2.9f, true, false}, {3.0f, false, false}, {3.1f, false, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsClickRelease(c.distance), c.click) << c.distance;
    EXPECT_EQ(IsPanRelease(c.distance), c.pan) << c.distance;
  }
}

TEST_F(WorldScreensTest, AReleaseReachesTheSceneOnlyAsAClick) {
  ClickLevel* level = AddClickLevel();
  PlayIn(level);
  Click(100, 100, 2.9f);
  EXPECT_EQ(level->clicks, 1);
  Click(100, 100, 3.0f);
  Click(100, 100, 3.1f);
  EXPECT_EQ(level->clicks, 1);
  // A level that cannot pan takes every release as a click.
  level->scrollable = false;
  Click(100, 100, 10.0f);
  EXPECT_EQ(level->clicks, 2);
}

TEST_F(WorldScreensTest, ATooltipZoneTakesTheClickBeforeTheScene) {
  ClickLevel* level = AddClickLevel();
  ZoneTooltip* tooltip = new ZoneTooltip(si, 0);
  tooltips.push_back(tooltip);
  world.m_ppTooltips = tooltips.data();
  world.m_nTooltipCount = 1;
  PlayIn(level);
  // Five clicks are more than the three misses that start a penalty, so the check of m_nNextState
  // would fail if clicks on a zone were counted.
  for (int i = 0; i < 5; ++i) Click(100, 100);
  EXPECT_EQ(tooltip->zoneClicks, 5);
  EXPECT_EQ(level->clicks, 0);
  // Not counted as misses.
  EXPECT_EQ(world.m_nNextState, eStateNone);
}

TEST_F(WorldScreensTest, MissesCloseTogetherStartThePenalty) {
  ClickLevel* level = AddClickLevel();
  PlayIn(level);
  world.m_fAbuseTimer = 30.0f;  // the window is over: the first miss starts a series
  Click(10, 10);
  Click(10, 10);
  EXPECT_EQ(world.m_nNextState, eStateNone);
  // A hit restarts the series.
  level->takes = true;
  // The hit sets the count to 1 and not to 0. Three more misses follow before the penalty is
  // expected.
  Click(10, 10);
  level->takes = false;
  EXPECT_EQ(world.m_nAbuseCount, 1);
  Click(10, 10);  // a new series (the window was set full by the hit)
  Click(10, 10);
  Click(10, 10);
  EXPECT_EQ(world.m_nNextState, eStateAbusePenalty);
  // The remaining time is filled together with the request, before the state has changed: an
  // m_fAbuseShown of 2 gives 60.
  EXPECT_EQ(world.m_fAbuseRemaining, 60.0f);
}

TEST_F(WorldScreensTest, MissesInTheExitStateStartANewSeries) {
  ClickLevel* level = AddClickLevel();
  PlayIn(level);
  // In this level state each miss begins again at 1, so five in a row do not reach the limit of 3.
  level->m_nLevelState = LEVEL_STATE_EXITS;
  for (int i = 0; i < 5; ++i) Click(10, 10);
  EXPECT_EQ(world.m_nAbuseCount, 1);
  EXPECT_EQ(world.m_nNextState, eStateNone);
}

TEST_F(WorldScreensTest, DeveloperKeysDoNothingWithoutDeveloperMode) {
  // The same three keys are pressed twice, and between the two rounds nothing but the mode
  // changes. In this state Escape asks for the next logo.
  world.m_nState = eStateLogo1;
  EXPECT_EQ(Key(VK_ESCAPE), 0);
  EXPECT_EQ(Key(VK_F3), 0);
  EXPECT_EQ(Key(VK_DIVIDE), 0);
  EXPECT_EQ(world.m_nNextState, eStateNone);
  EXPECT_EQ(data->m_bDebugOverlay, 0);
  EXPECT_EQ(world.m_fSpeedFactor, 1.0f);
  data->m_bDeveloperMode = 1;
  Key(VK_F3);
  Key(VK_DIVIDE);
  Key(VK_ESCAPE);
  EXPECT_EQ(data->m_bDebugOverlay, 1);
  EXPECT_EQ(world.m_fSpeedFactor, 0.0f);
  EXPECT_EQ(world.m_nNextState, eStateLogo2);
  // The speed stands at 0 after VK_DIVIDE, so one press of VK_ADD shows its step of 0.2 alone.
  Key(VK_ADD);
  EXPECT_FLOAT_EQ(world.m_fSpeedFactor, 0.2f);
}

TEST_F(WorldScreensTest, TheFirstPinchEventOnlyTakesTheReference) {
  ClickLevel* level = AddClickLevel();
  PlayIn(level);
  // The two points are 100 apart, which becomes the reference, and the mouse goes to their middle,
  // (100 + 200) / 2 = 150. With nothing to compare against yet, the zoom stays still.
  world.OnPinch(100, 100, 200, 100);
  EXPECT_EQ(world.m_fCameraZoomStep, 0.0f);
  EXPECT_EQ(world.m_fPinchDistance, 100.0f);
  EXPECT_EQ(si->m_fMouseX, 150.0f);
  world.OnPinch(100, 100, 300, 100);
  EXPECT_FLOAT_EQ(world.m_fCameraZoomStep, 0.5f);
  // A release ends the pinch. The distance of 0 means that there is no reference, so the next
  // pinch has to take a new one instead of jumping from the old distance.
  world.OnPointerUp(0, 0, 0);
  EXPECT_EQ(world.m_fPinchDistance, 0.0f);
}

TEST_F(WorldScreensTest, ADragInPlayMovesTheCameraAndTheClampedParallax) {
  ClickLevel* level = AddClickLevel();
  PlayIn(level);
  si->m_mouseDown[0] = 1;
  world.OnPointerDown(100, 100, 0);
  world.OnPointerMove(400, 100, 0);
  EXPECT_EQ(world.m_vCameraPos.x, 300.0f);
  EXPECT_EQ(data->m_vParallax.x, 1.0f);  // 300 / 1024 x 5, clamped
  // Moves count from the last point and not from the press. Going back by 100 takes 0.488 from the
  // clamped 1 and leaves about 0.512, while 200 units from the press would give 0.977, so what the
  // clamp cut off is lost.
  world.OnPointerMove(300, 100, 0);
  EXPECT_FLOAT_EQ(data->m_vParallax.x, 1.0f - 100.0f / 1024.0f * 5.0f);
}

TEST_F(WorldScreensTest, TheTiltTakesAReferenceFirst) {
  world.OnAccelerometer(0.3f, 0.1f);
  EXPECT_EQ(world.m_bTiltCalibrated, 1);
  EXPECT_EQ(data->m_vParallax.x, 0.0f);
  si->m_iOrientation = 4;
  // The differences from the reference are 0.1 and 0.15. In this orientation they come out as 0.5
  // and 0.6, five and four times as much.
  world.OnAccelerometer(0.4f, 0.25f);
  EXPECT_FLOAT_EQ(data->m_vParallax.x, 0.5f);
  EXPECT_FLOAT_EQ(data->m_vParallax.y, 0.6f);
}

}  // namespace
