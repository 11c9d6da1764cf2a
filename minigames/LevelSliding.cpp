/*
 * Runs a sliding-block puzzle as a level. The level file gives one definition per param. The
 * current one is dealt into m_board, and BuildBoard sizes cells, tiles and texture from a group of
 * the level model. Pointer down, move and up become press, drag and release on the board, which
 * decides whether it is solved. A solved board runs m_fTime while its target slides out and fades,
 * then m_bWon is set and UpdateGameFlow hands the level back on its next call. The bar can
 * restart, deal the solution layout or skip by setting m_bWon directly.
 */
#include "LevelSliding.h"

#include <cmath>

#include "GameData.h"
#include "GameObject.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "LevelGroups.h"
#include "MiniGameTutorial.h"
#include "Particules.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "Strings.h"
#include "load/AutoLoad.h"
#include "menu/MenuDialog.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const DWORD kTextureFlags = 1;
const DWORD kTextureFlags2 = 0x52;
const DWORD kDecorKind = 11;
// The corners go in strip order (left top, right top, left bottom, right bottom), so four vertices
// give two triangles.
const int kQuadVertices = 4;
const DWORD kWhite = 0xFFFFFFFFu;
// Bar ids the progress record keeps.
const int kSavedBarFlags = 6;
// The solved board waits 1 / 0.05 = 20 ticks before the win.
const float kSolvedDelayStep = 0.05f;
// The solve button's burst, as the charge's ready burst.
const float kBarX = 0.95f;
const float kSolveY = 0.77f;

const int kTutorialSet = 6;
// Pages 31 to 35 use consecutive table entries: page 34 shows entry 35 + 34 - 31 = 38.
const int kFirstPage = 31;
const int kStandardTextPage = 32;
const int kLastPage = 35;
// Entry of the tutorial table of the first page; the others follow.
const int kFirstEntry = 35;
// Pages 33, 34 and 35 draw bar pictures 14, 15 and 16.
const int kFirstBarPicturePage = 33;
const int kFirstBarPicture = 14;

}  // namespace

CLevelSliding::CLevelSliding(SharedInfos* pSharedInfos, WORD wIndex)
    : CLevelMiniGameOf<SlidingParam>(pSharedInfos, wIndex),
      m_pTilesObject(nullptr),
      m_pBoardObject(nullptr),
      m_pTilesTexture(nullptr),
      m_nPictureGroup(0),
      m_nBoardGroup(0),
      m_fCellWidth(0.0f),
      m_fCellHeight(0.0f),
      m_fBoardX(0.0f),
      m_fBoardY(0.0f),
      m_bWon(0),
      m_vLastPointer(),
      m_abBar() {
  m_nType = eTypeLevelSliding;
}

CLevelSliding::~CLevelSliding() {}

// Makes only the empty objects; BuildBoard fills them once a definition and the model exist. After
// a partial failure the objects already made stay in their members, where Release finds them.
HRESULT CLevelSliding::Create() {
  if (CLevel::Create() != K_OK) return K_FAIL;
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine) return K_FAIL;
  m_pTilesObject = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  m_pBoardObject = engine->CreateObject(OBJECT_STATIC_QUAD_CREATE_FLAGS, OBJECT_STATIC_QUAD_RENDER_FLAGS);
  m_pTilesTexture = engine->CreateTexture(kTextureFlags, kTextureFlags2);
  return m_pTilesObject && m_pBoardObject && m_pTilesTexture ? K_OK : K_FAIL;
}

HRESULT CLevelSliding::Release() {
  if (C3DEngine* engine = m_pSharedInfos->m_p3DEngine) {
    if (m_pTilesObject) engine->ReleaseObject(m_pTilesObject);
    if (m_pBoardObject) engine->ReleaseObject(m_pBoardObject);
    if (m_pTilesTexture) engine->ReleaseTexture(m_pTilesTexture);
  }
  // Cleared even without an engine, so a second Release has nothing left to free.
  m_pTilesObject = m_pBoardObject = nullptr;
  m_pTilesTexture = nullptr;
  // The board was dealt from a pointer into m_definitions, so it is emptied before the vector is
  // cleared.
  m_board.Deal(nullptr, false);
  m_definitions.clear();
  return CLevel::Release();
}

