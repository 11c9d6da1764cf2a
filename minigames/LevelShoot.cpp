/*
 * Runs a shooting-gallery level, in which targets at fixed positions appear, are clicked for
 * points and bring a win or a loss. The level data holds the positions and one definition per
 * param, while m_gallery holds the running play: slots, score, won flag and floating score
 * entries. The gallery works on the addresses of that level data, so it is detached before the
 * data is dropped. In each frame UpdateGameFlow advances the gallery and acts on its result,
 * clicks pass through the bar to the targets, and Render draws from the gallery's slots. The
 * tutorial adds one page for each kind of target to its fixed pages.
 */
#include "LevelShoot.h"

#include <cmath>
#include <cstring>

#include "GameData.h"
#include "GameObject.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "LevelGroups.h"
#include "MiniGameScores.h"
#include "MiniGameTutorial.h"
#include "Particules.h"
#include "PopupText.h"
#include "Random.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "Strings.h"
#include "StringsManager.h"
#include "Toolbar.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "load/AutoLoad.h"
#include "menu/MenuDialog.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

const DWORD kTextureFlags = 1;
const DWORD kTextureFlags2 = 0x52;
const DWORD kDecorKinds[2] = {11, 13};
// Covers the ids eBarRestart to eBarSkipCharging. SaveProgress and LoadProgress both use this
// count, so changing it changes the layout of the progress record.
const int kSavedBarFlags = 6;
// The hit burst: the interface texture, the kind's particle, its fade curve and life.
const int kBurstTexture = 1;
const int kBurstPartOffset = 4;
const int kBurstFade = 3;
const float kHitBurstLife = 1.0f;
// Outlines of the developer's view: hit, worth points, costing points.
const DWORD kOutlineHit = 0xFFFF9600u, kOutlineGain = 0xFF00FF00u, kOutlineLoss = 0xFFFF0000u;
// Sub-object values: the centre in 0 to 2, the pick radius in 6.
const int kRadiusValue = 6;

const int kTutorialSet = 5;
const int kFirstPage = 24;
const int kSolvePointsPage = 25;
const int kStandardTextPage = 26;
const int kKindsPage = 30;
// The entry shown for a fixed page is 28 + page - 24, so page 24 shows entry 28 and page 29 shows
// entry 33.
const int kFirstEntry = 28;
// The page past the kinds, and a kind page without a kind, show this entry.
const int kNoKindEntry = 1;
const float kKindPictureX = 0.5f, kKindPictureY = 0.25f;
// Parts of the virtual height. The two-line heights lie evenly around the single one: 0.075 and
// 0.225 have their middle at 0.15.
const float kKindLineY = 0.15f, kKindTwoLinesY = 0.075f, kKindSecondLineY = 0.225f;

float ValueAsFloat(DWORD value) {
  float f;
  // The bits are copied, not converted, because the sub-object values are floats kept in DWORDs.
  // An infinite value or one that is not a number becomes 0, so it cannot spoil the hit tests.
  std::memcpy(&f, &value, sizeof f);
  return std::isfinite(f) ? f : 0.0f;
}

}  // namespace

CLevelShoot::CLevelShoot(SharedInfos* pSharedInfos, WORD wIndex)
    : CLevelMiniGameOf<ShootParam>(pSharedInfos, wIndex),
      m_pTargetsTexture(nullptr),
      m_shootLevel(),
      m_nTutorialKind(-1),
      m_abBar() {
  m_nType = eTypeLevelShoot;
  // The gallery draws its random numbers from the game's shared generator. The pointer is captured
  // by value, so SharedInfos must outlive the gallery.
  m_gallery.SetRandomSource([pSharedInfos] { return RandomNext(pSharedInfos); });
}

CLevelShoot::~CLevelShoot() {}

HRESULT CLevelShoot::Create() {
  if (CLevel::Create() != K_OK) return K_FAIL;
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  // Only the texture object is made here. BuildTargets fills it from the current definition,
  // UnloadObjects empties it, and Release gives the object back to the engine.
  m_pTargetsTexture = engine ? engine->CreateTexture(kTextureFlags, kTextureFlags2) : nullptr;
  return m_pTargetsTexture ? K_OK : K_FAIL;
}

