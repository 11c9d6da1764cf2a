/*
 * Runs the in-game bar that lists the objects to find, and the menubar with its buttons beside it.
 * Load reads the settings, builds the quads, frame and nodes, then lays out the bar for a height
 * mode. The item list is the shared state: AddItem and RemoveItem change counts and fade states,
 * Update steps them and stores visibility and offsets, and RenderItems draws from those results.
 * Pointer calls and UpdateScroll share the scroll of an overlong name. Write and Read carry the
 * list through a profile.
 */
#include "Toolbar.h"

#include <cmath>
#include <new>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "InertiaPosition.h"
#include "Level.h"
#include "Log.h"
#include "NinePartFrame.h"
#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "StringsManager.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "menu/MenuDialog.h"
#include "load/AutoLoad.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"
#include "scene/3DContainer.h"

namespace {

const WCHAR kToolbar[] = u"TOOLBAR";
const WCHAR kMenubar[] = u"MENUBAR";
// These flags describe quads whose vertices are set at load or on a mode change, not in each
// frame.
const DWORD kQuadCreateFlags = OBJECT_STATIC_QUAD_CREATE_FLAGS;
const DWORD kTexturedRenderFlags = OBJECT_STATIC_QUAD_RENDER_FLAGS;
// The bar under the list is not blended.
const DWORD kBarRenderFlags = OBJECT_STATIC_QUAD_RENDER_FLAGS & ~OBJECT_RENDER_ALPHA_BLEND;
const DWORD kTextureFlags = 1;
const DWORD kTextureFlags2 = 0x52;
// Marks the nodes that are no button; OnMenubarClick compares the picked node's type with it.
const DWORD kNodeId = 0xFFFFFFFF;
const float kButtonHitHeight = 1.1f;
// Bytes of one item in the profile block.
const DWORD kItemRecordSize = 44;
const float kAutoScrollWait = 0.01f;
const float kAutoScrollSpeed = 2.0f;
const float kReleaseFall = 0.1f;
const float kInertiaShare = 0.75f;
const WORD kTextFlags = TEXT_CENTER_X | TEXT_CENTER_Y;
const WORD kMessageFlags = TEXT_SCREEN_CENTER_X;
const WCHAR kMissingGameString[] = u"MISSING GAME STRING !!!";

const WCHAR* const kFrameDefaults[eNinePartCount] = {
    u"toolbar_up_left.png",     u"toolbar_up.png",     u"toolbar_up_right.png",
    u"toolbar_left.png",        u"toolbar_body.png",   u"toolbar_right.png",
    u"toolbar_bottom_left.png", u"toolbar_bottom.png", u"toolbar_bottom_right.png",
};

// The quarter of the 2 x 2 button atlas each group shows: u and v of its top-left corner.
const float kButtonCells[eMenubarButtonCount][2] = {{0.0f, 0.0f}, {0.0f, 0.5f}, {0.5f, 0.0f}, {0.5f, 0.5f}, {0.5f, 0.5f}};

DWORD Opaque(int r, int g, int b) {
  // Each channel is cut to its low 8 bits, so a setting of 300 becomes 44 and -1 becomes 255.
  return 0xFF000000u | ((DWORD)(r & 0xFF) << 16) | ((DWORD)(g & 0xFF) << 8) | (DWORD)(b & 0xFF);
}

DWORD ColorParam(const CParams* params, const WCHAR* prefix, int r, int g, int b) {
  WCHAR key[96];
  int c[3] = {r, g, b};
  const WCHAR* names[3] = {u"R", u"G", u"B"};
  for (int i = 0; i < 3; ++i) {
    // The prefix TOOLBAR_TEXT_FADE_COLOR reads TOOLBAR_TEXT_FADE_COLOR_R, _G and _B; a key that is
    // absent keeps its default channel.
    FormatW(key, 96, u"%s_%s", prefix, names[i]);
    if (params) c[i] = params->GetInt(kToolbar, key, c[i]);
  }
  return Opaque(c[0], c[1], c[2]);
}

float FloatParam(const CParams* params, const WCHAR* section, const WCHAR* key, float def) {
  return params ? params->GetFloat(section, key, def) : def;
}

// The quad from (x0, y0) to (x1, y1), one strip from its top-left corner.
void PlaceQuad(C3DObject* object, int first, float x0, float y0, float x1, float y1, DWORD color, float u0,
               float v0, float u1, float v1) {
  // Vertices run top-left, top-right, bottom-left, bottom-right, the order a four-vertex triangle
  // strip needs to cover the rectangle. The caller must hold the object's lock.
  object->SetVertex(first, x0, y0, 0, color, u0, v0, 0, 0, 0, 0);
  object->SetVertex(first + 1, x1, y0, 0, color, u1, v0, 0, 0, 0, 0);
  object->SetVertex(first + 2, x0, y1, 0, color, u0, v1, 0, 0, 0, 0);
  object->SetVertex(first + 3, x1, y1, 0, color, u1, v1, 0, 0, 0, 0);
}

// One quad of a single group, as the menubar and the bar are.
C3DObject* NewQuadObject(C3DEngine* engine, DWORD renderFlags) {
  C3DObject* object = engine->CreateObject(kQuadCreateFlags, renderFlags);
  if (!object || object->Create(1, 4, 4) != K_OK || object->Lock() != K_OK) {
    // A half-made object is released here because the caller receives just a null pointer.
    if (object) engine->ReleaseObject(object);
    return nullptr;
  }
  object->SetSequentialIndices();
  object->SetGroup(0, 0, 4, 0, 4, 2, ePrimitiveTriangleStrip, eCullCCW, -1);
  // The object is handed over still locked, so the caller fills in the vertices and must call
  // Unlock on its success and failure paths alike.
  return object;
}

// text + (1 - phase) x (fade - text) per channel, signed; a phase out of [0, 1] is held at
// its end.
DWORD BlendColor(DWORD text, DWORD fade, float phase) {
  // Phase 1 gives the text color and phase 0 the fade color. With phase 0.25, a channel going from
  // 0 to 255 becomes 191 and one going from 255 to 0 becomes 63. The negated comparison also turns
  // a phase that is not a number into t = 0.
  float t = 1.0f - phase;
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  DWORD out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Signed integers let b - a go below zero when the fade channel is the darker one; unsigned
    // arithmetic would wrap.
    const int a = (int)((text >> shift) & 0xFF), b = (int)((fade >> shift) & 0xFF);
    out |= (DWORD)(int)((float)a + t * (float)(b - a)) << shift;
  }
  return out;
}

template <typename T>
bool Field(CStream* pStream, T* pValue, bool bWrite) {
  // One call serves both directions, so the reading and writing order of the item fields cannot
  // drift apart.
  return bWrite ? WriteValue(pStream, *pValue) : ReadValue(pStream, pValue);
}

