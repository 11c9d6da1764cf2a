// A jigsaw level: the board's box of the picture cut into columns x rows pieces of a front
// picture drawn here (two colours across, a sun and hills over them, so that no two pieces
// look alike), scrambled by the moves the level allows.
#include "JigsawFileWriter.h"
#include "MiniGameLevel.h"
#include "MiniGameLevels.h"

namespace {

// BuildLevels puts this code in the level's place in _construct.raw.
const uint32_t kTypeJigsaw = 0x4002;
// The side of the front, back and board pictures; a power of two, as Canvas asks of textures.
const int kFrontPixels = 256;

struct MoveWord {
  const char* word;
  uint16_t flag;
};
// One bit per word, so that words combine with |. The masks in ReadMoves and BuildJigsawLevel
// repeat these bits as numbers, and the message in ReadMoves repeats the words; all must change
// together.
const MoveWord kMoves[] = {{"slide", 0x01},   {"horizontal", 0x02}, {"vertical", 0x04}, {"lines", 0x08},
                           {"exchange", 0x10}, {"turn", 0x20},       {"flip", 0x40}};

uint16_t ReadMoves(const MiniGameSource& source) {
  uint16_t flags = 0;
  const int line = source.Line("moves");
  for (const std::string& w : Words(source.Text("moves"))) {
    uint16_t flag = 0;
    for (const MoveWord& m : kMoves)
      if (w == m.word) flag = m.flag;
    // No word in the table has flag 0, so 0 means the word was not found.
    if (!flag)
      source.Fail(line, "\"" + w + "\" is not one of \"slide\", \"horizontal\", \"vertical\", \"lines\", \"exchange\", "
                        "\"turn\", \"flip\"");
    flags |= flag;
  }
  if (!flags) source.Fail(line, "no move: the pieces could not be scrambled");
  // 0x09 is "slide" or "lines", 0x06 is "horizontal" or "vertical". "slide horizontal" gives 0x03
  // and passes; "lines" alone gives 0x08 and is refused.
  if ((flags & 0x09) && !(flags & 0x06)) source.Fail(line, "\"slide\" and \"lines\" need \"horizontal\" or \"vertical\"");
  return flags;
}

// Colour a across to b, darker downwards, under a sun, two hills and a house.
std::string DrawFront(uint32_t a, uint32_t b) {
  const int s = kFrontPixels;
  Canvas front(s, s);
  // Gradient only runs downwards, so the change across is made by pasting 256 canvases, each one
  // pixel wide, with their own top and bottom colours.
  for (int x = 0; x < s; ++x) {
    uint32_t c = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const int p = (a >> shift) & 0xFF, q = (b >> shift) & 0xFF;
      // Signed arithmetic, because q may be below p: from 200 to 100 at x = 51 it gives 200 - 5100
      // / 255 = 180. The first column is exactly a and the last exactly b.
      c |= (uint32_t)(p + (q - p) * x / (s - 1)) << shift;
    }
    Canvas column(1, s);
    column.Gradient(ScaledColour(c, 1.3f), ScaledColour(c, 0.5f));
    front.Paste(column, x, 0);
  }
  // Later pictures cover earlier ones, so the order of these lines is the depth of the scene.
  // Sizes and places are fractions of the side: here 85 pixels at (149, 21).
  front.Paste(ShapeOn(s / 3, Shape::Circle, 0xFFE060), s * 7 / 12, s / 12);
  front.Paste(ShapeOn(s * 2 / 3, Shape::Triangle, 0x3C8C3C), 0, s / 3);
  front.Paste(ShapeOn(s / 2, Shape::Triangle, 0x2C6C8C), s / 2, s / 2);
  front.Paste(ShapeOn(s / 6, Shape::Box, 0xC04040), s * 5 / 12, s * 3 / 4);
  front.Paste(ShapeOn(s / 8, Shape::Star, 0xFFFFFF), s / 12, s / 12);
  front.Frame(0x000000, 2);
  return front.Png();
}

