/*
 * Runs a panel that slides out beside the menubar and back. Clicks, reveals and other panels only
 * change the state (closed, opening, open, closing); UpdateFade, called once per frame, advances
 * the slide, settles the state and places the model. Hit tests run on a second, pick model, which
 * first takes over the drawn model's matrix. The record and the zones come from AllocRecord,
 * AllocZones and GetZone, which refuse here, so a definition loads only where a derived class
 * supplies them. A queue of text ids is owned by the panel and saved with its state.
 */
#include "Tooltip.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "GameData.h"
#include "GameSounds.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "LevelAction.h"
#include "LevelScene.h"
#include "Particules.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "TextQueue.h"
#include "Toolbar.h"
#include "mesh/3DObject.h"

namespace {

// Slide progress per unit of frame factor: at a factor of 1 a full slide takes about ten frames.
const float kSlideStep = 0.1f;
const double kHalfPi = 1.5707963267948966;
// Bytes of one zone in the stream: object, key and second key, two bytes each.
const DWORD kZoneHeadSize = 6;

// Indexed by the tooltip action number. ReadActions reads in this order, so it is also the order
// of the actions in the stream.
const LevelActionKind kTooltipActionKinds[eTooltipActionCount] = {eActionSetLevelParam, eActionShow, eActionHide,
                                                                  eActionClearToFind, eActionSetToFind};

}  // namespace

// Gives 0 when there is no world, toolbar or current level, or when the level hides its menubar,
// so the panel then slides by m_fSlide alone.
float TooltipMenubarWidth(SharedInfos* pSharedInfos) {
  CHiddenObjectsWorld* world = GameWorld(pSharedInfos);
  CLevel* level = world ? world->CurrentLevel() : nullptr;
  if (!world || !world->m_pToolbar || !level || level->IsMenubarHidden()) return 0.0f;
  return world->m_pToolbar->m_fMenubarWidth;
}

CTooltip::CTooltip(SharedInfos* pSharedInfos, WORD wIndex)
    : CScreen(pSharedInfos, wIndex),
      m_bLocked(0),
      m_bCompleted(0),
      m_nTooltipState(eTooltipClosed),
      m_fSlide(0.0f),
      m_pTextQueue(nullptr),
      m_nTextQueue(0),
      m_pRecord(nullptr),
      m_pZones(nullptr),
      m_nZones(0),
      m_fPanelFade(0.0f) {
  m_nType = eTypeTooltip;
}

CTooltip::~CTooltip() { FreeQueue(); }

void CTooltip::FreeQueue() {
  delete[] m_pTextQueue;
  m_pTextQueue = nullptr;
  m_nTextQueue = 0;
}

// Takes the larger of the two ratios so that the background covers the screen in both directions:
// a 1000x500 texture on a 2000x1500 screen gives 2 and 3, hence 3. Missing or non-positive texture
// sizes give 1.
float CTooltip::PanelScale() const {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data || !(data->m_fBackgroundTextureWidth > 0.0f) || !(data->m_fBackgroundTextureHeight > 0.0f)) return 1.0f;
  const float sx = m_pSharedInfos->m_wVirtualWidth / data->m_fBackgroundTextureWidth;
  const float sy = m_pSharedInfos->m_wVirtualHeight / data->m_fBackgroundTextureHeight;
  return sx > sy ? sx : sy;
}

// The menubar width is divided by the panel scale, while m_fSlide already counts in unscaled panel
// units. With factor 0.5, width 80, scale 2 and slide 100 the offset is 20 + 50 = 70.
float CTooltip::PanelOffset(float fFactor) const {
  const float s = PanelScale();
  return fFactor * TooltipMenubarWidth(m_pSharedInfos) / s + fFactor * m_fSlide;
}

HRESULT CTooltip::Create() {
  if (CScreen::Create() != K_OK) return K_FAIL;
  const float s = PanelScale();
  for (C3DObject* object : {m_p3DObject, m_p3DObjectCollision}) {
    object->UseOwnMatrix();
    object->Identity();
    object->ScaleUniform(s);
  }
  return K_OK;
}

