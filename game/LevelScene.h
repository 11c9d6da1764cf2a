// The hidden-object stage: one picture whose sub-objects are searched for in up to four
// successive search states per param, clicked as exits at the end of the level, or closed by a
// question with up to four answers. The file tail gives each param its states, triggers,
// linked and dependent objects and answers; the trailer the toolbar's pictures and the click
// masks of the blockers.
#pragma once

#include <windows.h>

#include <vector>

#include "Level.h"
#include "MathTypes.h"
#include "SubObjectFades.h"

class CLevelAction;
class CParticle;
class CTooltip;
class CTooltipItems;

// The scene's level states beyond the exits of the base.
#define SCENE_SEARCH_STATE_COUNT 4u
#define LEVEL_STATE_QUESTION 7u
#define SCENE_ANSWER_COUNT 4u
// An answer slot or the chosen answer that holds none.
#define SCENE_NO_ANSWER 255u

// Sub-object numbers the scene acts on (the kind table gives them all).
enum SceneKind : DWORD {
  eKindExtra = 0,
  eKindHidden = 1,
  eKindCollection = 2,
  eKindBonus = 3,
  eKindTooltipButton = 4,
  eKindEffect = 5,
  eKindArrow = 6,
  eKindQuizz = 7,
  eKindAnyState = 8,
  eKindItem = 9,
  eKindSound = 10,
  eKindBlocker = 11,
  eKindForeground = 12,
  eKindInterface = 13,
  eKindCount = 14,
};

struct SceneKindRow {
  const char* szCode;
  DWORD nNumber;
  // Empty for the rows that have no time-attack key.
  const WCHAR* szName;
};
extern const SceneKindRow g_aSceneKinds[eKindCount];

// The answer outcome lists in their stored order.
enum {
  eOutcomeRevealInTooltip,
  eOutcomeShow,
  eOutcomeHide,
  eOutcomeClearToFind,
  eOutcomeSetToFind,
  eOutcomeSetLevelParam,
  eOutcomeActionCount,
};

struct SceneSearchState {
  BYTE m_byPulse;
  BYTE m_byBurst;
  // Not in the file: the profile gives it.
  LevelText m_objective;
  LevelText m_enterText;
  LevelText m_leaveText;
  BYTE m_bShuffle;
  DWORD m_nSeconds;
  BYTE m_bFlashlight;
  BYTE m_byReserved;
  BYTE m_bKind8Active;
  int m_nNextParam;
  int m_nNextLevel;
  int m_nNextState;
  // Run when the state is left.
  CLevelAction* m_pCloseTooltips;
  CLevelAction* m_pOpenTooltips;
  // When not empty it makes the toolbar list instead of the kind rule.
  DWORD* m_pObjects;
  WORD m_nObjects;
};

// Entries whose low 16 bits are sub-object indexes.
struct SceneObjectList {
  WORD m_wHead;
  WORD m_nCount;
  DWORD* m_pEntries;
};

struct SceneOutcome {
  int m_nText;
  CLevelAction* m_actions[eOutcomeActionCount];
  int m_nNextParam;
  int m_nNextLevel;
  WORD m_wSound;
};

struct SceneAnswer {
  // The right answer takes outcome A.
  BYTE m_bOutcomeA;
  int m_nAnswerText;  // -1: no such answer
  SceneOutcome m_outcomeA;
  SceneOutcome m_outcomeB;
};

// Allocated zeroed; the scene frees what its pointers hold.
struct SceneParam : LevelParam {
  DWORD m_nToolbarMaxVisible;
  DWORD m_nShuffleCount;
  DWORD m_nFirstSearchState;
  BYTE* m_pNoBurst;
  BYTE* m_pEffectDone;
  BYTE* m_pPulse;
  CParticle** m_pPulseHandles;
  CLevelAction* m_pTriggerActions;
  int m_nTriggerNextParam;
  int m_nTriggerNextLevel;
  int m_nTriggerNextState;
  LevelText m_triggerText;
  BYTE m_byTriggerBurst;
  CLevelAction* m_pScreenFixedActions;
  SceneSearchState m_searchStates[SCENE_SEARCH_STATE_COUNT];
  SceneObjectList* m_pLinked;
  SceneObjectList* m_pDependants;
  WORD* m_pDependantCounters;
  WORD m_wKind8Sound;
  BYTE m_byKind8Pulse;
  BYTE m_byKind8Burst;
  int m_nQuestionText;
  DWORD m_nAnswerLayout;
  SceneAnswer m_answers[SCENE_ANSWER_COUNT];
  WORD m_awFoundSound[SCENE_SEARCH_STATE_COUNT];
  WORD m_awEntryDoneSound[SCENE_SEARCH_STATE_COUNT];
};

