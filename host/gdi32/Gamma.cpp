// user32 / gdi32: device contexts and the display gamma ramp over SDL's window gamma.
#include <SDL.h>

#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include <host_test.h>
#include <windows.h>

#include "user32/WindowRecords.h"

namespace host {

namespace {

const int kRampSize = 3 * 256;

struct DeviceContext {
  HWND window;  // null: the screen
};

DeviceContext g_screenDc = {nullptr};
std::set<DeviceContext*> g_windowDcs;

// Test recording: the display's ramp held here instead of SDL.
bool g_record = false;
bool g_refuse = false;
WORD g_heldRamp[kRampSize];
std::vector<test::GammaRampValues> g_recorded;

// The ramp found before this process first changed it, for the exit and signal paths. The
// signal handler reads only these plain values and SDL's window list.
WORD g_originalRamp[kRampSize];
volatile sig_atomic_t g_rampChanged = 0;
Uint32 g_changedWindowId = 0;
bool g_exitHooksInstalled = false;

const int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previousActions[sizeof(kFatalSignals) / sizeof(kFatalSignals[0])];

void IdentityRamp(WORD* ramp) {
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) ramp[c * 256 + i] = (WORD)(i * 257);
}

DeviceContext* FindDc(HDC hDC) {
  DeviceContext* dc = reinterpret_cast<DeviceContext*>(hDC);
  if (dc == &g_screenDc || g_windowDcs.count(dc)) return dc;
  return nullptr;
}

// The SDL window whose gamma stands for the DC's display.
SDL_Window* TargetWindow(const DeviceContext* dc) {
  if (dc->window) return SdlWindowOf(dc->window);
  if (SDL_Window* focused = SdlWindowOf(FocusWindow())) return focused;
  for (HWND hWnd : LiveWindows())
    if (SDL_Window* sdl = SdlWindowOf(hWnd)) return sdl;
  return nullptr;
}

bool ReadRamp(SDL_Window* window, WORD* ramp) {
  if (g_record) {
    if (g_refuse) return false;
    memcpy(ramp, g_heldRamp, sizeof(g_heldRamp));
    return true;
  }
  if (!window) return false;
  return SDL_GetWindowGammaRamp(window, ramp, ramp + 256, ramp + 512) == 0;
}

bool WriteRamp(SDL_Window* window, const WORD* ramp) {
  if (g_record) {
    if (g_refuse) return false;
    memcpy(g_heldRamp, ramp, sizeof(g_heldRamp));
    g_recorded.emplace_back(ramp, ramp + kRampSize);
    return true;
  }
  if (!window) return false;
  return SDL_SetWindowGammaRamp(window, ramp, ramp + 256, ramp + 512) == 0;
}

// The ramp of before the first change, back on the display; false when nothing changed.
bool RestoreOriginalRamp() {
  if (!g_rampChanged) return false;
  g_rampChanged = 0;
  if (g_record) {
    WriteRamp(nullptr, g_originalRamp);
    return true;
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // The window may have been re-created since (a switch to full screen): the display is the same.
  SDL_Window* window = SDL_GetWindowFromID(g_changedWindowId);
  if (!window) window = TargetWindow(&g_screenDc);
  if (window) SDL_SetWindowGammaRamp(window, g_originalRamp, g_originalRamp + 256, g_originalRamp + 512);
  return true;
}

void RestoreAtExit() { RestoreOriginalRamp(); }

void OnFatalSignal(int signalNumber) {
  if (g_rampChanged) {
    g_rampChanged = 0;
    if (g_record) {
      memcpy(g_heldRamp, g_originalRamp, sizeof(g_heldRamp));
    } else if (SDL_Window* window = SDL_GetWindowFromID(g_changedWindowId)) {
      SDL_SetWindowGammaRamp(window, g_originalRamp, g_originalRamp + 256, g_originalRamp + 512);
    }
  }
  // The previous handling runs once this handler returns and the signal is unblocked.
  for (size_t i = 0; i < sizeof(kFatalSignals) / sizeof(kFatalSignals[0]); ++i)
    if (kFatalSignals[i] == signalNumber) sigaction(signalNumber, &g_previousActions[i], nullptr);
  raise(signalNumber);
}

// A changed ramp outlives the process on X11, so every way out puts it back. Run at each
// first change, so a handler installed since is chained too.
void InstallExitHooks() {
  if (!g_exitHooksInstalled) atexit(RestoreAtExit);
  g_exitHooksInstalled = true;
  for (size_t i = 0; i < sizeof(kFatalSignals) / sizeof(kFatalSignals[0]); ++i) {
    struct sigaction previous;
    if (sigaction(kFatalSignals[i], nullptr, &previous) != 0) continue;
    const bool plain = !(previous.sa_flags & SA_SIGINFO);
    if (plain && (previous.sa_handler == OnFatalSignal || previous.sa_handler == SIG_IGN)) continue;
    g_previousActions[i] = previous;
    struct sigaction action;
    memset(&action, 0, sizeof(action));
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    sigaction(kFatalSignals[i], &action, nullptr);
  }
}

}  // namespace

namespace test {

void RecordGammaRamps(bool record, bool refuse) {
  g_record = record;
  g_refuse = refuse;
  IdentityRamp(g_heldRamp);
  g_recorded.clear();
  g_rampChanged = 0;
}

const std::vector<GammaRampValues>& RecordedGammaRamps() { return g_recorded; }

bool RestoreOriginalGammaRamp() { return RestoreOriginalRamp(); }

}  // namespace test

// Part of the test reset (host::test::ResetGammaAndLanguage).
void ResetGamma() {
  for (DeviceContext* dc : g_windowDcs) delete dc;
  g_windowDcs.clear();
  g_record = false;
  g_refuse = false;
  g_recorded.clear();
  g_rampChanged = 0;
  g_changedWindowId = 0;
}

}  // namespace host

