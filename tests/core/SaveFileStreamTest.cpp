// Saves that replace a file only once the new bytes are whole on disk.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include <host_test.h>

#include "BufferStream.h"
#include "SaveFileStream.h"
#include "TempDir.h"
#include "WideStrings.h"

namespace {

const HRESULT kFail = (HRESULT)0x80000001;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Uses lstat so that a symbolic link counts as present even when its target is gone.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Three buffers' worth and a bit, written in small pieces as the profile writers do.
std::string NewBytes() {
  std::string bytes;
  // Ends at 3 buffers plus at least 100 bytes, so a fourth, partly filled buffer has to be written
  // at the commit.
  for (int i = 0; bytes.size() < 3 * SAVE_FILE_BUFFER_BYTES + 100; ++i) bytes += "field" + std::to_string(i) + ";";
  return bytes;
}

// Runs a whole save and turns a failed open or write into kFail, so callers can compare against
// one value. The result of Commit is passed on unchanged.
HRESULT Save(const std::string& path, const std::string& bytes) {
  CSaveFileStream stream(WideFromBytes(path).c_str());
  if (stream.Open() != 0) return kFail;
  for (size_t i = 0; i < bytes.size(); i += 7) {
    // The last piece may be shorter: 10 bytes go in as 7 and then 3.
    size_t n = bytes.size() - i < 7 ? bytes.size() - i : 7;
    if (!stream.Write(bytes.data() + i, 1, (DWORD)n)) {
      stream.Close();
      return kFail;
    }
  }
  return stream.Commit();
}

class SaveFile : public testing::Test {
 protected:
  void SetUp() override {
    host::test::Reset();
    dir.Write("game.sav", "the old save");
  }
  void TearDown() override { host::test::Reset(); }
  std::string Target() const { return dir.File("game.sav"); }
  std::string Temporary() const { return dir.File("game.sav.tmp"); }

