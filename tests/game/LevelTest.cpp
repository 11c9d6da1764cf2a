// The level base: its file head, the params' answers, entering and leaving, texts, ambient
// sounds, stars, exits, tutorial pages, and the state and progress streams of the profile.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "ByteStream.h"
#include "GameFixture.h"
#include "Hint.h"
#include "LevelAction.h"
#include "LevelFileWriter.h"
#include "ModelWriters.h"
#include "Particules.h"
#include "PopupText.h"
#include "Random.h"
#include "RecordingObjects.h"
#include "ResultCodes.h"
#include "Stars.h"
#include "Timer.h"
#include "WideText.h"
#include "model/3DObjectRaw.h"

namespace {

const DWORD V = SUBOBJECT_VISIBLE, T = SUBOBJECT_TO_FIND, F = SUBOBJECT_FOUND, I = SUBOBJECT_FADE_IN,
            O = SUBOBJECT_FADE_OUT;

// Puts a hidden-object level at index 0 and a shooting level at index 1 into the test world and
// gives the world a hint, stars and a timer of known sizes. With two levels, a destination of 2
// means the end of the game. The tests work on level 0, mostly after Read has filled it from a
// sample file, and look at its fields, the recorded requests and the fake renderer, font and
// audio.
class LevelTest : public GameFixture {
 protected:
  // The base fixture goes first, because the rest needs its data, system interface and world.
  void SetUp() override {
    GameFixture::SetUp();
    StrCopyW(data->m_szRawFolder, MAX_PATH, u"_raw/");
    data->m_fObjectsFadeOutSpeed = 0.25f;
    data->m_fStarsFadeInSpeed = 0.5f;
    data->m_nAddSecondsPerStar = 15;
    // Star places and ambient delays are drawn at random, so a fixed seed makes each run repeat
    // the last.
    RandomSeed(si, 1234);
    level = AddLevel();
    AddLevel(eTypeLevelShoot);
    world.m_nCurrentLevel = 0;
    hint.reset(new CHint(si));
    hint->m_wMaxCount = 9;
    // Stars are offered once the hints are down to this number: a count of 2 shows one, a count of
    // 3 does not.
    hint->m_wMinStar = 2;
    hint->m_wCount = 5;
    world.m_pHint = hint.get();
    stars.reset(new CStars(si));
    stars->m_fStarHalfWidth = 16;
    // Half the diagonal of a square with half width 16, about 22.6. The click test and the spacing
    // of the stars both go by this radius.
    stars->m_fStarRadius = 16 * std::sqrt(2.0f);
    world.m_pStars = stars.get();
    timer.reset(new CTimer(si, 0));
    world.m_pTimer = timer.get();
  }
  // The hint, stars and timer live until the fixture object is destroyed, which is after TearDown.
  // The world's pointers are cleared first so that the base's clean-up does not reach them.
  void TearDown() override {
    world.m_pHint = nullptr;
    world.m_pStars = nullptr;
    world.m_pTimer = nullptr;
    GameFixture::TearDown();
  }
  // A failed ASSERT in a helper leaves the helper and not the test, so after a failed read the
  // test goes on with an unfilled level.
  void Read(const LevelFileSpec& want) { ASSERT_EQ(ReadBytes(level, LevelHeadBytes(want)), 0); }
  // The number of stars is taken from the game params in Create, so the level has to be released
  // and created again. Tests that need both call this before Read.
  void Stars(WORD n) {
    UseGameParams("[STARS]\nSTARS_COUNT_PER_LEVEL = " + std::to_string(n) + "\n");
    level->Release();
    ASSERT_EQ(level->Create(), 0);
  }
  // The two models of the level in the packer: group i of each is a 100-unit square at x = 100 i.
  void PackModels(int groups) {
    const std::string model = Write3dxBytes(SquaresModel(groups));
    // The names are made of the raw folder set in SetUp and the level's index, so the models are
    // found by level 0 and by no other level.
    OpenPacker(PackerWriter().Add("_raw/_level_0.obj.3dx", model).Add("_raw/_level_0.col.3dx", model));
  }
  TestLevel* level = nullptr;
  std::unique_ptr<CHint> hint;
  std::unique_ptr<CStars> stars;
  std::unique_ptr<CTimer> timer;
};

// ---- The file ----

TEST_F(LevelTest, ReadsTheHeadOfTwoParams) {
  const LevelFileSpec want = SampleLevelFile();
  const std::string head = LevelHeadBytes(want);
  ByteStream stream(head + "tail");
  ASSERT_EQ(level->ReadDefinition(&stream), 0);
  EXPECT_EQ(stream.Left(), "tail");
  EXPECT_EQ(level->m_nParams, 2u);
  EXPECT_EQ(level->m_nDefinitionValue, 2u);
  EXPECT_EQ(level->m_nCurrentParam, 1u);
  // The level adds its params to the game's total as it is read; the refused heads below must
  // leave that total at 0.
  EXPECT_EQ(data->m_nParamTotal, 2u);
  ASSERT_EQ(level->m_nExits, 2u);
  EXPECT_EQ(level->m_pExits[1].m_nSubObject, 3u);
  EXPECT_EQ(level->m_pExits[1].m_nDestination, 2u);

  const LevelParam* a = level->GetParam(0);
  EXPECT_EQ(a->m_bNoMissClickPenalty, 1);
  EXPECT_EQ(a->m_nZoomMode, 2u);
  EXPECT_EQ(a->m_fScaleFactor, 1.5f);
  EXPECT_EQ(a->m_wHintSound, 4);
  EXPECT_EQ(a->m_hintText.m_nTextId, 11);
  EXPECT_EQ(a->m_hintText.m_nReserved, 7);
  EXPECT_STREQ(a->m_szBackground, "textures/dusk.jpg");
  EXPECT_EQ(a->m_introText.m_nTextId, 12);
  EXPECT_EQ(a->m_wFailureSound, 3);
  EXPECT_EQ(a->m_leaveText.m_nTextId, 13);
  EXPECT_EQ(a->m_ambient[1].m_fMaxDelay, 10.0f);
  EXPECT_EQ(a->m_ambient[1].m_bLoop, 1);
  EXPECT_EQ(a->m_pExitSounds[0], 6);
  EXPECT_EQ(a->m_bExitStateKeepsKind8, 1);
  // Each list became its kind, in the stored order.
  EXPECT_NE(dynamic_cast<CActionShow*>(a->m_enterActions[eEnterShow]), nullptr);
  EXPECT_NE(dynamic_cast<CActionOpenTooltip*>(a->m_enterActions[eEnterOpenTooltip]), nullptr);
  EXPECT_NE(dynamic_cast<CActionSetLevelParam*>(a->m_leaveActions[eLeaveSetLevelParam]), nullptr);
  EXPECT_EQ(a->m_enterActions[eEnterShow]->m_nReferences, 2);
  // A list without elements still gets its action object, with no references, so the code that
  // runs the enter actions finds one here as well.
  EXPECT_EQ(a->m_enterActions[eEnterHide]->m_nReferences, 0);

  const LevelParam* b = level->GetParam(1);
  EXPECT_EQ(b->m_fExtraZoom, 0.25f);
  // 259 characters and the terminator make 260, the value of MAX_PATH.
  EXPECT_EQ(strlen(b->m_szBackground), 259u);
  EXPECT_EQ(b->m_pExitSounds[1], 8);
  EXPECT_EQ(b->m_leaveActions[eLeaveHide]->m_nReferences, 1);
}

// Counts the calls of AllocParams and passes them on, which shows whether the reader asked for
// records at all.
class CountingLevel : public TestLevel {
 public:
  using TestLevel::TestLevel;
  HRESULT AllocParams() override {
    ++allocs;
    return TestLevel::AllocParams();
  }
  int allocs = 0;
};

// Without params any current param is accepted, even 5, because there is no record it could name.
// The getters then give their defaults, and entering, leaving, updating and saving have to get by
// with a null m_pParams.
TEST_F(LevelTest, NoParamsNoRecords) {
  LevelFileSpec want = SampleLevelFile();
  want.params.clear();
  want.currentParam = 5;
  CountingLevel bare(si, 0);
  ASSERT_EQ(ReadBytes(&bare, LevelHeadBytes(want)), 0);
  EXPECT_EQ(bare.allocs, 0);
  EXPECT_EQ(bare.m_pParams, nullptr);
  // Every answer of the current param has its default.
  EXPECT_EQ(bare.GetZoomMode(), 0);
  EXPECT_EQ(bare.GetScaleFactor(), 1.0f);
  EXPECT_FALSE(bare.IsCameraFixed());
  EXPECT_FALSE(bare.IsMenubarHidden());
  EXPECT_FALSE(bare.IsStartViewReversed());
  EXPECT_EQ(bare.GetHintText(-1), -1);
  bare.OnStartLevel();
  EXPECT_EQ(bare.OnEnterLevel(LEVEL_STATE_START), 0);
  bare.OnLeaveLevel();
  bare.UpdateAmbientSounds();
  ByteStream state, progress;
  EXPECT_EQ(bare.SaveState(&state), 0);
  EXPECT_EQ(bare.SaveProgress(&progress), 0);
  bare.Release();
}

TEST_F(LevelTest, RefusesHeadsItCannotHold) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::vector<Case> cases;
  const LevelFileSpec good = SampleLevelFile();
  // Applies one change to a fresh sample and keeps the resulting bytes, so the cases do not build
  // on each other.
  auto with = [&](const char* name, void (*change)(LevelFileSpec&)) {
    LevelFileSpec want = SampleLevelFile();
    change(want);
    cases.push_back({name, LevelHeadBytes(want)});
  };
  with("current param past the params", [](LevelFileSpec& s) { s.currentParam = 2; });
  // Destinations 0 and 1 are levels and 2 is the end of the game, so 3 is the first that leads
  // nowhere.
  with("exit past the end of the game", [](LevelFileSpec& s) { s.exits[0].destination = 3; });
  with("no picture width", [](LevelFileSpec& s) { s.definition.refWidth = 0; });
  // Comparisons with NaN are false, so a plain test for a height of zero or less would let it
  // through.
  with("a picture height that is no number", [](LevelFileSpec& s) { s.definition.refHeight = NAN; });
  with("more exits than bytes", [](LevelFileSpec& s) { s.exitCount = 0x20000000; });
  with("more params than bytes", [](LevelFileSpec& s) { s.paramCount = 0x7FFFFFFF; });
  with("a list longer than the file", [](LevelFileSpec& s) { s.params[1].leave[kLeaveSetToFind].count = 200; });
  const std::string head = LevelHeadBytes(good);
  // Cut inside every field of the second param and the head.
  for (size_t cut : {LevelParamOffset(good, 0) - 3, LevelParamOffset(good, 0) + 100, LevelParamOffset(good, 1) + 1,
                     LevelParamOffset(good, 1) + 295, head.size() - 5, head.size() - 1})
    cases.push_back({"cut", head.substr(0, cut)});
  for (const Case& c : cases) {
    // Each case gets a level of its own, as a refused read may have filled a part of it.
    TestLevel fresh(si, 0);
    ASSERT_EQ(fresh.Create(), 0);
    EXPECT_EQ(ReadBytes(&fresh, c.bytes), K_FAIL) << c.name << " " << c.bytes.size();
    // A refused level must not count towards the params of the game.
    EXPECT_EQ(data->m_nParamTotal, 0u) << c.name;
    fresh.Release();
  }
}

