// The user folder: where it is, what is created and the move of files of the older naming.
#include <functional>
#include <string>

#include "ResultCodes.h"
#include "UserFolderFixture.h"

namespace {

// Asks the world for a user file's name and then looks at the temporary folder, since
// GetUserFileName also creates folders and, when reading, moves older files.
class UserFolder : public UserFolderFixture {
 protected:
  // Folds result and buffer into one string: a failure that leaves the buffer alone gives "failed:
  // untouched", so one comparison checks both. Each UTF-16 unit is cut to a char, which is enough
  // for the ASCII names used here.
  std::string NameFor(const std::u16string& file, bool forWriting) {
    WCHAR out[MAX_PATH] = u"untouched";
    if (world.GetUserFileName(file.c_str(), forWriting, out) < 0) return "failed: " + std::string(out, out + StrLenW(out));
    return std::string(out, out + StrLenW(out));
  }
};

struct EnvironmentCase {
  // Also ends the generated test's name, so it must be unique and made of letters and digits.
  const char* name;
  const char* appData;  // relative to the test's folder; null unsets
  // A leading slash means a path inside the test's folder; without one the value is passed on as
  // it is, still relative.
  const char* xdg;
  const char* home;
  const char* base;  // expected, relative to the test's folder
};

class UserFolderEnvironment : public UserFolder, public testing::WithParamInterface<EnvironmentCase> {};

TEST_P(UserFolderEnvironment, PicksItsBaseAndCreatesEveryFolderPrivate) {
  const EnvironmentCase& c = GetParam();
  auto inTest = [&](const char* p) { return p ? user.File(p) : std::string(); };
  // The temporary strings live until the end of the statement, so the pointers are valid during
  // the call.
  env.Set("APPDATA", c.appData ? inTest(c.appData).c_str() : nullptr);
  env.Set("XDG_DATA_HOME", c.xdg ? (c.xdg[0] == '/' ? inTest(c.xdg + 1) : std::string(c.xdg)).c_str() : nullptr);
  env.Set("HOME", c.home ? inTest(c.home).c_str() : nullptr);
  const std::string base = user.File(c.base);
  EXPECT_EQ(NameFor(u"options.sav", true), base + "/Lyxmere/Tarn/Tarn.v2.options.sav");
  // The base itself may have been missing, as ~/.local/share is on a fresh account.
  EXPECT_EQ(ModeOf(base), 0700u);
  EXPECT_EQ(ModeOf(base + "/Lyxmere"), 0700u);
  EXPECT_EQ(ModeOf(base + "/Lyxmere/Tarn"), 0700u);
}

// The rows show the order of choice: APPDATA wins over the rest, then XDG_DATA_HOME if it is
// absolute, then .local/share under HOME. A relative XDG_DATA_HOME is passed over.
INSTANTIATE_TEST_SUITE_P(
    Environments, UserFolderEnvironment,
    testing::Values(EnvironmentCase{"AppDataSet", "appdata", "/xdg", "home", "appdata"},
                    EnvironmentCase{"XdgAbsolute", nullptr, "/xdg/data", "home", "xdg/data"},
                    EnvironmentCase{"XdgRelative", nullptr, "xdg/data", "home", "home/.local/share"},
                    EnvironmentCase{"HomeOnly", nullptr, nullptr, "home", "home/.local/share"}),
    [](const testing::TestParamInfo<EnvironmentCase>& info) { return std::string(info.param.name); });

TEST_F(UserFolder, ReadingMovesAFileOfTheOlderNaming) {
  user.Write("Lyxmere/Tarn/Tarn.profile_normal_full_0.sav", "older");
  EXPECT_EQ(NameFor(u"profile_normal_full_0.sav", false), UserFile("profile_normal_full_0.sav"));
  EXPECT_EQ(FileBytes(UserFile("profile_normal_full_0.sav")), "older");
  // The older file is gone, so it was moved and not copied.
  EXPECT_FALSE(Exists(user.File("Lyxmere/Tarn/Tarn.profile_normal_full_0.sav")));
}

TEST_F(UserFolder, TheMoveNeverReplacesANewerFile) {
  user.Write("Lyxmere/Tarn/Tarn.options.sav", "older");
  WriteUserFile("options.sav", "newer");
  EXPECT_EQ(NameFor(u"options.sav", false), UserFile("options.sav"));
  EXPECT_EQ(FileBytes(UserFile("options.sav")), "newer");
  // The older file also stays where it was, with its bytes unchanged.
  EXPECT_EQ(FileBytes(user.File("Lyxmere/Tarn/Tarn.options.sav")), "older");
}

TEST_F(UserFolder, WritingMovesNothing) {
  user.Write("Lyxmere/Tarn/Tarn.options.sav", "older");
  EXPECT_EQ(NameFor(u"options.sav", true), UserFile("options.sav"));
  // Only the name is worked out; creating the file is left to the caller.
  EXPECT_FALSE(Exists(UserFile("options.sav")));
}

TEST_F(UserFolder, FailsWithoutTouchingAnythingWhenTheFolderCannotBeMade) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"a file where the base should be",
       [&] {
         user.Write("blocked", "x");
         env.Set("APPDATA", user.File("blocked/inner").c_str());
       }},
      {"a file where the family folder should be",
       [&] {
         user.Write("base/Lyxmere", "x");
         env.Set("APPDATA", user.File("base").c_str());
       }},
  };
  // Each arrangement sets APPDATA itself, so the rows do not depend on each other.
  for (const Case& c : cases) {
    c.arrange();
    EXPECT_EQ(NameFor(u"options.sav", true), "failed: untouched") << c.what;
  }
}

TEST_F(UserFolder, NeedsTheIdentity) {
  // This world never gets SetIdentity, while APPDATA is still set by the fixture, so the identity
  // is all that is lacking.
  CHiddenObjectsWorld bare;
  WCHAR out[MAX_PATH] = u"untouched";
  EXPECT_EQ(bare.GetUserFileName(u"options.sav", true, out), K_FAIL);
  EXPECT_EQ(std::u16string(out), u"untouched");
}

}  // namespace
