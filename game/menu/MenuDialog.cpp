/*
 * Reads the menu's configuration and string ids, loads its textures and frames, and builds the
 * vertex quads that its pictures are drawn with. Load runs the steps in a fixed order: sizes
 * first, then frames and textures, then the quads made from those sizes, and last the button bar,
 * which points at both. Unload releases what Load made and sets the pointers to null. The quad
 * shapes are addressed by number, so the order in which FillQuadShapes writes them is shared with
 * the code that picks a shape for a node.
 */
#include "MenuDialog.h"

#include <cstdint>
#include <initializer_list>
#include <new>

#include "GameData.h"
#include "ManagedWorld.h"
#include "NinePartFrame.h"
#include "Params.h"
#include "PrintTextCallback.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "WideText.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const WCHAR kSection[] = u"MENU_DIALOG";
const WCHAR kCreditsSection[] = u"LOGOS_CREDITS";
const WCHAR kMoreGamesSection[] = u"MORE_GAMES";

// Ties a slot of m_apTextures to the parameter that names its picture and to the file used when
// the parameter is absent.
struct TextureKey {
  int nSlot;
  const WCHAR* szKey;
  const WCHAR* szDefault;
};

// Listed row by row from the upper left corner to the lower right one; each name is the fallback
// for the frame part at the same index.
const WCHAR* const kFrameDefaults[eNinePartCount] = {
    u"dlg_up_left.png",     u"dlg_up.png",     u"dlg_up_right.png",
    u"dlg_left.png",        u"dlg_body.png",   u"dlg_right.png",
    u"dlg_bottom_left.png", u"dlg_bottom.png", u"dlg_bottom_right.png",
};

// Always from the packer, in this order.
const TextureKey kMenuTextureKeys[] = {
    {eMenuTextureNav, u"BUTTONS_NAV_TEXTURE_FILE_NAME", u"buttons.nav.png"},
    {eMenuTextureCollection, u"COLLECTION_BUTTON_TEXTURE_FILE_NAME", u"buttons.lyx.png"},
    {eMenuTextureExtended, u"EXTENDED_EDITION_BUTTON_TEXTURE_FILE_NAME", u"extended.edition.png"},
    {eMenuTextureProfiles, u"BUTTONS_PROFILES_TEXTURE_FILE_NAME", u"buttons.profiles.png"},
    {eMenuTextureModes, u"BUTTONS_MODES_TEXTURE_FILE_NAME", u"buttons.modes.png"},
    {eMenuTextureLanguages, u"BUTTONS_LANGS_TEXTURE_FILE_NAME", u"buttons.langs.png"},
};

const WCHAR kPlatformLogoDefault[] = u"logo_platform.png";

float ReadFloat(CParams* params, const WCHAR* section, const WCHAR* key, float fDefault) {
  return params ? params->GetFloat(section, key, fDefault) : fDefault;
}

}  // namespace

// A world that is absent or not a CManagedWorld counts as Win32, and so does a platform number
// outside the table, so the index stays within g_aPlatforms.
const WCHAR* CMenuDialog::PlatformKey(SharedInfos* pSharedInfos) {
  CManagedWorld* world = pSharedInfos ? dynamic_cast<CManagedWorld*>(pSharedInfos->m_pWorld) : nullptr;
  const int platform = world ? world->m_iPlatform : PLATFORM_WIN32;
  return g_aPlatforms[platform >= 0 && platform < PLATFORM_COUNT ? platform : PLATFORM_WIN32].szKey;
}

// The empty initialisers set every texture and bar button pointer to null. Unload and the bar
// functions test for null, so they also work on a menu whose Load stopped early.
CMenuDialog::CMenuDialog(SharedInfos* pSharedInfos)
    : CDialog(pSharedInfos),
      m_apTextures(),
      m_pButtonBar(nullptr),
      m_fBigHalf(0.0f),
      m_pCreditsLogos(nullptr),
      m_nWebStep(0),
      m_fCreditsHalf(0.0f),
      m_fCollectionHalfWidth(0.0f),
      m_fCollectionHalfHeight(0.0f),
      m_fExtendedHalfWidth(0.0f),
      m_fExtendedHalfHeight(0.0f),
      m_fPlatformHalfWidth(0.0f),
      m_fPlatformHalfHeight(0.0f),
      m_apBarButtons(),
      m_afSliderSoundValue{-1.0f, -1.0f, -1.0f},
      m_aBuilt(),
      m_nBuilt(0) {}

CMenuDialog::~CMenuDialog() {}

