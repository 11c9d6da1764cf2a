// The message queue and the calls that post, send, take and dispatch messages.
#include <SDL.h>

#include <deque>

#include <host_test.h>

#include "kernel32/Clock.h"
#include "sdl/SdlEvents.h"
#include "sdl/Video.h"
#include "testing/Resets.h"
#include "user32/MessageQueue.h"
#include "user32/Timers.h"
#include "user32/WindowRecords.h"

namespace host {

namespace {

std::deque<MSG> g_posted;
std::deque<MSG> g_input;
// Quitting is a flag rather than a queue entry, so it can wait until no posted message matches.
bool g_quit = false;
int g_quitCode = 0;

// Time and cursor position are those of the moment the message is made, not of when it is taken.
// Without video the position stays 0, 0.
MSG MakeMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg = {};
  msg.hwnd = hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = GetTickCount();
  if (VideoStarted()) {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    msg.pt = {x, y};
  }
  return msg;
}

// Both bounds 0 means no filter, not "message 0 only".
bool InRange(UINT message, UINT low, UINT high) {
  return (low == 0 && high == 0) || (message >= low && message <= high);
}

// A null filter takes messages of every window and those without one; a window filter leaves the
// latter in the queue.
bool Matches(const MSG& msg, HWND filter, UINT low, UINT high) {
  return (!filter || msg.hwnd == filter) && InRange(msg.message, low, high);
}

// Takes the oldest match and leaves those skipped in their order. It returns right after erase,
// which invalidates the iterator.
bool TakeFrom(std::deque<MSG>& queue, HWND filter, UINT low, UINT high, bool remove, MSG& out) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!Matches(*it, filter, low, high)) continue;
    out = *it;
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

// Pumps SDL first so fresh input can be found in the same call, then tries posted messages, quit,
// input and timers in that order. With remove false, the queues and the quit flag stay as they
// are.
bool TakeMessage(HWND filter, UINT low, UINT high, bool remove, MSG& out) {
  PumpSdlEvents();
  if (TakeFrom(g_posted, filter, low, high, remove, out)) return true;
  if (g_quit && !filter && InRange(WM_QUIT, low, high)) {
    out = MakeMessage(nullptr, WM_QUIT, (WPARAM)(intptr_t)g_quitCode, 0);
    if (remove) g_quit = false;
    return true;
  }
  if (TakeFrom(g_input, filter, low, high, remove, out)) return true;
  if (InRange(WM_TIMER, low, high) && TakeDueTimer(filter, remove, out)) return true;
  return false;
}

// Waiting for the next timer instead of returning at once changes nothing for a caller that
// only polls between timer messages, and spares the processor. Injected clocks never wait.
void WaitForNextTimer() {
  int wait = MillisecondsToNextTimer();
  if (wait <= 0 || !g_posted.empty() || g_quit || !g_input.empty()) return;
  // The wait is cut into short pieces: with a timer 250 ms away the caller gets control back after
  // about 10 ms.
  if (wait > 10) wait = 10;
  // Given a null event, SDL leaves what woke it in its queue, where the next PumpSdlEvents finds
  // it.
  if (VideoStarted())
    SDL_WaitEventTimeout(nullptr, wait);
  else
    Sleep((DWORD)wait);
}

}  // namespace

void QueueInput(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  g_input.push_back(MakeMessage(hWnd, message, wParam, lParam));
}

// Sees only input not yet taken; once a WM_CLOSE is removed from the queue, another can be queued.
bool InputPending(HWND hWnd, UINT message) {
  for (const MSG& msg : g_input)
    if (msg.hwnd == hWnd && msg.message == message) return true;
  return false;
}

void DropMessagesOf(HWND hWnd) {
  for (std::deque<MSG>* queue : {&g_posted, &g_input}) {
    for (auto it = queue->begin(); it != queue->end();) {
      if (it->hwnd == hWnd)
        it = queue->erase(it);
      else
        ++it;
    }
  }
}

void ResetQueue() {
  g_posted.clear();
  g_input.clear();
  g_quit = false;
  g_quitCode = 0;
}

}  // namespace host

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) return FALSE;
  if (hWnd && !host::FindWindowRecord(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  bool remove = (wRemoveMsg & PM_REMOVE) != 0;
  if (host::TakeMessage(hWnd, wMsgFilterMin, wMsgFilterMax, remove, *lpMsg)) return TRUE;
  // Only a call that would accept anything may wait, and then it looks once more. A filtered call
  // returns at once, since the awaited timer or input might not match it.
  bool unfiltered = !hWnd && wMsgFilterMin == 0 && wMsgFilterMax == 0;
  if (!unfiltered || host::ClockIsInjected()) return FALSE;
  host::WaitForNextTimer();
  return host::TakeMessage(hWnd, wMsgFilterMin, wMsgFilterMax, remove, *lpMsg) ? TRUE : FALSE;
}

// Characters come from SDL's text input as their own WM_CHAR messages, so nothing is posted.
BOOL TranslateMessage(const MSG* lpMsg) {
  // The answer tells only whether this was a key message.
  if (!lpMsg) return FALSE;
  switch (lpMsg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
      return TRUE;
    default:
      return FALSE;
  }
}

LRESULT DispatchMessageW(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  // A timer message without a procedure in lParam falls through to the window's own procedure.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    // Only a procedure given to SetTimer is ever called, never a pointer from a forged message.
    TIMERPROC procedure = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    if (!host::TimerHasProcedure(lpMsg->hwnd, lpMsg->wParam, procedure)) return 0;
    procedure(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, GetTickCount());
    return 0;
  }
  return host::Send(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM, LPARAM) {
  // The default answer to WM_CLOSE destroys the window, so a program that wants to keep it open
  // must handle the message itself.
  if (Msg == WM_CLOSE) DestroyWindow(hWnd);
  return 0;
}

BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // A null window is allowed here: the message is queued for the thread, and only an unfiltered
  // window argument takes it out.
  if (hWnd && !host::FindWindowRecord(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  host::g_posted.push_back(host::MakeMessage(hWnd, Msg, wParam, lParam));
  return TRUE;
}

LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!host::FindWindowRecord(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Bypasses both queues, so it overtakes messages already posted.
  return host::Send(hWnd, Msg, wParam, lParam);
}

void PostQuitMessage(int nExitCode) {
  // A second call before WM_QUIT is taken only replaces the exit code; one WM_QUIT results.
  host::g_quit = true;
  host::g_quitCode = nExitCode;
}
