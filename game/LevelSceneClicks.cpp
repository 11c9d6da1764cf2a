// The road of a click through the scene: blockers, candidates, objects selected for an items
// tooltip, and what finding an object does; the hint that points at one; the dependants the
// flags snapshot switches back.
#include <cmath>

#include "Flashlight.h"
#include "GameData.h"
#include "GameSounds.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "LevelScene.h"
#include "List.h"
#include "Particules.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Toolbar.h"
#include "Tooltip.h"
#include "TooltipItems.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "render/3DTexture.h"

namespace {

// Both results are negative, while an object index is never negative, so OnClick rejects nothing
// and a blocker alike with the single test i < 0.
const int kNothingHit = -1;
const int kBlocked = -2;
// UseHint passes this with either sign as the y of its camera target, so only the half of the
// picture the object lies in decides the direction.
const float kCameraEdge = 65535.0f;

// The largest float below 1: a coordinate of 1 stays inside the mask.
const float kBelowOne = 0.99999994f;

// The first test is written as a negation so that NaN, which fails every comparison, also gives 0.
// With a width of 256, a coordinate of 1 becomes 255.99998 and is cut to column 255, the last one.
float ClampUnit(float v) {
  if (!(v > 0.0f)) return 0.0f;
  return v < kBelowOne ? v : kBelowOne;
}

// The count left in the toolbar for a key, 0 when it has none.
DWORD ToolbarCount(CToolbar* toolbar, int nKey) {
  // A null toolbar gives a null first node, so the loop is skipped and the count is 0.
  for (ListNode* n = toolbar ? toolbar->m_listItems.m_pFirst : nullptr; n; n = n->pNext) {
    const ToolbarItem* item = static_cast<const ToolbarItem*>(n->pValue);
    if (item->m_nKey == nKey) return item->m_nCount;
  }
  return 0;
}

}  // namespace

// While the intro sway runs it replaces the usual parallax altogether: x follows SwayOffset and y
// stays 0. Afterwards both axes scale the shared parallax by the object's own factors.
Vec3 CLevelScene::ParallaxOffset(const ScreenSubObject& sub) const {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return {0.0f, 0.0f, 0.0f};
  if (m_bIntroSway && m_fIntroSway > 0.0f) return {sub.m_fParallaxX * SwayOffset(m_fIntroSway), 0.0f, 0.0f};
  return {sub.m_fParallaxX * data->m_vParallax.x, sub.m_fParallaxY * data->m_vParallax.y, 0.0f};
}

// Gives the object's point in scene coordinates with the shared parallax added, but without the
// intro sway. It is not yet transformed: BurstAt passes the scene camera matrix along with it, and
// TrailTo applies that matrix itself.
Vec3 CLevelScene::ScreenPoint(DWORD nObject) const {
  const ScreenSubObject& sub = m_pSubObjects[nObject];
  const GameData* data = m_pSharedInfos->m_pGameData;
  const Vec3 parallax = data ? data->m_vParallax : Vec3{0.0f, 0.0f, 0.0f};
  return {SubObjectValue(sub, 0) + sub.m_fParallaxX * parallax.x, SubObjectValue(sub, 1) + sub.m_fParallaxY * parallax.y,
          SubObjectValue(sub, 2)};
}

// ---- Pointer ----

HRESULT CLevelScene::OnPointerDown(float x, float y) {
  const SceneSearchState* state = CurrentSearchState();
  CHiddenObjectsWorld* world = World();
  // K_FAIL means the flashlight did not take the pointer, either because the current state does
  // not use one or because the world has none.
  if (!state || !state->m_bFlashlight || !world || !world->m_pFlashlight) return K_FAIL;
  world->m_pFlashlight->OnPointerDown(x, y);
  return K_OK;
}

HRESULT CLevelScene::OnPointerMove(float x, float y, const Vec3*) {
  const SceneSearchState* state = CurrentSearchState();
  CHiddenObjectsWorld* world = World();
  if (!state || !state->m_bFlashlight || !world || !world->m_pFlashlight) return K_FAIL;
  world->m_pFlashlight->OnPointerMove(x, y);
  return K_OK;
}

HRESULT CLevelScene::OnPointerUp(float x, float y) {
  const SceneSearchState* state = CurrentSearchState();
  CHiddenObjectsWorld* world = World();
  if (!state || !state->m_bFlashlight || !world || !world->m_pFlashlight) return K_FAIL;
  world->m_pFlashlight->OnPointerUp(x, y);
  return K_OK;
}