struct SceneAlphaMask {
  DWORD m_nWords;
  DWORD* m_pWords;
};

class CLevelScene : public CLevel {
 public:
  CLevelScene(SharedInfos* pSharedInfos, WORD wIndex);
  ~CLevelScene() override;

  // The level's meshes, then the silhouette mesh.
  HRESULT Create() override;
  HRESULT Release() override;
  void Update() override;
  void Render() override;
  HRESULT OnPointerDown(float x, float y) override;
  HRESULT OnPointerMove(float x, float y, const Vec3* pDelta) override;
  HRESULT OnPointerUp(float x, float y) override;
  HRESULT OnClick(float x, float y) override;
  HRESULT LoadObjects() override;
  HRESULT UnloadObjects() override;
  HRESULT SaveState(CStream* pStream) override;
  HRESULT LoadState(CStream* pStream) override;
  HRESULT LoadProgress(CStream* pStream) override;
  // The level's head, then each param's tail and the trailer. Counts are bounded by the bytes
  // left, and indexes and state numbers by what they name.
  HRESULT ReadDefinition(CStream* pStream) override;
  bool IsZoomLocked() override;
  bool IsHintChargeStopped() override;
  bool IsHintDisabled() override;
  void OnStartLevel() override;
  HRESULT OnEnterLevel(int iReason) override;
  void OnLeaveLevel() override;
  bool ApplyFlagsSnapshot(DWORD nState, int iSkip) override;
  bool IsAlignedBottom() override;
  int GetTutorialIndex() override;
  bool HasNoStars() override;
  bool IsStarTimeBonusOff() override;
  bool IsHintEnabled() override;
  HRESULT AllocParams() override;
  LevelParam* GetParam(DWORD i) override;
  void StartTimer(DWORD nSeconds) override;
  void OnParamFailed() override;
  int UpdateGameFlow() override;
  HRESULT PrepareLeave() override;
  void UseHint() override;
  int GetFirstTutorialPage() override;
  int GetLastTutorialPage() override;
  bool IsTutorialPageSkipped(int nPage) override;
  void ShowTutorialPage() override;
  void RenderTutorialPage() override;
  bool IsViewScrollable() override;
  // The silhouette mesh.
  C3DObject* GetToolbarPictures() override;

  // The current search state's list is empty, or the world starts the level (bForceRestart).
  void OnParamDone(bool bForceRestart, const SceneSearchState* pState);
  void FireTrigger(int iObject);
  // bLinked: found together with iOrigin, which gives the trail's start (0xFFFF none).
  void MarkFound(int iObject, bool bLinked, int iOrigin);
  // 3 while an object fades and the toolbar is shown, else 0.
  int UpdateFades();
  void RenderObjects();
  void LayoutQuestion();
  int UpdateQuestion();
  // 0 when it took the pointer, else 0x80000001.
  HRESULT RenderQuestion();
  HRESULT AnswerQuestion();
  void RenewPulses();

  SceneParam* CurrentSceneParam();
  // The search state record of the current state, or null outside the search states.
  SceneSearchState* CurrentSearchState();
  // The sway offset at progress t, in [-1, 1].
  float SwayOffset(float t) const;
  // The key a tooltip knows a scene object by.
  DWORD ItemKey(DWORD nObject) const;
  // The developer's solve in play: the state's objects completed; in the exits, the held item
  // used and, with Control, the one exit left taken.
  void Solve(bool bControl);

