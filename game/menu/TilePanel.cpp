/*
 * Builds and runs a paged grid of captioned picture tiles for panels that supply their entries
 * through GetEntry. With m_nEntries set, LoadTiles makes the caption popup, the root container and
 * one mesh with a four-vertex group for each entry; LayoutTiles then sizes the cells, fills the
 * quads and hangs a container for each page under the root. RunGrid turns the pages and reports
 * clicks, and RenderTiles draws the root. The entry index ties these steps together: it is the
 * mesh group, the type of the tile's container and the number a click answers.
 */
#include "TilePanel.h"

#include <cmath>
#include <new>

#include "Background.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "ManagedWorld.h"
#include "MenuDialog.h"
#include "PopupText.h"
#include "PrintTextCallback.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "StringTable.h"
#include "StringsManager.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"
#include "scene/3DContainer.h"

namespace {

const int kQuadVertices = 4;
// Captions are printed and measured at this part of the menu font size.
const float kCaptionScale = 0.75f;
const WORD kCaptionFlags = TEXT_SCREEN_CENTER_X | TEXT_SHADOW;

// Layout counts: at least one, at most as many as there are tiles, so a cell larger than the
// screen still shows one tile a page and a tiny one cannot overflow the page size.
DWORD CellsThatFit(float fSpace, float fCell, DWORD nLimit) {
  // A space of 1024 and a cell of 300 give floor(3.41) = 3. A cell size of zero or less takes the
  // limit instead of being divided by.
  double cells = fCell > 0.0f ? std::floor((double)fSpace / (double)fCell) : (double)nLimit;
  // The negated comparison also turns a NaN into 1, and LayoutTiles divides by the product of two
  // of these counts.
  if (!(cells >= 1.0)) cells = 1.0;
  if (cells > (double)nLimit) cells = (double)nLimit;
  return (DWORD)cells;
}

}  // namespace

CTilePanel::CTilePanel(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos),
      m_pTiles(nullptr),
      m_nEntries(0),
      m_nPage(0),
      m_nPages(0),
      m_pCaptionPopup(nullptr),
      m_pTileRoot(nullptr),
      m_pStrings(nullptr),
      m_nColumnsPerPage(0),
      m_nRowsPerPage(0),
      m_fCellWidth(0.0f),
      m_fCellHeight(0.0f) {}

CTilePanel::~CTilePanel() {
  // Only the two objects made with new are deleted here. The mesh and the containers came from the
  // engine and go back to it in Unload, which has to run first on a loaded panel.
  delete m_pCaptionPopup;
  delete m_pStrings;
}

HRESULT CTilePanel::Load() { return K_OK; }

HRESULT CTilePanel::Unload() {
  if (m_pCaptionPopup) {
    m_pCaptionPopup->Unload();
    delete m_pCaptionPopup;
    m_pCaptionPopup = nullptr;
  }
  ReleaseTiles();
  if (m_pStrings) {
    m_pStrings->Free();
    delete m_pStrings;
    m_pStrings = nullptr;
  }
  m_nEntries = m_nPage = m_nPages = 0;
  return K_OK;
}

void CTilePanel::ReleaseTiles() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  // The containers go before the mesh, because the shadow and picture objects under them refer to
  // it.
  if (m_pTileRoot && engine) engine->ReleaseContainer(m_pTileRoot);
  m_pTileRoot = nullptr;
  if (m_pTiles && engine) {
    // The textures are released through the mesh, so this must precede the release of the mesh
    // itself.
    m_pTiles->ReleaseTextures(0);
    engine->ReleaseObject(m_pTiles);
  }
  m_pTiles = nullptr;
}

void CTilePanel::Update() { Advance(); }

CHiddenObjectsWorld* CTilePanel::World() const { return GameWorld(m_pSharedInfos); }

CManagedWorld* CTilePanel::ManagedWorld() const {
  // A world of another class gives null here just as no world does, so callers test the result.
  return m_pSharedInfos ? dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld) : nullptr;
}

CMenuDialog* CTilePanel::Menu() const {
  CHiddenObjectsWorld* world = World();
  return world ? world->m_pMenuDialog : nullptr;
}

CBackground* CTilePanel::Background() const {
  CHiddenObjectsWorld* world = World();
  return world ? world->m_pBackground : nullptr;
}

