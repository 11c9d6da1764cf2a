/*
 * Runs one small dialog template through the host's dialog code and checks what a Windows program
 * would notice. Most tests hand Run an answerer, which DialogBoxParamW calls while the dialog is
 * open; it sends messages or plays a person's keys and pointer through a Session, then ends the
 * dialog. DialogProcedure notes each WM_COMMAND in a shared list, which the tests compare
 * afterwards. An answerer has to end its dialog, or the result is -1. Layout, hit testing and the
 * font are checked without a dialog, and drawing by counting pixels on a surface.
 */
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "user32/dialogs/DialogDrawing.h"
#include "user32/dialogs/DialogFont.h"
#include "user32/dialogs/DialogInput.h"
#include "user32/dialogs/DialogLayout.h"

namespace {

using host::dialog::Rect;

const WORD kTemplateId = 501;
const int kList = 100;
const int kSortedList = 101;
const int kCheck = 110;
const int kOtherCheck = 111;
const int kLabel = 120;
// For the group box, which no test looks up by id.
const WORD kNoId = 0xFFFF;

const DWORD kChild = WS_CHILD | WS_VISIBLE;
// The order of the table is the tab order, so OK comes first and gets the focus at the start.
// Positions and sizes are in dialog units, and the height of a combo box includes its opened list.
// Adding or moving an entry changes the number of Tab presses in the keyboard tests.
const host::DialogItemTemplate kItems[] = {
    {u"Button", u"OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 150, 80, 50, 14},
    {u"Button", u"Cancel", IDCANCEL, kChild | WS_TABSTOP | BS_PUSHBUTTON, 90, 80, 50, 14},
    {u"Button", u"Group", kNoId, kChild | BS_GROUPBOX, 4, 4, 200, 70},
    {u"ComboBox", u"", kList, kChild | WS_TABSTOP | CBS_DROPDOWNLIST, 10, 14, 100, 60},
    {u"ComboBox", u"", kSortedList, kChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, 10, 32, 100, 60},
    {u"Button", u"Tick", kCheck, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 120, 14, 60, 10},
    {u"Button", u"Other", kOtherCheck, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 120, 30, 60, 10},
    {u"Static", u"Label", kLabel, kChild | SS_LEFT, 120, 50, 60, 8},
};
// The size of 210 by 100 units becomes 315 by 163 pixels, which is the room that the fixed points
// of the pointer tests have to stay in.
const host::DialogTemplate kTemplate = {
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, u"Test dialog", u"MS Sans Serif", 8, 210, 100,
    kItems, sizeof kItems / sizeof kItems[0]};

// One WM_COMMAND taken apart: the id from the low word of wParam, the notification code from its
// high word and the control's window from lParam.
struct Command {
  WORD id;
  WORD code;
  HWND control;
};

// The dialog procedure is a plain callback without access to the fixture, so it leaves its
// findings in this shared list. Clear it before a part of a test that counts commands.
std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}

// The parameter given to DialogBoxParamW, as WM_INITDIALOG hands it on. It stays 0 when the
// procedure was not called with one.
LPARAM g_initParam = 0;
// The wParam of WM_INITDIALOG, which is the control that is to get the focus.
WPARAM g_initFocus = 0;
// When set, WM_COMMAND of these ids ends the dialog with the id.
bool g_endOnButtons = true;
bool g_endAtInit = false;

// Answers 0 to everything, so the dialog's own handling goes on, such as turning WM_CLOSE into a
// Cancel command. A command is noted before it may end the dialog, so the one that closes it is in
// the list too.
INT_PTR CALLBACK DialogProcedure(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    g_initParam = lParam;
    g_initFocus = wParam;
    if (g_endAtInit) EndDialog(hDlg, 7);
  } else if (message == WM_COMMAND) {
    Commands().push_back({LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)});
    if (g_endOnButtons && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) EndDialog(hDlg, LOWORD(wParam));
  }
  return 0;
}

class DialogTest : public HostTest {
 protected:
  // The template and the globals outlive a single test. Setting them again here keeps a test that
  // turned g_endOnButtons off from changing how the next one ends.
  void SetUp() override {
    HostTest::SetUp();
    host::RegisterDialogTemplate(kTemplateId, kTemplate);
    Commands().clear();
    g_initParam = 0;
    g_initFocus = 0;
    g_endOnButtons = true;
    g_endAtInit = false;
  }