  TempDir dir;
};

TEST_F(SaveFile, ReplacesTheFileOnlyAtTheCommit) {
  CSaveFileStream stream(WideFromBytes(Target()).c_str());
  ASSERT_EQ(stream.Open(), 0);
  const std::string bytes = NewBytes();
  ASSERT_TRUE(stream.Write(bytes.data(), 1, (DWORD)bytes.size()));
  // More than three buffers have been handed over by now, yet the target must not show any of them
  // before the commit.
  EXPECT_EQ(FileBytes(Target()), "the old save");
  ASSERT_EQ(stream.Commit(), 0);
  EXPECT_EQ(FileBytes(Target()), bytes);
  EXPECT_FALSE(Exists(Temporary()));
  struct stat st;
  ASSERT_EQ(stat(Target().c_str(), &st), 0);
  // Only the owner may read or write the saved file.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Nothing more goes in after the commit.
  EXPECT_FALSE(stream.Write("x", 1, 1));
  EXPECT_EQ(stream.Commit(), kFail);
}

TEST_F(SaveFile, AStreamClosedOrDroppedBeforeItsCommitLeavesTheOldFile) {
  {
    CSaveFileStream stream(WideFromBytes(Target()).c_str());
    ASSERT_EQ(stream.Open(), 0);
    ASSERT_TRUE(stream.Write("new", 1, 3));
    EXPECT_TRUE(Exists(Temporary()));
    EXPECT_EQ(stream.Close(), 0);
    EXPECT_FALSE(Exists(Temporary()));
  }
  {
    // This time there is no Close, so the destructor has to remove the temporary file.
    CSaveFileStream stream(WideFromBytes(Target()).c_str());
    ASSERT_EQ(stream.Open(), 0);
    ASSERT_TRUE(stream.Write("new", 1, 3));
  }
  EXPECT_FALSE(Exists(Temporary()));
  EXPECT_EQ(FileBytes(Target()), "the old save");
}

TEST_F(SaveFile, AFailureAtAnyCallKeepsTheOldFileAndFailsTheSave) {
  const std::string bytes = NewBytes();
  size_t calls = 0;
  // The hook runs for each file call of the save. Returning true lets the call proceed, and
  // returning false makes it fail.
  host::test::InterceptFileWrites([&](host::test::FileCall, size_t) {
    ++calls;
    return true;
  });
  // Counts on a separate file so that game.sav still holds the old save for the loop below.
  ASSERT_EQ(Save(dir.File("count.sav"), bytes), 0);
  // Four buffers written, the sync and the rename.
  ASSERT_EQ(calls, 6u);
  for (size_t failing = 0; failing < calls; ++failing) {
    // Fails exactly one call per round. The index has to start again at 0 with each installed
    // hook, or later rounds would miss their call.
    host::test::InterceptFileWrites([&](host::test::FileCall, size_t index) { return index != failing; });
    EXPECT_EQ(Save(Target(), bytes), kFail) << "call " << failing;
    EXPECT_EQ(FileBytes(Target()), "the old save") << "call " << failing;
    EXPECT_FALSE(Exists(Temporary())) << "call " << failing;
  }
  host::test::InterceptFileWrites(nullptr);
  // The same save succeeds once the hook is gone, so the failed rounds left nothing behind that
  // blocks it.
  EXPECT_EQ(Save(Target(), bytes), 0);
  EXPECT_EQ(FileBytes(Target()), bytes);
}

TEST_F(SaveFile, AProcessKilledInTheMiddleOfTheSaveLeavesTheOldFile) {
  // The threadsafe style starts the test program afresh for each child instead of continuing from
  // a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string bytes = NewBytes();
  // The 6 is the number of calls the previous test counts. If a save made fewer, the child would
  // reach _exit(0) and the expected signal would be missing.
  for (size_t killed = 0; killed < 6; ++killed) {
    EXPECT_EXIT(
        {
          host::test::InterceptFileWrites([&](host::test::FileCall, size_t index) {
            // SIGKILL cannot be caught, so no destructor or cleanup code runs in the child.
            if (index == killed) raise(SIGKILL);
            return true;
          });
          Save(Target(), bytes);
          _exit(0);
        },
        testing::KilledBySignal(SIGKILL), "")
        << "call " << killed;
    // Only the target is checked here, since a killed process has no chance to delete its
    // temporary file.
    EXPECT_EQ(FileBytes(Target()), "the old save") << "call " << killed;
  }
}

TEST_F(SaveFile, RefusesWhatItCannotReplace) {
  dir.Write("folder/inside", "kept");
  // The target is a directory with a file in it, so the save must fail, keep the content and clean
  // up its temporary file.
  EXPECT_EQ(Save(dir.File("folder"), "new"), kFail);
  EXPECT_EQ(FileBytes(dir.File("folder/inside")), "kept");
  EXPECT_FALSE(Exists(dir.File("folder.tmp")));
  EXPECT_EQ(Save(dir.File("missing/game.sav"), "new"), kFail);
  // The target path comes to MAX_PATH - 3 characters, but adding ".tmp" makes it MAX_PATH + 1, so
  // the temporary name is what does not fit.
  EXPECT_EQ(Save(dir.Path() + "/" + std::string(MAX_PATH - 4 - dir.Path().size(), 'a'), "new"), kFail);
  // A null path is accepted by the constructor and reported by Open. Without a successful Open,
  // writes fail too.
  CSaveFileStream never(nullptr);
  EXPECT_EQ(never.Open(), kFail);
  EXPECT_FALSE(never.Write("x", 1, 1));
}

TEST(BufferStream, ReadsBackWhatWasWrittenAllOrNothing) {
  CBufferStream stream;
  const DWORD value = 0x11223344;
  ASSERT_TRUE(stream.Write(&value, 4, 1));
  ASSERT_TRUE(stream.Write("ab", 1, 2));
  DWORD left = 0;
  ASSERT_TRUE(stream.GetBytesLeft(&left));
  EXPECT_EQ(left, 6u);
  DWORD back = 0;
  ASSERT_TRUE(stream.Read(&back, 4, 1));
  EXPECT_EQ(back, value);
  char three[3] = {'x', 'x', 'x'};
  // Three bytes are asked for and two are left. The read must neither fill the buffer in part nor
  // move the position, as the next read still gets "ab".
  EXPECT_FALSE(stream.Read(three, 1, 3));
  EXPECT_EQ(three[0], 'x');
  ASSERT_TRUE(stream.Read(three, 1, 2));
  EXPECT_EQ(std::string(three, 2), "ab");
  // The size times the count is 2^32, which wraps to 0 in 32 bits and would then pass for an empty
  // read.
  EXPECT_FALSE(stream.Read(three, 0x80000000u, 2));
}

}  // namespace
