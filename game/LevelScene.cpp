/*
 * Loads a scene's definition from a stream, owns the arrays and actions it brings, answers
 * questions about the current state, and carries the scene's part of the profile. The base reads
 * the params and the sub-object count first, because the tails and the trailer are sized and
 * checked by them. A read that fails undoes nothing: what was made stays in the records until the
 * free functions run. Loading a profile writes over the params the definition made, so the
 * definition must have been read before.
 */
#include "LevelScene.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "GameData.h"
#include "GameSounds.h"
#include "HiddenObjectsWorld.h"
#include "LevelAction.h"
#include "Particules.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "Toolbar.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"

// Row i carries number i, in the order of SceneKind, so a kind can serve as the index of its row.
const SceneKindRow g_aSceneKinds[eKindCount] = {
    {"XO", 0, u"EXTRA_OBJECTS"},
    {"HO", 1, u"HIDDEN_OBJECTS"},
    {"CO", 2, u"COLLECTION_OBJECTS"},
    {"BO", 3, u"BONUS_OBJECTS"},
    {"BT", 4, u""},
    {"FX", 5, u""},
    {"AO", 6, u"ARROW_OBJECTS"},
    {"QZ", 7, u"QUIZZ_OBJECTS"},
    {"GO", 8, u""},
    {"IT", 9, u""},
    {"SO", 10, u""},
    {"BG", 11, u""},
    {"FG", 12, u""},
    {"IO", 13, u""},
};

namespace {

// Entry k is the kind made for slot k of an outcome's m_actions, and the lists follow one another
// in the stream in this same order, so it must match the eOutcome enum.
const LevelActionKind kOutcomeKinds[eOutcomeActionCount] = {eActionRevealInTooltip, eActionShow,
                                                            eActionHide,            eActionClearToFind,
                                                            eActionSetToFind,       eActionSetLevelParam};
// A param tail's fixed bytes with every list empty, before the per-object parts: enough to
// refuse a count of params the stream cannot hold.
const DWORD kSilhouetteRecordSize = 8;
// The trigger's text and three texts for each of the four search states: 1 + 3 * 4 = 13.
const DWORD kParamStateTextCount = 1 + 3 * SCENE_SEARCH_STATE_COUNT;

// Accepts 0 to 3, the exits and the question (7). The int parameter lets a file's -1 be refused as
// a negative number.
bool IsStateNumber(int n) {
  return (n >= 0 && n < (int)SCENE_SEARCH_STATE_COUNT) || n == (int)LEVEL_STATE_EXITS ||
         n == (int)LEVEL_STATE_QUESTION;
}

// n must be the count the array was allocated with. The caller's pointer is nulled through the
// reference, so a second call does nothing.
void FreeLists(SceneObjectList*& lists, DWORD n) {
  for (DWORD i = 0; lists && i < n; ++i) delete[] lists[i].m_pEntries;
  delete[] lists;
  lists = nullptr;
}

// Nulls the owner's pointer as well, because the same slot can be freed by a new definition, by
// Release and by the destructor.
void DeleteAction(CLevelAction*& action) {
  delete action;
  action = nullptr;
}

}  // namespace

// The owned pointers start null and their counts 0, since ReadDefinition and the destructor free
// them even when nothing was ever read.
CLevelScene::CLevelScene(SharedInfos* pSharedInfos, WORD wIndex)
    : CLevel(pSharedInfos, wIndex),
      m_fQuestionFade(0.0f),
      m_abAnswerOrder{},
      m_nChosenAnswer(SCENE_NO_ANSWER),
      m_bQuestionOpen(0),
      m_nPendingTrigger(-1),
      m_bSnapshotSwitch(0),
      m_bTriggerWasVisible(1),
      m_p3DObjectSilhouette(nullptr),
      m_pSilhouetteRecords(nullptr),
      m_fIntroSway(0.0f),
      m_bIntroSway(0),
      m_bIntroSwayPlayed(0),
      m_pAlphaMasks(nullptr),
      m_nAlphaMasks(0),
      m_pHeldTooltip(nullptr),
      m_nSelectedObject(-1) {
  m_nType = eTypeLevelScene;
}

