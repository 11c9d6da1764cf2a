// The folders, moves, files by handle, environment and local time the profiles and options use.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <host_test.h>
#include <windows.h>

#include "LocalCalendar.h"
#include "ScopedEnvironment.h"
#include "TempDir.h"

namespace {

// Widens each byte by itself without decoding UTF-8, so it is right only for ASCII text.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A file that cannot be opened gives an empty string, the same as an empty file. Comparing with
// text that is not empty therefore also proves that the file is there.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Uses lstat, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Gives the permission bits alone. A missing path gives 0, which cannot pass for the 0700 or 0600
// the tests expect.
unsigned ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (unsigned)(st.st_mode & 0777) : 0u;
}

// On success the call returns the length without the terminator. When the buffer is too small it
// returns the size needed, which is at least MAX_PATH plus nothing written to rely on, so the
// comparison rejects that case together with 0.
std::u16string AppData() {
  WCHAR buffer[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(u"APPDATA", buffer, MAX_PATH);
  return n && n < MAX_PATH ? std::u16string(buffer, n) : std::u16string(u"<unset>");
}

// One environment and the folder it must lead to. A null value leaves the variable unset, which is
// a different case from an empty string.
struct DataFolderCase {
  // Used as the suffix of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  const char* appData;
  const char* xdg;
  const char* home;
  const char* expected;  // with "<passwd>" for the password entry's home
};

class UserDataFolder : public testing::TestWithParam<DataFolderCase> {};

// APPDATA comes first, then XDG_DATA_HOME, then HOME with "/.local/share" added, and last the
// password entry's home. An empty APPDATA counts as unset, and a relative XDG_DATA_HOME or HOME is
// passed over: "rel/x" with HOME "/home/u" gives "/home/u/.local/share". A trailing slash is
// dropped.
TEST_P(UserDataFolder, FollowsTheEnvironmentInItsOrder) {
  const DataFolderCase& c = GetParam();
  ScopedEnvironment env;
  env.Set("APPDATA", c.appData).Set("XDG_DATA_HOME", c.xdg).Set("HOME", c.home);
  const std::string expected = c.expected;
  if (expected == "<passwd>") {
    // The password entry's home, which the test cannot choose: only its form is known.
    const std::u16string got = AppData();
    // 13 is the length of "/.local/share", so a longer result has a home in front of it. The test
    // must stop here on failure, since the subtraction below would wrap round for a shorter
    // string.
    ASSERT_GT(got.size(), 13u);
    EXPECT_EQ(got[0], u'/');
    EXPECT_EQ(got.substr(got.size() - 13), u"/.local/share");
    return;
  }
  EXPECT_EQ(AppData(), Wide(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Environments, UserDataFolder,
    testing::Values(DataFolderCase{"AppDataSet", "/tmp/a/", "/tmp/x", "/home/u", "/tmp/a"},
                    DataFolderCase{"AppDataEmpty", "", "/tmp/x", "/home/u", "/tmp/x"},
                    DataFolderCase{"XdgAbsolute", nullptr, "/tmp/x/", "/home/u", "/tmp/x"},
                    DataFolderCase{"XdgRelative", nullptr, "rel/x", "/home/u", "/home/u/.local/share"},
                    DataFolderCase{"HomeOnly", nullptr, nullptr, "/home/u", "/home/u/.local/share"},
                    DataFolderCase{"RelativeHome", nullptr, nullptr, "home", "<passwd>"}),
    [](const testing::TestParamInfo<DataFolderCase>& info) { return std::string(info.param.name); });

TEST(Environment, AnswersTheSizeNeededAndUnsetVariables) {
  ScopedEnvironment env;
  // The value is five bytes of UTF-8 but four UTF-16 units, which tells apart a size in bytes from
  // one in wide characters.
  env.Set("KESTRIN_TEST_VALUE", "caf\xC3\xA9").Set("KESTRIN_TEST_UNSET", nullptr);
  WCHAR buffer[8];
  EXPECT_EQ(GetEnvironmentVariableW(u"KESTRIN_TEST_VALUE", buffer, 8), 4u);
  EXPECT_EQ(std::u16string(buffer), u"caf\u00e9");
  // Four units leave no room for the terminator, so the answer is the size needed with it, 4 + 1 =
  // 5. The success above returned the length without it.
  EXPECT_EQ(GetEnvironmentVariableW(u"KESTRIN_TEST_VALUE", buffer, 4), 5u);
  EXPECT_EQ(GetEnvironmentVariableW(u"KESTRIN_TEST_VALUE", nullptr, 0), 5u);
  // Clears the error so that the code checked below must come from the next call.
  SetLastError(0);
  EXPECT_EQ(GetEnvironmentVariableW(u"KESTRIN_TEST_UNSET", buffer, 8), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ENVVAR_NOT_FOUND);
}

TEST(Folders, AreCreatedPrivateAndTellWhatStoodInTheWay) {
  TempDir dir;
  const std::string folder = dir.File("made");
  ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_FALSE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // A plain file in the way gives the same error as a folder. A missing parent is told apart from
  // both, as the folder is not created along with its parents.
  dir.Write("file", "x");
  EXPECT_FALSE(CreateDirectoryW(Wide(dir.File("file")).c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_FALSE(CreateDirectoryW(Wide(dir.File("missing/child")).c_str(), nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST(MoveFile, NeverReplacesAnExistingFile) {
  TempDir dir;
  dir.Write("old", "old bytes");
  dir.Write("new", "new bytes");
  EXPECT_FALSE(MoveFileW(Wide(dir.File("old")).c_str(), Wide(dir.File("new")).c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  // A plain rename on the host would replace the target, so both files are checked for their old
  // bytes.
  EXPECT_EQ(ReadFile(dir.File("old")), "old bytes");
  EXPECT_EQ(ReadFile(dir.File("new")), "new bytes");

  ASSERT_TRUE(MoveFileW(Wide(dir.File("old")).c_str(), Wide(dir.File("moved")).c_str()));
  EXPECT_FALSE(Exists(dir.File("old")));
  EXPECT_EQ(ReadFile(dir.File("moved")), "old bytes");

  // "old" has just been moved away but its folder exists, so the file is what is missing. For
  // "no/such" the folder itself is missing, which gives the other error.
  EXPECT_FALSE(MoveFileW(Wide(dir.File("old")).c_str(), Wide(dir.File("again")).c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(MoveFileW(Wide(dir.File("no/such")).c_str(), Wide(dir.File("again")).c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
}

TEST(MoveFile, ReplacesOnlyWhenAskedAndNeverAFolder) {
  TempDir dir;
  dir.Write("a.tmp", "new");
  dir.Write("a", "old");
  ASSERT_TRUE(MoveFileExW(Wide(dir.File("a.tmp")).c_str(), Wide(dir.File("a")).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadFile(dir.File("a")), "new");
  EXPECT_FALSE(Exists(dir.File("a.tmp")));

  dir.Write("b.tmp", "new");
  // Writing a file below "b" makes "b" a folder with something in it, so the replace flag is
  // tested against a target it must not cover.
  dir.Write("b/inside", "kept");
  EXPECT_FALSE(MoveFileExW(Wide(dir.File("b.tmp")).c_str(), Wide(dir.File("b")).c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadFile(dir.File("b/inside")), "kept");
  // Nothing named "c" exists, so the refusal comes from the flag and not from the target.
  EXPECT_FALSE(MoveFileExW(Wide(dir.File("b.tmp")).c_str(), Wide(dir.File("c")).c_str(), MOVEFILE_COPY_ALLOWED));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

TEST(FileHandles, WriteWholeCountsIntoPrivateFiles) {
  TempDir dir;
  const std::string path = dir.File("out.sav");
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
  EXPECT_EQ(written, 3u);
  // A write of no bytes succeeds and adds nothing: the file still reads "abc" below.
  ASSERT_TRUE(WriteFile(file, "", 0, &written, nullptr));
  EXPECT_TRUE(FlushFileBuffers(file));
  EXPECT_TRUE(CloseHandle(file));
  EXPECT_EQ(ReadFile(path), "abc");
  EXPECT_EQ(ModeOf(path), 0600u);

  // An existing file gives ERROR_FILE_EXISTS here, where CreateDirectoryW and MoveFileW give
  // ERROR_ALREADY_EXISTS.
  EXPECT_EQ(CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_EXISTS);
  EXPECT_EQ(CreateFileW(Wide(dir.File("no/such")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(CreateFileW(Wide(dir.Path()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, "a", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

  ASSERT_TRUE(DeleteFileW(Wide(path).c_str()));
  EXPECT_FALSE(Exists(path));
  EXPECT_FALSE(DeleteFileW(Wide(path).c_str()));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

TEST(FileHandles, InterceptedCallsFailWithoutTouchingTheFile) {
  host::test::Reset();
  TempDir dir;
  dir.Write("target", "old");
  std::vector<std::string> calls;
  // The callback sees writes, flushes and moves under one running index that starts at 0.
  // Returning false makes that call fail, so here only the second write does. Creating and closing
  // the file are not reported.
  host::test::InterceptFileWrites([&](host::test::FileCall call, size_t index) {
    calls.push_back(std::to_string(index) + (call == host::test::FileCall::kWrite   ? " write"
                                             : call == host::test::FileCall::kFlush ? " flush"
                                                                                    : " move"));
    return index != 1;
  });
  const std::string temporary = dir.File("target.tmp");
  HANDLE file = CreateFileW(Wide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 7;
  EXPECT_TRUE(WriteFile(file, "ab", 2, &written, nullptr));
  EXPECT_FALSE(WriteFile(file, "cd", 2, &written, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
  // The first write reported its two bytes in the same variable, so 0 shows that the failed call
  // resets the count.
  EXPECT_EQ(written, 0u);
  // The failure does not stick to the handle: the flush and the move after it succeed, and the
  // file holds only "ab".
  EXPECT_TRUE(FlushFileBuffers(file));
  CloseHandle(file);
  EXPECT_EQ(ReadFile(temporary), "ab");
  EXPECT_TRUE(MoveFileExW(Wide(temporary).c_str(), Wide(dir.File("target")).c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(calls, (std::vector<std::string>{"0 write", "1 write", "2 flush", "3 move"}));

  // Takes the callback away, which refers to the local list. The move below is then no longer
  // recorded and the count stays at 4.
  host::test::Reset();
  dir.Write("x", "1");
  EXPECT_TRUE(MoveFileExW(Wide(dir.File("x")).c_str(), Wide(dir.File("y")).c_str(), 0));
  EXPECT_EQ(calls.size(), 4u);
}

TEST(LocalTime, IsTheCalendarTimeNow) {
  time_t before = time(nullptr);
  SYSTEMTIME now;
  GetLocalTime(&now);
  time_t after = time(nullptr);
  // Turns the calendar fields back into seconds, so the result can be held between the two clock
  // readings around the call.
  const time_t back = LocalCalendarSeconds(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  // time() reads a coarser clock than the local time does: allow a second either side.
  EXPECT_GE(back, before - 1);
  EXPECT_LE(back, after + 1);
  EXPECT_LT(now.wMilliseconds, 1000);
  EXPECT_LT(now.wDayOfWeek, 7);
}

TEST(LocalMemory, ZeroFillsWhenAskedAndFreesToNull) {
  BYTE* block = static_cast<BYTE*>(LocalAlloc(LPTR, 64));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  // LocalFree returns null on success, and a null block is accepted too.
  EXPECT_EQ(LocalFree(block), nullptr);
  EXPECT_EQ(LocalFree(nullptr), nullptr);
  // A request for no bytes still gives a block of its own, which has to be freed like the others.
  HLOCAL empty = LocalAlloc(LMEM_FIXED, 0);
  EXPECT_NE(empty, nullptr);
  LocalFree(empty);
}

}  // namespace
