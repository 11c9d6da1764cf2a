// The profiles: each slot's saved game, read into its record and, on continue, into the world;
// written whole or not at all.
#include <cstring>
#include <new>

#include "BufferStream.h"
#include "FileStream.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Log.h"
#include "ProfileFile.h"
#include "ResultCodes.h"
#include "SaveFileStream.h"
#include "SaveSlots.h"
#include "WideText.h"

namespace {

// Set between the mode and the slot number in the name ProfileFileName builds, so changing it
// makes the game look for other files.
const WCHAR kEdition[] = u"full";

// Bonus play is in neither mode, so it has no file name. SaveProfileFile therefore answers it
// before this test.
bool IsSavedMode(DWORD nMode) { return nMode == PLAY_MODE_STORY || nMode == PLAY_MODE_TIME_ATTACK; }
bool IsSlot(int nSlot) { return nSlot >= 0 && nSlot < SAVE_SLOT_COUNT; }

// Story mode with slot 2 gives profile_normal_full_2.sav. Any mode other than story comes out as
// "timed", so callers check IsSavedMode first.
void ProfileFileName(DWORD nMode, int nSlot, WCHAR* pszOut) {
  FormatW(pszOut, MAX_PATH, u"profile_%s_%s_%d.sav", nMode == PLAY_MODE_STORY ? u"normal" : u"timed", kEdition, nSlot);
}

// A record with its own level times, for reading into before anything is kept.
class RecordCopy {
 public:
  RecordCopy(const SaveSlotRecord& source, DWORD nLevelCount) : m_record(source), m_pTimes(nullptr) {
    // The member copy has just brought the source's array pointer along. It is dropped at once, so
    // a failed allocation cannot leave this copy reading into the slot's own times.
    m_record.m_pLevelTimes = nullptr;
    if (nLevelCount == 0) return;
    m_pTimes = new (std::nothrow) LevelTime[nLevelCount];
    if (!m_pTimes) return;
    if (source.m_pLevelTimes)
      memcpy(m_pTimes, source.m_pLevelTimes, nLevelCount * sizeof(LevelTime));
    else
      memset(m_pTimes, 0, nLevelCount * sizeof(LevelTime));
    m_record.m_pLevelTimes = m_pTimes;
  }
  ~RecordCopy() { delete[] m_pTimes; }
  // The destructor frees m_pTimes, and two copies holding the same array would free it twice.
  RecordCopy(const RecordCopy&) = delete;
  RecordCopy& operator=(const RecordCopy&) = delete;

  // With no levels a null array is the normal case; otherwise null means that the allocation
  // failed.
  bool Ready(DWORD nLevelCount) const { return nLevelCount == 0 || m_pTimes; }
  SaveSlotRecord& Record() { return m_record; }
  // Into the destination, whose level-time array stays its own.
  void CommitTo(SaveSlotRecord* pDestination, DWORD nLevelCount) const {
    // The whole-record assignment below overwrites the array pointer and the play-time text, so
    // both are put aside and restored. Without that the slot would point at an array that this
    // copy's destructor frees.
    LevelTime* times = pDestination->m_pLevelTimes;
    WCHAR text[32];
    memcpy(text, pDestination->m_szPlayTimeText, sizeof text);
    *pDestination = m_record;
    pDestination->m_pLevelTimes = times;
    memcpy(pDestination->m_szPlayTimeText, text, sizeof text);
    if (times && m_pTimes) memcpy(times, m_pTimes, nLevelCount * sizeof(LevelTime));
  }

 private:
  SaveSlotRecord m_record;
  LevelTime* m_pTimes;
};

}  // namespace

// ---- The body ----

HRESULT CHiddenObjectsWorld::SaveProfileData(CStream* pStream, SaveSlotRecord* pRecord) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const DWORD levels = GetLevelCount();
  // Checked before the first write, so a record without its level times puts nothing in the
  // stream.
  if (levels > 0 && !pRecord->m_pLevelTimes) return K_FAIL;
  // CheckProfileCounts compares the counts in this same order on load; change the two together.
  const ProfileCounts counts{levels, GetTooltipCount(), data->m_nSubObjectTotal, data->m_nParamTotal};
  if (!WriteProfileCounts(pStream, counts) || !WriteProfileRecord(pStream, *pRecord, levels)) return K_FAIL;
  return SaveProfileWorld(pStream);
}

