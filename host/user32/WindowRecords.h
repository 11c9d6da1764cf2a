// The host's record of each window, and the state changes that send Windows messages.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <windows.h>

struct SDL_Window;

namespace host {

struct Window {
  HWND handle = nullptr;
  ATOM classAtom = 0;
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  std::u16string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT rect = {0, 0, 0, 0};  // screen coordinates; the client area, as there is no frame
  bool visible = false;
  bool iconic = false;
  bool maximized = false;
  bool destroying = false;   // between WM_DESTROY and the end of DestroyWindow
  SDL_Window* sdl = nullptr;
  std::map<std::u16string, HANDLE> properties;  // names folded to lower case
};

// The live window of a handle, or nullptr (stale, destroyed, the desktop, NULL).
Window* FindWindowRecord(HWND hWnd);
Window* WindowOfSdl(SDL_Window* sdl);
// The SDL window a renderer draws into (nullptr for a stale handle).
SDL_Window* SdlWindowOf(HWND hWnd);
Window* WindowOfSdlId(unsigned int windowId);
// Live windows in creation order.
std::vector<HWND> LiveWindows();
bool ClassHasWindows(ATOM atom);
// Destroys every window without sending anything (test reset, end of the program).
void DiscardAllWindows();
bool IsDesktop(HWND hWnd);

// Calls the procedure; 0 when the window is gone.
LRESULT Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Activation and focus (one active window, which also has the focus). Each change sends
// WM_ACTIVATE (WA_ACTIVE / WA_INACTIVE), then WM_KILLFOCUS / WM_SETFOCUS. NULL deactivates.
void SetActive(HWND hWnd);
void SetFocusTo(HWND hWnd);
HWND ActiveWindow();
HWND FocusWindow();
void ResetActivation();

// State changes reported by SDL, applied when they differ from the record; each sends WM_SIZE.
void NoteSdlSize(HWND hWnd);
void NoteSdlPosition(HWND hWnd);
void NoteSdlMinimized(HWND hWnd, bool minimized);

// The display mode the program asked for puts its full-screen windows in desktop full screen.
bool DisplayIsFullscreen();
void ApplyDisplayMode(Window& window);

// Text compare ignoring ASCII case, as Windows does for class and property names.
std::u16string FoldCase(const char16_t* text);

}  // namespace host