  // Runs the test dialog with the answerer; the result of DialogBoxParamW.
  INT_PTR Run(std::function<void(HWND)> answer, LPARAM param = 0, HWND owner = nullptr) {
    // The answerer runs inside DialogBoxParamW, before Run returns, so taking answer by reference
    // is enough for that call.
    host::test::AnswerDialogs([&](HWND dialog, int templateId) {
      EXPECT_EQ(templateId, kTemplateId);
      answer(dialog);
    });
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kTemplateId), owner, DialogProcedure, param);
  }

  // CB_ADDSTRING answers with the place the item got, and a sorted list may put it anywhere. The
  // data must therefore go to that index and not to i: "Apple", added second to the sorted list,
  // lands at 0 and carries 1001.
  static void Fill(HWND dialog, int id, std::vector<std::u16string> texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
      LRESULT index = SendDlgItemMessageW(dialog, id, CB_ADDSTRING, 0, (LPARAM)texts[i].c_str());
      SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, (WPARAM)index, (LPARAM)(1000 + i));
    }
  }

  // The length does not count the closing 0, so the buffer is one unit longer and is cut back
  // afterwards. A bad index comes back as a readable text, which lets a test compare it like any
  // other item.
  static std::u16string ItemText(HWND dialog, int id, int index) {
    LRESULT length = SendDlgItemMessageW(dialog, id, CB_GETLBTEXTLEN, (WPARAM)index, 0);
    if (length < 0) return u"<CB_ERR>";
    std::u16string text((size_t)length + 1, u'\0');
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, (WPARAM)index, (LPARAM)&text[0]);
    text.resize((size_t)length);
    return text;
  }

  // Reads the list through the same messages a program would use, so the order compared is the
  // order the combo box reports.
  static std::vector<std::u16string> Items(HWND dialog, int id) {
    std::vector<std::u16string> out;
    LRESULT n = SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) out.push_back(ItemText(dialog, id, i));
    return out;
  }
};

TEST_F(DialogTest, RunsUntilEndDialogAndGivesItsResult) {
  int local = 0;
  HWND seen = nullptr;
  std::vector<HWND> controls;
  INT_PTR result = Run(
      [&](HWND dialog) {
        // The handle is kept so that the test can ask after the run whether the window is really
        // gone.
        seen = dialog;
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_FALSE(IsWindowVisible(dialog));  // an answered dialog is never shown
        for (int id : {IDOK, IDCANCEL, kList, kSortedList, kCheck, kOtherCheck, kLabel}) {
          HWND control = GetDlgItem(dialog, id);
          // An ASSERT leaves the answerer and not the whole test. The dialog would then still be
          // open and Run would give -1, so a failure here shows in the result as well.
          ASSERT_NE(control, nullptr) << id;
          EXPECT_EQ(GetDlgCtrlID(control), id);
          controls.push_back(control);
        }
        EXPECT_EQ(g_initFocus, (WPARAM)GetDlgItem(dialog, IDOK));  // the first tab stop
        // The command is sent without a control behind it. The dialog procedure ends the dialog
        // with the id, which becomes the result of Run.
        SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
      },
      (LPARAM)&local);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(g_initParam, (LPARAM)&local);
  // The dialog and its controls are gone afterwards.
  EXPECT_FALSE(IsWindow(seen));
  for (HWND control : controls) EXPECT_FALSE(IsWindow(control));
}

TEST_F(DialogTest, DialogsThatCannotRunGiveMinusOne) {
  // An answerer that leaves the dialog open.
  EXPECT_EQ(Run([](HWND) {}), -1);

  // An unknown template.
  host::test::AnswerDialogs([](HWND dialog, int) { EndDialog(dialog, IDOK); });
  SetLastError(0);
  // The answerer set above would end any dialog with IDOK, so the -1 can only mean that none was
  // made.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(9999), nullptr, DialogProcedure, 0), -1);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_RESOURCE_NAME_NOT_FOUND);

  // Headless without an answerer: one line on standard error, and no dialog procedure call.
  host::test::AnswerDialogs(nullptr);
  g_initParam = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kTemplateId), nullptr, DialogProcedure, 42), -1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("\"Test dialog\""), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  // The call passed 42, so a 0 here proves that WM_INITDIALOG did not reach the procedure.
  EXPECT_EQ(g_initParam, 0);
}

TEST_F(DialogTest, EndDialogDuringInitSkipsTheAnswerer) {
  g_endAtInit = true;
  bool asked = false;
  // The 7 comes from the dialog procedure during WM_INITDIALOG. A dialog that has already ended
  // must not be given to the answerer, which would work on a finished dialog.
  EXPECT_EQ(Run([&](HWND) { asked = true; }), 7);
  EXPECT_FALSE(asked);
  // A handle that is not a dialog is refused and not followed.
  EXPECT_FALSE(EndDialog(reinterpret_cast<HWND>(0x1234), 1));
}

