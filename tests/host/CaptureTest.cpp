// Pointer events pushed into SDL come out as Windows mouse messages; the capture keeps them on
// one window even outside it.
#include <SDL.h>

#include "HostFixture.h"

namespace {

// A mouse message with its lParam already split, so that a test can compare a whole sequence of
// messages in one check.
struct Pointer {
  HWND hWnd;
  UINT message;
  WPARAM wParam;
  int x;  // GET_X_LPARAM / GET_Y_LPARAM: signed
  int y;
  bool operator==(const Pointer& o) const {
    return hWnd == o.hWnd && message == o.message && wParam == o.wParam && x == o.x && y == o.y;
  }
};

// Lets gtest print the fields when a comparison fails. The stream keeps its hex setting, so
// std::dec has to come back before the signed coordinates.
std::ostream& operator<<(std::ostream& out, const Pointer& m) {
  return out << "{" << m.hWnd << ", 0x" << std::hex << m.message << ", 0x" << m.wParam
             << std::dec << ", " << m.x << ", " << m.y << "}";
}

// SDL events name their window by number, so each pushed event needs the id of the SDL window
// behind the HWND.
Uint32 IdOf(HWND hWnd) { return SDL_GetWindowID(host::test::SdlWindowOf(hWnd)); }

class Capture : public HostTest {
 protected:
  // The last Take throws away mouse messages caused by creating the window. m_rect is kept for the
  // tests that expect screen points: they add a client point straight to its left and top.
  void SetUp() override {
    HostTest::SetUp();
    RegisterTestClass();
    m_hWnd = Create(WS_VISIBLE | WS_CAPTION, 320, 200);
    ASSERT_NE(m_hWnd, nullptr);
    GetWindowRect(m_hWnd, &m_rect);
    Take();
  }

  // Buttons held are those pushed down and not up, as SDL reports them with each motion.
  void Move(HWND in, int x, int y) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = IdOf(in);
    e.motion.state = m_buttons;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // m_buttons is brought up to date here for the Move calls that follow. SDL_BUTTON turns the
  // button's number into its bit, so the right button, number 3, becomes 4.
  void Button(HWND in, Uint8 button, bool down, int x, int y) {
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = IdOf(in);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    if (down)
      m_buttons |= SDL_BUTTON(button);
    else
      m_buttons &= ~SDL_BUTTON(button);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // The notches go into both the whole and the precise field, as SDL fills them for a plain wheel.
  // The position is in the window's own coordinates.
  void Wheel(HWND in, int notches, int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = IdOf(in);
    e.wheel.y = notches;
    e.wheel.preciseY = (float)notches;
    e.wheel.direction = direction;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // Keys go to m_hWnd whichever window the pointer is over, and the scancode alone says which key
  // it is.
  void Key(SDL_Scancode scancode, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = IdOf(m_hWnd);
    e.key.keysym.scancode = scancode;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }

  // PeekMessageW turns the waiting SDL events into messages, so nothing pushed takes effect before
  // this call. It empties the queue and keeps the mouse range, which includes the wheel. The
  // signed macros matter, as a captured pointer can be at -5.
  std::vector<Pointer> Take() {
    std::vector<Pointer> out;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) continue;
      out.push_back({msg.hwnd, msg.message, msg.wParam, GET_X_LPARAM(msg.lParam),
                     GET_Y_LPARAM(msg.lParam)});
    }
    return out;
  }

  // A capture change is sent straight to the window procedure and is not queued, so it is found in
  // the log and not by Take. Tests clear the log first to count their own changes.
  std::vector<UINT> CaptureChanges() {
    std::vector<UINT> out;
    for (const Received& r : Log())
      if (r.message == WM_CAPTURECHANGED) out.push_back(r.message);
    return out;
  }

  HWND m_hWnd = nullptr;
  RECT m_rect = {};
  Uint32 m_buttons = 0;
};

}  // namespace

TEST_F(Capture, ButtonsAndMovesCarryClientPointsAndHeldButtons) {
  HWND w = m_hWnd;
  Move(w, 5, 7);
  Button(w, SDL_BUTTON_LEFT, true, 100, 50);
  Move(w, 101, 51);
  Button(w, SDL_BUTTON_RIGHT, true, 101, 51);
  Button(w, SDL_BUTTON_LEFT, false, 102, 52);
  Button(w, SDL_BUTTON_MIDDLE, true, 319, 199);  // the last pixel of the client area
  Button(w, SDL_BUTTON_MIDDLE, false, 319, 199);
  Button(w, SDL_BUTTON_RIGHT, false, 0, 0);
  Button(w, SDL_BUTTON_X1, true, 10, 10);  // no message of its own here
  // Nine events give eight messages. The key flags show the buttons after the event: a press
  // includes its own button, a release no longer does, and the right button stays in the flags
  // until its own release.
  EXPECT_EQ(Take(), (std::vector<Pointer>{
                        {w, WM_MOUSEMOVE, 0, 5, 7},
                        {w, WM_LBUTTONDOWN, MK_LBUTTON, 100, 50},
                        {w, WM_MOUSEMOVE, MK_LBUTTON, 101, 51},
                        {w, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, 101, 51},
                        {w, WM_LBUTTONUP, MK_RBUTTON, 102, 52},
                        {w, WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, 319, 199},
                        {w, WM_MBUTTONUP, MK_RBUTTON, 319, 199},
                        {w, WM_RBUTTONUP, 0, 0, 0},
                    }));
}

