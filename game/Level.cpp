/*
 * Carries one level from its file, through play, to its profile records: params, exits, queued
 * texts, ambient sounds, stars, tutorial steps. ReadDefinition fills the params and exits; later
 * methods ask CurrentParam for the values in force, so m_nCurrentParam has to stay below
 * m_nParams. The base class stores no params itself: AllocParams fails and GetParam returns null
 * until a derived class overrides them. OnEnterLevel and OnLeaveLevel bracket a visit, and both
 * run the param's actions before judging the tooltips. LoadState must come before LoadProgress,
 * because it picks the param whose ambient marks are restored and clears the current star.
 */
#include "Level.h"

#include <cmath>
#include <cstring>

#include "GameData.h"
#include "GameSounds.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "LevelAction.h"
#include "Params.h"
#include "Particules.h"
#include "PopupText.h"
#include "Random.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stars.h"
#include "TextQueue.h"
#include "Stream.h"
#include "StringsManager.h"
#include "Timer.h"
#include "Tooltip.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"

namespace {

// The enter and leave lists in the order the file stores them, and the order they run in.
const LevelActionKind kEnterKinds[LEVEL_ENTER_ACTION_COUNT] = {eActionShow,     eActionHide,
                                                               eActionClearToFind, eActionSetToFind,
                                                               eActionCloseTooltip, eActionOpenTooltip};
// The entries are slots of m_enterActions. Tooltips are closed and then opened before objects are
// shown, hidden or marked, although the file stores the two tooltip lists last.
const int kEnterOrder[LEVEL_ENTER_ACTION_COUNT] = {eEnterCloseTooltip, eEnterOpenTooltip, eEnterShow,
                                                   eEnterHide,         eEnterClearToFind, eEnterSetToFind};
const LevelActionKind kLeaveKinds[LEVEL_LEAVE_ACTION_COUNT] = {
    eActionCloseTooltip, eActionOpenTooltip,  eActionSetLevelParam, eActionShow,
    eActionHide,         eActionClearToFind, eActionSetToFind};
// The level param change runs last, after the objects have been shown, hidden and marked, although
// it stands third in the file.
const int kLeaveOrder[LEVEL_LEAVE_ACTION_COUNT] = {eLeaveCloseTooltip, eLeaveOpenTooltip, eLeaveShow,
                                                   eLeaveHide,         eLeaveClearToFind, eLeaveSetToFind,
                                                   eLeaveSetLevelParam};

// Bytes of a param head with empty action lists, before its exit sounds.
const DWORD kParamHeadMinimum = 358;
// An exit is its sub-object and its destination, 4 bytes apiece. The record sizes serve to check a
// count against the stream before memory is allocated for it.
const DWORD kExitRecordSize = 8;
// Five 4-byte values: x, y, z, the flags and the fade. It has to change together with ReadStar and
// WriteStar.
const DWORD kStarRecordSize = 20;
// Draws of a star's place before the last one is kept, however crowded the area.
const int kStarPlacements = 64;
// Draws of the next star before the one after the current is taken.
const int kStarChoices = 64;
const DWORD kStarMarkerColor = 0xff0000ffu;
const DWORD kMarkerRenderFlags = 0x4000u;
const DWORD kTexturedRenderFlag = 0x800u;
const float kStarBackgroundScale = 3.0f;
// Scales a 32-bit draw to a fraction from 0 up to, but not including, 1: a draw of 2147483648
// gives 0.5.
const double kTwoToMinus32 = 1.0 / 4294967296.0;
const double kTwoPi = 6.283185307179586;

// Reads field by field in the order WriteStar writes. The chain stops at the first failure, so a
// false result can leave the star partly filled.
bool ReadStar(CStream* pStream, LevelStar* pStar) {
  return ReadValue(pStream, &pStar->m_vPosition.x) && ReadValue(pStream, &pStar->m_vPosition.y) &&
         ReadValue(pStream, &pStar->m_vPosition.z) && ReadValue(pStream, &pStar->m_nFlags) &&
         ReadValue(pStream, &pStar->m_fFade);
}

bool WriteStar(CStream* pStream, const LevelStar& star) {
  return WriteValue(pStream, star.m_vPosition.x) && WriteValue(pStream, star.m_vPosition.y) &&
         WriteValue(pStream, star.m_vPosition.z) && WriteValue(pStream, star.m_nFlags) &&
         WriteValue(pStream, star.m_fFade);
}

bool ReadAmbient(CStream* pStream, LevelAmbientSound* pSound) {
  return ReadValue(pStream, &pSound->m_fMinDelay) && ReadValue(pStream, &pSound->m_fMaxDelay) &&
         ReadValue(pStream, &pSound->m_wSound) && ReadValue(pStream, &pSound->m_bLoop);
}

// An alpha byte from a fade level that may come from a profile.
int FadeAlpha(float fFade) {
  // Written as a negated test so that NaN, which fails every comparison, gives 0 too and does not
  // reach the conversion to int. A fade of 0.5 gives 127.
  if (!(fFade > 0.0f)) return 0;
  return fFade >= 1.0f ? 255 : (int)(fFade * 255.0f);
}

bool IsFading(DWORD flags) { return (flags & (SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT)) != 0; }

// The alpha a fading or visible object is drawn with, or -1 when it is not drawn.
int DrawAlpha(DWORD flags, float fade) {
  // Fading is tested before visibility, because ShowNextStar starts a fade-in with the visible
  // flag cleared. Such a star at fade 0.25 is drawn with alpha 63 rather than skipped.
  if (IsFading(flags)) return FadeAlpha(fade);
  return (flags & SUBOBJECT_VISIBLE) ? 255 : -1;
}

}  // namespace

bool ReadLevelText(CStream* pStream, LevelText* pText) {
  return ReadValue(pStream, &pText->m_nTextId) && ReadValue(pStream, &pText->m_bRepeat) &&
         ReadValue(pStream, &pText->m_nReserved) && ReadValue(pStream, &pText->m_bShown);
}

bool WriteLevelText(CStream* pStream, const LevelText& text) {
  return WriteValue(pStream, text.m_nTextId) && WriteValue(pStream, text.m_bRepeat) &&
         WriteValue(pStream, text.m_nReserved) && WriteValue(pStream, text.m_bShown);
}

// 0xFFFF stands for no current star and -1 for no hint text. The two function pointers start null
// and FreeParams calls them once m_pParams is set, so whoever fills m_pParams must set both.
CLevel::CLevel(SharedInfos* pSharedInfos, WORD wIndex)
    : CScreen(pSharedInfos, wIndex),
      m_nParams(m_nDefinitionValue),
      m_pParams(nullptr),
      m_nCurrentParam(0),
      m_nLevelState(LEVEL_STATE_START),
      m_pExits(nullptr),
      m_nExits(0),
      m_nHintText(-1),
      m_pTextQueue(nullptr),
      m_nTextQueue(0),
      m_bParamDone(0),
      m_bParamFailed(0),
      m_afAmbient{},
      m_pLevelStars(nullptr),
      m_wCurrentStar(0xFFFF),
      m_fStarAngle(0.0f),
      m_wStarCount(0),
      m_pfnDeleteParams(nullptr),
      m_pfnParamAt(nullptr) {
  m_nType = eTypeLevel;
}

// The derived part of the object is already gone here, and a virtual GetParam call would reach the
// base version, which returns null. That is why FreeParams finds its elements through
// m_pfnParamAt.
CLevel::~CLevel() { FreeLevel(); }

