// The game's sound effects, addressed by their index in the sounds table and loaded on first
// use; a sweep unloads those not used since the sweep before.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;
class CSound;
class CAudioEngine;

// Sound states.
#define SOUND_STATE_NOT_LOADED 0
#define SOUND_STATE_USED 1  // added since the last sweep
#define SOUND_STATE_IDLE 2  // loaded, not added since the last sweep

// A sound kind bit of the callers: such a sound keeps its own volume.
#define SOUND_KIND_OWN_VOLUME 0x00000002u

struct SoundEntry {
  CSound* m_pSound;
  DWORD m_nSoundState;
};

class CSoundsManager : public CRootObject {
 public:
  explicit CSoundsManager(SharedInfos* pSharedInfos);
  ~CSoundsManager() override;

  virtual HRESULT Load();
  // Stops every sound and frees the tables; the sounds stay with the audio engine.
  virtual HRESULT Release();

  // Reads the sound names (folder + "_sounds.ascii.ucs2.raw") and makes one sound per name.
  HRESULT OnRawSounds(const WCHAR* folder);
  // Loads the sound when needed and marks it used; the caller plays it.
  HRESULT AddSound(int index, bool loop);
  void UpdateSounds();
  // v = -1 keeps the stored volume.
  void SetVolume(float v);
  // The volume for the idle sounds without storing it (fades).
  void ApplyVolume(float v);

  SharedInfos* m_pSharedInfos;
  SoundEntry* m_pEntries;
  WCHAR* m_pNames;
  WORD* m_pNameOffsets;
  WORD m_nCount;
  float m_fVolume;

 private:
  CAudioEngine* AudioEngine() const;
  // Only names inside the data folder: no "..", no absolute path.
  static bool IsSafeName(const WCHAR* name);
  DWORD m_nEntries;  // entries made, which m_nCount may not reach with over 65,535 names
};
