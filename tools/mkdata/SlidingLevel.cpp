// A sliding-block level: the board as rows of letters ("start", and "solution" for the layout
// the solve button deals), a letter a block; "block = <letter> <moves> [target] <RRGGBB>"
// says how each block moves and which must reach the "*" cells of the "goal" rows. Each
// block's cells are tiles of their own, in its colour inside the block's outline.
#include <algorithm>
#include <map>

#include "MiniGameLevel.h"
#include "MiniGameLevels.h"
#include "SlidingFileWriter.h"

namespace {

const uint32_t kTypeSliding = 0x4004;
const int kTilesPixels = 256;
// Two separate bits: Layout sets the first on the goal cells and passes the second along with the
// cells of target blocks.
const uint16_t kGoalCell = 0x4000, kTargetCell = 0x8000;

// One "block" line. The moves are bits, so 3 is a block that moves both ways.
struct Block {
  char letter;
  uint8_t moves;  // 1 horizontal, 2 vertical
  bool target;
  uint32_t rgb;
};

// One letter a cell, row by row; '.' is an empty cell.
typedef std::vector<std::string> Grid;

// Returns exactly the given number of rows, each with exactly the given number of letters. The
// functions below index the start, goal and solution grids against each other without further
// checks and depend on this.
Grid ReadGrid(const MiniGameSource& source, const std::string& key, int columns, int rows) {
  const std::vector<SourceLine> lines = source.Rows(key);
  if ((int)lines.size() != rows)
    source.Fail(lines.empty() ? source.Line(key) : lines.back().number,
                "expected " + std::to_string(rows) + " \"" + key + "\" rows");
  Grid grid;
  for (const SourceLine& l : lines) {
    std::string row;
    for (const std::string& w : Words(l.value)) {
      // Cells are separate words: "A A . B" becomes the row "AA.B" of four cells, while "AA . B"
      // is refused.
      if (w.size() != 1) source.Fail(l.number, "\"" + w + "\" is not one letter of a cell");
      row += w;
    }
    if ((int)row.size() != columns)
      source.Fail(l.number, "expected " + std::to_string(columns) + " cells in a row");
    grid.push_back(row);
  }
  return grid;
}

std::map<char, Block> ReadBlocks(const MiniGameSource& source) {
  std::map<char, Block> blocks;
  for (const SourceLine& l : source.Rows("block")) {
    const std::vector<std::string> w = Words(l.value);
    // The optional word makes the line four words long, so the colour is taken from the last word
    // whichever form is used.
    const bool target = w.size() == 4 && w[2] == "target";
    // The count test comes first, which makes w[0] certain to exist in the tests after it. "." and
    // "*" are taken by the empty cell and the goal cell, so neither can be a block's letter.
    if ((w.size() != 3 && !target) || w[0].size() != 1 || w[0] == "." || w[0] == "*")
      source.Fail(l.number, "expected \"block = <letter> <horizontal|vertical|both> [target] <RRGGBB>\"");
    const std::vector<std::string> moves = {"horizontal", "vertical", "both"};
    uint8_t flags = 0;
    // The position in the list plus one is the flag value, so the order matters: horizontal 1,
    // vertical 2, both 3, which is the two bits together. 0 is left to mean that no word matched.
    for (size_t i = 0; i < moves.size(); ++i)
      if (w[1] == moves[i]) flags = (uint8_t)(i + 1);
    if (!flags) source.Fail(l.number, "\"" + w[1] + "\" is not \"horizontal\", \"vertical\" or \"both\"");
    if (blocks.count(w[0][0])) source.Fail(l.number, "block " + w[0] + " is given twice");
    blocks[w[0][0]] = Block{w[0][0], flags, target, source.ColourWord(l.number, w.back())};
  }
  return blocks;
}

// The cells of each block in reading order, as (column, row).
std::map<char, std::vector<std::pair<int, int>>> BlockCells(const Grid& grid) {
  std::map<char, std::vector<std::pair<int, int>>> cells;
  // Going through the rows on the outside makes a block's first cell the leftmost one of its top
  // row. ShapeOf and Layout use that cell as the block's origin, so the order of these loops is
  // part of the result.
  for (int r = 0; r < (int)grid.size(); ++r)
    for (int c = 0; c < (int)grid[r].size(); ++c)
      if (grid[r][c] != '.') cells[grid[r][c]].push_back({c, r});
  return cells;
}

// Whether the target blocks of the board cover every goal cell.
bool Covers(const Grid& board, const Grid& goal, const std::map<char, Block>& blocks) {
  for (size_t r = 0; r < goal.size(); ++r)
    for (size_t c = 0; c < goal[r].size(); ++c) {
      if (goal[r][c] != '*') continue;
      // An empty cell is never found here, because ReadBlocks refuses "." as a letter, so a goal
      // cell left empty counts as uncovered. A goal grid without any "*" would come out as
      // covered.
      const auto block = blocks.find(board[r][c]);
      if (block == blocks.end() || !block->second.target) return false;
    }
  return true;
}

// Goals are "*" or "."; some target block must cover them, and neither board the game deals
// may already (the game would notice only after a move).
void RefuseGoalMistakes(const MiniGameSource& source, const Grid& start, const Grid& solution, const Grid& goal,
                        const std::map<char, Block>& blocks) {
  // These are the rows ReadGrid made the goal from, so lines[r] is the source line of goal[r].
  const std::vector<SourceLine> lines = source.Rows("goal");
  bool any = false;
  for (size_t r = 0; r < goal.size(); ++r)
    for (size_t c = 0; c < goal[r].size(); ++c) {
      if (goal[r][c] != '*' && goal[r][c] != '.') source.Fail(lines[r].number, "a goal cell is \"*\" or \".\"");
      any = any || goal[r][c] == '*';
    }
  bool target = false;
  for (const auto& block : blocks) target = target || block.second.target;
  // Has to come before the calls of Covers, which would call a goal with no "*" solved and so
  // report the wrong mistake.
  if (!any) source.Fail(lines.back().number, "no goal cell \"*\"");
  if (!target)
    source.Fail(source.Rows("block").empty() ? source.Line("block") : source.Rows("block").back().number,
                "no target block");
  if (Covers(start, goal, blocks)) source.Fail(lines.back().number, "the start is already solved");
  // Without "solution" rows the solution is a copy of the start, which has just been tested.
  if (!source.Rows("solution").empty() && Covers(solution, goal, blocks))
    source.Fail(source.Rows("solution").back().number, "the solution board is already solved");
}

// Offsets are counted from the block's first cell, so the same shape gives the same offsets
// wherever it lies. Cells (2,1), (1,2), (2,2) give (0,0), (-1,1), (0,1): a column offset can be
// negative, a row offset can't. The list must not be empty.
SlidingShapeSpec ShapeOf(const std::vector<std::pair<int, int>>& cells, uint8_t moves) {
  SlidingShapeSpec shape;
  for (const auto& cell : cells)
    shape.offsets.push_back({(int16_t)(cell.first - cells[0].first), (int16_t)(cell.second - cells[0].second)});
  shape.flags = moves;
  return shape;
}

// The blocks of a grid over the goal cells; every block of the start keeps its shape and tiles.
std::vector<SlidingCellSpec> Layout(const MiniGameSource& source, const std::string& key, const Grid& grid,
                                    const Grid& goal, const std::map<char, Block>& blocks,
                                    const std::vector<SlidingShapeSpec>& shapes, const std::map<char, int>& shapeOf,
                                    const std::map<char, uint16_t>& firstTile) {
  const int columns = (int)grid[0].size();
  std::vector<SlidingCellSpec> cells = EmptySlidingCells(columns, (int)grid.size());
  for (size_t r = 0; r < goal.size(); ++r)
    for (int c = 0; c < columns; ++c)
      if (goal[r][c] == '*') cells[r * columns + c].flags = kGoalCell;
  // The board and the "block" lines are checked both ways: each declared block must lie on this
  // board, and each letter on the board must be declared.
  const auto placed = BlockCells(grid);
  const int line = source.Rows(key).front().number;
  for (const auto& block : blocks)
    if (!placed.count(block.first)) source.Fail(line, std::string("block ") + block.first + " is not on the board");
  for (const auto& p : placed) {
    const auto block = blocks.find(p.first);
    if (block == blocks.end()) source.Fail(line, std::string("no \"block\" line for ") + p.first);
    // The lookup relies on the start being laid out first: that call refuses declared blocks
    // missing from the start, so any declared letter met later in the solution has a shape.
    const SlidingShapeSpec& shape = shapes[shapeOf.at(p.first)];
    if (ShapeOf(p.second, shape.flags).offsets != shape.offsets)
      source.Fail(line, std::string("block ") + p.first + " has another shape than at the start");
    // The block's two numbers are its shape's index and that index plus one, so the first block
    // passes 0 and 1. It is placed by its first cell, the one its offsets are counted from.
    PlaceSlidingBlock(cells, columns, shape, (uint16_t)shapeOf.at(p.first), (uint16_t)(shapeOf.at(p.first) + 1),
                      p.second[0].first, p.second[0].second, firstTile.at(p.first),
                      block->second.target ? kTargetCell : 0);
  }
  return cells;
}

// Tile t of a block is its t-th cell in reading order from the block's first tile: the cell's
// picture as the start has it, the block's colour within an outline along the block's own
// border; target blocks carry a diamond in each cell.
std::string DrawTiles(const Grid& start, const std::map<char, Block>& blocks, const std::map<char, uint16_t>& firstTile) {
  const int rows = (int)start.size(), columns = (int)start[0].size();
  Canvas tiles(kTilesPixels, kTilesPixels);
  // Whole division: 3 columns give tiles 85 pixels wide and leave one pixel column of the texture
  // clear. The outline grows with the larger side: 32 pixel tiles get 3 pixels, 128 pixel tiles
  // get 9.
  const int w = kTilesPixels / columns, h = kTilesPixels / rows, edge = std::max(w, h) / 16 + 1;
  // The bounds are tested before the grid is read. A neighbour off the board counts as different,
  // so a block at the board's edge still gets its outline there.
  auto same = [&](int c, int r, char letter) {
    return c >= 0 && r >= 0 && c < columns && r < rows && start[r][c] == letter;
  };
  for (const auto& p : BlockCells(start)) {
    const Block& block = blocks.at(p.first);
    const uint32_t dark = ScaledColour(block.rgb, 0.35f);
    for (size_t k = 0; k < p.second.size(); ++k) {
      const int c = p.second[k].first, r = p.second[k].second;
      // Tiles fill the texture row by row: with 4 columns, tile 5 goes to column 1 of row 1. There
      // are never more tiles than cells on the board, so they fit.
      const int t = firstTile.at(p.first) + (int)k;
      const int x0 = (t % columns) * w, y0 = (t / columns) * h;
      Canvas cell(w, h);
      cell.Gradient(ScaledColour(block.rgb, 1.3f), block.rgb);
      // A side gets a dark strip only where the neighbour isn't the same block. Sides shared by
      // two cells of one block stay open, so the cells look like one piece when put together.
      if (!same(c, r - 1, p.first)) cell.Paste(Filled(w, edge, dark), 0, 0);
      if (!same(c, r + 1, p.first)) cell.Paste(Filled(w, edge, dark), 0, h - edge);
      if (!same(c - 1, r, p.first)) cell.Paste(Filled(edge, h, dark), 0, 0);
      if (!same(c + 1, r, p.first)) cell.Paste(Filled(edge, h, dark), w - edge, 0);
      // Half the shorter side, so the diamond fits tiles that aren't square. In a 64 by 32 tile it
      // is 16 pixels, pasted at (24, 8).
      const int mark = std::min(w, h) / 2;
      if (block.target) cell.Paste(ShapeOn(mark, Shape::Diamond, 0xFFFFFF), (w - mark) / 2, (h - mark) / 2);
      tiles.Paste(cell, x0, y0);
    }
  }
  return tiles.Png();
}

}  // namespace

