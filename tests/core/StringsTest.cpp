/*
 * Checks the small string helpers for 8-bit and 16-bit text on ordinary, empty and null input.
 * Several of them edit their argument in place or return a pointer into it, so the tables give
 * results as offsets from the start and the editing tests work on a copy of the text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Strings.h"

namespace {

TEST(Strings, StrLenA) {
  EXPECT_EQ(StrLenA(nullptr), 0u);
  EXPECT_EQ(StrLenA(""), 0u);
  EXPECT_EQ(StrLenA("caf\xC3\xA9"), 5u);  // bytes, not characters
}

TEST(Strings, GetFileNamePart) {
  struct Case {
    const WCHAR* path;
    // For "dir/" this is 4, the terminator: a path that ends in a separator has an empty name
    // part, not a null one.
    size_t offset;  // of the expected part
  };
  const Case cases[] = {
      {u"textures/blank.png", 9},
      {u"a/b\\c/d", 4},  // a backslash wins over any slash after it
      {u"a\\b/c\\d", 6},
      {u"Data_full_Win32\\sounds/hint.wav", 16},
      {u"name.raw", 0},
      {u"dir/", 4},
      {u"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetFileNamePart(c.path), c.path + c.offset) << c.offset;
  EXPECT_EQ(GetFileNamePart(static_cast<const WCHAR*>(nullptr)), nullptr);
  WCHAR writable[] = u"x/y";
  EXPECT_EQ(GetFileNamePart(writable), writable + 2);
}

TEST(Strings, CutAtLastChar) {
  struct Case {
    const WCHAR* text;
    WCHAR c;
    int position;  // -1: absent
    std::u16string after;
  };
  const Case cases[] = {
      {u"a.b.c", u'.', 3, u"a.b"},
      {u"Data\\file.raw", u'\\', 4, u"Data"},
      {u".raw", u'.', 0, u""},
      {u"abc", u'.', -1, u"abc"},
      {u"", u'.', -1, u""},
  };
  for (const Case& c : cases) {
    // The cut writes a terminator into the text, so it needs a writable copy.
    std::u16string text = c.text;
    WCHAR* result = CutAtLastChar(&text[0], c.c);
    if (c.position < 0)
      EXPECT_EQ(result, nullptr) << c.position;
    else
      EXPECT_EQ(result, &text[0] + c.position);
    // The string object keeps its old length after the cut; going through c_str() stops at the new
    // terminator.
    EXPECT_EQ(std::u16string(text.c_str()), c.after);
  }
  EXPECT_EQ(CutAtLastChar(nullptr, u'.'), nullptr);
}

TEST(Strings, InvertChars) {
  const std::u16string texts[] = {u"login@example.com", u"\u00E9t\u00E9 \U0001F600", u"\u0001\uFFFE"};
  for (const std::u16string& original : texts) {
    std::u16string text = original;
    WCHAR* end = InvertChars(&text[0]);
    EXPECT_EQ(end, &text[0] + original.size());
    // The operator ~ widens to int first, so the cast is needed to compare 16 bits: 0x0061 gives
    // 0xFF9E.
    for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(text[i], (WCHAR)~original[i]);
    InvertChars(&text[0]);
    EXPECT_EQ(text, original);
  }
  // 0xFFFF turns into a terminator: the text is cut, as stored options expect.
  WCHAR cut[] = {u'a', 0xFFFF, u'b', 0};
  // The returned end follows the original length, past the terminator that the inversion created.
  EXPECT_EQ(InvertChars(cut), cut + 3);
  EXPECT_EQ(cut[1], 0);
  EXPECT_EQ(InvertChars(nullptr), nullptr);
}

TEST(Strings, ReplaceAndCountChar) {
  struct Case {
    const WCHAR* text;
    WCHAR from, to;
    int count;
    std::u16string after;  // the units up to the original end
  };
  const Case cases[] = {
      {u"a\\b\\c", u'\\', u'/', 2, u"a/b/c"},
      {u"abc", u'x', u'y', 0, u"abc"},
      {u"", u'a', u'b', 0, u""},
      {u"a|b|c", u'|', 0, 2, std::u16string(u"a\0b\0c", 5)},  // every one, even past the first cut
      {u"abc", 0, u'x', 0, u"abc"},                          // the terminator is never replaced
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    // Counting comes first, because the replacement removes what is counted.
    EXPECT_EQ(CountChar(text.c_str(), c.from), c.count);
    EXPECT_EQ(ReplaceChar(&text[0], c.from, c.to), c.count);
    // Compares the whole string object, so units behind an embedded terminator count too.
    EXPECT_EQ(text, c.after);
  }
  EXPECT_EQ(CountChar(nullptr, u'a'), 0);
  EXPECT_EQ(ReplaceChar(nullptr, u'a', u'b'), 0);
}

TEST(Strings, NarrowAndWiden) {
  char narrow[8];
  // Only the low byte survives, so U+0142 becomes 0x42, 'B'. Widening fills with zeros: 0xE9 must
  // give 0x00E9, not a sign-extended 0xFFE9.
  WideToNarrow(u"A\u0142\u00E9z", narrow);  // low bytes: 'A', 0x42, 0xE9, 'z'
  EXPECT_EQ(std::string(narrow), "AB\xE9z");
  WCHAR wide[8];
  NarrowToWide("a\xE9\xFF", wide);
  EXPECT_EQ(std::u16string(wide), u"a\u00E9\u00FF");

  std::vector<char> bounded(6, '#');
  // The limit of 4 includes the terminator, leaving room for three characters; index 4 is the
  // first one that must stay untouched.
  WideToNarrow(u"abcdef", bounded.data(), 4);
  EXPECT_EQ(std::string(bounded.data()), "abc");
  EXPECT_EQ(bounded[4], '#');
  std::vector<WCHAR> boundedWide(6, 0x5A5A);
  NarrowToWide("abcdef", boundedWide.data(), 4);
  EXPECT_EQ(std::u16string(boundedWide.data()), u"abc");
  EXPECT_EQ(boundedWide[4], 0x5A5A);
}

}  // namespace