TEST_F(Capture, ModifierKeysShowInTheKeyFlags) {
  // One left and one right key are used, because the message has a single flag for each pair.
  Key(SDL_SCANCODE_LSHIFT, true);
  Key(SDL_SCANCODE_RCTRL, true);
  Button(m_hWnd, SDL_BUTTON_LEFT, true, 3, 4);
  EXPECT_EQ(Take(), (std::vector<Pointer>{
                        {m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, 3, 4}}));
  // A negative key state means the button is down. It is read after Take, once the press has been
  // taken from the queue.
  EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
  Key(SDL_SCANCODE_LSHIFT, false);
  // Shift went up before this release and Control goes up after it, so each message must carry the
  // flags of its own moment: first Control alone, then none.
  Button(m_hWnd, SDL_BUTTON_LEFT, false, 3, 4);
  Key(SDL_SCANCODE_RCTRL, false);
  Move(m_hWnd, 3, 4);
  EXPECT_EQ(Take(), (std::vector<Pointer>{{m_hWnd, WM_LBUTTONUP, MK_CONTROL, 3, 4},
                                          {m_hWnd, WM_MOUSEMOVE, 0, 3, 4}}));
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
}

TEST_F(Capture, WheelGivesMultiplesOf120AndAScreenPoint) {
  // One notch is 120. A thousand would be 120000, more than the signed high word of wParam can
  // hold, so the delta stops at 273 x 120 = 32760 and does not wrap into the other direction.
  struct Case {
    int notches;
    Uint32 direction;
    int delta;
  } cases[] = {
      {1, SDL_MOUSEWHEEL_NORMAL, 120},   {-1, SDL_MOUSEWHEEL_NORMAL, -120},
      {3, SDL_MOUSEWHEEL_NORMAL, 360},   {-2, SDL_MOUSEWHEEL_NORMAL, -240},
      {1, SDL_MOUSEWHEEL_FLIPPED, -120},  // natural scrolling reports the other way
      {1000, SDL_MOUSEWHEEL_NORMAL, 32760},  // the largest multiple a signed word holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notches);
    Wheel(m_hWnd, c.notches, 30, 40, c.direction);
    std::vector<Pointer> got = Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, (UINT)WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wParam), c.delta);
    EXPECT_EQ(GET_KEYSTATE_WPARAM(got[0].wParam), 0);
    EXPECT_EQ(got[0].x, m_rect.left + 30);
    EXPECT_EQ(got[0].y, m_rect.top + 40);
  }
  Wheel(m_hWnd, 0, 30, 40);  // sideways scrolling only
  EXPECT_TRUE(Take().empty());
  // The press is taken out first, so that the second Take holds the wheel alone. The low word of
  // its wParam then has to show the button that is still down.
  Button(m_hWnd, SDL_BUTTON_LEFT, true, 1, 1);
  Take();
  Wheel(m_hWnd, -1, 0, 0);
  std::vector<Pointer> got = Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(GET_KEYSTATE_WPARAM(got[0].wParam), MK_LBUTTON);
}

TEST_F(Capture, WithoutCaptureThePointerOutsideTheClientAreaIsNotOurs) {
  // The client area is 320 by 200, so 319 and 199 are its last points and 320 and 200 the first
  // ones outside. Presses and releases are dropped there just like moves.
  struct Case {
    int x, y;
  } outside[] = {{-1, 10}, {10, -1}, {320, 10}, {10, 200}, {-300, -300}};
  for (const Case& c : outside) {
    Move(m_hWnd, c.x, c.y);
    Button(m_hWnd, SDL_BUTTON_LEFT, true, c.x, c.y);
    Button(m_hWnd, SDL_BUTTON_LEFT, false, c.x, c.y);
  }
  EXPECT_TRUE(Take().empty());
}

