// The drawing half of the match-three level: the board's geometry from the level model, the
// items in each animation state with the wrapped copy of a dragged line, the surround that
// hides what lies outside the board, the score texts, the objective view and the tutorial.
#include <cmath>

#include "load/AutoLoad.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "LevelMatch3.h"
#include "MiniGameTutorial.h"
#include "PopupText.h"
#include "ScreenElement.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "math/3DMath.h"
#include "menu/MenuDialog.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DTexture.h"

namespace {

const float kPi = 3.14159265358979f;
const DWORD kWhite = 0xFFFFFFFFu;
// The top byte of both colours is zero because RenderScore puts the fading alpha there with an OR.
const DWORD kGain = 0x0000FF00u;
const DWORD kLoss = 0x00FF0000u;
const float kEntryScale = 1.5f;
// Sub-object kinds the render draws first (under the items), and those it never draws.
const DWORD kKindUnderBoard = 11;
// Kind 11 is listed because its groups were already drawn in the first pass, under the items.
const DWORD kKindsNotDrawn[] = {4, 6, 11, 12};
// The score text: centred on its position; the entries: with a shadow.
const DWORD kScoreFlags = TEXT_CENTER_X | TEXT_CENTER_Y;
const DWORD kEntryFlags = TEXT_SHADOW;
// The bar pictures shown alone on tutorial pages 41 to 46.
const int kTutorialPictures[] = {18, 17, 17, 14, 15, 16};

// Fills one group as a strip of two triangles, in the order top left, top right, bottom left,
// bottom right. The first index is also the first vertex, which holds only after
// SetSequentialIndices, and the object must be locked. The z of both corners is ignored.
void SetQuad(C3DObject* object, int group, int first, const Vec3& a, const Vec3& b, const Vec2& uvA,
             const Vec2& uvB) {
  object->SetGroup(group, 0, (int)object->m_nVertexCount, first, 4, 2, ePrimitiveTriangleStrip, eCullNone, group);
  object->SetVertex(first, a.x, a.y, 0, kWhite, uvA.x, uvA.y, 0, 0, 0, 0);
  object->SetVertex(first + 1, b.x, a.y, 0, kWhite, uvB.x, uvA.y, 0, 0, 0, 0);
  object->SetVertex(first + 2, a.x, b.y, 0, kWhite, uvA.x, uvB.y, 0, 0, 0, 0);
  object->SetVertex(first + 3, b.x, b.y, 0, kWhite, uvB.x, uvB.y, 0, 0, 0, 0);
}

bool IsKindNotDrawn(DWORD kind) {
  for (DWORD k : kKindsNotDrawn)
    if (k == kind) return true;
  return false;
}

}  // namespace

// ---- Geometry ----

float CLevelMatch3::OutBounce(float t) {
  // Four parabolas with the same factor, 2.75 squared, which meet at 1 where the item touches
  // down. The lowest points of the three bounces are 0.75, 0.9375 and 0.984375. At t = 0.5 the
  // second arc gives 0.015625 + 0.75 = 0.765625, and t = 1 gives exactly 1.
  if (t < 1.0f / 2.75f) return 7.5625f * t * t;
  if (t < 2.0f / 2.75f) {
    t -= 1.5f / 2.75f;
    return 7.5625f * t * t + 0.75f;
  }
  if (t < 2.5f / 2.75f) {
    t -= 2.25f / 2.75f;
    return 7.5625f * t * t + 0.9375f;
  }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}

float CLevelMatch3::StaggeredTime(float fProgress, int nColumn, int nRow, int nColumns, int nRows) {
  // Averages the relative row and column, so it goes from 0 in the first cell to just under 1 in
  // the last. On an 8 by 8 board at progress 0.5, cell (0, 0) is at 0.5 and cell (4, 4) at 0.75,
  // so cells further down and right run ahead. Both counts must be non-zero.
  const float stagger = ((float)nRow / (float)nRows + (float)nColumn / (float)nColumns) / 2.0f;
  const float t = fProgress * (1.0f + stagger);
  // Cells that run ahead wait at 1. The first cell gets there at progress 1, so none is left short
  // at the end.
  return t < 1.0f ? t : 1.0f;
}

