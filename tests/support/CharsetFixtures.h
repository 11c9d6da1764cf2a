// Writer of character-set font files (".charset"): the program only reads them, so the tests
// and the charset tool build them here.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

typedef std::array<float, 4> CharsetRect;  // left, top, right, bottom texture coordinates

struct CharsetPageDesc {
  DWORD dwLanguageMask = 0xFFFFFFFF;
  DWORD dwSecondWord = 0;
  std::vector<WORD> characters;    // the character of each slot, at most 256
  std::vector<CharsetRect> rects;  // slot order; missing slots are written as zero
  BYTE byCharSize = 0;
  float fTextureWidth = 0.0f;
  float fTextureHeight = 0.0f;
};

struct CharsetDesc {
  WORD wVersion = 6;
  DWORD dwTextureCount = 0;  // usually the page count
  std::vector<CharsetPageDesc> pages;
};

// The file image of a description, little-endian, field by field.
std::string CharsetBytes(const CharsetDesc& desc);
// Writes the image to a file; false when it cannot be written whole.
bool WriteCharsetFile(const std::string& path, const CharsetDesc& desc);

// One page to bake: its language mask and the characters of its slots (at most 256).
struct CharsetBakePage {
  DWORD dwLanguageMask = 0xFFFFFFFF;
  std::vector<WORD> characters;
  // Which of the faces given to BakeCharsetFaces draws the page (0 the first).
  size_t face = 0;
};

// What a bake made.
struct CharsetBakeResult {
  CharsetDesc desc;
  std::vector<std::string> pagePngs;  // each page's picture, encoded as PNG
  std::vector<std::string> files;     // written by BakeCharset: the ".charset" file, then the pages
};

// The files of a font baked under a prefix: "<prefix>.charset" and "<prefix>.<page>.png".
std::string CharsetFileName(const std::string& outPrefix);
std::string CharsetPageFileName(const std::string& outPrefix, size_t page);

// Bakes a TrueType face (its file's bytes) into a character-set font: one 1024-pixel-wide atlas
// per page, made by the engine's glyph baker at character size s with space size sp, every
// page with the same ascent and descent so that glyphs of different pages share one baseline
// and scale. The texture count is the page count. Writes nothing. Empty on success, else why
// it failed.
std::string BakeCharsetPages(const std::string& face, BYTE byCharSize, BYTE bySpaceSize,
                             const std::vector<CharsetBakePage>& pages, CharsetBakeResult* pResult);

// As BakeCharsetPages, each page drawn by a face of its own (faces that cover different
// scripts): every page is laid out on the highest ascent and the deepest descent of all the
// pages, so that glyphs of different faces still share one baseline and cell height.
std::string BakeCharsetFaces(const std::vector<std::string>& faces, BYTE byCharSize, BYTE bySpaceSize,
                             const std::vector<CharsetBakePage>& pages, CharsetBakeResult* pResult);

// For each code, the first of the faces that has a glyph of its own for it, or faces.size()
// when none has. Empty on success, else why a face could not be read.
std::string CharsetFacesOfCodes(const std::vector<std::string>& faces, const std::vector<DWORD>& codes,
                                std::vector<size_t>* pFaceOfCode);

// Reads the face, bakes it as BakeCharsetPages does and writes the page pictures, then the
// ".charset" file, under outPrefix.
std::string BakeCharset(const std::string& ttfPath, BYTE byCharSize, BYTE bySpaceSize,
                        const std::vector<CharsetBakePage>& pages, const std::string& outPrefix,
                        CharsetBakeResult* pResult);

// A small two-page font for tests. Page 0 shows characters 0..67 at the slots of the same
// number, with glyphs for "ABC" only (size 10, texture 100 x 50: each glyph 0.1 wide measures
// 10 units at scale 10 by its own record); page 1 holds U+0410..U+0412 at slots 0..2, glyph
// codes 0x100..0x102 (size 20, texture 400 x 100: each 0.1 wide glyph measures 20 units at
// scale 10). Language masks 0x1 and 0x2, texture count 2.
CharsetDesc TwoPageCharset();
