/*
 * Keeps the parts of a menu page that outlive a single layout: the slider and icon meshes, the
 * navigation row, the click sound and the text-entry buffer. Load and CreateItems make the engine
 * objects, the page's nodes hang under m_pItems, and Unload lets go of both. Input comes from the
 * state in SharedInfos: a click is resolved to a node, and the node's id tells which button or
 * slider segment it is. Typed characters go through OnEntryChar into m_szEntry, and ShowEntryText
 * builds the visible copy from there. Text and sound need a CManagedWorld; without one they fall
 * back or do nothing.
 */
#include "Dialog.h"

#include <algorithm>
#include <initializer_list>
#include <cstring>

#include "KeyCodes.h"
#include "ManagedWorld.h"
#include "NinePartFrame.h"
#include "Params.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "SoundsManager.h"
#include "Stream.h"
#include "StringsManager.h"
#include "WideText.h"
#include "audio/Sound.h"
#include "font/KestrinFont.h"
#include "load/AutoLoad.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"

namespace {

const WCHAR kSection[] = u"MENU_DIALOG";
const int kQuadVertices = 4;
// Segments of a slider; segment 0 always shows, 1 to 10 light up with the value.
const int kSliderSegments = 11;
const int kSliderSteps = 10;

// Character codes as they arrive in m_wLastChar, not the KEY_ indices GetClickedNavButton looks up
// in m_keyPressed.
bool IsBackspace(WCHAR c) { return c == 8 || c == 127; }
bool IsReturn(WCHAR c) { return c == 10 || c == 13; }

// Group i draws four sequential indices as a strip of two triangles, so group 3 starts at index
// 12. This relies on SetSequentialIndices having been called on the mesh.
void StripQuad(C3DObject* pObject, int iGroup, int nVertices) {
  pObject->SetGroup(iGroup, 0, nVertices, iGroup * kQuadVertices, kQuadVertices, 2, ePrimitiveTriangleStrip,
                    eCullNone, iGroup);
}

}  // namespace

CDialog::CDialog(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos),
      m_fScale(0.0f),
      m_pButtonFrame(nullptr),
      m_pTextFrame(nullptr),
      m_fWidthBorderRatio(0.0f),
      m_fHeightFontRatio(0.0f),
      m_fSliderHalfWidth(1.0f),
      m_fSliderHalfHeight(1.0f),
      m_fNormalHalf(1.0f),
      m_fSmallHalf(1.0f),
      m_fSmallBorderX(0.0f),
      m_fSmallBorderY(0.0f),
      m_fSpacing(0.0f),
      m_nDialogId(-1),
      m_pnStringIds(nullptr),
      m_nResult(-1),
      m_pItemQuads(nullptr),
      m_pSliderQuad(nullptr),
      m_pItems(nullptr),
      m_pEntryNode(nullptr),
      m_szEntry(),
      m_aNavButtons(),
      m_pNavButtons(nullptr),
      m_pfTextCallback(nullptr),
      m_nClickSound(DIALOG_NO_SOUND) {}

CDialog::~CDialog() {
  delete[] m_pnStringIds;
  // The frames' meshes are the renderer's: Unload hands them back.
  delete m_pButtonFrame;
  delete m_pTextFrame;
}

// Null for a world of another class as well as for no shared infos, so callers test the result
// before reaching for the font, sounds or strings.
CManagedWorld* CDialog::ManagedWorld() const {
  return m_pSharedInfos ? dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld) : nullptr;
}