CHiddenObjectsWorld* CLevel::World() const { return GameWorld(m_pSharedInfos); }

// ---- Records ----

void CLevel::FreeParams() {
  // Indexing and freeing go through the function pointers because m_pParams[i] and delete[] on a
  // LevelParam pointer would be wrong for an array of a derived type. m_nParams must still hold
  // the count the array was made with.
  for (DWORD i = 0; m_pParams && i < m_nParams; ++i) {
    LevelParam* param = m_pfnParamAt(m_pParams, i);
    for (CLevelAction*& action : param->m_enterActions) {
      delete action;
      action = nullptr;
    }
    for (CLevelAction*& action : param->m_leaveActions) {
      delete action;
      action = nullptr;
    }
    // The actions and the exit sounds belong to the param and are released before the array that
    // holds their pointers.
    delete[] param->m_pExitSounds;
    param->m_pExitSounds = nullptr;
  }
  if (m_pParams) m_pfnDeleteParams(m_pParams);
  m_pParams = nullptr;
}

// Counts are zeroed along with their arrays, so loops over them find nothing. A second call is
// harmless, which matters because the destructor repeats what Release has done.
void CLevel::FreeLevel() {
  FreeParams();
  delete[] m_pExits;
  m_pExits = nullptr;
  m_nExits = 0;
  delete[] m_pTextQueue;
  m_pTextQueue = nullptr;
  m_nTextQueue = 0;
  delete[] m_pLevelStars;
  m_pLevelStars = nullptr;
  m_wStarCount = 0;
  m_wCurrentStar = 0xFFFF;
}

// Old stars are dropped, not copied. A count of 0 succeeds with a null array, and a failed
// allocation leaves the count at 0, so m_wStarCount does not promise stars that are not there. The
// new stars start zeroed and have no place until PlaceStars or LoadProgress gives them one.
bool CLevel::ReallocStars(WORD wCount) {
  delete[] m_pLevelStars;
  m_pLevelStars = nullptr;
  m_wStarCount = 0;
  m_wCurrentStar = 0xFFFF;
  if (!wCount) return true;
  m_pLevelStars = new (std::nothrow) LevelStar[wCount]();
  if (!m_pLevelStars) return false;
  m_wStarCount = wCount;
  return true;
}

HRESULT CLevel::Create() {
  if (CScreen::Create() != K_OK) return K_FAIL;
  const CParams* params = m_pSharedInfos->m_pGameParams;
  const WORD stars = params ? (WORD)params->GetInt(u"STARS", u"STARS_COUNT_PER_LEVEL", 0) : 0;
  return ReallocStars(stars) ? K_OK : K_OUT_OF_MEMORY;
}

HRESULT CLevel::Release() {
  FreeLevel();
  // Cleared after FreeLevel, which needs the count to reach the actions and sounds of the params.
  m_nParams = 0;
  return CScreen::Release();
}

void CLevel::Update() {}
void CLevel::Render() {}

// ---- The level file ----

HRESULT CLevel::ReadDefinition(CStream* pStream) {
  // The old params are freed first, while m_nParams still matches them; ReadLevelHead overwrites
  // the count further down.
  FreeParams();
  delete[] m_pExits;
  m_pExits = nullptr;
  m_nExits = 0;
  if (CScreen::ReadDefinition(pStream) != K_OK) return K_FAIL;
  // The camera divides by the picture's size.
  if (!(m_fRefWidth > 0.0f && m_fRefWidth < INFINITY && m_fRefHeight > 0.0f && m_fRefHeight < INFINITY))
    return K_FAIL;
  if (ReadLevelHead(pStream) != K_OK) return K_FAIL;
  // A level without params skips this call, so the base class, whose AllocParams fails, can still
  // read such a file.
  if (m_nParams && AllocParams() != K_OK) return K_FAIL;
  for (DWORD i = 0; i < m_nParams; ++i) {
    LevelParam* param = GetParam(i);
    if (!param || ReadParamHead(pStream, param) != K_OK) return K_FAIL;
  }
  // Reached once the whole definition has been read, so a level that fails adds nothing to the
  // total.
  if (GameData* data = m_pSharedInfos->m_pGameData) data->m_nParamTotal += m_nParams;
  return K_OK;
}

HRESULT CLevel::ReadLevelHead(CStream* pStream) {
  DWORD params = 0, current = 0, exits = 0;
  if (!ReadValue(pStream, &params) || !ReadValue(pStream, &current) || !ReadValue(pStream, &exits)) return K_FAIL;
  m_nParams = params;
  m_nCurrentParam = current;
  // A level with params starts in one of them; one without is read, and the world decides.
  if (params && current >= params) return K_FAIL;
  // Tested before the allocation, so a damaged count is refused instead of asking for a huge
  // array.
  if (!StreamHolds(pStream, exits, kExitRecordSize)) return K_FAIL;
  if (exits) {
    m_pExits = new (std::nothrow) LevelExit[exits]();
    if (!m_pExits) return K_OUT_OF_MEMORY;
    m_nExits = exits;
  }
  CHiddenObjectsWorld* world = World();
  for (DWORD k = 0; k < exits; ++k) {
    LevelExit& exit = m_pExits[k];
    if (!ReadValue(pStream, &exit.m_nSubObject) || !ReadValue(pStream, &exit.m_nDestination)) return K_FAIL;
    // The level count itself means the end of the game; past it lies nothing.
    if (world && exit.m_nDestination > world->m_nLevelCount) return K_FAIL;
  }
  // A param also stores one 2-byte sound per exit: with 3 exits it takes at least 358 + 6 = 364
  // bytes. Passing this check is what allows ReadDefinition to allocate the params.
  return StreamHolds(pStream, params, kParamHeadMinimum + 2 * exits) ? K_OK : K_FAIL;
}

// Reads the fields in file order, so a field cannot be moved without shifting those after it. The
// two objective texts are not part of this record, although SaveState and LoadState carry them in
// the profile. After a failure the param keeps what was read, and FreeParams releases it.
HRESULT CLevel::ReadParamHead(CStream* pStream, LevelParam* p) {
  if (!ReadValue(pStream, &p->m_bNoMissClickPenalty) || !ReadValue(pStream, &p->m_nZoomMode) ||
      !ReadValue(pStream, &p->m_bCameraFixed) || !ReadValue(pStream, &p->m_bPanReversed) ||
      !ReadValue(pStream, &p->m_bMenubarHidden) || !ReadValue(pStream, &p->m_bToolbarHidden) ||
      !ReadValue(pStream, &p->m_fExtraZoom) || !ReadValue(pStream, &p->m_fScaleFactor) ||
      !ReadValue(pStream, &p->m_bStartViewReversed) || !ReadValue(pStream, &p->m_wHintSound) ||
      !ReadLevelText(pStream, &p->m_hintText) || !pStream->Read(p->m_szBackground, 1, LEVEL_BACKGROUND_SIZE))
    return K_FAIL;
  // A name that fills its field has no terminator of its own.
  p->m_szBackground[LEVEL_BACKGROUND_SIZE - 1] = 0;
  if (!ReadLevelText(pStream, &p->m_introText)) return K_FAIL;
  // The kind comes from the table: slot k receives the action of kEnterKinds[k]. A slot may stay
  // null, since RunEnterActions skips it.
  for (int k = 0; k < LEVEL_ENTER_ACTION_COUNT; ++k)
    if (ReadLevelAction(kEnterKinds[k], m_pSharedInfos, pStream, &p->m_enterActions[k]) != K_OK) return K_FAIL;
  if (!ReadLevelText(pStream, &p->m_failureText) || !ReadValue(pStream, &p->m_wFailureSound) ||
      !ReadLevelText(pStream, &p->m_leaveText))
    return K_FAIL;
  for (int k = 0; k < LEVEL_LEAVE_ACTION_COUNT; ++k)
    if (ReadLevelAction(kLeaveKinds[k], m_pSharedInfos, pStream, &p->m_leaveActions[k]) != K_OK) return K_FAIL;
  for (LevelAmbientSound& sound : p->m_ambient)
    if (!ReadAmbient(pStream, &sound)) return K_FAIL;
  // Entry k belongs to m_pExits[k]. Without exits the pointer stays null, and the code that plays
  // or registers these sounds tests for that.
  if (m_nExits) {
    if (!StreamHolds(pStream, m_nExits, sizeof(WORD))) return K_FAIL;
    p->m_pExitSounds = new (std::nothrow) WORD[m_nExits]();
    if (!p->m_pExitSounds || !pStream->Read(p->m_pExitSounds, sizeof(WORD), m_nExits)) return K_FAIL;
  }
  return ReadValue(pStream, &p->m_bExitStateKeepsKind8) ? K_OK : K_FAIL;
}

