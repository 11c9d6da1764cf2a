/*
 * Drives the host's Win32 window calls on top of SDL and checks which messages reach the window
 * procedure, and in what order. A typical test registers the class, creates a window, clears the
 * log and then acts, so that the log holds only what the action caused. Sent messages are logged
 * during the call itself, while SDL events wait until PeekMessageW takes them up and posted
 * messages until they are dispatched. A handler set through OnMessage can watch a message or
 * replace the answer to it.
 */
#include <SDL.h>

#include "HostFixture.h"

// Ties the named styles to the raw numbers that later tests pass to Create and AdjustWindowRect.
// If a constant were wrong, the build would stop here instead of a test failing for an unclear
// reason.
static_assert((WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU) ==
              0x96080000u);
static_assert((WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME |
               WS_MINIMIZEBOX | WS_MAXIMIZEBOX) == 0x06CF0000u);
static_assert((WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) ==
              0x06CA0000u);
static_assert((DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT) == 0x1C0000u);

using Windows = HostTest;

TEST_F(Windows, CreationSendsCreateAtOnceAndKeepsTheRectangle) {
  RegisterTestClass();
  CREATESTRUCTW seen = {};
  OnMessage() = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // The structure is copied because the pointer in lParam is good only while WM_CREATE is being
    // handled, and the checks run after creation.
    if (m == WM_CREATE) seen = *reinterpret_cast<CREATESTRUCTW*>(l);
    return DefWindowProcW(h, m, w, l);
  };
  int marker = 0;
  // The class name is written in lower case on purpose: class names match without regard to case.
  HWND hWnd = CreateWindowExW(0, u"testclass", u"Title", WS_CAPTION, 10, 20, 300, 200,
                              GetDesktopWindow(), nullptr, nullptr, &marker);
  ASSERT_NE(hWnd, nullptr);
  EXPECT_EQ(Messages(), std::vector<UINT>{WM_CREATE});  // hidden: nothing else yet
  EXPECT_EQ(seen.lpCreateParams, &marker);
  EXPECT_EQ(seen.cx, 300);
  EXPECT_EQ(seen.cy, 200);
  RECT r;
  ASSERT_TRUE(GetWindowRect(hWnd, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  // The rectangle holds edges, not sizes: 10 + 300 = 310 and 20 + 200 = 220.
  EXPECT_EQ(r.right, 310);
  EXPECT_EQ(r.bottom, 220);
  ASSERT_TRUE(GetClientRect(hWnd, &r));
  // The client area is as large as the whole window even with WS_CAPTION, because the host takes
  // no room for a frame.
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
  EXPECT_FALSE(IsWindowVisible(hWnd));
  WCHAR title[16];
  // The returned length counts the five letters without the terminating null.
  EXPECT_EQ(GetWindowTextW(hWnd, title, 16), 5);
  EXPECT_EQ(std::u16string(title), u"Title");
  ASSERT_NE(host::test::SdlWindowOf(hWnd), nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(host::test::SdlWindowOf(hWnd)) & SDL_WINDOW_OPENGL);
}

TEST_F(Windows, CreateFailsForUnknownClassAndWhenCreateRefuses) {
  EXPECT_EQ(CreateWindowExW(0, u"Nope", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  RegisterTestClass();
  OnMessage() = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Answering WM_CREATE with -1 cancels the creation. The window still gets its two destroy
    // messages before the caller sees null, so a procedure can release what it had set up.
    return m == WM_CREATE ? -1 : DefWindowProcW(h, m, w, l);
  };
  EXPECT_EQ(Create(), nullptr);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(FindWindowW(u"TestClass", nullptr), nullptr);
}

TEST_F(Windows, VisibleFullScreenStyleShowsAndActivatesDuringCreation) {
  RegisterTestClass();
  // The style includes WS_VISIBLE, so showing and activating happen inside the create call, with
  // no ShowWindow needed.
  HWND hWnd = Create(0x96080000u, 640, 480);
  ASSERT_NE(hWnd, nullptr);
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_ACTIVATE, WM_SETFOCUS}));
  // The width is in the low word and the height in the high word: 640 is 0x280 and 480 is 0x1E0,
  // giving 0x01E00280.
  EXPECT_EQ(Log()[1].lParam, MAKELONG(640, 480));
  EXPECT_EQ(Log()[2].wParam, (WPARAM)WA_ACTIVE);
  EXPECT_TRUE(IsWindowVisible(hWnd));
  EXPECT_EQ(GetFocus(), hWnd);
  // Showing it again changes nothing, so sends nothing.
  Log().clear();
  // ShowWindow returns whether the window was visible before, not whether it succeeded. In the
  // same way SetFocus returns the window that had the focus, here the window itself.
  EXPECT_TRUE(ShowWindow(hWnd, SW_SHOW));
  EXPECT_TRUE(UpdateWindow(hWnd));
  EXPECT_EQ(SetFocus(hWnd), hWnd);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Windows, ShowMinimiseRestoreSendSizeAndActivation) {
  RegisterTestClass();
  HWND hWnd = Create();
  Log().clear();
  // Each step starts from the state the previous one left, so the rows cannot be reordered. A
  // repeated command must send nothing.
  struct Step {
    int command;
    std::vector<UINT> messages;
    WPARAM sizeKind;
    bool iconic;
  } steps[] = {
      {SW_SHOW, {WM_SIZE, WM_ACTIVATE, WM_SETFOCUS}, SIZE_RESTORED, false},
      {SW_SHOW, {}, 0, false},
      {SW_MINIMIZE, {WM_SIZE, WM_ACTIVATE, WM_KILLFOCUS}, SIZE_MINIMIZED, true},
      {SW_MINIMIZE, {}, 0, true},
      {SW_RESTORE, {WM_SIZE, WM_ACTIVATE, WM_SETFOCUS}, SIZE_RESTORED, false},
      {SW_HIDE, {WM_ACTIVATE, WM_KILLFOCUS}, 0, false},
      {SW_HIDE, {}, 0, false},
  };
  for (const Step& step : steps) {
    Log().clear();
    ShowWindow(hWnd, step.command);
    EXPECT_EQ(Messages(), step.messages) << "command " << step.command;
    EXPECT_EQ(!!IsIconic(hWnd), step.iconic) << "command " << step.command;
    // The size kind is compared only when WM_SIZE comes first, so the 0 in the other rows is just
    // a filler. Hiding sends no WM_SIZE.
    if (!step.messages.empty() && step.messages[0] == WM_SIZE) {
      EXPECT_EQ(Log()[0].wParam, step.sizeKind);
      // A minimised window reports a size of 0 by 0, and a restored one its old 320 by 200.
      EXPECT_EQ(Log()[0].lParam, step.iconic ? 0 : MAKELONG(320, 200));
    }
    for (const Received& r : Log()) {
      if (r.message == WM_ACTIVATE) {
        EXPECT_TRUE(LOWORD(r.wParam) == WA_ACTIVE || LOWORD(r.wParam) == WA_INACTIVE);
      }
    }
  }
}