void CTilePanel::PlayClickSound() {
  if (CMenuDialog* menu = Menu()) menu->PlayClickSound();
}

HRESULT CTilePanel::LoadStrings(int nLanguage, const WCHAR* szPart, bool* pbMissing) {
  *pbMissing = false;
  CManagedWorld* world = ManagedWorld();
  CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  const bool charset = world && world->m_iFontType == FONT_KIND_CHARSET;
  const WCHAR* code = nLanguage >= 0 && nLanguage < LANGUAGE_COUNT ? g_aLanguages[nLanguage].pszCode : u"";
  WCHAR file[64];
  FormatW(file, 64, u"_strings.%s%s%s", code, szPart, CStringsManager::Suffix(charset ? FONT_TYPE_CHARSET : 0));
  CStream* stream = strings ? strings->OpenTable(u"strings/", file, OPEN_RESOURCE_ANY) : nullptr;
  if (!stream) {
    *pbMissing = true;
    return K_FAIL;
  }
  // The table object is kept between loads and replaces its content only on success, so a damaged
  // file leaves the earlier strings readable.
  if (!m_pStrings) m_pStrings = new (std::nothrow) CStringTable(m_pSharedInfos);
  const HRESULT result = m_pStrings ? m_pStrings->Load(stream) : K_OUT_OF_MEMORY;
  // The opened stream belongs to this method and is closed and deleted whatever the load answered.
  stream->Close();
  delete stream;
  return result == K_OK ? K_OK : K_FAIL;
}

void CTilePanel::TakeCaption(TileEntry* pEntry, DWORD nString) {
  CManagedWorld* world = ManagedWorld();
  const CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  // The strings manager can put another unit in place of the bar; a zero in its symbol table means
  // the plain bar is used.
  const WCHAR bar = strings && strings->m_awSymbols[u'|'] ? strings->m_awSymbols[u'|'] : (WCHAR)u'|';
  StrCopyW(pEntry->m_szCaption, TILE_CAPTION_SIZE, m_pStrings ? m_pStrings->GetString(nString) : u"");
  // One unit replaces one unit, so the text is changed in place and keeps its length: "Big|Game"
  // becomes two lines.
  for (WCHAR* c = pEntry->m_szCaption; *c; ++c)
    if (*c == bar) *c = u'\n';
}

void CTilePanel::MeasureCaption(const WCHAR* szCaption, float* pfWidth, float* pfHeight) const {
  CManagedWorld* world = ManagedWorld();
  if (!world || !world->m_pFont) return;
  Vec3 size = {};
  world->m_pFont->MeasureText(&size, szCaption, kCaptionScale * world->m_menuFontSize.fWidth,
                              kCaptionScale * world->m_menuFontSize.fHeight);
  // These are running maxima: the caller sets the start values and passes the captions one after
  // another. Widths of 120, 90 and 150 starting from 0 leave 150. Without a font both values stay
  // as they were.
  if (size.x > *pfWidth) *pfWidth = size.x;
  if (size.y > *pfHeight) *pfHeight = size.y;
}