// Null when the current param has no definition, as after a failed read, so callers must test it.
// The pointer goes into the vector and does not outlive a clear or resize.
const SlidingDefinition* CLevelSliding::CurrentDefinition() const {
  return m_nCurrentParam < m_definitions.size() ? &m_definitions[m_nCurrentParam] : nullptr;
}

// ---- Level file and profile ----

HRESULT CLevelSliding::ReadDefinition(CStream* pStream) {
  m_definitions.clear();
  m_board.Deal(nullptr, false);
  // CLevel's part comes first in the stream and supplies m_nParams, which sets how many tails
  // follow.
  if (CLevel::ReadDefinition(pStream) != K_OK) return K_FAIL;
  bool whole = ReadValue(pStream, &m_nPictureGroup) && ReadValue(pStream, &m_nBoardGroup);
  m_definitions.resize(whole ? m_nParams : 0);
  for (DWORD i = 0; whole && i < m_nParams; ++i) {
    SlidingDefinition& d = m_definitions[i];
    whole = ReadSlidingDefinition(pStream, &d) == K_OK;
    SlidingParam* p = ParamAt<SlidingParam>(i);
    if (!whole || !p) break;
    p->m_nNextParam = d.m_nNextParam;
    p->m_nNextLevel = d.m_nNextLevel;
    p->m_wWinSound = d.m_wWinSound;
    p->m_wHintsGiven = d.m_wHintsGiven;
  }
  if (whole) return K_OK;
  // The level is not taken: its params do not count.
  if (GameData* data = m_pSharedInfos->m_pGameData) data->m_nParamTotal -= m_nParams;
  // With no definitions left CurrentDefinition returns null, so nothing can be dealt from a
  // half-read level.
  m_definitions.clear();
  return K_FAIL;
}

HRESULT CLevelSliding::SaveProgress(CStream* pStream) {
  if (CLevel::SaveProgress(pStream) != K_OK) return K_FAIL;
  // A skip not yet handed back is not kept, here nor in the running game.
  m_bWon = m_bWon && m_board.m_bSolved;
  const BYTE solution = m_board.m_bSolutionLayout ? 1 : 0;
  // The order is cells, layout byte, won byte, six bar flags, charges. LoadProgress reads the same
  // order, so a change here needs the same change there.
  if (!WriteSlidingCells(pStream, m_board.Cells()) || !WriteValue(pStream, solution) || !WriteValue(pStream, m_bWon) ||
      !pStream->Write(m_abBar, 1, kSavedBarFlags))
    return K_FAIL;
  return SaveCharges(pStream);
}

HRESULT CLevelSliding::LoadProgress(CStream* pStream) {
  if (CLevel::LoadProgress(pStream) != K_OK) return K_FAIL;
  const SlidingDefinition* d = CurrentDefinition();
  // The cells and flags go into locals first, so a short stream leaves the board and the bar as
  // they were.
  std::vector<SlidingCell> cells;
  BYTE solution = 0, won = 0;
  BYTE bar[kSavedBarFlags];
  const size_t count = d ? (size_t)d->m_wColumns * d->m_wRows : 0;
  if (!ReadSlidingCells(pStream, count, &cells) || !ReadValue(pStream, &solution) || !ReadValue(pStream, &won) ||
      !pStream->Read(bar, 1, kSavedBarFlags) || LoadCharges(pStream) != K_OK)
    return K_FAIL;
  // Without a definition there is no board to restore; the record has been read and its cells and
  // flags are dropped.
  if (!d) return K_OK;
  if (!MakeSlidingCellsSound(*d, &cells)) return K_FAIL;
  // Deal first selects the layout the cells belong to, then Restore puts the saved cells over its
  // starting position.
  m_board.Deal(d, solution != 0);
  m_board.Restore(cells, solution != 0);
  m_bWon = won ? 1 : 0;
  // Only a solved board was saved as won.
  m_board.m_bSolved = m_bWon != 0;
  // Any nonzero byte becomes 1, and the flags beyond the six saved ones keep their values.
  for (int id = 0; id < kSavedBarFlags; ++id) m_abBar[id] = bar[id] ? 1 : 0;
  return K_OK;
}

// ---- Entering and leaving ----

void CLevelSliding::OnStartLevel() {
  CLevel::OnStartLevel();
  if (const SlidingDefinition* d = CurrentDefinition()) {
    AddParamSound(d->m_wMoveSound);
    AddParamSound(d->m_wWinSound);
  }
}

