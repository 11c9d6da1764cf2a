// The TrueType loaders, the ".glyph" baker and the ".glyph" table readers of the font.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "FileStream.h"
#include "Log.h"
#include "MemoryStream.h"
#include "PackerStream.h"
#include "ResultCodes.h"
#include "WideText.h"
#include "font/GlyphBaker.h"
#include "font/KestrinFont.h"
#include "image/3DTextureRaw.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

// Fills the font from TrueType data or from a baked texture with its ".glyph" table, and can write
// such a pair to disk. The packer and file loaders for TrueType bring the bytes into memory and
// end in MakeFontTTFFromAddress, which bakes an atlas and hands it to the quad object. The table
// loaders wrap their source in a stream for ReadGlyphStream, which checks the version before
// ReadGlyphTable reads the rest. The loaders need the font's rectangles, information record or
// quad object to exist already, while MakeGlyphFile leaves the font alone and shares only the
// scratch buffer.
const size_t kScratchUnits = sizeof(SharedInfos::m_szScratch) / sizeof(WCHAR);

// Builds the value low byte first whatever the machine's own order: bytes 2C 01 give 300. A short
// read leaves the output untouched.
bool ReadU16(CStream* pStream, WORD* pValue) {
  BYTE b[2];
  if (!pStream->Read(b, 2, 1)) return false;
  *pValue = (WORD)(b[0] | (b[1] << 8));
  return true;
}

bool ReadF32(CStream* pStream, float* pValue) {
  BYTE b[4];
  if (!pStream->Read(b, 4, 1)) return false;
  // The casts come before the shifts because a byte of 0x80 or more, shifted by 24 as an int,
  // would run into the sign bit.
  const uint32_t v = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
  // Copies the bits instead of converting the number: 0x3F800000 becomes 1.0. Reading the integer
  // through a float pointer would break the aliasing rules.
  memcpy(pValue, &v, 4);
  return true;
}

// The format must hold exactly one %s. Callers without a name still end their text with %s and
// pass an empty string.
void LogFont(SharedInfos* si, const char16_t* szFormat, const WCHAR* szName) {
  PrintLog(si ? si->m_szLogPath : nullptr, true, szFormat, szName ? szName : u"");
}

// Formats a baker output name into the scratch buffer; false when it would not fit whole.
bool FormatBakeName(SharedInfos* si, const WCHAR* szFormat, const WCHAR* szPath, int height, int charSize,
                    int spaceSize) {
  // The name stays in the shared scratch buffer, so the next call replaces it.
  const size_t n = FormatW(si->m_szScratch, kScratchUnits, szFormat, szPath, GLYPH_ATLAS_WIDTH, height, charSize,
                           spaceSize);
  // A text that reaches the last unit may have been cut.
  return n + 1 < kScratchUnits;
}

// Version word, table, close: the common part of the three table readers.
HRESULT ReadGlyphStream(CKestrinFont* pFont, CStream* pStream) {
  // Takes ownership of the stream and deletes it on success and failure alike; callers must not
  // touch it afterwards. A failed open or a wrong version leaves the result at K_FAIL, with the
  // font unchanged.
  HRESULT hr = K_FAIL;
  if (SUCCEEDED(pStream->Open())) {
    WORD version = 0;
    if (ReadU16(pStream, &version) && version == GLYPH_FILE_VERSION) hr = pFont->ReadGlyphTable(pStream);
    pStream->Close();
  }
  delete pStream;
  return hr;
}

}  // namespace