// Serves both the profile file and the in-memory copy that LoadProfile takes. LoadProfileWorld
// reads the parts in the same order: fields, states, progress.
HRESULT CHiddenObjectsWorld::SaveProfileWorld(CStream* pStream) {
  ProfileWorldFields fields;
  GetProfileFields(&fields);
  if (!WriteProfileWorldFields(pStream, fields) || SaveProfileStates(pStream) < 0) return K_FAIL;
  // Without a current level no progress part is written, and the reader stops at the same test, so
  // both agree on where the data ends.
  if (fields.nCurrentLevel == -1) return K_OK;
  return SaveProfileProgress(pStream);
}

// Takes the version and four counts off the stream before any record is read. The later reads use
// the running game's own level count, so a profile made with another count would be read out of
// step.
HRESULT CHiddenObjectsWorld::CheckProfileCounts(CStream* pStream) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const WCHAR* log = m_pSharedInfos->m_szLogPath;
  WORD version = 0;
  if (!ReadValue(pStream, &version)) return K_FAIL;
  if (version != PROFILE_VERSION) {
    PrintLog(log, true, u"# CHiddenObjectsWorld::LoadProfile failed! SAVE profile files version has changed !!!\n");
    return K_FAIL;
  }
  struct Check {
    DWORD expected;
    const WCHAR* line;
  };
  const Check checks[] = {
      {GetLevelCount(), u"# CHiddenObjectsWorld::LoadProfile failed! SAVE profile levels count has changed !!!\n"},
      {GetTooltipCount(), u"# CHiddenObjectsWorld::LoadProfile failed! SAVE profile tooltips count has changed !!!\n"},
      {data->m_nSubObjectTotal, u"# CHiddenObjectsWorld::LoadProfile failed! SAVE profile element count has changed !!!\n"},
      {data->m_nParamTotal, u"# CHiddenObjectsWorld::LoadProfile failed! SAVE profile param count has changed !!!\n"},
  };
  for (const Check& check : checks) {
    DWORD value = 0;
    // A count that cannot be read is reported like one that differs, and the first failure ends
    // the check.
    if (!ReadValue(pStream, &value) || value != check.expected) {
      PrintLog(log, true, check.line);
      return K_FAIL;
    }
  }
  return K_OK;
}

// Runs before SetProfileFields, so an index out of range never gets into the world. With 10
// levels, -1 to 9 pass and 10 is refused; -1 stands for none.
HRESULT CHiddenObjectsWorld::CheckProfileFields(ProfileWorldFields* pFields) {
  const int levels = (int)GetLevelCount();
  const ProfileWorldFields& f = *pFields;
  bool ok = f.nCurrentLevel >= -1 && f.nCurrentLevel < levels && f.nSelectedLevel >= -1 && f.nSelectedLevel < levels &&
            f.nSelectedParam >= -1;
  // The upper limit of the param depends on the selected level, so it is looked up only once that
  // level is known to be valid.
  if (ok && f.nSelectedLevel >= 0) ok = f.nSelectedParam < (int)GetLevelParamCount((DWORD)f.nSelectedLevel);
  if (!ok) {
    PrintLog(m_pSharedInfos->m_szLogPath, true,
             u"# CHiddenObjectsWorld::LoadProfile failed! level %d, selected level %d and param %d name no level of this game\n",
             f.nCurrentLevel, f.nSelectedLevel, f.nSelectedParam);
    return K_FAIL;
  }
  // The strings manager shows an index past its table as missing; one below -1 is none.
  if (pFields->nWaitingStringIndex < -1) pFields->nWaitingStringIndex = -1;
  if (pFields->nIngameStringIndex < -1) pFields->nIngameStringIndex = -1;
  if (pFields->nLevelTextIndex < -1) pFields->nLevelTextIndex = -1;
  return K_OK;
}

