// The base of every level: one picture played through a sequence of params. It reads the
// level file's head and the common head of each param, keeps the current param and the level
// state, queues the popup texts the params ask for, plays two ambient sounds per param,
// places and shows the collectable stars, handles the exits to other levels, steps through the
// tutorial pages of its kind, and saves all of it in the profile. The hidden-object scene and
// the mini-games derive from it; the class itself is never created.
#pragma once

#include <windows.h>

#include <cstdint>
#include <new>
#include <type_traits>

#include "MathTypes.h"
#include "Screen.h"

class CLevelAction;
class CStream;
class CHiddenObjectsWorld;
struct SaveSlotRecord;

#define LEVEL_STATE_EXITS 6u
#define LEVEL_STATE_START 14u

// Sub-object kinds (their m_nParam) the base acts on.
#define LEVEL_KIND_HIDDEN 1u
#define LEVEL_KIND_EXIT 6u

// The background name of a param, in bytes, its terminator included.
#define LEVEL_BACKGROUND_SIZE 260
#define LEVEL_ENTER_ACTION_COUNT 6
#define LEVEL_LEAVE_ACTION_COUNT 7
#define LEVEL_AMBIENT_COUNT 2

// The enter actions in their stored order.
enum {
  eEnterShow,
  eEnterHide,
  eEnterClearToFind,
  eEnterSetToFind,
  eEnterCloseTooltip,
  eEnterOpenTooltip,
};
// The leave actions in their stored order.
enum {
  eLeaveCloseTooltip,
  eLeaveOpenTooltip,
  eLeaveSetLevelParam,
  eLeaveShow,
  eLeaveHide,
  eLeaveClearToFind,
  eLeaveSetToFind,
};

// A text reference of a param. In the two objective records m_bRepeat means "clear": the
// objective text is removed instead of set.
struct LevelText {
  int m_nTextId;  // -1 none
  BYTE m_bRepeat;
  int m_nReserved;
  BYTE m_bShown;
};

// Delays in ticks of 1/30 s.
struct LevelAmbientSound {
  float m_fMinDelay;
  float m_fMaxDelay;
  WORD m_wSound;  // 0xFFFF none
  // Registered looping and started once.
  BYTE m_bLoop;
  // Not in the file; saved with the progress.
  BYTE m_bDone;
};

struct LevelExit {
  DWORD m_nSubObject;
  // A destination equal to the world's level count ends the game.
  DWORD m_nDestination;
};

struct LevelStar {
  Vec3 m_vPosition;  // scene coordinates
  DWORD m_nFlags;    // SUBOBJECT_* bits
  float m_fFade;
};

// The common head of every param record; the kinds append their own tail. Records are
// allocated zeroed and hold nothing that needs destroying but the actions and the exit sounds,
// which the level frees.
struct LevelParam {
  BYTE m_bNoMissClickPenalty;
  DWORD m_nZoomMode;
  BYTE m_bCameraFixed;
  BYTE m_bPanReversed;
  // Also stops the hint charge and disables the hint button.
  BYTE m_bMenubarHidden;
  BYTE m_bToolbarHidden;
  float m_fExtraZoom;
  // The toolbar's animation speeds are multiplied by it while the param runs.
  float m_fScaleFactor;
  BYTE m_bStartViewReversed;
  WORD m_wHintSound;
  LevelText m_hintText;
  // Shown behind the param's waiting text when not empty; always terminated.
  char m_szBackground[LEVEL_BACKGROUND_SIZE];
  LevelText m_introText;
  LevelText m_objectiveOnEnter;
  CLevelAction* m_enterActions[LEVEL_ENTER_ACTION_COUNT];
  LevelText m_failureText;
  WORD m_wFailureSound;
  LevelText m_leaveText;
  LevelText m_objectiveOnLeave;
  CLevelAction* m_leaveActions[LEVEL_LEAVE_ACTION_COUNT];
  LevelAmbientSound m_ambient[LEVEL_AMBIENT_COUNT];
  // One per exit of the level.
  WORD* m_pExitSounds;
  BYTE m_bExitStateKeepsKind8;
};

struct AmbientTimer {
  float m_fTimer;
  float m_fDelay;
};

