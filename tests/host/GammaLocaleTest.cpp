/*
 * Checks how the host turns POSIX locale settings into a Windows language id, and how it reads,
 * changes and puts back the display's gamma ramp. The locale tests first convert names directly,
 * then go through the environment variables, which a guard object clears and later restores. The
 * gamma tests work either on a real window or on ramps recorded in memory, the latter needing no
 * window. They depend on host state that outlives a single call, namely the ramp seen before the
 * first change, so the fixture resets it after each test. The last test raises a real signal to
 * show that the ramp comes back on that path too.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <host_test.h>
#include <windows.h>

#include "HostFixture.h"

namespace {

using Ramp = host::test::GammaRampValues;

// A Windows gamma ramp is 256 entries for each of red, green and blue, hence 768.
Ramp Flat(WORD value) { return Ramp(768, value); }

// Sets the locale variables for one test and puts them back after.
class LocaleEnvironment {
 public:
  // Leaves all three variables unset, so the machine's own locale cannot decide a result.
  LocaleEnvironment() {
    for (const char* name : kNames) {
      const char* value = getenv(name);
      // The one-character marker stands for "was not set", which must stay distinct from "set but
      // empty". The value is copied because the pointer from getenv may not outlive the unsetenv
      // below.
      m_saved.push_back(value ? std::string(value) : std::string("\x01"));
      unsetenv(name);
    }
  }
  ~LocaleEnvironment() {
    for (size_t i = 0; i < 3; ++i) {
      if (m_saved[i] == "\x01")
        unsetenv(kNames[i]);
      else
        setenv(kNames[i], m_saved[i].c_str(), 1);
    }
  }
  // A null argument removes the variable, while "" sets it to empty; the precedence test needs
  // both. The arguments pair with kNames by position.
  void Set(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* values[] = {lcAll, lcMessages, lang};
    for (size_t i = 0; i < 3; ++i) {
      if (values[i])
        setenv(kNames[i], values[i], 1);
      else
        unsetenv(kNames[i]);
    }
  }

 private:
  static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::string> m_saved;
};

TEST(Locale, LanguageIdOfLocaleNames) {
  const struct {
    const char* locale;
    LANGID id;
  } cases[] = {
      {"fr_FR.UTF-8", 1036}, {"fr", 1036},          {"fr_CA.UTF-8", 3084},  {"de_DE.UTF-8", 1031},
      {"de_AT", 3079},       {"es_ES.UTF-8", 1034}, {"es_MX", 2058},        {"it_IT", 1040},
      {"ja_JP.UTF-8", 1041}, {"ko_KR.EUC-KR", 1042}, {"ru_RU.KOI8-R", 1049}, {"nl_NL", 1043},
      {"nl_BE", 1043},       {"pt_PT.UTF-8", 2070}, {"pt_BR.UTF-8", 1046},  {"pt", 1046},
      {"sv_SE.UTF-8", 1053}, {"zh_TW.UTF-8", 1028}, {"zh_HK", 1028},        {"zh_CN.GB18030", 2052},
      {"zh", 2052},          {"en_US.UTF-8", 1033}, {"en_GB", 2057},        {"C", 1033},
      {"C.UTF-8", 1033},     {"POSIX", 1033},       {"", 1033},             {"xx_YY", 1033},
      {"FR_fr", 1036},       {"de_DE@euro", 1031},  {"sr_RS@latin", 1033},  {"pt-PT", 2070},
  };
  // An id is the sublanguage times 1024 plus the language: fr_FR is 1 * 1024 + 12 = 1036, fr_CA is
  // 3 * 1024 + 12 = 3084. Case, encoding and a hyphen for the underscore make no difference. Names
  // without an entry, such as xx_YY, give US English, 1033.
  for (const auto& c : cases) EXPECT_EQ(host::test::LanguageOfLocale(c.locale), c.id) << c.locale;
  EXPECT_EQ(host::test::LanguageOfLocale(nullptr), 1033);
}

TEST(Locale, EnvironmentPrecedence) {
  LocaleEnvironment environment;
  const struct {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    LANGID id;
  } cases[] = {
      {"de_DE.UTF-8", "fr_FR.UTF-8", "ja_JP.UTF-8", 1031},
      {nullptr, "fr_FR.UTF-8", "ja_JP.UTF-8", 1036},
      {"", "", "ja_JP.UTF-8", 1041},  // empty variables do not count
      {nullptr, nullptr, nullptr, 1033},
      {nullptr, nullptr, "C", 1033},
  };
  // LC_ALL wins over LC_MESSAGES, and that over LANG. Since the id changes from row to row, the
  // environment must be read again on each call.
  for (const auto& c : cases) {
    environment.Set(c.lcAll, c.lcMessages, c.lang);
    EXPECT_EQ(GetSystemDefaultLangID(), c.id) << (c.lang ? c.lang : "-");
  }
  environment.Set("ru_RU.UTF-8", nullptr, nullptr);
  // A forced id beats even LC_ALL, and 0 lifts it, so ru_RU shows through again as 1049. This test
  // has no fixture teardown, so it must lift the force itself.
  host::test::ForceSystemLanguage(1043);
  EXPECT_EQ(GetSystemDefaultLangID(), 1043);
  host::test::ForceSystemLanguage(0);
  EXPECT_EQ(GetSystemDefaultLangID(), 1049);
}

class GammaTest : public HostTest {
 protected:
  void TearDown() override {
    // No test switches recording off itself, so that cleanup rests on this call.
    host::test::ResetGammaAndLanguage();
    HostTest::TearDown();
  }
};

TEST_F(GammaTest, DeviceContexts) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  RegisterTestClass();
  HWND window = Create();
  HDC dc = GetDC(window);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(ReleaseDC(window, dc), 1);
  EXPECT_EQ(ReleaseDC(window, dc), 0);  // already released
  DestroyWindow(window);
  EXPECT_EQ(GetDC(window), nullptr);  // stale handle
  Ramp ramp(768);
  EXPECT_FALSE(GetDeviceGammaRamp(nullptr, ramp.data()));
  // A non-null value that GetDC never handed out must be refused just like null.
  EXPECT_FALSE(SetDeviceGammaRamp(reinterpret_cast<HDC>(&ramp), ramp.data()));
}

// Without any window there is no display to ask: a plain FALSE.
TEST_F(GammaTest, NoWindowNoGamma) {
  HDC screen = GetDC(nullptr);
  // The fill value shows that a failed read leaves the caller's buffer untouched.
  Ramp ramp = Flat(7);
  EXPECT_FALSE(GetDeviceGammaRamp(screen, ramp.data()));
  EXPECT_EQ(ramp, Flat(7));
  EXPECT_FALSE(SetDeviceGammaRamp(screen, ramp.data()));
  ReleaseDC(nullptr, screen);
}

// Through SDL on the headless driver: reading answers a ramp; a display that refuses the
// change answers FALSE and keeps its ramp.
TEST_F(GammaTest, ThroughTheWindowsGamma) {
  RegisterTestClass();
  HWND window = Create();
  ShowWindow(window, SW_SHOW);
  HDC screen = GetDC(nullptr);
  Ramp before(768);
  ASSERT_TRUE(GetDeviceGammaRamp(screen, before.data()));
  Ramp dim(768);
  for (int i = 0; i < 768; ++i) dim[i] = before[i] / 2;
  const BOOL changed = SetDeviceGammaRamp(screen, dim.data());
  Ramp after(768);
  ASSERT_TRUE(GetDeviceGammaRamp(screen, after.data()));
  // Whether the driver accepts the change is not fixed, so both outcomes pass, but the ramp read
  // back must agree with the answer.
  EXPECT_EQ(after, changed ? dim : before);
  if (changed) {
    EXPECT_TRUE(host::test::RestoreOriginalGammaRamp());
    ASSERT_TRUE(GetDeviceGammaRamp(screen, after.data()));
    EXPECT_EQ(after, before);
  }
  ReleaseDC(nullptr, screen);
}

TEST_F(GammaTest, RecordedRampsAndTheOriginal) {
  // With recording on, the calls succeed although no window exists.
  host::test::RecordGammaRamps(true);
  HDC screen = GetDC(nullptr);
  Ramp original(768);
  ASSERT_TRUE(GetDeviceGammaRamp(screen, original.data()));
  // The starting ramp is linear in steps of 257: entry 1 is 257, and entry 767, the last of the
  // third channel, is 255 * 257 = 65535.
  EXPECT_EQ(original[1], 257);
  EXPECT_EQ(original[767], 65535);
  EXPECT_FALSE(host::test::RestoreOriginalGammaRamp());  // nothing changed yet

  Ramp a = Flat(100), b = Flat(200);
  ASSERT_TRUE(SetDeviceGammaRamp(screen, a.data()));
  ASSERT_TRUE(SetDeviceGammaRamp(screen, b.data()));
  ASSERT_EQ(host::test::RecordedGammaRamps().size(), 2u);
  EXPECT_EQ(host::test::RecordedGammaRamps()[0], a);
  Ramp now(768);
  GetDeviceGammaRamp(screen, now.data());
  EXPECT_EQ(now, b);
  // The ramp put back is the one before the first change, not the one before the last.
  EXPECT_TRUE(host::test::RestoreOriginalGammaRamp());
  GetDeviceGammaRamp(screen, now.data());
  EXPECT_EQ(now, original);
  // The first restore used up the saved ramp, so a second has nothing to do.
  EXPECT_FALSE(host::test::RestoreOriginalGammaRamp());

  // Setting the original again leaves nothing to put back.
  SetDeviceGammaRamp(screen, a.data());
  SetDeviceGammaRamp(screen, original.data());
  EXPECT_FALSE(host::test::RestoreOriginalGammaRamp());

  // The second argument makes reads and changes fail. The empty list shows that the earlier
  // entries were dropped and the refused change was not recorded.
  host::test::RecordGammaRamps(true, true);
  EXPECT_FALSE(GetDeviceGammaRamp(screen, now.data()));
  EXPECT_FALSE(SetDeviceGammaRamp(screen, a.data()));
  EXPECT_TRUE(host::test::RecordedGammaRamps().empty());
  ReleaseDC(nullptr, screen);
}

// The type that the language standards allow a signal handler to write.
volatile sig_atomic_t g_previousHandlerRan = 0;
void PreviousHandler(int) { g_previousHandlerRan = 1; }

// A fatal signal puts the ramp back, then the handling that was there before runs.
TEST_F(GammaTest, SignalRestoresTheRampThenChains) {
  struct sigaction previous, mine;
  memset(&mine, 0, sizeof(mine));
  mine.sa_handler = PreviousHandler;
  sigemptyset(&mine.sa_mask);
  // Installed before the ramp changes, so that it counts as the earlier handling. Without it, the
  // default action of SIGTERM would end the test process.
  ASSERT_EQ(sigaction(SIGTERM, &mine, &previous), 0);

  host::test::RecordGammaRamps(true);
  HDC screen = GetDC(nullptr);
  Ramp original(768), dark = Flat(10), now(768);
  GetDeviceGammaRamp(screen, original.data());
  ASSERT_TRUE(SetDeviceGammaRamp(screen, dark.data()));
  g_previousHandlerRan = 0;
  // raise returns only after the handler has run, so the flag can be checked at once.
  raise(SIGTERM);
  EXPECT_EQ(g_previousHandlerRan, 1);
  GetDeviceGammaRamp(screen, now.data());
  EXPECT_EQ(now, original);
  EXPECT_FALSE(host::test::RestoreOriginalGammaRamp());
  ReleaseDC(nullptr, screen);

  struct sigaction current;
  sigaction(SIGTERM, nullptr, &current);
  // After the signal the earlier handler is installed directly again, with none of the host's left
  // in front.
  EXPECT_EQ(current.sa_handler, PreviousHandler);
  // Puts back what was there before the test.
  sigaction(SIGTERM, &previous, nullptr);
}

}  // namespace
