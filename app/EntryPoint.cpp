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

// The start-up from WinMain to the end of the run, one step per operation. A step that fails
// says so to the user, gives back what was made before it and answers false.
class Startup {
 public:
  Startup(const ProgramEntry& entry, HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR commandLine,
          int showCommand)
      : m_entry(entry), m_info{hInstance, hPrevInstance, commandLine, showCommand, nullptr} {}

  void ReadBuiltInParams();
  bool ReadAppName();
  void StartLog();
  bool CreateWorld();
  bool OpenMainPacker();
  void RegisterModules();
  bool ChoosePlatform();
  void TakeDisplaySettings();
  bool RegisterWindowClass();
  bool OpenWindowAndLoadWorld();
  void RunFrames();
  void ShutDown();

 private:
  void DeleteWorld() {
    if (!m_pWorld) return;
    m_pWorld->Unload();
    delete m_pWorld;
    m_pWorld = nullptr;
  }
  void DeleteParams() {
    delete m_pEngineParams;
    m_pEngineParams = nullptr;
    delete m_pGameParams;
    m_pGameParams = nullptr;
  }
  // The [CAMERA] display defaults of the current platform, unless the dialog forced its own.
  void TakeGameDisplayDefaults();

  const ProgramEntry& m_entry;
  HostWindowInfo m_info;
  CParams* m_pEngineParams = nullptr;
  CParams* m_pGameParams = nullptr;
  CManagedWorld* m_pWorld = nullptr;
  SharedInfos* m_pSharedInfos = nullptr;
  WCHAR m_szAppName[32] = {};
  WCHAR m_szLogPath[MAX_PATH] = {};
  PlatformSelection m_selection = {};
  WORD m_wWidth = 0, m_wHeight = 0;
  bool m_bFullscreen = false;
};

void Startup::ReadBuiltInParams() {
  m_pEngineParams = new CParamsFromAddress(m_entry.pEngineText, m_entry.dwEngineTextSize);
  m_pGameParams = new CParamsFromAddress(m_entry.pGameText, m_entry.dwGameTextSize);
}

bool Startup::ReadAppName() {
  m_pGameParams->GetString(u"PATH", u"APP_NAME", u"", m_szAppName, 32);
  if (m_szAppName[0]) return true;
  WCHAR caption[64];
  FormatW(caption, 64, u"Warning (v%d,%03d)", PROGRAM_VERSION_MAJOR, PROGRAM_VERSION_MINOR);
  MessageBoxW(nullptr, u"The Data path is unreachable.\n\nThe application will now exit.", caption,
              MB_SETFOREGROUND | MB_ICONWARNING);
  DeleteParams();
  return false;
}

// The log lies beside the data folder.
void Startup::StartLog() {
  FormatW(m_szLogPath, MAX_PATH, u"%s..\\%s.log", DATA_FOLDER, m_szAppName);
  PrintLog(m_szLogPath, false, u"# STARTED...\n");
}

bool Startup::CreateWorld() {
  m_pWorld = m_entry.pfCreateWorld ? m_entry.pfCreateWorld() : nullptr;
  if (!m_pWorld) {
    ShowPlainError();
    DeleteParams();
    return false;
  }
  m_pWorld->pfHostEvent = HostEventHandled;
  m_pWorld->m_bForceCharsetFont = 1;
  m_pWorld->m_iPlatform = PLATFORM_WIN32;
  m_pSharedInfos = m_pWorld->m_pSharedInfos;
  return true;
}

bool Startup::OpenMainPacker() {
  WCHAR packerPath[MAX_PATH];
  FormatW(packerPath, MAX_PATH, u"%s%s_full_%s.pak", DATA_FOLDER, m_szAppName, g_aPlatforms[PLATFORM_WIN32].szName);
  PrintLog(m_szLogPath, false, u"# RES__PACKER build : \"%s\"\n", packerPath);
  if (m_pWorld->SetParameters(m_pEngineParams, m_pGameParams, nullptr, packerPath, 0, PackerLookup, m_szLogPath) >= 0)
    return true;
  ShowLoadError(m_pSharedInfos);
  // Nothing was loaded yet; deleting the world here keeps it from leaking.
  delete m_pWorld;
  m_pWorld = nullptr;
  DeleteParams();
  return false;
}

