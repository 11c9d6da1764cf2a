// Showing, minimising, moving and activating windows, and the messages those changes send.
#include <SDL.h>

#include "sdl/Video.h"
#include "testing/Resets.h"
#include "user32/WindowRecords.h"

namespace host {

namespace {

// The activation and the focus are plain handles, not owners. DestroyWindow must clear them before
// a window's record goes, and code that sends a message must read them again afterwards, as the
// procedure may have changed them.
HWND g_active = nullptr;
HWND g_focus = nullptr;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The high word of WM_ACTIVATE's wParam tells whether the window is minimised: WA_ACTIVE for an
// iconic window gives 0x00010001.
WPARAM ActivateParam(WORD state, HWND hWnd) {
  Window* window = FindWindowRecord(hWnd);
  return MAKELONG(state, window && window->iconic ? 1 : 0);
}

// Takes the handle and looks the record up itself, so callers may use it after a message that
// could have destroyed the window. The size goes into two 16-bit halves: 640 x 480 becomes
// 0x01E00280.
void SendSize(HWND hWnd) {
  Window* window = FindWindowRecord(hWnd);
  if (!window) return;
  if (window->iconic) {
    Send(hWnd, WM_SIZE, SIZE_MINIMIZED, 0);
  } else {
    Send(hWnd, WM_SIZE, window->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
         MAKELONG(Width(window->rect), Height(window->rect)));
  }
}

// SDL's desktop full screen flag includes this bit, so the test covers both kinds of full screen.
bool SdlFullscreen(const Window& window) {
  return (SDL_GetWindowFlags(window.sdl) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Makes the window visible; true when it was hidden.
bool Reveal(Window& window) {
  if (window.visible) return false;
  window.visible = true;
  SDL_ShowWindow(window.sdl);
  return true;
}

}  // namespace

HWND ActiveWindow() { return g_active; }
HWND FocusWindow() { return g_focus; }

void ResetActivation() {
  g_active = nullptr;
  g_focus = nullptr;
}

void SetFocusTo(HWND hWnd) {
  if (hWnd == g_focus) return;
  HWND old = g_focus;
  // Set before anything is sent, so a WM_KILLFOCUS handler that calls GetFocus already sees the
  // new window.
  g_focus = hWnd;
  if (old) Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
  // If the WM_KILLFOCUS handler moved the focus again, the nested call has sent its own messages,
  // and this WM_SETFOCUS would reach a window without the focus.
  if (hWnd && g_focus == hWnd) Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

void SetActive(HWND hWnd) {
  if (hWnd == g_active) {
    // The window is active already but another one has the focus: only the focus moves, without
    // WM_ACTIVATE.
    if (hWnd && g_focus != hWnd) SetFocusTo(hWnd);
    return;
  }
  HWND old = g_active;
  g_active = hWnd;
  if (old) Send(old, WM_ACTIVATE, ActivateParam(WA_INACTIVE, old), reinterpret_cast<LPARAM>(hWnd));
  // The old window's procedure may have moved the activation elsewhere meanwhile.
  if (g_active != hWnd) return;
  if (hWnd) {
    if (Window* window = FindWindowRecord(hWnd)) {
      if (RealDisplay()) SDL_RaiseWindow(window->sdl);
    }
    Send(hWnd, WM_ACTIVATE, ActivateParam(WA_ACTIVE, hWnd), reinterpret_cast<LPARAM>(old));
    // The same check as after the deactivation: when this handler activated another window, the
    // focus belongs to that later call.
    if (g_active != hWnd) return;
  }
  // With NULL this takes the focus away too, so no window keeps the keyboard without being active.
  SetFocusTo(hWnd);
}

void NoteSdlSize(HWND hWnd) {
  Window* window = FindWindowRecord(hWnd);
  // In full screen the program keeps the size it asked for; the renderer scales to the screen.
  if (!window || SdlFullscreen(*window)) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window->sdl, &width, &height);
  // Updated before the size comparison, so the flag is right even when the size stayed the same,
  // and SendSize below can report SIZE_MAXIMIZED.
  window->maximized = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) != 0;
  // A size that SetWindowPos has already stored comes back from SDL unchanged and ends here,
  // without a second WM_SIZE.
  if (width == Width(window->rect) && height == Height(window->rect)) return;
  window->rect.right = window->rect.left + width;
  window->rect.bottom = window->rect.top + height;
  // A minimised window only has its record updated; the WM_SIZE sent when it is restored carries
  // the new size.
  if (!window->iconic) SendSize(hWnd);
}

void NoteSdlPosition(HWND hWnd) {
  Window* window = FindWindowRecord(hWnd);
  if (!window || SdlFullscreen(*window)) return;
  int x = 0, y = 0;
  SDL_GetWindowPosition(window->sdl, &x, &y);
  // The right side is built from the old rectangle before the assignment, so the size is kept. No
  // message is sent for a move.
  window->rect = {x, y, x + Width(window->rect), y + Height(window->rect)};
}

void NoteSdlMinimized(HWND hWnd, bool minimized) {
  Window* window = FindWindowRecord(hWnd);
  // ShowWindow sets iconic before it calls SDL, so SDL's report of that same change finds nothing
  // new and stops here.
  if (!window || window->iconic == minimized) return;
  window->iconic = minimized;
  SendSize(hWnd);
  if (minimized && g_active == hWnd) SetActive(nullptr);
}

}  // namespace host

// The result is whether the window was visible before, not whether the call worked. Each case
// changes the record and SDL first; WM_SIZE and the activation follow after the switch, when the
// record is complete.
BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window || window->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool wasVisible = window->visible;
  bool sizeNews = false;
  bool activate = false;
  switch (nCmdShow) {
    case SW_HIDE:
      if (!window->visible) return FALSE;
      window->visible = false;
      SDL_HideWindow(window->sdl);
      if (host::ActiveWindow() == hWnd) host::SetActive(nullptr);
      return TRUE;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
      sizeNews = host::Reveal(*window);
      if (!window->iconic) {
        window->iconic = true;
        SDL_MinimizeWindow(window->sdl);
        sizeNews = true;
      }
      // The other two minimising commands leave this false and reach the branch below that takes
      // the activation away.
      activate = nCmdShow == SW_SHOWMINIMIZED;
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    case SW_SHOWNOACTIVATE:
      sizeNews = host::Reveal(*window);
      if (window->iconic || window->maximized) {
        window->iconic = false;
        // The rectangle may still hold the maximised size here. If SDL then reports another size,
        // NoteSdlSize stores it and sends a further WM_SIZE.
        window->maximized = false;
        SDL_RestoreWindow(window->sdl);
        sizeNews = true;
      }
      activate = nCmdShow != SW_SHOWNOACTIVATE;
      break;
    case SW_SHOWMAXIMIZED:
      sizeNews = host::Reveal(*window);
      if (window->iconic) {
        window->iconic = false;
        sizeNews = true;
      }
      // The new size arrives from SDL once the window manager has applied it.
      SDL_MaximizeWindow(window->sdl);
      activate = true;
      break;
    case SW_SHOW:
      sizeNews = host::Reveal(*window);
      activate = true;
      break;
    case SW_SHOWNA:
      sizeNews = host::Reveal(*window);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return wasVisible;
  }
  if (sizeNews) host::SendSize(hWnd);
  // The WM_SIZE handler may have destroyed or hidden the window, so the old pointer can't be used
  // and a hidden window isn't activated.
  window = host::FindWindowRecord(hWnd);
  if (!window || !window->visible) return wasVisible;
  if (activate) {
    host::SetActive(hWnd);
  } else if (window->iconic && host::ActiveWindow() == hWnd && nCmdShow != SW_SHOWMINIMIZED) {
    host::SetActive(nullptr);  // a minimised window gives up the activation
  }
  return wasVisible;
}

