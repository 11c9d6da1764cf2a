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

// The main font's load for one world: the kind's loader and, for a character-set font, its
// page textures, from the world's resource mode.
class MainFontLoader {
 public:
  explicit MainFontLoader(CManagedWorld* pWorld)
      : m_pWorld(pWorld),
        m_pSharedInfos(pWorld->m_pSharedInfos),
        m_pParams(pWorld->m_pSharedInfos->m_pGameParams),
        m_dwMode(pWorld->ResourceMode()),
        m_pfLookup(m_pSharedInfos->pfGetResPacker ? m_pSharedInfos->pfGetResPacker : PackerLookup) {}

  HRESULT LoadTrueType(CKestrinFont* pFont) const;
  HRESULT LoadGlyphTable(CKestrinFont* pFont) const;
  HRESULT LoadCharset(CKestrinFontCharset* pFont) const;

 private:
  int GameInt(const WCHAR* szKey, int iDefault) const {
    return m_pParams ? m_pParams->GetInt(u"MAIN_FONT", szKey, iDefault) : iDefault;
  }
  void GameString(const WCHAR* szKey, const WCHAR* szDefault, WCHAR* szValue, UINT nCapacity) const {
    if (m_pParams)
      m_pParams->GetString(u"MAIN_FONT", szKey, szDefault, szValue, nCapacity);
    else
      StrCopyW(szValue, nCapacity, szDefault);
  }
  // The ".charset" file: in packer mode from the external packer when it holds it, else from
  // the main one; in the other modes through its AutoLoad loader.
  bool LoadCharsetFile(CKestrinFontCharset* pFont) const;
  bool LoadCharsetFileFromPackers(CKestrinFontCharset* pFont) const;
  // One page texture by its name. Once the first page came from the external packer
  // (*pbFromExternal), every page must.
  HRESULT LoadPageTexture(C3DTexture* pTexture, const WCHAR* szName, DWORD nPage, bool* pbFromExternal) const;

  CManagedWorld* m_pWorld;
  SharedInfos* m_pSharedInfos;
  CParams* m_pParams;
  DWORD m_dwMode;
  PFN_GETRESPACKER m_pfLookup;
};

HRESULT MainFontLoader::LoadTrueType(CKestrinFont* pFont) const {
  const BYTE charSize = (BYTE)GameInt(u"MAIN_FONT_TTF_CHAR_SIZE_REF", 30);
  const BYTE spaceSize = (BYTE)GameInt(u"MAIN_FONT_TTF_SPACE_SIZE_REF", 3);
  return AutoLoadFontTTFFromParam(m_dwMode, pFont, charSize, spaceSize, m_pParams, u"MAIN_FONT",
                                  u"MAIN_FONT_TTF_FILE_PATH", u"MAIN_FONT_TTF_FILE_PATH", m_pSharedInfos) < 0
             ? K_FAIL
             : K_OK;
}

HRESULT MainFontLoader::LoadGlyphTable(CKestrinFont* pFont) const {
  return AutoLoadFontGlyphFromParam(m_dwMode, pFont, m_pParams, u"MAIN_FONT", u"MAIN_FONT_GLYPH_TEXTURE_PATH",
                                    u"MAIN_FONT_GLYPH_TEXTURE_PATH", u"MAIN_FONT", u"MAIN_FONT_GLYPH_FILE_PATH",
                                    u"MAIN_FONT_GLYPH_FILE_PATH", m_pSharedInfos) < 0
             ? K_FAIL
             : K_OK;
}

bool MainFontLoader::LoadCharsetFileFromPackers(CKestrinFontCharset* pFont) const {
  SharedInfos* si = m_pSharedInfos;
  PackerRecord* external = &m_pWorld->m_externalPacker;
  WCHAR* name = si->m_szScratch;
  GameString(u"MAIN_FONT_CHARSET_FILE_PATH", u"", name, 4096);
  if (external->pFile && m_pfLookup(name, external) >= 0) {
    if (pFont->LoadFontCharsetFromPacker(external) >= 0) return true;
    PrintLog(si->m_szLogPath, true, u"# CManagedWorld::LoadFont LoadFontCharsetFromPacker external failed! (\"%s\")\n",
             name);
    return false;
  }
  if (si->m_mainPacker.pFile && m_pfLookup(name, &si->m_mainPacker) >= 0 &&
      pFont->LoadFontCharsetFromPacker(&si->m_mainPacker) >= 0)
    return true;
  PrintLog(si->m_szLogPath, true, u"# CManagedWorld::LoadFont LoadFontCharsetFromPacker failed! (\"%s\")\n", name);
  return false;
}