TEST_F(Capture, CapturedPointerReachesTheWindowWithNegativePoints) {
  EXPECT_EQ(GetCapture(), nullptr);
  // SetCapture answers with the window that had the capture before, so nullptr is the right answer
  // for the first one and not a failure.
  EXPECT_EQ(SetCapture(m_hWnd), nullptr);
  EXPECT_EQ(GetCapture(), m_hWnd);
  Button(m_hWnd, SDL_BUTTON_LEFT, true, 10, 10);
  // The points leave the client area on both sides. They arrive as they are, neither clamped nor
  // dropped, and the release outside still reaches the window that saw the press.
  Move(m_hWnd, -5, -7);
  Move(m_hWnd, 400, 300);
  Button(m_hWnd, SDL_BUTTON_LEFT, false, -20, -1);
  EXPECT_EQ(Take(), (std::vector<Pointer>{{m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, 10, 10},
                                          {m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, -5, -7},
                                          {m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, 400, 300},
                                          {m_hWnd, WM_LBUTTONUP, 0, -20, -1}}));

  Log().clear();
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(CaptureChanges(), std::vector<UINT>{WM_CAPTURECHANGED});
  EXPECT_TRUE(ReleaseCapture());  // nothing more to lose: nothing is sent
  EXPECT_EQ(CaptureChanges().size(), 1u);
  Move(m_hWnd, -5, -7);
  EXPECT_TRUE(Take().empty());
}

TEST_F(Capture, CapturedPointerOverAnotherWindowIsMovedIntoTheCaptureWindow) {
  HWND other = Create(WS_VISIBLE | WS_CAPTION, 100, 100);
  // Moving the second window away gives the two different origins, so a point that was not
  // converted would show up in the checks.
  ASSERT_TRUE(SetWindowPos(other, nullptr, 500, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
  RECT otherRect;
  GetWindowRect(other, &otherRect);
  Take();
  SetCapture(m_hWnd);
  Move(other, 3, 4);
  Wheel(other, 1, 3, 4);
  std::vector<Pointer> got = Take();
  ASSERT_EQ(got.size(), 2u);
  // The point goes from the other window to the screen and from there to the capture window: 3
  // plus the other window's left, minus the capture window's left.
  EXPECT_EQ(got[0], (Pointer{m_hWnd, WM_MOUSEMOVE, 0, otherRect.left + 3 - m_rect.left,
                             otherRect.top + 4 - m_rect.top}));
  EXPECT_EQ(got[1].hWnd, m_hWnd);
  EXPECT_EQ(got[1].x, otherRect.left + 3);  // the wheel keeps screen coordinates
  EXPECT_EQ(got[1].y, otherRect.top + 4);

  // The capture moves: the window that had it is told who took it.
  Log().clear();
  EXPECT_EQ(SetCapture(other), m_hWnd);
  ASSERT_EQ(CaptureChanges().size(), 1u);
  EXPECT_EQ(Log().back().hWnd, m_hWnd);
  // The lParam of the notice is the window that gains the capture, while the notice itself goes to
  // the one that loses it.
  EXPECT_EQ(Log().back().lParam, reinterpret_cast<LPARAM>(other));
  Log().clear();
  EXPECT_EQ(SetCapture(other), other);  // taking it again changes nothing
  EXPECT_TRUE(CaptureChanges().empty());
}

TEST_F(Capture, CaptureEndsWithTheWindowAndWithTheFocus) {
  SetCapture(m_hWnd);
  SDL_Event e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = IdOf(m_hWnd);
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&e);
  // The focus event is still waiting in SDL at this point. It is handled inside Take, so the log
  // must be cleared before that call and not after it.
  Log().clear();
  Take();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(CaptureChanges().size(), 1u);

  SetCapture(m_hWnd);
  DestroyWindow(m_hWnd);
  EXPECT_EQ(GetCapture(), nullptr);
  // SetCapture gives nullptr for a failure and also when nobody had the capture. Only the last
  // error tells the two apart, so it is set to 0 first.
  SetLastError(0);
  EXPECT_EQ(SetCapture(m_hWnd), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(GetCapture(), nullptr);

  HWND again = Create(WS_VISIBLE | WS_CAPTION);
  SetCapture(again);
  // Reset has to drop the capture too, or one test could leave its window as the target of the
  // next one's pointer.
  host::test::Reset();
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Capture, FullScreenPointsAreScaledToTheClientSizeAskedFor) {
  HWND popup = Create(WS_POPUP | WS_VISIBLE, 320, 200);
  DEVMODEW mode = {};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = 320;
  mode.dmPelsHeight = 200;
  ASSERT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  Take();
  int width = 0, height = 0;
  SDL_GetWindowSize(host::test::SdlWindowOf(popup), &width, &height);
  // With the window still at 320 by 200 there is nothing to scale, and the checks below would pass
  // without testing anything.
  if (width == 320 && height == 200) GTEST_SKIP() << "the video driver keeps the window size";
  RECT client;
  GetClientRect(popup, &client);
  ASSERT_EQ(client.right, 320);
  // On a screen of 1920 by 1080, for example, 960 becomes 960 x 320 / 1920 = 160, and 1079 becomes
  // 1079 x 200 / 1080 = 199, rounded down and so still inside the client area.
  Move(popup, width / 2, height - 1);
  std::vector<Pointer> got = Take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].x, 160);
  EXPECT_EQ(got[0].y, (height - 1) * 200 / height);
  ChangeDisplaySettingsW(nullptr, 0);
}