TEST_F(DialogTest, ComboBoxMessages) {
  Run([&](HWND d) {
    const HWND list = GetDlgItem(d, kList);
    EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)u"beta"), 0);
    EXPECT_EQ(SendMessageW(list, CB_ADDSTRING, 0, (LPARAM)u"alpha"), 1);  // unsorted: appended
    EXPECT_EQ(SendMessageW(list, CB_INSERTSTRING, 0, (LPARAM)u"first"), 0);
    // For an insertion, -1 means the end of the list, while the index 9 is past the end and is
    // refused without adding anything.
    EXPECT_EQ(SendMessageW(list, CB_INSERTSTRING, (WPARAM)-1, (LPARAM)u"last"), 3);
    EXPECT_EQ(SendMessageW(list, CB_INSERTSTRING, 9, (LPARAM)u"x"), CB_ERR);
    EXPECT_EQ(Items(d, kList), (std::vector<std::u16string>{u"first", u"beta", u"alpha", u"last"}));

    EXPECT_EQ(SendMessageW(list, CB_SETITEMDATA, 2, 0x5A5A), TRUE);
    EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, 2, 0), 0x5A5A);
    // An item whose data was not set gives 0. The test for a bad index below expects CB_ERR, so
    // the two can be told apart.
    EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, CB_SETITEMDATA, 4, 1), CB_ERR);
    EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, 4, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(list, CB_GETITEMDATA, (WPARAM)-1, 0), CB_ERR);
    EXPECT_EQ(ItemText(d, kList, 4), u"<CB_ERR>");

    // A start of -1 searches from the first item. The whole text has to match apart from its case,
    // so "ALPHA" finds "alpha" and "alp" finds nothing.
    EXPECT_EQ(SendMessageW(list, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"ALPHA"), 2);
    EXPECT_EQ(SendMessageW(list, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"alp"), CB_ERR);

    // Selection: a valid index is kept; -1 or past the end clears it and answers CB_ERR.
    EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, 2, 0), 2);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 2);
    // The selection belongs to the item and not to the index. It goes from 2 to 3 when an item
    // comes in above it and back to 2 when that one is removed, and it is cleared when the
    // selected item itself is deleted.
    EXPECT_EQ(SendMessageW(list, CB_INSERTSTRING, 0, (LPARAM)u"zero"), 0);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 3);  // the selected item moved down
    EXPECT_EQ(SendMessageW(list, CB_DELETESTRING, 0, 0), 4);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessageW(list, CB_DELETESTRING, 2, 0), 3);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, 1, 0), 1);
    // Three items are left, so 3 is the first index past the end. The selection made just before
    // has to be lost and not kept.
    EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, 3, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(SendMessageW(list, CB_SETCURSEL, (WPARAM)-1, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR);

    EXPECT_EQ(SendMessageW(list, CB_RESETCONTENT, 0, 0), CB_OKAY);
    EXPECT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), CB_ERR);

    // A sorted list places each new item by its text, ignoring case.
    Fill(d, kSortedList, {u"pear", u"Apple", u"fig", u"banana"});
    EXPECT_EQ(Items(d, kSortedList), (std::vector<std::u16string>{u"Apple", u"banana", u"fig", u"pear"}));

    // Programmatic changes send no notification.
    EXPECT_TRUE(Commands().empty());
    EndDialog(d, IDOK);
  });
}

TEST_F(DialogTest, ButtonsTextsAndEnableState) {
  HostTest::RegisterTestClass();
  // The owner is a window of the test class, so the messages it gets are in the log. The log is
  // cleared after its creation, which leaves the changes made by the dialog.
  HWND owner = Create();
  ASSERT_NE(owner, nullptr);
  Log().clear();
  Run(
      [&](HWND d) {
        // The owner is disabled while its dialog runs.
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), (UINT)BST_UNCHECKED);
        EXPECT_TRUE(CheckDlgButton(d, kCheck, BST_CHECKED));
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), (UINT)BST_CHECKED);
        EXPECT_EQ(SendMessageW(GetDlgItem(d, kCheck), BM_GETCHECK, 0, 0), BST_CHECKED);
        SendMessageW(GetDlgItem(d, kCheck), BM_SETCHECK, BST_UNCHECKED, 0);
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), (UINT)BST_UNCHECKED);
        EXPECT_FALSE(CheckDlgButton(d, 4242, BST_CHECKED));
        EXPECT_EQ(GetDlgItem(d, 4242), nullptr);
        // An unknown control gives 0 and not CB_ERR, so this answer alone does not tell a missing
        // list from an empty one.
        EXPECT_EQ(SendDlgItemMessageW(d, 4242, CB_GETCOUNT, 0, 0), 0);

        // A click on an auto check box flips it, then tells the dialog.
        SendMessageW(GetDlgItem(d, kCheck), BM_CLICK, 0, 0);
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), (UINT)BST_CHECKED);
        ASSERT_EQ(Commands().size(), 1u);
        EXPECT_EQ(Commands()[0].id, kCheck);
        EXPECT_EQ(Commands()[0].code, BN_CLICKED);
        EXPECT_EQ(Commands()[0].control, GetDlgItem(d, kCheck));

        // Disabled controls take no clicks.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kCheck)));
        // The answer of EnableWindow is the state before the call, nonzero if the window was
        // disabled. It does not report success, so the same call made twice gives two different
        // answers.
        EXPECT_FALSE(EnableWindow(GetDlgItem(d, kCheck), FALSE));  // was enabled
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kCheck)));
        EXPECT_TRUE(EnableWindow(GetDlgItem(d, kCheck), FALSE));  // was disabled
        // Sent as a message and not by pointer, so the control itself has to refuse: the tick
        // stays and the count of commands stays at 1.
        SendMessageW(GetDlgItem(d, kCheck), BM_CLICK, 0, 0);
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), (UINT)BST_CHECKED);
        EXPECT_EQ(Commands().size(), 1u);

        // Texts of controls, through the dialog or the control's window.
        WCHAR text[32];
        EXPECT_EQ(GetDlgItemTextW(d, IDOK, text, 32), 2u);
        EXPECT_EQ(std::u16string(text), u"OK");
        EXPECT_TRUE(SetDlgItemTextW(d, IDOK, u"Launch it"));
        // A buffer of 4 has room for three characters and the closing 0, and the answer counts the
        // characters copied.
        EXPECT_EQ(GetDlgItemTextW(d, IDOK, text, 4), 3u);  // cut to the buffer
        EXPECT_EQ(std::u16string(text), u"Lau");
        EXPECT_TRUE(SetWindowTextW(GetDlgItem(d, kLabel), u"Changed"));
        GetDlgItemTextW(d, kLabel, text, 32);
        EXPECT_EQ(std::u16string(text), u"Changed");
        EXPECT_FALSE(SetDlgItemTextW(d, 4242, u"x"));
        // A missing control still empties the buffer, so the text read before does not pass for an
        // answer.
        EXPECT_EQ(GetDlgItemTextW(d, 4242, text, 32), 0u);
        EXPECT_EQ(text[0], 0);

        // Push buttons clicked by message tell the dialog too, which ends it here.
        SendMessageW(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
      },
      0, owner);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // The owner heard of both changes.
  int enables = 0;
  for (const Received& r : Log())
    if (r.hWnd == owner && r.message == WM_ENABLE) ++enables;
  // One WM_ENABLE when the dialog disables its owner and one when it gives it back. Without the
  // second the owner would take no more input after the dialog has gone.
  EXPECT_EQ(enables, 2);
  EXPECT_FALSE(EnableWindow(reinterpret_cast<HWND>(0x4321), TRUE));
  EXPECT_FALSE(IsWindowEnabled(reinterpret_cast<HWND>(0x4321)));
}

