// Drawing a level model's groups by the kind of their sub-objects, as the mini-games draw the
// decorations around their boards.
#pragma once

#include <windows.h>

class CScreen;

// Every group of the level's display model whose sub-object is of that kind, through the scene
// camera in the object's own colour.
void RenderGroupsOfKind(CScreen* pLevel, DWORD nKind);
