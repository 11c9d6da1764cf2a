#include "EntryPoint.h"

#include <algorithm>

#include "Log.h"
#include "MainWindow.h"
#include "ManagedWorld.h"
#include "Modules.h"
#include "Packer.h"
#include "Params.h"
#include "PlatformSelection.h"
#include "ResultCodes.h"
#include "WideText.h"

namespace {

const WCHAR kLoadErrorText[] = u"An error occurred while loading.\n\nThe application will now exit.";

HRESULT HostEventHandled(int, int) { return K_OK; }

void ErrorCaption(WCHAR* caption, size_t cap) {
  FormatW(caption, cap, u"Error (v%d,%03d)", PROGRAM_VERSION_MAJOR, PROGRAM_VERSION_MINOR);
}

void ShowPlainError() {
  WCHAR caption[64];
  ErrorCaption(caption, 64);
  MessageBoxW(nullptr, kLoadErrorText, caption, MB_SETFOREGROUND | MB_ICONERROR);
}

// The load error: the plain sentence, then the world's error text in parentheses when it has one.
void ShowLoadError(const SharedInfos* si) {
  WCHAR caption[64];
  ErrorCaption(caption, 64);
  WCHAR text[2 * MAX_PATH];
  const bool detail = si && si->m_szError[0];
  FormatW(text, 2 * MAX_PATH, u"%s%s%s%s", kLoadErrorText, detail ? u"\n\n(" : u"", detail ? si->m_szError : u"",
          detail ? u")" : u"");
  MessageBoxW(nullptr, text, caption, MB_SETFOREGROUND | MB_ICONERROR);
}

const WCHAR* LabelOf(const ModuleDescriptor* table, size_t count, WORD id) {
  return id < count ? table[id].szLabel : u"";
}

void LogInvalidPlatform(const WCHAR* logPath, const PlatformSelection& sel) {
  if (sel.wAudioId)
    PrintLog(logPath, false, u"# ValidPlatform AUDIO failed! (\"%s\", \"%s\")\n", DATA_FOLDER,
             LabelOf(g_aAudioModules, 5, sel.wAudioId));
  if (sel.wNetworkId)
    PrintLog(logPath, false, u"# ValidPlatform NETWORK failed! (\"%s\", \"%s\")\n", DATA_FOLDER,
             LabelOf(g_aNetworkModules, 2, sel.wNetworkId));
  PrintLog(logPath, false, u"# ValidPlatform RENDERER failed! (\"%s\", \"%s\")\n", DATA_FOLDER,
           LabelOf(g_aRendererModules, 10, sel.wRendererId));
}

struct StartupState {
  CParams* pEngineParams = nullptr;
  CParams* pGameParams = nullptr;
  CManagedWorld* pWorld = nullptr;

  void DeleteWorld() {
    if (!pWorld) return;
    pWorld->Unload();
    delete pWorld;
    pWorld = nullptr;
  }
  void DeleteParams() {
    delete pEngineParams;
    pEngineParams = nullptr;
    delete pGameParams;
    pGameParams = nullptr;
  }
};

}  // namespace

UINT FrameTimerInterval(int frameTimer) {
  // Only a positive rate makes a timer; a rate above 1000 would ask for 0 ms.
  if (frameTimer <= 0) return 0;
  return std::max(1u, (UINT)(1000.0 / frameTimer));
}

