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
struct LevelText;

// Screen states the levels and the camera look at.
enum ScreenState {
  eStatePlay = 33,
};
// Above it the current level is on screen.
#define SCREEN_STATE_LAST_MENU 30

class CMenuDialog;
class CStream;
class CWebScoring;
struct ProfileWorldFields;
struct SaveSlotRecord;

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

  // ---- What the menu asks of the game's flow ----
  virtual void SetSoundVolume(float fVolume);
  virtual void SetMusicVolume(float fVolume, bool bStart);
  virtual void OnBackToMenu();
  virtual void ResumePlay();
  // -1 without a current level.
  virtual int StartTutorial(int nId);
  // A web address to open once the player confirms quitting; null opens the one kept.
  virtual void OpenUrl(const WCHAR* szAddress);
  virtual void Quit();
  virtual void RequestLanguage(int nLanguage);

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

 protected:
  // The profile body's parts.
  HRESULT CheckProfileCounts(CStream* pStream);
  // 0 when the indexes name levels and params of this world; strings below -1 become none.
  HRESULT CheckProfileFields(ProfileWorldFields* pFields);
  HRESULT SaveProfileWorld(CStream* pStream);
  HRESULT LoadProfileWorld(CStream* pStream);
};

// The game world behind a shared record, or null.
CHiddenObjectsWorld* GameWorld(SharedInfos* pSharedInfos);
