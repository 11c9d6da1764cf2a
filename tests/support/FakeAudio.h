// An audio engine double whose sounds record what is asked of them; a sound "loads" when its
// file exists.
#pragma once

#include <string>
#include <vector>

#include "audio/AudioEngine.h"
#include "audio/Sound.h"

class FakeSound : public CSound {
 public:
  FakeSound(SharedInfos* si, DWORD kind, DWORD options);

  HRESULT Release() override;
  HRESULT Play() override;
  HRESULT Stop() override;
  HRESULT Pause() override { return 0; }
  float GetSpeed() override { return 1.0f; }
  HRESULT SetSpeed(float) override { return 0; }
  float GetPan() override { return 0.0f; }
  HRESULT SetPan(float) override { return 0; }
  float GetVolume() override { return volume; }
  HRESULT SetVolume(float v) override;
  bool IsLooping() override { return (m_dwOptions & SOUND_OPTION_LOOPING) != 0; }
  HRESULT SetLooping(bool looping) override;
  bool IsPlaying() override { return playing; }
  HRESULT SetPosition(DWORD) override { return 0; }
  HRESULT Rewind() override { return 0; }
  HRESULT SetPosition3D(float, float, float) override { return 0; }
  HRESULT SetVelocity3D(float, float, float) override { return 0; }
  HRESULT LoadSoundFromFile(const WCHAR* szPath, bool bFlag) override;

  bool loaded = false;
  bool playing = false;
  float volume = 1.0f;
  int setVolumeCalls = 0;
  int releases = 0;
  std::u16string path;  // of the last load asked
  // "load", "play", "stop", "release", "volume", "loop 1" in the order asked.
  std::vector<std::string> calls;
};

class FakeSoundEngine : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  CSound* CreateSound(DWORD kind, DWORD options) override;
  // Sounds made, in order (owned by the engine's list).
  std::vector<FakeSound*> made;
  // CreateSound gives null once this many sounds exist (-1: never).
  int failAfter = -1;
};
