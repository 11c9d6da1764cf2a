// Cursor confinement and visibility.
#include <SDL.h>

#include "sdl/Video.h"
#include "testing/Resets.h"
#include "user32/WindowRecords.h"

namespace host {

namespace {

int g_showCount = 0;

void ReleaseAll() {
  for (HWND hWnd : LiveWindows())
    if (Window* window = FindWindowRecord(hWnd)) SDL_SetWindowMouseRect(window->sdl, nullptr);
}

}  // namespace

void ResetCursor() {
  g_showCount = 0;
  if (VideoStarted()) {
    ReleaseAll();
    SDL_ShowCursor(SDL_ENABLE);
  }
}

}  // namespace host

// The cursor can only be held inside one of the program's windows: the active one, limited to
// the part of the rectangle that lies on it.
BOOL ClipCursor(const RECT* lpRect) {
  host::ReleaseAll();
  if (!lpRect) return TRUE;
  host::Window* window = host::FindWindowRecord(host::ActiveWindow());
  if (!window) return TRUE;
  const RECT& area = window->rect;
  LONG left = lpRect->left > area.left ? lpRect->left : area.left;
  LONG top = lpRect->top > area.top ? lpRect->top : area.top;
  LONG right = lpRect->right < area.right ? lpRect->right : area.right;
  LONG bottom = lpRect->bottom < area.bottom ? lpRect->bottom : area.bottom;
  if (right <= left || bottom <= top) return TRUE;
  SDL_Rect inside = {left - area.left, top - area.top, right - left, bottom - top};
  SDL_SetWindowMouseRect(window->sdl, &inside);
  return TRUE;
}

int ShowCursor(BOOL bShow) {
  host::g_showCount += bShow ? 1 : -1;
  if (host::VideoStarted()) SDL_ShowCursor(host::g_showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return host::g_showCount;
}
