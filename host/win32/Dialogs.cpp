// Modal dialog boxes. A dialog is a hidden window whose procedure hands messages to the
// dialog procedure; its controls and drawing come with the dialogs that need them.
#include <functional>
#include <map>

#include <host_test.h>
#include <windows.h>

#include "Resets.h"

namespace host {

namespace {

const WCHAR kDialogClass[] = u"#32770";

struct Dialog {
  DLGPROC procedure = nullptr;
  bool ended = false;
  INT_PTR result = 0;
};

std::map<HWND, Dialog> g_dialogs;
std::function<void(HWND, int)> g_answerer;

LRESULT CALLBACK DialogWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto it = g_dialogs.find(hWnd);
  if (it != g_dialogs.end() && it->second.procedure) {
    if (it->second.procedure(hWnd, message, wParam, lParam)) return TRUE;
  }
  return DefWindowProcW(hWnd, message, wParam, lParam);
}

void RegisterDialogClass(HINSTANCE instance) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DialogWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = kDialogClass;
  RegisterClassW(&wc);  // fails harmlessly once registered
}

}  // namespace

void ResetDialogs() {
  g_dialogs.clear();
  g_answerer = nullptr;
}

namespace test {

void AnswerDialogs(std::function<void(HWND dialog, int templateId)> answerer) { g_answerer = std::move(answerer); }

}  // namespace test

}  // namespace host

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam) {
  using namespace host;
  // Only answered dialogs can run for now: there is no drawn dialog yet.
  if (!lpDialogFunc || !g_answerer) return -1;
  RegisterDialogClass(hInstance);
  HWND dialog = CreateWindowExW(0, kDialogClass, u"", WS_POPUP, 0, 0, 1, 1, hWndParent, nullptr, hInstance, nullptr);
  if (!dialog) return -1;
  g_dialogs[dialog].procedure = lpDialogFunc;
  lpDialogFunc(dialog, WM_INITDIALOG, 0, dwInitParam);
  const int templateId = (int)(uintptr_t)lpTemplateName <= 0xFFFF ? (int)(uintptr_t)lpTemplateName : -1;
  if (!g_dialogs[dialog].ended) g_answerer(dialog, templateId);
  const Dialog state = g_dialogs[dialog];
  g_dialogs.erase(dialog);
  DestroyWindow(dialog);
  return state.ended ? state.result : -1;
}

BOOL EndDialog(HWND hDlg, INT_PTR nResult) {
  auto it = host::g_dialogs.find(hDlg);
  if (it == host::g_dialogs.end()) return FALSE;
  it->second.ended = true;
  it->second.result = nResult;
  return TRUE;
}
