/*
 * Checks the seeded generator draw by draw against std::mt19937 and the tick-based draw against a
 * table of known results. A seed goes into a SharedInfos that holds the generator's state, and
 * later draws advance that state, so every test seeds before it draws. Tests that depend on the
 * clock install a callback for the tick count first.
 */
#include <memory>
#include <random>

#include <gtest/gtest.h>
#include <host_test.h>

#include "Random.h"
#include "SharedInfos.h"

namespace {

class Random : public testing::Test {
 protected:
  // Drops the tick callback, because those set in the tests capture loop variables that no longer
  // exist here.
  void TearDown() override { host::test::SetTickCount(nullptr); }
  std::unique_ptr<SharedInfos> m_si{new SharedInfos()};
};

TEST_F(Random, MatchesTheReferenceGenerator) {
  const DWORD seeds[] = {1, 5489, 42, 19650218, 0x7FFFFFFF, 0xFFFFFFFF};
  for (DWORD seed : seeds) {
    RandomSeed(m_si.get(), seed);
    std::mt19937 reference(seed);
    // The state holds 624 words, so 2000 draws cross several refills.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(RandomNext(m_si.get()), reference()) << "seed " << seed << ", draw " << i;
  }
}

TEST_F(Random, KnownValues) {
  RandomSeed(m_si.get(), 5489);
  EXPECT_EQ(RandomNext(m_si.get()), 3499211612u);
  // Discards draws 2 to 9999, so the next one is number 10,000.
  for (int i = 2; i < 10000; ++i) RandomNext(m_si.get());
  EXPECT_EQ(RandomNext(m_si.get()), 4123659995u);  // the 10,000th value of the standard generator
}

TEST_F(Random, ReseedingRestartsTheSequence) {
  RandomSeed(m_si.get(), 7);
  DWORD first = RandomNext(m_si.get());
  for (int i = 0; i < 700; ++i) RandomNext(m_si.get());  // past a twist
  RandomSeed(m_si.get(), 7);
  EXPECT_EQ(RandomNext(m_si.get()), first);
}

TEST_F(Random, ADamagedIndexTwistsInsteadOfReadingPastTheState) {
  RandomSeed(m_si.get(), 5489);
  // Far beyond the 624 words. A fresh seed twists on its first draw anyway, so the reference still
  // matches.
  m_si->m_wRandomIndex = 0xFFFF;
  std::mt19937 reference(5489);
  EXPECT_EQ(RandomNext(m_si.get()), reference());
}

// The first value of the original platform's rand() after srand(t) for a few tick counts.
struct TickCase {
  DWORD tick;
  int value;
};
const TickCase kTickCases[] = {{0, 38}, {1, 41}, {2, 45}, {0xFFFFFFFF, 35}};

TEST_F(Random, TickDrawFollowsTheOriginalRand) {
  for (const TickCase& c : kTickCases) {
    host::test::SetTickCount([&] { return c.tick; });
    EXPECT_EQ(RandomTick(), c.value) << c.tick;
    EXPECT_EQ(RandomTick(), c.value) << "the same tick gives the same draw";
  }
  for (DWORD t = 0; t < 100000; t += 7) {
    // The product wraps at 32 bits, which spreads the ticks over the whole DWORD range.
    host::test::SetTickCount([t] { return t * 2654435761u; });
    int v = RandomTick();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 32767);
  }
}

TEST_F(Random, SeedZeroSeedsFromTheTickCount) {
  for (const TickCase& c : kTickCases) {
    host::test::SetTickCount([&] { return c.tick; });
    RandomSeed(m_si.get(), 0);
    // Seed 0 takes the tick draw as its seed: tick 0 draws 38, so the reference starts from 38.
    std::mt19937 reference((uint32_t)c.value);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RandomNext(m_si.get()), reference()) << c.tick;
  }
}

}  // namespace