// Runs before the base's destructor, while the params the tails hang from can still be reached.
// The silhouette mesh is given back in Release, not here.
CLevelScene::~CLevelScene() {
  FreeTails();
  FreeTrailer();
}

// ---- Records ----

HRESULT CLevelScene::AllocParams() { return MakeParams<SceneParam>(); }
// The derived type matters: a SceneParam is larger than a LevelParam, so stepping through the
// array by the base's size would land inside a record.
LevelParam* CLevelScene::GetParam(DWORD i) { return ParamAt<SceneParam>(i); }
SceneParam* CLevelScene::CurrentSceneParam() { return ParamAt<SceneParam>(m_nCurrentParam); }

bool CLevelScene::IsSearchState(DWORD nState) const { return nState < SCENE_SEARCH_STATE_COUNT; }

SceneSearchState* CLevelScene::CurrentSearchState() {
  SceneParam* p = CurrentSceneParam();
  // The state is tested before it is used as an index: the question's 7 would reach past the four
  // records.
  return p && IsSearchState(m_nLevelState) ? &p->m_searchStates[m_nLevelState] : nullptr;
}

// A found object may keep its to-find flag, so both flags are needed. nObject is not checked here
// and must be below m_nSubObjects.
bool CLevelScene::IsToFind(DWORD nObject) const {
  const DWORD flags = m_pSubObjects[nObject].m_nFlags;
  return (flags & SUBOBJECT_TO_FIND) && !(flags & SUBOBJECT_FOUND);
}

// The level goes in the high 16 bits and the object in the low 16: object 5 of level 3 gives
// 0x00030005. The mask keeps a larger object number from changing the level's half.
DWORD CLevelScene::ItemKey(DWORD nObject) const { return ((DWORD)m_nIndex << 16) | (nObject & 0xFFFF); }

// Frees what the tail points to, not the record itself. Each pointer is nulled or already null
// afterwards, so it works on a half-read tail and can be repeated.
void CLevelScene::FreeParamTail(SceneParam* p) {
  delete[] p->m_pNoBurst;
  delete[] p->m_pEffectDone;
  delete[] p->m_pPulse;
  // Only the array of handles is freed; the particles they point to are not deleted here.
  delete[] p->m_pPulseHandles;
  delete[] p->m_pDependantCounters;
  p->m_pNoBurst = p->m_pEffectDone = p->m_pPulse = nullptr;
  p->m_pPulseHandles = nullptr;
  p->m_pDependantCounters = nullptr;
  DeleteAction(p->m_pTriggerActions);
  DeleteAction(p->m_pScreenFixedActions);
  for (SceneSearchState& state : p->m_searchStates) {
    DeleteAction(state.m_pCloseTooltips);
    DeleteAction(state.m_pOpenTooltips);
    delete[] state.m_pObjects;
    state.m_pObjects = nullptr;
    state.m_nObjects = 0;
  }
  // m_nSubObjects must still be the count used by AllocPerObject: with 0, the outer array would go
  // while the entries of its lists leaked.
  FreeLists(p->m_pLinked, m_nSubObjects);
  FreeLists(p->m_pDependants, m_nSubObjects);
  for (SceneAnswer& answer : p->m_answers)
    for (SceneOutcome* outcome : {&answer.m_outcomeA, &answer.m_outcomeB})
      for (CLevelAction*& action : outcome->m_actions) DeleteAction(action);
}

void CLevelScene::FreeTails() {
  for (DWORD i = 0; m_pParams && i < m_nParams; ++i) FreeParamTail(ParamAt<SceneParam>(i));
}

