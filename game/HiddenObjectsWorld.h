// The hidden-object game's world: it owns every element of the game, the levels and tooltips
// of the construction file, the labels and the timer and the game data, loads them in its
// numbered steps, runs the screens as one state machine and carries out the game's flow.
#pragma once

#include "List.h"
#include "ManagedWorld.h"
#include "MathTypes.h"
#include "ScreenState.h"

class CBackground;
class CBubbleText;
class CLabels;
class CMenuDialog;
class CPopupText;
class CTimer;
class CStream;
struct ConstructFile;
struct GameData;

// Elements that other parts of the game bring; the world holds them by pointer.
class CBorders;
class CFlashlight;
class CHint;
class CInertiaPosition;
class CLevel;
class CMoreBonus;
class CMoreGames;
class CParticules;
class CScreenLayeredMenu;
class CStars;
class CToolbar;
class CTooltip;
class CTouchScreen;
class CWebScoring;
struct LevelText;

// The extra-object kinds of the time-attack keys, by their number.
#define TIME_ATTACK_KIND_COUNT 4
// Names of the time-attack kinds in the external params' keys.
extern const WCHAR* const g_aszTimeAttackKindNames[TIME_ATTACK_KIND_COUNT];

class CHiddenObjectsWorld : public CManagedWorld {
 public:
  // The game data is allocated and published here; no game is chosen (play mode 3).
  CHiddenObjectsWorld();
  // Whatever the world still owns, then the game data.
  ~CHiddenObjectsWorld() override;

