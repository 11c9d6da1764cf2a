// Profile bodies from values a test chooses, written by the game's own field writers, and a
// world whose share of a profile (the head-up display, tooltips and levels) is a few known
// bytes, so that a test sees what was read, restored or left alone.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "ProfileFile.h"
#include "ResultCodes.h"
#include "SaveSlotRecord.h"
#include "Stream.h"

struct ProfileFileSpec {
  ProfileFileSpec();
  unsigned short version = PROFILE_VERSION;
  ProfileCounts counts = {2, 1, 40, 5};
  SaveSlotRecord record;
  // Written as they are, however many levels the counts claim.
  std::vector<LevelTime> levelTimes = {{900.0f, 2, 1}, {45.0f, 0, 0}};
  ProfileWorldFields fields;
  // The world's state blocks and its progress blocks, as the stub world writes them.
  std::string states = "S-hint-toolbar-timer-tooltip-levels";
  std::string progress = "P-level-tooltip";
};

// The body; the progress blocks only with a current level, as the game writes them.
std::string ProfileBody(const ProfileFileSpec& want);
// A virgin profile resource: the ".raw" header (259, the identifier) and the body.
std::string VirginProfileRaw(const ProfileFileSpec& want, const std::string& identifier);

// A world of two levels (three and two params) and one tooltip. Its states and progress are a
// block of bytes each, read back as long as the block it holds; a block whose first byte is
// not 'S' (or 'P') is refused, as a damaged block of the real parts would be.
class ProfileWorld : public CHiddenObjectsWorld {
 public:
  ProfileWorld();
  ~ProfileWorld() override;
  DWORD GetLevelCount() const override { return levels; }
  DWORD GetTooltipCount() const override { return tooltips; }
  DWORD GetLevelParamCount(DWORD nLevel) const override { return nLevel < params.size() ? params[nLevel] : 0; }
  void GetProfileFields(ProfileWorldFields* pOut) override { *pOut = fields; }
  void SetProfileFields(const ProfileWorldFields& f) override { fields = f; }
  void ClearProfilePopups() override { ++popupClears; }
  HRESULT SaveProfileStates(CStream* pStream) override { return Put(pStream, states); }
  HRESULT LoadProfileStates(CStream* pStream) override { return Take(pStream, &states, 'S'); }
  HRESULT SaveProfileProgress(CStream* pStream) override { return Put(pStream, progress); }
  HRESULT LoadProfileProgress(CStream* pStream) override { return Take(pStream, &progress, 'P'); }

  // The counts and totals of the described profile; level times for every record.
  void UseCounts(const ProfileCounts& counts);

  DWORD levels = 2;
  DWORD tooltips = 1;
  std::vector<DWORD> params = {3, 2};
  ProfileWorldFields fields;
  // As long as the writer's blocks, other bytes.
  std::string states = "S" + std::string(ProfileFileSpec().states.size() - 1, 'w');
  std::string progress = "P" + std::string(ProfileFileSpec().progress.size() - 1, 'w');
  int popupClears = 0;
  std::vector<LevelTime> times[SAVE_MODE_COUNT][SAVE_SLOT_COUNT];

 private:
  static HRESULT Put(CStream* pStream, const std::string& block) {
    return pStream->Write(block.data(), 1, (DWORD)block.size()) ? K_OK : K_FAIL;
  }
  static HRESULT Take(CStream* pStream, std::string* pBlock, char mark) {
    std::string read(pBlock->size(), '\0');
    if (read.empty() || !pStream->Read(&read[0], 1, (DWORD)read.size()) || read[0] != mark) return K_FAIL;
    *pBlock = read;
    return K_OK;
  }
};
