// The jigsaw's board geometry, its drawing, the finished picture and the tutorial pages.
#include <cmath>
#include <initializer_list>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "LevelJigsaw.h"
#include "PopupText.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "load/AutoLoad.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "menu/MenuDialog.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const DWORD kWhite = 0xFFFFFFFFu;
const float kQuarterTurn = 1.57079632679f;
// Sub-object kinds of the level model: 11 drawn under the board; 4, 6 and 12 never by the board.
const DWORD kKindUnder = 11;
// Kind 11 is listed too, because the pass under the board has drawn it by then.
const DWORD kKindsNotDrawn[] = {4, 6, 11, 12};
// Tutorial pages and the entries of the tutorial table they show.
const int kFirstTutorialPage = 14;
const int kPageIntro = 14;
const int kPageSolve = 22;
const int kPageSkip = 23;
// Pages and entries run in step from here: page 14 shows entry 18, page 15 entry 19 and so on.
const int kEntryIntro = 18;
const int kTicksPerMinute = 1800;
// The bar art shown alone on pages 16 to 23.
const int kPageButtons[] = {18, 17, 17, 19, 20, 14, 15, 16};

// Fills the four vertices from first on; the object must be locked. The corners go top left, top
// right, bottom left, bottom right, the zigzag a strip needs to make two triangles that cover the
// quad. Going round the edge instead would leave part of it open.
void PlaceQuad(C3DObject* object, int first, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
               float v1) {
  object->SetVertex(first, x0, y0, 0, kWhite, u0, v0, 0, 0, 0, 0);
  object->SetVertex(first + 1, x1, y0, 0, kWhite, u1, v0, 0, 0, 0, 0);
  object->SetVertex(first + 2, x0, y1, 0, kWhite, u0, v1, 0, 0, 0, 0);
  object->SetVertex(first + 3, x1, y1, 0, kWhite, u1, v1, 0, 0, 0, 0);
}

bool IsKindDrawnOver(DWORD kind) {
  for (DWORD k : kKindsNotDrawn)
    if (kind == k) return false;
  return true;
}

}  // namespace

// ---- Geometry ----

HRESULT CLevelJigsaw::LoadObjects() {
  // BuildBoard measures groups of the display model and fails without one, so the base load goes
  // first.
  if (CLevel::LoadObjects() != K_OK) return K_FAIL;
  if (BuildBoard() != K_OK) return K_FAIL;
  return LoadBarTexture();
}

HRESULT CLevelJigsaw::UnloadObjects() {
  CLevel::UnloadObjects();
  for (C3DObject* object : {m_pPiecesObject, m_pSurroundObject, m_pBoardObject})
    if (object) {
      // The texture is taken off before the textures themselves are released below, so the object
      // keeps no pointer to a released one. The objects from Create stay in their members, and a
      // later BuildBoard fills them again.
      object->SetTexture(nullptr, 0);
      object->Release();
    }
  if (m_pFrontTexture) m_pFrontTexture->Release();
  if (m_pBackTexture) m_pBackTexture->Release();
  ReleaseBarTexture();
  return K_OK;
}

HRESULT CLevelJigsaw::LoadTexture(C3DTexture* pTexture, const char* szName) {
  WCHAR name[JIGSAW_NAME_SIZE];
  int i = 0;
  // The cast through BYTE stops a signed char from being extended: 0xE9 becomes 0x00E9, not
  // 0xFFE9. The limit keeps one element free for the terminator.
  for (; szName[i] && i < JIGSAW_NAME_SIZE - 1; ++i) name[i] = (WCHAR)(BYTE)szName[i];
  name[i] = 0;
  return AutoLoadTexture(eLoadTextureFromPacker, pTexture, name, m_pSharedInfos);
}