// ---- The current param's answers ----

TEST_F(LevelTest, AnswersComeFromTheCurrentParam) {
  Read(SampleLevelFile());
  level->m_nCurrentParam = 0;
  EXPECT_EQ(level->GetZoomMode(), 2);
  EXPECT_TRUE(level->IsCameraFixed());
  EXPECT_TRUE(level->IsMissClickPenaltyOff());
  EXPECT_EQ(level->GetScaleFactor(), 1.5f);
  EXPECT_FALSE(level->IsHintDisabled());
  EXPECT_FALSE(level->IsViewScrollable());
  // The hint was available in this param a moment ago; the exits state alone turns it off.
  level->m_nLevelState = LEVEL_STATE_EXITS;
  EXPECT_TRUE(level->IsHintDisabled());
  level->m_nCurrentParam = 1;
  EXPECT_TRUE(level->IsMenubarHidden());
  EXPECT_TRUE(level->IsHintChargeStopped());
  EXPECT_TRUE(level->IsToolbarHidden());
  EXPECT_TRUE(level->IsPanReversed());
  EXPECT_TRUE(level->IsStartViewReversed());
  EXPECT_EQ(level->GetMaxZoom(), 0.0f);
  // The default maximum of 1 leaves nothing to scroll.
  EXPECT_FALSE(level->IsViewScrollable());
  // Param 1 sets no maximum zoom of its own and reports 0, so the game's ratio decides. At 2 the
  // picture can be larger than the view, and there is something to scroll.
  data->m_fMaxZoomRefRatio = 2.0f;
  EXPECT_TRUE(level->IsViewScrollable());
  // A current param a profile or an action might have left past the params answers defaults.
  level->m_nCurrentParam = 9;
  EXPECT_FALSE(level->IsMenubarHidden());
  EXPECT_EQ(level->GetZoomMode(), 0);
}

// ---- Entering and leaving ----