HRESULT CTooltip::Release() {
  FreeQueue();
  return CScreen::Release();
}

// A closing panel does not count as open: it can be clicked open again, and a second RequestClose
// on it fails.
bool CTooltip::IsOpen() { return m_nTooltipState == eTooltipOpen || m_nTooltipState == eTooltipOpening; }
HRESULT CTooltip::AllocRecord() { return K_FAIL; }
void* CTooltip::GetRecord() { return m_pRecord; }
HRESULT CTooltip::AllocZones(DWORD) { return K_FAIL; }
TooltipZone* CTooltip::GetZone(DWORD) { return nullptr; }
bool CTooltip::CheckCompleted() { return false; }
void CTooltip::ShowZoneHint() {}

// The record must begin with the opening sound as a WORD, whatever follows it; ReadDefinition
// stores it there. Without a record the result is 0xFFFF.
WORD CTooltip::OpenSound() {
  const WORD* record = static_cast<const WORD*>(GetRecord());
  return record ? *record : (WORD)0xFFFF;
}

// Keys are compared as 16-bit values, and the first matching zone that has an object wins. The
// result is a sub-object index, or -1.
int CTooltip::FindZoneObject(int nKey, int nKey2) {
  for (DWORD i = 0; i < m_nZones; ++i) {
    const TooltipZone* zone = GetZone(i);
    if (zone && zone->m_wZoneObject != TOOLTIP_NO_OBJECT && zone->m_wKey == (WORD)nKey && zone->m_wKey2 == (WORD)nKey2)
      return zone->m_wZoneObject;
  }
  return -1;
}

bool CTooltip::IsZoneObject(WORD wObject) const { return wObject == TOOLTIP_NO_OBJECT || wObject < m_nSubObjects; }

// ---- The file ----

HRESULT CTooltip::ReadDefinition(CStream* pStream) {
  // The base part goes first because IsZoneObject checks the zones against m_nSubObjects.
  if (CScreen::ReadDefinition(pStream) != K_OK) return K_FAIL;
  DWORD zones = 0;
  WORD openSound = 0xFFFF;
  // The zone count is checked against the stream before it sizes an allocation: 10 zones need 60
  // bytes.
  if (!ReadValue(pStream, &m_bLocked) || !ReadValue(pStream, &m_nTooltipState) || !ReadValue(pStream, &m_fSlide) ||
      !ReadValue(pStream, &zones) || !ReadValue(pStream, &openSound) || m_nTooltipState > eTooltipClosing ||
      !StreamHolds(pStream, zones, kZoneHeadSize))
    return K_FAIL;
  if (AllocRecord() != K_OK || AllocZones(zones) != K_OK) return K_FAIL;
  *static_cast<WORD*>(GetRecord()) = openSound;
  for (DWORD i = 0; i < zones; ++i) {
    TooltipZone* zone = GetZone(i);
    if (!zone || !ReadValue(pStream, &zone->m_wZoneObject) || !ReadValue(pStream, &zone->m_wKey) ||
        !ReadValue(pStream, &zone->m_wKey2) || !IsZoneObject(zone->m_wZoneObject))
      return K_FAIL;
  }
  return K_OK;
}

HRESULT CTooltip::ReadActions(CStream* pStream, CLevelAction** ppActions) {
  // Stops at the first failure and leaves the actions read so far in the array. The array should
  // start out null, since FreeActions deletes each entry.
  for (int k = 0; k < eTooltipActionCount; ++k)
    if (ReadLevelAction(kTooltipActionKinds[k], m_pSharedInfos, pStream, &ppActions[k]) != K_OK) return K_FAIL;
  return K_OK;
}

void CTooltip::FreeActions(CLevelAction** ppActions) {
  for (int k = 0; k < eTooltipActionCount; ++k) {
    delete ppActions[k];
    ppActions[k] = nullptr;
  }
}

