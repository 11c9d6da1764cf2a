// A match-three level: "kind = <shape> <RRGGBB>" lines give the items, drawn as tiles of the
// items texture; the board is a grid of columns x rows cells in its box of the picture.
#include "Match3FileWriter.h"
#include "MiniGameLevel.h"
#include "MiniGameLevels.h"

namespace {

// Written into LevelBuild as the level's type code by BuildMatch3Level.
const uint32_t kTypeMatch3 = 0x4005;
const int kItemsPixels = 256;

struct Kind {
  Shape shape;
  uint32_t rgb;
};

std::vector<Kind> ReadKinds(const MiniGameSource& source) {
  std::vector<Kind> kinds;
  // File order matters here: a kind's place in the vector picks its tile in DrawItems, and only
  // the number of kinds goes into the tail.
  for (const SourceLine& l : source.Rows("kind")) {
    const std::vector<std::string> w = Words(l.value);
    Kind kind{};
    // The word count is tested first, so w[0] and w[1] exist when they are read. ShapeNamed also
    // fills kind.shape.
    if (w.size() != 2 || !ShapeNamed(w[0], &kind.shape))
      source.Fail(l.number, "expected \"kind = <shape> <RRGGBB>\", the shape one of " + ShapeNames());
    kind.rgb = source.ColourWord(l.number, w[1]);
    kinds.push_back(kind);
  }
  // Sixteen is what the largest grid from TileSide, 4 x 4, can hold. With no "kind" line at all
  // there is no row to blame, so the mistake is put on the file's last line.
  if (kinds.size() < 3 || kinds.size() > 16)
    source.Fail(kinds.empty() ? source.Line("kind") : source.Rows("kind").back().number,
                "a match-three level needs 3 to 16 \"kind\" lines");
  return kinds;
}

// Tiles a side of the items texture: a power of two that holds every kind.
uint8_t TileSide(size_t kinds) { return kinds <= 4 ? 2 : 4; }

// Each kind its shape on a clear tile, in kind order along the rows of tiles.
std::string DrawItems(const std::vector<Kind>& kinds, uint8_t side) {
  Canvas items(kItemsPixels, kItemsPixels);
  // The margin keeps a shape clear of its neighbours' tiles: 4 tiles a side give 256 / 4 = 64
  // pixels, a margin of 6 and a shape of 52.
  const int tile = kItemsPixels / side, margin = tile / 10;
  for (size_t k = 0; k < kinds.size(); ++k)
    items.Paste(ShapeOn(tile - 2 * margin, kinds[k].shape, kinds[k].rgb), (int)(k % side) * tile + margin,
                (int)(k / side) * tile + margin);
  return items.Png();
}

// The board under the items: a checker of its cells.
std::string DrawBoard(int columns, int rows, uint32_t rgb) {
  Canvas board(kItemsPixels, kItemsPixels);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // Both edges are computed from the cell's index, so the rounding never leaves a gap and the
      // last cell ends at 256. With 7 columns the edges fall at 0, 36, 73 and so on.
      const int x0 = c * kItemsPixels / columns, y0 = r * kItemsPixels / rows;
      const int x1 = (c + 1) * kItemsPixels / columns, y1 = (r + 1) * kItemsPixels / rows;
      board.Paste(Filled(x1 - x0, y1 - y0, (r + c) % 2 ? rgb : ScaledColour(rgb, 1.3f)), x0, y0);
    }
  // Drawn last, as the cells pasted before it cover the whole canvas.
  board.Frame(ScaledColour(rgb, 0.5f), 3);
  return board.Png();
}

}  // namespace

void BuildMatch3Level(const std::string& sourcePath, unsigned index, LevelBuild* out) {
  const MiniGameSource source(sourcePath,
                              {"picture", "board", "board colour", "columns", "rows", "moves", "points per item",
                               "target", "score at", "score life", "hint after", "hint effect", "hints given",
                               "selection colour", "move sound", "match sound", "win sound", "next level"},
                              {"kind"});
  ModelQuad board = ReadBoard(source);
  const std::vector<Kind> kinds = ReadKinds(source);

  Match3TailSpec tail;
  tail.columns = (uint8_t)source.Whole("columns", 3, 16);
  tail.rows = (uint8_t)source.Whole("rows", 3, 16);
  tail.kindCount = (uint8_t)kinds.size();
  tail.firstKind = 0;
  // DrawItems below is given this same value, so the grid the level declares is the one the
  // texture is drawn with.
  tail.tileColumns = tail.tileRows = TileSide(kinds.size());
  // Indexed by the position Choice returns, so this order must follow the list of words: "drag one
  // cell" is at 2 and gives 3. Without a "moves" line position 0 gives 4.
  const uint8_t moveFlags[] = {4, 1, 3, 5};
  tail.moveFlags = moveFlags[source.Choice("moves", {"exchange", "drag", "drag one cell", "drag and exchange"}, 0)];
  // The source colour has only red, green and blue; the top byte is set to full here.
  tail.selectionColor = 0xFF000000u | source.Colour("selection colour", 0xFFFF80);
  tail.texture = LevelTextureName(index, "items");
  tail.drawBoardGroup = 1;
  tail.hintEffect = (uint8_t)source.Whole("hint effect", 0, 3, 1);
  // Thirty ticks for each unit of "hint after": the default 5 gives 150.
  tail.idleTicks = 30.0f * source.Number("hint after", 1.0f, 600.0f, 5.0f);
  tail.nextParam = -1;
  tail.nextLevel = ReadNextLevel(source, index);
  tail.pointsPerItem = (int32_t)source.Whole("points per item", 1, 1000);
  tail.target = (int32_t)source.Whole("target", 1, 1000000);
  tail.tutorialValue = tail.target;
  tail.entryLife = source.Number("score life", 0.1f, 10.0f, 1.0f);
  tail.moveSound = source.Sound("move sound");
  tail.matchSound = source.Sound("match sound");
  tail.winSound = source.Sound("win sound");
  tail.hintsGiven = (uint16_t)source.Whole("hints given", 0, 100, 0);

  Match3HeadSpec head;
  // These two group numbers must match the order of the sub-object kinds and of the quads handed
  // to AddLevelFiles at the end: background first, board second.
  head.pictureGroup = 0;
  head.boardGroup = 1;
  // By default the score is centred over the board, 40 units above its top: a board from 200 to
  // 800 with its top at 100 puts it at (500, 60).
  const std::vector<float> scoreAt =
      source.Has("score at") ? source.Numbers("score at", 2, 0.0f, kLevelWidth)
                             : std::vector<float>{(board.x0 + board.x1) / 2, board.y0 - 40.0f};
  head.scoreX = scoreAt[0];
  head.scoreY = scoreAt[1];

  const std::string picture = LevelTextureName(index, "picture");
  // ReadBoard leaves the texture unset. It has to be named before the quad is copied into the
  // model below, and the same name keys the picture's entry.
  board.texture = LevelTextureName(index, "board");
  out->typeCode = kTypeMatch3;
  out->entries[picture] = DrawBackground(source, &board);
  out->entries[board.texture] = DrawBoard(tail.columns, tail.rows, source.Colour("board colour", 0x304060));
  out->entries[tail.texture] = DrawItems(kinds, tail.tileColumns);
  AddLevelFiles(index, MiniGameLevelHead({kKindBackground, kKindBoard}, 1), Match3TailBytes(head, {tail}),
                {BackgroundQuad(picture), board}, out);
}
