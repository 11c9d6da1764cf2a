// Key and text events pushed into SDL come out of the queue as Windows key and character
// messages with the Windows packing.
#include <SDL.h>

#include <set>
#include <string>

#include "HostFixture.h"

namespace {

// One key or mouse message without its window, which Take checks. The lParam is cut to 32 bits, so
// a release with bit 31 set compares equal whether or not the 64-bit LPARAM was sign-extended.
struct Input {
  UINT message;
  WPARAM wParam;
  DWORD lParam;
  bool operator==(const Input& o) const {
    return message == o.message && wParam == o.wParam && lParam == o.lParam;
  }
};

// GoogleTest finds this by argument-dependent lookup and prints mismatches in hex, where the scan
// code and flag bits of an lParam can be read directly.
std::ostream& operator<<(std::ostream& out, const Input& m) {
  return out << "{0x" << std::hex << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam
             << std::dec << "}";
}

bool IsInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

class InputTranslation : public HostTest {
 protected:
  // The class must be registered before the window is created. The closing Take empties the queue
  // of what creating and showing the window left there, so a test sees only the input it pushes.
  void SetUp() override {
    HostTest::SetUp();
    RegisterTestClass();
    m_hWnd = Create(WS_VISIBLE | WS_CAPTION);
    ASSERT_NE(m_hWnd, nullptr);
    Take();
  }

  Uint32 WindowId() const { return SDL_GetWindowID(host::test::SdlWindowOf(m_hWnd)); }

  // Queues one SDL key event; nothing is translated until Take runs the message queue. The
  // modifiers default to Num Lock on, which decides whether the keypad gives digits. Shift,
  // Control and Alt are never passed here: a test holds them by pressing their own keys first.
  void Key(SDL_Scancode scancode, bool down, Uint16 mods = KMOD_NUM, Uint8 repeat = 0) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = WindowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    e.key.keysym.mod = mods;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  void Press(SDL_Scancode scancode, Uint16 mods = KMOD_NUM) {
    Key(scancode, true, mods);
    Key(scancode, false, mods);
  }

  // Queues text as SDL delivers it, apart from any key event. The copy is cut to the fixed buffer
  // inside the event, so the text has to be short.
  void Text(const char* utf8) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  // The input messages waiting, taken from the queue; each must be for the window.
  std::vector<Input> Take() {
    std::vector<Input> out;
    MSG msg;
    // Takes messages without dispatching them, so the window procedure does not act on them here.
    // Messages outside the key and mouse ranges are removed too, but not returned.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!IsInput(msg.message)) continue;
      EXPECT_EQ(msg.hwnd, m_hWnd);
      out.push_back({msg.message, msg.wParam, (DWORD)msg.lParam});
    }
    return out;
  }

  HWND m_hWnd = nullptr;
};

// Packs the lParam of a first press: repeat count 1 in the low word, the scan code from bit 16 and
// the extended flag in bit 24. The Up arrow, Down(0x48, true), gives 0x01480001.
DWORD Down(int scan, bool extended = false) {
  return 1u | (DWORD)scan << 16 | (extended ? 1u << 24 : 0u);
}
// A release also sets bit 30, the key was down before, and bit 31, the key is going up. Up(0x1E)
// gives 0xC01E0001.
DWORD Up(int scan, bool extended = false) { return Down(scan, extended) | 0xC0000000u; }
// The context bit: Alt is held while the message is made.
const DWORD kAlt = 1u << 29;
// The previous-state bit: on a key-down message it marks a repeat.
const DWORD kRepeat = 1u << 30;

}  // namespace