TEST_F(LevelTest, IntroTextQueuedByItsRepeatByte) {
  struct Case {
    const char* name;
    uint8_t repeat;
    DWORD mode;
    int reason;
    int queuedAfterTwoStarts;
  };
  // The second field of the intro text is its repeat byte. Two entries tell the cases apart: 0
  // queues the text once, 1 queues it on both. Bonus play and an entry that is no fresh start
  // queue nothing, whatever the byte says.
  const Case cases[] = {
      {"once", 0, PLAY_MODE_STORY, LEVEL_STATE_START, 1},
      {"every fresh start", 1, PLAY_MODE_STORY, LEVEL_STATE_START, 2},
      {"never in bonus play", 1, PLAY_MODE_BONUS, LEVEL_STATE_START, 0},
      {"never on a resume", 1, PLAY_MODE_STORY, 0, 0},
  };
  for (const Case& c : cases) {
    LevelFileSpec want = SampleLevelFile();
    want.currentParam = 0;
    want.params[0].introText = {42, c.repeat, 0, 0};
    // The mark that a text was shown is kept with the param, so each case needs a new level.
    TestLevel fresh(si, 0);
    ASSERT_EQ(fresh.Create(), 0);
    ASSERT_EQ(ReadBytes(&fresh, LevelHeadBytes(want)), 0);
    data->m_nPlayMode = c.mode;
    fresh.OnEnterLevel(c.reason);
    fresh.OnEnterLevel(c.reason);
    EXPECT_EQ((int)fresh.m_nTextQueue, c.queuedAfterTwoStarts) << c.name;
    if (c.queuedAfterTwoStarts) {
      EXPECT_EQ(fresh.PeekNextText(), 42) << c.name;
    }
    fresh.Release();
  }
}

// Both pairs of lists name the same target, so the end state gives away the order. Show before
// hide leaves sub-object 1 hidden, and close before open leaves the tooltip opening; the other way
// round the results would be swapped.
TEST_F(LevelTest, AFreshStartSetsTheObjectiveAndRunsTheEnterActionsInTheirOrder) {
  LevelFileSpec want = SampleLevelFile();
  want.currentParam = 0;
  LevelParamSpec& p = want.params[0];
  // Shown, then hidden: hidden; closed, then opened: opening.
  p.enter[kEnterShow].elements = {ObjectRef(1, 0)};
  p.enter[kEnterHide].elements = {ObjectRef(1, 0)};
  p.enter[kEnterCloseTooltip].elements = {0};
  p.enter[kEnterOpenTooltip].elements = {0};
  TestTooltip* tooltip = AddTooltip();
  TestTooltip* done = AddTooltip();
  done->m_bCompleted = 1;
  Read(want);
  level->GetParam(0)->m_objectiveOnEnter = {33, 0, 0, 0};
  level->m_pSubObjects[1].m_nFlags = T;
  tooltip->m_nTooltipState = eTooltipOpen;
  ASSERT_EQ(level->OnEnterLevel(LEVEL_STATE_START), 0);
  EXPECT_EQ(world.m_nLevelTextIndex, 33);
  EXPECT_EQ(level->m_pSubObjects[1].m_nFlags, T);
  EXPECT_EQ(tooltip->m_nTooltipState, (DWORD)eTooltipOpening);
  EXPECT_EQ(tooltip->m_bLocked, 0);
  EXPECT_EQ(tooltip->checks, 1);
  // Entering lets the tooltips check themselves, but one that is already completed is passed over.
  EXPECT_EQ(done->checks, 0);
  // The ambient delays lie between their ends.
  EXPECT_GE(level->m_afAmbient[0].m_fDelay, 30.0f);
  EXPECT_LT(level->m_afAmbient[0].m_fDelay, 60.0f);
  // Both ends of the second delay are 10, so the draw has no room and the value is exact.
  EXPECT_EQ(level->m_afAmbient[1].m_fDelay, 10.0f);
  // A clearing objective removes the text.
  level->GetParam(0)->m_objectiveOnEnter = {34, 1, 0, 0};
  level->OnEnterLevel(LEVEL_STATE_START);
  EXPECT_EQ(world.m_nLevelTextIndex, -1);
}

TEST_F(LevelTest, HintsAndStarsOnEntering) {
  struct Case {
    const char* name;
    DWORD mode;
    bool noStars, bonusOff;
    WORD count;
    WORD countAfter;
    bool starShown;
  };
  // In story play without stars an empty hint count is raised to 1, as there would be no way to
  // earn one; a count of 3 is left alone. With stars, a count at or below the minimum of 2 shows a
  // star. Timed play with the time bonus shows one at once, since it brings seconds. Bonus play
  // touches neither hints nor stars and leaves the button off.
  const Case cases[] = {
      {"story without stars, no hint left", PLAY_MODE_STORY, true, true, 0, 1, false},
      {"story without stars, hints left", PLAY_MODE_STORY, true, true, 3, 3, false},
      {"story with stars, hints running low", PLAY_MODE_STORY, false, true, 2, 2, true},
      {"story with stars, hints enough", PLAY_MODE_STORY, false, true, 3, 3, false},
      {"timed, a star for time", PLAY_MODE_TIME_ATTACK, false, false, 0, 1, true},
      {"timed without time bonus", PLAY_MODE_TIME_ATTACK, false, true, 4, 4, false},
      {"bonus play", PLAY_MODE_BONUS, false, false, 0, 0, false},
  };
  Stars(4);
  Read(SampleLevelFile());
  for (const Case& c : cases) {
    level->noStars = c.noStars;
    level->starTimeBonusOff = c.bonusOff;
    // The level and the hint are shared by the cases, so the star, the count and the button are
    // reset for each. 0xFFFF means that no star is shown.
    level->m_wCurrentStar = 0xFFFF;
    hint->m_wCount = c.count;
    hint->m_bButtonEnabled = 0;
    data->m_nPlayMode = c.mode;
    level->OnEnterLevel(LEVEL_STATE_START);
    EXPECT_EQ(hint->m_wCount, c.countAfter) << c.name;
    EXPECT_EQ(level->m_wCurrentStar != 0xFFFF, c.starShown) << c.name;
    EXPECT_EQ(hint->m_bButtonEnabled, c.mode == PLAY_MODE_BONUS ? 0 : 1) << c.name;
  }
}

// The reason passed is 0 and not a fresh start, so the countdown has to go on a resume as well. A
// failure left from before is cleared by the same call.
TEST_F(LevelTest, TimedPlayHidesTheCountdownOnEveryStart) {
  Read(SampleLevelFile());
  data->m_nPlayMode = PLAY_MODE_TIME_ATTACK;
  timer->m_nTimerState = eTimerShown;
  level->m_bParamFailed = 1;
  level->OnEnterLevel(0);
  EXPECT_EQ(timer->m_nTimerState, eTimerFadingOut);
  EXPECT_EQ(level->m_bParamFailed, 0);
  // A failed param also counts as done, and for a param that is done OnLeaveLevel skips the leave
  // actions.
  level->OnParamFailed();
  EXPECT_EQ(level->m_bParamDone, 1);
  EXPECT_EQ(level->m_bParamFailed, 1);
}

TEST_F(LevelTest, EveryStartClearsTheParticles) {
  Read(SampleLevelFile());
  CParticules particles(si);
  const Vec3 at = {100, 100, 0};
  particles.SetEnabledKinds(PARTICLE_TEXT);
  ASSERT_NE(particles.AddText(&at, u"+1", true, 1, 1, 0, 5.0f, 0xFFFFFFFF), nullptr);
  // Makes sure there is a live particle, as an empty system would pass the check below without
  // being cleared.
  ASSERT_FALSE(particles.IsIdle());
  world.m_pParticules = &particles;
  level->OnEnterLevel(0);
  EXPECT_TRUE(particles.IsIdle());
  world.m_pParticules = nullptr;
}

