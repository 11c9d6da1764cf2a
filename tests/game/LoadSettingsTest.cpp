/*
 * Checks how play settings and time attack extras are read out of in-memory parameter text. The
 * fixture turns strings into two parameter sources, runs ReadPlaySettings on them, and leaves the
 * results in a GameData and a PlaySettings for the test to compare. The last test needs no
 * fixture: it calls ReadTimeAttackExtras directly with a hand-built chain of kinds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GameData.h"
#include "LoadSettings.h"
#include "Params.h"
#include "ParamsText.h"

namespace {

class LoadSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { data.reset(new GameData()); }
  // The play settings over a game text and an external text.
  HRESULT Read(const std::string& gameText, const std::string& externalText = ParamsText({})) {
    // The bytes are kept in members, so the addresses given to the two readers stay valid
    // throughout the load and until the next Read. Calling Read again within one test reuses the
    // same data and world, so values from an earlier load can still be there.
    gameBytes = gameText;
    externalBytes = externalText;
    CParamsFromAddress game(reinterpret_cast<const BYTE*>(gameBytes.data()), (DWORD)gameBytes.size());
    CParamsFromAddress external(reinterpret_cast<const BYTE*>(externalBytes.data()), (DWORD)externalBytes.size());
    return ReadPlaySettings(game, external, data.get(), &world);
  }
  std::unique_ptr<GameData> data;
  PlaySettings world = {};
  std::string gameBytes, externalBytes;
};

// The stored index counts from zero while the key counts from one, so 4 is stored as 3. It is
// compared only when ok is true.
struct ParticleCase {
  const char* line;
  bool ok;
  int stored;
};

TEST_F(LoadSettingsTest, TheChargeParticleMustBeOneToFour) {
  const ParticleCase cases[] = {
      {"", false, 0},  // the missing key gives 0
      {"ON_BUTTON_PARTICULE_INDEX = 0", false, 0},
      {"ON_BUTTON_PARTICULE_INDEX = 5", false, 0},
      {"ON_BUTTON_PARTICULE_INDEX = -1", false, 0},
      {"ON_BUTTON_PARTICULE_INDEX = 1", true, 0},
      {"ON_BUTTON_PARTICULE_INDEX = 4", true, 3},
  };
  for (const ParticleCase& c : cases) {
    // The loop goes on after a failed EXPECT, so the trace tells which input line failed.
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Read(ParamsText({"[MINI_GAMES]", c.line})) >= 0, c.ok);
    if (c.ok) {
      EXPECT_EQ(data->m_nChargeParticleIndex, c.stored);
    }
  }
}

TEST_F(LoadSettingsTest, ClampsAndTruncatesAsTheGameCountsThem) {
  // The particle key is present because the load fails without it.
  ASSERT_EQ(Read(ParamsText({"[MINI_GAMES]", "ON_BUTTON_PARTICULE_INDEX = 2", "SOLVE_CHARGE_MINUTES = 1.7",
                             "SKIP_CHARGE_MINUTES = 0.5", "[ABUSE]", "ABUSE_OVER_CLICK = 1",
                             "ABUSE_SECONDS_SHOWED = 2.5", "IS_ABUSING_UNDER_SECONDS = 1.9", "[CAMERA]",
                             "MAX_ZOOM_REF_RATIO = 0.5", "[STARS]", "ADD_SECONDS_PER_STAR_IN_TIMED_MODE = 260",
                             "[QUIZZ]", "QUIZZ_QUESTION_TEXT_BORDER = 40.9"})),
            0);
  // The configured 1 is raised to the minimum of 2.
  EXPECT_EQ(data->m_nAbuseOverClick, 2);
  EXPECT_EQ(data->m_fAbuseShown, 2.0f);
  EXPECT_EQ(data->m_fAbuseWindow, 1.0f);
  // The window of 1.9 counts as 1 whole second, at 30 ticks per second.
  EXPECT_EQ(world.fAbuseTimer, 30.0f);
  EXPECT_EQ(data->m_fMaxZoomRefRatio, 1.0f);
  // 260 is 256 + 4, so 4 remains.
  EXPECT_EQ(data->m_nAddSecondsPerStar, 4u);  // its low byte
  // 1.7 minutes is cut to 1 before the conversion: 1 * 60 * 30 = 1800 ticks. By the same order,
  // 0.5 minutes gives 0 ticks.
  EXPECT_EQ(data->m_fSolveChargeTicks, 1800.0f);
  EXPECT_EQ(data->m_fSkipChargeTicks, 0.0f);
  EXPECT_EQ(data->m_wQuestionTextBorder, 40);
  EXPECT_EQ(data->m_wAnswersTextBorder, 25);
  // No game is chosen after the load.
  EXPECT_EQ(data->m_nPlayMode, (DWORD)PLAY_MODE_NONE);
}

TEST_F(LoadSettingsTest, DefaultsWithoutKeys) {
  ASSERT_EQ(Read(ParamsText({"[MINI_GAMES]", "ON_BUTTON_PARTICULE_INDEX = 1"})), 0);
  EXPECT_EQ(world.fAutoCenterSpeed, 0.005f);
  EXPECT_EQ(data->m_fMaxZoomRefRatio, 1.0f);
  EXPECT_EQ(data->m_nAbuseOverClick, 2);
  EXPECT_EQ(world.fAbuseTimer, 60.0f);
  // Three minutes at 1800 ticks each.
  EXPECT_EQ(data->m_fSkipChargeTicks, 3.0f * 1800.0f);
  EXPECT_EQ(data->m_bEnableTimeAttack, 0);
  for (int i = 0; i < OBJECT_KIND_COUNT; ++i) EXPECT_EQ(data->m_anSecondsPerObject[i], 5u);
  // An unconfigured build talks to no one.
  EXPECT_EQ(std::u16string(data->m_szWebScoringServerUrl), std::u16string(DEFAULT_WEB_SCORING_SERVER_URL));
}

TEST_F(LoadSettingsTest, TimeAttackAndAddressesComeFromTheExternalParams) {
  ASSERT_EQ(Read(ParamsText({"[MINI_GAMES]", "ON_BUTTON_PARTICULE_INDEX = 1"}),
                 ParamsText({"[TIME_ATTACK]", "ENABLE_TIME_ATTACK = 1", "SECONDS_PER_HIDDEN_OBJECT = 9",
                             "[WEB_SCORING]", "TIMED_MODE_VERSION = 3", "MAIN_WEB_SITE_URL = https://example.org/"})),
            0);
  EXPECT_EQ(data->m_bEnableTimeAttack, 1);
  EXPECT_EQ(data->m_anSecondsPerObject[1], 9u);
  EXPECT_EQ(data->m_anModeVersion[1], 3);
  EXPECT_EQ(std::u16string(data->m_szMainWebSiteUrl), u"https://example.org/");
}

}  // namespace

namespace {

// Arguments 0 and 1 select the LEVEL_1_PARAM_2 keys, as both count from zero.
TEST(TimeAttackExtras, KeysFollowTheKindChainAndStop) {
  const std::string text = ParamsText({"[TIME_ATTACK]", "LEVEL_1_PARAM_2_EXTRA_SECONDS_ON_HO = 7",
                                       "LEVEL_1_PARAM_2_EXTRA_SECONDS_ON_CO = 9", "LEVEL_1_PARAM_2_EXTRA_SECONDS_ON_XO = 3",
                                       "[ZOOM_RATIO]", "LEVEL_1_PARAM_2_EXTRA_ZOOM = 1.5"});
  CParamsFromAddress external(reinterpret_cast<const BYTE*>(text.data()), (DWORD)text.size());
  // 100 matches no value in the text, so a slot still holding it was not written.
  DWORD seconds[4] = {100, 100, 100, 100};
  TimeAttackChain chain = {};
  for (int k = 0; k < 4; ++k) chain.apExtraSeconds[k] = &seconds[k];
  // HO leads to CO, CO to the exit state: XO is not on the chain.
  chain.nFirstKind = 1;
  chain.anNextKind[1] = 2;
  // 6 lies outside the four slots and ends the walk.
  chain.anNextKind[2] = 6;
  float zoom = 0.0f;
  ReadTimeAttackExtras(external, 0, 1, chain, &zoom);
  EXPECT_EQ(seconds[0], 100u);
  EXPECT_EQ(seconds[1], 7u);
  EXPECT_EQ(seconds[2], 9u);
  EXPECT_EQ(seconds[3], 100u);
  EXPECT_EQ(zoom, 1.5f);
  // A chain that links back on itself ends.
  chain.anNextKind[2] = 1;
  // The walk goes 1, 2, then back to 1, and the call must still return.
  ReadTimeAttackExtras(external, 0, 1, chain, &zoom);
  EXPECT_EQ(seconds[1], 7u);
  // A first state that is no extra-object kind reads nothing, not even the zoom.
  chain.nFirstKind = 6;
  // Both targets still hold results of the earlier calls, so they are reset to make a stray write
  // visible.
  zoom = 0.0f;
  seconds[1] = 100;
  ReadTimeAttackExtras(external, 0, 1, chain, &zoom);
  EXPECT_EQ(seconds[1], 100u);
  EXPECT_EQ(zoom, 0.0f);
}

}  // namespace
