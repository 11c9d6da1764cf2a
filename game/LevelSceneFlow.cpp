// The scene's flow: entering a state or a fresh param, the toolbar list of a search state,
// the end of a state's list, triggers, the time-attack countdown and leaving.
#include <new>

#include "Flashlight.h"
#include "GameData.h"
#include "GameSounds.h"
#include "HiddenObjectsWorld.h"
#include "LevelAction.h"
#include "LevelScene.h"
#include "Particules.h"
#include "Random.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Timer.h"
#include "Toolbar.h"
#include "Tooltip.h"
#include "TooltipItems.h"
#include "mesh/3DObject.h"

namespace {

// A chain of next states is followed at most over every state there is.
const int kStateWalkLimit = 6;
// Turns a 32-bit draw into a fraction. It is a power of two, so the product is exact in double.
const double kTwoToMinus32 = 1.0 / 4294967296.0;

// Checks a number taken from data before it is used as a state or as an index into the search
// states. Negative numbers fail.
bool IsStateNumber(int n) {
  return (n >= 0 && n < (int)SCENE_SEARCH_STATE_COUNT) || n == (int)LEVEL_STATE_EXITS ||
         n == (int)LEVEL_STATE_QUESTION;
}

// One toolbar entry: objects of one key.
struct ToolbarEntry {
  DWORD nKey;
  DWORD nCount;
  // Index of the first object met with this key; its silhouette and index stand for the whole
  // entry.
  DWORD nFirst;
};

}  // namespace

// The result can be exactly 1, because a draw close to 2^32 rounds up when the product is cast to
// float.
float CLevelScene::RandomUnit() { return (float)(RandomNext(m_pSharedInfos) * kTwoToMinus32); }

// Scales in double and cuts down: n = 5 with a draw of 2147483648 gives 2.5, so 2. n must be at
// least 1, since for 0 the last line wraps to 0xFFFFFFFF; the callers check this first.
DWORD CLevelScene::RandomBelow(DWORD n) {
  const DWORD i = (DWORD)(RandomNext(m_pSharedInfos) * kTwoToMinus32 * n);
  return i < n ? i : n - 1;
}

void CLevelScene::QueueOnce(LevelText* pText) {
  if (pText->m_bShown || pText->m_nTextId == -1) return;
  QueueText(pText->m_nTextId);
  // A repeating text is never marked as shown, so it is queued again on each call. Other texts are
  // queued once.
  pText->m_bShown = !pText->m_bRepeat;
}

void CLevelScene::CheckTooltipsCompleted() {
  CHiddenObjectsWorld* world = World();
  for (DWORD t = 0; world && t < world->m_nTooltipCount; ++t)
    if (CTooltip* tooltip = world->GetTooltip(t))
      if (!tooltip->m_bCompleted) tooltip->CheckCompleted();
}

void CLevelScene::RequestItemTooltipsClose() {
  CHiddenObjectsWorld* world = World();
  for (DWORD t = 0; world && t < world->m_nTooltipCount; ++t)
    if (CTooltip* tooltip = world->GetTooltip(t))
      if (tooltip->m_nType == eTypeTooltipItems) tooltip->RequestClose();
}

void CLevelScene::CloseEveryTooltip() {
  CHiddenObjectsWorld* world = World();
  for (DWORD t = 0; world && t < world->m_nTooltipCount; ++t)
    if (CTooltip* tooltip = world->GetTooltip(t)) tooltip->RequestClose();
}

// ---- Entering ----

void CLevelScene::LeaveSearchState(DWORD nState) {
  SceneParam* p = CurrentSceneParam();
  if (!p || !IsSearchState(nState)) return;
  SceneSearchState& left = p->m_searchStates[nState];
  // m_bParamDone is set when a trigger has fired, and it keeps the leave text of the unfinished
  // state from being queued.
  if (!m_bParamDone) QueueOnce(&left.m_leaveText);
  if (left.m_pCloseTooltips) left.m_pCloseTooltips->Execute(-1);
  if (left.m_pOpenTooltips) left.m_pOpenTooltips->Execute(-1);
}

