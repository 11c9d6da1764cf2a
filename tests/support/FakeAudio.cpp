/*
 * Implements sounds that log each request and keep simple flags in place of playing anything, and
 * an engine that hands them out and remembers them in order.
 */
#include "FakeAudio.h"

#include <cstdio>

#include <windows.h>

FakeSound::FakeSound(SharedInfos* si, DWORD kind, DWORD options) : CSound(si) {
  m_dwKind = kind;
  m_dwOptions = options;
}

HRESULT FakeSound::Release() {
  calls.push_back("release");
  ++releases;
  loaded = false;
  playing = false;
  return CSound::Release();
}

HRESULT FakeSound::Play() {
  calls.push_back("play");
  // Playing a sound that never loaded is recorded and still answers 0, but IsPlaying stays false.
  if (loaded) playing = true;
  return 0;
}

HRESULT FakeSound::Stop() {
  calls.push_back("stop");
  playing = false;
  return 0;
}

HRESULT FakeSound::SetVolume(float v) {
  calls.push_back("volume");
  ++setVolumeCalls;
  volume = v;
  return 0;
}

HRESULT FakeSound::SetLooping(bool looping) {
  calls.push_back(looping ? "loop 1" : "loop 0");
  if (looping)
    m_dwOptions |= SOUND_OPTION_LOOPING;
  else
    m_dwOptions &= ~SOUND_OPTION_LOOPING;
  return 0;
}

HRESULT FakeSound::LoadSoundFromFile(const WCHAR* szPath, bool bFlag) {
  calls.push_back("load");
  path = szPath ? szPath : u"";
  CSound::LoadSoundFromFile(szPath, bFlag);
  // The file is opened only to see whether it exists; a null path counts as a failed load.
  FILE* file = szPath ? _wfopen(szPath, u"rb") : nullptr;
  loaded = file != nullptr;
  if (file) fclose(file);
  return loaded ? 0 : (HRESULT)0x80000001;
}

CSound* FakeSoundEngine::CreateSound(DWORD kind, DWORD options) {
  // With failAfter at 2 the first two calls succeed and the third returns null.
  if (failAfter >= 0 && (int)made.size() >= failAfter) return nullptr;
  FakeSound* sound = new FakeSound(m_pSharedInfos, kind, options);
  made.push_back(sound);
  return AddNewSound(sound);
}