HRESULT CTilePanel::LoadTiles(const WCHAR* szSection, const WCHAR* szKeyPrefix, const WCHAR* szDefault) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  const GameData* data = m_pSharedInfos->m_pGameData;
  // The largest entry count gives 16384 * 4 = 65536 vertices, numbered 0 to 65535, the last number
  // 16 bits can hold.
  if (!engine || !data || m_nEntries > TILE_PANEL_MAX_ENTRIES) return K_FAIL;

  // The pointer is set without a look at its old value, so a loaded panel goes through Unload
  // before it is loaded again.
  m_pCaptionPopup = new (std::nothrow) CPopupText(m_pSharedInfos);
  if (!m_pCaptionPopup) return K_OUT_OF_MEMORY;
  PopupTextParts parts;
  parts.pBackground = Background();
  parts.pfTextDraw = PrintTextCallback;
  parts.pTextDrawData = m_pSharedInfos->m_pWorld;
  m_pCaptionPopup->SetParts(parts);
  if (m_pCaptionPopup->Load(data->m_fMoreGamesFontWidth, data->m_fMoreGamesFontHeight) != K_OK) return K_FAIL;

  m_pTileRoot = engine->CreateContainer(0, false);
  if (!m_pTileRoot) return K_FAIL;
  // A panel without entries has no page; its navigation row still closes it.
  if (m_nEntries == 0) return K_OK;

  m_pTiles = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  const int vertices = (int)m_nEntries * kQuadVertices;
  if (!m_pTiles || m_pTiles->Create(m_nEntries, vertices, vertices) != K_OK || m_pTiles->Lock() != K_OK)
    return K_FAIL;
  m_pTiles->SetSequentialIndices();
  // Group i starts at 4 * i, so entry 3 starts at 12, and its four vertices form a strip of two
  // triangles.
  for (int i = 0; i < (int)m_nEntries; ++i)
    m_pTiles->SetGroup(i, 0, vertices, i * kQuadVertices, kQuadVertices, 2, ePrimitiveTriangleStrip, eCullNone, i);
  // All corners start at the origin. A group that FillTileQuads later skips therefore has no area
  // and draws nothing.
  for (int v = 0; v < vertices; ++v) m_pTiles->SetVertex(v, 0, 0, 0, 0xFFFFFFFFu, 0, 0, 0, 0, 0, 0);
  m_pTiles->Unlock(true);

  WCHAR key[64];
  FormatW(key, 64, u"%s_%s", szKeyPrefix, CMenuDialog::PlatformKey(m_pSharedInfos));
  // The atlas has to be on the mesh before LayoutTiles runs, since the tile size is computed from
  // the texture's width and height.
  return AutoLoad3DObjectTextureFromParam(eLoadTextureFromPacker, m_pTiles, DIALOG_TEXTURE_FLAGS, DIALOG_TEXTURE_FLAGS2,
                                          0, szSection, key, szDefault, m_pSharedInfos->m_pGameParams,
                                          m_pSharedInfos) == K_OK
             ? K_OK
             : K_FAIL;
}

void CTilePanel::FillTileQuads(float hw, float hh, int nColumns, int nLines) {
  if (m_pTiles->Lock() != K_OK) return;
  for (DWORD i = 0; i < m_nEntries; ++i) {
    const TileEntry* entry = GetEntry(i);
    // A disabled entry keeps its empty group.
    if (!entry || !entry->m_bEnabled) continue;
    // The cell is turned into texture coordinates from 0 to 1: column 2 of 4 spans u from 0.5 to
    // 0.75.
    const float u0 = (float)entry->m_nColumn / (float)nColumns, v0 = (float)entry->m_nLine / (float)nLines;
    const float u1 = (float)(entry->m_nColumn + 1) / (float)nColumns;
    const float v1 = (float)(entry->m_nLine + 1) / (float)nLines;
    const int v = (int)i * kQuadVertices;
    // The corners run left to right and then down, the order the strip needs. They are centred on
    // zero, so the position of the tile's container is the middle of its picture.
    m_pTiles->SetVertex(v, -hw, -hh, 0, 0xFFFFFFFFu, u0, v0, 0, 0, 0, 0);
    m_pTiles->SetVertex(v + 1, hw, -hh, 0, 0xFFFFFFFFu, u1, v0, 0, 0, 0, 0);
    m_pTiles->SetVertex(v + 2, -hw, hh, 0, 0xFFFFFFFFu, u0, v1, 0, 0, 0, 0);
    m_pTiles->SetVertex(v + 3, hw, hh, 0, 0xFFFFFFFFu, u1, v1, 0, 0, 0, 0);
  }
  m_pTiles->Unlock(true);
}