HRESULT CKestrinFont::MakeFontTTFFromAddress(const WCHAR* szName, const BYTE* pData, DWORD dwSize, BYTE byCharSize,
                                             BYTE bySpaceSize) {
  if (!m_pCharRects || !m_pFontInfos || !m_pQuadObject) return K_FAIL;
  CGlyphBaker baker(m_pSharedInfos);
  GlyphAtlas atlas;
  HRESULT hr = baker.OpenMemory(szName, pData, dwSize);
  if (SUCCEEDED(hr)) hr = baker.Bake(GlyphFileCodes(), GLYPH_FILE_RECTS, byCharSize, bySpaceSize, &atlas);
  // Closed before the result is tested, so a failed open or bake goes through it too.
  baker.Close();
  if (FAILED(hr)) return K_FAIL;

  // The bake was given the same code list as the ".glyph" file, so rectangle i belongs to code
  // GLYPH_FIRST_CODE + i.
  for (DWORD i = 0; i < GLYPH_FILE_RECTS; ++i) SetCharRect((WORD)(GLYPH_FIRST_CODE + i), &atlas.rects[i]);

  // Textures take their rows bottom first.
  std::vector<BYTE> flipped;
  // Turns the exception into a result code, so that running out of memory here does not leave the
  // method as a throw.
  try {
    flipped.resize(atlas.coverage.size());
  } catch (const std::bad_alloc&) {
    return K_OUT_OF_MEMORY;
  }
  // Coverage is one byte per pixel, so a row is GLYPH_ATLAS_WIDTH bytes. With a height of 128, row
  // 0 goes to row 127 and row 127 to row 0.
  for (int r = 0; r < atlas.wHeight; ++r)
    memcpy(&flipped[(size_t)(atlas.wHeight - 1 - r) * GLYPH_ATLAS_WIDTH],
           &atlas.coverage[(size_t)r * GLYPH_ATLAS_WIDTH], GLYPH_ATLAS_WIDTH);

  C3DEngine* engine = Get3DEngine(m_pSharedInfos);
  // A missing engine gives a null texture too, so the branch that uses the engine below runs only
  // when there is one.
  C3DTexture* texture = engine ? engine->CreateTexture(FONT_TEXTURE_FLAGS, FONT_TEXTURE_FLAGS2) : nullptr;
  if (!texture) {
    hr = K_FAIL;
  } else {
    hr = texture->MakeTextureFromRaw(GLYPH_ATLAS_WIDTH, atlas.wHeight, 8, flipped.data(), nullptr);
    if (SUCCEEDED(hr)) m_pQuadObject->SetTexture(texture, 0);
    // The quad object's slot holds its own reference.
    engine->ReleaseTexture(texture);
  }
  // Describes the atlas whose rectangles were set above, so both change together, even when hr
  // reports that the texture failed.
  m_pFontInfos->byCharSize = byCharSize;
  m_pFontInfos->fTextureWidth = (float)GLYPH_ATLAS_WIDTH;
  m_pFontInfos->fTextureHeight = (float)atlas.wHeight;
  return hr;
}

// The file must already stand at the start of the entry: the size check and the read both count
// from the current position.
HRESULT CKestrinFont::LoadFontTTFFromPacker(PackerRecord* pRecord, BYTE byCharSize, BYTE bySpaceSize) {
  if (!pRecord || !pRecord->pFile || pRecord->dwEntrySize == 0) return K_FAIL;
  FILE* file = pRecord->pFile;
  // A lying entry size must not make us allocate or read beyond the packer's end.
  const auto start = ftell(file);
  if (start < 0 || fseek(file, 0, SEEK_END) != 0) return K_FAIL;
  const auto end = ftell(file);
  // Goes back to the entry before comparing, since measuring moved the file to its end. With start
  // 1000 and end 1500, an entry size of 600 is refused.
  if (fseek(file, start, SEEK_SET) != 0 || end < start || (uint64_t)(end - start) < pRecord->dwEntrySize) {
    LogFont(m_pSharedInfos, u"# CKestrinFont::LoadFontTTFFromPacker failed! entry cut short : \"%s\"\n",
            pRecord->szEntryName);
    return K_FAIL;
  }
  BYTE* data = static_cast<BYTE*>(malloc(pRecord->dwEntrySize));
  if (!data) return K_FAIL;
  HRESULT hr = K_FAIL;
  // A short read keeps hr at K_FAIL and nothing is baked.
  if (fread(data, 1, pRecord->dwEntrySize, file) == pRecord->dwEntrySize)
    hr = MakeFontTTFFromAddress(pRecord->szEntryName, data, pRecord->dwEntrySize, byCharSize, bySpaceSize);
  // The bytes need to live only until here, because the baker that used them is closed inside the
  // call.
  free(data);
  return hr;
}

