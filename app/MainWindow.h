// The main window of the program: its record, creation, placement and window procedure.
#pragma once

#include <windows.h>

class CManagedWorld;

// What the entry point keeps for the main window, so the world can re-create it later.
struct HostWindowInfo {
  HINSTANCE hInstance;
  HINSTANCE hPrevInstance;  // kept, never read
  LPWSTR szCommandLine;
  int iShowCommand;  // kept, never read: the window is shown with SW_SHOW
  HWND hWnd;         // 0 while no window exists
};

// Name of the window property that holds the world.
#define MAIN_WINDOW_WORLD_PROPERTY u"pWorld"

#define MAIN_STYLE_FULLSCREEN (WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU)
#define MAIN_STYLE_RESIZABLE                                                                  \
  (WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | \
   WS_MAXIMIZEBOX)
#define MAIN_STYLE_FIXED (WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX)

// Style of the main window for a mode; full screen wins over resizable.
DWORD GetWindowStyleForMode(bool fullscreen, bool resizable);
RECT GetWindowRectForMode(WORD width, WORD height, bool fullscreen, bool resizable);
// Creates the window, stores its handle in the record and the world in its property.
HRESULT CreateMainWindow(WORD width, WORD height, bool fullscreen, bool resizable, const WCHAR* className,
                         const WCHAR* appName, HostWindowInfo* pInfo, CManagedWorld* pWorld);
HRESULT ShowMainWindow(HostWindowInfo* pInfo);
HRESULT CenterMainWindow(HostWindowInfo* pInfo);
HRESULT DestroyMainWindow(HostWindowInfo* pInfo);

LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// Opens a web page or a document with the shell; posts WM_QUIT afterwards when asked.
void OpenShellDocument(const WCHAR* pathOrUrl, bool quitAfter);
