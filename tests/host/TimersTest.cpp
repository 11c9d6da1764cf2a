#include "HostFixture.h"

namespace {

class Timers : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::test::SetTickCount([this] { return m_now; });
    RegisterTestClass();
    m_hWnd = Create();
  }

  // What one idle pass of a main loop would take.
  bool Next(MSG& msg) { return PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE; }

  DWORD m_now = 0xFFFFFF00u;  // close to the wrap of the tick count
  HWND m_hWnd = nullptr;
};

void CALLBACK CountingTimer(HWND, UINT, UINT_PTR, DWORD);
int g_calls = 0;
void CALLBACK CountingTimer(HWND, UINT, UINT_PTR, DWORD) { ++g_calls; }

}  // namespace

TEST_F(Timers, FireEveryIntervalOnlyWhenNothingElseWaits) {
  EXPECT_EQ(SetTimer(m_hWnd, 0, 33, nullptr), 1u);  // id 0 still gives a nonzero result
  MSG msg;
  m_now += 32;
  EXPECT_FALSE(Next(msg));
  m_now += 1;
  PostMessageW(m_hWnd, WM_SETCURSOR, 0, 0);
  ASSERT_TRUE(Next(msg));
  EXPECT_EQ(msg.message, (UINT)WM_SETCURSOR);
  ASSERT_TRUE(Next(msg));
  EXPECT_EQ(msg.message, (UINT)WM_TIMER);
  EXPECT_EQ(msg.hwnd, m_hWnd);
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_FALSE(Next(msg));  // the next interval starts when one is taken
  m_now += 100;             // a late loop gets one message, not three
  EXPECT_TRUE(Next(msg));
  EXPECT_FALSE(Next(msg));
  m_now += 33;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_TIMER);
  EXPECT_TRUE(Next(msg));

  EXPECT_TRUE(KillTimer(m_hWnd, 0));
  EXPECT_FALSE(KillTimer(m_hWnd, 0));
  m_now += 1000;
  EXPECT_FALSE(Next(msg));
}

TEST_F(Timers, ZeroIntervalIsOneMillisecondAndResettingRestarts) {
  SetTimer(m_hWnd, 5, 0, nullptr);
  MSG msg;
  EXPECT_FALSE(Next(msg));
  m_now += 1;
  ASSERT_TRUE(Next(msg));
  EXPECT_EQ(msg.wParam, 5u);

  SetTimer(m_hWnd, 5, 50, nullptr);
  m_now += 49;
  EXPECT_FALSE(Next(msg));
  SetTimer(m_hWnd, 5, 50, nullptr);  // the same id again restarts it
  m_now += 49;
  EXPECT_FALSE(Next(msg));
  m_now += 1;
  EXPECT_TRUE(Next(msg));
}

TEST_F(Timers, TheLongestWaitingGoesFirst) {
  SetTimer(m_hWnd, 1, 20, nullptr);
  SetTimer(m_hWnd, 2, 10, nullptr);
  m_now += 30;
  MSG msg;
  ASSERT_TRUE(Next(msg));
  EXPECT_EQ(msg.wParam, 2u);
  ASSERT_TRUE(Next(msg));
  EXPECT_EQ(msg.wParam, 1u);
  EXPECT_FALSE(Next(msg));
}

TEST_F(Timers, ProcedureTimersAndForgedMessages) {
  g_calls = 0;
  UINT_PTR id = SetTimer(nullptr, 0, 10, &CountingTimer);
  EXPECT_NE(id, 0u);
  m_now += 10;
  MSG msg;
  ASSERT_TRUE(Next(msg));
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, id);
  DispatchMessageW(&msg);
  EXPECT_EQ(g_calls, 1);
  // A WM_TIMER naming a procedure that no timer has is not obeyed.
  EXPECT_TRUE(KillTimer(nullptr, id));
  DispatchMessageW(&msg);
  EXPECT_EQ(g_calls, 1);
}

TEST_F(Timers, DestroyingTheWindowEndsItsTimers) {
  SetTimer(m_hWnd, 0, 10, nullptr);
  DestroyWindow(m_hWnd);
  m_now += 10;
  MSG msg;
  EXPECT_FALSE(Next(msg));
  EXPECT_EQ(SetTimer(m_hWnd, 0, 10, nullptr), 0u);
}

TEST(TimersRealClock, PeekMessageNeverWaitsWhenAMessageIsQueued) {
  host::test::Reset();
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"RealClock";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND hWnd =
      CreateWindowExW(0, u"RealClock", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetTimer(hWnd, 0, 200, nullptr);
  MSG msg;
  DWORD start = GetTickCount();
  for (int i = 0; i < 100; ++i) {
    PostMessageW(hWnd, WM_USER, 0, 0);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  }
  EXPECT_LT(GetTickCount() - start, 100u);
  // An idle pass may wait a little for the timer, never long.
  start = GetTickCount();
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_LT(GetTickCount() - start, 50u);
  host::test::Reset();
}