// Both shifts give VK_SHIFT and are told apart by scan code alone, while the two Control keys
// share scan code 0x1D and differ in the extended bit. The same bit separates the arrow block from
// the keypad: Home is 0x47 with it, keypad 7 without Num Lock is 0x47 without it.
TEST_F(InputTranslation, KeysBecomeVirtualKeysWithTheirScanCodes) {
  struct Case {
    SDL_Scancode scancode;
    Uint16 mods;
    int virtualKey;
    int scan;
    bool extended;
  } cases[] = {
      {SDL_SCANCODE_A, KMOD_NUM, 'A', 0x1E, false},
      {SDL_SCANCODE_M, KMOD_NUM, 'M', 0x32, false},
      {SDL_SCANCODE_Z, KMOD_NUM, 'Z', 0x2C, false},
      {SDL_SCANCODE_1, KMOD_NUM, '1', 0x02, false},
      {SDL_SCANCODE_9, KMOD_NUM, '9', 0x0A, false},
      {SDL_SCANCODE_0, KMOD_NUM, '0', 0x0B, false},
      {SDL_SCANCODE_F1, KMOD_NUM, VK_F1, 0x3B, false},
      {SDL_SCANCODE_F9, KMOD_NUM, VK_F9, 0x43, false},
      {SDL_SCANCODE_F11, KMOD_NUM, VK_F11, 0x57, false},
      {SDL_SCANCODE_F12, KMOD_NUM, VK_F12, 0x58, false},
      {SDL_SCANCODE_UP, KMOD_NUM, VK_UP, 0x48, true},
      {SDL_SCANCODE_DOWN, KMOD_NUM, VK_DOWN, 0x50, true},
      {SDL_SCANCODE_LEFT, KMOD_NUM, VK_LEFT, 0x4B, true},
      {SDL_SCANCODE_RIGHT, 0, VK_RIGHT, 0x4D, true},  // Num Lock does not touch the arrows
      {SDL_SCANCODE_HOME, KMOD_NUM, VK_HOME, 0x47, true},
      {SDL_SCANCODE_END, KMOD_NUM, VK_END, 0x4F, true},
      {SDL_SCANCODE_PAGEUP, KMOD_NUM, VK_PRIOR, 0x49, true},
      {SDL_SCANCODE_PAGEDOWN, KMOD_NUM, VK_NEXT, 0x51, true},
      {SDL_SCANCODE_INSERT, KMOD_NUM, VK_INSERT, 0x52, true},
      {SDL_SCANCODE_DELETE, KMOD_NUM, VK_DELETE, 0x53, true},
      {SDL_SCANCODE_SPACE, KMOD_NUM, VK_SPACE, 0x39, false},
      {SDL_SCANCODE_CAPSLOCK, KMOD_NUM, VK_CAPITAL, 0x3A, false},
      {SDL_SCANCODE_NUMLOCKCLEAR, KMOD_NUM, VK_NUMLOCK, 0x45, true},
      {SDL_SCANCODE_LSHIFT, KMOD_NUM, VK_SHIFT, 0x2A, false},
      {SDL_SCANCODE_RSHIFT, KMOD_NUM, VK_SHIFT, 0x36, false},
      {SDL_SCANCODE_LCTRL, KMOD_NUM, VK_CONTROL, 0x1D, false},
      {SDL_SCANCODE_RCTRL, KMOD_NUM, VK_CONTROL, 0x1D, true},
      {SDL_SCANCODE_LGUI, KMOD_NUM, VK_LWIN, 0x5B, true},
      {SDL_SCANCODE_RGUI, KMOD_NUM, VK_RWIN, 0x5C, true},
      {SDL_SCANCODE_APPLICATION, KMOD_NUM, VK_APPS, 0x5D, true},
      // Punctuation by its place on a US keyboard.
      {SDL_SCANCODE_SEMICOLON, KMOD_NUM, VK_OEM_1, 0x27, false},
      {SDL_SCANCODE_SLASH, KMOD_NUM, VK_OEM_2, 0x35, false},
      {SDL_SCANCODE_GRAVE, KMOD_NUM, VK_OEM_3, 0x29, false},
      {SDL_SCANCODE_LEFTBRACKET, KMOD_NUM, VK_OEM_4, 0x1A, false},
      {SDL_SCANCODE_BACKSLASH, KMOD_NUM, VK_OEM_5, 0x2B, false},
      {SDL_SCANCODE_RIGHTBRACKET, KMOD_NUM, VK_OEM_6, 0x1B, false},
      {SDL_SCANCODE_APOSTROPHE, KMOD_NUM, VK_OEM_7, 0x28, false},
      {SDL_SCANCODE_COMMA, KMOD_NUM, VK_OEM_COMMA, 0x33, false},
      {SDL_SCANCODE_PERIOD, KMOD_NUM, VK_OEM_PERIOD, 0x34, false},
      {SDL_SCANCODE_MINUS, KMOD_NUM, VK_OEM_MINUS, 0x0C, false},
      {SDL_SCANCODE_EQUALS, KMOD_NUM, VK_OEM_PLUS, 0x0D, false},
      {SDL_SCANCODE_NONUSBACKSLASH, KMOD_NUM, VK_OEM_102, 0x56, false},
      // The keypad, with and without Num Lock.
      {SDL_SCANCODE_KP_0, KMOD_NUM, VK_NUMPAD0, 0x52, false},
      {SDL_SCANCODE_KP_5, KMOD_NUM, VK_NUMPAD5, 0x4C, false},
      {SDL_SCANCODE_KP_9, KMOD_NUM, VK_NUMPAD9, 0x49, false},
      {SDL_SCANCODE_KP_PERIOD, KMOD_NUM, VK_DECIMAL, 0x53, false},
      {SDL_SCANCODE_KP_7, 0, VK_HOME, 0x47, false},
      {SDL_SCANCODE_KP_0, 0, VK_INSERT, 0x52, false},
      {SDL_SCANCODE_KP_PERIOD, 0, VK_DELETE, 0x53, false},
      {SDL_SCANCODE_KP_DIVIDE, KMOD_NUM, VK_DIVIDE, 0x35, true},
      {SDL_SCANCODE_KP_DIVIDE, 0, VK_DIVIDE, 0x35, true},
      {SDL_SCANCODE_KP_MULTIPLY, KMOD_NUM, VK_MULTIPLY, 0x37, false},
      {SDL_SCANCODE_KP_MINUS, 0, VK_SUBTRACT, 0x4A, false},
      {SDL_SCANCODE_KP_PLUS, KMOD_NUM, VK_ADD, 0x4E, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    Press(c.scancode, c.mods);
    // The whole list is compared, so this also proves that a letter key sends no WM_CHAR of its
    // own. Letters arrive through SDL text events; a character made here as well would be typed
    // twice.
    EXPECT_EQ(Take(), (std::vector<Input>{{WM_KEYDOWN, (WPARAM)c.virtualKey, Down(c.scan, c.extended)},
                                          {WM_KEYUP, (WPARAM)c.virtualKey, Up(c.scan, c.extended)}}));
  }
}

// These keys get their WM_CHAR straight from the key press, with no text event pushed. The
// character follows its WM_KEYDOWN and carries the same lParam.
TEST_F(InputTranslation, ControlKeysAlsoTypeTheirCharacterOnce) {
  struct Case {
    SDL_Scancode scancode;
    Uint16 mods;
    int virtualKey;
    DWORD lParam;
    int character;
  } cases[] = {
      {SDL_SCANCODE_RETURN, KMOD_NUM, VK_RETURN, Down(0x1C), 13},
      {SDL_SCANCODE_KP_ENTER, KMOD_NUM, VK_RETURN, Down(0x1C, true), 13},  // as Windows reports it
      {SDL_SCANCODE_BACKSPACE, KMOD_NUM, VK_BACK, Down(0x0E), 8},
      {SDL_SCANCODE_TAB, KMOD_NUM, VK_TAB, Down(0x0F), 9},
      {SDL_SCANCODE_ESCAPE, KMOD_NUM, VK_ESCAPE, Down(0x01), 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    Key(c.scancode, true, c.mods);
    std::vector<Input> got = Take();
    EXPECT_EQ(got, (std::vector<Input>{{WM_KEYDOWN, (WPARAM)c.virtualKey, c.lParam},
                                       {WM_CHAR, (WPARAM)c.character, c.lParam}}));
    // The loop translates every message it takes: that must not type the character again.
    for (const Input& m : got) {
      // Rebuilds each message as a program's loop would hold it and passes it to TranslateMessage.
      // The WM_CHAR is already out by then, so the queue has to stay empty afterwards.
      MSG msg = {m_hWnd, m.message, m.wParam, (LPARAM)m.lParam, 0, {0, 0}};
      TranslateMessage(&msg);
    }
    EXPECT_TRUE(Take().empty());
    Key(c.scancode, false, c.mods);
    // The release is the press with bits 30 and 31 added: for Enter, 0x001C0001 becomes
    // 0xC01C0001. No character comes with it.
    EXPECT_EQ(Take(), (std::vector<Input>{{WM_KEYUP, (WPARAM)c.virtualKey, c.lParam | 0xC0000000u}}));
  }
  // With Control held, Enter types a line feed and Tab types nothing, as on Windows.
  Key(SDL_SCANCODE_LCTRL, true);
  Press(SDL_SCANCODE_RETURN);
  Press(SDL_SCANCODE_TAB);
  Key(SDL_SCANCODE_LCTRL, false);
  EXPECT_EQ(Take(), (std::vector<Input>{{WM_KEYDOWN, VK_CONTROL, Down(0x1D)},
                                        {WM_KEYDOWN, VK_RETURN, Down(0x1C)},
                                        {WM_CHAR, 10, Down(0x1C)},
                                        {WM_KEYUP, VK_RETURN, Up(0x1C)},
                                        {WM_KEYDOWN, VK_TAB, Down(0x0F)},
                                        {WM_KEYUP, VK_TAB, Up(0x0F)},
                                        {WM_KEYUP, VK_CONTROL, Up(0x1D)}}));
}

// Covers which keys arrive as WM_SYSKEY messages: those pressed with Alt, Alt itself and F10.
// Holding Control as well turns them back into ordinary ones.
TEST_F(InputTranslation, AltCombinationsAndF10AreSystemKeys) {
  // Alt+Enter held: the program toggles once on a repeat count of 1 and sees the repeats.
  Key(SDL_SCANCODE_LALT, true);
  // The event's modifiers name only Num Lock, so the Alt bit expected below has to come from the
  // Alt press translated just before.
  Key(SDL_SCANCODE_RETURN, true);
  Key(SDL_SCANCODE_RETURN, true, KMOD_NUM, 1);
  Key(SDL_SCANCODE_RETURN, false);
  Key(SDL_SCANCODE_LALT, false);
  EXPECT_EQ(Take(), (std::vector<Input>{{WM_SYSKEYDOWN, VK_MENU, Down(0x38) | kAlt},
                                        {WM_SYSKEYDOWN, VK_RETURN, Down(0x1C) | kAlt},
                                        {WM_SYSCHAR, 13, Down(0x1C) | kAlt},
                                        {WM_SYSKEYDOWN, VK_RETURN, Down(0x1C) | kAlt | kRepeat},
                                        {WM_SYSCHAR, 13, Down(0x1C) | kAlt | kRepeat},
                                        {WM_SYSKEYUP, VK_RETURN, Up(0x1C) | kAlt},
                                        // another key came between: an ordinary release
                                        {WM_KEYUP, VK_MENU, Up(0x38)}}));

  // Alt alone, the right one included.
  Press(SDL_SCANCODE_RALT);
  // With no key in between, the release of Alt is a system message too. It lacks the context bit,
  // because Alt is no longer down at that point.
  EXPECT_EQ(Take(), (std::vector<Input>{{WM_SYSKEYDOWN, VK_MENU, Down(0x38, true) | kAlt},
                                        {WM_SYSKEYUP, VK_MENU, Up(0x38, true)}}));

  Press(SDL_SCANCODE_F10);
  // F10 is a system key without Alt, so its context bit stays clear.
  EXPECT_EQ(Take(), (std::vector<Input>{{WM_SYSKEYDOWN, VK_F10, Down(0x44)},
                                        {WM_SYSKEYUP, VK_F10, Up(0x44)}}));

  // Control with Alt is AltGr on Windows: ordinary keys, Alt still noted in the context bit.
  Key(SDL_SCANCODE_LCTRL, true);
  // Control has to go down first: it is what makes this Alt press a WM_KEYDOWN instead of a
  // WM_SYSKEYDOWN.
  Key(SDL_SCANCODE_LALT, true);
  Press(SDL_SCANCODE_Q);
  Key(SDL_SCANCODE_LALT, false);
  Key(SDL_SCANCODE_LCTRL, false);
  EXPECT_EQ(Take(), (std::vector<Input>{{WM_KEYDOWN, VK_CONTROL, Down(0x1D)},
                                        {WM_KEYDOWN, VK_MENU, Down(0x38) | kAlt},
                                        {WM_KEYDOWN, 'Q', Down(0x10) | kAlt},
                                        {WM_KEYUP, 'Q', Up(0x10) | kAlt},
                                        {WM_KEYUP, VK_MENU, Up(0x38)},
                                        {WM_KEYUP, VK_CONTROL, Up(0x1D)}}));
}

// Bit 30 is set when SDL flags a repeat and also when the key is already known to be down. The
// release clears that knowledge, so the last press counts as a first one again.
TEST_F(InputTranslation, AutoRepeatSetsThePreviousStateBit) {
  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_A, true, KMOD_NUM, 1);
  Key(SDL_SCANCODE_A, true);  // a second press without a release counts as held too
  Key(SDL_SCANCODE_A, false);
  Key(SDL_SCANCODE_A, true);
  EXPECT_EQ(Take(), (std::vector<Input>{{WM_KEYDOWN, 'A', Down(0x1E)},
                                        {WM_KEYDOWN, 'A', Down(0x1E) | kRepeat},
                                        {WM_KEYDOWN, 'A', Down(0x1E) | kRepeat},
                                        {WM_KEYUP, 'A', Up(0x1E)},
                                        {WM_KEYDOWN, 'A', Down(0x1E)}}));
}

// Presses every SDL scan code and collects the virtual keys that come out. The check runs one way:
// each wanted key must turn up, while additional ones such as VK_MENU are allowed, apart from the
// two ruled out at the end.
TEST_F(InputTranslation, EveryKeyOfTheEngineTableCanBeTyped) {
  // The virtual keys the program's key table lists.
  std::set<int> wanted = {VK_ESCAPE, VK_TAB,    VK_CAPITAL, VK_SHIFT,     VK_CONTROL,  VK_LWIN,
                          VK_SPACE,  VK_RWIN,   VK_APPS,    VK_RETURN,    VK_BACK,     VK_INSERT,
                          VK_DELETE, VK_HOME,   VK_END,     VK_PRIOR,     VK_NEXT,     VK_UP,
                          VK_RIGHT,  VK_DOWN,   VK_LEFT,    VK_NUMLOCK,   VK_DIVIDE,   VK_MULTIPLY,
                          VK_SUBTRACT, VK_ADD,  VK_DECIMAL, VK_OEM_102,   VK_OEM_6,    VK_OEM_1,
                          VK_OEM_3,  VK_OEM_5,  VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2};
  for (int i = 0; i < 12; ++i) wanted.insert(VK_F1 + i);
  // The virtual keys of digits and letters equal their ASCII codes, and the function and keypad
  // keys are consecutive, so plain offsets reach them all.
  for (int i = 0; i < 10; ++i) wanted.insert('0' + i);
  for (int i = 0; i < 10; ++i) wanted.insert(VK_NUMPAD0 + i);
  for (int i = 0; i < 26; ++i) wanted.insert('A' + i);

  std::set<int> typed;
  for (int s = SDL_SCANCODE_UNKNOWN + 1; s < SDL_NUM_SCANCODES; ++s) {
    // Press leaves Num Lock on, which the keypad needs to give VK_NUMPAD0 to VK_NUMPAD9 and
    // VK_DECIMAL. Releasing each key at once keeps modifiers from changing the keys that follow.
    Press((SDL_Scancode)s);
    // System key presses count as well, since F10 arrives as WM_SYSKEYDOWN.
    for (const Input& m : Take())
      if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) typed.insert((int)m.wParam);
  }
  for (int key : wanted) EXPECT_TRUE(typed.count(key)) << "virtual key 0x" << std::hex << key;
  // No key of a US board has VK_OEM_8: it only exists in other layouts.
  EXPECT_FALSE(typed.count(VK_OEM_8));
  EXPECT_FALSE(typed.count(0));  // keys Windows has no code for send nothing
}