void CLevelScene::FreeTrailer() {
  delete[] m_pSilhouetteRecords;
  m_pSilhouetteRecords = nullptr;
  for (DWORD k = 0; m_pAlphaMasks && k < m_nAlphaMasks; ++k) delete[] m_pAlphaMasks[k].m_pWords;
  delete[] m_pAlphaMasks;
  m_pAlphaMasks = nullptr;
  m_nAlphaMasks = 0;
}

HRESULT CLevelScene::Create() {
  if (CLevel::Create() != K_OK) return K_FAIL;
  C3DEngine* engine = m_pSharedInfos->m_p3DEngine;
  // A missing engine gives a null mesh and so a failure. The base's part is not undone here.
  m_p3DObjectSilhouette =
      engine ? engine->CreateObject(OBJECT_STATIC_QUAD_CREATE_FLAGS, OBJECT_STATIC_QUAD_RENDER_FLAGS) : nullptr;
  return m_p3DObjectSilhouette ? K_OK : K_FAIL;
}

HRESULT CLevelScene::Release() {
  // The tails go first: they are sized by the sub-object count the level's release clears.
  FreeTails();
  // The base's result is held back until the scene's own parts are freed, so a failure there does
  // not cut the cleanup short.
  const HRESULT result = CLevel::Release();
  // The mesh goes back through the engine that created it. Without an engine the pointer is only
  // dropped.
  if (m_p3DObjectSilhouette)
    if (C3DEngine* engine = m_pSharedInfos->m_p3DEngine) engine->ReleaseObject(m_p3DObjectSilhouette);
  m_p3DObjectSilhouette = nullptr;
  FreeTrailer();
  return result;
}

HRESULT CLevelScene::LoadObjects() {
  if (CLevel::LoadObjects() != K_OK) return K_FAIL;
  // The null test comes first, so LoadModel is not called without a mesh. A failure here does not
  // unload what the base has loaded.
  return m_p3DObjectSilhouette && LoadModel(m_p3DObjectSilhouette, u"level", u"sil") == K_OK ? K_OK : K_FAIL;
}

HRESULT CLevelScene::UnloadObjects() {
  CLevel::UnloadObjects();
  // The pointer is kept, so that LoadObjects can fill the same mesh again.
  if (m_p3DObjectSilhouette) m_p3DObjectSilhouette->Release();
  return K_OK;
}

// ---- The level file ----

HRESULT CLevelScene::ReadDefinition(CStream* pStream) {
  // Freed before the base reads, while m_nParams and m_nSubObjects still describe the old arrays.
  FreeTails();
  FreeTrailer();
  if (CLevel::ReadDefinition(pStream) != K_OK) return K_FAIL;
  for (DWORD i = 0; i < m_nParams; ++i)
    if (ReadParamTail(pStream, ParamAt<SceneParam>(i)) != K_OK) return K_FAIL;
  return ReadTrailer(pStream);
}

// Makes the seven arrays that hold one element per sub-object, all zeroed. When one allocation
// fails the others stay in the param, where FreeParamTail finds them.
HRESULT CLevelScene::AllocPerObject(SceneParam* p) {
  const DWORD n = m_nSubObjects;
  if (!n) return K_OK;
  p->m_pNoBurst = new (std::nothrow) BYTE[n]();
  p->m_pEffectDone = new (std::nothrow) BYTE[n]();
  p->m_pPulse = new (std::nothrow) BYTE[n]();
  p->m_pPulseHandles = new (std::nothrow) CParticle*[n]();
  p->m_pDependantCounters = new (std::nothrow) WORD[n]();
  p->m_pLinked = new (std::nothrow) SceneObjectList[n]();
  p->m_pDependants = new (std::nothrow) SceneObjectList[n]();
  return p->m_pNoBurst && p->m_pEffectDone && p->m_pPulse && p->m_pPulseHandles && p->m_pDependantCounters &&
                 p->m_pLinked && p->m_pDependants
             ? K_OK
             : K_OUT_OF_MEMORY;
}

