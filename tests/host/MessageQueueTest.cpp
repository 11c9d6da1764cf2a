/*
 * Checks the order, filtering and lifetime of messages in the queue that PeekMessageW reads, where
 * posted messages, the quit request, translated SDL events and timers come together. The tests
 * push or post, then read the queue back; Log() shows separately what reached the window
 * procedure, which for posted messages takes a dispatch.
 */
#include <SDL.h>

#include "HostFixture.h"

using MessageQueue = HostTest;

namespace {

void PushWindowEvent(HWND hWnd, Uint8 kind) {
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SDL_GetWindowID(host::test::SdlWindowOf(hWnd));
  e.window.event = kind;
  SDL_PushEvent(&e);
}

// Empties the queue and returns the message numbers in order. With dispatch set, the window
// procedure also handles each one, which tests use to finish a new window's start-up before they
// clear the log.
std::vector<UINT> Drain(bool dispatch = false) {
  std::vector<UINT> out;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    out.push_back(msg.message);
    // The quit message belongs to the thread, not to a window.
    if (msg.message == WM_QUIT) {
      EXPECT_EQ(msg.hwnd, nullptr);
    }
    if (dispatch) DispatchMessageW(&msg);
  }
  return out;
}

}  // namespace

TEST_F(MessageQueue, PostedFirstThenQuitThenInputThenTimers) {
  RegisterTestClass();
  HWND hWnd = Create(WS_VISIBLE | WS_CAPTION);
  Drain(true);
  Log().clear();
  DWORD now = 1000;
  // The clock reads the local variable by reference, so adding 10 makes the 10 ms timer due
  // without any waiting.
  host::test::SetTickCount([&] { return now; });
  SetTimer(hWnd, 0, 10, nullptr);
  now += 10;

  // Pushed first but expected fifth: posted messages and the quit request go ahead of input.
  PushWindowEvent(hWnd, SDL_WINDOWEVENT_CLOSE);  // input, arrived first
  PostQuitMessage(7);
  PostMessageW(hWnd, WM_SETCURSOR, 1, 0);
  PostMessageW(nullptr, WM_APP, 2, 0);
  PostMessageW(hWnd, WM_USER, 3, 0);

  MSG msg;
  std::vector<std::pair<UINT, WPARAM>> order;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) order.push_back({msg.message, msg.wParam});
  std::vector<std::pair<UINT, WPARAM>> expected = {
      {WM_SETCURSOR, 1}, {WM_APP, 2}, {WM_USER, 3}, {WM_QUIT, 7}, {WM_CLOSE, 0}, {WM_TIMER, 0}};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(Log().empty());  // taking is not dispatching
}

TEST_F(MessageQueue, NoRemoveLeavesTheMessageAndFiltersSelect) {
  RegisterTestClass();
  HWND a = Create();
  HWND b = Create();
  PostMessageW(a, WM_USER, 1, 0);
  PostMessageW(b, WM_USER + 1, 2, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.wParam, 1u);
  // The window filter reaches past the older message of the first window and leaves it queued.
  ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, b);
  // Only the WM_USER of the first window is left, which lies just below this range.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 5, PM_REMOVE));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageW(nullptr, nullptr, 0, 0, PM_REMOVE));
}

// Quit is a pending state rather than a queued entry, so two requests give one WM_QUIT.
TEST_F(MessageQueue, QuitIsTakenOnce) {
  PostQuitMessage(0);
  PostQuitMessage(3);
  EXPECT_EQ(Drain(), std::vector<UINT>{WM_QUIT});
  EXPECT_TRUE(Drain().empty());
}

TEST_F(MessageQueue, SendCallsAtOncePostWaitsForDispatch) {
  RegisterTestClass();
  HWND hWnd = Create();
  Log().clear();
  OnMessage() = [](HWND, UINT m, WPARAM w, LPARAM) -> LRESULT {
    return m == WM_USER ? (LRESULT)w * 2 : 0;
  };
  // The result comes straight back from the handler: 21 * 2 = 42. The posted message gets its 5 *
  // 2 = 10 only from DispatchMessageW.
  EXPECT_EQ(SendMessageW(hWnd, WM_USER, 21, 0), 42);
  EXPECT_EQ(Messages(), std::vector<UINT>{WM_USER});
  Log().clear();
  EXPECT_TRUE(PostMessageW(hWnd, WM_USER, 5, 0));
  EXPECT_TRUE(Log().empty());
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(TranslateMessage(&msg) == FALSE);
  EXPECT_EQ(DispatchMessageW(&msg), 10);
  EXPECT_EQ(Messages(), std::vector<UINT>{WM_USER});
}

