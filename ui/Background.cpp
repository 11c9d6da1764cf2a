/*
 * Draws full-screen pictures from two meshes, one with four quads over the virtual screen and one
 * with two loading quads placed by the params. Load makes the meshes before the textures that are
 * bound to them, then finds the intro pictures and loads the first. One logo texture serves the
 * whole intro: the Show methods load the next picture into it, and m_nLogo keeps the place it
 * holds. The quads of the screen object share one colour, so each render method sets it before
 * drawing.
 */
#include "Background.h"

#include <cstdio>
#include <initializer_list>

#include "GameData.h"
#include "Log.h"
#include "Params.h"
#include "Random.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const WCHAR kAbuse[] = u"ABUSE";
const WCHAR kLoading[] = u"LOADING";
const WCHAR kLogosIntro[] = u"LOGOS_INTRO";

// The loading pictures are interface quads that never change but for their mirroring.
const DWORD kLoadingCreateFlags = OBJECT_QUAD_CREATE_FLAGS & ~OBJECT_DYNAMIC;
const DWORD kLoadingRenderFlags = OBJECT_QUAD_RENDER_FLAGS & ~OBJECT_DYNAMIC;
const DWORD kTextureFlags = TEXTURE_SHAREABLE;
const DWORD kTextureFlags2 = TEXTURE2_MIN_LINEAR | TEXTURE2_MAG_LINEAR | TEXTURE2_ALPHA_BLEND;
// The intro pictures are shown whole on any window size: mipmapped.
const DWORD kLogoTextureFlags2 = TEXTURE2_MIPMAPS | TEXTURE2_ANISOTROPIC | TEXTURE2_ALPHA_BLEND;

const DWORD kWhite = 0xFFFFFFFFu;
const DWORD kBlack = 0xFF000000u;
const int kQuadVertices = 4;
// Room for "LOGO_TEXTURE_" and a logo name of GameData.
const size_t kLogoKeyLength = 64;

struct LoadingKeys {
  const WCHAR* szSize;
  const WCHAR* szX;
  const WCHAR* szY;
  const WCHAR* szTexture;
  const WCHAR* szTextureDefault;
};

// Indexed by LoadingGroup, so the small row must stay first and a new group needs its own row
// here.
const LoadingKeys kLoadingKeys[eLoadingGroupCount] = {
    {u"LOADING_SMALL_SIZE", u"LOADING_SMALL_POS_X", u"LOADING_SMALL_POS_Y", u"LOADING_SMALL_TEXTURE_FILE_NAME",
     u"loading_lower_right.png"},
    {u"LOADING_BIG_SIZE", u"LOADING_BIG_POS_X", u"LOADING_BIG_POS_Y", u"LOADING_BIG_TEXTURE_FILE_NAME",
     u"loading_centered.png"},
};

// The three readers accept a null params object and answer the default, so loading works without a
// params file.
float ReadFloat(CParams* params, const WCHAR* section, const WCHAR* key, float fDefault) {
  return params ? params->GetFloat(section, key, fDefault) : fDefault;
}
int ReadInt(CParams* params, const WCHAR* section, const WCHAR* key, int iDefault) {
  return params ? params->GetInt(section, key, iDefault) : iDefault;
}
bool ReadBool(CParams* params, const WCHAR* section, const WCHAR* key, bool bDefault) {
  return params ? params->GetBool(section, key, bDefault) : bDefault;
}

// The params key of a logo name, "LOGO_TEXTURE_" and the name.
void LogoKey(const WCHAR* szName, WCHAR (&szKey)[kLogoKeyLength]) {
  // The prefix takes 13 of the 64 characters and the end mark one, which leaves 50 for the logo
  // name.
  FormatW(szKey, kLogoKeyLength, u"LOGO_TEXTURE_%s", szName);
}

}  // namespace

// Nothing is created here; the null pointers let Unload and the render methods run before Load.
// The logo place starts at 2 and means nothing until a picture is loaded, which GetFirstLogo
// checks.
CBackground::CBackground(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos),
      m_fLogoTime(0.0f),
      m_pScreenObject(nullptr),
      m_pLoadingObject(nullptr),
      m_bSmallRandom(1),
      m_bBigRandom(1),
      m_nAbuseColor(0),
      m_pBackgroundTexture(nullptr),
      m_pLevelBackground(nullptr),
      m_nLogo(2),
      m_pLogoTexture(nullptr),
      m_fLogoTicks(0.0f),
      m_bSplash1(0),
      m_bSplash2(0) {}