Vec3 CLevelMatch3::CellCentre(int nColumn, int nRow) const {
  const float w = m_board.CellWidth(), h = m_board.CellHeight();
  // With cells 50 wide and the origin at 100, column 2 has its centre at 100 + 100 + 25 = 225.
  return Vec3{(float)nColumn * w + m_board.OriginX() + w / 2.0f, (float)nRow * h + m_board.OriginY() + h / 2.0f, 0.0f};
}

// Needs the cell size set beforehand, since the quads are cut to it. They are centred on zero, so
// an item is placed by its cell's centre alone.
HRESULT CLevelMatch3::BuildItemsObject(const Vec2& uvMin, const Vec2& uvMax) {
  const Match3Tail* t = Tail();
  C3DObject* items = m_pItemsObject;
  if (!t || !items) return K_FAIL;
  // The tile grid of the texture, which may differ from the size of the board.
  const int columns = t->m_byTileColumns, rows = t->m_byTileRows;
  const DWORD groups = (DWORD)(columns * rows);
  if (items->Create(groups, groups * 4, groups * 4) != K_OK || items->Lock() != K_OK) return K_FAIL;
  items->SetSequentialIndices();
  const float hw = m_board.CellWidth() / 2.0f, hh = m_board.CellHeight() / 2.0f;
  const float du = (uvMax.x - uvMin.x) / (float)columns, dv = (uvMax.y - uvMin.y) / (float)rows;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // The group number is the item kind that RenderItem draws. With 4 tile columns, row 1 and
      // column 2 make group 6, with vertices 24 to 27; for bounds from 0 to 1 its u runs from 0.5
      // to 0.75.
      const int group = r * columns + c;
      const Vec2 uvA = {uvMin.x + du * (float)c, uvMin.y + dv * (float)r};
      const Vec2 uvB = {uvMin.x + du * (float)(c + 1), uvMin.y + dv * (float)(r + 1)};
      SetQuad(items, group, group * 4, Vec3{-hw, -hh, 0}, Vec3{hw, hh, 0}, uvA, uvB);
    }
  items->Unlock(true);
  return K_OK;
}

HRESULT CLevelMatch3::LoadItemsTexture() {
  const Match3Tail* t = Tail();
  if (!t) return K_FAIL;
  // A param without a texture name is accepted and leaves the texture as it is.
  if (!t->m_szTexture[0]) return K_OK;
  if (!m_pItemsTexture || !m_pItemsObject) return K_FAIL;
  WCHAR name[MATCH3_TEXTURE_NAME_SIZE];
  // Going through BYTE keeps characters above 0x7F from being sign-extended where char is signed:
  // 0xE9 becomes 0x00E9, not 0xFFE9.
  for (int i = 0; i < MATCH3_TEXTURE_NAME_SIZE; ++i) name[i] = (WCHAR)(BYTE)t->m_szTexture[i];
  if (AutoLoadTexture(eLoadTextureFromPacker, m_pItemsTexture, name, m_pSharedInfos) != K_OK) return K_FAIL;
  m_pItemsObject->SetTexture(m_pItemsTexture, 0);
  return K_OK;
}

