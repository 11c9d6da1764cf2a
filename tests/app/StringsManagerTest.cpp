/*
 * Exercises the strings manager, which joins the strings of a language and its commons into one
 * indexed table, picks a language from the files it finds and maps characters through a table of
 * 257 symbols. Tables are built in memory, stored under the names the manager looks for and opened
 * through the world's packer or, in one test, as loose files. Languages are numbers into
 * g_aLanguages. The system language is forced, so results do not depend on the machine. Loads that
 * fail must leave the previous strings usable.
 */
#include <gtest/gtest.h>

#include <host_test.h>

#include <cstring>
#include <string>
#include <vector>

#include "ManagedWorld.h"
#include "PackerWriter.h"
#include "StringsManager.h"
#include "TempDir.h"
#include "TestWorld.h"
#include "TextTable.h"
#include "TextTableWriter.h"
#include "WideStrings.h"
#include "WideText.h"

namespace {

// Gives the file image: a ten-byte header, the text units with a zero after each entry, then one
// offset per entry. The tests for damaged files cut and patch this layout.
std::string Table(const std::vector<std::u16string>& entries) {
  TextTableWriter writer;
  for (const std::u16string& e : entries) writer.Add(e);
  std::string out;
  EXPECT_TRUE(writer.Build(&out));
  return out;
}

std::vector<std::u16string> Numbered(const char16_t* stem, int count) {
  std::vector<std::u16string> out;
  for (int i = 0; i < count; ++i) out.push_back(stem + WideFromBytes(std::to_string(i)));
  return out;
}

// Writes the low byte first whatever the byte order of the machine, so the unit 5 becomes the
// bytes 05 00.
std::string U16Le(const std::u16string& units) {
  std::string out;
  for (char16_t u : units) {
    out += (char)(u & 0xFF);
    out += (char)(u >> 8);
  }
  return out;
}

class StringsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the manager is made, because its constructor takes the language from the
    // system. 1033 gives language 0, English.
    host::test::ForceSystemLanguage(1033);
    m_world.m_uIdentityFlags = 0x2000;  // packer mode
    m_manager = new CStringsManager(m_world.m_pSharedInfos);
  }
  void TearDown() override {
    delete m_manager;
    ClosePackerRecord(&m_world.m_pSharedInfos->m_mainPacker);
    // 0 ends the forcing, so later tests do not inherit the language.
    host::test::ForceSystemLanguage(0);
  }

  void OpenPacker(const PackerWriter& packer) {
    // Tests call this repeatedly with the same path, so the record of the previous packer is
    // closed before the file is rewritten.
    ClosePackerRecord(&m_world.m_pSharedInfos->m_mainPacker);
    const std::string path = m_dir.File("main.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(m_world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
  }

  // The language and commons tables of one language, plain.
  static PackerWriter& AddLanguage(PackerWriter& packer, const std::string& code, const std::string& language,
                                   const std::string& commons) {
    packer.Add("strings/_strings." + code + ".utf8.ucs2.raw", language);
    packer.Add("strings/_strings." + code + ".commons.utf8.ucs2.raw", commons);
    return packer;
  }

  std::u16string String(int i) const { return m_manager->GetString(i); }

  TempDir m_dir;
  TestWorld m_world;
  CStringsManager* m_manager = nullptr;
};

