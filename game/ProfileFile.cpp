/*
 * Writes and reads the parts of a profile body as plain runs of fields, with no tags or lengths
 * between them. The order and width of the fields are therefore the format, and each reader has to
 * mirror its writer. A chain stops at its first failure and leaves the stream in the middle of a
 * part. A record does not carry its number of levels, so the caller must pass the same count for
 * reading as for writing.
 */
#include "ProfileFile.h"

#include "SaveSlotRecord.h"
#include "Stream.h"

namespace {

// A time takes 6 bytes: a 4-byte float and two single bytes. The times of 20 levels take 120.
bool WriteTime(CStream* s, float ticks, BYTE minutes, BYTE hours) {
  return WriteValue(s, ticks) && WriteValue(s, minutes) && WriteValue(s, hours);
}

bool ReadTime(CStream* s, float* ticks, BYTE* minutes, BYTE* hours) {
  return ReadValue(s, ticks) && ReadValue(s, minutes) && ReadValue(s, hours);
}

}  // namespace

bool WriteProfileCounts(CStream* s, const ProfileCounts& c) {
  // The version comes first, then the counts: 2 bytes and four times 4, so 18 in all.
  return WriteValue<WORD>(s, PROFILE_VERSION) && WriteValue<DWORD>(s, c.nLevelCount) &&
         WriteValue<DWORD>(s, c.nTooltipCount) && WriteValue<DWORD>(s, c.nSubObjectTotal) &&
         WriteValue<DWORD>(s, c.nParamTotal);
}

bool WriteProfileRecord(CStream* s, const SaveSlotRecord& r, DWORD nLevelCount) {
  // The widths here come from the members' own types, so a changed type in SaveSlotRecord changes
  // the file and calls for the same care as a changed order.
  bool ok = WriteValue(s, r.m_bInUse) && WriteValue(s, r.m_bFinished) && WriteValue(s, r.m_bUploaded) &&
            WriteTime(s, r.m_fPlayTicks, r.m_byPlayMinutes, r.m_byPlayHours) &&
            WriteTime(s, r.m_fBestTicks, r.m_byBestMinutes, r.m_byBestHours) && WriteValue(s, r.m_byFinishHour) &&
            WriteValue(s, r.m_byFinishMinute) && WriteValue(s, r.m_byFinishSecond) &&
            WriteValue(s, r.m_wFinishYear) && WriteValue(s, r.m_byFinishMonth) && WriteValue(s, r.m_byFinishDay) &&
            WriteValue(s, r.m_bBonusUnlocked) && s->Write(r.m_abTutorialSeen, 1, TUTORIAL_SET_COUNT);
  // The array must hold nLevelCount entries and is not tested for null; with a count of 0 it is
  // not touched.
  for (DWORD i = 0; ok && i < nLevelCount; ++i) {
    const LevelTime& t = r.m_pLevelTimes[i];
    ok = WriteTime(s, t.m_fTicks, t.m_byMinutes, t.m_byHours);
  }
  return ok;
}

bool ReadProfileRecord(CStream* s, SaveSlotRecord* r, DWORD nLevelCount) {
  bool ok = ReadValue(s, &r->m_bInUse) && ReadValue(s, &r->m_bFinished) && ReadValue(s, &r->m_bUploaded) &&
            ReadTime(s, &r->m_fPlayTicks, &r->m_byPlayMinutes, &r->m_byPlayHours) &&
            ReadTime(s, &r->m_fBestTicks, &r->m_byBestMinutes, &r->m_byBestHours) &&
            ReadValue(s, &r->m_byFinishHour) && ReadValue(s, &r->m_byFinishMinute) &&
            ReadValue(s, &r->m_byFinishSecond) && ReadValue(s, &r->m_wFinishYear) &&
            ReadValue(s, &r->m_byFinishMonth) && ReadValue(s, &r->m_byFinishDay) && ReadValue(s, &r->m_bBonusUnlocked) &&
            s->Read(r->m_abTutorialSeen, 1, TUTORIAL_SET_COUNT);
  // Entries go straight into the record's own array, which the caller must have allocated. A short
  // read leaves the earlier entries changed and the later ones as they were.
  for (DWORD i = 0; ok && i < nLevelCount; ++i) {
    LevelTime& t = r->m_pLevelTimes[i];
    ok = ReadTime(s, &t.m_fTicks, &t.m_byMinutes, &t.m_byHours);
  }
  return ok;
}

bool WriteProfileWorldFields(CStream* s, const ProfileWorldFields& f) {
  // int32_t keeps the indexes at 4 bytes and lets -1 go through as it is.
  return WriteValue<int32_t>(s, f.nCurrentLevel) && WriteValue<int32_t>(s, f.nSelectedLevel) &&
         WriteValue<int32_t>(s, f.nSelectedParam) && WriteValue(s, f.fAbuseTimer) && WriteValue(s, f.nAbuseCount) &&
         WriteValue(s, f.fCameraZoom) && WriteValue(s, f.fCameraX) && WriteValue(s, f.fCameraY) &&
         WriteValue<int32_t>(s, f.nLevelTextIndex) && WriteValue<int32_t>(s, f.nWaitingStringIndex) &&
         WriteValue<int32_t>(s, f.nIngameStringIndex);
}

bool ReadProfileWorldFields(CStream* s, ProfileWorldFields* f) {
  int32_t v[3];
  int32_t texts[3];
  // The floats and the abuse count go directly into the fields, while the six indexes wait in
  // locals. After a failed read the former may have changed and the indexes have not.
  const bool ok = ReadValue(s, &v[0]) && ReadValue(s, &v[1]) && ReadValue(s, &v[2]) && ReadValue(s, &f->fAbuseTimer) &&
                  ReadValue(s, &f->nAbuseCount) && ReadValue(s, &f->fCameraZoom) && ReadValue(s, &f->fCameraX) &&
                  ReadValue(s, &f->fCameraY) && ReadValue(s, &texts[0]) && ReadValue(s, &texts[1]) &&
                  ReadValue(s, &texts[2]);
  if (!ok) return false;
  f->nCurrentLevel = v[0];
  f->nSelectedLevel = v[1];
  f->nSelectedParam = v[2];
  f->nLevelTextIndex = texts[0];
  f->nWaitingStringIndex = texts[1];
  f->nIngameStringIndex = texts[2];
  return true;
}