// Runs at loading and again when a param is entered. The steps depend on each other: the grid must
// match the param before the cell size is set, and BuildPieces reads both from the board.
HRESULT CLevelJigsaw::BuildBoard() {
  const JigsawParam* p = CurrentGameParam();
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  C3DObject* model = m_p3DObject;
  if (!p || !world || !data || !model || !m_pPiecesObject || !m_pSurroundObject || !m_pBoardObject) return K_FAIL;
  const int groups = (int)model->m_nGroupCount;
  // The number comes straight from the level file, so it is checked before it is used as a group
  // index.
  if (m_groups.m_nBoardGroup < 0 || m_groups.m_nBoardGroup >= groups) return K_FAIL;
  Vec3 boxMin, boxMax;
  Vec2 uvMin, uvMax;
  if (model->GetGroupBoundingBox(m_groups.m_nBoardGroup, &boxMin, &boxMax, false) != K_OK ||
      model->GetGroupUVBounds(m_groups.m_nBoardGroup, &uvMin, &uvMax) != K_OK)
    return K_FAIL;

  const JigsawTail& t = p->m_tail;
  // The pieces of another param than the board holds would be drawn from the wrong groups.
  if (m_board.m_nColumns != t.m_bColumns || m_board.m_nRows != t.m_bRows) SetupBoard();
  const float zoom = world->GetFitZoom(m_fRefWidth, m_fRefHeight, IsToolbarHidden(), IsMenubarHidden());
  // The box is scaled first and then shared out: a box 600 wide at zoom 1.5 with 6 columns gives
  // cells 600 * 1.5 / 6 = 150 wide.
  m_board.SetCellSize(zoom * (boxMax.x - boxMin.x) / t.m_bColumns, zoom * (boxMax.y - boxMin.y) / t.m_bRows);
  // Pieces are placed by a matrix of their own in screen units, so their corner carries the zoom.
  // The surround and the board quad keep the model's units, because they are drawn through the
  // scene camera's matrix.
  m_fBoardX = zoom * boxMin.x;
  m_fBoardY = zoom * boxMin.y;

  // An empty name skips the load and does not count as a failure.
  if (t.m_szFront[0] && LoadTexture(m_pFrontTexture, t.m_szFront) != K_OK) return K_FAIL;
  if ((t.m_wMoveFlags & JIGSAW_MOVE_FLIP) && t.m_szBack[0] && LoadTexture(m_pBackTexture, t.m_szBack) != K_OK)
    return K_FAIL;
  // A picture group outside the model is no error: the pointer stays null, and the surround and
  // board quad are built without a texture.
  C3DTexture* picture = nullptr;
  if (model->m_pGroupTextures && m_groups.m_nPictureGroup >= 0 && m_groups.m_nPictureGroup < groups)
    picture = model->m_pGroupTextures[m_groups.m_nPictureGroup][0];
  // Keep this order: BuildSurround refuses a background width or height that is not above 0, and
  // BuildBoardQuad divides by both without testing them.
  if (BuildPieces(uvMin, uvMax) != K_OK || BuildSurround(boxMin, boxMax, picture) != K_OK ||
      BuildBoardQuad(boxMin, boxMax, picture) != K_OK)
    return K_FAIL;
  return K_OK;
}

// Makes one group per piece, numbered like the piece, so that each can be moved, turned, coloured
// and textured alone. The quads are all centred on the origin; RenderPiece carries them to their
// places.
HRESULT CLevelJigsaw::BuildPieces(const Vec2& uvMin, const Vec2& uvMax) {
  C3DObject* object = m_pPiecesObject;
  const int columns = m_board.m_nColumns, rows = m_board.m_nRows, count = columns * rows;
  // An earlier param may have left another number of pieces, so the old geometry is dropped before
  // the new one is created.
  object->SetTexture(nullptr, 0);
  object->Release();
  if (object->Create((DWORD)count, (DWORD)count * 4, (DWORD)count * 4) != K_OK || object->Lock() != K_OK)
    return K_FAIL;
  object->SetSequentialIndices();
  const float hw = m_board.m_fCellWidth / 2, hh = m_board.m_fCellHeight / 2;
  // Each piece gets an equal share of the board group's texture range. With u and v from 0 to 1 on
  // 4 columns and 2 rows, piece 5 (column 1, row 1) takes u 0.25 to 0.5 and v 0.5 to 1.
  const float du = (uvMax.x - uvMin.x) / columns, dv = (uvMax.y - uvMin.y) / rows;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const int k = r * columns + c;
      PlaceQuad(object, 4 * k, -hw, -hh, hw, hh, uvMin.x + c * du, uvMin.y + r * dv, uvMin.x + (c + 1) * du,
                uvMin.y + (r + 1) * dv);
      // Indices are sequential, so the strip of piece k starts at index 4 * k: piece 3 uses 12 to
      // 15.
      object->SetGroup(k, 0, count * 4, 4 * k, 4, 2, ePrimitiveTriangleStrip, eCullNone, k);
    }
  if (object->Unlock(true) != K_OK) return K_FAIL;
  // This is only the starting texture; RenderPiece sets front or back for the group at each draw.
  object->SetTexture(m_pFrontTexture, 0);
  return K_OK;
}