// The first leave finds the param done and runs none of the leave actions, but it still takes the
// star away. The second one runs them.
TEST_F(LevelTest, LeavingRunsTheLeaveActionsUnlessTheParamIsDone) {
  LevelFileSpec want = SampleLevelFile();
  want.currentParam = 0;
  LevelParamSpec& p = want.params[0];
  // The param is set last, after the sub-object is shown.
  p.leave[kLeaveShow].elements = {ObjectRef(1, 0)};
  p.leave[kLeaveSetLevelParam].elements = {BytePair(1, 0)};
  Read(want);
  level->m_wCurrentStar = 1;
  level->m_bParamDone = 1;
  level->OnLeaveLevel();
  EXPECT_EQ(level->m_nCurrentParam, 0u);
  EXPECT_EQ(level->m_pSubObjects[1].m_nFlags & V, 0u);
  EXPECT_EQ(level->m_wCurrentStar, 0xFFFF);
  level->m_bParamDone = 0;
  level->GetParam(0)->m_ambient[1].m_bDone = 1;
  level->OnLeaveLevel();
  EXPECT_EQ(level->m_nCurrentParam, 1u);
  EXPECT_EQ(level->m_pSubObjects[1].m_nFlags & V, V);
  // The mark belongs to param 0, the one being left, although the level already stands on param 1
  // by now. Clearing it lets the looping sound start again on the next visit.
  EXPECT_EQ(level->GetParam(0)->m_ambient[1].m_bDone, 0);
}

TEST_F(LevelTest, LeavingEndsTheFadesAndReturnsFoundObjects) {
  struct Case {
    const char* name;
    DWORD kind, flags;
    float fade;
    DWORD after;
  };
  // A fade that is under way is cut short to the state it was heading for, while one already at
  // its end value is not touched. A found object of kind 1 goes back to the search with its
  // visible flag switched: F, V and O become T, and F alone becomes T and V. For kind 2 just the
  // trigger and screen-fixed marks are removed.
  const Case cases[] = {
      {"a fade in ends visible", 0, I | T, 0.5f, V | T},
      {"a finished fade in keeps its flag", 0, I | T, 1.0f, I | T},
      {"a fade out ends hidden", 0, O | V, 0.5f, 0},
      {"a finished fade out keeps its flag", 0, O | V, 0.0f, O | V},
      {"a found hidden object returns to the search", 1, F | V | O, 0.0f, T},
      {"a found hidden object that was hidden", 1, F, 0.0f, T | V},
      {"triggers and screen-fixed marks go", 2, V | SUBOBJECT_TRIGGER | SUBOBJECT_SCREEN_FIXED, 0.0f, V},
  };
  Read(SampleLevelFile());
  // With the param done no leave action runs, so the flags change through the clean-up alone.
  level->m_bParamDone = 1;
  for (const Case& c : cases) {
    ScreenSubObject& sub = level->m_pSubObjects[0];
    sub.m_nParam = c.kind;
    sub.m_nFlags = c.flags;
    sub.m_fFade = c.fade;
    level->OnLeaveLevel();
    EXPECT_EQ(sub.m_nFlags, c.after) << c.name;
    EXPECT_EQ(sub.m_fFade, c.fade) << c.name;
  }
}

// ---- Texts ----

TEST_F(LevelTest, TextQueueKeepsItsOrder) {
  EXPECT_EQ(level->PeekNextText(), -1);
  // Popping an empty queue does nothing.
  level->PopNextText();
  // QueueText returns the length of the queue after the new text.
  EXPECT_EQ(level->QueueText(5), 1u);
  EXPECT_EQ(level->QueueText(6), 2u);
  EXPECT_EQ(level->QueueText(7), 3u);
  EXPECT_EQ(level->PeekNextText(), 5);
  level->PopNextText();
  EXPECT_EQ(level->PeekNextText(), 6);
  level->PopNextText();
  level->PopNextText();
  EXPECT_EQ(level->PeekNextText(), -1);
  // The last pop also drops the array, so an empty queue is a null pointer and not an empty block.
  EXPECT_EQ(level->m_pTextQueue, nullptr);
}

TEST_F(LevelTest, HintTextOfferedByItsRepeatByte) {
  LevelFileSpec want = SampleLevelFile();
  want.params[1].hintText = {21, 0, 0, 0};
  Read(want);
  // The argument picks the param, and -1 stands for the current one, which is param 1 here.
  EXPECT_EQ(level->GetHintText(0), 11);
  // An offered text stays in m_nHintText until it is cleared. Without this reset the next call
  // could return the old text and say nothing about the repeat byte.
  level->m_nHintText = -1;
  EXPECT_EQ(level->GetHintText(0), 11);  // repeated
  level->m_nHintText = -1;
  EXPECT_EQ(level->GetHintText(-1), 21);
  level->m_nHintText = -1;
  EXPECT_EQ(level->GetHintText(-1), -1);  // shown once
  // A param without a hint text leaves the one offered before.
  level->GetParam(1)->m_hintText = {-1, 1, 0, 0};
  level->m_nHintText = 8;
  EXPECT_EQ(level->GetHintText(1), 8);
  data->m_nPlayMode = PLAY_MODE_BONUS;
  level->m_nHintText = -1;
  EXPECT_EQ(level->GetHintText(0), -1);
}

// ---- Sounds ----

TEST_F(LevelTest, StartRegistersTheParamsSounds) {
  Read(SampleLevelFile());
  // The made sounds have the indices 0 to 9, which covers those the sample param names.
  UseSounds(10);
  level->m_nCurrentParam = 0;
  level->OnStartLevel();
  // Failure 3, ambient 2 and 5, exit 6; 0xFFFF is skipped.
  for (int i : {3, 2, 5, 6}) EXPECT_EQ(SoundCalls(i), (std::vector<std::string>{"volume"})) << i;
  // Sound 4 is the param's hint sound, and starting the level does not register it.
  EXPECT_TRUE(SoundCalls(4).empty());
  data->m_nPlayMode = PLAY_MODE_BONUS;
  level->OnStartLevel();
  // Still the one call from the first start: bonus play registers nothing.
  EXPECT_EQ(SoundCalls(3).size(), 1u);
}

