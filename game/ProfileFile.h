// The fields of a profile body, written the one way both the world and the tests' writer use.
// A body is: the version and the four counts it was written for, the save-slot record and
// its level times, the world's values (ProfileWorldFields), then the world's state blocks.
#pragma once

#include <windows.h>

class CStream;
struct SaveSlotRecord;

#define PROFILE_VERSION 79
#define PROFILE_RAW_VERSION 259

// The counts of the level data a profile was written for.
struct ProfileCounts {
  DWORD nLevelCount;
  DWORD nTooltipCount;
  DWORD nSubObjectTotal;
  DWORD nParamTotal;
};

// The world's values between the level times and the state blocks, in file order.
struct ProfileWorldFields {
  int nCurrentLevel;  // -1: none
  int nSelectedLevel;
  int nSelectedParam;
  float fAbuseTimer;
  BYTE nAbuseCount;
  float fCameraZoom;
  float fCameraX, fCameraY;
  int nLevelTextIndex;
  // The string of the second waiting popup and of the in-game popup; -1: none.
  int nWaitingStringIndex;
  int nIngameStringIndex;
};

bool WriteProfileCounts(CStream* pStream, const ProfileCounts& counts);
// The record's fields and its level count's level times.
bool WriteProfileRecord(CStream* pStream, const SaveSlotRecord& record, DWORD nLevelCount);
// Into the record, whose level-time array holds the level count's entries; the time text is
// left alone. False at a short read, the record then partly written: read into a copy.
bool ReadProfileRecord(CStream* pStream, SaveSlotRecord* pRecord, DWORD nLevelCount);
bool WriteProfileWorldFields(CStream* pStream, const ProfileWorldFields& fields);
bool ReadProfileWorldFields(CStream* pStream, ProfileWorldFields* pFields);
