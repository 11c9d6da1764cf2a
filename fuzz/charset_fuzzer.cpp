// ".charset" fonts as the main font loads them: the file read whole into new tables, then one
// texture per page handed to the font. The same bytes go through the file reader, the packer
// reader (an entry with another one after it) and the in-memory reader, which must agree.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FontChecks.h"
#include "FuzzSupport.h"
#include "Packer.h"
#include "font/KestrinFontCharset.h"
#include "mesh/3DObject.h"
#include "render/3DTexture.h"

namespace {

// The textures the main font makes per page: shareable, linear filters, alpha blending.
const DWORD kPageTextureFlags = 1;
const DWORD kPageTextureFlags2 = 82;

void CheckAccepted(const CKestrinFontCharset& font) {
  const DWORD pages = font.GetPageCount();
  FUZZ_CHECK(pages >= 1 && pages <= CHARSET_MAX_PAGES);
  FUZZ_CHECK(font.m_pPages && font.m_pCharRects && font.m_pFontInfos && font.m_pPageVertexCounts);
  for (DWORD p = 0; p < pages; ++p) {
    FUZZ_CHECK(font.m_pPages[p].nCharCount <= CHARSET_MAX_PAGE_CHARS);
    FUZZ_CHECK(font.m_pPages[p].pCharacters != nullptr);
    FUZZ_CHECK(font.m_pFontInfos[p].byCharSize != 0);
  }
  // One group per page, each as long as the font's capacity.
  FUZZ_CHECK(font.m_pQuadObject && font.m_pQuadObject->m_nGroupCount >= pages);
}

bool SamePages(const CKestrinFontCharset& a, const CKestrinFontCharset& b) {
  if (a.GetPageCount() != b.GetPageCount() || a.GetTextureCount() != b.GetTextureCount()) return false;
  for (DWORD p = 0; p < a.GetPageCount(); ++p) {
    const CharsetPage& x = a.m_pPages[p];
    const CharsetPage& y = b.m_pPages[p];
    if (x.dwLanguageMask != y.dwLanguageMask || x.nCharCount != y.nCharCount ||
        memcmp(x.pCharacters, y.pCharacters, sizeof(WORD) * x.nCharCount) != 0)
      return false;
  }
  return memcmp(a.m_pCharRects, b.m_pCharRects, sizeof(FontCharRect) * FONT_CHAR_COUNT * a.GetPageCount()) == 0;
}

// Page textures as the main font makes them; the font's groups keep their own references.
void AttachPages(FontWorld& w, CKestrinFontCharset* font) {
  const DWORD pages = font->GetPageCount();
  std::vector<C3DTexture*> textures;
  for (DWORD p = 0; p < pages; ++p) {
    C3DTexture* texture = w.renderer->CreateTexture(kPageTextureFlags, kPageTextureFlags2);
    FUZZ_CHECK(texture != nullptr);
    textures.push_back(texture);
  }
  const HRESULT hr = font->SetPageTextures(textures.data(), pages);
  // Texture counts below the page count are refused, never half set.
  FUZZ_CHECK((hr >= 0) == (pages <= font->GetTextureCount()));
  for (DWORD p = 0; p < pages && hr >= 0; ++p) FUZZ_CHECK(font->GetPageTexture(p) == textures[p]);
  for (C3DTexture* texture : textures) w.renderer->ReleaseTexture(texture);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FontWorld& w = TheFontWorld();
  const std::string path = WriteFuzzFile("font.charset", data, size);
  const std::u16string widePath = FuzzWide(path);

  // The game's fonts batch 1024 characters; setting up objects that large would be most of
  // the run, and the readers do not depend on the batch.
  CKestrinFontCharset fromFile(w.si);
  FUZZ_CHECK(fromFile.Create(FONT_SCREEN, 96) == 0);
  const HRESULT fileResult = fromFile.LoadFontCharsetFromFile(widePath.c_str());

  CKestrinFontCharset fromMemory(w.si);
  FUZZ_CHECK(fromMemory.Create(FONT_SCREEN, 16) == 0);
  const HRESULT memoryResult = fromMemory.MakeFontCharsetFromAddress(data, (DWORD)size);
  FUZZ_CHECK((fileResult >= 0) == (memoryResult >= 0));

  CKestrinFontCharset fromPacker(w.si);
  FUZZ_CHECK(fromPacker.Create(FONT_SCREEN, 16) == 0);
  PackerRecord record;
  OpenPackerEntry("font.charset", data, size, &record);
  const HRESULT packerResult = fromPacker.LoadFontCharsetFromPacker(&record);
  ClosePackerEntry(&record);
  FUZZ_CHECK((packerResult >= 0) == (memoryResult >= 0));

  if (fileResult >= 0) {
    CheckAccepted(fromFile);
    CheckAccepted(fromMemory);
    CheckAccepted(fromPacker);
    FUZZ_CHECK(SamePages(fromFile, fromMemory));
    FUZZ_CHECK(SamePages(fromPacker, fromMemory));
    AttachPages(w, &fromFile);
    // Glyph codes of every page, one past the last, and the line breaks.
    std::vector<WCHAR> codes;
    const DWORD pages = fromFile.GetPageCount();
    for (DWORD p = 0; p <= pages && p < 256; ++p)
      for (DWORD s : {0u, 1u, 10u, 13u, 32u, 65u, 66u, 255u}) codes.push_back((WCHAR)(p * 256 + s));
    codes.push_back(0xFFFF);
    LayOut(&fromFile, codes);
    LayOut(&fromMemory, codes);
    std::vector<WCHAR> mapped(codes);
    mapped.push_back(0);
    fromFile.MapGlyphIndices(mapped.data());
  }
  fromFile.Release();
  fromMemory.Release();
  fromPacker.Release();
  w.EndInput();
  return 0;
}
