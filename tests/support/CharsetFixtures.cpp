/*
 * Builds character-set fonts in memory and on disk, either from a filled-in description or by
 * baking TrueType faces. A bake renders one atlas per page, brings the pages to a common ascent
 * and descent, and turns each atlas into a page record plus a PNG in a CharsetBakeResult;
 * CharsetBytes later serialises the records. With one face the common cell comes from baking extra
 * characters into each page, with several it comes from moving finished rows. The baking functions
 * return a non-empty text on failure and fill the caller's result only on success.
 */
#include "CharsetFixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "font/GlyphBaker.h"
#include "image/ImageCodecs.h"

namespace {

void PutU16(std::string& out, WORD value) {
  out.push_back((char)(value & 0xFF));
  out.push_back((char)(value >> 8));
}

void PutU32(std::string& out, DWORD value) {
  for (int i = 0; i < 4; ++i) out.push_back((char)((value >> (8 * i)) & 0xFF));
}

// Copies the bit pattern instead of converting the number, so 1.0f becomes 0x3F800000 and is
// written as 00 00 80 3F.
void PutF32(std::string& out, float value) {
  DWORD bits;
  memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

}  // namespace

// The pages are walked three times because the layout groups data by kind: all headers with their
// characters, then all rectangles, then all size records. A page takes 12 bytes plus 2 per
// character, 256 x 16 = 4096 bytes of rectangles and a 12-byte size record, after a 10-byte file
// header. TwoPageCharset therefore gives 10 + 148 + 18 + 8192 + 24 = 8392 bytes.
std::string CharsetBytes(const CharsetDesc& desc) {
  std::string out;
  PutU16(out, desc.wVersion);
  PutU32(out, (DWORD)desc.pages.size());
  PutU32(out, desc.dwTextureCount);
  for (const CharsetPageDesc& page : desc.pages) {
    PutU32(out, page.dwLanguageMask);
    PutU32(out, page.dwSecondWord);
    PutU32(out, (DWORD)page.characters.size());
    for (WORD c : page.characters) PutU16(out, c);
  }
  for (const CharsetPageDesc& page : desc.pages) {
    for (size_t slot = 0; slot < 256; ++slot) {
      // The rectangle block has a fixed length, so short lists are filled up with zeros and
      // entries past slot 255 are not written.
      const CharsetRect r = slot < page.rects.size() ? page.rects[slot] : CharsetRect{0, 0, 0, 0};
      for (float v : r) PutF32(out, v);
    }
  }
  for (const CharsetPageDesc& page : desc.pages) {
    out.push_back((char)page.byCharSize);
    // Three zero bytes bring the one-byte size up to four, which puts the two floats at offsets 4
    // and 8 of the 12-byte record.
    out.append(3, '\0');
    PutF32(out, page.fTextureWidth);
    PutF32(out, page.fTextureHeight);
  }
  return out;
}

bool WriteCharsetFile(const std::string& path, const CharsetDesc& desc) {
  const std::string bytes = CharsetBytes(desc);
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; its result counts
  // too, since buffered bytes may fail only when they are flushed.
  return fclose(file) == 0 && written;
}

CharsetDesc TwoPageCharset() {
  CharsetDesc desc;
  desc.dwTextureCount = 2;
  CharsetPageDesc latin;
  latin.dwLanguageMask = 0x1;
  latin.dwSecondWord = 0x11;
  for (WORD c = 0; c < 68; ++c) latin.characters.push_back(c);
  // The resize must come before the loop below, which assigns slots 65 to 67 by index; slots 0 to
  // 64 keep empty rectangles.
  latin.rects.resize(68, CharsetRect{0, 0, 0, 0});
  for (int s = 0; s < 3; ++s) latin.rects[65 + s] = {0.1f * s, 0.0f, 0.1f * s + 0.1f, 0.5f};
  latin.byCharSize = 10;
  latin.fTextureWidth = 100.0f;
  latin.fTextureHeight = 50.0f;
  CharsetPageDesc cyrillic;
  cyrillic.dwLanguageMask = 0x2;
  cyrillic.dwSecondWord = 0x22;
  // Here the character differs from its slot: U+0411 sits in slot 1, whereas on the first page the
  // two numbers are equal.
  cyrillic.characters = {0x0410, 0x0411, 0x0412};
  for (int s = 0; s < 3; ++s) cyrillic.rects.push_back({0.1f * s, 0.25f, 0.1f * s + 0.1f, 0.75f});
  cyrillic.byCharSize = 20;
  cyrillic.fTextureWidth = 400.0f;
  cyrillic.fTextureHeight = 100.0f;
  desc.pages = {latin, cyrillic};
  return desc;
}

namespace {

// The one character of a page whose ink reaches the given ascent (or descent): baked alone.
bool FindMetricCharacter(CGlyphBaker& baker, const std::vector<DWORD>& codes, BYTE s, BYTE sp, bool ascent, int target,
                         DWORD* pFound) {
  for (DWORD code : codes) {
    GlyphAtlas one;
    // A code that cannot be baked alone is passed over; the search goes on with the next one.
    if (FAILED(baker.Bake(&code, 1, s, sp, &one))) continue;
    // The target is the maximum measured for the whole page, so an exact match names a character
    // that sets it by itself. The first match in slot order wins.
    if ((ascent ? one.iAscent : one.iDescent) == target) {
      *pFound = code;
      return true;
    }
  }
  return false;
}

// The atlas as a PNG of white pixels whose alpha is the coverage, through the engine's writer.
bool EncodeAtlasPng(const GlyphAtlas& atlas, std::string* png) {
  // The pixels belong to this function and are released with free on the way out, whether or not
  // the encoding worked.
  BYTE* rgba = CoverageToRGBA(atlas);
  if (!rgba) return false;
  char* data = nullptr;
  size_t size = 0;
  FILE* memory = open_memstream(&data, &size);
  bool ok = memory != nullptr;
  if (ok) {
    DecodeFailure why;
    ok = SUCCEEDED(WritePng(memory, GLYPH_ATLAS_WIDTH, atlas.wHeight, 32, rgba, &why));
    // The stream has to be closed before data and size are read, because open_memstream settles
    // them only on a flush or close. The close is also what can report a late write failure.
    ok = fclose(memory) == 0 && ok;
  }
  if (ok) png->assign(data, size);
  free(data);
  free(rgba);
  return ok;
}

// The page's record (the rectangles of its own characters, not of the codes baked only for
// the metrics) and its picture.
bool AddBakedPage(const CharsetBakePage& want, const GlyphAtlas& atlas, BYTE byCharSize, CharsetBakeResult* pResult) {
  CharsetPageDesc page;
  page.dwLanguageMask = want.dwLanguageMask;
  page.characters = want.characters;
  // The atlas may hold more rectangles than the page has characters. The page's own come first, so
  // slot s of the page is rectangle s of the atlas.
  for (size_t s = 0; s < want.characters.size(); ++s) {
    const FontCharRect& r = atlas.rects[s];
    page.rects.push_back({r.fLeft, r.fTop, r.fRight, r.fBottom});
  }
  page.byCharSize = byCharSize;
  page.fTextureWidth = (float)GLYPH_ATLAS_WIDTH;
  page.fTextureHeight = (float)atlas.wHeight;
  std::string png;
  // Encoding comes before both push_backs, so a failure leaves desc.pages and pagePngs with equal
  // lengths and matching indices.
  if (!EncodeAtlasPng(atlas, &png)) return false;
  pResult->desc.pages.push_back(page);
  pResult->pagePngs.push_back(std::move(png));
  return true;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return fclose(file) == 0 && written;
}

}  // namespace

std::string CharsetFileName(const std::string& outPrefix) { return outPrefix + ".charset"; }

std::string CharsetPageFileName(const std::string& outPrefix, size_t page) {
  return outPrefix + "." + std::to_string(page) + ".png";
}

// Bakes each page twice: once to measure it, once with the characters that set the common cell. If
// page 0 measures 12 up and 3 down and page 1 measures 10 and 5, a character of page 0 that
// reaches 12 and one of page 1 that reaches 5 are added to both, and both come out as 12 and 5.
std::string BakeCharsetPages(const std::string& face, BYTE byCharSize, BYTE bySpaceSize,
                             const std::vector<CharsetBakePage>& pages, CharsetBakeResult* pResult) {
  if (pages.empty()) return "no pages";
  if (pages.size() > 256) return "more than 256 pages";
  for (size_t p = 0; p < pages.size(); ++p)
    if (pages[p].characters.size() > 256) return "page " + std::to_string(p) + " holds more than 256 characters";
  // The upper bound keeps the cast of the size to DWORD below from cutting it.
  if (face.empty() || face.size() > 0xFFFFFFFFu) return "the face is empty or too large";

  CGlyphBaker baker(nullptr);
  if (FAILED(baker.OpenMemory(u"face", reinterpret_cast<const BYTE*>(face.data()), (DWORD)face.size())))
    return "the file is not a TrueType face FreeType can use";

  std::vector<std::vector<DWORD>> codes(pages.size());
  for (size_t p = 0; p < pages.size(); ++p) codes[p].assign(pages[p].characters.begin(), pages[p].characters.end());

  // First pass: each page's own ascent and descent.
  int ascent = -1, descent = -1;
  size_t ascentPage = 0, descentPage = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    GlyphAtlas atlas;
    if (FAILED(baker.Bake(codes[p].data(), (DWORD)codes[p].size(), byCharSize, bySpaceSize, &atlas)))
      return "cannot bake page " + std::to_string(p);
    // The strict comparison keeps the first page that reaches a height, and the start value of -1
    // lets page 0 set it even when it measures 0.
    if (atlas.iAscent > ascent) {
      ascent = atlas.iAscent;
      ascentPage = p;
    }
    if (atlas.iDescent > descent) {
      descent = atlas.iDescent;
      descentPage = p;
    }
  }
  // Every page also bakes (without a slot) the characters that reach the highest ascent and
  // the deepest descent, so that all pages get the same cell height and baseline.
  std::vector<DWORD> metrics;
  DWORD found;
  // When no single character reaches the height, nothing is added and no error is given here; the
  // check after the second bake catches a page that falls short.
  if (ascent > 0 && FindMetricCharacter(baker, codes[ascentPage], byCharSize, bySpaceSize, true, ascent, &found))
    metrics.push_back(found);
  if (descent > 0 && FindMetricCharacter(baker, codes[descentPage], byCharSize, bySpaceSize, false, descent, &found))
    metrics.push_back(found);