class CLevel : public CScreen {
 public:
  // Type eTypeLevel, state LEVEL_STATE_START, no current star.
  CLevel(SharedInfos* pSharedInfos, WORD wIndex);
  ~CLevel() override;
  // It owns its records and names its param count by reference: never copied.
  CLevel(const CLevel&) = delete;
  CLevel& operator=(const CLevel&) = delete;

  // The screen's meshes, then the star table of [STARS] STARS_COUNT_PER_LEVEL.
  HRESULT Create() override;
  // Every param with its actions and exit sounds, the exits, the text queue and the stars,
  // then the screen's.
  HRESULT Release() override;
  void Update() override;
  void Render() override;
  // "%s_level_%d.obj.3dx" and ".col.3dx" from the packer, then the stars when none is current.
  HRESULT LoadObjects() override;
  HRESULT UnloadObjects() override;
  HRESULT SaveState(CStream* pStream) override;
  HRESULT SaveProgress(CStream* pStream) override;
  // Counts and indexes are bounded by the level and by the bytes the stream holds; a stream
  // they refuse fails the load.
  HRESULT LoadState(CStream* pStream) override;
  HRESULT LoadProgress(CStream* pStream) override;
  // The screen definition, the level head and every param head; the kinds then read their
  // own part. 0x80000001 at a short read or any value the level cannot hold.
  HRESULT ReadDefinition(CStream* pStream) override;
  // The current param's answers; a level without params answers the defaults.
  int GetZoomMode() override;
  bool IsZoomLocked() override;
  float GetMaxZoom() override;
  float GetScaleFactor() override;
  bool IsMissClickPenaltyOff() override;
  bool IsCameraFixed() override;
  bool IsPanReversed() override;
  bool IsMenubarHidden() override;
  bool IsToolbarHidden() override;
  bool IsHintChargeStopped() override;
  bool IsHintDisabled() override;
  // Registers the failure, ambient and exit sounds of the current param.
  void OnStartLevel() override;
  // Reason LEVEL_STATE_START starts the current param fresh.
  HRESULT OnEnterLevel(int iReason) override;
  void OnLeaveLevel() override;
  bool IsStartViewReversed() override;
  bool IsAlignedRight() override;
  bool IsAlignedBottom() override;

  // The kinds answer these with their own values.
  virtual int GetTutorialIndex();
  virtual bool IsTutorialRepeated();
  virtual bool HasNoStars();
  virtual bool IsStarTimeBonusOff();
  virtual bool IsHintEnabled();
  // The kinds make m_nParams zeroed records of their own type (MakeParams) and answer record i.
  virtual HRESULT AllocParams();
  virtual LevelParam* GetParam(DWORD i);
  // Hides the countdown and clears the failure; the scene starts it for its search states.
  virtual void StartTimer(DWORD nSeconds);
  virtual void OnParamFailed();
  // Ends the ambient sounds of the current param, then the world's FinishGame.
  virtual void FinishGame();
  // Non-zero while the kind's transition runs.
  virtual int UpdateGameFlow();
  virtual void RenderExits();
  virtual HRESULT PrepareLeave();
  virtual HRESULT OnHintCharged();
  // After the world took a hint: a new star when the hints run low.
  virtual void UseHint();
  virtual int GetFirstTutorialPage();
  virtual int GetLastTutorialPage();
  virtual bool IsTutorialPageSkipped(int nPage);
  // The world passes the current record's seen bytes and the tutorial asked for.
  virtual void StartTutorial(const BYTE* pSeen, int nId);
  virtual bool HasPrevTutorialPage();
  virtual HRESULT PrevTutorialPage();
  virtual bool HasNextTutorialPage();
  virtual HRESULT NextTutorialPage();
  virtual void ShowTutorialPage();
  virtual void RenderTutorialPage();
  virtual void RenderObjective();
  virtual bool IsViewScrollable();
  // The mesh whose groups the toolbar draws as the pictures of this level's objects.
  virtual C3DObject* GetToolbarPictures();