void Startup::RegisterModules() {
  if (m_entry.pfRegisterModules) m_entry.pfRegisterModules(m_pWorld);
}

// The choice of [WORLD], the select-platform dialog when asked for, and the check of the
// modules chosen.
bool Startup::ChoosePlatform() {
  CParams* engine = m_pEngineParams;
  PlatformSelection& sel = m_selection;
  sel = PlatformSelection{};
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
  sel.dwOrientation = ORIENTATION_LANDSCAPE;
  if (sel.bAsk && SelectPlatform(&sel, engine, m_pWorld) < 0) {
    ShowPlainError();
    PrintLog(m_szLogPath, false, u"# SelectPlatform failed! \"%s\"\n", DATA_FOLDER);
    DeleteWorld();
    DeleteParams();
    return false;
  }
  if (ValidPlatform(sel.wRendererId, sel.wAudioId, sel.wInputId, sel.wNetworkId, m_pSharedInfos) < 0) {
    LogInvalidPlatform(m_szLogPath, sel);
    ShowPlainError();
    DeleteWorld();
    DeleteParams();
    return false;
  }
  return true;
}

void Startup::TakeGameDisplayDefaults() {
  if (m_selection.bForceSettings) return;
  const WCHAR* key = g_aPlatforms[m_pWorld->m_iPlatform].szKey;
  WCHAR name[64];
  FormatW(name, 64, u"DEFAULT_%s_WIDTH", key);
  m_wWidth = (WORD)m_pGameParams->GetInt(u"CAMERA", name, m_wWidth);
  FormatW(name, 64, u"DEFAULT_%s_HEIGHT", key);
  m_wHeight = (WORD)m_pGameParams->GetInt(u"CAMERA", name, m_wHeight);
  FormatW(name, 64, u"DEFAULT_%s_FULLSCREEN", key);
  m_bFullscreen = m_pGameParams->GetBool(u"CAMERA", name, m_bFullscreen);
}

// The size and mode the window opens with: the selection, the game's defaults, the options
// file's full-screen choice, and Shift held for a window.
void Startup::TakeDisplaySettings() {
  m_wWidth = m_selection.wWidth;
  m_wHeight = m_selection.wHeight;
  m_bFullscreen = m_selection.bFullscreen;
  TakeGameDisplayDefaults();
  m_pWorld->OnEvent(14);
  if (m_pWorld->LoadOptions(m_szAppName) >= 0) m_bFullscreen = m_pSharedInfos->m_bFullscreen;
  if (GetKeyState(VK_SHIFT) & 0x8000) m_bFullscreen = false;
}

bool Startup::RegisterWindowClass() {
  WNDCLASSW wc = {};
  wc.style = 0;
  wc.lpfnWndProc = WndProc;
  wc.hInstance = m_info.hInstance;
  wc.hIcon = LoadIconW(m_info.hInstance, MAKEINTRESOURCEW(131));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  wc.lpszClassName = MAIN_WINDOW_CLASS;
  if (RegisterClassW(&wc)) return true;
  ShowPlainError();
  DeleteWorld();
  DeleteParams();
  PostQuitMessage(0);
  return false;
}