  CharsetBakeResult result;
  result.desc.dwTextureCount = (DWORD)pages.size();
  for (size_t p = 0; p < pages.size(); ++p) {
    std::vector<DWORD> all = codes[p];
    // The extra codes must go after the page's own, since slots are counted from the front. A full
    // page thus passes up to 258 codes to the baker.
    all.insert(all.end(), metrics.begin(), metrics.end());
    GlyphAtlas atlas;
    if (FAILED(baker.Bake(all.data(), (DWORD)all.size(), byCharSize, bySpaceSize, &atlas)))
      return "cannot bake page " + std::to_string(p);
    if (atlas.iAscent != ascent || atlas.iDescent != descent)
      return "page " + std::to_string(p) + " does not reach the common ascent and descent";

    if (!AddBakedPage(pages[p], atlas, byCharSize, &result)) return "cannot encode page " + std::to_string(p);
  }
  if (pResult) *pResult = std::move(result);
  return std::string();
}

namespace {

// The index only serves the message; an empty return means the baker now holds the face.
std::string OpenFace(CGlyphBaker& baker, const std::string& face, size_t index) {
  if (face.empty() || face.size() > 0xFFFFFFFFu) return "face " + std::to_string(index) + " is empty or too large";
  if (FAILED(baker.OpenMemory(u"face", reinterpret_cast<const BYTE*>(face.data()), (DWORD)face.size())))
    return "face " + std::to_string(index) + " is not a TrueType face FreeType can use";
  return std::string();
}

// Moves the rows of an atlas baked with its own ascent and descent onto taller cells of the
// given ones, each glyph keeping its baseline: the padding between the rows stays as it was.
bool RebaseAtlas(GlyphAtlas* atlas, int ascent, int descent) {
  const int a = atlas->iAscent, d = atlas->iDescent;
  if (a > ascent || d > descent) return false;
  // With a padding of 1, own measures 10 and 3 and common ones 12 and 5, a line grows from 14 to
  // 18 pixels. Row 1 then moves from y = 15 to y = 1 + 18 + 2 = 21, the last 2 being the added
  // ascent.
  const int oldLine = a + d + GLYPH_ATLAS_PADDING, newLine = ascent + descent + GLYPH_ATLAS_PADDING;
  const int64_t needed = (int64_t)newLine * atlas->nRows + GLYPH_ATLAS_PADDING;
  if (needed > GLYPH_ATLAS_MAX_HEIGHT) return false;
  // The height is doubled from 16 until the rows fit: two rows of 18 plus 1 need 37 pixels and get
  // 64.
  int height = 16;
  while (height < needed) height *= 2;
  const int oldHeight = atlas->wHeight;
  std::vector<BYTE> coverage((size_t)GLYPH_ATLAS_WIDTH * (size_t)height, 0);
  for (int r = 0; r < atlas->nRows; ++r) {
    const int from = GLYPH_ATLAS_PADDING + r * oldLine;
    const int to = GLYPH_ATLAS_PADDING + r * newLine + (ascent - a);
    for (int y = 0; y < a + d && from + y < oldHeight; ++y)
      memcpy(&coverage[(size_t)(to + y) * GLYPH_ATLAS_WIDTH],
             &atlas->coverage[(size_t)(from + y) * GLYPH_ATLAS_WIDTH], GLYPH_ATLAS_WIDTH);
  }
  for (FontCharRect& rect : atlas->rects) {
    // Texture coordinates are turned back into pixels with the old height, and the 0.5 rounds off
    // float error. In an atlas 32 high, 15 / 32 gives 15 again, and (15 - 1) / 14 is row 1.
    const int top = (int)(rect.fTop * (float)oldHeight + 0.5f);
    const int row = (top - GLYPH_ATLAS_PADDING) / oldLine;
    // The rectangle spans the whole new cell, not just the moved ink: row 1 of the example runs
    // from 19 / 64 to 36 / 64. Left and right stay, as the width is unchanged.
    rect.fTop = (float)(GLYPH_ATLAS_PADDING + row * newLine) / (float)height;
    rect.fBottom = rect.fTop + (float)(ascent + descent) / (float)height;
  }
  // The atlas changes only from here on, apart from its rectangles; both refusals above leave it
  // untouched.
  atlas->coverage.swap(coverage);
  atlas->wHeight = (WORD)height;
  atlas->iAscent = ascent;
  atlas->iDescent = descent;
  atlas->iLineHeight = newLine;
  return true;
}

}  // namespace