// Only tells whether the handle is live; nothing is painted or sent.
BOOL UpdateWindow(HWND hWnd) { return host::FindWindowRecord(hWnd) ? TRUE : FALSE; }

BOOL IsIconic(HWND hWnd) {
  host::Window* window = host::FindWindowRecord(hWnd);
  return window && window->iconic;
}

HWND SetFocus(HWND hWnd) {
  // Read before the change, because it is the call's result.
  HWND previous = host::FocusWindow();
  if (!hWnd) {
    host::SetFocusTo(nullptr);
    return previous;
  }
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window || window->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // Focusing a window of an inactive top-level window activates it, as on Windows.
  host::SetActive(hWnd);
  return previous;
}

HWND GetFocus(void) { return host::FocusWindow(); }
HWND GetActiveWindow(void) { return host::ActiveWindow(); }
HWND GetForegroundWindow(void) { return host::ActiveWindow(); }

BOOL SetForegroundWindow(HWND hWnd) {
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window || window->destroying) return FALSE;
  // Raised here as well because SetActive returns early for a window that is already active.
  if (host::RealDisplay()) SDL_RaiseWindow(window->sdl);
  host::SetActive(hWnd);
  return TRUE;
}

// Works out the new rectangle, stores it, passes it to SDL, and only then shows or hides and sends
// messages, so a handler that asks for the size gets the new one.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window || window->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!(uFlags & SWP_NOZORDER)) {
    // Only these two special values have an effect; other values of hWndInsertAfter leave the
    // stacking as it is.
    if (hWndInsertAfter == HWND_TOPMOST) SDL_SetWindowAlwaysOnTop(window->sdl, SDL_TRUE);
    if (hWndInsertAfter == HWND_NOTOPMOST) SDL_SetWindowAlwaysOnTop(window->sdl, SDL_FALSE);
  }
  RECT rect = window->rect;
  // A move keeps the size, and the size step below starts from the moved corner: a move to 10,20
  // with a size of 300 x 200 ends at 310,220.
  if (!(uFlags & SWP_NOMOVE)) rect = {X, Y, X + host::Width(rect), Y + host::Height(rect)};
  if (!(uFlags & SWP_NOSIZE)) {
    rect.right = rect.left + (cx > 0 ? cx : 0);
    rect.bottom = rect.top + (cy > 0 ? cy : 0);
  }
  bool resized = host::Width(rect) != host::Width(window->rect) ||
                 host::Height(rect) != host::Height(window->rect);
  window->rect = rect;
  // In full screen SDL keeps these for when the window goes back to a window.
  if (!(uFlags & SWP_NOMOVE)) SDL_SetWindowPosition(window->sdl, rect.left, rect.top);
  if (!(uFlags & SWP_NOSIZE)) {
    // SDL needs at least one pixel each way, while the record keeps the 0 the program asked for.
    SDL_SetWindowSize(window->sdl, host::Width(rect) > 0 ? host::Width(rect) : 1,
                      host::Height(rect) > 0 ? host::Height(rect) : 1);
  }
  bool revealed = false;
  // Hiding is handled first and ends the call, so SWP_SHOWWINDOW has no effect beside it.
  if (uFlags & SWP_HIDEWINDOW) {
    if (window->visible) {
      window->visible = false;
      SDL_HideWindow(window->sdl);
      if (host::ActiveWindow() == hWnd) host::SetActive(nullptr);
    }
    return TRUE;
  }
  if (uFlags & SWP_SHOWWINDOW) revealed = host::Reveal(*window);
  if ((resized || revealed) && !window->iconic) host::SendSize(hWnd);
  // Looked up again, as the WM_SIZE handler may have destroyed the window.
  window = host::FindWindowRecord(hWnd);
  if (window && window->visible && !(uFlags & SWP_NOACTIVATE)) host::SetActive(hWnd);
  return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect) return FALSE;
  if (host::IsDesktop(hWnd)) {
    return SetRect(lpRect, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  *lpRect = window->rect;
  return TRUE;
}

// The window rectangle moved to the origin: 100,50,740,530 becomes 0,0,640,480.
BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  if (!lpRect) return FALSE;
  RECT rect;
  if (!GetWindowRect(hWnd, &rect)) return FALSE;
  return SetRect(lpRect, 0, 0, host::Width(rect), host::Height(rect));
}

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom) {
  if (!lprc) return FALSE;
  *lprc = {xLeft, yTop, xRight, yBottom};
  return TRUE;
}

// Windows have no frame here, so the client rectangle already is the window rectangle and stays
// unchanged.
BOOL AdjustWindowRect(LPRECT lpRect, DWORD, BOOL) { return lpRect ? TRUE : FALSE; }
