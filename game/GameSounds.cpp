/*
 * Finds entries of the sounds table by index and plays, stops or keeps them. The manager is looked
 * up anew through the shared record at each call, so no pointer to it is held between calls. The
 * play, keep and stop functions all go through GameSoundEntry, whose null answer makes them do
 * nothing.
 */
#include "GameSounds.h"

#include "ManagedWorld.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "SoundsManager.h"
#include "Stream.h"
#include "audio/Sound.h"

namespace {

CSoundsManager* Manager(SharedInfos* si) {
  // The cast also gives null when the record has no world or one of another kind.
  CManagedWorld* world = si ? dynamic_cast<CManagedWorld*>(si->m_pWorld) : nullptr;
  if (!world || !world->m_pAudioEngine) return nullptr;
  return world->m_pSoundsManager;
}

}  // namespace

SoundEntry* GameSoundEntry(SharedInfos* pSharedInfos, WORD wIndex, bool bFirstWhenBeyond) {
  CSoundsManager* manager = Manager(pSharedInfos);
  // An empty table is turned away here, so entry 0 exists when the fallback below takes it.
  if (!manager || !manager->m_pEntries || !manager->m_nCount || wIndex == 0xFFFF) return nullptr;
  if (wIndex >= manager->m_nCount) {
    if (!bFirstWhenBeyond) return nullptr;
    wIndex = 0;
  }
  SoundEntry* entry = &manager->m_pEntries[wIndex];
  // An entry without a sound object counts as absent, which lets the callers use m_pSound
  // untested.
  return entry->m_pSound ? entry : nullptr;
}

bool AddGameSound(SharedInfos* pSharedInfos, WORD wIndex, bool bLoop) {
  CSoundsManager* manager = Manager(pSharedInfos);
  if (!manager || wIndex == 0xFFFF) return false;
  return manager->AddSound(wIndex, bLoop) == K_OK;
}

void PlayGameSound(SharedInfos* pSharedInfos, WORD wIndex, bool bFirstWhenBeyond) {
  SoundEntry* entry = GameSoundEntry(pSharedInfos, wIndex, bFirstWhenBeyond);
  // The manager needs no null test here, since the entry has just come from it.
  if (entry && Manager(pSharedInfos)->m_fVolume != 0.0f) entry->m_pSound->Play();
}

void PlayKeptGameSound(SharedInfos* pSharedInfos, WORD wIndex) {
  SoundEntry* entry = GameSoundEntry(pSharedInfos, wIndex, false);
  if (!entry) return;
  // A sound not loaded keeps that state, because a kept one is not reloaded. The mark is set even
  // when the volume is 0 and nothing plays.
  if (entry->m_nSoundState != SOUND_STATE_NOT_LOADED) entry->m_nSoundState = SOUND_STATE_KEPT;
  if (Manager(pSharedInfos)->m_fVolume != 0.0f) entry->m_pSound->Play();
}

void KeepGameSound(SharedInfos* pSharedInfos, WORD wIndex) {
  SoundEntry* entry = GameSoundEntry(pSharedInfos, wIndex, false);
  if (entry && entry->m_nSoundState != SOUND_STATE_NOT_LOADED) entry->m_nSoundState = SOUND_STATE_KEPT;
}

void StopKeptGameSound(SharedInfos* pSharedInfos, WORD wIndex) {
  SoundEntry* entry = GameSoundEntry(pSharedInfos, wIndex, false);
  if (!entry) return;
  if (entry->m_nSoundState != SOUND_STATE_NOT_LOADED) entry->m_nSoundState = SOUND_STATE_KEPT;
  entry->m_pSound->Stop();
}

void StartGameSoundOnce(SharedInfos* pSharedInfos, WORD wIndex) {
  SoundEntry* entry = GameSoundEntry(pSharedInfos, wIndex, false);
  // The IsPlaying test lets a caller repeat this without restarting the sound.
  if (entry && !entry->m_pSound->IsPlaying() && Manager(pSharedInfos)->m_fVolume != 0.0f) entry->m_pSound->Play();
}

// The output is written only after a full read. The high half is dropped: 0x00010005 gives 5, and
// 0x0000FFFF gives 0xFFFF, which the lookups take as no sound.
HRESULT ReadSoundIndex(CStream* pStream, WORD* pwSound) {
  DWORD value = 0;
  if (!pStream || !ReadValue(pStream, &value)) return K_FAIL;
  *pwSound = (WORD)(value & 0xFFFF);
  return K_OK;
}