HRESULT CLevelShoot::Release() {
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  if (engine && m_pTargetsTexture) engine->ReleaseTexture(m_pTargetsTexture);
  m_pTargetsTexture = nullptr;
  // The gallery lets go of the level and the definition before the vectors behind them are
  // cleared.
  m_gallery.SetLevel(nullptr, {});
  m_gallery.Reset(nullptr);
  m_definitions.clear();
  m_shootLevel.m_positions.clear();
  return CLevel::Release();
}

const ShootDefinition* CLevelShoot::CurrentDefinition() const {
  // Null before a level is read and after a failed read, since m_definitions is empty then;
  // callers have to test for it.
  return m_nCurrentParam < m_definitions.size() ? &m_definitions[m_nCurrentParam] : nullptr;
}

Vec3 CLevelShoot::CameraShift() const {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return {0.0f, 0.0f, 0.0f};
  // Elements 12 and 13 are the x and y translation of the camera matrix. The gallery gets this
  // shift for its frame and its click test, so that both agree with what RenderTargets draws
  // through the same matrix.
  return {data->m_matSceneCamera.m[12], data->m_matSceneCamera.m[13], 0.0f};
}

// ---- Level file and profile ----

HRESULT CLevelShoot::ReadDefinition(CStream* pStream) {
  // A second read starts from nothing: the gallery must not keep addresses into the data that is
  // about to be replaced.
  m_definitions.clear();
  m_gallery.SetLevel(nullptr, {});
  m_gallery.Reset(nullptr);
  if (CLevel::ReadDefinition(pStream) != K_OK) return K_FAIL;
  bool whole = ReadShootLevel(pStream, &m_shootLevel) == K_OK;
  // Sized once before the loop, so the addresses of the definitions stay valid while they are
  // filled and later, when the gallery holds one.
  m_definitions.resize(whole ? m_nParams : 0);
  for (DWORD i = 0; whole && i < m_nParams; ++i) {
    ShootDefinition& d = m_definitions[i];
    whole = ReadShootDefinition(pStream, m_shootLevel, &d) == K_OK;
    ShootParam* p = ParamAt<ShootParam>(i);
    if (!whole || !p) break;
    // The shared layer knows only MiniGameParam, so the fields that HandBack reads are copied
    // there from the definition.
    p->m_nNextParam = d.m_nNextParam;
    p->m_nNextLevel = d.m_nNextLevel;
    p->m_wWinSound = d.m_wWinSound;
    p->m_wHintsGiven = d.m_wHintsGiven;
  }
  if (whole) {
    TakeShapes();
    return K_OK;
  }
  // The level is not taken: its params do not count.
  if (GameData* data = m_pSharedInfos->m_pGameData) data->m_nParamTotal -= m_nParams;
  m_definitions.clear();
  m_shootLevel.m_positions.clear();
  return K_FAIL;
}

void CLevelShoot::TakeShapes() {
  std::vector<CShootGallery::Shape> shapes;
  // One shape is pushed for each position, so shape i belongs to position i. A position whose
  // group names no sub-object keeps its own centre and gets a radius of 0.
  for (const ShootPosition& position : m_shootLevel.m_positions) {
    CShootGallery::Shape shape = {position.m_vCentre, 0.0f};
    if (position.m_nGroup >= 0 && (DWORD)position.m_nGroup < m_nSubObjects && m_pSubObjects) {
      const DWORD* values = m_pSubObjects[position.m_nGroup].m_anValues;
      shape = {{ValueAsFloat(values[0]), ValueAsFloat(values[1]), ValueAsFloat(values[2])},
               ValueAsFloat(values[kRadiusValue])};
    }
    shapes.push_back(shape);
  }
  m_gallery.SetLevel(&m_shootLevel, shapes);
}

