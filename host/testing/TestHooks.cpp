// The reset of every part of the host, for test isolation.
#include <SDL.h>

#include <host_test.h>

#include "sdl/Video.h"
#include "testing/Resets.h"
#include "user32/WindowRecords.h"

namespace host::test {

void Reset() {
  DiscardAllWindows();
  ResetActivation();
  ResetClasses();
  ResetQueue();
  ResetTimers();
  ResetKeyboard();
  ResetCursor();
  ResetDisplay();
  ResetMessageBoxes();
  ResetShell();
  ResetDialogs();
  ResetClockHooks();
  ResetFileHooks();
  ForceNoAudioDevice(false);
  SetManualAudio(false);
  ResetGammaAndLanguage();
  ClearDirect3DScripts();
  SetLastError(0);
  if (VideoStarted()) {
    // Events of the windows just discarded must not reach the next test.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
}

}  // namespace host::test
