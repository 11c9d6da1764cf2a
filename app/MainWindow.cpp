/*
 * Creates, places, shows and destroys the main window, and hands its messages to the world. The
 * link between the two is a window property: CreateMainWindow sets it, WndProc and the placement
 * functions look the world up through it, and DestroyMainWindow removes it. The caller's record
 * carries the window handle from one step to the next, so creation has to come first.
 */
#include "MainWindow.h"

#include <shellapi.h>

#include "Log.h"
#include "ManagedWorld.h"
#include "ResultCodes.h"
#include "WideText.h"

namespace {

typedef BOOL (*PFN_SETPROCESSDPIAWARE)(void);

// The function is looked up at run time, so the program still starts where user32 does not export
// it. Windows expects this call before the process creates its first window, hence its place at
// the top of CreateMainWindow.
void MakeProcessDpiAware(const WCHAR* logPath) {
  HMODULE user32 = LoadLibraryW(u"user32.dll");
  if (!user32) return;
  auto setDpiAware = reinterpret_cast<PFN_SETPROCESSDPIAWARE>(GetProcAddress(user32, "SetProcessDPIAware"));
  if (setDpiAware && !setDpiAware())
    PrintLog(logPath, false,
             u"# SetProcessDPIAware failed !!! (Can't sets the current process as dots per inch (dpi) aware)\n");
  FreeLibrary(user32);
}

CManagedWorld* WorldOf(HWND hWnd) {
  return static_cast<CManagedWorld*>(GetPropW(hWnd, MAIN_WINDOW_WORLD_PROPERTY));
}

}  // namespace

DWORD GetWindowStyleForMode(bool fullscreen, bool resizable) {
  if (fullscreen) return MAIN_STYLE_FULLSCREEN;
  return resizable ? MAIN_STYLE_RESIZABLE : MAIN_STYLE_FIXED;
}

// Grows the wanted client area by the frame of the style, so the client area keeps width by
// height. With a frame, left and top come out negative.
RECT GetWindowRectForMode(WORD width, WORD height, bool fullscreen, bool resizable) {
  RECT rect;
  SetRect(&rect, 0, 0, width, height);
  AdjustWindowRect(&rect, GetWindowStyleForMode(fullscreen, resizable), FALSE);
  return rect;
}

HRESULT CreateMainWindow(WORD width, WORD height, bool fullscreen, bool resizable, const WCHAR* className,
                         const WCHAR* appName, HostWindowInfo* pInfo, CManagedWorld* pWorld) {
  SharedInfos* si = pWorld->m_pSharedInfos;
  MakeProcessDpiAware(si->m_szLogPath);

  RECT rect = GetWindowRectForMode(width, height, fullscreen, resizable);
  WCHAR title[MAX_PATH];
  FormatW(title, MAX_PATH, u"%s - %s", className, appName);
  pInfo->hWnd = CreateWindowExW(0, className, title, GetWindowStyleForMode(fullscreen, resizable), rect.left,
                                rect.top, rect.right - rect.left, rect.bottom - rect.top, GetDesktopWindow(),
                                nullptr, pInfo->hInstance, nullptr);
  if (!pInfo->hWnd) {
    si->m_iLastError = K_NO_WINDOW;
    return K_NO_WINDOW;
  }
  // Messages sent during CreateWindowExW arrive before this property exists, so WndProc gives them
  // to DefWindowProcW and the world does not see them.
  SetPropW(pInfo->hWnd, MAIN_WINDOW_WORLD_PROPERTY, pWorld);
  return K_OK;
}

HRESULT ShowMainWindow(HostWindowInfo* pInfo) {
  // The world keeps a pointer, not a copy, so the record must stay alive as long as the world may
  // use it.
  if (CManagedWorld* world = WorldOf(pInfo->hWnd)) world->m_pHostWindow = pInfo;
  ShowWindow(pInfo->hWnd, SW_SHOW);
  UpdateWindow(pInfo->hWnd);
  SetFocus(pInfo->hWnd);
  return K_OK;
}

HRESULT CenterMainWindow(HostWindowInfo* pInfo) {
  CManagedWorld* world = WorldOf(pInfo->hWnd);
  if (world && world->m_pSharedInfos->m_bFullscreen) return K_OK;
  RECT rect;
  if (!GetWindowRect(pInfo->hWnd, &rect)) return K_OK;
  // Signed arithmetic: a framed window's origin lies left of and above its client area.
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  // A window larger than the screen in either direction stays where it is. Otherwise it moves by
  // half the free space: a width of 1040 on a 1920 screen moves it 440 to the right.
  if (width > screenWidth || height > screenHeight) return K_OK;
  SetWindowPos(pInfo->hWnd, HWND_NOTOPMOST, rect.left + (screenWidth - width) / 2,
               rect.top + (screenHeight - height) / 2, width, height, SWP_SHOWWINDOW);
  return K_OK;
}

HRESULT DestroyMainWindow(HostWindowInfo* pInfo) {
  // Removed before the window goes, so the messages of its destruction no longer reach the world.
  RemovePropW(pInfo->hWnd, MAIN_WINDOW_WORLD_PROPERTY);
  DestroyWindow(pInfo->hWnd);
  pInfo->hWnd = nullptr;
  return K_OK;
}

LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CManagedWorld* world = WorldOf(hWnd);
  if (world) {
    // With a frame timer, this is where frames run. The timer's id is not checked, so any WM_TIMER
    // for this window runs one, and the message then still goes on to OnMessage.
    if (message == WM_TIMER) {
      SharedInfos* si = world->m_pSharedInfos;
      si->m_bMinimized = IsIconic(hWnd) != 0;
      si->m_bFocused = GetFocus() == hWnd;
      if (world->RunFrame() < 0) PostQuitMessage(0);
    }
    WindowMessage wm = {hWnd, message, wParam, lParam, {0, 0, 0}};
    // A negative answer ends the handling here and keeps the message from DefWindowProcW; any
    // other answer lets the default handling follow.
    if (world->OnMessage(&wm) < 0) return -1;
  }
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

void OpenShellDocument(const WCHAR* pathOrUrl, bool quitAfter) {
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof(info);
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = u"open";
  info.lpFile = pathOrUrl;
  info.nShow = SW_SHOW;
  ShellExecuteExW(&info);
  // WM_QUIT is only queued: the caller continues, and the main loop ends when it takes the message
  // out.
  if (quitAfter) PostQuitMessage(0);
}
