/*
 * Checks how Windows-style wide paths turn into host paths and how files open through them.
 * NormalizePath is tested as text alone, ResolvePath against names on disk, and _wfopen from path
 * to file contents. The tests that touch the disk each build their own TempDir and put its path
 * before their cases, so no files pass from one test to the next.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include <host_test.h>
#include <windows.h>

#include "WideStrings.h"
#include "kernel32/Paths.h"
#include "support/TempDir.h"

namespace {

// Reads from the current position to the end in pieces of up to 256 bytes. A read error ends the
// loop just as the end of the file does. The caller must pass an open stream and still has to
// close it.
std::string ReadAll(FILE* f) {
  std::string out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  return out;
}

}  // namespace

TEST(NormalizePath, ResolvesAsText) {
  // A ".." removes the component before it. In "a/../../x" the first one cancels "a" and the
  // second has nothing left to cancel, so it stays and gives "../x". After a leading slash it is
  // dropped instead. A path that cancels out entirely becomes ".", while an empty one stays empty.
  struct Case {
    const char16_t* in;
    const char* out;
  } cases[] = {
      {u"Data_full_Win32\\..\\Tarn.log", "Tarn.log"},
      {u"Data_full_Win32\\sounds/hint.wav", "Data_full_Win32/sounds/hint.wav"},
      {u"a\\b\\..\\..\\c", "c"},
      {u"a/./b//c/", "a/b/c"},
      {u"..\\up\\x", "../up/x"},
      {u"a/../../x", "../x"},
      {u"/..\\etc", "/etc"},
      {u"/tmp/a/../b", "/tmp/b"},
      {u"dir\\..", "."},
      {u"", ""},
      {u"caf\u00e9\\\U0001F600.txt", "caf\xC3\xA9/\xF0\x9F\x98\x80.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(host::NormalizePath(c.in), c.out);
}

TEST(ResolvePath, MatchesEachComponentIgnoringCase) {
  TempDir dir;
  dir.Write("Data_full_Win32/Sounds/Hint.WAV", "hint");
  // These two names differ only in case, so the temporary folder must be on a case-sensitive file
  // system.
  dir.Write("Data_full_Win32/exact.txt", "lower");
  dir.Write("Data_full_Win32/EXACT.txt", "upper");
  std::string root = dir.Path() + "/";
  // "Exact.TXT" matches neither file exactly, and "EXACT.txt" wins because 'E' (0x45) sorts before
  // 'e' (0x65). From the first missing component on, the rest keeps the caller's spelling.
  // "missing\\.." cancels as text, so that folder need not exist.
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"data_FULL_win32\\sounds\\hint.wav", "Data_full_Win32/Sounds/Hint.WAV"},
      {"Data_full_Win32\\exact.txt", "Data_full_Win32/exact.txt"},     // exact wins
      {"Data_full_Win32\\EXACT.txt", "Data_full_Win32/EXACT.txt"},
      {"data_full_win32\\Exact.TXT", "Data_full_Win32/EXACT.txt"},     // smallest of two
      {"DATA_FULL_WIN32\\new\\file.txt", "Data_full_Win32/new/file.txt"},  // missing from "new"
      {"missing\\..\\Data_full_Win32\\sounds", "Data_full_Win32/Sounds"},
  };
  for (const Case& c : cases) {
    std::u16string in = WideFromBytes(root + c.in);
    EXPECT_EQ(host::ResolvePath(in.c_str()), root + c.out) << c.in;
  }
}

TEST(WideOpen, ReadsAndWritesThroughThePathRules) {
  TempDir dir;
  dir.Write("Data_full_Win32/Prefetch.params", "abc");
  std::string root = dir.Path() + "/";

  std::u16string mixed = WideFromBytes(root + "data_full_win32\\..\\Data_full_Win32\\PREFETCH.params");
  FILE* f = _wfopen(mixed.c_str(), u"rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f), "abc");
  fclose(f);

  // A write with the wrong case replaces the existing file rather than creating a twin.
  f = _wfopen(WideFromBytes(root + "DATA_FULL_WIN32\\prefetch.PARAMS").c_str(), u"wb");
  ASSERT_NE(f, nullptr);
  fputs("xyz", f);
  fclose(f);
  // Reading back under the original spelling shows that the write above reached the existing file.
  f = _wfopen(WideFromBytes(root + "Data_full_Win32/Prefetch.params").c_str(), u"rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f), "xyz");
  fclose(f);

  // Appending and updating.
  f = _wfopen(WideFromBytes(root + "Data_full_Win32\\..\\Tarn.log").c_str(), u"a");
  ASSERT_NE(f, nullptr);
  fputs("one\n", f);
  fclose(f);
  f = _wfopen(WideFromBytes(root + "tarn.LOG").c_str(), u"a");
  ASSERT_NE(f, nullptr);
  fputs("two\n", f);
  fclose(f);
  f = _wfopen(WideFromBytes(root + "Tarn.log").c_str(), u"r+b");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f), "one\ntwo\n");
  fclose(f);

  // This stat bypasses the path rules, so it also shows that the file kept the spelling of the
  // first append.
  struct stat st;
  ASSERT_EQ(stat((root + "Tarn.log").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(WideOpen, RefusesWhatWindowsWouldRefuse) {
  TempDir dir;
  dir.Write("sub/file.txt", "x");
  std::string root = dir.Path() + "/";
  struct Case {
    std::string path;
    const char16_t* mode;
  } cases[] = {
      {"sub", u"rb"},               // a folder is not a file
      {"missing.txt", u"rb"},       // reading needs the file
      {"missing.txt", u"r+b"},
      {"nofolder\\x.txt", u"wb"},   // writing needs the folder
      {"sub/file.txt", u"q"},       // unknown mode
      {"sub/file.txt", u"rw"},
      {"sub/file.txt", u"r++"},
      {"", u"rb"},
  };
  for (const Case& c : cases) {
    // The empty case must stay empty: with the root in front it would name the temporary folder
    // instead.
    std::u16string path = c.path.empty() ? std::u16string() : WideFromBytes(root + c.path);
    FILE* f = _wfopen(path.c_str(), c.mode);
    EXPECT_EQ(f, nullptr) << c.path;
    if (f) fclose(f);
  }
  EXPECT_EQ(_wfopen(nullptr, u"rb"), nullptr);
  EXPECT_EQ(_wfopen(WideFromBytes(root + "sub/file.txt").c_str(), nullptr), nullptr);
}