TEST_F(Windows, SetWindowPosSendsSizeOnlyWhenTheSizeOrVisibilityChanges) {
  RegisterTestClass();
  HWND hWnd = Create();
  Log().clear();
  // Centring a hidden window shows and activates it.
  ASSERT_TRUE(SetWindowPos(hWnd, HWND_NOTOPMOST, 100, 50, 320, 200, SWP_SHOWWINDOW));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SIZE, WM_ACTIVATE, WM_SETFOCUS}));
  RECT r;
  GetWindowRect(hWnd, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 420);
  EXPECT_EQ(r.bottom, 250);

  Log().clear();
  // Negative positions are valid. The size passed is the current one, so no WM_SIZE may follow.
  ASSERT_TRUE(SetWindowPos(hWnd, nullptr, -5, -26, 320, 200, 0));  // a move only
  EXPECT_TRUE(Messages().empty());
  // SWP_NOMOVE makes the call ignore the position 0, 0, so the window stays at -5, -26 while its
  // size changes.
  ASSERT_TRUE(SetWindowPos(hWnd, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER));
  ASSERT_EQ(Messages(), std::vector<UINT>{WM_SIZE});
  EXPECT_EQ(Log()[0].lParam, MAKELONG(400, 300));
  GetWindowRect(hWnd, &r);
  EXPECT_EQ(r.left, -5);
  EXPECT_EQ(r.top, -26);

  // SDL reports the same size back later: no second WM_SIZE.
  Log().clear();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Windows, ActivationMovesBetweenWindows) {
  RegisterTestClass();
  HWND a = Create(WS_VISIBLE | WS_CAPTION);
  HWND b = Create(WS_CAPTION);
  // SW_SHOWNA shows the window without activating it, which leaves the focus on the first one.
  ShowWindow(b, SW_SHOWNA);
  EXPECT_EQ(GetFocus(), a);
  Log().clear();
  EXPECT_EQ(SetFocus(b), a);
  // The order matters as well as the set: the old window is deactivated, the new one activated,
  // and only then does the focus leave the one and reach the other.
  ASSERT_EQ(Log().size(), 4u);
  EXPECT_EQ(Log()[0].hWnd, a);
  EXPECT_EQ(Log()[0].message, (UINT)WM_ACTIVATE);
  EXPECT_EQ(LOWORD(Log()[0].wParam), WA_INACTIVE);
  EXPECT_EQ(Log()[1].hWnd, b);
  EXPECT_EQ(Log()[1].message, (UINT)WM_ACTIVATE);
  EXPECT_EQ(LOWORD(Log()[1].wParam), WA_ACTIVE);
  EXPECT_EQ(Log()[2].hWnd, a);
  EXPECT_EQ(Log()[2].message, (UINT)WM_KILLFOCUS);
  EXPECT_EQ(Log()[3].hWnd, b);
  EXPECT_EQ(Log()[3].message, (UINT)WM_SETFOCUS);
  EXPECT_EQ(GetActiveWindow(), b);

  Log().clear();
  EXPECT_TRUE(SetForegroundWindow(a));
  EXPECT_EQ(GetFocus(), a);
  // Only the messages of this window are compared here; the other one receives its own during the
  // same call.
  EXPECT_EQ(Messages(a), (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS}));
}

