/*
 * Runs the mini-game's frames, its input and its profile record around the board. ReadDefinition
 * fills one tail per param, OnEnterLevel passes the current tail's rules to the board and deals,
 * and the methods after that fetch the tail through Tail(). The board reports how many items it
 * marked, from Advance in Update or from PointerUp, and ScoreMarked turns that into a pending
 * score entry. UpdateGameFlow ages those entries and tests the target. A win is just the flag
 * m_bWon, which the next UpdateGameFlow passes to HandBack. LoadProgress raises m_bRestored so
 * that the entry after it keeps the loaded board.
 */
#include "LevelMatch3.h"

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "Particules.h"
#include "Random.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "math/3DMath.h"
#include "menu/MenuDialog.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const int kTutorialIndex = 7;
// The hint star: its texture slot, fade, life and the part offset of its kind.
const int kHintTexture = 1;
const int kHintPartOffset = 16;
const int kHintFade = 0;
const float kHintLife = 3.0f;
// The items texture's flag words.
const DWORD kItemsTextureFlags = 1;
const DWORD kItemsTextureFlags2 = 82;

}  // namespace

void CMatch3SharedRandom::Reseed() { RandomSeed(m_pSharedInfos, (DWORD)RandomTick()); }
DWORD CMatch3SharedRandom::Next() { return RandomNext(m_pSharedInfos); }

// m_board takes the address of m_random, so m_random has to stay declared before it: members are
// built in declaration order, whatever order this list has.
CLevelMatch3::CLevelMatch3(SharedInfos* pSharedInfos, WORD wIndex)
    : CLevelMiniGameOf<Match3Param>(pSharedInfos, wIndex),
      m_random(pSharedInfos),
      m_board(&m_random),
      m_head{},
      m_pItemsObject(nullptr),
      m_pSurroundObject(nullptr),
      m_pBoardObject(nullptr),
      m_pItemsTexture(nullptr),
      m_bWon(0),
      m_bRedeal(0),
      m_abBar{},
      m_dwHintEffect(0),
      m_bRestored(0) {
  m_nType = eTypeLevelMatch3;
}

CLevelMatch3::~CLevelMatch3() {}

// ---- Engine objects ----

HRESULT CLevelMatch3::Create() {
  // A failure below leaves the objects already made in their members; Release accepts the null
  // ones beside them.
  if (CLevel::Create() != K_OK) return K_FAIL;
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (!engine) return K_FAIL;
  m_pItemsObject = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
  m_pSurroundObject = engine->CreateObject(OBJECT_STATIC_QUAD_CREATE_FLAGS, OBJECT_STATIC_QUAD_RENDER_FLAGS);
  m_pBoardObject = engine->CreateObject(OBJECT_STATIC_QUAD_CREATE_FLAGS, OBJECT_STATIC_QUAD_RENDER_FLAGS);
  m_pItemsTexture = engine->CreateTexture(kItemsTextureFlags, kItemsTextureFlags2);
  return m_pItemsObject && m_pSurroundObject && m_pBoardObject && m_pItemsTexture ? K_OK : K_FAIL;
}

HRESULT CLevelMatch3::Release() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  // The loop walks the addresses of the members so that it can null them, which lets a second
  // Release skip them. Each texture is detached before its object goes back, and without an engine
  // the pointers are merely dropped.
  for (C3DObject** object : {&m_pItemsObject, &m_pSurroundObject, &m_pBoardObject}) {
    if (!*object) continue;
    (*object)->SetTexture(nullptr, 0);
    if (engine) engine->ReleaseObject(*object);
    *object = nullptr;
  }
  if (m_pItemsTexture && engine) engine->ReleaseTexture(m_pItemsTexture);
  m_pItemsTexture = nullptr;
  m_scores.FreeEntries();
  return CLevel::Release();
}

// ---- The param ----

const Match3Tail* CLevelMatch3::Tail() {
  // Null while there is no current param. The pointer leads into the param itself, so fetch it
  // again rather than keep it over a change of param.
  const Match3Param* p = CurrentGameParam();
  return p ? &p->m_tail : nullptr;
}

DWORD CLevelMatch3::MoveFlags() {
  const Match3Tail* t = Tail();
  // Without a param no flag is set, so both ways of moving are off.
  return t ? t->m_byMoveFlags : 0;
}

