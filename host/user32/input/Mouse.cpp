// Pointer events become the Windows mouse messages; SetCapture keeps them on one window.
#include <SDL.h>

#include "sdl/Video.h"
#include "user32/MessageQueue.h"
#include "user32/WindowRecords.h"
#include "user32/input/Input.h"
#include "user32/input/Keys.h"

namespace host {

namespace {

// May still name a window that has since been destroyed, so it is read through CaptureWindow where
// a live window is needed.
HWND g_capture = nullptr;
// Kept from the translated events, as for the keys.
Uint32 g_buttons = 0;

// Only these three buttons are tracked; the extra side buttons in SDL's state are masked off.
const Uint32 kButtonMask = SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK;

struct Point {
  int x;
  int y;
};

// Gives the capture window while it is alive. A stale handle is cleared on the way, which ends the
// capture without a WM_CAPTURECHANGED.
Window* CaptureWindow() {
  Window* window = FindWindowRecord(g_capture);
  if (window && !window->destroying) return window;
  g_capture = nullptr;
  return nullptr;
}

Window* LiveWindowOfSdlId(Uint32 windowId) {
  Window* window = WindowOfSdlId(windowId);
  return window && !window->destroying ? window : nullptr;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// SDL reports points of the SDL window; in full screen that can be larger than the client
// area the program asked for, which the renderer stretches over it.
Point ClientOfSdl(const Window& window, int x, int y) {
  int sdlWidth = 0, sdlHeight = 0;
  SDL_GetWindowSize(window.sdl, &sdlWidth, &sdlHeight);
  int width = Width(window.rect), height = Height(window.rect);
  Point p = {x, y};
  // With a client area 640 wide in an SDL window 1920 wide, x = 960 becomes 320. The product is
  // taken in 64 bits so that it cannot overflow, and each axis is scaled by itself.
  if (sdlWidth > 0 && width > 0 && sdlWidth != width) p.x = (int)((int64_t)x * width / sdlWidth);
  if (sdlHeight > 0 && height > 0 && sdlHeight != height)
    p.y = (int)((int64_t)y * height / sdlHeight);
  return p;
}

// The point on the screen, from the window SDL measured it in (or the global state).
Point ScreenOf(Uint32 windowId, int x, int y) {
  if (Window* source = LiveWindowOfSdlId(windowId)) {
    Point client = ClientOfSdl(*source, x, y);
    // The window's rect is in screen coordinates, so its corner is added to the client point.
    return {source->rect.left + client.x, source->rect.top + client.y};
  }
  Point global = {0, 0};
  if (VideoStarted()) SDL_GetGlobalMouseState(&global.x, &global.y);
  return global;
}

// Each coordinate goes into 16 bits with its sign kept: -5 is stored as 0xFFFB, which reads back
// as -5 through a SHORT.
LPARAM PackPoint(Point p) { return MAKELPARAM((WORD)(SHORT)p.x, (WORD)(SHORT)p.y); }

// Windows sends pointer messages to the capture window wherever the pointer is, otherwise to
// the window under it.
bool PointerTarget(Uint32 windowId, int x, int y, HWND& target, Point& client) {
  if (Window* capture = CaptureWindow()) {
    Point screen = ScreenOf(windowId, x, y);
    target = capture->handle;
    // Not limited to the client area: a pointer at screen x = 500 and a capture window starting at
    // 600 give x = -100, as a program following a drag expects.
    client = {screen.x - capture->rect.left, screen.y - capture->rect.top};
    return true;
  }
  Window* window = LiveWindowOfSdlId(windowId);
  if (!window) return false;
  client = ClientOfSdl(*window, x, y);
  // The right and bottom edges are outside: a width of 640 accepts 0 to 639.
  if (client.x < 0 || client.y < 0 || client.x >= Width(window->rect) ||
      client.y >= Height(window->rect))
    return false;
  target = window->handle;
  return true;
}

struct ButtonMessages {
  UINT down;
  UINT up;
};

bool MessagesOf(Uint8 button, ButtonMessages& out) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      out = {WM_LBUTTONDOWN, WM_LBUTTONUP};
      return true;
    case SDL_BUTTON_MIDDLE:
      out = {WM_MBUTTONDOWN, WM_MBUTTONUP};
      return true;
    case SDL_BUTTON_RIGHT:
      out = {WM_RBUTTONDOWN, WM_RBUTTONUP};
      return true;
    default:
      return false;
  }
}

// Every change of capture that tells the old window goes through here. The new handle is stored
// before the message is sent, so a handler that calls GetCapture already sees the new state.
void MoveCapture(HWND newCapture) {
  HWND old = g_capture;
  g_capture = newCapture;
  // SDL's own capture makes it report the pointer outside the window as well.
  if (VideoStarted()) SDL_CaptureMouse(newCapture ? SDL_TRUE : SDL_FALSE);
  Window* window = FindWindowRecord(old);
  // The old window is told only if it still lives and really loses the capture.
  if (window && !window->destroying && old != newCapture)
    Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(newCapture));
}

}  // namespace