// ---- The current param's answers ----

LevelParam* CLevel::CurrentParam() { return GetParam(m_nCurrentParam); }

// Without a current param the answer falls back to the base object's, as it does in
// GetScaleFactor.
int CLevel::GetZoomMode() {
  const LevelParam* p = CurrentParam();
  return p ? (int)p->m_nZoomMode : CGameObject::GetZoomMode();
}

bool CLevel::IsZoomLocked() { return false; }
float CLevel::GetMaxZoom() { return 0.0f; }

float CLevel::GetScaleFactor() {
  const LevelParam* p = CurrentParam();
  return p ? p->m_fScaleFactor : CGameObject::GetScaleFactor();
}

// Takes the field as a pointer to member, so the yes-or-no questions below share one null check.
// Without a current param the answer is false.
bool CLevel::CurrentFlag(BYTE LevelParam::*pField) {
  const LevelParam* p = CurrentParam();
  return p && p->*pField;
}

bool CLevel::IsMissClickPenaltyOff() { return CurrentFlag(&LevelParam::m_bNoMissClickPenalty); }
bool CLevel::IsCameraFixed() { return CurrentFlag(&LevelParam::m_bCameraFixed); }
bool CLevel::IsPanReversed() { return CurrentFlag(&LevelParam::m_bPanReversed); }
bool CLevel::IsMenubarHidden() { return CurrentFlag(&LevelParam::m_bMenubarHidden); }
bool CLevel::IsToolbarHidden() { return CurrentFlag(&LevelParam::m_bToolbarHidden); }

// The menubar's byte also stops the hint.
bool CLevel::IsHintChargeStopped() { return CLevel::IsMenubarHidden(); }
// The hint is also disabled while the level waits for an exit to be clicked. The qualified call to
// IsMenubarHidden reads the param's byte even if a derived class overrides that method.
bool CLevel::IsHintDisabled() { return CLevel::IsMenubarHidden() || m_nLevelState == LEVEL_STATE_EXITS; }

bool CLevel::IsStartViewReversed() { return CurrentFlag(&LevelParam::m_bStartViewReversed); }

bool CLevel::IsAlignedRight() { return false; }
bool CLevel::IsAlignedBottom() { return false; }
// One past the last set, so TutorialSeenEntry finds no entry for a level that does not override
// this.
int CLevel::GetTutorialIndex() { return TUTORIAL_SET_COUNT; }
bool CLevel::IsTutorialRepeated() { return false; }
// By default a level has no stars: LoadObjects places none, and UpdateStars and UseHint leave them
// alone. A derived class has to return false to take part.
bool CLevel::HasNoStars() { return true; }
bool CLevel::IsStarTimeBonusOff() { return true; }
bool CLevel::IsHintEnabled() { return true; }
HRESULT CLevel::AllocParams() { return K_FAIL; }
LevelParam* CLevel::GetParam(DWORD) { return nullptr; }

C3DObject* CLevel::GetToolbarPictures() { return m_p3DObject; }

// A maximum zoom of 0 means the level has none of its own and the game-wide ratio applies. With 0
// here and a ratio of 1.5 the view scrolls, provided the camera is free and the zoom mode is 0. A
// zoom of exactly 1 does not scroll, which is also the result without game data.
bool CLevel::IsViewScrollable() {
  float zoom = GetMaxZoom();
  if (zoom == 0.0f) {
    const GameData* data = m_pSharedInfos->m_pGameData;
    zoom = data ? data->m_fMaxZoomRefRatio : 1.0f;
  }
  return !IsCameraFixed() && GetZoomMode() == 0 && zoom != 1.0f;
}

// ---- Models ----

HRESULT CLevel::LoadObjects() {
  if (LoadModel(m_p3DObject, u"level", u"obj") != K_OK || LoadModel(m_p3DObjectCollision, u"level", u"col") != K_OK)
    return K_FAIL;
  // A current star means the places are in use, for example after LoadProgress restored them, and
  // drawing new ones would move it. OnLeaveLevel and LoadState clear the index, which lets the
  // next load place the stars again.
  if (!HasNoStars() && m_wCurrentStar == 0xFFFF) PlaceStars();
  return CScreen::LoadObjects();
}

HRESULT CLevel::UnloadObjects() {
  CScreen::UnloadObjects();
  if (m_p3DObject) m_p3DObject->Release();
  if (m_p3DObjectCollision) m_p3DObjectCollision->Release();
  return K_OK;
}

// ---- Entering and leaving ----

void CLevel::OnStartLevel() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  LevelParam* p = CurrentParam();
  // Bonus play registers none of the param's sounds, in step with UpdateAmbientSounds, which
  // starts none there.
  if (!p || (data && data->m_nPlayMode == PLAY_MODE_BONUS)) return;
  AddGameSound(m_pSharedInfos, p->m_wFailureSound, false);
  for (const LevelAmbientSound& sound : p->m_ambient) AddGameSound(m_pSharedInfos, sound.m_wSound, sound.m_bLoop != 0);
  for (DWORD k = 0; p->m_pExitSounds && k < m_nExits; ++k) AddGameSound(m_pSharedInfos, p->m_pExitSounds[k], false);
}

void CLevel::RunEnterActions(LevelParam* pParam) {
  for (int k : kEnterOrder)
    if (pParam->m_enterActions[k]) pParam->m_enterActions[k]->Execute(-1);
}

void CLevel::RunLeaveActions(LevelParam* pParam) {
  for (int k : kLeaveOrder)
    if (pParam->m_leaveActions[k]) pParam->m_leaveActions[k]->Execute(-1);
}

// Both callers run the level's actions first, so a tooltip is judged on the state those actions
// leave behind. Tooltips already completed are not asked again.
void CLevel::CheckTooltipsCompleted() {
  CHiddenObjectsWorld* world = World();
  for (DWORD t = 0; world && t < world->m_nTooltipCount; ++t)
    if (CTooltip* tooltip = world->GetTooltip(t))
      if (!tooltip->m_bCompleted) tooltip->CheckCompleted();
}