// The solution flag is cleared before ResetBoard, because ResetBoard deals whichever layout the
// flag names. A failed BuildBoard is reported only at the end, so the charges and the bar texture
// are set up in either case.
HRESULT CLevelSliding::OnEnterLevel(int iReason) {
  if (CLevel::OnEnterLevel(iReason) != K_OK) return K_FAIL;
  m_bParamDone = 0;
  m_board.m_bSolutionLayout = false;
  ResetBoard(true);
  const HRESULT built = BuildBoard();
  ResetCharges(m_abBar);
  LoadBarTexture();
  return built;
}

// Rebuilds geometry and textures without dealing, so block positions survive an unload and reload.
HRESULT CLevelSliding::LoadObjects() {
  if (CLevel::LoadObjects() != K_OK || BuildBoard() != K_OK) return K_FAIL;
  LoadBarTexture();
  return K_OK;
}

// Empties the objects but keeps the pointers, so BuildBoard can fill them again. Giving the
// objects back to the engine is Release's work.
HRESULT CLevelSliding::UnloadObjects() {
  const HRESULT hr = CLevel::UnloadObjects();
  if (m_pTilesObject) m_pTilesObject->Release();
  if (m_pTilesTexture) m_pTilesTexture->Release();
  if (m_pBoardObject) m_pBoardObject->Release();
  ReleaseBarTexture();
  return hr;
}

// Deals the current layout again and stops any win in progress. With bFull false the solve and
// skip flags stay as they are, so a restart does not cost the player a charged button; with true
// both go back to charging.
void CLevelSliding::ResetBoard(bool bFull) {
  m_bWon = 0;
  m_fTime = 0.0f;
  m_nLevelState = LEVEL_STATE_START;
  m_board.Deal(CurrentDefinition(), m_board.m_bSolutionLayout);
  m_abBar[eBarRestart] = 1;
  m_abBar[eBarUnused] = 0;
  if (!bFull) return;
  m_abBar[eBarSolveReady] = 0;
  m_abBar[eBarSolveCharging] = 1;
  m_abBar[eBarSkipReady] = 0;
  m_abBar[eBarSkipCharging] = 1;
}

// ---- Board geometry ----

HRESULT CLevelSliding::BuildBoard() {
  const SlidingDefinition* d = CurrentDefinition();
  CHiddenObjectsWorld* world = World();
  // Having nothing to build from is not an error; the cell size then keeps its old value, zero at
  // first, for which CellAt finds no cell.
  if (!d || !m_p3DObject || !m_pTilesObject || !m_pBoardObject) return K_OK;
  const int groups = (int)m_p3DObject->m_nGroupCount;
  // Both group numbers come from the level file, so they are checked before they index the model.
  if (m_nBoardGroup < 0 || m_nBoardGroup >= groups || m_nPictureGroup < 0 || m_nPictureGroup >= groups) return K_FAIL;
  Vec3 boxMin{}, boxMax{};
  Vec2 uvMin{}, uvMax{};
  m_p3DObject->GetGroupBoundingBox(m_nBoardGroup, &boxMin, &boxMax, false);
  m_p3DObject->GetGroupUVBounds(m_nBoardGroup, &uvMin, &uvMax);
  const float zoom = world ? world->GetFitZoom(m_fRefWidth, m_fRefHeight, IsToolbarHidden(), IsMenubarHidden()) : 1.0f;
  // Cells are measured in zoomed units, the ones used for picking and drawing. With zoom 1.5, a
  // box 400 wide and 6 columns, a cell is 1.5 * 400 / 6 = 100 wide.
  m_fCellWidth = zoom * (boxMax.x - boxMin.x) / d->m_wColumns;
  m_fCellHeight = zoom * (boxMax.y - boxMin.y) / d->m_wRows;
  m_fBoardX = zoom * boxMin.x;
  m_fBoardY = zoom * boxMin.y;
  // The tiles come first, since LoadTilesTexture sets its texture on the object that BuildTiles
  // has just rebuilt.
  if (BuildTiles(*d, uvMin, uvMax) != K_OK || LoadTilesTexture(*d) != K_OK) return K_FAIL;
  return BuildBoardQuad(boxMin, boxMax);
}