HRESULT CLevelShoot::SaveProgress(CStream* pStream) {
  if (CLevel::SaveProgress(pStream) != K_OK) return K_FAIL;
  const ShootDefinition* d = CurrentDefinition();
  // Without a definition a blank text with id -1 is written, so the record has the same fields in
  // both cases.
  const LevelText retry = d ? d->m_retryText : LevelText{-1, 0, 0, 0};
  const BYTE won = m_gallery.m_bWon ? 1 : 0;
  if (!WriteShootSlots(pStream, m_gallery.m_slots) || !WriteValue(pStream, m_gallery.m_nScore) ||
      !WriteValue(pStream, won) || !WriteLevelText(pStream, retry) || !pStream->Write(m_abBar, 1, kSavedBarFlags))
    return K_FAIL;
  return SaveCharges(pStream);
}

HRESULT CLevelShoot::LoadProgress(CStream* pStream) {
  if (CLevel::LoadProgress(pStream) != K_OK) return K_FAIL;
  const ShootDefinition* d = CurrentDefinition();
  // The base class may have loaded another current param. The gallery then has to be set up for
  // that definition first, because its slot count tells ReadShootSlots how many slots to expect.
  if (m_gallery.Definition() != d) m_gallery.Reset(d);
  std::vector<ShootTarget> slots;
  int score = 0;
  BYTE won = 0;
  LevelText retry = {};
  BYTE bar[kSavedBarFlags];
  // The fields come in the order SaveProgress wrote them and go into locals, so a short record
  // changes neither score, won flag nor bar. LoadCharges stands last because the countdowns end
  // the record.
  if (!ReadShootSlots(pStream, m_gallery.m_slots.size(), &slots) || !ReadValue(pStream, &score) ||
      !ReadValue(pStream, &won) || !ReadLevelText(pStream, &retry) || !pStream->Read(bar, 1, kSavedBarFlags) ||
      LoadCharges(pStream) != K_OK)
    return K_FAIL;
  // The slots have to be accepted before the score and the won flag are taken over, so these are
  // not mixed with slots from another state.
  if (!m_gallery.Restore(slots)) return K_FAIL;
  m_gallery.m_nScore = score;
  m_gallery.m_bWon = won != 0;
  if (d) m_definitions[m_nCurrentParam].m_retryText = retry;
  for (int id = 0; id < kSavedBarFlags; ++id) m_abBar[id] = bar[id] ? 1 : 0;
  return K_OK;
}

// ---- Entering and leaving ----

void CLevelShoot::OnStartLevel() {
  CLevel::OnStartLevel();
  const ShootDefinition* d = CurrentDefinition();
  if (!d) return;
  // Hit sounds are registered by position, so a kind standing at three enabled positions is
  // registered three times. Each entry of m_positionKinds must be a valid index into m_kinds.
  for (size_t p = 0; p < m_shootLevel.m_positions.size(); ++p)
    if (m_shootLevel.m_positions[p].m_bEnabled && p < d->m_positionKinds.size())
      AddParamSound(d->m_kinds[d->m_positionKinds[p]].m_wHitSound);
  AddParamSound(d->m_wButtonSound);
  AddParamSound(d->m_wMissSound);
  AddParamSound(d->m_wWinSound);
}

HRESULT CLevelShoot::OnEnterLevel(int iReason) {
  if (EnterParam(iReason, m_abBar) != K_OK) return K_FAIL;
  ResetTargets(true);
  return K_OK;
}

HRESULT CLevelShoot::LoadObjects() {
  // CLevel loads the model first, since BuildTargets checks the positions against its groups. The
  // result of the bar texture is not looked at, so missing bar pictures do not fail the level.
  if (CLevel::LoadObjects() != K_OK || BuildTargets() != K_OK) return K_FAIL;
  LoadBarTexture();
  return K_OK;
}

