/*
 * Checks PrintLog from the outside, through what reaches standard output, standard error and a log
 * file in a temporary folder. The tests start the capture before the first call and take the
 * captured text after the last one, then compare exact UTF-8 bytes. The file helpers read raw
 * bytes, so line ends are compared as written.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Log.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "WideText.h"

namespace {

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) { return std::ifstream(path).good(); }

TEST(PrintLog, DisabledDoesNothingAtAll) {
  TempDir dir;
  std::u16string path = WideFromUtf8(dir.File("Tarn.log"));
  testing::internal::CaptureStdout();
  PrintLog(path.c_str(), false, u"# CWorld::Load failed! %s\n", u"detail");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(Exists(dir.File("Tarn.log")));
}

TEST(PrintLog, EnabledAppendsEachLineAsUtf8) {
  TempDir dir;
  // This line must survive, which shows that the log is appended to and not rewritten.
  dir.Write("Tarn.log", "earlier\n");
  std::u16string path = WideFromUtf8(dir.File("Tarn.log"));
  testing::internal::CaptureStdout();
  PrintLog(path.c_str(), true, u"# STARTED...\n");
  PrintLog(path.c_str(), true, u"# CWorld::Load warning! %s (%d)\n", u"caf\u00E9 \U0001F600", 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "# STARTED...\n# CWorld::Load warning! caf\xC3\xA9 \xF0\x9F\x98\x80 (7)\n");
  EXPECT_EQ(ReadFile(dir.File("Tarn.log")),
            "earlier\n# STARTED...\n# CWorld::Load warning! caf\xC3\xA9 \xF0\x9F\x98\x80 (7)\n");
}

TEST(PrintLog, WritesToTheDebuggerOutput) {
  // Set before the call and unset before the checks, so that later tests in this process do not
  // inherit the variable.
  setenv("KESTRIN_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  PrintLog(nullptr, true, u"# ENDED.\n");
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  unsetenv("KESTRIN_DEBUG_OUTPUT");
  EXPECT_EQ(out, "# ENDED.\n");
  EXPECT_EQ(err, "# ENDED.\n");
}

TEST(PrintLog, AnUnopenableLogFileIsIgnored) {
  TempDir dir;
  std::u16string path = WideFromUtf8(dir.File("missing/folder/Tarn.log"));
  testing::internal::CaptureStdout();
  PrintLog(path.c_str(), true, u"# line %d\n", 1);
  PrintLog(u"", true, u"# line %d\n", 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "# line 1\n# line 2\n");
  EXPECT_FALSE(Exists(dir.File("missing/folder/Tarn.log")));
}

TEST(PrintLog, ALineHoldsAtMost4095Units) {
  TempDir dir;
  std::u16string path = WideFromUtf8(dir.File("Tarn.log"));
  // The limit counts UTF-16 units, not bytes: 4095 of the 5000 units remain, and at two UTF-8
  // bytes apiece the output is 8190 bytes long.
  std::u16string longText(5000, u'\u00E9');
  testing::internal::CaptureStdout();
  PrintLog(path.c_str(), true, u"%s", longText.c_str());
  std::string out = testing::internal::GetCapturedStdout();
  std::string expected;
  for (int i = 0; i < 4095; ++i) expected += "\xC3\xA9";
  EXPECT_EQ(out, expected);
  EXPECT_EQ(ReadFile(dir.File("Tarn.log")), expected);
}

}  // namespace
