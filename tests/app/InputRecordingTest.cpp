/*
 * Feeds window messages directly to a world's OnMessage and checks what is recorded for the frame:
 * key and button states, edges, counts, the last character and the pointer calls. Nothing here
 * clears the per-frame values between messages, so several messages sent in a row count as one
 * frame. Pointer positions go through scale and orientation before they reach the world's pointer
 * calls, which the test world keeps as text.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "KeyCodes.h"
#include "TestWorld.h"

namespace {

class InputRecordingTest : public ::testing::Test {
 protected:
  // This size sets the bounds for pointer moves and the base for the turned orientations below.
  void SetUp() override {
    SharedInfos* si = m_world.m_pSharedInfos;
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    si->m_iOrientation = ORIENTATION_LANDSCAPE;
  }
  void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    WindowMessage wm = {nullptr, message, wParam, lParam, {0, 0, 0}};
    m_world.OnMessage(&wm);
  }
  // Packs x into the low word and y into the high word, as mouse messages carry them.
  static LPARAM At(int x, int y) { return MAKELONG(x, y); }
  SharedInfos* Shared() { return m_world.m_pSharedInfos; }

  TestWorld m_world;
};

TEST_F(InputRecordingTest, KeyEdges) {
  struct Step {
    UINT message;
    WPARAM key;
  };
  // The expected values are the held state, the two edges and the two counts. Auto-repeat raises
  // the down count to 3 but leaves one press edge, and a release without a press is counted yet
  // gives no release edge. The value 0x1041 has the low byte of 'A', so cutting it to a byte would
  // wrongly report that key.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    BYTE code;
    BYTE down, pressed, released, downCount, upCount;
  } cases[] = {
      {"press and release between frames", {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}}, KEY_A, 0, 1, 1, 1, 1},
      {"release never seen down", {{WM_KEYUP, VK_ESCAPE}}, KEY_ESCAPE, 0, 0, 0, 0, 1},
      {"auto-repeat", {{WM_KEYDOWN, VK_SPACE}, {WM_KEYDOWN, VK_SPACE}, {WM_KEYDOWN, VK_SPACE}}, KEY_SPACE, 1, 1, 0,
       3, 0},
      {"unlisted key shares code 0", {{WM_KEYDOWN, VK_PAUSE}}, KEY_NONE, 1, 1, 0, 1, 0},
      {"value past the table is unlisted", {{WM_KEYDOWN, 0x1041}}, KEY_NONE, 1, 1, 0, 1, 0},
      {"F12", {{WM_KEYDOWN, VK_F12}}, (BYTE)(KEY_F1 + 11), 1, 1, 0, 1, 0},
      {"keypad 9", {{WM_KEYDOWN, VK_NUMPAD9}}, (BYTE)(KEY_NUMPAD0 + 9), 1, 1, 0, 1, 0},
      {"OEM period", {{WM_KEYDOWN, VK_OEM_PERIOD}}, KEY_OEM_PERIOD, 1, 1, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each row, hiding nothing but the fixture's use of its own: counts and held
    // keys start from zero.
    TestWorld world;
    for (const Step& s : c.steps) {
      WindowMessage wm = {nullptr, s.message, s.key, 0, {0, 0, 0}};
      world.OnMessage(&wm);
    }
    const SharedInfos* si = world.m_pSharedInfos;
    EXPECT_EQ(si->m_keyDown[c.code], c.down);
    EXPECT_EQ(si->m_keyPressed[c.code], c.pressed);
    EXPECT_EQ(si->m_keyReleased[c.code], c.released);
    EXPECT_EQ(si->m_byKeyDownCount, c.downCount);
    EXPECT_EQ(si->m_byKeyUpCount, c.upCount);
  }
}

TEST_F(InputRecordingTest, LastCharacterOfTheFrame) {
  Send(WM_CHAR, u'a');
  // The two halves of a surrogate pair arrive as separate messages. One 16-bit unit is stored, so
  // the second half is what remains.
  Send(WM_CHAR, 0xD83D);
  Send(WM_CHAR, 0xDE00);
  EXPECT_EQ(Shared()->m_wLastChar, 0xDE00);
}

TEST_F(InputRecordingTest, ButtonsAndPositions) {
  Send(WM_LBUTTONDOWN, 0, At(100, 200));
  EXPECT_EQ(Shared()->m_mouseDown[0], 1);
  EXPECT_EQ(Shared()->m_mousePressed[0], 1);
  EXPECT_FLOAT_EQ(Shared()->m_fMousePressX, 100);
  EXPECT_FLOAT_EQ(Shared()->m_fMousePressY, 200);
  Send(WM_MOUSEMOVE, 0, At(300, 400));
  EXPECT_FLOAT_EQ(Shared()->m_fMouseX, 300);
  Send(WM_LBUTTONUP, 0, At(310, 410));
  EXPECT_EQ(Shared()->m_mouseDown[0], 0);
  // A click needs a button that was held before its release. Index 0 is the left button, 1 the
  // middle and 2 the right.
  EXPECT_EQ(Shared()->m_mouseClicked[0], 1);
  EXPECT_FLOAT_EQ(Shared()->m_fMouseX, 300);  // a release does not move the pointer
  Send(WM_RBUTTONUP);
  EXPECT_EQ(Shared()->m_mouseClicked[2], 0);  // never held
  Send(WM_MBUTTONDOWN);
  Send(WM_MBUTTONUP);
  EXPECT_EQ(Shared()->m_mouseClicked[1], 1);
}

// At scale 2 the point 101,51 becomes 50.5,25.5 and is reported as 50,25. Upside down, 24,68 turns
// into 1024-24 and 768-68, so 1000,700; portrait swaps the axes and gives 68,1000, and its reverse
// 700,24. Moves on the edges 0, 1024 and 768 are dropped, while a release outside is passed on so
// that a drag can end.
TEST_F(InputRecordingTest, PointerConversionToDesignCoordinates) {
  struct Case {
    const char* name;
    int orientation;
    float scale;
    UINT message;
    int x, y;
    const char* call;  // nullptr: dropped
  } cases[] = {
      {"twice the design size", ORIENTATION_LANDSCAPE, 2.0f, WM_LBUTTONDOWN, 101, 51, "down 50,25"},
      {"move inside", ORIENTATION_LANDSCAPE, 1.0f, WM_MOUSEMOVE, 10, 20, "move 10,20"},
      {"move on the left edge", ORIENTATION_LANDSCAPE, 1.0f, WM_MOUSEMOVE, 0, 20, nullptr},
      {"move on the right edge", ORIENTATION_LANDSCAPE, 1.0f, WM_MOUSEMOVE, 1024, 20, nullptr},
      {"move on the bottom edge", ORIENTATION_LANDSCAPE, 1.0f, WM_MOUSEMOVE, 10, 768, nullptr},
      {"release outside is kept", ORIENTATION_LANDSCAPE, 1.0f, WM_LBUTTONUP, 2000, 20, "up 2000,20"},
      {"orientation 2", ORIENTATION_LANDSCAPE_UPSIDE_DOWN, 1.0f, WM_LBUTTONDOWN, 24, 68, "down 1000,700"},
      {"orientation 3", ORIENTATION_PORTRAIT, 1.0f, WM_LBUTTONDOWN, 24, 68, "down 68,1000"},
      {"orientation 4", ORIENTATION_PORTRAIT_UPSIDE_DOWN, 1.0f, WM_LBUTTONDOWN, 24, 68, "down 700,24"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Calls pile up across rows, so the list is emptied to see just this row's.
    m_world.pointerCalls.clear();
    Shared()->m_iOrientation = c.orientation;
    Shared()->m_fScaleX = Shared()->m_fScaleY = c.scale;
    Send(c.message, 0, At(c.x, c.y));
    if (c.call) {
      ASSERT_EQ(m_world.pointerCalls.size(), 1u);
      EXPECT_EQ(m_world.pointerCalls[0], c.call);
    } else {
      EXPECT_TRUE(m_world.pointerCalls.empty());
    }
  }
}

TEST_F(InputRecordingTest, WheelStepsTheZoom) {
  Send(WM_MOUSEWHEEL, MAKELONG(0, 120));
  // The distance sits in the high word as a signed value. Only its sign counts: -240 is two
  // notches but gives the same step of 0.05 as 120 does, in the other direction.
  Send(WM_MOUSEWHEEL, MAKELONG(0, (WORD)-240));
  EXPECT_EQ(m_world.pointerCalls, (std::vector<std::string>{"zoom 0.05,0", "zoom -0.05,0"}));
}

TEST_F(InputRecordingTest, BlockedInputDropsPressesAndPointerButNotReleases) {
  m_world.m_bInputBlocked = 1;
  Send(WM_KEYDOWN, 'A');
  Send(WM_RBUTTONDOWN);
  Send(WM_LBUTTONDOWN, 0, At(10, 10));
  Send(WM_MOUSEMOVE, 0, At(20, 20));
  Send(WM_MOUSEWHEEL, MAKELONG(0, 120));
  EXPECT_EQ(Shared()->m_keyPressed[KEY_A], 0);
  EXPECT_EQ(Shared()->m_mousePressed[0], 0);
  EXPECT_EQ(Shared()->m_mousePressed[2], 0);
  EXPECT_TRUE(m_world.pointerCalls.empty());
  // Key releases, characters, the middle button and right releases still arrive.
  Shared()->m_keyDown[KEY_A + 1] = 1;
  Send(WM_KEYUP, 'B');
  Send(WM_CHAR, u'z');
  Send(WM_MBUTTONDOWN);
  Shared()->m_mouseDown[2] = 1;
  Send(WM_RBUTTONUP);
  EXPECT_EQ(Shared()->m_keyReleased[KEY_A + 1], 1);
  EXPECT_EQ(Shared()->m_wLastChar, u'z');
  EXPECT_EQ(Shared()->m_mousePressed[1], 1);
  EXPECT_EQ(Shared()->m_mouseClicked[2], 1);
}

}  // namespace