// Restarts the timers and gives each sound a fresh random wait between its two bounds. Equal
// bounds give exactly that wait. Without a param the waits are 0, which has no effect because
// UpdateAmbientSounds returns early in that case.
void CLevel::DrawAmbientDelays(LevelParam* pParam) {
  for (int k = 0; k < LEVEL_AMBIENT_COUNT; ++k) {
    m_afAmbient[k].m_fTimer = 0.0f;
    m_afAmbient[k].m_fDelay =
        pParam ? RandomBetween(pParam->m_ambient[k].m_fMinDelay, pParam->m_ambient[k].m_fMaxDelay) : 0.0f;
  }
}

// Makes sure the player can get a hint. A fresh time attack grants one when the count is 0. A
// fresh story level does the same if it has no stars; otherwise it offers a star while hints are
// low: with m_wMinStar at 2, a count of 2 brings a star and 3 does not. The button is set on later
// entries too.
void CLevel::AdjustHintsOnStart(bool bFresh) {
  CHiddenObjectsWorld* world = World();
  CHint* hint = world ? world->m_pHint : nullptr;
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!hint || !data) return;
  if (bFresh && data->m_nPlayMode == PLAY_MODE_TIME_ATTACK) {
    if (!IsStarTimeBonusOff()) ShowNextStar();
    if (hint->m_wCount == 0) hint->AddHints(1);
  } else if (bFresh && data->m_nPlayMode == PLAY_MODE_STORY) {
    if (HasNoStars()) {
      if (hint->m_wCount == 0) hint->AddHints(1);
    } else if (hint->m_wCount <= hint->m_wMinStar) {
      ShowNextStar();
    }
  }
  hint->SetButtonEnabled(IsHintEnabled() ? 1 : 0);
}

// The intro text, the objective and the enter actions belong to a fresh start outside bonus play.
// Entering for another reason leaves the texts and objects as they stand, but still draws new
// ambient waits, sets the hint button and clears the particles.
HRESULT CLevel::OnEnterLevel(int iReason) {
  if (CScreen::OnEnterLevel(iReason) != K_OK) return K_FAIL;
  const GameData* data = m_pSharedInfos->m_pGameData;
  const DWORD mode = data ? data->m_nPlayMode : PLAY_MODE_NONE;
  const bool bonus = mode == PLAY_MODE_BONUS;
  const bool fresh = iReason == (int)LEVEL_STATE_START;
  // The qualified call bypasses a derived StartTimer: here it hides the timer and clears the
  // failure mark, and starts no countdown.
  if (mode == PLAY_MODE_TIME_ATTACK) CLevel::StartTimer(0);
  LevelParam* p = CurrentParam();
  if (fresh && p && !bonus) {
    LevelText& intro = p->m_introText;
    if (!intro.m_bShown && intro.m_nTextId != -1) {
      QueueText(intro.m_nTextId);
      // A repeating text stays unmarked and is queued again at the next fresh start. Any other
      // text is marked shown, and SaveState keeps that mark in the profile.
      intro.m_bShown = !intro.m_bRepeat;
    }
    if (CHiddenObjectsWorld* world = World()) world->SetLevelTextIndex(p->m_objectiveOnEnter);
    RunEnterActions(p);
    CheckTooltipsCompleted();
  }
  DrawAmbientDelays(p);
  if (!bonus) AdjustHintsOnStart(fresh);
  if (CHiddenObjectsWorld* world = World())
    if (world->m_pParticules) world->m_pParticules->RemoveAll();
  return K_OK;
}