TEST_F(DialogTest, CloseBoxIsCancelUnlessCancelIsDisabled) {
  // The close box is turned into a click on Cancel. The procedure gets the same command as from
  // the button, with BN_CLICKED, and needs no case for WM_CLOSE.
  EXPECT_EQ(Run([](HWND d) { SendMessageW(d, WM_CLOSE, 0, 0); }), IDCANCEL);
  ASSERT_EQ(Commands().size(), 1u);
  EXPECT_EQ(Commands()[0].id, IDCANCEL);
  EXPECT_EQ(Commands()[0].code, BN_CLICKED);

  Commands().clear();
  EXPECT_EQ(Run([](HWND d) {
              // With Cancel disabled the close box does nothing at all, so the answerer has to end
              // the dialog itself. The 3 shows that the result came from there.
              EnableWindow(GetDlgItem(d, IDCANCEL), FALSE);
              SendMessageW(d, WM_CLOSE, 0, 0);
              EXPECT_TRUE(IsWindow(d));  // not destroyed either
              EndDialog(d, 3);
            }),
            3);
  EXPECT_TRUE(Commands().empty());
}

// ---- a person's actions on the drawn dialog ------------------------------------------------

// The centre of a control, in the dialog's unscaled client pixels.
void CentreOf(HWND control, int& x, int& y) {
  // The rectangle is read from the live control, so the tests follow the template's layout and
  // repeat no pixel positions. The control has to exist, as the result of FindControl is used
  // without a check.
  const Rect& r = host::dialog::FindControl(control)->rect;
  x = r.x + r.w / 2;
  y = r.y + r.h / 2;
}

// Both halves at one point: the press picks the control and the release sets it off. A list that
// is open takes the click first.
void ClickAt(host::dialog::Session& s, int x, int y) {
  s.PointerDown(x, y);
  s.PointerUp(x, y);
}

void Click(host::dialog::Session& s, HWND control) {
  int x, y;
  CentreOf(control, x, y);
  ClickAt(s, x, y);
}

TEST_F(DialogTest, TabOrderSkipsGroupBoxesStaticsAndDisabledControls) {
  Run([&](HWND d) {
    host::dialog::Session s(d);
    EXPECT_EQ(s.Focus(), GetDlgItem(d, IDOK));
    // Five presses visit the four stops that remain after OK and come back to it. The group box,
    // the disabled list and the label are passed over.
    EnableWindow(GetDlgItem(d, kSortedList), FALSE);
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
      s.KeyDown(VK_TAB, false, false);
      order.push_back(GetDlgCtrlID(s.Focus()));
    }
    EXPECT_EQ(order, (std::vector<int>{IDCANCEL, kList, kCheck, kOtherCheck, IDOK}));
    // The second argument is Shift, which goes backwards: from OK, the first stop, around to the
    // last one.
    s.KeyDown(VK_TAB, true, false);
    EXPECT_EQ(GetDlgCtrlID(s.Focus()), kOtherCheck);
    // Disabling the focused control hands the focus on.
    EnableWindow(GetDlgItem(d, kOtherCheck), FALSE);
    // The focus goes to the next stop in order and, since the disabled box was the last one, wraps
    // around to OK. Otherwise the keys would go to a control that cannot take them.
    EXPECT_EQ(GetDlgCtrlID(s.Focus()), IDOK);
    EndDialog(d, IDOK);
  });
}

