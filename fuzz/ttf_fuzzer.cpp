// TrueType faces as the main font loads them from a player's data folder: the file read whole,
// then FreeType and the baker (size search, 256 cells placed in the atlas, the atlas handed to
// a texture). A face the font accepts is baked again by the ".glyph" writer, whose table must
// read back to the very rectangles the font holds.
#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FontChecks.h"
#include "FuzzSupport.h"
#include "RecordingObjects.h"
#include "font/GlyphBaker.h"
#include "font/KestrinFont.h"
#include "mesh/3DObject.h"

namespace {

// The game takes both sizes from its params. At size 1 the size search refuses every real
// face (their boxes are taller than the em), so 2 is the smallest that bakes; the space
// size is the game's own default.
const BYTE kCharSize = 2;
const BYTE kSpaceSize = 3;

const char kFontName[] = "font.ttf";

// The writer names its files after the face and the atlas: nothing but the input may stay.
void RemoveWrittenFiles() {
  const std::string& folder = FuzzFolder();
  DIR* dir = opendir(folder.c_str());
  if (!dir) FuzzFail("cannot list the fuzz folder");
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && name != kFontName) names.push_back(name);
  }
  closedir(dir);
  for (const std::string& name : names) unlink((folder + "/" + name).c_str());
}

uint32_t Hash(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h;
}

bool Inside(float v) { return std::isfinite(v) && v >= 0.0f && v <= 1.0f; }

// The atlas texture is 1024 wide, a power of two high, as big as its pixels, and every
// cell the baker placed lies inside it.
void CheckAccepted(CKestrinFont* font) {
  const FontInfo& info = font->m_pFontInfos[0];
  FUZZ_CHECK(info.byCharSize == kCharSize);
  FUZZ_CHECK(info.fTextureWidth == (float)GLYPH_ATLAS_WIDTH);
  const float h = info.fTextureHeight;
  FUZZ_CHECK(h >= 16.0f && h <= (float)GLYPH_ATLAS_MAX_HEIGHT);
  const DWORD height = (DWORD)h;
  FUZZ_CHECK((float)height == h && (height & (height - 1)) == 0);

  C3DTexture* page = font->GetPageTexture(0);
  FUZZ_CHECK(page != nullptr);
  RecordingTexture* texture = dynamic_cast<RecordingTexture*>(page);
  FUZZ_CHECK(texture != nullptr);
  FUZZ_CHECK(texture->m_wWidth == GLYPH_ATLAS_WIDTH && texture->m_wHeight == height && texture->m_wBits == 8);
  FUZZ_CHECK(texture->pixels.size() == (size_t)GLYPH_ATLAS_WIDTH * height);

  for (int code = GLYPH_FIRST_CODE; code < FONT_CHAR_COUNT; ++code) {
    const FontCharRect& r = font->m_pCharRects[code];
    FUZZ_CHECK(Inside(r.fLeft) && Inside(r.fTop) && Inside(r.fRight) && Inside(r.fBottom));
    // Cell widths keep 8 bits: an advance past 245 pixels, or a negative one, wraps and may
    // end the cell left of its start, but never outside the atlas.
    FUZZ_CHECK(r.fTop <= r.fBottom);
  }
}

// The ".glyph" files the writer left beside the face: the table must be one the font reads
// back, holding what the font loaded from the same face.
void CheckWrittenTable(FontWorld& w, const CKestrinFont& loaded) {
  const int height = (int)loaded.m_pFontInfos[0].fTextureHeight;
  const std::string table = FuzzFolder() + "/" + kFontName + ".1024x" + std::to_string(height) + "." +
                            std::to_string(kCharSize) + "." + std::to_string(kSpaceSize) + ".glyph";
  const std::string picture = table.substr(0, table.size() - 6) + ".png";
  FUZZ_CHECK(access(table.c_str(), F_OK) == 0 && access(picture.c_str(), F_OK) == 0);

  CKestrinFont readBack(w.si);
  FUZZ_CHECK(readBack.Create(FONT_SCREEN, 16) == 0);
  FUZZ_CHECK(readBack.LoadGlyphTableFromFile(FuzzWide(table).c_str()) >= 0);
  FUZZ_CHECK(memcmp(&readBack.m_pCharRects[GLYPH_FIRST_CODE], &loaded.m_pCharRects[GLYPH_FIRST_CODE],
                    sizeof(FontCharRect) * (FONT_CHAR_COUNT - GLYPH_FIRST_CODE)) == 0);
  const FontInfo& a = readBack.m_pFontInfos[0];
  const FontInfo& b = loaded.m_pFontInfos[0];
  FUZZ_CHECK(a.byCharSize == b.byCharSize && a.fTextureWidth == b.fTextureWidth &&
             a.fTextureHeight == b.fTextureHeight);
  readBack.Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FontWorld& w = TheFontWorld();
  const std::string path = WriteFuzzFile(kFontName, data, size);
  const std::u16string widePath = FuzzWide(path);

  // The game's font batches 1024 characters; the loader does not depend on the batch.
  CKestrinFont font(w.si);
  FUZZ_CHECK(font.Create(FONT_SCREEN, 16) == 0);
  const HRESULT loaded = font.LoadFontTTFFromFile(widePath.c_str(), kCharSize, kSpaceSize);
  if (size == 0) FUZZ_CHECK(loaded < 0);

  if (loaded >= 0) {
    CheckAccepted(&font);
    std::vector<WCHAR> codes;
    for (WCHAR c = 1; c < 300; ++c) codes.push_back(c);
    LayOut(&font, codes);

    // The writer bakes the same bytes the same way. Its picture (1024 x height, 32-bit,
    // through the PNG writer) costs more than the rest of the run: one accepted input in
    // eight, chosen by its bytes so that every input replays alike.
    if (Hash(data, size) % 8 == 0) {
      CKestrinFont writer(w.si);
      FUZZ_CHECK(writer.Create(FONT_SCREEN, 16) == 0);
      FUZZ_CHECK(writer.MakeGlyphFile(widePath.c_str(), kCharSize, kSpaceSize) >= 0);
      writer.Release();
      CheckWrittenTable(w, font);
    }
  } else {
    // A refused face leaves the font without an atlas.
    FUZZ_CHECK(font.GetPageTexture(0) == nullptr);
  }
  font.Release();
  RemoveWrittenFiles();
  w.EndInput();
  return 0;
}