HRESULT CDialog::Load() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine) return K_FAIL;
  // A repeated Load replaces the quad. The texture is detached before the mesh goes back, the same
  // order Unload keeps.
  if (m_pSliderQuad) {
    m_pSliderQuad->SetTexture(nullptr, 0);
    engine->ReleaseObject(m_pSliderQuad);
  }
  m_pSliderQuad = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  // On failure from here on the mesh stays in m_pSliderQuad, where Unload or the next Load
  // releases it.
  if (!m_pSliderQuad || m_pSliderQuad->Create(1, kQuadVertices, kQuadVertices) != K_OK ||
      m_pSliderQuad->Lock() != K_OK)
    return K_FAIL;
  m_pSliderQuad->SetSequentialIndices();
  StripQuad(m_pSliderQuad, 0, kQuadVertices);
  const float w = m_fSliderHalfWidth, h = m_fSliderHalfHeight;
  // Strip order: both corners at -h, then both at +h. Listing the corners around the outline
  // instead would fold the two triangles over each other.
  m_pSliderQuad->SetVertex(0, -w, -h, 0, DIALOG_COLOR_WHITE, 0, 0, 0, 0, 0, 0);
  m_pSliderQuad->SetVertex(1, w, -h, 0, DIALOG_COLOR_WHITE, 1, 0, 0, 0, 0, 0);
  m_pSliderQuad->SetVertex(2, -w, h, 0, DIALOG_COLOR_WHITE, 0, 1, 0, 0, 0, 0);
  m_pSliderQuad->SetVertex(3, w, h, 0, DIALOG_COLOR_WHITE, 1, 1, 0, 0, 0, 0);
  m_pSliderQuad->Unlock(true);
  CManagedWorld* world = ManagedWorld();
  const DWORD road = world ? world->ResourceMode() : (DWORD)eLoadTextureFromPacker;
  // A negative result is a failure; success codes other than zero are folded into K_OK.
  return AutoLoad3DObjectTextureFromParam(road, m_pSliderQuad, DIALOG_TEXTURE_FLAGS, DIALOG_TEXTURE_FLAGS2, 0, kSection,
                                          u"BUTTONS_SLIDER_TEXTURE_FILE_NAME", u"buttons.slider.png",
                                          m_pSharedInfos->m_pGameParams, m_pSharedInfos) < 0
             ? K_FAIL
             : K_OK;
}

// Each pointer is cleared once its object is gone, so a second call finds nothing left to release,
// and the destructor's deletes then act on null.
HRESULT CDialog::Unload() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  for (CNinePartFrame** frame : {&m_pButtonFrame, &m_pTextFrame}) {
    if (!*frame) continue;
    (*frame)->Release();
    delete *frame;
    *frame = nullptr;
  }
  for (C3DObject** mesh : {&m_pItemQuads, &m_pSliderQuad}) {
    if (!*mesh) continue;
    (*mesh)->SetTexture(nullptr, 0);
    if (engine) engine->ReleaseObject(*mesh);
    *mesh = nullptr;
  }
  // The navigation buttons hang under the item root too: each tree lets go of them.
  for (C3DContainer** root : {&m_pItems, &m_pNavButtons}) {
    if (*root && engine) engine->ReleaseContainer(*root);
    *root = nullptr;
  }
  // The entry node and the navigation nodes belong to the trees released above, so these pointers
  // would dangle. ShowEntryText and ShowNavButtons test them for null.
  m_pEntryNode = nullptr;
  for (NavButton& nav : m_aNavButtons) nav.m_pNode = nullptr;
  delete[] m_pnStringIds;
  m_pnStringIds = nullptr;
  return K_OK;
}

void CDialog::Update() {
  m_nResult = -1;
  if (m_pItems) m_pItems->UpdateWorldMatrix();
}

void CDialog::Render() {
  if (m_pItems) m_pItems->Render(0);
}

HRESULT CDialog::Read(CStream* pStream) {
  // Read into locals first: a stream that ends after the float must not leave a new scale beside
  // the old sound.
  float scale = 0.0f;
  WORD sound = 0;
  if (!pStream || !ReadValue(pStream, &scale) || !ReadValue(pStream, &sound)) return K_FAIL;
  m_fScale = scale;
  m_nClickSound = sound;
  return K_OK;
}