// The 44 bytes of one item, read or written in the same order.
bool ItemFields(CStream* s, ToolbarItem* i, bool w) {
  // The field order is the profile format. The sizes add up to kItemRecordSize: 4 + 2 + 2 for key,
  // level and picture, 4 for the count, 16 for the four measures, 4 for the state and 12 for
  // phase, offset and slide. Changing a field means changing that constant, and profiles already
  // written no longer match. m_bVisible is not part of it.
  return Field(s, &i->m_nKey, w) && Field(s, &i->m_wLevel, w) && Field(s, &i->m_wPicture, w) &&
         Field(s, &i->m_nCount, w) && Field(s, &i->m_fTextWidth, w) && Field(s, &i->m_fTextHeight, w) &&
         Field(s, &i->m_fPictureWidth, w) && Field(s, &i->m_fPictureHeight, w) && Field(s, &i->m_nState, w) &&
         Field(s, &i->m_fPhase, w) && Field(s, &i->m_fOffset, w) && Field(s, &i->m_fSlide, w);
}

}  // namespace

CToolbar::CToolbar(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos),
      m_bChanged(0),
      m_nTextFadeColor(0xFFFF0000),
      m_fFadeInSpeed(0.0f),
      m_fRenderSpeed(0.0f),
      m_fHighlightSpeed(0.0f),
      m_fFadeOutSpeed(0.0f),
      m_fSpeedFactor(1.0f),
      m_pBarObject(nullptr),
      m_pFrame(nullptr),
      m_heights{},
      m_nHeightMode(TOOLBAR_MODE_NONE),
      m_fBorderHeight(0.0f),
      m_pMenubarObject(nullptr),
      m_fMenubarWidth(0.0f),
      m_pButtonsObject(nullptr),
      m_nItemCount(0),
      m_fStartX(0.0f),
      m_fSeparatorX(0.0f),
      m_fAvailableWidth(0.0f),
      m_bShown(1),
      m_nMaxVisible(0),
      m_bCentred(0),
      m_nLiveItems(0),
      m_bDragging(0),
      m_fScroll(0.0f),
      m_pInertia(nullptr),
      m_fScrollTimer(0.0f),
      m_nScrollState(0),
      m_fRelease(0.0f),
      m_pRoot(nullptr) {}

CToolbar::~CToolbar() {
  // Frees the items, the inertia helper and the frame. The engine objects and the node tree are
  // released in Unload, which has to run while the engine still exists.
  FreeItems();
  delete m_pInertia;
  delete m_pFrame;
}

// ---- Load ----

HRESULT CToolbar::LoadSettings() {
  // Without parameters the defaults below are used. This must come before SetHeightMode, which
  // takes sizes and colors from m_heights. The speeds are phase steps per unit of frame factor:
  // 0.1 takes a phase from 1 to 0 in about ten frames at factor 1.
  const CParams* params = m_pSharedInfos->m_pGameParams;
  m_nTextFadeColor = ColorParam(params, u"TOOLBAR_TEXT_FADE_COLOR", 255, 0, 0);
  m_fFadeInSpeed = FloatParam(params, kToolbar, u"TOOLBAR_FADE_IN_SPEED", 0.1f);
  m_fRenderSpeed = FloatParam(params, kToolbar, u"TOOLBAR_RENDER_SPEED", 0.1f);
  m_fHighlightSpeed = FloatParam(params, kToolbar, u"TOOLBAR_HIGHLIGHT_SPEED", 0.1f);
  m_fFadeOutSpeed = FloatParam(params, kToolbar, u"TOOLBAR_FADE_OUT_SPEED", 0.1f);
  m_heights[TOOLBAR_MODE_TEXTS] = {FloatParam(params, kToolbar, u"TOOLBAR_HEIGHT_SIMPLE_TEXTS_SIZE", 45.0f),
                                   ColorParam(params, u"TOOLBAR_HEIGHT_SIMPLE_TEXTS_COLOR", 0, 0, 0),
                                   ColorParam(params, u"TOOLBAR_HEIGHT_SIMPLE_TEXTS_TEXT_COLOR", 0, 0, 0)};
  m_heights[TOOLBAR_MODE_IMAGES] = {
      FloatParam(params, kToolbar, u"TOOLBAR_HEIGHT_IMAGES_AND_TEXTS_SIZE", 90.0f),
      ColorParam(params, u"TOOLBAR_HEIGHT_IMAGES_AND_TEXTS_COLOR", 255, 255, 255),
      ColorParam(params, u"TOOLBAR_HEIGHT_IMAGES_AND_TEXTS_TEXT_COLOR", 255, 255, 255)};
  m_fBorderHeight = FloatParam(params, kToolbar, u"TOOLBAR_BORDER_HEIGHT_REF", 22.0f);
  return K_OK;
}

HRESULT CToolbar::CreateMenubar() {
  SharedInfos* si = m_pSharedInfos;
  m_pMenubarObject = NewQuadObject(si->m_p3DEngine, kTexturedRenderFlags);
  if (!m_pMenubarObject) return K_FAIL;
  if (AutoLoad3DObjectTextureFromParam(eLoadTextureFromPacker, m_pMenubarObject, kTextureFlags, kTextureFlags2, 0,
                                       kMenubar, u"MENUBAR_TEXTURE_FILE_NAME", u"menubar.png", si->m_pGameParams,
                                       si) != K_OK) {
    // NewQuadObject returned the object locked. It stays in the member after a failure, so Unload
    // can still release it.
    m_pMenubarObject->Unlock(true);
    return K_FAIL;
  }
  WCHAR name[MAX_PATH] = {};
  if (si->m_pGameParams)
    si->m_pGameParams->GetString(kMenubar, u"MENUBAR_TEXTURE_FILE_NAME", u"menubar.png", name, MAX_PATH);
  else
    StrCopyW(name, MAX_PATH, u"menubar.png");
  int size[2];
  // The quad's size is taken from the texture's file name, not from the loaded image. A negative
  // size makes the whole toolbar load fail.
  CMenuDialog::GetSizeFromFileName(size, name);
  if (size[0] < 0 || size[1] < 0) {
    m_pMenubarObject->Unlock(true);
    PrintLog(si->m_szLogPath, false, u"# CToolbar::Load \"%s\" invalid file format, must be \"name.WidthxHeight.ext\"\n",
             name);
    return K_FAIL;
  }
  // This width is the left edge of the bar and enters the item layout, the centring and the
  // pointer tests, so it must be known before the bar is laid out.
  m_fMenubarWidth = (float)size[0];
  PlaceQuad(m_pMenubarObject, 0, 0, 0, (float)size[0], (float)size[1], 0xFFFFFFFF, 0, 0, 1, 1);
  m_pMenubarObject->Unlock(true);
  return K_OK;
}

