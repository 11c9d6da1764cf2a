// Writes the jigsaw's part of a level file (the two model groups, then one tail per param) and
// the board part of its progress record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LevelFileWriter.h"

class RawWriter;

struct JigsawTailSpec {
  uint8_t columns = 3, rows = 3;
  // One byte per column and row; missing entries are written as 0.
  std::vector<uint8_t> columnExcluded, rowExcluded;
  uint16_t hole = 0xFFFF;
  uint16_t flags = 0x10;
  uint32_t selectionColour = 0xFFFF8000u;
  uint8_t scrambleMoves = 8;
  // Written into their 260 bytes, padded with 0 or cut (no terminator when cut).
  std::string front = "jigsaw_front.png", back;
  uint8_t drawBoardGroup = 0;
  int32_t nextParam = -1, nextLevel = -1, unused = 0;
  uint16_t moveSound = 0xFFFF, winSound = 0xFFFF, hints = 0;
};

RawWriter& AppendJigsawGroups(RawWriter& writer, int32_t pictureGroup, int32_t boardGroup);
RawWriter& AppendJigsawTail(RawWriter& writer, const JigsawTailSpec& tail);
// The groups, then every tail.
std::string JigsawTailBytes(int32_t pictureGroup, int32_t boardGroup, const std::vector<JigsawTailSpec>& tails);

// A level head of three sub-objects for the jigsaw: 0 a background (kind 11), 1 the board
// (kind 4), 2 the picture (kind 12), and that many params of the base's defaults.
LevelFileSpec JigsawSampleLevel(size_t params);
// Two params: a 3 x 2 board with a hole that slides, exchanges, turns and flips, and a 4 x 4
// board of line drags.
std::vector<JigsawTailSpec> JigsawSampleTails();
// A level file as the reader sees it after the header: head, groups 2 and 1, then the tails.
std::string JigsawLevelBody(const std::vector<JigsawTailSpec>& tails);

struct JigsawPieceSpec {
  uint16_t piece = 0;
  uint8_t flipped = 0, turns = 0, marks = 0, unused = 0;
};
// Pieces, solved byte and selection, as the board writes them.
std::string JigsawBoardProgressBytes(const std::vector<JigsawPieceSpec>& pieces, uint8_t solved, uint16_t selection);
// Every piece at home on a board of the given size.
std::vector<JigsawPieceSpec> JigsawPiecesAtHome(int count);
