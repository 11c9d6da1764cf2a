// The one looping music, started and stopped by its volume.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;
class CSound;
class CAudioEngine;

class CMusicManager : public CRootObject {
 public:
  explicit CMusicManager(SharedInfos* pSharedInfos);
  ~CMusicManager() override;

  // Creates the sound and loads [MUSIC] MUSIC_FILE_NAME of the game params from the data path.
  virtual HRESULT Load();
  virtual HRESULT Release();
  // v = -1 keeps the stored volume; 0 stops a playing music when stopAtZero is set, any other
  // volume starts it when it is not playing.
  void SetVolume(float v, bool stopAtZero);

  SharedInfos* m_pSharedInfos;
  CSound* m_pSound;
  float m_fVolume;

 private:
  CAudioEngine* AudioEngine() const;
};
