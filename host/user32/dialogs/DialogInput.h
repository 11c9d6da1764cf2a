// A person's mouse and keyboard on a drawn dialog: focus, pressed buttons, dropped lists, and
// the notifications Windows would send the dialog procedure for each action. Coordinates are
// unscaled client pixels; keys are virtual-key codes. Nothing here reads SDL.
#pragma once

#include <windows.h>

#include "user32/dialogs/DialogRecords.h"

namespace host::dialog {

class Session {
 public:
  // The focus starts on the first tab stop.
  explicit Session(HWND dialog);

  void PointerDown(int x, int y);
  void PointerMove(int x, int y);
  void PointerUp(int x, int y);
  // Notches away from the person are positive.
  void Wheel(int notches);
  void KeyDown(int virtualKey, bool shift, bool alt);
  void KeyUp(int virtualKey);
  // The window's close box: WM_CLOSE to the dialog.
  void Close();

  // What the drawing shows: the focused control, the button drawn pushed, the combo whose
  // list is open, and the push button Enter would press.
  HWND Focus();
  HWND Pushed();
  HWND Dropped();
  HWND DefaultButton();

 private:
  bool Alive() const;
  Dialog* Record() const;
  bool IsTabStop(const Control& c) const;
  void CheckFocus();
  void MoveFocus(bool backwards);
  void FocusOn(HWND hWnd);
  Control* ControlAt(int x, int y);
  void OpenList(Control& combo);
  void CloseList(HWND combo, int choice);  // -1 keeps the selection
  void StepSelection(Control& combo, int delta, bool toEnd);
  void ListKey(Control& combo, int virtualKey, bool alt);
  void Press(int id, HWND control);

  HWND m_dialog;
  HWND m_focus = nullptr;
  HWND m_held = nullptr;        // the button under a held pointer or a held Space
  bool m_heldBySpace = false;
  bool m_heldInside = false;
};

// Where the open list of a combo box lies in its dialog.
DropList DropListOf(const Control& combo, const Dialog& dialog);

}  // namespace host::dialog