void CLevelMatch3::ApplyParamRules() {
  const Match3Tail* t = Tail();
  if (!t) return;
  // Entry, load and BuildBoard all come through here, mostly with the same rules. SetRules is then
  // skipped, and a board read from a profile passes untouched through the entry that follows.
  const Match3Rules& now = m_board.Rules();
  // The values stand in the order of the fields of Match3Rules; a field added there needs its
  // place here and in the comparison below.
  const Match3Rules rules = {t->m_byColumns, t->m_byRows, t->m_byFirstKind, t->m_byKindCount, t->m_byMoveFlags};
  if (now.m_nColumns != rules.m_nColumns || now.m_nRows != rules.m_nRows || now.m_nFirstKind != rules.m_nFirstKind ||
      now.m_nKindCount != rules.m_nKindCount || now.m_dwMoveFlags != rules.m_dwMoveFlags)
    m_board.SetRules(rules);
  m_scores.SetTarget(t->m_nTarget);
}

HRESULT CLevelMatch3::ReadDefinition(CStream* pStream) {
  if (CLevel::ReadDefinition(pStream) != K_OK || ReadMatch3Head(pStream, &m_head) != K_OK) return K_FAIL;
  for (DWORD i = 0; i < m_nParams; ++i) {
    // The cast relies on the params having been made as Match3Param, the type given to the base
    // template.
    Match3Param* p = static_cast<Match3Param*>(GetParam(i));
    if (!p || ReadMatch3Tail(pStream, &p->m_tail) != K_OK) return K_FAIL;
    // These four fields belong to MiniGameParam and are filled from the tail, so that code knowing
    // just the shared part finds the same values.
    p->m_nNextParam = p->m_tail.m_nNextParam;
    p->m_nNextLevel = p->m_tail.m_nNextLevel;
    p->m_wWinSound = p->m_tail.m_wWinSound;
    p->m_wHintsGiven = p->m_tail.m_wHintsGiven;
  }
  return K_OK;
}

void CLevelMatch3::OnStartLevel() {
  CLevel::OnStartLevel();
  if (const Match3Tail* t = Tail()) {
    AddParamSound(t->m_wMoveSound);
    AddParamSound(t->m_wWinSound);
    AddParamSound(t->m_wMatchSound);
  }
}

HRESULT CLevelMatch3::OnEnterLevel(int iReason) {
  // The rules must be in the board before ResetBoard deals, since the deal uses its size and
  // kinds.
  if (EnterParam(iReason, m_abBar) != K_OK) return K_FAIL;
  ApplyParamRules();
  // A board read from the profile is played on rather than dealt again.
  if (!m_bRestored) ResetBoard(true);
  // The flag serves a single entry: the next param is dealt normally.
  m_bRestored = 0;
  return K_OK;
}

int CLevelMatch3::GetTutorialIndex() { return kTutorialIndex; }
int CLevelMatch3::GetFirstTutorialPage() { return MATCH3_FIRST_TUTORIAL_PAGE; }
int CLevelMatch3::GetLastTutorialPage() { return MATCH3_LAST_TUTORIAL_PAGE; }

bool CLevelMatch3::IsTutorialPageSkipped(int nPage) {
  // An exchange-only param, for example, skips 39, 42 and 43 and keeps 41. Pages 42 and 43 exclude
  // each other, one for free dragging and one for one-cell moves.
  const DWORD flags = MoveFlags();
  switch (nPage) {
    case 39:
      return true;
    case 40:
      return HasNoStars();
    case 41:
      return !(flags & MATCH3_MOVE_EXCHANGE);
    case 42:
      return !((flags & MATCH3_MOVE_DRAG) && !(flags & MATCH3_MOVE_ONE_CELL));
    case 43:
      return !(flags & MATCH3_MOVE_ONE_CELL);
    default:
      return false;
  }
}

bool CLevelMatch3::IsViewScrollable() {
  // Drag mode answers yes and exchange mode no; the base decides when neither is on.
  if (m_abBar[eBarDragActive]) return true;
  if (m_abBar[eBarSwapActive]) return false;
  return CLevel::IsViewScrollable();
}

// Sets the flag directly, so CheckWin then returns early and neither the win sound nor the param's
// hints are given.
void CLevelMatch3::Solve() { m_bWon = 1; }

// ---- The deal ----

void CLevelMatch3::ResetBar(bool bFull) {
  const DWORD flags = MoveFlags();
  m_abBar[eBarRestart] = 1;
  m_abBar[eBarUnused] = 0;
  // Entries of a move the param lacks are left as they were. With both moves the game starts in
  // exchange mode and offers drag; with drag alone, drag is active and nothing is offered.
  if (flags & MATCH3_MOVE_EXCHANGE) {
    m_abBar[eBarSwapActive] = 1;
    m_abBar[eBarSwapOffer] = 0;
  }
  if (flags & MATCH3_MOVE_DRAG) {
    const bool offered = (flags & MATCH3_MOVE_EXCHANGE) != 0;
    m_abBar[eBarDragActive] = offered ? 0 : 1;
    m_abBar[eBarDragOffer] = offered ? 1 : 0;
  }
  if (bFull) {
    // Only a full reset starts both charges again; a re-deal leaves them running.
    m_abBar[eBarSolveReady] = m_abBar[eBarSkipReady] = 0;
    m_abBar[eBarSolveCharging] = m_abBar[eBarSkipCharging] = 1;
  }
}

