/*
 * Tests the shooting gallery by itself: reading its level and definition from bytes, placing the
 * grid, spawning, the life of a target, clicks, scoring and the saved slots. Specs are written to
 * bytes and read back, and the fixture hands the result to a gallery whose random draws a test can
 * script. Tests then set slots, timer, score or entries directly and drive Frame, Click or Spawn.
 * A target appears, is shown and leaves or is hit; its points wait in an entry and reach the score
 * when that entry expires. Reset takes the definition and clears the state, so it must follow any
 * change to the grid.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>
#include <random>

#include "ByteStream.h"
#include "ResultCodes.h"
#include "ShootFileWriter.h"
#include "ShootGallery.h"

namespace {

// Gives the bytes for a level with exactly one param, so a single ReadShootDefinition after the
// level consumes the tail.
std::string TailOf(const ShootLevelSpec& level, const ShootParamSpec& param) { return ShootTailBytes(level, {param}); }

// The level has to be read first: its bytes come first in the stream, and the definition's reader
// takes the finished level so it can check its indices against the positions. A negative result
// from the first read is returned at once and the definition stays untouched.
HRESULT ReadBoth(const std::string& bytes, ShootLevel* level, ShootDefinition* definition) {
  ByteStream stream(bytes);
  const HRESULT hr = ReadShootLevel(&stream, level);
  return hr < 0 ? hr : ReadShootDefinition(&stream, *level, definition);
}

// The draw that gives index i below n.
DWORD Pick(DWORD i, DWORD n) { return (DWORD)((((uint64_t)i << 32) + (1ull << 31)) / n); }
// The draw that gives a fraction f.
DWORD Fraction(double f) { return (DWORD)(f * 4294967296.0); }

// Holds a gallery together with the data it points to. Tests reach into the gallery's public
// fields to set up a moment in play instead of playing up to it.
class ShootGalleryTest : public testing::Test {
 protected:
  // A failed ASSERT in here leaves only this helper, not the test that called it. Calling Load
  // again within a test replaces level and definition and resets the same gallery.
  void Load(const ShootLevelSpec& levelSpec, const ShootParamSpec& paramSpec) {
    ASSERT_EQ(ReadBoth(TailOf(levelSpec, paramSpec), &level, &definition), K_OK);
    std::vector<CShootGallery::Shape> shapes;
    // Gives each position a pick radius of 40 in the order of the level's positions, so that a
    // position's index also finds its shape.
    for (const ShootPosition& p : level.m_positions) shapes.push_back({p.m_vCentre, 40.0f});
    gallery.SetLevel(&level, shapes);
    // Scripted draws are used front to back and the seeded generator takes over once they run out.
    // A test may therefore script just the draws it cares about, but the order must match the
    // order in which the gallery draws.
    gallery.SetRandomSource([this] {
      if (script.empty()) return (DWORD)generator();
      const DWORD value = script.front();
      script.pop_front();
      return value;
    });
    // Comes last, because the gallery needs its level before a definition can be applied to it.
    gallery.Reset(&definition);
  }
  void LoadSample() { Load(SampleShootLevel(), SampleShootParam()); }
  // Frames at factor 1 until the spawn timer runs out: the frame that spawns.
  void RunUntilSpawn() {
    for (int frame = 0; frame < 1000 && gallery.m_fSpawnTimer >= 0.0f; ++frame) gallery.Frame(1.0f, false, kCamera);
  }
  // A target of position p put straight into slot s.
  void Place(int slot, int position, int state = eTargetShown, float phase = 1.0f, BYTE display = 2) {
    // Bypasses Spawn, so no draw is used and neither the distance to other targets nor the
    // position's enabled flag is looked at. The defaults give a fully shown target that can be
    // clicked at once.
    gallery.m_slots[slot] = ShootTarget{(BYTE)position, phase, display, state};
  }
  int Occupied() const {
    int n = 0;
    // A slot is free when its position byte holds SHOOT_EMPTY_SLOT; the other fields do not tell.
    for (const ShootTarget& slot : gallery.m_slots) n += slot.m_byPosition != SHOOT_EMPTY_SLOT;
    return n;
  }

  const Vec3 kCamera = {0.0f, 0.0f, 0.0f};
  // The gallery is given the addresses of level and definition. Both are declared before it and so
  // are destroyed after it.
  ShootLevel level{};
  ShootDefinition definition{};
  CShootGallery gallery;
  std::deque<DWORD> script;
  // The fixed seed makes the unscripted draws the same on each run.
  std::mt19937 generator{1234};
};

TEST(ShootDefinitionTest, ReadsKindsInTheFileOrderWithTheTutorialPositionLast) {
  ShootParamSpec param = SampleShootParam();
  // Moves the tutorial position to 1, the last valid index of the two positions, so the value read
  // back is one this test chose.
  param.kinds[0].tutorialPosition = 1;
  ShootLevel level{};
  ShootDefinition d{};
  ASSERT_EQ(ReadBoth(TailOf(SampleShootLevel(), param), &level, &d), K_OK);
  ASSERT_EQ(level.m_positions.size(), 2u);
  EXPECT_EQ(level.m_positions[1].m_nGroup, 2);
  EXPECT_EQ(level.m_positions[1].m_bEnabled, 0);
  EXPECT_EQ(level.m_positions[1].m_vCentre.x, 600.0f);
  EXPECT_EQ(level.m_fScoreX, 512.0f);
  EXPECT_STREQ(d.m_szTexture, "targets.png");
  EXPECT_EQ(d.m_bySpawnBound, 3);
  EXPECT_EQ(d.m_nTargetScore, 30);
  EXPECT_EQ(d.m_nLoseThreshold, -20);
  EXPECT_EQ(d.m_wWinSound, 4);
  ASSERT_EQ(d.m_kinds.size(), 1u);
  EXPECT_EQ(d.m_kinds[0].m_nUnhitPoints, -5);
  EXPECT_EQ(d.m_kinds[0].m_wHitSound, 5);
  EXPECT_EQ(d.m_kinds[0].m_nTutorialText, 7);
  EXPECT_EQ(d.m_kinds[0].m_byTutorialPosition, 1);
  EXPECT_EQ(d.m_retryText.m_nTextId, 9);
  EXPECT_EQ(d.m_wHintsGiven, 1);
}

TEST(ShootDefinitionTest, FailsAtEveryShortRead) {
  const std::string bytes = TailOf(SampleShootLevel(), SampleShootParam());
  // Cuts the bytes at each length from 0 to one short of the whole, so a read in either part whose
  // failure went unnoticed would show up; the message gives the length.
  for (size_t keep = 0; keep < bytes.size(); ++keep) {
    ShootLevel level{};
    ShootDefinition d{};
    EXPECT_EQ(ReadBoth(bytes.substr(0, keep), &level, &d), K_FAIL) << keep;
  }
}

// Each case spoils one thing in specs that are otherwise valid, so the failure can be put down to
// that index or count.
TEST(ShootDefinitionTest, RefusesIndicesTheLevelCannotHold) {
  struct Case {
    const char* name;
    void (*spoil)(ShootLevelSpec&, ShootParamSpec&);
  } cases[] = {
      {"more positions than a slot names",
       [](ShootLevelSpec& l, ShootParamSpec& p) {
         // A slot names its position in one byte and one value of that byte means empty, which
         // leaves 255 usable indices; 256 positions are one too many. The kinds grow along with
         // them, so their number still matches the positions.
         l.positions.resize(256);
         p.positionKinds.resize(256);
       }},
      {"a position's kind beyond the kinds", [](ShootLevelSpec&, ShootParamSpec& p) { p.positionKinds[1] = 1; }},
      {"a tutorial position beyond the positions",
       [](ShootLevelSpec&, ShootParamSpec& p) { p.kinds[0].tutorialPosition = 2; }},
  };
  for (const Case& c : cases) {
    ShootLevelSpec levelSpec = SampleShootLevel();
    ShootParamSpec param = SampleShootParam();
    c.spoil(levelSpec, param);
    ShootLevel level{};
    ShootDefinition d{};
    EXPECT_EQ(ReadBoth(TailOf(levelSpec, param), &level, &d), K_FAIL) << c.name;
  }
}

// Two columns split the width of 900 into three steps of 300, and one row splits the height of 600
// into two. With the zooms and the menubar that gives x = 300 * 0.5 + 40 = 190 and 600 * 0.5 + 40
// = 340, and y = 2 * 10 + 300 * 2 = 620. The menubar's 40 shifts x only.
TEST(ShootGridTest, PlacesSlotsInEqualStepsFromTheZoomsAndTheMenubar) {
  ShootDefinition d{};
  d.m_bGridMode = 1;
  d.m_byGridColumns = 2;
  d.m_byGridRows = 1;
  d.m_fGridOffsetY = 10.0f;
  PlaceShootGrid(&d, 0.5f, 2.0f, 900.0f, 600.0f, 40.0f);
  ASSERT_EQ(d.m_gridSlots.size(), 2u);
  EXPECT_FLOAT_EQ(d.m_gridSlots[0].x, 300.0f * 0.5f + 40.0f);
  EXPECT_FLOAT_EQ(d.m_gridSlots[1].x, 600.0f * 0.5f + 40.0f);
  EXPECT_FLOAT_EQ(d.m_gridSlots[1].y, 2.0f * 10.0f + 300.0f * 2.0f);
}

TEST_F(ShootGalleryTest, TheFirstSpawnComesThirtyTicksAfterAReset) {
  LoadSample();
  // Thirty frames at factor 1 take the timer from 30 to exactly 0, which does not spawn yet; the
  // next frame takes it below 0 and does.
  for (int frame = 0; frame < 30; ++frame) gallery.Frame(1.0f, false, kCamera);
  EXPECT_EQ(gallery.m_fSpawnTimer, 0.0f);
  gallery.Frame(1.0f, false, kCamera);
  // The next wait is drawn from the param's seconds between spawns.
  EXPECT_GE(gallery.m_fSpawnTimer, 30.0f);
  EXPECT_LT(gallery.m_fSpawnTimer, 60.0f);
}

// The bound is exclusive: a draw below 1 can only give 0 targets. With waits under 60 ticks, 3000
// frames hold dozens of spawns, so a bound taken as inclusive would show.
TEST_F(ShootGalleryTest, ASpawnBoundOfOneNeverSpawns) {
  ShootParamSpec param = SampleShootParam();
  param.spawnBound = 1;
  Load(SampleShootLevel(), param);
  for (int frame = 0; frame < 3000; ++frame) gallery.Frame(1.0f, false, kCamera);
  EXPECT_EQ(Occupied(), 0);
}

TEST_F(ShootGalleryTest, ASpawnBoundOfThreeMakesNoneOneOrTwoTargets) {
  ShootLevelSpec levelSpec = SampleShootLevel();
  // The positions lie 200 apart, far beyond the radius of 40, so neighbours do not push each other
  // out and a count of two can be reached.
  levelSpec.positions = {{1, 1, 100.0f, 100.0f}, {2, 1, 300.0f, 100.0f}, {3, 1, 500.0f, 100.0f}};
  ShootParamSpec param = SampleShootParam();
  // Each position needs its own entry here, so the list grows with the three positions.
  param.positionKinds = {0, 0, 0};
  Load(levelSpec, param);
  std::set<int> counts;
  for (int spawn = 0; spawn < 200; ++spawn) {
    // Empties the slots, so the count belongs to this spawn alone and not to targets left from
    // earlier rounds.
    gallery.Reset(&definition);
    gallery.Spawn();
    counts.insert(Occupied());
    for (const ShootTarget& slot : gallery.m_slots)
      if (slot.m_byPosition != SHOOT_EMPTY_SLOT) {
        // The display time is drawn from a half-open range: the minimum can occur, the maximum
        // cannot.
        EXPECT_GE(slot.m_byDisplaySeconds, param.displayMin);
        EXPECT_LT(slot.m_byDisplaySeconds, param.displayMax);
        EXPECT_EQ(slot.m_nState, eTargetAppearing);
      }
  }
  EXPECT_EQ(counts, (std::set<int>{0, 1, 2}));
}

TEST_F(ShootGalleryTest, TargetsTooCloseToAnotherAreDropped) {
  ShootLevelSpec levelSpec = SampleShootLevel();
  levelSpec.positions[1].enabled = 1;
  levelSpec.positions[1].x = 220.0f;
  // Both positions are now enabled, at x 200 and 220.
  Load(levelSpec, SampleShootParam());
  // Two targets; the first at position 0 in slot 0; the second draws position 1 (20 units
  // away, within the radius of 40) three times and is dropped.
  script = {Fraction(0.0), Pick(2, 3), Pick(0, 2), Pick(0, 2), Fraction(0.0),
            Pick(1, 2), Pick(1, 2), Pick(1, 2), Pick(1, 2), Pick(1, 2), Pick(1, 2)};
  // Pick(2, 3) asks for two targets, the largest count under the bound of 3. The six equal draws
  // at the end feed the second target's three tries, and each ends too close to the first. A
  // change to the order or number of draws in Spawn shifts these values onto other decisions.
  gallery.Spawn();
  EXPECT_EQ(Occupied(), 1);
  EXPECT_EQ(gallery.m_slots[0].m_byPosition, 0);
}

TEST_F(ShootGalleryTest, NoEnabledPositionOrNoPositionSpawnsNothing) {
  ShootLevelSpec levelSpec = SampleShootLevel();
  // The sample's other position is disabled already, so none is left to choose although two
  // targets are asked for.
  levelSpec.positions[0].enabled = 0;
  Load(levelSpec, SampleShootParam());
  script = {Fraction(0.0), Pick(2, 3)};
  gallery.Spawn();
  EXPECT_EQ(Occupied(), 0);

  ShootLevelSpec none;
  ShootParamSpec param = SampleShootParam();
  param.positionKinds.clear();
  param.kinds[0].tutorialPosition = 0;
  param.kinds.clear();
  Load(none, param);
  gallery.Spawn();
  // Outside grid mode there is one slot per position, so a level without positions has no slots
  // and Spawn must return without choosing one.
  EXPECT_TRUE(gallery.m_slots.empty());
}

TEST_F(ShootGalleryTest, ATargetAppearsShowsAndLeavesScoringItsUnhitPoints) {
  LoadSample();
  Place(0, 0, eTargetAppearing, 0.0f, 1);
  // Keeps new targets out of the slots for the 27 frames, about 101 ticks, that follow.
  gallery.m_fSpawnTimer = 1e9f;
  // Every time is 1 s; at a frame factor of 3.75 each phase step is 1/8: eight frames bring
  // the phase to its end, the ninth past it.
  const float factor = 3.75f;
  for (int frame = 0; frame < 8; ++frame) gallery.Frame(factor, false, kCamera);
  EXPECT_EQ(gallery.m_slots[0].m_nState, eTargetAppearing);
  gallery.Frame(factor, false, kCamera);
  EXPECT_EQ(gallery.m_slots[0].m_nState, eTargetShown);
  // The phase is put back to exactly 1 when the state changes; the overshoot of the ninth step,
  // 9/8, is not carried on.
  EXPECT_EQ(gallery.m_slots[0].m_fPhase, 1.0f);
  for (int frame = 0; frame < 9; ++frame) gallery.Frame(factor, false, kCamera);
  EXPECT_EQ(gallery.m_slots[0].m_nState, eTargetLeaving);
  // A target that has begun to leave has cost nothing yet; the unhit points come when its slot is
  // emptied.
  EXPECT_TRUE(gallery.m_entries.empty());
  for (int frame = 0; frame < 9; ++frame) gallery.Frame(factor, false, kCamera);
  EXPECT_EQ(gallery.m_slots[0].m_byPosition, SHOOT_EMPTY_SLOT);
  ASSERT_EQ(gallery.m_entries.size(), 1u);
  EXPECT_EQ(gallery.m_entries[0].m_nPoints, -5);
  EXPECT_EQ(gallery.m_entries[0].m_vPosition.x, 200.0f);
}

TEST_F(ShootGalleryTest, ZeroTimesPassAtOnceAndTheExitsStateScoresNothing) {
  ShootParamSpec param = SampleShootParam();
  param.kinds[0].appearSeconds = 0.0f;
  param.kinds[0].leaveSeconds = 0.0f;
  Load(SampleShootLevel(), param);
  Place(0, 0, eTargetAppearing, 0.0f, 0);
  // A time of zero ends its state within one frame, but a frame moves a target by only one state,
  // so three frames take it from appearing to gone. The second argument stands for the level's
  // exits state, in which a target that leaves unhit adds no entry.
  gallery.Frame(1.0f, true, kCamera);
  EXPECT_EQ(gallery.m_slots[0].m_nState, eTargetShown);
  gallery.Frame(1.0f, true, kCamera);
  EXPECT_EQ(gallery.m_slots[0].m_nState, eTargetLeaving);
  gallery.Frame(1.0f, true, kCamera);
  EXPECT_EQ(gallery.m_slots[0].m_byPosition, SHOOT_EMPTY_SLOT);
  EXPECT_TRUE(gallery.m_entries.empty());
}

TEST_F(ShootGalleryTest, AHitScoresOnceAndAHitTargetCannotBeHitAgain) {
  LoadSample();
  // Slot 1 holds position 0, which tells the two indices apart: Click returns the slot, while the
  // hit test gets the group of the position.
  Place(1, 0);
  int tests = 0;
  auto hitTest = [&](int group, const Vec3& point) {
    ++tests;
    EXPECT_EQ(group, 1);
    EXPECT_EQ(point.x, 210.0f);
    return true;
  };
  EXPECT_EQ(gallery.Click(210.0f, 300.0f, kCamera, hitTest), 1);
  EXPECT_EQ(gallery.m_slots[1].m_nState, eTargetHit);
  ASSERT_EQ(gallery.m_entries.size(), 1u);
  EXPECT_EQ(gallery.m_entries[0].m_nPoints, 10);
  // The target is still in its slot but in the hit state, so it is passed over before the hit test
  // is called and the counter stays at 1.
  EXPECT_EQ(gallery.Click(210.0f, 300.0f, kCamera, hitTest), -1);
  EXPECT_EQ(tests, 1);
  // A click outside the pick radius does not reach the group's own test.
  Place(0, 0);
  // The click is 100 from the centre at x 200, with a radius of 40.
  EXPECT_EQ(gallery.Click(300.0f, 300.0f, kCamera, hitTest), -1);
  EXPECT_EQ(tests, 1);
  // Points count only when their entry expires.
  EXPECT_EQ(gallery.m_nScore, 0);
}

TEST_F(ShootGalleryTest, GridModeTestsTheClickAtTheSlotMovedBackToThePosition) {
  ShootParamSpec param = SampleShootParam();
  param.gridMode = 1;
  param.gridColumns = 2;
  param.gridRows = 1;
  Load(SampleShootLevel(), param);
  PlaceShootGrid(&definition, 1.0f, 1.0f, 900.0f, 600.0f, 0.0f);
  // Load has reset the gallery before the grid was placed. The slots are counted again here, now
  // one for each grid slot.
  gallery.Reset(&definition);
  ASSERT_EQ(gallery.m_slots.size(), 2u);
  Place(1, 0);
  Vec3 tested{};
  auto hitTest = [&](int, const Vec3& point) {
    tested = point;
    return true;
  };
  // Slot 1 lies at x 600 and the click 5 to its right, so the shape is tested 5 right of the
  // position's own centre: 200 + 5 = 205. The camera's 50 does not enter into it, and the entry
  // appears at the slot, not at the position.
  EXPECT_EQ(gallery.Click(605.0f, 300.0f, {50.0f, 0.0f, 0.0f}, hitTest), 1);
  EXPECT_EQ(tested.x, 205.0f);
  EXPECT_EQ(gallery.m_entries[0].m_vPosition.x, 600.0f);
}

TEST_F(ShootGalleryTest, TheWinIsToldOnceWhenItsEntryExpires) {
  LoadSample();
  gallery.m_fSpawnTimer = 1e9f;
  gallery.m_nScore = 25;
  gallery.m_entries.push_back({1.0f, 1.0f, {0, 0, 0}, 10});
  gallery.m_entries.push_back({1.0f, 1.0f, {0, 0, 0}, 10});
  int wins = 0;
  // The entries expire within the 40 frames, and the frames after the win must not report it
  // again.
  for (int frame = 0; frame < 40; ++frame) wins += gallery.Frame(1.0f, false, kCamera) == eShootWon;
  EXPECT_EQ(wins, 1);
  EXPECT_TRUE(gallery.m_bWon);
  // Clamped to the target; the walk stopped on the winning entry.
  EXPECT_EQ(gallery.m_nScore, 30);
  EXPECT_EQ(gallery.m_entries.size(), 2u);
}

TEST_F(ShootGalleryTest, ALossEndsTheWalkAndLeavesTheResetToTheLevel) {
  LoadSample();
  gallery.m_fSpawnTimer = 1e9f;
  gallery.m_nScore = -18;
  gallery.m_entries.push_back({1.0f, 1.0f, {0, 0, 0}, -5});
  gallery.m_entries.push_back({1.0f, 1.0f, {0, 0, 0}, -5});
  ShootOutcome outcome = eShootNothing;
  // Stops at the first outcome, so the checks below see the gallery just as the losing frame left
  // it.
  for (int frame = 0; frame < 40 && outcome == eShootNothing; ++frame) outcome = gallery.Frame(1.0f, false, kCamera);
  EXPECT_EQ(outcome, eShootLost);
  // -18 - 5 = -23 is at or below the threshold of -20 and is not clamped. Had the second entry
  // been counted too, it would be -28.
  EXPECT_EQ(gallery.m_nScore, -23);
  EXPECT_EQ(gallery.m_entries.size(), 2u);
  gallery.Reset(&definition);
  EXPECT_EQ(gallery.m_nScore, 0);
  EXPECT_TRUE(gallery.m_entries.empty());
}

TEST_F(ShootGalleryTest, EntriesBetweenTheThresholdsAreCountedAndFreed) {
  LoadSample();
  gallery.m_fSpawnTimer = 1e9f;
  gallery.AddSolveScore({40.0f, 10.0f, 0.0f});
  ASSERT_EQ(gallery.m_entries.size(), 1u);
  for (int frame = 0; frame < 40; ++frame) EXPECT_EQ(gallery.Frame(1.0f, false, kCamera), eShootNothing);
  // 10 lies between the lose threshold of -20 and the target of 30, so the entry is added and
  // removed without an outcome.
  EXPECT_EQ(gallery.m_nScore, 10);
  EXPECT_TRUE(gallery.m_entries.empty());
}

TEST_F(ShootGalleryTest, TutorialPagesFollowTheKindsWithTexts) {
  ShootParamSpec param = SampleShootParam();
  struct Case {
    std::vector<int> texts;
    std::vector<int> kinds;  // the kind of each extra page
  } cases[] = {{{-1, -1}, {}}, {{-1, 4}, {1}}, {{3, -1, 5}, {0, 2}}};
  for (const Case& c : cases) {
    param.kinds.assign(c.texts.size(), param.kinds[0]);
    for (size_t k = 0; k < c.texts.size(); ++k) param.kinds[k].tutorialText = c.texts[k];
    Load(SampleShootLevel(), param);
    EXPECT_EQ(gallery.TutorialKindCount(), (int)c.kinds.size());
    // Pages are numbered without gaps while kinds with text -1 are skipped: texts 3, -1, 5 put
    // kind 0 on page 0 and kind 2 on page 1. A page past the last gives -1.
    for (size_t n = 0; n < c.kinds.size(); ++n) EXPECT_EQ(gallery.TutorialKind((int)n), c.kinds[n]);
    EXPECT_EQ(gallery.TutorialKind((int)c.kinds.size()), -1);
  }
}

TEST_F(ShootGalleryTest, SlotsRoundTripAndAProfileIsChecked) {
  LoadSample();
  Place(0, 0, eTargetLeaving, 0.5f, 3);
  ByteStream stream;
  ASSERT_TRUE(WriteShootSlots(&stream, gallery.m_slots));
  // Each slot takes 16 bytes and no count is written, which is why the reader has to be told to
  // expect 2.
  EXPECT_EQ(stream.Bytes().size(), 32u);
  std::vector<ShootTarget> slots;
  ASSERT_TRUE(ReadShootSlots(&stream, 2, &slots));
  EXPECT_EQ(slots[0].m_byPosition, 0);
  EXPECT_EQ(slots[0].m_fPhase, 0.5f);
  EXPECT_EQ(slots[0].m_byDisplaySeconds, 3);
  EXPECT_EQ(slots[0].m_nState, eTargetLeaving);
  // The second slot is empty, and an empty slot is accepted although its position byte is no index
  // into the level.
  EXPECT_TRUE(gallery.Restore(slots));

  std::vector<ShootTarget> bad = slots;
  // Two positions allow the indices 0 and 1, so 2 is the first one out of range.
  bad[1].m_byPosition = 2;
  EXPECT_FALSE(gallery.Restore(bad));
  bad = slots;
  bad[0].m_nState = 4;
  EXPECT_FALSE(gallery.Restore(bad));
  bad = slots;
  // NaN makes every ordered comparison false, so it gets past a check that only looks for values
  // too low or too high.
  bad[0].m_fPhase = std::nanf("");
  EXPECT_FALSE(gallery.Restore(bad));
  bad.pop_back();
  EXPECT_FALSE(gallery.Restore(bad));
}

}  // namespace
