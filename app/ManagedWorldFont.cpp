// The world's main font: its kind, its loader and, for a character-set font, its page textures.
#include <new>
#include <vector>

#include "Log.h"
#include "ManagedWorld.h"
#include "Params.h"
#include "ResultCodes.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "font/KestrinFontCharset.h"
#include "load/AutoLoad.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const DWORD kResourcePacker = 2;

const int kFontTrueType = 0;
const int kFontGlyph = 1;
const int kFontCharset = 2;

// Page textures: shareable, linear filters and alpha blending.
const DWORD kPageTextureFlags = 1;
const DWORD kPageTextureFlags2 = 82;

// The page pattern comes from the params text, so it is never used as a format: only its
// first "%d" is replaced by the page number. False when the name does not fit.
bool PageName(const WCHAR* szPattern, DWORD nPage, WCHAR* szName, size_t nCapacity) {
  WCHAR number[16];
  FormatW(number, 16, u"%u", nPage);
  size_t n = 0;
  bool replaced = false;
  for (const WCHAR* p = szPattern; *p; ++p) {
    const WCHAR* piece = nullptr;
    size_t length = 1;
    if (!replaced && p[0] == u'%' && p[1] == u'd') {
      piece = number;
      length = StrLenW(number);
      replaced = true;
      ++p;
    } else {
      piece = p;
    }
    if (n + length >= nCapacity) {
      szName[n] = 0;
      return false;
    }
    for (size_t i = 0; i < length; ++i) szName[n++] = piece[i];
  }
  szName[n] = 0;
  return true;
}

}  // namespace

