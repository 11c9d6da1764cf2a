// Windows virtual-key codes and scan codes of SDL keys.
#pragma once

#include <SDL.h>

namespace host {

struct KeyCode {
  int virtualKey = 0;  // as WM_KEYDOWN names it: VK_SHIFT, not VK_LSHIFT; 0 when Windows has none
  int sidedKey = 0;    // VK_LSHIFT, VK_RMENU... for the modifiers, else virtualKey
  int scanCode = 0;    // the PC keyboard's scan code, as lParam bits 16-23 carry it
  bool extended = false;  // the E0-prefixed keys: lParam bit 24
};

// Letters follow the layout, as on Windows; digits keep the number row; every other key is
// named by its place on a US keyboard. With Num Lock off the keypad gives the navigation keys.
KeyCode KeyCodeOf(SDL_Scancode scancode, Uint16 mods);
// The same under SDL's current modifier state.
int VirtualKeyOf(SDL_Scancode scancode);
// Whether a key of this virtual key is held, as the translated key events tell (both sides for
// VK_SHIFT, VK_CONTROL and VK_MENU).
bool VirtualKeyDown(int virtualKey);

}  // namespace host