HRESULT CLevelShoot::UnloadObjects() {
  // The groups give up the targets texture while the model is still there; the base class unloads
  // next, and only then is the texture itself emptied.
  if (m_p3DObject)
    for (const ShootPosition& position : m_shootLevel.m_positions)
      if (position.m_nGroup >= 0 && (DWORD)position.m_nGroup < m_p3DObject->m_nGroupCount)
        m_p3DObject->ReleaseTexture(position.m_nGroup, 0);
  // The result is kept instead of returned at once, so the rest of the clean-up also runs when the
  // base class fails.
  const HRESULT hr = CLevel::UnloadObjects();
  if (m_pTargetsTexture) m_pTargetsTexture->Release();
  m_gallery.m_entries.clear();
  ReleaseBarTexture();
  return hr;
}

HRESULT CLevelShoot::BuildTargets() {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return K_FAIL;
  const bool menubarHidden = IsMenubarHidden();
  const float zx = world ? world->GetFitZoomX(m_fRefWidth, menubarHidden) : 1.0f;
  const float zy = world ? world->GetFitZoomY(m_fRefHeight, IsToolbarHidden()) : 1.0f;
  const float menubar = !menubarHidden && world && world->m_pToolbar ? world->m_pToolbar->m_fMenubarWidth : 0.0f;
  // The grid of each definition is placed, not just the current one, because entering another
  // param does not come through here again. Without a world the zooms are 1 and the menubar width
  // is 0.
  for (ShootDefinition& d : m_definitions)
    PlaceShootGrid(&d, zx, zy, data->m_fBackgroundTextureWidth, data->m_fBackgroundTextureHeight, menubar);
  // Without a model the group count is 0, so a level with positions fails here. That is why the
  // texture loop at the end can use m_p3DObject without a test.
  const DWORD groups = m_p3DObject ? m_p3DObject->m_nGroupCount : 0;
  for (const ShootPosition& position : m_shootLevel.m_positions)
    if (position.m_nGroup < 0 || (DWORD)position.m_nGroup >= groups) return K_FAIL;
  const ShootDefinition* d = CurrentDefinition();
  // A definition without a texture name is no error: the groups keep the look the model came with.
  if (!d || !d->m_szTexture[0]) return K_OK;
  WCHAR name[SHOOT_NAME_SIZE];
  // The file stores 8-bit names; each byte is one unit.
  NarrowToWide(d->m_szTexture, name, SHOOT_NAME_SIZE);
  if (AutoLoadTexture(eLoadTextureFromPacker, m_pTargetsTexture, name, m_pSharedInfos) != K_OK) return K_FAIL;
  for (const ShootPosition& position : m_shootLevel.m_positions)
    m_p3DObject->SetGroupTexture(m_pTargetsTexture, position.m_nGroup, 0);
  return K_OK;
}

// A full reset, used on entering a param, also puts both charge buttons back to charging. A
// restart or a loss passes false, so a button that is already ready stays ready and the countdowns
// run on.
void CLevelShoot::ResetTargets(bool bFull) {
  m_abBar[eBarRestart] = 1;
  m_abBar[eBarUnused] = 0;
  if (bFull) {
    m_abBar[eBarSolveReady] = 0;
    m_abBar[eBarSolveCharging] = 1;
    m_abBar[eBarSkipReady] = 0;
    m_abBar[eBarSkipCharging] = 1;
  }
  m_gallery.Reset(CurrentDefinition());
  m_nTutorialKind = -1;
  CHiddenObjectsWorld* world = World();
  if (world && world->m_pHint) world->m_pHint->FillCharge();
}

bool CLevelShoot::IsTutorialRepeated() { return true; }

void CLevelShoot::Solve() { m_gallery.m_bWon = true; }

// ---- Frame ----

void CLevelShoot::Update() { UpdateCharges(m_abBar); }

int CLevelShoot::UpdateGameFlow() {
  // Called before Frame, so a win that Frame reports now is handed back in a later frame at the
  // earliest, after OnWon has played the sound and added the hints.
  HandBack(m_gallery.m_bWon, eGateExitsState);
  switch (m_gallery.Frame((float)m_pSharedInfos->m_dFrameFactor, m_nLevelState == LEVEL_STATE_EXITS, CameraShift())) {
    case eShootWon:
      OnWon();
      break;
    case eShootLost:
      OnLost();
      break;
    default:
      break;
  }
  return 0;
}

