// Writes the hidden-object scene's part of a level file (each param's tail, then the trailer
// with the toolbar pictures and the click masks) and the state stream the scene keeps in a
// profile; and a small sample scene that the scene, click and drawing tests and the fuzz seeds
// share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LevelFileWriter.h"

struct SceneSearchStateSpec {
  uint8_t burst = 0, pulse = 0;
  LevelTextSpec enterText, leaveText;
  uint8_t shuffle = 0;
  uint32_t seconds = 0;
  uint8_t flashlight = 0, reserved = 0, kind8Active = 0;
  int32_t nextParam = -1, nextLevel = -1, nextState = 6;
  ActionListSpec closeTooltips, openTooltips;
  std::vector<uint32_t> objects;
  int64_t objectCount = -1;
};

struct SceneObjectListSpec {
  uint16_t head = 0;
  std::vector<uint32_t> entries;
};

struct SceneOutcomeSpec {
  int32_t text = -1;
  // RevealInTooltip, Show, Hide, ClearToFind, SetToFind, SetLevelParam.
  ActionListSpec lists[6];
  int32_t nextParam = -1, nextLevel = -1;
  uint16_t sound = 0xFFFF;
};

struct SceneAnswerSpec {
  int32_t text = -1;
  uint8_t outcomeA = 0;
  // Outcome A's lists are written only when outcomeA is not 0.
  SceneOutcomeSpec a, b;
};

// One param's tail; the per-object parts take as many entries as the level has sub-objects
// (missing ones are written as 0 or empty).
struct SceneParamTailSpec {
  uint32_t toolbarMaxVisible = 5, shuffleCount = 0, firstSearchState = 1;
  ActionListSpec triggers;
  int32_t triggerNextParam = -1, triggerNextLevel = -1, triggerNextState = 6;
  LevelTextSpec triggerText;
  ActionListSpec screenFixed;
  SceneSearchStateSpec states[4];
  std::vector<uint8_t> noBurst, pulse;
  std::vector<SceneObjectListSpec> linked, dependants;
  uint16_t kind8Sound = 0xFFFF;
  uint8_t kind8Pulse = 0, kind8Burst = 0;
  int32_t questionText = -1;
  uint32_t answerLayout = 1;
  SceneAnswerSpec answers[4];
  uint16_t foundSounds[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  uint16_t entryDoneSounds[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
};

struct SceneMaskSpec {
  std::vector<uint32_t> words;
  int64_t wordCount = -1;
};

struct SceneFileSpec {
  LevelFileSpec level;
  std::vector<SceneParamTailSpec> tails;
  // Picture sizes, one per sub-object (missing ones written as 0).
  std::vector<std::pair<float, float>> silhouettes;
  uint8_t introSway = 0, introSwayPlayed = 0;
  std::vector<SceneMaskSpec> masks;
  int maskCount = -1;
};

// The tails and the trailer, as the reader sees them after the level head.
std::string SceneTailBytes(const SceneFileSpec& scene);
// The definition as the reader sees it after the header, and the whole file.
std::string SceneBodyBytes(const SceneFileSpec& scene);
std::string SceneFile(const SceneFileSpec& scene);

// A scene of seven sub-objects over one param: 0 and 1 hidden objects of one key, 2 a hidden
// object of its own key linked to 3 (a linked hidden object kept off the list) and with 4 as
// a dependant, 4 a collection object, 5 a trigger object (made so by the trigger list), 6 a
// blocker with mask 0. State 1 goes on to state 7, whose question has a right answer (with
// its lists) leading to level 1 and a wrong one (without) leading to param 0.
SceneFileSpec SampleSceneFile();

// The scene's own part of its state stream, after the level's.
struct SceneStateTailSpec {
  int32_t pendingTrigger = -1;
  uint8_t snapshotSwitch = 0, triggerWasVisible = 1;
  int64_t paramCount = -1;
  // Per param: trigger text and burst, then per search state objective, enter and leave.
  struct Param {
    LevelTextSpec triggerText;
    uint8_t triggerBurst = 0;
    LevelTextSpec states[4][3];
  };
  std::vector<Param> params;
  std::vector<uint8_t> effectDone;
  std::vector<uint16_t> dependantCounters;
};
std::string SceneStateTailBytes(const SceneStateTailSpec& state);