  float m_fQuestionFade;
  BYTE m_abAnswerOrder[SCENE_ANSWER_COUNT];
  BYTE m_nChosenAnswer;
  BYTE m_bQuestionOpen;
  int m_nPendingTrigger;
  BYTE m_bSnapshotSwitch;
  BYTE m_bTriggerWasVisible;
  C3DObject* m_p3DObjectSilhouette;
  Vec2* m_pSilhouetteRecords;
  float m_fIntroSway;
  BYTE m_bIntroSway;
  BYTE m_bIntroSwayPlayed;
  SceneAlphaMask* m_pAlphaMasks;
  BYTE m_nAlphaMasks;
  CTooltipItems* m_pHeldTooltip;
  int m_nSelectedObject;

 private:
  HRESULT ReadParamTail(CStream* pStream, SceneParam* pParam);
  HRESULT ReadSearchState(CStream* pStream, SceneSearchState* pState);
  HRESULT ReadObjectLists(CStream* pStream, SceneObjectList** ppLists, bool bWideHead);
  HRESULT ReadAnswer(CStream* pStream, SceneAnswer* pAnswer);
  HRESULT ReadOutcome(CStream* pStream, SceneOutcome* pOutcome, bool bWithActions);
  HRESULT ReadTrailer(CStream* pStream);
  HRESULT AllocPerObject(SceneParam* pParam);
  void FreeParamTail(SceneParam* pParam);
  void FreeTails();
  void FreeTrailer();

  bool IsSearchState(DWORD nState) const;
  bool IsToFind(DWORD nObject) const;
  // The state entered, and when it fails the next states of those entered, at most once each.
  HRESULT EnterStateChain(int iState);
  HRESULT EnterSearchState(DWORD nState, bool bFresh);
  void LeaveSearchState(DWORD nState);
  HRESULT BuildToolbarList(DWORD nState);
  void ShuffleEntries(DWORD* pKeep, DWORD nEntries, DWORD nKeep);
  void GoToLevelOrFinish(int iLevel);
  void SolveSearchState();
  void SolveExits(SceneParam* pParam, bool bControl);
  // Every object of the kind still to find completed; with pLinked, each also solved as found
  // and the collection objects linked to them gathered there.
  void CompleteAll(DWORD nKind, std::vector<DWORD>* pLinked);
  // Found, its visibility turned over, no fade running.
  void CompleteObject(DWORD nObject);
  // What a solved find brings: the reveal in a collection state, the item used on its
  // tooltip, the linked collection objects gathered, the dependants' counters.
  void SolveFound(DWORD nObject, std::vector<DWORD>* pLinked);
  void PlayExitSoundTo(int iLevel);
  void QueueOnce(LevelText* pText);
  void StepPendingTrigger();
  void CheckTooltipsCompleted();
  void RequestItemTooltipsClose();
  void CloseEveryTooltip();
  // The tooltip an object's link names when it is an unlocked items tooltip that takes it.
  CTooltipItems* ItemsTooltipFor(DWORD nObject);
  void SelectForTooltip(DWORD nObject, CTooltipItems* pTooltip, BYTE byPulse);
  // The first candidate hit, -2 when a blocker stopped the click, -1 when nothing was hit.
  int FindClickedObject(float x, float y);
  bool IsBlockedAt(DWORD nObject, float x, float y);
  bool IsCandidate(DWORD nObject);
  void ToggleObject(DWORD nObject);
  void RemovePulse(DWORD nObject);
  CParticle* AddPulseFor(DWORD nObject, BYTE byFrame);
  void BurstAt(DWORD nObject, BYTE byFrame);
  void TrailTo(DWORD nObject, int iOrigin, CTooltip* pTarget, int iZoneObject, BYTE byFrame);
  void SwitchDependants(DWORD nObject);
  Vec3 ScreenPoint(DWORD nObject) const;
  Vec3 ParallaxOffset(const ScreenSubObject& sub) const;
  void DrawGroup(C3DObject* pObject, DWORD nGroup, const ScreenSubObject& sub);
  void RenderOutlines();
  DWORD OutlineColor(DWORD nObject);
  void RunOutcome(SceneOutcome* pOutcome);
  void ArrangeAnswerSlots();
  void WrapGameString(int nId, WCHAR* pszOut, float fWidth);
  float RandomUnit();
  DWORD RandomBelow(DWORD n);
};
