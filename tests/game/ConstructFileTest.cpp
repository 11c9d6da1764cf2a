/*
 * Checks how a construct file's body is read from a byte stream and when it is refused. Body()
 * lays out a number, the level count and codes, the tooltip count and codes, then two one-byte
 * switches; the cases cut that string or falsify a count. A refused body must leave the caller's
 * record unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteStream.h"
#include "ConstructFile.h"

namespace {

// Lowest byte first: 0x4001 becomes 01 40 00 00.
std::string U32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = (char)((v >> (8 * i)) & 0xFF);
  return s;
}

// The switches are built with an explicit length, since a zero byte would otherwise end the
// string.
std::string Body(uint32_t number, const std::vector<uint32_t>& levels, const std::vector<uint32_t>& tooltips,
                 const std::string& switches = std::string("\x01\x00", 2)) {
  std::string s = U32(number) + U32((uint32_t)levels.size());
  for (uint32_t t : levels) s += U32(t);
  s += U32((uint32_t)tooltips.size());
  for (uint32_t t : tooltips) s += U32(t);
  return s + switches;
}

struct ConstructCase {
  const char* name;
  std::string bytes;
  bool ok;
  size_t levels, tooltips;
};

TEST(ConstructFile, ReadsOrRefusesItsBody) {
  // 26 bytes: 4 + 4 + 8 + 4 + 4 + 2. A cut at 10 therefore leaves half of the first level code.
  const std::string full = Body(7, {0x4001, 0x4005}, {0x2002});
  const ConstructCase cases[] = {
      {"two levels and a tooltip", full, true, 2, 1},
      {"no levels", Body(1, {}, {}), true, 0, 0},
      // Type codes are the world's to judge: the reader keeps any.
      {"unknown level code", Body(1, {0x4006}, {0x2003}), true, 1, 1},
      {"cut before the switches", full.substr(0, full.size() - 2), false, 0, 0},
      {"cut before one switch", full.substr(0, full.size() - 1), false, 0, 0},
      {"cut inside the level codes", full.substr(0, 10), false, 0, 0},
      {"level count beyond the stream", U32(1) + U32(1000) + U32(0x4001), false, 0, 0},
      {"level count past the limit", U32(1) + U32(0x40000001) + std::string(64, '\0'), false, 0, 0},
      {"tooltip count beyond the stream", U32(1) + U32(0) + U32(500) + std::string(6, '\0'), false, 0, 0},
      {"empty", std::string(), false, 0, 0},
  };
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.name);
    ByteStream stream(c.bytes);
    ConstructFile file;
    // A value no case holds, so a partial write by a failed read shows.
    file.nConstructNumber = 99;
    const HRESULT hr = ReadConstructFile(&stream, &file);
    EXPECT_EQ(hr >= 0, c.ok);
    if (!c.ok) {
      // The record is left as it was.
      EXPECT_EQ(file.nConstructNumber, 99u);
      EXPECT_TRUE(file.levelTypes.empty());
      continue;
    }
    EXPECT_EQ(file.levelTypes.size(), c.levels);
    EXPECT_EQ(file.tooltipTypes.size(), c.tooltips);
  }
}

TEST(ConstructFile, KeepsTheNumberTheCodesAndTheSwitches) {
  // The switches are the reverse of Body's default, so swapped or preset values would be noticed.
  ByteStream stream(Body(7, {0x4001, 0x4005}, {0x2002}, std::string("\x00\x01", 2)));
  ConstructFile file;
  ASSERT_EQ(ReadConstructFile(&stream, &file), 0);
  EXPECT_EQ(file.nConstructNumber, 7u);
  EXPECT_EQ(file.levelTypes, (std::vector<DWORD>{0x4001, 0x4005}));
  EXPECT_EQ(file.tooltipTypes, (std::vector<DWORD>{0x2002}));
  EXPECT_EQ(file.abSwitch[0], 0);
  EXPECT_EQ(file.abSwitch[1], 1);
}

}  // namespace
