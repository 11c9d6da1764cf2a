/*
 * Sends window messages to a real main window and checks what they do to the shared state, the
 * renderer's recorded calls and the message queue. The fixture registers the window class, gives
 * the world its identity and a recording renderer, then creates the window; a test sends messages
 * to m_info.hWnd and reads the results back through Shared, Count and QuitPosted. The window
 * handle changes when a toggle re-creates the window, so tests read it afresh from m_info. The
 * style helpers and the opening of documents are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <host_test.h>
#include <windows.h>

#include <algorithm>

#include "EntryPoint.h"
#include "MainWindow.h"
#include "RecordingRenderer.h"
#include "TestWorld.h"

namespace {

// Removes messages up to and including the first WM_QUIT, without dispatching them. A call
// therefore consumes what it reports: asking again gives false unless another quit is waiting.
bool QuitPosted() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    if (msg.message == WM_QUIT) return true;
  return false;
}

// A world with its main window, as the start-up leaves them.
class WindowLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::test::Reset();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WndProc;
    wc.lpszClassName = MAIN_WINDOW_CLASS;
    ASSERT_NE(RegisterClassW(&wc), 0);
    m_world.SetIdentity(0x2422, MAIN_WINDOW_CLASS, u"Tarn", DATA_FOLDER, -1);
    SharedInfos* si = m_world.m_pSharedInfos;
    si->m_wVirtualWidth = 640;
    si->m_wVirtualHeight = 480;
    si->m_byDepth = 32;
    si->m_selectedRenderer.pDescriptor = &g_aRendererModules[2];
    // The renderer is built on the world's shared state, so the world has to outlive it.
    m_renderer = new RecordingRenderer(si);
    m_world.Set3DEngine(m_renderer);
    ASSERT_EQ(CreateMainWindow(640, 480, false, false, MAIN_WINDOW_CLASS, u"Tarn", &m_info, &m_world), 0);
    ShowMainWindow(&m_info);
    // Empties the queue, so that messages left by creating and showing the window cannot be
    // mistaken for the result of a test.
    QuitPosted();
  }
  void TearDown() override {
    // This also runs after a failed assertion in SetUp, when the handle may still be null. The
    // window goes first because destroying it sends messages to WndProc, which needs the world and
    // its renderer to be in place.
    if (m_info.hWnd) DestroyMainWindow(&m_info);
    // Detached before the delete, so the world is not left with a pointer to a dead renderer.
    m_world.Set3DEngine(nullptr);
    delete m_renderer;
    host::test::Reset();
  }

  int Count(const char* call) const {
    return (int)std::count(m_renderer->calls.begin(), m_renderer->calls.end(), call);
  }
  SharedInfos* Shared() { return m_world.m_pSharedInfos; }

  TestWorld m_world;
  RecordingRenderer* m_renderer = nullptr;
  HostWindowInfo m_info = {};
};

TEST_F(WindowLayerTest, HeldAltEnterTogglesOnceUntilReleased) {
  // The lParam of 1 is a repeat count of one. The handle is read at each call, so the lambda
  // follows the window through its re-creation.
  auto altEnter = [&] { SendMessageW(m_info.hWnd, WM_SYSKEYDOWN, VK_RETURN, 1); };
  HWND first = m_info.hWnd;
  altEnter();
  HWND second = m_info.hWnd;
  EXPECT_NE(second, first);  // the window was re-created
  EXPECT_TRUE(Shared()->m_bFullscreen);
  altEnter();  // held: auto-repeat
  EXPECT_EQ(m_info.hWnd, second);
  SendMessageW(m_info.hWnd, WM_SYSKEYUP, VK_RETURN, 0);
  altEnter();
  EXPECT_NE(m_info.hWnd, second);
  EXPECT_FALSE(Shared()->m_bFullscreen);
  // Three presses but totals of two: the held press reached the renderer with neither call.
  EXPECT_EQ(Count("SetDisplayMode"), 2);
  EXPECT_EQ(Count("RestoreDisplayMode"), 2);
  SendMessageW(m_info.hWnd, WM_SYSKEYUP, VK_RETURN, 0);
  // Destroying the old windows during the toggles ended nothing.
  EXPECT_FALSE(QuitPosted());
  EXPECT_FALSE(Shared()->m_bToggling);
}

TEST_F(WindowLayerTest, AltEnterNeedsReturnWithARepeatCountOfOne) {
  HWND first = m_info.hWnd;
  // Each message breaks one condition: first Return with a count of 0, then a count of 1 with
  // another key.
  SendMessageW(m_info.hWnd, WM_SYSKEYDOWN, VK_RETURN, 0);
  SendMessageW(m_info.hWnd, WM_SYSKEYDOWN, 'A', 1);
  EXPECT_EQ(m_info.hWnd, first);
  EXPECT_EQ(Count("SetDisplayMode"), 0);
}

TEST_F(WindowLayerTest, DestroyPostsQuitUnlessToggling) {
  Shared()->m_bToggling = 1;
  // Sending WM_DESTROY by hand does not destroy the window, so the same handle serves both halves
  // and just the flag differs.
  SendMessageW(m_info.hWnd, WM_DESTROY, 0, 0);
  EXPECT_FALSE(QuitPosted());
  Shared()->m_bToggling = 0;
  SendMessageW(m_info.hWnd, WM_DESTROY, 0, 0);
  EXPECT_TRUE(QuitPosted());
}

TEST_F(WindowLayerTest, CloseReachesDestroyAndQuit) {
  SendMessageW(m_info.hWnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(m_info.hWnd));
  EXPECT_TRUE(QuitPosted());
  // Shut-down then destroys the same, already dead, handle: a harmless failure.
  EXPECT_EQ(DestroyMainWindow(&m_info), 0);
  EXPECT_EQ(DestroyMainWindow(&m_info), 0);
}

TEST_F(WindowLayerTest, WithoutTheWorldPropertyOnlyDefWindowProcAnswers) {
  // WndProc finds its world through this property. Without it, the Alt+Enter that toggles in the
  // tests above leaves the renderer alone, and WM_DESTROY posts no quit.
  RemovePropW(m_info.hWnd, MAIN_WINDOW_WORLD_PROPERTY);
  SendMessageW(m_info.hWnd, WM_SYSKEYDOWN, VK_RETURN, 1);
  SendMessageW(m_info.hWnd, WM_SYSKEYUP, VK_RETURN, 0);
  SendMessageW(m_info.hWnd, WM_DESTROY, 0, 0);
  EXPECT_EQ(Count("SetDisplayMode"), 0);
  EXPECT_FALSE(QuitPosted());
}

TEST_F(WindowLayerTest, ActivationInFullScreen) {
  struct Case {
    const char* name;
    WPARAM state;
    bool minimised;  // and the renderer left its mode (minimising deactivates once more)
  } cases[] = {
      {"WA_ACTIVE restores the window", WA_ACTIVE, false},
      {"a click activation is an activation", WA_CLICKACTIVE, false},
      {"WA_INACTIVE leaves the mode and minimises", WA_INACTIVE, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_renderer->calls.clear();
    // Every row starts from a restored window; one left minimised would satisfy the WA_INACTIVE
    // row without any work.
    ShowWindow(m_info.hWnd, SW_RESTORE);
    Shared()->m_bFullscreen = 1;
    SendMessageW(m_info.hWnd, WM_ACTIVATE, c.state, 0);
    EXPECT_EQ(IsIconic(m_info.hWnd) != 0, c.minimised);
    EXPECT_EQ(Count("RestoreDisplayMode") > 0, c.minimised);
  }
}

TEST_F(WindowLayerTest, ActivationInAWindowChangesNothing) {
  Shared()->m_bFullscreen = 0;
  SendMessageW(m_info.hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_FALSE(IsIconic(m_info.hWnd));
  EXPECT_EQ(Count("RestoreDisplayMode"), 0);
}

TEST_F(WindowLayerTest, SizeMessageResizesTheWorld) {
  // The low word is the width. Against the virtual 640 by 480 from SetUp, 1280 / 640 and 960 / 480
  // both give a scale of 2.
  SendMessageW(m_info.hWnd, WM_SIZE, SIZE_RESTORED, MAKELONG(1280, 960));
  EXPECT_EQ(Shared()->m_wRealWidth, 1280);
  EXPECT_EQ(Shared()->m_wRealHeight, 960);
  EXPECT_FLOAT_EQ(Shared()->m_fScaleX, 2.0f);
  EXPECT_FLOAT_EQ(Shared()->m_fScaleY, 2.0f);
}

TEST_F(WindowLayerTest, CentringUsesSignedCoordinates) {
  host::test::SetScreenSize(1920, 1080);
  // A framed window starts left of and above its client area.
  SetWindowPos(m_info.hWnd, nullptr, -3, -26, 800, 600, 0);
  CenterMainWindow(&m_info);
  RECT rect;
  ASSERT_TRUE(GetWindowRect(m_info.hWnd, &rect));
  // Half of the free space is added to the present position, sign included: -3 + 560 = 557, and
  // -26 + 240 = 214 for the top.
  EXPECT_EQ(rect.left, -3 + (1920 - 800) / 2);
  EXPECT_EQ(rect.top, -26 + (1080 - 600) / 2);
  EXPECT_EQ(rect.right - rect.left, 800);
}

TEST_F(WindowLayerTest, CentringLeavesFullScreenAndOversizedWindows) {
  // An 800 by 600 window does not fit this screen in either direction, so it must stay where it
  // is.
  host::test::SetScreenSize(640, 400);
  SetWindowPos(m_info.hWnd, nullptr, 10, 20, 800, 600, 0);
  CenterMainWindow(&m_info);
  RECT rect;
  GetWindowRect(m_info.hWnd, &rect);
  EXPECT_EQ(rect.left, 10);
  // Now there is room to centre, so the full-screen flag alone keeps the window at 10.
  host::test::SetScreenSize(1920, 1080);
  Shared()->m_bFullscreen = 1;
  CenterMainWindow(&m_info);
  GetWindowRect(m_info.hWnd, &rect);
  EXPECT_EQ(rect.left, 10);
}

TEST(MainWindowStyle, FullScreenWinsOverResizable) {
  // Both full-screen rows expect the same style, so resizable has no effect there; in a window it
  // adds 0x00050000.
  struct Case {
    bool fullscreen, resizable;
    DWORD style;
  } cases[] = {
      {true, false, 0x96080000u}, {true, true, 0x96080000u}, {false, true, 0x06CF0000u}, {false, false, 0x06CA0000u}};
  for (const Case& c : cases) {
    EXPECT_EQ(GetWindowStyleForMode(c.fullscreen, c.resizable), c.style) << c.fullscreen << c.resizable;
    // The rectangle is the requested size at the origin in all four rows, with no allowance for a
    // frame.
    RECT rect = GetWindowRectForMode(1024, 768, c.fullscreen, c.resizable);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 1024);
    EXPECT_EQ(rect.bottom, 768);
  }
}

TEST(OpenShellDocument, OpensOnlyWebAddressesAndQuitsWhenAsked) {
  host::test::Reset();
  host::test::RecordShellLaunches(true);
  // This is the one call that asks to quit, so the WM_QUIT found below comes from it. The two
  // refused documents pass false and must add no launch.
  OpenShellDocument(u"https://example.org/tarn", true);
  OpenShellDocument(u"calc.exe", false);
  OpenShellDocument(u"file:///etc/passwd", false);
  const auto& launches = host::test::RecordedShellLaunches();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].back(), "https://example.org/tarn");
  EXPECT_TRUE(QuitPosted());
  host::test::Reset();
}

}  // namespace