HRESULT CLevelScene::ReadParamTail(CStream* pStream, SceneParam* p) {
  // The chained tests read the fields in stream order, and the range check comes after the read
  // that fills its value.
  if (!ReadValue(pStream, &p->m_nToolbarMaxVisible) || !ReadValue(pStream, &p->m_nShuffleCount) ||
      !ReadValue(pStream, &p->m_nFirstSearchState) || !IsStateNumber((int)p->m_nFirstSearchState))
    return K_FAIL;
  if (ReadLevelAction(eActionMarkTrigger, m_pSharedInfos, pStream, &p->m_pTriggerActions) != K_OK) return K_FAIL;
  if (!ReadValue(pStream, &p->m_nTriggerNextParam) || !ReadValue(pStream, &p->m_nTriggerNextLevel) ||
      !ReadValue(pStream, &p->m_nTriggerNextState) || !ReadLevelText(pStream, &p->m_triggerText))
    return K_FAIL;
  // The trigger's state is used only when it names neither a level nor a param.
  if (p->m_nTriggerNextLevel == -1 && p->m_nTriggerNextParam == -1 && !IsStateNumber(p->m_nTriggerNextState) &&
      p->m_nTriggerNextState != (int)LEVEL_STATE_START)
    return K_FAIL;
  if (ReadLevelAction(eActionMarkScreenFixed, m_pSharedInfos, pStream, &p->m_pScreenFixedActions) != K_OK)
    return K_FAIL;
  for (SceneSearchState& state : p->m_searchStates)
    if (ReadSearchState(pStream, &state) != K_OK) return K_FAIL;
  // The arrays must exist before the reads below fill them. The done marks, pulse handles and
  // dependants' counters are not in the file and stay zero.
  if (AllocPerObject(p) != K_OK) return K_FAIL;
  const DWORD n = m_nSubObjects;
  // With no sub-objects the arrays are null, so both reads are skipped.
  if (n && (!pStream->Read(p->m_pNoBurst, 1, n) || !pStream->Read(p->m_pPulse, 1, n))) return K_FAIL;
  // The two sets share one layout but for the head: one byte for the linked lists, two for the
  // dependants.
  if (ReadObjectLists(pStream, &p->m_pLinked, false) != K_OK || ReadObjectLists(pStream, &p->m_pDependants, true) != K_OK)
    return K_FAIL;
  if (!ReadValue(pStream, &p->m_wKind8Sound) || !ReadValue(pStream, &p->m_byKind8Pulse) ||
      !ReadValue(pStream, &p->m_byKind8Burst) || !ReadValue(pStream, &p->m_nQuestionText) ||
      !ReadValue(pStream, &p->m_nAnswerLayout))
    return K_FAIL;
  // The file holds all four answers, including those whose text is -1.
  for (SceneAnswer& answer : p->m_answers)
    if (ReadAnswer(pStream, &answer) != K_OK) return K_FAIL;
  // One WORD per search state in each array: 4 * 2 = 8 bytes, read in one call.
  return pStream->Read(p->m_awFoundSound, sizeof(WORD), SCENE_SEARCH_STATE_COUNT) &&
                 pStream->Read(p->m_awEntryDoneSound, sizeof(WORD), SCENE_SEARCH_STATE_COUNT)
             ? K_OK
             : K_FAIL;
}