void CLevelMatch3::ResetBoard(bool bFull) {
  // A re-deal after the winning points keeps the win: nothing would award it again.
  if (bFull) m_bWon = 0;
  m_nLevelState = LEVEL_STATE_START;
  ResetBar(bFull);
  m_board.Deal();
  // A partial reset keeps pending entries too, so points earned just before a re-deal still count.
  if (bFull) {
    m_scores.FreeEntries();
    m_scores.m_nScore = 0;
  }
  // The star marks a cell of the old board.
  RemoveHintEffect();
  m_fTime = 0.0f;
}

// ---- Frames ----

void CLevelMatch3::Update() {
  // Raised by an earlier frame or read from a profile, and served before Advance, so the frame
  // works on the new board.
  if (m_bRedeal) {
    ResetBoard(false);
    m_bRedeal = 0;
  }
  UpdateCharges(m_abBar);
  UpdateHint();
  const Match3Outcome outcome = m_board.Advance((float)m_pSharedInfos->m_dFrameFactor);
  if (outcome.m_nMarked) ScoreMarked(outcome.m_nMarked);
  if (outcome.m_bNoMove) {
    const GameData* data = m_pSharedInfos->m_pGameData;
    // Missing game data costs only the message; the re-deal is still requested.
    if (data) QueueText((int)data->m_anTutoTable[MATCH3_TUTORIAL_NO_MOVE]);
    m_bRedeal = 1;
  }
  m_fTime = m_board.m_fProgress;
}

int CLevelMatch3::UpdateGameFlow() {
  // Runs before the check below, so a win found in this call is handed back in the next one.
  HandBack(m_bWon != 0, eGateObjectiveView);
  const Match3Tail* t = Tail();
  const int counted = m_scores.Advance((float)m_pSharedInfos->m_dFrameFactor, t ? t->m_fEntryLife : 0.0f);
  // Without pending points a score already at the target (read from a profile) still wins.
  if (m_nLevelState != LEVEL_STATE_EXITS && (counted || !m_scores.HasEntries())) CheckWin();
  return 0;
}

// ---- Score and win ----

void CLevelMatch3::PlayMoveSound() {
  if (const Match3Tail* t = Tail()) PlayParamSound(t->m_wMoveSound);
}

void CLevelMatch3::AddScore(int nPoints) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const float rise = data ? data->m_fTimerFontHeight : 0.0f;
  // The entry starts one line above the score text: with the score at y 100 and a font height of
  // 20 it starts at 80.
  m_scores.Add(nPoints, Vec3{m_head.m_fScoreX, m_head.m_fScoreY - rise, 0.0f});
}

void CLevelMatch3::ScoreMarked(int nMarked) {
  const Match3Tail* t = Tail();
  if (!t || nMarked <= 0) return;
  // Four marked items at 10 points each make one entry of 40. It is still pending when CheckWin
  // runs here, so these points can win only later, from UpdateGameFlow.
  AddScore(nMarked * t->m_nPointsPerItem);
  CheckWin();
  PlayParamSound(t->m_wMatchSound);
}

HRESULT CLevelMatch3::CheckWin() {
  // K_FAIL means no new win, not an error. Reaching the target exactly is enough.
  const Match3Tail* t = Tail();
  // Later cascades and the solve reach it again: a param is won once.
  if (m_bWon || !t || m_scores.m_nScore < t->m_nTarget) return K_FAIL;
  // Set before the rewards, so a later call cannot give the sound and hints twice.
  m_bWon = 1;
  PlayParamSound(t->m_wWinSound);
  CHiddenObjectsWorld* world = World();
  if (world && world->m_pHint) world->m_pHint->AddHints(t->m_wHintsGiven);
  return K_OK;
}

// ---- The hint star ----

void CLevelMatch3::RemoveHintEffect() {
  CHiddenObjectsWorld* world = World();
  CParticules* particles = world ? world->m_pParticules : nullptr;
  // The star may have died or been removed since: the handle then finds nothing.
  if (particles && m_dwHintEffect)
    if (CParticle* star = particles->FindParticle(m_dwHintEffect)) particles->RemoveParticle(star);
  m_dwHintEffect = 0;
}