HRESULT CToolbar::CreateBar() {
  m_pBarObject = NewQuadObject(m_pSharedInfos->m_p3DEngine, kBarRenderFlags);
  if (!m_pBarObject) return K_FAIL;
  // The vertices are still unset here; SetHeightMode locks the quad again and fills them in when a
  // mode is chosen.
  m_pBarObject->Unlock(true);
  return K_OK;
}

HRESULT CToolbar::CreateFrame() {
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  // The world decides how resources are loaded; without a managed world the packer is used.
  const DWORD road = world ? world->ResourceMode() : (DWORD)RESOURCE_MODE_PACKER;
  m_pFrame = new (std::nothrow) CNinePartFrame(m_pSharedInfos);
  return m_pFrame ? m_pFrame->CreateFromParams(road, kToolbar, kFrameDefaults, m_pSharedInfos->m_pGameParams) : K_FAIL;
}

HRESULT CToolbar::CreateButtons() {
  SharedInfos* si = m_pSharedInfos;
  C3DEngine* engine = si->m_p3DEngine;
  m_pButtonsObject = engine->CreateObject(kQuadCreateFlags, kTexturedRenderFlags);
  // Each button is one group with four vertices of its own, so group k starts at vertex 4 * k.
  const int vertices = 4 * eMenubarButtonCount;
  if (!m_pButtonsObject || m_pButtonsObject->Create(eMenubarButtonCount, vertices, vertices) != K_OK ||
      m_pButtonsObject->Lock() != K_OK)
    return K_FAIL;
  m_pButtonsObject->SetSequentialIndices();
  const float h = FloatParam(si->m_pGameParams, kMenubar, u"BUTTON_WIDTH", 32.0f) / 2;
  for (int k = 0; k < eMenubarButtonCount; ++k) {
    const float u = kButtonCells[k][0], v = kButtonCells[k][1];
    // The quads are centred on the origin, so a node's position is the middle of its button. A
    // texture step of 0.5 covers one cell of the atlas.
    PlaceQuad(m_pButtonsObject, 4 * k, -h, -h, h, h, 0xFFFFFFFF, u, v, u + 0.5f, v + 0.5f);
    m_pButtonsObject->SetGroup(k, 0, vertices, 4 * k, 4, 2, ePrimitiveTriangleStrip, eCullNone, k);
  }
  m_pButtonsObject->Unlock(true);
  if (AutoLoad3DObjectTextureFromParam(eLoadTextureFromPacker, m_pButtonsObject, kTextureFlags, kTextureFlags2, 0,
                                       kMenubar, u"BUTTONS_MENU_TEXTURE_1_FILE_NAME", u"buttons.ingame.png",
                                       si->m_pGameParams, si) != K_OK)
    return K_FAIL;
  // The pause group gets a texture of its own, which is why it can share an atlas cell with
  // another group.
  return AutoLoad3DObjectOneTextureFromParam(eLoadTextureFromPacker, m_pButtonsObject, kTextureFlags, kTextureFlags2,
                                             eMenubarPause, 0, kMenubar, u"BUTTONS_MENU_TEXTURE_2_FILE_NAME",
                                             u"buttons.modes.png", si->m_pGameParams, si) == K_OK
             ? K_OK
             : K_FAIL;
}

// Builds the tree that RenderMenubar draws and OnMenubarClick picks from: the root, the menubar
// picture, then one node per button. The nodes refer to the menubar and button objects, so those
// must have been created first.
HRESULT CToolbar::CreateNodes() {
  SharedInfos* si = m_pSharedInfos;
  C3DEngine* engine = si->m_p3DEngine;
  const CParams* params = si->m_pGameParams;
  m_pRoot = engine->CreateContainer(kNodeId, false);
  if (!m_pRoot) return K_FAIL;
  C3DContainerObject* menubar = engine->CreateContainerObject(kNodeId, false);
  if (!menubar) return K_FAIL;
  menubar->SetObject(m_pMenubarObject);
  if (m_pRoot->AttachChild(menubar, true) != K_OK) {
    // Unload releases the root alone, so a node that was not attached has to be released here.
    engine->ReleaseContainer(menubar);
    return K_FAIL;
  }
  const Vec3 places[3] = {
      {FloatParam(params, kMenubar, u"OBJCTIF_BUTTON_POS_X", 0.0f), FloatParam(params, kMenubar, u"OBJCTIF_BUTTON_POS_Y", 0.0f), 0.0f},
      {FloatParam(params, kMenubar, u"ZOOM_BUTTON_POS_X", 0.0f), FloatParam(params, kMenubar, u"ZOOM_BUTTON_POS_Y", 0.0f), 0.0f},
      {FloatParam(params, kMenubar, u"PAUSE_BUTTON_POS_X", 0.0f), FloatParam(params, kMenubar, u"PAUSE_BUTTON_POS_Y", 0.0f), 0.0f}};
  const float h = FloatParam(params, kMenubar, u"BUTTON_WIDTH", 32.0f) / 2;
  // The hit area is slightly taller than the picture: a BUTTON_WIDTH of 32 gives half extents of
  // 16 across and 17.6 up and down.
  const float hit[4] = {h, kButtonHitHeight * h, h, kButtonHitHeight * h};
  for (int k = 0; k < eMenubarButtonCount; ++k) {
    C3DContainerObject* node = engine->CreateContainerObject((DWORD)k, false);
    if (!node) return K_FAIL;
    node->SetObject(m_pButtonsObject);
    node->SetGroup(k);
    // Integer division pairs the buttons on one place: 0 and 1 take the first, 2 and 3 the second,
    // 4 the third. UpdateMenubarButtons then shows one of each pair.
    node->SetPosition(&places[k / 2]);
    node->SetHitRect(hit);
    if (m_pRoot->AttachChild(node, true) != K_OK) {
      engine->ReleaseContainer(node);
      return K_FAIL;
    }
  }
  return K_OK;
}

HRESULT CToolbar::Load() {
  SharedInfos* si = m_pSharedInfos;
  if (!si->m_p3DEngine) return K_FAIL;
  LoadSettings();
  // The order matters: the nodes below need the menubar and button objects, and the layout needs
  // the menubar's width and the settings just read. After a failure the parts already made stay in
  // their members for Unload.
  if (CreateMenubar() != K_OK || CreateBar() != K_OK || CreateFrame() != K_OK || CreateButtons() != K_OK)
    return K_FAIL;
  delete m_pInertia;
  m_pInertia = new (std::nothrow) CInertiaPosition(si);
  if (!m_pInertia || m_pInertia->Load() != K_OK) {
    PrintLog(si->m_szLogPath, false, u"# CHiddenObjectsWorld::Load failed! CToolbar toolbar error\n");
    return K_FAIL;
  }
  if (CreateNodes() != K_OK) return K_FAIL;
  const CParams* params = si->m_pGameParams;
  m_fStartX = FloatParam(params, kToolbar, u"TOOLBAR_TEXT_SIZE_START_X", 1.0f);
  m_fSeparatorX = FloatParam(params, kToolbar, u"TOOLBAR_TEXT_SIZE_SEPARATOR_X", 1.0f);
  // With a virtual width of 1024, a menubar of 200 and a start of 1, 822 units remain.
  m_fAvailableWidth = si->m_wVirtualWidth - m_fMenubarWidth - 2 * m_fStartX;
  // Comes last because it fills the bar quad and lays out the frame, which must both exist by now.
  SetHeightMode(TOOLBAR_MODE_TEXTS);
  return K_OK;
}

