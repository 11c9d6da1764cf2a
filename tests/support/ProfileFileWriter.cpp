/*
 * Builds profile save bytes and a world fixture with matching kinds of data. ProfileFileSpec
 * starts as a filled sample, ProfileBody lays it out in file order and VirginProfileRaw puts a raw
 * header before that body. ProfileWorld sets the game data's counts and lends its own level-time
 * arrays to the save slots.
 */
#include "ProfileFileWriter.h"

#include "ByteStream.h"
#include "RawWriter.h"
#include "SaveSlots.h"

// The empty initialisers zero the record and fields first, so whatever is not set below is 0.
ProfileFileSpec::ProfileFileSpec() : record(), fields() {
  record.m_bInUse = 1;
  record.m_fPlayTicks = 600.0f;
  record.m_byPlayMinutes = 12;
  record.m_byPlayHours = 1;
  record.m_fBestTicks = NO_TIME_TICKS;
  record.m_byBestMinutes = record.m_byBestHours = NO_TIME_UNITS;
  record.m_wFinishYear = 2026;
  record.m_byFinishMonth = 5;
  record.m_byFinishDay = 17;
  record.m_abTutorialSeen[3] = 1;
  fields.nCurrentLevel = 1;
  fields.nSelectedLevel = 1;
  fields.nSelectedParam = 1;
  fields.fAbuseTimer = 12.5f;
  fields.nAbuseCount = 2;
  fields.fCameraZoom = 1.5f;
  fields.fCameraX = 100.0f;
  fields.fCameraY = -50.0f;
  fields.nLevelTextIndex = 7;
  fields.nWaitingStringIndex = 12;
  fields.nIngameStringIndex = -1;
}

std::string ProfileBody(const ProfileFileSpec& want) {
  ByteStream out;
  // The record is copied because its level-time pointer has to be redirected to the local times,
  // which must live until WriteProfileRecord has run.
  SaveSlotRecord record = want.record;
  std::vector<LevelTime> times = want.levelTimes;
  record.m_pLevelTimes = times.data();
  WriteValue<WORD>(&out, want.version);
  for (DWORD count : {want.counts.nLevelCount, want.counts.nTooltipCount, want.counts.nSubObjectTotal,
                      want.counts.nParamTotal})
    WriteValue(&out, count);
  WriteProfileRecord(&out, record, (DWORD)times.size());
  WriteProfileWorldFields(&out, want.fields);
  out.Write(want.states.data(), 1, (DWORD)want.states.size());
  // Progress is written only with a current level. The test is against -1 because 0 is a valid
  // level.
  if (want.fields.nCurrentLevel != -1) out.Write(want.progress.data(), 1, (DWORD)want.progress.size());
  return out.Bytes();
}

std::string VirginProfileRaw(const ProfileFileSpec& want, const std::string& identifier) {
  RawWriter raw(identifier, PROFILE_RAW_VERSION);
  raw.Bytes(ProfileBody(want));
  return raw.Data();
}

ProfileWorld::ProfileWorld() : fields() {
  fields.nCurrentLevel = 0;
  fields.nSelectedLevel = 0;
  fields.nSelectedParam = 2;
  fields.fCameraZoom = 1.0f;
  fields.nLevelTextIndex = 3;
  fields.nWaitingStringIndex = 4;
  fields.nIngameStringIndex = 5;
  UseCounts({2, 1, 40, 5});
}

// The slots point into this object's vectors, so the pointers are cleared before the vectors are
// destroyed and none is left dangling.
ProfileWorld::~ProfileWorld() {
  for (auto& row : m_pSharedInfos->m_pGameData->m_saveSlots)
    for (SaveSlotRecord& r : row) r.m_pLevelTimes = nullptr;
}

// Can be called again to change the counts; every slot's times are then reset and its pointer
// renewed.
void ProfileWorld::UseCounts(const ProfileCounts& counts) {
  levels = counts.nLevelCount;
  tooltips = counts.nTooltipCount;
  GameData* data = m_pSharedInfos->m_pGameData;
  data->m_nSubObjectTotal = counts.nSubObjectTotal;
  data->m_nParamTotal = counts.nParamTotal;
  params.resize(levels, 2);
  for (int mode = 0; mode < SAVE_MODE_COUNT; ++mode)
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
      SaveSlotRecord& r = data->m_saveSlots[mode][slot];
      times[mode][slot].assign(levels, LevelTime{NO_TIME_TICKS, NO_TIME_UNITS, NO_TIME_UNITS});
      // Taken after the assign, which may move the array. With no levels the slot gets null.
      r.m_pLevelTimes = levels ? times[mode][slot].data() : nullptr;
      SetNoTime(&r.m_fPlayTicks, &r.m_byPlayMinutes, &r.m_byPlayHours);
      SetNoTime(&r.m_fBestTicks, &r.m_byBestMinutes, &r.m_byBestHours);
    }
}