CBackground::~CBackground() {}

// A failure returns at once and leaves what was already made in the members, where Unload finds
// it. The pointers are overwritten without a release, so Unload must come between two loads.
HRESULT CBackground::Load() {
  CParams* params = m_pSharedInfos->m_pGameParams;
  // Packs the four channels as ARGB; the defaults give 0xFFFF0000, an opaque red. The mask keeps
  // the low byte, so 300 becomes 44, and the cast to DWORD comes before the shift so that an alpha
  // of 255 does not run into a sign bit.
  m_nAbuseColor = ((DWORD)(ReadInt(params, kAbuse, u"ABUSE_COLOR_A", 255) & 0xFF) << 24) |
                  ((DWORD)(ReadInt(params, kAbuse, u"ABUSE_COLOR_R", 255) & 0xFF) << 16) |
                  ((DWORD)(ReadInt(params, kAbuse, u"ABUSE_COLOR_G", 0) & 0xFF) << 8) |
                  (DWORD)(ReadInt(params, kAbuse, u"ABUSE_COLOR_B", 0) & 0xFF);
  if (!m_pSharedInfos->m_p3DEngine || LoadScreenObject() != K_OK || LoadLoadingObject() != K_OK ||
      LoadTextures() != K_OK)
    return K_FAIL;
  // The limit is in thirtieths of a second, the unit the logo timer is compared in: the default 3
  // seconds gives 90.
  m_fLogoTicks = ReadFloat(params, kLogosIntro, u"LOGOS_SECONDS_SHOWED", 3.0f) * 30.0f;
  // This sets the two splash flags that LoadFirstIntroPicture reads, so it has to run first.
  if (CheckIntroPictures() != K_OK) return K_FAIL;
  return LoadFirstIntroPicture();
}

HRESULT CBackground::LoadScreenObject() {
  SharedInfos* si = m_pSharedInfos;
  m_pScreenObject = si->m_p3DEngine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  // Four groups of four vertices make 16, and as many indices, because the indices are sequential.
  const int vertices = eBackgroundGroupCount * kQuadVertices;
  if (!m_pScreenObject || m_pScreenObject->Create(eBackgroundGroupCount, vertices, vertices) != K_OK ||
      m_pScreenObject->Lock() != K_OK)
    return K_FAIL;
  // The quads are built around the origin and then moved by half the screen. At 1024 by 768 the
  // corners lie at -512 and 512 across, and the centre at (512, 384) makes them cover 0 to 1024.
  // Dividing by a float keeps the half of an odd size.
  const float w = si->m_wVirtualWidth / 2.0f, h = si->m_wVirtualHeight / 2.0f;
  m_pScreenObject->SetSequentialIndices();
  for (int g = 0; g < eBackgroundGroupCount; ++g) {
    const int first = g * kQuadVertices;
    // Four strip vertices give two triangles, which needs the order used below: both corners of
    // one edge, then both of the opposite edge in the same direction. Group 2, for example, owns
    // vertices 8 to 11.
    m_pScreenObject->SetGroup(g, 0, vertices, first, kQuadVertices, 2, ePrimitiveTriangleStrip, eCullNone, g);
    m_pScreenObject->SetVertex(first, -w, -h, 0, kWhite, 0, 0, 0, 0, 0, 0);
    m_pScreenObject->SetVertex(first + 1, w, -h, 0, kWhite, 1, 0, 0, 0, 0, 0);
    m_pScreenObject->SetVertex(first + 2, -w, h, 0, kWhite, 0, 1, 0, 0, 0, 0);
    m_pScreenObject->SetVertex(first + 3, w, h, 0, kWhite, 1, 1, 0, 0, 0, 0);
  }
  m_pScreenObject->Unlock(true);
  const Vec3 centre = {w, h, 0.0f};
  m_pScreenObject->SetPosition(&centre);
  return K_OK;
}