HRESULT CMenuDialog::Read(CStream* pStream) {
  // CDialog::Read overwrites these two fields before the string ids are read, so their old values
  // are kept to be put back if the ids turn out short.
  const float scale = m_fScale;
  const WORD sound = m_nClickSound;
  if (CDialog::Read(pStream) != K_OK) return K_FAIL;
  int32_t ids[MENU_ITEM_COUNT];
  bool whole = true;
  // The ids go to a local array first; the loop ends at the first short read and leaves the table
  // in use untouched.
  for (int i = 0; i < MENU_ITEM_COUNT && whole; ++i) whole = ReadValue(pStream, &ids[i]);
  int* table = whole ? new (std::nothrow) int[MENU_ITEM_COUNT] : nullptr;
  if (!table) {
    m_fScale = scale;
    m_nClickSound = sound;
    return K_FAIL;
  }
  for (int i = 0; i < MENU_ITEM_COUNT; ++i) table[i] = ids[i];
  // The old table goes only once the new one is complete, so m_pnStringIds never points at a
  // half-filled table.
  delete[] m_pnStringIds;
  m_pnStringIds = table;
  return K_OK;
}

// The parameters give full sizes and the fields keep halves, because the quads are laid out around
// their centre: a BIG_BUTTON_WIDTH of 128 becomes 64, and the quad runs from -64 to 64. Has to run
// before FillQuadShapes and BuildButtonBar, which use these fields.
void CMenuDialog::ReadConfiguration() {
  CParams* p = m_pSharedInfos->m_pGameParams;
  m_fWidthBorderRatio = ReadFloat(p, kSection, u"DLG_WIDTH_EXTRA_BORDER_RATIO", 3.0f);
  m_fHeightFontRatio = ReadFloat(p, kSection, u"DLG_HEIGHT_EXTRA_FONT_RATIO", 1.8f);
  m_fNormalHalf = ReadFloat(p, kSection, u"NORMAL_BUTTON_WIDTH", 64.0f) / 2;
  m_fSmallHalf = ReadFloat(p, kSection, u"SMALL_BUTTON_WIDTH", 32.0f) / 2;
  m_fBigHalf = ReadFloat(p, kSection, u"BIG_BUTTON_WIDTH", 128.0f) / 2;
  m_fSmallBorderX = ReadFloat(p, kSection, u"SMALL_BUTTON_BORDER_RATIO_X", 0.25f);
  m_fSmallBorderY = ReadFloat(p, kSection, u"SMALL_BUTTON_BORDER_RATIO_Y", 0.15f);
  m_fSpacing = ReadFloat(p, kSection, u"SPACING_BUTTONS", 0.04f);
  // Row k holds the X and Y keys of m_aNavButtons[k], so the rows must keep the order of the
  // navigation button ids.
  static const WCHAR* const kNavKeys[NAV_BUTTON_COUNT][2] = {
      {u"NAV_CLOSE_BUTTON_POS_X", u"NAV_CLOSE_BUTTON_POS_Y"},
      {u"NAV_NEXT_EX_BUTTON_POS_X", u"NAV_NEXT_EX_BUTTON_POS_Y"},
      {u"NAV_NEXT_BUTTON_POS_X", u"NAV_NEXT_BUTTON_POS_Y"},
      {u"NAV_PREV_BUTTON_POS_X", u"NAV_PREV_BUTTON_POS_Y"},
  };
  for (int k = 0; k < NAV_BUTTON_COUNT; ++k)
    m_aNavButtons[k].m_vPosition = {ReadFloat(p, kSection, kNavKeys[k][0], 1.0f),
                                    ReadFloat(p, kSection, kNavKeys[k][1], 1.0f), 0.0f};
  m_fSliderHalfWidth = ReadFloat(p, kSection, u"BUTTONS_SLIDER_WIDTH", 1.0f) / 2;
  m_fSliderHalfHeight = ReadFloat(p, kSection, u"BUTTONS_SLIDER_HEIGHT", 1.0f) / 2;
  m_fCollectionHalfWidth = ReadFloat(p, kSection, u"COLLECTION_BUTTON_SIZE_WIDTH", 1.0f) / 2;
  m_fCollectionHalfHeight = ReadFloat(p, kSection, u"COLLECTION_BUTTON_SIZE_HEIGHT", 1.0f) / 2;
  m_fExtendedHalfWidth = ReadFloat(p, kSection, u"EXTENDED_EDITION_BUTTON_SIZE_WIDTH", 1.0f) / 2;
  m_fExtendedHalfHeight = ReadFloat(p, kSection, u"EXTENDED_EDITION_BUTTON_SIZE_HEIGHT", 1.0f) / 2;
  m_fCreditsHalf = ReadFloat(p, kCreditsSection, u"CREDITS_BUTTON_SIZE", 1.0f) / 2;
}

