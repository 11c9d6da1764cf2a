// GetKeyState over the key events the host has translated, or over the states a test forces.
#include <SDL.h>

#include <map>

#include <host_test.h>

#include "sdl/Video.h"
#include "testing/Resets.h"
#include "user32/input/Input.h"
#include "user32/input/Keys.h"

namespace host {

namespace {

std::map<int, bool> g_forced;
// Kept from the translated events rather than read from SDL, so the state always matches the
// messages the program has been given (and events a test pushes count like real ones).
bool g_held[256] = {};
Uint16 g_mods = 0;
bool g_modsKnown = false;

const SHORT kDown = (SHORT)-32768;

bool Held(int virtualKey) { return virtualKey > 0 && virtualKey < 256 && g_held[virtualKey]; }

Uint16 Mods() {
  if (g_modsKnown) return g_mods;
  return VideoStarted() ? (Uint16)SDL_GetModState() : 0;
}

bool Toggled(int virtualKey) {
  Uint16 mods = Mods();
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

void NoteKey(int sidedKey, bool down, Uint16 mods) {
  if (sidedKey > 0 && sidedKey < 256) g_held[sidedKey] = down;
  // Every key event carries SDL's lock state as it is after that key.
  g_mods = mods;
  g_modsKnown = true;
}

bool VirtualKeyDown(int virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
      return Held(VK_LSHIFT) || Held(VK_RSHIFT);
    case VK_CONTROL:
      return Held(VK_LCONTROL) || Held(VK_RCONTROL);
    case VK_MENU:
      return Held(VK_LMENU) || Held(VK_RMENU);
    case VK_LBUTTON:
    case VK_RBUTTON:
    case VK_MBUTTON:
      return MouseButtonHeld(virtualKey);
    default:
      return Held(virtualKey);
  }
}

// The whole input state goes back to "nothing held": keys, buttons and the capture.
void ResetKeyboard() {
  g_forced.clear();
  for (bool& held : g_held) held = false;
  g_mods = 0;
  g_modsKnown = false;
  ResetMouse();
}

namespace test {

void ForceKeyState(int virtualKey, bool down) { g_forced[virtualKey] = down; }

}  // namespace test

}  // namespace host

SHORT GetKeyState(int nVirtKey) {
  auto forced = host::g_forced.find(nVirtKey);
  if (forced != host::g_forced.end()) return forced->second ? host::kDown : 0;
  bool down = host::VirtualKeyDown(nVirtKey);
  return (SHORT)((down ? host::kDown : 0) | (host::Toggled(nVirtKey) ? 1 : 0));
}
