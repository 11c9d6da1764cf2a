/*
 * Joins the jigsaw rules in m_board to the level: it reads the params, turns screen points into
 * board points and passes frames, pointer moves and clicks on. The board only raises event bits;
 * RunBoardEvents collects them afterwards and turns them into sounds, hints and the objective
 * view. SetupBoard has to run before a shuffle or a progress load, since both work on the grid of
 * the current param. m_abBar mirrors the board's modes and is written again after a shuffle, a bar
 * click and a load.
 */
#include "LevelJigsaw.h"

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "Log.h"
#include "Random.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "math/3DMath.h"
#include "menu/MenuDialog.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

// The jigsaw's set of tutorial pages and its first and last page.
const int kTutorialIndex = 4;
// LevelJigsawRender.cpp has its own constant for this page and counts its table entries from it,
// so both must change together.
const int kFirstTutorialPage = 14;
// The button table of the tutorial drawing has eight entries, for pages 16 to 23; a higher last
// page needs more of them.
const int kLastTutorialPage = 23;

}  // namespace

// The board's random source keeps the pointer itself, so pSharedInfos must outlive this level.
CLevelJigsaw::CLevelJigsaw(SharedInfos* pSharedInfos, WORD wIndex)
    : CLevelMiniGameOf<JigsawParam>(pSharedInfos, wIndex),
      m_board([pSharedInfos] { return RandomNext(pSharedInfos); }),
      m_pPiecesObject(nullptr),
      m_pSurroundObject(nullptr),
      m_pBoardObject(nullptr),
      m_groups(),
      m_pFrontTexture(nullptr),
      m_pBackTexture(nullptr),
      m_fBoardX(0.0f),
      m_fBoardY(0.0f),
      m_abBar() {
  m_nType = eTypeLevelJigsaw;
}

CLevelJigsaw::~CLevelJigsaw() {}

// A failure part way leaves what was made so far in the members; Release gives back whichever of
// them are not null.
HRESULT CLevelJigsaw::Create() {
  if (CLevel::Create() != K_OK) return K_FAIL;
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine) return K_FAIL;
  m_pPiecesObject = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  m_pSurroundObject = engine->CreateObject(OBJECT_STATIC_QUAD_CREATE_FLAGS, OBJECT_STATIC_QUAD_RENDER_FLAGS);
  m_pBoardObject = engine->CreateObject(OBJECT_STATIC_QUAD_CREATE_FLAGS, OBJECT_STATIC_QUAD_RENDER_FLAGS);
  m_pFrontTexture = engine->CreateTexture(1, 82);
  m_pBackTexture = engine->CreateTexture(1, 82);
  if (!m_pPiecesObject || !m_pSurroundObject || !m_pBoardObject || !m_pFrontTexture || !m_pBackTexture) return K_FAIL;
  return K_OK;
}

HRESULT CLevelJigsaw::Release() {
  if (C3DEngine* engine = m_pSharedInfos->m_p3DEngine) {
    for (C3DObject** object : {&m_pPiecesObject, &m_pSurroundObject, &m_pBoardObject}) {
      if (*object) engine->ReleaseObject(*object);
      *object = nullptr;
    }
    for (C3DTexture** texture : {&m_pFrontTexture, &m_pBackTexture}) {
      if (*texture) engine->ReleaseTexture(*texture);
      *texture = nullptr;
    }
  }
  // Setup wants at least one column and one row, so the emptied board is a single place without a
  // hole or moves.
  m_board.Setup(1, 1, JIGSAW_NO_HOLE, 0);
  return CLevel::Release();
}

// ---- The level file ----

HRESULT CLevelJigsaw::ReadDefinition(CStream* pStream) {
  if (CLevel::ReadDefinition(pStream) != K_OK) return K_FAIL;
  if (!ReadJigsawGroups(pStream, &m_groups)) return K_FAIL;
  for (DWORD i = 0; i < m_nParams; ++i) {
    JigsawParam* p = static_cast<JigsawParam*>(GetParam(i));
    if (!p || !ReadJigsawTail(pStream, &p->m_tail)) return K_FAIL;
    // These four are copied to the fields of the base record, where code that knows nothing of
    // JigsawTail can read them.
    p->m_nNextParam = p->m_tail.m_nNextParam;
    p->m_nNextLevel = p->m_tail.m_nNextLevel;
    p->m_wWinSound = p->m_tail.m_wWinSound;
    p->m_wHintsGiven = p->m_tail.m_wHintsGiven;
    // Kept as the data has it: only the skip button can end such a param.
    if (HasUnplayableLineDrags(p->m_tail))
      PrintLog(m_pSharedInfos->m_szLogPath, false,
               u"# CLevelJigsaw::ReadDefinition param %d: line drags without the slide flag cannot be played back\n",
               (int)i);
  }
  SetupBoard();
  return K_OK;
}

