// Modal dialog boxes made from the executable's templates. A dialog is a window of the class
// "#32770" whose procedure hands messages to the dialog procedure; its controls are windows
// of their own classes, drawn by the dialog. Tests answer dialogs through a hook; a person
// answers a drawn window.
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include <host_test.h>
#include <windows.h>

#include "common/Utf.h"
#include "sdl/Video.h"
#include "testing/Resets.h"
#include "user32/WindowClasses.h"
#include "user32/WindowRecords.h"
#include "user32/dialogs/DialogRecords.h"
#include "user32/dialogs/DialogWindow.h"

namespace host {

namespace {

const WCHAR kDialogClass[] = u"#32770";

// A registered template with its own copies of every text.
struct StoredItem {
  std::u16string className;
  std::u16string text;
  // Its className and text point into the two strings above, so a StoredItem must not be copied or
  // moved once they are set.
  DialogItemTemplate item;
};
struct StoredTemplate {
  DialogTemplate description;
  std::u16string caption;
  std::u16string fontName;
  // Held by pointer so that the items stay at one address when the vector grows or the template is
  // moved. A short string keeps its characters inside the object, and moving it would leave the
  // item's pointers dangling.
  std::vector<std::unique_ptr<StoredItem>> items;
};

std::map<WORD, StoredTemplate> g_templates;
// A map keeps its entries in place while others come and go, so a pointer from FindDialog holds
// until that dialog's own entry is erased.
std::map<HWND, dialog::Dialog> g_dialogs;
std::function<void(HWND, int)> g_answerer;

// A resource name is either a number of up to 16 bits cast to a pointer or the address of a
// string; values above 0xFFFF are taken as addresses.
bool IsIntResource(LPCWSTR name) { return reinterpret_cast<uintptr_t>(name) <= 0xFFFF; }

// What the dialog manager does with a message the dialog procedure leaves.
LRESULT DefaultDialogMessage(HWND hWnd, UINT message) {
  if (message == WM_CLOSE) {
    // The close box is the Cancel button, unless that button is disabled.
    HWND cancel = GetDlgItem(hWnd, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) return 0;
    // Without a Cancel button the command is still sent, with a null lParam. It comes back through
    // DialogWindowProc to the dialog procedure, which may then call EndDialog.
    SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
  }
  // Nothing goes to DefWindowProcW: it would destroy the dialog on WM_CLOSE.
  return 0;
}

LRESULT CALLBACK DialogWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = g_dialogs.find(hWnd);
  // Messages sent while CreateWindowExW is still running find no record yet and are answered with
  // 0.
  if (it == g_dialogs.end()) return 0;
  // The pointer is copied out first and the iterator is not touched after the call, since the
  // procedure may cause the record to be erased.
  if (DLGPROC procedure = it->second.procedure) {
    INT_PTR handled = procedure(hWnd, message, wParam, lParam);
    if (handled) return handled;
  }
  return DefaultDialogMessage(hWnd, message);
}

void RegisterDialogClass(HINSTANCE instance) {
  if (FindClass(kDialogClass)) return;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DialogWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kDialogClass;
  RegisterClassW(&wc);
}

// The dialog's window and controls go; the record goes last, so WM_DESTROY still reaches the
// dialog procedure.
void DestroyDialog(HWND hWnd) {
  auto it = g_dialogs.find(hWnd);
  std::vector<HWND> controls;
  // A copy, because DestroyWindow runs the dialog procedure while this list is being worked
  // through. Controls that went with the dialog's window are skipped by the IsWindow test.
  if (it != g_dialogs.end()) controls = it->second.controls;
  if (IsWindow(hWnd)) DestroyWindow(hWnd);
  for (HWND control : controls)
    if (IsWindow(control)) DestroyWindow(control);
  g_dialogs.erase(hWnd);
}

HWND CreateDialogWindow(const StoredTemplate& stored, HINSTANCE instance, HWND owner, int scale) {
  const DialogTemplate& t = stored.description;
  const dialog::Rect client = dialog::UnitsToPixels(0, 0, t.cx, t.cy);
  const int width = client.w * scale, height = client.h * scale;
  // Centres the scaled window: 300 unscaled pixels at scale 2 are 600, which on a screen 1920 wide
  // gives x = 660. A dialog larger than the screen would start at a negative position, so it is
  // moved to 0 and keeps its top left corner visible.
  int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // Not a popup here: the program's full-screen mode must not take the dialog.
  const DWORD style = (t.style & ~(WS_POPUP | WS_VISIBLE | WS_THICKFRAME)) | WS_CAPTION;
  HWND hWnd = CreateWindowExW(0, kDialogClass, stored.caption.c_str(), style, x, y, width, height, owner,
                              nullptr, instance, nullptr);
  if (!hWnd) return nullptr;
  dialog::Dialog& record = g_dialogs[hWnd];
  record.handle = hWnd;
  // The record keeps the unscaled size, the same measure as the controls' rectangles.
  record.clientWidth = client.w;
  record.clientHeight = client.h;
  for (const auto& item : stored.items) {
    HWND control = dialog::CreateControl(hWnd, item->item, instance);
    if (!control) {
      fprintf(stderr, "DialogBoxParamW: the control %d of \"%s\" cannot be made\n", (int)item->item.id,
              ToUtf8(stored.caption.c_str()).c_str());
      // One control that fails gives up the whole dialog; the controls made so far are already in
      // the record, so they are destroyed too.
      DestroyDialog(hWnd);
      return nullptr;
    }
    g_dialogs[hWnd].controls.push_back(control);
  }
  return hWnd;
}

// Gives the control that WM_INITDIALOG names as the default for the focus, or null when no control
// can take it.
HWND FirstTabStop(const dialog::Dialog& d) {
  for (dialog::Control* c : dialog::ControlsOf(d))
    if (dialog::Interactive(*c) && c->visible && (c->style & WS_TABSTOP) && dialog::Enabled(*c)) return c->handle;
  return nullptr;
}

}  // namespace