// The window, its title, the world's load at the window's size, and the window centred and
// shown.
bool Startup::OpenWindowAndLoadWorld() {
  const PlatformSelection& sel = m_selection;
  bool loaded = CreateMainWindow(m_wWidth, m_wHeight, m_bFullscreen, sel.bResizable, MAIN_WINDOW_CLASS,
                                 m_szAppName, &m_info, m_pWorld) >= 0;
  if (loaded) {
    WCHAR title[MAX_PATH];
    FormatW(title, MAX_PATH, u"%s - %s", MAIN_WINDOW_CLASS, m_szAppName);
    SetWindowTextW(m_info.hWnd, title);
    // No design size here: the game's Load supplies its own.
    loaded = m_pWorld->Load(m_info.hWnd, m_wWidth, m_wHeight, sel.byDepth, m_bFullscreen, sel.bResizable,
                            sel.bVSync, ORIENTATION_LANDSCAPE, DATA_FOLDER, 0xFFFF, 0xFFFF) >= 0 &&
             CenterMainWindow(&m_info) >= 0 && ShowMainWindow(&m_info) >= 0;
  }
  if (loaded) return true;
  ShowLoadError(m_pSharedInfos);
  // The window must not outlive the world its property points at, nor the class the run.
  if (m_info.hWnd) DestroyMainWindow(&m_info);
  UnregisterClassW(MAIN_WINDOW_CLASS, m_info.hInstance);
  DeleteWorld();
  DeleteParams();
  PostQuitMessage(0);
  return false;
}

// Frames from a window timer, or from idle passes of the loop, until the window closes or a
// frame fails.
void Startup::RunFrames() {
  CParams* engine = m_pEngineParams;
  SharedInfos* si = m_pSharedInfos;
  const int frameTimer = engine->GetInt(u"WORLD", u"FRAME_TIMER", 0);
  DWORD sleepTime = (DWORD)std::max(0, engine->GetInt(u"WORLD", u"SLEEP_TIMER", 0));
  const UINT interval = FrameTimerInterval(frameTimer);
  const bool timerDriven = interval != 0;
  HWND timerWindow = nullptr;
  if (timerDriven) {
    SetTimer(m_info.hWnd, 0, interval, nullptr);
    timerWindow = m_info.hWnd;
    sleepTime = 0;
  }
  for (;;) {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT || msg.message == WM_CLOSE) {
        if (timerDriven) KillTimer(m_info.hWnd, 0);
        break;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      continue;
    }
    if (timerDriven) {
      // A full-screen switch re-creates the window, and its timer goes with the old one.
      if (m_info.hWnd && m_info.hWnd != timerWindow) {
        SetTimer(m_info.hWnd, 0, interval, nullptr);
        timerWindow = m_info.hWnd;
      }
      continue;
    }
    si->m_bMinimized = IsIconic(m_info.hWnd) != 0;
    si->m_bFocused = GetFocus() == m_info.hWnd;
    if (m_pWorld->RunFrame() < 0) break;
    if (sleepTime) Sleep(sleepTime);
  }
}

void Startup::ShutDown() {
  DestroyMainWindow(&m_info);
  UnregisterClassW(MAIN_WINDOW_CLASS, m_info.hInstance);
  DeleteWorld();
  DeleteParams();
  PrintLog(m_szLogPath, false, u"# ENDED.\n");
}

// A start without arguments brings a running window of the program to the front instead.
bool BroughtRunningWindowToFront(LPWSTR commandLine) {
  if (commandLine && commandLine[0]) return false;
  HWND running = FindWindowW(MAIN_WINDOW_CLASS, nullptr);
  if (!running) return false;
  SetForegroundWindow(running);
  ShowWindow(running, SW_SHOW);
  return true;
}

}  // namespace

UINT FrameTimerInterval(int frameTimer) {
  // Only a positive rate makes a timer; a rate above 1000 would ask for 0 ms.
  if (frameTimer <= 0) return 0;
  return std::max(1u, (UINT)(1000.0 / frameTimer));
}

int RunWinMain(const ProgramEntry& entry, HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR commandLine,
               int showCommand) {
  if (BroughtRunningWindowToFront(commandLine)) return -1;
  Startup startup(entry, hInstance, hPrevInstance, commandLine, showCommand);
  startup.ReadBuiltInParams();
  if (!startup.ReadAppName()) return -1;
  startup.StartLog();
  if (!startup.CreateWorld() || !startup.OpenMainPacker()) return -1;
  startup.RegisterModules();
  if (!startup.ChoosePlatform()) return -1;
  startup.TakeDisplaySettings();
  if (!startup.RegisterWindowClass() || !startup.OpenWindowAndLoadWorld()) return -1;
  startup.RunFrames();
  startup.ShutDown();
  return 0;
}