HRESULT CToolbar::Unload() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (engine) {
    if (m_pBarObject) engine->ReleaseObject(m_pBarObject);
    if (m_pMenubarObject) engine->ReleaseObject(m_pMenubarObject);
    if (m_pButtonsObject) engine->ReleaseObject(m_pButtonsObject);
    if (m_pRoot) engine->ReleaseContainer(m_pRoot);
  }
  // The frame and the inertia helper get their own release calls before they are deleted, with or
  // without an engine.
  if (m_pFrame) m_pFrame->Release();
  delete m_pFrame;
  if (m_pInertia) m_pInertia->Unload();
  delete m_pInertia;
  FreeItems();
  // The members are cleared so that the destructor, or another Unload, does not free them again.
  m_pBarObject = nullptr;
  m_pMenubarObject = nullptr;
  m_pButtonsObject = nullptr;
  m_pRoot = nullptr;
  m_pFrame = nullptr;
  m_pInertia = nullptr;
  return K_OK;
}

void CToolbar::Render() {}

// ---- The list ----

void CToolbar::FreeItems() {
  // The item is deleted first and its node dropped after it; RemoveCurrent hands back the next
  // value, which drives the loop.
  for (void* v = m_listItems.GetFirst(); v; v = m_listItems.RemoveCurrent()) delete static_cast<ToolbarItem*>(v);
  m_nItemCount = 0;
}

void CToolbar::Clear() { FreeItems(); }

ToolbarItem* CToolbar::FirstItem(int nKey) {
  // Walks the nodes directly and leaves the list's own cursor alone, which Update depends on
  // during its walk. The key alone identifies an entry; level and picture are not compared.
  for (ListNode* n = m_listItems.m_pFirst; n; n = n->pNext)
    if (static_cast<ToolbarItem*>(n->pValue)->m_nKey == nKey) return static_cast<ToolbarItem*>(n->pValue);
  return nullptr;
}

float CToolbar::LayoutWidth(const ToolbarItem& item) const {
  // The width an item takes in the row: the picture's in the pictures mode, where the count's
  // width is left out, and the text's otherwise.
  return m_nHeightMode == TOOLBAR_MODE_IMAGES ? item.m_fPictureWidth : item.m_fTextWidth;
}

float CToolbar::GetBarHeight() const {
  // 0 until a height mode is set, which puts the bar's upper edge at the bottom of the screen.
  return m_nHeightMode >= 0 && m_nHeightMode < TOOLBAR_MODE_COUNT ? m_heights[m_nHeightMode].fSize : 0.0f;
}

void CToolbar::ItemText(const ToolbarItem& item, bool bCountOnly, WCHAR* pszOut, size_t nCapacity) {
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  pszOut[0] = 0;
  // A count of 3 writes "3 x " before the name. A count of 1 or 0 has no prefix, and then the name
  // is written even when bCountOnly is set.
  if (item.m_nCount > 1) {
    FormatW(pszOut, nCapacity, u"%d x ", (int)item.m_nCount);
    if (world && world->m_iFontType == FONT_KIND_CHARSET && strings) strings->TranslateText(pszOut);
    if (bCountOnly) return;
  }
  // The sign is tested before the cast, since a negative key would otherwise become a huge index.
  const bool known = strings && item.m_nKey >= 0 && (DWORD)item.m_nKey < strings->m_nCount;
  StrCatW(pszOut, nCapacity, known ? strings->GetString(item.m_nKey) : kMissingGameString);
}

void CToolbar::MeasureItem(ToolbarItem* pItem, bool bSlide) {
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  const GameData* data = m_pSharedInfos->m_pGameData;
  // Without a font or game data the old measures stay, including those read from a profile.
  if (!world || !world->m_pFont || !data) return;
  WCHAR text[1024];
  // In the pictures mode a count stands before the picture; the name is never written.
  ItemText(*pItem, m_nHeightMode == TOOLBAR_MODE_IMAGES && pItem->m_nCount > 1, text, 1024);
  Vec3 size = {};
  world->m_pFont->MeasureText(&size, text, data->m_fToolbarFontWidth, data->m_fToolbarFontHeight);
  const float oldWidth = pItem->m_fTextWidth;
  pItem->m_fTextWidth = size.x;
  pItem->m_fTextHeight = size.y;
  // Sliding starts when the prefix disappears, that is when the count has dropped to 1 or 0;
  // between larger counts the width changes at once.
  if (pItem->m_nCount > 1 || !bSlide || !(size.x > 0.0f)) return;
  pItem->m_fPhase = 1.0f;
  // The width that has vanished. In the texts mode a line shrinking from 90 to 60 gives a slide of
  // 30, which StepItem lets run out so the items behind do not jump. In the pictures mode the
  // count disappears altogether, so its full old width is used.
  pItem->m_fSlide = m_nHeightMode == TOOLBAR_MODE_IMAGES ? oldWidth : oldWidth - size.x;
}

void CToolbar::AddItem(int nKey, WORD wLevel, WORD wPicture, const Vec2* pSize, bool bAppear) {
  const Vec2 size = pSize ? *pSize : Vec2{0.0f, 0.0f};
  // A key already listed raises the count instead of adding a second entry. The entry keeps its
  // first level and picture, while its picture size grows to the larger value on each axis.
  if (ToolbarItem* item = FirstItem(nKey)) {
    if (size.x > item->m_fPictureWidth) item->m_fPictureWidth = size.x;
    if (size.y > item->m_fPictureHeight) item->m_fPictureHeight = size.y;
    ++item->m_nCount;
    MeasureItem(item, false);
    return;
  }
  ToolbarItem* item = new (std::nothrow) ToolbarItem();
  if (!item) return;
  item->m_nCount = 1;
  item->m_nKey = nKey;
  item->m_wLevel = wLevel;
  item->m_wPicture = wPicture;
  item->m_nState = bAppear ? eItemAppearing : eItemShown;
  MeasureItem(item, false);
  item->m_fPictureWidth = size.x;
  item->m_fPictureHeight = size.y;
  // The item belongs to the list once it is added; until then it has to be deleted here.
  if (m_listItems.AddTail(item) != K_OK) {
    delete item;
    return;
  }
  ++m_nItemCount;
}