// Show, hide and the find flags first; the other level's param last, for the current level.
void CTooltip::RunActions(CLevelAction** ppActions, int iLevelArgument) {
  for (int k : {eTooltipShow, eTooltipHide, eTooltipClearToFind, eTooltipSetToFind})
    if (ppActions[k]) ppActions[k]->Execute(-1);
  if (ppActions[eTooltipSetLevelParam]) ppActions[eTooltipSetLevelParam]->Execute(iLevelArgument);
}

// ---- Texts and sounds ----

DWORD CTooltip::QueueText(int nId) { return PushTextId(m_pTextQueue, m_nTextQueue, nId); }

int CTooltip::PeekQueued() const { return m_nTextQueue ? m_pTextQueue[0] : -1; }

void CTooltip::PopQueued() { PopTextId(m_pTextQueue, m_nTextQueue); }

void CTooltip::PlayIndexedSound(WORD wSound) { PlayGameSound(m_pSharedInfos, wSound, false); }
void CTooltip::PlaySound() { PlayIndexedSound(OpenSound()); }

// Null when the current level is not a level scene, so callers must test the result.
CLevelScene* CTooltip::CurrentScene() const {
  CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
  CLevel* level = world ? world->CurrentLevel() : nullptr;
  return level && level->m_nType == eTypeLevelScene ? dynamic_cast<CLevelScene*>(level) : nullptr;
}

// ---- Opening and closing ----

bool CTooltip::Open(int) {
  // m_fPanelFade is kept, so a panel caught while closing turns round where it is: from 0.4 it
  // grows again from 0.4.
  if (m_nTooltipState == eTooltipClosed || m_nTooltipState == eTooltipClosing) m_nTooltipState = eTooltipOpening;
  CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
  // Asks the other open panels to close, so that two do not stay out together.
  for (DWORD t = 0; world && t < world->m_nTooltipCount; ++t) {
    CTooltip* other = world->GetTooltip(t);
    if (other && other != this && other->IsOpen()) other->RequestClose();
  }
  return false;
}

// Only changes the state; UpdateFade then slides the panel back and marks it closed.
HRESULT CTooltip::RequestClose() {
  if (!IsOpen()) return K_FAIL;
  m_nTooltipState = eTooltipClosing;
  return K_OK;
}

// Closes at once, without the slide.
void CTooltip::Reset() {
  m_nTooltipState = eTooltipClosed;
  m_fPanelFade = 0.0f;
}

bool CTooltip::ApplyFlagsSnapshot(DWORD, int iSkip) {
  const DWORD n = SnapshotReach(true);
  // Compared in 64 bits so that an iSkip of -1 matches no index and all flags within reach are
  // restored.
  for (DWORD i = 0; i < n; ++i)
    if ((int64_t)i != (int64_t)iSkip) m_pSubObjects[i].m_nFlags = m_pFlagsSnapshot[i];
  return false;
}

// ---- Clicks ----

void CTooltip::PlacePickObject() {
  // The drawn model moves with the slide; without this copy clicks would be tested where the pick
  // model was last placed.
  if (m_p3DObject && m_p3DObjectCollision) m_p3DObjectCollision->SetMatrix(m_p3DObject->m_pMatrix);
}

// Both the press and the current mouse position must lie on the same sub-object, so dragging onto
// a button does not click it.
bool CTooltip::IsHit(DWORD i) {
  const SharedInfos* si = m_pSharedInfos;
  return HitTestSubObject((int)i, si->m_fMouseX, si->m_fMouseY, nullptr, nullptr) == K_OK &&
         HitTestSubObject((int)i, si->m_fMousePressX, si->m_fMousePressY, nullptr, nullptr) == K_OK;
}

// Only buttons flagged to find and not yet found take clicks; where several are hit, the lowest
// index wins.
int CTooltip::FindHitButton() {
  PlacePickObject();
  for (DWORD i = 0; i < m_nSubObjects; ++i) {
    const ScreenSubObject& sub = m_pSubObjects[i];
    if (sub.m_nParam != TOOLTIP_KIND_BUTTON || !(sub.m_nFlags & SUBOBJECT_TO_FIND) || (sub.m_nFlags & SUBOBJECT_FOUND))
      continue;
    if (IsHit(i)) return (int)i;
  }
  return -1;
}