// Settles the objects as the level is left, since nothing would advance their fades afterwards:
// one still fading in becomes visible and one still fading out becomes hidden. The next step
// relies on this having settled the visible flag.
void CLevel::FinishFades() {
  for (DWORD i = 0; m_pSubObjects && i < m_nSubObjects; ++i) {
    ScreenSubObject& sub = m_pSubObjects[i];
    DWORD& flags = sub.m_nFlags;
    if ((flags & SUBOBJECT_FADE_IN) && sub.m_fFade < 1.0f)
      flags = (flags | SUBOBJECT_VISIBLE) & ~(SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
    else if ((flags & SUBOBJECT_FADE_OUT) && sub.m_fFade > 0.0f)
      flags &= ~(SUBOBJECT_VISIBLE | SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
    // Makes a found hidden object searchable again. Flipping the visible flag undoes what the find
    // did: an object that vanished shows again, and one that appeared is hidden. For example, a
    // found object at fade 0.5 on its way out loses the visible flag above and regains it here.
    if (sub.m_nParam == LEVEL_KIND_HIDDEN && (flags & SUBOBJECT_FOUND))
      flags = ((flags | SUBOBJECT_TO_FIND) & ~(SUBOBJECT_FOUND | SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT)) ^
              SUBOBJECT_VISIBLE;
    flags &= ~(SUBOBJECT_TRIGGER | SUBOBJECT_SCREEN_FIXED);
  }
}

void CLevel::OnLeaveLevel() {
  LevelParam* p = CurrentParam();
  // A param that is already done does not run its leave actions here. That includes a failed one,
  // because OnParamFailed sets the done mark as well.
  if (!m_bParamDone && p) {
    RunLeaveActions(p);
    CheckTooltipsCompleted();
  }
  DrawAmbientDelays(p);
  // Sounds that had played or started may do so again on the next visit.
  for (int k = 0; p && k < LEVEL_AMBIENT_COUNT; ++k) p->m_ambient[k].m_bDone = 0;
  FinishFades();
  m_wCurrentStar = 0xFFFF;
}

// The base level has no time limit: the argument is ignored, the timer is hidden and an earlier
// failure is forgotten.
void CLevel::StartTimer(DWORD) {
  CHiddenObjectsWorld* world = World();
  if (world && world->m_pTimer) world->m_pTimer->Hide();
  m_bParamFailed = 0;
}

void CLevel::OnParamFailed() {
  m_bParamDone = 1;
  m_bParamFailed = 1;
}

// The ambient sounds are stopped before the world ends the game, while the current param can still
// name them.
void CLevel::FinishGame() {
  CHiddenObjectsWorld* world = World();
  LevelParam* p = CurrentParam();
  if (world && world->m_pAudioEngine && p)
    for (const LevelAmbientSound& sound : p->m_ambient) StopKeptGameSound(m_pSharedInfos, sound.m_wSound);
  if (world) world->FinishGame(0);
}

int CLevel::UpdateGameFlow() { return 0; }
HRESULT CLevel::PrepareLeave() { return K_OK; }
HRESULT CLevel::OnHintCharged() { return K_OK; }

void CLevel::UseHint() {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  CHint* hint = world ? world->m_pHint : nullptr;
  if (!hint || !data) return;
  // When time attack pays seconds for stars, running low on hints brings no star, because
  // ClickStar would not give a hint for it. Elsewhere a low count brings one, so the player can
  // earn hints back.
  if ((IsStarTimeBonusOff() || data->m_nPlayMode == PLAY_MODE_STORY) && hint->m_wCount <= hint->m_wMinStar &&
      !HasNoStars())
    ShowNextStar();
}

// ---- Texts ----

DWORD CLevel::QueueText(int nId) { return PushTextId(m_pTextQueue, m_nTextQueue, nId); }

// An empty queue gives -1, the same value that marks a missing text. OnEnterLevel therefore tests
// for -1 before queueing.
int CLevel::PeekNextText() const { return m_nTextQueue ? m_pTextQueue[0] : -1; }

void CLevel::PopNextText() { PopTextId(m_pTextQueue, m_nTextQueue); }

// An index of -1 asks for the current param. A text that is due is copied to m_nHintText, and
// later calls return that copy: a non-repeating text 40 is marked shown by the first call, yet 40
// keeps coming back until another param supplies its own. Bonus play takes no new text.
int CLevel::GetHintText(int i) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  LevelParam* p = GetParam(i == -1 ? m_nCurrentParam : (DWORD)i);
  if (p && !p->m_hintText.m_bShown && p->m_hintText.m_nTextId != -1 && !(data && data->m_nPlayMode == PLAY_MODE_BONUS)) {
    m_nHintText = p->m_hintText.m_nTextId;
    p->m_hintText.m_bShown = !p->m_hintText.m_bRepeat;
  }
  return m_nHintText;
}

// ---- Ambient sounds ----

void CLevel::UpdateAmbientSounds() {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  LevelParam* p = CurrentParam();
  if (!p || !world || !world->m_pAudioEngine || (data && data->m_nPlayMode == PLAY_MODE_BONUS)) return;
  for (int k = 0; k < LEVEL_AMBIENT_COUNT; ++k) {
    LevelAmbientSound& sound = p->m_ambient[k];
    AmbientTimer& timer = m_afAmbient[k];
    if (sound.m_bDone || sound.m_wSound == 0xFFFF) continue;
    timer.m_fTimer = (float)(timer.m_fTimer + m_pSharedInfos->m_dFrameFactor);
    if (!(timer.m_fTimer > timer.m_fDelay)) continue;
    StartGameSoundOnce(m_pSharedInfos, sound.m_wSound);
    // A looping sound needs one start, and equal bounds mean a single play. With bounds 5 and 5
    // the sound starts once the timer passes 5 and is then done; with 5 and 20 it comes back after
    // a new random wait.
    if (sound.m_bLoop || sound.m_fMinDelay == sound.m_fMaxDelay) sound.m_bDone = 1;
    timer.m_fDelay = RandomBetween(sound.m_fMinDelay, sound.m_fMaxDelay);
    timer.m_fTimer = 0.0f;
  }
}

// Rearms looping sounds that were already started. Their wait becomes 0, so they start at the next
// update in which time passes. Sounds that play once stay done until the level is left.
void CLevel::ResetAmbientSounds() {
  LevelParam* p = CurrentParam();
  for (int k = 0; p && k < LEVEL_AMBIENT_COUNT; ++k) {
    LevelAmbientSound& sound = p->m_ambient[k];
    if (!sound.m_bDone || !sound.m_bLoop) continue;
    m_afAmbient[k] = {0.0f, 0.0f};
    sound.m_bDone = 0;
  }
}

// ---- Random draws ----

float CLevel::RandomBetween(float a, float b) {
  // Works in double so that a large 32-bit draw keeps its precision. The result starts at a and
  // stays below b before rounding to float, which may land on b itself.
  const double r = RandomNext(m_pSharedInfos) * kTwoToMinus32;
  return (float)(a + r * ((double)b - a));
}

// n must be at least 1, since n - 1 would wrap for 0; ShowNextStar asks with 2 or more. For n = 3
// a draw of 2147483648 gives 0.5 * 3 = 1.5, hence index 1. The last line guards against a result
// of n.
DWORD CLevel::RandomIndex(DWORD n) {
  const double r = RandomNext(m_pSharedInfos) * kTwoToMinus32;
  const DWORD i = (DWORD)(r * n);
  return i < n ? i : n - 1;
}

// ---- Stars ----

void CLevel::StarArea(float* pLeft, float* pTop, float* pRight, float* pBottom) {
  // The area is inset by half a star so that a star at the edge still lies wholly on the
  // background: with a width of 1024 and a half width of 16, x runs from 16 to 1008.
  const GameData* data = m_pSharedInfos->m_pGameData;
  CHiddenObjectsWorld* world = World();
  const float half = world && world->m_pStars ? world->m_pStars->m_fStarHalfWidth : 0.0f;
  const float w = data ? data->m_fBackgroundTextureWidth : 0.0f, h = data ? data->m_fBackgroundTextureHeight : 0.0f;
  *pLeft = half;
  *pTop = half;
  *pRight = w - half;
  *pBottom = h - half;
  // In a view that scrolls, the player can reach the whole background, so the inset alone is
  // enough.
  if (!world || (GetZoomMode() == 0 && world->GetMaxZoomOf(this) != 1.0f)) return;
  // A view that does not scroll shows only part of the background.
  const float screenW = m_pSharedInfos->m_wVirtualWidth, screenH = m_pSharedInfos->m_wVirtualHeight;
  float sx = (screenW - world->MenubarWidthFor(this)) / m_fRefWidth;
  float sy = (screenH - world->ToolbarHeightFor(this)) / m_fRefHeight;
  // Keeps just the ratio of the two axes: the larger becomes 1 and the smaller its share of it.
  // Factors of 1.2 and 1.5 turn into 0.8 and 1. If one is already 1, both stay as they are.
  if (sx != 1.0f && sy != 1.0f) {
    if (sx < sy) {
      sx /= sy;
      sy = 1.0f;
    } else {
      sy /= sx;
      sx = 1.0f;
    }
  }
  const float z = world->GetFitZoom(m_fRefWidth, m_fRefHeight, IsToolbarHidden(), IsMenubarHidden());
  // The part of the screen the smaller axis misses, divided by the zoom to turn it into background
  // units. With a screen width of 1000, sx 0.8 and z 2, dx is 100, taken off both the left and the
  // right.
  const float dx = screenW * (1.0f - sx) / z, dy = screenH * (1.0f - sy) / z;
  *pLeft += dx;
  *pRight -= dx;
  *pTop += dy;
  *pBottom -= dy;
}

void CLevel::PlaceStars() {
  if (!m_pLevelStars) return;
  CHiddenObjectsWorld* world = World();
  const float radius = world && world->m_pStars ? world->m_pStars->m_fStarRadius : 0.0f;
  float left, top, right, bottom;
  StarArea(&left, &top, &right, &bottom);
  for (DWORD i = 0; i < m_wStarCount; ++i) {
    LevelStar& star = m_pLevelStars[i];
    // The star is not seen yet despite its visible flag, because nothing is drawn until
    // ShowNextStar makes one of them current.
    star.m_nFlags = SUBOBJECT_TO_FIND | SUBOBJECT_VISIBLE;
    star.m_fFade = 0.0f;
    // A crowded or tiny area keeps the last draw rather than drawing for ever.
    for (int attempt = 0; attempt < kStarPlacements; ++attempt) {
      star.m_vPosition = {RandomBetween(left, right), RandomBetween(top, bottom), 0.0f};
      bool apart = true;
      // Compares with the stars placed before this one; later ones will compare themselves with
      // it. Two radii is the distance at which two stars just touch: with a radius of 10, a
      // distance of 19 is drawn again and 20 is kept.
      for (DWORD j = 0; j < i && apart; ++j) {
        const float dx = star.m_vPosition.x - m_pLevelStars[j].m_vPosition.x;
        const float dy = star.m_vPosition.y - m_pLevelStars[j].m_vPosition.y;
        apart = !(std::sqrt(dx * dx + dy * dy) < 2.0f * radius);
      }
      if (apart) break;
    }
  }
}

void CLevel::UpdateStars() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (HasNoStars() || m_wCurrentStar == 0xFFFF || !m_pLevelStars || !data) return;
  const double f = m_pSharedInfos->m_dFrameFactor;
  // Runs over the whole array, not just the current star, so a clicked star finishes fading out
  // after ShowNextStar has moved on to another.
  for (DWORD i = 0; i < m_wStarCount; ++i) {
    LevelStar& star = m_pLevelStars[i];
    if (star.m_nFlags & SUBOBJECT_FADE_OUT) {
      if (star.m_fFade > 0.0f) star.m_fFade = (float)(star.m_fFade - f * data->m_fObjectsFadeOutSpeed);
      // The negated test also ends the fade for a NaN from a profile, which would otherwise never
      // reach 0. From 1, with a step of 0.25, the star is gone after four updates.
      if (!(star.m_fFade > 0.0f)) {
        star.m_fFade = 0.0f;
        star.m_nFlags &= ~(SUBOBJECT_VISIBLE | SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
      }
    } else if (star.m_nFlags & SUBOBJECT_FADE_IN) {
      if (star.m_fFade < 1.0f) star.m_fFade = (float)(star.m_fFade + f * data->m_fStarsFadeInSpeed);
      if (!(star.m_fFade < 1.0f)) {
        star.m_fFade = 1.0f;
        star.m_nFlags = (star.m_nFlags | SUBOBJECT_VISIBLE) & ~(SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT);
      }
    }
  }
}

void CLevel::ShowNextStar() {
  if (!m_pLevelStars || !m_wStarCount) return;
  DWORD next = 0;
  if (m_wStarCount > 1) {
    next = RandomIndex(m_wStarCount);
    // Draws again until the star differs from the current one, so the player has to look
    // elsewhere. If the draws run out, the next index is taken: with 3 stars, 2 is followed by 0.
    for (int draw = 1; next == m_wCurrentStar && draw < kStarChoices; ++draw) next = RandomIndex(m_wStarCount);
    if (next == m_wCurrentStar) next = (next + 1) % m_wStarCount;
  }
  // With a single star that star comes back.
  m_wCurrentStar = (WORD)next;
  LevelStar& star = m_pLevelStars[next];
  // Clearing the found and fade-out flags lets a star that was clicked before be used again. It
  // can be clicked as soon as the fade begins, while the visible flag comes back when UpdateStars
  // ends the fade.
  star.m_nFlags = (star.m_nFlags & ~(SUBOBJECT_VISIBLE | SUBOBJECT_FOUND | SUBOBJECT_FADE_OUT)) | SUBOBJECT_TO_FIND |
                  SUBOBJECT_FADE_IN;
  star.m_fFade = 0.0f;
  m_fStarAngle = (float)(RandomNext(m_pSharedInfos) * kTwoToMinus32 * kTwoPi);
}

// Drawing and clicking both use this point, so the spot that reacts stays under the picture as the
// camera moves. Without a camera the scene position is returned unchanged.
Vec3 CLevel::StarScreenPoint(const LevelStar& star) {
  Vec3 point = star.m_vPosition;
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (data && m_pSharedInfos->m_p3DMath)
    m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&point, &star.m_vPosition, &data->m_matSceneCamera);
  return point;
}

