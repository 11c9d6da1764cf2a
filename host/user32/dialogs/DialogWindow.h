// The modal loop of a dialog a person answers: its window shown and drawn, SDL's mouse and
// keyboard events turned into the dialog's actions, until EndDialog.
#pragma once

#include <windows.h>

namespace host::dialog {

// Returns when the dialog has ended, or at once when the window cannot be drawn.
void RunDrawnDialog(HWND dialog, int scale);

}  // namespace host::dialog