void CLevelShoot::OnWon() {
  const ShootDefinition* d = CurrentDefinition();
  if (!d) return;
  PlayParamSound(d->m_wWinSound);
  CHiddenObjectsWorld* world = World();
  if (world && world->m_pHint) world->m_pHint->AddHints(d->m_wHintsGiven);
}

void CLevelShoot::OnLost() {
  if (m_nCurrentParam < m_definitions.size()) {
    // Taken from m_definitions directly because CurrentDefinition is read-only. The shown mark set
    // below is part of the saved progress, so a text that does not repeat stays silent after
    // loading too.
    LevelText& retry = m_definitions[m_nCurrentParam].m_retryText;
    if (retry.m_nTextId != -1 && !retry.m_bShown) {
      QueueText(retry.m_nTextId);
      retry.m_bShown = !retry.m_bRepeat;
    }
  }
  ResetTargets(false);
}

// ---- Clicks ----

HRESULT CLevelShoot::OnClick(float x, float y) {
  int id = BAR_NONE;
  // The won flag stands in for a running animation: after a win, targets and bar take no more
  // clicks, but the star and the exits still do.
  switch (OfferClick(x, y, m_gallery.m_bWon, &id)) {
    case eClickTaken:
      return K_OK;
    case eClickIgnored:
      return K_FAIL;
    case eClickBoard:
      break;
  }
  ClickBar(id);
  // The answer depends on the targets alone; a bar button handled just before does not change it.
  return HitTarget(x, y) ? K_OK : K_FAIL;
}

void CLevelShoot::ClickBar(int nId) {
  const ShootDefinition* d = CurrentDefinition();
  if (!d) return;
  switch (nId) {
    case eBarRestart:
      ResetTargets(false);
      PlayParamSound(d->m_wButtonSound);
      break;
    case eBarSolveReady: {
      // The menu's answer is checked against the flag, so the action runs only while the button is
      // really in its ready form.
      if (!m_abBar[eBarSolveReady]) break;
      RestartSolveCharge(m_abBar);
      CHiddenObjectsWorld* world = World();
      const bool menubarHidden = IsMenubarHidden();
      const float x = !menubarHidden && world && world->m_pToolbar ? world->m_pToolbar->m_fMenubarWidth : 0.0f;
      // The floating score starts at the right edge of the menubar strip and at the top of the
      // hint timer: a timer at y 600 with a half width of 40 gives 560.
      const float y = world && world->m_pHint ? world->m_pHint->m_vTimerPos.y - world->m_pHint->m_fTimerHalfWidth : 0.0f;
      m_gallery.AddSolveScore({x, y, 0.0f});
      PlayParamSound(d->m_wButtonSound);
      break;
    }
    case eBarSkipReady:
      if (!m_abBar[eBarSkipReady]) break;
      // Only the won flag is set. HandBack picks it up in UpdateGameFlow, the same way as after
      // Solve.
      m_gallery.m_bWon = true;
      PlayParamSound(d->m_wButtonSound);
      break;
    default:
      break;
  }
}

bool CLevelShoot::HitTarget(float x, float y) {
  const ShootDefinition* d = CurrentDefinition();
  if (!d) return false;
  // The gallery chooses the slot and calls back with a group and a point; the level answers from
  // its sub-object hit test. The result is the slot index, or a negative number for a miss.
  const int slot = m_gallery.Click(x, y, CameraShift(), [this](int nGroup, const Vec3& point) {
    return HitTestSubObject(nGroup, point.x, point.y, nullptr, nullptr) == K_OK;
  });
  if (slot < 0) {
    PlayParamSound(d->m_wMissSound);
    return false;
  }
  // A slot without a kind still counts as hit; it only goes without burst and sound.
  const ShootKind* kind = m_gallery.KindOf(slot);
  CHiddenObjectsWorld* world = World();
  if (kind && world && world->m_pParticules) {
    const Vec3 at = {x, y, 0.0f};
    world->m_pParticules->ExplosionAround(&at, kBurstTexture, kind->m_byBurst + kBurstPartOffset, kBurstFade,
                                          kHitBurstLife, 0xFFFFFFFFu, nullptr);
  }
  if (kind) PlayParamSound(kind->m_wHitSound);
  return true;
}

