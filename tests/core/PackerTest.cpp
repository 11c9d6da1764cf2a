#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Packer.h"
#include "PackerWriter.h"
#include "TempDir.h"
#include "WideStrings.h"

namespace {

const HRESULT kFail = (HRESULT)0x80000001;

std::string U32(uint32_t v) {
  std::string out;
  PackerWriter::AppendU32(out, v);
  return out;
}

// Each test runs on a packer opened as the world opens it, whose entries are listed once, and on
// one opened plainly, whose every lookup walks the file: both must answer alike.
class PackerTest : public ::testing::TestWithParam<bool> {
 protected:
  void Open(const PackerWriter& writer) { OpenBytes(writer.Bytes()); }
  void OpenBytes(const std::string& bytes) {
    ClosePackerRecord(&m_record);
    const std::string path = m_dir.File("test.pak");
    ASSERT_TRUE(PackerWriter().AddRaw(bytes).WriteTo(path));
    ASSERT_TRUE(OpenPackerRecord(path, &m_record, GetParam()));
  }
  ~PackerTest() override { ClosePackerRecord(&m_record); }

  // The entry's data as the file gives it from where the lookup left it.
  std::string ReadFound() {
    std::string data(m_record.dwEntrySize, '\0');
    if (!data.empty()) {
      EXPECT_EQ(fread(&data[0], 1, data.size(), m_record.pFile), data.size());
    }
    return data;
  }

  TempDir m_dir;
  PackerRecord m_record{};
};

struct LookupCase {
  const char* what;
  PackerWriter packer;
  std::string wanted;
  HRESULT result;
  const char* data;  // the data read at the position the lookup leaves, on success
};

TEST_P(PackerTest, LookupTable) {
  const std::string longName(250, 'a');
  const LookupCase cases[] = {
      {"exact name", PackerWriter().Add("a.txt", "A").Add("textures/blank.png", "blank"), "textures/blank.png", 0,
       "blank"},
      {"stored in capitals", PackerWriter().Add("TEXTURES/BLANK.PNG", "caps"), "textures/blank.png", 0, "caps"},
      {"wanted in capitals", PackerWriter().Add("textures/blank.png", "low"), "Textures/Blank.PNG", 0, "low"},
      {"a longer stored name that comes first wins",
       PackerWriter().Add("textures/blank.png.old", "old").Add("textures/blank.png", "new"), "textures/blank.png",
       0, "old"},
      {"a shorter stored name never matches", PackerWriter().Add("textures/blank", "short"),
       "textures/blank.png", kFail, nullptr},
      {"letters other than ASCII are not folded", PackerWriter().Add("\xC9t\xE9.txt", "x"), "\xE9t\xE9.txt", kFail,
       nullptr},
      {"absent name reads to the end", PackerWriter().Add("a", "1").Add("b", "2"), "c", kFail, nullptr},
      {"empty packer", PackerWriter(), "a", kFail, nullptr},
      {"empty entries are skipped", PackerWriter().Add("e", "").Add("f", "").Add("g", "G"), "g", 0, "G"},
      {"an empty entry can be found", PackerWriter().Add("e", "").Add("f", "F"), "e", 0, ""},
      {"only 243 characters take part", PackerWriter().Add(longName.substr(0, 243) + "X", "long"),
       longName, 0, "long"},
      {"a 260-byte name is allowed", PackerWriter().Add(std::string(260, 'n'), "n260"),
       std::string(243, 'n'), 0, "n260"},
      {"truncated last header", PackerWriter().Add("a", "1").AddRaw(U32(5) + "\x02"), "b", kFail, nullptr},
      {"header cut between its fields", PackerWriter().Add("a", "1").AddRaw(U32(1)), "b", kFail, nullptr},
      {"name cut at the end", PackerWriter().Add("a", "1").AddWithHeader(1, 10, "bcd", ""), "bcd", kFail,
       nullptr},
      {"name length 0xFFFFFFFF", PackerWriter().AddWithHeader(1, 0xFFFFFFFFu, "a", "1"), "a", kFail, nullptr},
      {"name length 261", PackerWriter().AddWithHeader(1, 261, std::string(261, 'a'), "1"), "a", kFail, nullptr},
      {"data size past the end of the matching entry", PackerWriter().AddWithHeader(100, 1, "a", "1"), "a", kFail,
       nullptr},
      {"data size past the end while skipping",
       PackerWriter().AddWithHeader(0xFFFFFFF0u, 1, "a", "1").Add("b", "2"), "b", kFail, nullptr},
      {"data cut in the last entry", PackerWriter().Add("a", "1").AddWithHeader(4, 1, "b", "22"), "b", kFail,
       nullptr},
      // The lookup reads to the end of a 4 KB page at a time: headers and names that cross one.
      {"a header across a page", PackerWriter().Add("pad", std::string(4096 - 4 - 11, 'p')).Add("b", "B"), "b", 0,
       "B"},
      {"a name across a page",
       PackerWriter().Add("pad", std::string(4096 - 10 - 11, 'p')).Add("textures/blank.png", "blank"),
       "textures/blank.png", 0, "blank"},
      {"a cut header across a page at the end",
       PackerWriter().Add("pad", std::string(4096 - 4 - 11, 'p')).AddRaw(U32(5) + "\x02"), "b", kFail, nullptr},
      {"a size that ends the matching entry one byte past the end",
       PackerWriter().Add("pad", std::string(5000, 'p')).AddWithHeader(3, 1, "a", "12"), "a", kFail, nullptr},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.packer);
    m_record.dwEntrySize = 0xDEADBEEF;
    const std::u16string wanted = WideFromBytes(c.wanted);
    ASSERT_EQ(PackerLookup(wanted.c_str(), &m_record), c.result);
    if (c.result != 0) {
      EXPECT_EQ(m_record.dwEntrySize, 0xDEADBEEFu);
      continue;
    }
    EXPECT_EQ(std::u16string(m_record.szEntryName), wanted);
    EXPECT_EQ(ReadFound(), c.data);
  }
}