// Makes one group per picture tile, centred on the origin so that RenderTiles only has to move it
// to a cell's centre. The tile grid has its own columns and rows, separate from the board's.
HRESULT CLevelSliding::BuildTiles(const SlidingDefinition& d, const Vec2& uvMin, const Vec2& uvMax) {
  C3DObject* tiles = m_pTilesObject;
  const int columns = d.m_wTileColumns, rows = d.m_wTileRows, count = columns * rows;
  tiles->Release();
  if (tiles->Create(count, count * kQuadVertices, count * kQuadVertices) != K_OK || tiles->Lock() != K_OK)
    return K_FAIL;
  tiles->SetSequentialIndices();
  const float w = m_fCellWidth / 2.0f, h = m_fCellHeight / 2.0f;
  const float du = (uvMax.x - uvMin.x) / columns, dv = (uvMax.y - uvMin.y) / rows;
  for (int t = 0; t < count; ++t) {
    const int first = t * kQuadVertices;
    const bool shown = d.m_tileMask[t] != 0;
    // A masked tile keeps its group with no vertices or triangles, so the group number still
    // equals the tile number.
    tiles->SetGroup(t, 0, count * kQuadVertices, first, shown ? kQuadVertices : 0, shown ? 2 : 0,
                    ePrimitiveTriangleStrip, eCullNone, t);
    // Tile 6 of a picture with 4 columns is column 2, row 1, so it starts at uvMin.x + 2 * du and
    // uvMin.y + dv.
    const float u0 = uvMin.x + du * (t % columns), v0 = uvMin.y + dv * (t / columns);
    tiles->SetVertex(first, -w, -h, 0, kWhite, u0, v0, 0, 0, 0, 0);
    tiles->SetVertex(first + 1, w, -h, 0, kWhite, u0 + du, v0, 0, 0, 0, 0);
    tiles->SetVertex(first + 2, -w, h, 0, kWhite, u0, v0 + dv, 0, 0, 0, 0);
    tiles->SetVertex(first + 3, w, h, 0, kWhite, u0 + du, v0 + dv, 0, 0, 0, 0);
  }
  return tiles->Unlock(true);
}

HRESULT CLevelSliding::LoadTilesTexture(const SlidingDefinition& d) {
  // A definition may name no texture; that counts as success.
  if (!d.m_szTexture[0]) return K_OK;
  WCHAR name[SLIDING_NAME_SIZE];
  // The file stores 8-bit names; each byte is one unit.
  NarrowToWide(d.m_szTexture, name, SLIDING_NAME_SIZE);
  if (AutoLoadTexture(eLoadTextureFromPacker, m_pTilesTexture, name, m_pSharedInfos) != K_OK) return K_FAIL;
  m_pTilesObject->SetTexture(m_pTilesTexture, 0);
  return K_OK;
}

// Builds the quad RenderObjective draws. Its corners stay in the model's unzoomed units, unlike
// the tiles. BuildBoard has already checked m_p3DObject and the picture group, which are used here
// without a test.
HRESULT CLevelSliding::BuildBoardQuad(const Vec3& boxMin, const Vec3& boxMax) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  C3DObject* board = m_pBoardObject;
  board->Release();
  if (!data || board->Create(1, kQuadVertices, kQuadVertices) != K_OK || board->Lock() != K_OK) return K_FAIL;
  // The size divides the texture coordinates below, so a size of zero or less is replaced by 1.
  const float W = data->m_fBackgroundObjectWidth > 0.0f ? data->m_fBackgroundObjectWidth : 1.0f;
  const float H = data->m_fBackgroundObjectHeight > 0.0f ? data->m_fBackgroundObjectHeight : 1.0f;
  board->SetSequentialIndices();
  board->SetGroup(0, 0, kQuadVertices, 0, kQuadVertices, 2, ePrimitiveTriangleStrip, eCullNone, 0);
  // Bit 0 of v picks the x side and bit 1 the y side. Dividing by the background size cuts the
  // board's part out of the picture: a box from x 200 to 600 on a background 1000 wide gets u 0.2
  // to 0.6.
  const float x[2] = {boxMin.x, boxMax.x}, y[2] = {boxMin.y, boxMax.y};
  for (int v = 0; v < kQuadVertices; ++v)
    board->SetVertex(v, x[v & 1], y[v >> 1], 0, kWhite, x[v & 1] / W, y[v >> 1] / H, 0, 0, 0, 0);
  const HRESULT hr = board->Unlock(true);
  if (C3DTexture* picture = m_p3DObject->GetTexture(m_nPictureGroup, 0)) board->SetTexture(picture, 0);
  return hr;
}