namespace {

C3DObject* StarSprite(CHiddenObjectsWorld* world) {
  return world && world->m_pStars ? world->m_pStars->m_pStarObject : nullptr;
}

}  // namespace

void CLevel::RenderStar() {
  C3DObject* sprite = StarSprite(World());
  const GameData* data = m_pSharedInfos->m_pGameData;
  // Comparing the index with the count also rejects 0xFFFF, the mark for no current star, because
  // a WORD count cannot exceed it.
  if (!sprite || !data || !m_pLevelStars || m_wCurrentStar >= m_wStarCount) return;
  const LevelStar& star = m_pLevelStars[m_wCurrentStar];
  const int alpha = DrawAlpha(star.m_nFlags, star.m_fFade);
  if (alpha < 0) return;
  const Vec3 point = StarScreenPoint(star);
  sprite->UseOwnMatrix();
  sprite->SetMatrix(&data->m_matSceneCamera);
  sprite->RotateZ(m_fStarAngle);
  // The point has already been taken through the camera, so it is set as a position instead of
  // being added as a translation, as RenderExits does with its offset.
  sprite->SetPosition(&point);
  sprite->SetAlpha(alpha);
  sprite->Render();
}

void CLevel::RenderStarMarker() {
  C3DObject* sprite = StarSprite(World());
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!sprite || !data || !m_pLevelStars || m_wCurrentStar >= m_wStarCount) return;
  const LevelStar& star = m_pLevelStars[m_wCurrentStar];
  // A clicked star loses its marker at once, even while its picture is still fading out.
  if (star.m_nFlags & SUBOBJECT_FOUND) return;
  // The sprite is shared through the world, so its flags and color are put back after drawing;
  // otherwise the marker's look would carry over to RenderStar.
  const DWORD flags = sprite->m_dwRenderFlags, color = sprite->m_dwColor;
  const Vec3 point = StarScreenPoint(star);
  sprite->UseOwnMatrix();
  sprite->SetMatrix(&data->m_matSceneCamera);
  sprite->SetPosition(&point);
  sprite->m_dwRenderFlags = (flags | kMarkerRenderFlags) & ~kTexturedRenderFlag;
  sprite->SetColor(kStarMarkerColor);
  sprite->Render();
  sprite->m_dwRenderFlags = flags;
  sprite->SetColor(color);
}

void CLevel::RenderStarBackground(float fHeight) {
  C3DObject* sprite = StarSprite(World());
  if (!sprite) return;
  const Vec3 at = {m_pSharedInfos->m_wVirtualWidth / 2.0f, fHeight, 0.0f};
  sprite->UseOwnMatrix();
  // Starts from the identity instead of the scene camera, so the picture keeps its place on the
  // screen while the scene moves. The alpha is set to full below because RenderStar may have left
  // a fading value on the same sprite.
  sprite->Identity();
  sprite->ScaleUniform(kStarBackgroundScale);
  sprite->SetPosition(&at);
  sprite->SetAlpha(255);
  sprite->Render();
}

void CLevel::RenderTutorialText() {
  const SharedInfos* si = m_pSharedInfos;
  RenderStarBackground(0.4f * si->m_wVirtualHeight);
  CHiddenObjectsWorld* world = World();
  const CPopupText* popup = world ? world->m_pPopupTextTuto : nullptr;
  if (!popup || !popup->m_szSource || !world->m_pFont) return;
  // A local copy, because the split below writes a terminator into the text and the popup's own
  // string has to stay whole.
  WCHAR text[POPUP_TEXT_SIZE];
  StrCopyW(text, POPUP_TEXT_SIZE, popup->m_szSource);
  // The text is cut at the first separator. With '#' as the separator, "Find#Click" prints "Find"
  // at 0.15 of the screen height and "Click" at 0.5. Without a separator the whole text goes to
  // the upper place, and a separator of 0 turns the split off.
  const WCHAR separator = world->m_pStringsManager ? world->m_pStringsManager->m_awSymbols[(BYTE)'#'] : u'#';
  WCHAR* second = separator ? StrChrW(text, separator) : nullptr;
  if (second) *second++ = 0;
  const FontSizeSettings& size = world->m_gameFontSize;
  Vec3 end;
  const Vec3 top = {0.0f, 0.15f * si->m_wVirtualHeight, 0.0f};
  world->m_pFont->Print(&end, text, &top, TEXT_SCREEN_CENTER_X, size.dwExtra, size.fWidth, size.fHeight, nullptr,
                        nullptr, 0);
  if (!second || !*second) return;
  const Vec3 middle = {0.0f, 0.5f * si->m_wVirtualHeight, 0.0f};
  world->m_pFont->Print(&end, second, &middle, TEXT_SCREEN_CENTER_X, size.dwExtra, size.fWidth, size.fHeight,
                        nullptr, nullptr, 0);
}