TEST_P(PackerTest, TwoLookupsThenReadGivesTheSecondEntry) {
  Open(PackerWriter().Add("one", "11111").Add("two", "22").Add("three", "333"));
  ASSERT_EQ(PackerLookup(u"three", &m_record), 0);
  ASSERT_EQ(PackerLookup(u"two", &m_record), 0);
  EXPECT_EQ(ReadFound(), "22");
  // A failed lookup does not spoil the next one: every lookup starts from the base offset.
  EXPECT_EQ(PackerLookup(u"four", &m_record), kFail);
  ASSERT_EQ(PackerLookup(u"one", &m_record), 0);
  EXPECT_EQ(ReadFound(), "11111");
}

TEST_P(PackerTest, SmallEntriesShareAReadAndAllAreFound) {
  PackerWriter packer;
  for (int i = 0; i < 300; ++i) packer.Add("e" + std::to_string(i), std::string(1 + i % 3, (char)('a' + i % 26)));
  Open(packer);
  for (int i : {0, 1, 150, 298, 299}) {
    const std::u16string wanted = WideFromBytes("e" + std::to_string(i));
    ASSERT_EQ(PackerLookup(wanted.c_str(), &m_record), 0) << i;
    EXPECT_EQ(ReadFound(), std::string(1 + i % 3, (char)('a' + i % 26))) << i;
  }
  EXPECT_EQ(PackerLookup(u"e300", &m_record), kFail);
}

// The record's stream is shared with whoever reads the entry: whatever it read before and
// wherever it stood, a lookup leaves it at the found entry's first data byte.
TEST_P(PackerTest, TheSharedStreamStandsAtTheFoundData) {
  const std::string big(6000, 'B');
  Open(PackerWriter().Add("one", "11111").Add("two", "22").Add("big", big).Add("last", "LAST"));
  struct Step {
    const char* wanted;
    long dataOffset;
    const char* data;  // null: the big entry
  } steps[] = {
      {"two", 8 + 3 + 5 + 8 + 3, "22"},
      {"one", 8 + 3, "11111"},
      {"last", 8 + 3 + 5 + 8 + 3 + 2 + 8 + 3 + 6000 + 8 + 4, "LAST"},
      {"big", 8 + 3 + 5 + 8 + 3 + 2 + 8 + 3, nullptr},
      {"two", 8 + 3 + 5 + 8 + 3, "22"},
  };
  char scratch[7];
  for (const Step& s : steps) {
    SCOPED_TRACE(s.wanted);
    // Read a few bytes first, so the stream's buffer holds something of its own.
    (void)fread(scratch, 1, sizeof scratch, m_record.pFile);
    const std::u16string wanted = WideFromBytes(s.wanted);
    ASSERT_EQ(PackerLookup(wanted.c_str(), &m_record), 0);
    EXPECT_EQ(ftell(m_record.pFile), s.dataOffset);
    EXPECT_EQ(ReadFound(), s.data ? std::string(s.data) : big);
    // A failed lookup in between spoils nothing.
    EXPECT_EQ(PackerLookup(u"absent", &m_record), kFail);
  }
}