void CLevelJigsaw::SetupBoard() {
  const JigsawParam* p = CurrentGameParam();
  if (!p) {
    m_board.Setup(1, 1, JIGSAW_NO_HOLE, 0);
    return;
  }
  const JigsawTail& t = p->m_tail;
  m_board.Setup(t.m_bColumns, t.m_bRows, t.m_wHolePiece, t.m_wMoveFlags);
}

// ---- Entering a param ----

void CLevelJigsaw::OnStartLevel() {
  CLevel::OnStartLevel();
  if (const JigsawParam* p = CurrentGameParam()) {
    AddParamSound(p->m_tail.m_wMoveSound);
    AddParamSound(p->m_tail.m_wWinSound);
  }
}

// The board takes the new param's grid before the shuffle scrambles it. If the model has no groups
// yet, the cutting is left to LoadObjects, which calls BuildBoard as well.
HRESULT CLevelJigsaw::OnEnterLevel(int iReason) {
  if (CLevel::OnEnterLevel(iReason) != K_OK) return K_FAIL;
  m_bParamDone = 0;
  SetupBoard();
  Shuffle(true);
  // Params of one level may cut the picture differently: a loaded board is cut again.
  if (m_p3DObject && m_p3DObject->m_nGroupCount && BuildBoard() != K_OK) return K_FAIL;
  return LoadBarTexture();
}

// The restart button passes false, so the charges gathered so far survive a restart; entering a
// param passes true.
void CLevelJigsaw::Shuffle(bool bFull) {
  const JigsawParam* p = CurrentGameParam();
  m_board.Shuffle(p ? p->m_tail.m_bScrambleMoves : 0);
  m_nLevelState = LEVEL_STATE_START;
  m_abBar[eBarRestart] = 1;
  m_abBar[eBarUnused] = 0;
  // Has to follow the board's shuffle, which picks the starting modes from the param's flags.
  m_board.WriteModeFlags(m_abBar);
  if (bFull) ResetCharges(m_abBar);
}

// ---- Frames ----

void CLevelJigsaw::Update() {
  // The end of an animation tests the board, so the events are collected right after Advance and a
  // solving move is acted on in the same frame.
  UpdateCharges(m_abBar);
  m_board.Advance((float)m_pSharedInfos->m_dFrameFactor);
  RunBoardEvents();
}

int CLevelJigsaw::UpdateGameFlow() {
  HandBack(m_board.m_bSolved != 0, eGateObjectiveView);
  return 0;
}

// The bits are taken once and tested in a copy. One call can carry several: 0x03 plays the move
// sound, then opens the objective view, adds the hints and plays the win sound.
void CLevelJigsaw::RunBoardEvents() {
  const DWORD events = m_board.TakeEvents();
  const JigsawParam* p = CurrentGameParam();
  if ((events & eJigsawEventMoveSound) && p) PlayParamSound(p->m_tail.m_wMoveSound);
  if (events & eJigsawEventShowObjective) ShowObjective();
  if (events & eJigsawEventSolvedByPlay) OnSolved(true);
  if (events & eJigsawEventSolvedBySkip) OnSolved(false);
}

void CLevelJigsaw::ShowObjective() {
  if (CHiddenObjectsWorld* world = World()) world->SetState(eStateObjective, 1);
}

// The objective view opens even without a current param; the hints and the sound come from the
// param and are left out then.
void CLevelJigsaw::OnSolved(bool bGiveHints) {
  ShowObjective();
  const JigsawParam* p = CurrentGameParam();
  if (!p) return;
  CHiddenObjectsWorld* world = World();
  if (bGiveHints && world && world->m_pHint) world->m_pHint->AddHints(p->m_tail.m_wHintsGiven);
  PlayParamSound(p->m_tail.m_wWinSound);
}

void CLevelJigsaw::Solve() {
  m_board.Skip();
  // Skip raises an event; taking it here and dropping the result keeps the next frame from acting
  // on it.
  m_board.TakeEvents();
  m_board.m_bSolved = m_board.IsSolved() ? 1 : 0;
}

// ---- Pointer and clicks ----

bool CLevelJigsaw::IsPointerBlocked() const { return m_nLevelState == LEVEL_STATE_EXITS || m_board.IsAnimating(); }

// Without game data or maths the result stays zero, as if the camera stood at the origin.
Vec3 CLevelJigsaw::CameraTranslation() const {
  Vec3 t = {0.0f, 0.0f, 0.0f};
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (data && m_pSharedInfos->m_p3DMath) m_pSharedInfos->m_p3DMath->MatrixGetTranslation(&t, &data->m_matSceneCamera);
  return t;
}

// Undoes the shift that PlaceCentre adds when drawing, so clicks and pieces agree. With the
// board's corner at x = 100 and the camera at -50, screen x = 500 becomes 500 - 100 + 50 = 450.
void CLevelJigsaw::ToBoard(float x, float y, float* pX, float* pY) const {
  const Vec3 camera = CameraTranslation();
  *pX = x - m_fBoardX - camera.x;
  *pY = y - m_fBoardY - camera.y;
}

HRESULT CLevelJigsaw::OnPointerDown(float x, float y) {
  if (IsPointerBlocked()) return K_FAIL;
  float bx, by;
  ToBoard(x, y, &bx, &by);
  m_board.PointerDown(bx, by);
  return K_FAIL;
}