// Builds a frame that covers the whole background except the board's box. It is drawn after the
// pieces, so it hides whatever sticks out of the board during a drag.
HRESULT CLevelJigsaw::BuildSurround(const Vec3& boxMin, const Vec3& boxMax, C3DTexture* pPicture) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const float w = data->m_fBackgroundObjectWidth, h = data->m_fBackgroundObjectHeight;
  // Written as a negated test so that a NaN is refused along with zero and negative sizes.
  if (!(w > 0.0f) || !(h > 0.0f)) return K_FAIL;
  // Outer corner, then inner corner, all the way round and back to the first pair.
  const float points[10][2] = {{0, 0},          {boxMin.x, boxMin.y}, {w, 0},       {boxMax.x, boxMin.y},
                               {w, h},          {boxMax.x, boxMax.y}, {0, h},       {boxMin.x, boxMax.y},
                               {0, 0},          {boxMin.x, boxMin.y}};
  C3DObject* object = m_pSurroundObject;
  object->SetTexture(nullptr, 0);
  object->Release();
  if (object->Create(1, 10, 10) != K_OK || object->Lock() != K_OK) return K_FAIL;
  object->SetSequentialIndices();
  // Texture coordinates are the position divided by the background size, which keeps the picture
  // unstretched across the frame: x = 250 on a width of 1000 gives u = 0.25.
  for (int i = 0; i < 10; ++i)
    object->SetVertex(i, points[i][0], points[i][1], 0, kWhite, points[i][0] / w, points[i][1] / h, 0, 0, 0, 0);
  // Ten strip vertices make 10 - 2 = 8 triangles, two for each side of the frame.
  object->SetGroup(0, 0, 10, 0, 10, 8, ePrimitiveTriangleStrip, eCullNone, 0);
  if (object->Unlock(true) != K_OK) return K_FAIL;
  object->SetTexture(pPicture, 0);
  return K_OK;
}

// Fills exactly the opening that the surround leaves, with the same mapping, so the picture runs
// on without a seam. Only RenderObjective draws it.
HRESULT CLevelJigsaw::BuildBoardQuad(const Vec3& boxMin, const Vec3& boxMax, C3DTexture* pPicture) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const float w = data->m_fBackgroundObjectWidth, h = data->m_fBackgroundObjectHeight;
  C3DObject* object = m_pBoardObject;
  object->SetTexture(nullptr, 0);
  object->Release();
  if (object->Create(1, 4, 4) != K_OK || object->Lock() != K_OK) return K_FAIL;
  object->SetSequentialIndices();
  PlaceQuad(object, 0, boxMin.x, boxMin.y, boxMax.x, boxMax.y, boxMin.x / w, boxMin.y / h, boxMax.x / w,
            boxMax.y / h);
  object->SetGroup(0, 0, 4, 0, 4, 2, ePrimitiveTriangleStrip, eCullNone, 0);
  if (object->Unlock(true) != K_OK) return K_FAIL;
  object->SetTexture(pPicture, 0);
  return K_OK;
}

// ---- Drawing ----

void CLevelJigsaw::PlaceCentre(int nPlace, float* pX, float* pY) const {
  const Vec3 camera = CameraTranslation();
  // Places count along the rows: on 4 columns, place 7 is column 3, row 1. With cells 100 wide, a
  // corner at 50 and no camera shift, its centre lies at x = 300 + 50 + 50 = 400.
  const int c = nPlace % m_board.m_nColumns, r = nPlace / m_board.m_nColumns;
  *pX = c * m_board.m_fCellWidth + m_fBoardX + m_board.m_fCellWidth / 2 + camera.x;
  *pY = r * m_board.m_fCellHeight + m_fBoardY + m_board.m_fCellHeight / 2 + camera.y;
}

