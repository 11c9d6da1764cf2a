// SetTimer / KillTimer and the WM_TIMER they produce when nothing else waits.
#include <list>

#include "testing/Resets.h"
#include "user32/Timers.h"
#include "user32/WindowRecords.h"

namespace host {

namespace {

struct Timer {
  HWND hWnd;
  UINT_PTR id;
  DWORD interval;
  DWORD due;
  TIMERPROC procedure;
};

std::list<Timer> g_timers;
UINT_PTR g_nextThreadTimerId = 1;

// Ticks wrap after 49 days; the signed difference stays right across the wrap.
int32_t Until(DWORD due, DWORD now) { return (int32_t)(due - now); }

Timer* Find(HWND hWnd, UINT_PTR id) {
  for (Timer& timer : g_timers)
    if (timer.hWnd == hWnd && timer.id == id) return &timer;
  return nullptr;
}

}  // namespace

bool TakeDueTimer(HWND filter, bool remove, MSG& out) {
  DWORD now = GetTickCount();
  Timer* best = nullptr;
  for (Timer& timer : g_timers) {
    if (filter && timer.hWnd != filter) continue;
    if (Until(timer.due, now) > 0) continue;
    if (!best || Until(timer.due, best->due) < 0) best = &timer;
  }
  if (!best) return false;
  out = MSG();
  out.hwnd = best->hWnd;
  out.message = WM_TIMER;
  out.wParam = best->id;
  out.lParam = reinterpret_cast<LPARAM>(best->procedure);
  out.time = now;
  if (remove) best->due = now + best->interval;
  return true;
}

int MillisecondsToNextTimer() {
  if (g_timers.empty()) return -1;
  DWORD now = GetTickCount();
  int32_t next = INT32_MAX;
  for (const Timer& timer : g_timers) {
    int32_t left = Until(timer.due, now);
    if (left < next) next = left;
  }
  return next < 0 ? 0 : (int)next;
}

bool TimerHasProcedure(HWND hWnd, UINT_PTR id, TIMERPROC procedure) {
  Timer* timer = Find(hWnd, id);
  return timer && timer->procedure == procedure;
}

void RemoveTimersOf(HWND hWnd) {
  g_timers.remove_if([hWnd](const Timer& timer) { return timer.hWnd == hWnd; });
}

void ResetTimers() {
  g_timers.clear();
  g_nextThreadTimerId = 1;
}

}  // namespace host

UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  if (hWnd && !host::FindWindowRecord(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Windows takes less than 10 ms as 10 ms; at least 1 ms keeps a zero interval from spinning.
  const DWORD kMaximum = 0x7FFFFFFF;
  DWORD interval = uElapse < 1 ? 1 : (uElapse > kMaximum ? kMaximum : uElapse);
  DWORD due = GetTickCount() + interval;
  host::Timer* existing = host::Find(hWnd, nIDEvent);
  if (!hWnd && !existing) {
    // A timer without a window gets an id of its own, as the call's result.
    while (host::Find(nullptr, host::g_nextThreadTimerId)) ++host::g_nextThreadTimerId;
    nIDEvent = host::g_nextThreadTimerId++;
  }
  if (existing) {
    existing->interval = interval;
    existing->due = due;
    existing->procedure = lpTimerFunc;
  } else {
    host::g_timers.push_back({hWnd, nIDEvent, interval, due, lpTimerFunc});
  }
  if (!hWnd) return nIDEvent;
  return nIDEvent ? nIDEvent : 1;
}

BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  for (auto it = host::g_timers.begin(); it != host::g_timers.end(); ++it) {
    if (it->hWnd == hWnd && it->id == uIDEvent) {
      host::g_timers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}