TEST_P(PackerTest, StartsAtTheBaseOffset) {
  const PackerWriter inner = PackerWriter().Add("a", "inner");
  OpenBytes("JUNK" + inner.Bytes());
  EXPECT_EQ(PackerLookup(u"a", &m_record), kFail);
  m_record.dwBaseOffset = 4;
  ASSERT_EQ(PackerLookup(u"a", &m_record), 0);
  EXPECT_EQ(ReadFound(), "inner");
  m_record.dwBaseOffset = 0xFFFFFFF0u;
  EXPECT_EQ(PackerLookup(u"a", &m_record), kFail);
}

TEST_P(PackerTest, ManyEmptyEntriesEndAtTheEnd) {
  // 8-byte entries with no name and no data: the walk must still move forward to the end.
  std::string bytes;
  for (int i = 0; i < 1000; ++i) bytes += U32(0) + U32(0);
  OpenBytes(bytes);
  EXPECT_EQ(PackerLookup(u"x", &m_record), kFail);
  // An empty wanted name matches the first entry, as any stored name begins with it.
  EXPECT_EQ(PackerLookup(u"", &m_record), 0);
}

TEST_P(PackerTest, RefusesMissingArguments) {
  Open(PackerWriter().Add("a", "1"));
  EXPECT_EQ(PackerLookup(nullptr, &m_record), kFail);
  EXPECT_EQ(PackerLookup(u"a", nullptr), kFail);
  PackerRecord closed{};
  EXPECT_EQ(PackerLookup(u"a", &closed), kFail);
}

// Every prefix of every name, in both cases, and names no entry has: the list answers as the
// walk does, first entry in the packer first.
TEST_P(PackerTest, EveryPrefixFindsTheEntryTheWalkFinds) {
  const char* names[] = {"b.png.bak", "a", "A.png", "a.png", "ab", "textures/x", "Textures/X.jpg", "c", "a.pn"};
  PackerWriter packer;
  for (size_t i = 0; i < sizeof names / sizeof *names; ++i) packer.Add(names[i], std::to_string(i));
  Open(packer);
  PackerRecord walked{};
  ASSERT_TRUE(OpenPackerRecord(m_dir.File("test.pak"), &walked, false));
  std::vector<std::string> wanted = {"", "z", "a.png.x", "textures/y", "B.PNG.BAKE"};
  for (const char* name : names)
    for (size_t n = 1; n <= strlen(name); ++n) {
      std::string prefix(name, n);
      wanted.push_back(prefix);
      for (char& c : prefix) c = (char)toupper((unsigned char)c);
      wanted.push_back(prefix);
    }
  for (const std::string& w : wanted) {
    SCOPED_TRACE(w);
    const std::u16string name = WideFromBytes(w);
    const HRESULT expected = PackerLookup(name.c_str(), &walked);
    ASSERT_EQ(PackerLookup(name.c_str(), &m_record), expected);
    if (expected != 0) continue;
    EXPECT_EQ(m_record.dwEntrySize, walked.dwEntrySize);
    EXPECT_EQ(ftell(m_record.pFile), ftell(walked.pFile));
  }
  ClosePackerRecord(&walked);
}

