// kernel32: clocks, the local time, sleeping, debugger output, modules, the last-error value
// and local memory.
#include <errno.h>
#include <sched.h>
#include <time.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include <host_test.h>
#include <windows.h>

#include "common/Utf.h"
#include "kernel32/Clock.h"
#include "testing/Resets.h"

namespace host {

namespace {

// An empty hook means the real clock or sleep. The hooks are shared by all threads, unlike the
// last error, which each thread has to itself so that another's failure cannot overwrite it.
std::function<int64_t()> g_counterHook;
std::function<DWORD()> g_tickHook;
std::function<void(DWORD)> g_sleepHook;
thread_local DWORD g_lastError = 0;

// The monotonic clock does not jump when the wall clock is set, so differences between two
// readings stay usable.
int64_t MonotonicNanoseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

// Stands for "this module" wherever a module handle is asked for.
struct ModuleRecord {
} g_module;

}  // namespace

namespace test {

void SetPerformanceCounter(std::function<int64_t()> counter) { g_counterHook = std::move(counter); }
void SetTickCount(std::function<DWORD()> ticks) { g_tickHook = std::move(ticks); }
void SetSleep(std::function<void(DWORD)> sleeper) { g_sleepHook = std::move(sleeper); }

}  // namespace test

// A sleep hook on its own does not count as an injected clock.
bool ClockIsInjected() { return g_tickHook != nullptr || g_counterHook != nullptr; }

void SleepNanoseconds(int64_t nanoseconds) {
  if (nanoseconds <= 0) return;
  if (g_sleepHook) {
    // Adding half a millisecond rounds to the nearest: 1500000 ns is passed on as 2, and 400000 ns
    // as 0, with the hook still called.
    g_sleepHook((DWORD)((nanoseconds + 500000) / 1000000));
    return;
  }
  timespec left;
  left.tv_sec = (time_t)(nanoseconds / 1000000000);
  left.tv_nsec = (long)(nanoseconds % 1000000000);
  // nanosleep stores the time remaining in left, so a sleep broken by a signal resumes for the
  // rest only.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void ResetClockHooks() {
  g_counterHook = nullptr;
  g_tickHook = nullptr;
  g_sleepHook = nullptr;
}

}  // namespace host

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) return FALSE;
  lpPerformanceCount->QuadPart =
      host::g_counterHook ? host::g_counterHook() : host::MonotonicNanoseconds();
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) return FALSE;
  // Must match the nanoseconds of QueryPerformanceCounter; values from an injected counter are
  // therefore read as nanoseconds too.
  lpFrequency->QuadPart = 1000000000;
  return TRUE;
}

DWORD GetTickCount(void) {
  if (host::g_tickHook) return host::g_tickHook();
  // The cast wraps to 0 after 2^32 ms, about 49.7 days. Unsigned subtraction of two ticks still
  // gives the right span across one wrap.
  return (DWORD)(uint64_t)(host::MonotonicNanoseconds() / 1000000);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (!lpSystemTime) return;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  // Zeroed so that the fields are defined even if localtime_r fails.
  memset(&local, 0, sizeof local);
  time_t seconds = now.tv_sec;
  localtime_r(&seconds, &local);
  // tm counts years from 1900 and months from 0, so 124 and 0 become January 2024.
  lpSystemTime->wYear = (WORD)(local.tm_year + 1900);
  lpSystemTime->wMonth = (WORD)(local.tm_mon + 1);
  lpSystemTime->wDayOfWeek = (WORD)local.tm_wday;
  lpSystemTime->wDay = (WORD)local.tm_mday;
  lpSystemTime->wHour = (WORD)local.tm_hour;
  lpSystemTime->wMinute = (WORD)local.tm_min;
  // A leap second is shown as the last ordinary one.
  lpSystemTime->wSecond = (WORD)(local.tm_sec > 59 ? 59 : local.tm_sec);
  lpSystemTime->wMilliseconds = (WORD)(now.tv_nsec / 1000000);
}

void Sleep(DWORD dwMilliseconds) {
  if (host::g_sleepHook) {
    host::g_sleepHook(dwMilliseconds);
    return;
  }
  // Sleep(0) only gives up the processor. The hook comes first, so a test sees these calls too.
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  timespec left;
  left.tv_sec = dwMilliseconds / 1000;
  // 1500 ms becomes 1 s and 500000000 ns; tv_nsec has to stay below one second or nanosleep
  // refuses it.
  left.tv_nsec = (long)(dwMilliseconds % 1000) * 1000000;
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void OutputDebugStringW(LPCWSTR lpOutputString) {
  if (!lpOutputString) return;
  // Silent unless the variable is set and not empty; it is read on each call, so a change takes
  // effect at once.
  const char* wanted = getenv("KESTRIN_DEBUG_OUTPUT");
  if (!wanted || !*wanted) return;
  std::string text = host::ToUtf8(lpOutputString);
  fwrite(text.data(), 1, text.size(), stderr);
  fflush(stderr);
}

DWORD GetLastError(void) { return host::g_lastError; }
void SetLastError(DWORD dwErrCode) { host::g_lastError = dwErrCode; }

// No Windows library exists here: whatever is looked up dynamically is simply not found.
HMODULE LoadLibraryW(LPCWSTR) {
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

FARPROC GetProcAddress(HMODULE, LPCSTR) {
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE) {
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
  if (lpModuleName) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The address serves as an identity: non-null and the same on each call, with no data behind it.
  return reinterpret_cast<HMODULE>(&host::g_module);
}

HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  // Flag bits outside LPTR are refused, so the block is always fixed and the handle is its
  // address.
  if (uFlags & ~(UINT)LPTR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Never a null block for a size of 0, so that LocalFree has something to give back.
  void* block = (uFlags & LMEM_ZEROINIT) ? calloc(uBytes ? uBytes : 1, 1) : malloc(uBytes ? uBytes : 1);
  if (!block) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return block;
}

HLOCAL LocalFree(HLOCAL hMem) {
  // free accepts null, and the null returned is the sign of success.
  free(hMem);
  return nullptr;
}