namespace dialog {

Dialog* FindDialog(HWND hWnd) {
  auto it = g_dialogs.find(hWnd);
  return it == g_dialogs.end() ? nullptr : &it->second;
}

}  // namespace dialog

// Copies everything the dialog needs, so the caller's template and texts may go after the call.
// Registering an id again replaces the earlier template.
void RegisterDialogTemplate(WORD id, const DialogTemplate& dialogTemplate) {
  StoredTemplate stored;
  stored.caption = dialogTemplate.caption ? dialogTemplate.caption : u"";
  stored.fontName = dialogTemplate.fontName ? dialogTemplate.fontName : u"";
  stored.description = dialogTemplate;
  // The copied pointers still lead to the caller's memory; they are cleared, and the strings
  // beside the description are used instead.
  stored.description.caption = nullptr;
  stored.description.fontName = nullptr;
  stored.description.items = nullptr;
  for (UINT i = 0; dialogTemplate.items && i < dialogTemplate.itemCount; ++i) {
    auto item = std::make_unique<StoredItem>();
    item->item = dialogTemplate.items[i];
    item->className = item->item.className ? item->item.className : u"";
    item->text = item->item.text ? item->item.text : u"";
    // The texts are read through the caller's pointers first, and only then are the pointers
    // turned to the item's own copies.
    item->item.className = item->className.c_str();
    item->item.text = item->text.c_str();
    stored.items.push_back(std::move(item));
  }
  g_templates[id] = std::move(stored);
}

// Forgets the records without destroying windows or calling dialog procedures. Registered
// templates stay.
void ResetDialogs() {
  g_dialogs.clear();
  dialog::ForgetControls();
  g_answerer = nullptr;
}

namespace test {

void AnswerDialogs(std::function<void(HWND dialog, int templateId)> answerer) { g_answerer = std::move(answerer); }

}  // namespace test

}  // namespace host

