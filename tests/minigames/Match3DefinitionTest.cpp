// The level-wide head and the param tails of a match-three level file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ByteStream.h"
#include "CaseNames.h"
#include "Match3Definition.h"
#include "Match3FileWriter.h"

namespace {

// Both readers return this one code when the stream is too short, and the tail reader also when
// the board can't be played. Success is 0.
const HRESULT kFail = (HRESULT)0x80000001;

// No field is left at zero, so one that is not read stands out against the zeroed struct it is
// read into. The tail must also be playable to be accepted: 5 x 3 tiles make 15, and kinds 2 to 7
// lie within them.
Match3TailSpec EveryField() {
  Match3TailSpec t;
  t.tileColumns = 5;
  t.tileRows = 3;
  t.columns = 7;
  t.rows = 6;
  t.kindCount = 6;
  t.firstKind = 2;
  t.moveFlags = 3;
  t.selectionColor = 0x80FF2010u;
  t.texture = "textures\\gems.png";
  t.drawBoardGroup = 1;
  t.hintEffect = 3;
  t.idleTicks = 240.5f;
  t.unusedF = 9.0f;
  t.nextParam = 1;
  t.nextLevel = 4;
  t.unusedI = 77;
  t.pointsPerItem = 15;
  t.target = 900;
  t.tutorialValue = 450;
  t.entryLife = 1.25f;
  t.moveSound = 3;
  t.winSound = 4;
  t.matchSound = 5;
  t.hintsGiven = 2;
  return t;
}

TEST(Match3Definition, ReadsEveryFieldOfTheHeadAndTheTail) {
  Match3HeadSpec headSpec{3, 8, 512.5f, 40.25f};
  const std::string bytes = Match3TailBytes(headSpec, {EveryField()});
  ASSERT_EQ(bytes.size(), MATCH3_HEAD_SIZE + MATCH3_TAIL_SIZE);
  ByteStream stream(bytes);
  Match3Head head{};
  Match3Tail t{};
  // Head and tail share one stream, and the tail starts where the head reader stopped, so the
  // order of these two calls matters.
  ASSERT_EQ(ReadMatch3Head(&stream, &head), 0);
  ASSERT_EQ(ReadMatch3Tail(&stream, &t), 0);
  // Nothing may be left over, because a level with several params has its next tail right behind
  // this one.
  EXPECT_TRUE(stream.Left().empty());
  EXPECT_EQ(head.m_nPictureGroup, 3);
  EXPECT_EQ(head.m_nBoardGroup, 8);
  EXPECT_FLOAT_EQ(head.m_fScoreX, 512.5f);
  EXPECT_FLOAT_EQ(head.m_fScoreY, 40.25f);
  EXPECT_EQ(t.m_byTileColumns, 5);
  EXPECT_EQ(t.m_byTileRows, 3);
  EXPECT_EQ(t.m_byColumns, 7);
  EXPECT_EQ(t.m_byRows, 6);
  EXPECT_EQ(t.m_byKindCount, 6);
  EXPECT_EQ(t.m_byFirstKind, 2);
  EXPECT_EQ(t.m_byMoveFlags, 3);
  EXPECT_EQ(t.m_dwSelectionColor, 0x80FF2010u);
  EXPECT_STREQ(t.m_szTexture, "textures\\gems.png");
  EXPECT_EQ(t.m_bDrawBoardGroup, 1);
  EXPECT_EQ(t.m_byHintEffect, 3);
  EXPECT_FLOAT_EQ(t.m_fIdleTicks, 240.5f);
  EXPECT_FLOAT_EQ(t.m_fUnused, 9.0f);
  EXPECT_EQ(t.m_nNextParam, 1);
  EXPECT_EQ(t.m_nNextLevel, 4);
  EXPECT_EQ(t.m_nUnused, 77);
  EXPECT_EQ(t.m_nPointsPerItem, 15);
  EXPECT_EQ(t.m_nTarget, 900);
  EXPECT_EQ(t.m_nTutorialValue, 450);
  EXPECT_FLOAT_EQ(t.m_fEntryLife, 1.25f);
  EXPECT_EQ(t.m_wMoveSound, 3);
  EXPECT_EQ(t.m_wWinSound, 4);
  EXPECT_EQ(t.m_wMatchSound, 5);
  EXPECT_EQ(t.m_wHintsGiven, 2);
}

// Each field end is tried twice: one byte less cuts through the field, and the exact end leaves
// the next field without any bytes. The complete tail is left out, as it reads well.
TEST(Match3Definition, ATailCutAtAnyFieldFails) {
  const std::string bytes = Match3TailBytes({}, {EveryField()}).substr(MATCH3_HEAD_SIZE);
  const std::vector<size_t> ends = Match3TailFieldEnds();
  ASSERT_EQ(ends.back(), MATCH3_TAIL_SIZE);
  for (size_t end : ends) {
    if (end == MATCH3_TAIL_SIZE) continue;
    for (size_t keep : {end - 1, end}) {
      ByteStream stream(bytes.substr(0, keep));
      Match3Tail t{};
      EXPECT_EQ(ReadMatch3Tail(&stream, &t), kFail) << keep << " bytes";
    }
  }
  // Steps through the head four bytes at a time and keeps 3, 7, 11 and so on, so each try breaks
  // off one byte before the end of a four byte group.
  for (size_t keep = 0; keep < MATCH3_HEAD_SIZE; keep += 4) {
    ByteStream stream(Match3TailBytes({}, {}).substr(0, keep + 3));
    Match3Head head{};
    EXPECT_EQ(ReadMatch3Head(&stream, &head), kFail) << keep + 3 << " bytes";
  }
}

TEST(Match3Definition, ANameThatFillsItsFieldEndsAtItsLastByte) {
  Match3TailSpec want = EveryField();
  want.texture = "abcdefgh";
  // Fills the name's field to its end, which leaves no terminator in the file. The reader has to
  // set one in the last byte, so 259 characters remain.
  want.fillName = true;
  ByteStream stream(Match3TailBytes({}, {want}).substr(MATCH3_HEAD_SIZE));
  Match3Tail t{};
  ASSERT_EQ(ReadMatch3Tail(&stream, &t), 0);
  EXPECT_EQ(strlen(t.m_szTexture), 259u);
  EXPECT_EQ(t.m_nTarget, 900) << "the fields after the name are in place";
}

// The six bytes that decide whether a board can be played. Everything else comes from EveryField,
// so a refusal can only be due to these.
struct PlayableCase {
  std::string name;
  uint8_t tileColumns, tileRows, columns, rows, kindCount, firstKind;
  bool playable;
};

class PlayableTail : public testing::TestWithParam<PlayableCase> {};

// The kinds are consecutive tiles from the first kind on, and the last must still be a tile. With
// 4 x 4 tiles, first kind 2 and 14 kinds end exactly at 16, while first kind 3 needs 17. A board
// of a single cell is accepted although it can't hold a run.
INSTANTIATE_TEST_SUITE_P(
    Boards, PlayableTail,
    testing::Values(PlayableCase{"the sample", 4, 4, 6, 6, 5, 0, true},
                    PlayableCase{"no kind", 4, 4, 6, 6, 0, 0, false},
                    PlayableCase{"every tile a kind", 4, 4, 6, 6, 14, 2, true},
                    PlayableCase{"kinds past the tiles", 4, 4, 6, 6, 14, 3, false},
                    PlayableCase{"no tile column", 0, 4, 6, 6, 1, 0, false},
                    PlayableCase{"no tile row", 4, 0, 6, 6, 1, 0, false},
                    PlayableCase{"no board column", 4, 4, 0, 6, 3, 0, false},
                    PlayableCase{"no board row", 4, 4, 6, 0, 3, 0, false},
                    PlayableCase{"one cell of one kind", 1, 1, 1, 1, 1, 0, true}),
    NameOfCase());

TEST_P(PlayableTail, IsReadOnlyWhenTheGameCanPlayIt) {
  const PlayableCase& c = GetParam();
  Match3TailSpec want = EveryField();
  want.tileColumns = c.tileColumns;
  want.tileRows = c.tileRows;
  want.columns = c.columns;
  want.rows = c.rows;
  want.kindCount = c.kindCount;
  want.firstKind = c.firstKind;
  ByteStream stream(Match3TailBytes({}, {want}).substr(MATCH3_HEAD_SIZE));
  Match3Tail t{};
  // An unplayable tail has all its bytes and is still refused, with the same code as a short one.
  EXPECT_EQ(ReadMatch3Tail(&stream, &t), c.playable ? 0 : kFail);
}

}  // namespace