// ---- Clicks ----

CTooltipItems* CLevelScene::ItemsTooltipFor(DWORD nObject) {
  CHiddenObjectsWorld* world = World();
  // The link is one-based, so that 0 can mean no tooltip: a link of 3 names the tooltip at index
  // 2.
  const WORD link = m_pSubObjects[nObject].m_nLink;
  CTooltip* tooltip = world && link ? world->GetTooltip(link - 1u) : nullptr;
  if (!tooltip || tooltip->m_bLocked || tooltip->m_nType != eTypeTooltipItems) return nullptr;
  CTooltipItems* items = dynamic_cast<CTooltipItems*>(tooltip);
  // This is more than a lookup, since Open runs with the object's item key and its result decides
  // the answer. Call it once for a click, and only when the tooltip is meant to open.
  return items && items->Open((int)ItemKey(nObject)) ? items : nullptr;
}

// Makes an object the selected one while its tooltip is held. A pulse is added only where the
// object has no handle yet, and the pulse of the previous selection is removed. Selecting the same
// object again keeps its pulse, because the index comparison skips the removal.
void CLevelScene::SelectForTooltip(DWORD nObject, CTooltipItems* pTooltip, BYTE byPulse) {
  SceneParam* p = CurrentSceneParam();
  m_pHeldTooltip = pTooltip;
  if (p && p->m_pPulseHandles && !p->m_pPulseHandles[nObject]) p->m_pPulseHandles[nObject] = AddPulseFor(nObject, byPulse);
  if (m_nSelectedObject >= 0 && (DWORD)m_nSelectedObject != nObject && (DWORD)m_nSelectedObject < m_nSubObjects)
    RemovePulse((DWORD)m_nSelectedObject);
  m_nSelectedObject = (int)nObject;
}

// A blocker counts only when both the press point and the click point lie on it and its mask bit
// under the click point is set. Without a texture, a mask or any mask words it blocks nothing. The
// two-point test matches the one FindClickedObject uses for objects.
bool CLevelScene::IsBlockedAt(DWORD nObject, float x, float y) {
  const SharedInfos* si = m_pSharedInfos;
  float u = 0.0f, v = 0.0f;
  if (HitTestSubObject((int)nObject, si->m_fMousePressX, si->m_fMousePressY, nullptr, nullptr) != K_OK ||
      HitTestSubObject((int)nObject, x, y, &u, &v) != K_OK)
    return false;
  C3DTexture* texture =
      m_p3DObject && nObject < m_p3DObject->m_nGroupCount ? m_p3DObject->GetTexture((int)nObject, 0) : nullptr;
  const BYTE mask = m_pSubObjects[nObject].m_nByte2;
  if (!texture || !texture->m_wWidth || !texture->m_wHeight || !m_pAlphaMasks || mask >= m_nAlphaMasks ||
      !m_pAlphaMasks[mask].m_nWords)
    return false;
  const uint64_t w = texture->m_wWidth, h = texture->m_wHeight;
  // The row is counted from the other end: v = 0 reads the last mask row and v = 1 reads row 0.
  // ClampUnit keeps both products below the size, so the subtraction cannot wrap.
  const uint64_t column = (uint64_t)(w * ClampUnit(u)), row = h - 1 - (uint64_t)(h * ClampUnit(v));
  const uint64_t p = row * w + (column < w ? column : w - 1);
  // A mask shorter than its picture is transparent past its end.
  if (p / 32 >= m_pAlphaMasks[mask].m_nWords) return false;
  // The mask holds one bit per texel, lowest bit first, with no padding between rows. In a 64 by 2
  // texture, u = 0.5 and v = 0 give column 32 in row 1, so p is 96: word 3, bit 0.
  return (m_pAlphaMasks[mask].m_pWords[p / 32] >> (p % 32)) & 1u;
}

