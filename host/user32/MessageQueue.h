// The thread's message queue: posted messages, the quit flag and input translated from SDL.
#pragma once

#include <windows.h>

namespace host {

// Input from SDL, returned after posted messages and WM_QUIT.
void QueueInput(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
bool InputPending(HWND hWnd, UINT message);
// A destroyed window's messages leave the queue with it.
void DropMessagesOf(HWND hWnd);
void ResetQueue();

}  // namespace host
