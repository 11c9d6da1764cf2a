// The font loaders of the AutoLoad family: TrueType faces, baked glyph tables and character sets.
#include "Packer.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "font/KestrinFontCharset.h"
#include "load/AutoLoad.h"
#include "load/AutoLoadCommon.h"

namespace {

// A record of its own on the main packer's file: the glyph loader finds two entries one
// after the other, and the main packer's record is left alone.
void AttachToMainPacker(const SharedInfos* si, PackerRecord* pRecord) {
  *pRecord = PackerRecord();
  // The file is taken over from the main packer, not opened again, so the main packer must have
  // its file before a glyph loader searches through this record.
  pRecord->pFile = si->m_mainPacker.pFile;
  // A lookup walks from the base offset: without it an offset packer would be misread.
  pRecord->dwBaseOffset = si->m_mainPacker.dwBaseOffset;
  // The path goes along so that file, base offset and path in the new record all describe the same
  // packer.
  StrCopyW(pRecord->szPath, MAX_PATH, si->m_mainPacker.szPath);
}

// Address, packer, file, as RoadTexts orders its fields; a swapped pair would blame the wrong road
// in the log.
const RoadTexts kFontTTFTexts = {
    u"# AutoLoadFontTTFFromParam::MakeFontTTFFromAddress failed! (\"%s\")\n",
    u"# AutoLoadFontTTFFromParam::LoadFontTTFFromPacker failed! (\"%s\")\n",
    u"# AutoLoadFontTTFFromParam::LoadFontTTFFromFile failed! (\"%s\")\n",
};
const RoadTexts kFontCharsetTexts = {
    u"# AutoLoadFontCharsetFromParam::MakeFontCharsetFromAddress failed! (\"%s\")\n",
    u"# AutoLoadFontCharsetFromParam::LoadFontCharsetFromPacker failed! (\"%s\")\n",
    u"# AutoLoadFontCharsetFromParam::LoadFontCharsetFromFile failed! (\"%s\")\n",
};

}  // namespace

// The two sizes are passed unchanged to whichever operation runs. A null font is noticed only
// after the resource was found, and is then reported under the resource's name.
HRESULT AutoLoadFontTTFFromParam(DWORD dwRoad, CKestrinFont* pFont, BYTE byCharSize, BYTE bySpaceSize,
                                 CParams* pParams, const WCHAR* szSection, const WCHAR* szKey,
                                 const WCHAR* szDefault, SharedInfos* pSharedInfos) {
  if (!AutoLoadIsKnownRoad(dwRoad)) return K_OK;
  if (!pSharedInfos) return K_FAIL;
  return AutoLoadByRoad(
      dwRoad, kFontTTFTexts, szSection, szKey, szDefault, pParams, pSharedInfos,
      [&](const BYTE* pData, DWORD dwSize, const WCHAR* szName) {
        return pFont ? pFont->MakeFontTTFFromAddress(szName, pData, dwSize, byCharSize, bySpaceSize) : K_FAIL;
      },
      [&](PackerRecord* pRecord) {
        return pFont ? pFont->LoadFontTTFFromPacker(pRecord, byCharSize, bySpaceSize) : K_FAIL;
      },
      [&](const WCHAR* szPath) {
        return pFont ? pFont->LoadFontTTFFromFile(szPath, byCharSize, bySpaceSize) : K_FAIL;
      });
}