HRESULT CMenuDialog::LoadFrames() {
  CManagedWorld* world = ManagedWorld();
  // Without a managed world to ask, the frame textures come from the packer.
  const DWORD road = world ? world->ResourceMode() : (DWORD)eLoadTextureFromPacker;
  // Both frames show the same nine shared textures.
  for (CNinePartFrame** frame : {&m_pTextFrame, &m_pButtonFrame}) {
    *frame = new (std::nothrow) CNinePartFrame(m_pSharedInfos);
    if (!*frame || (*frame)->CreateFromParams(road, kSection, kFrameDefaults, m_pSharedInfos->m_pGameParams) != K_OK)
      return K_FAIL;
  }
  return K_OK;
}

HRESULT CMenuDialog::LoadMenuTextures() {
  for (const TextureKey& key : kMenuTextureKeys) {
    m_apTextures[key.nSlot] =
        AutoLoadTextureFromParamEx(eLoadTextureFromPacker, DIALOG_TEXTURE_FLAGS, DIALOG_TEXTURE_FLAGS2, kSection, key.szKey,
                                   key.szDefault, m_pSharedInfos->m_pGameParams, m_pSharedInfos);
    if (!m_apTextures[key.nSlot]) return K_FAIL;
  }
  return K_OK;
}

HRESULT CMenuDialog::LoadPlatformLogo() {
  CParams* params = m_pSharedInfos->m_pGameParams;
  WCHAR key[64];
  // For Win32 the key becomes PLATFORM_TEXTURE_FILE_NAME_WIN32.
  FormatW(key, 64, u"PLATFORM_TEXTURE_FILE_NAME_%s", PlatformKey(m_pSharedInfos));
  WCHAR name[MAX_PATH];
  StrCopyW(name, MAX_PATH, kPlatformLogoDefault);
  // The name is fetched here only for the size written in it; the loader below looks the same key
  // up again for the picture. A name ending in ".256x64.png" gives half sizes of 128 and 32.
  if (params) params->GetString(kMoreGamesSection, key, kPlatformLogoDefault, name, MAX_PATH);
  // The picture's size is in its name; without one the logo is a -1 x -1 quad.
  int size[2];
  GetSizeFromFileName(size, name);
  m_fPlatformHalfWidth = size[0] / 2.0f;
  m_fPlatformHalfHeight = size[1] / 2.0f;
  m_apTextures[eMenuTexturePlatform] =
      AutoLoadTextureFromParamEx(eLoadTextureFromPacker, DIALOG_TEXTURE_FLAGS, DIALOG_TEXTURE_FLAGS2, kMoreGamesSection, key,
                                 kPlatformLogoDefault, params, m_pSharedInfos);
  return m_apTextures[eMenuTexturePlatform] ? K_OK : K_FAIL;
}

HRESULT CMenuDialog::Load() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  GameData* data = m_pSharedInfos->m_pGameData;
  // The engine creates the games texture here and all the nodes of the bar, so nothing is
  // attempted without it.
  if (!engine) return K_FAIL;
  ReadConfiguration();
  if (LoadFrames() != K_OK || CDialog::Load() != K_OK) return K_FAIL;
  SetTextCallback(&PrintTextCallback);
  if (LoadMenuTextures() != K_OK || LoadPlatformLogo() != K_OK) return K_FAIL;
  // With both networks off, or without game data, this slot stays null and the two social buttons
  // are built with a null texture; ShowBarButtons never shows them in that case.
  if (data && (data->m_bEnableFacebook || data->m_bEnableTwitter)) {
    m_apTextures[eMenuTextureSocial] =
        AutoLoadTextureFromParamEx(eLoadTextureFromPacker, DIALOG_TEXTURE_FLAGS, DIALOG_TEXTURE_FLAGS2, kSection,
                                   u"BUTTONS_SOCIAL_TEXTURE_FILE_NAME", u"buttons.social.png",
                                   m_pSharedInfos->m_pGameParams, m_pSharedInfos);
    if (!m_apTextures[eMenuTextureSocial]) return K_FAIL;
  }
  // Filled when a mini-game needs its buttons.
  m_apTextures[eMenuTextureGames] = engine->CreateTexture(DIALOG_TEXTURE_FLAGS, DIALOG_TEXTURE_FLAGS2);
  if (!m_apTextures[eMenuTextureGames]) return K_FAIL;
  // CreateItems has to come before FillQuadShapes, which writes into m_pItemQuads, and
  // LoadPlatformLogo before both, since shape 42 takes its size from the logo's file name.
  if (CreateItems(MENU_QUAD_SHAPES) != K_OK) return K_FAIL;
  FillQuadShapes();
  return BuildButtonBar();
}

