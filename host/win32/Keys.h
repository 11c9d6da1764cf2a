// Windows virtual-key codes of SDL keys.
#pragma once

#include <SDL.h>

namespace host {

// The virtual key of a physical key under the current layout (letters and digits follow the
// layout, as on Windows); 0 for keys Windows has no code for.
int VirtualKeyOf(SDL_Scancode scancode);
// Whether SDL's keyboard state has a key of this virtual key down (both sides for
// VK_SHIFT, VK_CONTROL and VK_MENU).
bool VirtualKeyDown(int virtualKey);

}  // namespace host
