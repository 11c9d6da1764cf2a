/*
 * Translates Windows virtual-key codes to the engine's key numbers through a 256-entry table,
 * filled once when the global is constructed and only read afterwards.
 */
#include "KeyCodes.h"

namespace {

struct KeyTable {
  // Zeroed first, so a code the constructor does not set reads as KEY_NONE.
  BYTE codes[256] = {};

  KeyTable() {
    codes[0x1B] = KEY_ESCAPE;
    // Both numberings run without gaps here, so one offset serves: F4 is 0x73 and becomes 2 + 3 =
    // 5.
    for (int i = 0; i < 12; ++i) codes[0x70 + i] = (BYTE)(KEY_F1 + i);
    codes[0x09] = KEY_TAB;
    codes[0x14] = KEY_CAPSLOCK;
    codes[0x10] = KEY_SHIFT;
    codes[0x11] = KEY_CONTROL;
    codes[0x5B] = KEY_LWIN;
    codes[0x20] = KEY_SPACE;
    codes[0x5C] = KEY_RWIN;
    codes[0x5D] = KEY_APPS;
    codes[0x0D] = KEY_ENTER;
    codes[0x08] = KEY_BACKSPACE;
    codes[0x2D] = KEY_INSERT;
    codes[0x2E] = KEY_DELETE;
    codes[0x24] = KEY_HOME;
    codes[0x23] = KEY_END;
    codes[0x21] = KEY_PAGEUP;
    codes[0x22] = KEY_PAGEDOWN;
    codes[0x26] = KEY_UP;
    codes[0x27] = KEY_RIGHT;
    codes[0x28] = KEY_DOWN;
    codes[0x25] = KEY_LEFT;
    codes[0x90] = KEY_NUMLOCK;
    codes[0x6F] = KEY_DIVIDE;
    codes[0x6A] = KEY_MULTIPLY;
    codes[0x6D] = KEY_SUBTRACT;
    codes[0x6B] = KEY_ADD;
    codes[0x6E] = KEY_DECIMAL;
    for (int i = 0; i < 10; ++i) codes[0x30 + i] = (BYTE)(KEY_0 + i);
    // Keypad digits stay distinct from the main row: keypad 5 is 0x65 and gives 60, main-row 5 is
    // 0x35 and gives 50.
    for (int i = 0; i < 10; ++i) codes[0x60 + i] = (BYTE)(KEY_NUMPAD0 + i);
    codes[0xE2] = KEY_OEM_102;
    codes[0xDD] = KEY_OEM_6;
    codes[0xBA] = KEY_OEM_1;
    codes[0xC0] = KEY_OEM_3;
    codes[0xDC] = KEY_OEM_5;
    codes[0xBC] = KEY_OEM_COMMA;
    codes[0xBE] = KEY_OEM_PERIOD;
    codes[0xBF] = KEY_OEM_2;
    codes[0xDF] = KEY_OEM_8;
    // C is 0x43 and gives 77.
    for (int i = 0; i < 26; ++i) codes[0x41 + i] = (BYTE)(KEY_A + i);
  }
};

const KeyTable g_keyTable;

}  // namespace

BYTE EngineKeyOf(WPARAM virtualKey) {
  // A posted or synthetic key message may carry any value: only the table's range is a key.
  return virtualKey < 256 ? g_keyTable.codes[virtualKey] : (BYTE)KEY_NONE;
}
