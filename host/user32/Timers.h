// Timers of SetTimer, due by GetTickCount.
#pragma once

#include <windows.h>

namespace host {

// The WM_TIMER of the due timer that waited longest, if one matches the filter. Removing it
// starts the timer's next interval.
bool TakeDueTimer(HWND filter, bool remove, MSG& out);
// Milliseconds until the next timer is due (0 when one is due), or -1 without timers.
int MillisecondsToNextTimer();
bool TimerHasProcedure(HWND hWnd, UINT_PTR id, TIMERPROC procedure);
void RemoveTimersOf(HWND hWnd);

}  // namespace host