// Enters a state, or a fresh param when the reason is LEVEL_STATE_START. K_FAIL can also mean that
// the state has nothing to do: m_nLevelState may already hold the new state then, and
// EnterStateChain reads it to find the next one.
HRESULT CLevelScene::OnEnterLevel(int iReason) {
  CHiddenObjectsWorld* world = World();
  CToolbar* toolbar = world ? world->m_pToolbar : nullptr;
  if (toolbar && toolbar->SetHeightMode(TOOLBAR_MODE_TEXTS) == K_OK) world->UpdateCamera();
  if (CLevel::OnEnterLevel(iReason) != K_OK) return K_FAIL;
  SceneParam* p = CurrentSceneParam();
  if (!p) return K_FAIL;
  m_nPendingTrigger = -1;
  m_bTriggerWasVisible = 1;
  m_pHeldTooltip = nullptr;
  m_nSelectedObject = -1;
  // Cleared before RenewPulses runs below, which would otherwise skip the objects whose pulse was
  // removed earlier.
  for (DWORD i = 0; p->m_pEffectDone && i < m_nSubObjects; ++i) p->m_pEffectDone[i] = 0;

  const bool fresh = iReason == (int)LEVEL_STATE_START;
  if (fresh) {
    // A fresh param runs its own actions first and then starts in its first search state, so the
    // reason is replaced before it is checked as a state number.
    if (p->m_pTriggerActions) p->m_pTriggerActions->Execute(-1);
    if (p->m_pScreenFixedActions) p->m_pScreenFixedActions->Execute(-1);
    iReason = (int)p->m_nFirstSearchState;
  }
  if (!IsStateNumber(iReason)) return K_FAIL;
  const DWORD state = (DWORD)iReason;
  if (!fresh) {
    if (IsSearchState(state) && p->m_searchStates[state].m_bFlashlight && world && world->m_pFlashlight)
      world->m_pFlashlight->Centre();
    // This has to come before m_nLevelState is overwritten, as it still names the state being
    // left, and before m_bParamDone is cleared, which decides about the leave text.
    LeaveSearchState(m_nLevelState);
  }
  m_nLevelState = state;
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (IsSearchState(state)) {
    SceneSearchState& search = p->m_searchStates[state];
    // StartTimer reads m_nLevelState to count objects and to pick the seconds for each, so the new
    // state must already be set.
    if (data && data->m_nPlayMode == PLAY_MODE_TIME_ATTACK) StartTimer(search.m_nSeconds);
    if (world) world->SetLevelTextIndex(search.m_objective);
    QueueOnce(&search.m_enterText);
  }
  if (toolbar) {
    toolbar->Clear();
    toolbar->m_nMaxVisible = p->m_nToolbarMaxVisible;
    toolbar->m_fSpeedFactor = p->m_fScaleFactor;
  }
  RenewPulses();
  m_bParamDone = 0;
  RequestItemTooltipsClose();

  if (state == LEVEL_STATE_QUESTION) {
    // A question without a text fails on purpose of the chain: EnterStateChain then goes on to the
    // exits.
    if (p->m_nQuestionText == -1) return K_FAIL;
    if (world) world->CameraToQuestionView();
    m_fQuestionFade = 0.0f;
    LayoutQuestion();
    return K_OK;
  }
  if (state == LEVEL_STATE_EXITS) {
    if (!fresh && world) world->CameraToStartView();
    return K_OK;
  }
  return EnterSearchState(state, fresh);
}

HRESULT CLevelScene::EnterSearchState(DWORD nState, bool bFresh) {
  // The sway starts only on a fresh entry and only once. The flag below is set even when no sway
  // ran, so entering a later state cannot start it.
  m_fIntroSway = m_bIntroSway && !m_bIntroSwayPlayed && bFresh ? 1.0f : 0.0f;
  m_bIntroSwayPlayed = 1;
  return BuildToolbarList(nState);
}

// Drops random entries until nKeep remain: 5 entries with nKeep 3 lose two. Each pKeep value must
// be 1 on entry, because the count starts at nEntries. A draw that hits a dropped entry is
// repeated, and the outer test ensures that one is still left to hit.
void CLevelScene::ShuffleEntries(DWORD* pKeep, DWORD nEntries, DWORD nKeep) {
  // pKeep[e] is 1 while entry e is kept.
  DWORD kept = nEntries;
  while (kept > nKeep) {
    DWORD e = RandomBelow(nEntries);
    while (!pKeep[e]) e = RandomBelow(nEntries);
    pKeep[e] = 0;
    --kept;
  }
}

