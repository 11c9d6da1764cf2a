// A real base font laid out by hand, for code that measures, wraps and prints: every character
// from 32 to 255 is sx wide and a line is sy high, the wide ones twice as wide; '|' has no
// glyph. Its quad object comes from the renderer of the shared record.
#pragma once

#include <string>

#include "font/KestrinFont.h"

// Created and filled; the caller releases and deletes it (before the renderer goes).
CKestrinFont* NewUniformFont(SharedInfos* pSharedInfos, const std::u16string& wide = u"");