void CLevelMatch3::ShowHintAt(int nCell) {
  CHiddenObjectsWorld* world = World();
  const Match3Tail* t = Tail();
  if (!world || !world->m_pParticules || !t) return;
  // The old star goes first, so the level keeps at most one.
  RemoveHintEffect();
  const Vec3 camera = CameraTranslation();
  // Cells are numbered row by row: with 8 columns, cell 19 is column 3 of row 2.
  Vec3 at = CellCentre(nCell % m_board.Columns(), nCell / m_board.Columns());
  at.x += camera.x;
  at.y += camera.y;
  CParticle* star = world->m_pParticules->AddStarEffect(&at, kHintTexture, t->m_byHintEffect + kHintPartOffset,
                                                        kHintFade, kHintLife, 0xFFFFFFFFu, nullptr);
  m_dwHintEffect = world->m_pParticules->HandleOf(star);
}

void CLevelMatch3::UpdateHint() {
  const Match3Tail* t = Tail();
  if (!t || !m_board.AdvanceIdle((float)m_pSharedInfos->m_dFrameFactor, t->m_fIdleTicks, m_bWon != 0)) return;
  const int cell = m_board.PickHintCell();
  if (cell != MATCH3_NO_CELL) ShowHintAt(cell);
}

// ---- Pointer ----

Vec3 CLevelMatch3::CameraTranslation() const {
  Vec3 t = {0.0f, 0.0f, 0.0f};
  const GameData* data = m_pSharedInfos->m_pGameData;
  // Only the translation is taken, because BuildBoard has already put the zoom into the cell size.
  // Without data or math it stays zero.
  if (data && m_pSharedInfos->m_p3DMath) m_pSharedInfos->m_p3DMath->MatrixGetTranslation(&t, &data->m_matSceneCamera);
  return t;
}

HRESULT CLevelMatch3::OnPointerDown(float x, float y) {
  if (m_nLevelState == LEVEL_STATE_EXITS || m_board.IsAnimating()) return K_FAIL;
  const Vec3 camera = CameraTranslation();
  // Passed on in either mode; whether the press becomes a drag is decided in OnPointerMove.
  m_board.PointerDown(x, y, camera.x, camera.y);
  return K_FAIL;
}

HRESULT CLevelMatch3::OnPointerMove(float x, float y, const Vec3*) {
  if (m_nLevelState == LEVEL_STATE_EXITS || m_board.IsAnimating()) return K_FAIL;
  const Vec3 camera = CameraTranslation();
  const bool drag = m_abBar[eBarDragActive] != 0;
  // The bar entry can come from a profile, so the param's own drag flag has to agree before a line
  // follows the pointer.
  m_board.PointerMove(x, y, camera.x, camera.y, drag && (MoveFlags() & MATCH3_MOVE_DRAG));
  if (drag) RemoveHintEffect();
  return K_FAIL;
}

HRESULT CLevelMatch3::OnPointerUp(float, float) {
  if (m_nLevelState == LEVEL_STATE_EXITS || m_board.IsAnimating()) return K_FAIL;
  const Match3Release release = m_board.PointerUp();
  // A turned line may mark items at once, outside Advance, so they are scored here. The sound
  // depends on its own flag and can play without a score.
  if (release.m_bTurned) ScoreMarked(release.m_outcome.m_nMarked);
  if (release.m_bLinePicked) PlayMoveSound();
  return K_FAIL;
}

// ---- Clicks ----

void CLevelMatch3::SwitchMode(bool bDrag) {
  const DWORD flags = MoveFlags();
  if (flags & MATCH3_MOVE_DRAG) {
    // In each allowed mode the active and offer entries are opposites: choosing drag sets drag to
    // 1/0 and exchange to 0/1.
    m_abBar[eBarDragActive] = bDrag ? 1 : 0;
    m_abBar[eBarDragOffer] = bDrag ? 0 : 1;
  }
  if (flags & MATCH3_MOVE_EXCHANGE) {
    m_abBar[eBarSwapActive] = bDrag ? 0 : 1;
    m_abBar[eBarSwapOffer] = bDrag ? 1 : 0;
  }
  // What the pointer held in the old mode must not carry over into the new one.
  m_board.ClearPointer();
  PlayMoveSound();
}

