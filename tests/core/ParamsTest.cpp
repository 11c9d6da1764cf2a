// The params reader over fixture texts: syntax quirks, conversions, bad input and the two
// readers that load a text from a file or a packer entry.
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CommaLocale.h"
#include "PackerWriter.h"
#include "Params.h"
#include "ResultCodes.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "WideText.h"

namespace {

// CR LF everywhere except the last line; the text starts with a byte-order mark directly
// followed by a section header.
const char kFixture[] =
    "\xEF\xBB\xBF[FIRST]\r\n"
    "FIRSTKEY = 1\r\n"
    "////////////////\r\n"
    "\r\n"
    "  [ MAIN  SECTION ]   trailing text\r\n"
    "-------------\r\n"
    "INT = 42\r\n"
    "NEG = -17\r\n"
    "PLUS = +5\r\n"
    "BLANKS =    7   \r\n"
    "TRUEVAL = TRUE\r\n"
    "TWO = 2\r\n"
    "ZERO = 0\r\n"
    "BYTE300 = 300\r\n"
    "SHORT70000 = 70000\r\n"
    "MINUSONE = -1\r\n"
    "WRAP = 4294967297\r\n"
    "HUGE = 99999999999999999999\r\n"
    "INTCOMMENT = 1 // comment\r\n"
    "FLOATCOMMENT = 0.5 // c\r\n"
    "FLOAT = -1000.25\r\n"
    "EXPONENT = 1e3\r\n"
    "HUGEFLOAT = 1e300\r\n"
    "NOTNUMBER = abc\r\n"
    "EMPTY =\r\n"
    "EMPTYBLANKS =    \r\n"
    "FOO BAR = 1\r\n"
    "FOG_ENABLE\t= 0\r\n"
    "// COMMENTED = 5\r\n"
    ";SEMI = 5\r\n"
    "  ; INDENTEDSEMI = 5\r\n"
    "SEMIVALUE = abc ; tail\r\n"
    "STRING = hello world  \r\n"
    "CASE = upper\r\n"
    "case = lower\r\n"
    "DUP = first\r\n"
    "DUP = second\r\n"
    "EQUALS = a=b\r\n"
    "HIGH = \xE9t\xE9\r\n"
    "PATH = textures/blank.png\r\n"
    "ROOTED = /etc/passwd\r\n"
    "BACKSLASHED = \\\\server\\share\r\n"
    "DRIVE = C:/Windows/win.ini\r\n"
    "DRIVELOWER = c:x.png\r\n"
    "PARENT = ../secret.txt\r\n"
    "INNERPARENT = textures/../../x.png\r\n"
    "BACKPARENT = textures\\..\\x.png\r\n"
    "TRAILINGPARENT = textures/..\r\n"
    "BLANKPARENT = textures/..  /x.png\r\n"
    "DOTNAME = textures/..hidden/x.png\r\n"
    " [INDENTED]\r\n"
    "AFTERINDENT = 3\r\n"
    "\n"
    "\r"
    "LFONLY = 4\n"
    "CRONLY = 5\r"
    "[OTHER]\r\n"
    "ONLYOTHER = 9\r\n"
    "INT = 100\r\n"
    "[Lower]\r\n"
    "CASEDSECTION = 1\r\n"
    "[MAINSECTION]\r\n"
    "LATER = 5\r\n"
    "[LAST]\r\n"
    "KEPT = 1\r\n"
    "UNTERMINATED = 1";

// Names the CParams method a row of kCases is run through, and so which of the row's fields count.
enum class Getter { Bool, Byte, Short, Int, Float, Double, String, Path };

// One request to the fixture text with its expected answer. The trailing members have defaults, so
// a numeric row can stop after its expected value.
struct Case {
  const char* what;
  Getter getter;
  const char16_t* section;
  const char16_t* key;
  // Bool rows use it as well: anything but 0 stands for true. Integers up to 32 bits fit a double
  // exactly, so one field serves all numeric types.
  double expected;             // numeric getters
  const char16_t* text = nullptr;  // String and Path: expected buffer content
  HRESULT result = K_OK;           // String and Path
  // Put in front of the path by GetPath; null asks for the path alone. The default gets it too,
  // which is why refused rows expect data/dflt.
  const char16_t* prefix = nullptr;
};

// Defaults that no fixture value has, so a default answer is visible.
const BYTE kByteDefault = 77;
const SHORT kShortDefault = 7777;
const int kIntDefault = 777777;
// This value and the double below are exact in binary, so a returned default can be compared with
// plain equality.
const float kFloatDefault = 77.25f;
const double kDoubleDefault = 777.125;
const char16_t* const kStringDefault = u"dflt";
// Planted in output buffers before a call, so that a getter which writes nothing can be told from
// one which writes an empty string.
const char16_t* const kUntouched = u"untouched";

// The fixture writes this header as "[ MAIN  SECTION ]"; the reader drops the blanks inside the
// brackets, so requests must use the name without them.
const char16_t* const M = u"MAINSECTION";

// Rows that expect a default prove that nothing was found, as the fixture holds none of the
// default values. Narrow integers keep the low bits: 300 - 256 = 44 for a byte and 70000 - 65536 =
// 4464 for a short. An int wraps in 32 bits, so 4294967297, which is 2^32 + 1, reads 1. An empty
// value gives the default for numbers and paths, but for GetString it is a successful empty
// string.
const Case kCases[] = {
    // Sections.
    {"a header right after the byte-order mark is not recognised", Getter::Int, u"FIRST", u"FIRSTKEY", kIntDefault},
    {"blanks and trailing text around a header", Getter::Int, M, u"INT", 42},
    {"the header with its blanks is not the name", Getter::Int, u" MAIN  SECTION ", u"INT", kIntDefault},
    {"section names are case-sensitive", Getter::Int, u"mainsection", u"INT", kIntDefault},
    {"lower-case header", Getter::Int, u"Lower", u"CASEDSECTION", 1},
    {"a '[' line ends the section", Getter::Int, M, u"ONLYOTHER", kIntDefault},
    {"first section with a key name wins", Getter::Int, u"OTHER", u"INT", 100},
    {"a repeated section is never reached", Getter::Int, M, u"LATER", kIntDefault},
    {"an indented '[' does not end the section", Getter::Int, M, u"AFTERINDENT", 3},
    {"an indented header still opens its section", Getter::Int, u"INDENTED", u"AFTERINDENT", 3},
    {"a line ended by LF alone", Getter::Int, M, u"LFONLY", 4},
    {"a line ended by CR alone", Getter::Int, M, u"CRONLY", 5},
    {"an unknown section", Getter::Int, u"NOPE", u"INT", kIntDefault},
    {"a last line without its line end is never read", Getter::Int, u"LAST", u"UNTERMINATED", kIntDefault},
    {"the line before it is", Getter::Int, u"LAST", u"KEPT", 1},

    // Keys.
    {"blanks inside a key are ignored", Getter::Int, M, u"FOOBAR", 1},
    {"a key asked with its blank never matches", Getter::Int, M, u"FOO BAR", kIntDefault},
    {"a tab before the '='", Getter::Int, M, u"FOG_ENABLE", 0},
    {"'//' line is a comment", Getter::Int, M, u"COMMENTED", kIntDefault},
    {"'//' line read with the slashes in the key", Getter::Int, M, u"//COMMENTED", kIntDefault},
    {"';' line is a comment", Getter::Int, M, u"SEMI", kIntDefault},
    {"';' after blanks is a comment", Getter::Int, M, u"INDENTEDSEMI", kIntDefault},
    {"keys are case-sensitive (upper)", Getter::String, M, u"CASE", 0, u"upper", K_OK},
    {"keys are case-sensitive (lower)", Getter::String, M, u"case", 0, u"lower", K_OK},
    {"a key written twice gives its first value", Getter::String, M, u"DUP", 0, u"first", K_OK},
    {"a key that merely begins another is not it", Getter::Int, M, u"IN", kIntDefault},
    {"a key longer than the line's key", Getter::Int, M, u"INTX", kIntDefault},
    {"unknown key", Getter::String, M, u"MISSING", 0, u"dflt", K_FAIL},

    // Integers.
    {"negative", Getter::Int, M, u"NEG", -17},
    {"plus sign", Getter::Int, M, u"PLUS", 5},
    {"blanks around the number", Getter::Int, M, u"BLANKS", 7},
    {"a comment after the number", Getter::Int, M, u"INTCOMMENT", 1},
    {"not a number reads 0", Getter::Int, M, u"NOTNUMBER", 0},
    {"overflow wraps in 32 bits", Getter::Int, M, u"WRAP", 1},
    {"a long overflow wraps too", Getter::Int, M, u"HUGE", (double)(int32_t)(uint32_t)1661992959u},
    {"empty value gives the default int", Getter::Int, M, u"EMPTY", kIntDefault},
    {"only blanks after '=' is empty", Getter::Int, M, u"EMPTYBLANKS", kIntDefault},
    {"byte keeps the low 8 bits", Getter::Byte, M, u"BYTE300", 44},
    {"byte of -1", Getter::Byte, M, u"MINUSONE", 255},
    {"empty byte", Getter::Byte, M, u"EMPTY", kByteDefault},
    {"missing byte", Getter::Byte, M, u"MISSING", kByteDefault},
    {"short keeps the low 16 bits", Getter::Short, M, u"SHORT70000", 4464},
    {"short of -1", Getter::Short, M, u"MINUSONE", -1},
    {"empty short", Getter::Short, M, u"EMPTY", kShortDefault},

    // Bools.
    {"TRUE reads as false", Getter::Bool, M, u"TRUEVAL", 0},
    {"2 reads as true", Getter::Bool, M, u"TWO", 1},
    {"0 reads as false", Getter::Bool, M, u"ZERO", 0},
    {"comment after 1", Getter::Bool, M, u"INTCOMMENT", 1},
    {"empty bool gives the default", Getter::Bool, M, u"EMPTY", 1},
    {"missing bool gives the default", Getter::Bool, M, u"MISSING", 1},

    // Floats.
    {"a comment after a float", Getter::Float, M, u"FLOATCOMMENT", 0.5},
    {"negative float", Getter::Float, M, u"FLOAT", -1000.25},
    {"exponent", Getter::Float, M, u"EXPONENT", 1000.0},
    {"an integer as float", Getter::Float, M, u"INT", 42.0},
    {"float overflow is an infinity", Getter::Float, M, u"HUGEFLOAT", HUGE_VAL},
    {"not a number as float", Getter::Float, M, u"NOTNUMBER", 0.0},
    {"empty float", Getter::Float, M, u"EMPTY", kFloatDefault},
    {"missing float", Getter::Float, M, u"MISSING", kFloatDefault},
    {"double", Getter::Double, M, u"FLOAT", -1000.25},
    {"large double", Getter::Double, M, u"HUGEFLOAT", 1e300},
    {"double comment", Getter::Double, M, u"FLOATCOMMENT", 0.5},
    {"empty double", Getter::Double, M, u"EMPTY", kDoubleDefault},

    // Strings.
    {"trailing blanks belong to the value", Getter::String, M, u"STRING", 0, u"hello world  ", K_OK},
    {"';' after '=' belongs to the value", Getter::String, M, u"SEMIVALUE", 0, u"abc ; tail", K_OK},
    {"the comment belongs to the value", Getter::String, M, u"INTCOMMENT", 0, u"1 // comment", K_OK},
    {"a second '=' belongs to the value", Getter::String, M, u"EQUALS", 0, u"a=b", K_OK},
    {"bytes are widened, not decoded", Getter::String, M, u"HIGH", 0, u"\u00e9t\u00e9", K_OK},
    {"empty value is an empty string and success", Getter::String, M, u"EMPTY", 0, u"", K_OK},
    {"blanks-only value is empty too", Getter::String, M, u"EMPTYBLANKS", 0, u"", K_OK},
    {"missing string gives the default", Getter::String, M, u"MISSING", 0, u"dflt", K_FAIL},

    // Paths.
    {"a path with a prefix", Getter::Path, M, u"PATH", 0, u"data/textures/blank.png", K_OK, u"data/"},
    {"a path without a prefix", Getter::Path, M, u"PATH", 0, u"textures/blank.png", K_OK},
    {"an empty path gives the default", Getter::Path, M, u"EMPTY", 0, u"data/dflt", K_FAIL, u"data/"},
    {"a missing path gives the default", Getter::Path, M, u"MISSING", 0, u"dflt", K_FAIL},
    {"a rooted path is refused", Getter::Path, M, u"ROOTED", 0, u"data/dflt", K_FAIL, u"data/"},
    {"a backslash-rooted path is refused", Getter::Path, M, u"BACKSLASHED", 0, u"data/dflt", K_FAIL, u"data/"},
    {"a drive letter is refused", Getter::Path, M, u"DRIVE", 0, u"data/dflt", K_FAIL, u"data/"},
    {"a drive-relative path is refused", Getter::Path, M, u"DRIVELOWER", 0, u"data/dflt", K_FAIL, u"data/"},
    {"a leading '..' is refused", Getter::Path, M, u"PARENT", 0, u"data/dflt", K_FAIL, u"data/"},
    {"an inner '..' is refused", Getter::Path, M, u"INNERPARENT", 0, u"data/dflt", K_FAIL, u"data/"},
    {"a '..' between backslashes is refused", Getter::Path, M, u"BACKPARENT", 0, u"data/dflt", K_FAIL, u"data/"},
    {"a final '..' is refused", Getter::Path, M, u"TRAILINGPARENT", 0, u"data/dflt", K_FAIL, u"data/"},
    {"a '..' with trailing blanks is refused", Getter::Path, M, u"BLANKPARENT", 0, u"data/dflt", K_FAIL, u"data/"},
    {"a name that begins with dots is fine", Getter::Path, M, u"DOTNAME", 0, u"data/textures/..hidden/x.png", K_OK,
     u"data/"},
};

// The trace message is narrow text, so the UTF-16 key is converted first. The key is added because
// several rows differ in little else.
std::string Describe(const Case& c) {
  char name[256];
  WideToUtf8(c.key, name, sizeof(name));
  return std::string(c.what) + " [" + name + "]";
}

// Gives the tests a reader over kFixture. The text is a static array, so it outlives the reader
// whether or not the reader keeps a copy.
class ParamsFixture : public ::testing::Test {
 protected:
  // The array's closing NUL is left out of the length. The text therefore ends right after
  // "UNTERMINATED = 1", with no character that could end that line, which is what the row about
  // the unread last line depends on.
  ParamsFixture() : m_params(reinterpret_cast<const BYTE*>(kFixture), (DWORD)(sizeof(kFixture) - 1)) {}
  CParamsFromAddress m_params;
};

// Runs each row through its getter. The trace names the row in a failure, since all rows of one
// getter share the same check.
TEST_F(ParamsFixture, GettersFollowTheTextSyntax) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(Describe(c));
    switch (c.getter) {
      case Getter::Bool:
        // The default is true, so the rows expecting false prove that the value was read: "TRUE"
        // is not a number, converts to 0 and gives false even against a true default.
        EXPECT_EQ(m_params.GetBool(c.section, c.key, true), c.expected != 0);
        break;
      case Getter::Byte:
        EXPECT_EQ(m_params.GetByte(c.section, c.key, kByteDefault), (BYTE)c.expected);
        break;
      case Getter::Short:
        EXPECT_EQ(m_params.GetShort(c.section, c.key, kShortDefault), (SHORT)c.expected);
        break;
      case Getter::Int:
        EXPECT_EQ(m_params.GetInt(c.section, c.key, kIntDefault), (int)c.expected);
        break;
      case Getter::Float:
        // Narrowing HUGE_VAL to float stays infinite, which matches 1e300 read as a float.
        // GetDouble keeps the same text as a finite 1e300.
        EXPECT_EQ(m_params.GetFloat(c.section, c.key, kFloatDefault), (float)c.expected);
        break;
      case Getter::Double:
        EXPECT_EQ(m_params.GetDouble(c.section, c.key, kDoubleDefault), c.expected);
        break;
      case Getter::String: {
        WCHAR out[64];
        // Filled first so that the content check fails if GetString leaves the buffer alone; even
        // a missing key must overwrite it with the default.
        StrCopyW(out, 64, kUntouched);
        EXPECT_EQ(m_params.GetString(c.section, c.key, kStringDefault, out, 64), c.result);
        EXPECT_EQ(std::u16string(out), std::u16string(c.text));
        break;
      }
      case Getter::Path: {
        WCHAR out[64];
        StrCopyW(out, 64, kUntouched);
        // A refused or missing path reports K_FAIL and still writes a usable result, the prefix
        // followed by the default, when the default is not empty.
        EXPECT_EQ(m_params.GetPath(c.section, c.key, kStringDefault, out, 64, c.prefix), c.result);
        EXPECT_EQ(std::u16string(out), std::u16string(c.text));
        break;
      }
    }
  }
}