bool CToolbar::RemoveItem(int nKey, WORD, WORD, bool bFade) {
  // Below 2 just when the bar is hidden and fewer than two entries are left; in that case the
  // entry is deleted without a fade.
  const int others = m_bShown ? 2 : (m_nItemCount < 2 ? m_nItemCount : 2);
  ToolbarItem* item = FirstItem(nKey);
  if (!item) {
    // An unknown key still sends the scroll back to its start.
    ResetScroll();
    return false;
  }
  // Takes one copy off the count. The test for 0 matters because an entry stays listed while it
  // fades, and a further call must not take its count below zero.
  if (item->m_nCount > 0 && --item->m_nCount == 0) {
    if (!bFade || others < 2) {
      m_listItems.Remove(item);
      delete item;
      --m_nItemCount;
      // True means the list has run out, here or a few lines below where its one remaining entry
      // has just begun to fade.
      return m_nItemCount == 0;
    }
    // In the texts mode a found name first runs through the highlight color and then fades out; a
    // picture starts shrinking straight away. The entry stays in the list, and in m_nItemCount,
    // until Update sees its fade end.
    item->m_nState = m_nHeightMode == TOOLBAR_MODE_IMAGES ? eItemFadingOut : eItemFound;
    item->m_fPhase = 1.0f;
    if (m_nItemCount == 1) return true;
  }
  // The text may have lost its count prefix, so it is measured again with the slide allowed.
  MeasureItem(item, true);
  // State 3 eases the automatic scroll back to the start, and it needs its timer to begin at 0.
  m_nScrollState = 3;
  m_fScrollTimer = 0.0f;
  return false;
}

BYTE CToolbar::FindItem(int nKey, WORD, WORD) {
  const ToolbarItem* item = FirstItem(nKey);
  // Tells whether the entry is on show; 0 stands both for a missing key and for an entry waiting
  // behind the others.
  return item ? item->m_bVisible : 0;
}

void CToolbar::StartItemFade(int nKey, WORD, WORD) {
  if (ToolbarItem* item = FirstItem(nKey)) {
    // The flash runs its phase from 1 down to 0, after which StepItem puts the entry back to
    // shown.
    item->m_nState = eItemFlash;
    item->m_fPhase = 1.0f;
  }
}

int CToolbar::GetTotalCount() {
  int total = 0;
  // Adds up copies, not entries: 3 of one key and 1 of another give 4. An entry that is fading out
  // after its last copy was found adds 0.
  for (ListNode* n = m_listItems.m_pFirst; n; n = n->pNext) total += (int)static_cast<ToolbarItem*>(n->pValue)->m_nCount;
  return total;
}

void CToolbar::MeasureAll() {
  // Needed after something the measures depend on has changed, such as the height mode; no slide
  // is started.
  for (ListNode* n = m_listItems.m_pFirst; n; n = n->pNext) MeasureItem(static_cast<ToolbarItem*>(n->pValue), false);
}

void CToolbar::ResetScroll() {
  m_fScroll = 0.0f;
  m_fScrollTimer = 0.0f;
  m_nScrollState = 0;
}

HRESULT CToolbar::SetHeightMode(int nMode) {
  // Choosing the current mode again is refused as well, so a caller that wants to force the layout
  // must leave the mode first, as Read does. Items already listed are not measured again here.
  if (nMode == m_nHeightMode || nMode < 0 || nMode >= TOOLBAR_MODE_COUNT) return K_FAIL;
  m_nHeightMode = nMode;
  const SharedInfos* si = m_pSharedInfos;
  const ToolbarHeight& height = m_heights[nMode];
  const float width = si->m_wVirtualWidth - m_fMenubarWidth;
  // The bar fills the bottom of the screen to the right of the menubar. On a 1024 x 768 screen
  // with a menubar of 200 and a bar of 90, the centre is (612, 723) and the bar covers x 200 to
  // 1024 and y 678 to 768.
  const Vec3 centre = {(si->m_wVirtualWidth + m_fMenubarWidth) / 2, si->m_wVirtualHeight - height.fSize / 2, 0.0f};
  if (m_pBarObject && m_pBarObject->Lock() == K_OK) {
    PlaceQuad(m_pBarObject, 0, -width / 2, -height.fSize / 2, width / 2, height.fSize / 2, height.nBarColor, 0, 0, 0, 0);
    m_pBarObject->Unlock(true);
    m_pBarObject->UseOwnMatrix();
    m_pBarObject->Identity();
    m_pBarObject->SetPosition(&centre);
  }
  if (m_pFrame) {
    m_pFrame->Layout(width, height.fSize, m_fBorderHeight, 0xFFFFFFFF);
    m_pFrame->SetPosition(&centre);
  }
  return K_OK;
}

// ---- Update ----

bool CToolbar::StepItem(ToolbarItem* pItem, float fWidth, float* pShift) {
  // Advances one item's state by a frame. pShift collects how far the items behind are pulled
  // left, since RenderItems subtracts the offset from x. The result is false when the item has
  // finished fading and the caller must delete it. Items in the found and fading-out states do not
  // count as live.
  const double f = m_pSharedInfos->m_dFrameFactor;
  const double scaled = m_fSpeedFactor * f;
  switch (pItem->m_nState) {
    case eItemAppearing:
      ++m_nLiveItems;
      m_bChanged = 1;
      pItem->m_fPhase = (float)(pItem->m_fPhase + m_fFadeInSpeed * scaled);
      if (pItem->m_fPhase > 1.0f) {
        pItem->m_nState = eItemShown;
        pItem->m_fPhase = 1.0f;
      }
      break;
    case eItemShown: {
      ++m_nLiveItems;
      pItem->m_fPhase = (float)(pItem->m_fPhase - m_fRenderSpeed * scaled);
      if (pItem->m_fPhase < 0.0f) {
        pItem->m_fPhase = 0.0f;
        pItem->m_fSlide = 0.0f;
      }
      // The phase shrinks the slide towards 0. With a slide of 30 and a phase of 0.5, g is 15, so
      // this item and those behind it are drawn 15 further right and glide into place.
      const float g = pItem->m_fSlide * pItem->m_fPhase;
      pItem->m_fOffset -= g;
      *pShift -= g;
      break;
    }
    case eItemFound:
      pItem->m_fPhase = (float)(pItem->m_fPhase - m_fHighlightSpeed * scaled);
      if (pItem->m_fPhase < 0.0f) {
        // The highlight is over; the same phase now starts again from 1 for the fade-out.
        pItem->m_nState = eItemFadingOut;
        pItem->m_fPhase = 1.0f;
        m_bChanged = 1;
      }
      break;
    case eItemFadingOut:
      m_bChanged = 1;
      // As the phase falls, the gap closes. With a width of 80, a separator of 10 and a phase of
      // 0.25, the shift grows by 70, so the next item stands 20 after this one's start. At phase 0
      // it stands exactly there, and deleting the item causes no jump.
      pItem->m_fPhase = (float)(pItem->m_fPhase - m_fFadeOutSpeed * scaled);
      // Gone: the items behind already stand where it was.
      if (pItem->m_fPhase < 0.0f) return false;
      *pShift += (1.0f - pItem->m_fPhase) * fWidth + m_fSeparatorX;
      break;
    case eItemFlash:
      ++m_nLiveItems;
      // The flash does not use m_fSpeedFactor, so it keeps its pace whatever the speed factor is.
      pItem->m_fPhase = (float)(pItem->m_fPhase - m_fHighlightSpeed * f);
      if (pItem->m_fPhase < 0.0f) {
        pItem->m_nState = eItemShown;
        pItem->m_fPhase = 1.0f;
        m_bChanged = 1;
      }
      break;
    default:
      break;
  }
  return true;
}