HRESULT CBackground::LoadLoadingObject() {
  SharedInfos* si = m_pSharedInfos;
  CParams* params = si->m_pGameParams;
  m_bSmallRandom = ReadBool(params, kLoading, u"LOADING_SMALL_ENABLE_RANDOM", true) ? 1 : 0;
  m_bBigRandom = ReadBool(params, kLoading, u"LOADING_BIG_ENABLE_RANDOM", true) ? 1 : 0;
  m_pLoadingObject = si->m_p3DEngine->CreateObject(kLoadingCreateFlags, kLoadingRenderFlags);
  const int vertices = eLoadingGroupCount * kQuadVertices;
  if (!m_pLoadingObject || m_pLoadingObject->Create(eLoadingGroupCount, vertices, vertices) != K_OK ||
      m_pLoadingObject->Lock() != K_OK)
    return K_FAIL;
  m_pLoadingObject->SetSequentialIndices();
  for (int g = 0; g < eLoadingGroupCount; ++g) {
    const LoadingKeys& keys = kLoadingKeys[g];
    // The params give the centre and the full side of a square. A size of 256 at x 900 spans 772
    // to 1028. The vertices hold these final coordinates, so this mesh needs no position of its
    // own.
    const float half = ReadFloat(params, kLoading, keys.szSize, 1.0f) / 2;
    const float x = ReadFloat(params, kLoading, keys.szX, 1.0f), y = ReadFloat(params, kLoading, keys.szY, 1.0f);
    const int first = g * kQuadVertices;
    m_pLoadingObject->SetGroup(g, 0, vertices, first, kQuadVertices, 2, ePrimitiveTriangleStrip, eCullNone, g);
    m_pLoadingObject->SetVertex(first, x - half, y - half, 0, kWhite, 0, 0, 0, 0, 0, 0);
    m_pLoadingObject->SetVertex(first + 1, x + half, y - half, 0, kWhite, 1, 0, 0, 0, 0, 0);
    m_pLoadingObject->SetVertex(first + 2, x - half, y + half, 0, kWhite, 0, 1, 0, 0, 0, 0);
    m_pLoadingObject->SetVertex(first + 3, x + half, y + half, 0, kWhite, 1, 1, 0, 0, 0, 0);
  }
  m_pLoadingObject->Unlock(true);
  // The loaders report failure by a negative value, so they are tested with < 0 here and in the
  // other loading methods, not against K_OK.
  for (int g = 0; g < eLoadingGroupCount; ++g)
    if (AutoLoad3DObjectOneTextureFromParam(eLoadTextureFromPacker, m_pLoadingObject, kTextureFlags, kTextureFlags2,
                                            (DWORD)g, 0, kLoading, kLoadingKeys[g].szTexture,
                                            kLoadingKeys[g].szTextureDefault, params, si) < 0)
      return K_FAIL;
  return K_OK;
}

HRESULT CBackground::LoadTextures() {
  SharedInfos* si = m_pSharedInfos;
  C3DEngine* engine = si->m_p3DEngine;
  m_pBackgroundTexture = engine->CreateTexture(kTextureFlags, kTextureFlags2);
  if (!m_pBackgroundTexture ||
      AutoLoadTextureFromParam(eLoadTextureFromPacker, m_pBackgroundTexture, kLoading,
                               u"BACKGROUND_TEXTURE_FILE_NAME", u"dlg_background.png", si->m_pGameParams, si) < 0)
    return K_FAIL;
  // The level and logo textures are made empty and bound to their groups below. Later loads fill
  // the same texture objects, so the groups need no new binding when the picture changes.
  m_pLevelBackground = engine->CreateTexture(kTextureFlags, kTextureFlags2);
  m_pLogoTexture = engine->CreateTexture(kTextureFlags, kLogoTextureFlags2);
  if (!m_pLevelBackground || !m_pLogoTexture) return K_FAIL;
  // The abuse and black groups share one texture and differ only by the colour set before they are
  // drawn.
  if (m_pScreenObject->SetGroupTexture(m_pBackgroundTexture, eBackgroundAbuse, 0) < 0 ||
      m_pScreenObject->SetGroupTexture(m_pBackgroundTexture, eBackgroundBlack, 0) < 0 ||
      m_pScreenObject->SetGroupTexture(m_pLevelBackground, eBackgroundLevel, 0) < 0 ||
      m_pScreenObject->SetGroupTexture(m_pLogoTexture, eBackgroundLogo, 0) < 0)
    return K_FAIL;
  return K_OK;
}