// With a null or empty default there is nothing to fall back on, and the buffer stays as it was:
// not even the prefix is written. This differs from GetString, which writes an empty string for a
// missing key with a null default. Callers can thus preset the buffer and ignore the failure.
TEST_F(ParamsFixture, PathWithoutDefaultLeavesTheBufferUntouched) {
  const struct {
    const char16_t* key;
    const char16_t* def;
  } cases[] = {{u"EMPTY", nullptr}, {u"EMPTY", u""}, {u"MISSING", u""}, {u"PARENT", nullptr}, {u"ROOTED", u""}};
  for (const auto& c : cases) {
    WCHAR out[32];
    StrCopyW(out, 32, kUntouched);
    EXPECT_EQ(m_params.GetPath(M, c.key, c.def, out, 32, u"data/"), K_FAIL);
    EXPECT_EQ(std::u16string(out), kUntouched);
  }
}

// The capacity counts the terminator, so 4 units hold "hel" and 3 hold "de". Cutting is not
// reported: the result still tells only whether the key was found.
TEST_F(ParamsFixture, CopiesStopAtTheCapacity) {
  WCHAR out[8];
  EXPECT_EQ(m_params.GetString(M, u"STRING", u"", out, 4), K_OK);
  EXPECT_EQ(std::u16string(out), u"hel");
  EXPECT_EQ(m_params.GetString(M, u"MISSING", u"default", out, 3), K_FAIL);
  EXPECT_EQ(std::u16string(out), u"de");
  // Prefix and path share one capacity. Of "data/textures/blank.png" 8 units keep "data/te"; with
  // 4 even the prefix is cut, to "dat".
  EXPECT_EQ(m_params.GetPath(M, u"PATH", u"", out, 8, u"data/"), K_OK);
  EXPECT_EQ(std::u16string(out), u"data/te");
  EXPECT_EQ(m_params.GetPath(M, u"PATH", u"", out, 4, u"data/"), K_OK);
  EXPECT_EQ(std::u16string(out), u"dat");

  // A null buffer or no room at all is a no-op, not a crash.
  WCHAR guard[2] = {u'x', 0};
  // With capacity 0 not even a terminator may be written, so the guard character has to survive.
  // The result is K_OK all the same, because the key exists.
  EXPECT_EQ(m_params.GetString(M, u"STRING", u"", guard, 0), K_OK);
  EXPECT_EQ(guard[0], u'x');
  EXPECT_EQ(m_params.GetString(M, u"STRING", u"", nullptr, 16), K_OK);
  EXPECT_EQ(m_params.GetPath(M, u"PATH", u"d", nullptr, 16, nullptr), K_OK);
  // A null default is an empty one.
  EXPECT_EQ(m_params.GetString(M, u"MISSING", nullptr, out, 8), K_FAIL);
  EXPECT_EQ(std::u16string(out), u"");
}

