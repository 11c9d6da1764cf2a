/*
 * Does the arithmetic on play times, kept as ticks, minutes and hours, and the upkeep of the
 * save-slot records holding them. A time whose three parts all carry the no-time values counts as
 * unset: SetNoTime writes that state, IsNoTime tests it, and AddTicksToTime starts such a time
 * from zero. Resetting and copying a record touch only some of its fields and leave its level-time
 * array in place.
 */
#include "SaveSlots.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "ResultCodes.h"

namespace {

// The number of carries "while value > unit: value -= unit" makes, without the loop: a float
// equal to its largest value minus 1800 would never end it.
double CarriesAbove(double value, double unit) {
  // A value equal to the unit makes no carry. With a unit of 1800, 3600 makes one and leaves 1800,
  // and 4000 makes two and leaves 400.
  if (!(value > unit)) return 0.0;
  return std::ceil(value / unit) - 1.0;
}

}  // namespace

bool IsNoTime(float fTicks, BYTE byMinutes, BYTE byHours) {
  return fTicks == NO_TIME_TICKS && byMinutes == NO_TIME_UNITS && byHours == NO_TIME_UNITS;
}

void SetNoTime(float* pfTicks, BYTE* pbyMinutes, BYTE* pbyHours) {
  *pfTicks = NO_TIME_TICKS;
  *pbyMinutes = NO_TIME_UNITS;
  *pbyHours = NO_TIME_UNITS;
}

void AddTicksToTime(float* pfTicks, BYTE* pbyMinutes, BYTE* pbyHours, double dTicks) {
  double ticks = *pfTicks;
  double minutes = *pbyMinutes;
  double hours = *pbyHours;
  // The negated test also catches NaN, which fails every comparison. Such a time restarts from
  // zero as a whole.
  if (IsNoTime(*pfTicks, *pbyMinutes, *pbyHours) || !(ticks >= 0.0) || ticks >= (double)FLT_MAX) {
    ticks = 0.0;
    minutes = 0.0;
    hours = 0.0;
  }
  // An amount that is negative, NaN or infinite adds nothing. The sum is rounded to float, the
  // precision it is stored in.
  if (std::isfinite(dTicks) && dTicks > 0.0) ticks = (float)(ticks + dTicks);
  // With 60 minutes to the hour, 1 hour, 60 minutes and 1790 ticks plus 20 make 1810 ticks: one
  // carry leaves 10 ticks and 61 minutes, and those carry on to 2 hours and 1 minute.
  const double tickCarries = CarriesAbove(ticks, PLAY_TICKS_PER_MINUTE);
  if (tickCarries > 0.0) {
    ticks -= tickCarries * PLAY_TICKS_PER_MINUTE;
    // The division may land a hair off: keep the stored ticks within (0, 1800].
    if (ticks > PLAY_TICKS_PER_MINUTE) ticks = PLAY_TICKS_PER_MINUTE;
    if (ticks < 0.0) ticks = 0.0;
    minutes += tickCarries;
    const double minuteCarries = CarriesAbove(minutes, PLAY_MINUTES_PER_HOUR);
    minutes -= minuteCarries * PLAY_MINUTES_PER_HOUR;
    hours += minuteCarries;
  }
  // The cap has to come before the casts to BYTE, which cannot hold a large hour count. A time
  // past the limit stays at its fullest value.
  if (hours > PLAY_HOURS_LIMIT) {
    hours = PLAY_HOURS_LIMIT;
    minutes = PLAY_MINUTES_PER_HOUR;
    ticks = PLAY_TICKS_PER_MINUTE;
  }
  *pfTicks = (float)ticks;
  *pbyMinutes = (BYTE)minutes;
  *pbyHours = (BYTE)hours;
}

DWORD WholeSecondsOfTicks(float fTicks) {
  if (!(fTicks > 0.0f)) return 0;
  // Stored ticks may equal a full minute, which counts as 60 seconds, not 0; 45 ticks count as 1.
  if (fTicks >= PLAY_TICKS_PER_MINUTE) return 60;
  return (DWORD)(fTicks / 30.0f);
}

HRESULT UpdateBestTime(SaveSlotRecord* pRecord) {
  SaveSlotRecord& r = *pRecord;
  if (!IsNoTime(r.m_fBestTicks, r.m_byBestMinutes, r.m_byBestHours)) {
    const bool bestIsShorter =
        r.m_byBestHours < r.m_byPlayHours ||
        (r.m_byBestHours == r.m_byPlayHours &&
         (r.m_byBestMinutes < r.m_byPlayMinutes ||
          (r.m_byBestMinutes == r.m_byPlayMinutes && r.m_fBestTicks < r.m_fPlayTicks)));
    // K_FAIL only says that the old best stands. An unset best is replaced without comparison, and
    // an equal time gives K_OK.
    if (bestIsShorter) return K_FAIL;
  }
  r.m_fBestTicks = r.m_fPlayTicks;
  r.m_byBestMinutes = r.m_byPlayMinutes;
  r.m_byBestHours = r.m_byPlayHours;
  return K_OK;
}

void StampSaveSlotDate(SaveSlotRecord* pRecord) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  pRecord->m_wFinishYear = now.wYear;
  pRecord->m_byFinishMonth = (BYTE)now.wMonth;
  pRecord->m_byFinishDay = (BYTE)now.wDay;
  pRecord->m_byFinishHour = (BYTE)now.wHour;
  pRecord->m_byFinishMinute = (BYTE)now.wMinute;
  pRecord->m_byFinishSecond = (BYTE)now.wSecond;
  // Stamping the date also sets this flag, so a caller cannot have one without the other.
  pRecord->m_bBonusUnlocked = 1;
}

// The best time, the finish date, the tutorial marks and the bonus flag keep their values.
void ResetSaveSlotRecord(SaveSlotRecord* pRecord, DWORD nLevelCount) {
  pRecord->m_bInUse = 0;
  pRecord->m_bFinished = 0;
  pRecord->m_bUploaded = 0;
  memset(pRecord->m_szPlayTimeText, 0, sizeof pRecord->m_szPlayTimeText);
  SetNoTime(&pRecord->m_fPlayTicks, &pRecord->m_byPlayMinutes, &pRecord->m_byPlayHours);
  if (!pRecord->m_pLevelTimes) return;
  for (DWORD i = 0; i < nLevelCount; ++i) {
    LevelTime& t = pRecord->m_pLevelTimes[i];
    SetNoTime(&t.m_fTicks, &t.m_byMinutes, &t.m_byHours);
  }
}

// The in-use, finished and uploaded flags, the best time and the date of the destination stay as
// they are.
void CopySaveSlotRecord(SaveSlotRecord* pDestination, const SaveSlotRecord* pSource, DWORD nLevelCount) {
  pDestination->m_bBonusUnlocked = pSource->m_bBonusUnlocked;
  pDestination->m_fPlayTicks = pSource->m_fPlayTicks;
  pDestination->m_byPlayMinutes = pSource->m_byPlayMinutes;
  pDestination->m_byPlayHours = pSource->m_byPlayHours;
  if (!pDestination->m_pLevelTimes || !pSource->m_pLevelTimes) return;
  // Entries are copied, not the pointer, so each record keeps its own array; both need nLevelCount
  // entries.
  for (DWORD i = 0; i < nLevelCount; ++i) pDestination->m_pLevelTimes[i] = pSource->m_pLevelTimes[i];
}