// One SDL text event can hold several characters, and each UTF-16 unit becomes its own message.
// The last case has three characters but four units, because the middle one needs a surrogate
// pair.
TEST_F(InputTranslation, TextBecomesOneCharacterPerUtf16Unit) {
  struct Case {
    const char* utf8;
    std::u16string units;
  } cases[] = {
      {"a", u"a"},
      {"AZ", u"AZ"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},  // outside the BMP: a surrogate pair
      {"x\xF0\x9F\x8E\xB2y", u"x\xD83C\xDFB2y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    Text(c.utf8);
    std::vector<Input> got = Take();
    // This has to stop the test on a mismatch, since the loop below indexes the expected units by
    // the position in what was received.
    ASSERT_EQ(got.size(), c.units.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].message, (UINT)WM_CHAR);
      EXPECT_EQ(got[i].wParam, (WPARAM)c.units[i]);
    }
  }
  // A character typed with the left Alt is a menu key on Windows.
  Key(SDL_SCANCODE_LALT, true);
  // Throws away the Alt press itself, so that only the character's message is left to count.
  Take();
  Text("f");
  std::vector<Input> got = Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, (UINT)WM_SYSCHAR);
}

// An SDL text event names no key, so the character takes its lParam from the key press before it.
// Here that is scan code 0x12, which gives 0x00120001.
TEST_F(InputTranslation, CharactersCarryTheLParamOfTheirKey) {
  Key(SDL_SCANCODE_E, true);
  Text("e");
  std::vector<Input> got = Take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], (Input{WM_CHAR, 'e', Down(0x12)}));
}