bool CLevelScene::IsCandidate(DWORD nObject) {
  const ScreenSubObject& sub = m_pSubObjects[nObject];
  if (!IsToFind(nObject)) return false;
  const SceneSearchState* search = CurrentSearchState();
  // Objects of this kind do not belong to one state. They can be clicked in each state numbered
  // past the search states, and in a search state only when its record allows it.
  const bool kind8 = sub.m_nParam == eKindAnyState && (m_nLevelState >= SCENE_SEARCH_STATE_COUNT || (search && search->m_bKind8Active));
  if (sub.m_nParam != m_nLevelState && !kind8) return false;
  // Triggers and any-state objects are accepted without a toolbar entry. The other objects need
  // one, their own or that of an object linked to them, as tested below.
  if ((sub.m_nFlags & SUBOBJECT_TRIGGER) || sub.m_nParam == eKindAnyState) return true;
  CHiddenObjectsWorld* world = World();
  CToolbar* toolbar = world ? world->m_pToolbar : nullptr;
  if (!toolbar) return false;
  if (toolbar->FindItem((int)sub.m_nKey, m_nIndex, (WORD)nObject)) return true;
  const SceneParam* p = CurrentSceneParam();
  const SceneObjectList* linked = p && p->m_pLinked ? &p->m_pLinked[nObject] : nullptr;
  for (WORD k = 0; linked && k < linked->m_nCount; ++k) {
    // Only the low 16 bits of an entry are the object index, so 0x00020005 refers to object 5.
    const DWORD other = linked->m_pEntries[k] & 0xFFFF;
    if (toolbar->FindItem((int)m_pSubObjects[other].m_nKey, m_nIndex, (WORD)other)) return true;
  }
  return false;
}

// Walks from the last object to the first and takes the first match, so a higher index wins where
// objects overlap. A blocker that is opaque at the click ends the walk and shields the objects
// with lower indices; a transparent spot lets the walk go on.
int CLevelScene::FindClickedObject(float x, float y) {
  const SharedInfos* si = m_pSharedInfos;
  for (DWORD i = m_nSubObjects; i-- > 0;) {
    const ScreenSubObject& sub = m_pSubObjects[i];
    if (sub.m_nParam == eKindBlocker) {
      if (IsBlockedAt(i, x, y)) return kBlocked;
      continue;
    }
    if (!IsCandidate(i)) continue;
    // The press must have landed on the same object, so a drag that starts elsewhere and ends here
    // finds nothing.
    if (HitTestSubObject((int)i, x, y, nullptr, nullptr) == K_OK &&
        HitTestSubObject((int)i, si->m_fMousePressX, si->m_fMousePressY, nullptr, nullptr) == K_OK)
      return (int)i;
  }
  return kNothingHit;
}

HRESULT CLevelScene::OnClick(float x, float y) {
  // K_OK without any action swallows the click while a snapshot switch or a trigger is in
  // progress. A click let through could mark objects found while their flags are being put back.
  if (m_bSnapshotSwitch || m_nPendingTrigger >= 0) return K_OK;
  if (m_nLevelState == LEVEL_STATE_QUESTION) return K_FAIL;
  if (m_bIntroSway && m_fIntroSway > 0.0f) return K_OK;
  if (ClickStar(x, y) == K_OK) return K_OK;
  SceneParam* p = CurrentSceneParam();
  if (!p || !m_pSubObjects) return K_FAIL;
  const SharedInfos* si = m_pSharedInfos;
  // In the exits state the any-state objects are tried before ClickExit, so an object lying over
  // an exit gets the click.
  if (m_nLevelState == LEVEL_STATE_EXITS && p->m_bExitStateKeepsKind8) {
    for (DWORD i = m_nSubObjects; i-- > 0;) {
      if (m_pSubObjects[i].m_nParam != eKindAnyState || !IsToFind(i) ||
          HitTestSubObject((int)i, x, y, nullptr, nullptr) != K_OK ||
          HitTestSubObject((int)i, si->m_fMousePressX, si->m_fMousePressY, nullptr, nullptr) != K_OK)
        continue;
      if (CTooltipItems* tooltip = ItemsTooltipFor(i))
        SelectForTooltip(i, tooltip, p->m_byKind8Pulse);
      else
        MarkFound((int)i, false, 0xFFFF);
      return K_OK;
    }
  }
  if (ClickExit(x, y) == K_OK) return K_OK;
  if (m_nLevelState == LEVEL_STATE_EXITS) return K_FAIL;
  const int i = FindClickedObject(x, y);
  if (i < 0) return K_FAIL;
  SceneSearchState* search = CurrentSearchState();
  // An object whose items tooltip opens is only selected, and it stays to be found. Without such a
  // tooltip it is marked found at once.
  CTooltipItems* tooltip = search ? ItemsTooltipFor((DWORD)i) : nullptr;
  if (tooltip)
    SelectForTooltip((DWORD)i, tooltip, search->m_byPulse);
  else
    MarkFound(i, false, 0xFFFF);
  return K_OK;
}

