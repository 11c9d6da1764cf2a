// The panels' string tables: read whole and checked, or refused with what was there kept.
#include <gtest/gtest.h>

#include <string>

#include "ByteStream.h"
#include "CaseNames.h"
#include "TextTableWriter.h"
#include "menu/StringTable.h"

namespace {

// The failure code has its top bit set, so it is negative as an HRESULT; the cast is needed
// because the literal is unsigned.
const HRESULT kFail = (HRESULT)0x80000001;

// Builds the bytes of a well-formed table of three entries. A failed build is reported by EXPECT,
// since a function returning a string cannot use ASSERT.
std::string Table(const std::u16string& a, const std::u16string& b, const std::u16string& c) {
  std::string bytes;
  EXPECT_TRUE(TextTableWriter().Add(a).Add(b).Add(c).Build(&bytes));
  return bytes;
}

// Writes each unit low byte first, so 'a' becomes 61 00, whatever the byte order of the machine.
std::string Units(std::initializer_list<uint16_t> units) {
  std::string out;
  for (uint16_t u : units) out += {(char)(u & 0xFF), (char)(u >> 8)};
  return out;
}

// Index 3 is the first one past the end and 0xFFFFFFFF the largest. Both must give a pointer to an
// empty text, not null, as the callers build a string from it directly.
TEST(StringTable, ReadsEveryEntryAndAnswersEmptyBeyondThem) {
  CStringTable table(nullptr);
  ByteStream stream(Table(u"Alpha", u"", u"Gamma|two"));
  ASSERT_EQ(table.Load(&stream), 0);
  EXPECT_EQ(table.Count(), 3u);
  EXPECT_EQ(std::u16string(table.GetString(0)), u"Alpha");
  EXPECT_EQ(std::u16string(table.GetString(1)), u"");
  EXPECT_EQ(std::u16string(table.GetString(2)), u"Gamma|two");
  EXPECT_EQ(std::u16string(table.GetString(3)), u"");
  EXPECT_EQ(std::u16string(table.GetString(0xFFFFFFFFu)), u"");
  table.Free();
  EXPECT_EQ(table.Count(), 0u);
  EXPECT_EQ(std::u16string(table.GetString(0)), u"");
}

TEST(StringTable, WithoutAStreamNothingIsRead) {
  CStringTable table(nullptr);
  EXPECT_EQ(table.Load(nullptr), kFail);
  EXPECT_EQ(table.Count(), 0u);
}

struct BadTable {
  std::string name;
  std::string bytes;
};

class StringTableRefuses : public testing::TestWithParam<BadTable> {};

// "ab" then "c": T = 5 units, offsets 0 and 3.
const std::string kGoodText = Units({'a', 'b', 0, 'c', 0});
// Offsets count units and not bytes: 'c' follows 'a', 'b' and the ending 0, so it starts at unit
// 3.
const std::string kGoodOffsets = Units({0, 3});

// The header's numbers are unit width, text units, index width and entry count; 2, 5, 2, 2 fits
// the good text and offsets. Each row breaks one thing. The cut text has 7 of its 10 bytes, the
// cut offsets 3 of 4, and offset 5 is the first past units 0 to 4.
INSTANTIATE_TEST_SUITE_P(
    CutAndLyingTables, StringTableRefuses,
    testing::Values(
        BadTable{"unit width 1", TextTableWriter::Header(1, 5, 2, 2) + kGoodText + kGoodOffsets},
        BadTable{"index width 4", TextTableWriter::Header(2, 5, 4, 2) + kGoodText + kGoodOffsets},
        BadTable{"header cut", TextTableWriter::Header(2, 5, 2, 2).substr(0, 7)},
        BadTable{"text cut", TextTableWriter::Header(2, 5, 2, 2) + kGoodText.substr(0, 7)},
        BadTable{"offsets cut", TextTableWriter::Header(2, 5, 2, 2) + kGoodText + kGoodOffsets.substr(0, 3)},
        BadTable{"an offset past the text", TextTableWriter::Header(2, 5, 2, 2) + kGoodText + Units({0, 5})},
        BadTable{"the last entry not ended", TextTableWriter::Header(2, 5, 2, 2) + Units({'a', 'b', 0, 'c', 'd'}) +
                                                 kGoodOffsets},
        BadTable{"a text longer than it holds", TextTableWriter::Header(2, 0x10000, 2, 2) + kGoodText + kGoodOffsets},
        BadTable{"entries without text", TextTableWriter::Header(2, 0, 2, 2) + kGoodOffsets}),
    NameOfCase());

// The table held has three entries while the refused ones announce two, so a count of 3 shows that
// the load did not replace it, even in part.
TEST_P(StringTableRefuses, KeepingTheTableItHad) {
  CStringTable table(nullptr);
  ByteStream good(Table(u"Kept", u"Also", u"Three"));
  ASSERT_EQ(table.Load(&good), 0);
  ByteStream bad(GetParam().bytes);
  EXPECT_EQ(table.Load(&bad), kFail);
  EXPECT_EQ(table.Count(), 3u);
  EXPECT_EQ(std::u16string(table.GetString(0)), u"Kept");
  EXPECT_EQ(std::u16string(table.GetString(2)), u"Three");
}

}  // namespace