TEST_F(DialogTest, EnterEscapeAndSpace) {
  // The number of Tab presses picks the focused control by the order of the template: 1 is Cancel,
  // and 4 passes both lists and reaches the first check box.
  struct Case {
    const char* name;
    int focusTabs;  // Tab presses from the first tab stop
    bool disableCancel;
    int key;
    std::vector<WORD> commands;
  } cases[] = {
      {"Enter presses the default button", 4, false, VK_RETURN, {IDOK}},
      {"Enter on a push button presses that one", 1, false, VK_RETURN, {IDCANCEL}},
      {"Escape is Cancel", 4, false, VK_ESCAPE, {IDCANCEL}},
      {"Escape does nothing while Cancel is disabled", 4, true, VK_ESCAPE, {}},
      {"Space presses the focused button", 1, false, VK_SPACE, {IDCANCEL}},
      {"Space ticks the focused box", 4, false, VK_SPACE, {kCheck}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Commands().clear();
    // The buttons must not end the dialog here, so that the answerer can go on after the key and
    // the commands come from that key alone. The dialog is then ended by hand with 0.
    g_endOnButtons = false;
    Run([&](HWND d) {
      host::dialog::Session s(d);
      for (int i = 0; i < c.focusTabs; ++i) s.KeyDown(VK_TAB, false, false);
      if (c.disableCancel) EnableWindow(GetDlgItem(d, IDCANCEL), FALSE);
      s.KeyDown(c.key, false, false);
      // The list is checked between press and release. A button that went off on the press would
      // be noticed here, although the final list would look the same.
      if (c.key == VK_SPACE) {
        EXPECT_TRUE(Commands().empty());  // a button goes off when Space is released
        s.KeyUp(VK_SPACE);
        if (c.focusTabs == 4) {
          EXPECT_EQ(IsDlgButtonChecked(d, kCheck), (UINT)BST_CHECKED);
        }
      }
      EndDialog(d, 0);
    });
    std::vector<WORD> ids;
    for (const Command& command : Commands()) ids.push_back(command.id);
    EXPECT_EQ(ids, c.commands);
  }
}

TEST_F(DialogTest, PointerOnButtonsAndBoxes) {
  // Cancel is clicked while the answerer is still running. It is to be noted as a command and not
  // to close the dialog.
  g_endOnButtons = false;
  Run([&](HWND d) {
    host::dialog::Session s(d);
    Click(s, GetDlgItem(d, kCheck));
    EXPECT_EQ(IsDlgButtonChecked(d, kCheck), (UINT)BST_CHECKED);
    EXPECT_EQ(s.Focus(), GetDlgItem(d, kCheck));

    // Pressed on the box, released elsewhere: nothing.
    int x, y;
    CentreOf(GetDlgItem(d, kCheck), x, y);
    s.PointerDown(x, y);
    EXPECT_EQ(s.Pushed(), GetDlgItem(d, kCheck));
    // Leaving the box clears the pushed control, so it is no longer drawn as pressed, and the
    // release at a point outside then has nothing to set off.
    s.PointerMove(2, 2);
    EXPECT_EQ(s.Pushed(), nullptr);
    s.PointerUp(2, 2);
    EXPECT_EQ(IsDlgButtonChecked(d, kCheck), (UINT)BST_CHECKED);

    // A disabled box, a group box's frame and the label take nothing.
    EnableWindow(GetDlgItem(d, kOtherCheck), FALSE);
    Click(s, GetDlgItem(d, kOtherCheck));
    EXPECT_EQ(IsDlgButtonChecked(d, kOtherCheck), (UINT)BST_UNCHECKED);
    Click(s, GetDlgItem(d, kLabel));
    // The frame starts at 4 units, which is the pixel (6, 7), so this point lies just inside the
    // group box and on no other control.
    ClickAt(s, 8, 8);
    EXPECT_EQ(s.Focus(), GetDlgItem(d, kCheck));

    Click(s, GetDlgItem(d, IDCANCEL));
    EndDialog(d, 0);
  });
  std::vector<WORD> ids;
  for (const Command& command : Commands()) ids.push_back(command.id);
  // Two commands from all these clicks: the first tick and Cancel. The abandoned press and the
  // clicks on the disabled box, the label and the frame add none.
  EXPECT_EQ(ids, (std::vector<WORD>{kCheck, IDCANCEL}));
}

TEST_F(DialogTest, ChoosingFromAComboBox) {
  g_endOnButtons = false;
  Run([&](HWND d) {
    Fill(d, kList, {u"zero", u"one", u"two", u"three"});
    // Selected by message, which sends no notification, so the list compared at the end starts
    // with the first click.
    SendDlgItemMessageW(d, kList, CB_SETCURSEL, 1, 0);
    HWND list = GetDlgItem(d, kList);
    host::dialog::Session s(d);

    // A click opens the list; a click on an item chooses it.
    Click(s, list);
    EXPECT_EQ(s.Dropped(), list);
    EXPECT_EQ(SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0), TRUE);
    // The drop list is laid out here by the same function the dialog uses, so the click finds the
    // item wherever the list has opened.
    const host::dialog::Control* combo = host::dialog::FindControl(list);
    const host::dialog::DropList drop = host::dialog::DropListOf(*combo, *host::dialog::FindDialog(d));
    const int itemX = drop.rect.x + 10;
    // One pixel of border, then the items above this one, then three pixels more to land inside
    // the item and not on its edge.
    const int itemY = [&](int index) {
      return drop.rect.y + 1 + index * host::dialog::kListItemHeight + 3;
    }(3);
    ClickAt(s, itemX, itemY);
    EXPECT_EQ(s.Dropped(), nullptr);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 3);

    // Opened and closed by a click outside: the selection stays.
    Click(s, list);
    ClickAt(s, 300, 150);
    EXPECT_EQ(s.Dropped(), nullptr);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 3);

    // Keys on the closed list step through it, without a notification at either end.
    s.KeyDown(VK_UP, false, false);
    s.KeyDown(VK_HOME, false, false);
    s.KeyDown(VK_HOME, false, false);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);

    // Keys on the open list move the highlight; Enter chooses, Escape keeps the old choice.
    s.KeyDown(VK_F4, false, false);
    s.KeyDown(VK_DOWN, false, false);
    s.KeyDown(VK_DOWN, false, false);
    s.KeyDown(VK_ESCAPE, false, false);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
    s.KeyDown(VK_DOWN, false, true);  // Alt+Down opens
    EXPECT_EQ(s.Dropped(), list);
    // End moves the highlight to the last item and Enter makes it the selection, so the index
    // becomes 3 at that moment and not while moving.
    s.KeyDown(VK_END, false, false);
    s.KeyDown(VK_RETURN, false, false);
    EXPECT_EQ(SendMessageW(list, CB_GETCURSEL, 0, 0), 3);
    EXPECT_TRUE(IsWindow(d));  // Enter in an open list is not the default button
    EndDialog(d, 0);
  });
  std::vector<std::pair<WORD, WORD>> seen;
  for (const Command& c : Commands()) {
    // Every command has to come from the list. An OK among them would mean that Enter also pressed
    // the default button.
    EXPECT_EQ(c.id, kList);
    seen.push_back({c.id, c.code});
  }
  const WORD L = (WORD)kList;
  // The list reports that it closed before it reports the new choice. A handler for CBN_SELCHANGE
  // can therefore count on a closed list, and leaving without a choice sends no change at all.
  EXPECT_EQ(seen, (std::vector<std::pair<WORD, WORD>>{
                      {L, CBN_DROPDOWN}, {L, CBN_CLOSEUP}, {L, CBN_SELCHANGE},  // chosen by pointer
                      {L, CBN_DROPDOWN}, {L, CBN_CLOSEUP},                      // closed outside
                      {L, CBN_SELCHANGE}, {L, CBN_SELCHANGE},                   // Up, Home
                      {L, CBN_DROPDOWN}, {L, CBN_CLOSEUP},                      // Escape
                      {L, CBN_DROPDOWN}, {L, CBN_CLOSEUP}, {L, CBN_SELCHANGE},  // End, Enter
                  }));
}