TEST_F(ParamsFixture, FindGivesTheLineAndTheEqualsPosition) {
  // Find is given no capacity for its two outputs, so the caller has to provide buffers of
  // PARAMS_BUFFER_SIZE units.
  WCHAR value[PARAMS_BUFFER_SIZE];
  WCHAR line[PARAMS_BUFFER_SIZE];
  int equal = -1;
  ASSERT_TRUE(m_params.Find(m_params.GetText(), m_params.GetLength(), M, u"FOOBAR", value, &equal, line));
  // The position is an index into the raw line with its blanks counted: "FOO BAR " fills 0 to 7
  // and the '=' stands at 8, although the key was matched without blanks as FOOBAR.
  EXPECT_EQ(equal, 8);
  EXPECT_EQ(std::u16string(value), u"1");
  // The line keeps its ending character before the terminator.
  EXPECT_EQ(std::u16string(line), u"FOO BAR = 1\r");

  // A null key, a null section and a null text are each answered with false. The last call also
  // claims 100 characters, so the pointer has to be checked apart from the length.
  EXPECT_FALSE(m_params.Find(m_params.GetText(), m_params.GetLength(), M, nullptr, value, &equal, line));
  EXPECT_FALSE(m_params.Find(m_params.GetText(), m_params.GetLength(), nullptr, u"INT", value, &equal, line));
  EXPECT_FALSE(m_params.Find(nullptr, 100, M, u"INT", value, &equal, line));
}