bool CLevel::IsTutorialTextShown() {
  CHiddenObjectsWorld* world = World();
  CPopupText* popup = world ? world->m_pPopupTextTuto : nullptr;
  if (!popup) return false;
  // This question also draws the popup, so calling it twice in a frame draws it twice. The state
  // is tested after the drawing.
  popup->Render();
  return popup->m_pPageStart && (popup->m_nPopupState == ePopupTyping || popup->m_nPopupState == ePopupComplete);
}

HRESULT CLevel::ClickStar(float x, float y) {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!world || !world->m_pStars || !data || !m_pLevelStars || m_wCurrentStar >= m_wStarCount) return K_FAIL;
  LevelStar& star = m_pLevelStars[m_wCurrentStar];
  if (!(star.m_nFlags & SUBOBJECT_TO_FIND) || (star.m_nFlags & SUBOBJECT_FOUND)) return K_FAIL;
  const Vec3 point = StarScreenPoint(star);
  const float dx = x - point.x, dy = y - point.y;
  // A click exactly on the rim counts: with a radius of 20, offsets of 12 and 16 give 20 and hit.
  // K_FAIL tells the caller that the star did not take the click.
  if (!(std::sqrt(dx * dx + dy * dy) <= world->m_pStars->m_fStarRadius)) return K_FAIL;
  star.m_nFlags = (star.m_nFlags | SUBOBJECT_FADE_OUT | SUBOBJECT_FOUND) & ~SUBOBJECT_FADE_IN;
  // The fade-out starts from full strength even if the star was still fading in.
  star.m_fFade = 1.0f;
  world->m_pStars->PlaySound();
  // Time attack pays in seconds and brings the next star at once. Otherwise the star pays one
  // hint, and the next star waits for UseHint or a fresh entry. The flags are set before this
  // point, since ShowNextStar may pick the same star again when it is the only one.
  if (data->m_nPlayMode == PLAY_MODE_TIME_ATTACK && !IsStarTimeBonusOff()) {
    if (world->m_pTimer) world->m_pTimer->AddSeconds((float)data->m_nAddSecondsPerStar);
    ShowNextStar();
  } else if (world->m_pHint) {
    world->m_pHint->AddHints(1);
  }
  return K_OK;
}

// ---- Exits ----

void CLevel::RenderExits() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  C3DObject* object = m_p3DObject;
  if (!data || !object || !m_pSubObjects) return;
  // Sub-object i is drawn by group i of the level model, so the loop ends at the smaller of the
  // two counts.
  for (DWORD i = 0; i < m_nSubObjects && i < object->m_nGroupCount; ++i) {
    const ScreenSubObject& sub = m_pSubObjects[i];
    if (sub.m_nParam != LEVEL_KIND_EXIT) continue;
    const int alpha = DrawAlpha(sub.m_nFlags, sub.m_fFade);
    if (alpha < 0) continue;
    const Vec3 offset = {sub.m_fParallaxX * data->m_vParallax.x, sub.m_fParallaxY * data->m_vParallax.y, 0.0f};
    object->UseOwnMatrix();
    // Set anew for each exit; otherwise the parallax offsets would add up from one exit to the
    // next.
    object->SetMatrix(&data->m_matSceneCamera);
    object->Translate(&offset);
    object->SetAlpha(alpha);
    object->RenderGroup((int)i);
  }
}

HRESULT CLevel::ClickExit(float x, float y) {
  const SharedInfos* si = m_pSharedInfos;
  if (m_nLevelState != LEVEL_STATE_EXITS || !m_pSubObjects) return K_FAIL;
  // Runs backwards, against the drawing order of RenderExits, so that where exits overlap the one
  // on top takes the click. The decrement sits in the test because an unsigned index cannot go
  // below 0.
  for (DWORD i = m_nSubObjects; i-- > 0;) {
    const ScreenSubObject& sub = m_pSubObjects[i];
    if (sub.m_nParam != LEVEL_KIND_EXIT || !(sub.m_nFlags & SUBOBJECT_TO_FIND) || (sub.m_nFlags & SUBOBJECT_FOUND))
      continue;
    // The exit must lie under both the current point and the point where the button was pressed,
    // so a drag that merely ends on an exit does not leave the level.
    if (HitTestSubObject((int)i, x, y, nullptr, nullptr) != K_OK ||
        HitTestSubObject((int)i, si->m_fMousePressX, si->m_fMousePressY, nullptr, nullptr) != K_OK)
      continue;
    DWORD k = 0;
    while (k < m_nExits && m_pExits[k].m_nSubObject != i) ++k;
    // An exit object with no matching record still takes the click, but leads nowhere.
    if (k == m_nExits) return K_OK;
    LevelParam* p = CurrentParam();
    if (p && p->m_pExitSounds) PlayKeptGameSound(m_pSharedInfos, p->m_pExitSounds[k]);
    CHiddenObjectsWorld* world = World();
    if (!world) return K_OK;
    const DWORD destination = m_pExits[k].m_nDestination;
    if (destination == world->m_nLevelCount)
      FinishGame();
    else if (destination < world->m_nLevelCount)
      world->GoToLevel((int)destination);
    return K_OK;
  }
  return K_FAIL;
}

// ---- Tutorial pages ----

int CLevel::GetFirstTutorialPage() { return 0; }
int CLevel::GetLastTutorialPage() { return 0; }
bool CLevel::IsTutorialPageSkipped(int) { return false; }
void CLevel::ShowTutorialPage() {}
void CLevel::RenderTutorialPage() {}
void CLevel::RenderObjective() {}

// Moves one page and then past skipped ones. The loop walks in the direction of travel, so a run
// of skipped pages is passed in one call. With pages 0 to 3 and page 2 skipped, going forward from
// 1 gives 2 and then 3. If page 3 is skipped as well the result is 4, beyond the last page, which
// the callers take as no further page.
int64_t CLevel::TutorialStepFrom(int64_t nStep, int nDirection) {
  const int first = GetFirstTutorialPage(), last = GetLastTutorialPage();
  nStep += nDirection;
  if (nDirection > 0) {
    for (int page = first; page <= last; ++page)
      if (page == nStep && IsTutorialPageSkipped(page)) ++nStep;
  } else {
    for (int page = last; page >= first; --page)
      if (page == nStep && IsTutorialPageSkipped(page)) --nStep;
  }
  return nStep;
}

void CLevel::StartTutorial(const BYTE*, int) {
  GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return;
  data->m_nTutoStep = (DWORD)GetFirstTutorialPage();
  ShowTutorialPage();
}

// Works out the step without storing it, so asking does not turn the page.
bool CLevel::HasNextTutorialPage() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  return data && TutorialStepFrom(data->m_nTutoStep, 1) <= GetLastTutorialPage();
}

