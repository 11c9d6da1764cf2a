/*
 * Holds the back end's sounds in a reference-counted list. AddNewSound enters them, ReleaseSound
 * drops one reference, and Unload deletes what is still listed; each path calls the sound's
 * Release before deleting it.
 */
#include "audio/AudioEngine.h"

#include "ResultCodes.h"
#include "audio/Sound.h"

CAudioEngine::CAudioEngine(SharedInfos* pSharedInfos) : m_pSharedInfos(pSharedInfos) {}

// The world unloads before it destroys, but a module dropped after a failed load must not
// leave sounds behind either.
CAudioEngine::~CAudioEngine() { CAudioEngine::Unload(); }

HRESULT CAudioEngine::Load(HWND) { return K_OK; }

HRESULT CAudioEngine::Unload() {
  for (void* v = m_plistSounds.GetFirst(); v; v = m_plistSounds.ReleaseCurrent(true)) {
    CSound* sound = static_cast<CSound*>(v);
    sound->Release();
    delete sound;
  }
  return K_OK;
}

HRESULT CAudioEngine::ReleaseSound(CSound* pSound) {
  if (!pSound) return K_FAIL;
  if (m_plistSounds.Release(pSound, false) < 0) return K_OK;
  HRESULT hr = pSound->Release();
  delete pSound;
  return hr;
}

// Takes ownership at once, so a sound that yields null here is already deleted. m_dwKind must be
// set beforehand, as its bit 0 decides sharing: kind 5 is shareable, kind 4 is not.
CSound* CAudioEngine::AddNewSound(CSound* pSound) {
  if (!pSound) return nullptr;
  if (pSound->Create() < 0) {
    pSound->Release();
    delete pSound;
    return nullptr;
  }
  if (m_plistSounds.AddTailShared(pSound, (pSound->m_dwKind & SOUND_KIND_SHAREABLE) != 0) < 0) {
    pSound->Release();
    delete pSound;
    return nullptr;
  }
  return pSound;
}
