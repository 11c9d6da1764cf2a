// The hidden-object game's world.
#pragma once

#include "ManagedWorld.h"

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