HRESULT CLevelMatch3::BuildSurround(const Vec3& boxMin, const Vec3& boxMax, const Vec2&, const Vec2&) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data || !m_pSurroundObject || !m_pBoardObject) return K_FAIL;
  const float W = data->m_fBackgroundObjectWidth, H = data->m_fBackgroundObjectHeight;
  // Both sizes divide the texture coordinates below. Written this way round, the test also refuses
  // a NaN.
  if (!(W > 0.0f && H > 0.0f)) return K_FAIL;
  // Outer and inner corners in turn, closing on the first pair.
  const Vec2 strip[10] = {{0, 0},         {boxMin.x, boxMin.y}, {W, 0},   {boxMax.x, boxMin.y}, {W, H},
                          {boxMax.x, boxMax.y}, {0, H},         {boxMin.x, boxMax.y}, {0, 0}, {boxMin.x, boxMin.y}};
  C3DObject* surround = m_pSurroundObject;
  if (surround->Create(1, 10, 10) != K_OK || surround->Lock() != K_OK) return K_FAIL;
  surround->SetSequentialIndices();
  // Ten vertices in a strip give eight triangles, two for each side of the frame, and leave the
  // board's box open in the middle.
  surround->SetGroup(0, 0, 10, 0, 10, 8, ePrimitiveTriangleStrip, eCullNone, 0);
  for (int i = 0; i < 10; ++i)
    surround->SetVertex(i, strip[i].x, strip[i].y, 0, kWhite, strip[i].x / W, strip[i].y / H, 0, 0, 0, 0);
  surround->Unlock(true);
  C3DObject* board = m_pBoardObject;
  if (board->Create(1, 4, 4) != K_OK || board->Lock() != K_OK) return K_FAIL;
  board->SetSequentialIndices();
  // The same mapping over the box gives the piece the frame leaves out, which RenderObjective
  // draws.
  SetQuad(board, 0, 0, boxMin, boxMax, Vec2{boxMin.x / W, boxMin.y / H}, Vec2{boxMax.x / W, boxMax.y / H});
  board->Unlock(true);
  // A picture group outside the model gives a null texture rather than a failure.
  C3DTexture* picture = m_p3DObject && m_head.m_nPictureGroup >= 0 && (DWORD)m_head.m_nPictureGroup < m_p3DObject->m_nGroupCount
                            ? m_p3DObject->GetTexture(m_head.m_nPictureGroup, 0)
                            : nullptr;
  surround->SetTexture(picture, 0);
  board->SetTexture(picture, 0);
  return K_OK;
}

HRESULT CLevelMatch3::BuildBoard() {
  CHiddenObjectsWorld* world = World();
  const Match3Tail* t = Tail();
  C3DObject* model = m_p3DObject;
  if (!world || !t || !model) return K_FAIL;
  const int group = m_head.m_nBoardGroup;
  Vec3 boxMin = {0, 0, 0}, boxMax = {0, 0, 0};
  Vec2 uvMin = {0, 0}, uvMax = {1, 1};
  // The box and the texture bounds of the board group fix the geometry, so a level without a valid
  // one cannot be built.
  if (group < 0 || (DWORD)group >= model->m_nGroupCount || model->GetGroupBoundingBox(group, &boxMin, &boxMax, false) != K_OK ||
      model->GetGroupUVBounds(group, &uvMin, &uvMax) != K_OK)
    return K_FAIL;
  // The mini-game view is always the fit zoom.
  const float z = world->GetFitZoom(m_fRefWidth, m_fRefHeight, IsToolbarHidden(), IsMenubarHidden());
  ApplyParamRules();
  // Cells carry the zoom because items are moved only by the camera's translation. A box 400 wide
  // with 8 columns at zoom 1.5 gives cells 75 wide. The surround stays unscaled, since it is drawn
  // with the whole camera matrix.
  m_board.SetCellSize(z * (boxMax.x - boxMin.x) / (float)t->m_byColumns, z * (boxMax.y - boxMin.y) / (float)t->m_byRows);
  m_board.SetOrigin(z * boxMin.x, z * boxMin.y);
  // Must come after SetCellSize, which the item quads read.
  if (BuildItemsObject(uvMin, uvMax) != K_OK || LoadItemsTexture() != K_OK) return K_FAIL;
  return BuildSurround(boxMin, boxMax, uvMin, uvMax);
}

void CLevelMatch3::ClearObjects() {
  // Empties the objects but keeps them, so that LoadObjects can fill them again; handing them back
  // to the engine is left to CLevelMatch3::Release.
  for (C3DObject* object : {m_pItemsObject, m_pSurroundObject, m_pBoardObject})
    if (object) {
      object->SetTexture(nullptr, 0);
      object->Release();
    }
  if (m_pItemsTexture) m_pItemsTexture->Release();
}

HRESULT CLevelMatch3::LoadObjects() {
  // The base comes first, because BuildBoard measures the model in m_p3DObject.
  if (CLevel::LoadObjects() != K_OK || BuildBoard() != K_OK) return K_FAIL;
  LoadBarTexture();
  return K_OK;
}

HRESULT CLevelMatch3::UnloadObjects() {
  CLevel::UnloadObjects();
  ClearObjects();
  ReleaseBarTexture();
  return K_OK;
}

// ---- Items ----

