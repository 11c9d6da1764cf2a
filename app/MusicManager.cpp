/*
 * Keeps one looping sound and lets its volume decide whether it plays. Load creates the sound and
 * fills it from a file without starting it; the first SetVolume with a non-zero volume plays it.
 * Release hands the sound back to the engine, which is looked up anew through the shared infos at
 * each call.
 */
#include "MusicManager.h"

#include "Log.h"
#include "ManagedWorld.h"
#include "Params.h"
#include "ResultCodes.h"
#include "WideText.h"
#include "audio/AudioEngine.h"
#include "audio/Sound.h"

namespace {

// The music's kind word: a caller bit, so the sound effects' volume leaves it alone.
const DWORD kMusicKind = 2;

}  // namespace

CMusicManager::CMusicManager(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos), m_pSound(nullptr), m_fVolume(1.0f) {}

CMusicManager::~CMusicManager() {}

CAudioEngine* CMusicManager::AudioEngine() const {
  return m_pSharedInfos && m_pSharedInfos->m_pWorld ? m_pSharedInfos->m_pWorld->m_pAudioEngine : nullptr;
}

HRESULT CMusicManager::Load() {
  SharedInfos* si = m_pSharedInfos;
  CAudioEngine* engine = AudioEngine();
  if (!engine) return K_FAIL;
  m_pSound = engine->CreateSound(kMusicKind, 0);
  if (!m_pSound) return K_FAIL;
  m_pSound->SetLooping(true);
  // Cleared first, so a GetPath that writes nothing leaves an empty path and Load fails below.
  WCHAR* path = si->m_szScratch;
  path[0] = 0;
  if (si->m_pGameParams)
    si->m_pGameParams->GetPath(u"MUSIC", u"MUSIC_FILE_NAME", u"music.wav", path, MAX_PATH, si->m_szDataPath);
  else
    FormatW(path, MAX_PATH, u"%smusic.wav", si->m_szDataPath);
  if (path[0] && m_pSound->LoadSoundFromFile(path, false) >= 0) {
    m_pSound->SetVolume(m_fVolume);
    return K_OK;
  }
  PrintLog(si->m_szLogPath, false, u"# CMusicManager::Load failed! (\"%s\")\n", path);
  return K_FAIL;
}

HRESULT CMusicManager::Release() {
  if (CAudioEngine* engine = AudioEngine()) {
    if (m_pSound) engine->ReleaseSound(m_pSound);
  }
  m_pSound = nullptr;
  return K_OK;
}

void CMusicManager::SetVolume(float v, bool stopAtZero) {
  // Stored before the checks, so a volume set while there is no sound is applied by the next Load.
  if (v != -1.0f) m_fVolume = v;
  if (!AudioEngine() || !m_pSound) return;
  m_pSound->SetVolume(m_fVolume);
  if (m_fVolume == 0.0f) {
    if (stopAtZero && m_pSound->IsPlaying()) m_pSound->Stop();
  } else if (!m_pSound->IsPlaying()) {
    m_pSound->Play();
  }
}