// Leaves m_bSolved alone, so SaveProgress treats this like a skip and drops it if it has not been
// handed back.
void CLevelSliding::Solve() { m_bWon = 1; }

// ---- Frame ----

void CLevelSliding::Update() { UpdateCharges(m_abBar); }

int CLevelSliding::UpdateGameFlow() {
  // Runs before the timer, so a win set below is handed back on the next call, not this one.
  HandBack(m_bWon != 0, eGateObjectiveView);
  if (!m_bWon && m_board.m_bSolved) {
    // Scaled by the frame factor, so the wait does not depend on the frame rate. RenderTiles reads
    // the same value as the progress of the target's exit.
    m_fTime += kSolvedDelayStep * (float)m_pSharedInfos->m_dFrameFactor;
    if (m_fTime > 1.0f) {
      m_bWon = 1;
      m_fTime = 0.0f;
    }
  }
  return 0;
}

// Called from OnPointerUp when a drop solves the board. The hints depend on bGiveHints, but the
// win sound plays either way.
void CLevelSliding::OnSolved(bool bGiveHints) {
  const SlidingDefinition* d = CurrentDefinition();
  CHiddenObjectsWorld* world = World();
  if (bGiveHints && d && world && world->m_pHint) world->m_pHint->AddHints(d->m_wHintsGiven);
  PlayWinSound();
}

void CLevelSliding::PlayMoveSound() {
  if (const SlidingDefinition* d = CurrentDefinition()) PlayParamSound(d->m_wMoveSound);
}

void CLevelSliding::PlayWinSound() {
  if (const SlidingDefinition* d = CurrentDefinition()) PlayParamSound(d->m_wWinSound);
}

// ---- Pointer ----

Vec3 CLevelSliding::CameraShift() const {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return {0.0f, 0.0f, 0.0f};
  // Elements 12 and 13 are the matrix's x and y translation. Drawing adds this shift and picking
  // subtracts it, so both must use it or clicks miss the tiles shown.
  return {data->m_matSceneCamera.m[12], data->m_matSceneCamera.m[13], 0.0f};
}

int CLevelSliding::CellAt(float x, float y) const {
  const int columns = m_board.Columns(), rows = m_board.Rows();
  // Written as a negated test so that a NaN size is refused too, as are geometry not yet built and
  // a board not dealt.
  if (!(m_fCellWidth > 0.0f) || !(m_fCellHeight > 0.0f) || columns == 0) return -1;
  const Vec3 camera = CameraShift();
  // Floor, not a cast: a point just left of the board gives -0.3, which a cast would turn into
  // column 0. With the board at 100, cells 50 wide and no camera shift, x = 230 gives 2.6, so
  // column 2.
  const float c = std::floor((x - m_fBoardX - camera.x) / m_fCellWidth);
  const float r = std::floor((y - m_fBoardY - camera.y) / m_fCellHeight);
  if (!(c >= 0.0f && c < columns && r >= 0.0f && r < rows)) return -1;
  return (int)r * columns + (int)c;
}

HRESULT CLevelSliding::OnPointerDown(float x, float y) {
  // Drops a drag whose release never arrived before a new press begins.
  m_board.CancelDrag();
  if (m_nLevelState == LEVEL_STATE_EXITS || m_board.m_bSolved) return K_FAIL;
  // Off the board CellAt gives -1, which is passed on as it is.
  m_board.Press(CellAt(x, y), m_fCellWidth, m_fCellHeight);
  m_vLastPointer = {x, y, 0.0f};
  return K_FAIL;
}

HRESULT CLevelSliding::OnPointerMove(float x, float y, const Vec3*) {
  if (m_nLevelState == LEVEL_STATE_EXITS || m_board.m_bSolved || m_board.DraggedBlock() < 0) return K_FAIL;
  const Vec3 camera = CameraShift();
  const float left = m_fBoardX + camera.x, top = m_fBoardY + camera.y;
  // The pointer is held to the board's edges and the clamped point is remembered, so movement
  // outside adds nothing. With the right edge at 700, going from 690 to 750 drags by 10, and
  // coming back to 720 drags by 0.
  const float cx = std::fmin(std::fmax(x, left), left + m_fCellWidth * m_board.Columns());
  const float cy = std::fmin(std::fmax(y, top), top + m_fCellHeight * m_board.Rows());
  m_board.Drag(cx - m_vLastPointer.x, cy - m_vLastPointer.y);
  m_vLastPointer = {cx, cy, 0.0f};
  return K_FAIL;
}

