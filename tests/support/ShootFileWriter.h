// Writes the shooting gallery's part of a level file (the level-wide positions, then one tail
// per param with its grid, timings, scoring and target kinds) and its progress record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LevelFileWriter.h"
#include "RawWriter.h"

struct ShootPositionSpec {
  int32_t group = 0;
  int32_t enabled = 1;
  float x = 0.0f, y = 0.0f, z = 0.0f;  // the target's centre
};

struct ShootLevelSpec {
  std::vector<ShootPositionSpec> positions;
  float scoreX = 0.0f, scoreY = 0.0f;
  // The stored count; -1 writes the number of positions.
  int64_t count = -1;
};

struct ShootKindSpec {
  int32_t unhitPoints = 0, hitPoints = 10;
  uint8_t burst = 0;
  uint16_t hitSound = 0xFFFF;
  float appearSeconds = 1.0f, leaveSeconds = 1.0f;
  int32_t tutorialText = -1;
  uint8_t tutorialPosition = 0;
};

struct ShootParamSpec {
  uint8_t gridMode = 0, gridColumns = 0, gridRows = 0;
  float gridOffsetY = 0.0f;
  std::string texture;
  uint8_t spawnMin = 1, spawnMax = 2, spawnBound = 3, displayMin = 2, displayMax = 4;
  int32_t nextParam = -1, nextLevel = -1;
  int32_t targetScore = 30, solvePoints = 10, loseThreshold = -20;
  float solveLifeSeconds = 1.0f;
  uint16_t buttonSound = 0xFFFF, missSound = 0xFFFF, winSound = 0xFFFF;
  std::vector<ShootKindSpec> kinds;
  // One per position of the level.
  std::vector<uint8_t> positionKinds;
  LevelTextSpec retryText;
  uint16_t hints = 0;
};

// Two positions over groups 1 and 2 of the level model, the second disabled, and one param of
// one kind (10 points a hit, -5 unhit) without a grid.
ShootLevelSpec SampleShootLevel();
ShootParamSpec SampleShootParam();

RawWriter& AppendShootLevel(RawWriter& writer, const ShootLevelSpec& level);
RawWriter& AppendShootParam(RawWriter& writer, const ShootParamSpec& param);
std::string ShootTailBytes(const ShootLevelSpec& level, const std::vector<ShootParamSpec>& params);

struct ShootSlotSpec {
  uint8_t position = 255;
  float phase = 0.0f;
  uint8_t displaySeconds = 0;
  int32_t state = 0;
};
struct ShootProgressSpec {
  std::vector<ShootSlotSpec> slots;
  int32_t score = 0;
  uint8_t won = 0;
  LevelTextSpec retryText;
  uint8_t bar[6] = {1, 0, 0, 1, 0, 1};
  float solveLeft = 0.0f, skipLeft = 0.0f;
};
std::string ShootProgressBytes(const ShootProgressSpec& progress);