std::string BakeCharsetFaces(const std::vector<std::string>& faces, BYTE byCharSize, BYTE bySpaceSize,
                             const std::vector<CharsetBakePage>& pages, CharsetBakeResult* pResult) {
  if (faces.empty()) return "no faces";
  for (size_t p = 0; p < pages.size(); ++p)
    if (pages[p].face >= faces.size()) return "page " + std::to_string(p) + " names no face given";
  // A single face takes the other route, where the common cell comes from extra characters and not
  // from moved rows.
  if (faces.size() == 1) return BakeCharsetPages(faces[0], byCharSize, bySpaceSize, pages, pResult);
  if (pages.empty()) return "no pages";
  if (pages.size() > 256) return "more than 256 pages";

  // Indexed by page although the loop below runs by face, so each face is opened once and the
  // pages still come out in the caller's order.
  std::vector<GlyphAtlas> atlases(pages.size());
  int ascent = 0, descent = 0;
  for (size_t f = 0; f < faces.size(); ++f) {
    CGlyphBaker baker(nullptr);
    const std::string error = OpenFace(baker, faces[f], f);
    if (!error.empty()) return error;
    for (size_t p = 0; p < pages.size(); ++p) {
      if (pages[p].face != f) continue;
      if (pages[p].characters.size() > 256) return "page " + std::to_string(p) + " holds more than 256 characters";
      const std::vector<DWORD> codes(pages[p].characters.begin(), pages[p].characters.end());
      if (FAILED(baker.Bake(codes.data(), (DWORD)codes.size(), byCharSize, bySpaceSize, &atlases[p])))
        return "cannot bake page " + std::to_string(p);
      // The common cell is known only when the last face is done, so rebasing and encoding wait
      // for a second loop. Different faces need not share characters, hence no metric characters
      // are added here.
      ascent = std::max(ascent, atlases[p].iAscent);
      descent = std::max(descent, atlases[p].iDescent);
    }
  }

  CharsetBakeResult result;
  result.desc.dwTextureCount = (DWORD)pages.size();
  for (size_t p = 0; p < pages.size(); ++p) {
    GlyphAtlas& atlas = atlases[p];
    if (!RebaseAtlas(&atlas, ascent, descent)) return "page " + std::to_string(p) + " does not fit the common cells";
    if (!AddBakedPage(pages[p], atlas, byCharSize, &result)) return "cannot encode page " + std::to_string(p);
  }
  if (pResult) *pResult = std::move(result);
  return std::string();
}