TEST_F(LevelTest, AmbientSoundsPlayAfterTheirDelays) {
  LevelFileSpec want = SampleLevelFile();
  want.currentParam = 0;
  // Once after 3 ticks; looping, started once; never.
  want.params[0].ambient[0] = {3, 3, 1, 0};
  // The fields are shortest delay, longest delay, sound and loop byte. An entry whose sound is
  // 0xFFFF has nothing to play.
  want.params[0].ambient[1] = {2, 4, 0xFFFF, 1};
  Read(want);
  UseSounds(3);
  // The fake sounds are marked as loaded by hand, as nothing loads them here.
  for (FakeSound* s : audio->made) s->loaded = true;
  level->OnEnterLevel(0);
  // Ten updates are well past the delay of 3 ticks, so a sound that is not looped would play again
  // if it were not marked as done.
  for (int frame = 0; frame < 10; ++frame) level->UpdateAmbientSounds();
  EXPECT_EQ(SoundCalls(1), (std::vector<std::string>{"play"}));
  EXPECT_EQ(level->GetParam(0)->m_ambient[0].m_bDone, 1);
  // A looping sound that is already playing is not started again.
  level->GetParam(0)->m_ambient[1] = {2, 4, 2, 1, 0};
  audio->made[2]->playing = true;
  for (int frame = 0; frame < 10; ++frame) level->UpdateAmbientSounds();
  EXPECT_TRUE(SoundCalls(2).empty());
  // The entry is done although no play was called: finding the sound already running is enough.
  EXPECT_EQ(level->GetParam(0)->m_ambient[1].m_bDone, 1);
  // Resetting restarts the looping one only.
  level->ResetAmbientSounds();
  // A looping sound may start again after a reset, while a single one has had its turn and keeps
  // its mark.
  EXPECT_EQ(level->GetParam(0)->m_ambient[1].m_bDone, 0);
  EXPECT_EQ(level->GetParam(0)->m_ambient[0].m_bDone, 1);
  // Leaving ends them; nothing plays without audio.
  level->FinishGame();
  EXPECT_EQ(SoundCalls(2), (std::vector<std::string>{"stop"}));
  EXPECT_EQ(world.requests.back(), "FinishGame 0");
}

// ---- Stars ----

TEST_F(LevelTest, StarsArePlacedApartAndAlwaysEnd) {
  Stars(6);
  Read(SampleLevelFile());
  level->m_nCurrentParam = 1;
  data->m_fMaxZoomRefRatio = 2.0f;
  level->PlaceStars();
  // Two stars this far apart cannot overlap even at their corners: 2 times 22.6 is about 45.3.
  const float two = 2 * stars->m_fStarRadius;
  for (int i = 0; i < 6; ++i) {
    const LevelStar& s = level->m_pLevelStars[i];
    EXPECT_EQ(s.m_nFlags, T | V);
    // The centre keeps half a star's width from the edge, so the whole star stays inside the
    // background.
    EXPECT_GE(s.m_vPosition.x, 16.0f);
    EXPECT_LE(s.m_vPosition.x, 1024.0f - 16);
    for (int j = 0; j < i; ++j) {
      const float dx = s.m_vPosition.x - level->m_pLevelStars[j].m_vPosition.x;
      const float dy = s.m_vPosition.y - level->m_pLevelStars[j].m_vPosition.y;
      EXPECT_GE(std::sqrt(dx * dx + dy * dy), two) << i << " " << j;
    }
  }
  // A star larger than the background: no place keeps two radii, and the placing still ends.
  stars->m_fStarHalfWidth = 400;
  // The spacing asked for is now 1200, while the centres have 1024 - 2 * 400 = 224 units of room
  // in x. The search for a free place therefore needs a limit on its tries.
  stars->m_fStarRadius = 600;
  level->PlaceStars();
  // No stars configured: nothing to place.
  Stars(0);
  level->PlaceStars();
  // With a count of 0 there is no array at all, so PlaceStars has to look at the count before it
  // touches a star.
  EXPECT_EQ(level->m_pLevelStars, nullptr);
}

// With several stars the next one must differ from the one just shown. With a single star that
// cannot be met, so the same star is taken again instead of searching on, and with none the
// current star is set to 0xFFFF.
TEST_F(LevelTest, NextStarDiffersEndsWithOneAndDoesNothingWithNone) {
  Stars(3);
  level->m_wCurrentStar = 1;
  for (int i = 0; i < 20; ++i) {
    const WORD before = level->m_wCurrentStar;
    level->ShowNextStar();
    EXPECT_NE(level->m_wCurrentStar, before);
    // A chosen star starts invisible and fades in: the flag is set and the fade is 0.
    EXPECT_EQ(level->m_pLevelStars[level->m_wCurrentStar].m_nFlags, T | I);
    EXPECT_EQ(level->m_pLevelStars[level->m_wCurrentStar].m_fFade, 0.0f);
  }
  Stars(1);
  level->ShowNextStar();
  level->ShowNextStar();
  EXPECT_EQ(level->m_wCurrentStar, 0);
  Stars(0);
  level->ShowNextStar();
  EXPECT_EQ(level->m_wCurrentStar, 0xFFFF);
}

TEST_F(LevelTest, StarsFadeInAndOut) {
  Stars(2);
  level->noStars = false;
  level->m_wCurrentStar = 0;
  // Fading in uses the stars' own speed of 0.5, while a found star fades out at the objects' speed
  // of 0.25. One update therefore gives 0.5 and 0.75.
  level->m_pLevelStars[0] = {{0, 0, 0}, T | I, 0.0f};
  level->m_pLevelStars[1] = {{0, 0, 0}, F | V | O, 1.0f};
  level->UpdateStars();
  EXPECT_EQ(level->m_pLevelStars[0].m_fFade, 0.5f);
  EXPECT_EQ(level->m_pLevelStars[1].m_fFade, 0.75f);
  // Star 0 is full after two updates and star 1 gone after four. Five in all also show that the
  // values are held at 1 and 0 instead of running past them.
  for (int i = 0; i < 4; ++i) level->UpdateStars();
  EXPECT_EQ(level->m_pLevelStars[0].m_nFlags, T | V);
  EXPECT_EQ(level->m_pLevelStars[0].m_fFade, 1.0f);
  EXPECT_EQ(level->m_pLevelStars[1].m_nFlags, F);
  EXPECT_EQ(level->m_pLevelStars[1].m_fFade, 0.0f);
}

// The star's centre goes through the camera, but the radius does not: with a camera that doubles,
// a click 22.5 units off still hits and one 22.7 units off misses. A hit gives either a hint or
// seconds, depending on play mode and time bonus.
TEST_F(LevelTest, ClickingTheStarWithinItsRadius) {
  struct Case {
    const char* name;
    DWORD mode;
    bool bonusOff;
    float dx;
    HRESULT result;
    WORD hints;
    float seconds;
  };
  const float r = 16 * std::sqrt(2.0f);
  const Case cases[] = {
      {"miss beyond the radius", PLAY_MODE_STORY, true, r + 0.1f, K_FAIL, 5, 0},
      {"story: a hint", PLAY_MODE_STORY, true, r - 0.1f, 0, 6, 0},
      {"timed: seconds and the next star", PLAY_MODE_TIME_ATTACK, false, 0, 0, 5, 15},
      {"timed without the time bonus: a hint", PLAY_MODE_TIME_ATTACK, true, 0, 0, 6, 0},
  };
  for (const Case& c : cases) {
    Stars(3);
    level->starTimeBonusOff = c.bonusOff;
    data->m_nPlayMode = c.mode;
    // Through a camera that doubles and moves by (10, 20): the star is drawn at (210, 120).
    data->m_matSceneCamera = Matrix{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1}};
    level->m_wCurrentStar = 1;
    level->m_pLevelStars[1] = {{100, 50, 0}, T | V, 1.0f};
    hint->m_wCount = 5;
    timer->m_fRemaining = 0;
    EXPECT_EQ(level->ClickStar(210 + c.dx, 120), c.result) << c.name;
    EXPECT_EQ(hint->m_wCount, c.hints) << c.name;
    // The timer counts 30 ticks to the second, so the bonus of 15 seconds is 450.
    EXPECT_EQ(timer->m_fRemaining, c.seconds * 30) << c.name;
    if (c.result == 0) {
      // The found star keeps its visible flag while it fades out; UpdateStars removes both flags
      // at the end of the fade.
      EXPECT_EQ(level->m_pLevelStars[1].m_nFlags, T | V | F | O) << c.name;
      EXPECT_EQ(level->m_pLevelStars[1].m_fFade, 1.0f) << c.name;
      // The next star comes up at once just when seconds were given. After a hint the found star
      // stays the current one, which allows the second click below.
      EXPECT_EQ(level->m_wCurrentStar != 1, c.seconds > 0) << c.name;
      // Found: no second click.
      if (level->m_wCurrentStar == 1) {
        EXPECT_EQ(level->ClickStar(210, 120), K_FAIL) << c.name;
      }
    }
  }
  level->m_wCurrentStar = 0xFFFF;
  EXPECT_EQ(level->ClickStar(210, 120), K_FAIL);
}