void CLevelMatch3::RenderItem(int nColumn, int nRow, float x, float y, float fAlpha) {
  const Match3Cell& cell = m_board.Cell(nColumn, nRow);
  C3DObject* items = m_pItemsObject;
  // A kind without a group in the items object, negative ones included, draws nothing.
  if (!items || cell.m_nKind < 0 || (DWORD)cell.m_nKind >= items->m_nGroupCount) return;
  const Match3Tail* t = Tail();
  const int index = nRow * m_board.Columns() + nColumn;
  const bool selected = t && m_board.m_wSelection == (WORD)index;
  const Vec3 camera = CameraTranslation();
  const Vec3 at = {x + camera.x, y + camera.y, 0.0f};
  // One object serves all the cells, so its matrix, position and colour are set anew for each
  // item.
  items->UseOwnMatrix();
  items->Identity();
  items->SetPosition(&at);
  items->SetColor(selected ? t->m_dwSelectionColor : kWhite);
  int alpha = (int)(fAlpha * 255.0f);
  // An opaque selected item skips SetAlpha and keeps the alpha of its selection colour. Otherwise
  // the fade is scaled and clamped to 0..255, so 0.5 becomes 127.
  if (!selected || fAlpha < 1.0f) items->SetAlpha(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
  items->RenderGroup(cell.m_nKind);
}

// Keeps cells out of the plain pass of RenderItems when a later step draws them, so that they do
// not appear twice.
bool CLevelMatch3::IsDrawnByAnimation(int nColumn, int nRow) const {
  const int index = nRow * m_board.Columns() + nColumn;
  switch (m_board.m_nAnimation) {
    case eAnimSlideBack:
      // During a slide back the two moving values are a column and a row; during an exchange the
      // same fields hold cell numbers.
      return nColumn == m_board.m_nMovingA || nRow == m_board.m_nMovingB;
    case eAnimExchange:
    case eAnimFailedExchange:
      return index == m_board.m_nMovingA || index == m_board.m_nMovingB;
    default:
      // A line is dragged only while exactly one of the drag column and drag row is set.
      return (m_board.m_nDragColumn == nColumn && m_board.m_nDragRow == MATCH3_NO_CELL) ||
             (m_board.m_nDragRow == nRow && m_board.m_nDragColumn == MATCH3_NO_CELL);
  }
}

// A line moved along itself, drawn twice so that what leaves one end shows at the other.
void CLevelMatch3::RenderDraggedLine() {
  int column = MATCH3_NO_CELL, row = MATCH3_NO_CELL;
  float offset = 0.0f;
  if (m_board.m_nAnimation == eAnimSlideBack) {
    column = m_board.m_nMovingA;
    row = m_board.m_nMovingB;
    // The line returns evenly to its place: released 60 away, it is still 45 away at progress
    // 0.25.
    offset = (1.0f - m_board.m_fProgress) * m_board.m_fMovingOffset;
  } else if (m_board.m_nDragColumn != MATCH3_NO_CELL && m_board.m_nDragRow == MATCH3_NO_CELL) {
    column = m_board.m_nDragColumn;
    offset = m_board.m_fDragY;
  } else if (m_board.m_nDragRow != MATCH3_NO_CELL && m_board.m_nDragColumn == MATCH3_NO_CELL) {
    row = m_board.m_nDragRow;
    offset = m_board.m_fDragX;
  } else {
    return;
  }
  const bool isColumn = column != MATCH3_NO_CELL;
  const int length = isColumn ? m_board.Rows() : m_board.Columns();
  const float span = (float)length * (isColumn ? m_board.CellHeight() : m_board.CellWidth());
  // The copy goes to the side the line leaves open. With 8 columns of 50, origin 0 and an offset
  // of 30, the last item moves from 375 to 405 and its copy appears at 375 + 30 - 400 = 5. The
  // surround, drawn later, covers what sticks out.
  const float wrap = offset > 0.0f ? -span : span;
  for (int i = 0; i < length; ++i) {
    const int c = isColumn ? column : i, r = isColumn ? i : row;
    const Vec3 at = CellCentre(c, r);
    for (float extra : {0.0f, wrap}) {
      // A line at rest leaves no gap, so it needs no copy.
      if (offset == 0.0f && extra != 0.0f) continue;
      RenderItem(c, r, at.x + (isColumn ? 0.0f : offset + extra), at.y + (isColumn ? offset + extra : 0.0f), 1.0f);
    }
  }
}

void CLevelMatch3::RenderItems() {
  const int columns = m_board.Columns(), rows = m_board.Rows();
  // Also protects the divisions by the column and row counts further down.
  if (!columns || !rows || m_board.CellCount() <= 0) return;
  const float p = m_board.m_fProgress;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      if (IsDrawnByAnimation(c, r)) continue;
      const Match3Cell& cell = m_board.Cell(c, r);
      Vec3 at = CellCentre(c, r);
      float alpha = 1.0f;
      // The item starts its fall offset above the cell and lands as the curve reaches 1: with an
      // offset of 100 and a curve value of 0.75 it is drawn 25 above.
      if (m_board.m_nAnimation == eAnimFalling && cell.m_fFallOffset != 0.0f)
        at.y -= cell.m_fFallOffset * (1.0f - OutBounce(StaggeredTime(p, c, r, columns, rows)));
      // Marked items fade out evenly while the removal runs; the others stay opaque.
      if (m_board.m_nAnimation == eAnimRemoving && cell.m_nState == eCellMarked) alpha = 1.0f - p;
      RenderItem(c, r, at.x, at.y, alpha);
    }
  // Drawn after the resting items, so the moving line lies over them.
  RenderDraggedLine();
  const int a = m_board.m_nMovingA, b = m_board.m_nMovingB;
  if ((m_board.m_nAnimation != eAnimExchange && m_board.m_nAnimation != eAnimFailedExchange) || a < 0 || b < 0)
    return;
  // Exchanged items come from the other cell; failed ones go there and back.
  const float k = m_board.m_nAnimation == eAnimExchange ? 1.0f - p : (1.0f - std::cos(2.0f * kPi * p)) / 2.0f;
  for (int pair = 0; pair < 2; ++pair) {
    const int self = pair ? b : a, other = pair ? a : b;
    const Vec3 from = CellCentre(self % columns, self / columns), to = CellCentre(other % columns, other / columns);
    // The item is taken from its own cell and only its position is blended, so both items cross at
    // the same moment.
    RenderItem(self % columns, self / columns, from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, 1.0f);
  }
}

