// Windows: the table of live windows, creation and destruction, titles and properties.
#include <SDL.h>

#include <memory>

#include <host_test.h>

#include "common/Utf.h"
#include "sdl/Video.h"
#include "user32/MessageQueue.h"
#include "user32/Timers.h"
#include "user32/WindowClasses.h"
#include "user32/WindowRecords.h"

namespace host {

namespace {

// Handle values only ever grow, so a stale handle can never name a newer window.
uintptr_t g_nextHandle = 0x10020;
// Lies below the first window handle and has no entry in g_windows. FindWindowRecord therefore
// returns nullptr for it, and functions that accept the desktop must ask IsDesktop.
const uintptr_t kDesktopHandle = 0x10010;
// Owns the records. As handles grow, the order of the keys is the order of creation. A Window
// keeps its address until it is erased, but any message sent may lead to that, so pointers are
// looked up again afterwards.
std::map<uintptr_t, std::unique_ptr<Window>> g_windows;

uintptr_t Key(HWND hWnd) { return reinterpret_cast<uintptr_t>(hWnd); }

// Used when nWidth is CW_USEDEFAULT; nHeight is then ignored.
const int kDefaultWidth = 640;
const int kDefaultHeight = 480;

SDL_Window* CreateSdlWindow(const std::string& title, int x, int y, int width, int height,
                            DWORD style) {
  // SDL reads these attributes when it creates the window, so they must be set before that call.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  // WS_CAPTION is two bits, one of them WS_BORDER, so the whole mask is compared: a popup with
  // only WS_BORDER still counts as having no caption.
  if ((style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  return SDL_CreateWindow(title.c_str(), x, y, width > 0 ? width : 1, height > 0 ? height : 1,
                          flags);
}

}  // namespace

Window* FindWindowRecord(HWND hWnd) {
  auto it = g_windows.find(Key(hWnd));
  return it == g_windows.end() ? nullptr : it->second.get();
}

Window* WindowOfSdl(SDL_Window* sdl) {
  // SDL_GetWindowFromID gives NULL for an unknown id, which WindowOfSdlId passes straight on.
  if (!sdl) return nullptr;
  for (auto& entry : g_windows)
    if (entry.second->sdl == sdl) return entry.second.get();
  return nullptr;
}

Window* WindowOfSdlId(unsigned int windowId) { return WindowOfSdl(SDL_GetWindowFromID(windowId)); }

// Gives a copy of the handles, so a caller can loop over it while windows are created or
// destroyed; each handle may be stale by the time it is used.
std::vector<HWND> LiveWindows() {
  std::vector<HWND> out;
  for (auto& entry : g_windows) out.push_back(entry.second->handle);
  return out;
}

// A window counts until DestroyWindow has erased it, so its class can't be unregistered from
// within its own WM_DESTROY.
bool ClassHasWindows(ATOM atom) {
  for (auto& entry : g_windows)
    if (entry.second->classAtom == atom) return true;
  return false;
}

void DiscardAllWindows() {
  for (auto& entry : g_windows)
    if (entry.second->sdl) SDL_DestroyWindow(entry.second->sdl);
  // g_nextHandle keeps its value, so handles from before the reset stay stale.
  g_windows.clear();
}

bool IsDesktop(HWND hWnd) { return Key(hWnd) == kDesktopHandle; }

// Calls the procedure directly, before returning. It may destroy the window or send further
// messages, so no Window pointer taken before this call may be used after it.
LRESULT Send(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = FindWindowRecord(hWnd);
  if (!window || !window->procedure) return 0;
  return window->procedure(hWnd, message, wParam, lParam);
}

std::u16string FoldCase(const char16_t* text) {
  std::u16string out;
  if (!text) return out;
  for (; *text; ++text) {
    char16_t c = *text;
    // Only A to Z change: "ÄB" becomes "Äb".
    out += (c >= u'A' && c <= u'Z') ? (char16_t)(c - u'A' + u'a') : c;
  }
  return out;
}

SDL_Window* SdlWindowOf(HWND hWnd) {
  Window* window = FindWindowRecord(hWnd);
  return window ? window->sdl : nullptr;
}

namespace test {

SDL_Window* SdlWindowOf(HWND hWnd) { return host::SdlWindowOf(hWnd); }

}  // namespace test

namespace {

// Property names may be atoms; those get a key no text can produce.
std::u16string PropertyKey(LPCWSTR name) {
  uintptr_t value = reinterpret_cast<uintptr_t>(name);
  if (value < 0x10000) {
    // FoldCase stops at the first zero, so no text gives a key that begins with one. The atom 0x41
    // becomes a zero followed by 0x41, while the text "A" becomes "a".
    std::u16string key(1, u'\0');
    key += (char16_t)value;
    return key;
  }
  return FoldCase(name);
}

}  // namespace

}  // namespace host

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                     int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                     HINSTANCE hInstance, LPVOID lpParam) {
  const host::WindowClass* cls = host::FindClass(lpClassName);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (hWndParent && !host::IsDesktop(hWndParent) && !host::FindWindowRecord(hWndParent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!host::EnsureVideo()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }

  // X alone decides for both coordinates, and nWidth below for both sizes, so a CW_USEDEFAULT in Y
  // or nHeight isn't looked for.
  bool defaultPosition = X == CW_USEDEFAULT;
  bool defaultSize = nWidth == CW_USEDEFAULT;
  int width = defaultSize ? host::kDefaultWidth : (nWidth > 0 ? nWidth : 0);
  int height = defaultSize ? host::kDefaultHeight : (nHeight > 0 ? nHeight : 0);
  std::u16string title = lpWindowName ? lpWindowName : u"";
  SDL_Window* sdl = host::CreateSdlWindow(
      host::ToUtf8(title.c_str()), defaultPosition ? (int)SDL_WINDOWPOS_UNDEFINED : X,
      defaultPosition ? (int)SDL_WINDOWPOS_UNDEFINED : Y, width, height, dwStyle);
  if (!sdl) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Asks where SDL put the window, so that the record and WM_CREATE get real coordinates instead
  // of CW_USEDEFAULT.
  if (defaultPosition) SDL_GetWindowPosition(sdl, &X, &Y);

  auto window = std::make_unique<host::Window>();
  HWND hWnd = reinterpret_cast<HWND>(host::g_nextHandle);
  host::g_nextHandle += 4;
  window->handle = hWnd;
  window->classAtom = cls->atom;
  window->procedure = cls->description.lpfnWndProc;
  window->instance = hInstance;
  window->title = title;
  // These three states live in fields of the record. The untouched dwStyle still goes to WM_CREATE
  // and decides at the end whether to show the window.
  window->style = dwStyle & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  window->exStyle = dwExStyle;
  window->rect = {X, Y, X + width, Y + height};
  window->sdl = sdl;
  host::Window& record = *window;
  // The record must be in the table before WM_CREATE, or Send would not find the window and the
  // handler could not use its handle.
  host::g_windows[host::Key(hWnd)] = std::move(window);
  host::ApplyDisplayMode(record);

  // A copy, so the class name given to WM_CREATE stays readable even if the handler destroys the
  // window and unregisters the class.
  std::u16string className = cls->name;
  CREATESTRUCTW create = {};
  create.lpCreateParams = lpParam;
  create.hInstance = hInstance;
  create.hMenu = hMenu;
  create.hwndParent = hWndParent;
  create.cy = height;
  create.cx = width;
  create.y = Y;
  create.x = X;
  create.style = (LONG)dwStyle;
  create.lpszName = title.c_str();
  create.lpszClass = className.c_str();
  create.dwExStyle = dwExStyle;
  LRESULT created = host::Send(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create));
  // The handler may have destroyed the window itself; then nothing is left to destroy or show.
  if (!host::FindWindowRecord(hWnd)) return nullptr;
  // -1 refuses the creation. The window is destroyed the normal way, so its procedure still gets
  // WM_DESTROY and WM_NCDESTROY.
  if (created == -1) {
    DestroyWindow(hWnd);
    return nullptr;
  }
  if (dwStyle & WS_VISIBLE) ShowWindow(hWnd, (dwStyle & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
  return host::FindWindowRecord(hWnd) ? hWnd : nullptr;
}

BOOL DestroyWindow(HWND hWnd) {
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window || window->destroying) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Set before any message goes out: a DestroyWindow from within a handler then fails instead of
  // starting over, and ShowWindow, SetFocus and SetWindowPos refuse the window.
  window->destroying = true;
  if (window->visible) {
    window->visible = false;
    SDL_HideWindow(window->sdl);
  }
  // Done while the record still exists, so the window hears that it lost the activation or the
  // focus. SetActive also clears the focus; the second branch is for a window that has only the
  // focus.
  if (host::ActiveWindow() == hWnd)
    host::SetActive(nullptr);
  else if (host::FocusWindow() == hWnd)
    host::SetFocusTo(nullptr);
  host::Send(hWnd, WM_DESTROY, 0, 0);
  host::Send(hWnd, WM_NCDESTROY, 0, 0);

  // After the last message, because the handlers above could still set timers or post messages for
  // this window.
  host::RemoveTimersOf(hWnd);
  host::DropMessagesOf(hWnd);
  window = host::FindWindowRecord(hWnd);
  if (window) {
    if (window->sdl) SDL_DestroyWindow(window->sdl);
    host::g_windows.erase(host::Key(hWnd));
  }
  // Whatever the procedures did meanwhile, a dead window is neither active nor focused.
  if (host::ActiveWindow() == hWnd || host::FocusWindow() == hWnd) host::ResetActivation();
  return TRUE;
}

BOOL IsWindow(HWND hWnd) { return host::FindWindowRecord(hWnd) || host::IsDesktop(hWnd); }

BOOL IsWindowVisible(HWND hWnd) {
  if (host::IsDesktop(hWnd)) return TRUE;
  host::Window* window = host::FindWindowRecord(hWnd);
  return window && window->visible;
}

// Returns the oldest window that matches. A NULL class or title matches everything, and a window
// being destroyed is passed over.
HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  const host::WindowClass* cls = nullptr;
  if (lpClassName) {
    cls = host::FindClass(lpClassName);
    if (!cls) return nullptr;
  }
  std::u16string title = host::FoldCase(lpWindowName);
  for (auto& entry : host::g_windows) {
    const host::Window& window = *entry.second;
    if (window.destroying) continue;
    if (cls && window.classAtom != cls->atom) continue;
    if (lpWindowName && host::FoldCase(window.title.c_str()) != title) continue;
    return window.handle;
  }
  return nullptr;
}

HWND GetDesktopWindow(void) { return reinterpret_cast<HWND>(host::kDesktopHandle); }

// Changes the record and SDL's title directly, without a message to the window. NULL empties the
// title.
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  window->title = lpString ? lpString : u"";
  SDL_SetWindowTitle(window->sdl, host::ToUtf8(window->title.c_str()).c_str());
  return TRUE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (!lpString || nMaxCount <= 0) return 0;
  // Ended before the lookup, so the caller has an empty string even when the handle is stale.
  lpString[0] = 0;
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window) return 0;
  size_t n = window->title.size();
  // nMaxCount includes the closing zero: "Options" with 4 gives "Opt" and the result 3.
  if (n > (size_t)nMaxCount - 1) n = (size_t)nMaxCount - 1;
  window->title.copy(lpString, n);
  lpString[n] = 0;
  return (int)n;
}

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window || !lpString) return FALSE;
  // Replaces a value set before under the same name. Only the handle value is kept; it is dropped
  // with the window, and what it refers to isn't released.
  window->properties[host::PropertyKey(lpString)] = hData;
  return TRUE;
}

HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) {
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window || !lpString) return nullptr;
  auto it = window->properties.find(host::PropertyKey(lpString));
  return it == window->properties.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) {
  host::Window* window = host::FindWindowRecord(hWnd);
  if (!window || !lpString) return nullptr;
  auto it = window->properties.find(host::PropertyKey(lpString));
  if (it == window->properties.end()) return nullptr;
  // Read before the erase, which makes the iterator invalid.
  HANDLE data = it->second;
  window->properties.erase(it);
  return data;
}