// ---- Found objects ----

void CLevelScene::ToggleObject(DWORD nObject) { ToggleSubObject(&m_pSubObjects[nObject]); }

void CLevelScene::RemovePulse(DWORD nObject) {
  SceneParam* p = CurrentSceneParam();
  if (!p || !p->m_pPulseHandles) return;
  CHiddenObjectsWorld* world = World();
  if (p->m_pPulseHandles[nObject] && world && world->m_pParticules)
    world->m_pParticules->RemoveParticle(p->m_pPulseHandles[nObject]);
  p->m_pPulseHandles[nObject] = nullptr;
  // RenewPulses passes over an object with this flag, so a removed pulse does not come back until
  // OnEnterLevel clears the flags.
  p->m_pEffectDone[nObject] = 1;
}

void CLevelScene::BurstAt(DWORD nObject, BYTE byFrame) {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!world || !world->m_pParticules || !data) return;
  const Vec3 at = ScreenPoint(nObject);
  world->m_pParticules->ExplosionUp(&at, 1, byFrame + 4, 3, 1.0f, 0xFFFFFFFF, &data->m_matSceneCamera);
}

void CLevelScene::TrailTo(DWORD nObject, int iOrigin, CTooltip* pTarget, int iZoneObject, BYTE byFrame) {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  if (!world || !world->m_pParticules || !data || !math || iZoneObject < 0 ||
      (DWORD)iZoneObject >= pTarget->m_nSubObjects)
    return;
  // A negative or out-of-range origin falls back to the found object itself as the start of the
  // trail.
  const DWORD from = iOrigin >= 0 && (DWORD)iOrigin < m_nSubObjects ? (DWORD)iOrigin : nObject;
  const Vec3 point = ScreenPoint(from);
  Vec3 start;
  // The start is brought through the camera here because the end is already worked out in the
  // panel's scaled coordinates. That is why AddParticle gets no matrix, unlike the call in
  // BurstAt.
  math->Vec3TransformCoord(&start, &point, &data->m_matSceneCamera);
  const ScreenSubObject& zone = pTarget->m_pSubObjects[iZoneObject];
  const float s = pTarget->PanelScale();
  // The slide is scaled with the panel but the menubar width is not: a zone at x 100 with slide
  // 20, scale 0.5 and a menubar of 80 ends at 120 * 0.5 + 80 = 140.
  const Vec3 end = {(SubObjectValue(zone, 0) + pTarget->m_fSlide) * s + TooltipMenubarWidth(m_pSharedInfos),
                    SubObjectValue(zone, 1) * s, 0.0f};
  world->m_pParticules->AddParticle(&start, &end, 1, byFrame + 4, 3, 1.0f, 0xFFFFFFFF, nullptr);
}