// Gathers the objects to find, groups them by key, shuffles the groups if asked and fills the
// toolbar. K_FAIL means that nothing was listed, which lets EnterStateChain move on to the next
// state.
HRESULT CLevelScene::BuildToolbarList(DWORD nState) {
  SceneParam* p = CurrentSceneParam();
  CHiddenObjectsWorld* world = World();
  CToolbar* toolbar = world ? world->m_pToolbar : nullptr;
  const SceneSearchState& search = p->m_searchStates[nState];
  const DWORD n = m_nSubObjects;
  DWORD* candidates = n ? new (std::nothrow) DWORD[n] : nullptr;
  ToolbarEntry* entries = n ? new (std::nothrow) ToolbarEntry[n] : nullptr;
  DWORD* keep = n ? new (std::nothrow) DWORD[n]() : nullptr;
  DWORD* slots = n ? new (std::nothrow) DWORD[n] : nullptr;
  DWORD nCandidates = 0, nEntries = 0;
  HRESULT result = K_FAIL;
  // Each exit goes through the label at the end, so the arrays are freed on every path; deleting a
  // null pointer does nothing.
  if (n && (!candidates || !entries || !keep || !slots)) goto done;

  // A state with its own object list uses that list in its order, without comparing the objects'
  // m_nParam with the state. Otherwise all objects are scanned for the ones of this state.
  if (search.m_nObjects) {
    for (WORD k = 0; k < search.m_nObjects; ++k) {
      const DWORD i = search.m_pObjects[k];
      if (i < n && IsToFind(i) && !(m_pSubObjects[i].m_nFlags & SUBOBJECT_TRIGGER)) candidates[nCandidates++] = i;
      // The array has room for n candidates, so a list that names objects more than once is cut
      // off here.
      if (nCandidates == n) break;
    }
    if (toolbar && toolbar->SetHeightMode(TOOLBAR_MODE_IMAGES) == K_OK) world->UpdateCamera();
  } else {
    for (DWORD k = 0; k < n; ++k) {
      // The link table, where present, sets the order of the scan. A link out of range falls back
      // to the plain index.
      const DWORD i = m_pSubObjectLinks && m_pSubObjectLinks[k] < n ? m_pSubObjectLinks[k] : k;
      const ScreenSubObject& sub = m_pSubObjects[i];
      if (sub.m_nParam == nState && IsToFind(i) && !(sub.m_nFlags & SUBOBJECT_TRIGGER) &&
          (!p->m_pLinked || p->m_pLinked[i].m_wHead == 0))
        candidates[nCandidates++] = i;
    }
  }
  if (!nCandidates) goto done;

  // Groups by key in order of first appearance: keys 7, 3, 7 give an entry for 7 with count 2 and
  // one for 3 with count 1.
  for (DWORD c = 0; c < nCandidates; ++c) {
    const DWORD i = candidates[c], key = m_pSubObjects[i].m_nKey;
    DWORD e = 0;
    while (e < nEntries && entries[e].nKey != key) ++e;
    if (e == nEntries) entries[nEntries++] = {key, 0, i};
    ++entries[e].nCount;
  }
  // Without a shuffle the slots keep the entries in this order.
  for (DWORD e = 0; e < nEntries; ++e) slots[e] = e;
  if (search.m_bShuffle) {
    const GameData* data = m_pSharedInfos->m_pGameData;
    // Developer mode keeps every entry; otherwise the param's count applies, capped at the number
    // of entries there are.
    DWORD k = data && data->m_bDeveloperMode ? nEntries : p->m_nShuffleCount;
    if (k > nEntries) k = nEntries;
    for (DWORD e = 0; e < nEntries; ++e) keep[e] = 1;
    ShuffleEntries(keep, nEntries, k);
    // Each kept entry takes a random slot, or the nearest free one before it, else after it.
    const DWORD none = 0xFFFFFFFF;
    for (DWORD s = 0; s < k; ++s) slots[s] = none;
    for (DWORD e = 0; e < nEntries && k; ++e) {
      if (!keep[e]) continue;
      // If the drawn slot is taken, the search starts at slot 0 and takes the lowest free one
      // below it, then the first free one from it onward. With slots 1 and 3 of 4 taken, a draw of
      // 3 gives slot 0. Exactly k entries are kept for k slots, so each finds a place and no slot
      // stays empty.
      DWORD s = RandomBelow(k);
      if (slots[s] != none) {
        DWORD free = none;
        for (DWORD b = 0; b < s && free == none; ++b)
          if (slots[b] == none) free = b;
        for (DWORD a = s; a < k && free == none; ++a)
          if (slots[a] == none) free = a;
        s = free;
      }
      if (s != none) slots[s] = e;
    }
    nEntries = k;
  }
  if (toolbar) {
    const bool appear = !IsToolbarHidden();
    for (DWORD s = 0; s < nEntries; ++s) {
      const ToolbarEntry& entry = entries[slots[s]];
      const Vec2* picture = m_pSilhouetteRecords ? &m_pSilhouetteRecords[entry.nFirst] : nullptr;
      // An entry is added once for each object of its key, with the same picture: a count of 3
      // makes three calls.
      for (DWORD c = 0; c < entry.nCount; ++c)
        toolbar->AddItem((int)entry.nKey, m_nIndex, (WORD)entry.nFirst, picture, appear);
    }
    toolbar->ResetScroll();
    toolbar->m_bCentred = nEntries == 1 || p->m_nToolbarMaxVisible == 1;
    toolbar->m_bShown = !IsToolbarHidden();
  }
  result = nEntries ? K_OK : K_FAIL;
done:
  delete[] candidates;
  delete[] entries;
  delete[] keep;
  delete[] slots;
  return result;
}