void CDialog::PlayClickSound() {
  CManagedWorld* world = ManagedWorld();
  if (!world || !world->m_pAudioEngine || m_nClickSound == DIALOG_NO_SOUND) return;
  CSoundsManager* sounds = world->m_pSoundsManager;
  // Without any sound entry there is no entry 0 to fall back on either.
  if (!sounds || sounds->m_fVolume == 0.0f || !sounds->m_pEntries || sounds->m_nCount == 0) return;
  // An index past the table plays entry 0: with 5 entries, index 7 becomes 0.
  const WORD index = m_nClickSound < sounds->m_nCount ? m_nClickSound : 0;
  if (CSound* sound = sounds->m_pEntries[index].m_pSound) sound->Play();
}

// Once the index is reset to DIALOG_NO_SOUND, PlayClickSound returns early instead of reaching its
// fallback to entry 0.
void CDialog::CheckClickSound() {
  CManagedWorld* world = ManagedWorld();
  if (!world || !world->m_pSoundsManager || m_nClickSound == DIALOG_NO_SOUND) return;
  if (world->m_pSoundsManager->AddSound(m_nClickSound, false) < 0) m_nClickSound = DIALOG_NO_SOUND;
}

WORD CDialog::GetItemWrapWidth(const MenuItem*) {
  const WORD width = m_pSharedInfos->m_wVirtualWidth;
  CManagedWorld* world = ManagedWorld();
  const WORD border = world ? world->m_wPopupTextBorder : 0;
  // A border as wide as the screen or wider is ignored. Subtracted anyway, 800 - 900 would turn
  // into 65436 in a WORD.
  return border < width ? (WORD)(width - border) : width;
}

WORD CDialog::GetItemLineCount(const MenuItem*) { return 1; }

HRESULT CDialog::CreateItems(int nMaxShapes) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  // Works once per Unload: while either the icon mesh or the navigation row is there, the call is
  // refused, also after an attempt that failed halfway.
  if (!engine || nMaxShapes <= 0 || m_pItemQuads || m_pNavButtons) return K_FAIL;
  m_pItemQuads = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  const int vertices = nMaxShapes * kQuadVertices;
  if (!m_pItemQuads || m_pItemQuads->Create(nMaxShapes, vertices, vertices) != K_OK || m_pItemQuads->Lock() != K_OK)
    return K_FAIL;
  m_pItemQuads->SetSequentialIndices();
  for (int i = 0; i < nMaxShapes; ++i) StripQuad(m_pItemQuads, i, vertices);
  // All corners start at the origin, so a group shows nothing until the derived class gives it a
  // size and texture coordinates.
  for (int v = 0; v < vertices; ++v) m_pItemQuads->SetVertex(v, 0, 0, 0, DIALOG_COLOR_WHITE, 0, 0, 0, 0, 0, 0);
  m_pItemQuads->Unlock(true);

  m_pNavButtons = engine->CreateContainer(0, false);
  if (!m_pNavButtons) return K_FAIL;
  // The hit area reaches half again as far as m_fNormalHalf: a half size of 20 takes clicks up to
  // 30 from the centre.
  const float half = 1.5f * m_fNormalHalf;
  const float hit[4] = {half, half, half, half};
  for (int k = 0; k < NAV_BUTTON_COUNT; ++k) {
    // Slots run down from 999 to 996, the mapping NavButtonOf reverses.
    const int id = NAV_CLOSE - k;
    C3DContainerObject* node = engine->CreateContainerObject((DWORD)id, false);
    if (!node) return K_FAIL;
    SetNavIconFrame(id, node);
    node->SetPosition(&m_aNavButtons[k].m_vPosition);
    node->SetHitRect(hit);
    m_pNavButtons->AttachChild(node, true);
    m_aNavButtons[k].m_pNode = node;
  }
  m_pNavButtons->SetVisible(false);
  return K_OK;
}

void CDialog::SetTextCallback(PFN_CONTAINERTEXTDRAW pfCallback) { m_pfTextCallback = pfCallback; }

float CDialog::GetScale() { return m_fScale; }

