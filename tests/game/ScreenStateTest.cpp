/*
 * Checks the rules that choose the next screen: where the intro begins and how it goes on, in
 * which states the play time runs, when the level start rule applies, and where the level-end menu
 * leads for the web scores. The rules are functions of their arguments alone, so no world, window
 * or fixture is built. Most are checked by tables or loops over the states, and each failure
 * carries the case's name or the state's number.
 */
#include <gtest/gtest.h>

#include "GameData.h"
#include "ScreenState.h"

namespace {

// The argument counts from 0, so 2 gives the third logo. Both -1 and 4, just outside the four
// pictures, lead straight to the fade to the menu.
TEST(ScreenState, FirstStateFollowsTheFirstIntroPicture) {
  EXPECT_EQ(FirstScreenState(-1), eStateFadeToMenu);
  EXPECT_EQ(FirstScreenState(0), eStateLogo1);
  EXPECT_EQ(FirstScreenState(2), eStateLogo3);
  EXPECT_EQ(FirstScreenState(3), eStateLogo4);
  EXPECT_EQ(FirstScreenState(4), eStateFadeToMenu);
}

// logos[i] tells whether the picture of logo i + 1 is there; splash2 can stand in for the second
// one.
struct LogoCase {
  const char* name;
  bool logos[4];
  bool splash2;
  int from, to;
};

TEST(ScreenState, LogoChainSkipsMissingPictures) {
  const LogoCase cases[] = {
      {"all logos", {true, true, true, true}, false, eStateLogo1, eStateLogo2},
      {"logos 1 and 3", {true, false, true, false}, false, eStateLogo1, eStateLogo3},
      {"logos 1 and 3, from 3", {true, false, true, false}, false, eStateLogo3, eStateFadeToMenu},
      {"splash 2 takes the second place", {true, false, false, false}, true, eStateLogo1, eStateLogo2},
      {"only the first", {true, false, false, false}, false, eStateLogo1, eStateFadeToMenu},
      {"2 to 4", {true, true, false, true}, false, eStateLogo2, eStateLogo4},
      {"the last", {true, true, true, true}, false, eStateLogo4, eStateFadeToMenu},
  };
  // The chain looks for the next picture after c.from. With logos 1 and 3 it goes from 1 past the
  // missing 2 to 3, and from 3 to the menu, as nothing is left.
  for (const LogoCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NextLogoState(c.from, c.logos, c.splash2), c.to);
  }
}

TEST(ScreenState, PlayTimeCountsOnlyOverTheLevelInPlay) {
  // The upper bound is included, so the count itself, one past the last state, is asked as well
  // and must not count as play time.
  for (int state = 0; state <= SCREEN_STATE_COUNT; ++state) {
    const bool counts = state == eStateLevelIntroText || state == eStateIngameText || state == eStateLevelText ||
                        state == eStatePlay || state == eStateAbusePenalty;
    EXPECT_EQ(CountsPlayTime(state), counts) << state;
  }
}

// The first call meets every condition. Each of the next three changes a single argument, so each
// condition is shown to be enough to hold the rule back.
TEST(ScreenState, LevelStartRuleWaitsOutsideTheLevelStart) {
  EXPECT_TRUE(LevelStartRuleApplies(0, eStateNone, eStateMainMenu, true));
  EXPECT_FALSE(LevelStartRuleApplies(-1, eStateNone, eStateMainMenu, true));
  EXPECT_FALSE(LevelStartRuleApplies(0, eStateFadeToMenu, eStateMainMenu, true));
  EXPECT_FALSE(LevelStartRuleApplies(0, eStateNone, eStateMainMenu, false));
  // The loop relies on the states from eStateStartLevel to eStateLevelText standing next to each
  // other in the enum.
  for (int state = eStateStartLevel; state <= eStateLevelText; ++state)
    EXPECT_FALSE(LevelStartRuleApplies(0, eStateNone, state, true)) << state;
  EXPECT_TRUE(LevelStartRuleApplies(0, eStateNone, eStatePlay, true));
  EXPECT_TRUE(LevelStartRuleApplies(0, eStateNone, eStateLeaveLevel, true));
}

// The situation's values are, in order: network there, service enabled, prompt suppressed, player
// registered, play mode, and scores already uploaded.
struct WebCase {
  const char* name;
  WebScoreSituation situation;
  WebScoreRoad road;
};

TEST(ScreenState, WebScoreRoadOfTheLevelEndMenu) {
  const WebCase cases[] = {
      {"no network", {false, true, false, true, PLAY_MODE_STORY, false}, eWebRoadMenuClosed},
      {"disabled", {true, false, false, true, PLAY_MODE_STORY, false}, eWebRoadMenuClosed},
      {"no prompt", {true, true, true, true, PLAY_MODE_STORY, false}, eWebRoadMenuClosed},
      {"registered, story", {true, true, false, true, PLAY_MODE_STORY, false}, eWebRoadUploadScores},
      {"registered, timed", {true, true, false, true, PLAY_MODE_TIME_ATTACK, false}, eWebRoadUploadScores},
      {"registered, uploaded", {true, true, false, true, PLAY_MODE_STORY, true}, eWebRoadMenuClosed},
      {"not registered", {true, true, false, false, PLAY_MODE_STORY, false}, eWebRoadWebAccount},
      {"registered, no game", {true, true, false, true, PLAY_MODE_NONE, false}, eWebRoadWebAccount},
      // A replayed mini-game has no score the service keeps.
      {"registered, bonus", {true, true, false, true, PLAY_MODE_BONUS, false}, eWebRoadMenuClosed},
  };
  for (const WebCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WebScoreRoadFor(c.situation), c.road);
  }
}

}  // namespace
