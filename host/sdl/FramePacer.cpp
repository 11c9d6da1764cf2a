/*
 * Holds each swap of a window back to one refresh period after that window's previous swap, by
 * sleeping whatever part of the period is left.
 */
#include "sdl/FramePacer.h"

#include <SDL.h>

#include <cstdint>

#include <host_test.h>
#include <windows.h>

#include "kernel32/Clock.h"

namespace host {

namespace {

const int kUnknownRefresh = 60;
const int64_t kMillisecond = 1000000;

bool g_pacing = true;
// The last paced swap: frames of another window start afresh.
Uint32 g_window = 0;
int64_t g_lastSwap = 0;

int64_t Now() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return counter.QuadPart;
}

int RefreshRate(SDL_Window* window) {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) return kUnknownRefresh;
  return mode.refresh_rate;
}

}  // namespace

namespace test {

void SetFramePacing(bool pace) { g_pacing = pace; }

}  // namespace test

void PaceSwap(SDL_Window* window) {
  if (!g_pacing || !window) return;
  const Uint32 id = SDL_GetWindowID(window);
  const int64_t period = 1000000000 / RefreshRate(window);
  int64_t now = Now();
  if (id == g_window && g_lastSwap != 0) {
    const int64_t early = period - (now - g_lastSwap);
    // At 60 Hz the period is 16666666 ns, so a swap 4 ms after the last sleeps 12666666. The upper
    // bound skips the sleep if the clock has gone backwards.
    if (early >= kMillisecond && early <= period) {
      SleepNanoseconds(early);
      // Read again so the next period counts from the end of the sleep.
      now = Now();
    }
  }
  g_window = id;
  g_lastSwap = now;
}

}  // namespace host