// Bad fields are refused while the world is still untouched. A failure after SetProfileFields
// leaves it half changed, which is why LoadProfile holds a copy to go back to.
HRESULT CHiddenObjectsWorld::LoadProfileWorld(CStream* pStream) {
  ProfileWorldFields fields;
  if (!ReadProfileWorldFields(pStream, &fields) || CheckProfileFields(&fields) < 0) return K_FAIL;
  SetProfileFields(fields);
  if (LoadProfileStates(pStream) < 0) return K_FAIL;
  if (fields.nCurrentLevel == -1) return K_OK;
  return LoadProfileProgress(pStream);
}

// Without bFull only the record is read. With it the world is loaded too, provided the record is
// in use or bForce is set. The caller's record changes only through CommitTo, after the reads it
// depends on have succeeded.
HRESULT CHiddenObjectsWorld::LoadProfile(CStream* pStream, SaveSlotRecord* pRecord, bool bFull, bool bForce) {
  // What the world holds now, to put back when the profile fails part-way.
  CBufferStream before;
  // A record-only load does not load the world, so it counts as kept without a copy.
  const bool kept = !bFull || SaveProfileWorld(&before) >= 0;
  ClearProfilePopups();
  if (CheckProfileCounts(pStream) < 0) return K_FAIL;
  const DWORD levels = GetLevelCount();
  RecordCopy read(*pRecord, levels);
  if (!read.Ready(levels) || !ReadProfileRecord(pStream, &read.Record(), levels)) return K_FAIL;
  // A full load of an unused record ends here with K_OK and the world not loaded, so success alone
  // does not mean that a game was continued.
  if (!bFull || (!read.Record().m_bInUse && !bForce)) {
    read.CommitTo(pRecord, levels);
    return K_OK;
  }
  if (LoadProfileWorld(pStream) < 0) {
    // An incomplete copy is not read back; the failure is only logged.
    if (!kept || LoadProfileWorld(&before) < 0)
      PrintLog(m_pSharedInfos->m_szLogPath, true,
               u"# CHiddenObjectsWorld::LoadProfile failed! the game before the profile could not be restored\n");
    return K_FAIL;
  }
  // Comes after the world, so a failed world load leaves the slot's record as it was.
  read.CommitTo(pRecord, levels);
  return K_OK;
}

// ---- The files ----

HRESULT CHiddenObjectsWorld::LoadProfileFile(DWORD nMode, int nSlot, bool bFull) {
  if (!IsSavedMode(nMode) || !IsSlot(nSlot)) return K_FAIL;
  WCHAR name[MAX_PATH];
  WCHAR path[MAX_PATH];
  ProfileFileName(nMode, nSlot, name);
  if (GetUserFileName(name, false, path) < 0) return K_FAIL;
  CFileStream stream(path, STREAM_READ);
  if (stream.Open() < 0) return K_FAIL;
  // Force is off: a file whose record is not in use fills the slot but does not replace the world.
  const HRESULT result = LoadProfile(&stream, &m_pSharedInfos->m_pGameData->m_saveSlots[nMode][nSlot], bFull, false);
  stream.Close();
  return result;
}

HRESULT CHiddenObjectsWorld::SaveProfileFile(DWORD nMode, int nSlot) {
  // Reported as success, so callers need no special case for bonus play.
  if (nMode == PLAY_MODE_BONUS) return K_OK;
  if (!IsSavedMode(nMode) || !IsSlot(nSlot)) return K_FAIL;
  WCHAR name[MAX_PATH];
  WCHAR path[MAX_PATH];
  ProfileFileName(nMode, nSlot, name);
  if (GetUserFileName(name, true, path) < 0) return K_FAIL;
  CSaveFileStream stream(path);
  if (stream.Open() < 0) return K_FAIL;
  // On failure the stream is closed without Commit, which is how the partial profile is given up.
  if (SaveProfileData(&stream, &m_pSharedInfos->m_pGameData->m_saveSlots[nMode][nSlot]) < 0) {
    stream.Close();
    return K_FAIL;
  }
  return stream.Commit();
}

HRESULT CHiddenObjectsWorld::SaveProfile(int nSlot, DWORD nMode) {
  // Tests the mode being played, not nMode: during bonus play a save asked for a story slot is
  // skipped as well.
  if (m_pSharedInfos->m_pGameData->m_nPlayMode == PLAY_MODE_BONUS) return K_OK;
  return SaveProfileFile(nMode, nSlot);
}

