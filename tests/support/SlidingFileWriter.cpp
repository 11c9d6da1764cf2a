/*
 * Builds sliding boards in memory and writes them as a level tail or a progress record. A board is
 * a row-by-row vector of cells, made empty first and then filled by PlaceSlidingBlock. Layouts and
 * progress share AppendSlidingCells, so a cell has the same 12 bytes in both. No cell count is
 * stored with either, so a layout must hold columns x rows cells.
 */
#include "SlidingFileWriter.h"

namespace {

const int kNameSize = 260;

SlidingShapeSpec Shape(std::vector<std::pair<int16_t, int16_t>> offsets, uint8_t flags) {
  SlidingShapeSpec shape;
  shape.offsets = std::move(offsets);
  shape.flags = flags;
  return shape;
}

}  // namespace

std::vector<SlidingCellSpec> EmptySlidingCells(int columns, int rows) {
  // Column and row -1 mark a cell without a block; tile, shape and block keep their 0xFFFF
  // default.
  return std::vector<SlidingCellSpec>((size_t)columns * rows, SlidingCellSpec{-1, -1});
}

void PlaceSlidingBlock(std::vector<SlidingCellSpec>& cells, int columns, const SlidingShapeSpec& shape,
                       uint16_t shapeIndex, uint16_t block, int column, int row, uint16_t firstTile, uint16_t flags) {
  uint16_t tile = firstTile;
  // Every cell of a block stores the block's origin, not its own place, and tiles count up in the
  // order of the offsets. With 3 columns, origin (1, 1) and offset (1, 0) the index is 1 * 3 + 1 +
  // 1 = 5. Origin plus offset must fall on the board.
  for (const auto& offset : shape.offsets) {
    SlidingCellSpec& cell = cells[(size_t)(row + offset.second) * columns + column + offset.first];
    // The goal bit belongs to the board, not the block, so it is kept when the cell is
    // overwritten.
    const uint16_t goal = cell.flags & 0x4000;
    cell = SlidingCellSpec{(int16_t)column, (int16_t)row, tile++, shapeIndex, block, (uint16_t)(goal | flags)};
  }
}

SlidingParamSpec SampleSlidingParam() {
  SlidingParamSpec param;
  param.shapes = {Shape({{0, 0}}, 2), Shape({{0, 0}, {1, 0}}, 1)};
  for (int layout = 0; layout < 2; ++layout) {
    std::vector<SlidingCellSpec>& cells = param.layouts[layout];
    cells = EmptySlidingCells(3, 3);
    // Cell 6 is column 0, row 2. Neither layout covers it at the start.
    cells[6].flags = 0x4000;
    // The layout number serves as the target's row here and as the other block's column below,
    // which gives the two starting positions.
    PlaceSlidingBlock(cells, 3, param.shapes[0], 0, 1, 0, layout, 0, 0x8000);
    PlaceSlidingBlock(cells, 3, param.shapes[1], 1, 2, layout, 1, 3);
  }
  param.exits[0] = param.exits[1] = 2;
  param.texture = "sliding_tiles.png";
  param.moveSound = 3;
  param.winSound = 4;
  param.hints = 2;
  return param;
}

RawWriter& AppendSlidingCells(RawWriter& writer, const std::vector<SlidingCellSpec>& cells) {
  for (const SlidingCellSpec& cell : cells)
    writer.U16((uint16_t)cell.column).U16((uint16_t)cell.row).U16(cell.tile).U16(cell.shape).U16(cell.block).U16(cell.flags);
  return writer;
}

RawWriter& AppendSlidingParam(RawWriter& writer, const SlidingParamSpec& param) {
  writer.U16(param.tileColumns).U16(param.tileRows);
  const size_t tiles = (size_t)param.tileColumns * param.tileRows;
  // An empty mask means 1 for every tile, but a mask that is merely short is filled up with 0.
  for (size_t i = 0; i < tiles; ++i) writer.U16(i < param.tileMask.size() ? param.tileMask[i] : (param.tileMask.empty() ? 1 : 0));
  writer.U16((uint16_t)param.shapes.size());
  for (const SlidingShapeSpec& shape : param.shapes) {
    writer.U16(shape.count < 0 ? (uint16_t)shape.offsets.size() : (uint16_t)shape.count);
    // 12 bytes per offset: column and row take 2 each, and the filler the other 8.
    for (const auto& offset : shape.offsets)
      writer.U16((uint16_t)offset.first).U16(param.shapeFiller).U16((uint16_t)offset.second).U16(param.shapeFiller)
          .Bytes(std::string(4, (char)param.shapeFiller));
    writer.U8(shape.flags);
  }
  writer.U16(param.columns).U16(param.rows);
  // Each layout is followed at once by its own exit, so the exits don't stand together in the
  // file.
  for (int layout = 0; layout < 2; ++layout) AppendSlidingCells(writer, param.layouts[layout]).I32(param.exits[layout]);
  std::string name = param.texture.substr(0, kNameSize);
  name.resize(kNameSize, '\0');
  return writer.Bytes(name)
      .I32(param.nextParam)
      .I32(param.nextLevel)
      .I32(param.unused)
      .U16(param.moveSound)
      .U16(param.winSound)
      .U16(param.hints);
}

std::string SlidingTailBytes(int32_t pictureGroup, int32_t boardGroup, const std::vector<SlidingParamSpec>& params) {
  RawWriter writer = RawWriter::Headless();
  writer.I32(pictureGroup).I32(boardGroup);
  for (const SlidingParamSpec& param : params) AppendSlidingParam(writer, param);
  return writer.Data();
}

std::string SlidingProgressBytes(const SlidingProgressSpec& progress) {
  RawWriter writer = RawWriter::Headless();
  AppendSlidingCells(writer, progress.cells).U8(progress.solutionLayout).U8(progress.won);
  for (uint8_t flag : progress.bar) writer.U8(flag);
  return writer.F32(progress.solveLeft).F32(progress.skipLeft).Data();
}