// ---- Drawing ----

void CLevelShoot::RenderTargets() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  C3DObject* model = m_p3DObject;
  if (!data || !model) return;
  for (size_t i = 0; i < m_gallery.m_slots.size(); ++i) {
    const ShootTarget& slot = m_gallery.m_slots[i];
    // The way to the model runs from slot to position to group, and a slot whose position or group
    // is out of range is left out.
    if (slot.m_byPosition >= m_shootLevel.m_positions.size()) continue;
    const int group = m_shootLevel.m_positions[slot.m_byPosition].m_nGroup;
    if (group < 0 || (DWORD)group >= model->m_nGroupCount) continue;
    const Vec3 shift = m_gallery.GridShift((int)i);
    // Limits the phase to 0 to 1, and turns one that is not a number into 0, before it is scaled
    // to an alpha value.
    const float phase = std::fmin(std::fmax(slot.m_fPhase, 0.0f), 1.0f);
    model->UseOwnMatrix();
    // The camera matrix is set afresh for each slot, so that the shift of one slot does not carry
    // over to the next.
    model->SetMatrix(&data->m_matSceneCamera);
    model->Translate(&shift);
    model->SetColor(0xFFFFFFFFu);
    // A fully shown target is opaque whatever its phase; in the other states the phase sets the
    // fade, so 0.5 gives 127.
    model->SetAlpha(slot.m_nState == eTargetShown ? 255 : (int)(phase * 255.0f));
    model->RenderGroup(group);
  }
}

void CLevelShoot::RenderScores() {
  const ShootDefinition* d = CurrentDefinition();
  if (!d) return;
  const Vec3 at = {m_shootLevel.m_fScoreX, m_shootLevel.m_fScoreY, 0.0f};
  RenderScoreText(m_pSharedInfos, World(), at, m_gallery.m_nScore, d->m_nTargetScore);
  for (const ShootScoreEntry& entry : m_gallery.m_entries)
    RenderScoreEntry(m_pSharedInfos, World(), entry.m_vPosition, entry.m_fLife, entry.m_nPoints);
}

void CLevelShoot::RenderOutlines() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  // The outlines use the collision model, so they show the shapes that take the clicks, not the
  // drawn ones.
  C3DObject* pick = m_p3DObjectCollision;
  if (!data || !pick || !data->m_bDeveloperMode || !data->m_bDebugOutlines) return;
  for (size_t i = 0; i < m_gallery.m_slots.size(); ++i) {
    const ShootTarget& slot = m_gallery.m_slots[i];
    const ShootKind* kind = m_gallery.KindOf((int)i);
    if (!kind) continue;
    const int group = m_shootLevel.m_positions[slot.m_byPosition].m_nGroup;
    if (group < 0 || (DWORD)group >= pick->m_nGroupCount) continue;
    const Vec3 shift = m_gallery.GridShift((int)i);
    pick->UseOwnMatrix();
    pick->SetMatrix(&data->m_matSceneCamera);
    pick->Translate(&shift);
    // A hit slot takes the hit colour whatever its points. Otherwise more than 0 points gives the
    // gain colour, and 0 or fewer gives the loss colour.
    pick->SetColor(slot.m_nState == eTargetHit ? kOutlineHit : kind->m_nHitPoints > 0 ? kOutlineGain : kOutlineLoss);
    pick->RenderGroup(group);
  }
  if (!HasNoStars()) RenderStarMarker();
}

void CLevelShoot::Render() {
  CLevel::Render();
  // The decor comes before the targets, and scores, outlines and bar come after them, so that the
  // display is drawn last.
  for (DWORD kind : kDecorKinds) RenderGroupsOfKind(this, kind);
  RenderTargets();
  RenderScores();
  RenderOutlines();
  RenderBar(m_abBar);
}

bool CLevelShoot::IsViewScrollable() { return false; }

// ---- Tutorial ----