// Builds the sample text that stands for the widest possible input. Without a font the first
// character of the set is taken and no width cap applies.
void CDialog::FillWidestChar(WCHAR* szOut, int nOutSize, int nCount, const WCHAR* szCharset, int nMaxWidth) {
  if (!szOut || nOutSize <= 0) return;
  szOut[0] = 0;
  if (!szCharset || !szCharset[0]) return;
  CManagedWorld* world = ManagedWorld();
  CKestrinFont* font = world ? world->m_pFont : nullptr;
  WCHAR widest = szCharset[0];
  float width = 0.0f;
  for (const WCHAR* c = szCharset; font && *c; ++c) {
    const WCHAR one[2] = {*c, 0};
    Vec3 size = {};
    font->MeasureText(&size, one, world->m_gameFontSize.fWidth, world->m_gameFontSize.fHeight);
    // A strict comparison, so the first of several equally wide characters wins.
    if (size.x > width) {
      width = size.x;
      widest = *c;
    }
  }
  // A font that measures nothing (none loaded, no glyph) sets no cap: there is nothing to
  // divide by.
  if (nMaxWidth != 0 && width > 0.0f && (float)nMaxWidth < (float)nCount * width) {
    // Rounded down to whole characters: a cap of 100 with characters 8 wide gives 12.5, so 12. A
    // negative cap gives 0.
    const double fit = (double)nMaxWidth / width;
    nCount = fit < 0.0 ? 0 : (int)fit;
  }
  // Also catches a negative count and keeps one unit for the terminator.
  nCount = std::max(0, std::min(nCount, nOutSize - 1));
  for (int i = 0; i < nCount; ++i) szOut[i] = widest;
  szOut[nCount] = 0;
}

NavButton* CDialog::NavButtonOf(int nNavId) {
  // 999 gives slot 0 and 996 slot 3. Other values, such as 0 or NAV_NONE, fall outside the range
  // and give null.
  const int k = NAV_CLOSE - nNavId;
  return k >= 0 && k < NAV_BUTTON_COUNT ? &m_aNavButtons[k] : nullptr;
}

void CDialog::HideNavButtons() {
  if (m_pNavButtons) m_pNavButtons->SetVisible(false);
}

void CDialog::ShowNavButtons(bool bPrev, bool bNext, bool bClose) {
  // An unwanted button becomes id 0, which NavButtonOf turns into null, so the loop skips it.
  // Buttons are only switched on here; the ones already showing stay until they are hidden.
  const int shown[3] = {bPrev ? NAV_PREV : 0, bClose ? NAV_CLOSE : 0, bNext ? (bClose ? NAV_NEXT_CLOSE : NAV_NEXT) : 0};
  for (int id : shown) {
    NavButton* nav = NavButtonOf(id);
    if (nav && nav->m_pNode) nav->m_pNode->SetVisible(true);
  }
}

void CDialog::UpdateNavButtons() {
  if (m_pNavButtons) m_pNavButtons->UpdateWorldMatrix();
}

void CDialog::RenderNavButtons() {
  if (m_pNavButtons) m_pNavButtons->Render(0);
}

C3DContainer* CDialog::PickCompletedClick(C3DContainer* pRoot) {
  SharedInfos* si = m_pSharedInfos;
  if (!pRoot || !si->m_mouseClicked[0]) return nullptr;
  const float press[2] = {si->m_fMousePressX, si->m_fMousePressY};
  const float now[2] = {si->m_fMouseX, si->m_fMouseY};
  C3DContainer* pressed = pRoot->Pick(press);
  return pressed && pressed == pRoot->Pick(now) ? pressed : nullptr;
}

// Keys win over the mouse and are reported whether or not the matching button shows, so the caller
// must know if the page allows that step. Space and Enter give NAV_NEXT even where NAV_NEXT_CLOSE
// is the button on display.
int CDialog::GetClickedNavButton() {
  SharedInfos* si = m_pSharedInfos;
  if (si->m_keyPressed[KEY_BACKSPACE]) return NAV_PREV;
  if (si->m_keyPressed[KEY_SPACE] || si->m_keyPressed[KEY_ENTER]) return NAV_NEXT;
  C3DContainer* node = PickCompletedClick(m_pNavButtons);
  return node ? (int)node->GetType() : NAV_NONE;
}