HRESULT CHiddenObjectsWorld::OnLoadVirginProfile(DWORD nMode, int nSlot) {
  GameData* data = m_pSharedInfos->m_pGameData;
  if (nMode >= SAVE_MODE_COUNT || !IsSlot(nSlot)) return K_FAIL;
  WCHAR name[MAX_PATH];
  FormatW(name, MAX_PATH, u"%s_profile.full.raw", data->m_szRawFolder);
  CStream* stream = OpenRaw(name, PROFILE_RAW_VERSION, m_szAppNameA, 0);
  if (!stream) {
    PrintLog(m_pSharedInfos->m_szLogPath, true, u"# CHiddenObjectsWorld::OnLoadVirginProfile failed! \"%s\" is missing !!!\n",
             name);
    return K_FAIL;
  }
  const DWORD levels = GetLevelCount();
  SaveSlotRecord virgin;
  // LoadProfile copies this record before reading into it, so it must start out with defined
  // contents.
  memset(&virgin, 0, sizeof virgin);
  LevelTime* times = levels ? new (std::nothrow) LevelTime[levels]() : nullptr;
  HRESULT result = K_FAIL;
  if (levels == 0 || times) {
    virgin.m_pLevelTimes = times;
    // Full and forced, so the world is set from the raw profile even if its record is marked
    // unused.
    result = LoadProfile(stream, &virgin, true, true);
    // The slot takes the virgin times whatever the load gave; its bonus row stays as it was.
    SaveSlotRecord& record = data->m_saveSlots[nMode][nSlot];
    const BYTE bonus = record.m_bBonusUnlocked;
    CopySaveSlotRecord(&record, &virgin, levels);
    record.m_bBonusUnlocked = bonus;
  }
  delete[] times;
  stream->Close();
  delete stream;
  return result;
}

// The result tells only how the file fared. The name, when asked for, and the record are cleared
// even if the file could not be emptied.
HRESULT CHiddenObjectsWorld::ResetProfile(DWORD nMode, int nSlot, bool bClearName) {
  if (!IsSavedMode(nMode) || !IsSlot(nSlot)) return K_FAIL;
  GameData* data = m_pSharedInfos->m_pGameData;
  WCHAR name[MAX_PATH];
  WCHAR path[MAX_PATH];
  ProfileFileName(nMode, nSlot, name);
  HRESULT result = K_FAIL;
  // Read first, so a file of the older name is moved and emptied rather than left to come back.
  if (GetUserFileName(name, false, path) >= 0) {
    CSaveFileStream empty(path);
    // Committing with nothing written leaves an empty profile; its version cannot be read, so a
    // later load fails in CheckProfileCounts.
    result = empty.Open() >= 0 ? empty.Commit() : K_FAIL;
  }
  if (bClearName) memset(data->m_szProfileName[nSlot], 0, sizeof data->m_szProfileName[nSlot]);
  SaveSlotRecord& record = data->m_saveSlots[nMode][nSlot];
  ResetSaveSlotRecord(&record, GetLevelCount());
  // RenderPlayTexts tests these flags, so the tutorials are shown again in the new game.
  memset(record.m_abTutorialSeen, 0, sizeof record.m_abTutorialSeen);
  return result;
}

// Adds one frame's ticks to the slot's total and, when there is a current level, to that level's
// own time.
void CHiddenObjectsWorld::AddPlayTime(DWORD nMode, int nSlot) {
  if (nMode >= SAVE_MODE_COUNT || !IsSlot(nSlot)) return;
  SaveSlotRecord& record = m_pSharedInfos->m_pGameData->m_saveSlots[nMode][nSlot];
  const double ticks = m_pSharedInfos->m_dFrameFactor;
  AddTicksToTime(&record.m_fPlayTicks, &record.m_byPlayMinutes, &record.m_byPlayHours, ticks);
  ProfileWorldFields fields;
  GetProfileFields(&fields);
  // The negative test must come before the cast, since -1 as a DWORD would be a huge level number.
  if (fields.nCurrentLevel < 0 || (DWORD)fields.nCurrentLevel >= GetLevelCount() || !record.m_pLevelTimes) return;
  LevelTime& level = record.m_pLevelTimes[fields.nCurrentLevel];
  AddTicksToTime(&level.m_fTicks, &level.m_byMinutes, &level.m_byHours, ticks);
}
