// One saved game of a slot and a mode, kept in the game data, and the play-time triple it
// counts in. The profiles write these field by field; in memory their layout is free.
#pragma once

#include <windows.h>

#include <cfloat>

// A time: ticks of 1/30 s carried into minutes above 1800, minutes carried into hours above 60.
// Seconds = ticks / 30 + 60 x minutes + 3600 x hours.
#define PLAY_TICKS_PER_MINUTE 1800.0f
#define PLAY_MINUTES_PER_HOUR 60
// The time that means "no time": the largest float and 255 minutes and hours.
#define NO_TIME_TICKS FLT_MAX
#define NO_TIME_UNITS 255

// Tutorial sets whose pages a slot remembers as shown.
#define TUTORIAL_SET_COUNT 8

struct LevelTime {
  float m_fTicks;
  BYTE m_byMinutes;
  BYTE m_byHours;
};

struct SaveSlotRecord {
  BYTE m_bInUse;
  BYTE m_bFinished;
  BYTE m_bUploaded;
  BYTE m_byFinishHour, m_byFinishMinute, m_byFinishSecond;
  WORD m_wFinishYear;
  BYTE m_byFinishMonth, m_byFinishDay;
  // Survives a new game: the menu's bonus row stays open.
  BYTE m_bBonusUnlocked;
  float m_fPlayTicks;
  BYTE m_byPlayMinutes, m_byPlayHours;
  float m_fBestTicks;
  BYTE m_byBestMinutes, m_byBestHours;
  // One per level of the world, allocated by the world's load.
  LevelTime* m_pLevelTimes;
  // Where the menu formats the play time; never saved.
  WCHAR m_szPlayTimeText[32];
  BYTE m_abTutorialSeen[TUTORIAL_SET_COUNT];
};