// ---- The level model ----

void CLevelMatch3::RenderLevelGroups(bool bKind11) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  C3DObject* model = m_p3DObject;
  if (!data || !model || !m_pSubObjects) return;
  const Match3Tail* t = Tail();
  model->UseOwnMatrix();
  model->SetMatrix(&data->m_matSceneCamera);
  model->SetColor(kWhite);
  // Sub-object i describes group i of the model, so the loop stops at the smaller of the two
  // counts.
  for (DWORD i = 0; i < m_nSubObjects && i < model->m_nGroupCount; ++i) {
    const DWORD kind = m_pSubObjects[i].m_nParam;
    const bool board = (int)i == m_head.m_nBoardGroup, picture = (int)i == m_head.m_nPictureGroup;
    // The first pass takes kind 11 alone. The second takes the rest, without the board and picture
    // groups, whose places the items and the surround fill.
    if (bKind11 ? kind != kKindUnderBoard : (IsKindNotDrawn(kind) || board || picture)) continue;
    model->RenderGroup((int)i);
  }
  // The board group itself is drawn only on the param's request, and only in the first pass, so it
  // lies behind the items.
  if (bKind11 && t && t->m_bDrawBoardGroup && m_head.m_nBoardGroup >= 0 &&
      (DWORD)m_head.m_nBoardGroup < model->m_nGroupCount)
    model->RenderGroup(m_head.m_nBoardGroup);
}

// ---- Texts ----

void CLevelMatch3::PrintText(const WCHAR* szText, const Vec3& at, DWORD dwFlags, DWORD dwColor, float fScale) {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!world || !world->m_pFont || !data) return;
  // A local copy, because TranslateText changes the text in place. The buffer holds 64 characters
  // with the terminator.
  WCHAR text[64];
  StrCopyW(text, 64, szText);
  if (world->m_iFontType == FONT_KIND_CHARSET && world->m_pStringsManager) world->m_pStringsManager->TranslateText(text);
  Vec3 end;
  world->m_pFont->Print(&end, text, &at, dwFlags, dwColor, fScale * data->m_fTimerFontWidth,
                        fScale * data->m_fTimerFontHeight, nullptr, nullptr, 0);
}