void CToolbar::CentreItems(float fUsedWidth) {
  // Half of the space left over. The used width carries a separator after its last item, which is
  // taken off first. With 822 available, a start of 1, a separator of 10 and 410 used, the shift
  // is (821 - 400) / 2 = 210.5. A smaller offset moves the items right.
  const float shift = ((m_fAvailableWidth - m_fStartX) - (fUsedWidth - m_fSeparatorX)) / 2;
  for (ListNode* n = m_listItems.m_pFirst; n; n = n->pNext) {
    ToolbarItem* item = static_cast<ToolbarItem*>(n->pValue);
    if (item->m_bVisible) item->m_fOffset -= shift;
  }
}

void CToolbar::Update() {
  // The change flag and the live count describe this one frame, so both start again here.
  m_bChanged = 0;
  m_nLiveItems = 0;
  float cursor = m_fMenubarWidth + m_fStartX, shift = 0.0f, used = 0.0f;
  DWORD visible = 0;
  CList holding;
  // The walk frees and moves nodes, so it keeps the list's own cursor.
  void* v = m_listItems.GetFirst();
  while (v) {
    ToolbarItem* item = static_cast<ToolbarItem*>(v);
    const float w = LayoutWidth(*item);
    if (visible < m_nMaxVisible) {
      // The first item is accepted whatever its width. Otherwise one overlong name would be sent
      // to the back and the row could stay empty; UpdateScroll and RenderItems scroll such a name
      // instead.
      if (cursor + w < m_fAvailableWidth || m_listItems.m_pCurrent == m_listItems.m_pFirst) {
        item->m_bVisible = 1;
      } else {
        // It does not fit: it goes behind the others.
        item->m_bVisible = 0;
        // Kept aside until the walk ends, because an item added to the tail now would be met again
        // in the same walk.
        holding.AddTail(item);
        v = m_listItems.RemoveCurrent();
        continue;
      }
    } else if (!item->m_bVisible) {
      // The limit holds back new items; those already visible are still stepped and keep their
      // place. With a limit of 0 no further item becomes visible.
      v = m_listItems.GetNext();
      continue;
    }
    // Set before the step, so the item takes the shift of those in front of it and its own change
    // reaches the ones behind.
    item->m_fOffset = shift;
    if (!StepItem(item, w, &shift)) {
      // RemoveCurrent drops the node and moves the cursor to the next one, so GetNext must not be
      // called after it.
      delete item;
      --m_nItemCount;
      v = m_listItems.RemoveCurrent();
      continue;
    }
    cursor += w + m_fSeparatorX;
    used += w + m_fSeparatorX;
    ++visible;
    v = m_listItems.GetNext();
  }
  // The items that did not fit go to the end in their old order, so the next ones in line get
  // their chance in the next frame.
  for (void* h = holding.GetFirst(); h; h = holding.RemoveCurrent()) m_listItems.AddTail(h);
  // Comes after the walk because it needs the final used width and changes offsets the walk has
  // set.
  if (m_bCentred) CentreItems(used);
  UpdateScroll();
}

void CToolbar::UpdateScroll() {
  if (!m_listItems.m_pFirst) return;
  const double f = m_pSharedInfos->m_dFrameFactor;
  // Scrolling concerns the first item alone. A name 500 wide in 400 units gives a limit of -100: a
  // scroll of 0 shows its start and -100 its end.
  const float first = LayoutWidth(*static_cast<ToolbarItem*>(m_listItems.m_pFirst->pValue));
  const float limit = m_fAvailableWidth - first;
  const bool tooWide = first > m_fAvailableWidth;
  // After a release the scroll eases back inside its range.
  if (m_fRelease > 0.0f && !m_bDragging && tooWide) {
    // m_fRelease falls from 1 to 0, so the ease grows. At factor 1, a scroll of 50 past the start
    // becomes 45 and then 36, and the last step takes it to 0.
    m_fRelease = (float)(m_fRelease - kReleaseFall * f);
    if (m_fRelease < 0.0f) m_fRelease = 0.0f;
    const float ease = 1.0f - m_fRelease;
    if (m_fScroll < limit) {
      m_fScroll += (limit - m_fScroll) * ease;
      // The inertia is stopped, or it would go on pushing the scroll out of its range while this
      // pulls it back.
      if (m_pInertia) m_pInertia->Stop();
    } else if (m_fScroll > 0.0f) {
      m_fScroll -= m_fScroll * ease;
      if (m_pInertia) m_pInertia->Stop();
    }
  }
  if (m_pInertia) {
    Vec3 offset = {};
    m_pInertia->GetOffset(&offset);
    m_fScroll += kInertiaShare * offset.x;
  }
  // The automatic scroll stands still during a drag, so it does not work against the pointer.
  if (m_bDragging || !tooWide) return;
  // The automatic scroll: wait, run to the end, wait, ease back to the start.
  const int state = m_nScrollState;
  switch (m_nScrollState) {
    case 0:
    case 2:
      // At factor 1 the wait lasts about 100 frames.
      m_fScrollTimer = (float)(m_fScrollTimer + kAutoScrollWait * f);
      if (m_fScrollTimer > 1.0f) ++m_nScrollState;
      break;
    case 1:
      m_fScroll = (float)(m_fScroll - kAutoScrollSpeed * f);
      if (m_fScroll <= limit) {
        m_fScroll = limit;
        m_nScrollState = 2;
      }
      break;
    case 3:
      m_fScrollTimer = (float)(m_fScrollTimer + kAutoScrollWait * f);
      // The timer rises while the scroll is multiplied by what remains, so the return starts
      // gently and ends at exactly 0.
      m_fScroll *= 1.0f - m_fScrollTimer;
      if (m_fScrollTimer > 1.0f) {
        m_fScroll = 0.0f;
        m_nScrollState = 0;
      }
      break;
    default:
      m_nScrollState = 0;
      break;
  }
  // The states share one timer, so each new state has to start it from 0.
  if (m_nScrollState != state) m_fScrollTimer = 0.0f;
}

