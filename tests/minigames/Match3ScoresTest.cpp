// The floating score entries: counted into the score when their life ends, never past the
// target.
#include <gtest/gtest.h>

#include "Match3Scores.h"

namespace {

TEST(Match3Scores, AnEntryCountsWhenItsLifeRunsOut) {
  CMatch3Scores scores;
  scores.SetTarget(100);
  ASSERT_TRUE(scores.Add(30, Vec3{10, 20, 0}));
  // One second of life at 30 frames a second: 30 frames leave it at 0, the next ends it.
  for (int i = 0; i < 29; ++i) EXPECT_EQ(scores.Advance(1.0f, 1.0f), 0) << i;
  EXPECT_EQ(scores.m_nScore, 0);
  EXPECT_EQ(scores.ScoreWithPending(), 30);
  int counted = 0;
  for (int i = 0; i < 3 && !counted; ++i) counted = scores.Advance(1.0f, 1.0f);
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(scores.m_nScore, 30);
  EXPECT_FALSE(scores.HasEntries());
}

TEST(Match3Scores, TheScoreNeverPassesTheTarget) {
  CMatch3Scores scores;
  scores.SetTarget(50);
  scores.Add(40, Vec3{});
  scores.Add(40, Vec3{});
  EXPECT_EQ(scores.ScoreWithPending(), 50);
  EXPECT_EQ(scores.Advance(100.0f, 1.0f), 2);
  EXPECT_EQ(scores.m_nScore, 50);
  // Points below 0 count down.
  scores.Add(-20, Vec3{});
  scores.Advance(100.0f, 1.0f);
  EXPECT_EQ(scores.m_nScore, 30);
}

TEST(Match3Scores, AnEntryLifeOfNoTimeEndsTheEntryAtOnce) {
  for (float life : {0.0f, -1.0f}) {
    CMatch3Scores scores;
    scores.SetTarget(100);
    scores.Add(10, Vec3{});
    EXPECT_EQ(scores.Advance(0.0f, life), 1) << life;
    EXPECT_EQ(scores.m_nScore, 10);
  }
}

TEST(Match3Scores, EntriesWaitTheirOwnLife) {
  CMatch3Scores scores;
  scores.SetTarget(1000);
  scores.Add(10, Vec3{});
  scores.Advance(20.0f, 1.0f);
  scores.Add(20, Vec3{});
  EXPECT_EQ(scores.Advance(15.0f, 1.0f), 1);
  EXPECT_EQ(scores.m_nScore, 10);
  EXPECT_TRUE(scores.HasEntries());
  scores.FreeEntries();
  EXPECT_FALSE(scores.HasEntries());
  EXPECT_EQ(scores.ScoreWithPending(), 10);
}

}  // namespace