HRESULT CLevelSliding::OnPointerUp(float, float) {
  if (m_nLevelState == LEVEL_STATE_EXITS || m_board.m_bSolved) {
    // The board may have been solved or the exits shown during a press, so the drag is dropped
    // without a move or a sound.
    m_board.CancelDrag();
    return K_FAIL;
  }
  const SlidingDrop drop = m_board.Release(m_fCellWidth, m_fCellHeight);
  if (drop.bPicked) PlayMoveSound();
  // Hints are earned only on the original layout; solving the one dealt by the solve button gives
  // none. bMoved keeps a press without a move from counting as a solve.
  if (drop.bMoved && m_board.m_bSolved) OnSolved(!m_board.m_bSolutionLayout);
  return K_FAIL;
}

// ---- Clicks ----

HRESULT CLevelSliding::OnClick(float x, float y) {
  int id = BAR_NONE;
  switch (OfferClick(x, y, m_board.m_bSolved, &id)) {
    case eClickTaken:
      return K_OK;
    case eClickIgnored:
      return K_FAIL;
    case eClickBoard:
      break;
  }
  // id may still be BAR_NONE here, which ClickBar ignores. The result is K_FAIL even when a button
  // acted.
  ClickBar(id);
  return K_FAIL;
}

void CLevelSliding::ClickBar(int nId) {
  switch (nId) {
    case eBarRestart:
      // The layout flag is untouched, so a restart after the solve button deals the solution
      // layout again.
      ResetBoard(false);
      PlayMoveSound();
      break;
    case eBarSolveReady: {
      if (!m_abBar[eBarSolveReady]) break;
      // Must be set before the ResetBoard below, which reads it to choose the layout.
      m_board.m_bSolutionLayout = true;
      // With both flags off the button is neither ready nor charging, and ResetBoard(false) leaves
      // it so; a full reset starts it charging again.
      m_abBar[eBarSolveReady] = m_abBar[eBarSolveCharging] = 0;
      CHiddenObjectsWorld* world = World();
      const GameData* data = m_pSharedInfos->m_pGameData;
      if (world && world->m_pParticules && data) {
        const Vec3 at = {kBarX * m_pSharedInfos->m_wVirtualWidth, kSolveY * m_pSharedInfos->m_wVirtualHeight, 0.0f};
        world->m_pParticules->ExplosionAround(&at, 1, data->m_nChargeParticleIndex + 4, 3, 2.0f, 0xFFFFFFFFu, nullptr);
      }
      ResetBoard(false);
      PlayMoveSound();
      break;
    }
    case eBarSkipReady:
      if (!m_abBar[eBarSkipReady]) break;
      // Wins without m_bSolved, so there is no wait, no hints and no win sound from OnSolved.
      m_bWon = 1;
      PlayMoveSound();
      break;
    default:
      break;
  }
}

// ---- Drawing ----

Vec3 CLevelSliding::CellCentre(int nCell) const {
  // Needs a dealt board, since the column count divides. With 6 columns, cell 8 is column 2, row
  // 1; with cells 50 wide and the board at 100 its centre is 2 * 50 + 100 + 25 = 225, plus the
  // camera shift.
  const Vec3 camera = CameraShift();
  const int columns = m_board.Columns();
  return {(nCell % columns) * m_fCellWidth + m_fBoardX + m_fCellWidth / 2.0f + camera.x,
          (nCell / columns) * m_fCellHeight + m_fBoardY + m_fCellHeight / 2.0f + camera.y, 0.0f};
}

