/*
 * Checks the conversions between UTF-8 and UTF-16 in both directions, with valid text, malformed
 * input and buffers that are too small. A source length of -1 means up to and including the
 * terminator, so the returned counts include it.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

TEST(Utf, RoundTripsOutsideTheBasicPlane) {
  const char* utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
  WCHAR wide[16];
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide, 16);
  ASSERT_EQ(n, 6);  // a, é, €, surrogate pair, terminator
  EXPECT_EQ(wide[0], u'a');
  EXPECT_EQ(wide[1], 0xE9);
  EXPECT_EQ(wide[2], 0x20AC);
  EXPECT_EQ(wide[3], 0xD83D);
  EXPECT_EQ(wide[4], 0xDE00);
  char back[16];
  int m = WideCharToMultiByte(CP_UTF8, 0, wide, -1, back, 16, nullptr, nullptr);
  // The four characters take 1 + 2 + 3 + 4 bytes, and the terminator makes 11.
  ASSERT_EQ(m, 11);
  EXPECT_STREQ(back, utf8);
}

TEST(Utf, InvalidInputBecomesReplacementCharacter) {
  struct Case {
    const char* utf8;
    std::u16string expected;
  } cases[] = {
      {"\xFF", u"\uFFFD"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},     // overlong lead byte
      {"\xE0\x80\xAF", u"\uFFFD"},       // overlong three-byte form
      {"\xED\xA0\x80", u"\uFFFD"},       // encoded surrogate
      {"a\xE2\x82", u"a\uFFFD"},         // cut in the middle
  };
  for (const Case& c : cases) {
    WCHAR wide[16] = {};
    int n = MultiByteToWideChar(CP_UTF8, 0, c.utf8, -1, wide, 16);
    ASSERT_GT(n, 0) << c.utf8;
    EXPECT_EQ(std::u16string(wide), c.expected) << c.utf8;
  }
  // A high surrogate with no low one after it becomes U+FFFD, three bytes in UTF-8, and the "x"
  // behind it is kept.
  const WCHAR lone[] = {0xD800, u'x', 0};
  char narrow[16];
  ASSERT_GT(WideCharToMultiByte(CP_UTF8, 0, lone, -1, narrow, 16, nullptr, nullptr), 0);
  EXPECT_STREQ(narrow, "\xEF\xBF\xBDx");
}

TEST(Utf, TooSmallBufferFailsAndSizeQueryAnswers) {
  const WCHAR text[] = u"hello";
  // A size of 0 asks for the length: five letters and the terminator. Three bytes are too few, and
  // the call then returns 0 and not a shortened count.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr), 6);
  char small[3];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, small, 3, nullptr, nullptr), 0);
}