HDC GetDC(HWND hWnd) {
  if (!hWnd) return reinterpret_cast<HDC>(&host::g_screenDc);
  if (!host::FindWindowRecord(hWnd)) return nullptr;
  host::DeviceContext* dc = new host::DeviceContext{hWnd};
  host::g_windowDcs.insert(dc);
  return reinterpret_cast<HDC>(dc);
}

int ReleaseDC(HWND, HDC hDC) {
  host::DeviceContext* dc = host::FindDc(hDC);
  if (!dc) return 0;
  if (dc != &host::g_screenDc) {
    host::g_windowDcs.erase(dc);
    delete dc;
  }
  return 1;
}

HWND WindowFromDC(HDC hDC) {
  host::DeviceContext* dc = host::FindDc(hDC);
  return dc && host::FindWindowRecord(dc->window) ? dc->window : nullptr;
}

BOOL GetDeviceGammaRamp(HDC hDC, LPVOID lpRamp) {
  host::DeviceContext* dc = host::FindDc(hDC);
  if (!dc || !lpRamp) return FALSE;
  WORD ramp[host::kRampSize];
  if (!host::ReadRamp(host::TargetWindow(dc), ramp)) return FALSE;
  memcpy(lpRamp, ramp, sizeof(ramp));
  return TRUE;
}

BOOL SetDeviceGammaRamp(HDC hDC, LPVOID lpRamp) {
  host::DeviceContext* dc = host::FindDc(hDC);
  if (!dc || !lpRamp) return FALSE;
  WORD ramp[host::kRampSize];
  memcpy(ramp, lpRamp, sizeof(ramp));
  SDL_Window* window = host::TargetWindow(dc);
  // The first change remembers what the display had, so that it can be put back.
  WORD before[host::kRampSize];
  const bool firstChange = !host::g_rampChanged;
  if (firstChange && !host::ReadRamp(window, before)) return FALSE;
  if (!host::WriteRamp(window, ramp)) return FALSE;
  if (firstChange) {
    memcpy(host::g_originalRamp, before, sizeof(before));
    host::InstallExitHooks();
  }
  host::g_changedWindowId = window ? SDL_GetWindowID(window) : 0;
  host::g_rampChanged = memcmp(ramp, host::g_originalRamp, sizeof(ramp)) != 0;
  return TRUE;
}