HRESULT CManagedWorld::LoadFont(bool forceCharset) {
  SharedInfos* si = m_pSharedInfos;
  CParams* params = si->m_pGameParams;
  const DWORD mode = ResourceMode();
  const int kind = forceCharset ? kFontCharset : (params ? params->GetInt(u"MAIN_FONT", u"LOAD_FONT_TYPE", 0) : 0);
  m_iFontType = kind;

  // A second load replaces the font.
  if (m_pFont) {
    m_pFont->Release();
    delete m_pFont;
    m_pFont = nullptr;
  }
  CKestrinFontCharset* charset = nullptr;
  if (kind == kFontCharset)
    m_pFont = charset = new (std::nothrow) CKestrinFontCharset(si);
  else
    m_pFont = new (std::nothrow) CKestrinFont(si);
  if (!m_pFont || m_pFont->Create(FONT_SCREEN, 1024) < 0) {
    PrintLog(si->m_szLogPath, false, u"# CManagedWorld::LoadFont failed! CKestrinFont error\n");
    return K_FAIL;
  }

  if (kind == kFontTrueType) {
    const BYTE charSize = (BYTE)(params ? params->GetInt(u"MAIN_FONT", u"MAIN_FONT_TTF_CHAR_SIZE_REF", 30) : 30);
    const BYTE spaceSize = (BYTE)(params ? params->GetInt(u"MAIN_FONT", u"MAIN_FONT_TTF_SPACE_SIZE_REF", 3) : 3);
    return AutoLoadFontTTFFromParam(mode, m_pFont, charSize, spaceSize, params, u"MAIN_FONT",
                                    u"MAIN_FONT_TTF_FILE_PATH", u"MAIN_FONT_TTF_FILE_PATH", si) < 0
               ? K_FAIL
               : K_OK;
  }
  if (kind == kFontGlyph) {
    return AutoLoadFontGlyphFromParam(mode, m_pFont, params, u"MAIN_FONT", u"MAIN_FONT_GLYPH_TEXTURE_PATH",
                                      u"MAIN_FONT_GLYPH_TEXTURE_PATH", u"MAIN_FONT", u"MAIN_FONT_GLYPH_FILE_PATH",
                                      u"MAIN_FONT_GLYPH_FILE_PATH", si) < 0
               ? K_FAIL
               : K_OK;
  }
  if (kind != kFontCharset) return K_OK;

  const PFN_GETRESPACKER lookup = si->pfGetResPacker ? si->pfGetResPacker : PackerLookup;
  if (mode == kResourcePacker) {
    WCHAR* name = si->m_szScratch;
    if (params)
      params->GetString(u"MAIN_FONT", u"MAIN_FONT_CHARSET_FILE_PATH", u"", name, 4096);
    else
      name[0] = 0;
    if (m_externalPacker.pFile && lookup(name, &m_externalPacker) >= 0) {
      if (charset->LoadFontCharsetFromPacker(&m_externalPacker) < 0) {
        PrintLog(si->m_szLogPath, true,
                 u"# CManagedWorld::LoadFont LoadFontCharsetFromPacker external failed! (\"%s\")\n", name);
        return K_FAIL;
      }
    } else if (!si->m_mainPacker.pFile || lookup(name, &si->m_mainPacker) < 0 ||
               charset->LoadFontCharsetFromPacker(&si->m_mainPacker) < 0) {
      PrintLog(si->m_szLogPath, true, u"# CManagedWorld::LoadFont LoadFontCharsetFromPacker failed! (\"%s\")\n",
               name);
      return K_FAIL;
    }
  } else if (AutoLoadFontCharsetFromParam(mode, charset, params, u"MAIN_FONT", u"MAIN_FONT_CHARSET_FILE_PATH", u"",
                                          si) < 0) {
    return K_FAIL;
  }

  WCHAR pattern[MAX_PATH];
  if (params)
    params->GetString(u"MAIN_FONT", u"MAIN_FONT_CHARSET_TEXTURE_PATH", u"charset.%d.png", pattern, MAX_PATH);
  else
    StrCopyW(pattern, MAX_PATH, u"charset.%d.png");
  const DWORD pageCount = charset->GetPageCount();
  std::vector<C3DTexture*> textures;
  // The groups keep their own references; the world's are handed back whatever happens.
  auto releaseMade = [&]() {
    for (C3DTexture* texture : textures) m_p3DEngine->ReleaseTexture(texture);
  };
  bool fromExternal = false;
  for (DWORD page = 0; page < pageCount; ++page) {
    C3DTexture* texture = m_p3DEngine ? m_p3DEngine->CreateTexture(kPageTextureFlags, kPageTextureFlags2) : nullptr;
    if (!texture) {
      releaseMade();
      return K_FAIL;
    }
    textures.push_back(texture);
    WCHAR name[MAX_PATH];
    const bool nameFits = PageName(pattern, page, name, MAX_PATH);
    HRESULT hr = K_OK;
    if (!nameFits) {
      PrintLog(si->m_szLogPath, false, u"# CManagedWorld::LoadFont failed! Can't retrieve packer file \"%s\"\n",
               name);
      hr = K_FAIL;
    } else if (mode != kResourcePacker) {
      hr = AutoLoadTexture(mode, texture, name, si);
    } else if (m_externalPacker.pFile && (page == 0 || fromExternal) && lookup(name, &m_externalPacker) >= 0) {
      // Once the first page comes from the external packer, every page must.
      fromExternal = true;
      hr = texture->LoadTextureFromPacker(&m_externalPacker);
    } else if (fromExternal) {
      PrintLog(si->m_szLogPath, false,
               u"# CManagedWorld::LoadFont failed! Can't retrieve external packer file \"%s\"\n", name);
      hr = K_FAIL;
    } else if (!si->m_mainPacker.pFile || lookup(name, &si->m_mainPacker) < 0) {
      PrintLog(si->m_szLogPath, false, u"# CManagedWorld::LoadFont failed! Can't retrieve packer file \"%s\"\n",
               name);
      hr = K_FAIL;
    } else {
      hr = texture->LoadTextureFromPacker(&si->m_mainPacker);
    }
    if (hr < 0) {
      releaseMade();
      return K_FAIL;
    }
  }
  const HRESULT hr = charset->SetPageTextures(textures.data(), pageCount);
  releaseMade();
  return hr < 0 ? K_FAIL : K_OK;
}
