// The jigsaw's part of the level file: the model groups and the param tails.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ByteStream.h"
#include "JigsawBoard.h"
#include "JigsawFileWriter.h"
#include "JigsawTail.h"

namespace {

// Checks the two readers of the jigsaw's level file data against bytes made by JigsawTailBytes.
// Those bytes are two group numbers of 4 bytes, then one tail per param, so a test that wants a
// bare tail cuts off the first 8. Sample supplies a filled-in tail that tests use whole, shorten
// or change in one respect. ReadJigsawGroups must run before ReadJigsawTail on a full stream, as
// both simply read on from where the stream stands.
JigsawTailSpec Sample() {
  JigsawTailSpec t;
  t.columns = 4;
  t.rows = 2;
  // One flag per column and, below, one per row; the lists must be as long as the counts above,
  // since the tail's length depends on them.
  t.columnExcluded = {0, 1, 0, 1};
  t.rowExcluded = {1, 0};
  t.hole = 7;
  t.flags = 0x67;
  t.selectionColour = 0x80FF0000u;
  t.scrambleMoves = 12;
  t.front = "pictures/front.png";
  t.back = "pictures/back.png";
  t.drawBoardGroup = 1;
  t.nextParam = 1;
  t.nextLevel = -1;
  t.unused = 77;
  t.moveSound = 3;
  t.winSound = 4;
  t.hints = 2;
  return t;
}

TEST(JigsawTail, ReadsTheGroupsAndEveryField) {
  JigsawTailSpec second;
  second.columns = 1;
  second.rows = 1;
  ByteStream stream(JigsawTailBytes(5, 6, {Sample(), second}));
  JigsawLevelGroups groups = {};
  ASSERT_TRUE(ReadJigsawGroups(&stream, &groups));
  EXPECT_EQ(groups.m_nPictureGroup, 5);
  EXPECT_EQ(groups.m_nBoardGroup, 6);
  JigsawTail t = {};
  ASSERT_TRUE(ReadJigsawTail(&stream, &t));
  EXPECT_EQ(t.m_bColumns, 4);
  EXPECT_EQ(t.m_bRows, 2);
  // Compared with an explicit length, because the flags contain zero bytes that would end a C
  // string.
  EXPECT_EQ(std::string((const char*)t.m_abColumnExcluded, 4), std::string("\0\1\0\1", 4));
  EXPECT_EQ(std::string((const char*)t.m_abRowExcluded, 2), std::string("\1\0", 2));
  EXPECT_EQ(t.m_wHolePiece, 7);
  EXPECT_EQ(t.m_wMoveFlags, 0x67);
  EXPECT_EQ(t.m_dwSelectionColour, 0x80FF0000u);
  EXPECT_EQ(t.m_bScrambleMoves, 12);
  EXPECT_STREQ(t.m_szFront, "pictures/front.png");
  EXPECT_STREQ(t.m_szBack, "pictures/back.png");
  EXPECT_EQ(t.m_bDrawBoardGroup, 1);
  EXPECT_EQ(t.m_nNextParam, 1);
  EXPECT_EQ(t.m_nNextLevel, -1);
  EXPECT_EQ(t.m_nUnused, 77);
  EXPECT_EQ(t.m_wMoveSound, 3);
  EXPECT_EQ(t.m_wWinSound, 4);
  EXPECT_EQ(t.m_wHintsGiven, 2);
  // 550 bytes and one per line.
  EXPECT_EQ(stream.Consumed(), 8u + 550 + 6);
  // Reads into the same struct, so the 1 must replace the first tail's 4 columns. It also shows
  // that the first read stopped exactly where the second tail begins.
  ASSERT_TRUE(ReadJigsawTail(&stream, &t));
  EXPECT_EQ(t.m_bColumns, 1);
  EXPECT_EQ(stream.Left(), "");
}

TEST(JigsawTail, FailsAtEveryShortRead) {
  const std::string bytes = JigsawTailBytes(0, 1, {Sample()}).substr(8);
  // Goes from no bytes up to one less than a whole tail, so a read of any field that ignores a
  // short stream is caught.
  for (size_t size = 0; size < bytes.size(); ++size) {
    ByteStream stream(bytes.substr(0, size));
    JigsawTail t = {};
    EXPECT_FALSE(ReadJigsawTail(&stream, &t)) << size << " bytes";
  }
  // One byte short of the two group numbers.
  ByteStream groups(std::string(7, '\0'));
  JigsawLevelGroups g = {};
  EXPECT_FALSE(ReadJigsawGroups(&groups, &g));
}

TEST(JigsawTail, RefusesABoardWithoutColumnsOrRows) {
  // Side 0 clears the columns and side 1 the rows, leaving the other count valid, so either zero
  // alone must be enough for a refusal.
  for (int side = 0; side < 2; ++side) {
    JigsawTailSpec want = Sample();
    (side ? want.rows : want.columns) = 0;
    ByteStream stream(JigsawTailBytes(0, 1, {want}).substr(8));
    JigsawTail t = {};
    EXPECT_FALSE(ReadJigsawTail(&stream, &t));
  }
}

TEST(JigsawTail, NamesFillingTheirFieldAreTerminated) {
  JigsawTailSpec want = Sample();
  // The name fields hold 260 bytes, so these names leave no room for a terminator. The reader
  // gives up the last character for it, which leaves 259.
  want.front = std::string(260, 'f');
  want.back = std::string(260, 'b');
  ByteStream stream(JigsawTailBytes(0, 1, {want}).substr(8));
  JigsawTail t = {};
  ASSERT_TRUE(ReadJigsawTail(&stream, &t));
  EXPECT_EQ(strlen(t.m_szFront), 259u);
  EXPECT_EQ(strlen(t.m_szBack), 259u);
  // This field lies after both names, so its value shows that cutting them did not shift the rest.
  EXPECT_EQ(t.m_wHintsGiven, 2);
}

TEST(JigsawTail, LineDragsWithoutTheSlideFlagCannotBePlayed) {
  JigsawTail t = {};
  t.m_wMoveFlags = JIGSAW_MOVE_LINES | JIGSAW_MOVE_HORIZONTAL;
  EXPECT_TRUE(HasUnplayableLineDrags(t));
  // Adds the slide flag and keeps the other two, so this flag alone makes the difference.
  t.m_wMoveFlags |= JIGSAW_MOVE_SLIDE;
  EXPECT_FALSE(HasUnplayableLineDrags(t));
  t.m_wMoveFlags = JIGSAW_MOVE_EXCHANGE;
  EXPECT_FALSE(HasUnplayableLineDrags(t));
}

}  // namespace
