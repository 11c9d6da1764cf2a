// Puts a game-data record into the state a test describes: save slots unused, in use or
// finished per mode, with their bonus byte, the current slot and mode, profile names, the
// web account and the switches the menus read. Each call returns the builder.
#pragma once

#include <string>

#include "GameData.h"
#include "WideText.h"

enum class SlotState { Unused, InUse, Finished };

class GameDataBuilder {
 public:
  // Starts from the record as the world constructs it.
  explicit GameDataBuilder(GameData* pData) : m_pData(pData) { ResetGameData(pData); }

  GameDataBuilder& Slot(int slot, int mode, SlotState state, bool bonus = false) {
    SaveSlotRecord& r = m_pData->m_saveSlots[mode][slot];
    r.m_bInUse = state != SlotState::Unused;
    r.m_bFinished = state == SlotState::Finished;
    r.m_bBonusUnlocked = bonus;
    return *this;
  }
  // Written as the options file leaves it: not checked against the three slots.
  GameDataBuilder& CurrentSlot(int slot) {
    m_pData->m_nSaveSlot = (BYTE)slot;
    return *this;
  }
  GameDataBuilder& PlayMode(DWORD mode) {
    m_pData->m_nPlayMode = mode;
    return *this;
  }
  GameDataBuilder& ProfileName(int slot, const std::u16string& name) {
    StrCopyW(m_pData->m_szProfileName[slot], PROFILE_NAME_LENGTH, name.c_str());
    return *this;
  }
  GameDataBuilder& PlayTime(int slot, int mode, float ticks, BYTE minutes, BYTE hours) {
    SaveSlotRecord& r = m_pData->m_saveSlots[mode][slot];
    r.m_fPlayTicks = ticks;
    r.m_byPlayMinutes = minutes;
    r.m_byPlayHours = hours;
    return *this;
  }
  GameDataBuilder& BestTime(int slot, int mode, float ticks, BYTE minutes, BYTE hours) {
    SaveSlotRecord& r = m_pData->m_saveSlots[mode][slot];
    r.m_fBestTicks = ticks;
    r.m_byBestMinutes = minutes;
    r.m_byBestHours = hours;
    return *this;
  }
  GameDataBuilder& Account(const std::u16string& login, const std::u16string& email, bool registered = true) {
    StrCopyW(m_pData->m_szWebLogin, 13, login.c_str());
    StrCopyW(m_pData->m_szWebEmail, 33, email.c_str());
    m_pData->m_bWebRegistered = registered;
    return *this;
  }
  GameDataBuilder& Password(const std::u16string& password) {
    StrCopyW(m_pData->m_szWebPassword, 13, password.c_str());
    return *this;
  }
  GameDataBuilder& WebScoring(bool on = true) {
    m_pData->m_bWebScoringEnabled = on;
    return *this;
  }
  GameDataBuilder& Links(bool on = true) {
    m_pData->m_bLinksEnabled = on;
    return *this;
  }
  GameDataBuilder& MoreGames(bool on = true) {
    m_pData->m_bEnableMoreGames = on;
    return *this;
  }
  GameDataBuilder& TimeAttack(bool on = true) {
    m_pData->m_bEnableTimeAttack = on;
    return *this;
  }
  GameDataBuilder& Legals(bool on = true) {
    m_pData->m_bEnableLegals = on;
    return *this;
  }
  GameDataBuilder& DeveloperMode(bool on = true) {
    m_pData->m_bDeveloperMode = on;
    return *this;
  }
  GameDataBuilder& Social(bool facebook, bool twitter) {
    m_pData->m_bEnableFacebook = facebook;
    m_pData->m_bEnableTwitter = twitter;
    return *this;
  }
  GameDataBuilder& ConstructNumber(DWORD number) {
    m_pData->m_nConstructNumber = number;
    return *this;
  }

 private:
  GameData* m_pData;
};