TEST_F(ParamsFixture, ReservedSlotsFail) {
  // Called through the base type, the way a caller that knows just CParams reaches them.
  CParams& params = m_params;
  EXPECT_EQ(params.Reserved9(), K_FAIL);
  EXPECT_EQ(params.Reserved10(), K_FAIL);
  EXPECT_EQ(params.Reserved11(), K_FAIL);
  EXPECT_EQ(params.Reserved12(), K_FAIL);
  EXPECT_EQ(params.Reserved13(), K_FAIL);
  EXPECT_EQ(params.Reserved14(), K_FAIL);
  EXPECT_EQ(params.Reserved15(), K_FAIL);
}

// Locale-dependent conversions would read "0.5" as 0 under a ',' locale.
TEST_F(ParamsFixture, FloatsIgnoreTheProcessLocale) {
  // Declared outside the block so that the values are read while the locale object exists and
  // compared after it is destroyed.
  float f;
  double d;
  {
    CommaLocale locale;
    // Without such a locale the conversions below would pass whatever they depend on, so the test
    // is skipped instead of reported as passed.
    if (!locale.Active()) GTEST_SKIP() << "no locale with a decimal comma is available";
    f = m_params.GetFloat(M, u"FLOATCOMMENT", 9.0f);
    d = m_params.GetDouble(M, u"FLOAT", 9.0);
  }
  EXPECT_EQ(f, 0.5f);
  EXPECT_EQ(d, -1000.25);
}

