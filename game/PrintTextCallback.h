// The text-draw callback every element of the game is given: it prints through the world's
// main font. The user data is the hidden-objects world.
#pragma once

#include <windows.h>

#include "MathTypes.h"

HRESULT PrintTextCallback(const Vec3* pPosition, DWORD dwColor, const float* pScale, WORD wFlags,
                          const WCHAR* szText, void* pWorld);
