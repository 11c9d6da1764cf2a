// Writes the sliding puzzle's part of a level file (the level-wide groups, then one tail per
// param with its tile grid, block shapes and two layouts) and its progress record.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "RawWriter.h"

struct SlidingCellSpec {
  int16_t column = 0, row = 0;  // the block's origin
  uint16_t tile = 0xFFFF, shape = 0xFFFF, block = 0xFFFF, flags = 0;
};

struct SlidingShapeSpec {
  std::vector<std::pair<int16_t, int16_t>> offsets;  // column, row
  uint8_t flags = 0;
  // The count as stored; -1 writes the number of offsets.
  int count = -1;
};

struct SlidingParamSpec {
  uint16_t tileColumns = 3, tileRows = 3;
  // One entry per tile; empty writes 1 for every tile.
  std::vector<uint16_t> tileMask;
  std::vector<SlidingShapeSpec> shapes;
  // The 8 bytes of each shape record that no one reads.
  uint8_t shapeFiller = 0;
  uint16_t columns = 3, rows = 3;
  std::vector<SlidingCellSpec> layouts[2];
  int32_t exits[2] = {1, 1};
  std::string texture;
  int32_t nextParam = -1, nextLevel = -1, unused = 0;
  uint16_t moveSound = 0xFFFF, winSound = 0xFFFF, hints = 0;
};

// A 3 x 3 board: a target block of one cell (vertical moves, tile 0) at the top left over a
// two-cell horizontal block (tiles 3 and 4) on the middle row, the goal at the bottom left. The
// first layout is solved by moving the horizontal block right and the target down two rows;
// the second has the target one row lower with the way already free.
SlidingParamSpec SampleSlidingParam();
// Empty cells of a board, to be filled.
std::vector<SlidingCellSpec> EmptySlidingCells(int columns, int rows);
// Puts a block of a shape into cells at its origin.
void PlaceSlidingBlock(std::vector<SlidingCellSpec>& cells, int columns, const SlidingShapeSpec& shape,
                       uint16_t shapeIndex, uint16_t block, int column, int row, uint16_t firstTile,
                       uint16_t flags = 0);

RawWriter& AppendSlidingCells(RawWriter& writer, const std::vector<SlidingCellSpec>& cells);
RawWriter& AppendSlidingParam(RawWriter& writer, const SlidingParamSpec& param);
// The level-wide groups, then every param's tail.
std::string SlidingTailBytes(int32_t pictureGroup, int32_t boardGroup, const std::vector<SlidingParamSpec>& params);

struct SlidingProgressSpec {
  std::vector<SlidingCellSpec> cells;
  uint8_t solutionLayout = 0, won = 0;
  uint8_t bar[6] = {1, 0, 0, 1, 0, 1};
  float solveLeft = 0.0f, skipLeft = 0.0f;
};
std::string SlidingProgressBytes(const SlidingProgressSpec& progress);