// A literal with its embedded NULs, without the terminator.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  // The explicit length matters: a string built from the pointer alone would stop at the first
  // embedded NUL. N counts the terminator, hence N - 1.
  return std::string(literal, N - 1);
}

// Texts held in exactly-sized heap blocks, so a read past the end shows under the sanitizers.
struct OwnedText {
  // Copies the bytes without adding a terminator. Declare it ahead of the reader built on it, as
  // the tests here do, so that the block is destroyed after the reader.
  explicit OwnedText(const std::string& bytes) : data(bytes.begin(), bytes.end()) {}
  // An empty text is passed as a null pointer with length 0, so the "empty" row covers null as
  // well.
  const BYTE* Text() const { return data.empty() ? nullptr : data.data(); }
  DWORD Length() const { return (DWORD)data.size(); }
  std::vector<BYTE> data;
};

// None of these texts holds a readable K in section S, so all of them must give the defaults. In
// some the key is there but out of reach: on the header's own line, on a last line without its
// end, or under a header that a NUL cut before its ']'.
TEST(ParamsBadInput, DamagedTextsAnswerTheDefaults) {
  // Ten megabytes without a line end force the reader to drop far more than its line buffer holds,
  // and then to meet the end of the text while still dropping.
  const std::string oneLine(10 * 1024 * 1024, 'A');
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"one NUL", std::string(1, '\0')},
      {"only NULs", std::string(64, '\0')},
      {"no line end at all", "[S]   K = 1"},
      {"the key line is the unterminated last one", "[S]\r\nK = 1"},
      {"NUL ends the header", Bytes("[S\0]\r\nK = 1\r\n")},
      {"10 MB of one line", oneLine},
      {"10 MB of one line after the header", "[S]\r\n" + oneLine},
      {"only line ends", std::string(1000, '\n')},
      {"only brackets", std::string(5000, '[')},
      {"equals signs", "[S]\r\n" + std::string(5000, '=') + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OwnedText text(c.bytes);
    CParamsFromAddress params(text.Text(), text.Length());
    // The default is negative and the texts contain no such number, so a stray 0 or 1 read from
    // the damage would show.
    EXPECT_EQ(params.GetInt(u"S", u"K", -3), -3);
    WCHAR out[16];
    EXPECT_EQ(params.GetString(u"S", u"K", u"d", out, 16), K_FAIL);
    EXPECT_EQ(std::u16string(out), u"d");
  }
}

TEST(ParamsBadInput, NullTextAndZeroLength) {
  const char text[] = "[S]\r\nK = 1\r\n";
  // The null pointer wins over the claimed 100 bytes: the reader reports length 0 and answers as
  // an empty text does.
  CParamsFromAddress nullText(nullptr, 100);
  CParamsFromAddress zeroLength(reinterpret_cast<const BYTE*>(text), 0);
  EXPECT_EQ(nullText.GetInt(u"S", u"K", 5), 5);
  EXPECT_EQ(nullText.GetLength(), 0u);
  EXPECT_EQ(zeroLength.GetInt(u"S", u"K", 5), 5);
}

TEST(ParamsBadInput, TheLengthBoundsTheText) {
  // The bytes after the given length hold the line end that would make the key readable.
  const std::string bytes = "[S]\r\nK = 1\r\n";
  OwnedText text(bytes);
  // The text has 12 bytes, 5 for the header line and 7 for the key line. Taking 2 away leaves "K =
  // 1" as an unterminated last line, which is not read even though its CR LF lies just beyond the
  // length.
  CParamsFromAddress cut(text.Text(), text.Length() - 2);
  CParamsFromAddress whole(text.Text(), text.Length());
  EXPECT_EQ(cut.GetInt(u"S", u"K", 5), 5);
  EXPECT_EQ(whole.GetInt(u"S", u"K", 5), 1);
}