// ---- Drawing ----

void CToolbar::RenderBar() {
  if (m_pBarObject) m_pBarObject->Render();
}

void CToolbar::RenderFrame() {
  if (m_pFrame) m_pFrame->Render();
}

void CToolbar::RenderMenubar() {
  if (!m_pRoot) return;
  // The nodes' matrices must be current before the tree is drawn; OnMenubarClick does the same
  // before it picks.
  m_pRoot->UpdateWorldMatrix();
  m_pRoot->Render(0);
}

void CToolbar::RenderButtonIcon(int k, const Vec3* pPosition) {
  // Draws one button's picture at a place of the caller's choosing, apart from the menubar's
  // nodes.
  if (!m_pButtonsObject || k < 0 || k >= eMenubarButtonCount || !pPosition) return;
  m_pButtonsObject->UseOwnMatrix();
  m_pButtonsObject->Identity();
  m_pButtonsObject->SetPosition(pPosition);
  m_pButtonsObject->RenderGroup(k);
}

DWORD CToolbar::TextColor() const {
  // White stands in until a height mode is set.
  return m_nHeightMode >= 0 && m_nHeightMode < TOOLBAR_MODE_COUNT ? m_heights[m_nHeightMode].nTextColor : 0xFFFFFFFF;
}

DWORD CToolbar::ItemColor(const ToolbarItem& item) const {
  const DWORD text = TextColor();
  // These two states blend from the text color to the fade color as their phase falls, and a
  // fading-out item then keeps the fade color, so the change of state causes no jump in color.
  if (item.m_nState == eItemFound || item.m_nState == eItemFlash) return BlendColor(text, m_nTextFadeColor, item.m_fPhase);
  if (item.m_nState == eItemFadingOut) return m_nTextFadeColor;
  return text;
}

void CToolbar::RenderItemPicture(const ToolbarItem& item, float x, float y, float fScale) {
  CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
  CLevel* level = world ? world->GetLevel(item.m_wLevel) : nullptr;
  // Other level types are passed over, as only a scene level is asked for toolbar pictures.
  C3DObject* object = level && level->m_nType == eTypeLevelScene ? level->GetToolbarPictures() : nullptr;
  // The picture's level may have no model loaded, or fewer groups than a profile says.
  if (!object || item.m_wPicture >= object->m_nGroupCount) return;
  const Vec3 at = {x, y, 0.0f};
  object->UseOwnMatrix();
  object->Identity();
  object->Translate(&at);
  // A fading picture shrinks, while a flashing one keeps its size and swings: the angle stays
  // within 0.1 radians and makes about four swings as the phase runs from 1 to 0.
  if (item.m_nState == eItemFadingOut) object->ScaleUniform(fScale);
  if (item.m_nState == eItemFlash) object->RotateZ((float)(std::sin(item.m_fPhase * 25.0f) * 0.1f));
  object->RenderGroup(item.m_wPicture);
}

void CToolbar::RenderItems() {
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!world || !world->m_pFont || !data) return;
  const SharedInfos* si = m_pSharedInfos;
  const float fontW = data->m_fToolbarFontWidth, fontH = data->m_fToolbarFontHeight;
  // Together with y below, this puts the text on the bar's middle line. With a screen height of
  // 768, a font height of 30 and a bar of 90, baseY is 708, and half of a text height of 30 brings
  // y to 723.
  const float baseY = si->m_wVirtualHeight - fontH / 2 - GetBarHeight() / 2;
  float cursor = m_fMenubarWidth + m_fStartX;
  for (ListNode* n = m_listItems.m_pFirst; n; n = n->pNext) {
    const ToolbarItem& item = *static_cast<const ToolbarItem*>(n->pValue);
    if (!item.m_bVisible) continue;
    const float w = LayoutWidth(item);
    const DWORD color = ItemColor(item);
    // Appearing, fading-out and flashing names are scaled by their phase; shown and found names
    // keep full size, since their phase drives a slide or a color.
    float s = item.m_nState == eItemShown || item.m_nState == eItemFound ? 1.0f : item.m_fPhase;
    if (item.m_nState == eItemFlash && data->m_bDeveloperMode) s = 1.0f;
    float x = cursor + w / 2 - item.m_fOffset;
    const float y = baseY + item.m_fTextHeight / 2;
    WCHAR text[1024];
    Vec3 end;
    if (m_nHeightMode == TOOLBAR_MODE_TEXTS) {
      if (item.m_fTextWidth > m_fAvailableWidth) {
        const float over = item.m_fTextWidth - m_fAvailableWidth;
        // During a drag and the easing after it, the name may be pulled a quarter of the available
        // width past either end. Once that is over the pad is 0, and the scroll is held between
        // -over and 0.
        const float pad = m_bDragging || m_fRelease > 0.0f ? m_fAvailableWidth / 4 : 0.0f;
        if (m_fScroll < -over - pad) m_fScroll = -over - pad;
        if (m_fScroll > pad) m_fScroll = pad;
        // For a lone centred name this takes back the shift of CentreItems. With a width of 500,
        // 400 available and a start of 1, centring moved it left by 50.5 and (100 + 1) / 2 moves
        // it back, so a scroll of 0 shows its beginning.
        x += (over + m_fStartX) / 2 + m_fScroll;
      }
      ItemText(item, false, text, 1024);
      const Vec3 at = {x, y, 0.0f};
      world->m_pFont->Print(&end, text, &at, kTextFlags, color, s * fontW, s * fontH, nullptr, nullptr, 0);
    } else {
      if (item.m_nCount > 1) {
        ItemText(item, true, text, 1024);
        const Vec3 at = {x, y, 0.0f};
        world->m_pFont->Print(&end, text, &at, kTextFlags, color, fontW, fontH, nullptr, nullptr, 0);
        // Makes room for the count before the picture. With a picture 64 wide and a count 40 wide,
        // the count covers 12 to 52 from the cursor, the cursor moves by 52, and the picture
        // covers 52 to 116.
        cursor += (w + item.m_fTextWidth) / 2;
        x = cursor + w / 2 - item.m_fOffset;
      }
      RenderItemPicture(item, x, y, s);
    }
    cursor += m_fSeparatorX + w;
  }
}

void CToolbar::RenderMessage(int nString) {
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!world || !world->m_pFont || !world->m_pStringsManager || !data) return;
  const float fontW = data->m_fToolbarFontWidth, fontH = data->m_fToolbarFontHeight;
  // x is 0 because the flags centre the line on the screen.
  const Vec3 at = {0.0f, m_pSharedInfos->m_wVirtualHeight - fontH / 2 - GetBarHeight() / 2, 0.0f};
  Vec3 end;
  world->m_pFont->Print(&end, world->m_pStringsManager->GetString(nString), &at, kMessageFlags, TextColor(), fontW, fontH,
                        nullptr, nullptr, 0);
}