  // ---- Load, prepare and unload ----
  // The 35 numbered steps; the design size arguments are ignored, the game gives its own.
  HRESULT Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
               int orientation, const WCHAR* dataPath, WORD designWidth, WORD designHeight) override;
  // The construction file, its levels and tooltips, the labels, the timer and the tutorial
  // table (load step 029).
  virtual HRESULT OnPrepareGame();
  // Options saved; the profile saved only after a load that completed with a game chosen;
  // then everything released in order. Safe after a failed or partial load, and twice.
  HRESULT Unload() override;

  HRESULT OnEvent(int event) override;
  // The identity, prefetch.params, the raw folder, then options.sav (ReadOptions).
  HRESULT LoadOptions(const WCHAR* appName) override;
  // options.sav replaced whole, or left as it was and 0x80000001.
  HRESULT SaveOptions() override;

  // ---- Pointer and keys ----
  HRESULT OnPointerDown(float x, float y, int id) override;
  HRESULT OnPointerMove(float x, float y, int id) override;
  HRESULT OnPointerCancel() override;
  HRESULT OnPointerUp(float x, float y, int id) override;
  HRESULT OnPinch() override;
  HRESULT OnZoomStep(float step) override;

  // A finished game whose time the score service has not had yet: the menu offers the upload.
  virtual bool HasScoresToUpload();

  // ---- Levels, tooltips, the head-up display and the camera ----
  // What the levels, their actions, the toolbar and the hint ask of the world.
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

  // ---- Members, in the order of the game's design ----
  int m_nState;
  int m_nPreviousState;
  int m_nNextState;
  BYTE m_bCreditsEntering;
  float m_fCreditsScroll;
  Vec3 m_creditsSize;
  CInertiaPosition* m_pInertiaCredits;
  Vec3 m_vLastPointer;
  Vec3 m_vPressPointer;
  float m_fPinchDistance;
  // The camera over the current level's picture.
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
  BYTE m_bTiltCalibrated;
  // Reference x, reference y, last x, last y of the accelerometer.
  float m_vTilt[4];
  float m_fAbuseTimer;
  float m_fAbuseRemaining;
  BYTE m_nAbuseCount;
  int m_nRequestedLanguage;  // 12: none
  CInertiaPosition* m_pInertiaMain;
  CWebScoring* m_pWebScoring;
  CHint* m_pHint;
  CStars* m_pStars;
  CToolbar* m_pToolbar;
  CBorders* m_pBorders;
  CBackground* m_pBackground;
  CParticules* m_pParticules;
  CFlashlight* m_pFlashlight;
  CBubbleText* m_pBubbleText;
  CTouchScreen* m_pTouchScreen;
  // Open only while their screens are shown.
  CMoreGames* m_pMoreGames;
  CMoreBonus* m_pMoreBonus;
  CScreenLayeredMenu* m_pMenuIntro;
  CScreenLayeredMenu* m_pMenuOutro;
  CScreenLayeredMenu* m_pMenuCurrent;
  CMenuDialog* m_pMenuDialog;
  // One per construction entry; an entry stays null until its level was made, so a load that
  // failed half-way leaves nulls behind.
  CLevel** m_ppLevels;
  DWORD m_nLevelCount;
  int m_nCurrentLevel;
  int m_nSelectedLevel;
  int m_nSelectedParam;
  int m_nLevelBusy;
  CTooltip** m_ppTooltips;
  DWORD m_nTooltipCount;
  int m_nTooltipBusy;
  CLabels* m_pLabels;
  CTimer* m_pTimer;
  CList m_listLegals;
  CPopupText* m_pPopupTextWaiting1;
  int m_nLevelTextIndex;
  CPopupText* m_pPopupTextWaiting2;
  CPopupText* m_pPopupTextIngame;
  // The tutorial pages' popup, which the levels' tutorial pages draw.
  CPopupText* m_pPopupTextTuto;
  WCHAR* m_pCreditsText;
  int m_nLanguage;  // 12: none chosen
  float m_fMusicVolume;
  float m_fSoundVolume;
  WORD m_nBrightness;  // 0xFFFF: the external params' default brightness

  // Set by the last step of a load: only a world that finished loading writes a profile.
  BYTE m_bLoadCompleted;

 protected:
  // The steps of Load, in order; each logs its own line and its failure.
  HRESULT LoadWorldAndExternals(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable,
                                bool vsync, int orientation, const WCHAR* dataPath);
  HRESULT LoadFontAndScreenshot();
  HRESULT LoadAudioManagers();
  HRESULT LoadMenuDialogFile();
  HRESULT LoadStringsAndLanguage();
  HRESULT LoadBrightness();
  HRESULT LoadWebScoringAndSettings();
  void LoadMoreGamesParams();
  HRESULT LoadHudElements();
  HRESULT LoadScreenEffects();
  HRESULT LoadMenuScenes();
  HRESULT LoadPopupTexts();
  HRESULT PrepareGame();
  void LoadTimeAttackExtras();
  void LoadProfiles();

  // One step's log line, written with the log off.
  void LogStep(const WCHAR* szName, int iStep) const;
  // "# CHiddenObjectsWorld::Load failed! <class> error" with the log off; always 0x80000001.
  HRESULT FailStep(const WCHAR* szWhat) const;
  // The "is missing" line of a data file of the load, with the log off; 0x80000001.
  HRESULT FailMissing(const WCHAR* szOperation, const WCHAR* szName) const;
  // "<raw folder><name>" into the scratch buffer, and the stream of that ".raw" file, or null
  // with the "is missing" line of the operation.
  CStream* OpenRawData(const WCHAR* szOperation, const WCHAR* szName);

  // OnPrepareGame's stages.
  HRESULT MakeLevels(const ConstructFile& file);
  HRESULT MakeTooltips(const ConstructFile& file);
  HRESULT MakeLabelsAndTimer();
  HRESULT ReadTutorialTable();
  // A level or tooltip of a construction type code, or null for a code the game does not make.
  virtual CLevel* NewLevel(DWORD nType, WORD wIndex);
  virtual CTooltip* NewTooltip(DWORD nType, WORD wIndex);

  // Unload's stages.
  void ReleaseElements();
  void ReleaseLevelsAndTooltips();
  void FreeLevelTimes();
  HRESULT ReleasePopupTexts();

  GameData* Data() const;
};

// The game world behind a shared record, or null.
CHiddenObjectsWorld* GameWorld(SharedInfos* pSharedInfos);
