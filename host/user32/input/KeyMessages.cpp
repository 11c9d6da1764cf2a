// Key and text events become WM_KEYDOWN / WM_KEYUP / WM_SYSKEYDOWN / WM_SYSKEYUP and WM_CHAR.
#include <cstring>

#include "common/Utf.h"
#include "user32/MessageQueue.h"
#include "user32/WindowRecords.h"
#include "user32/input/Input.h"
#include "user32/input/Keys.h"

namespace host {

namespace {

const DWORD kContext = 1u << 29;   // Alt was down
const DWORD kPrevious = 1u << 30;  // the key was already down
const DWORD kReleased = 1u << 31;

// Alt pressed with nothing after it: its release is a system key, as it opens a menu.
bool g_altAlone = false;
// WM_CHAR carries the lParam of the key that typed it.
DWORD g_lastKeyFlags = 1;

// Keys go to the window SDL saw them in, else to the window with the focus.
HWND KeyTarget(Uint32 windowId) {
  Window* window = WindowOfSdlId(windowId);
  if (window && !window->destroying) return window->handle;
  Window* focus = FindWindowRecord(FocusWindow());
  return focus && !focus->destroying ? focus->handle : nullptr;
}

DWORD KeyFlags(const KeyCode& key, bool alt) {
  DWORD flags = 1 | (DWORD)(key.scanCode & 0xFF) << 16;
  if (key.extended) flags |= 1u << 24;
  if (alt) flags |= kContext;
  return flags;
}

// The characters Windows types for keys that SDL's text input leaves out.
int ControlCharacterOf(int virtualKey, bool control) {
  switch (virtualKey) {
    case VK_RETURN:
      return control ? 10 : 13;
    case VK_BACK:
      return control ? 127 : 8;
    case VK_TAB:
      return control ? 0 : 9;
    case VK_ESCAPE:
      return 27;
    default:
      return 0;
  }
}

}  // namespace

void TranslateKey(const SDL_KeyboardEvent& event) {
  KeyCode key = KeyCodeOf(event.keysym.scancode, event.keysym.mod);
  if (!key.virtualKey) return;
  bool down = event.type == SDL_KEYDOWN;
  bool wasDown = VirtualKeyDown(key.sidedKey);
  bool isAlt = key.virtualKey == VK_MENU;
  bool altAloneBefore = g_altAlone;
  NoteKey(key.sidedKey, down, event.keysym.mod);
  bool alt = VirtualKeyDown(VK_MENU);
  bool control = VirtualKeyDown(VK_CONTROL);
  HWND target = KeyTarget(event.windowID);

  if (!down) {
    if (isAlt) g_altAlone = false;
    bool system = isAlt ? altAloneBefore && !control : (alt && !control) || key.virtualKey == VK_F10;
    if (target)
      QueueInput(target, system ? WM_SYSKEYUP : WM_KEYUP, (WPARAM)key.virtualKey,
                 (LPARAM)(KeyFlags(key, alt) | kPrevious | kReleased));
    return;
  }

  if (isAlt) {
    if (!wasDown) g_altAlone = true;
  } else {
    g_altAlone = false;
  }
  // Alt with Control is how Windows types AltGr characters: those stay ordinary keys.
  bool system = (alt && !control) || key.virtualKey == VK_F10;
  DWORD flags = KeyFlags(key, alt);
  if (event.repeat || wasDown) flags |= kPrevious;
  g_lastKeyFlags = flags;
  if (!target) return;
  QueueInput(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, (WPARAM)key.virtualKey, (LPARAM)flags);
  if (int character = ControlCharacterOf(key.virtualKey, control))
    QueueInput(target, system ? WM_SYSCHAR : WM_CHAR, (WPARAM)character, (LPARAM)flags);
}

void TranslateText(const SDL_TextInputEvent& event) {
  HWND target = KeyTarget(event.windowID);
  if (!target) return;
  size_t length = strnlen(event.text, sizeof event.text);
  std::u16string units = ToUtf16(event.text, length);
  // Only the left Alt counts: the right one is AltGr on most layouts, which types characters.
  bool system = VirtualKeyDown(VK_LMENU) && !VirtualKeyDown(VK_CONTROL);
  for (char16_t unit : units)
    QueueInput(target, system ? WM_SYSCHAR : WM_CHAR, (WPARAM)unit, (LPARAM)g_lastKeyFlags);
}

}  // namespace host
