// What the scene and its tooltips do alike with their sub-objects: the values the files store
// as floats, the toggle of a visibility through a fade, one frame of a fade, and the drawing of
// a group by the fade rule.
#pragma once

#include <windows.h>

#include "Screen.h"

// Value k of a sub-object (a position coordinate).
float SubObjectValue(const ScreenSubObject& sub, int k);
// A visible object starts fading out from 1, any other fading in from 0.
void ToggleSubObject(ScreenSubObject* pSub);
// One frame of its fade by that step: an ended fade-out hides it, an ended fade-in shows it.
// True when a fade ran.
bool StepSubObjectFade(ScreenSubObject* pSub, float fStep);
// Its group drawn white, at the fade's alpha while it fades, opaque while it is visible.
void RenderSubObjectGroup(C3DObject* pObject, DWORD nGroup, const ScreenSubObject& sub);