// The same limit as on entering: with 3 hints no star appears, with 2, the minimum, one does.
TEST_F(LevelTest, UsingAHintShowsAStarWhenHintsRunLow) {
  Stars(3);
  level->noStars = false;
  hint->m_wCount = 3;
  level->UseHint();
  EXPECT_EQ(level->m_wCurrentStar, 0xFFFF);
  hint->m_wCount = 2;
  level->UseHint();
  EXPECT_NE(level->m_wCurrentStar, 0xFFFF);
}

TEST_F(LevelTest, StarDrawnThroughTheCameraWhileVisibleOrFading) {
  OpenPacker(PackerWriter().Add("stars.png", "png"));
  ASSERT_EQ(stars->Load(), 0);
  Stars(1);
  data->m_matSceneCamera = Matrix{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1}};
  level->m_wCurrentStar = 0;
  // Neither visible nor fading in, so this star must not be drawn.
  level->m_pLevelStars[0] = {{100, 50, 0}, T, 0.0f};
  auto* sprite = static_cast<RecordingObject*>(stars->m_pStarObject);
  const size_t before = renderer->drawCalls.size();
  level->RenderStar();
  EXPECT_EQ(renderer->drawCalls.size(), before);
  level->m_pLevelStars[0] = {{100, 50, 0}, T | I, 0.5f};
  level->RenderStar();
  EXPECT_EQ(renderer->drawCalls.back(), "Render " + sprite->tag);
  // The fade becomes the alpha: 0.5 * 255 is 127.5, cut to 127.
  EXPECT_EQ(sprite->m_dwColor >> 24, 127u);
  // The place is the one a click is measured against, 2 * 100 + 10 and 2 * 50 + 20, so the star is
  // hit where it is seen.
  EXPECT_EQ(sprite->m_pMatrix->m[12], 210.0f);
  EXPECT_EQ(sprite->m_pMatrix->m[13], 120.0f);
  level->RenderStarMarker();
  // The marker is drawn with the same sprite in a colour of its own. Afterwards the sprite's alpha
  // is back at 127 and the extra render flag is gone, so later draws of the star are not affected.
  EXPECT_EQ(sprite->lastRenderColor, 0xff0000ffu);
  EXPECT_EQ(sprite->m_dwColor >> 24, 127u);
  EXPECT_EQ(sprite->m_dwRenderFlags & 0x4000u, 0u);
  level->RenderStarBackground(300);
  EXPECT_EQ(sprite->m_pMatrix->m[0], 3.0f);
  // The middle of the 1024 wide view. The camera set above plays no part here, or the value would
  // be 2 * 512 + 10.
  EXPECT_EQ(sprite->m_pMatrix->m[12], 512.0f);
  stars->Unload();
}

TEST_F(LevelTest, TutorialTextInTwoPartsOverTheStar) {
  OpenPacker(PackerWriter().Add("stars.png", "png"));
  ASSERT_EQ(stars->Load(), 0);
  CPopupText popup(si);
  ASSERT_EQ(popup.Load(1.0f, 1.0f), 0);
  // The number sign splits the text into the part above the star and the part below it.
  popup.SetText(-1, u"Find them all#Then the stars");
  world.m_pPopupTextTuto = &popup;
  world.m_gameFontSize = {2.0f, 3.0f, 0xFF00FF00};
  font->printed.clear();
  level->RenderTutorialText();
  // The star lies at 307.2, between the first part at 115.2 and the second at 384.
  EXPECT_EQ(stars->m_pStarObject->m_pMatrix->m[13], 0.4f * 768);
  ASSERT_EQ(font->printed.size(), 2u);
  EXPECT_EQ(font->printed[0].text, u"Find them all");
  EXPECT_EQ(font->printed[0].position.y, 0.15f * 768);
  EXPECT_EQ(font->printed[0].flags, 4u);
  EXPECT_EQ(font->printed[0].color, 0xFF00FF00u);
  EXPECT_EQ(font->printed[0].scaleX, 2.0f);
  EXPECT_EQ(font->printed[1].text, u"Then the stars");
  EXPECT_EQ(font->printed[1].position.y, 0.5f * 768);
  // A text of one part prints that part alone; the popup shows once a page is laid out.
  popup.SetText(-1, u"Only this");
  font->printed.clear();
  level->RenderTutorialText();
  ASSERT_EQ(font->printed.size(), 1u);
  // Setting a text is not enough to show the popup; NextPage has to lay out a page first.
  EXPECT_FALSE(level->IsTutorialTextShown());
  popup.NextPage(false);
  EXPECT_TRUE(level->IsTutorialTextShown());
  world.m_pPopupTextTuto = nullptr;
  EXPECT_FALSE(level->IsTutorialTextShown());
  popup.Unload();
  stars->Unload();
}

// ---- Models and exits ----

TEST_F(LevelTest, LoadsItsModelsFromThePackerWhenEntered) {
  PackModels(4);
  Stars(2);
  Read(SampleLevelFile());
  // With stars allowed, LoadObjects also places them, which is checked below by their flags.
  level->noStars = false;
  ASSERT_EQ(level->LoadObjects(), 0);
  EXPECT_EQ(level->m_bObjectsLoaded, 1);
  EXPECT_EQ(level->m_p3DObject->m_nGroupCount, 4u);
  EXPECT_EQ(level->m_p3DObjectCollision->m_nGroupCount, 4u);
  // The stars were placed as the level came in.
  EXPECT_EQ(level->m_pLevelStars[0].m_nFlags, T | V);
  ASSERT_EQ(level->UnloadObjects(), 0);
  EXPECT_EQ(level->m_bObjectsLoaded, 0);
  // Another level's models are not in the packer.
  TestLevel other(si, 7);
  ASSERT_EQ(other.Create(), 0);
  EXPECT_EQ(other.LoadObjects(), K_FAIL);
  other.Release();
}

