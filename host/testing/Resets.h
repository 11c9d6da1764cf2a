// Each part of the host that keeps state can be put back to its start for tests.
#pragma once

namespace host {

void ResetClockHooks();
void ResetClasses();
void ResetActivation();
void ResetQueue();
void ResetTimers();
void ResetKeyboard();
void ResetCursor();
void ResetDisplay();
void ResetMessageBoxes();
void ResetShell();
void ResetDialogs();
void ResetFileHooks();

}  // namespace host