// Taking WM_CLOSE destroys nothing. The window goes only if the message is dispatched and
// DefWindowProcW handles it, so a program can still refuse.
TEST_F(MessageQueue, PostedCloseReachesTheLoopUndispatched) {
  RegisterTestClass();
  HWND hWnd = Create(WS_VISIBLE | WS_CAPTION);
  Drain(true);
  Log().clear();
  PostMessageW(hWnd, WM_CLOSE, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_CLOSE);
  EXPECT_TRUE(IsWindow(hWnd));
  EXPECT_TRUE(Log().empty());
}

// The first window is asked by its own close event and again by the SDL quit, yet gets one
// WM_CLOSE. The second is not visible and is asked all the same.
TEST_F(MessageQueue, SdlQuitAsksEveryWindowToCloseOnce) {
  RegisterTestClass();
  HWND a = Create(WS_VISIBLE | WS_CAPTION);
  HWND b = Create(WS_CAPTION);
  Drain(true);
  PushWindowEvent(a, SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  MSG msg;
  std::vector<HWND> closed;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    EXPECT_EQ(msg.message, (UINT)WM_CLOSE);
    closed.push_back(msg.hwnd);
  }
  EXPECT_EQ(closed, (std::vector<HWND>{a, b}));
}

TEST_F(MessageQueue, DestroyedWindowsLeaveNoMessagesBehind) {
  RegisterTestClass();
  HWND a = Create(WS_VISIBLE | WS_CAPTION);
  HWND b = Create();
  Drain(true);
  PostMessageW(a, WM_USER, 1, 0);
  PostMessageW(b, WM_USER, 2, 0);
  PushWindowEvent(a, SDL_WINDOWEVENT_CLOSE);
  PostMessageW(nullptr, WM_USER, 3, 0);
  MSG msg;
  // The SDL close is translated on this first look, then the window goes.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  // Must remove both the posted message and the already translated WM_CLOSE of this window, while
  // the other window's message and the thread's stay in order.
  DestroyWindow(a);
  std::vector<WPARAM> left;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) left.push_back(msg.wParam);
  EXPECT_EQ(left, (std::vector<WPARAM>{2, 3}));
}

TEST_F(MessageQueue, ActivationInsideAnActivationHandlerIsNotUndone) {
  // A full-screen program restores and repositions its window while being activated.
  RegisterTestClass();
  // WS_VISIBLE is masked out so that creation does not activate the window before the handler is
  // set.
  HWND hWnd = Create(0x96080000u & ~WS_VISIBLE, 640, 480);
  int activations = 0;
  OnMessage() = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Counts every activation, while the limit of 5 ends the recursion should the nested calls
    // activate the window again.
    if (m == WM_ACTIVATE && LOWORD(w) != WA_INACTIVE && ++activations < 5) {
      ShowWindow(h, SW_RESTORE);
      SetWindowPos(h, nullptr, 0, 0, 640, 480, 0);
      PostMessageW(h, WM_SETCURSOR, 0, 0);
    }
    // Minimizes from within the deactivation, which the SW_MINIMIZE below sets off while it is
    // itself still running.
    if (m == WM_ACTIVATE && LOWORD(w) == WA_INACTIVE) ShowWindow(h, SW_MINIMIZE);
    return DefWindowProcW(h, m, w, l);
  };
  ShowWindow(hWnd, SW_SHOW);
  // Exactly one: the restore and the move inside the handler must not start another activation.
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(GetFocus(), hWnd);
  ShowWindow(hWnd, SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(hWnd));
  EXPECT_EQ(GetFocus(), nullptr);
  ShowWindow(hWnd, SW_RESTORE);
  EXPECT_EQ(activations, 2);
  EXPECT_FALSE(IsIconic(hWnd));
}