// Tries a state and, when it cannot be entered, the one after it: if state 1 has nothing to find
// and its next state is 2, then 2 is tried. The limit ends the walk when next states form a
// circle.
HRESULT CLevelScene::EnterStateChain(int iState) {
  SceneParam* p = CurrentSceneParam();
  for (int attempt = 0; p && attempt < kStateWalkLimit; ++attempt) {
    if (OnEnterLevel(iState) == K_OK) return K_OK;
    // Read back from the member because a failed OnEnterLevel may have replaced the number passed
    // in, as it does for LEVEL_STATE_START.
    const DWORD now = m_nLevelState;
    if (now == LEVEL_STATE_QUESTION)
      iState = (int)LEVEL_STATE_EXITS;
    else if (IsSearchState(now))
      iState = p->m_searchStates[now].m_nNextState;
    else
      return K_FAIL;
    if (!IsStateNumber(iState)) return K_FAIL;
  }
  return K_FAIL;
}

// ---- The end of a state, param or level ----

void CLevelScene::PlayExitSoundTo(int iLevel) {
  const LevelParam* p = CurrentParam();
  if (!p || !p->m_pExitSounds) return;
  // Exits and their sounds share an index, and the first exit leading to the level decides the
  // sound.
  for (DWORD k = 0; k < m_nExits; ++k)
    if ((int)m_pExits[k].m_nDestination == iLevel) {
      PlayKeptGameSound(m_pSharedInfos, p->m_pExitSounds[k]);
      return;
    }
}

void CLevelScene::GoToLevelOrFinish(int iLevel) {
  CHiddenObjectsWorld* world = World();
  if (!world) return;
  // A level number equal to the count means the end of the game: with 12 levels, 0 to 11 are
  // entered and 12 finishes.
  if (iLevel == (int)world->m_nLevelCount)
    FinishGame();
  else
    world->GoToLevel(iLevel);
}

// Decides where to go after a state: a next level comes before a next param, and a next param
// before a next state. A forced restart ignores the record and enters the param afresh.
void CLevelScene::OnParamDone(bool bForceRestart, const SceneSearchState* pState) {
  CHiddenObjectsWorld* world = World();
  int target = (int)LEVEL_STATE_START;
  if (!bForceRestart) {
    if (!pState) return;
    if (pState->m_nNextLevel != -1) {
      PlayExitSoundTo(pState->m_nNextLevel);
      SceneSearchState* current = CurrentSearchState();
      if (current && !m_bParamDone) QueueOnce(&current->m_leaveText);
      const GameData* data = m_pSharedInfos->m_pGameData;
      if (data && data->m_nPlayMode == PLAY_MODE_TIME_ATTACK) StartTimer(pState->m_nSeconds);
      GoToLevelOrFinish(pState->m_nNextLevel);
      return;
    }
    if (pState->m_nNextParam != -1) {
      if (world) world->GoToParam(pState->m_nNextParam);
      return;
    }
    // A question leads on to the exits whatever next state the record names.
    target = m_nLevelState == LEVEL_STATE_QUESTION ? (int)LEVEL_STATE_EXITS : pState->m_nNextState;
  }
  EnterStateChain(target);
}

