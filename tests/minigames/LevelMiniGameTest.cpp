// The layer the mini-games share, through a minimal game: its fixed answers, its param
// records, the charges, the bar, the click dispatch, the hand-back after a win and the leave.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ByteStream.h"
#include "CaseNames.h"
#include "LevelKinds.h"
#include "MiniGameFixture.h"
#include "MiniGames.h"
#include "render/3DTexture.h"

namespace {

// The top bit is set, so this HRESULT is negative and counts as a failure. The tests compare
// against this exact code, so another failure code would not pass.
const HRESULT kFail = (HRESULT)0x80000001;
// The solve and skip buttons' places on the 1024 x 768 screen.
const char kSolveBurst[] = "972.8,591.36 1 6 3 2 ffffffff none";
// 972.8 is 0.95 of 1024, while 591.36 and 683.52 are 0.77 and 0.89 of 768. The two strings differ
// only in y, so a burst at the wrong button shows up in the comparison. The click test aims at the
// same points.
const char kSkipBurst[] = "972.8,683.52 1 6 3 2 ffffffff none";

using LevelMiniGameTest = MiniGameFixture;

TEST_F(LevelMiniGameTest, AnswersAsAFixedScreenWithoutToolbarHintOrStars) {
  EXPECT_EQ(game->GetZoomMode(), 1);
  EXPECT_TRUE(game->IsMissClickPenaltyOff());
  EXPECT_TRUE(game->IsCameraFixed());
  EXPECT_FALSE(game->IsMenubarHidden());
  EXPECT_TRUE(game->IsToolbarHidden());
  EXPECT_TRUE(game->IsHintChargeStopped());
  EXPECT_TRUE(game->IsHintDisabled());
  EXPECT_FALSE(game->IsTutorialRepeated());
  EXPECT_TRUE(game->HasNoStars());
  EXPECT_TRUE(game->IsStarTimeBonusOff());
  EXPECT_FALSE(game->IsHintEnabled());
  // The param's own bytes say otherwise; the game's answers stand.
  Param(0)->m_bCameraFixed = 0;
  Param(0)->m_bToolbarHidden = 0;
  Param(0)->m_nZoomMode = 2;
  EXPECT_TRUE(game->IsCameraFixed());
  EXPECT_TRUE(game->IsToolbarHidden());
  EXPECT_EQ(game->GetZoomMode(), 1);
}

TEST_F(LevelMiniGameTest, ParamsAreZeroedRecordsOfTheGamesOwnType) {
  // Params 0 to 2 exist in the fixture's game, so 3 is the first index past the end and must give
  // null, not the address behind the array.
  EXPECT_EQ(game->GetParam(3), nullptr);
  TestParam* second = static_cast<TestParam*>(game->GetParam(1));
  // The added 1 steps by the size of TestParam. The check holds only when the array is laid out in
  // the game's own record type; a step of the base record's size would land inside param 0.
  EXPECT_EQ(second, static_cast<TestParam*>(game->GetParam(0)) + 1);
  EXPECT_EQ(second->m_nOwnField, 0);
  EXPECT_EQ(second->m_wWinSound, 0);
  game->m_nCurrentParam = 2;
  EXPECT_EQ(game->CurrentGameParam(), game->GetParam(2));
  EXPECT_EQ(game->CurrentMiniGameParam(), game->GetParam(2));

  // This game gets no params. AllocParams still answers 0 but leaves the array null, and both
  // getters must pass that on as null instead of indexing from it.
  CTestMiniGame none(si, 1);
  EXPECT_EQ(none.AllocParams(), 0);
  EXPECT_EQ(none.m_pParams, nullptr);
  EXPECT_EQ(none.GetParam(0), nullptr);
  EXPECT_EQ(none.CurrentMiniGameParam(), nullptr);
}

// One run of both countdowns. A minute is 1800 units and a frame takes off the frame factor, so a
// button is ready at the first frame where frame times factor reaches minutes times 1800.
struct ChargeCase {
  std::string name;
  int solveMinutes, skipMinutes;
  double frameFactor;
  int solveReadyFrame, skipReadyFrame;  // 0: never within the run
  int frames;
};

class ChargeCountdown : public MiniGameFixture, public testing::WithParamInterface<ChargeCase> {};

// With factor 7, 1800 / 7 is 257.1 and 5400 / 7 is 771.4, so the buttons are ready at frames 258
// and 772. With factor 2000 the solve charge goes in one frame and the skip charge in three. Each
// run goes on past the last ready frame, so a second burst would be caught.
INSTANTIATE_TEST_SUITE_P(
    OverFrames, ChargeCountdown,
    testing::Values(ChargeCase{"landing exactly on 0", 1, 3, 1.0, 1800, 5400, 5500},
                    ChargeCase{"passing 0", 1, 3, 7.0, 258, 772, 800},
                    ChargeCase{"a long frame", 1, 3, 2000.0, 1, 3, 5},
                    ChargeCase{"no solve minutes", 0, 1, 1.0, 0, 1800, 2000}),
    NameOfCase());

TEST_P(ChargeCountdown, ReadiesEachButtonOnceWithOneBurst) {
  // With no solve minutes the countdown starts at 0, yet the button must not turn ready: the
  // checks in the loop then require its charging form to stay on for the whole run.
  const ChargeCase& c = GetParam();
  Charges(c.solveMinutes, c.skipMinutes);
  si->m_dFrameFactor = c.frameFactor;
  game->ResetCharges(game->bar);
  EXPECT_EQ(data->m_fSolveChargeLeft, c.solveMinutes * 1800.0f);
  EXPECT_EQ(data->m_fSkipChargeLeft, c.skipMinutes * 1800.0f);
  int solveReady = 0, skipReady = 0;
  for (int frame = 1; frame <= c.frames; ++frame) {
    game->Update();
    // Only the first ready frame is kept. The variable stays 0 when the flag never comes on, which
    // is what the case's 0 stands for.
    if (!solveReady && game->bar[eBarSolveReady]) solveReady = frame;
    if (!skipReady && game->bar[eBarSkipReady]) skipReady = frame;
    // One form of each pair at a time.
    ASSERT_NE(game->bar[eBarSolveReady], game->bar[eBarSolveCharging]) << frame;
    ASSERT_NE(game->bar[eBarSkipReady], game->bar[eBarSkipCharging]) << frame;
  }
  EXPECT_EQ(solveReady, c.solveReadyFrame);
  EXPECT_EQ(skipReady, c.skipReadyFrame);
  // The countdown has to stop at 0 itself: with factor 7, 258 frames take off 1806, which would
  // leave -6 without a floor.
  EXPECT_EQ(data->m_fSolveChargeLeft, 0.0f);
  EXPECT_EQ(data->m_fSkipChargeLeft, 0.0f);
  std::vector<std::string> bursts;
  if (c.solveReadyFrame) bursts.push_back(kSolveBurst);
  bursts.push_back(kSkipBurst);
  // The bursts are compared in the order they were fired, so the expected list is turned round
  // when the skip button is ready first.
  if (c.solveReadyFrame > c.skipReadyFrame) std::swap(bursts.front(), bursts.back());
  EXPECT_EQ(particles->bursts, bursts);
}

TEST_F(LevelMiniGameTest, EnteringAParamStartsItWithBothChargesFull) {
  // The last param ended with both buttons ready.
  game->m_bParamDone = 1;
  game->bar[eBarSolveReady] = game->bar[eBarSkipReady] = 1;
  // Entering has to undo all of the state set above: it clears the done flag, refills both
  // countdowns, swaps the ready forms for the charging ones and loads the bar's picture.
  ASSERT_EQ(game->EnterParam(LEVEL_STATE_START, game->bar), 0);
  EXPECT_EQ(game->m_bParamDone, 0);
  EXPECT_EQ(data->m_fSolveChargeLeft, 1800.0f);
  EXPECT_EQ(data->m_fSkipChargeLeft, 5400.0f);
  EXPECT_TRUE(game->bar[eBarSolveCharging] && game->bar[eBarSkipCharging]);
  EXPECT_TRUE(menu->m_apTextures[eMenuTextureGames]->IsLoaded());
  EXPECT_FALSE(game->bar[eBarSolveReady] || game->bar[eBarSkipReady]);
  // Pairs with the load made inside EnterParam.
  game->ReleaseBarTexture();
}

TEST_F(LevelMiniGameTest, UsingTheSolveButtonChargesItAgain) {
  game->ResetCharges(game->bar);
  // 6000 is more than the longer charge of 5400, so a single Update makes both buttons ready.
  si->m_dFrameFactor = 6000.0;
  game->Update();
  ASSERT_TRUE(game->bar[eBarSolveReady] && game->bar[eBarSkipReady]);
  si->m_dFrameFactor = 1.0;
  // Only the solve pair starts over; the skip button keeps its ready form. ResetCharges further
  // down is the call that restarts both.
  game->RestartSolveCharge(game->bar);
  EXPECT_EQ(data->m_fSolveChargeLeft, 1800.0f);
  EXPECT_TRUE(game->bar[eBarSolveCharging] && !game->bar[eBarSolveReady]);
  EXPECT_TRUE(game->bar[eBarSkipReady]);
  game->ResetCharges(game->bar);
  EXPECT_EQ(data->m_fSkipChargeLeft, 5400.0f);
  EXPECT_TRUE(game->bar[eBarSolveCharging] && game->bar[eBarSkipCharging]);
  EXPECT_FALSE(game->bar[eBarSolveReady] || game->bar[eBarSkipReady]);
}

TEST_F(LevelMiniGameTest, TheCountdownsFollowTheProgressRecord) {
  data->m_fSolveChargeLeft = 250.5f;
  data->m_fSkipChargeLeft = 0.0f;
  ByteStream stream;
  ASSERT_EQ(game->SaveCharges(&stream), 0);
  ASSERT_EQ(stream.Bytes().size(), 8u);
  // Both values are spoiled so that the load has to bring them back from the stream.
  data->m_fSolveChargeLeft = data->m_fSkipChargeLeft = 77.0f;
  ASSERT_EQ(game->LoadCharges(&stream), 0);
  EXPECT_EQ(data->m_fSolveChargeLeft, 250.5f);
  EXPECT_EQ(data->m_fSkipChargeLeft, 0.0f);

  // Seven of the eight bytes leave the first float whole and the second one byte short, which must
  // fail the load.
  ByteStream cut(stream.Bytes().substr(0, 7));
  EXPECT_EQ(game->LoadCharges(&cut), kFail);
  EXPECT_EQ(data->m_fSolveChargeLeft, 250.5f);

  // A profile is the user's file: what it says is brought within the charges.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each value is limited to its own button's full charge: 1e30 becomes 1800 for solve and 5400
  // for skip, -3 becomes 0, and 1799 fits both and stays. NaN compares false with everything, so
  // plain range checks would let it through; it has to come out as a full charge.
  const struct {
    float stored, solve, skip;
  } values[] = {{nan, 1800.0f, 5400.0f}, {-3.0f, 0.0f, 0.0f}, {1e30f, 1800.0f, 5400.0f}, {1799.0f, 1799.0f, 1799.0f}};
  for (const auto& v : values) {
    ByteStream odd;
    odd.Write(&v.stored, 4, 1);
    odd.Write(&v.stored, 4, 1);
    ASSERT_EQ(game->LoadCharges(&odd), 0);
    EXPECT_EQ(data->m_fSolveChargeLeft, v.solve) << v.stored;
    EXPECT_EQ(data->m_fSkipChargeLeft, v.skip) << v.stored;
  }
}

TEST_F(LevelMiniGameTest, TheBarShowsTheIdsWhoseFlagsAreSetAndTheExitsStateShowsNone) {
  for (int id : {0, 3, 5, 8, 17}) game->bar[id] = 1;
  menu->ShowBarButtons(0x10);
  game->Render();
  EXPECT_EQ(BarShown(), (std::vector<int>{0, 3, 5, 8, 17}));
  const size_t drawn = renderer->drawCalls.size();
  EXPECT_GT(drawn, 0u);

  // The shown buttons and the recorded draw calls are both cleared first, so whatever is found
  // afterwards comes from the second Render.
  menu->HideButtonBar();
  game->m_nLevelState = LEVEL_STATE_EXITS;
  renderer->drawCalls.clear();
  game->Render();
  EXPECT_TRUE(BarShown().empty());
  EXPECT_TRUE(renderer->drawCalls.empty());
}

TEST_F(LevelMiniGameTest, AClickGoesToTheStarFirstThenTheBar) {
  // A star under the solve button.
  CStars stars(si);
  stars.m_fStarRadius = 30.0f;
  world.m_pStars = &stars;
  // An identity camera lets the star's position be given in the same numbers as the click.
  math.MatrixIdentity(&data->m_matSceneCamera);
  game->m_wStarCount = 1;
  game->m_pLevelStars = new LevelStar[1]();
  game->m_pLevelStars[0].m_vPosition = {972.8f, 591.36f, 0.0f};
  game->m_pLevelStars[0].m_nFlags = SUBOBJECT_TO_FIND | SUBOBJECT_VISIBLE;
  game->m_wCurrentStar = 0;
  game->bar[eBarSolveReady] = game->bar[eBarSkipReady] = 1;
  game->Render();

  Click(972.8f, 591.36f);
  // The star takes the click: the answer is 0, the star is marked found and the bar hears nothing.
  EXPECT_EQ(game->OnClick(972.8f, 591.36f), 0);
  EXPECT_TRUE(game->barClicks.empty());
  EXPECT_TRUE(game->m_pLevelStars[0].m_nFlags & SUBOBJECT_FOUND);
  // The star is found: the same click reaches the bar now.
  EXPECT_EQ(game->OnClick(972.8f, 591.36f), 0);
  Click(972.8f, 683.52f);
  EXPECT_EQ(game->OnClick(972.8f, 683.52f), 0);
  Click(500.0f, 400.0f);
  EXPECT_EQ(game->OnClick(500.0f, 400.0f), 0);
  // The click at 500, 400 hits no button but still reaches the bar handler, as BAR_NONE. The first
  // click is absent because the star took it.
  EXPECT_EQ(game->barClicks, (std::vector<int>{eBarSolveReady, eBarSkipReady, BAR_NONE}));

  game->barClicks.clear();
  // While the game animates, and again in the exits state, a click on a ready button is refused
  // with the failure code and never reaches the bar handler.
  game->animating = true;
  Click(972.8f, 683.52f);
  EXPECT_EQ(game->OnClick(972.8f, 683.52f), kFail);
  game->animating = false;
  game->m_nLevelState = LEVEL_STATE_EXITS;
  EXPECT_EQ(game->OnClick(972.8f, 683.52f), kFail);
  EXPECT_TRUE(game->barClicks.empty());
}

struct HandBackCase {
  std::string name;
  DWORD playMode;
  int nextLevel, nextParam;
  bool won;
  // What stands in the way: the param failed, the world's busy flags, the objective view.
  bool failed;
  int tooltipBusy, levelBusy;
  int worldState, worldNextState;
  // Chooses what else holds the hand-back up. eGateObjectiveView waits while the world's state or
  // next state is the objective view; eGateExitsState ignores that view and stops in the game's
  // own exits state.
  HandBackGate gate;
  DWORD levelState;
  // The request made, or "exits" for the exits state, or "" for nothing.
  std::string outcome;
};

class HandBack : public MiniGameFixture, public testing::WithParamInterface<HandBackCase> {};

// Builds a case with nothing in the way, so the outcome depends only on the play mode and the two
// targets.
HandBackCase Won(const std::string& name, DWORD mode, int nextLevel, int nextParam, const std::string& outcome) {
  return {name, mode, nextLevel, nextParam, true, false, 0, 0, eStatePlay, 0, eGateObjectiveView, LEVEL_STATE_START,
          outcome};
}
// A won case with one thing in the way of its hand-back.
template <typename Change>
HandBackCase Blocked(const std::string& name, Change change) {
  // Left unchanged, this case would ask for GoToLevel 2, so an empty outcome can only come from
  // the one change.
  HandBackCase c = Won(name, PLAY_MODE_STORY, 2, 1, "");
  change(c);
  return c;
}

// The cases fix an order of choice: bonus play first, then the next level, then the next param,
// then the exits state. The fixture has 5 levels and 3 params. Level 5 equals the count and
// finishes the game; level 6 is out of range, so the choice falls through to param 1. Param 3 is
// out of range too, which leaves the exits.
INSTANTIATE_TEST_SUITE_P(
    AfterAWin, HandBack,
    testing::Values(
        Won("bonus play goes back to the panel", PLAY_MODE_BONUS, 2, 1, "OpenMoreBonus"),
        Won("the level count finishes the game", PLAY_MODE_STORY, 5, 1, "FinishGame 0"),
        Won("a next level", PLAY_MODE_STORY, 2, 1, "GoToLevel 2"),
        Won("a next level in timed play", PLAY_MODE_TIME_ATTACK, 0, -1, "GoToLevel 0"),
        Won("a next param", PLAY_MODE_STORY, -1, 2, "GoToParam 2"),
        Won("neither", PLAY_MODE_STORY, -1, -1, "exits"),
        Won("a level past the count is none", PLAY_MODE_STORY, 6, 1, "GoToParam 1"),
        Won("a negative level is none", PLAY_MODE_STORY, -7, -1, "exits"),
        Won("the param count is no param", PLAY_MODE_STORY, -1, 3, "exits"),
        Won("a negative param is none", PLAY_MODE_STORY, -1, -2, "exits"),
        Blocked("not won", [](HandBackCase& c) { c.won = false; }),
        Blocked("the param failed", [](HandBackCase& c) { c.failed = true; }),
        Blocked("a tooltip fades", [](HandBackCase& c) { c.tooltipBusy = 1; }),
        Blocked("the level is busy", [](HandBackCase& c) { c.levelBusy = 1; }),
        Blocked("the objective view is shown", [](HandBackCase& c) { c.worldState = eStateObjective; }),
        Blocked("the objective view is coming", [](HandBackCase& c) { c.worldNextState = eStateObjective; }),
        Blocked("shooting in its exits state",
                [](HandBackCase& c) {
                  c.gate = eGateExitsState;
                  c.levelState = LEVEL_STATE_EXITS;
                }),
        [] {
          HandBackCase c = Won("shooting ignores the objective view", PLAY_MODE_STORY, 2, 1, "GoToLevel 2");
          c.gate = eGateExitsState;
          c.worldState = eStateObjective;
          return c;
        }()),
    NameOfCase());

TEST_P(HandBack, DecidesWhereThePlayGoesAndAsksAgainEveryFrame) {
  const HandBackCase& c = GetParam();
  data->m_nPlayMode = c.playMode;
  // The targets are read from the current param's record, so they are set on param 1 and not on
  // the first one.
  game->m_nCurrentParam = 1;
  Param(1)->m_nNextLevel = c.nextLevel;
  Param(1)->m_nNextParam = c.nextParam;
  game->won = c.won;
  game->m_bParamFailed = c.failed;
  game->gate = c.gate;
  game->m_nLevelState = c.levelState;
  world.m_nTooltipBusy = c.tooltipBusy;
  world.m_nLevelBusy = c.levelBusy;
  world.m_nState = c.worldState;
  world.m_nNextState = c.worldNextState;

  // The answer is 0 even when the hand-back is held up; waiting is not a failure.
  EXPECT_EQ(game->UpdateGameFlow(), 0);
  // Going to the exits is the game's own change of state and asks nothing of the world, so there
  // is no request to repeat.
  if (c.outcome == "exits") {
    EXPECT_TRUE(world.flow.empty());
    EXPECT_EQ(game->m_nLevelState, LEVEL_STATE_EXITS);
    return;
  }
  EXPECT_EQ(game->m_nLevelState, c.levelState);
  if (c.outcome.empty()) {
    EXPECT_TRUE(world.flow.empty());
    return;
  }
  EXPECT_EQ(world.flow, std::vector<std::string>{c.outcome});
  // The request only records a wish: until the world leaves the state it is made again.
  game->UpdateGameFlow();
  EXPECT_EQ(world.flow, (std::vector<std::string>{c.outcome, c.outcome}));
}

struct LeaveCase {
  std::string name;
  bool paramDone;
  int textId;
  BYTE repeat, shown;
  std::vector<int> queuedAfterTwo;
  BYTE shownAfter;
  bool objective;
};

class PrepareLeave : public MiniGameFixture, public testing::WithParamInterface<LeaveCase> {};

// A text that does not repeat is queued by the first call and marked shown, so the second call
// skips it: {7}. A repeating text is queued by both calls and its shown mark stays 0: {7, 7}. A
// finished param queues nothing, even with a repeating text.
INSTANTIATE_TEST_SUITE_P(
    LeaveTexts, PrepareLeave,
    testing::Values(LeaveCase{"a text shown once", false, 7, 0, 0, {7}, 1, true},
                    LeaveCase{"a text that repeats", false, 7, 1, 0, {7, 7}, 0, true},
                    LeaveCase{"a text already shown", false, 7, 0, 1, {}, 1, true},
                    LeaveCase{"no text", false, -1, 0, 0, {}, 0, true},
                    LeaveCase{"the param done", true, 7, 1, 0, {}, 0, false}),
    NameOfCase());

TEST_P(PrepareLeave, QueuesTheLeaveTextAndTheObjectiveWhileTheParamIsNotDone) {
  const LeaveCase& c = GetParam();
  game->m_nCurrentParam = 2;
  game->m_bParamDone = c.paramDone;
  LevelParam* p = game->GetParam(2);
  p->m_leaveText = {c.textId, c.repeat, 0, c.shown};
  p->m_objectiveOnLeave = {12, 0, 0, 0};
  // Two calls in a row tell a text shown once from one that repeats.
  EXPECT_EQ(game->PrepareLeave(), 0);
  EXPECT_EQ(game->PrepareLeave(), 0);
  std::vector<int> queued;
  // Peeking leaves the text in place, so each one is popped after it is noted; -1 means the queue
  // is empty.
  for (int id = game->PeekNextText(); id != -1; id = game->PeekNextText()) {
    queued.push_back(id);
    game->PopNextText();
  }
  EXPECT_EQ(queued, c.queuedAfterTwo);
  EXPECT_EQ(p->m_leaveText.m_bShown, c.shownAfter);
  // The objective is set again on both calls, whether or not a text is queued. Only a finished
  // param leaves it out.
  const std::vector<std::string> objective =
      c.objective ? std::vector<std::string>{"SetLevelTextIndex 12 0", "SetLevelTextIndex 12 0"}
                  : std::vector<std::string>{};
  EXPECT_EQ(world.flow, objective);
}

TEST_F(LevelMiniGameTest, TheStateStreamsAnswerOnlyZeroOrTheFailure) {
  game->m_nLevelState = 9;
  ByteStream stream;
  ASSERT_EQ(game->SaveState(&stream), 0);
  // Cleared so that the 9 seen after the load can only have come from the stream.
  game->m_nLevelState = 0;
  ByteStream copy(stream.Bytes());
  ASSERT_EQ(game->LoadState(&copy), 0);
  EXPECT_EQ(game->m_nLevelState, 9u);
  // One byte short at the end, so the failure comes from the last read and must still reach the
  // caller.
  ByteStream cut(stream.Bytes().substr(0, stream.Bytes().size() - 1));
  EXPECT_EQ(game->LoadState(&cut), kFail);
  ByteStream full;
  full.writeLimit = 3;
  EXPECT_EQ(game->SaveState(&full), kFail);
}

TEST_F(LevelMiniGameTest, TheGamesPicturesComeWithTheLevelAndGoAfterIt) {
  C3DTexture* games = menu->m_apTextures[eMenuTextureGames];
  ASSERT_NE(games, nullptr);
  EXPECT_FALSE(games->IsLoaded());
  EXPECT_EQ(game->LoadBarTexture(), 0);
  EXPECT_TRUE(games->IsLoaded());
  // A second load also answers 0, and the single release below unloads the picture, so loads are
  // not counted.
  EXPECT_EQ(game->LoadBarTexture(), 0);
  game->ReleaseBarTexture();
  EXPECT_FALSE(games->IsLoaded());
  // The release drops only the picture; the menu keeps the same texture object for the next load.
  EXPECT_EQ(menu->m_apTextures[eMenuTextureGames], games);
}

TEST(LevelKinds, TheWorldMakesAndSolvesARegisteredGameByItsCode) {
  SharedInfos si = {};
  // Other tests of this program register the real games.
  RegisterLevelKind(eTypeLevelShoot, nullptr, nullptr);
  RegisterLevelKind(eTypeLevelMatch3, nullptr, nullptr);
  RegisterLevelKind(eTypeLevelSliding, nullptr, nullptr);
  // A code without a maker gives null instead of a level.
  EXPECT_EQ(NewRegisteredLevel(eTypeLevelShoot, &si, 2), nullptr);
  ASSERT_TRUE(RegisterMiniGame<CTestMiniGame>(eTypeLevelShoot));
  CLevel* level = NewRegisteredLevel(eTypeLevelShoot, &si, 2);
  // The maker hands back a plain CLevel, so the cast proves that the registered class was built.
  CTestMiniGame* game = dynamic_cast<CTestMiniGame*>(level);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(level->m_nIndex, 2);
  // The world's developer solve knows only the level and its code.
  level->m_nType = eTypeLevelShoot;
  EXPECT_TRUE(SolveRegisteredLevel(level));
  EXPECT_EQ(game->won, 1);
  // The solver is looked up by the level's code, not by its class: the same object under a code
  // with no kind is not solved.
  level->m_nType = eTypeLevelSliding;
  EXPECT_FALSE(SolveRegisteredLevel(level));
  EXPECT_FALSE(SolveRegisteredLevel(nullptr));
  // The caller owns a level made by NewRegisteredLevel. It is deleted through the base pointer,
  // which relies on a virtual destructor.
  delete level;

  // Only level codes have kinds; a null maker takes the kind back.
  EXPECT_FALSE(RegisterMiniGame<CTestMiniGame>(eTypeScreenLayeredMenu));
  // A code 0x100 above the level base is outside the level range and is refused like the screen's
  // code.
  EXPECT_FALSE(RegisterMiniGame<CTestMiniGame>(eTypeLevel + 0x100));
  EXPECT_EQ(NewRegisteredLevel(eTypeScreenLayeredMenu, &si, 0), nullptr);
  // Clearing a kind answers true as well. It also keeps the test game from staying registered for
  // tests that run later in the same program.
  EXPECT_TRUE(RegisterLevelKind(eTypeLevelShoot, nullptr, nullptr));
  EXPECT_EQ(NewRegisteredLevel(eTypeLevelShoot, &si, 2), nullptr);
}

}  // namespace
