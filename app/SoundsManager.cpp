/*
 * Keeps a table of sounds named by a text file and holds their data only while they are in use.
 * OnRawSounds reads the names and creates an empty sound for each; AddSound loads one by its index
 * when needed and marks it used. UpdateSounds ages the states, from used to idle and from idle to
 * not loaded, so a sound that AddSound does not renew between two updates is stopped and released.
 */
#include "SoundsManager.h"

#include <new>

#include "Log.h"
#include "ManagedWorld.h"
#include "ResultCodes.h"
#include "Stream.h"
#include "TextTable.h"
#include "WideText.h"
#include "audio/AudioEngine.h"
#include "audio/Sound.h"

namespace {

const WCHAR kSoundsFile[] = u"_sounds.ascii.ucs2.raw";

}  // namespace

CSoundsManager::CSoundsManager(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos),
      m_pEntries(nullptr),
      m_pNames(nullptr),
      m_pNameOffsets(nullptr),
      m_nCount(0),
      m_fVolume(1.0f),
      m_nEntries(0) {}

CSoundsManager::~CSoundsManager() { Release(); }

CAudioEngine* CSoundsManager::AudioEngine() const {
  return m_pSharedInfos && m_pSharedInfos->m_pWorld ? m_pSharedInfos->m_pWorld->m_pAudioEngine : nullptr;
}

HRESULT CSoundsManager::Load() { return K_OK; }

HRESULT CSoundsManager::Release() {
  for (DWORD i = 0; m_pEntries && i < m_nEntries; ++i)
    if (m_pEntries[i].m_pSound) m_pEntries[i].m_pSound->Stop();
  delete[] m_pEntries;
  delete[] m_pNames;
  delete[] m_pNameOffsets;
  m_pEntries = nullptr;
  m_pNames = nullptr;
  m_pNameOffsets = nullptr;
  m_nCount = 0;
  m_nEntries = 0;
  return K_OK;
}

HRESULT CSoundsManager::OnRawSounds(const WCHAR* folder) {
  SharedInfos* si = m_pSharedInfos;
  CAudioEngine* engine = AudioEngine();
  if (!engine) return K_FAIL;
  CManagedWorld* world = static_cast<CManagedWorld*>(si->m_pWorld);
  const DWORD mode = world->ResourceMode();
  if (!folder) folder = u"";
  // In memory and packer modes the resource is named by folder and file alone, without the data
  // path.
  const WCHAR* prefix = (mode == RESOURCE_MODE_MEMORY || mode == RESOURCE_MODE_PACKER) ? u"" : si->m_szDataPath;
  const size_t cap = sizeof(si->m_szScratch) / sizeof(si->m_szScratch[0]);
  // A length equal to cap is refused as well, because the terminator needs a place.
  if (StrLenW(prefix) + StrLenW(folder) + StrLenW(kSoundsFile) >= cap) return K_FAIL;
  FormatW(si->m_szScratch, cap, u"%s%s%s", prefix, folder, kSoundsFile);
  CStream* stream = world->OpenResource(si->m_szScratch, OPEN_RESOURCE_ANY);
  if (!stream) {
    PrintLog(si->m_szLogPath, false, u"# CSoundsManager::OnRawSounds failed! \"%s\" is missing !!!\n",
             si->m_szScratch);
    return K_FAIL;
  }
  TextTable table = {};
  const bool ok = ReadTextTable(stream, &table);
  stream->Close();
  delete stream;
  if (!ok) {
    PrintLog(si->m_szLogPath, false, u"# CSoundsManager::OnRawSounds failed! \"%s\" is damaged !!!\n", kSoundsFile);
    return K_FAIL;
  }
  // The old table goes only once the new one has been read, so a failure above leaves the previous
  // sounds in place.
  Release();
  // The manager takes over both arrays of the table; Release frees them with delete[].
  m_pNames = table.pText;
  m_pNameOffsets = table.pOffsets;
  m_nCount = (WORD)table.dwCount;
  if (table.dwCount == 0) return K_OK;
  // The trailing () value-initialises the entries, so if CreateSound fails part-way the rest have
  // a null sound, which the other methods test for.
  m_pEntries = new (std::nothrow) SoundEntry[table.dwCount]();
  if (!m_pEntries) {
    Release();
    return K_OUT_OF_MEMORY;
  }
  m_nEntries = table.dwCount;
  for (DWORD i = 0; i < m_nEntries; ++i) {
    m_pEntries[i].m_nSoundState = SOUND_STATE_NOT_LOADED;
    m_pEntries[i].m_pSound = engine->CreateSound(0, 0);
    if (!m_pEntries[i].m_pSound) return K_FAIL;
  }
  return K_OK;
}