int RunWinMain(const ProgramEntry& entry, HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR commandLine,
               int showCommand) {
  // 1. A start without arguments brings a running window of the program to the front.
  if (!commandLine || !commandLine[0]) {
    if (HWND running = FindWindowW(MAIN_WINDOW_CLASS, nullptr)) {
      SetForegroundWindow(running);
      ShowWindow(running, SW_SHOW);
      return -1;
    }
  }

  // 2. The built-in parameter texts.
  StartupState state;
  state.pEngineParams = new CParamsFromAddress(entry.pEngineText, entry.dwEngineTextSize);
  state.pGameParams = new CParamsFromAddress(entry.pGameText, entry.dwGameTextSize);
  CParams* engine = state.pEngineParams;
  CParams* game = state.pGameParams;

  // 3. The application name.
  WCHAR appName[32] = {};
  game->GetString(u"PATH", u"APP_NAME", u"", appName, 32);
  if (!appName[0]) {
    WCHAR caption[64];
    FormatW(caption, 64, u"Warning (v%d,%03d)", PROGRAM_VERSION_MAJOR, PROGRAM_VERSION_MINOR);
    MessageBoxW(nullptr, u"The Data path is unreachable.\n\nThe application will now exit.", caption,
                MB_SETFOREGROUND | MB_ICONWARNING);
    state.DeleteParams();
    return -1;
  }

  // 4. The log lies beside the data folder.
  WCHAR logPath[MAX_PATH];
  FormatW(logPath, MAX_PATH, u"%s..\\%s.log", DATA_FOLDER, appName);
  PrintLog(logPath, false, u"# STARTED...\n");

  // 5. The world.
  state.pWorld = entry.pfCreateWorld ? entry.pfCreateWorld() : nullptr;
  CManagedWorld* world = state.pWorld;
  if (!world) {
    ShowPlainError();
    state.DeleteParams();
    return -1;
  }
  world->pfHostEvent = HostEventHandled;
  world->m_bForceCharsetFont = 1;
  world->m_iPlatform = PLATFORM_WIN32;
  SharedInfos* si = world->m_pSharedInfos;

  // 6-7. The main packer.
  WCHAR packerPath[MAX_PATH];
  FormatW(packerPath, MAX_PATH, u"%s%s_full_%s.pak", DATA_FOLDER, appName, g_aPlatforms[PLATFORM_WIN32].szName);
  PrintLog(logPath, false, u"# RES__PACKER build : \"%s\"\n", packerPath);
  if (world->SetParameters(engine, game, nullptr, packerPath, 0, PackerLookup, logPath) < 0) {
    ShowLoadError(si);
    // Nothing was loaded yet; deleting the world here keeps it from leaking.
    delete state.pWorld;
    state.pWorld = nullptr;
    state.DeleteParams();
    return -1;
  }

  // 8. The modules of this build.
  if (entry.pfRegisterModules) entry.pfRegisterModules(world);

  // 9. The platform choice from [WORLD].
  PlatformSelection sel = {};
  sel.bAsk = engine->GetBool(u"WORLD", u"ASK_ME_ON_START", false);
  sel.wRendererId = 2;
  sel.wAudioId = 2;
  sel.wInputId = 0;
  sel.wNetworkId = 1;
  sel.wWidth = (WORD)engine->GetShort(u"WORLD", u"WIDTH", 1024);
  sel.wHeight = (WORD)engine->GetShort(u"WORLD", u"HEIGHT", 768);
  sel.byDepth = engine->GetByte(u"WORLD", u"COLOR_DEPTH", 32);
  sel.bFullscreen = engine->GetBool(u"WORLD", u"FULLSCREEN", true);
  sel.bVSync = engine->GetBool(u"WORLD", u"V_SYNC_ENABLE", true);
  sel.bResizable = engine->GetBool(u"WORLD", u"RESIZABLE", false);
  sel.bForceSettings = 0;
  sel.dwDisableMask = 0;
  sel.dwOrientation = 1;

  // 10. The select-platform dialog.
  if (sel.bAsk && SelectPlatform(&sel, engine, world) < 0) {
    ShowPlainError();
    PrintLog(logPath, false, u"# SelectPlatform failed! \"%s\"\n", DATA_FOLDER);
    state.DeleteWorld();
    state.DeleteParams();
    return -1;
  }

  // 11. The chosen modules.
  if (ValidPlatform(sel.wRendererId, sel.wAudioId, sel.wInputId, sel.wNetworkId, si) < 0) {
    LogInvalidPlatform(logPath, sel);
    ShowPlainError();
    state.DeleteWorld();
    state.DeleteParams();
    return -1;
  }

  // 12. The game's size and full-screen choice for this platform, unless forced in the dialog.
  WORD width = sel.wWidth, height = sel.wHeight;
  bool fullscreen = sel.bFullscreen;
  if (!sel.bForceSettings) {
    const WCHAR* key = g_aPlatforms[world->m_iPlatform].szKey;
    WCHAR name[64];
    FormatW(name, 64, u"DEFAULT_%s_WIDTH", key);
    width = (WORD)game->GetInt(u"CAMERA", name, width);
    FormatW(name, 64, u"DEFAULT_%s_HEIGHT", key);
    height = (WORD)game->GetInt(u"CAMERA", name, height);
    FormatW(name, 64, u"DEFAULT_%s_FULLSCREEN", key);
    fullscreen = game->GetBool(u"CAMERA", name, fullscreen);
  }

  // 13-15. The game's event, its options file, and Shift for a window.
  world->OnEvent(14);
  if (world->LoadOptions(appName) >= 0) fullscreen = si->m_bFullscreen;
  if (GetKeyState(VK_SHIFT) & 0x8000) fullscreen = false;

  // 16. The window class.
  WNDCLASSW wc = {};
  wc.style = 0;
  wc.lpfnWndProc = WndProc;
  wc.hInstance = hInstance;
  wc.hIcon = LoadIconW(hInstance, MAKEINTRESOURCEW(131));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  wc.lpszClassName = MAIN_WINDOW_CLASS;
  if (!RegisterClassW(&wc)) {
    ShowPlainError();
    state.DeleteWorld();
    state.DeleteParams();
    PostQuitMessage(0);
    return -1;
  }

  // 17-20. The window, the world's load, placement.
  HostWindowInfo info = {hInstance, hPrevInstance, commandLine, showCommand, nullptr};
  bool loaded = CreateMainWindow(width, height, fullscreen, sel.bResizable, MAIN_WINDOW_CLASS, appName, &info,
                                 world) >= 0;
  if (loaded) {
    WCHAR title[MAX_PATH];
    FormatW(title, MAX_PATH, u"%s - %s", MAIN_WINDOW_CLASS, appName);
    SetWindowTextW(info.hWnd, title);
    loaded = world->Load(info.hWnd, width, height, sel.byDepth, fullscreen, sel.bResizable, sel.bVSync, 1,
                         DATA_FOLDER, 0xFFFF, 0xFFFF) >= 0 &&
             CenterMainWindow(&info) >= 0 && ShowMainWindow(&info) >= 0;
  }
  if (!loaded) {
    ShowLoadError(si);
    // The window must not outlive the world its property points at, nor the class the run.
    if (info.hWnd) DestroyMainWindow(&info);
    UnregisterClassW(MAIN_WINDOW_CLASS, hInstance);
    state.DeleteWorld();
    state.DeleteParams();
    PostQuitMessage(0);
    return -1;
  }

  // 22. Frames from a window timer, or from idle passes of the loop.
  const int frameTimer = engine->GetInt(u"WORLD", u"FRAME_TIMER", 0);
  DWORD sleepTime = (DWORD)std::max(0, engine->GetInt(u"WORLD", u"SLEEP_TIMER", 0));
  const UINT interval = FrameTimerInterval(frameTimer);
  const bool timerDriven = interval != 0;
  HWND timerWindow = nullptr;
  if (timerDriven) {
    SetTimer(info.hWnd, 0, interval, nullptr);
    timerWindow = info.hWnd;
    sleepTime = 0;
  }

  // 23. The main loop.
  for (;;) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT || msg.message == WM_CLOSE) {
        if (timerDriven) KillTimer(info.hWnd, 0);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    if (timerDriven) {
      // A full-screen switch re-creates the window, and its timer goes with the old one.
      if (info.hWnd && info.hWnd != timerWindow) {
        SetTimer(info.hWnd, 0, interval, nullptr);
        timerWindow = info.hWnd;
      }
      continue;
    }
    si->m_bMinimized = IsIconic(info.hWnd) != 0;
    si->m_bFocused = GetFocus() == info.hWnd;
    if (world->RunFrame() < 0) break;
    if (sleepTime) Sleep(sleepTime);
  }

  // Shut-down.
  DestroyMainWindow(&info);
  UnregisterClassW(MAIN_WINDOW_CLASS, hInstance);
  state.DeleteWorld();
  state.DeleteParams();
  PrintLog(logPath, false, u"# ENDED.\n");
  return 0;
}
