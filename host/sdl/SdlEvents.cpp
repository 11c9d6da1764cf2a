// Translation of SDL events into the Windows messages of the host's windows.
#include "sdl/SdlEvents.h"

#include <SDL.h>

#include "sdl/Video.h"
#include "user32/MessageQueue.h"
#include "user32/WindowRecords.h"
#include "user32/input/Input.h"

namespace host {

namespace {

void PostCloseOnce(HWND hWnd) {
  // SDL reports the close of the last window twice (the window's event and SDL_QUIT).
  if (!InputPending(hWnd, WM_CLOSE)) QueueInput(hWnd, WM_CLOSE, 0, 0);
}

// The SDL state is read back rather than the event's data, so late events of a change the
// program has already undone are harmless.
void TranslateWindowEvent(const SDL_WindowEvent& event) {
  Window* window = WindowOfSdlId(event.windowID);
  if (!window || window->destroying) return;
  HWND hWnd = window->handle;
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      PostCloseOnce(hWnd);
      break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      NoteSdlSize(hWnd);
      break;
    case SDL_WINDOWEVENT_MOVED:
      NoteSdlPosition(hWnd);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      NoteSdlMinimized(hWnd, (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0);
      NoteSdlSize(hWnd);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (window->visible) SetActive(hWnd);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      NoteFocusLost(hWnd);
      if (ActiveWindow() == hWnd) SetActive(nullptr);
      break;
    default:
      break;
  }
}

void Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(event.window);
      break;
    case SDL_QUIT:
      // Ctrl+C or the session ending: every window is asked to close.
      for (HWND hWnd : LiveWindows()) {
        Window* window = FindWindowRecord(hWnd);
        if (window && !window->destroying) PostCloseOnce(hWnd);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(event.key);
      break;
    case SDL_TEXTINPUT:
      TranslateText(event.text);
      break;
    case SDL_MOUSEMOTION:
      TranslateMouseMotion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateMouseButton(event.button);
      break;
    case SDL_MOUSEWHEEL:
      TranslateMouseWheel(event.wheel);
      break;
    default:
      break;
  }
}

// SDL types text only while text input runs, and WM_CHAR needs it as soon as a window holds
// the focus (whoever gave it).
void StartTextWithFocus() {
  if (FocusWindow() && !SDL_IsTextInputActive()) SDL_StartTextInput();
}

}  // namespace

void PumpSdlEvents() {
  if (!VideoStarted()) return;
  StartTextWithFocus();
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
    Translate(event);
  StartTextWithFocus();
}

}  // namespace host
