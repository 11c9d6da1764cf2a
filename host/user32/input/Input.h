// Keyboard, text and pointer events of SDL become the Windows input messages; the key and
// button state that GetKeyState and the MK_* flags report follows the same events.
#pragma once

#include <SDL.h>

#include <windows.h>

namespace host {

// Each queues its messages for the window the event belongs to (the capture window for the
// pointer while there is one).
void TranslateKey(const SDL_KeyboardEvent& event);
void TranslateText(const SDL_TextInputEvent& event);
void TranslateMouseMotion(const SDL_MouseMotionEvent& event);
void TranslateMouseButton(const SDL_MouseButtonEvent& event);
void TranslateMouseWheel(const SDL_MouseWheelEvent& event);

// Key state, by sided key for the modifiers.
void NoteKey(int sidedKey, bool down, Uint16 mods);
// VK_LBUTTON, VK_RBUTTON, VK_MBUTTON.
bool MouseButtonHeld(int virtualKey);
// MK_* of the buttons and of Shift and Control.
WPARAM MouseKeyFlags();

// A window that loses the focus to another program loses the capture with it.
void NoteFocusLost(HWND hWnd);
void ResetMouse();

}  // namespace host