namespace {

struct QuadShape {
  float hw, hh;
  float u0, v0, u1, v1;
};

// Cell i of an n x n grid, row by row.
QuadShape GridCell(int i, int n, float hw, float hh) {
  // Cell 6 of a 4 x 4 grid is column 2, row 1: u runs from 0.5 to 0.75 and v from 0.25 to 0.5.
  const float step = 1.0f / (float)n;
  const float u = (float)(i % n) * step, v = (float)(i / n) * step;
  return {hw, hh, u, v, u + step, v + step};
}

}  // namespace

// The index of a shape is the group number given to SetGroup, so moving a shape changes the
// picture of every node that uses its number. Shape 0 is a whole texture, 1 to 4 are the cells of
// a 2 x 2 sheet, 5 to 20 those of a 4 x 4 sheet at normal size and 21 to 36 the same cells at big
// size. The rest are single pictures.
void CMenuDialog::FillQuadShapes() {
  if (!m_pItemQuads || m_pItemQuads->Lock() != K_OK) return;
  QuadShape shapes[MENU_QUAD_SHAPES];
  const float n = m_fNormalHalf, b = m_fBigHalf, s = m_fSmallHalf;
  shapes[0] = {n, n, 0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) shapes[1 + i] = GridCell(i, 2, n, n);
  for (int i = 0; i < 16; ++i) shapes[5 + i] = GridCell(i, 4, n, n);
  for (int i = 0; i < 16; ++i) shapes[21 + i] = GridCell(i, 4, b, b);
  // Cells 10 and 15 of the 4 x 4 sheet, at the small size; the corner button of the bar uses shape
  // 38.
  shapes[37] = GridCell(2 * 4 + 2, 4, s, s);
  shapes[38] = GridCell(3 * 4 + 3, 4, s, s);
  shapes[39] = {m_fCollectionHalfWidth, m_fCollectionHalfHeight, 0, 0, 1, 1};
  shapes[40] = {m_fExtendedHalfWidth, m_fExtendedHalfHeight, 0, 0, 1, 1};
  shapes[41] = {m_fCreditsHalf, m_fCreditsHalf, 0, 0, 1, 1};
  shapes[42] = {m_fPlatformHalfWidth, m_fPlatformHalfHeight, 0, 0, 1, 1};
  for (int g = 0; g < MENU_QUAD_SHAPES; ++g) {
    // Shape g owns the vertices 4g to 4g + 3, so the last one, 42, ends at vertex 171. Negative y
    // is paired with v0, the top of the picture, as y grows downwards.
    const QuadShape& q = shapes[g];
    // Top-left, top-right, bottom-left, bottom-right: one strip of two triangles.
    m_pItemQuads->SetVertex(4 * g, -q.hw, -q.hh, 0, DIALOG_COLOR_WHITE, q.u0, q.v0, 0, 0, 0, 0);
    m_pItemQuads->SetVertex(4 * g + 1, q.hw, -q.hh, 0, DIALOG_COLOR_WHITE, q.u1, q.v0, 0, 0, 0, 0);
    m_pItemQuads->SetVertex(4 * g + 2, -q.hw, q.hh, 0, DIALOG_COLOR_WHITE, q.u0, q.v1, 0, 0, 0, 0);
    m_pItemQuads->SetVertex(4 * g + 3, q.hw, q.hh, 0, DIALOG_COLOR_WHITE, q.u1, q.v1, 0, 0, 0, 0);
  }
  m_pItemQuads->Unlock(true);
}

// The slot becomes null even when the engine is already gone, so a second call on it does nothing.
void CMenuDialog::ReleaseTextureSlot(int nSlot) {
  C3DTexture*& texture = m_apTextures[nSlot];
  if (texture && m_pSharedInfos->m_p3DEngine) m_pSharedInfos->m_p3DEngine->ReleaseTexture(texture);
  texture = nullptr;
}

HRESULT CMenuDialog::Unload() {
  for (int slot = 0; slot < eMenuTextureSlots; ++slot) ReleaseTextureSlot(slot);
  if (m_pButtonBar && m_pSharedInfos->m_p3DEngine) m_pSharedInfos->m_p3DEngine->ReleaseContainer(m_pButtonBar);
  m_pButtonBar = nullptr;
  // These pointers only refer to nodes attached to the bar, so they are cleared with it and not
  // released one by one.
  for (C3DContainerObject*& button : m_apBarButtons) button = nullptr;
  // Its texture slots were emptied by the loop above, which leaves it just the container to
  // release.
  ReleaseCreditsLogos();
  return CDialog::Unload();
}

