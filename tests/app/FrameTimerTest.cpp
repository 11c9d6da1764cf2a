/*
 * Checks how the frame timer turns counter readings into the frame factor and the frames per
 * second in the shared infos. The fixture replaces the host's performance counter with m_now, so a
 * test moves time by changing that field and then calls Tick. Start has to come first, as it reads
 * the frequency and the first counter value.
 */
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>
#include <host_test.h>

#include "FrameTimer.h"
#include "ResultCodes.h"
#include "SharedInfos.h"

namespace {

const int64_t kSecond = 1000000000;  // the host counter counts nanoseconds

class FrameTimer : public testing::Test {
 protected:
  // The lambda reads m_now at each call, so later changes are seen. It refers to this fixture,
  // which is why TearDown removes it.
  void SetUp() override {
    host::test::SetPerformanceCounter([this] { return m_now; });
  }
  void TearDown() override { host::test::SetPerformanceCounter(nullptr); }

  // Not zero, so a counter value that was read differs from the initial 0.
  int64_t m_now = 5 * kSecond;
  std::unique_ptr<SharedInfos> m_si{new SharedInfos()};
};

TEST_F(FrameTimer, StartsWithEverythingZeroThenReadsTheCounter) {
  CFrameTimer timer(m_si.get());
  EXPECT_EQ(timer.m_pSharedInfos, m_si.get());
  EXPECT_EQ(timer.m_llFrequency, 0);
  EXPECT_EQ(timer.m_llLastCounter, 0);
  ASSERT_EQ(timer.Start(), K_OK);
  EXPECT_EQ(timer.m_llFrequency, kSecond);
  EXPECT_EQ(timer.m_llLastCounter, m_now);
}

TEST_F(FrameTimer, FrameFactorIsTheFrameInThirtiethsOfASecond) {
  struct Case {
    const char* name;
    int64_t elapsed;
    double factor;
    double fps;
  };
  const Case cases[] = {
      {"1/60 s", kSecond / 60, 0.5, 60.0},
      {"1/30 s", kSecond / 30, 1.0, 30.0},
      {"1/10 s", kSecond / 10, 3.0, 10.0},
      {"2 s (a long load)", 2 * kSecond, 60.0, 0.5},
  };
  CFrameTimer timer(m_si.get());
  ASSERT_EQ(timer.Start(), K_OK);
  for (const Case& c : cases) {
    // Whole-number division cuts 1/60 s to 16666666 ns; times 30 that is 0.49999998, hence the
    // tolerance. The one for the rate scales with its value.
    m_now += c.elapsed;
    EXPECT_EQ(timer.Tick(), K_OK);
    EXPECT_NEAR(m_si->m_dFrameFactor, c.factor, 1e-6) << c.name;
    EXPECT_NEAR(m_si->m_dFramesPerSecond, c.fps, 1e-4 * c.fps) << c.name;
  }
}

TEST_F(FrameTimer, AnEmptyFrameKeepsTheFramesPerSecond) {
  CFrameTimer timer(m_si.get());
  ASSERT_EQ(timer.Start(), K_OK);
  m_now += kSecond / 60;
  timer.Tick();
  // The factor falls to 0, but a rate cannot be worked out from zero elapsed time, so the last one
  // stays.
  timer.Tick();  // no time passed
  EXPECT_EQ(m_si->m_dFrameFactor, 0.0);
  EXPECT_NEAR(m_si->m_dFramesPerSecond, 60.0, 1e-3);
}

TEST_F(FrameTimer, ACounterThatStepsBackGivesNoNegativeStep) {
  CFrameTimer timer(m_si.get());
  ASSERT_EQ(timer.Start(), K_OK);
  m_now += kSecond / 60;
  timer.Tick();
  m_now -= kSecond;
  timer.Tick();
  EXPECT_GE(m_si->m_dFrameFactor, 0.0);
  EXPECT_LE(m_si->m_dFrameFactor, 1.0);
  // Measuring resumes from the new reading.
  m_now += kSecond / 30;
  timer.Tick();
  EXPECT_NEAR(m_si->m_dFrameFactor, 1.0, 1e-6);
}

TEST_F(FrameTimer, TickBeforeStartLeavesTheRecordAlone) {
  // Values that differ from zero, so an unwanted write by Tick would show.
  m_si->m_dFrameFactor = 1.0;
  m_si->m_dFramesPerSecond = 30.0;
  CFrameTimer timer(m_si.get());
  EXPECT_EQ(timer.Tick(), K_OK);
  EXPECT_EQ(m_si->m_dFrameFactor, 1.0);
  EXPECT_EQ(m_si->m_dFramesPerSecond, 30.0);
}

}  // namespace