// Two resources are needed, so the one-name pattern of AutoLoadByRoad does not fit and each road
// is written out here. Roads 1 and 4 hand both parts to the font in a single call. Road 2 makes
// two calls, so a table that fails leaves the font with its texture part already loaded.
HRESULT AutoLoadFontGlyphFromParam(DWORD dwRoad, CKestrinFont* pFont, CParams* pParams,
                                   const WCHAR* szTextureSection, const WCHAR* szTextureKey,
                                   const WCHAR* szTextureDefault, const WCHAR* szTableSection,
                                   const WCHAR* szTableKey, const WCHAR* szTableDefault,
                                   SharedInfos* pSharedInfos) {
  if (!AutoLoadIsKnownRoad(dwRoad)) return K_OK;
  if (!pSharedInfos) return K_FAIL;
  SharedInfos* si = pSharedInfos;
  // Both names pass through this one buffer: a failure reports whichever it holds then.
  WCHAR name[AUTOLOAD_NAME_UNITS] = {};
  switch (dwRoad & 0xFF) {
    case eMakeTextureFromAddress: {
      // Two local records, because m_staticResource holds a single resource: the second search
      // would overwrite the texture's address and size before the font could use them.
      StaticResource texture = {}, table = {};
      // The chain must keep this order, since the second read replaces the texture's name. If the
      // texture is missing, the report shows the texture; if the table is missing, the font is
      // null or the font refuses the data, it shows the table.
      if (AutoLoadReadName(pParams, szTextureSection, szTextureKey, szTextureDefault, name) &&
          AutoLoadFindStatic(si, name, &texture) &&
          AutoLoadReadName(pParams, szTableSection, szTableKey, szTableDefault, name) &&
          AutoLoadFindStatic(si, name, &table) && pFont &&
          pFont->MakeFontGlyphFromAddress(texture.pAddress, texture.dwSize, table.pAddress, table.dwSize) >= 0)
        return K_OK;
      return AutoLoadReportMissing(
          si, u"# AutoLoadFontGlyphFromParam::MakeFontGlyphFromAddress failed! (\"%s\")\n", name, name);
    }
    case eLoadTextureFromPacker: {
      PackerRecord texture, table;
      // Both records must be attached before the searches below, since a fresh PackerRecord does
      // not yet refer to the main packer's file.
      AttachToMainPacker(si, &texture);
      AttachToMainPacker(si, &table);
      // Each call passes null for the part it does not load. The table is searched only after the
      // texture has loaded, so the name in the buffer at a failure belongs to the part that
      // failed. A null font stops before the first search.
      if (AutoLoadReadName(pParams, szTextureSection, szTextureKey, szTextureDefault, name) && pFont &&
          AutoLoadFindPacker(si, name, &texture) && pFont->LoadFontGlyphFromPacker(&texture, nullptr) >= 0 &&
          AutoLoadReadName(pParams, szTableSection, szTableKey, szTableDefault, name) &&
          AutoLoadFindPacker(si, name, &table) && pFont->LoadFontGlyphFromPacker(nullptr, &table) >= 0)
        return K_OK;
      return AutoLoadReportMissing(si, u"# AutoLoadFontGlyphFromParam::LoadFontGlyphFromPacker failed! (\"%s\")\n",
                                   name, name);
    }
    default: {
      WCHAR texturePath[AUTOLOAD_NAME_UNITS] = {};
      const bool textureFits =
          AutoLoadReadPath(pParams, szTextureSection, szTextureKey, szTextureDefault, si, texturePath);
      // Read even when the texture path did not fit, so that neither result depends on the other.
      // The table's path goes into the shared buffer and the texture's into its own, because the
      // font needs both at once.
      const bool tableFits = AutoLoadReadPath(pParams, szTableSection, szTableKey, szTableDefault, si, name);
      // The font is called only with two complete paths; a cut one could open a different file.
      if (textureFits && tableFits && pFont && pFont->LoadFontGlyphFromFile(texturePath, name) >= 0) return K_OK;
      // The table's path is what the message shows; a texture path that does not fit is
      // named instead, since the table's would point at the wrong file.
      const WCHAR* shown = textureFits ? name : texturePath;
      // Log and error text both show the full path here, unlike road 4 of AutoLoadTexture, whose
      // error text shows the name alone.
      return AutoLoadReportMissing(si, u"# AutoLoadFontGlyphFromParam::LoadFontGlyphFromFile failed! (\"%s\")\n",
                                   shown, shown);
    }
  }
}

// One resource, so the shared pattern applies again.
HRESULT AutoLoadFontCharsetFromParam(DWORD dwRoad, CKestrinFontCharset* pFont, CParams* pParams,
                                     const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                                     SharedInfos* pSharedInfos) {
  if (!AutoLoadIsKnownRoad(dwRoad)) return K_OK;
  if (!pSharedInfos) return K_FAIL;
  return AutoLoadByRoad(
      dwRoad, kFontCharsetTexts, szSection, szKey, szDefault, pParams, pSharedInfos,
      [&](const BYTE* pData, DWORD dwSize, const WCHAR*) {
        return pFont ? pFont->MakeFontCharsetFromAddress(pData, dwSize) : K_FAIL;
      },
      [&](PackerRecord* pRecord) { return pFont ? pFont->LoadFontCharsetFromPacker(pRecord) : K_FAIL; },
      [&](const WCHAR* szPath) { return pFont ? pFont->LoadFontCharsetFromFile(szPath) : K_FAIL; });
}
