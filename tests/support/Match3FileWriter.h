// Writes what a match-three level file holds after the common level head (the level-wide head
// and one tail per param) and the board part of its progress record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RawWriter.h"

struct Match3HeadSpec {
  int32_t pictureGroup = 0;
  int32_t boardGroup = 1;
  float scoreX = 100.0f, scoreY = 50.0f;
};

struct Match3TailSpec {
  uint8_t tileColumns = 4, tileRows = 4;
  uint8_t columns = 4, rows = 4;
  uint8_t kindCount = 4, firstKind = 0;
  // Exchange neighbours (the flag 4).
  uint8_t moveFlags = 4;
  uint32_t selectionColor = 0xFFFF8080u;
  // Written into its 260 bytes, padded with 0 or cut; with fillName every byte is the name's.
  std::string texture = "items.png";
  bool fillName = false;
  uint8_t drawBoardGroup = 1;
  uint8_t hintEffect = 1;
  float idleTicks = 150.0f;
  float unusedF = 0.0f;
  int32_t nextParam = -1, nextLevel = -1;
  int32_t unusedI = 0;
  int32_t pointsPerItem = 10;
  int32_t target = 100;
  int32_t tutorialValue = 100;
  float entryLife = 1.0f;
  uint16_t moveSound = 0xFFFF, winSound = 0xFFFF, matchSound = 0xFFFF;
  uint16_t hintsGiven = 2;
};

RawWriter& AppendMatch3Head(RawWriter& writer, const Match3HeadSpec& head);
RawWriter& AppendMatch3Tail(RawWriter& writer, const Match3TailSpec& tail);
// The level-wide head and the tails, as the reader meets them after the param heads.
std::string Match3TailBytes(const Match3HeadSpec& head, const std::vector<Match3TailSpec>& tails);
// Where each field of a tail ends, in bytes from the tail's start.
std::vector<size_t> Match3TailFieldEnds();

struct Match3CellSpec {
  float fallOffset = 0.0f;
  int16_t kind = 0;
  uint16_t unused = 0;
  int32_t state = 1;
  uint8_t hint = 0;
};
struct Match3BoardSpec {
  std::vector<Match3CellSpec> cells;
  int32_t animation = 0, movingA = -1, movingB = -1;
  float movingOffset = 0.0f;
};
// The cells, animation, moving A and B and moving offset of the progress record.
std::string Match3BoardBytes(const Match3BoardSpec& board);

struct Match3ProgressSpec {
  Match3BoardSpec board;
  int32_t score = 0;
  uint8_t won = 0, redeal = 0;
  uint16_t selection = 0xFFFF;
  uint8_t bar[10] = {1, 0, 0, 1, 0, 1, 0, 0, 1, 0};
  float solveLeft = 0.0f, skipLeft = 0.0f;
};
// The match-three part of a progress record, after the level's own.
std::string Match3ProgressBytes(const Match3ProgressSpec& progress);
// A board of settled cells from rows of letters, 'a' the first kind.
Match3BoardSpec Match3BoardFromRows(const std::vector<std::string>& rows, int firstKind = 0);