HRESULT CLevelScene::ReadSearchState(CStream* pStream, SceneSearchState* s) {
  // The stream gives the burst before the pulse, the reverse of the struct's order, so these reads
  // follow the file and not the declaration.
  if (!ReadValue(pStream, &s->m_byBurst) || !ReadValue(pStream, &s->m_byPulse) ||
      !ReadLevelText(pStream, &s->m_enterText) || !ReadLevelText(pStream, &s->m_leaveText) ||
      !ReadValue(pStream, &s->m_bShuffle) || !ReadValue(pStream, &s->m_nSeconds) ||
      !ReadValue(pStream, &s->m_bFlashlight) || !ReadValue(pStream, &s->m_byReserved) ||
      !ReadValue(pStream, &s->m_bKind8Active) || !ReadValue(pStream, &s->m_nNextParam) ||
      !ReadValue(pStream, &s->m_nNextLevel) || !ReadValue(pStream, &s->m_nNextState))
    return K_FAIL;
  // The next state is followed only when the state names neither a level nor a param.
  if (s->m_nNextLevel == -1 && s->m_nNextParam == -1 && !IsStateNumber(s->m_nNextState)) return K_FAIL;
  if (ReadLevelAction(eActionCloseTooltip, m_pSharedInfos, pStream, &s->m_pCloseTooltips) != K_OK ||
      ReadLevelAction(eActionOpenTooltip, m_pSharedInfos, pStream, &s->m_pOpenTooltips) != K_OK)
    return K_FAIL;
  WORD count = 0;
  // The count is held against the bytes left before anything is allocated: 1000 objects need 4000
  // more bytes.
  if (!ReadValue(pStream, &count) || !StreamHolds(pStream, count, sizeof(DWORD))) return K_FAIL;
  if (!count) return K_OK;
  s->m_pObjects = new (std::nothrow) DWORD[count];
  if (!s->m_pObjects) return K_OUT_OF_MEMORY;
  // Set only once the array exists, so a count above 0 does not go with a null pointer.
  s->m_nObjects = count;
  if (!pStream->Read(s->m_pObjects, sizeof(DWORD), count)) return K_FAIL;
  // These entries are plain indexes and are compared whole, unlike those of the linked lists,
  // which are masked first.
  for (WORD k = 0; k < count; ++k)
    if (s->m_pObjects[k] >= m_nSubObjects) return K_FAIL;
  return K_OK;
}

// *ppLists must already hold m_nSubObjects zeroed lists, as AllocPerObject leaves them. The stream
// has one record for each sub-object, even when its list is empty.
HRESULT CLevelScene::ReadObjectLists(CStream* pStream, SceneObjectList** ppLists, bool bWideHead) {
  for (DWORD i = 0; i < m_nSubObjects; ++i) {
    SceneObjectList& list = (*ppLists)[i];
    if (bWideHead) {
      if (!ReadValue(pStream, &list.m_wHead)) return K_FAIL;
    } else {
      // The narrow head is read as a byte, then widened, so that it takes one byte of the stream
      // and both sets can use the same struct.
      BYTE head = 0;
      if (!ReadValue(pStream, &head)) return K_FAIL;
      list.m_wHead = head;
    }
    WORD count = 0;
    if (!ReadValue(pStream, &count) || !StreamHolds(pStream, count, sizeof(DWORD))) return K_FAIL;
    if (!count) continue;
    list.m_pEntries = new (std::nothrow) DWORD[count];
    if (!list.m_pEntries) return K_OUT_OF_MEMORY;
    list.m_nCount = count;
    if (!pStream->Read(list.m_pEntries, sizeof(DWORD), count)) return K_FAIL;
    // Only the low 16 bits are an index; the high half is kept unchecked. With six sub-objects
    // 0x00020005 passes as index 5, with five it fails the read.
    for (WORD k = 0; k < count; ++k)
      if ((list.m_pEntries[k] & 0xFFFF) >= m_nSubObjects) return K_FAIL;
  }
  return K_OK;
}