TEST_F(Windows, SdlWindowEventsBecomeMessages) {
  RegisterTestClass();
  HWND hWnd = Create(WS_VISIBLE | WS_CAPTION | WS_THICKFRAME);
  SDL_Window* sdl = host::test::SdlWindowOf(hWnd);
  // The events left over from creating the window are used up first, since they could otherwise
  // mix with those pushed below.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);

  // Only puts the event in SDL's queue. The window hears nothing until PeekMessageW is called.
  auto push = [&](Uint8 kind) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(sdl);
    e.window.event = kind;
    SDL_PushEvent(&e);
  };
  Log().clear();
  push(SDL_WINDOWEVENT_FOCUS_LOST);
  push(SDL_WINDOWEVENT_FOCUS_LOST);  // repeated news change nothing
  // The focus change goes straight to the procedure while the queue is examined, so PeekMessageW
  // has no message to return although two were logged.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS}));
  EXPECT_EQ(GetFocus(), nullptr);

  Log().clear();
  push(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(Messages(), (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(LOWORD(Log()[0].wParam), WA_ACTIVE);

  // The user resizes the window.
  Log().clear();
  // Resizes through SDL itself, so the new size arrives the way a change from outside the program
  // would.
  SDL_SetWindowSize(sdl, 500, 400);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  ASSERT_EQ(Messages(), std::vector<UINT>{WM_SIZE});
  EXPECT_EQ(Log()[0].lParam, MAKELONG(500, 400));
  RECT r;
  GetClientRect(hWnd, &r);
  EXPECT_EQ(r.right, 500);

  // Closing the window posts WM_CLOSE; nothing is destroyed until it is dispatched.
  Log().clear();
  push(SDL_WINDOWEVENT_CLOSE);
  // Unlike the focus and size events, this one becomes a posted message that the program's own
  // loop must pick up.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, (UINT)WM_CLOSE);
  EXPECT_EQ(msg.hwnd, hWnd);
  EXPECT_TRUE(Messages().empty());
  DispatchMessageW(&msg);
  EXPECT_FALSE(IsWindow(hWnd));
}

TEST_F(Windows, CloseThroughDefWindowProcDestroys) {
  RegisterTestClass();
  HWND hWnd = Create(WS_VISIBLE | WS_CAPTION);
  // The property, timer and posted message are all attached before the close, so that each can be
  // checked afterwards. The property value is only an address to compare.
  SetPropW(hWnd, u"pWorld", (HANDLE)&hWnd);
  SetTimer(hWnd, 0, 10, nullptr);
  PostMessageW(hWnd, WM_SETCURSOR, 0, 0);
  bool aliveDuringDestroy = false;
  HANDLE propertyDuringDestroy = nullptr;
  OnMessage() = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // A procedure often fetches its data from a property while handling WM_DESTROY, so the handle
    // and its properties must last until then.
    if (m == WM_DESTROY) {
      aliveDuringDestroy = IsWindow(h);
      propertyDuringDestroy = GetPropW(h, u"pWorld");
    }
    return DefWindowProcW(h, m, w, l);
  };
  Log().clear();
  EXPECT_EQ(SendMessageW(hWnd, WM_CLOSE, 0, 0), 0);
  // Deactivation and loss of focus come before WM_DESTROY, while the window still exists.
  EXPECT_EQ(Messages(),
            (std::vector<UINT>{WM_CLOSE, WM_ACTIVATE, WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_TRUE(aliveDuringDestroy);
  EXPECT_EQ(propertyDuringDestroy, (HANDLE)&hWnd);
  EXPECT_FALSE(IsWindow(hWnd));
  EXPECT_EQ(GetFocus(), nullptr);
  // Its posted message and timer went with it.
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(KillTimer(hWnd, 0));
  // A new window never gets the old handle.
  HWND next = Create();
  // If handle values were reused, a stale handle kept by the program could act on an unrelated
  // window.
  EXPECT_NE(next, hWnd);
  EXPECT_EQ(GetPropW(next, u"pWorld"), nullptr);
}

TEST_F(Windows, PropertiesByNameIgnoringCase) {
  RegisterTestClass();
  HWND a = Create();
  HWND b = Create();
  int x = 0, y = 0;
  EXPECT_EQ(GetPropW(a, u"pWorld"), nullptr);
  EXPECT_TRUE(SetPropW(a, u"pWorld", &x));
  EXPECT_TRUE(SetPropW(b, u"pWorld", &y));
  // The lookup ignores case, and the same name on the other window keeps its separate value.
  EXPECT_EQ(GetPropW(a, u"PWORLD"), &x);
  EXPECT_EQ(GetPropW(b, u"pWorld"), &y);
  EXPECT_TRUE(SetPropW(a, u"pworld", &y));  // replaces
  EXPECT_EQ(GetPropW(a, u"pWorld"), &y);
  // Returns the value it removes. Had setting the name in another case added a second entry
  // instead of replacing the first, one would still be found afterwards.
  EXPECT_EQ(RemovePropW(a, u"pWorld"), &y);
  EXPECT_EQ(GetPropW(a, u"pWorld"), nullptr);
  EXPECT_EQ(RemovePropW(a, u"pWorld"), nullptr);
  EXPECT_EQ(GetPropW(b, u"pWorld"), &y);
  EXPECT_FALSE(SetPropW(a, nullptr, &x));
}

TEST_F(Windows, FindWindowFindsThisProcessByClass) {
  EXPECT_EQ(FindWindowW(u"TestClass", nullptr), nullptr);
  RegisterTestClass();
  // A registered class without a window is not enough to be found.
  EXPECT_EQ(FindWindowW(u"TestClass", nullptr), nullptr);
  HWND a = Create();
  SetWindowTextW(a, u"Lyxmere - Tarn");
  EXPECT_EQ(FindWindowW(u"TESTCLASS", nullptr), a);
  EXPECT_EQ(FindWindowW(u"TestClass", u"Lyxmere - Tarn"), a);
  EXPECT_EQ(FindWindowW(u"TestClass", u"Other"), nullptr);
  // A null class name matches any class, so the title alone decides. The next call shows that a
  // title is not found when it is passed as a class.
  EXPECT_EQ(FindWindowW(nullptr, u"Lyxmere - Tarn"), a);
  EXPECT_EQ(FindWindowW(u"Lyxmere", nullptr), nullptr);
  DestroyWindow(a);
  EXPECT_EQ(FindWindowW(u"TestClass", nullptr), nullptr);
}

TEST_F(Windows, ClassesRegisterOnceAndStayWhileWindowsUseThem) {
  RegisterTestClass();
  WNDCLASSW wc = {};
  wc.lpfnWndProc = &HostTest::Procedure;
  wc.lpszClassName = u"testCLASS";
  // The name differs from the registered one only in case, so it counts as the same class.
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
  wc.lpfnWndProc = nullptr;
  wc.lpszClassName = u"Other";
  EXPECT_EQ(RegisterClassW(&wc), 0);

  HWND hWnd = Create();
  // The class is still needed by a live window, so it can be removed only after that window is
  // destroyed. Creation then fails, as for a class that never existed.
  EXPECT_FALSE(UnregisterClassW(u"TestClass", nullptr));
  DestroyWindow(hWnd);
  EXPECT_TRUE(UnregisterClassW(u"TestClass", nullptr));
  EXPECT_FALSE(UnregisterClassW(u"TestClass", nullptr));
  EXPECT_EQ(Create(), nullptr);
}

TEST_F(Windows, AStaleHandleIsAHarmlessFailure) {
  RegisterTestClass();
  HWND dead = Create();
  ASSERT_TRUE(DestroyWindow(dead));
  Log().clear();
  // A number that no create call returned, next to a handle that was valid once. Both must fail in
  // the same way.
  HWND forged = reinterpret_cast<HWND>(uintptr_t(0x1234));
  RECT r = {1, 2, 3, 4};
  // Starts non-empty so that GetWindowTextW is seen to clear the buffer even when it fails.
  WCHAR text[8] = u"x";
  MSG msg;
  host::test::RecordMessageBoxes(true);
  for (HWND h : {dead, forged}) {
    // The calls run while the table is being filled, in the order written. Each result is turned
    // into "failed", since the functions report failure as FALSE, 0 or null.
    struct Call {
      const char* name;
      bool failed;
    } calls[] = {
        {"DestroyWindow", !DestroyWindow(h)},
        {"IsWindow", !IsWindow(h)},
        {"IsWindowVisible", !IsWindowVisible(h)},
        {"ShowWindow", !ShowWindow(h, SW_SHOW)},
        {"UpdateWindow", !UpdateWindow(h)},
        {"IsIconic", !IsIconic(h)},
        {"SetFocus", SetFocus(h) == nullptr},
        {"SetForegroundWindow", !SetForegroundWindow(h)},
        {"SetWindowTextW", !SetWindowTextW(h, u"t")},
        {"GetWindowTextW", GetWindowTextW(h, text, 8) == 0 && text[0] == 0},
        {"SetWindowPos", !SetWindowPos(h, HWND_NOTOPMOST, 0, 0, 10, 10, SWP_SHOWWINDOW)},
        {"GetWindowRect", !GetWindowRect(h, &r)},
        {"GetClientRect", !GetClientRect(h, &r)},
        {"SetPropW", !SetPropW(h, u"pWorld", &r)},
        {"GetPropW", GetPropW(h, u"pWorld") == nullptr},
        {"RemovePropW", RemovePropW(h, u"pWorld") == nullptr},
        {"PostMessageW", !PostMessageW(h, WM_SETCURSOR, 0, 0)},
        {"SendMessageW", SendMessageW(h, WM_CLOSE, 0, 0) == 0},
        {"DefWindowProcW", DefWindowProcW(h, WM_CLOSE, 0, 0) == 0},
        {"PeekMessageW", !PeekMessageW(&msg, h, 0, 0, PM_REMOVE)},
        {"SetTimer", SetTimer(h, 0, 10, nullptr) == 0},
        {"KillTimer", !KillTimer(h, 0)},
    };
    for (const Call& call : calls) EXPECT_TRUE(call.failed) << call.name;
    EXPECT_EQ(MessageBoxW(h, u"text", u"caption", MB_OK), IDOK);  // a dead owner is ignored
  }
  // The rectangle went to both GetWindowRect and GetClientRect, and a failing call may not write
  // to it.
  EXPECT_EQ(r.left, 1);  // untouched
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(GetFocus(), nullptr);
  DispatchMessageW(nullptr);
  // A message can outlive its window in a program's own variable; dispatching it then returns 0
  // and calls no procedure.
  msg = {};
  msg.hwnd = dead;
  msg.message = WM_CLOSE;
  EXPECT_EQ(DispatchMessageW(&msg), 0);
}

TEST_F(Windows, DesktopAndGeometryHelpers) {
  HWND desktop = GetDesktopWindow();
  EXPECT_NE(desktop, nullptr);
  EXPECT_TRUE(IsWindow(desktop));
  host::test::SetScreenSize(1280, 720);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 720);
  RECT r;
  ASSERT_TRUE(GetWindowRect(desktop, &r));
  EXPECT_EQ(r.right, 1280);
  EXPECT_EQ(r.bottom, 720);
  // Drops the size set above. The metrics must then still be positive.
  host::test::SetScreenSize(0, 0);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);

  ASSERT_TRUE(SetRect(&r, 0, 0, 1024, 768));
  // Each style leaves the rectangle as it was, in line with a client area equal to the window. A
  // program that enlarges its window by this result therefore gets exactly 1024 by 768.
  for (DWORD style : {0x96080000u, 0x06CF0000u, 0x06CA0000u}) {
    RECT adjusted = r;
    ASSERT_TRUE(AdjustWindowRect(&adjusted, style, FALSE));
    EXPECT_EQ(adjusted.left, 0);
    EXPECT_EQ(adjusted.top, 0);
    EXPECT_EQ(adjusted.right, 1024);
    EXPECT_EQ(adjusted.bottom, 768);
  }
  EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCE(131)), nullptr);
  EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
  EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
  // An index that names no stock object gives null.
  EXPECT_EQ(GetStockObject(99), nullptr);
}

