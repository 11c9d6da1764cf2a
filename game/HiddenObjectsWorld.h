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
class CGameObject;
class CKestrinFont;
class CStream;
class IPopupDialog;
struct ConstructFile;
struct ProfileWorldFields;
struct GameData;
struct SaveSlotRecord;
struct TimeAttackChain;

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

  // ---- The frame and the screens ----
  // The update half: the focus freeze, the camera, the fades, the state's own update and the
  // level start rule. Always 0.
  HRESULT Frame() override;
  // The draw half: the state's screen, then the capture and the deferred change.
  void Render() override;
  // At once (defer 0, or developer mode with Control held) or at the end of the render; a click
  // in progress is forgotten either way.
  virtual void SetState(int nState, int bDefer);
  // The pending change, without a capture.
  void ApplyNextState();
  // The mini-games' objective picture.
  virtual void ShowObjective();
  // Open panels first, closed ones last.
  void RenderTooltips();

  // ---- Pointer and keys ----
  // The window layer, then the developer keys.
  HRESULT OnMessage(WindowMessage* pMessage) override;
  HRESULT SetOrientation(int orientation) override;
  HRESULT OnAccelerometer(float x, float y) override;
  HRESULT OnPointerDown(float x, float y, int id) override;
  HRESULT OnPointerMove(float x, float y, int id) override;
  HRESULT OnPointerCancel() override;
  HRESULT OnPointerUp(float x, float y, int id) override;
  // The desktop has no second finger: nothing calls this.
  HRESULT OnPinch() override;
  // Two fingers: the zoom focus between them and a zoom step from the change of their distance.
  HRESULT OnPinch(float x1, float y1, float x2, float y2);
  HRESULT OnZoomStep(float step) override;
  // 0 when a tooltip's zone or panel took the click, else 0x80000001.
  HRESULT OfferClickToTooltips(float x, float y);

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

  // ---- The game's flow ----
  // The same level restarts at that param.
  virtual void GoToParam(int nParam);
  // 0x80000001 and nothing changed when the profile cannot be read.
  virtual HRESULT OnNewGame(DWORD nMode);
  virtual HRESULT OnContinueGame(DWORD nMode);
  virtual HRESULT OnPlayBonus(int nLevel);
  virtual void OpenMoreBonus();
  virtual void RequestLanguage(int nLanguage);
  virtual void ResumePlay();
  virtual void OnLevelEndMenuClosed();
  virtual void OnBackToMenu();
  // -1 without a current level.
  virtual int StartTutorial(int nId);
  // A web address to open once the player confirms quitting; null opens the one kept.
  virtual void OpenUrl(const WCHAR* szAddress);
  virtual void Quit();
  virtual void SetSoundVolume(float fVolume);
  virtual void SetMusicVolume(float fVolume, bool bStart);
  // The level start of the loading states: a resume of the current level or a fresh start.
  void StartLevel(int nLevel);
  CScreenLayeredMenu* LoadMenuIntro();
  CScreenLayeredMenu* LoadMenuOutro();
  HRESULT ChangeLanguage(int nLanguage);
  HRESULT ReloadFontPages(DWORD dwModeFlags, CKestrinFont* pFont, DWORD dwBits, SharedInfos* pSharedInfos);
  // The next queued text of the level or of a tooltip into the in-game popup, and the state.
  HRESULT ShowIngameText(int nState);
  // The selected param's waiting text into its popup.
  HRESULT ShowWaitingText();
  // The panels, which the panels' own code brings; until then they cannot be made.
  virtual HRESULT CreateMoreGames(int nLanguage);
  virtual void DestroyMoreGames();
  virtual HRESULT CreateMoreBonus(int nLanguage);
  virtual void DestroyMoreBonus();
  // Time out in the timed mode: the param starts over with what it found undone.
  virtual void OnParamFailed();
  virtual HRESULT UseItemOnTooltip(int nObject);

  // ---- Credits and legals ----
  // A text table joined into one text, one entry a line, into a buffer of CREDITS_TEXT_SIZE.
  HRESULT OnWhoisTextEx(const WCHAR* szName, WCHAR* pBuffer);
  HRESULT LoadCredits(int nLanguage);
  HRESULT Load_Legals(int nLanguage);
  void UnloadLegals();
  void UpdateCredits();
  void UpdateLegals();
  void RenderCreditsText();
  void RenderLegalLines();

  // ---- Profiles ----
  // A profile body into the record and, when full (and the record is in use, or forced), into
  // the world. On any failure the record and the world stay as they were.
  HRESULT LoadProfile(CStream* pStream, SaveSlotRecord* pRecord, bool bFull, bool bForce);
  HRESULT SaveProfileData(CStream* pStream, SaveSlotRecord* pRecord);
  virtual HRESULT LoadProfileFile(DWORD nMode, int nSlot, bool bFull);
  // The file replaced whole, or left as it was and 0x80000001.
  virtual HRESULT SaveProfileFile(DWORD nMode, int nSlot);
  // 0 at once in bonus play.
  virtual HRESULT SaveProfile(int nSlot, DWORD nMode);
  // A new game: the virgin profile into the world, its play and level times into the slot.
  virtual HRESULT OnLoadVirginProfile(DWORD nMode, int nSlot);
  // Empties the slot's file and clears its record (and its name, when asked).
  virtual HRESULT ResetProfile(DWORD nMode, int nSlot, bool bClearName);
  // One frame of play into the record and into the current level's time.
  virtual void AddPlayTime(DWORD nMode, int nSlot);

  // ---- The world's own share of a profile (its levels, tooltips and head-up display) ----
  virtual DWORD GetLevelCount() const;
  virtual DWORD GetTooltipCount() const;
  // The params of that level; 0 for an index that names none.
  virtual DWORD GetLevelParamCount(DWORD nLevel) const;
  virtual CMenuDialog* GetMenuDialog() const;
  // The values a profile keeps between the level times and the state blocks.
  virtual void GetProfileFields(ProfileWorldFields* pOut);
  // The values into the world; the second waiting popup shows its string when it has one, else
  // the in-game popup shows its own.
  virtual void SetProfileFields(const ProfileWorldFields& fields);
  // The four popups cleared, and no level text.
  virtual void ClearProfilePopups();
  // The hint, the toolbar, the timer, then every persistent tooltip's and level's state.
  virtual HRESULT SaveProfileStates(CStream* pStream);
  virtual HRESULT LoadProfileStates(CStream* pStream);
  // With a current level: its progress, then every tooltip's (whose results do not count);
  // loading restarts a scene's ambient sounds.
  virtual HRESULT SaveProfileProgress(CStream* pStream);
  virtual HRESULT LoadProfileProgress(CStream* pStream);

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
  // What the popups ask of the menu dialog shown with them.
  IPopupDialog* m_pPopupDialog;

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
  HRESULT LoadMenuScene(int iMenu, CScreenLayeredMenu** ppMenu);
  HRESULT LoadMenuScenes();
  HRESULT LoadPopupTexts();
  // The background, bubble, speakers, dialog and text callback a popup draws with.
  void GivePopupParts(CPopupText* pPopup);
  HRESULT PrepareGame();
  void LoadTimeAttackExtras();
  // The time-attack chain of a scene's param; the scene's own code knows its search states, and
  // a level without them has none (false).
  virtual bool GetTimeAttackChain(CLevel* pLevel, DWORD nParam, TimeAttackChain* pChain);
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
  void LogPrepareStage(int iStage) const;
  // Create, then the definition from "_<family>_<index>.raw" of the raw folder.
  HRESULT ReadObjectFile(CGameObject* pObject, const WCHAR* szFamily, DWORD nIndex);
  HRESULT MakeLevels(const ConstructFile& file);
  HRESULT MakeTooltips(const ConstructFile& file);
  HRESULT MakeLabelsAndTimer();
  // The object's models, or the log line that names the model file.
  HRESULT LoadObjectModels(CGameObject* pObject, const WCHAR* szFamily);
  HRESULT ReadTutorialTable();
  // A level or tooltip of a construction type code, or null for a code the game does not make.
  virtual CLevel* NewLevel(DWORD nType, WORD wIndex);
  virtual CTooltip* NewTooltip(DWORD nType, WORD wIndex);

  // The flow's helpers.
  const WCHAR* StringOf(int iIndex) const;
  SaveSlotRecord* CurrentRecord() const;
  void ResumeLevel(CLevel* pLevel);
  void StartLevelFresh(CLevel* pLevel, int nLevel);
  void EnterLevel(CLevel* pLevel);
  void RegisterLevelSounds(CLevel* pLevel);
  void ResetTooltips();
  void PlayLevelSound(WORD wSound);
  CScreenLayeredMenu* ShowMenuScene(CScreenLayeredMenu* pMenu);
  int PopQueuedTooltipText();

  // The text screens' helpers.
  WCHAR TextSymbol(WCHAR wChar) const;
  WCHAR WrapBreakCharacter() const;
  void TextFileName(WCHAR* szOut, size_t nCapacity, int nLanguage, const WCHAR* szPart) const;
  HRESULT MakeLegalLines(const WCHAR* pText, const WORD* pOffsets, DWORD nEntries);
  void AddCreditsInertia();
  void ShowCloseButtonOnly();

  // The state machine's helpers.
  bool IsFadeOver() const;
  // The frame timer ticks, so a load's time does not enter the next frame, and queued input
  // is dropped.
  void TickAndBlock();
  void HostEvent(int nEvent);
  // The menu parallax from the pointer, and the menu scene's slide target with it.
  void ParallaxFromPointer(bool bSlideTarget);
  void RunCommonCamera();
  void UpdateState();
  // A popup's frame with the nav buttons for it: still open (4) or what closed it.
  int PopupFrame(CPopupText* pPopup);
  virtual void UpdatePanel();
  // The level-end menu's close button: the web-score prompts, or back to the play page.
  void CloseLevelEndMenu();
  void UpdatePlay();
  void UpdateTutorial();
  void RenderScreenshot();
  void RenderLoadingScreen();
  void RenderState();
  void RenderLogo();
  void RenderLoadMenu();
  void RenderMainMenu();
  // The menu dialog's result and the clicked bar button of the main menu.
  void AnswerMainMenu(int nResult, int nBarButton);
  void ApplyRequestedLanguage();
  void RenderLoadPanel();
  void RenderPanel();
  virtual void RenderOpenPanel();
  void RenderLoadCredits();
  void RenderCredits();
  void RenderLoadLegals();
  void RenderLegals();
  void RenderLoadMenuFromLevel();
  void RenderPopup(CPopupText* pPopup, bool bFade, bool bLevelBackground);
  void RenderWaitingText();
  void RenderLevelStart();
  void RenderPlay();
  void RenderTimedBar();
  // The level's queued texts, the scene's question and the first tutorial page.
  void RenderPlayTexts(CLevel* pLevel);
  virtual void RenderSceneQuestion(CLevel* pLevel);
  // The capture and the deferred change, the touch marks and the darkening without focus.
  void RenderTail();
  void PrintOverlayLine(WCHAR* szLine, float x, float y, DWORD dwFlags, float fScale);
  void RenderDeveloperOverlay();
  virtual void FormatSceneOverlayLine(CLevel* pLevel, WCHAR* szOut, int nCapacity);

  // The pointer's helpers.
  // The click road of a release in play: true when something took it.
  bool OfferClick(CLevel* pLevel, float x, float y, bool bClick);
  virtual CTooltip* SceneHeldTooltip(CLevel* pLevel);
  // The misclick series of the scene: a hit restarts it, misses close together end in the
  // penalty.
  void CountMisclick(CLevel* pLevel, bool bTaken);
  bool CameraTakesZoom() const;
  void OnDeveloperKey(int nKey);
  void OnDeveloperEscape();
  virtual void ReplayIntroSway();
  // The current level again from the profile, saved first or not.
  void RestartFromProfile(bool bSaveFirst);
  void FinishWithSetTime();
  virtual void SolveLevel(CLevel* pLevel);

  // The level's closing text stands over the menu this frame.
  BYTE m_bOverlayIngameText;

  // Unload's stages.
  // The profile of a game in progress, only after a load that completed.
  void SaveGameOnUnload();
  void ReleaseTextScreens();
  void ReleaseElements();
  void ReleaseLevelsAndTooltips();
  void FreeLevelTimes();
  HRESULT ReleasePopupTexts();

  GameData* Data() const;

  // The profile body's parts.
  HRESULT CheckProfileCounts(CStream* pStream);
  // 0 when the indexes name levels and params of this world; strings below -1 become none.
  HRESULT CheckProfileFields(ProfileWorldFields* pFields);
  HRESULT SaveProfileWorld(CStream* pStream);
  HRESULT LoadProfileWorld(CStream* pStream);
};

// The credits text's buffer, in wide characters.
#define CREDITS_TEXT_SIZE 4096

// A popup has text unless it has no current page, no next page and an empty page.
bool PopupHasText(const CPopupText* pPopup);
// The credits scroll brought back into [-loop, loop] by whole turns of 2 loops.
float WrapCreditsScroll(float fScroll, float fLoop);

// A release this far from its press is a click, or ends a pan; exactly 3 units is neither.
bool IsClickRelease(float fDistance);
bool IsPanRelease(float fDistance);

// The game world behind a shared record, or null.
CHiddenObjectsWorld* GameWorld(SharedInfos* pSharedInfos);
// An address the shell may open: "http://" or "https://" and something after it.
bool IsWebAddress(const WCHAR* szAddress);