int CLevelShoot::GetTutorialIndex() { return kTutorialSet; }
int CLevelShoot::GetFirstTutorialPage() { return kFirstPage; }
int CLevelShoot::GetLastTutorialPage() { return kKindsPage; }

bool CLevelShoot::IsTutorialPageSkipped(int nPage) {
  // Paging passes over page 25 in each case, and over page 26 only in a level without stars.
  return nPage == kSolvePointsPage || (nPage == kStandardTextPage && HasNoStars());
}

// With 3 kinds the last page is 33: pages 30 to 32 show the kinds and page 33 the closing entry.
int CLevelShoot::LastTutorialPage() const { return kKindsPage + m_gallery.TutorialKindCount(); }

bool CLevelShoot::HasNextTutorialPage() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return false;
  int next = (int)data->m_nTutoStep + 1;
  while (next <= LastTutorialPage() && IsTutorialPageSkipped(next)) ++next;
  return next <= LastTutorialPage();
}

HRESULT CLevelShoot::NextTutorialPage() {
  GameData* data = m_pSharedInfos->m_pGameData;
  if (!data || !HasNextTutorialPage()) return K_FAIL;
  // HasNextTutorialPage has already found a page that is not skipped, so this search ends. Without
  // stars, page 24 leads to page 27.
  int next = (int)data->m_nTutoStep + 1;
  while (IsTutorialPageSkipped(next)) ++next;
  data->m_nTutoStep = (DWORD)next;
  ShowTutorialPage();
  return K_OK;
}

void CLevelShoot::ShowTutorialPage() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  CHiddenObjectsWorld* world = World();
  const ShootDefinition* d = CurrentDefinition();
  if (!data) return;
  const int page = (int)data->m_nTutoStep, entry = kFirstEntry + page - kFirstPage;
  const int solvePoints = d ? d->m_nSolvePoints : 0;
  // Cleared first, so that only a page with a kind leaves it set; RenderTutorialPage relies on
  // this to choose what it draws.
  m_nTutorialKind = -1;
  switch (page) {
    case kFirstPage:
      ShowTutorialEntry(m_pSharedInfos, world, entry,
                        {d ? (int)d->m_wHintsGiven : 0, world && world->m_pHint ? (int)world->m_pHint->m_wMaxCount : 0});
      return;
    case kSolvePointsPage:
      ShowTutorialEntry(m_pSharedInfos, world, entry, {solvePoints});
      return;
    case kFirstPage + 4:
      ShowTutorialEntry(m_pSharedInfos, world, entry, {solvePoints, ChargeMinutes(data->m_fSolveChargeTicks)});
      return;
    case kFirstPage + 5:
      ShowTutorialEntry(m_pSharedInfos, world, entry, {ChargeMinutes(data->m_fSkipChargeTicks)});
      return;
    default:
      break;
  }
  if (page < kKindsPage) {
    if (page > kFirstPage) ShowTutorialEntry(m_pSharedInfos, world, entry, {});
    return;
  }
  // Page 30 asks for kind 0, page 31 for kind 1. A negative answer means there is no kind for the
  // page.
  m_nTutorialKind = m_gallery.TutorialKind(page - kKindsPage);
  if (m_nTutorialKind < 0 || !d) {
    ShowTutorialEntry(m_pSharedInfos, world, kNoKindEntry, {});
    return;
  }
  const ShootKind& kind = d->m_kinds[m_nTutorialKind];
  if (world && world->m_pPopupTextTuto) {
    const WCHAR* text = world->m_pStringsManager ? world->m_pStringsManager->GetString(kind.m_nTutorialText) : u"";
    // The text gets the sizes without signs, so -50 appears as 50; the wording has to say whether
    // points are won or lost.
    world->m_pPopupTextTuto->SetTextFormat(kind.m_nTutorialText, text,
                                           {std::abs(kind.m_nHitPoints), std::abs(kind.m_nUnhitPoints)});
  }
}