bool CSoundsManager::IsSafeName(const WCHAR* name) {
  if (!name[0] || name[0] == u'/' || name[0] == u'\\' || (name[0] && name[1] == u':')) return false;
  // ".." as a whole path component.
  const WCHAR* start = name;
  for (const WCHAR* p = name;; ++p) {
    // A component ends at a separator or at the end of the name: "a/../b" is refused at its second
    // slash, while "a..b" passes.
    if (*p == 0 || *p == u'/' || *p == u'\\') {
      if (p - start == 2 && start[0] == u'.' && start[1] == u'.') return false;
      if (*p == 0) return true;
      start = p + 1;
    }
  }
}

HRESULT CSoundsManager::AddSound(int index, bool loop) {
  SharedInfos* si = m_pSharedInfos;
  if (!AudioEngine()) return K_FAIL;
  // An index of -1 becomes 65535, which the upper bound refuses.
  const WORD i = (WORD)index;
  if (i >= m_nCount || !m_pEntries || !m_pEntries[i].m_pSound) {
    PrintLog(si->m_szLogPath, true, u"# CSoundsManager::AddSound failed! invalid index !!!\n");
    return K_FAIL;
  }
  SoundEntry& entry = m_pEntries[i];
  CSound* sound = entry.m_pSound;
  // An idle sound is still loaded, so only its looping may need a change. One already used since
  // the last update keeps the looping of the earlier call.
  if (entry.m_nSoundState == SOUND_STATE_IDLE && sound->IsLooping() != loop) sound->SetLooping(loop);
  if (entry.m_nSoundState == SOUND_STATE_NOT_LOADED) {
    const WCHAR* name = m_pNames + m_pNameOffsets[i];
    WCHAR path[MAX_PATH];
    // A name that would not fit, or that leaves the data folder, is refused, not cut.
    const bool fits = StrLenW(si->m_szDataPath) + StrLenW(name) < MAX_PATH;
    if (fits) FormatW(path, MAX_PATH, u"%s%s", si->m_szDataPath, name);
    sound->SetLooping(loop);
    // The order matters: path is filled only when the name fits, and the first test keeps an
    // unfilled path from being loaded.
    if (!fits || !IsSafeName(name) || sound->LoadSoundFromFile(path, false) < 0) {
      PrintLog(si->m_szLogPath, true, u"# CSoundsManager::AddSound failed! \"%s\" is missing !!!\n",
               fits ? path : name);
      entry.m_nSoundState = SOUND_STATE_NOT_LOADED;
      sound->Stop();
      sound->Release();
      return K_FAIL;
    }
  }
  // Set on every successful call, so a volume changed while the sound was not loaded takes effect
  // now.
  sound->SetVolume(m_fVolume);
  entry.m_nSoundState = SOUND_STATE_USED;
  return K_OK;
}

void CSoundsManager::UpdateSounds() {
  if (!AudioEngine() || !m_pEntries) return;
  for (DWORD i = 0; i < m_nEntries; ++i) {
    SoundEntry& entry = m_pEntries[i];
    // One step a call: without the else, a used sound would turn idle and be released in the same
    // pass.
    if (entry.m_nSoundState == SOUND_STATE_USED) {
      entry.m_nSoundState = SOUND_STATE_IDLE;
    } else if (entry.m_nSoundState == SOUND_STATE_IDLE) {
      entry.m_nSoundState = SOUND_STATE_NOT_LOADED;
      if (entry.m_pSound) {
        entry.m_pSound->Stop();
        entry.m_pSound->Release();
      }
    }
  }
}

void CSoundsManager::SetVolume(float v) {
  if (v != -1.0f) m_fVolume = v;
  ApplyVolume(m_fVolume);
}

void CSoundsManager::ApplyVolume(float v) {
  if (!AudioEngine() || !m_pEntries) return;
  for (DWORD i = 0; i < m_nEntries; ++i) {
    const SoundEntry& entry = m_pEntries[i];
    // Only idle sounds are changed here; the others take m_fVolume at their next AddSound. A sound
    // with the own-volume bit is left alone.
    if (entry.m_nSoundState == SOUND_STATE_IDLE && entry.m_pSound &&
        !(entry.m_pSound->m_dwKind & SOUND_KIND_OWN_VOLUME))
      entry.m_pSound->SetVolume(v);
  }
}
