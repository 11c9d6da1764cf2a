// The sounds of the sounds table as the levels and the head-up display play them: by index,
// only with an audio engine, and silent while the sounds volume is 0.
#pragma once

#include <windows.h>

struct SharedInfos;
struct SoundEntry;
class CStream;

// Neither swept by the sounds manager nor reloaded: a sound the level keeps while it plays.
#define SOUND_STATE_KEPT 3u

// The entry of that index, or null without an audio engine or a sounds manager, for 0xFFFF,
// or for an index beyond the table. With bFirstWhenBeyond an index beyond the table takes the
// table's first entry instead, as the hint and star sounds have always done.
SoundEntry* GameSoundEntry(SharedInfos* pSharedInfos, WORD wIndex, bool bFirstWhenBeyond);
// Registers the sound with the sounds manager: false when it cannot.
bool AddGameSound(SharedInfos* pSharedInfos, WORD wIndex, bool bLoop);
// Plays the entry when the volume is not 0.
void PlayGameSound(SharedInfos* pSharedInfos, WORD wIndex, bool bFirstWhenBeyond);
// The entry is kept (when loaded) and played when the volume is not 0.
void PlayKeptGameSound(SharedInfos* pSharedInfos, WORD wIndex);
// The entry is kept (when loaded), nothing more.
void KeepGameSound(SharedInfos* pSharedInfos, WORD wIndex);
// The entry is kept (when loaded) and stopped.
void StopKeptGameSound(SharedInfos* pSharedInfos, WORD wIndex);
// Started when not playing already and the volume is not 0.
void StartGameSoundOnce(SharedInfos* pSharedInfos, WORD wIndex);

// The one field of a head-up element's sound file after its header: 4 bytes whose low 16 bits
// are the sound index. 0x80000001 when they are not there.
HRESULT ReadSoundIndex(CStream* pStream, WORD* pwSound);
