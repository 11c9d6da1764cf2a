// The operations on the save-slot records and on the play-time triple they count in.
#pragma once

#include <windows.h>

#include "SaveSlotRecord.h"

// A counted time stops here: 255 hours with 255 minutes marks "no time".
#define PLAY_HOURS_LIMIT 254

// The exact "no time" marker: the largest float with 255 minutes and 255 hours.
bool IsNoTime(float fTicks, BYTE byMinutes, BYTE byHours);
void SetNoTime(float* pfTicks, BYTE* pbyMinutes, BYTE* pbyHours);

// Adds ticks to a time and carries: ticks above 1800 into minutes, minutes above 60 into
// hours, so exactly 1800 ticks and exactly 60 minutes stay. "No time", and ticks that are no
// number or below 0, count from 0; past PLAY_HOURS_LIMIT hours the time stops at its largest.
// The sum is made in double precision and stored as f32.
void AddTicksToTime(float* pfTicks, BYTE* pbyMinutes, BYTE* pbyHours, double dTicks);

// The whole seconds of a tick count: its integer part / 30; 0 for no number or below 0, and
// at most 60 seconds for any count at or above 1800 (a carried time never holds more).
DWORD WholeSecondsOfTicks(float fTicks);

// Keeps the better of the play time and the best time: 0 when the play time became the best
// (shorter or equal, or the best was "no time"), 0x80000001 when the best stays.
HRESULT UpdateBestTime(SaveSlotRecord* pRecord);
// The local calendar time now as the finish date; the bonus row is unlocked.
void StampSaveSlotDate(SaveSlotRecord* pRecord);
// Clears the flags, the time text, the play time and the level count's level times; the best
// time, the finish date, the bonus byte and the tutorial bytes stay.
void ResetSaveSlotRecord(SaveSlotRecord* pRecord, DWORD nLevelCount);
// Copies the bonus byte, the play time and the level count's level times.
void CopySaveSlotRecord(SaveSlotRecord* pDestination, const SaveSlotRecord* pSource, DWORD nLevelCount);