void CLevelShoot::RenderKindPicture(int nKind) {
  const ShootDefinition* d = CurrentDefinition();
  C3DObject* model = m_p3DObject;
  CHiddenObjectsWorld* world = World();
  if (!d || !model || nKind < 0 || (size_t)nKind >= d->m_kinds.size()) return;
  const ShootKind& kind = d->m_kinds[nKind];
  const ShootPosition& position = m_shootLevel.m_positions[kind.m_byTutorialPosition];
  if (position.m_nGroup >= 0 && (DWORD)position.m_nGroup < model->m_nGroupCount) {
    // Moves the centre of the target to the picture's place. On a virtual screen of 1024 by 768
    // that is 512, 192, so a centre at 300, 400 is shifted by 212, -208.
    const Vec3 shift = {kKindPictureX * m_pSharedInfos->m_wVirtualWidth - position.m_vCentre.x,
                        kKindPictureY * m_pSharedInfos->m_wVirtualHeight - position.m_vCentre.y, 0.0f};
    model->UseOwnMatrix();
    // Starts from the identity instead of the scene camera, so the picture keeps its place on the
    // screen wherever the camera stands.
    model->Identity();
    model->Translate(&shift);
    model->SetColor(0xFFFFFFFFu);
    model->RenderGroup(position.m_nGroup);
  }
  const CPopupText* popup = world ? world->m_pPopupTextTuto : nullptr;
  if (!popup || !popup->m_szSource || !world->m_pFont) return;
  WCHAR text[POPUP_TEXT_SIZE];
  // Works on a copy, because the text is cut in two at the separator and the popup's own text must
  // stay whole.
  StrCopyW(text, POPUP_TEXT_SIZE, popup->m_szSource);
  const WCHAR separator = world->m_pStringsManager ? world->m_pStringsManager->m_awSymbols[(BYTE)'#'] : u'#';
  // A separator of 0 is not searched for: it would match the end of the text, and the second line
  // would then start past it.
  WCHAR* second = separator ? StrChrW(text, separator) : nullptr;
  if (second) *second++ = 0;
  const bool twoLines = kind.m_nUnhitPoints != 0;
  const FontSizeSettings& size = world->m_gameFontSize;
  const float vh = m_pSharedInfos->m_wVirtualHeight;
  const Vec3 first = {0.0f, (twoLines ? kKindTwoLinesY : kKindLineY) * vh, 0.0f};
  Vec3 end;
  world->m_pFont->Print(&end, text, &first, TEXT_SCREEN_CENTER_X, size.dwExtra, size.fWidth, size.fHeight, nullptr,
                        nullptr, 0);
  // A kind with no points for staying unhit prints just the first line, at the middle height, even
  // when the text has a second part.
  if (!twoLines || !second || !*second) return;
  const Vec3 next = {0.0f, kKindSecondLineY * vh, 0.0f};
  world->m_pFont->Print(&end, second, &next, TEXT_SCREEN_CENTER_X, size.dwExtra, size.fWidth, size.fHeight, nullptr,
                        nullptr, 0);
}

void CLevelShoot::RenderTutorialPage() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  CHiddenObjectsWorld* world = World();
  if (!data) return;
  const int page = (int)data->m_nTutoStep;
  const ShootDefinition* d = CurrentDefinition();
  switch (page) {
    case kFirstPage:
      RenderTutorialPageText(m_pSharedInfos, world, d && d->m_wHintsGiven != 0);
      return;
    case kSolvePointsPage:
      if (world && world->m_pHint) world->m_pHint->RenderChargeTimer(0.0f);
      if (world && world->m_pPopupTextTuto) world->m_pPopupTextTuto->Render();
      return;
    case kStandardTextPage:
      RenderTutorialText();
      return;
    case kFirstPage + 3:
    case kFirstPage + 4:
    case kFirstPage + 5:
      // Pages 27, 28 and 29 show the pictures 14, 15 and 16, which lie within the bar ids 0 to 20.
      RenderTutorialBarPicture(world, 14 + page - (kFirstPage + 3));
      return;
    default:
      break;
  }
  if (page < kKindsPage) return;
  if (m_nTutorialKind >= 0)
    RenderKindPicture(m_nTutorialKind);
  else
    IsTutorialTextShown();
}
