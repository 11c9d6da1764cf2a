// GetKeyState over SDL's keyboard and mouse state, or over the states a test forces.
#include <SDL.h>

#include <map>

#include <host_test.h>

#include "Keys.h"
#include "Resets.h"
#include "Video.h"

namespace host {

namespace {

// Keyed by virtual-key code. An entry counts even when it holds false, so a key forced up stays up
// whatever SDL reports, until ResetKeyboard empties the map.
std::map<int, bool> g_forced;

// The high bit of a SHORT, 0x8000: a key that is down makes the result negative. With the toggle
// bit added, -32768 becomes -32767.
const SHORT kDown = (SHORT)-32768;

bool ButtonDown(int virtualKey) {
  Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  switch (virtualKey) {
    case VK_LBUTTON:
      return (buttons & SDL_BUTTON_LMASK) != 0;
    case VK_RBUTTON:
      return (buttons & SDL_BUTTON_RMASK) != 0;
    case VK_MBUTTON:
      return (buttons & SDL_BUTTON_MMASK) != 0;
    default:
      return false;
  }
}

// Reads the lock's state, not the key's position, so Caps Lock can be on while its key is up.
bool Toggled(int virtualKey) {
  SDL_Keymod mods = SDL_GetModState();
  switch (virtualKey) {
    case VK_CAPITAL:
      return (mods & KMOD_CAPS) != 0;
    case VK_NUMLOCK:
      return (mods & KMOD_NUM) != 0;
    case VK_SCROLL:
      return (mods & KMOD_SCROLL) != 0;
    default:
      return false;
  }
}

}  // namespace

void ResetKeyboard() { g_forced.clear(); }

namespace test {

void ForceKeyState(int virtualKey, bool down) { g_forced[virtualKey] = down; }

}  // namespace test

}  // namespace host

SHORT GetKeyState(int nVirtKey) {
  auto forced = host::g_forced.find(nVirtKey);
  if (forced != host::g_forced.end()) return forced->second ? host::kDown : 0;
  // Before SDL video starts no key can have been seen.
  if (!host::VideoStarted()) return 0;
  // Mouse buttons have no scancode, so VirtualKeyDown cannot answer for them.
  bool down = nVirtKey == VK_LBUTTON || nVirtKey == VK_RBUTTON || nVirtKey == VK_MBUTTON
                  ? host::ButtonDown(nVirtKey)
                  : host::VirtualKeyDown(nVirtKey);
  return (SHORT)((down ? host::kDown : 0) | (host::Toggled(nVirtKey) ? 1 : 0));
}