HRESULT CTilePanel::AddTile(C3DContainer* pPage, DWORD nEntry, DWORD nSlot, float hw, float hh,
                            float fCaptionHeight) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  CManagedWorld* world = ManagedWorld();
  const float W = m_pSharedInfos->m_wVirtualWidth;
  const float cw = m_fCellWidth, ch = m_fCellHeight;
  // The entry index becomes the container's type, which RunGrid reads back to name the clicked
  // tile.
  C3DContainer* tile = engine->CreateContainer(nEntry, false);
  if (!tile) return K_FAIL;
  // Slots fill a row before the next one starts: with 3 columns, slot 5 is column 2 of row 1.
  const DWORD col = nSlot % m_nColumnsPerPage, row = nSlot / m_nColumnsPerPage;
  // Moving the tile up by half the caption height makes room for the caption below the picture.
  // The position is relative to the page.
  const Vec3 at = {(float)col * cw, (float)row * ch - fCaptionHeight / 2, 0.0f};
  tile->SetPosition(&at);
  // The hit area is kept inside the cell: with a cell 200 wide and a caption 40 high, rx is 80
  // rather than 100.
  const float rx = cw / 2 - fCaptionHeight / 2, ry = ch / 2 - fCaptionHeight / 2;
  const float hit[4] = {rx, ry, rx, ry};
  tile->SetHitRect(hit);
  // Until it is attached the new container has no parent to release it, so a failure gives it back
  // here. The three children below follow the same rule.
  if (pPage->AttachChild(tile, true) != K_OK) {
    engine->ReleaseContainer(tile);
    return K_FAIL;
  }

  // The shadow is the entry's own picture in the shadow colour, moved by 0.15 of the half size:
  // 9.6 for an hw of 64. A shadow, picture or caption that cannot be made is left out without
  // failing the tile.
  if (C3DContainerObject* shadow = engine->CreateContainerObject(0xFFFFFFFFu, false)) {
    shadow->SetObject(m_pTiles);
    shadow->SetGroup((int)nEntry);
    shadow->SetColor(TILE_SHADOW_COLOR, false, 0);
    const Vec3 offset = {0.15f * hw, 0.15f * hh, 0.0f};
    shadow->SetPosition(&offset);
    if (tile->AttachChild(shadow, true) != K_OK) engine->ReleaseContainer(shadow);
  }
  if (C3DContainerObject* picture = engine->CreateContainerObject(0xFFFFFFFFu, false)) {
    picture->SetObject(m_pTiles);
    picture->SetGroup((int)nEntry);
    if (tile->AttachChild(picture, true) != K_OK) engine->ReleaseContainer(picture);
  }
  if (C3DContainerText* caption = engine->CreateContainerText(0xFFFFFFFFu, false)) {
    caption->SetDrawCallback(PrintTextCallback);
    caption->SetUserData(m_pSharedInfos->m_pWorld);
    if (world)
      caption->SetScale(kCaptionScale * world->m_menuFontSize.fWidth, kCaptionScale * world->m_menuFontSize.fHeight);
    caption->SetFlags(kCaptionFlags);
    // The caption is centred across the screen's width, so starting it half a screen to the left
    // brings its middle under the tile's.
    const Vec3 below = {-W / 2, hh, 0.0f};
    caption->SetPosition(&below);
    caption->SetText(GetEntry(nEntry)->m_szCaption);
    if (tile->AttachChild(caption, true) != K_OK) engine->ReleaseContainer(caption);
  }
  return K_OK;
}