// Answers an empty string, not null, for a bad place or missing game data, so callers may test the
// first character directly.
const WCHAR* CBackground::LogoName(int iPlace) const {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data || iPlace < 0 || iPlace >= LOGO_COUNT) return u"";
  return data->m_aszLogoTexture[iPlace];
}

// Every named logo must be in the packer; the splash files are looked for on the way, in the
// places of the first and second logos.
HRESULT CBackground::CheckIntroPictures() {
  SharedInfos* si = m_pSharedInfos;
  for (int place = 0; place < LOGO_COUNT; ++place) {
    const WCHAR* name = LogoName(place);
    // A named logo is checked even when a splash screen will take its place, so a splash file does
    // not excuse a missing logo.
    if (name[0]) {
      WCHAR key[kLogoKeyLength];
      LogoKey(name, key);
      if (AutoExistingFromParam(eLoadTextureFromPacker, kLogosIntro, key, u"", si->m_pGameParams, si) < 0)
        return K_FAIL;
    }
    if (place == 0) m_bSplash1 = SplashExists(1) ? 1 : 0;
    if (place == 1) m_bSplash2 = SplashExists(2) ? 1 : 0;
  }
  return K_OK;
}

HRESULT CBackground::LoadFirstIntroPicture() {
  // Splash screens come before logos. Splash 1 is preferred and gives place 0; splash 2 alone
  // gives place 1.
  if (m_bSplash1 || m_bSplash2) {
    const int splash = m_bSplash1 ? 1 : 2;
    if (LoadSplash(splash) != K_OK) return K_FAIL;
    m_nLogo = splash - 1;
    return K_OK;
  }
  for (int place = 0; place < LOGO_COUNT; ++place) {
    if (!LogoName(place)[0]) continue;
    m_nLogo = place;
    return LoadLogo(place);
  }
  // Having no picture at all is not an error: the texture stays unloaded and GetFirstLogo answers
  // -1.
  return K_OK;
}

bool CBackground::SplashExists(int iNumber) const {
  WCHAR path[MAX_PATH];
  const SharedInfos* si = m_pSharedInfos;
  // The name holds the virtual size, as in splashscreen_1_1024x768.jpg, so a splash screen counts
  // only for the size it was made for.
  const size_t length = FormatW(path, MAX_PATH, u"%ssplashscreen_%d_%dx%d.jpg", si->m_szDataPath, iNumber,
                                (int)si->m_wVirtualWidth, (int)si->m_wVirtualHeight);
  // A cut path names another file.
  if (length >= MAX_PATH - 1) return false;
  // Opening the file for reading is the whole test; the handle is closed at once and LoadSplash
  // opens the file again by name.
  FILE* file = _wfopen(path, u"rb");
  if (!file) return false;
  fclose(file);
  return true;
}

HRESULT CBackground::LoadSplash(int iNumber) {
  WCHAR path[MAX_PATH];
  const SharedInfos* si = m_pSharedInfos;
  // This pattern must stay the same as in SplashExists, whose answer decides whether this method
  // is called and which has already refused a path too long for the buffer.
  FormatW(path, MAX_PATH, u"%ssplashscreen_%d_%dx%d.jpg", si->m_szDataPath, iNumber, (int)si->m_wVirtualWidth,
          (int)si->m_wVirtualHeight);
  if (!m_pLogoTexture || m_pLogoTexture->LoadTextureFromFile(path) < 0) {
    PrintLog(si->m_szLogPath, true, u"# CBackground::LoadSplash failed! (\"%s\")\n", path);
    return K_FAIL;
  }
  return K_OK;
}

// The logo name only selects a key in the intro section of the params; the value of that key names
// the file to load.
HRESULT CBackground::LoadLogo(int iPlace) {
  if (!m_pLogoTexture) return K_FAIL;
  WCHAR key[kLogoKeyLength];
  LogoKey(LogoName(iPlace), key);
  return AutoLoadTextureFromParam(eLoadTextureFromPacker, m_pLogoTexture, kLogosIntro, key, u"",
                                  m_pSharedInfos->m_pGameParams, m_pSharedInfos) < 0
             ? K_FAIL
             : K_OK;
}

