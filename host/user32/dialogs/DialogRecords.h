// The host's record of each running dialog and of its controls. Controls are windows of the
// classes "Button", "ComboBox" and "Static", whose procedures keep their state here.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

#include "user32/dialogs/DialogLayout.h"

namespace host::dialog {

enum class Kind { PushButton, DefPushButton, CheckBox, AutoCheckBox, GroupBox, Static, ComboBox };

struct ComboItem {
  std::u16string text;
  LPARAM data = 0;
};

struct Control {
  HWND handle = nullptr;
  HWND dialog = nullptr;
  int id = 0;
  Kind kind = Kind::Static;
  DWORD style = 0;
  bool visible = true;
  Rect rect;            // client pixels of the dialog, unscaled; a combo's closed field
  int dropHeight = 0;   // a combo's dropped list, from its template height
  UINT check = BST_UNCHECKED;
  std::vector<ComboItem> items;
  int selection = -1;
  // The dropped list of a combo: open, the item under the pointer or the keys, the first shown.
  bool dropped = false;
  int highlight = -1;
  int firstVisible = 0;
};

struct Dialog {
  HWND handle = nullptr;
  DLGPROC procedure = nullptr;
  int templateId = -1;
  bool ended = false;
  INT_PTR result = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  std::vector<HWND> controls;  // template order, which is also the tab order
};

Dialog* FindDialog(HWND hWnd);
Control* FindControl(HWND hWnd);
// The live controls of a dialog in template order.
std::vector<Control*> ControlsOf(const Dialog& dialog);

// Control classes, and a control made from a template item (null for a kind not supported).
void RegisterControlClasses(HINSTANCE instance);
HWND CreateControl(HWND dialog, const DialogItemTemplate& item, HINSTANCE instance);
void ForgetControls();

// What a control answers to: interactive (not a group box or a static) and enabled.
bool Interactive(const Control& control);
bool Enabled(const Control& control);
bool IsPushButton(const Control& control);
// The control's text (its window title).
std::u16string TextOf(const Control& control);

// WM_COMMAND to the dialog, as a control reports a notification.
void Notify(const Control& control, WORD code);

}  // namespace host::dialog