void CDialog::LightSegments(C3DContainer* pSlider, int nStep) {
  // The id scheme of AddSlider: slider 7 has its segments at 8000 to 8010. Both places must change
  // together.
  const DWORD first = 1000u * pSlider->GetType() + 1000u;
  for (void* v = pSlider->m_listChildren.GetFirst(); v; v = pSlider->m_listChildren.GetNext()) {
    C3DContainer* child = static_cast<C3DContainer*>(v);
    // Unsigned on purpose: a smaller id wraps to a huge number, and the label's id of -1 lands far
    // above 10, so the range test skips both. Segment 0 is skipped too and keeps its colour.
    const DWORD j = child->GetType() - first;
    if (j < 1 || j > (DWORD)kSliderSteps) continue;
    child->SetColor((int)j <= nStep ? DIALOG_COLOR_WHITE : DIALOG_COLOR_GREY, false, 0);
  }
}

float CDialog::AdjustSlider(C3DContainer* pSlider) {
  if (!pSlider) return 0.0f;
  float bounds[4];
  pSlider->GetChildrenBounds(bounds, CONTAINER_CLASS_OBJECT);
  // The track is widened by one segment width at each end, so the pointer can go a little past the
  // last segment and still count as full.
  const float left = bounds[0] - 2.0f * m_fSliderHalfWidth;
  const float right = bounds[2] + 2.0f * m_fSliderHalfWidth;
  float along = 0.0f;
  if (right - left > 0.0f) along = (m_pSharedInfos->m_fMouseX - left) / (right - left);
  // Far outside (or not a number) the step stays within what the segments can show.
  if (!(along > -1.0f)) along = -1.0f;
  if (!(along < 2.0f)) along = 2.0f;
  // The track is cut into eleven equal parts. From 100 to 210, a pointer at 155 is halfway: 5.5
  // becomes step 5 and the value 0.5. The first part gives 0, which lets the user drag down to
  // nothing; the last gives 1.
  const int step = (int)(along * kSliderSegments);
  LightSegments(pSlider, step);
  return step > 0 ? std::min(step * 0.1f, 1.0f) : 0.0f;
}

float CDialog::SetSlider(C3DContainer* pSlider, float fValue) {
  // Written as a negated test so that a value that is not a number becomes 0 too.
  if (!(fValue > 0.0f)) fValue = 0.0f;
  if (fValue > 1.0f) fValue = 1.0f;
  // Rounded down: 0.75 lights seven segments beyond segment 0.
  if (pSlider) LightSegments(pSlider, (int)(fValue * kSliderSteps));
  return fValue;
}

bool CDialog::UsesCharsetFont() const {
  CManagedWorld* world = ManagedWorld();
  return world && world->m_iFontType == FONT_TYPE_CHARSET;
}

void CDialog::TranslateForFont(WCHAR* szText) const {
  CManagedWorld* world = ManagedWorld();
  // UsesCharsetFont is true only with a managed world, so world needs no test of its own. The text
  // is changed in place and no capacity is passed along.
  if (UsesCharsetFont() && world->m_pStringsManager) world->m_pStringsManager->TranslateText(szText);
}