HRESULT CBackground::Unload() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  // Without an engine there is nobody to hand the objects to, so the pointers are left as they
  // are.
  if (!engine) return K_OK;
  if (m_pScreenObject) {
    m_pScreenObject->SetGroupTexture(nullptr, eBackgroundLevel, 0);
    engine->ReleaseObject(m_pScreenObject);
    m_pScreenObject = nullptr;
  }
  if (m_pLoadingObject) {
    engine->ReleaseObject(m_pLoadingObject);
    m_pLoadingObject = nullptr;
  }
  // The loop goes over the addresses of the members so that it can clear them too. A logo texture
  // already given up by ReleaseLogo is null here and is not released twice.
  for (C3DTexture** texture : {&m_pBackgroundTexture, &m_pLevelBackground, &m_pLogoTexture}) {
    if (*texture) engine->ReleaseTexture(*texture);
    *texture = nullptr;
  }
  return K_OK;
}

HRESULT CBackground::ShowIntroPicture(int iPlace, int iSplash) {
  // A splash number other than 0 skips the name test, because a splash screen can fill a place
  // that has no logo name.
  if (m_nLogo == iPlace || (!iSplash && !LogoName(iPlace)[0])) return K_FAIL;
  if ((iSplash ? LoadSplash(iSplash) : LoadLogo(iPlace)) != K_OK) return K_FAIL;
  // The place changes only after a successful load. With place 0 shown, ShowSecondLogo and a
  // second splash file call LoadSplash(2) and then store 1; a failure would leave 0.
  m_nLogo = iPlace;
  return K_OK;
}

// The flag is turned into a file number: 1 for the first place, 2 for the second, and 0 when a
// logo is to be used.
HRESULT CBackground::ShowFirstLogo() { return ShowIntroPicture(0, m_bSplash1 ? 1 : 0); }
HRESULT CBackground::ShowSecondLogo() { return ShowIntroPicture(1, m_bSplash2 ? 2 : 0); }
HRESULT CBackground::ShowThirdLogo() { return ShowIntroPicture(2, 0); }
HRESULT CBackground::ShowFourthLogo() { return ShowIntroPicture(3, 0); }

int CBackground::GetFirstLogo() const {
  // The place follows the Show methods too, so after a successful ShowSecondLogo this answers 1.
  return m_pLogoTexture && m_pLogoTexture->IsLoaded() ? m_nLogo : -1;
}

// Later calls stay harmless: RenderLogo draws nothing, the Show methods fail and GetFirstLogo
// answers -1.
void CBackground::ReleaseLogo() {
  if (!m_pLogoTexture) return;
  // The logo's group holds a reference too: the picture goes only when both are handed back.
  if (m_pScreenObject) m_pScreenObject->SetGroupTexture(nullptr, eBackgroundLogo, 0);
  if (C3DEngine* engine = m_pSharedInfos->m_p3DEngine) engine->ReleaseTexture(m_pLogoTexture);
  m_pLogoTexture = nullptr;
}

void CBackground::RenderLogo() {
  // After ReleaseLogo the group would show a white screen.
  if (!m_pScreenObject || !m_pLogoTexture) return;
  // A fade or the overlay may have left the shared colour black or red, which would tint the logo.
  m_pScreenObject->SetColor(kWhite);
  m_pScreenObject->RenderGroup(eBackgroundLogo);
}

int CBackground::TickLogoTimer() {
  m_fLogoTime += (float)m_pSharedInfos->m_dFrameFactor;
  // The limit itself is not enough, the time must pass it. With a limit of 90 and a frame factor
  // of 1, the first 90 calls answer 0 and the 91st answers 1.
  if (m_fLogoTime <= m_fLogoTicks) return 0;
  m_fLogoTime = 0.0f;
  return 1;
}

bool CBackground::IsLogoTimeOver() {
  // This adds to the same time as TickLogoTimer, so calling both in one frame counts that frame
  // twice.
  m_fLogoTime += (float)m_pSharedInfos->m_dFrameFactor;
  return m_fLogoTime > m_fLogoTicks;
}

