
/*
 * Checks the 16-bit text functions: a printf-style formatter that follows the Windows wide rules,
 * bounded copying, comparison, search and conversion to and from UTF-8. Capacities count the
 * terminator, and output that does not fit is cut short and still terminated. To prove this, the
 * bounded tests put marker values behind the usable part of a buffer and look at them after the
 * call. Cuts must also fall between whole characters, never inside a surrogate pair or a UTF-8
 * sequence.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "WideText.h"

namespace {

// Goes through the va_list entry point and checks on each call that the returned count matches the
// text's length. Arguments pass through C varargs without conversion to the format's types, which
// is why the callers cast 64-bit values and pointers.
std::u16string Format(const WCHAR* format, ...) {
  WCHAR buffer[512];
  va_list args;
  va_start(args, format);
  size_t n = VFormatW(buffer, 512, format, args);
  va_end(args);
  EXPECT_EQ(n, StrLenW(buffer));
  return std::u16string(buffer);
}

// The actual text is computed while the table is being built, so a row only compares two finished
// strings.
struct FormatCase {
  const char* name;
  std::u16string actual;
  std::u16string expected;
};

TEST(FormatW, ConversionsWithWindowsWideRules) {
  const WCHAR* folder = u"Data_full_Win32\\";
  // Some results follow from narrowing: with h, 70000 keeps 70000 - 65536 = 4464; with hh, 300
  // keeps 44; and %c turns 0x10041 into 0x0041, 'A'. The width counts the sign, so %03d of -5 is
  // "-05". A precision of 0 prints nothing for the value 0. A negative '*' width means left
  // alignment, as in C.
  const FormatCase cases[] = {
      {"wide %s", Format(u"%s..\\%s.log", folder, u"Tarn"), u"Data_full_Win32\\..\\Tarn.log"},
      {"several %s", Format(u"%s%s_full_%s.pak", folder, u"Tarn", u"Win32"), u"Data_full_Win32\\Tarn_full_Win32.pak"},
      {"%S is 8-bit", Format(u"# OpenGL implementation (%S)\n", "Mesa 22.3"), u"# OpenGL implementation (Mesa 22.3)\n"},
      {"%S is read as UTF-8", Format(u"%S", "caf\xC3\xA9"), u"caf\u00E9"},
      {"%hs and %ls", Format(u"%hs-%ls-%ws", "a", u"b", u"c"), u"a-b-c"},
      {"null text", Format(u"[%s][%S]", (const WCHAR*)nullptr, (const char*)nullptr), u"[(null)][(null)]"},
      {"%03d", Format(u"Error (v%d,%03d)", 2, 50), u"Error (v2,050)"},
      {"%02d times", Format(u"(%02d:%02d:%02d)", 1, 2, 33), u"(01:02:33)"},
      {"%04d date", Format(u"%04d-%02d-%02d_%02d%02d%02d", 2024, 3, 9, 7, 5, 0), u"2024-03-09_070500"},
      {"negative %d", Format(u"%d %i", -42, -2147483647 - 1), u"-42 -2147483648"},
      {"%03d negative", Format(u"%03d|%05d", -5, -42), u"-05|-0042"},
      {"%u", Format(u"%u lost", 4294967295u), u"4294967295 lost"},
      {"%x and %X", Format(u"0x%x %X", 0x409u, 0xBEEFu), u"0x409 BEEF"},
      {"%08X", Format(u"%08X", 0xABCu), u"00000ABC"},
      {"%02x bytes", Format(u"%02x%02x", 0x0Fu, 0xA0u), u"0fa0"},
      {"%#x", Format(u"%#x %#X %#x", 255u, 255u, 0u), u"0xff 0XFF 0"},
      {"%c is a wide unit", Format(u"%s%c%s", u"a", (int)u'\u00E9', u"b"), u"a\u00E9b"},
      {"%c takes the low unit only", Format(u"%c", 0x10041), u"A"},
      {"%%", Format(u"100%% %d%%", 5), u"100% 5%"},
      {"width and '-'", Format(u"[%5d][%-5d][%-3s][%4s]", 42, 42, u"a", u"bc"), u"[   42][42   ][a  ][  bc]"},
      {"'+' and ' '", Format(u"%+d %+d % d", 3, -3, 3), u"+3 -3  3"},
      {"precision of an integer", Format(u"%.3d %.0d|%5.3d", 7, 0, 7), u"007 |  007"},
      {"precision of a text", Format(u"%.3s|%.2S", u"abcdef", "xyz"), u"abc|xy"},
      {"'*' width and precision", Format(u"[%*d][%-*d][%.*s]", 4, 1, 3, 2, 2, u"abc"), u"[   1][2  ][ab]"},
      {"negative '*' width", Format(u"[%*d]", -3, 1), u"[1  ]"},
      {"%.02f", Format(u"[%.02f] x %.02f", 1.3333, 0.005), u"[1.33] x 0.01"},
      {"%f", Format(u"v %f %f %f", 1.0, -0.5, 1e6), u"v 1.000000 -0.500000 1000000.000000"},
      {"%08.2f", Format(u"%08.2f|%-8.1f|%+.1f", -1.5, 2.3, 3.0), u"-0001.50|2.3     |+3.0"},
      {"%e and %g", Format(u"%e %g %g %G", 12345.678, 0.0001, 1e20, 1e-10), u"1.234568e+04 0.0001 1e+20 1E-10"},
      {"infinity is not zero-padded", Format(u"%06.1f", HUGE_VAL), u"   inf"},
      {"l is 32 bits", Format(u"%ld %lu %lx", -1, 0xFFFFFFFFu, 0x7FFFFFFFu), u"-1 4294967295 7fffffff"},
      {"ll and I64 are 64 bits", Format(u"%lld %I64d %llu %I64X", (int64_t)-9000000000LL, (int64_t)9000000000LL,
                                       (uint64_t)18446744073709551615ULL, (uint64_t)0x123456789ABCULL),
       u"-9000000000 9000000000 18446744073709551615 123456789ABC"},
      {"h and hh", Format(u"%hd %hu %hhd", 70000, 70000, 300), u"4464 4464 44"},
      {"%p", Format(u"%p", (void*)0x1234), u"0000000000001234"},
      {"unknown conversion kept as text", Format(u"a %y b %d", 5), u"a %y b 5"},
      {"%n is never honoured", Format(u"%n%d", 5), u"%n5"},
      {"trailing percent", Format(u"end %"), u"end %"},
      {"trailing unfinished conversion", Format(u"end %-5"), u"end %-5"},
      {"surrogate pairs pass through", Format(u"%s!", u"\U0001F600"), u"\U0001F600!"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(FormatW, FloatsUseAPointWhateverTheLocale) {
  std::u16string text;
  char check[16];
  {
    // The inner block ends the locale object's life before the assertions run.
    CommaLocale locale;
    if (!locale.Active()) GTEST_SKIP() << "no locale with a decimal comma is available";
    // The C library's own output is the control: unless it shows "1,5", the comma locale was not
    // in effect and a point in the other result would prove nothing.
    snprintf(check, sizeof check, "%.1f", 1.5);
    text = Format(u"%.02f %g", 1.5, 0.25);
  }
  EXPECT_STREQ(check, "1,5") << "the locale in use has a decimal comma";
  EXPECT_EQ(text, u"1.50 0.25");
}

// A buffer with guard units after the given capacity, to catch any write past it.
struct GuardedBuffer {
  // Inside the initialisers cap means the parameter. The 8 extra units lie within the vector, so
  // an overrun of up to that length can be inspected without leaving its memory.
  explicit GuardedBuffer(size_t cap) : cap(cap), units(cap + 8, 0x5A5A) {}
  WCHAR* data() { return units.data(); }
  bool GuardIntact() const {
    // Starts at cap, the first unit that the function under test must not write.
    for (size_t i = cap; i < units.size(); ++i)
      if (units[i] != 0x5A5A) return false;
    return true;
  }
  size_t cap;
  std::vector<WCHAR> units;
};

// The return value is the number of units stored, not the length the full text would need: 5000
// units into a capacity of 5000 give 4999, and into 5001 all 5000.
TEST(FormatW, TruncatesAndAlwaysTerminates) {
  std::u16string longText(5000, u'x');
  struct Case {
    const char* name;
    size_t cap;
    size_t expected;
  };
  const Case cases[] = {{"line buffer", 4096, 4095}, {"exact fit", 5001, 5000}, {"one short", 5000, 4999},
                        {"cap 2", 2, 1},             {"cap 1", 1, 0}};
  for (const Case& c : cases) {
    GuardedBuffer buffer(c.cap);
    size_t n = FormatW(buffer.data(), c.cap, u"%s", longText.c_str());
    EXPECT_EQ(n, c.expected) << c.name;
    // The terminator has to sit exactly at the returned count.
    EXPECT_EQ(buffer.units[n], 0) << c.name;
    EXPECT_EQ(std::u16string(buffer.data()), longText.substr(0, c.expected)) << c.name;
    EXPECT_TRUE(buffer.GuardIntact()) << c.name;
  }

  GuardedBuffer none(0);
  // With no capacity there is no room even for a terminator, so nothing is written and the count
  // is 0. A null buffer gives 0 as well, whatever capacity is claimed.
  EXPECT_EQ(FormatW(none.data(), 0, u"%s", u"abc"), 0u);
  EXPECT_TRUE(none.GuardIntact());
  EXPECT_EQ(FormatW(nullptr, 16, u"abc"), 0u);
}

TEST(FormatW, TruncatesInsidePaddingAndNumbers) {
  struct Case {
    const char* name;
    std::u16string actual;
    std::u16string expected;
  };
  // Formats into a guarded buffer of the given capacity and returns the text up to its terminator,
  // so a row shows just what survived the cut.
  auto cut = [](size_t cap, const WCHAR* format, auto... args) {
    GuardedBuffer buffer(cap);
    FormatW(buffer.data(), cap, format, args...);
    EXPECT_TRUE(buffer.GuardIntact()) << cap;
    return std::u16string(buffer.data());
  };
  // The huge widths must stop at the capacity: 8 units hold 7 spaces and the terminator. In the
  // last row one unit is free after 'a', but the pair needs two, so it is left out whole.
  const Case cases[] = {
      {"number", cut(4, u"%d", 123456), u"123"},
      {"left padding", cut(4, u"%10d", 1), u"   "},
      {"huge width", cut(8, u"%2147483647d", 1), u"       "},
      {"huge '*' width", cut(8, u"%*d|", 2147483647, 1), u"       "},
      {"float", cut(5, u"%.2f", 3.14159), u"3.14"},
      {"float cut", cut(4, u"%.2f", 3.14159), u"3.1"},
      {"no half surrogate pair", cut(3, u"a%s", u"\U0001F600"), u"a"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(WideText, LengthCopyAndConcatenation) {
  EXPECT_EQ(StrLenW(nullptr), 0u);
  EXPECT_EQ(StrLenW(u"abc"), 3u);

  GuardedBuffer buffer(4);
  StrCopyW(buffer.data(), 4, u"abcdef");
  EXPECT_EQ(std::u16string(buffer.data()), u"abc");
  // A null source acts as empty text and clears the buffer instead of leaving "abc" in it.
  StrCopyW(buffer.data(), 4, nullptr);
  EXPECT_EQ(std::u16string(buffer.data()), u"");
  StrCopyW(buffer.data(), 4, u"a");
  // The capacity is that of the whole buffer, not of the free part: "a" is in place, so only "bc"
  // still fits in front of the terminator.
  StrCatW(buffer.data(), 4, u"bcdef");
  EXPECT_EQ(std::u16string(buffer.data()), u"abc");
  StrCatW(buffer.data(), 4, u"z");
  EXPECT_EQ(std::u16string(buffer.data()), u"abc");
  EXPECT_TRUE(buffer.GuardIntact());

  // A buffer without a terminator is ended at its last unit, not read past.
  WCHAR full[3] = {u'a', u'b', u'c'};
  StrCatW(full, 3, u"d");
  EXPECT_EQ(std::u16string(full), u"ab");
}

// Reduces a comparison result to -1, 0 or 1, so the tests rely on the sign and not on the size of
// the number.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(WideText, Comparisons) {
  struct Case {
    const WCHAR* a;
    const WCHAR* b;
    size_t n;
    // Expected signs for the plain, length-limited, case-blind and case-blind limited comparisons,
    // in that order.
    int cmp, ncmp, icmp, nicmp;
  };
  // A limit beyond the text does not matter: "ab" against "abc" with 5 still ends at the
  // terminator. The '[' row fixes the folding direction: 0x5B is below 'a' (0x61) but would be
  // above 'A' (0x41), so letters must fold to lower case.
  const Case cases[] = {
      {u"abc", u"abc", 3, 0, 0, 0, 0},
      {u"abc", u"abd", 2, -1, 0, -1, 0},
      {u"ABC", u"abc", 3, -1, -1, 0, 0},
      {u"ab", u"abc", 5, -1, -1, -1, -1},
      {u"Data_full_Win32", u"DATA_FULL_win32", 99, 1, 1, 0, 0},
      {u"\u00C9", u"\u00E9", 1, -1, -1, -1, -1},  // only ASCII letters fold
      {u"\uFFFF", u"a", 1, 1, 1, 1, 1},            // units compare unsigned
      {u"[", u"a", 1, -1, -1, -1, -1},             // '[' lies between 'Z' and 'a'
      {u"x", u"y", 0, -1, 0, -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(StrCmpW(c.a, c.b)), c.cmp);
    EXPECT_EQ(Sign(StrNCmpW(c.a, c.b, c.n)), c.ncmp);
    EXPECT_EQ(Sign(StrICmpW(c.a, c.b)), c.icmp);
    EXPECT_EQ(Sign(StrNICmpW(c.a, c.b, c.n)), c.nicmp);
    // Swapping the arguments must flip the sign, and equal texts stay at 0.
    EXPECT_EQ(Sign(StrCmpW(c.b, c.a)), -c.cmp);
  }
}

TEST(WideText, Search) {
  const WCHAR* text = u"a/b/c";
  EXPECT_EQ(StrChrW(text, u'/'), text + 1);
  EXPECT_EQ(StrRChrW(text, u'/'), text + 3);
  EXPECT_EQ(StrChrW(text, u'x'), nullptr);
  EXPECT_EQ(StrRChrW(text, u'x'), nullptr);
  // Searching for 0 finds the terminator, here at offset 5, instead of reporting no match.
  EXPECT_EQ(StrChrW(text, 0), text + 5);
  const WCHAR* name = u"aab_aabc";
  // The first "aab" matches three units and then fails at '_', so the search has to start again
  // and finds the text at 4.
  EXPECT_EQ(StrStrW(name, u"aabc"), name + 4);
  EXPECT_EQ(StrStrW(name, u"abd"), nullptr);
  EXPECT_EQ(StrStrW(name, u""), name);
  EXPECT_EQ(StrStrW(u"ab", u"abc"), nullptr);
}

TEST(Utf8, ConvertsBothWays) {
  struct Case {
    std::u16string wide;
    std::string utf8;
  };
  const Case cases[] = {
      {u"Tarn.log", "Tarn.log"},
      {u"caf\u00E9", "caf\xC3\xA9"},
      {u"\u20AC5", "\xE2\x82\xAC" "5"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"", ""},
  };
  for (const Case& c : cases) {
    char narrow[64];
    // The counts are in units of the target, without the terminator: U+1F600 is 4 bytes in UTF-8
    // and 2 units in wide text.
    EXPECT_EQ(WideToUtf8(c.wide.c_str(), narrow, sizeof narrow), c.utf8.size());
    EXPECT_EQ(std::string(narrow), c.utf8);
    WCHAR wide[64];
    EXPECT_EQ(Utf8ToWide(c.utf8.c_str(), wide, 64), c.wide.size());
    EXPECT_EQ(std::u16string(wide), c.wide);
  }
}

TEST(Utf8, BadInputBecomesReplacementCharacters) {
  char narrow[16];
  // 0xD800 is the first half of a surrogate pair, and the 'b' behind it cannot complete it. Only
  // the lone half is replaced; 'b' is kept.
  const WCHAR lone[] = {u'a', 0xD800, u'b', 0};
  WideToUtf8(lone, narrow, sizeof narrow);
  // The literal is split because \xBD would otherwise take the 'b' as another hex digit. EF BF BD
  // is U+FFFD in UTF-8.
  EXPECT_EQ(std::string(narrow), "a\xEF\xBF\xBD" "b");
  WCHAR wide[16];
  Utf8ToWide("a\xFF" "b", wide, 16);
  EXPECT_EQ(std::u16string(wide), u"a\uFFFDb");
  EXPECT_EQ(WideToUtf8(nullptr, narrow, sizeof narrow), 0u);
  // Null input still terminates the output, so old content is not mistaken for a result.
  EXPECT_EQ(narrow[0], 0);
  EXPECT_EQ(Utf8ToWide(nullptr, wide, 16), 0u);
  EXPECT_EQ(wide[0], 0);
}

TEST(Utf8, TruncatesOnCharacterBoundaries) {
  struct NarrowCase {
    const WCHAR* wide;
    // Includes the terminator: 'a' and U+00E9 need 1 + 2 + 1 = 4 bytes, so a capacity of 3 keeps
    // only 'a'.
    size_t cap;
    std::string expected;
  };
  const NarrowCase narrowCases[] = {
      {u"a\u00E9", 3, "a"},                  // é needs 2 bytes, only 1 is left
      {u"a\u00E9", 4, "a\xC3\xA9"},
      {u"\u20AC", 3, ""},
      {u"x\U0001F600", 5, "x"},              // a pair is 4 bytes or nothing
      {u"abc", 1, ""},
  };
  for (const NarrowCase& c : narrowCases) {
    // Four extra elements behind the capacity keep their '#' unless the conversion writes too far.
    std::vector<char> buffer(c.cap + 4, '#');
    size_t n = WideToUtf8(c.wide, buffer.data(), c.cap);
    EXPECT_EQ(std::string(buffer.data()), c.expected) << c.cap;
    EXPECT_EQ(n, c.expected.size());
    for (size_t i = c.cap; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#');
  }

  struct WideCase {
    const char* utf8;
    size_t cap;
    std::u16string expected;
  };
  // Here the emoji takes two units, so with 'a' and the terminator the full text needs 4.
  const WideCase wideCases[] = {
      {"a\xF0\x9F\x98\x80", 3, u"a"},  // never half a surrogate pair
      {"a\xF0\x9F\x98\x80", 4, u"a\U0001F600"},
      {"abc", 3, u"ab"},
      {"abc", 1, u""},
  };
  for (const WideCase& c : wideCases) {
    std::vector<WCHAR> buffer(c.cap + 4, 0x5A5A);
    size_t n = Utf8ToWide(c.utf8, buffer.data(), c.cap);
    EXPECT_EQ(std::u16string(buffer.data()), c.expected) << c.cap;
    EXPECT_EQ(n, c.expected.size());
    for (size_t i = c.cap; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0x5A5A);
  }
  char untouched = '#';
  // A capacity of 0 forbids even the terminator, so the byte keeps its mark.
  EXPECT_EQ(WideToUtf8(u"a", &untouched, 0), 0u);
  EXPECT_EQ(untouched, '#');
}

}  // namespace