void CLevelSliding::RenderTiles() {
  const SlidingLayout* layout = m_board.ActiveLayout();
  C3DObject* tiles = m_pTilesObject;
  if (!layout || !tiles) return;
  const std::vector<SlidingCell>& cells = m_board.Cells();
  const int dragged = m_board.DraggedBlock();
  const float progress = m_fTime;
  for (size_t i = 0; i < cells.size(); ++i) {
    const SlidingCell& cell = cells[i];
    // A tile number past the last group has nothing to draw and would index outside the object.
    if (cell.m_wTile == SLIDING_EMPTY || cell.m_wTile >= tiles->m_nGroupCount) continue;
    const bool target = (cell.m_wFlags & SLIDING_CELL_TARGET) != 0;
    // The target has left by now. m_fTime is back at zero after the win, so without this test it
    // would reappear at full strength.
    if (m_bWon && target) continue;
    Vec3 at = CellCentre((int)i);
    // Every cell of the dragged block gets the same offset, so the block moves as one piece.
    if (dragged >= 0 && cell.m_wBlock == dragged) at.x += m_board.m_fDragX, at.y += m_board.m_fDragY;
    int alpha = 255;
    if (m_board.m_bSolved && target) {
      // The target travels one cell width in whichever direction the exit lies. At progress 0.5
      // with cells 50 wide it has moved 25 and its alpha is 127.
      const float shift = progress * m_fCellWidth;
      switch (layout->m_nExit) {
        case eSlidingExitUp: at.y -= shift; break;
        case eSlidingExitDown: at.y += shift; break;
        case eSlidingExitLeft: at.x -= shift; break;
        case eSlidingExitRight: at.x += shift; break;
        default: break;
      }
      alpha = (int)((1.0f - progress) * 255.0f);
    }
    // One object serves all tiles, so matrix, colour and alpha are set again before each draw.
    tiles->UseOwnMatrix();
    tiles->Identity();
    tiles->SetPosition(&at);
    tiles->SetColor(kWhite);
    tiles->SetAlpha(alpha < 0 ? 0 : alpha);
    tiles->RenderGroup(cell.m_wTile);
  }
}

void CLevelSliding::Render() {
  CLevel::Render();
  RenderGroupsOfKind(this, kDecorKind);
  RenderTiles();
  RenderBar(m_abBar);
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (data && data->m_bDeveloperMode && data->m_bDebugOutlines) RenderStarMarker();
}

void CLevelSliding::RenderObjective() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data || !m_pBoardObject) return;
  m_pBoardObject->UseOwnMatrix();
  // The quad is in scene units, so the camera matrix places it directly instead of CameraShift.
  m_pBoardObject->SetMatrix(&data->m_matSceneCamera);
  m_pBoardObject->SetColor(kWhite);
  m_pBoardObject->Render();
}

bool CLevelSliding::IsViewScrollable() { return true; }

// ---- Tutorial ----

int CLevelSliding::GetTutorialIndex() { return kTutorialSet; }
int CLevelSliding::GetFirstTutorialPage() { return kFirstPage; }
int CLevelSliding::GetLastTutorialPage() { return kLastPage; }
// The standard text page is left out when HasNoStars says so.
bool CLevelSliding::IsTutorialPageSkipped(int nPage) { return nPage == kStandardTextPage && HasNoStars(); }

void CLevelSliding::ShowTutorialPage() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  CHiddenObjectsWorld* world = World();
  if (!data) return;
  const int page = (int)data->m_nTutoStep, entry = kFirstEntry + page - kFirstPage;
  const SlidingDefinition* d = CurrentDefinition();
  switch (page) {
    case kFirstPage:
      // The values in braces go with the entry: the hints this param gives and the most the hint
      // can hold, each 0 when its source is absent.
      ShowTutorialEntry(m_pSharedInfos, world, entry,
                        {d ? (int)d->m_wHintsGiven : 0, world && world->m_pHint ? (int)world->m_pHint->m_wMaxCount : 0});
      break;
    case kFirstPage + 3:
      ShowTutorialEntry(m_pSharedInfos, world, entry, {ChargeMinutes(data->m_fSolveChargeTicks)});
      break;
    case kFirstPage + 4:
      ShowTutorialEntry(m_pSharedInfos, world, entry, {ChargeMinutes(data->m_fSkipChargeTicks)});
      break;
    default:
      // Pages 32 and 33 need no values; a page outside 31 to 35 shows nothing.
      if (page > kFirstPage && page <= kLastPage) ShowTutorialEntry(m_pSharedInfos, world, entry, {});
      break;
  }
}

void CLevelSliding::RenderTutorialPage() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return;
  const int page = (int)data->m_nTutoStep;
  const SlidingDefinition* d = CurrentDefinition();
  // The last argument tells the text whether this param gives hints at all; it is false without a
  // definition.
  if (page == kFirstPage)
    RenderTutorialPageText(m_pSharedInfos, World(), d && d->m_wHintsGiven != 0);
  else if (page == kStandardTextPage)
    RenderTutorialText();
  else if (page >= kFirstBarPicturePage && page <= kLastPage)
    RenderTutorialBarPicture(World(), kFirstBarPicture + page - kFirstBarPicturePage);
}
