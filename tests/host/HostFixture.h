// A fresh host for each test, and a window procedure that records what it receives.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <host_test.h>
#include <windows.h>

struct Received {
  HWND hWnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class HostTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers the class "TestClass" whose procedure records into Log() (then calls OnMessage
  // when set, else DefWindowProcW).
  void RegisterTestClass();
  HWND Create(DWORD style = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
              int width = 320, int height = 200);

  static std::vector<Received>& Log();
  // The messages of the log, in order, optionally only those of one window.
  static std::vector<UINT> Messages(HWND only = nullptr);
  static std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>& OnMessage();
  static LRESULT CALLBACK Procedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
};