std::string CharsetFacesOfCodes(const std::vector<std::string>& faces, const std::vector<DWORD>& codes,
                                std::vector<size_t>* pFaceOfCode) {
  std::vector<size_t> found(codes.size(), faces.size());
  // Runs from the last face to the first so that an earlier face overwrites a later one: a code
  // found in faces 1 and 2 is set to 2, then to 1. Codes found nowhere keep the starting value
  // faces.size().
  for (size_t f = faces.size(); f-- > 0;) {
    CGlyphBaker baker(nullptr);
    const std::string error = OpenFace(baker, faces[f], f);
    if (!error.empty()) return error;
    for (size_t i = 0; i < codes.size(); ++i)
      if (baker.HasGlyph(codes[i])) found[i] = f;
  }
  if (pFaceOfCode) pFaceOfCode->swap(found);
  return std::string();
}

std::string BakeCharset(const std::string& ttfPath, BYTE byCharSize, BYTE bySpaceSize,
                        const std::vector<CharsetBakePage>& pages, const std::string& outPrefix,
                        CharsetBakeResult* pResult) {
  FILE* file = fopen(ttfPath.c_str(), "rb");
  if (!file) return "cannot open the face " + ttfPath;
  std::string face;
  char buffer[65536];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) face.append(buffer, n);
  // The error flag must be read before fclose, because fread returns 0 both at the end of the file
  // and on an error.
  const bool read = !ferror(file);
  fclose(file);
  if (!read) return "cannot read the face " + ttfPath;

  CharsetBakeResult result;
  const std::string error = BakeCharsetPages(face, byCharSize, bySpaceSize, pages, &result);
  if (!error.empty()) return error;
  // Listed first but written last: the description reaches the disk only after all its pictures. A
  // failure midway leaves the pictures already written in place.
  result.files.push_back(CharsetFileName(outPrefix));
  for (size_t p = 0; p < result.pagePngs.size(); ++p) {
    const std::string path = CharsetPageFileName(outPrefix, p);
    if (!WriteBytes(path, result.pagePngs[p])) return "cannot write " + path;
    result.files.push_back(path);
  }
  if (!WriteCharsetFile(result.files[0], result.desc)) return "cannot write " + result.files[0];
  if (pResult) *pResult = std::move(result);
  return std::string();
}
