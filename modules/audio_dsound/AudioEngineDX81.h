// The audio module over DirectSound 8: the device, the 16-bit stereo 44.1 kHz mix format and
// a 3D listener that neither rolls off nor shifts pitch.
#pragma once

#include <dsound.h>
#include <windows.h>

#include "audio/AudioEngine.h"

// Published through SharedInfos m_pAudioDeviceInfos for the sounds.
struct AudioDeviceInfosDX81 {
  IDirectSound8* m_pDS;
  DWORD m_dwApply;  // how 3D settings apply: DS3D_IMMEDIATE
  IDirectSound3DListener* m_pListener;
  DS3DLISTENER m_listener;
};

class CAudioEngineDX81 : public CAudioEngine {
 public:
  explicit CAudioEngineDX81(SharedInfos* pSharedInfos);
  ~CAudioEngineDX81() override;

  // 0x80000001 when any step fails; the world then runs without sound.
  HRESULT Load(HWND hWnd) override;
  // Deletes the remaining sounds, then lets the listener and the device go.
  HRESULT Unload() override;
  CSound* CreateSound(DWORD dwKind, DWORD dwOptions) override;

  AudioDeviceInfosDX81 m_audioDeviceInfos;

 private:
  HRESULT SetPrimaryBufferFormat(WORD wChannels, DWORD dwFrequency, WORD wBitRate);
  HRESULT Get3DListenerInterface();
};