TEST_F(LevelTest, ExitsLeadToTheirLevelOrEndTheGame) {
  PackModels(4);
  Read(SampleLevelFile());
  ASSERT_EQ(level->LoadObjects(), 0);
  // Under an identity camera the window and the model share their coordinates, so x = 250 lies in
  // the square of sub-object 2 and x = 350 in that of sub-object 3.
  data->m_matSceneCamera = Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  UseSounds(8);
  for (DWORD i : {2u, 3u}) level->m_pSubObjects[i].m_nFlags = T | V;
  // A click counts when press and release hit the same object, so the helper puts the press at the
  // release point.
  auto click = [&](float x) {
    si->m_fMousePressX = x;
    si->m_fMousePressY = 50;
    return level->ClickExit(x, 50);
  };
  EXPECT_EQ(click(250), K_FAIL);  // not yet in the exits state
  level->m_nLevelState = LEVEL_STATE_EXITS;
  level->m_nCurrentParam = 0;
  EXPECT_EQ(click(250), 0);
  EXPECT_EQ(world.requests.back(), "GoToLevel 1");
  EXPECT_EQ(SoundCalls(6), (std::vector<std::string>{"play"}));
  EXPECT_EQ(click(350), 0);
  // The destination of this exit is 2, one past the last level, and that finishes the game instead
  // of going to a level.
  EXPECT_EQ(world.requests.back(), "FinishGame 0");
  EXPECT_EQ(click(50), K_FAIL);  // not an exit
  level->m_pSubObjects[3].m_nFlags = T | F;
  // The number of requests is kept so that a click that is taken but does nothing can be told from
  // one that asks for a level.
  const size_t asked = world.requests.size();
  EXPECT_EQ(click(350), K_FAIL);  // found already
  // An exit object without an exit record takes the click and does nothing.
  level->m_pExits[0].m_nSubObject = 9;
  EXPECT_EQ(click(250), 0);
  EXPECT_EQ(world.requests.size(), asked);
  // A press elsewhere is no click.
  si->m_fMousePressX = 50;
  level->m_pExits[0].m_nSubObject = 2;
  EXPECT_EQ(level->ClickExit(250, 50), K_FAIL);
}

TEST_F(LevelTest, ExitsDrawnWithTheirFade) {
  PackModels(4);
  Read(SampleLevelFile());
  ASSERT_EQ(level->LoadObjects(), 0);
  data->m_vParallax = {1, 1, 0};
  data->m_matSceneCamera = Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  level->m_pSubObjects[2].m_nFlags = V;
  level->m_pSubObjects[2].m_fParallaxX = 5;
  level->m_pSubObjects[3].m_nFlags = 0;
  level->m_pSubObjects[0].m_nFlags = V;  // not an exit
  auto* display = static_cast<RecordingObject*>(level->m_p3DObject);
  renderer->drawCalls.clear();
  level->RenderExits();
  EXPECT_EQ(renderer->drawCalls, (std::vector<std::string>{"RenderGroup " + display->tag + " 2"}));
  // The shift is the sub-object's own parallax of 5 times the view's parallax of 1.
  EXPECT_EQ(display->m_pMatrix->m[12], 5.0f);
}

// ---- Tutorial pages ----

TEST_F(LevelTest, TutorialPagesStepPastTheSkippedOnes) {
  struct Case {
    const char* name;
    int first, last;
    std::vector<int> skipped;
    DWORD from;
    int direction;
    HRESULT result;
    DWORD to;
  };
  // A step goes on in its direction until it meets a page that is not skipped, and when the range
  // ends first the page stays as it was. From 2 with 3 skipped it lands on 4; from 3 with 4 and 5
  // skipped it fails and stays on 3. The page number is unsigned, so going back from page 0 must
  // be caught before it wraps to a huge value.
  const Case cases[] = {
      {"next", 1, 5, {}, 2, 1, 0, 3},
      {"next over a skipped page", 1, 5, {3}, 2, 1, 0, 4},
      {"next over two", 1, 5, {3, 4}, 2, 1, 0, 5},
      {"past the last", 1, 5, {}, 5, 1, K_FAIL, 5},
      {"all after skipped", 1, 5, {4, 5}, 3, 1, K_FAIL, 3},
      {"back", 1, 5, {}, 3, -1, 0, 2},
      {"back over a skipped page", 1, 5, {2}, 3, -1, 0, 1},
      {"below the first", 1, 5, {}, 1, -1, K_FAIL, 1},
      {"back from page 0 stays", 0, 13, {}, 0, -1, K_FAIL, 0},
      {"back over skipped down to nothing", 0, 13, {0}, 1, -1, K_FAIL, 1},
  };
  for (const Case& c : cases) {
    level->firstPage = c.first;
    level->lastPage = c.last;
    level->skipped = c.skipped;
    level->shownPages.clear();
    data->m_nTutoStep = c.from;
    // Asking whether there is a further page must not move to it, so the step is checked again
    // before the real move.
    const bool has = c.direction > 0 ? level->HasNextTutorialPage() : level->HasPrevTutorialPage();
    EXPECT_EQ(has, c.result == 0) << c.name;
    EXPECT_EQ(data->m_nTutoStep, c.from) << c.name;
    EXPECT_EQ(c.direction > 0 ? level->NextTutorialPage() : level->PrevTutorialPage(), c.result) << c.name;
    EXPECT_EQ(data->m_nTutoStep, c.to) << c.name;
    // A successful move shows one page, the one it ends on; skipped pages are not shown on the
    // way.
    EXPECT_EQ(level->shownPages.size(), c.result == 0 ? 1u : 0u) << c.name;
  }
  level->firstPage = 4;
  level->StartTutorial(nullptr, 0);
  EXPECT_EQ(data->m_nTutoStep, 4u);
  EXPECT_EQ(level->shownPages.back(), 4);
}

TEST_F(LevelTest, TutorialSeenByteOnlyForARealSet) {
  data->m_nPlayMode = PLAY_MODE_STORY;
  data->m_nSaveSlot = 1;
  level->tutorialIndex = 3;
  // Story play is the first index into the save slots, slot 1 the second, and the tutorial set
  // picks the byte.
  EXPECT_EQ(level->TutorialSeenEntry(), &data->m_saveSlots[0][1].m_abTutorialSeen[3]);
  // 8 is what the base level answers when it has no tutorial, as the last check shows, so it has
  // to give null like any other index outside the table.
  for (int index : {8, -1, 100}) {
    level->tutorialIndex = index;
    EXPECT_EQ(level->TutorialSeenEntry(), nullptr) << index;
  }
  level->tutorialIndex = 0;
  data->m_nPlayMode = PLAY_MODE_NONE;
  EXPECT_EQ(level->TutorialSeenEntry(), nullptr);
  CLevel base(si, 0);
  EXPECT_EQ(base.GetTutorialIndex(), 8);
}

// ---- Profile ----