TEST(ParamsBadInput, NulEndsALineAndReadingGoesOn) {
  // The NUL splits the second line in two: "K = ab" gives the value, and "cd" becomes a line
  // without '=' that is passed over. The key L after it shows that a NUL ends a line and not the
  // text.
  const std::string bytes = Bytes("[S]\r\nK = ab\0cd\r\nL = 2\r\n");
  OwnedText text(bytes);
  CParamsFromAddress params(text.Text(), text.Length());
  WCHAR out[16];
  EXPECT_EQ(params.GetString(u"S", u"K", u"", out, 16), K_OK);
  EXPECT_EQ(std::u16string(out), u"ab");
  EXPECT_EQ(params.GetInt(u"S", u"L", 0), 2);
}

// Of an overlong line the first PARAMS_MAX_LINE characters are kept, the rest is dropped up to
// the line end, and the next line is read normally.
TEST(ParamsBadInput, OverlongLinesAreCutAtTheLineBuffer) {
  // Both oversized lines lie ahead of AFTER: one is plain filler, the other a key whose value has
  // to be cut. If the dropped rest were read as a new line, or the drop ran past the line end,
  // LONG or AFTER would come out wrong.
  const std::string value(6000, 'v');
  const std::string bytes = "[S]\r\n" + std::string(9000, 'x') + "\r\nLONG = " + value + "\r\nAFTER = 7\r\n";
  OwnedText text(bytes);
  CParamsFromAddress params(text.Text(), text.Length());

  // Larger than the reader's own buffer by 100 units, so a shorter value is due to the line limit
  // and not to the capacity given here.
  std::vector<WCHAR> out(PARAMS_BUFFER_SIZE + 100, u'#');
  EXPECT_EQ(params.GetString(u"S", u"LONG", u"", out.data(), (UINT)out.size()), K_OK);
  // The limit covers the whole line, key included: "LONG = " takes 7 of the PARAMS_MAX_LINE
  // characters and the value gets what remains.
  EXPECT_EQ(StrLenW(out.data()), (size_t)PARAMS_MAX_LINE - 7);  // "LONG = " is in the line
  EXPECT_EQ(params.GetInt(u"S", u"AFTER", 0), 7);

  // A key found past a huge line, and a header beyond a huge line.
  const std::string far = std::string(3 * 1024 * 1024, 'y') + "\r\n[T]\r\nK = 8\r\n";
  // The 3 MB line comes before the header this time, so the section has to be found at an offset
  // far beyond one line buffer.
  OwnedText farText(far);
  CParamsFromAddress farParams(farText.Text(), farText.Length());
  EXPECT_EQ(farParams.GetInt(u"T", u"K", 0), 8);
}

// Headers of every awkward shape: each request of the object, which finds its section in the
// list it made of its text, answers as the scan from the start of a copy of that text does.
TEST(ParamsSections, TheListedSectionsAnswerAsTheScanFromTheStart) {
  // The pieces are joined as std::string because the G section ends its lines with NUL, which a
  // plain literal would lose. Its length 12 is "[G]" with a NUL, 4, plus "K = nul" with a NUL, 8.
  // The last line, "[UNENDED]", has no line end.
  const std::string bytes = std::string(
                                "K = before any section\r\n"
                                "[A]\r\nK = a1\r\n"
                                "[A]\r\nK = a2\r\nONLY2 = x\r\n"
                                "[]\r\nK = brackets\r\n"
                                "[ ]\r\nK = blank name\r\n"
                                "  [ B  C ]  tail ] more\r\nK = bc\r\n"
                                "[b c]\r\nK = lower\r\n"
                                "[D\r\nK = unclosed\r\n"
                                "x[E]\r\nK = not a header\r\n"
                                " K2 = [F] in a value\r\n"
                                "[F]\nK = lf\n") +
                            std::string("[G]\0K = nul\0", 12) + "[" + std::string(5000, 'H') +
                            "]\r\nK = overlong\r\n"
                            "[H]\r\n\r\n\r\nK = after blank lines\r\n"
                            "[LAST]\r\nK = last\r\n"
                            "[UNENDED]";
  OwnedText text(bytes);
  CParamsFromAddress listed(text.Text(), text.Length());
  // The same bytes at another address, so the text handed to Find is not the object's own.
  OwnedText copy(bytes);
  // The header line for this name is longer than the reader keeps, so its ']' is lost. The name is
  // asked for in full and shortened; whatever the scan answers, the list must answer too.
  const std::u16string overlong(5000, u'H');
  const std::u16string sections[] = {u"A", u"", u" ", u"BC", u"B C", u"bc", u"D", u"E", u"F", u"G", u"H", u"LAST",
                                     u"UNENDED", u"MISSING", u"a", overlong, overlong.substr(0, 4092)};
  const WCHAR* keys[] = {u"K", u"ONLY2", u"K2", u"X"};
  // All 17 names are tried with all 4 keys, 68 requests, including names and keys the text does
  // not have. Agreement on what is missing matters as much as on what is found.
  for (const std::u16string& section : sections) {
    for (const WCHAR* key : keys) {
      // Shows at most 8 characters of the section name, which keeps the 5000-character one from
      // flooding a failure message.
      SCOPED_TRACE(std::string(section.begin(), section.begin() + std::min<size_t>(section.size(), 8)) + " " +
                   std::string(key, key + StrLenW(key)));
      WCHAR scanned[PARAMS_BUFFER_SIZE], line[PARAMS_BUFFER_SIZE], found[64];
      int equal = 0;
      // Find walks the given text from its start, while GetString on the next line uses the
      // sections listed for the object. Both must agree on whether the key exists before their
      // values are compared, as the scan's buffer is meaningful only after a hit.
      const bool inScan = listed.Find(copy.Text(), copy.Length(), section.c_str(), key, scanned, &equal, line);
      const HRESULT hr = listed.GetString(section.c_str(), key, u"-", found, 64);
      ASSERT_EQ(hr == K_OK, inScan);
      if (inScan) {
        EXPECT_EQ(std::u16string(found), std::u16string(scanned));
      }
    }
  }
  // The loop proves only that the two ways agree, and both could be wrong together. The checks
  // from here on pin the expected answers themselves.
  WCHAR out[64];
  ASSERT_EQ(listed.GetString(u"A", u"K", u"", out, 64), K_OK);
  EXPECT_EQ(std::u16string(out), u"a1");
  EXPECT_EQ(listed.GetString(u"A", u"ONLY2", u"", out, 64), K_FAIL) << "the first [A] ends at the second";
  ASSERT_EQ(listed.GetString(u"BC", u"K", u"", out, 64), K_OK);
  EXPECT_EQ(std::u16string(out), u"bc");
  // NUL ends a header line just as CR or LF does, so G opens and its key is read.
  ASSERT_EQ(listed.GetString(u"G", u"K", u"", out, 64), K_OK);
  EXPECT_EQ(std::u16string(out), u"nul");
  // An empty name finds "[ ]", whose blank is dropped, and not the "[]" that stands before it with
  // the value "brackets".
  EXPECT_EQ(listed.GetString(u"", u"K", u"", out, 64), K_OK);
  EXPECT_EQ(std::u16string(out), u"blank name");
}

