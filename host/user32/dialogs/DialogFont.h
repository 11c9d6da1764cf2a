// The small bitmap font of the drawn dialogs.
#pragma once

#include <string>

namespace host::dialog {

const int kGlyphColumns = 5;
const int kGlyphRows = 8;
// Pixels from one character to the next.
const int kGlyphAdvance = 6;

// The rows of a unit's glyph; units outside printable ASCII are drawn as '?'.
const unsigned char* GlyphRowsOf(char16_t unit);
int TextWidth(const std::u16string& text);

}  // namespace host::dialog