TEST_F(InputTranslation, FocusStartsTextInput) {
  SDL_StopTextInput();
  // Taking messages is what turns text input back on while a window has the focus. Without it SDL
  // would send no text events and typing would give no characters.
  Take();
  EXPECT_TRUE(SDL_IsTextInputActive() == SDL_TRUE);
  // Without a focused window nothing restarts it.
  SetFocus(nullptr);
  SDL_StopTextInput();
  Take();
  EXPECT_FALSE(SDL_IsTextInputActive() == SDL_TRUE);
  SetFocus(m_hWnd);
  Take();
  EXPECT_TRUE(SDL_IsTextInputActive() == SDL_TRUE);
}

// An event with window id 0 belongs to no SDL window, so its message goes to the window with the
// focus. Without a focus there is no message at all, yet the key state is still kept.
TEST_F(InputTranslation, KeysWithoutAWindowOfTheirsGoToTheFocus) {
  // The state field stays zero, which is SDL_RELEASED. The expected WM_KEYDOWN shows that the
  // event type decides the direction.
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.windowID = 0;
  e.key.keysym.scancode = SDL_SCANCODE_B;
  e.key.keysym.mod = KMOD_NUM;
  SDL_PushEvent(&e);
  EXPECT_EQ(Take(), (std::vector<Input>{{WM_KEYDOWN, 'B', Down(0x30)}}));
  SetFocus(nullptr);
  SDL_PushEvent(&e);
  EXPECT_TRUE(Take().empty());
  EXPECT_LT(GetKeyState('B'), 0);  // still noted as held
}