// A file that cannot be opened is no error for the caller: the object is simply empty, with null
// text and length 0, and all getters fall back. The defaults differ from one another, so a value
// returned by the wrong path would be noticed.
TEST(ParamsFromFile, MissingFileGivesAllDefaults) {
  TempDir dir;
  CParamsFromFile params(WideFromUtf8(dir.File("absent.params")).c_str());
  EXPECT_EQ(params.GetText(), nullptr);
  EXPECT_EQ(params.GetLength(), 0u);
  EXPECT_EQ(params.GetBool(u"S", u"K", true), true);
  EXPECT_EQ(params.GetByte(u"S", u"K", 9), 9);
  EXPECT_EQ(params.GetShort(u"S", u"K", 99), 99);
  EXPECT_EQ(params.GetInt(u"S", u"K", 999), 999);
  EXPECT_EQ(params.GetFloat(u"S", u"K", 1.5f), 1.5f);
  EXPECT_EQ(params.GetDouble(u"S", u"K", 2.5), 2.5);
  WCHAR out[16];
  EXPECT_EQ(params.GetString(u"S", u"K", u"d", out, 16), K_FAIL);
  EXPECT_EQ(std::u16string(out), u"d");

  // A null path ends in the same empty object.
  CParamsFromFile nullPath(nullptr);
  EXPECT_EQ(nullPath.GetInt(u"S", u"K", 4), 4);
}

TEST(ParamsFromFile, ReadsTheWholeFile) {
  TempDir dir;
  dir.Write("prefetch.params", "[PREFETCH]\r\nCOUNT = 12\r\nNAME = abc\r\n");
  CParamsFromFile params(WideFromUtf8(dir.File("prefetch.params")).c_str());
  // Three lines of 12 bytes each, CR LF included. A reader that translated line ends or dropped
  // the last one would report less than 36.
  EXPECT_EQ(params.GetLength(), 36u);
  EXPECT_EQ(params.GetInt(u"PREFETCH", u"COUNT", 0), 12);
  WCHAR out[16];
  EXPECT_EQ(params.GetString(u"PREFETCH", u"NAME", u"", out, 16), K_OK);
  EXPECT_EQ(std::u16string(out), u"abc");
}

TEST(ParamsFromFile, EmptyFileAndFolderAreEmpty) {
  TempDir dir;
  dir.Write("empty.params", "");
  CParamsFromFile empty(WideFromUtf8(dir.File("empty.params")).c_str());
  EXPECT_EQ(empty.GetLength(), 0u);
  EXPECT_EQ(empty.GetInt(u"S", u"K", 3), 3);
  // On POSIX systems a folder can be opened for reading although reading from it fails, so a
  // successful open alone does not prove there is a text.
  CParamsFromFile folder(WideFromUtf8(dir.Path()).c_str());
  EXPECT_EQ(folder.GetLength(), 0u);
}

// Packs entries into a real file and keeps one open record, which the readers under test share
// with the lookup they are given.
class ParamsFromPackerTest : public ::testing::Test {
 protected:
  // The ASSERT macros return from this helper alone; after a failed open the test body goes on
  // with the record as it is.
  void Open(const PackerWriter& writer) {
    const std::string path = m_dir.File("test.pak");
    ASSERT_TRUE(writer.WriteTo(path));
    ASSERT_TRUE(OpenPackerRecord(path, &m_record));
  }
  // A destructor body runs before the members are destroyed, so the packer is closed while its
  // folder m_dir still exists.
  ~ParamsFromPackerTest() override { ClosePackerRecord(&m_record); }