// Marks one object found and settles what follows from it: sounds, toolbar entry, effects, linked
// objects and dependants. A linked object comes through here again with bLinked set, which mutes
// its sounds and stops it from following its own links, so the recursion is one level deep.
void CLevelScene::MarkFound(int iObject, bool bLinked, int iOrigin) {
  SceneParam* p = CurrentSceneParam();
  if (!p || iObject < 0 || (DWORD)iObject >= m_nSubObjects) return;
  const DWORD i = (DWORD)iObject;
  CHiddenObjectsWorld* world = World();
  CToolbar* toolbar = world ? world->m_pToolbar : nullptr;
  ScreenSubObject& sub = m_pSubObjects[i];
  m_pHeldTooltip = nullptr;
  m_nSelectedObject = -1;
  const DWORD number = sub.m_nParam;
  if (number == eKindAnyState) {
    if (!bLinked) PlayGameSound(m_pSharedInfos, p->m_wKind8Sound, false);
    ToggleObject(i);
    sub.m_nFlags |= SUBOBJECT_FOUND;
    if (!p->m_pNoBurst[i]) BurstAt(i, p->m_byKind8Burst);
  } else {
    if (!bLinked && number < SCENE_SEARCH_STATE_COUNT) PlayGameSound(m_pSharedInfos, p->m_awFoundSound[number], false);
    // Read before the toggle, because StepPendingTrigger later brings a trigger back to the
    // visibility it had when clicked.
    const bool wasVisible = (sub.m_nFlags & SUBOBJECT_VISIBLE) != 0;
    ToggleObject(i);
    sub.m_nFlags |= SUBOBJECT_FOUND;
    CTooltip* target = nullptr;
    int targetZone = -1;
    const bool trigger = (sub.m_nFlags & SUBOBJECT_TRIGGER) != 0;
    if (trigger) {
      m_bTriggerWasVisible = wasVisible ? 1 : 0;
      // From here StepPendingTrigger carries the trigger on, and OnClick swallows clicks until the
      // index is negative again.
      m_nPendingTrigger = iObject;
    } else {
      if (number == eKindCollection) {
        for (DWORD t = 0; world && t < world->m_nTooltipCount; ++t) {
          CTooltip* tooltip = world->GetTooltip(t);
          if (!tooltip) continue;
          // Each tooltip is told of the find, locked ones included. Only an unlocked one with a
          // matching zone can receive the trail, and when several match the last one gets it.
          const int zone = tooltip->RevealObject(m_nIndex, iObject, 1);
          if (!tooltip->m_bLocked && zone != -1) {
            target = tooltip;
            targetZone = zone;
          }
        }
      }
      if (p->m_pLinked[i].m_wHead == 0 && toolbar) {
        // The count is read before the removal, so 1 means that this object completes its entry.
        const bool last = ToolbarCount(toolbar, (int)sub.m_nKey) == 1;
        toolbar->RemoveItem((int)sub.m_nKey, m_nIndex, (WORD)i, !IsToolbarHidden());
        if (last && !bLinked && number < SCENE_SEARCH_STATE_COUNT)
          PlayGameSound(m_pSharedInfos, p->m_awEntryDoneSound[number], false);
      }
    }
    if (number < SCENE_SEARCH_STATE_COUNT && !p->m_pNoBurst[i]) {
      const BYTE frame = p->m_searchStates[number].m_byBurst;
      // OnClick passes 0xFFFF as the origin, which becomes -1 and starts the trail at the object
      // itself. A linked object gets the index of the clicked one, so its trail starts there.
      if (target)
        TrailTo(i, iOrigin == 0xFFFF ? -1 : iOrigin, target, targetZone, frame);
      else
        BurstAt(i, trigger ? p->m_byTriggerBurst : frame);
    }
  }
  if (!bLinked) {
    const SceneObjectList& linked = p->m_pLinked[i];
    for (WORD k = 0; k < linked.m_nCount; ++k) {
      const DWORD other = linked.m_pEntries[k] & 0xFFFF;
      // An object already found is not toggled back into the picture.
      if (other == i || !IsToFind(other)) continue;
      // A linked collection object is held back while the toolbar still has anything to find.
      if (m_pSubObjects[other].m_nParam == eKindCollection && toolbar && toolbar->GetTotalCount() != 0) continue;
      MarkFound((int)other, true, iObject);
    }
  }
  const SceneObjectList& dependants = p->m_pDependants[i];
  for (WORD k = 0; k < dependants.m_nCount; ++k) {
    const DWORD e = dependants.m_pEntries[k] & 0xFFFF;
    // The counter holds how many finds are still needed: from 2, the first find leaves 1 and the
    // second toggles the dependant. A counter already at 0 is left alone, so further finds do not
    // toggle it again.
    if (p->m_pDependantCounters[e] > 0 && --p->m_pDependantCounters[e] == 0) ToggleObject(e);
  }
  if (p->m_pPulseHandles[i]) RemovePulse(i);
}