TEST_F(DialogTest, DisabledComboDoesNotOpen) {
  Run([&](HWND d) {
    Fill(d, kList, {u"a", u"b"});
    EnableWindow(GetDlgItem(d, kList), FALSE);
    host::dialog::Session s(d);
    // The click lands on the middle of the field and must neither open the list nor send a
    // notification, so the command list stays empty.
    Click(s, GetDlgItem(d, kList));
    EXPECT_EQ(s.Dropped(), nullptr);
    EndDialog(d, 0);
  });
  EXPECT_TRUE(Commands().empty());
}

// ---- geometry ---------------------------------------------------------------------------------

TEST(DialogLayout, DialogUnitsToPixels) {
  // Across, 4 units are 6 pixels; down, 8 units are 13. Halves are rounded away from zero: 331 x 6
  // / 4 = 496.5 becomes 497, and -4 x 13 / 8 = -6.5 becomes -7. Cutting the fraction off would
  // place controls one pixel away.
  struct Case {
    int units, x, y;
  } cases[] = {{0, 0, 0}, {4, 6, 7}, {8, 12, 13}, {331, 497, 538}, {127, 191, 206}, {1, 2, 2}, {-4, -6, -7}};
  for (const Case& c : cases) {
    EXPECT_EQ(host::dialog::UnitsToPixelsX(c.units), c.x) << c.units;
    EXPECT_EQ(host::dialog::UnitsToPixelsY(c.units), c.y) << c.units;
  }
}

