// The AutoLoad loaders: every texture, mesh texture and font part loaded by name goes through
// one of these. Each takes the resource road first, finds the resource there (built-in memory,
// an entry of the main packer, or a loose file under the data folder) and hands it to the load
// operation of an object the caller already holds.
//
// Results: 0, or 0x80000001 when the finder or the operation failed; then one log line (always
// written) names the function and the road, and SharedInfos m_szError holds "Missing file: %s".
// A road other than 1, 2 or 4 does nothing at all and answers 0 (null for the Ex loader).
// A name or path that does not fit in MAX_PATH - 1 units is refused, never cut.
#pragma once

#include <windows.h>

struct SharedInfos;
class CParams;
class C3DTexture;
class C3DObject;
class CKestrinFont;
class CKestrinFontCharset;

// Resource roads; only the low 8 bits of the road argument are compared.
enum AutoLoadRoad {
  eMakeTextureFromAddress = 1,  // built-in memory, through pfGetResStatic
  eLoadTextureFromPacker = 2,   // an entry of the main packer, through pfGetResPacker
  eLoadTextureFromFile = 4,     // m_szDataPath followed by the name
};

// The name is given; road 4 loads m_szDataPath + name. The log shows that path on road 4,
// "Missing file" the name alone.
HRESULT AutoLoadTexture(DWORD dwRoad, C3DTexture* pTexture, const WCHAR* szName, SharedInfos* pSharedInfos);

HRESULT AutoLoadTextureFromParam(DWORD dwRoad, C3DTexture* pTexture, const WCHAR* szSection, const WCHAR* szKey,
                                 const WCHAR* szDefault, CParams* pParams, SharedInfos* pSharedInfos);

// Through the renderer's shared-texture look-ups: the texture found or loaded, or null.
C3DTexture* AutoLoadTextureFromParamEx(DWORD dwRoad, DWORD dwTextureFlags, DWORD dwTextureFlags2,
                                       const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                                       CParams* pParams, SharedInfos* pSharedInfos);

HRESULT AutoLoad3DObjectTextureFromParam(DWORD dwRoad, C3DObject* pObject, DWORD dwTextureFlags,
                                         DWORD dwTextureFlags2, DWORD dwStage, const WCHAR* szSection,
                                         const WCHAR* szKey, const WCHAR* szDefault, CParams* pParams,
                                         SharedInfos* pSharedInfos);

HRESULT AutoLoad3DObjectOneTextureFromParam(DWORD dwRoad, C3DObject* pObject, DWORD dwTextureFlags,
                                            DWORD dwTextureFlags2, DWORD dwGroup, DWORD dwStage,
                                            const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                                            CParams* pParams, SharedInfos* pSharedInfos);

// The font loaders take the font and its own arguments first, then the params text.
HRESULT AutoLoadFontTTFFromParam(DWORD dwRoad, CKestrinFont* pFont, BYTE byCharSize, BYTE bySpaceSize,
                                 CParams* pParams, const WCHAR* szSection, const WCHAR* szKey,
                                 const WCHAR* szDefault, SharedInfos* pSharedInfos);

// Two resources: the glyph texture first, then the glyph table; the first failure stops.
HRESULT AutoLoadFontGlyphFromParam(DWORD dwRoad, CKestrinFont* pFont, CParams* pParams,
                                   const WCHAR* szTextureSection, const WCHAR* szTextureKey,
                                   const WCHAR* szTextureDefault, const WCHAR* szTableSection,
                                   const WCHAR* szTableKey, const WCHAR* szTableDefault,
                                   SharedInfos* pSharedInfos);

HRESULT AutoLoadFontCharsetFromParam(DWORD dwRoad, CKestrinFontCharset* pFont, CParams* pParams,
                                     const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                                     SharedInfos* pSharedInfos);

// Only tests that the resource exists: a packer hit leaves the main packer at the entry. The
// log line names the section and the key; m_szError is not written.
HRESULT AutoExistingFromParam(DWORD dwRoad, const WCHAR* szSection, const WCHAR* szKey, const WCHAR* szDefault,
                              CParams* pParams, SharedInfos* pSharedInfos);
