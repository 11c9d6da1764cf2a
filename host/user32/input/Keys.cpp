/*
 * Turns an SDL physical key into the virtual key, sided key, scan code and extended bit that a
 * Windows key message needs. KeyCodeOf looks the key up in a table laid out as a US keyboard, lets
 * the current layout override letters, lets Num Lock decide the keypad's meaning, and last folds
 * left and right modifiers into one code. TranslateKey drops a key whose virtual key comes back 0,
 * and hands the sided key to NoteKey, which records what is held. Nothing is kept between calls;
 * the results depend on the arguments and on SDL's layout and modifier state.
 */
#include "user32/input/Keys.h"

#include <windows.h>

namespace host {

namespace {

// One physical key. Modifiers are listed by side here, because the generic code is derived from
// the sided one and the reverse would lose the side. Several rows may share a virtual key, such as
// Return and keypad Enter, or a scan code, such as Home and keypad 7 with 0x47; the extended bit
// then tells them apart.
struct KeyRow {
  SDL_Scancode scancode;
  int virtualKey;
  int scanCode;
  bool extended;
};

const bool E0 = true;

// Every key Windows has a code for, by its US-keyboard place. Letter and digit rows are
// listed with their US codes; the letters are re-read from the layout below.
const KeyRow kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false},  {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false},  {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_E, 'E', 0x12, false},  {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false},  {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_I, 'I', 0x17, false},  {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false},  {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false},  {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_O, 'O', 0x18, false},  {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false},  {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false},  {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_U, 'U', 0x16, false},  {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_W, 'W', 0x11, false},  {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false},  {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false},  {SDL_SCANCODE_2, '2', 0x03, false},
    {SDL_SCANCODE_3, '3', 0x04, false},  {SDL_SCANCODE_4, '4', 0x05, false},
    {SDL_SCANCODE_5, '5', 0x06, false},  {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false},  {SDL_SCANCODE_8, '8', 0x09, false},
    {SDL_SCANCODE_9, '9', 0x0A, false},  {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_NONUSHASH, VK_OEM_5, 0x2B, false},  // the same key on ISO boards
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},  {SDL_SCANCODE_F2, VK_F2, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F3, 0x3D, false},  {SDL_SCANCODE_F4, VK_F4, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F5, 0x3F, false},  {SDL_SCANCODE_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false},  {SDL_SCANCODE_F8, VK_F8, 0x42, false},
    {SDL_SCANCODE_F9, VK_F9, 0x43, false},  {SDL_SCANCODE_F10, VK_F10, 0x44, false},
    {SDL_SCANCODE_F11, VK_F11, 0x57, false}, {SDL_SCANCODE_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, E0},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, E0},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, E0},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, E0},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, E0},
    {SDL_SCANCODE_END, VK_END, 0x4F, E0},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, E0},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, E0},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, E0},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, E0},
    {SDL_SCANCODE_UP, VK_UP, 0x48, E0},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, E0},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, E0},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, E0},  // Windows has no code of its own for it
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50, false},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B, false},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D, false},
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48, false},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, E0},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL, 0x1D, false},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_LALT, VK_LMENU, 0x38, false},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, E0},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL, 0x1D, E0},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT, 0x36, false},
    {SDL_SCANCODE_RALT, VK_RMENU, 0x38, E0},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, E0},
};

// Without Num Lock the keypad's keys are the navigation keys they are printed with.
int NavigationKeyOf(int numpadKey) {
  // Anything else, the keypad's operators included, comes back unchanged, so the caller can pass
  // any virtual key through here.
  switch (numpadKey) {
    case VK_NUMPAD0: return VK_INSERT;
    case VK_NUMPAD1: return VK_END;
    case VK_NUMPAD2: return VK_DOWN;
    case VK_NUMPAD3: return VK_NEXT;
    case VK_NUMPAD4: return VK_LEFT;
    case VK_NUMPAD5: return VK_CLEAR;
    case VK_NUMPAD6: return VK_RIGHT;
    case VK_NUMPAD7: return VK_HOME;
    case VK_NUMPAD8: return VK_UP;
    case VK_NUMPAD9: return VK_PRIOR;
    case VK_DECIMAL: return VK_DELETE;
    default: return numpadKey;
  }
}

// Folds a sided modifier into the code key messages carry, so VK_RSHIFT gives VK_SHIFT; the left
// and right Windows keys stay distinct, as does every other key.
int GenericKeyOf(int sidedKey) {
  switch (sidedKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
      return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
      return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
      return VK_MENU;
    default:
      return sidedKey;
  }
}

// SDL's letter keycodes are the lowercase ASCII values in one unbroken run, so the offset from
// SDLK_a added to 'A' gives the virtual key: SDLK_c is 2 further on and becomes 'C'.
bool IsLetter(SDL_Keycode key) { return key >= SDLK_a && key <= SDLK_z; }

}  // namespace

KeyCode KeyCodeOf(SDL_Scancode scancode, Uint16 mods) {
  KeyCode code;
  const KeyRow* row = nullptr;
  // The first row with the scancode wins, so a second row for the same key would never be reached.
  for (const KeyRow& candidate : kKeys) {
    if (candidate.scancode == scancode) {
      row = &candidate;
      break;
    }
  }
  SDL_Keycode key = SDL_GetKeyFromScancode(scancode);
  if (!row) {
    // A layout may put a letter on a key a US board does not have.
    if (!IsLetter(key)) return code;
    // With no table row there is no scan code to report: scanCode stays 0 and extended false.
    code.virtualKey = code.sidedKey = 'A' + (int)(key - SDLK_a);
    return code;
  }
  // Scan code and extended bit belong to the physical place and are not touched by the layout or
  // Num Lock below. On AZERTY the key at the US Q place becomes 'A' but still reports 0x10.
  code.scanCode = row->scanCode;
  code.extended = row->extended;
  int virtualKey = row->virtualKey;
  // Tested on the table's US value, before the layout can replace it.
  bool digitRow = virtualKey >= '0' && virtualKey <= '9';
  // A layout that moves the letters (AZERTY, QWERTZ) moves their codes; the number row keeps
  // its digits even where the layout prints symbols first.
  if (!digitRow && IsLetter(key)) virtualKey = 'A' + (int)(key - SDLK_a);
  // With Num Lock off, keypad 7 becomes VK_HOME yet keeps scan code 0x47 without the extended bit,
  // while the separate Home key has that bit set.
  if (!(mods & KMOD_NUM) && !row->extended) virtualKey = NavigationKeyOf(virtualKey);
  // Stored before folding: right Shift gives VK_RSHIFT here and VK_SHIFT below. Key state is held
  // per side, so releasing one Shift leaves the other one down.
  code.sidedKey = virtualKey;
  code.virtualKey = GenericKeyOf(virtualKey);
  return code;
}

int VirtualKeyOf(SDL_Scancode scancode) {
  // Uses SDL's modifier state at the time of the call, whereas TranslateKey passes the state its
  // event carried. The side of a modifier is lost in this result.
  return KeyCodeOf(scancode, (Uint16)SDL_GetModState()).virtualKey;
}

}  // namespace host