HRESULT CLevelScene::ReadOutcome(CStream* pStream, SceneOutcome* o, bool bWithActions) {
  if (!ReadValue(pStream, &o->m_nText)) return K_FAIL;
  // k picks both the kind and the slot. Without actions nothing is read here and the slots stay
  // null.
  for (int k = 0; bWithActions && k < eOutcomeActionCount; ++k)
    if (ReadLevelAction(kOutcomeKinds[k], m_pSharedInfos, pStream, &o->m_actions[k]) != K_OK) return K_FAIL;
  return ReadValue(pStream, &o->m_nNextParam) && ReadValue(pStream, &o->m_nNextLevel) &&
                 ReadValue(pStream, &o->m_wSound)
             ? K_OK
             : K_FAIL;
}

HRESULT CLevelScene::ReadAnswer(CStream* pStream, SceneAnswer* a) {
  if (!ReadValue(pStream, &a->m_nAnswerText) || !ReadValue(pStream, &a->m_bOutcomeA)) return K_FAIL;
  // Only outcome A's lists depend on its byte; its text, jumps and sound are always there.
  if (ReadOutcome(pStream, &a->m_outcomeA, a->m_bOutcomeA != 0) != K_OK) return K_FAIL;
  // Outcome B has its lists in the stream whatever the answer's byte says.
  return ReadOutcome(pStream, &a->m_outcomeB, true);
}

HRESULT CLevelScene::ReadTrailer(CStream* pStream) {
  const DWORD n = m_nSubObjects;
  // Each record is two values, 8 bytes together, so 100 sub-objects need 800 bytes before the
  // array is made.
  if (!StreamHolds(pStream, n, kSilhouetteRecordSize)) return K_FAIL;
  if (n) {
    m_pSilhouetteRecords = new (std::nothrow) Vec2[n]();
    if (!m_pSilhouetteRecords) return K_OUT_OF_MEMORY;
    for (DWORD i = 0; i < n; ++i)
      if (!ReadValue(pStream, &m_pSilhouetteRecords[i].x) || !ReadValue(pStream, &m_pSilhouetteRecords[i].y))
        return K_FAIL;
  }
  BYTE masks = 0;
  // At this point only the 4-byte word count of each mask can be demanded; the words themselves
  // are checked mask by mask below.
  if (!ReadValue(pStream, &m_bIntroSway) || !ReadValue(pStream, &m_bIntroSwayPlayed) || !ReadValue(pStream, &masks) ||
      !StreamHolds(pStream, masks, sizeof(DWORD)))
    return K_FAIL;
  if (!masks) return K_OK;
  m_pAlphaMasks = new (std::nothrow) SceneAlphaMask[masks]();
  if (!m_pAlphaMasks) return K_OUT_OF_MEMORY;
  // Set before the masks are filled, so that FreeTrailer visits them all after a failed read;
  // those not reached hold null, which delete[] ignores.
  m_nAlphaMasks = masks;
  for (DWORD k = 0; k < masks; ++k) {
    SceneAlphaMask& mask = m_pAlphaMasks[k];
    DWORD words = 0;
    if (!ReadValue(pStream, &words) || !StreamHolds(pStream, words, sizeof(DWORD))) return K_FAIL;
    if (!words) continue;
    mask.m_pWords = new (std::nothrow) DWORD[words];
    if (!mask.m_pWords) return K_OUT_OF_MEMORY;
    mask.m_nWords = words;
    if (!pStream->Read(mask.m_pWords, sizeof(DWORD), words)) return K_FAIL;
  }
  return K_OK;
}

// ---- The params' answers ----

bool CLevelScene::IsZoomLocked() { return m_nLevelState == LEVEL_STATE_QUESTION; }

// The negated chain also answers true when there is no world or no toolbar, so the charge runs
// only while a toolbar is shown.
bool CLevelScene::IsHintChargeStopped() {
  CHiddenObjectsWorld* world = World();
  return IsMenubarHidden() || !(world && world->m_pToolbar && world->m_pToolbar->m_bShown);
}