HRESULT CTooltip::OnClickZone(float, float) {
  // Handles the closed or closing panel, while OnClick handles the open one, so the same button
  // can open and close it.
  if (m_bLocked || IsOpen() || FindHitButton() < 0) return K_FAIL;
  Open(-1);
  PlaySound();
  return K_OK;
}

HRESULT CTooltip::OnClick(float, float) {
  if (m_bLocked || !IsOpen()) return K_FAIL;
  CHiddenObjectsWorld* world = GameWorld(m_pSharedInfos);
  // A collection object still flying to its zone keeps the panel open.
  if (world && world->m_pParticules && !world->m_pParticules->HasNoParticles()) return K_FAIL;
  if (FindHitButton() < 0) return K_FAIL;
  RequestClose();
  PlaySound();
  return K_OK;
}

// ---- Reveal ----

int CTooltip::RevealObject(int nKey, int nKey2, int bFade) {
  const int i = FindZoneObject(nKey, nKey2);
  if (i < 0 || (DWORD)i >= m_nSubObjects) return -1;
  ScreenSubObject& sub = m_pSubObjects[i];
  if (bFade) {
    ToggleSubObject(&sub);
  } else {
    // Flips visibility at once, as opposed to setting it, and drops any fade under way so that it
    // cannot go on changing the object.
    sub.m_nFlags = (sub.m_nFlags ^ SUBOBJECT_VISIBLE) & ~(SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
  }
  sub.m_nFlags |= SUBOBJECT_FOUND;
  // Slides the panel out to show the find. A locked panel keeps its state, though the object is
  // still marked as found.
  if (!m_bLocked && m_nTooltipState != eTooltipOpen) m_nTooltipState = eTooltipOpening;
  return i;
}

// ---- The slide ----

bool CTooltip::StepObjectFades() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  // Without game data the step is 0.
  const float step = (float)(m_pSharedInfos->m_dFrameFactor * (data ? data->m_fObjectsFadeOutSpeed : 0.0f));
  bool busy = false;
  // The non-short-circuit |= matters: each object must be stepped even when an earlier one is
  // already busy.
  for (DWORD i = 0; m_pSubObjects && i < m_nSubObjects; ++i) busy |= StepSubObjectFade(&m_pSubObjects[i], step);
  return busy;
}

// Returns 3 while the panel slides or an object fades, otherwise 0.
int CTooltip::UpdateFade() {
  const float f = (float)m_pSharedInfos->m_dFrameFactor;
  bool moved = false;
  float factor = m_nTooltipState == eTooltipOpen ? 1.0f : 0.0f;
  if (m_nTooltipState == eTooltipOpening) {
    m_fPanelFade += f * kSlideStep;
    moved = true;
    if (m_fPanelFade > 1.0f) {
      m_fPanelFade = 1.0f;
      m_nTooltipState = eTooltipOpen;
    }
  } else if (m_nTooltipState == eTooltipClosing) {
    m_fPanelFade -= f * kSlideStep;
    moved = true;
    if (m_fPanelFade < 0.0f) {
      m_fPanelFade = 0.0f;
      m_nTooltipState = eTooltipClosed;
    }
  }
  // The state is tested again because the step above may just have ended the slide; a settled
  // panel then gets exactly 1 or 0.
  if (m_nTooltipState == eTooltipOpening || m_nTooltipState == eTooltipClosing)
    factor = (float)std::sin(m_fPanelFade * kHalfPi);
  else
    factor = m_nTooltipState == eTooltipOpen ? 1.0f : 0.0f;
  const bool faded = StepObjectFades();
  if (m_p3DObject) {
    const float s = PanelScale();
    const Vec3 offset = {PanelOffset(factor), 0.0f, 0.0f};
    m_p3DObject->UseOwnMatrix();
    // Rebuilt from identity on each call, otherwise scale and offset would pile up from frame to
    // frame.
    m_p3DObject->Identity();
    m_p3DObject->ScaleUniform(s);
    m_p3DObject->Translate(&offset);
  }
  return moved || faded ? 3 : 0;
}

