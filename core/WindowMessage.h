// A window message as the window procedure hands it to the world.
#pragma once

#include <windows.h>

struct WindowMessage {
  HWND hWnd;
  UINT uMessage;
  WPARAM wParam;
  LPARAM lParam;  // pointer messages carry design coordinates once the window layer converted them
  DWORD adwReserved[3];  // always 0
};