void CTilePanel::LayoutTiles(DWORD nShown, int nColumns, int nLines, float fCaptionWidth, float fCaptionHeight) {
  // A panel without entries has no mesh and leaves here, with its page count still as it was.
  if (!m_pTiles || !m_pTileRoot || nColumns <= 0 || nLines <= 0) return;
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  CManagedWorld* world = ManagedWorld();
  CMenuDialog* menu = Menu();
  const C3DTexture* atlas = m_pTiles->GetTexture(0, 0);
  const float W = m_pSharedInfos->m_wVirtualWidth, H = m_pSharedInfos->m_wVirtualHeight;
  // Half the size of one atlas cell: a width of 1024 in 4 columns gives 128. Without a texture
  // both halves are 0 and the captions alone set the cell's width.
  const float hw = (atlas ? (float)atlas->m_wWidth : 0.0f) / (float)nColumns / 2;
  const float hh = (atlas ? (float)atlas->m_wHeight : 0.0f) / (float)nLines / 2;
  FillTileQuads(hw, hh, nColumns, nLines);
  // The pages of an earlier layout are dropped first, so the layout can be repeated on the same
  // root.
  engine->ReleaseContainerChildren(m_pTileRoot);

  const float menuFontHeight = world ? world->m_menuFontSize.fHeight : 0.0f;
  // The wider of picture and caption decides, with a quarter added as a gap: 256 against 200 gives
  // 320.
  m_fCellWidth = 1.25f * (2 * hw > fCaptionWidth ? 2 * hw : fCaptionWidth);
  m_fCellHeight = 1.1f * (kCaptionScale * menuFontHeight * 0.5f + 2 * hh + fCaptionHeight);
  const float closeY = menu ? menu->m_aNavButtons[0].m_vPosition.y : H;
  // The strip kept for the navigation row is twice the button's distance from the bottom edge.
  // With H 768 and closeY 728 it is 80, and the page below is moved up by half of that.
  const float margin = 2 * (H - closeY);
  const DWORD limit = nShown ? nShown : 1;
  m_nColumnsPerPage = CellsThatFit(W, m_fCellWidth, limit);
  m_nRowsPerPage = CellsThatFit(H - margin, m_fCellHeight, limit);
  const DWORD perPage = m_nColumnsPerPage * m_nRowsPerPage;
  // Rounds up without adding to nShown: 10 tiles at 6 a page give 1 + 1 = 2 pages.
  m_nPages = nShown / perPage + (nShown % perPage ? 1 : 0);
  // The current page survives a new layout as long as it still exists.
  if (m_nPage >= m_nPages) m_nPage = 0;

  // This is the middle of the first tile, placed so that the grid is centred. Three columns of 300
  // on a width of 1024 start at (1024 - 600) / 2 = 212.
  const Vec3 pageAt = {(W - (float)(m_nColumnsPerPage - 1) * m_fCellWidth) / 2,
                       (H - (float)(m_nRowsPerPage - 1) * m_fCellHeight) / 2 - margin / 2, 0.0f};
  DWORD entry = 0;
  for (DWORD p = 1; p <= m_nPages; ++p) {
    // Page types start at m_nEntries, above the tile types 0 to m_nEntries - 1, so the two never
    // share a value.
    C3DContainer* page = engine->CreateContainer(p * m_nEntries, false);
    if (!page) return;
    page->SetPosition(&pageAt);
    if (m_pTileRoot->AttachChild(page, true) != K_OK) {
      engine->ReleaseContainer(page);
      return;
    }
    // The entry index runs on across pages, while the slot advances for enabled entries only, so a
    // disabled entry leaves no hole. nShown has to equal the number of enabled entries, or the
    // page count will not match.
    for (DWORD slot = 0; slot < perPage && entry < m_nEntries; ++entry) {
      const TileEntry* e = GetEntry(entry);
      if (!e || !e->m_bEnabled) continue;
      if (AddTile(page, entry, slot++, hw, hh, fCaptionHeight) != K_OK) return;
    }
  }
  ShowPage(m_nPage);
}

void CTilePanel::ShowPage(DWORD nPage) {
  if (!m_pTileRoot) return;
  // The pages are the root's children in page order.
  DWORD i = 0;
  // A page number beyond the last child hides every page.
  for (const ListNode* n = m_pTileRoot->m_listChildren.m_pFirst; n; n = n->pNext, ++i)
    static_cast<C3DContainer*>(n->pValue)->SetVisible(i == nPage);
}

int CTilePanel::RunGrid(int* pnClickedTile) {
  *pnClickedTile = -1;
  CMenuDialog* menu = Menu();
  if (!menu) return NAV_NONE;
  menu->HideNavButtons();
  // Adding 1 to the page, rather than taking 1 from the count, avoids an unsigned wrap when there
  // are no pages.
  menu->ShowNavButtons(m_nPage != 0, m_nPage + 1 < m_nPages, true);
  menu->UpdateNavButtons();
  if (m_pTileRoot) {
    // The matrices are brought up to date before the pick, which tests the tiles where they now
    // stand.
    m_pTileRoot->UpdateWorldMatrix();
    // A completed click on a tile ends the frame's work here, before the navigation buttons are
    // asked.
    if (C3DContainer* tile = menu->PickCompletedClick(m_pTileRoot)) {
      *pnClickedTile = (int)tile->GetType();
      return NAV_NONE;
    }
  }
  const int nav = menu->GetClickedNavButton();
  if (nav == NAV_PREV) {
    PlayClickSound();
    if (m_nPage > 0) --m_nPage;
    ShowPage(m_nPage);
  } else if (nav == NAV_NEXT_CLOSE) {
    PlayClickSound();
    // On the last page the number stays, but the button's id is still returned for the caller to
    // act on.
    if (m_nPage + 1 < m_nPages) ++m_nPage;
    ShowPage(m_nPage);
  }
  return nav;
}

void CTilePanel::RenderTiles() {
  if (CBackground* background = Background()) background->RenderFade(255);
  if (m_pTileRoot) m_pTileRoot->Render(0);
}
