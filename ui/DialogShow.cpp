// The page layout: frames sized to the widest texts, then one row per item (or pairs and
// triples side by side) with its icons, shadow, text or slider, the column centred.
#include <algorithm>

#include "Dialog.h"
#include "ManagedWorld.h"
#include "NinePartFrame.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "render/3DEngine.h"

namespace {

// Units of an item's text; a wrapped copy needs room for its line feeds.
const int kTextSize = 2048;
// Must equal the constant of the same name in ui/Dialog.cpp: this one decides how many segments
// are created, that one how AdjustSlider divides the track.
const int kSliderSegments = 11;
// Icons 1 and 2 stand this fraction of the virtual width beside the frame.
const float kSideIconGap = 0.0488f;
// Columns of a pair stand this many half widths from the centre, of a triple this many apart.
const float kPairOffset = 1.075f;
const float kTripleSpacing = 2.5f;
// Widths of a slider's track and its label's offset, in slider half widths.
const float kSliderTrackWidth = 47.0f;
// Places the label left of the item's centre, while AddSlider starts the segments at -16 half
// widths plus half the widest label.
const float kSliderLabelOffset = -22.0f;

const int kIconBits[] = {MENU_ICON_1, MENU_ICON_2, MENU_ICON_3, MENU_ICON_4};

// The id clicks are told apart by. Icons add their bit to it and slider segments derive theirs
// from it, so it must stay below 0x10000, clear of the icon bits.
int NodeIdOf(const MenuItem& item) { return item.m_nButtonId != -1 ? item.m_nButtonId : item.m_nItemId; }

void SetHalfExtents(C3DContainer* pNode, float hw, float hh) {
  const float rect[4] = {hw, hh, hw, hh};
  pNode->SetHitRect(rect);
}

}  // namespace

// The largest sizes over the whole page, split by the two frames: buttons use one, the other kinds
// share the second. Everything starts at zero, so an empty page still lays out.
struct CDialog::Measures {
  float buttonWidth = 0.0f, buttonHeight = 0.0f;
  float otherWidth = 0.0f, otherHeight = 0.0f;
  float sliderLabelWidth = 0.0f;
  bool sliders = false;
  bool modes = false;
};

HRESULT CDialog::Show(int nDialogId) {
  m_nDialogId = nDialogId;
  m_nResult = -1;
  // Cleared before FreshColumn releases the old nodes, the entry label among them. AddText sets it
  // again if the new page has an entry field.
  m_pEntryNode = nullptr;
  if (!m_pButtonFrame || !m_pTextFrame) return K_FAIL;

  int count = 0;
  MenuItem* items = BuildItems(&count);
  if (!items) count = 0;
  Measures measures;
  // The order matters: the frames can only be sized when all texts are measured, and PlaceItem
  // reads the finished frame sizes.
  MeasureItems(items, count, &measures);
  SizeFrames(measures);

  C3DContainer* column = FreshColumn();
  if (!column) return K_FAIL;
  float runningY = 0.0f, previousHeight = 0.0f;
  int columnIndex = 0;
  for (int i = 0; i < count; ++i)
    PlaceItem(column, items[i], i + 1 < count ? &items[i + 1] : nullptr, measures, &runningY, &previousHeight,
              &columnIndex, i == 0);

  // Rows were placed from y = 0 down to runningY, so half of that is taken off to centre them.
  // Three rows 50 apart end at 100; with a height of 600 and a text scale of 0.5 the column goes
  // to 250 and the rows to 250, 300 and 350. x is 0 because PlaceItem already counts from the
  // screen's middle.
  const Vec3 centre = {0.0f, GetTextScale() * m_pSharedInfos->m_wVirtualHeight - runningY / 2, 0.0f};
  column->SetPosition(&centre);
  // The navigation row hangs under the root, not the column, so the column's shift does not move
  // it.
  SetNavButtonsForDialog(m_pItems);
  // Last, when every node is attached and has its position.
  m_pItems->UpdateWorldMatrix();
  return K_OK;
}