HRESULT CKestrinFont::LoadFontTTFFromFile(const WCHAR* szPath, BYTE byCharSize, BYTE bySpaceSize) {
  // Tested before reading, so no file is loaded for a font that cannot take it.
  if (!m_pCharRects || !m_pFontInfos || !m_pQuadObject || !szPath) return K_FAIL;
  // Read through the program's own file open (separators, case), then baked from memory.
  std::vector<BYTE> data;
  if (!ReadFontFile(szPath, &data)) {
    LogFont(m_pSharedInfos, u"# CKestrinFont::LoadFontTTFFromFile failed! cannot read : \"%s\"\n", szPath);
    return K_FAIL;
  }
  return MakeFontTTFFromAddress(szPath, data.data(), (DWORD)data.size(), byCharSize, bySpaceSize);
}

HRESULT CKestrinFont::MakeGlyphFile(const WCHAR* szPath, BYTE byCharSize, BYTE bySpaceSize) {
  SharedInfos* si = m_pSharedInfos;
  if (!si || !szPath) return K_FAIL;
  CGlyphBaker baker(si);
  GlyphAtlas atlas;
  HRESULT hr = baker.OpenFile(szPath);
  if (SUCCEEDED(hr)) hr = baker.Bake(GlyphFileCodes(), GLYPH_FILE_RECTS, byCharSize, bySpaceSize, &atlas);
  baker.Close();
  if (FAILED(hr)) return K_FAIL;

  // Both names must fit whole before anything is written: a cut name would land elsewhere.
  if (!FormatBakeName(si, u"%s.%dx%d.%d.%d.png", szPath, atlas.wHeight, byCharSize, bySpaceSize) ||
      !FormatBakeName(si, u"%s.%dx%d.%d.%d.glyph", szPath, atlas.wHeight, byCharSize, bySpaceSize)) {
    LogFont(si, u"# CKestrinFont::MakeGlyphFile failed! path too long : \"%s\"\n", szPath);
    return K_FAIL;
  }
  // The scratch buffer holds the ".glyph" name here, because that one was formatted last; swapping
  // the two checks above would open the wrong file.
  FILE* file = _wfopen(si->m_szScratch, u"wb");
  if (!file) {
    LogFont(si, u"# CKestrinFont::MakeGlyphFile failed! cannot create : \"%s\"\n", si->m_szScratch);
    return K_FAIL;
  }

  // A record of our own: the font in use keeps its size and texture sizes.
  FontInfo info = {};
  info.byCharSize = byCharSize;
  info.fTextureWidth = (float)GLYPH_ATLAS_WIDTH;
  info.fTextureHeight = (float)atlas.wHeight;
  BYTE image[GLYPH_FILE_SIZE];
  EncodeGlyphFile(atlas.rects.data(), info, image);

  HRESULT result = K_OK;
  BYTE* pixels = CoverageToRGBA(atlas);
  // Null pixels and a failed allocation both end with raw null, and free accepts the null pointer
  // in the first case.
  C3DTextureRaw* raw = pixels ? new (std::nothrow) C3DTextureRaw(si) : nullptr;
  if (!raw) {
    free(pixels);
    result = K_FAIL;
  } else {
    // The raw image owns the pixels from here and frees them in Release.
    if (FAILED(raw->AttachPixels(GLYPH_ATLAS_WIDTH, atlas.wHeight, 32, pixels))) {
      // The raw image did not take the pixels, so they are still ours to free.
      free(pixels);
      result = K_FAIL;
    } else {
      // The buffer still holds the table's name. The length was checked above, so the result needs
      // no second test.
      FormatBakeName(si, u"%s.%dx%d.%d.%d.png", szPath, atlas.wHeight, byCharSize, bySpaceSize);
      if (FAILED(raw->SaveToFile(si->m_szScratch))) result = K_FAIL;
    }
    raw->Release();
    delete raw;
  }

  // The table is written even when the image failed, but the result stays K_FAIL.
  if (fwrite(image, 1, sizeof image, file) != sizeof image) result = K_FAIL;
  // Buffered bytes may reach the disk only now, so a failed close also counts as a failed write.
  if (fclose(file) != 0) result = K_FAIL;
  return result;
}

