// The hidden-object game's world.
#pragma once

#include "ManagedWorld.h"
#include "MathTypes.h"

class CHint;
class CStars;
class CToolbar;
class CLevel;
class CTooltip;
class CTimer;
class CPopupText;
class CParticules;
class CFlashlight;
class CBorders;
class CBackground;
class CMenuDialog;
struct LevelText;

// Screen states the levels and the camera look at.
enum ScreenState {
  eStatePlay = 33,
  eStateAbusePenalty = 35,
};
// Above it the current level is on screen.
#define SCREEN_STATE_LAST_MENU 30

class CStream;
class CWebScoring;

class CHiddenObjectsWorld : public CManagedWorld {
 public:
  CHiddenObjectsWorld();
  ~CHiddenObjectsWorld() override;

  HRESULT OnEvent(int event) override;
  // The identity, prefetch.params, the raw folder, then options.sav (ReadOptions).
  HRESULT LoadOptions(const WCHAR* appName) override;
  // options.sav replaced whole, or left as it was and 0x80000001.
  HRESULT SaveOptions() override;

  HRESULT OnPointerDown(float x, float y, int id) override;
  HRESULT OnPointerMove(float x, float y, int id) override;
  HRESULT OnPointerCancel() override;
  HRESULT OnPointerUp(float x, float y, int id) override;
  HRESULT OnPinch() override;
  HRESULT OnZoomStep(float step) override;

  // A finished game whose time the score service has not had yet: the menu offers the upload.
  virtual bool HasScoresToUpload();

  // ---- Levels, tooltips, the head-up display and the camera ----
  // What the levels, their actions, the toolbar and the hint ask of the world. The game flow
  // carries out the requests it owns; until it does they do nothing.
  virtual void ShowLevelText();
  virtual void ToggleZoom();
  virtual void OnSolve();
  virtual void Pause();
  virtual HRESULT GoToLevel(int nLevel);
  virtual void FinishGame(int bAborted);
  // The objective text: cleared by the record's clear byte, else an id other than -1 is kept;
  // then the menubar's buttons follow.
  virtual void SetLevelTextIndex(const LevelText& text);
  // True without a current level, when its zoom is not free, or when it cannot zoom in.
  virtual bool IsCameraLocked();

  // ---- What the hidden-object scene asks of the world's flow ----
  // Another param of the current level; the flow carries it out.
  virtual void GoToParam(int nParam);
  // The misclick series has reached its count: the penalty screen, deferred.
  virtual void StartAbusePenalty();
  // A click the head-up display left to the level: bTaken is the level's answer. Counts the
  // misses of a series towards the penalty.
  void CountLevelClick(bool bTaken);
  // The click road's end in play: an open items tooltip holding an object makes every scene
  // click a miss; otherwise the current level's OnClick answers. The click is counted.
  HRESULT ClickCurrentLevel(float x, float y);
  // One frame of play: the series' timer grows up to the window.
  void UpdateAbuseTimer();
  // One frame of the penalty screen; true once it is over and the series starts afresh.
  bool StepAbusePenalty();

  // Only the open and close actions call these; an index that names no tooltip does nothing.
  void OpenTooltip(DWORD nIndex);
  void CloseTooltip(DWORD nIndex);
  // Null when the index names nothing.
  CLevel* GetLevel(DWORD nIndex) const;
  CLevel* CurrentLevel() const;
  CTooltip* GetTooltip(DWORD nIndex) const;

