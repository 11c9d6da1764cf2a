// Drawing of a dialog and its controls with an SDL renderer, in the classic grey look.
#pragma once

#include <windows.h>

struct SDL_Renderer;

namespace host::dialog {

class Session;

// Draws the whole client area; scale multiplies every pixel. Disabled controls are greyed.
void DrawDialog(SDL_Renderer* renderer, HWND dialog, Session& session, int scale);

}  // namespace host::dialog