  TempDir m_dir;
  PackerRecord m_record{};
};

TEST_F(ParamsFromPackerTest, ReadsAOneEntryPacker) {
  const std::string text = "[MORE_GAMES]\r\nENABLE_MORE_GAMES = 1\r\n";
  Open(PackerWriter().Add("HiddenObjects.MoreGames.WIN32.ini", text));
  CParamsFromPacker params(u"HiddenObjects.MoreGames.WIN32.ini", PackerLookup, &m_record);
  EXPECT_EQ(params.GetLength(), (DWORD)text.size());
  // Compares the raw bytes, so the entry must arrive without its header or name and with its CR LF
  // pairs unchanged.
  EXPECT_EQ(std::memcmp(params.GetText(), text.data(), text.size()), 0);
  EXPECT_TRUE(params.GetBool(u"MORE_GAMES", u"ENABLE_MORE_GAMES", false));
}

TEST_F(ParamsFromPackerTest, ReadsTheEntryTheLookupFound) {
  Open(PackerWriter()
           .Add("first.params", "[S]\r\nK = 1\r\n")
           .Add("second.params", "[S]\r\nK = 2\r\n")
           .Add("third.params", "[S]\r\nK = 3\r\n"));
  // The three texts differ only in K, so the 2 proves that reading starts where the lookup left
  // the stream and not at the first entry. The capitals show that the reader passes the name on
  // and leaves the case rule to the lookup.
  CParamsFromPacker params(u"SECOND.params", PackerLookup, &m_record);
  EXPECT_EQ(params.GetInt(u"S", u"K", 0), 2);
}

// Six ways to end up with nothing: no such entry, an entry of size 0, no lookup function, no
// record, and a record without an open file all leave length 0, and the getters then give their
// defaults.
TEST_F(ParamsFromPackerTest, MissingOrEmptyEntriesLeaveTheObjectEmpty) {
  Open(PackerWriter().Add("empty.params", "").Add("full.params", "[S]\r\nK = 1\r\n"));
  CParamsFromPacker missing(u"absent.params", PackerLookup, &m_record);
  EXPECT_EQ(missing.GetLength(), 0u);
  EXPECT_EQ(missing.GetInt(u"S", u"K", 6), 6);
  CParamsFromPacker empty(u"empty.params", PackerLookup, &m_record);
  EXPECT_EQ(empty.GetLength(), 0u);
  CParamsFromPacker noLookup(u"full.params", nullptr, &m_record);
  EXPECT_EQ(noLookup.GetLength(), 0u);
  CParamsFromPacker noRecord(u"full.params", PackerLookup, nullptr);
  EXPECT_EQ(noRecord.GetLength(), 0u);
  PackerRecord closed{};
  CParamsFromPacker noFile(u"full.params", PackerLookup, &closed);
  EXPECT_EQ(noFile.GetLength(), 0u);
}

TEST_F(ParamsFromPackerTest, DamagedSizeLeavesTheObjectEmpty) {
  // The header claims 0x7FFFFFF0 data bytes while 12 follow. The name length 8 is right, so the
  // name matches and the size alone makes the lookup fail.
  Open(PackerWriter().AddWithHeader(0x7FFFFFF0u, 8, "a.params", "[S]\r\nK = 1\r\n"));
  CParamsFromPacker params(u"a.params", PackerLookup, &m_record);
  EXPECT_EQ(params.GetLength(), 0u);
  EXPECT_EQ(params.GetInt(u"S", u"K", 6), 6);
}

// A finder that trusts the size field more than the packer's own lookup does.
HRESULT InflatingLookup(const WCHAR* name, PackerRecord* record) {
  // The real lookup runs first, so the stream stands at the entry's data and just the size is
  // false. This reaches the reader's own size check, which PackerLookup's refusal would otherwise
  // keep out of play.
  const HRESULT hr = PackerLookup(name, record);
  if (hr == 0) record->dwEntrySize = 0xFFFFFFF0u;
  return hr;
}

HRESULT OneByteMoreLookup(const WCHAR* name, PackerRecord* record) {
  // Moves the size just over the limit: the 12-byte entry is reported as 13. The lookup sets the
  // size anew on success, so the extra byte does not add up over calls.
  const HRESULT hr = PackerLookup(name, record);
  if (hr == 0) record->dwEntrySize += 1;
  return hr;
}

TEST_F(ParamsFromPackerTest, SizeBeyondTheFileIsRefusedBeforeAllocating) {
  // The entry has to be the last in the packer. With another one behind it, a size one byte too
  // large would still lie inside the file and could not be told from a right one.
  Open(PackerWriter().Add("a.params", "[S]\r\nK = 1\r\n"));
  CParamsFromPacker huge(u"a.params", InflatingLookup, &m_record);
  EXPECT_EQ(huge.GetLength(), 0u);
  // A null text shows that no block was kept for the claimed 4294967280 bytes; the size has to be
  // measured against the file before memory is asked for.
  EXPECT_EQ(huge.GetText(), nullptr);
  // One byte too many is refused outright and not shortened to the 12 bytes that exist, so K gives
  // the default 6 and not 1.
  CParamsFromPacker short_(u"a.params", OneByteMoreLookup, &m_record);
  EXPECT_EQ(short_.GetLength(), 0u);
  EXPECT_EQ(short_.GetInt(u"S", u"K", 6), 6);
}

}  // namespace