void CDialog::WrapText(const WCHAR* szSource, WCHAR* szTarget, DWORD nCapacity, WORD wWidth) const {
  CManagedWorld* world = ManagedWorld();
  CKestrinFont* font = world ? world->m_pFont : nullptr;
  // Without a font nothing can be measured, so the text is copied unwrapped.
  if (!font) {
    StrCopyW(szTarget, nCapacity, szSource);
    return;
  }
  CStringsManager* strings = world->m_pStringsManager;
  WORD breakChar = u' ';
  const WCHAR* noBreakAfter = nullptr;
  const WCHAR* noBreakBefore = nullptr;
  if (strings) {
    const int language = strings->m_nLanguage;
    // The language index is range-checked before it is used on the table. Languages written
    // without spaces pass 0 as the break character.
    const bool noSpaces = language >= 0 && language < LANGUAGE_COUNT && g_aLanguages[language].bNoSpaces;
    breakChar = noSpaces ? 0 : strings->m_awSymbols[u' '];
    noBreakAfter = strings->m_szNoBreakAfter;
    noBreakBefore = strings->m_szNoBreakBefore;
  }
  font->WordWrap(world->m_menuFontSize.fWidth, world->m_menuFontSize.fHeight, szSource, szTarget, nCapacity, wWidth,
                 breakChar, noBreakAfter, noBreakBefore);
}

void CDialog::ShowEntryText() {
  if (!m_pEntryNode) return;
  // Two units more than the capacity given to the copy or wrap below: with 260 units in the entry,
  // the text gets 520 of 522 and the caret and terminator always have room.
  WCHAR shown[2 * DIALOG_ENTRY_SIZE + 2];
  CManagedWorld* world = ManagedWorld();
  WCHAR masked[DIALOG_ENTRY_SIZE];
  const WCHAR* entry = m_szEntry;
  // Masked before wrapping, so lines break by the width of the mask characters. m_szEntry keeps
  // the real text.
  if (IsEntryMasked()) {
    const WCHAR mask = world && world->m_pStringsManager ? world->m_pStringsManager->m_awSymbols[u'*'] : u'*';
    const size_t length = StrLenW(m_szEntry);
    for (size_t i = 0; i < length; ++i) masked[i] = mask;
    masked[length] = 0;
    entry = masked;
  }
  // Wrapped into the text shown only: the entry itself keeps what was typed, line feeds never
  // reach the name or account it commits.
  if (const WORD width = m_pEntryNode->GetTag())
    WrapText(entry, shown, 2 * DIALOG_ENTRY_SIZE, width);
  else
    StrCopyW(shown, 2 * DIALOG_ENTRY_SIZE, entry);
  // Added after wrapping and to the shown text only; the caret never becomes part of m_szEntry.
  const WCHAR caret = world && world->m_pStringsManager ? world->m_pStringsManager->m_awSymbols[u'_'] : u'_';
  const size_t length = StrLenW(shown);
  shown[length] = caret;
  shown[length + 1] = 0;
  m_pEntryNode->SetText(shown);
}

bool CDialog::IsEntryMasked() const { return false; }

HRESULT CDialog::OnEntryChar(int nMaxLength, const WCHAR* szCharset) {
  const WCHAR typed = m_pSharedInfos->m_wLastChar;
  if (!typed || !m_pEntryNode || !szCharset) return K_FAIL;
  const size_t length = StrLenW(m_szEntry);
  // Tested before the length and the charset, so a full entry can still be committed.
  if (IsReturn(typed)) return K_OK;
  if (IsBackspace(typed)) {
    if (length == 0) return K_FAIL;
    m_szEntry[length - 1] = 0;
  } else {
    // A cap of 0 means none, but the buffer is one all the same.
    const bool full = (nMaxLength > 0 && length >= (size_t)nMaxLength) || length + 1 >= DIALOG_ENTRY_SIZE;
    // The charset is compared with the character as typed, before translation. The buffer holds at
    // most DIALOG_ENTRY_SIZE - 1 characters, 259, whatever nMaxLength says.
    if (full || !StrChrW(szCharset, typed)) return K_FAIL;
    // Translation works on a string, so the character gets a terminator. Only the first unit is
    // taken back, so the entry grows by exactly one.
    WCHAR added[2] = {typed, 0};
    TranslateForFont(added);
    m_szEntry[length] = added[0];
    m_szEntry[length + 1] = 0;
  }
  ShowEntryText();
  return K_FAIL;
}