void CDialog::MeasureItems(const MenuItem* pItems, int nCount, Measures* pOut) {
  CManagedWorld* world = ManagedWorld();
  CKestrinFont* font = world ? world->m_pFont : nullptr;
  const float fontWidth = world ? world->m_menuFontSize.fWidth : 0.0f;
  const float fontHeight = world ? world->m_menuFontSize.fHeight : 0.0f;
  WCHAR text[kTextSize];
  WCHAR wrapped[kTextSize];
  for (int i = 0; i < nCount; ++i) {
    const MenuItem& item = pItems[i];
    // Emptied first because the result of GetItemText is ignored: an item that writes nothing
    // measures as empty.
    text[0] = 0;
    GetItemText(&item, text, kTextSize, true);
    const WCHAR* measured = text;
    if (item.m_nKind == MENU_ITEM_WRAPPED) {
      // Uses the same width and font size as AddText, so the frame fits the lines that will be
      // drawn.
      WrapText(text, wrapped, kTextSize, GetItemWrapWidth(&item));
      measured = wrapped;
    }
    Vec3 size = {};
    if (font) font->MeasureText(&size, measured, fontWidth, fontHeight);
    // Reserves room for lines still to come: three lines of a 20 high font make the item at least
    // 60 high, even if its text fills only one.
    if (item.m_nKind == MENU_ITEM_WRAPPED) size.y = std::max(size.y, GetItemLineCount(&item) * fontHeight);
    if (item.m_nKind == MENU_ITEM_BUTTON) {
      pOut->buttonWidth = std::max(pOut->buttonWidth, size.x);
      pOut->buttonHeight = std::max(pOut->buttonHeight, size.y);
      continue;
    }
    pOut->otherWidth = std::max(pOut->otherWidth, size.x);
    pOut->otherHeight = std::max(pOut->otherHeight, size.y);
    if (item.m_nKind == MENU_ITEM_SLIDER) {
      // Kept apart from otherWidth because AddSlider shifts every track by half of it, which lines
      // up the sliders of a page.
      pOut->sliderLabelWidth = std::max(pOut->sliderLabelWidth, size.x);
      pOut->sliders = true;
    }
    if (item.m_nKind == MENU_ITEM_MODE) pOut->modes = true;
  }
}

void CDialog::SizeFrames(const Measures& m) {
  CManagedWorld* world = ManagedWorld();
  const float fontWidth = world ? world->m_menuFontSize.fWidth : 0.0f;
  const float fontHeight = world ? world->m_menuFontSize.fHeight : 0.0f;
  float otherWidth = m.otherWidth, otherHeight = m.otherHeight;
  // A slider row holds its label and the track of segments.
  if (m.sliders) {
    // With a widest text of 100 and a slider half width of 4, the row becomes 100 + 47 * 4 = 288
    // wide.
    otherWidth += kSliderTrackWidth * m_fSliderHalfWidth;
    otherHeight = std::max(fontHeight, 3.0f * m_fSliderHalfHeight);
  }
  const float extra = fontWidth * m_fWidthBorderRatio;
  float textWidth = otherWidth + extra, buttonWidth = m.buttonWidth + extra;
  // Mode buttons sit among texts and buttons: every frame gets one width.
  if (m.modes) textWidth = buttonWidth = std::max(otherWidth, m.buttonWidth) + extra;
  // With a font height of 20 and a ratio of 2, a one-line text of 20 gets a frame of 40, as high
  // as a button; three lines of 60 get 80.
  const float textHeight = fontHeight * m_fHeightFontRatio * 0.5f + otherHeight;
  const float buttonHeight = fontHeight * m_fHeightFontRatio;
  m_pTextFrame->Layout(textWidth, textHeight, m_fScale, DIALOG_COLOR_WHITE);
  m_pButtonFrame->Layout(buttonWidth, buttonHeight, m_fScale, DIALOG_COLOR_WHITE);
}

