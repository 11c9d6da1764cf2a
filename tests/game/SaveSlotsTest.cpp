// The play-time triple and the save-slot record operations.
#include <gtest/gtest.h>

#include <time.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "LocalCalendar.h"
#include "ResultCodes.h"
#include "SaveSlots.h"

namespace {

// A play time as the tables write it. Minutes and hours are ints here and are narrowed to BYTE
// when handed to the code under test, so table values must stay within 0 to 255.
struct Time {
  float ticks;
  int minutes;
  int hours;
};

struct AddCase {
  // Becomes part of the test's name, so it must be unique and hold no spaces or punctuation.
  const char* what;
  Time before;
  double step;
  Time after;
};

class AddTicks : public testing::TestWithParam<AddCase> {};

// The parameter is const and AddTicksToTime changes its arguments in place, so the triple is first
// copied into locals. A field carries only when it goes above its full value, not when it reaches
// it.
TEST_P(AddTicks, CarriesByTheStrictRule) {
  const AddCase& c = GetParam();
  float ticks = c.before.ticks;
  BYTE minutes = (BYTE)c.before.minutes;
  BYTE hours = (BYTE)c.before.hours;
  AddTicksToTime(&ticks, &minutes, &hours, c.step);
  EXPECT_FLOAT_EQ(ticks, c.after.ticks);
  EXPECT_EQ(minutes, c.after.minutes);
  EXPECT_EQ(hours, c.after.hours);
}

// A minute is 1800 ticks. 1799 + 2 = 1801 is past it and leaves 1 tick and 1 minute, while 1799 +
// 1 = 1800 stays as it is. Minutes likewise may rest at 60, and the 61st turns into 1 hour and 1
// minute. The large step is 130 minutes and 7 ticks, which gives 2 hours, 10 minutes and 7 ticks.
// A start that is no time, NaN or negative counts as zero, a NaN step changes nothing, and at the
// hours limit the triple stops at 1800 ticks and 60 minutes.
INSTANTIATE_TEST_SUITE_P(
    Times, AddTicks,
    testing::Values(AddCase{"OneTickPastAMinuteCarries", {1799, 0, 0}, 2.0, {1, 1, 0}},
                    AddCase{"ExactlyAMinuteStays", {1799, 0, 0}, 1.0, {1800, 0, 0}},
                    AddCase{"SixtyMinutesStay", {1800, 59, 0}, 1.0, {1, 60, 0}},
                    AddCase{"TheSixtyFirstMinuteCarries", {1800, 60, 0}, 1.0, {1, 1, 1}},
                    AddCase{"NoTimeCountsFromZero", {FLT_MAX, 255, 255}, 2.5, {2.5f, 0, 0}},
                    AddCase{"NoNumberCountsFromZero", {NAN, 3, 4}, 1.0, {1, 0, 0}},
                    AddCase{"BelowZeroCountsFromZero", {-5, 3, 4}, 1.0, {1, 0, 0}},
                    AddCase{"ALargeStepCarriesAtOnce", {0, 0, 0}, 1800.0 * 130 + 7, {7, 10, 2}},
                    AddCase{"AStepOfExactMinutesKeepsTheLastOne", {0, 0, 0}, 3600.0, {1800, 1, 0}},
                    AddCase{"NoStepForNoNumber", {10, 1, 0}, NAN, {10, 1, 0}},
                    AddCase{"TheHoursStopAtTheLimit", {1800, 60, 254}, 1.0, {1800, 60, PLAY_HOURS_LIMIT}},
                    AddCase{"AHugeStepStopsAtTheLimit", {0, 0, 0}, 1e30, {1800, 60, PLAY_HOURS_LIMIT}}),
    [](const testing::TestParamInfo<AddCase>& info) { return std::string(info.param.what); });

// Everything outside the two times is zero, the level times pointer included, so a test that
// passes a level count must first point it at an array of its own.
SaveSlotRecord RecordWith(Time play, Time best) {
  SaveSlotRecord r;
  memset(&r, 0, sizeof r);
  r.m_fPlayTicks = play.ticks;
  r.m_byPlayMinutes = (BYTE)play.minutes;
  r.m_byPlayHours = (BYTE)play.hours;
  r.m_fBestTicks = best.ticks;
  r.m_byBestMinutes = (BYTE)best.minutes;
  r.m_byBestHours = (BYTE)best.hours;
  return r;
}

// K_OK means that the play time replaced the best one, K_FAIL that the best one was kept. Hours
// are compared first, then minutes, then ticks: 6 minutes and 0 ticks lose to 5 minutes and 1700
// ticks. A tie counts as a replacement, and a best time of FLT_MAX, 255, 255 means none is set
// yet, so even 200 hours beat it.
TEST(UpdateBestTime, KeepsTheShorterTime) {
  struct Case {
    const char* what;
    Time play, best;
    HRESULT result;
    Time after;
  } cases[] = {
      {"equal replaces", {10, 5, 1}, {10, 5, 1}, K_OK, {10, 5, 1}},
      {"shorter replaces", {10, 4, 1}, {10, 5, 1}, K_OK, {10, 4, 1}},
      {"longer by ticks keeps", {11, 5, 1}, {10, 5, 1}, K_FAIL, {10, 5, 1}},
      {"longer by minutes keeps", {0, 6, 1}, {1700, 5, 1}, K_FAIL, {1700, 5, 1}},
      {"longer by hours keeps", {0, 0, 2}, {1800, 60, 1}, K_FAIL, {1800, 60, 1}},
      {"no time is always replaced", {1800, 60, 200}, {FLT_MAX, 255, 255}, K_OK, {1800, 60, 200}},
  };
  for (const Case& c : cases) {
    SaveSlotRecord r = RecordWith(c.play, c.best);
    EXPECT_EQ(UpdateBestTime(&r), c.result) << c.what;
    EXPECT_FLOAT_EQ(r.m_fBestTicks, c.after.ticks) << c.what;
    EXPECT_EQ(r.m_byBestMinutes, c.after.minutes) << c.what;
    EXPECT_EQ(r.m_byBestHours, c.after.hours) << c.what;
  }
}

// Thirty ticks make a second and fractions are dropped: 899 / 30 is 29.97 and gives 29. The top is
// 60 rather than 59 because a minute may rest at exactly 1800 ticks. NaN and negative ticks give
// 0.
TEST(WholeSeconds, AreBoundedWhateverTheTicks) {
  EXPECT_EQ(WholeSecondsOfTicks(899.0f), 29u);
  EXPECT_EQ(WholeSecondsOfTicks(900.0f), 30u);
  EXPECT_EQ(WholeSecondsOfTicks(1800.0f), 60u);
  EXPECT_EQ(WholeSecondsOfTicks(FLT_MAX), 60u);
  EXPECT_EQ(WholeSecondsOfTicks(NAN), 0u);
  EXPECT_EQ(WholeSecondsOfTicks(-30.0f), 0u);
}

TEST(SaveSlotRecord, ResetKeepsTheBestTimeTheDateAndTheBonus) {
  // Three entries against a count of 2: the third shows that the reset stops at the count.
  LevelTime levels[3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  SaveSlotRecord r = RecordWith({100, 2, 0}, {50, 1, 0});
  r.m_bInUse = r.m_bFinished = r.m_bUploaded = 1;
  r.m_bBonusUnlocked = 1;
  r.m_wFinishYear = 2031;
  r.m_abTutorialSeen[2] = 1;
  r.m_szPlayTimeText[0] = u'(';
  r.m_pLevelTimes = levels;
  ResetSaveSlotRecord(&r, 2);
  EXPECT_EQ(r.m_bInUse + r.m_bFinished + r.m_bUploaded, 0);
  // A reset time becomes "no time" rather than zero, so it can't be mistaken for a time that was
  // played.
  EXPECT_TRUE(IsNoTime(r.m_fPlayTicks, r.m_byPlayMinutes, r.m_byPlayHours));
  EXPECT_TRUE(IsNoTime(levels[0].m_fTicks, levels[0].m_byMinutes, levels[0].m_byHours));
  EXPECT_TRUE(IsNoTime(levels[1].m_fTicks, levels[1].m_byMinutes, levels[1].m_byHours));
  EXPECT_EQ(levels[2].m_fTicks, 7.0f);  // past the count
  EXPECT_EQ(r.m_szPlayTimeText[0], 0);
  EXPECT_EQ(r.m_fBestTicks, 50.0f);
  EXPECT_EQ(r.m_wFinishYear, 2031);
  EXPECT_EQ(r.m_bBonusUnlocked, 1);
  EXPECT_EQ(r.m_abTutorialSeen[2], 1);
}

TEST(SaveSlotRecord, CopyTakesTheBonusThePlayTimeAndTheLevelTimes) {
  LevelTime from[2] = {{1, 2, 3}, {4, 5, 6}};
  LevelTime to[2] = {{0, 0, 0}, {0, 0, 0}};
  SaveSlotRecord source = RecordWith({100, 2, 1}, {1, 1, 1});
  // The best time of 9 differs from the source's 1, so the check below can tell a kept value from
  // a copied one.
  SaveSlotRecord destination = RecordWith({0, 0, 0}, {9, 9, 9});
  source.m_bBonusUnlocked = 1;
  source.m_bFinished = 1;
  source.m_pLevelTimes = from;
  destination.m_pLevelTimes = to;
  CopySaveSlotRecord(&destination, &source, 2);
  EXPECT_EQ(destination.m_bBonusUnlocked, 1);
  // The source is finished but the copy is not: that flag stays the destination's own, as does its
  // best time.
  EXPECT_EQ(destination.m_bFinished, 0);
  EXPECT_EQ(destination.m_fPlayTicks, 100.0f);
  EXPECT_EQ(destination.m_byPlayHours, 1);
  EXPECT_EQ(destination.m_fBestTicks, 9.0f);
  // The values arrive in the destination's own array.
  EXPECT_EQ(to[1].m_fTicks, 4.0f);
  EXPECT_EQ(to[1].m_byHours, 6);
}

TEST(SaveSlotRecord, TheStampIsTheLocalTimeAndUnlocksTheBonus) {
  SaveSlotRecord r;
  memset(&r, 0, sizeof r);
  // The clock is read on both sides of the stamp, so the check holds at whatever moment the test
  // runs, even when a second turns over in between.
  const time_t before = time(nullptr);
  StampSaveSlotDate(&r);
  const time_t after = time(nullptr);
  const time_t stamped = LocalCalendarSeconds(r.m_wFinishYear, r.m_byFinishMonth, r.m_byFinishDay, r.m_byFinishHour,
                                              r.m_byFinishMinute, r.m_byFinishSecond);
  EXPECT_GE(stamped, before - 1);
  // time() reads the coarse clock, which may lag the precise one past a second's edge.
  EXPECT_LE(stamped, after + 1);
  EXPECT_EQ(r.m_bBonusUnlocked, 1);
}

}  // namespace