void CLevelScene::FireTrigger(int iObject) {
  SceneParam* p = CurrentSceneParam();
  CHiddenObjectsWorld* world = World();
  if (!p) return;
  if (p->m_triggerText.m_nTextId != -1) {
    QueueText(p->m_triggerText.m_nTextId);
    p->m_triggerText.m_bShown = !p->m_triggerText.m_bRepeat;
  }
  // Set before any move, so that LeaveSearchState and PrepareLeave do not queue the leave texts of
  // a state that a trigger cut short.
  m_bParamDone = 1;
  if (p->m_nTriggerNextLevel != -1) {
    GoToLevelOrFinish(p->m_nTriggerNextLevel);
    return;
  }
  if (p->m_nTriggerNextParam != -1) {
    if (world) world->GoToParam(p->m_nTriggerNextParam);
    return;
  }
  // Here LEVEL_STATE_START means starting the current state over: the flags go back to the
  // snapshot, except those of the trigger itself, and the same state is entered again so that its
  // toolbar list is rebuilt.
  if (p->m_nTriggerNextState == (int)LEVEL_STATE_START) {
    m_bSnapshotSwitch = ApplyFlagsSnapshot(m_nLevelState, iObject) ? 1 : 0;
    OnEnterLevel((int)m_nLevelState);
    return;
  }
  EnterStateChain(p->m_nTriggerNextState);
}

// Takes a clicked trigger through its blink over several updates: wait for the fade to end, toggle
// it back if its visibility differs from before the click, wait again, then fire.
void CLevelScene::StepPendingTrigger() {
  if (m_nPendingTrigger < 0 || (DWORD)m_nPendingTrigger >= m_nSubObjects) {
    m_nPendingTrigger = -1;
    return;
  }
  ScreenSubObject& sub = m_pSubObjects[m_nPendingTrigger];
  if (sub.m_nFlags & (SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT)) return;
  const bool visible = (sub.m_nFlags & SUBOBJECT_VISIBLE) != 0;
  if (visible != (m_bTriggerWasVisible != 0)) {
    // It blinks back to the visibility it had when it was clicked.
    ToggleObject((DWORD)m_nPendingTrigger);
    return;
  }
  // The trigger is made findable again before it fires, so it can be clicked another time if the
  // scene stays.
  sub.m_nFlags = (sub.m_nFlags | SUBOBJECT_TO_FIND) & ~SUBOBJECT_FOUND;
  const int trigger = m_nPendingTrigger;
  FireTrigger(trigger);
  // Cleared after firing for the paths that never reach OnEnterLevel, such as a move to another
  // level, since a leftover index would keep OnClick swallowing clicks.
  m_nPendingTrigger = -1;
}

int CLevelScene::UpdateGameFlow() {
  int result = 0;
  if (IsSearchState(m_nLevelState) || m_nLevelState == LEVEL_STATE_EXITS)
    result = UpdateFades();
  else if (m_nLevelState == LEVEL_STATE_QUESTION)
    result = UpdateQuestion();
  CHiddenObjectsWorld* world = World();
  SceneParam* p = CurrentSceneParam();
  CToolbar* toolbar = world ? world->m_pToolbar : nullptr;
  // The end of a list is noticed here and not at the click: the toolbar must be empty, no trigger
  // pending, the world idle and the fades finished, so the last find can play out first.
  if (world && p && toolbar && !world->m_nLevelBusy && !world->m_nTooltipBusy && result == 0 &&
      IsSearchState(m_nLevelState) && m_nPendingTrigger < 0 && toolbar->m_nItemCount == 0 && !m_bParamFailed) {
    // Copied because OnParamDone may enter another state, while the test after it concerns the one
    // that was completed.
    const DWORD state = m_nLevelState;
    OnParamDone(false, &p->m_searchStates[state]);
    if (state == eKindCollection) CheckTooltipsCompleted();
  }
  // This comes before the trigger step, so a snapshot switch started by FireTrigger below lasts at
  // least until the next update.
  if (result != 3) m_bSnapshotSwitch = 0;
  if (result == 0 && m_nPendingTrigger >= 0) StepPendingTrigger();
  return result;
}

// ---- Countdown, failure and leaving ----

void CLevelScene::StartTimer(DWORD nSeconds) {
  CLevel::StartTimer(nSeconds);
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!world || !world->m_pTimer || !data || !IsSearchState(m_nLevelState)) return;
  DWORD n = 0;
  for (DWORD i = 0; m_pSubObjects && i < m_nSubObjects; ++i)
    if (m_pSubObjects[i].m_nParam == m_nLevelState && IsToFind(i) && !(m_pSubObjects[i].m_nFlags & SUBOBJECT_TRIGGER))
      ++n;
  // Each object still to find in this state adds its share: 60 seconds and 12 objects at 5 seconds
  // each give 120. Triggers are not counted.
  const double seconds = (double)nSeconds + (double)n * data->m_anSecondsPerObject[m_nLevelState];
  world->m_pTimer->Start((float)seconds);
}