HRESULT CLevelJigsaw::OnPointerMove(float x, float y, const Vec3*) {
  if (IsPointerBlocked()) return K_FAIL;
  float bx, by;
  ToBoard(x, y, &bx, &by);
  m_board.PointerMove(bx, by);
  return K_FAIL;
}

// The release point is not passed on: the board settles the drag from the points it was given
// before. A release can finish a move, so its events are run at once.
HRESULT CLevelJigsaw::OnPointerUp(float, float) {
  if (IsPointerBlocked()) return K_FAIL;
  m_board.PointerUp();
  RunBoardEvents();
  return K_FAIL;
}

HRESULT CLevelJigsaw::OnClick(float x, float y) {
  int id = BAR_NONE;
  switch (OfferClick(x, y, m_board.IsAnimating(), &id)) {
    case eClickTaken:
      return K_OK;
    case eClickIgnored:
      return K_FAIL;
    case eClickBoard:
      break;
  }
  // Restart is handled here and not by ClickBar, because the level state and the bar flags have to
  // be reset along with the board.
  if (id == eBarRestart) {
    Shuffle(false);
    if (const JigsawParam* p = CurrentGameParam()) PlayParamSound(p->m_tail.m_wMoveSound);
  } else if (id != BAR_NONE) {
    m_board.ClickBar(id);
    m_board.WriteModeFlags(m_abBar);
  }
  // Events of the bar button are run before the board sees the click. The same point then goes on
  // to ClickPlace, and only a move there gives K_OK.
  RunBoardEvents();
  float bx, by;
  ToBoard(x, y, &bx, &by);
  const bool moved = m_board.ClickPlace(bx, by);
  RunBoardEvents();
  return moved ? K_OK : K_FAIL;
}

bool CLevelJigsaw::IsViewScrollable() {
  switch (m_board.m_nMode) {
    case eJigsawModeSlide:
      return true;
    case eJigsawModeExchange:
    case eJigsawModeTurn:
    case eJigsawModeFlip:
      return false;
    default:
      return CLevel::IsViewScrollable();
  }
}

// ---- Progress ----

HRESULT CLevelJigsaw::SaveProgress(CStream* pStream) {
  // The order is the base part, the board, 14 bar bytes, then the charges; LoadProgress reads them
  // back in the same order, so a change here needs one there.
  if (CLevel::SaveProgress(pStream) != K_OK) return K_FAIL;
  if (!m_board.WriteProgress(pStream) || !pStream->Write(m_abBar, 1, JIGSAW_SAVED_BAR_COUNT)) return K_FAIL;
  return SaveCharges(pStream);
}

HRESULT CLevelJigsaw::LoadProgress(CStream* pStream) {
  if (CLevel::LoadProgress(pStream) != K_OK) return K_FAIL;
  // The grid must have the current param's size first, because the saved pieces are checked as a
  // permutation of its places.
  SetupBoard();
  // A local copy, so that a failed read of the bar or the charges leaves m_abBar as it was. The
  // board has already taken its saved pieces by then.
  BYTE bar[JIGSAW_SAVED_BAR_COUNT];
  if (!m_board.ReadProgress(pStream) || !pStream->Read(bar, 1, JIGSAW_SAVED_BAR_COUNT)) return K_FAIL;
  if (LoadCharges(pStream) != K_OK) return K_FAIL;
  for (int id = 0; id < JIGSAW_SAVED_BAR_COUNT; ++id) m_abBar[id] = bar[id];
  // The modes as the param allows them, whatever the profile says.
  m_board.ReadModeFlags(m_abBar);
  m_board.WriteModeFlags(m_abBar);
  return K_OK;
}

// ---- Tutorial pages ----

int CLevelJigsaw::GetTutorialIndex() { return kTutorialIndex; }
int CLevelJigsaw::GetFirstTutorialPage() { return kFirstTutorialPage; }
int CLevelJigsaw::GetLastTutorialPage() { return kLastTutorialPage; }

// True leaves the page out. Pages 17 and 18 exclude each other: flags 0x01 show 17 and skip 18,
// flags 0x09 do the reverse. Without a param the flags count as 0, which skips 16 to 20.
bool CLevelJigsaw::IsTutorialPageSkipped(int nPage) {
  const JigsawParam* p = CurrentGameParam();
  const WORD flags = p ? p->m_tail.m_wMoveFlags : 0;
  switch (nPage) {
    case 15:
      return HasNoStars();
    case 16:
      return !(flags & JIGSAW_MOVE_EXCHANGE);
    case 17:
      return !(flags & JIGSAW_MOVE_SLIDE) || (flags & JIGSAW_MOVE_LINES);
    case 18:
      return !(flags & JIGSAW_MOVE_LINES);
    case 19:
      return !(flags & JIGSAW_MOVE_TURN);
    case 20:
      return !(flags & JIGSAW_MOVE_FLIP);
    default:
      return false;
  }
}
