/*
 * Starts SDL video on demand and reports whether it runs and on what kind of driver.
 */
#include "sdl/Video.h"

#include <SDL.h>

#include <cstring>

namespace host {

namespace {
bool g_videoFailed = false;
}

bool VideoStarted() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

bool EnsureVideo() {
  if (VideoStarted()) return true;
  if (g_videoFailed) return false;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    g_videoFailed = true;
    return false;
  }
  return true;
}

bool RealDisplay() {
  // Asking is not passive: this starts video when nothing has yet.
  if (!EnsureVideo()) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  return strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0 &&
         strcmp(driver, "evdev") != 0;
}

}  // namespace host