// ---- The pointer ----

bool CToolbar::OnBarArea(float x, float y) {
  // The part right of the menubar, where a press may start a drag.
  return x >= m_fMenubarWidth && y >= m_pSharedInfos->m_wVirtualHeight - GetBarHeight();
}

HRESULT CToolbar::IsOnBar(float x, float y) {
  // Wider than OnBarArea: the menubar's column counts over its full height.
  return x < m_fMenubarWidth || y > m_pSharedInfos->m_wVirtualHeight - GetBarHeight() ? K_OK : K_FAIL;
}

HRESULT CToolbar::OnPointerDown(float x, float y) {
  if (!OnBarArea(x, y)) return K_FAIL;
  m_bDragging = 1;
  if (m_pInertia) m_pInertia->BeginDrag(x, y);
  return K_OK;
}

HRESULT CToolbar::OnPointerMove(float x, float y, const Vec3* pDelta) {
  // Once a drag has begun, the pointer may leave the bar and still scroll it.
  if (!m_bDragging && !OnBarArea(x, y)) return K_FAIL;
  if (m_pInertia) m_pInertia->Drag(x, y);
  if (pDelta) m_fScroll += pDelta->x;
  return K_OK;
}

HRESULT CToolbar::OnPointerUp(float x, float y) {
  if (!m_bDragging && !OnBarArea(x, y)) return K_FAIL;
  m_bDragging = 0;
  m_fScrollTimer = 0.0f;
  m_nScrollState = 0;
  if (m_pInertia) m_pInertia->EndDrag(x, y);
  // Starts the easing in UpdateScroll and keeps the wider scroll range of RenderItems open until
  // the value has fallen to 0. The automatic scroll begins again with its first wait.
  m_fRelease = 1.0f;
  return K_OK;
}

HRESULT CToolbar::OnMenubarClick() {
  const SharedInfos* si = m_pSharedInfos;
  if (!m_pRoot) return K_FAIL;
  m_pRoot->UpdateWorldMatrix();
  const float press[2] = {si->m_fMousePressX, si->m_fMousePressY}, now[2] = {si->m_fMouseX, si->m_fMouseY};
  C3DContainer* node = m_pRoot->Pick(press);
  // A click counts when press and release hit the same node, so sliding off a button cancels it.
  // The root and the menubar picture carry kNodeId and are no buttons.
  if (!node || node != m_pRoot->Pick(now) || node->GetType() == (kNodeId & CONTAINER_TYPE_MASK)) return K_FAIL;
  CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
  const bool developer = si->m_pGameData && si->m_pGameData->m_bDeveloperMode;
  // A button was hit, so the click is reported as handled even when no game world can act on it.
  if (!world) return K_OK;
  switch (node->GetType()) {
    case eMenubarObjective:
      world->ShowLevelText();
      break;
    case eMenubarZoom:
      // In developer mode either zoom button calls OnSolve instead; otherwise the inactive one
      // does nothing.
      if (developer)
        world->OnSolve();
      else
        world->ToggleZoom();
      break;
    case eMenubarZoomInactive:
      if (developer) world->OnSolve();
      break;
    case eMenubarPause:
      world->Pause();
      break;
    default:
      break;
  }
  return K_OK;
}

void CToolbar::UpdateMenubarButtons() {
  CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
  if (!m_pRoot || !world) return;
  const bool text = world->m_nLevelTextIndex != -1, locked = world->IsCameraLocked();
  // The four nodes form two pairs with opposite conditions, so one of each pair is visible: the
  // first pair follows whether a level text is set, the second whether the camera is locked.
  const bool shown[4] = {text, !text, !locked, locked};
  for (int k = 0; k < 4; ++k)
    if (C3DContainer* node = m_pRoot->FindByType((DWORD)k)) node->SetVisible(shown[k]);
}

// ---- Profile ----

HRESULT CToolbar::Write(CStream* pStream) {
  // The block starts with the count, the display settings and the mode, followed by the item
  // records. Read must follow the same order.
  const DWORD count = (DWORD)m_nItemCount, mode = (DWORD)m_nHeightMode;
  if (!pStream || !WriteValue(pStream, count) || !WriteValue(pStream, m_bShown) || !WriteValue(pStream, m_nMaxVisible) ||
      !WriteValue(pStream, m_bCentred) || !WriteValue(pStream, m_fSpeedFactor) || !WriteValue(pStream, mode))
    return K_FAIL;
  for (ListNode* n = m_listItems.m_pFirst; n; n = n->pNext)
    if (!ItemFields(pStream, static_cast<ToolbarItem*>(n->pValue), true)) return K_FAIL;
  return K_OK;
}

HRESULT CToolbar::Read(CStream* pStream) {
  // The old list is dropped before anything is read, so a failed read does not leave its items
  // behind.
  Clear();
  DWORD count = 0, mode = 0;
  if (!pStream || !ReadValue(pStream, &count) || !ReadValue(pStream, &m_bShown) ||
      !ReadValue(pStream, &m_nMaxVisible) || !ReadValue(pStream, &m_bCentred) ||
      !ReadValue(pStream, &m_fSpeedFactor) || !ReadValue(pStream, &mode))
    return K_FAIL;
  // The mode chooses one of the two heights; the items must all be there.
  if (mode >= TOOLBAR_MODE_COUNT || !StreamHolds(pStream, count, kItemRecordSize)) return K_FAIL;
  // SetHeightMode refuses a mode that is already set, so the mode is cleared first to make the bar
  // and frame be laid out. This also has to come before the items, whose measures depend on the
  // mode.
  m_nHeightMode = TOOLBAR_MODE_NONE;
  SetHeightMode((int)mode);
  const CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
  for (DWORD i = 0; i < count; ++i) {
    ToolbarItem* item = new (std::nothrow) ToolbarItem();
    if (!item) return K_OUT_OF_MEMORY;
    // The picture's level must exist; its group is checked where it is drawn.
    if (!ItemFields(pStream, item, false) || (world && item->m_wLevel >= world->m_nLevelCount) ||
        m_listItems.AddTail(item) != K_OK) {
      // Not in the list yet, so it is deleted here. Items read before it stay listed and counted,
      // and the next Clear frees them.
      delete item;
      return K_FAIL;
    }
    // Visibility is not stored; the next Update decides it from the current widths.
    item->m_bVisible = 0;
    // Replaces the stored text size with one for the current font and language. No slide is
    // started, so the stored phase and slide stay as read.
    MeasureItem(item, false);
    ++m_nItemCount;
  }
  ResetScroll();
  return K_OK;
}