void BuildSlidingLevel(const std::string& sourcePath, unsigned index, LevelBuild* out) {
  const MiniGameSource source(sourcePath,
                              {"picture", "board", "columns", "rows", "exit", "move sound", "win sound",
                               "hints given", "next level"},
                              {"start", "goal", "solution", "block"});
  const ModelQuad board = ReadBoard(source);
  const int columns = (int)source.Whole("columns", 2, 8), rows = (int)source.Whole("rows", 2, 8);
  const std::map<char, Block> blocks = ReadBlocks(source);
  const Grid start = ReadGrid(source, "start", columns, rows);
  const Grid goal = ReadGrid(source, "goal", columns, rows);
  // With no "solution" rows both layouts are made from the start board.
  const Grid solution = source.Rows("solution").empty() ? start : ReadGrid(source, "solution", columns, rows);
  RefuseGoalMistakes(source, start, solution, goal, blocks);

  SlidingParamSpec param;
  param.tileColumns = (uint16_t)columns;
  param.tileRows = (uint16_t)rows;
  param.columns = (uint16_t)columns;
  param.rows = (uint16_t)rows;
  // One entry per cell of the board, all 0 at first; the loop below sets the used ones to 1.
  param.tileMask.assign((size_t)columns * rows, 0);
  std::map<char, int> shapeOf;
  std::map<char, uint16_t> firstTile;
  uint16_t tiles = 0;
  // Blocks come in the order of their letters, not of their "block" lines, and get their shapes
  // and runs of tiles in that order. If A has 3 cells and B has 2, A starts at tile 0, B at tile
  // 3, and the first five mask entries become 1. The blocks' cells can't outnumber the board's, so
  // the count stays inside the mask.
  for (const auto& p : BlockCells(start)) {
    const auto block = blocks.find(p.first);
    if (block == blocks.end())
      source.Fail(source.Rows("start").front().number, std::string("no \"block\" line for ") + p.first);
    shapeOf[p.first] = (int)param.shapes.size();
    param.shapes.push_back(ShapeOf(p.second, block->second.moves));
    firstTile[p.first] = tiles;
    for (size_t k = 0; k < p.second.size(); ++k) param.tileMask[tiles++] = 1;
  }
  // The start must be laid out before the solution, as its checks make sure each declared block
  // has a shape and a first tile.
  param.layouts[0] = Layout(source, "start", start, goal, blocks, param.shapes, shapeOf, firstTile);
  // The key is where Layout takes the line number for its messages from, and it needs at least one
  // row there, so without a solution it has to be "start".
  param.layouts[1] = Layout(source, source.Rows("solution").empty() ? "start" : "solution", solution, goal, blocks,
                            param.shapes, shapeOf, firstTile);
  // The choice is counted from 0 and stored from 1: "up" is 1 and "right" 4, and the default,
  // "down", is 2. Both entries get the same exit.
  param.exits[0] = param.exits[1] = (int32_t)source.Choice("exit", {"up", "down", "left", "right"}, 1) + 1;
  param.texture = LevelTextureName(index, "tiles");
  param.nextLevel = ReadNextLevel(source, index);
  param.moveSound = source.Sound("move sound");
  param.winSound = source.Sound("win sound");
  param.hints = (uint16_t)source.Whole("hints given", 0, 100, 0);

  const std::string picture = LevelTextureName(index, "picture");
  out->typeCode = kTypeSliding;
  out->entries[picture] = DrawBackground(source, &board);
  // Drawn from the start with the same firstTile the layouts were built with, so each tile number
  // in a layout finds its own block's picture.
  out->entries[param.texture] = DrawTiles(start, blocks, firstTile);
  AddLevelFiles(index, MiniGameLevelHead({kKindBackground, kKindBoard}, 1), SlidingTailBytes(0, 1, {param}),
                {BackgroundQuad(picture), board}, out);
}
