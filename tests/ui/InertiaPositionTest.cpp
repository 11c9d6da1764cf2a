// Drag inertia and its microsecond stopwatch, over an injected performance counter.
#include <gtest/gtest.h>
#include <host_test.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "BuiltinParams.h"
#include "InertiaPosition.h"
#include "Params.h"
#include "PrecisionTimer.h"
#include "SharedInfos.h"
#include "math/3DMath.h"

namespace {

// The quotient is cut to whole microseconds, so 2500 ticks at 1 GHz give 2, not 3. A zero
// frequency or a negative tick count gives 0, which spares callers a division by zero or a huge
// unsigned duration.
TEST(PrecisionTimer, MicrosecondsFromTheCounterAtAnyFrequency) {
  struct Case {
    const char* name;
    LONGLONG ticks;
    LONGLONG frequency;
    ULONGLONG microseconds;
  };
  // The ten-hour row guards the arithmetic: 36000000000000 ticks times 1000000 is 3.6e19, more
  // than 64 bits hold, so multiplying first and dividing afterwards would overflow.
  const Case cases[] = {
      {"nanosecond counter", 2500, 1000000000, 2},
      {"3.58 MHz, not a whole number of ticks per microsecond", 3579545, 3579545, 1000000},
      {"below 1 MHz", 32768, 32768, 1000000},
      {"ten hours of nanoseconds", 36000000000000LL, 1000000000, 36000000000ULL},
      {"no counter", 1000, 0, 0},
      {"a counter that went back", -5, 1000000000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CounterTicksToMicroseconds(c.ticks, c.frequency), c.microseconds) << c.name;
}

// Time here moves only when Wait is called, so the speeds are exact. The members are built in the
// order they are declared: the shared data must come before the inertia object that takes its
// pointer, and it is destroyed after it.
class Inertia : public testing::Test {
 protected:
  void SetUp() override {
    // The counter reads nanoseconds from the fixture through a captured this, so it must be taken
    // out again in TearDown, before the fixture is destroyed.
    host::test::SetPerformanceCounter([this] { return m_nanoseconds; });
    si->m_p3DMath = &math;
    si->m_dFrameFactor = 1.0;
    inertia.Load();
  }
  void TearDown() override {
    inertia.Unload();
    host::test::SetPerformanceCounter(nullptr);
  }
  // One microsecond is 1000 ticks of the injected counter; nothing really sleeps.
  void Wait(int64_t microseconds) { m_nanoseconds += microseconds * 1000; }

  // A drag from the origin: each step waits its time, then moves by its delta.
  struct Step {
    int64_t microseconds;
    float dx, dy;
  };
  // Deltas are summed because Drag takes absolute positions. The release repeats the last
  // position, so it adds no movement. Drag and EndDrag return 0x80000001 in a working drag too, so
  // that value says nothing about whether a sample was taken.
  void DragThrough(const std::vector<Step>& steps) {
    float x = 0.0f, y = 0.0f;
    inertia.BeginDrag(x, y);
    for (const Step& s : steps) {
      Wait(s.microseconds);
      x += s.dx;
      y += s.dy;
      EXPECT_EQ(inertia.Drag(x, y), (HRESULT)0x80000001);
    }
    EXPECT_EQ(inertia.EndDrag(x, y), (HRESULT)0x80000001);
  }

  // The clock starts at seven seconds, so a time taken from the raw count instead of a difference
  // would stand out.
  int64_t m_nanoseconds = 7000000000LL;
  std::unique_ptr<SharedInfos> owner{new SharedInfos()};
  SharedInfos* si = owner.get();
  C3DMath math;
  CInertiaPosition inertia{si};
};

// 1000 ticks per microsecond follow from the 1 GHz injected counter. A second Start moves the
// origin, so the 1234 microseconds already counted are dropped.
TEST_F(Inertia, TheStopwatchCountsFromItsStart) {
  CPrecisionTimer timer;
  EXPECT_EQ(timer.m_llTicksPerMicrosecond, 1000u);
  timer.Start();
  Wait(1234);
  EXPECT_EQ(timer.GetElapsedMicroseconds(), 1234u);
  timer.Start();
  EXPECT_EQ(timer.GetElapsedMicroseconds(), 0u);
}

// The first checks see what Load did in SetUp, with no game text set by the fixture. The second
// Load reads the text and replaces only what it gives differently: the reference goes from 30 to
// 25.
TEST_F(Inertia, KeysFromTheGameTextOrTheCodeDefaults) {
  EXPECT_FLOAT_EQ(inertia.m_fTestRef, 30.0f);
  EXPECT_FLOAT_EQ(inertia.m_fDecRatio, 0.95f);
  EXPECT_FLOAT_EQ(inertia.m_fSpeedFactor, 30.0f);
  EXPECT_NE(inertia.m_pTimer, nullptr);
  CParamsFromAddress game(g_abyGameParams, g_abyGameParamsSize);
  si->m_pGameParams = &game;
  EXPECT_EQ(inertia.Load(), 0);
  EXPECT_FLOAT_EQ(inertia.m_fTestRef, 25.0f);
  EXPECT_FLOAT_EQ(inertia.m_fDecRatio, 0.95f);
  // The parameters are a local object, so the pointer is cleared before TearDown can run with it
  // dangling.
  si->m_pGameParams = nullptr;
}

// The single step moves 300 by 100, far over the reference of 30, so the zero speed comes from the
// number of samples and not from a short movement.
TEST_F(Inertia, NoCoastingWithoutTwoSamples) {
  const std::vector<std::vector<Step>> drags = {{}, {{20000, 300, 100}}};
  for (const auto& steps : drags) {
    DragThrough(steps);
    EXPECT_EQ(inertia.m_fSpeedX, 0.0f) << steps.size() << " samples";
    EXPECT_EQ(inertia.m_fSpeedY, 0.0f) << steps.size() << " samples";
  }
  // A release with no move still takes its one sample, as entry 0.
  EXPECT_EQ(inertia.m_nSamples, 1);
}

// The speed the release should give: entries 1 to m of the ring (entry 0 never counts),
// mean delta times mean time in seconds times 30.
void ExpectedSpeed(const std::vector<std::pair<int64_t, Vec2>>& ring, int samples, float* vx, float* vy) {
  // Gives 1, 2 or 3 entries for 2, 3 or more samples. It needs at least two samples, since with
  // one the means below would divide by zero.
  const int m = (samples < 4 ? samples : 4) - 1;
  int64_t us = 0;
  float sx = 0, sy = 0;
  for (int i = 1; i <= m; ++i) us += ring[i].first, sx += ring[i].second.x, sy += ring[i].second.y;
  // The mean time is cut to whole microseconds before it becomes a float. With three samples:
  // (20000 + 33000) / 2 = 26500, or 0.0265 s; the mean x delta is (50 + 70) / 2 = 60, and 60 *
  // 0.0265 * 30 = 47.7.
  const float seconds = (float)(us / m) * 0.000001f;
  *vx = sx / m * seconds * 30.0f;
  *vy = sy / m * seconds * 30.0f;
}

TEST_F(Inertia, SpeedFromTheLastSamplesOfTheRing) {
  // Five distinct samples: the fifth overwrites entry 0, so with five the means still come
  // from samples 1 to 3.
  const std::vector<Step> all = {
      {10000, 40, 4}, {20000, 50, -10}, {33000, 70, 20}, {41000, 90, -30}, {52000, 400, 400}};
  for (int n = 2; n <= 5; ++n) {
    SCOPED_TRACE(n);
    DragThrough(std::vector<Step>(all.begin(), all.begin() + n));
    std::vector<std::pair<int64_t, Vec2>> ring(4);
    // With n = 5 the sample of 400 lands in entry 0, which is not counted, so the expected speed
    // is the same as with n = 4.
    for (int k = 0; k < n; ++k) ring[k % 4] = {all[k].microseconds, {all[k].dx, all[k].dy}};
    float vx = 0, vy = 0;
    ExpectedSpeed(ring, n, &vx, &vy);
    EXPECT_FLOAT_EQ(inertia.m_fSpeedX, vx);
    EXPECT_FLOAT_EQ(inertia.m_fSpeedY, vy);
    EXPECT_NE(inertia.m_fSpeedX, 0.0f);
  }
}

TEST_F(Inertia, AMeanDeltaOfExactlyTheReferenceDoesNotCoast) {
  inertia.m_fTestRef = 30.0f;
  // Entry 0 holds the delta of 5 and is ignored. The other two average 30, which equals the
  // reference; in the next drag they average 30.5 and the release coasts. The comparison must stay
  // strict.
  DragThrough({{30000, 5, 0}, {30000, 30, 0}, {30000, 30, 0}});
  EXPECT_EQ(inertia.m_fSpeedX, 0.0f);
  DragThrough({{30000, 5, 0}, {30000, 30, 0}, {30000, 31, 0}});
  EXPECT_GT(inertia.m_fSpeedX, 0.0f);
}

TEST_F(Inertia, ALongDragStillCoasts) {
  // 256 samples would wrap the byte count to 0, and the release would look like a tap.
  std::vector<Step> steps(256, Step{33000, 40, 0});
  DragThrough(steps);
  EXPECT_GT(inertia.m_fSpeedX, 0.0f);
  // A byte count would wrap to 1 here, which would also pass for a drag with too few samples.
  DragThrough(std::vector<Step>(257, Step{33000, 40, 0}));
  EXPECT_GT(inertia.m_fSpeedX, 0.0f);
}

TEST_F(Inertia, TheOffsetIsTheSpeedOnceThenItDecays) {
  // Starting from ones shows that GetOffset writes zeros when there is no speed, instead of
  // leaving the caller's vector alone.
  Vec3 out = {1, 1, 1};
  inertia.GetOffset(&out);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
  inertia.m_fSpeedX = 10.0f;
  inertia.m_fSpeedY = -4.0f;
  si->m_dFrameFactor = 2.0;
  inertia.GetOffset(&out);
  EXPECT_FLOAT_EQ(out.x, 20.0f);
  EXPECT_FLOAT_EQ(out.y, -8.0f);
  EXPECT_EQ(out.z, 0.0f);
  // The decay is per call, whatever the frame's length.
  inertia.GetOffset(&out);
  // The first call gave 10 * 2 = 20 and then cut the speed to 9.5, so this one gives 19 and leaves
  // 9.025. The frame factor scales the offset but not the decay.
  EXPECT_FLOAT_EQ(out.x, 10.0f * 0.95f * 2.0f);
  EXPECT_FLOAT_EQ(inertia.m_fSpeedX, 10.0f * 0.95f * 0.95f);
  // A press stops the coasting.
  inertia.BeginDrag(0, 0);
  inertia.GetOffset(&out);
  EXPECT_EQ(out.x, 0.0f);
  EXPECT_EQ(out.y, 0.0f);
}

TEST_F(Inertia, WithoutATimerTheDragDoesNothing) {
  // TearDown unloads again, so Unload has to bear a second call.
  inertia.Unload();
  EXPECT_EQ(inertia.BeginDrag(0, 0), (HRESULT)0x80000001);
  EXPECT_EQ(inertia.Drag(100, 0), (HRESULT)0x80000001);
  EXPECT_EQ(inertia.EndDrag(200, 0), (HRESULT)0x80000001);
  // The return values match those of a working drag, so the untouched sample count and speed are
  // what show that nothing happened.
  EXPECT_EQ(inertia.m_nSamples, 0);
  EXPECT_EQ(inertia.m_fSpeedX, 0.0f);
}

}  // namespace