INSTANTIATE_TEST_SUITE_P(Ways, PackerTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Listed" : "Walked"; });

// A packer changed on disk while it stays open is listed again: its lookups see the new entries.
TEST(PackerOpened, ListsTheFileAgainWhenItChanges) {
  TempDir dir;
  const std::string path = dir.File("p.pak");
  ASSERT_TRUE(PackerWriter().Add("old", "1").Add("kept", "22").WriteTo(path));
  PackerRecord record{};
  ASSERT_TRUE(OpenPackerRecord(path, &record));
  ASSERT_EQ(PackerLookup(u"kept", &record), 0);
  EXPECT_EQ(record.dwEntrySize, 2u);
  // Written in place: the same file, grown.
  ASSERT_TRUE(PackerWriter().Add("new", "333").Add("kept", "4444").WriteTo(path));
  EXPECT_EQ(PackerLookup(u"old", &record), kFail);
  ASSERT_EQ(PackerLookup(u"kept", &record), 0);
  EXPECT_EQ(record.dwEntrySize, 4u);
  char data[4];
  ASSERT_EQ(fread(data, 1, 4, record.pFile), 4u);
  EXPECT_EQ(std::string(data, 4), "4444");
  ClosePackerRecord(&record);
  PackerClose(nullptr);
}

TEST_F(PackerTest, NamesAreStoredScrambledWithTheKey) {
  const std::string bytes = PackerWriter().Add("abcde", "").Bytes();
  ASSERT_EQ(bytes.size(), 13u);
  const uint8_t key[4] = {0xE1, 0x96, 0x3C, 0x5A};
  for (int i = 0; i < 5; ++i) EXPECT_EQ((uint8_t)bytes[8 + i], (uint8_t)("abcde"[i] ^ key[i % 4])) << i;
}

TEST(PackerWriterNames, ProblemsTable) {
  struct Case {
    std::string name;
    bool ok;
  } cases[] = {
      {"textures/blank.png", true}, {std::string(260, 'a'), true}, {std::string(261, 'a'), false},
      {"", false},                  {"textures\\blank.png", false}, {std::string("a\0b", 3), false},
  };
  for (const Case& c : cases) EXPECT_EQ(PackerWriter::NameProblem(c.name).empty(), c.ok) << c.name.size();
}

TEST(PackerWriterNames, PrefixWarnings) {
  // The level names of the game do not collide: _1 is not a prefix of _10 once ".raw" follows.
  EXPECT_TRUE(PackerWriter::PrefixWarnings({"levels/level_1.raw", "levels/level_10.raw"}).empty());

  std::vector<std::string> shadowed = PackerWriter::PrefixWarnings({"a.png.bak", "A.PNG"});
  ASSERT_EQ(shadowed.size(), 1u);
  EXPECT_NE(shadowed[0].find("\"A.PNG\" is unreachable"), std::string::npos) << shadowed[0];

  std::vector<std::string> ordered = PackerWriter::PrefixWarnings({"a.png", "a.png.bak"});
  ASSERT_EQ(ordered.size(), 1u);
  EXPECT_NE(ordered[0].find("\"a.png\" is a prefix of \"a.png.bak\""), std::string::npos) << ordered[0];

  std::vector<std::string> twice = PackerWriter::PrefixWarnings({"x", "X"});
  ASSERT_EQ(twice.size(), 1u);
  EXPECT_NE(twice[0].find("\"X\" is unreachable"), std::string::npos) << twice[0];
}

TEST(PackerIndex, ListsEntriesAndStopsAtDamage) {
  TempDir dir;
  const std::string path = dir.File("p.pak");
  ASSERT_TRUE(PackerWriter().Add("ab", "xyz").Add("c", "").Add("Def", "12").WriteTo(path));
  std::vector<PackerIndexEntry> entries;
  std::string error;
  ASSERT_TRUE(ReadPackerIndex(path, &entries, &error)) << error;
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "ab");
  EXPECT_EQ(entries[0].dataSize, 3u);
  EXPECT_EQ(entries[0].dataOffset, 10u);
  EXPECT_EQ(entries[1].name, "c");
  EXPECT_EQ(entries[1].dataOffset, 22u);
  EXPECT_EQ(entries[2].name, "Def");
  EXPECT_EQ(entries[2].dataOffset, 33u);

  struct Damage {
    PackerWriter packer;
    const char* message;
  } damaged[] = {
      {PackerWriter().Add("a", "1").AddRaw("\x01\x02"), "the header is cut"},
      {PackerWriter().Add("a", "1").AddWithHeader(0, 0xFFFFFFFFu, "b", ""), "is over 260"},
      {PackerWriter().Add("a", "1").AddWithHeader(0, 9, "b", ""), "the name is cut"},
      {PackerWriter().Add("a", "1").AddWithHeader(10, 1, "b", "1"), "runs past the end"},
  };
  for (const Damage& d : damaged) {
    ASSERT_TRUE(d.packer.WriteTo(path));
    EXPECT_FALSE(ReadPackerIndex(path, &entries, &error));
    EXPECT_EQ(entries.size(), 1u);
    EXPECT_NE(error.find("entry 1 at offset 10"), std::string::npos) << error;
    EXPECT_NE(error.find(d.message), std::string::npos) << error;
  }
}

}  // namespace
