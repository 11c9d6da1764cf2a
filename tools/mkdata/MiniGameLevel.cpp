/*
 * Turns the settings the mini-game levels share into packer entries. A builder reads its board as
 * a quad, has the background drawn with a panel under that quad, and then passes the head, its own
 * tail and the quads to AddLevelFiles, which stores the level file and the two models. Positions
 * stay in level units throughout, and only DrawBackground converts them to pixels. Texture names
 * made here serve both as entry keys and as quad textures, so the two must agree.
 */
#include "MiniGameLevel.h"

#include <cmath>

#include "GameDataFolder.h"

namespace {

// The picture texture's pixels a side: half a level unit each.
const int kPicturePixels = 512;

}  // namespace

std::string LevelEntryName(unsigned index, const std::string& suffix) {
  return std::string(GAME_RAW_FOLDER) + "_level_" + std::to_string(index) + suffix;
}

std::string LevelTextureName(unsigned index, const std::string& name) {
  return "textures/level_" + std::to_string(index) + "_" + name + ".png";
}

ModelQuad ReadBoard(const MiniGameSource& source) {
  // The limit of 1024 holds for all four numbers, which is why the bottom edge is tested once more
  // against 768 below. Boards of no width or height are refused too.
  const std::vector<float> n = source.Numbers("board", 4, 0.0f, kLevelWidth);
  ModelQuad board;
  board.x0 = n[0];
  board.y0 = n[1];
  board.x1 = n[2];
  board.y1 = n[3];
  if (board.x1 <= board.x0 || board.y1 <= board.y0 || board.y1 > kLevelHeight)
    source.Fail(source.Line("board"), "expected \"board = <left> <top> <right> <bottom>\" inside 1024 x 768");
  return board;
}

Canvas Filled(int width, int height, uint32_t rgb) {
  Canvas c(width, height);
  // A gradient with equal ends is a plain fill.
  c.Gradient(rgb, rgb);
  return c;
}

Canvas ShapeOn(int side, Shape shape, uint32_t rgb) {
  Canvas c(side, side);
  // The last argument grows with the side and is at least 1: a side of 52 gives 52 / 16 + 1 = 4.
  c.DrawShape(shape, rgb, side / 16 + 1);
  return c;
}

std::string DrawBackground(const MiniGameSource& source, const ModelQuad* board) {
  const std::vector<std::string> w = Words(source.Text("picture"));
  if (w.size() != 2) source.Fail(source.Line("picture"), "expected \"picture = <top RRGGBB> <bottom RRGGBB>\"");
  const uint32_t top = source.ColourWord(source.Line("picture"), w[0]);
  const uint32_t bottom = source.ColourWord(source.Line("picture"), w[1]);
  // 512 pixels over 1024 units, so half a pixel for each unit.
  const float scale = kPicturePixels / kPictureSpan;
  Canvas picture(kPicturePixels, kPicturePixels);
  // Only 768 * 0.5 = 384 rows are painted. The rest of the square texture stays as the canvas
  // began, and BackgroundQuad's coordinates stop short of it.
  Canvas shown(kPicturePixels, (int)(kLevelHeight * scale));
  shown.Gradient(top, bottom);
  shown.Frame(ScaledColour(bottom, 0.5f), 4);
  picture.Paste(shown, 0, 0);
  if (board) {
    // Rounded outwards so that the panel covers the board's partial pixels: 101 to 301 units
    // become 50.5 to 150.5 and then 50 to 151. The panel is 8 pixels wider on each side, the same
    // 8 that Frame is given.
    const int x0 = (int)std::floor(board->x0 * scale), y0 = (int)std::floor(board->y0 * scale);
    const int x1 = (int)std::ceil(board->x1 * scale), y1 = (int)std::ceil(board->y1 * scale);
    Canvas panel = Filled(x1 - x0 + 16, y1 - y0 + 16, ScaledColour(bottom, 0.4f));
    panel.Frame(ScaledColour(top, 1.5f), 8);
    picture.Paste(panel, x0 - 8, y0 - 8);
  }
  return picture.Png();
}

ModelQuad BackgroundQuad(const std::string& texture) {
  ModelQuad q;
  q.x1 = kLevelWidth;
  q.y1 = kLevelHeight;
  q.texture = texture;
  // Gives 1 across and 768 / 1024 = 0.75 down, the painted part of the texture.
  q.u1 = kLevelWidth / kPictureSpan;
  q.v1 = kLevelHeight / kPictureSpan;
  return q;
}

int32_t ReadNextLevel(const MiniGameSource& source, unsigned index) {
  // The range binds only a written value; the fallback is returned as it is. Level 3 without the
  // line leads to 4.
  return (int32_t)source.Whole("next level", 0, 0xFFFF, (long)index + 1);
}

LevelFileSpec MiniGameLevelHead(const std::vector<uint32_t>& kinds, size_t params) {
  LevelFileSpec level;
  level.definition.refWidth = kLevelWidth;
  level.definition.refHeight = kLevelHeight;
  // The order is kept, because quad i of the model belongs to sub-object i.
  for (uint32_t kind : kinds) {
    SubObjectSpec s;
    s.param = kind;
    s.flags = 1;  // visible
    level.definition.subObjects.push_back(s);
  }
  level.params.resize(params);
  return level;
}

void AddLevelFiles(unsigned index, const LevelFileSpec& head, const std::string& tail,
                   const std::vector<ModelQuad>& model, LevelBuild* out) {
  out->entries[LevelEntryName(index, ".raw")] = LevelFile(head, tail);
  out->entries[LevelEntryName(index, ".obj.3dx")] = QuadModelBytes(model);
  out->entries[LevelEntryName(index, ".col.3dx")] = QuadModelBytes(model);
}