// The texture goes first, so a table that fails to load leaves the new texture in place.
HRESULT CKestrinFont::MakeFontGlyphFromAddress(const BYTE* pTextureData, DWORD dwTextureSize, const BYTE* pTableData,
                                               DWORD dwTableSize) {
  if (FAILED(MakeGlyphTextureFromAddress(pTextureData, dwTextureSize))) return K_FAIL;
  if (FAILED(MakeGlyphTableFromAddress(pTableData, dwTableSize))) return K_FAIL;
  return K_OK;
}

HRESULT CKestrinFont::MakeGlyphTextureFromAddress(const BYTE* pData, DWORD dwSize) {
  if (!m_pQuadObject) return K_FAIL;
  return FAILED(m_pQuadObject->MakeTextureFromAddress(FONT_TEXTURE_FLAGS, FONT_TEXTURE_FLAGS2, pData, dwSize, 0,
                                                       nullptr))
             ? K_FAIL
             : K_OK;
}

HRESULT CKestrinFont::MakeGlyphTableFromAddress(const BYTE* pData, DWORD dwSize) {
  // The size must match exactly; a longer block is refused as well as a shorter one.
  if (!pData || dwSize != GLYPH_FILE_SIZE) {
    LogFont(m_pSharedInfos, u"# CKestrinFont::MakeGlyphTableFromAddress failed! not a glyph table%s\n", u"");
    return K_FAIL;
  }
  CStream* stream = new (std::nothrow) CMemoryStream(pData, dwSize, STREAM_READ);
  if (!stream) {
    if (m_pSharedInfos) m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  return ReadGlyphStream(this, stream);
}

// Either record may be null, and its half is then skipped; with both null the call succeeds and
// changes nothing.
HRESULT CKestrinFont::LoadFontGlyphFromPacker(PackerRecord* pTextureRecord, PackerRecord* pTableRecord) {
  if (pTextureRecord && FAILED(LoadGlyphTextureFromPacker(pTextureRecord))) return K_FAIL;
  if (pTableRecord && FAILED(LoadGlyphTableFromPacker(pTableRecord))) return K_FAIL;
  return K_OK;
}

HRESULT CKestrinFont::LoadGlyphTextureFromPacker(PackerRecord* pRecord) {
  if (!pRecord) return K_OK;
  if (!m_pQuadObject) return K_FAIL;
  return FAILED(m_pQuadObject->LoadTextureFromPacker(FONT_TEXTURE_FLAGS, FONT_TEXTURE_FLAGS2, pRecord, 0)) ? K_FAIL
                                                                                                           : K_OK;
}

HRESULT CKestrinFont::LoadGlyphTableFromPacker(PackerRecord* pRecord) {
  // Unlike the texture loader, which accepts a null record as nothing to do, the table loader
  // fails on one.
  if (!pRecord) return K_FAIL;
  // The packer stream cannot tell where its entry ends: a short entry would read the next one.
  if (pRecord->dwEntrySize != GLYPH_FILE_SIZE) {
    LogFont(m_pSharedInfos, u"# CKestrinFont::LoadGlyphTableFromPacker failed! not a glyph table : \"%s\"\n",
            pRecord->szEntryName);
    return K_FAIL;
  }
  CStream* stream = new (std::nothrow) CPackerStream(pRecord, STREAM_READ);
  if (!stream) {
    if (m_pSharedInfos) m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  return ReadGlyphStream(this, stream);
}

HRESULT CKestrinFont::LoadFontGlyphFromFile(const WCHAR* szTexturePath, const WCHAR* szTablePath) {
  if (FAILED(LoadGlyphTextureFromFile(szTexturePath))) return K_FAIL;
  if (FAILED(LoadGlyphTableFromFile(szTablePath))) return K_FAIL;
  return K_OK;
}

HRESULT CKestrinFont::LoadGlyphTextureFromFile(const WCHAR* szPath) {
  if (!m_pQuadObject || !szPath) return K_FAIL;
  return FAILED(m_pQuadObject->LoadTextureFromFile(FONT_TEXTURE_FLAGS, FONT_TEXTURE_FLAGS2, szPath, 0)) ? K_FAIL
                                                                                                       : K_OK;
}

HRESULT CKestrinFont::LoadGlyphTableFromFile(const WCHAR* szPath) {
  // The file stream keeps MAX_PATH units: a longer path is refused, never cut.
  if (!szPath || StrLenW(szPath) >= MAX_PATH) {
    // A null path also comes here; LogFont prints it as an empty name.
    LogFont(m_pSharedInfos, u"# CKestrinFont::LoadGlyphTableFromFile failed! bad path : \"%s\"\n", szPath);
    return K_FAIL;
  }
  CStream* stream = new (std::nothrow) CFileStream(szPath, STREAM_READ);
  if (!stream) {
    if (m_pSharedInfos) m_pSharedInfos->m_iLastError = K_OUT_OF_MEMORY;
    return K_OUT_OF_MEMORY;
  }
  // The stream is gone after this call, so the log line below uses only the path.
  const HRESULT hr = ReadGlyphStream(this, stream);
  if (FAILED(hr)) LogFont(m_pSharedInfos, u"# CKestrinFont::LoadGlyphTableFromFile failed! : \"%s\"\n", szPath);
  return hr;
}

HRESULT CKestrinFont::ReadGlyphTable(CStream* pStream) {
  if (!pStream || !m_pCharRects || !m_pFontInfos) return K_FAIL;
  // Read and checked whole before the font takes any of it: a failed load leaves the old table.
  FontCharRect rects[GLYPH_FILE_RECTS];
  // The version word has already been consumed by ReadGlyphStream. Each rectangle is 16 bytes:
  // left, top, right and bottom as floats.
  for (FontCharRect& rect : rects) {
    if (!ReadF32(pStream, &rect.fLeft) || !ReadF32(pStream, &rect.fTop) || !ReadF32(pStream, &rect.fRight) ||
        !ReadF32(pStream, &rect.fBottom))
      return K_FAIL;
  }
  // The information record is 12 bytes: the size byte, three padding bytes and two floats. The
  // padding is read only to bring the stream to the floats.
  BYTE size = 0, padding[3];
  FontInfo info = {};
  if (!pStream->Read(&size, 1, 1) || !pStream->Read(padding, 1, 3) || !ReadF32(pStream, &info.fTextureWidth) ||
      !ReadF32(pStream, &info.fTextureHeight))
    return K_FAIL;
  info.byCharSize = size;
  // Every width divides by the character size and scales by the texture width.
  if (info.byCharSize == 0 || !std::isfinite(info.fTextureWidth) || !std::isfinite(info.fTextureHeight) ||
      info.fTextureWidth <= 0.0f || info.fTextureHeight <= 0.0f) {
    LogFont(m_pSharedInfos, u"# CKestrinFont::ReadGlyphTable failed! bad information record%s\n", u"");
    return K_FAIL;
  }
  // Codes from 256 are in the file only to be dropped here.
  for (int k = 0; k < GLYPH_FILE_RECTS; ++k) SetCharRect((WORD)(GLYPH_FIRST_CODE + k), &rects[k]);
  *m_pFontInfos = info;
  return K_OK;
}