// Called twice a frame, under the pieces with true and over them with false, so that decorations
// can lie on either side of the board.
void CLevelJigsaw::RenderModelGroups(bool bUnder) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  C3DObject* model = m_p3DObject;
  const JigsawParam* p = CurrentGameParam();
  if (!data || !model || !m_pSubObjects || !p) return;
  model->UseOwnMatrix();
  model->SetMatrix(&data->m_matSceneCamera);
  model->SetColor(kWhite);
  const DWORD groups = model->m_nGroupCount;
  for (DWORD i = 0; i < m_nSubObjects && i < groups; ++i) {
    const DWORD kind = m_pSubObjects[i].m_nParam;
    const bool board = (int)i == m_groups.m_nBoardGroup;
    // The board group is kept out of both passes whatever its kind, or it could cover the pieces.
    if (bUnder ? kind == kKindUnder && !board : IsKindDrawnOver(kind) && !board) model->RenderGroup((int)i);
  }
  // Drawn last in the lower pass, so it lies over the kind 11 groups but still beneath the pieces.
  if (bUnder && p->m_tail.m_bDrawBoardGroup && m_groups.m_nBoardGroup >= 0 && (DWORD)m_groups.m_nBoardGroup < groups)
    model->RenderGroup(m_groups.m_nBoardGroup);
}

// The place decides the selection colour, while the piece lying there decides the quad, turn and
// side. nPlace indexes the pieces without a test, so callers must pass a place on the board.
void CLevelJigsaw::RenderPiece(int nPlace, float x, float y, float fExtraAngle) {
  const JigsawParam* p = CurrentGameParam();
  C3DObject* object = m_pPiecesObject;
  const JigsawPiece& piece = m_board.m_aPieces[nPlace];
  if (!p || piece.m_wPiece >= object->m_nGroupCount) return;
  const Vec3 at = {x, y, 0.0f};
  object->UseOwnMatrix();
  object->Identity();
  object->Translate(&at);
  // Since the quad is centred on its own origin, it turns about its middle and stays in its cell.
  // Three turns make 270 degrees; the extra angle serves the running turn animation.
  object->RotateZ(piece.m_bTurns * kQuarterTurn + fExtraAngle);
  // Both sides use the same texture coordinates, so a flipped piece shows the matching cell of the
  // back picture.
  object->SetGroupTexture(piece.m_bFlipped ? m_pBackTexture : m_pFrontTexture, piece.m_wPiece, 0);
  object->SetColor(nPlace == m_board.m_wSelection ? p->m_tail.m_dwSelectionColour : kWhite);
  object->RenderGroup(piece.m_wPiece);
}

void CLevelJigsaw::RenderPieces() {
  const CJigsawBoard& b = m_board;
  const bool lines = b.Allows(JIGSAW_MOVE_LINES);
  const bool slide = b.m_nMode == eJigsawModeSlide;
  const float width = b.m_nColumns * b.m_fCellWidth, height = b.m_nRows * b.m_fCellHeight;
  // A line follows the pointer only once the drag has settled on one axis, that is, when exactly
  // one of the two indices is set.
  const bool rowDragged = b.m_nDragRow >= 0 && b.m_nDragColumn < 0;
  const bool columnDragged = b.m_nDragColumn >= 0 && b.m_nDragRow < 0;
  for (int place = 0; place < b.PlaceCount(); ++place) {
    if (b.HasHole() && b.m_aPieces[place].m_wPiece == b.m_wHole) continue;
    // Moving pieces are left to RenderAnimatedPieces, which runs after the loop and so draws them
    // above the resting ones.
    if (b.IsAnimating() && (place == b.m_nMovingA || place == b.m_nMovingB)) continue;
    float x, y;
    PlaceCentre(place, &x, &y);
    const int column = place % b.m_nColumns, row = place / b.m_nColumns;
    if (lines && rowDragged && row == b.m_nDragRow) {
      // The line wraps: a second copy one board away on the side it comes from.
      RenderPiece(place, x + b.m_fDragOffsetX, y, 0.0f);
      // On 4 columns 100 wide, a drag of 30 takes the last piece from 350 to 380, and its copy at
      // 380 - 400 = -20 fills the gap at the left edge.
      RenderPiece(place, x + b.m_fDragOffsetX + (b.m_fDragOffsetX > 0 ? -width : width), y, 0.0f);
      continue;
    }
    if (lines && columnDragged && column == b.m_nDragColumn) {
      // The same wrap for a column, with the board's height as the distance between the two
      // copies.
      RenderPiece(place, x, y + b.m_fDragOffsetY, 0.0f);
      RenderPiece(place, x, y + b.m_fDragOffsetY + (b.m_fDragOffsetY > 0 ? -height : height), 0.0f);
      continue;
    }
    if (slide && !lines) {
      const BYTE marks = b.m_aPieces[place].m_bSlideMarks;
      // y grows downwards, so a piece marked up follows only a negative offset and one marked down
      // only a positive one. Dragging away from the hole leaves the piece at rest, as does having
      // no mark.
      if (((marks & JIGSAW_MARK_UP) && b.m_fDragOffsetY < 0) || ((marks & JIGSAW_MARK_DOWN) && b.m_fDragOffsetY > 0))
        y += b.m_fDragOffsetY;
      if (((marks & JIGSAW_MARK_LEFT) && b.m_fDragOffsetX < 0) || ((marks & JIGSAW_MARK_RIGHT) && b.m_fDragOffsetX > 0))
        x += b.m_fDragOffsetX;
    }
    RenderPiece(place, x, y, 0.0f);
  }
  RenderAnimatedPieces();
}