// The commons follow the language's own strings without a gap: 10 + 5 = 15, and "common 0" has
// index 10. An index outside 0 to 14 gives the placeholder text and no error.
TEST_F(StringsManagerTest, LanguageAndCommonsMergeInIndexOrder) {
  PackerWriter packer;
  OpenPacker(AddLanguage(packer, "en", Table(Numbered(u"lang ", 10)), Table(Numbered(u"common ", 5))));
  ASSERT_EQ(m_manager->OnRawLanguage(0, u"strings/", 0), 0);
  EXPECT_EQ(m_manager->m_nCount, 15u);
  EXPECT_EQ(m_manager->m_nCommonCount, 5u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(String(i), u"lang " + WideFromBytes(std::to_string(i)));
  for (int j = 0; j < 5; ++j) EXPECT_EQ(String(10 + j), u"common " + WideFromBytes(std::to_string(j)));
  EXPECT_EQ(String(15), u"MISSING STRING !!!");
  EXPECT_EQ(String(-1), u"MISSING STRING !!!");
}

// The merged text passes what 16-bit offsets reach: the commons strings must still be right.
TEST_F(StringsManagerTest, CommonsBeyond65535UnitsStayCorrect) {
  // "first" takes 6 units with its terminator and the long entry 70001, so "alpha" starts at unit
  // 70007 of the merged text. The file's own offsets, 0 and 6, still fit 16 bits; only the merged
  // ones do not.
  const std::u16string longEntry(70000, u'x');
  PackerWriter packer;
  OpenPacker(AddLanguage(packer, "en", Table({u"first", longEntry}), Table({u"alpha", u"beta"})));
  ASSERT_EQ(m_manager->OnRawLanguage(0, u"strings/", 0), 0);
  ASSERT_EQ(m_manager->m_nCount, 4u);
  EXPECT_EQ(String(1), longEntry);
  EXPECT_EQ(String(2), u"alpha");
  EXPECT_EQ(String(3), u"beta");
}

// French has one string of its own and two commons where English has two and one. The count is 3
// both times, so the texts have to show that nothing old is left.
TEST_F(StringsManagerTest, ReplacingTheLanguageReplacesTheWholeTable) {
  PackerWriter packer;
  AddLanguage(packer, "en", Table({u"hello", u"bye"}), Table({u"ok"}));
  AddLanguage(packer, "fr", Table({u"bonjour"}), Table({u"d'accord", u"non"}));
  OpenPacker(packer);
  ASSERT_EQ(m_manager->OnRawLanguage(0, u"strings/", 0), 0);
  ASSERT_EQ(m_manager->OnRawLanguage(0, u"strings/", 1), 0);
  EXPECT_EQ(m_manager->m_nLanguage, 1);
  EXPECT_EQ(m_manager->m_nCount, 3u);
  EXPECT_EQ(String(0), u"bonjour");
  EXPECT_EQ(String(2), u"non");
  // 12 keeps the current language.
  ASSERT_EQ(m_manager->OnRawLanguage(0, u"strings/", LANGUAGE_NONE), 0);
  EXPECT_EQ(String(0), u"bonjour");
}

TEST_F(StringsManagerTest, MissingTablesKeepTheOldStrings) {
  PackerWriter packer;
  AddLanguage(packer, "en", Table({u"hello"}), Table({u"ok"}));
  packer.Add("strings/_strings.de.utf8.ucs2.raw", Table({u"hallo"}));  // no commons
  OpenPacker(packer);
  ASSERT_EQ(m_manager->OnRawLanguage(0, u"strings/", 0), 0);
  // Language 1, French, has neither table; language 3, German, lacks only its commons. Half a
  // language must fail like none at all.
  for (int language : {1, 3}) {
    SCOPED_TRACE(language);
    EXPECT_EQ(m_manager->OnRawLanguage(0, u"strings/", language), (HRESULT)0x80000001);
    // The language changes anyway; the caller applies the previous one again.
    EXPECT_EQ(m_manager->m_nLanguage, language);
    EXPECT_EQ(m_manager->m_nCount, 2u);
    EXPECT_EQ(String(0), u"hello");
  }
}

TEST_F(StringsManagerTest, DamagedTablesAreRefused) {
  // This table has 24 bytes: 10 of header, 10 for the five units of "ab" and "c" with their
  // terminators, and 4 for two offsets. Cutting at 12 leaves one text unit, and dropping the last
  // byte spoils the second offset.
  const std::string good = Table({u"ab", u"c"});
  // Header takes the unit width, the number of text units, the index width and the entry count.
  // The huge counts are there for the size sum: 0x7FFFFFFF offsets of 2 bytes are 0xFFFFFFFE
  // bytes, and 8 bytes of text more would wrap a 32-bit sum to 6, which a short file seems to
  // satisfy.
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"last entry without terminator", TextTableWriter::Header(2, 3, 2, 1) + U16Le(u"abc") + std::string(2, '\0')},
      {"offset past the text", TextTableWriter::Header(2, 2, 2, 2) + U16Le(std::u16string(u"a\0", 2)) +
                                   U16Le(std::u16string(u"\0\x05", 2))},
      {"truncated text", good.substr(0, 12)},
      {"truncated offsets", good.substr(0, good.size() - 1)},
      {"truncated header", good.substr(0, 7)},
      {"unit width 1", TextTableWriter::Header(1, 3, 2, 1) + good.substr(10)},
      {"index width 4", TextTableWriter::Header(2, 3, 4, 1) + good.substr(10)},
      {"entries without text", TextTableWriter::Header(2, 0, 2, 3)},
      {"a huge text length", TextTableWriter::Header(2, 0xFFFFFFFFu, 2, 1) + good.substr(10)},
      {"a huge entry count", TextTableWriter::Header(2, 4, 2, 0x7FFFFFFFu) + good.substr(10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each kind of damage is tried in the language table and in the commons, because the two are
    // read from separate files.
    for (bool damagedCommons : {false, true}) {
      PackerWriter packer;
      AddLanguage(packer, "en", Table({u"old"}), Table({u"older"}));
      if (damagedCommons)
        AddLanguage(packer, "fr", Table({u"neuf"}), c.bytes);
      else
        AddLanguage(packer, "fr", c.bytes, Table({u"neuf"}));
      OpenPacker(packer);
      // Loads good English strings first, so there is something that the failed French load must
      // leave in place.
      ASSERT_EQ(m_manager->OnRawLanguage(0, u"strings/", 0), 0);
      EXPECT_EQ(m_manager->OnRawLanguage(0, u"strings/", 1), (HRESULT)0x80000001);
      EXPECT_EQ(String(0), u"old");
      EXPECT_EQ(m_manager->m_nCount, 2u);
    }
  }
}

// A table with no text and no entries is valid. It is refused only when it claims entries without
// having text, as among the damaged cases.
TEST_F(StringsManagerTest, EmptyTablesGiveNoStrings) {
  PackerWriter packer;
  OpenPacker(AddLanguage(packer, "en", TextTableWriter::Header(2, 0, 2, 0), TextTableWriter::Header(2, 0, 2, 0)));
  ASSERT_EQ(m_manager->OnRawLanguage(0, u"strings/", 0), 0);
  EXPECT_EQ(m_manager->m_nCount, 0u);
  EXPECT_EQ(String(0), u"MISSING STRING !!!");
}

TEST_F(StringsManagerTest, IndexedTablesUseTheirOwnSuffix) {
  PackerWriter packer;
  packer.Add("strings/_strings.en.utf8.indexed.ucs2.raw", Table({u"\x01\x02"}));
  packer.Add("strings/_strings.en.commons.utf8.indexed.ucs2.raw", Table({u"\x03"}));
  OpenPacker(packer);
  // Font type 0 looks for the plain names, which this packer does not hold. The same files are
  // found once the font type is FONT_TYPE_CHARSET.
  EXPECT_EQ(m_manager->OnRawLanguage(0, u"strings/", 0), (HRESULT)0x80000001);
  ASSERT_EQ(m_manager->OnRawLanguage(FONT_TYPE_CHARSET, u"strings/", 0), 0);
  EXPECT_EQ(String(0), u"\x01\x02");
  EXPECT_EQ(String(1), u"\x03");
}

TEST_F(StringsManagerTest, LooseFilesAreFoundUnderTheDataPath) {
  // Replaces the packer mode set by SetUp, so the tables are looked up on disk below m_szDataPath,
  // for loading as well as for FindLanguages.
  m_world.m_uIdentityFlags = 0x4000;
  const std::string data = m_dir.Path() + "/data/";
  m_dir.Write("data/strings/_strings.en.utf8.ucs2.raw", Table({u"loose"}));
  m_dir.Write("data/strings/_strings.en.commons.utf8.ucs2.raw", Table({u"common"}));
  StrCopyW(m_world.m_pSharedInfos->m_szDataPath, MAX_PATH, WideFromBytes(data).c_str());
  ASSERT_EQ(m_manager->OnRawLanguage(0, u"strings/", 0), 0);
  EXPECT_EQ(String(0), u"loose");
  ASSERT_EQ(m_manager->FindLanguages(0, u"strings/"), 0);
  EXPECT_EQ(m_manager->m_nAvailable, 1);
}

TEST_F(StringsManagerTest, FindLanguagesNeedsBothFilesAndFallsBack) {
  // The order of choice is the current language, then the system's, then the lowest number
  // available. With Italian and Russian present, neither 3 nor French is available, so 4, Italian,
  // is taken. With nothing available the system language is used anyway, and 1081, which has no
  // entry in the map, ends at 0.
  struct Case {
    const char* what;
    std::vector<std::string> both;  // languages with both files
    int current;
    LANGID system;
    int expected;
  } cases[] = {
      {"the current language stays", {"en", "de"}, 3, 1036, 3},
      {"else the system language", {"en", "fr"}, 3, 1036, 1},
      {"else the first available", {"it", "ru"}, 3, 1036, 4},
      {"none: the system language", {}, 3, 1036, 1},
      {"none and an unmapped system id: English", {}, 5, 1081, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackerWriter packer;
    // French has only its language file here and Swedish only its commons, so neither may count as
    // available unless the case adds both files.
    packer.Add("strings/_strings.fr.utf8.ucs2.raw", Table({u"only the language"}));
    packer.Add("strings/_strings.sv.commons.utf8.ucs2.raw", Table({u"only the commons"}));
    for (const std::string& code : c.both) AddLanguage(packer, code, Table({u"x"}), Table({u"y"}));
    OpenPacker(packer);
    host::test::ForceSystemLanguage(c.system);
    // The constructor has already taken the system language, so the case's current language is set
    // by hand.
    m_manager->m_nLanguage = c.current;
    ASSERT_EQ(m_manager->FindLanguages(0, u"strings/"), 0);
    EXPECT_EQ((size_t)m_manager->m_nAvailable, c.both.size());
    for (int i = 0; i < LANGUAGE_COUNT; ++i) {
      bool listed = false;
      for (const std::string& code : c.both) listed |= WideFromBytes(code) == g_aLanguages[i].pszCode;
      EXPECT_EQ(m_manager->m_abAvailable[i], listed ? 1 : 0) << i;
    }
    EXPECT_EQ(m_manager->m_nLanguage, c.expected);
  }
}

// The count has to start again with each search; otherwise the second one would report 2.
TEST_F(StringsManagerTest, FindLanguagesAgainCountsEachLanguageOnce) {
  PackerWriter packer;
  OpenPacker(AddLanguage(packer, "en", Table({u"x"}), Table({u"y"})));
  m_manager->FindLanguages(0, u"strings/");
  m_manager->FindLanguages(0, u"strings/");
  EXPECT_EQ(m_manager->m_nAvailable, 1);
}

TEST(StringsManagerLanguages, SystemLanguageMap) {
  // Most ids follow their low ten bits: 4, 1028 and 2052 share the value 4 and give language 6.
  // The map cannot be reduced to that, though: 1043 gives 9, while 2067, with the same low bits,
  // gives 0. Unmapped ids give 0, English.
  const struct {
    LANGID id;
    int language;
  } cases[] = {
      {4, 6},     {1028, 6}, {2052, 6}, {3076, 6}, {4100, 6}, {7, 3},    {1031, 3}, {5127, 3},  {10, 2},
      {1034, 2},  {3082, 2}, {20490, 2}, {12, 1},  {1036, 1}, {5132, 1}, {16, 4},   {1040, 4},  {2064, 4},
      {17, 5},    {1041, 5}, {18, 7},   {1042, 7}, {25, 8},   {1049, 8}, {1043, 9}, {2067, 0},  {1046, 10},
      {2070, 10}, {1053, 11}, {2077, 11}, {1033, 0}, {2057, 0}, {9, 0},   {0, 0},   {20491, 0}, {0xFFFF, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CStringsManager::LanguageOfLangId(c.id), c.language) << c.id;
    if (!c.id) continue;  // 0 would read the environment
    host::test::ForceSystemLanguage(c.id);
    EXPECT_EQ(CStringsManager::GetSystemLanguage(), c.language) << c.id;
  }
  host::test::ForceSystemLanguage(1049);
  // The constructor needs no shared infos to find its language; 1049 gives 8, Russian.
  CStringsManager manager(nullptr);
  EXPECT_EQ(manager.m_nLanguage, 8);
  host::test::ForceSystemLanguage(0);
}

TEST(StringsManagerLanguages, TableOfLanguages) {
  // The order matters, because these positions are the numbers passed to OnRawLanguage, and the
  // codes become part of the file names.
  const char16_t* codes[] = {u"en", u"fr", u"es", u"de", u"it", u"jp", u"ch", u"ko", u"ru", u"nl", u"pt", u"sv"};
  const DWORD bits[] = {1, 1, 1, 1, 1, 4, 8, 0x10, 2, 1, 1, 1};
  for (int i = 0; i < LANGUAGE_COUNT; ++i) {
    EXPECT_EQ(std::u16string(g_aLanguages[i].pszCode), codes[i]);
    EXPECT_EQ(g_aLanguages[i].dwCharsetBits, bits[i]);
    EXPECT_EQ(g_aLanguages[i].bNoSpaces, (i == 5 || i == 6 || i == 7) ? 1 : 0);
  }
}

TEST_F(StringsManagerTest, SymbolsFileMustHold257Units) {
  // The expected table and the file come from the same charset, so the accepted file can be
  // compared unit by unit. In the 256 and 258 cases the header agrees with the length of the text,
  // so the count itself must be what is refused.
  SymbolTable symbols = TextTableWriter::SymbolsFromCharset(u" abc|#$,\\_");
  const std::string file = TextTableWriter::SymbolTableFile(symbols);
  struct Case {
    const char* what;
    std::string bytes;
    HRESULT result;
  } cases[] = {
      {"257 units", file, 0},
      {"256 units", TextTableWriter::Header(2, 256, 2, 0) + file.substr(10, 512), (HRESULT)0x80000001},
      {"258 units", TextTableWriter::Header(2, 258, 2, 0) + file.substr(10) + std::string(2, '\0'), (HRESULT)0x80000001},
      {"short", file.substr(0, 300), (HRESULT)0x80000001},
      {"unit width 1", TextTableWriter::Header(1, 257, 2, 0) + file.substr(10), (HRESULT)0x80000001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenPacker(PackerWriter().Add("strings/_symbols.utf8.indexed.ucs2.raw", c.bytes));
    // Fills the table with a value that is not expected in it, so symbols left from an earlier
    // case cannot pass for freshly read ones.
    memset(m_manager->m_awSymbols, 0xEE, sizeof(m_manager->m_awSymbols));
    EXPECT_EQ(m_manager->OnRawSymbols(FONT_TYPE_CHARSET, u"strings/"), c.result);
    if (c.result == 0) {
      for (int i = 0; i < 257; ++i) EXPECT_EQ(m_manager->m_awSymbols[i], symbols[i]) << i;
    }
  }
  OpenPacker(PackerWriter().Add("strings/other", "x"));
  EXPECT_EQ(m_manager->OnRawSymbols(FONT_TYPE_CHARSET, u"strings/"), (HRESULT)0x80000001);
}

TEST_F(StringsManagerTest, OtherFontsUseTheBuiltinSymbols) {
  // No packer is opened in this test: font type 0 takes its symbols from the program and not from
  // a file.
  ASSERT_EQ(m_manager->OnRawSymbols(0, u"strings/"), 0);
  const SymbolTable expected = TextTableWriter::BuiltinSymbols();
  for (int i = 0; i < 257; ++i) EXPECT_EQ(m_manager->m_awSymbols[i], expected[i]) << i;
  // Spot checks of the table itself.
  EXPECT_EQ(m_manager->m_awSymbols[9], 32);
  EXPECT_EQ(m_manager->m_awSymbols[10], 10);
  EXPECT_EQ(m_manager->m_awSymbols[164], 32);
  EXPECT_EQ(m_manager->m_awSymbols[165], 165);
  EXPECT_EQ(m_manager->m_awSymbols[184], 32);
  EXPECT_EQ(m_manager->m_awSymbols[185], 185);
  EXPECT_EQ(m_manager->m_awSymbols[256], 0);
}

TEST_F(StringsManagerTest, TranslateAndUntranslate) {
  // The folder may be null here, since the built-in symbols need no file.
  m_manager->OnRawSymbols(0, nullptr);
  // The tab and U+00A4, which is 164, both become spaces, so two spaces stand before the z.
  WCHAR plain[] = u"A\tb\u00A4 z";
  m_manager->TranslateText(plain);
  EXPECT_EQ(std::u16string(plain), u"A b  z");

  // A character-set font: characters become their glyph indices and back.
  const SymbolTable symbols = TextTableWriter::SymbolsFromCharset(u" ab|\u00E9");
  for (int i = 0; i < 257; ++i) m_manager->m_awSymbols[i] = symbols[i];
  WCHAR text[] = u"ab |\u00E9\u4E2D";
  m_manager->TranslateText(text);
  // Characters above 256 are left as they are.
  const WCHAR expected[] = {1, 2, 0, 3, 4, 0x4E2D};
  EXPECT_EQ(memcmp(text, expected, sizeof(expected)), 0);

  // Has no space for the same reason: its index 0 would be taken for the end of the text.
  WCHAR stored[] = {1, 2, 3, 4, 0x4E2D, 0};
  m_manager->UntranslateText(stored);
  EXPECT_EQ(std::u16string(stored), u"ab|\u00E9\u4E2D");
}

TEST_F(StringsManagerTest, LineBreakRules) {
  // With font type 0 the rules stay plain characters, so no symbols have to be loaded first.
  m_manager->SetLineBreakRules(0);
  EXPECT_EQ(std::u16string(m_manager->m_szNoBreakAfter), u"\u00AB");
  EXPECT_EQ(std::u16string(m_manager->m_szNoBreakBefore), u"!?:;,.\"')]}\u00BB");
  const SymbolTable symbols = TextTableWriter::SymbolsFromCharset(u" !?:;,.\"')]}\u00AB\u00BB");
  // The symbols must be in place before SetLineBreakRules, which turns the rule characters into
  // glyph indices through them.
  for (int i = 0; i < 257; ++i) m_manager->m_awSymbols[i] = symbols[i];
  m_manager->SetLineBreakRules(FONT_TYPE_CHARSET);
  EXPECT_EQ((int)m_manager->m_szNoBreakAfter[0], 12);
  // In this charset the exclamation mark is 1 and the closing brace 11. The opening guillemet, 12,
  // belongs to the other list, so this one jumps from 11 to 13.
  const WCHAR before[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 0};
  EXPECT_EQ(memcmp(m_manager->m_szNoBreakBefore, before, sizeof(before)), 0);
}

}  // namespace
