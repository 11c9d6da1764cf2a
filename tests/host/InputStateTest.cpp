/*
 * Checks forced key states, the cursor's show count and clip rectangle, and the joining of program
 * arguments into one UTF-16 command line.
 */
#include <SDL.h>

#include "HostFixture.h"
#include "kernel32/CommandLine.h"

using InputState = HostTest;

TEST_F(InputState, ForcedKeysAnswerGetKeyState) {
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  host::test::ForceKeyState(VK_SHIFT, true);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);  // high bit: down
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  host::test::ForceKeyState(VK_SHIFT, false);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  host::test::ForceKeyState('A', true);
  // The reset must drop a key that is still forced down, or it would leak into the next test.
  host::test::Reset();
  EXPECT_GE(GetKeyState('A'), 0);
}

TEST_F(InputState, CursorCountAndClip) {
  // ShowCursor returns the count after the change: from 0 to 1, back to 0, then below zero to -1.
  EXPECT_EQ(ShowCursor(TRUE), 1);
  EXPECT_EQ(ShowCursor(FALSE), 0);
  EXPECT_EQ(ShowCursor(FALSE), -1);
  RegisterTestClass();
  HWND hWnd = Create(WS_VISIBLE | WS_CAPTION);
  RECT r;
  GetWindowRect(hWnd, &r);
  EXPECT_TRUE(ClipCursor(&r));
  EXPECT_NE(SDL_GetWindowMouseRect(host::test::SdlWindowOf(hWnd)), nullptr);
  EXPECT_TRUE(ClipCursor(nullptr));
  EXPECT_EQ(SDL_GetWindowMouseRect(host::test::SdlWindowOf(hWnd)), nullptr);
  host::test::Reset();
  EXPECT_EQ(ShowCursor(TRUE), 1);
}

TEST(CommandLine, ArgumentsBecomeOneWideLine) {
  struct Case {
    std::vector<const char*> argv;
    std::u16string line;
  } cases[] = {
      {{"tarn"}, u""},
      {{"tarn", "-window"}, u"-window"},
      {{"tarn", "a", "b"}, u"a b"},
      {{"tarn", "my file", "x"}, u"\"my file\" x"},
      {{"tarn", ""}, u"\"\""},
      {{"tarn", "say \"hi\""}, u"\"say \\\"hi\\\"\""},
      {{"tarn", "caf\xC3\xA9"}, u"caf\u00e9"},
  };
  // The program name is left out. An argument is quoted when it is empty or holds a space, and its
  // inner quotes get a backslash.
  for (const Case& c : cases)
    EXPECT_EQ(host::JoinCommandLine((int)c.argv.size(), c.argv.data()), c.line);
}