// Keeps the root between pages and replaces only what hangs under it, so pointers to nodes of the
// previous page are invalid after this call.
C3DContainer* CDialog::FreshColumn() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine) return nullptr;
  if (!m_pItems)
    m_pItems = engine->CreateContainer(0, false);
  else
    engine->ReleaseContainerChildren(m_pItems);
  if (!m_pItems) return nullptr;
  C3DContainer* column = engine->CreateContainer(0, false);
  if (column && m_pItems->AttachChild(column, true) != K_OK) {
    // A node that could not be attached has no parent to release it, so it is handed back here.
    // The other attach calls below follow the same rule.
    engine->ReleaseContainer(column);
    column = nullptr;
  }
  return column;
}

void CDialog::PlaceItem(C3DContainer* pColumn, const MenuItem& item, const MenuItem* pNext, const Measures& m,
                        float* pfRunningY, float* pfPreviousHeight, int* pnColumnIndex, bool bFirst) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  const float W = m_pSharedInfos->m_wVirtualWidth, H = m_pSharedInfos->m_wVirtualHeight;
  CNinePartFrame* frame = item.m_nKind == MENU_ITEM_BUTTON ? m_pButtonFrame : m_pTextFrame;
  const float hw = frame->m_fFrameWidth / 2, hh = frame->m_fFrameHeight / 2;
  const float height = frame->m_fFrameHeight;

  // runningY is the centre of the current row and moves only when a new row starts. With H = 600,
  // spacing 0.02 and frames of 40 and 60 it grows by 12 + 50 = 62.
  if (!bFirst && *pnColumnIndex == 0) *pfRunningY += H * m_fSpacing + (height + *pfPreviousHeight) / 2;
  // With a half width of 100, a pair stands at -107.5 and 107.5, leaving 15 between the frames; a
  // triple stands at -250, 0 and 250, leaving 50.
  float x = 0.0f;
  if (item.m_nColumns == 2) x = (*pnColumnIndex == 0 ? -kPairOffset : kPairOffset) * hw;
  if (item.m_nColumns == 3) x = (float)(*pnColumnIndex - 1) * kTripleSpacing * hw;
  // The item's own offset moves this item alone; the rows after it are spaced from runningY.
  const Vec3 at = {W / 2 + x, *pfRunningY + item.m_fOffsetY, 0.0f};

  *pfPreviousHeight = height;
  // Counts 0, 1, 0, 1 for pairs. The test for 0 also avoids a division by zero.
  if (item.m_nColumns != 0) *pnColumnIndex = (*pnColumnIndex + 1) % item.m_nColumns;
  // A change of column count ends the row early: a single item after two of a triple starts a new
  // row rather than taking the third place.
  if (pNext && pNext->m_nColumns != item.m_nColumns) *pnColumnIndex = 0;

  // The shadow goes first so that the frame is drawn over it.
  if (item.m_nShadow != 0) AddShadow(pColumn, item, frame, at, hw, hh);
  C3DContainerObject* node = engine->CreateContainerObject((DWORD)NodeIdOf(item), false);
  if (!node) return;
  // Items of the same kind share one mesh, which is why they all have the same size.
  node->SetObject(frame->m_pFrameObject);
  // Greyed items still get a hit area; disabled ones get none.
  if (item.m_nState != MENU_STATE_DISABLED) SetHalfExtents(node, hw, hh);
  node->SetPosition(&at);
  if (pColumn->AttachChild(node, true) != K_OK) {
    engine->ReleaseContainer(node);
    return;
  }
  // Both come before the colouring below, which has to reach the children they add. It therefore
  // also replaces the colour of an icon greyed on its own.
  AddText(node, item, m);
  AddIcons(node, item, hw, hh);
  // Greying reaches the item's text and icons too.
  if (item.m_nState == MENU_STATE_GREYED) node->SetColor(DIALOG_COLOR_GREY, false, 0);
  if (item.m_nState == MENU_STATE_DISABLED) node->SetColor(DIALOG_COLOR_DISABLED, false, 0);
}