void CLevelMatch3::RenderScore() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const Match3Tail* t = Tail();
  if (!data || !t || !m_pSharedInfos->m_p3DMath) return;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  WCHAR text[64];
  FormatW(text, 64, u"%d/%d", m_scores.m_nScore, t->m_nTarget);
  const Vec3 position = {m_head.m_fScoreX, m_head.m_fScoreY, 0.0f};
  Vec3 at;
  // The font takes a point rather than a matrix, so the position goes through the camera here.
  math->Vec3TransformCoord(&at, &position, &data->m_matSceneCamera);
  PrintText(text, at, kScoreFlags, kWhite, 1.0f);
  for (const ListNode* node = m_scores.m_listEntries.m_pFirst; node; node = node->pNext) {
    const Match3Score* entry = static_cast<const Match3Score*>(node->pValue);
    // A solve that changed no items adds an entry of zero points, which is not shown.
    if (!entry->m_nPoints) continue;
    // Gains get their plus sign here; a loss already brings its minus from the number.
    FormatW(text, 64, entry->m_nPoints > 0 ? u"+%d" : u"%d", entry->m_nPoints);
    int alpha = (int)(entry->m_fLife * 255.0f);
    // Kept at 1 or more, so an entry's colour has some alpha for as long as it is listed.
    alpha = alpha < 1 ? 1 : alpha > 255 ? 255 : alpha;
    const DWORD color = ((DWORD)alpha << 24) | (entry->m_nPoints > 0 ? kGain : kLoss);
    Vec3 rising = entry->m_vPosition;
    // The entry climbs half a font height as its life runs from 1 to 0: with a height of 20 and a
    // life of 0.25 it is 7.5 up.
    rising.y -= (1.0f - entry->m_fLife) * data->m_fTimerFontHeight / 2.0f;
    math->Vec3TransformCoord(&at, &rising, &data->m_matSceneCamera);
    PrintText(text, at, kEntryFlags, color, kEntryScale);
  }
}

// ---- Frames ----

void CLevelMatch3::Render() {
  CLevel::Render();
  // The order builds the picture: groups under the board, items, the surround over whatever slides
  // or falls past the edge, the remaining groups, then bar and score on top.
  RenderLevelGroups(true);
  RenderItems();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (m_pSurroundObject && data) {
    m_pSurroundObject->UseOwnMatrix();
    m_pSurroundObject->SetMatrix(&data->m_matSceneCamera);
    m_pSurroundObject->SetColor(kWhite);
    m_pSurroundObject->Render();
  }
  RenderLevelGroups(false);
  RenderBar(m_abBar);
  RenderScore();
  if (data && data->m_bDeveloperMode && data->m_bDebugOutlines && !HasNoStars()) RenderStarMarker();
}

void CLevelMatch3::RenderObjective() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const Match3Tail* t = Tail();
  if (!data || !t) return;
  // The board quad lies at the back, then the whole model, then the items in their solved places.
  if (m_pBoardObject) {
    m_pBoardObject->UseOwnMatrix();
    m_pBoardObject->SetMatrix(&data->m_matSceneCamera);
    m_pBoardObject->SetColor(kWhite);
    m_pBoardObject->Render();
  }
  if (m_p3DObject) {
    m_p3DObject->UseOwnMatrix();
    m_p3DObject->SetMatrix(&data->m_matSceneCamera);
    m_p3DObject->Render();
  }
  C3DObject* items = m_pItemsObject;
  if (!items) return;
  const Vec3 camera = CameraTranslation();
  // Only the tiles the texture has: a board larger than the tile grid shows its part of it.
  for (int j = 0; j < m_board.Rows() && j < t->m_byTileRows; ++j)
    for (int i = 0; i < m_board.Columns() && i < t->m_byTileColumns; ++i) {
      const Vec3 centre = CellCentre(i, j);
      const Vec3 at = {centre.x + camera.x, centre.y + camera.y, 0.0f};
      items->UseOwnMatrix();
      items->Identity();
      items->SetPosition(&at);
      // Clears a selection colour that RenderItem may have left on the shared object.
      items->SetColor(kWhite);
      // Each cell shows the tile of its own place, counted by tile columns, not board columns:
      // with 6 tile columns, cell (2, 1) shows group 8.
      items->RenderGroup(i + j * t->m_byTileColumns);
    }
}

