// The developer's solve of the scene: what the current state still looks for is completed at
// once, without the effects a player's find brings.
#include <algorithm>
#include <vector>

#include "HiddenObjectsWorld.h"
#include "LevelScene.h"
#include "SubObjectFades.h"
#include "Tooltip.h"

// Splits by state: a search state is completed outright, the exits state may also leave the level.
// bControl matters only for the exits, and in other states nothing happens.
void CLevelScene::Solve(bool bControl) {
  SceneParam* p = CurrentSceneParam();
  if (!p || !m_pSubObjects) return;
  if (IsSearchState(m_nLevelState))
    SolveSearchState();
  else if (m_nLevelState == LEVEL_STATE_EXITS)
    SolveExits(p, bControl);
}

void CLevelScene::SolveSearchState() {
  SceneSearchState* state = CurrentSearchState();
  // Kept from before OnParamDone, which may move the scene to another state; the test after it
  // must be about the state that was solved.
  const DWORD solved = m_nLevelState;
  CHiddenObjectsWorld* world = World();
  // Collects the collection objects linked to those completed. They are revealed only after both
  // passes, and SolveFound keeps each one from being listed twice.
  std::vector<DWORD> linked;
  if (state->m_bKind8Active) CompleteAll(eKindAnyState, &linked);
  CompleteAll(m_nLevelState, &linked);
  for (DWORD other : linked)
    for (DWORD t = 0; world && t < world->m_nTooltipCount; ++t)
      if (CTooltip* tooltip = world->GetTooltip(t)) tooltip->RevealObject(m_nIndex, (int)other, 1);
  OnParamDone(false, state);
  if (solved != eKindCollection || !world) return;
  for (DWORD t = 0; t < world->m_nTooltipCount; ++t)
    if (CTooltip* tooltip = world->GetTooltip(t))
      if (!tooltip->m_bLocked) tooltip->CheckCompleted();
}

// Completes the kind-8 objects if the param keeps them, uses up a held item, and with bControl
// leaves through the last open exit.
void CLevelScene::SolveExits(SceneParam* p, bool bControl) {
  CHiddenObjectsWorld* world = World();
  if (p->m_bExitStateKeepsKind8) CompleteAll(eKindAnyState, nullptr);
  if (m_pHeldTooltip && m_nSelectedObject >= 0 && (DWORD)m_nSelectedObject < m_nSubObjects) {
    const DWORD selected = (DWORD)m_nSelectedObject;
    CompleteObject(selected);
    if (world) world->UseItemOnTooltip((int)selected);
    // The held tooltip and the selection are dropped together, so the used item is not left in the
    // player's hand.
    m_pHeldTooltip = nullptr;
    m_nSelectedObject = -1;
  }
  if (!bControl) return;
  const LevelExit* last = nullptr;
  DWORD left = 0;
  for (DWORD k = 0; k < m_nExits; ++k)
    if (m_pExits[k].m_nSubObject < m_nSubObjects && IsToFind(m_pExits[k].m_nSubObject)) {
      last = &m_pExits[k];
      ++left;
    }
  // Leaves only when exactly one exit is still to be found. With two left the choice would be
  // ambiguous, and with none last is null, so the count also guards the pointer.
  if (left == 1) GoToLevelOrFinish((int)last->m_nDestination);
}

// Completes the objects of one kind that are still to be found. With a list, SolveFound also
// handles what each find affects; with null, as in the exits state, only the object's own flags
// change.
void CLevelScene::CompleteAll(DWORD nKind, std::vector<DWORD>* pLinked) {
  for (DWORD i = 0; i < m_nSubObjects; ++i) {
    if (m_pSubObjects[i].m_nParam != nKind || !IsToFind(i)) continue;
    CompleteObject(i);
    if (pLinked) SolveFound(i, pLinked);
  }
}

// Marks the object found and flips its visibility: a shown object disappears, a hidden one
// appears. Because of the flip, a second call would undo the first, so call it once per object.
// Clearing the fade flags makes the change immediate.
void CLevelScene::CompleteObject(DWORD nObject) {
  ScreenSubObject& sub = m_pSubObjects[nObject];
  sub.m_nFlags = (sub.m_nFlags | SUBOBJECT_FOUND) ^ SUBOBJECT_VISIBLE;
  sub.m_nFlags &= ~(SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
}

// Carries a find over to tooltips, linked objects and dependants. pLinked must not be null;
// CompleteAll checks it before calling.
void CLevelScene::SolveFound(DWORD nObject, std::vector<DWORD>* pLinked) {
  SceneParam* p = CurrentSceneParam();
  CHiddenObjectsWorld* world = World();
  if (m_nLevelState == eKindCollection)
    for (DWORD t = 0; world && t < world->m_nTooltipCount; ++t)
      if (CTooltip* tooltip = world->GetTooltip(t)) tooltip->RevealObject(m_nIndex, (int)nObject, 0);
  // The world takes the object only when its tooltip is an items tooltip.
  if (m_pSubObjects[nObject].m_nLink && world) world->UseItemOnTooltip((int)nObject);
  if (!p) return;
  const SceneObjectList* linked = p->m_pLinked ? &p->m_pLinked[nObject] : nullptr;
  for (WORD k = 0; linked && k < linked->m_nCount; ++k) {
    // Only the low 16 bits are the object's index: 0x0002000A names object 10.
    const DWORD other = linked->m_pEntries[k] & 0xFFFF;
    if (other < m_nSubObjects && m_pSubObjects[other].m_nParam == eKindCollection &&
        std::find(pLinked->begin(), pLinked->end(), other) == pLinked->end())
      pLinked->push_back(other);
  }
  const SceneObjectList* dependants = p->m_pDependants ? &p->m_pDependants[nObject] : nullptr;
  for (WORD k = 0; dependants && k < dependants->m_nCount; ++k) {
    const DWORD e = dependants->m_pEntries[k] & 0xFFFF;
    // Each dependant waits for a number of finds. A counter of 2 drops to 1 and nothing shows; the
    // next find brings it to 0 and flips the object. The test for 0 comes before the decrement, so
    // a spent counter neither wraps round nor flips the object again.
    if (e >= m_nSubObjects || p->m_pDependantCounters[e] == 0 || --p->m_pDependantCounters[e] != 0) continue;
    m_pSubObjects[e].m_nFlags ^= SUBOBJECT_VISIBLE;
    m_pSubObjects[e].m_nFlags &= ~(SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
  }
}