// The side a flipped piece shows: stripes of one colour.
std::string DrawBack(uint32_t rgb) {
  Canvas back = Filled(kFrontPixels, kFrontPixels, rgb);
  // Eight stripes, 12 pixels high, starting at 0, 32 and so on to 224.
  for (int y = 0; y < kFrontPixels; y += 32) back.Paste(Filled(kFrontPixels, 12, ScaledColour(rgb, 0.5f)), 0, y);
  return back.Png();
}

// What shows through the hole: the board's ground in a frame.
std::string DrawBoardUnder(uint32_t rgb) {
  Canvas board = Filled(kFrontPixels, kFrontPixels, ScaledColour(rgb, 0.3f));
  board.Frame(rgb, 4);
  return board.Png();
}

}  // namespace

// Reads the settings into the tail first, then draws the pictures. Each texture name is used
// twice, in the level's data and as the key of the drawn picture in out->entries, and the two must
// agree.
void BuildJigsawLevel(const std::string& sourcePath, unsigned index, LevelBuild* out) {
  const MiniGameSource source(sourcePath,
                              {"picture", "board", "columns", "rows", "moves", "hole", "scramble moves", "front",
                               "back", "selection colour", "move sound", "win sound", "hints given", "next level"});
  ModelQuad board = ReadBoard(source);
  JigsawTailSpec tail;
  // At most 8 x 8 = 64 pieces; the limits also keep both counts within a byte.
  tail.columns = (uint8_t)source.Whole("columns", 2, 8);
  tail.rows = (uint8_t)source.Whole("rows", 2, 8);
  tail.flags = ReadMoves(source);
  const long pieces = (long)tail.columns * tail.rows;
  // 0xFFFF marks a board without a hole. Otherwise the number counts pieces from 0, so a board of
  // 4 x 3 takes 0 to 11.
  tail.hole = !source.Has("hole") || source.Text("hole") == "none"
                  ? (uint16_t)0xFFFF
                  : (uint16_t)source.Whole("hole", 0, pieces - 1);
  // Checked here because ReadMoves runs before the hole is known.
  if ((tail.flags & 0x01) && tail.hole == 0xFFFF) source.Fail(source.Line("moves"), "\"slide\" needs a \"hole\"");
  tail.scrambleMoves = (uint8_t)source.Whole("scramble moves", 1, 255, 8);
  // Sets the top byte to FF over the RRGGBB value: the default becomes 0xFFFFFF80.
  tail.selectionColour = 0xFF000000u | source.Colour("selection colour", 0xFFFF80);
  tail.drawBoardGroup = 1;
  tail.nextLevel = ReadNextLevel(source, index);
  tail.moveSound = source.Sound("move sound");
  tail.winSound = source.Sound("win sound");
  tail.hints = (uint16_t)source.Whole("hints given", 0, 100, 0);
  tail.front = LevelTextureName(index, "front");
  // An empty name also tells the code below to draw no back, so a picture is made only when pieces
  // can flip.
  tail.back = (tail.flags & 0x40) ? LevelTextureName(index, "back") : std::string();

  const std::vector<std::string> front = Words(source.Text("front"));
  if (front.size() != 2) source.Fail(source.Line("front"), "expected \"front = <left RRGGBB> <right RRGGBB>\"");
  const uint32_t left = source.ColourWord(source.Line("front"), front[0]);
  const uint32_t right = source.ColourWord(source.Line("front"), front[1]);
  const std::string picture = LevelTextureName(index, "picture");
  board.texture = LevelTextureName(index, "board");
  out->typeCode = kTypeJigsaw;
  // Takes the board by pointer and so may change it; keep this ahead of AddLevelFiles, which is
  // given the board.
  out->entries[picture] = DrawBackground(source, &board);
  out->entries[board.texture] = DrawBoardUnder(left);
  out->entries[tail.front] = DrawFront(left, right);
  if (!tail.back.empty()) out->entries[tail.back] = DrawBack(source.Colour("back", 0x806040));
  AddLevelFiles(index, MiniGameLevelHead({kKindBackground, kKindBoard}, 1), JigsawTailBytes(0, 1, {tail}),
                {BackgroundQuad(picture), board}, out);
}