// Adds the exits to the conditions of IsHintChargeStopped: there the hint may go on charging but
// stays disabled.
bool CLevelScene::IsHintDisabled() {
  CHiddenObjectsWorld* world = World();
  return IsMenubarHidden() || m_nLevelState == LEVEL_STATE_EXITS ||
         !(world && world->m_pToolbar && world->m_pToolbar->m_bShown);
}

bool CLevelScene::IsAlignedBottom() {
  // The intro sway decides alone, even over a reversed start view.
  if (m_bIntroSway) return true;
  const SceneSearchState* state = CurrentSearchState();
  // The parentheses make the reversed view cancel all three reasons, not just the fixed camera.
  return ((state && state->m_bFlashlight) || m_nLevelState == LEVEL_STATE_EXITS || IsCameraFixed()) &&
         !IsStartViewReversed();
}

bool CLevelScene::HasNoStars() { return m_nLevelState == LEVEL_STATE_EXITS; }
bool CLevelScene::IsStarTimeBonusOff() { return false; }
bool CLevelScene::IsHintEnabled() { return true; }

C3DObject* CLevelScene::GetToolbarPictures() { return m_p3DObjectSilhouette; }

bool CLevelScene::IsViewScrollable() {
  const SceneSearchState* state = CurrentSearchState();
  // A flashlight state scrolls whatever the base would answer; outside the search states the
  // pointer is null and the base decides.
  return (state && state->m_bFlashlight) || CLevel::IsViewScrollable();
}

// Adds every sound number of the current param, whichever states or answers come into play: 8 for
// the outcomes, 4 found, 4 entry-done and 1 for kind 8, 17 in all.
void CLevelScene::OnStartLevel() {
  CLevel::OnStartLevel();
  const SceneParam* p = CurrentSceneParam();
  if (!p) return;
  for (const SceneAnswer& answer : p->m_answers) {
    AddGameSound(m_pSharedInfos, answer.m_outcomeA.m_wSound, false);
    AddGameSound(m_pSharedInfos, answer.m_outcomeB.m_wSound, false);
  }
  for (DWORD k = 0; k < SCENE_SEARCH_STATE_COUNT; ++k) AddGameSound(m_pSharedInfos, p->m_awFoundSound[k], false);
  for (DWORD k = 0; k < SCENE_SEARCH_STATE_COUNT; ++k) AddGameSound(m_pSharedInfos, p->m_awEntryDoneSound[k], false);
  AddGameSound(m_pSharedInfos, p->m_wKind8Sound, false);
}

// ---- Profile ----

HRESULT CLevelScene::SaveState(CStream* pStream) {
  // The order and width of these writes are what LoadState expects, so a change to one must be
  // made in the other.
  if (CLevel::SaveState(pStream) != K_OK) return K_FAIL;
  if (!WriteValue(pStream, m_nPendingTrigger) || !WriteValue(pStream, m_bSnapshotSwitch) ||
      !WriteValue(pStream, m_bTriggerWasVisible) || !WriteValue(pStream, m_nParams))
    return K_FAIL;
  // The texts and the trigger's burst are saved for every param, while the per-object values
  // further down are saved for the current one alone.
  for (DWORD i = 0; i < m_nParams; ++i) {
    const SceneParam* p = ParamAt<SceneParam>(i);
    if (!WriteLevelText(pStream, p->m_triggerText) || !WriteValue(pStream, p->m_byTriggerBurst)) return K_FAIL;
    for (const SceneSearchState& s : p->m_searchStates)
      if (!WriteLevelText(pStream, s.m_objective) || !WriteLevelText(pStream, s.m_enterText) ||
          !WriteLevelText(pStream, s.m_leaveText))
        return K_FAIL;
  }
  // Zeros stand in for missing arrays, so this part is 3 bytes per sub-object in every case: a
  // done byte, then a two-byte counter.
  const SceneParam* p = CurrentSceneParam();
  for (DWORD i = 0; i < m_nSubObjects; ++i)
    if (!WriteValue(pStream, p && p->m_pEffectDone ? p->m_pEffectDone[i] : (BYTE)0)) return K_FAIL;
  for (DWORD i = 0; i < m_nSubObjects; ++i)
    if (!WriteValue(pStream, p && p->m_pDependantCounters ? p->m_pDependantCounters[i] : (WORD)0)) return K_FAIL;
  return K_OK;
}