// ---- Tutorial ----

void CLevelMatch3::ShowTutorialPage() {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  const Match3Tail* t = Tail();
  if (!world || !data || !t) return;
  // Without a hint object the text names a maximum of 0.
  const int maxHints = world->m_pHint ? world->m_pHint->m_wMaxCount : 0;
  const int page = (int)data->m_nTutoStep;
  switch (page) {
    case 38:
      ShowTutorialEntry(m_pSharedInfos, world, 40, {t->m_wHintsGiven, maxHints});
      break;
    case 39:
      ShowTutorialEntry(m_pSharedInfos, world, 41, {t->m_nTutorialValue});
      break;
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
      // These five pages have consecutive texts two entries on, so page 40 shows entry 42 and page
      // 44 shows entry 46.
      ShowTutorialEntry(m_pSharedInfos, world, page + 2, {});
      break;
    case 45:
      // Divided by 1800 and cut to a whole number for the text: 5400 ticks show as 3, and 4500 as
      // 2.
      ShowTutorialEntry(m_pSharedInfos, world, 47, {(int)(data->m_fSolveChargeTicks / 1800.0f)});
      break;
    case 46:
      ShowTutorialEntry(m_pSharedInfos, world, 48, {(int)(data->m_fSkipChargeTicks / 1800.0f)});
      break;
    default:
      break;
  }
}

void CLevelMatch3::RenderTutorialPage() {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  const Match3Tail* t = Tail();
  if (!world || !data || !t) return;
  const DWORD page = data->m_nTutoStep;
  if (page == 38) {
    RenderTutorialHintsPage();
    return;
  }
  if (page == 40) {
    RenderTutorialText();
    return;
  }
  // Keeps the index into kTutorialPictures within 0 to 5; page 39 draws nothing.
  if (page < 41 || page > 46) return;
  if (CMenuDialog* menu = Menu()) {
    // Page 44, for example, takes index 3, which is picture 14.
    const int id = kTutorialPictures[page - 41];
    // The bar is emptied first so that the page's one picture stands in it alone.
    menu->HideButtonBar();
    menu->ShowBarButtonList(&id, 1);
    menu->UpdateButtonBar();
    menu->RenderButtonBar();
  }
  IsTutorialTextShown();
}

// The hints page draws its own text: cut at the line-break character when the param gives no
// hints, the character turned into a line feed otherwise.
void CLevelMatch3::RenderTutorialHintsPage() {
  CHiddenObjectsWorld* world = World();
  const Match3Tail* t = Tail();
  const CPopupText* popup = world ? world->m_pPopupTextTuto : nullptr;
  if (!popup || !popup->m_szSource || !world->m_pFont || !t) return;
  WCHAR text[POPUP_TEXT_SIZE];
  // The cut below is made in this copy, so the popup's own text stays whole for the next frame.
  StrCopyW(text, POPUP_TEXT_SIZE, popup->m_szSource);
  // With a strings manager the separator is whatever its symbol table maps '#' to. A zero there
  // turns the cut off, as searching for it would find the end of the text.
  const WCHAR separator = world->m_pStringsManager ? world->m_pStringsManager->m_awSymbols[(BYTE)'#'] : u'#';
  // Only the first separator is replaced; with no hints to give, the zero ends the text at that
  // point.
  if (WCHAR* cut = separator ? StrChrW(text, separator) : nullptr) *cut = t->m_wHintsGiven ? u'\n' : 0;
  const FontSizeSettings& size = world->m_gameFontSize;
  // The text starts 15 percent down the virtual height, at 90 for a height of 600; the flag
  // centres it across the screen.
  const Vec3 top = {0.0f, 0.15f * m_pSharedInfos->m_wVirtualHeight, 0.0f};
  Vec3 end;
  world->m_pFont->Print(&end, text, &top, TEXT_SCREEN_CENTER_X, size.dwExtra, size.fWidth, size.fHeight, nullptr,
                        nullptr, 0);
}