bool CLevelScene::ApplyFlagsSnapshot(DWORD nState, int iSkip) {
  // Which objects move away from the snapshot is known only before the base puts them back.
  SceneParam* p = CurrentSceneParam();
  const DWORD reach = m_p3DObject && m_pFlagsSnapshot ? m_p3DObject->m_nGroupCount : 0;
  bool dependants = false;
  bool* switching = nullptr;
  const DWORD n = reach < m_nSubObjects ? reach : m_nSubObjects;
  // The smallest of the three counts bounds the walk: 40 mesh groups, 50 objects and a snapshot of
  // 30 flags give 30, so no array is read past its end.
  const DWORD limit = n < m_nFlagsSnapshot ? n : m_nFlagsSnapshot;
  if (p && limit) {
    switching = new (std::nothrow) bool[limit]();
    // If the allocation fails, the base still restores the flags and only the dependants are left
    // as they are.
    for (DWORD i = 0; switching && i < limit; ++i) {
      const ScreenSubObject& sub = m_pSubObjects[i];
      const bool fading = ((sub.m_nFlags & SUBOBJECT_FADE_IN) && sub.m_fFade < 1.0f) ||
                          ((sub.m_nFlags & SUBOBJECT_FADE_OUT) && sub.m_fFade > 0.0f);
      switching[i] = (int64_t)i != (int64_t)iSkip && sub.m_nFlags != m_pFlagsSnapshot[i] && fading;
    }
  }
  const bool switched = CScreen::ApplyFlagsSnapshot(nState, iSkip);
  for (DWORD i = 0; switching && i < limit; ++i) {
    if (!switching[i]) continue;
    const SceneObjectList& list = p->m_pDependants[i];
    for (WORD k = 0; k < list.m_nCount; ++k) {
      const DWORD e = list.m_pEntries[k] & 0xFFFF;
      // This reverses the countdown of MarkFound. A dependant at 0 was already switched, so it is
      // toggled back before its counter rises to 1; one still above 0 only gets its count back.
      // The increment stops at 0xFFFF so that the counter cannot wrap to 0.
      if (p->m_pDependantCounters[e] == 0) {
        ToggleObject(e);
        dependants = true;
      }
      if (p->m_pDependantCounters[e] < 0xFFFF) ++p->m_pDependantCounters[e];
    }
  }
  delete[] switching;
  return switched || dependants;
}

// ---- The hint ----

void CLevelScene::UseHint() {
  CLevel::UseHint();
  // While a held tooltip is open the hint belongs to its zones, and the scene is left untouched.
  if (m_pHeldTooltip && m_pHeldTooltip->IsOpen()) {
    m_pHeldTooltip->ShowZoneHint();
    return;
  }
  CHiddenObjectsWorld* world = World();
  CToolbar* toolbar = world ? world->m_pToolbar : nullptr;
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!toolbar || !data || !m_pSubObjects) return;
  // An object needs its own toolbar entry to be hinted. One that IsCandidate accepts only through
  // a linked object is left out.
  auto hintable = [&](DWORD i) {
    const ScreenSubObject& sub = m_pSubObjects[i];
    return sub.m_nParam == m_nLevelState && IsToFind(i) && toolbar->FindItem((int)sub.m_nKey, m_nIndex, (WORD)i);
  };
  DWORD count = 0;
  for (DWORD i = 0; i < m_nSubObjects; ++i)
    if (hintable(i)) ++count;
  if (!count) return;
  // One draw scaled once into [1, count].
  DWORD n = 1 + RandomBelow(count);
  DWORD chosen = 0;
  // The second pass counts down with the same test as the first: with objects 2, 5 and 9 eligible
  // and n = 2, it stops at 5. Nothing in between may change what the test reads.
  for (DWORD i = 0; i < m_nSubObjects; ++i)
    if (hintable(i) && --n == 0) {
      chosen = i;
      break;
    }
  const ScreenSubObject& sub = m_pSubObjects[chosen];
  if (data->m_bDeveloperMode) toolbar->StartItemFade((int)sub.m_nKey, m_nIndex, (WORD)chosen);
  const Vec3 at = {SubObjectValue(sub, 0), SubObjectValue(sub, 1), SubObjectValue(sub, 6)};
  if (world->m_pHint) world->m_pHint->ShowHint(&at, sub.m_fParallaxX, sub.m_fParallaxY, 0);
  const SceneSearchState* search = CurrentSearchState();
  if (search && search->m_bFlashlight && world->m_pFlashlight) {
    const float z = world->GetFitZoom(m_fRefWidth, m_fRefHeight, IsToolbarHidden(), IsMenubarHidden());
    const float menubar = TooltipMenubarWidth(m_pSharedInfos);
    // The flashlight takes pointer coordinates, so the point is zoomed and moved past the menubar:
    // x 200 at zoom 1.5 with a menubar of 60 gives 360.
    world->m_pFlashlight->OnPointerDown(menubar + at.x * z, at.y * z);
  }
  // With a virtual height of 768, an object at y 300 is at or above the middle of 384 and gets the
  // negative edge; one at y 500 gets the positive edge.
  const Vec3 target = {at.x, at.y <= m_pSharedInfos->m_wVirtualHeight / 2.0f ? -kCameraEdge : kCameraEdge,
                       SubObjectValue(sub, 2)};
  world->SetCameraTarget(&target, -1.0f);
  CloseEveryTooltip();
}