  // The text queue: QueueText answers the new count, PeekNextText the first id or -1.
  DWORD QueueText(int nId);
  int PeekNextText() const;
  void PopNextText();
  // Offers the param's hint text to the waiting popup (i = -1: the current param).
  int GetHintText(int i);
  void UpdateAmbientSounds();
  void ResetAmbientSounds();
  void PlaceStars();
  void UpdateStars();
  void ShowNextStar();
  void RenderStar();
  void RenderStarMarker();
  void RenderStarBackground(float fHeight);
  // The star behind the tutorial popup's text, the text's first page above the middle of the
  // screen and its second page below.
  void RenderTutorialText();
  // Draws the tutorial popup; true when a page of it is on screen.
  bool IsTutorialTextShown();
  // 0 when they took the click, else 0x80000001.
  HRESULT ClickStar(float x, float y);
  HRESULT ClickExit(float x, float y);
  // The seen byte of this level's tutorial set in the current save-slot record, or null when
  // there is no record or the index names no set.
  BYTE* TutorialSeenEntry();

  // The param count lives in the definition value the level head replaces.
  DWORD& m_nParams;
  void* m_pParams;
  DWORD m_nCurrentParam;
  DWORD m_nLevelState;
  LevelExit* m_pExits;
  DWORD m_nExits;
  int m_nHintText;
  int* m_pTextQueue;
  DWORD m_nTextQueue;
  BYTE m_bParamDone;
  BYTE m_bParamFailed;
  AmbientTimer m_afAmbient[LEVEL_AMBIENT_COUNT];
  LevelStar* m_pLevelStars;
  WORD m_wCurrentStar;  // 0xFFFF none
  float m_fStarAngle;
  WORD m_wStarCount;

 protected:
  // The record type of a kind: m_nParams zeroed records, freed by the level.
  template <typename Param>
  HRESULT MakeParams() {
    static_assert(std::is_base_of<LevelParam, Param>::value && std::is_trivially_destructible<Param>::value,
                  "a param record");
    FreeParams();
    Param* params = new (std::nothrow) Param[m_nParams]();
    if (!params) return (HRESULT)0x80000002;
    m_pParams = params;
    m_pfnDeleteParams = [](void* p) { delete[] static_cast<Param*>(p); };
    m_pfnParamAt = [](void* p, DWORD i) -> LevelParam* { return static_cast<Param*>(p) + i; };
    return 0;
  }
  template <typename Param>
  Param* ParamAt(DWORD i) {
    return m_pParams && i < m_nParams ? static_cast<Param*>(m_pParams) + i : nullptr;
  }
  // GetParam of the current param; null when the level has none.
  LevelParam* CurrentParam();
  // A byte of the current param, false without one.
  bool CurrentFlag(BYTE LevelParam::*pField);
  CHiddenObjectsWorld* World() const;

 private:
  HRESULT ReadLevelHead(CStream* pStream);
  HRESULT ReadParamHead(CStream* pStream, LevelParam* pParam);
  // Every param with its actions and exit sounds.
  void FreeParams();
  void FreeLevel();
  void RunEnterActions(LevelParam* pParam);
  void RunLeaveActions(LevelParam* pParam);
  void CheckTooltipsCompleted();
  void DrawAmbientDelays(LevelParam* pParam);
  void AdjustHintsOnStart(bool bFresh);
  void FinishFades();
  // A random value from the shared generator: in [a, b), or an index below n.
  float RandomBetween(float a, float b);
  DWORD RandomIndex(DWORD n);
  // The rectangle of the background the stars are placed in.
  void StarArea(float* pLeft, float* pTop, float* pRight, float* pBottom);
  // Where star i lies on the screen, through the camera.
  Vec3 StarScreenPoint(const LevelStar& star);
  // The tutorial page one step on (+1) or back (-1) past the skipped pages.
  int64_t TutorialStepFrom(int64_t nStep, int nDirection);
  bool ReallocStars(WORD wCount);

  // How the records MakeParams made are freed and reached, whatever the kind.
  void (*m_pfnDeleteParams)(void*);
  LevelParam* (*m_pfnParamAt)(void*, DWORD);
};

// One LevelText of a level, tooltip or profile stream: i32 id, byte repeat, i32 reserved,
// byte shown. False at a short read or write.
bool ReadLevelText(CStream* pStream, LevelText* pText);
bool WriteLevelText(CStream* pStream, const LevelText& text);