// The records already hold the result of the move when the animation runs, so pieces are drawn
// back towards where they came from, by the part of the way still left.
void CLevelJigsaw::RenderAnimatedPieces() {
  const CJigsawBoard& b = m_board;
  const float rest = 1.0f - b.m_fProgress;
  if (b.m_nAnimation == eJigsawTurning) {
    if (b.m_nMovingA < 0) return;
    float x, y;
    PlaceCentre(b.m_nMovingA, &x, &y);
    // The record counts the new turn already, so the extra angle runs from -90 degrees to 0. A
    // piece with one turn stands at 90 - 45 = 45 degrees halfway through.
    RenderPiece(b.m_nMovingA, x, y, (b.m_fProgress - 1.0f) * kQuarterTurn);
    return;
  }
  if (b.m_nAnimation != eJigsawSliding && b.m_nAnimation != eJigsawExchanging) return;
  if (b.m_nMovingA < 0 || b.m_nMovingB < 0) return;
  for (int k = 0; k < 2; ++k) {
    const int place = k ? b.m_nMovingB : b.m_nMovingA, other = k ? b.m_nMovingA : b.m_nMovingB;
    // In a slide one of the two places holds the hole, so just one quad is seen moving.
    if (b.HasHole() && b.m_aPieces[place].m_wPiece == b.m_wHole) continue;
    float x, y, ox, oy;
    PlaceCentre(place, &x, &y);
    PlaceCentre(other, &ox, &oy);
    // At progress 0.25 a piece that goes from x = 200 to its new place at 300 is drawn at 300 -
    // 100 * 0.75 = 225.
    RenderPiece(place, x + (ox - x) * rest, y + (oy - y) * rest, 0.0f);
  }
}

// The order is from back to front: lower groups, pieces, surround, upper groups, bar. Moving the
// surround before the pieces would show the wrapped copies outside the board.
void CLevelJigsaw::Render() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  CLevel::Render();
  if (!data) return;
  RenderModelGroups(true);
  // A group count of zero means that no pieces have been built, so there is nothing to draw.
  if (m_pPiecesObject && m_pPiecesObject->m_nGroupCount) RenderPieces();
  if (m_pSurroundObject && m_pSurroundObject->m_nGroupCount) {
    m_pSurroundObject->UseOwnMatrix();
    m_pSurroundObject->SetMatrix(&data->m_matSceneCamera);
    m_pSurroundObject->Render();
  }
  RenderModelGroups(false);
  RenderBar(m_abBar);
  if (data->m_bDeveloperMode && data->m_bDebugOutlines) RenderStarMarker();
}

void CLevelJigsaw::RenderObjective() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const JigsawParam* p = CurrentGameParam();
  if (!data || !p) return;
  // The plain picture goes down first, so it shows through wherever a piece is left out below.
  if (m_pBoardObject && m_pBoardObject->m_nGroupCount) {
    m_pBoardObject->UseOwnMatrix();
    m_pBoardObject->SetMatrix(&data->m_matSceneCamera);
    m_pBoardObject->Render();
  }
  C3DObject* object = m_pPiecesObject;
  if (!object || !object->m_nGroupCount) return;
  const JigsawTail& t = p->m_tail;
  for (int r = 0; r < m_board.m_nRows; ++r) {
    if (t.m_abRowExcluded[r]) continue;
    for (int c = 0; c < m_board.m_nColumns; ++c) {
      // Piece and place are the same number here: the pieces are drawn at home, whatever m_aPieces
      // holds, so the picture is complete even when the board is not solved.
      const int piece = c + r * m_board.m_nColumns;
      // A hole of 0xFFFF matches no piece, because 255 x 255 places end at number 65024.
      if (t.m_abColumnExcluded[c] || piece == t.m_wHolePiece || (DWORD)piece >= object->m_nGroupCount) continue;
      float x, y;
      PlaceCentre(piece, &x, &y);
      const Vec3 at = {x, y, 0.0f};
      object->UseOwnMatrix();
      object->Identity();
      object->Translate(&at);
      object->SetGroupTexture(m_pFrontTexture, piece, 0);
      object->SetColor(kWhite);
      object->RenderGroup(piece);
    }
  }
}

