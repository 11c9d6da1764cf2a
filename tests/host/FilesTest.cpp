// The program's file open and what is not a data file: a named pipe or a device is refused at
// once, whatever the mode, instead of holding the program until someone writes to it. The read
// by handle at an offset, under a C stream that must keep its own place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>

#include <windows.h>

#include "common/Utf.h"
#include "support/TempDir.h"

namespace {

TEST(WideOpen, RefusesPipesAndDevicesWithoutWaiting) {
  TempDir dir;
  const std::string pipe = dir.File("Tarn_full_Win32.pak");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char16_t* mode;
  } cases[] = {
      {pipe, u"rb"}, {pipe, u"r+b"}, {pipe, u"wb"}, {pipe, u"a"},
      {"/dev/zero", u"rb"}, {"/dev/null", u"wb"}, {"/dev/null", u"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + host::ToUtf8(c.mode));
    const std::u16string path = host::ToUtf16(c.path.c_str());
    auto opening = std::async(std::launch::async, [&] { return _wfopen(path.c_str(), c.mode); });
    if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // Let the blocked open go before failing.
      const int writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
      opening.wait();
      if (writer >= 0) close(writer);
      ADD_FAILURE() << "the open waited";
      continue;
    }
    FILE* file = opening.get();
    EXPECT_EQ(file, nullptr);
    if (file) fclose(file);
  }
  // The pipe is still a pipe: nothing truncated or replaced it.
  struct stat st;
  ASSERT_EQ(stat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // A regular file beside it opens as before, and reads block as usual.
  dir.Write("Tarn.log", "line\n");
  FILE* file = _wfopen(host::ToUtf16(dir.File("Tarn.log").c_str()).c_str(), u"rb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0);
  char text[8] = {};
  EXPECT_EQ(fread(text, 1, sizeof text, file), 5u);
  fclose(file);
}

class ReadFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir.Write("ten.bin", "0123456789");
    m_file = fopen(m_dir.File("ten.bin").c_str(), "rb");
    ASSERT_NE(m_file, nullptr);
    m_handle = (HANDLE)_get_osfhandle(_fileno(m_file));
    ASSERT_NE(m_handle, INVALID_HANDLE_VALUE);
  }
  void TearDown() override {
    if (m_file) fclose(m_file);
  }

  TempDir m_dir;
  FILE* m_file = nullptr;
  HANDLE m_handle = INVALID_HANDLE_VALUE;
};

TEST_F(ReadFileTest, ReadsAtTheOffsetAndLeavesTheStreamInPlace) {
  char two[2];
  ASSERT_EQ(fread(two, 1, 2, m_file), 2u);  // the stream has read ahead into its buffer
  const struct {
    const char* what;
    DWORD offsetHigh, offset, count;
    BOOL result;
    const char* text;
    DWORD error;
  } cases[] = {
      {"inside", 0, 5, 3, TRUE, "567", 0},
      {"cut by the end", 0, 8, 5, TRUE, "89", 0},
      {"nothing asked", 0, 3, 0, TRUE, "", 0},
      {"at the end", 0, 10, 1, FALSE, "", ERROR_HANDLE_EOF},
      {"past 4 GB", 1, 0, 1, FALSE, "", ERROR_HANDLE_EOF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char buffer[16] = {};
    OVERLAPPED at = {};
    at.Offset = c.offset;
    at.OffsetHigh = c.offsetHigh;
    DWORD got = 99;
    SetLastError(0);
    EXPECT_EQ(ReadFile(m_handle, buffer, c.count, &got, &at), c.result);
    EXPECT_EQ(std::string(buffer, got), c.text);
    EXPECT_EQ(at.InternalHigh, got);
    EXPECT_EQ(GetLastError(), c.error);
  }
  char next[3];
  ASSERT_EQ(fread(next, 1, 3, m_file), 3u);
  EXPECT_EQ(std::string(next, 3), "234");
  EXPECT_EQ(ftell(m_file), 5);
}

TEST_F(ReadFileTest, WithoutAnOffsetReadsOnFromTheHandlesPosition) {
  char buffer[16] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(m_handle, buffer, 4, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "0123");
  ASSERT_TRUE(ReadFile(m_handle, buffer, 16, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "456789");
  // At the end a read without an offset succeeds with nothing.
  ASSERT_TRUE(ReadFile(m_handle, buffer, 1, &got, nullptr));
  EXPECT_EQ(got, 0u);
}

TEST_F(ReadFileTest, RefusesBadHandlesAndBuffers) {
  char buffer[4];
  DWORD got = 99;
  OVERLAPPED at = {};
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 1, &got, &at));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(ReadFile((HANDLE)(intptr_t)(1 << 20), buffer, 1, &got, &at));  // no such descriptor
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReadFile(m_handle, nullptr, 1, &got, &at));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
  EXPECT_EQ(_fileno(nullptr), -1);
  EXPECT_EQ(_get_osfhandle(-1), (intptr_t)INVALID_HANDLE_VALUE);
}

// Size, the file's name on its volume and its write time: what a reader needs to tell whether
// the file it opened is still the same.
TEST_F(ReadFileTest, InformationNamesTheFileAndFollowsItsChanges) {
  BY_HANDLE_FILE_INFORMATION info = {};
  ASSERT_TRUE(GetFileInformationByHandle(m_handle, &info));
  EXPECT_EQ(info.nFileSizeLow, 10u);
  EXPECT_EQ(info.nFileSizeHigh, 0u);
  EXPECT_EQ(info.dwFileAttributes, (DWORD)FILE_ATTRIBUTE_NORMAL);
  // After 2000 and before 2200, in 100 ns units from 1601.
  const uint64_t written = ((uint64_t)info.ftLastWriteTime.dwHighDateTime << 32) | info.ftLastWriteTime.dwLowDateTime;
  EXPECT_GT(written, 125911584000000000ull);
  EXPECT_LT(written, 189027936000000000ull);

  FILE* again = fopen(m_dir.File("ten.bin").c_str(), "rb");
  m_dir.Write("other.bin", "x");
  FILE* other = fopen(m_dir.File("other.bin").c_str(), "rb");
  ASSERT_TRUE(again && other);
  BY_HANDLE_FILE_INFORMATION same = {}, different = {};
  ASSERT_TRUE(GetFileInformationByHandle((HANDLE)_get_osfhandle(_fileno(again)), &same));
  ASSERT_TRUE(GetFileInformationByHandle((HANDLE)_get_osfhandle(_fileno(other)), &different));
  EXPECT_EQ(same.dwVolumeSerialNumber, info.dwVolumeSerialNumber);
  EXPECT_EQ(same.nFileIndexLow, info.nFileIndexLow);
  EXPECT_EQ(same.nFileIndexHigh, info.nFileIndexHigh);
  EXPECT_NE(different.nFileIndexLow, info.nFileIndexLow);
  EXPECT_EQ(different.nFileSizeLow, 1u);
  fclose(other);

  // Written in place through another stream: the open handle sees the new size.
  m_dir.Write("ten.bin", "0123456789abc");
  ASSERT_TRUE(GetFileInformationByHandle(m_handle, &info));
  EXPECT_EQ(info.nFileSizeLow, 13u);
  EXPECT_EQ(info.nFileIndexLow, same.nFileIndexLow);
  fclose(again);

  EXPECT_FALSE(GetFileInformationByHandle(INVALID_HANDLE_VALUE, &info));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_FALSE(GetFileInformationByHandle((HANDLE)(intptr_t)(1 << 20), &info));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
  EXPECT_FALSE(GetFileInformationByHandle(m_handle, nullptr));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

}  // namespace