  // The camera over the current level's picture.
  void CancelCameraTarget();
  // An eased move to the position (y upwards) and zoom (-1: fit), each constrained first.
  void SetCameraTarget(const Vec3* pPosition, float fZoom);
  // Unless a move runs: the camera reset, constrained with the waiting step and toggle, applied.
  void UpdateCamera();
  // The position at the start corner, fit zoom; answers the level's start-view reversal.
  bool ResetCameraLimits();
  void CameraToQuestionView();
  void CameraToStartView();
  float GetFitZoom(float fWidth, float fHeight, bool bToolbarHidden, bool bMenubarHidden) const;
  float GetFitZoomX(float fWidth, bool bMenubarHidden) const;
  float GetFitZoomY(float fHeight, bool bToolbarHidden) const;
  // The current level's maximum zoom, or the reference ratio when it gives none.
  float GetMaxZoomOf(CLevel* pLevel) const;
  // pBand (the rubber band) may be null.
  void ConstrainCamera(Vec3* pPosition, float* pZoom, float fStep, bool bToggle, float* pBand, bool bHeld);
  // The scene, fit-view and screen-fixed matrices of the game data.
  void ApplyCamera();
  // The camera part of every frame: the drag, the eased move (when the flow allows it), the
  // constraint in play, the matrices, and the rubber band relaxing after a release.
  void RunCameraFrame(const Vec3* pDrag, bool bEasingAllowed);
  // The pointer went down: the band at full strength, and in play the eased move stops.
  void HoldCamera();
  // The menubar width and the toolbar band height the camera leaves free for the level.
  float MenubarWidthFor(CLevel* pLevel) const;
  float ToolbarHeightFor(CLevel* pLevel) const;

  int m_nState;
  float m_fCameraZoom;  // -1: the fit zoom at the next constraint
  float m_fCameraZoomStep;
  BYTE m_bCameraZoomToggle;
  Vec3 m_vCameraPos;
  BYTE m_bPointerHeld;
  float m_fOverscroll;
  BYTE m_bCameraEasing;
  float m_fCameraEase;
  Vec3 m_vCameraTarget;
  float m_fCameraTargetZoom;
  float m_fAutoCenterSpeed;
  CHint* m_pHint;
  CStars* m_pStars;
  CToolbar* m_pToolbar;
  // Made and freed by the world's load, one per construction entry; m_nLevelCount is known
  // before the first level file is read.
  CLevel** m_ppLevels;
  DWORD m_nLevelCount;
  int m_nCurrentLevel;
  CTooltip** m_ppTooltips;
  DWORD m_nTooltipCount;
  int m_nTooltipBusy;
  CTimer* m_pTimer;
  int m_nLevelTextIndex;
  // The tutorial pages' popup, which the levels' tutorial pages draw.
  CPopupText* m_pPopupTextTuto;
  // The effects a level clears when it starts.
  CParticules* m_pParticules;
  // What the scene draws over its picture and the question's navigation buttons.
  CFlashlight* m_pFlashlight;
  CBorders* m_pBorders;
  CBackground* m_pBackground;
  CMenuDialog* m_pMenuDialog;
  // Non-zero while the level's own transition runs; the flow waits for it.
  int m_nLevelBusy;
  // The misclick series: ticks since its first miss (capped at the window), its misses, and
  // the ticks left of the penalty.
  float m_fAbuseTimer;
  BYTE m_nAbuseCount;
  float m_fAbuseRemaining;

  // ---- Profiles, options and the user folder ----
  // "%s/" of the user's data folder (the APPDATA value); 0x80000001 when there is none.
  HRESULT GetAppDataFolder(WCHAR* pszOut);
  // The base folder (each missing folder on its way too), "%s%s/" and "%s%s/%s/", private to
  // the user; a folder that exists already counts as created.
  HRESULT CreateUserFolders(const WCHAR* pszBase, const WCHAR* pszFamily, const WCHAR* pszApplication);
  // "<base>Lyxmere/<app>/<app>.v2.<name>" with its folders made; for reading, a file of the
  // older name "<app>.<name>" is moved to it first, unless a file of the new name exists.
  // 0x80000001, out untouched, without an identity or a user folder.
  HRESULT GetUserFileName(const WCHAR* pszName, bool bForWriting, WCHAR* pszOut);
  // options.sav from its version on, in file order: out-of-range values are clamped, and what
  // was read before a failure stays.
  HRESULT ReadOptions(CStream* pStream);
  HRESULT LoadPrefetchParams();

  int m_nLanguage;  // 12: none chosen
  float m_fMusicVolume;
  float m_fSoundVolume;
  WORD m_nBrightness;  // 0xFFFF: the external params' default brightness
  CWebScoring* m_pWebScoring;
};

// The game world behind a shared record, or null.
CHiddenObjectsWorld* GameWorld(SharedInfos* pSharedInfos);