Vec3 CDialog::IconPosition(int nIconBit, float hw, float hh) const {
  const float W = m_pSharedInfos->m_wVirtualWidth;
  // Offsets are from the frame's centre. With W = 800 and hw = 100, icons 1 and 2 stand 139.04 to
  // either side. For the small icons a border y of 0 means the upper edge and 1 the middle: 0.2
  // with hh = 20 gives -16.
  const float cornerX = hw - m_fSmallBorderX * m_fScale;
  const float cornerY = (m_fSmallBorderY - 1.0f) * hh;
  switch (nIconBit) {
    case MENU_ICON_1:
      return {-(kSideIconGap * W + hw), 0.0f, 0.0f};
    case MENU_ICON_2:
      return {hw + kSideIconGap * W, 0.0f, 0.0f};
    case MENU_ICON_3:
      return {-cornerX, cornerY, 0.0f};
    default:
      return {cornerX, cornerY, 0.0f};
  }
}

void CDialog::AddShadow(C3DContainer* pColumn, const MenuItem& item, CNinePartFrame* pFrame, const Vec3& at, float hw,
                        float hh) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  Vec3 offset = {};
  GetIconOffset(&offset, item.m_nShadow);
  const Vec3 place = {at.x + offset.x, at.y + offset.y, at.z + offset.z};
  // Shadow nodes carry the id -1 and no hit rect, and they hang under the column rather than the
  // item, so the item's grey does not replace their colour.
  if (C3DContainerObject* shadow = engine->CreateContainerObject((DWORD)-1, false)) {
    shadow->SetObject(pFrame->m_pFrameObject);
    shadow->SetColor(DIALOG_COLOR_SHADOW, false, 0);
    shadow->SetPosition(&place);
    if (pColumn->AttachChild(shadow, true) != K_OK) engine->ReleaseContainer(shadow);
  }
  for (int bit : kIconBits) {
    if (!(item.m_nIcons & bit)) continue;
    C3DContainerObject* icon = engine->CreateContainerObject((DWORD)-1, false);
    if (!icon) continue;
    const Vec3 p = IconPosition(bit, hw, hh);
    // The icon shadows are siblings of the frame's shadow, not its children, so its place has to
    // be added in.
    const Vec3 iconPlace = {place.x + p.x, place.y + p.y, place.z + p.z};
    icon->SetObject(m_pItemQuads);
    SetIconFrame(bit, &item, icon);
    icon->SetColor(DIALOG_COLOR_SHADOW, false, 0);
    icon->SetPosition(&iconPlace);
    if (pColumn->AttachChild(icon, true) != K_OK) engine->ReleaseContainer(icon);
  }
}

void CDialog::AddText(C3DContainerObject* pNode, const MenuItem& item, const Measures& m) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  CManagedWorld* world = ManagedWorld();
  C3DContainerText* label = engine->CreateContainerText((DWORD)-1, false);
  if (!label) return;
  label->SetDrawCallback(m_pfTextCallback);
  label->SetUserData(m_pSharedInfos->m_pWorld);
  if (world) label->SetScale(world->m_menuFontSize.fWidth, world->m_menuFontSize.fHeight);
  label->SetFlags(TEXT_CENTER_X | TEXT_CENTER_Y);
  const WORD wrapWidth = item.m_nKind == MENU_ITEM_WRAPPED ? GetItemWrapWidth(&item) : 0;
  // Set before ShowEntryText runs, which reads the wrap width back from the tag; 0 means no
  // wrapping.
  label->SetTag(wrapWidth);

  WCHAR text[kTextSize];
  text[0] = 0;
  // K_OK is what marks the entry field, so ordinary items must return something else. Showing the
  // page again overwrites m_szEntry with the text given here.
  if (GetItemText(&item, text, kTextSize, false) == K_OK) {
    // The entry field: what is typed is kept in characters the font shows.
    StrCopyW(m_szEntry, DIALOG_ENTRY_SIZE, text);
    TranslateForFont(m_szEntry);
    // Must be set before the next call, as ShowEntryText does nothing without an entry node.
    m_pEntryNode = label;
    ShowEntryText();
  } else if (wrapWidth) {
    WCHAR wrapped[kTextSize];
    WrapText(text, wrapped, kTextSize, wrapWidth);
    label->SetText(wrapped);
  } else {
    label->SetText(text);
  }
  if (pNode->AttachChild(label, true) != K_OK) {
    if (m_pEntryNode == label) m_pEntryNode = nullptr;
    engine->ReleaseContainer(label);
    return;
  }
  if (item.m_nKind == MENU_ITEM_SLIDER) AddSlider(pNode, item, label, m);
}