TEST(DialogLayout, DropListPlacement) {
  using host::dialog::kListItemHeight;
  struct Case {
    const char* name;
    Rect field;
    // dropHeight includes the field itself, as in the template: 20 for the field, 2 for the border
    // and three item heights show three of ten items.
    int dropHeight, items, clientHeight;
    // Below, the list starts where the field ends, 20 + 20 = 40. In the third case only 10 pixels
    // remain under the field, so it opens above. In the fourth neither side holds all the items:
    // 120 pixels below beat 60 above, and the count is cut to what fits there.
    int expectedY, expectedVisible;
  } cases[] = {
      {"fits below", {10, 20, 100, 20}, 200, 5, 300, 40, 5},
      {"as many as the template allows", {10, 20, 100, 20}, 20 + 2 + 3 * kListItemHeight, 10, 300, 40, 3},
      {"flips above when only that fits", {10, 200, 100, 20}, 200, 5, 230, 200 - 5 * kListItemHeight - 2, 5},
      {"cut to the roomier side", {10, 60, 100, 20}, 400, 30, 200, 80, (200 - 80 - 2) / kListItemHeight},
      {"an empty list opens one line high", {10, 20, 100, 20}, 200, 0, 300, 40, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::dialog::DropList list = host::dialog::LayOutDropList(c.field, c.dropHeight, c.items, c.clientHeight);
    EXPECT_EQ(list.rect.y, c.expectedY);
    EXPECT_EQ(list.visibleCount, c.expectedVisible);
    // These hold for each case: the height is whole items plus a border of one pixel at the top
    // and bottom, and the list stays inside the client area, where it is drawn.
    EXPECT_EQ(list.rect.h, list.visibleCount * kListItemHeight + 2);
    EXPECT_GE(list.rect.y, 0);
    EXPECT_LE(list.rect.Bottom(), c.clientHeight);
  }
}

TEST(DialogLayout, DropListHitsAndScrolling) {
  host::dialog::DropList list;
  // The border takes y 40, so the first item begins at 41, and a hit on 40 finds nothing.
  list.rect = {10, 40, 100, 4 * host::dialog::kListItemHeight + 2};
  list.visibleCount = 4;
  // The result is an index into the whole list, so the scroll position is added: the fourth
  // visible line with first at 5 is item 8. With just two items in the list the same line is empty
  // and gives -1.
  struct Hit {
    int first, count, x, y, expected;
  } hits[] = {
      {0, 10, 20, 41, 0},   {0, 10, 20, 41 + 13, 1}, {5, 10, 20, 41 + 39, 8}, {0, 2, 20, 41 + 39, -1},
      {0, 10, 20, 40, -1},  {0, 10, 5, 45, -1},      {0, 10, 20, 200, -1},
  };
  for (const Hit& h : hits)
    EXPECT_EQ(host::dialog::DropListItemAt(list, h.first, h.count, h.x, h.y), h.expected) << h.x << "," << h.y;

  // Scrolls no further than needed: to show item 4 in four lines, first goes from 0 to 1, and to
  // show item 2 from 5 it goes to 2. An index of -1 shows nothing in particular and just brings
  // first into range, so 8 becomes 10 - 4 = 6, and a list shorter than its window starts at 0.
  struct Scroll {
    int first, visible, index, count, expected;
  } scrolls[] = {{0, 4, 2, 10, 0}, {0, 4, 4, 10, 1}, {5, 4, 2, 10, 2}, {0, 4, 9, 10, 6},
                 {8, 4, -1, 10, 6}, {-3, 4, -1, 10, 0}, {3, 4, -1, 2, 0}};
  for (const Scroll& s : scrolls)
    EXPECT_EQ(host::dialog::ScrollToShow(s.first, s.visible, s.index, s.count), s.expected)
        << s.first << " " << s.index;
}

TEST(DialogLayout, HitTargetsAndTabStops) {
  std::vector<host::dialog::HitTarget> targets = {
      {{0, 0, 100, 100}, false},  // a group box around the others
      {{10, 10, 20, 20}, true},
      {{20, 20, 20, 20}, true},   // overlaps the one before: the later is on top
  };
  // The group box covers this point but takes no clicks, so it counts as empty.
  EXPECT_EQ(host::dialog::TargetAt(targets, 5, 5), -1);
  EXPECT_EQ(host::dialog::TargetAt(targets, 12, 12), 1);
  EXPECT_EQ(host::dialog::TargetAt(targets, 25, 25), 2);
  // Right and bottom edges are outside: 20 + 20 = 40 is the first pixel past the last target, so
  // neighbouring controls do not share a pixel.
  EXPECT_EQ(host::dialog::TargetAt(targets, 40, 40), -1);

  const std::vector<bool> stops = {false, true, false, true, true};
  // The stops are 1, 3 and 4, and the search wraps at both ends. A current of -1 means nothing has
  // the focus: forwards gives the first stop, backwards the last.
  struct Case {
    int current;
    bool backwards;
    int expected;
  } cases[] = {{1, false, 3}, {4, false, 1}, {1, true, 4}, {3, true, 1}, {-1, false, 1}, {-1, true, 4}};
  for (const Case& c : cases) EXPECT_EQ(host::dialog::NextTabStop(stops, c.current, c.backwards), c.expected);
  // Without any stop the answer is -1, so the search has to end after one round and not go on
  // looking.
  EXPECT_EQ(host::dialog::NextTabStop({false, false}, 0, false), -1);
  EXPECT_EQ(host::dialog::NextTabStop({}, -1, false), -1);
}

// ---- drawing --------------------------------------------------------------------------------

TEST(DialogFont, EveryPrintableGlyphFitsItsCell) {
  // Starts after the space, the one printable character that may have an empty glyph.
  for (char16_t c = 33; c < 127; ++c) {
    const unsigned char* rows = host::dialog::GlyphRowsOf(c);
    int bits = 0;
    for (int r = 0; r < host::dialog::kGlyphRows; ++r) {
      // A row uses its low five bits. A bit above them would be outside the cell and could run
      // into the next letter.
      EXPECT_EQ(rows[r] & ~0x1F, 0) << (char)c;
      bits |= rows[r];
    }
    EXPECT_NE(bits, 0) << (char)c;
  }
  // The same address and not just the same look: a character without a glyph falls back to that of
  // the question mark.
  EXPECT_EQ(host::dialog::GlyphRowsOf(u'\u00e9'), host::dialog::GlyphRowsOf(u'?'));
  // Every letter takes the same advance, so the width of a text is its length times one number.
  EXPECT_EQ(host::dialog::TextWidth(u"SAVE"), 4 * host::dialog::kGlyphAdvance);
}

// Counts pixels of a colour inside a rectangle of the surface.
int CountPixels(SDL_Surface* surface, const Rect& r, Uint8 red, Uint8 green, Uint8 blue) {
  int n = 0;
  for (int y = r.y; y < r.Bottom(); ++y)
    for (int x = r.x; x < r.Right(); ++x) {
      Uint32 pixel = static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
      Uint8 pr, pg, pb;
      // The pixel was read as 32 bits, with the pitch, which is in bytes, divided by 4. The
      // surface must therefore have four bytes a pixel, as the one made in the test below does.
      SDL_GetRGB(pixel, surface->format, &pr, &pg, &pb);
      if (pr == red && pg == green && pb == blue) ++n;
    }
  return n;
}

TEST_F(DialogTest, DrawingGreysDisabledControlsAndShowsTicks) {
  Run([&](HWND d) {
    host::dialog::Dialog* record = host::dialog::FindDialog(d);
    ASSERT_NE(record, nullptr);
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, record->clientWidth, record->clientHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    // The software renderer draws straight into the surface, so the pixels can be counted without
    // a window or a screen.
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    host::dialog::Session s(d);
    const Rect label = host::dialog::FindControl(GetDlgItem(d, kLabel))->rect;
    const Rect tick = host::dialog::FindControl(GetDlgItem(d, kCheck))->rect;
    // Pulled in by 2 pixels to leave the frame of the box out, as its lines would be counted along
    // with the tick. The width of 9 stops before the text.
    const Rect box = {tick.x + 2, tick.y + 2, 9, tick.h - 4};  // inside the box only

    host::dialog::DrawDialog(renderer, d, s, 1);
    // More than 10 is asked for and not an exact number, so small changes of the font do not break
    // the test.
    EXPECT_GT(CountPixels(surface, label, 0, 0, 0), 10);
    EXPECT_EQ(CountPixels(surface, box, 0, 0, 0), 0);

    EnableWindow(GetDlgItem(d, kLabel), FALSE);
    CheckDlgButton(d, kCheck, BST_CHECKED);
    host::dialog::DrawDialog(renderer, d, s, 1);
    // No black may be left, which also shows that the second drawing covers the first one and is
    // not laid over it.
    EXPECT_EQ(CountPixels(surface, label, 0, 0, 0), 0);
    EXPECT_GT(CountPixels(surface, label, 128, 128, 128), 10);
    EXPECT_GT(CountPixels(surface, box, 0, 0, 0), 10);

    // With this variable set, the picture is saved under the name it gives, to look at when a
    // check fails.
    if (getenv("DIALOG_TEST_BMP")) SDL_SaveBMP(surface, getenv("DIALOG_TEST_BMP"));
    // The renderer draws into the surface, so it has to go first.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    EndDialog(d, 0);
  });
}

}  // namespace