HRESULT CLevelScene::LoadState(CStream* pStream) {
  // Neither value is in the profile, so both are reset here, before a failing read can return.
  m_nChosenAnswer = SCENE_NO_ANSWER;
  m_bQuestionOpen = 0;
  if (CLevel::LoadState(pStream) != K_OK) return K_FAIL;
  // Read into locals first, so that a profile refused by the checks below leaves the three
  // matching members as they were.
  int pending = -1;
  BYTE snapshotSwitch = 0, wasVisible = 1;
  DWORD params = 0;
  if (!ReadValue(pStream, &pending) || !ReadValue(pStream, &snapshotSwitch) || !ReadValue(pStream, &wasVisible) ||
      !ReadValue(pStream, &params))
    return K_FAIL;
  // A profile written for other level data fails the load rather than reaching past the params.
  if (params != m_nParams || (pending != -1 && (pending < 0 || (DWORD)pending >= m_nSubObjects))) return K_FAIL;
  const DWORD textBytes = 10;
  // Each param needs 13 * 10 + 1 = 131 bytes, the last one for m_byTriggerBurst, so two params
  // need 262.
  if (!StreamHolds(pStream, params, kParamStateTextCount * textBytes + 1)) return K_FAIL;
  m_nPendingTrigger = pending;
  m_bSnapshotSwitch = snapshotSwitch;
  m_bTriggerWasVisible = wasVisible;
  for (DWORD i = 0; i < params; ++i) {
    SceneParam* p = ParamAt<SceneParam>(i);
    if (!ReadLevelText(pStream, &p->m_triggerText) || !ReadValue(pStream, &p->m_byTriggerBurst)) return K_FAIL;
    for (SceneSearchState& s : p->m_searchStates)
      if (!ReadLevelText(pStream, &s.m_objective) || !ReadLevelText(pStream, &s.m_enterText) ||
          !ReadLevelText(pStream, &s.m_leaveText))
        return K_FAIL;
  }
  // The per-object values go to the param that is current after the base's load.
  SceneParam* p = CurrentSceneParam();
  for (DWORD i = 0; i < m_nSubObjects; ++i) {
    BYTE done = 0;
    // Read even when there is no array to take it, since the next value starts right behind it.
    if (!ReadValue(pStream, &done)) return K_FAIL;
    if (p && p->m_pEffectDone) p->m_pEffectDone[i] = done;
  }
  // A second loop, because SaveState writes all the done bytes before the first counter.
  for (DWORD i = 0; i < m_nSubObjects; ++i) {
    WORD counter = 0;
    if (!ReadValue(pStream, &counter)) return K_FAIL;
    if (p && p->m_pDependantCounters) p->m_pDependantCounters[i] = counter;
  }
  return K_OK;
}

HRESULT CLevelScene::LoadProgress(CStream* pStream) {
  if (CLevel::LoadProgress(pStream) != K_OK) return K_FAIL;
  const SceneParam* p = CurrentSceneParam();
  // A question restored from the profile is laid out again and its fade starts from 0; a text of
  // -1 means the param has none.
  if (m_nLevelState == LEVEL_STATE_QUESTION && p && p->m_nQuestionText != -1) {
    LayoutQuestion();
    m_fQuestionFade = 0.0f;
  }
  CHiddenObjectsWorld* world = World();
  // The old particles must go before RenewPulses, or this call would also take the pulses it puts
  // up.
  if (world && world->m_pParticules) world->m_pParticules->RemoveAll();
  RenewPulses();
  return K_OK;
}