// Runs a dialog from creation to destruction and returns the value given to EndDialog, or -1 if it
// could not be started or was never ended. Between those it disables the owner, sends
// WM_INITDIALOG, and lets either the answerer or the drawn loop work until the dialog is done.
INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  using namespace host;
  if (!lpDialogFunc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // Templates are registered by number only, so a string name ends as not found.
  auto found = IsIntResource(lpTemplateName)
                   ? g_templates.find((WORD)reinterpret_cast<uintptr_t>(lpTemplateName))
                   : g_templates.end();
  if (found == g_templates.end()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  const int templateId = found->first;
  const StoredTemplate& stored = found->second;
  // Copied: the answerer may replace the hook while it runs.
  const std::function<void(HWND, int)> answerer = g_answerer;
  // An answerer takes precedence over a real display, so an answered dialog is not drawn and keeps
  // scale 1.
  const bool drawn = !answerer && RealDisplay();
  if (!answerer && !drawn) {
    fprintf(stderr, "DialogBoxParamW: no display to show the dialog \"%s\" on\n",
            ToUtf8(stored.caption.c_str()).c_str());
    fflush(stderr);
    return -1;
  }
  // An owner handle without a window record counts as no owner.
  if (hWndParent && !FindWindowRecord(hWndParent)) hWndParent = nullptr;

  RegisterDialogClass(hInstance);
  dialog::RegisterControlClasses(hInstance);
  const int scale = drawn ? dialog::ScaleForDesktop(GetSystemMetrics(SM_CYSCREEN)) : 1;
  HWND hDlg = CreateDialogWindow(stored, hInstance, hWndParent, scale);
  if (!hDlg) return -1;
  // Set only once all the controls exist, so messages sent while they are being made do not reach
  // the dialog procedure.
  g_dialogs[hDlg].procedure = lpDialogFunc;
  g_dialogs[hDlg].templateId = templateId;

  // The owner takes no input while its dialog runs.
  const bool ownerDisabled = hWndParent && !EnableWindow(hWndParent, FALSE);
  lpDialogFunc(hDlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstTabStop(g_dialogs[hDlg])), dwInitParam);
  // Looked up again, as the procedure may have removed the record. If it called EndDialog during
  // WM_INITDIALOG, the dialog is not run at all.
  dialog::Dialog* d = dialog::FindDialog(hDlg);
  if (d && !d->ended) {
    if (answerer)
      answerer(hDlg, templateId);
    else
      dialog::RunDrawnDialog(hDlg, scale);
  }
  d = dialog::FindDialog(hDlg);
  // An answerer that leaves the dialog open, or a window that could not be drawn, is a dialog
  // that could not run.
  const INT_PTR result = d && d->ended ? d->result : -1;
  // The owner is enabled before the dialog's window goes, because Windows passes activation on
  // when an active window is destroyed and would skip a disabled owner.
  if (ownerDisabled && IsWindow(hWndParent)) EnableWindow(hWndParent, TRUE);
  DestroyDialog(hDlg);
  if (drawn && ownerDisabled && IsWindow(hWndParent)) SetForegroundWindow(hWndParent);
  return result;
}

// Only marks the record; the window lives until DialogBoxParamW destroys it. A second call before
// that replaces the result.
BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  host::dialog::Dialog* d = host::dialog::FindDialog(hDlg);
  if (!d) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  d->ended = true;
  d->result = nResult;
  return TRUE;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) {
  host::dialog::Dialog* d = host::dialog::FindDialog(hDlg);
  if (!d) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  // The id is cut to 16 bits before comparing, so -1 looks for 65535. If several controls share an
  // id, the first in template order is returned.
  for (host::dialog::Control* c : host::dialog::ControlsOf(*d))
    if (c->id == (int)(WORD)nIDDlgItem) return c->handle;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

int GetDlgCtrlID(HWND hWnd) {
  host::dialog::Control* c = host::dialog::FindControl(hWnd);
  return c ? c->id : 0;
}

// A missing control gives 0, which looks the same as a message answered with 0; only the last
// error set by GetDlgItem tells them apart.
LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control ? SendMessageW(control, Msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control ? SetWindowTextW(control, lpString) : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int nMaxCount) {
  // Emptied first, so the caller has a valid empty string even when the control is not found.
  if (lpString && nMaxCount > 0) lpString[0] = 0;
  HWND control = GetDlgItem(hDlg, nIDDlgItem);
  return control ? (UINT)GetWindowTextW(control, lpString, nMaxCount) : 0;
}

BOOL CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  HWND control = GetDlgItem(hDlg, nIDButton);
  if (!control) return FALSE;
  SendMessageW(control, BM_SETCHECK, uCheck, 0);
  return TRUE;
}

// A missing control reads as 0, the value of BST_UNCHECKED.
UINT IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return (UINT)SendDlgItemMessageW(hDlg, nIDButton, BM_GETCHECK, 0, 0);
}
