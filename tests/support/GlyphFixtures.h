// Writers of ".glyph" tables through the engine's own encoder, and copies of the system's
// TrueType fonts into a test folder (the baker writes beside the font).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "font/KestrinFont.h"

class TempDir;

struct GlyphTableDesc {
  WORD wVersion = 2;
  std::vector<FontCharRect> rects = std::vector<FontCharRect>(256);  // codes 32 to 287
  BYTE byCharSize = 30;
  float fTextureWidth = 1024.0f;
  float fTextureHeight = 256.0f;
};

// The file image of a table (4,110 bytes).
std::string GlyphFileBytes(const GlyphTableDesc& desc);
// Writes the image, or its first nBytes bytes when given; false when it cannot be written.
bool WriteGlyphFile(const std::string& path, const GlyphTableDesc& desc, size_t nBytes = (size_t)-1);
// A table whose every rectangle differs: code c spans ((c - 32) / 1024, 0.25, (c - 22) / 1024, 0.5),
// size 20, texture 1024 x 64.
GlyphTableDesc SampleGlyphTable();

// Where Debian's fonts-dejavu-core puts its faces.
std::string SystemFontPath(const std::string& fileName);
// The font's bytes, empty when it cannot be read.
std::string ReadFontBytes(const std::string& fileName);
// Copies a system font into the folder; its new path (empty on failure).
std::string CopyFontInto(const TempDir& dir, const std::string& fileName);