// ---- Drawing ----

void CTooltip::RenderGroups() {
  C3DObject* object = m_p3DObject;
  // Group i of the model draws sub-object i; the loop ends at the shorter of the two.
  for (DWORD i = 0; object && m_pSubObjects && i < m_nSubObjects && i < object->m_nGroupCount; ++i)
    RenderSubObjectGroup(object, i, m_pSubObjects[i]);
}

// Uses the matrix the pick model already has, so PlacePickObject must come first for it to follow
// the slide.
void CTooltip::RenderPickGroup(DWORD i, DWORD dwColor) {
  C3DObject* pick = m_p3DObjectCollision;
  if (!pick || i >= pick->m_nGroupCount) return;
  pick->SetColor(dwColor);
  pick->RenderGroup((int)i);
}

void CTooltip::RenderPanel() {
  if (m_bLocked) return;
  RenderGroups();
}

// Ignores the lock and the state: the panel is drawn fully out with bSlide, or unshifted without
// it. The matrix set here lasts until UpdateFade next rebuilds it.
void CTooltip::RenderInMenu(bool bSlide) {
  if (!m_p3DObject) return;
  const float s = PanelScale();
  m_p3DObject->UseOwnMatrix();
  m_p3DObject->Identity();
  m_p3DObject->ScaleUniform(s);
  if (bSlide) {
    const Vec3 offset = {PanelOffset(1.0f), 0.0f, 0.0f};
    m_p3DObject->Translate(&offset);
  }
  RenderGroups();
}

// ---- Profile ----

HRESULT CTooltip::SaveState(CStream* pStream) {
  if (CScreen::SaveState(pStream) != K_OK) return K_FAIL;
  // LoadState reads these values in the same order, so both must change together. The queue's ids
  // follow its count.
  if (!WriteValue(pStream, m_bCompleted) || !WriteValue(pStream, m_bLocked) || !WriteValue(pStream, m_fPanelFade) ||
      !WriteValue(pStream, m_nTooltipState) || !WriteValue(pStream, m_nTextQueue))
    return K_FAIL;
  return !m_nTextQueue || pStream->Write(m_pTextQueue, sizeof(int), m_nTextQueue) ? K_OK : K_FAIL;
}

HRESULT CTooltip::LoadState(CStream* pStream) {
  if (CScreen::LoadState(pStream) != K_OK) return K_FAIL;
  // Read into locals first, so a failure below leaves this class's own members and the old queue
  // as they were.
  BYTE completed = 0, locked = 0;
  float fade = 0.0f;
  DWORD state = eTooltipClosed, queued = 0;
  if (!ReadValue(pStream, &completed) || !ReadValue(pStream, &locked) || !ReadValue(pStream, &fade) ||
      !ReadValue(pStream, &state) || !ReadValue(pStream, &queued) || state > eTooltipClosing ||
      !StreamHolds(pStream, queued, sizeof(int)))
    return K_FAIL;
  int* queue = queued ? new (std::nothrow) int[queued] : nullptr;
  if (queued && (!queue || !pStream->Read(queue, sizeof(int), queued))) {
    delete[] queue;
    return K_FAIL;
  }
  FreeQueue();
  m_pTextQueue = queue;
  m_nTextQueue = queued;
  m_bCompleted = completed;
  m_bLocked = locked;
  // Clamped to 0..1: 1.7 becomes 1 and -0.2 becomes 0, as does a NaN, which fails both
  // comparisons.
  m_fPanelFade = fade > 1.0f ? 1.0f : (fade > 0.0f ? fade : 0.0f);
  m_nTooltipState = state;
  return K_OK;
}

HRESULT CTooltip::LoadPanelModels() {
  return LoadModel(m_p3DObject, u"tooltip", u"obj") == K_OK && LoadModel(m_p3DObjectCollision, u"tooltip", u"col") == K_OK
             ? K_OK
             : K_FAIL;
}
