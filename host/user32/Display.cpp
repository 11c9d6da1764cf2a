// The screen size and the program's display mode, which is desktop full screen through SDL.
#include <SDL.h>

#include <host_test.h>

#include "sdl/Video.h"
#include "testing/Resets.h"
#include "user32/WindowRecords.h"

namespace host {

namespace {

bool g_fullscreen = false;
// Test override of the screen size; it counts only when both values are above 0.
int g_screenWidth = 0;
int g_screenHeight = 0;

bool IsFullscreenWindow(const Window& window) { return (window.style & WS_POPUP) != 0; }

void ApplyToAll() {
  for (HWND hWnd : LiveWindows())
    if (Window* window = FindWindowRecord(hWnd)) ApplyDisplayMode(*window);
}

}  // namespace

bool DisplayIsFullscreen() { return g_fullscreen; }

// Brings one window in line with g_fullscreen. Only WS_POPUP windows are made full screen; the
// others stay windowed even while the mode is on.
void ApplyDisplayMode(Window& window) {
  if (!window.sdl || window.destroying) return;
  Uint32 wanted = g_fullscreen && IsFullscreenWindow(window) ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
  // SDL_WINDOW_FULLSCREEN_DESKTOP has more than one bit, so the masked flags are compared as a
  // whole with the wanted value.
  Uint32 current = SDL_GetWindowFlags(window.sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (current == wanted) return;
  SDL_SetWindowFullscreen(window.sdl, wanted);
  if (!wanted) {
    // Back in a window, at the place and size the program last gave it.
    int width = window.rect.right - window.rect.left;
    int height = window.rect.bottom - window.rect.top;
    // SDL refuses sizes below 1, so an empty rectangle such as left 100, right 100 becomes 1 wide.
    SDL_SetWindowSize(window.sdl, width > 0 ? width : 1, height > 0 ? height : 1);
    SDL_SetWindowPosition(window.sdl, window.rect.left, window.rect.top);
  }
}

void ResetDisplay() {
  g_fullscreen = false;
  g_screenWidth = 0;
  g_screenHeight = 0;
}

namespace test {

void SetScreenSize(int width, int height) {
  g_screenWidth = width;
  g_screenHeight = height;
}

}  // namespace test

}  // namespace host

int GetSystemMetrics(int nIndex) {
  if (nIndex != SM_CXSCREEN && nIndex != SM_CYSCREEN) return 0;
  if (host::g_screenWidth > 0 && host::g_screenHeight > 0)
    return nIndex == SM_CXSCREEN ? host::g_screenWidth : host::g_screenHeight;
  // May start video; without a display the answer is 0.
  if (!host::EnsureVideo()) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  return nIndex == SM_CXSCREEN ? mode.w : mode.h;
}

LONG ChangeDisplaySettingsW(DEVMODEW* lpDevMode, DWORD dwFlags) {
  if (!lpDevMode) {
    // A null mode means back to the desktop, so the windows leave full screen.
    host::g_fullscreen = false;
    host::ApplyToAll();
    return DISP_CHANGE_SUCCESSFUL;
  }
  // A value is checked only when dmFields marks it as set: a zero width without DM_PELSWIDTH
  // passes. 32 bits per pixel is accepted, 33 is not.
  if (((lpDevMode->dmFields & DM_PELSWIDTH) && lpDevMode->dmPelsWidth == 0) ||
      ((lpDevMode->dmFields & DM_PELSHEIGHT) && lpDevMode->dmPelsHeight == 0) ||
      ((lpDevMode->dmFields & DM_BITSPERPEL) && lpDevMode->dmBitsPerPel > 32))
    return DISP_CHANGE_BADMODE;
  // Must come after the checks and before the flag is set, so that a test answers without touching
  // any window.
  if (dwFlags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  // The desktop keeps its mode; the program's full-screen windows cover it instead.
  host::g_fullscreen = true;
  host::ApplyToAll();
  return DISP_CHANGE_SUCCESSFUL;
}
