// The program's file open and what is not a data file: a named pipe or a device is refused at
// once, whatever the mode, instead of holding the program until someone writes to it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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

}  // namespace
