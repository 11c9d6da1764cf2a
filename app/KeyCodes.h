// Engine key codes: the key arrays of the shared record are indexed by these, 0 to 100.
// Every key not listed maps to 0, so unlisted keys share that entry.
#pragma once

#include <windows.h>

#define KEY_NONE 0
#define KEY_ESCAPE 1
#define KEY_F1 2  // F1 to F12 are 2 to 13
#define KEY_TAB 14
#define KEY_CAPSLOCK 15
#define KEY_SHIFT 16
#define KEY_CONTROL 17
#define KEY_LWIN 18
#define KEY_SPACE 20
#define KEY_RWIN 22
#define KEY_APPS 23
#define KEY_ENTER 26
#define KEY_BACKSPACE 27
#define KEY_INSERT 28
#define KEY_DELETE 29
#define KEY_HOME 30
#define KEY_END 31
#define KEY_PAGEUP 32
#define KEY_PAGEDOWN 33
#define KEY_UP 34
#define KEY_RIGHT 35
#define KEY_DOWN 36
#define KEY_LEFT 37
#define KEY_NUMLOCK 38
#define KEY_DIVIDE 39
#define KEY_MULTIPLY 40
#define KEY_SUBTRACT 41
#define KEY_ADD 42
#define KEY_DECIMAL 44
#define KEY_0 45  // digits 0 to 9 are 45 to 54
#define KEY_NUMPAD0 55  // keypad 0 to 9 are 55 to 64
#define KEY_OEM_102 66
#define KEY_OEM_6 67
#define KEY_OEM_1 68
#define KEY_OEM_3 69
#define KEY_OEM_5 70
#define KEY_OEM_COMMA 71
#define KEY_OEM_PERIOD 72
#define KEY_OEM_2 73
#define KEY_OEM_8 74
#define KEY_A 75  // letters A to Z are 75 to 100

// The engine key of a virtual-key code; codes outside the table are unlisted keys (0).
BYTE EngineKeyOf(WPARAM virtualKey);