TEST_F(LevelTest, StateRoundTripsIntoALevelWithoutItsModels) {
  Read(SampleLevelFile());
  level->m_nLevelState = 2;
  level->m_nCurrentParam = 0;
  level->m_nHintText = 19;
  level->QueueText(3);
  level->QueueText(1);
  level->QueueText(4);
  level->m_bParamDone = 1;
  level->GetParam(1)->m_objectiveOnLeave = {8, 1, 9, 1};
  level->m_pSubObjects[1].m_nFlags = T | V;
  ByteStream saved;
  ASSERT_EQ(level->SaveState(&saved), 0);

  TestLevel copy(si, 0);
  ASSERT_EQ(copy.Create(), 0);
  ASSERT_EQ(ReadBytes(&copy, LevelHeadBytes(SampleLevelFile())), 0);
  // A star set beforehand shows that loading the state takes it away; the stars travel in the
  // progress stream.
  copy.m_wCurrentStar = 1;
  ASSERT_EQ(copy.LoadState(&saved), 0);
  EXPECT_TRUE(saved.Left().empty());
  EXPECT_EQ(copy.m_nLevelState, 2u);
  EXPECT_EQ(copy.m_nCurrentParam, 0u);
  EXPECT_EQ(copy.m_nHintText, 19);
  ASSERT_EQ(copy.m_nTextQueue, 3u);
  EXPECT_EQ(copy.m_pTextQueue[0], 3);
  EXPECT_EQ(copy.m_pTextQueue[2], 4);
  EXPECT_EQ(copy.m_bParamDone, 1);
  EXPECT_EQ(copy.GetParam(1)->m_objectiveOnLeave.m_nReserved, 9);
  EXPECT_EQ(copy.m_pSubObjects[1].m_nFlags, T | V);
  EXPECT_EQ(copy.m_wCurrentStar, 0xFFFF);
  ByteStream again;
  ASSERT_EQ(copy.SaveState(&again), 0);
  // Saving the copy again and comparing all bytes also covers the fields that are not checked one
  // by one above.
  EXPECT_EQ(again.Bytes(), saved.Bytes());
  copy.Release();
}

TEST_F(LevelTest, StateStreamsItCannotHoldAreRefused) {
  Read(SampleLevelFile());
  LevelStateSpec good;
  good.screen.resize(4);
  good.params.resize(2);
  // The unchanged stream must load, or the refusals below would prove nothing.
  ByteStream fine(LevelStateBytes(good));
  EXPECT_EQ(level->LoadState(&fine), 0);
  struct Case {
    const char* name;
    void (*change)(LevelStateSpec&);
  };
  // The queue holds four-byte numbers, so 0x40000001 entries take 0x100000004 bytes, which is just
  // 4 in 32 bits. A size worked out that way would seem to fit, so the count has to be held
  // against the bytes left in the stream.
  const Case cases[] = {
      {"more params than the level", [](LevelStateSpec& s) { s.params.resize(3); }},
      {"fewer params than the level", [](LevelStateSpec& s) { s.params.resize(1); }},
      {"a current param past the params", [](LevelStateSpec& s) { s.currentParam = 2; }},
      {"a queue longer than the stream", [](LevelStateSpec& s) { s.queueCount = 0x40000001; }},
      {"a queue that wraps 32 bits", [](LevelStateSpec& s) { s.queueCount = 0xFFFFFFFF; }},
      {"another level's sub-objects", [](LevelStateSpec& s) { s.screen.resize(5); }},
  };
  for (const Case& c : cases) {
    LevelStateSpec want = good;
    c.change(want);
    ByteStream in(LevelStateBytes(want));
    EXPECT_EQ(level->LoadState(&in), K_FAIL) << c.name;
  }
  const std::string bytes = LevelStateBytes(good);
  // The last length tried is below the full size, so each of these streams lacks at least one
  // byte.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    ByteStream in(bytes.substr(0, cut));
    EXPECT_EQ(level->LoadState(&in), K_FAIL) << cut;
  }
}

TEST_F(LevelTest, ProgressRoundTripsAndTakesAnotherStarCount) {
  Stars(3);
  Read(SampleLevelFile());
  level->m_nCurrentParam = 0;
  level->m_afAmbient[0] = {4, 40};
  level->GetParam(0)->m_ambient[1].m_bDone = 1;
  level->m_wCurrentStar = 2;
  level->m_pLevelStars[2] = {{1, 2, 3}, T | I, 0.25f};
  ByteStream saved;
  ASSERT_EQ(level->SaveProgress(&saved), 0);
  // Each of the two ambient sounds takes two floats and its done byte, 9 bytes. A star takes 20: a
  // position of 12, the flags and the fade. With the two fours that makes 86.
  EXPECT_EQ(saved.Bytes().size(), 4u + 2 * 9 + 4 + 3 * 20);

  TestLevel copy(si, 0);
  // The copy is set up for five stars while the stream holds three. The stream wins, so a profile
  // still loads after the setting has changed.
  UseGameParams("[STARS]\nSTARS_COUNT_PER_LEVEL = 5\n");
  ASSERT_EQ(copy.Create(), 0);
  ASSERT_EQ(ReadBytes(&copy, LevelHeadBytes(SampleLevelFile())), 0);
  // The stream has done marks for one param and does not name it, so the copy must stand on the
  // same param before it loads them.
  copy.m_nCurrentParam = 0;
  ASSERT_EQ(copy.LoadProgress(&saved), 0);
  EXPECT_EQ(copy.m_wStarCount, 3);
  EXPECT_EQ(copy.m_wCurrentStar, 2);
  EXPECT_EQ(copy.m_pLevelStars[2].m_vPosition.z, 3.0f);
  EXPECT_EQ(copy.m_pLevelStars[2].m_fFade, 0.25f);
  EXPECT_EQ(copy.m_afAmbient[0].m_fDelay, 40.0f);
  EXPECT_EQ(copy.GetParam(0)->m_ambient[1].m_bDone, 1);
  copy.Release();

  struct Case {
    const char* name;
    int32_t count;
    uint16_t current;
    size_t stars;
  };
  // With two stars the indices are 0 and 1, so a current star of 2 is refused. In the second case
  // the stream promises 65535 stars and carries two.
  const Case cases[] = {
      {"a current star past the stars", 2, 2, 2},
      {"more stars than the stream", 0xFFFF, 0xFFFF, 2},
  };
  for (const Case& c : cases) {
    LevelProgressSpec want;
    want.starCount = c.count;
    want.currentStar = c.current;
    want.stars.resize(c.stars);
    ByteStream in(LevelProgressBytes(want));
    EXPECT_EQ(level->LoadProgress(&in), K_FAIL) << c.name;
  }
  // The level has three stars at this point. Loading a stream without any sets the count to 0 and
  // leaves no array behind.
  LevelProgressSpec none;
  ByteStream empty(LevelProgressBytes(none));
  ASSERT_EQ(level->LoadProgress(&empty), 0);
  EXPECT_EQ(level->m_wStarCount, 0);
  EXPECT_EQ(level->m_pLevelStars, nullptr);
}

}  // namespace
