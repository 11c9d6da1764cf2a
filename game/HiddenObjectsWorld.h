// The hidden-object game's world.
#pragma once

#include "ManagedWorld.h"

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