// Key states change when the queue is read, not when SDL gets the event, so a Take comes before
// the queries that follow pushed keys. VK_SHIFT stands for either side and stays down until both
// are released.
TEST_F(InputTranslation, GetKeyStateFollowsTheTranslatedKeys) {
  Key(SDL_SCANCODE_RSHIFT, true);
  Take();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetKeyState(VK_RSHIFT), 0);
  EXPECT_GE(GetKeyState(VK_LSHIFT), 0);
  Key(SDL_SCANCODE_LSHIFT, true);
  Key(SDL_SCANCODE_RSHIFT, false);
  Take();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);  // the other side is still held
  Key(SDL_SCANCODE_LSHIFT, false);
  Take();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);

  // Caps Lock: the high bit while held, the low bit while the lock is on.
  Key(SDL_SCANCODE_CAPSLOCK, true, KMOD_CAPS);
  Take();
  // Held and locked together give 0x8001. GetKeyState returns a signed SHORT, so the expected
  // value needs the cast to compare as negative.
  EXPECT_EQ(GetKeyState(VK_CAPITAL), (SHORT)0x8001);
  Key(SDL_SCANCODE_CAPSLOCK, false, KMOD_CAPS);
  Take();
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 1);
  // The lock state comes from the modifiers of the events: a press and release without KMOD_CAPS
  // leaves both bits clear.
  Press(SDL_SCANCODE_CAPSLOCK, 0);
  Take();
  EXPECT_EQ(GetKeyState(VK_CAPITAL), 0);

  // A forced state wins, and the reset forgets held keys.
  Key(SDL_SCANCODE_K, true);
  Take();
  // K is really held at this point, and forcing it up hides that.
  host::test::ForceKeyState('K', false);
  EXPECT_EQ(GetKeyState('K'), 0);
  // The reset has to drop the held key along with the forced state; dropping only the latter would
  // show K as down again.
  host::test::Reset();
  EXPECT_EQ(GetKeyState('K'), 0);
}