bool CLevelMatch3::RunBarButton(int nId) {
  GameData* data = m_pSharedInfos->m_pGameData;
  const Match3Tail* t = Tail();
  switch (nId) {
    case eBarRestart:
      ResetBoard(false);
      PlayMoveSound();
      // ResetBar leaves the charges alone here, so a charge still marked as running with nothing
      // left on its timer is given its full time again.
      if (data && m_abBar[eBarSolveCharging] && data->m_fSolveChargeLeft == 0.0f)
        data->m_fSolveChargeLeft = data->m_fSolveChargeTicks;
      return true;
    case eBarSolveReady:
      // The solved items are paid like marked ones, by count times points per item. Without a
      // param the board is not solved.
      if (t) AddScore(m_board.SolveMostFrequent() * t->m_nPointsPerItem);
      CheckWin();
      RestartSolveCharge(m_abBar);
      PlayMoveSound();
      return true;
    case eBarSkipReady:
      // As in Solve, the win comes without the param's reward.
      m_bWon = 1;
      PlayMoveSound();
      return true;
    case eBarDragOffer:
      SwitchMode(true);
      return true;
    case eBarSwapOffer:
      SwitchMode(false);
      return true;
    default:
      return false;
  }
}

HRESULT CLevelMatch3::ClickBoard(float x, float y) {
  if (!(MoveFlags() & MATCH3_MOVE_EXCHANGE) || !m_abBar[eBarSwapActive]) return K_FAIL;
  const Vec3 camera = CameraTranslation();
  int column = MATCH3_NO_CELL, row = MATCH3_NO_CELL;
  const int cell = m_board.CellAt(x, y, camera.x, camera.y, &column, &row) ? row * m_board.Columns() + column
                                                                          : MATCH3_NO_CELL;
  // A click off the board is passed on as MATCH3_NO_CELL, so the board hears of it too.
  const Match3Exchange exchange = m_board.ClickCell(cell);
  // A click inside a cell counts as taken even when nothing came of it; one outside is refused.
  if (exchange == eExchangeNone) return cell == MATCH3_NO_CELL ? K_FAIL : K_OK;
  // Merely selecting an item leaves the star in place.
  if (exchange == eExchangeMade) RemoveHintEffect();
  PlayMoveSound();
  return K_OK;
}

HRESULT CLevelMatch3::OnClick(float x, float y) {
  int id = BAR_NONE;
  switch (OfferClick(x, y, m_board.IsAnimating(), &id)) {
    case eClickTaken:
      return K_OK;
    case eClickIgnored:
      return K_FAIL;
    case eClickBoard:
      break;
  }
  // Once won the bar waits for the hand-back: a restart would deal the win away.
  const bool ran = !m_bWon && RunBarButton(id);
  // ClickBoard stands first, so it is called whether or not a button ran, and either one makes the
  // click taken.
  return ClickBoard(x, y) == K_OK || ran ? K_OK : K_FAIL;
}

// ---- Progress ----

HRESULT CLevelMatch3::SaveProgress(CStream* pStream) {
  // Base, board, tail, charges: LoadProgress reads in the same order, so the two must change
  // together.
  if (CLevel::SaveProgress(pStream) != K_OK || !m_board.Save(pStream)) return K_FAIL;
  Match3ProgressTail tail = {};
  // Points still rising are counted in, as their entries would have counted them.
  tail.m_nScore = m_scores.ScoreWithPending();
  tail.m_bWon = m_bWon;
  tail.m_bRedeal = m_bRedeal;
  tail.m_wSelection = m_board.m_wSelection;
  for (int i = 0; i < MATCH3_PROGRESS_BAR_COUNT; ++i) tail.m_abBar[i] = m_abBar[i];
  if (WriteMatch3ProgressTail(pStream, tail) != K_OK) return K_FAIL;
  return SaveCharges(pStream);
}

HRESULT CLevelMatch3::LoadProgress(CStream* pStream) {
  if (CLevel::LoadProgress(pStream) != K_OK) return K_FAIL;
  // The rules must match the current param before the board is read, because they set the size it
  // is read into.
  ApplyParamRules();
  Match3ProgressTail tail = {};
  if (!m_board.Load(pStream) || ReadMatch3ProgressTail(pStream, &tail) != K_OK) return K_FAIL;
  if (!m_board.SetSelection(tail.m_wSelection) || LoadCharges(pStream) != K_OK) return K_FAIL;
  // Score, flags and bar are replaced only once every read has passed; the board itself is filled
  // before that.
  m_scores.FreeEntries();
  m_scores.m_nScore = tail.m_nScore;
  m_bWon = tail.m_bWon;
  m_bRedeal = tail.m_bRedeal;
  for (int i = 0; i < MATCH3_PROGRESS_BAR_COUNT; ++i) m_abBar[i] = tail.m_abBar[i];
  m_dwHintEffect = 0;
  m_bRestored = 1;
  return K_OK;
}
