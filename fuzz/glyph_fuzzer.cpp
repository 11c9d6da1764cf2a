// ".glyph" fonts as the main font loads them from files: the texture first, then the table
// (version word, 256 rectangles, information record). The same bytes also go through the
// in-memory reader and the packer reader (an entry with another one after it), which must
// agree with each other, and with the file reader on a whole table.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FontChecks.h"
#include "FuzzSupport.h"
#include "Packer.h"
#include "font/GlyphBaker.h"
#include "font/KestrinFont.h"

namespace {

void CheckAccepted(CKestrinFont* font) {
  FUZZ_CHECK(font->m_pCharRects != nullptr && font->m_pFontInfos != nullptr);
  const FontInfo& info = font->m_pFontInfos[0];
  // Every width divides by the size and scales by the texture width.
  FUZZ_CHECK(info.byCharSize != 0);
  FUZZ_CHECK(std::isfinite(info.fTextureWidth) && info.fTextureWidth > 0.0f);
  FUZZ_CHECK(std::isfinite(info.fTextureHeight) && info.fTextureHeight > 0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FontWorld& w = TheFontWorld();
  const std::string path = WriteFuzzFile("font.glyph", data, size);
  const std::u16string widePath = FuzzWide(path);
  const std::u16string texturePath = FuzzWide(FuzzFolder() + "/font.png");

  // The game's fonts batch 1024 characters; setting up objects that large would be most of
  // the run, and the readers do not depend on the batch.
  CKestrinFont fromFile(w.si);
  FUZZ_CHECK(fromFile.Create(FONT_SCREEN, 96) == 0);
  const HRESULT fileResult = fromFile.LoadFontGlyphFromFile(texturePath.c_str(), widePath.c_str());

  CKestrinFont fromMemory(w.si);
  FUZZ_CHECK(fromMemory.Create(FONT_SCREEN, 16) == 0);
  const HRESULT memoryResult = fromMemory.MakeGlyphTableFromAddress(data, (DWORD)size);
  // The file reader stops after the record; the memory and packer readers take exactly one table.
  if (size == GLYPH_FILE_SIZE) FUZZ_CHECK((fileResult >= 0) == (memoryResult >= 0));
  if (size < GLYPH_FILE_SIZE) FUZZ_CHECK(fileResult < 0);
  if (size != GLYPH_FILE_SIZE) FUZZ_CHECK(memoryResult < 0);

  CKestrinFont fromPacker(w.si);
  FUZZ_CHECK(fromPacker.Create(FONT_SCREEN, 16) == 0);
  PackerRecord record;
  OpenPackerEntry("font.glyph", data, size, &record);
  const HRESULT packerResult = fromPacker.LoadGlyphTableFromPacker(&record);
  ClosePackerEntry(&record);
  FUZZ_CHECK((packerResult >= 0) == (memoryResult >= 0));

  if (fileResult >= 0) {
    CheckAccepted(&fromFile);
    if (memoryResult >= 0) {
      CheckAccepted(&fromMemory);
      const size_t bytes = sizeof(FontCharRect) * FONT_CHAR_COUNT;
      FUZZ_CHECK(memcmp(fromFile.m_pCharRects, fromMemory.m_pCharRects, bytes) == 0);
      FUZZ_CHECK(memcmp(fromPacker.m_pCharRects, fromMemory.m_pCharRects, bytes) == 0);
    }
    // Every code a text can hold, the special ones included.
    std::vector<WCHAR> codes;
    for (WCHAR c = 1; c < 300; ++c) codes.push_back(c);
    codes.push_back(0xFFFF);
    LayOut(&fromFile, codes);
    if (memoryResult >= 0) LayOut(&fromMemory, codes);
  }
  fromFile.Release();
  fromMemory.Release();
  fromPacker.Release();
  w.EndInput();
  return 0;
}
