#include "CharsetFixtures.h"

#include <cstdio>
#include <cstring>

#include "WideStrings.h"
#include "WideText.h"
#include "font/GlyphBaker.h"
#include "image/3DTextureRaw.h"

namespace {

void PutU16(std::string& out, WORD value) {
  out.push_back((char)(value & 0xFF));
  out.push_back((char)(value >> 8));
}

void PutU32(std::string& out, DWORD value) {
  for (int i = 0; i < 4; ++i) out.push_back((char)((value >> (8 * i)) & 0xFF));
}

void PutF32(std::string& out, float value) {
  DWORD bits;
  memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

}  // namespace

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
      const CharsetRect r = slot < page.rects.size() ? page.rects[slot] : CharsetRect{0, 0, 0, 0};
      for (float v : r) PutF32(out, v);
    }
  }
  for (const CharsetPageDesc& page : desc.pages) {
    out.push_back((char)page.byCharSize);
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
  return fclose(file) == 0 && written;
}

CharsetDesc TwoPageCharset() {
  CharsetDesc desc;
  desc.dwTextureCount = 2;
  CharsetPageDesc latin;
  latin.dwLanguageMask = 0x1;
  latin.dwSecondWord = 0x11;
  for (WORD c = 0; c < 68; ++c) latin.characters.push_back(c);
  latin.rects.resize(68, CharsetRect{0, 0, 0, 0});
  for (int s = 0; s < 3; ++s) latin.rects[65 + s] = {0.1f * s, 0.0f, 0.1f * s + 0.1f, 0.5f};
  latin.byCharSize = 10;
  latin.fTextureWidth = 100.0f;
  latin.fTextureHeight = 50.0f;
  CharsetPageDesc cyrillic;
  cyrillic.dwLanguageMask = 0x2;
  cyrillic.dwSecondWord = 0x22;
  cyrillic.characters = {0x0410, 0x0411, 0x0412};
  for (int s = 0; s < 3; ++s) cyrillic.rects.push_back({0.1f * s, 0.25f, 0.1f * s + 0.1f, 0.75f});
  cyrillic.byCharSize = 20;
  cyrillic.fTextureWidth = 400.0f;
  cyrillic.fTextureHeight = 100.0f;
  desc.pages = {latin, cyrillic};
  return desc;
}

namespace {

bool WideFromBytes(const std::string& path, WCHAR (&out)[MAX_PATH]) {
  if (path.size() >= MAX_PATH) return false;
  Utf8ToWide(path.c_str(), out, MAX_PATH);
  return true;
}

// The one character of a page whose ink reaches the given ascent (or descent): baked alone.
bool FindMetricCharacter(CGlyphBaker& baker, const std::vector<DWORD>& codes, BYTE s, BYTE sp, bool ascent, int target,
                         DWORD* pFound) {
  for (DWORD code : codes) {
    GlyphAtlas one;
    if (FAILED(baker.Bake(&code, 1, s, sp, &one))) continue;
    if ((ascent ? one.iAscent : one.iDescent) == target) {
      *pFound = code;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string BakeCharset(const std::string& ttfPath, BYTE byCharSize, BYTE bySpaceSize,
                        const std::vector<CharsetBakePage>& pages, const std::string& outPrefix,
                        CharsetBakeResult* pResult) {
  if (pages.empty()) return "no pages";
  if (pages.size() > 256) return "more than 256 pages";
  for (size_t p = 0; p < pages.size(); ++p)
    if (pages[p].characters.size() > 256) return "page " + std::to_string(p) + " holds more than 256 characters";
  WCHAR wideTtf[MAX_PATH];
  if (!WideFromBytes(ttfPath, wideTtf)) return "font path too long";

  CGlyphBaker baker(nullptr);
  if (FAILED(baker.OpenFile(wideTtf))) return "cannot open the face " + ttfPath;

  std::vector<std::vector<DWORD>> codes(pages.size());
  for (size_t p = 0; p < pages.size(); ++p) codes[p].assign(pages[p].characters.begin(), pages[p].characters.end());

  // First pass: each page's own ascent and descent.
  int ascent = -1, descent = -1;
  size_t ascentPage = 0, descentPage = 0;
  for (size_t p = 0; p < pages.size(); ++p) {
    GlyphAtlas atlas;
    if (FAILED(baker.Bake(codes[p].data(), (DWORD)codes[p].size(), byCharSize, bySpaceSize, &atlas)))
      return "cannot bake page " + std::to_string(p);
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
  if (ascent > 0 && FindMetricCharacter(baker, codes[ascentPage], byCharSize, bySpaceSize, true, ascent, &found))
    metrics.push_back(found);
  if (descent > 0 && FindMetricCharacter(baker, codes[descentPage], byCharSize, bySpaceSize, false, descent, &found))
    metrics.push_back(found);

  CharsetBakeResult result;
  result.desc.dwTextureCount = (DWORD)pages.size();
  const std::string charsetPath = outPrefix + ".charset";
  result.files.push_back(charsetPath);
  for (size_t p = 0; p < pages.size(); ++p) {
    std::vector<DWORD> all = codes[p];
    all.insert(all.end(), metrics.begin(), metrics.end());
    GlyphAtlas atlas;
    if (FAILED(baker.Bake(all.data(), (DWORD)all.size(), byCharSize, bySpaceSize, &atlas)))
      return "cannot bake page " + std::to_string(p);
    if (atlas.iAscent != ascent || atlas.iDescent != descent)
      return "page " + std::to_string(p) + " does not reach the common ascent and descent";

    CharsetPageDesc page;
    page.dwLanguageMask = pages[p].dwLanguageMask;
    page.characters = pages[p].characters;
    for (size_t s = 0; s < pages[p].characters.size(); ++s) {
      const FontCharRect& r = atlas.rects[s];
      page.rects.push_back({r.fLeft, r.fTop, r.fRight, r.fBottom});
    }
    page.byCharSize = byCharSize;
    page.fTextureWidth = (float)GLYPH_ATLAS_WIDTH;
    page.fTextureHeight = (float)atlas.wHeight;
    result.desc.pages.push_back(page);

    const std::string pngPath = outPrefix + "." + std::to_string(p) + ".png";
    WCHAR widePng[MAX_PATH];
    if (!WideFromBytes(pngPath, widePng)) return "picture path too long";
    BYTE* rgba = CoverageToRGBA(atlas);
    if (!rgba) return "no memory for page " + std::to_string(p);
    C3DTextureRaw raw(nullptr);
    raw.AttachPixels(GLYPH_ATLAS_WIDTH, atlas.wHeight, 32, rgba);  // the raw image frees it
    if (FAILED(raw.SaveToFile(widePng))) return "cannot write " + pngPath;
    raw.Release();
    result.files.push_back(pngPath);
  }
  if (!WriteCharsetFile(charsetPath, result.desc)) return "cannot write " + charsetPath;
  if (pResult) *pResult = result;
  return std::string();
}