void CLevelScene::OnParamFailed() {
  CLevel::OnParamFailed();
  LevelParam* p = CurrentParam();
  if (!p) return;
  if (p->m_failureText.m_nTextId != -1) {
    QueueText(p->m_failureText.m_nTextId);
    p->m_failureText.m_bShown = !p->m_failureText.m_bRepeat;
  }
  PlayKeptGameSound(m_pSharedInfos, p->m_wFailureSound);
}

HRESULT CLevelScene::PrepareLeave() {
  LevelParam* p = CurrentParam();
  // A question has no leave text of its own, and the objective stays as it is.
  if (m_nLevelState == LEVEL_STATE_QUESTION || !p) return K_OK;
  if (!m_bParamDone) QueueOnce(&p->m_leaveText);
  if (CHiddenObjectsWorld* world = World()) world->SetLevelTextIndex(p->m_objectiveOnLeave);
  return K_OK;
}

void CLevelScene::OnLeaveLevel() {
  CLevel::OnLeaveLevel();
  CHiddenObjectsWorld* world = World();
  SceneParam* p = CurrentSceneParam();
  if (!world || !world->m_pAudioEngine || !p) return;
  // An unanswered question has no outcome to look at.
  if (m_nLevelState == LEVEL_STATE_QUESTION && m_nChosenAnswer < SCENE_ANSWER_COUNT) {
    const SceneAnswer& answer = p->m_answers[m_nChosenAnswer];
    const SceneOutcome& outcome = answer.m_bOutcomeA ? answer.m_outcomeA : answer.m_outcomeB;
    if (outcome.m_nNextLevel != -1) PlayExitSoundTo(outcome.m_nNextLevel);
  }
  for (DWORD k = 0; k < SCENE_SEARCH_STATE_COUNT; ++k) {
    KeepGameSound(m_pSharedInfos, p->m_awFoundSound[k]);
    KeepGameSound(m_pSharedInfos, p->m_awEntryDoneSound[k]);
  }
}

// ---- Pulses ----

void CLevelScene::RenewPulses() {
  SceneParam* p = CurrentSceneParam();
  if (!p || !p->m_pPulseHandles) return;
  for (DWORD i = 0; i < m_nSubObjects; ++i) p->m_pPulseHandles[i] = nullptr;
  const bool exits = m_nLevelState == LEVEL_STATE_EXITS;
  const SceneSearchState* search = CurrentSearchState();
  // In the exits state the param decides whether any-state objects pulse; in a search state its
  // own record does.
  const bool kind8 = exits ? p->m_bExitStateKeepsKind8 != 0 : (search && search->m_bKind8Active);
  for (DWORD i = 0; i < m_nSubObjects; ++i) {
    const ScreenSubObject& sub = m_pSubObjects[i];
    // Only what is still to find pulses.
    if (!p->m_pPulse[i] || p->m_pEffectDone[i] || !IsToFind(i)) continue;
    BYTE frame = 0;
    if (sub.m_nParam == eKindAnyState) {
      if (!kind8) continue;
      // In a search state an object still fading in already counts as visible; in the exits state
      // the visible flag itself is required.
      const bool visible = (sub.m_nFlags & SUBOBJECT_VISIBLE) || (!exits && (sub.m_nFlags & SUBOBJECT_FADE_IN));
      if (!visible) continue;
      frame = p->m_byKind8Pulse;
    } else {
      // The exits state has no search record: there only kind 8 pulses.
      if (!search || sub.m_nParam != m_nLevelState) continue;
      frame = search->m_byPulse;
    }
    // The handle may be null when no effect could be made. RemovePulse accepts that, and
    // SelectForTooltip can still add a pulse later.
    p->m_pPulseHandles[i] = AddPulseFor(i, frame);
  }
}

CParticle* CLevelScene::AddPulseFor(DWORD nObject, BYTE byFrame) {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!world || !world->m_pParticules || !data) return nullptr;
  const ScreenSubObject& sub = m_pSubObjects[nObject];
  // The pulse is placed from values 4 to 6 of the object without adding parallax, whereas
  // ScreenPoint uses values 0 to 2 with parallax.
  const Vec3 at = {SubObjectValue(sub, 4), SubObjectValue(sub, 5), SubObjectValue(sub, 6)};
  return world->m_pParticules->AddPulseEffect(&at, 2, byFrame + 16, 3, 4.0f, true, 0xFFFFFFFF, &data->m_matSceneCamera);
}
