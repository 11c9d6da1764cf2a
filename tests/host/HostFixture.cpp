/*
 * Gives a test a reset host, an empty message log and no handler, plus a window class whose
 * procedure logs a message before anything answers it. The log and the handler are function-local
 * statics shared by the whole test process, so SetUp clears both.
 */
#include "HostFixture.h"

void HostTest::SetUp() {
  host::test::Reset();
  Log().clear();
  OnMessage() = nullptr;
}

void HostTest::TearDown() {
  // Dropped before the reset, so a message sent during it cannot reach a lambda whose captured
  // locals died with the test body.
  OnMessage() = nullptr;
  host::test::Reset();
}

std::vector<Received>& HostTest::Log() {
  static std::vector<Received> log;
  return log;
}

std::vector<UINT> HostTest::Messages(HWND only) {
  std::vector<UINT> out;
  for (const Received& r : Log())
    if (!only || r.hWnd == only) out.push_back(r.message);
  return out;
}

std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>& HostTest::OnMessage() {
  static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> handler;
  return handler;
}

LRESULT CALLBACK HostTest::Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Log().push_back({hWnd, message, wParam, lParam});
  if (OnMessage()) return OnMessage()(hWnd, message, wParam, lParam);
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

void HostTest::RegisterTestClass() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &HostTest::Procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  wc.lpszClassName = u"TestClass";
  ASSERT_NE(RegisterClassW(&wc), 0);
}

// Needs RegisterTestClass first, since it names that class.
HWND HostTest::Create(DWORD style, int width, int height) {
  return CreateWindowExW(0, u"TestClass", u"Test", style, 10, 20, width, height, GetDesktopWindow(),
                         nullptr, GetModuleHandleW(nullptr), nullptr);
}
