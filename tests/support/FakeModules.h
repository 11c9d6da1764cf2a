// Audio and network module doubles whose Load answers as scripted, and registrations for
// them and for the renderer double.
#pragma once

#include "audio/AudioEngine.h"
#include "net/NetworkEngine.h"

class CWorld;

class FakeAudioEngine : public CAudioEngine {
 public:
  using CAudioEngine::CAudioEngine;
  HRESULT Load(HWND) override { return loadResult; }
  HRESULT Unload() override { return 0; }
  CSound* CreateSound(DWORD, DWORD) override { return nullptr; }
  HRESULT ReleaseSound(CSound*) override { return (HRESULT)0x80000001; }
  static HRESULT loadResult;
  static int alive;
  ~FakeAudioEngine() override { --alive; }
};

class FakeNetworkEngine : public CNetworkEngine {
 public:
  using CNetworkEngine::CNetworkEngine;
  HRESULT Load(HWND) override { return loadResult; }
  HRESULT Unload() override { return 0; }
  static HRESULT loadResult;
  static int alive;
  ~FakeNetworkEngine() override { --alive; }
};

// Registers the doubles as MODULE_AUDIO "DX81" and MODULE_NETWORK "OS"; a null create
// callback result is scripted with the flags.
HRESULT RegisterFakeAudio(CWorld* pWorld, bool createFails = false);
HRESULT RegisterFakeNetwork(CWorld* pWorld, bool createFails = false);
