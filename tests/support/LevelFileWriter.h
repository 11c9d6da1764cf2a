// Writes a level's ".raw" file as far as every level has it in common (header, screen
// definition, level head with its exits, and the param heads with their action lists), the
// action lists that level and tooltip files carry, and the state and progress streams a level
// keeps in a profile. The scene and the mini-games append their own tails after the head.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ScreenDefinitionWriter.h"

// One action list: a count byte, then the elements at the kind's width (1, 2 or 4 bytes).
struct ActionListSpec {
  std::vector<uint32_t> elements;
  // The stored count; -1 writes the number of elements.
  int count = -1;
};
RawWriter& AppendActionList(RawWriter& writer, const ActionListSpec& list, int width);
// Object references: the sub-object, the owner's index and whether the owner is a tooltip.
uint32_t ObjectRef(uint32_t subObject, uint32_t owner, bool tooltip = false);
// Byte pairs: a param or sub-object, then a level.
uint32_t BytePair(uint32_t first, uint32_t level);
// Zone references: the tooltip and the scene sub-object its zone stands for.
uint32_t ZoneRef(uint32_t tooltip, uint32_t key2);

struct LevelTextSpec {
  int32_t id = -1;
  uint8_t repeat = 0;
  int32_t reserved = 0;
  uint8_t shown = 0;
};
RawWriter& AppendLevelText(RawWriter& writer, const LevelTextSpec& text);

struct AmbientSoundSpec {
  float minDelay = 0.0f;
  float maxDelay = 0.0f;
  uint16_t sound = 0xFFFF;
  uint8_t loop = 0;
};

// The lists in the order the file stores them.
enum { kEnterShow, kEnterHide, kEnterClearToFind, kEnterSetToFind, kEnterCloseTooltip, kEnterOpenTooltip };
enum {
  kLeaveCloseTooltip,
  kLeaveOpenTooltip,
  kLeaveSetLevelParam,
  kLeaveShow,
  kLeaveHide,
  kLeaveClearToFind,
  kLeaveSetToFind
};

struct LevelParamSpec {
  uint8_t noMissClickPenalty = 0;
  uint32_t zoomMode = 0;
  uint8_t cameraFixed = 0, panReversed = 0, menubarHidden = 0, toolbarHidden = 0;
  float extraZoom = 0.0f;
  float scaleFactor = 1.0f;
  uint8_t startViewReversed = 0;
  uint16_t hintSound = 0xFFFF;
  LevelTextSpec hintText;
  // Written into its 260 bytes, padded with 0 or cut.
  std::string background;
  LevelTextSpec introText;
  ActionListSpec enter[6];
  LevelTextSpec failureText;
  uint16_t failureSound = 0xFFFF;
  LevelTextSpec leaveText;
  ActionListSpec leave[7];
  AmbientSoundSpec ambient[2];
  // One per exit of the level; those not given are written as 0xFFFF.
  std::vector<uint16_t> exitSounds;
  uint8_t keepsKind8 = 0;
};

struct LevelExitSpec {
  uint32_t subObject = 0;
  uint32_t destination = 0;
};

struct LevelFileSpec {
  ScreenDefinitionSpec definition;
  uint32_t currentParam = 0;
  std::vector<LevelExitSpec> exits;
  std::vector<LevelParamSpec> params;
  // The stored counts; -1 writes the number given.
  int64_t paramCount = -1;
  int64_t exitCount = -1;
};

// A level of two params and two exits (to level 1 and to the end of a two-level game) over four
// sub-objects (1 a hidden object, 2 and 3 exits): the first param with a fixed camera at the
// maximum zoom, texts, sounds and lists of every width; the second with the bars hidden.
LevelFileSpec SampleLevelFile();

// The element widths of the enter and leave lists, in their stored order.
extern const int kEnterListWidths[6];
extern const int kLeaveListWidths[7];

// Definition, level head and param heads, appended to the writer.
RawWriter& AppendLevelHead(RawWriter& writer, const LevelFileSpec& level);
// A whole file: the ".raw" header of "Tarn", the head, then the kind's tail as given.
std::string LevelFile(const LevelFileSpec& level, const std::string& tail = std::string());
// The head alone, as the reader sees it after the header.
std::string LevelHeadBytes(const LevelFileSpec& level);
// Bytes of one param head as written, and where param i's head starts in LevelHeadBytes.
size_t LevelParamHeadSize(const LevelParamSpec& param, size_t exits);
size_t LevelParamOffset(const LevelFileSpec& level, size_t i);

// The level's state stream: the screen's state, the level state, current param, hint text,
// queued texts, done and failed bytes, then five texts per param.
struct LevelStateSpec {
  std::vector<SubObjectState> screen;
  uint32_t levelState = 14;
  uint32_t currentParam = 0;
  int32_t hintText = -1;
  std::vector<int32_t> queue;
  int64_t queueCount = -1;
  uint8_t done = 0, failed = 0;
  // hint, intro, objective on enter, leave, objective on leave
  std::vector<std::array<LevelTextSpec, 5>> params;
  int64_t paramCount = -1;
};
std::string LevelStateBytes(const LevelStateSpec& state);

struct LevelStarSpec {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  uint32_t flags = 0;
  float fade = 0.0f;
};
struct LevelProgressSpec {
  std::vector<uint32_t> snapshot;
  struct Ambient {
    float timer = 0.0f, delay = 0.0f;
    uint8_t done = 0;
  } ambient[2];
  int32_t starCount = -1;  // -1 writes the number of stars
  uint16_t currentStar = 0xFFFF;
  std::vector<LevelStarSpec> stars;
};
std::string LevelProgressBytes(const LevelProgressSpec& progress);