HRESULT CLevel::NextTutorialPage() {
  GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return K_FAIL;
  const int64_t step = TutorialStepFrom(data->m_nTutoStep, 1);
  // The step is stored after this check, so at the last page the current one stays in place and is
  // not shown again.
  if (step > GetLastTutorialPage()) return K_FAIL;
  data->m_nTutoStep = (DWORD)step;
  ShowTutorialPage();
  return K_OK;
}

bool CLevel::HasPrevTutorialPage() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  return data && TutorialStepFrom(data->m_nTutoStep, -1) >= GetFirstTutorialPage();
}

HRESULT CLevel::PrevTutorialPage() {
  GameData* data = m_pSharedInfos->m_pGameData;
  if (!data) return K_FAIL;
  // Counted signed: below page 0 lies nothing, not page 4294967295.
  const int64_t step = TutorialStepFrom(data->m_nTutoStep, -1);
  if (step < GetFirstTutorialPage()) return K_FAIL;
  data->m_nTutoStep = (DWORD)step;
  ShowTutorialPage();
  return K_OK;
}

// Returns a pointer into the save slot's record, so a caller can change the mark in place. It is
// null without a slot or when the level has no tutorial set.
BYTE* CLevel::TutorialSeenEntry() {
  SaveSlotRecord* record = CurrentSaveSlot(m_pSharedInfos->m_pGameData);
  const int set = GetTutorialIndex();
  if (!record || set < 0 || set >= TUTORIAL_SET_COUNT) return nullptr;
  return &record->m_abTutorialSeen[set];
}

// ---- Profile ----

HRESULT CLevel::SaveState(CStream* pStream) {
  if (CScreen::SaveState(pStream) != K_OK) return K_FAIL;
  if (!WriteValue(pStream, m_nLevelState) || !WriteValue(pStream, m_nCurrentParam) ||
      !WriteValue(pStream, m_nHintText) || !WriteValue(pStream, m_nTextQueue))
    return K_FAIL;
  if (m_nTextQueue && !pStream->Write(m_pTextQueue, sizeof(int), m_nTextQueue)) return K_FAIL;
  // The param count is written so that LoadState can compare it with the level it is loading into.
  if (!WriteValue(pStream, m_bParamDone) || !WriteValue(pStream, m_bParamFailed) || !WriteValue(pStream, m_nParams))
    return K_FAIL;
  for (DWORD i = 0; i < m_nParams; ++i) {
    const LevelParam* p = GetParam(i);
    if (!p || !WriteLevelText(pStream, p->m_hintText) || !WriteLevelText(pStream, p->m_introText) ||
        !WriteLevelText(pStream, p->m_objectiveOnEnter) || !WriteLevelText(pStream, p->m_leaveText) ||
        !WriteLevelText(pStream, p->m_objectiveOnLeave))
      return K_FAIL;
  }
  return K_OK;
}

HRESULT CLevel::LoadState(CStream* pStream) {
  if (CScreen::LoadState(pStream) != K_OK) return K_FAIL;
  // State, param index and hint text go into locals first, so a profile refused by the check below
  // does not leave the level pointing at a param it lacks.
  DWORD state = 0, current = 0, queued = 0, params = 0;
  int hintText = -1;
  if (!ReadValue(pStream, &state) || !ReadValue(pStream, &current) || !ReadValue(pStream, &hintText) ||
      !ReadValue(pStream, &queued) || !StreamHolds(pStream, queued, sizeof(int)))
    return K_FAIL;
  int* queue = queued ? new (std::nothrow) int[queued] : nullptr;
  if (queued && (!queue || !pStream->Read(queue, sizeof(int), queued))) {
    delete[] queue;
    return K_FAIL;
  }
  // The new queue replaces the old one once it has been read completely. If a later read fails,
  // the level still owns the queue and FreeLevel releases it.
  delete[] m_pTextQueue;
  m_pTextQueue = queue;
  m_nTextQueue = queued;
  if (!ReadValue(pStream, &m_bParamDone) || !ReadValue(pStream, &m_bParamFailed) || !ReadValue(pStream, &params))
    return K_FAIL;
  // A profile written for other level data is refused before it reaches the params.
  if (params != m_nParams || (params && current >= params)) return K_FAIL;
  m_nLevelState = state;
  m_nCurrentParam = current;
  m_nHintText = hintText;
  for (DWORD i = 0; i < params; ++i) {
    LevelParam* p = GetParam(i);
    if (!p || !ReadLevelText(pStream, &p->m_hintText) || !ReadLevelText(pStream, &p->m_introText) ||
        !ReadLevelText(pStream, &p->m_objectiveOnEnter) || !ReadLevelText(pStream, &p->m_leaveText) ||
        !ReadLevelText(pStream, &p->m_objectiveOnLeave))
      return K_FAIL;
  }
  // LoadProgress sets the star again when it follows; without it, LoadObjects places new stars.
  m_wCurrentStar = 0xFFFF;
  return K_OK;
}

HRESULT CLevel::SaveProgress(CStream* pStream) {
  if (CScreen::SaveProgress(pStream) != K_OK) return K_FAIL;
  const LevelParam* p = CurrentParam();
  for (int k = 0; k < LEVEL_AMBIENT_COUNT; ++k) {
    // Written as 0 when there is no param, so the record keeps its length and LoadProgress can
    // read it the same way.
    const BYTE done = p ? p->m_ambient[k].m_bDone : 0;
    if (!WriteValue(pStream, m_afAmbient[k].m_fTimer) || !WriteValue(pStream, m_afAmbient[k].m_fDelay) ||
        !WriteValue(pStream, done))
      return K_FAIL;
  }
  if (!WriteValue(pStream, m_wStarCount) || !WriteValue(pStream, m_wCurrentStar)) return K_FAIL;
  for (DWORD i = 0; i < m_wStarCount; ++i)
    if (!WriteStar(pStream, m_pLevelStars[i])) return K_FAIL;
  return K_OK;
}

HRESULT CLevel::LoadProgress(CStream* pStream) {
  if (CScreen::LoadProgress(pStream) != K_OK) return K_FAIL;
  LevelParam* p = CurrentParam();
  for (int k = 0; k < LEVEL_AMBIENT_COUNT; ++k) {
    BYTE done = 0;
    if (!ReadValue(pStream, &m_afAmbient[k].m_fTimer) || !ReadValue(pStream, &m_afAmbient[k].m_fDelay) ||
        !ReadValue(pStream, &done))
      return K_FAIL;
    if (p) p->m_ambient[k].m_bDone = done;
  }
  WORD count = 0, current = 0xFFFF;
  // The current star must be 0xFFFF or lie within the count, because the index is later used on
  // the array. The size check comes before the allocation.
  if (!ReadValue(pStream, &count) || !ReadValue(pStream, &current) ||
      !StreamHolds(pStream, count, kStarRecordSize) || (current != 0xFFFF && current >= count))
    return K_FAIL;
  // An array of the right size is reused. The profile's count wins over the one Create took from
  // the game params.
  if (count != m_wStarCount && !ReallocStars(count)) return K_OUT_OF_MEMORY;
  for (DWORD i = 0; i < count; ++i)
    if (!ReadStar(pStream, &m_pLevelStars[i])) return K_FAIL;
  // Set last, because ReallocStars clears the index and a failed read must not select a star that
  // was only partly read.
  m_wCurrentStar = current;
  return K_OK;
}
