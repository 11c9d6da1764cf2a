/*
 * Translates between SDL scancodes and Windows virtual-key codes in both directions. Letters and
 * digits go through SDL's current layout first; other keys are looked up in two constant tables.
 * From scancode to virtual key the first matching entry wins, after sided modifiers have been
 * folded into their generic code. In the other direction a virtual key is down as soon as one of
 * its scancodes is down in SDL's keyboard state, which is as recent as SDL's last event
 * processing.
 */
#include "Keys.h"

#include <windows.h>

namespace host {

namespace {

// One pairing, unique on neither side: VK_RETURN has two scancodes, and SDL_SCANCODE_LSHIFT
// belongs to both VK_LSHIFT and VK_SHIFT.
struct KeyPair {
  int virtualKey;
  SDL_Scancode scancode;
};

// Keys whose code does not depend on the layout. VK_SHIFT, VK_CONTROL and VK_MENU stand for
// both of their sided keys.
const KeyPair kFixedKeys[] = {
    {VK_BACK, SDL_SCANCODE_BACKSPACE},   {VK_TAB, SDL_SCANCODE_TAB},
    {VK_RETURN, SDL_SCANCODE_RETURN},    {VK_RETURN, SDL_SCANCODE_KP_ENTER},
    {VK_PAUSE, SDL_SCANCODE_PAUSE},      {VK_CAPITAL, SDL_SCANCODE_CAPSLOCK},
    {VK_ESCAPE, SDL_SCANCODE_ESCAPE},    {VK_SPACE, SDL_SCANCODE_SPACE},
    {VK_PRIOR, SDL_SCANCODE_PAGEUP},     {VK_NEXT, SDL_SCANCODE_PAGEDOWN},
    {VK_END, SDL_SCANCODE_END},          {VK_HOME, SDL_SCANCODE_HOME},
    {VK_LEFT, SDL_SCANCODE_LEFT},        {VK_UP, SDL_SCANCODE_UP},
    {VK_RIGHT, SDL_SCANCODE_RIGHT},      {VK_DOWN, SDL_SCANCODE_DOWN},
    {VK_SNAPSHOT, SDL_SCANCODE_PRINTSCREEN}, {VK_INSERT, SDL_SCANCODE_INSERT},
    {VK_DELETE, SDL_SCANCODE_DELETE},    {VK_LWIN, SDL_SCANCODE_LGUI},
    {VK_RWIN, SDL_SCANCODE_RGUI},        {VK_APPS, SDL_SCANCODE_APPLICATION},
    {VK_NUMPAD0, SDL_SCANCODE_KP_0},     {VK_NUMPAD1, SDL_SCANCODE_KP_1},
    {VK_NUMPAD2, SDL_SCANCODE_KP_2},     {VK_NUMPAD3, SDL_SCANCODE_KP_3},
    {VK_NUMPAD4, SDL_SCANCODE_KP_4},     {VK_NUMPAD5, SDL_SCANCODE_KP_5},
    {VK_NUMPAD6, SDL_SCANCODE_KP_6},     {VK_NUMPAD7, SDL_SCANCODE_KP_7},
    {VK_NUMPAD8, SDL_SCANCODE_KP_8},     {VK_NUMPAD9, SDL_SCANCODE_KP_9},
    {VK_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY}, {VK_ADD, SDL_SCANCODE_KP_PLUS},
    {VK_SUBTRACT, SDL_SCANCODE_KP_MINUS}, {VK_DECIMAL, SDL_SCANCODE_KP_PERIOD},
    {VK_DIVIDE, SDL_SCANCODE_KP_DIVIDE}, {VK_F1, SDL_SCANCODE_F1},
    {VK_F2, SDL_SCANCODE_F2},            {VK_F3, SDL_SCANCODE_F3},
    {VK_F4, SDL_SCANCODE_F4},            {VK_F5, SDL_SCANCODE_F5},
    {VK_F6, SDL_SCANCODE_F6},            {VK_F7, SDL_SCANCODE_F7},
    {VK_F8, SDL_SCANCODE_F8},            {VK_F9, SDL_SCANCODE_F9},
    {VK_F10, SDL_SCANCODE_F10},          {VK_F11, SDL_SCANCODE_F11},
    {VK_F12, SDL_SCANCODE_F12},          {VK_NUMLOCK, SDL_SCANCODE_NUMLOCKCLEAR},
    {VK_SCROLL, SDL_SCANCODE_SCROLLLOCK}, {VK_LSHIFT, SDL_SCANCODE_LSHIFT},
    {VK_RSHIFT, SDL_SCANCODE_RSHIFT},    {VK_LCONTROL, SDL_SCANCODE_LCTRL},
    {VK_RCONTROL, SDL_SCANCODE_RCTRL},   {VK_LMENU, SDL_SCANCODE_LALT},
    {VK_RMENU, SDL_SCANCODE_RALT},       {VK_SHIFT, SDL_SCANCODE_LSHIFT},
    {VK_SHIFT, SDL_SCANCODE_RSHIFT},     {VK_CONTROL, SDL_SCANCODE_LCTRL},
    {VK_CONTROL, SDL_SCANCODE_RCTRL},    {VK_MENU, SDL_SCANCODE_LALT},
    {VK_MENU, SDL_SCANCODE_RALT},
};

// Keys of the US layout's punctuation; their characters move with the layout.
const KeyPair kPunctuationKeys[] = {
    {VK_OEM_1, SDL_SCANCODE_SEMICOLON},   {VK_OEM_PLUS, SDL_SCANCODE_EQUALS},
    {VK_OEM_COMMA, SDL_SCANCODE_COMMA},   {VK_OEM_MINUS, SDL_SCANCODE_MINUS},
    {VK_OEM_PERIOD, SDL_SCANCODE_PERIOD}, {VK_OEM_2, SDL_SCANCODE_SLASH},
    {VK_OEM_3, SDL_SCANCODE_GRAVE},       {VK_OEM_4, SDL_SCANCODE_LEFTBRACKET},
    {VK_OEM_5, SDL_SCANCODE_BACKSLASH},   {VK_OEM_6, SDL_SCANCODE_RIGHTBRACKET},
    {VK_OEM_7, SDL_SCANCODE_APOSTROPHE},
};

// SDL_GetScancodeFromKey gives SDL_SCANCODE_UNKNOWN when the layout has no such key, which reads
// here as up. The upper bound keeps the index inside SDL's array.
bool Down(const Uint8* state, int count, SDL_Scancode scancode) {
  return scancode > SDL_SCANCODE_UNKNOWN && scancode < count && state[scancode];
}

}  // namespace

int VirtualKeyOf(SDL_Scancode scancode) {
  SDL_Keycode key = SDL_GetKeyFromScancode(scancode);
  // SDL's letter keycodes are lowercase ASCII and virtual keys are uppercase: SDLK_c is 2 past
  // SDLK_a, giving 'A' + 2 = 'C'. Keypad digits have keycodes of their own outside the digit
  // range, so they reach the table and become VK_NUMPAD0 to VK_NUMPAD9.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (int)(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (int)(key - SDLK_0);
  // WM_KEYDOWN names the generic modifier, not its side.
  switch (scancode) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return VK_MENU;
    default:
      break;
  }
  // The modifiers have returned by now, so the table's sided entries, such as VK_LSHIFT, serve
  // VirtualKeyDown alone.
  for (const KeyPair& pair : kFixedKeys)
    if (pair.scancode == scancode) return pair.virtualKey;
  for (const KeyPair& pair : kPunctuationKeys)
    if (pair.scancode == scancode) return pair.virtualKey;
  return 0;
}

// Letters and digits are turned into a keycode and then into the scancode that produces it. On a
// French layout 'A' therefore tests SDL_SCANCODE_Q, the key that types an A there.
bool VirtualKeyDown(int virtualKey) {
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return false;
  if (virtualKey >= 'A' && virtualKey <= 'Z')
    return Down(state, count, SDL_GetScancodeFromKey(SDLK_a + (virtualKey - 'A')));
  if (virtualKey >= '0' && virtualKey <= '9')
    return Down(state, count, SDL_GetScancodeFromKey(SDLK_0 + (virtualKey - '0')));
  // A match that is up does not end the search. With just the right shift held, VK_SHIFT passes
  // over SDL_SCANCODE_LSHIFT and succeeds on SDL_SCANCODE_RSHIFT.
  for (const KeyPair& pair : kFixedKeys)
    if (pair.virtualKey == virtualKey && Down(state, count, pair.scancode)) return true;
  for (const KeyPair& pair : kPunctuationKeys)
    if (pair.virtualKey == virtualKey && Down(state, count, pair.scancode)) return true;
  return false;
}

}  // namespace host