TEST_F(Windows, DisplayModeMakesFullScreenWindowsCoverTheDesktop) {
  RegisterTestClass();
  // The first window has the borderless popup style and the second a caption. Only the first may
  // follow the change of display mode.
  HWND full = Create(0x96080000u, 800, 600);
  HWND framed = Create(0x06CA0000u | WS_VISIBLE, 800, 600);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  Log().clear();

  DEVMODEW mode = {};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmPelsWidth = 800;
  mode.dmPelsHeight = 600;
  mode.dmBitsPerPel = 32;
  EXPECT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
  EXPECT_TRUE(SDL_GetWindowFlags(host::test::SdlWindowOf(full)) & SDL_WINDOW_FULLSCREEN);
  EXPECT_FALSE(SDL_GetWindowFlags(host::test::SdlWindowOf(framed)) & SDL_WINDOW_FULLSCREEN);
  // The program keeps seeing the size it asked for.
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_TRUE(Messages().empty());
  RECT r;
  GetClientRect(full, &r);
  EXPECT_EQ(r.right, 800);
  // SDL's window now covers the desktop, yet the client rectangle keeps the 800 by 600 the program
  // draws for.
  EXPECT_EQ(r.bottom, 600);
  // A full-screen window made meanwhile covers the desktop too.
  HWND later = Create(0x96080000u, 800, 600);
  EXPECT_TRUE(SDL_GetWindowFlags(host::test::SdlWindowOf(later)) & SDL_WINDOW_FULLSCREEN);

  // A null mode ends the full-screen state. SDL's own window must then return to its former size,
  // which is read from SDL directly below.
  EXPECT_EQ(ChangeDisplaySettingsW(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
  EXPECT_FALSE(SDL_GetWindowFlags(host::test::SdlWindowOf(full)) & SDL_WINDOW_FULLSCREEN);
  Log().clear();
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_TRUE(Messages().empty());
  int w = 0, h = 0;
  SDL_GetWindowSize(host::test::SdlWindowOf(full), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);

  // The other fields are still valid, so the zero width alone is the reason for the refusal.
  mode.dmPelsWidth = 0;
  EXPECT_EQ(ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
}