// ---- Tutorial pages ----

void CLevelJigsaw::ShowTutorialPage() {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  CPopupText* popup = world ? world->m_pPopupTextTuto : nullptr;
  if (!popup || !data || !world->m_pStringsManager) return;
  const int page = (int)data->m_nTutoStep;
  // Keeps the entry computed below from falling before the jigsaw's first one.
  if (page < kFirstTutorialPage || page > GetLastTutorialPage()) return;
  // Page 16 gives 18 + (16 - 14) = entry 20.
  const int entry = kEntryIntro + (page - kPageIntro);
  // An entry past the table becomes -1 instead of being read from outside it.
  const int index = entry < TUTORIAL_TABLE_SIZE ? (int)data->m_anTutoTable[entry] : -1;
  const WCHAR* text = world->m_pStringsManager->GetString(index);
  if (page == kPageIntro) {
    const JigsawParam* p = CurrentGameParam();
    const int given = p ? p->m_tail.m_wHintsGiven : 0;
    const int most = world->m_pHint ? world->m_pHint->m_wMaxCount : 0;
    popup->SetTextFormat(index, text, {given, most});
  } else if (page == kPageSolve) {
    // The cast drops the fraction, so 2700 ticks are shown as 1 minute and 3600 as 2.
    popup->SetTextFormat(index, text, {(int)(data->m_fSolveChargeTicks / kTicksPerMinute)});
  } else if (page == kPageSkip) {
    popup->SetTextFormat(index, text, {(int)(data->m_fSkipChargeTicks / kTicksPerMinute)});
  } else {
    popup->SetText(index, text);
  }
}

// Prints the text that ShowTutorialPage put into the popup, so that has to run first; with no
// source text nothing is drawn.
void CLevelJigsaw::RenderFirstTutorialPage() {
  CHiddenObjectsWorld* world = World();
  const CPopupText* popup = world ? world->m_pPopupTextTuto : nullptr;
  if (!popup || !popup->m_szSource || !world->m_pFont) return;
  // The popup has turned the table's line breaks into line feeds already.
  WCHAR text[POPUP_TEXT_SIZE];
  // The cut below writes into the text, so it works on a copy and the popup keeps its full string.
  StrCopyW(text, POPUP_TEXT_SIZE, popup->m_szSource);
  const JigsawParam* p = CurrentGameParam();
  // Without hints to give, the part that tells of them is left out.
  if (!p || !p->m_tail.m_wHintsGiven)
    if (WCHAR* lineBreak = StrChrW(text, u'\n')) *lineBreak = 0;
  const FontSizeSettings& size = world->m_gameFontSize;
  Vec3 end;
  const Vec3 middle = {0.0f, 0.0f, 0.0f};
  world->m_pFont->Print(&end, text, &middle, TEXT_SCREEN_CENTER_X | TEXT_SCREEN_CENTER_Y, size.dwExtra, size.fWidth,
                        size.fHeight, nullptr, nullptr, 0);
}

void CLevelJigsaw::RenderTutorialButton(int nId) {
  CMenuDialog* menu = Menu();
  if (!menu) return;
  // The menu's own button bar is borrowed for the drawing, so its other buttons are hidden before
  // the single one is shown.
  menu->HideButtonBar();
  menu->ShowBarButtonList(&nId, 1);
  menu->UpdateButtonBar();
  menu->RenderButtonBar();
}

void CLevelJigsaw::RenderTutorialPage() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  CHiddenObjectsWorld* world = World();
  if (!data || !world) return;
  const int page = (int)data->m_nTutoStep;
  if (page == kPageIntro) {
    RenderFirstTutorialPage();
  } else if (page == kPageIntro + 1) {
    RenderTutorialText();
  } else if (page > kPageIntro + 1 && page <= GetLastTutorialPage()) {
    // Page 16 reads entry 0 (button 18) and page 23 entry 7 (button 16). The test against the last
    // page keeps the index inside the eight entries.
    RenderTutorialButton(kPageButtons[page - kPageIntro - 2]);
    if (world->m_pPopupTextTuto) world->m_pPopupTextTuto->Render();
  }
}