bool MainFontLoader::LoadCharsetFile(CKestrinFontCharset* pFont) const {
  if (m_dwMode == RESOURCE_MODE_PACKER) return LoadCharsetFileFromPackers(pFont);
  return AutoLoadFontCharsetFromParam(m_dwMode, pFont, m_pParams, u"MAIN_FONT", u"MAIN_FONT_CHARSET_FILE_PATH", u"",
                                      m_pSharedInfos) >= 0;
}

HRESULT MainFontLoader::LoadPageTexture(C3DTexture* pTexture, const WCHAR* szName, DWORD nPage,
                                        bool* pbFromExternal) const {
  SharedInfos* si = m_pSharedInfos;
  PackerRecord* external = &m_pWorld->m_externalPacker;
  if (m_dwMode != RESOURCE_MODE_PACKER) return AutoLoadTexture(m_dwMode, pTexture, szName, si);
  if (external->pFile && (nPage == 0 || *pbFromExternal) && m_pfLookup(szName, external) >= 0) {
    *pbFromExternal = true;
    return pTexture->LoadTextureFromPacker(external);
  }
  if (*pbFromExternal) {
    PrintLog(si->m_szLogPath, false, u"# CManagedWorld::LoadFont failed! Can't retrieve external packer file \"%s\"\n",
             szName);
    return K_FAIL;
  }
  if (!si->m_mainPacker.pFile || m_pfLookup(szName, &si->m_mainPacker) < 0) {
    PrintLog(si->m_szLogPath, false, u"# CManagedWorld::LoadFont failed! Can't retrieve packer file \"%s\"\n", szName);
    return K_FAIL;
  }
  return pTexture->LoadTextureFromPacker(&si->m_mainPacker);
}

// The file, then one texture per page from the page pattern, handed to the font.
HRESULT MainFontLoader::LoadCharset(CKestrinFontCharset* pFont) const {
  if (!LoadCharsetFile(pFont)) return K_FAIL;
  SharedInfos* si = m_pSharedInfos;
  C3DEngine* engine = m_pWorld->m_p3DEngine;
  WCHAR pattern[MAX_PATH];
  GameString(u"MAIN_FONT_CHARSET_TEXTURE_PATH", u"charset.%d.png", pattern, MAX_PATH);
  const DWORD pageCount = pFont->GetPageCount();
  std::vector<C3DTexture*> textures;
  // The groups keep their own references; the world's are handed back whatever happens.
  auto releaseMade = [&]() {
    for (C3DTexture* texture : textures) engine->ReleaseTexture(texture);
  };
  bool fromExternal = false;
  for (DWORD page = 0; page < pageCount; ++page) {
    C3DTexture* texture = engine ? engine->CreateTexture(kPageTextureFlags, kPageTextureFlags2) : nullptr;
    if (!texture) {
      releaseMade();
      return K_FAIL;
    }
    textures.push_back(texture);
    WCHAR name[MAX_PATH];
    HRESULT hr;
    if (PageName(pattern, page, name, MAX_PATH)) {
      hr = LoadPageTexture(texture, name, page, &fromExternal);
    } else {
      PrintLog(si->m_szLogPath, false, u"# CManagedWorld::LoadFont failed! Can't retrieve packer file \"%s\"\n", name);
      hr = K_FAIL;
    }
    if (hr < 0) {
      releaseMade();
      return K_FAIL;
    }
  }
  const HRESULT hr = pFont->SetPageTextures(textures.data(), pageCount);
  releaseMade();
  return hr < 0 ? K_FAIL : K_OK;
}

}  // namespace

HRESULT CManagedWorld::LoadFont(bool forceCharset) {
  SharedInfos* si = m_pSharedInfos;
  CParams* params = si->m_pGameParams;
  const int kind = forceCharset ? FONT_KIND_CHARSET : (params ? params->GetInt(u"MAIN_FONT", u"LOAD_FONT_TYPE", 0) : 0);
  m_iFontType = kind;

  // A second load replaces the font.
  if (m_pFont) {
    m_pFont->Release();
    delete m_pFont;
    m_pFont = nullptr;
  }
  CKestrinFontCharset* charset = nullptr;
  if (kind == FONT_KIND_CHARSET)
    m_pFont = charset = new (std::nothrow) CKestrinFontCharset(si);
  else
    m_pFont = new (std::nothrow) CKestrinFont(si);
  if (!m_pFont || m_pFont->Create(FONT_SCREEN, 1024) < 0) {
    PrintLog(si->m_szLogPath, false, u"# CManagedWorld::LoadFont failed! CKestrinFont error\n");
    return K_FAIL;
  }

  const MainFontLoader loader(this);
  switch (kind) {
    case FONT_KIND_TRUETYPE: return loader.LoadTrueType(m_pFont);
    case FONT_KIND_GLYPH: return loader.LoadGlyphTable(m_pFont);
    case FONT_KIND_CHARSET: return loader.LoadCharset(charset);
    default: return K_OK;
  }
}