void CDialog::AddSlider(C3DContainerObject* pNode, const MenuItem& item, C3DContainerText* pLabel, const Measures& m) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  const float s = m_fSliderHalfWidth;
  const Vec3 labelAt = {kSliderLabelOffset * s, 0.0f, 0.0f};
  pLabel->SetPosition(&labelAt);
  const float value = GetSliderValue(&item);
  // LightSegments finds the segments again by this formula.
  const DWORD first = 1000u * (DWORD)NodeIdOf(item) + 1000u;
  for (int j = 0; j < kSliderSegments; ++j) {
    C3DContainerObject* segment = engine->CreateContainerObject(first + (DWORD)j, false);
    if (!segment) continue;
    // Segments grow from a quarter of the quad's height to about 0.93 of it. In the position
    // below, the centre moves by the same k, so one edge stays at 0.85 half heights for all of
    // them and they stand on a common line.
    const float k = 0.25f + 0.75f * (float)j / kSliderSegments;
    const Vec3 at = {s * (float)(4 * j - 16) + m.sliderLabelWidth / 2, m_fSliderHalfHeight * (0.85f - k), 0.0f};
    segment->SetObject(m_pSliderQuad);
    segment->SetPosition(&at);
    segment->Scale(1.0f, k, 1.0f);
    // A value of -1 lights nothing and 0 only segment 0. At 0.5, segment 5 is lit because 0.5 >
    // 0.4, and segment 6 is not.
    const bool lit = value >= 0.0f && (j == 0 || value > (float)(j - 1) * 0.1f);
    segment->SetColor(lit ? DIALOG_COLOR_WHITE : DIALOG_COLOR_GREY, false, 0);
    if (pNode->AttachChild(segment, true) != K_OK) engine->ReleaseContainer(segment);
  }
}

void CDialog::AddIcons(C3DContainerObject* pNode, const MenuItem& item, float hw, float hh) {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  const DWORD nodeId = (DWORD)NodeIdOf(item);
  for (int bit : kIconBits) {
    if (!(item.m_nIcons & bit)) continue;
    // Item 5 with icon 2 gives 0x20005, so a click tells both the item and the icon.
    C3DContainerObject* icon = engine->CreateContainerObject(nodeId | (DWORD)bit, false);
    if (!icon) continue;
    const Vec3 at = IconPosition(bit, hw, hh);
    icon->SetObject(m_pItemQuads);
    icon->SetPosition(&at);
    SetIconFrame(bit, &item, icon);
    // Only icons with their button bit get a hit area of their own; for icon 1 that bit is
    // 0x100000. Small icons take clicks at twice their half size.
    if (item.m_nState != MENU_STATE_DISABLED && (item.m_nIcons & (bit << MENU_ICON_BUTTON_SHIFT))) {
      const float half = bit == MENU_ICON_1 || bit == MENU_ICON_2 ? m_fNormalHalf : 2.0f * m_fSmallHalf;
      SetHalfExtents(icon, half, half);
    }
    if (item.m_nIcons & (bit << MENU_ICON_GREY_SHIFT)) icon->SetColor(DIALOG_COLOR_GREY, false, 0);
    if (pNode->AttachChild(icon, true) != K_OK) engine->ReleaseContainer(icon);
  }
}