HRESULT CBackground::SkipLogo() {
  // The time is put on the limit, not past it, so the next call with a positive frame factor ends
  // the logo.
  m_fLogoTime = m_fLogoTicks;
  return K_FAIL;
}

// The caller must hold the lock on the loading object. Only the texture coordinates change:
// mirrored, u runs from 1 to 0 across the quad while the corners stay in place.
void CBackground::SetLoadingMirror(int iGroup, bool bMirrored) {
  const int first = iGroup * kQuadVertices;
  const float left = bMirrored ? 1.0f : 0.0f, right = 1.0f - left;
  const Vec2 uv[kQuadVertices] = {{left, 0.0f}, {right, 0.0f}, {left, 1.0f}, {right, 1.0f}};
  for (int k = 0; k < kQuadVertices; ++k) m_pLoadingObject->SetVertexUV(first + k, &uv[k]);
}

void CBackground::ShuffleLoading() {
  // The lock is the last condition, so no early return leaves the mesh locked.
  if (!m_pLoadingObject || (!m_bSmallRandom && !m_bBigRandom) || m_pLoadingObject->Lock() != K_OK) return;
  // The threshold is the middle of the 32-bit range. Each picture takes its own random number, and
  // none is drawn for a picture whose flag is off.
  if (m_bSmallRandom) SetLoadingMirror(eLoadingSmall, RandomNext(m_pSharedInfos) >= 0x80000000u);
  if (m_bBigRandom) SetLoadingMirror(eLoadingBig, RandomNext(m_pSharedInfos) >= 0x80000000u);
  m_pLoadingObject->Unlock(true);
}

HRESULT CBackground::SetBackgroundTexture(const WCHAR* szName) {
  if (!m_pLevelBackground || !szName) return K_FAIL;
  // The texture's name is compared with the cut form of the new name, while the load below gets
  // the full one.
  const WCHAR* kept = CutTextureName(szName, m_pSharedInfos->m_iNameCut);
  if (m_pLevelBackground->m_szName && StrCmpW(m_pLevelBackground->m_szName, kept) == 0) return K_OK;
  return AutoLoadTexture(eLoadTextureFromPacker, m_pLevelBackground, szName, m_pSharedInfos) < 0 ? K_FAIL : K_OK;
}

void CBackground::RenderAbuseOverlay() {
  if (!m_pScreenObject) return;
  m_pScreenObject->SetColor(m_nAbuseColor);
  m_pScreenObject->RenderGroup(eBackgroundAbuse);
}

void CBackground::RenderFade(int iAlpha) {
  if (!m_pScreenObject) return;
  m_pScreenObject->SetColor(kBlack);
  // kBlack carries an alpha of 255, so the wanted alpha has to be set after the colour.
  m_pScreenObject->SetAlpha(iAlpha);
  m_pScreenObject->RenderGroup(eBackgroundBlack);
}

void CBackground::RenderLoadingScreen() {
  if (!m_pScreenObject || !m_pLoadingObject) return;
  m_pScreenObject->SetColor(kBlack);
  m_pScreenObject->RenderGroup(eBackgroundBlack);
  m_pLoadingObject->RenderGroup(eLoadingBig);
}

void CBackground::RenderLayers(bool bSmall, bool bBig, bool bBlack, bool bBackground) {
  if (!m_pScreenObject || !m_pLoadingObject) return;
  // The level texture exists from Load on, but it has no name until a background is loaded into
  // it; until then its quad is skipped.
  if (bBackground && m_pLevelBackground && m_pLevelBackground->m_szName && m_pLevelBackground->m_szName[0]) {
    m_pScreenObject->SetColor(kWhite);
    m_pScreenObject->RenderGroup(eBackgroundLevel);
  }
  if (bBlack) {
    m_pScreenObject->SetColor(kBlack);
    m_pScreenObject->RenderGroup(eBackgroundBlack);
  }
  if (bSmall) m_pLoadingObject->RenderGroup(eLoadingSmall);
  if (bBig) m_pLoadingObject->RenderGroup(eLoadingBig);
}