bool MouseButtonHeld(int virtualKey) {
  switch (virtualKey) {
    case VK_LBUTTON:
      return (g_buttons & SDL_BUTTON_LMASK) != 0;
    case VK_RBUTTON:
      return (g_buttons & SDL_BUTTON_RMASK) != 0;
    case VK_MBUTTON:
      return (g_buttons & SDL_BUTTON_MMASK) != 0;
    default:
      return false;
  }
}

// Reads the tracked state, so callers update g_buttons first.
WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (g_buttons & SDL_BUTTON_LMASK) flags |= MK_LBUTTON;
  if (g_buttons & SDL_BUTTON_RMASK) flags |= MK_RBUTTON;
  if (g_buttons & SDL_BUTTON_MMASK) flags |= MK_MBUTTON;
  if (VirtualKeyDown(VK_SHIFT)) flags |= MK_SHIFT;
  if (VirtualKeyDown(VK_CONTROL)) flags |= MK_CONTROL;
  return flags;
}

void TranslateMouseMotion(const SDL_MouseMotionEvent& event) {
  // A motion event carries the state of all buttons, so it replaces the tracked state and corrects
  // it if a press or release went unseen.
  g_buttons = event.state & kButtonMask;
  HWND target = nullptr;
  Point client;
  if (!PointerTarget(event.windowID, event.x, event.y, target, client)) return;
  QueueInput(target, WM_MOUSEMOVE, MouseKeyFlags(), PackPoint(client));
}

void TranslateMouseButton(const SDL_MouseButtonEvent& event) {
  ButtonMessages messages;
  // Other buttons have no message here and leave the tracked state alone.
  if (!MessagesOf(event.button, messages)) return;
  bool down = event.type == SDL_MOUSEBUTTONDOWN;
  // wParam tells the buttons as they are after this one.
  if (down)
    g_buttons |= SDL_BUTTON(event.button);
  else
    g_buttons &= ~SDL_BUTTON(event.button);
  HWND target = nullptr;
  Point client;
  if (!PointerTarget(event.windowID, event.x, event.y, target, client)) return;
  QueueInput(target, down ? messages.down : messages.up, MouseKeyFlags(), PackPoint(client));
}

void TranslateMouseWheel(const SDL_MouseWheelEvent& event) {
  int notches = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
  if (notches == 0) return;  // sideways only
  int delta = notches * WHEEL_DELTA;
  // The delta has to fit a signed 16-bit word and stay a whole number of notches. 300 notches
  // would be 36000; 32767 / 120 is 273, so 32760 is sent instead.
  if (delta > 32767) delta = 32767 / WHEEL_DELTA * WHEEL_DELTA;
  if (delta < -32768) delta = -32768 / WHEEL_DELTA * WHEEL_DELTA;
  // The wheel belongs to the capture window, else to the window under the pointer, else to
  // the focus window.
  HWND target = nullptr;
  if (Window* capture = CaptureWindow())
    target = capture->handle;
  else if (Window* source = LiveWindowOfSdlId(event.windowID))
    target = source->handle;
  else if (Window* focus = FindWindowRecord(FocusWindow()))
    target = focus->destroying ? nullptr : focus->handle;
  if (!target) return;
  WPARAM wParam = MAKEWPARAM((WORD)MouseKeyFlags(), (WORD)(SHORT)delta);
  // WM_MOUSEWHEEL carries screen coordinates, unlike the button and move messages, which carry
  // client ones.
  Point screen = ScreenOf(event.windowID, event.mouseX, event.mouseY);
  QueueInput(target, WM_MOUSEWHEEL, wParam, PackPoint(screen));
}

void NoteFocusLost(HWND hWnd) {
  // The null test keeps a missing window from matching an empty capture.
  if (hWnd && g_capture == hWnd) MoveCapture(nullptr);
}

// Drops the capture without sending WM_CAPTURECHANGED, so no window procedure runs during a reset.
void ResetMouse() {
  g_buttons = 0;
  if (g_capture && VideoStarted()) SDL_CaptureMouse(SDL_FALSE);
  g_capture = nullptr;
}

}  // namespace host

HWND SetCapture(HWND hWnd) {
  // CaptureWindow is called first because it clears a stale handle; the previous window returned
  // is a live one or null.
  HWND previous = host::CaptureWindow() ? host::g_capture : nullptr;
  if (!hWnd) {
    host::MoveCapture(nullptr);
    return previous;
  }
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window || window->destroying) {
    // A bad handle leaves the present capture as it was.
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (previous != hWnd) {
    host::MoveCapture(hWnd);
  } else if (host::VideoStarted()) {
    // Capturing the same window again sends it no message, but SDL is asked once more to hold the
    // mouse.
    SDL_CaptureMouse(SDL_TRUE);
  }
  return previous;
}

BOOL ReleaseCapture(void) {
  if (host::CaptureWindow()) host::MoveCapture(nullptr);
  // Succeeds even when nothing was captured.
  return TRUE;
}

HWND GetCapture(void) {
  host::Window* window = host::CaptureWindow();
  return window ? window->handle : nullptr;
}
