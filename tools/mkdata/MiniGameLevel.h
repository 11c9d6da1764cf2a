// What the sample game's mini-game levels share: the level's entry names, the board's place in
// the 1024 x 768 picture, the picture behind it, the level model of textured quads (quad i the
// group of sub-object i) and the level file's head with the game's own tail after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "LevelFileWriter.h"
#include "Levels.h"
#include "MiniGameSource.h"
#include "QuadModel.h"

// The picture's size in level units, and the picture texture's span (BACKGROUND_OBJECT_WIDTH
// and _HEIGHT of the game's params): texture coordinates are positions over it.
constexpr float kLevelWidth = 1024.0f, kLevelHeight = 768.0f;
constexpr float kPictureSpan = 1024.0f;

// Sub-object kinds the mini-games draw by: the picture under everything, the board.
constexpr uint32_t kKindBackground = 11;
constexpr uint32_t kKindBoard = 4;

// "_raw.full.Win32/_level_<index><suffix>" and "textures/level_<index>_<name>.png".
std::string LevelEntryName(unsigned index, const std::string& suffix);
std::string LevelTextureName(unsigned index, const std::string& name);

// "board = <left> <top> <right> <bottom>" inside the picture, as a quad without a picture.
ModelQuad ReadBoard(const MiniGameSource& source);
// "picture = <top RRGGBB> <bottom RRGGBB>": the gradient behind the level, with a dark panel
// in a light frame where the board lies when one is given, as the picture texture of
// kPictureSpan units a side.
std::string DrawBackground(const MiniGameSource& source, const ModelQuad* board);
// The whole picture behind the level as a quad of the level model.
ModelQuad BackgroundQuad(const std::string& texture);
// "next level = <index>", else the level after this one: the last level's next is the level
// count, which ends the game.
int32_t ReadNextLevel(const MiniGameSource& source, unsigned index);

// A canvas of one colour (0xRRGGBB), and one with a shape on it.
Canvas Filled(int width, int height, uint32_t rgb);
Canvas ShapeOn(int side, Shape shape, uint32_t rgb);

// The level head of the given sub-object kinds, every one visible, and params of the base's
// defaults; the game's tail follows it in the level file.
LevelFileSpec MiniGameLevelHead(const std::vector<uint32_t>& kinds, size_t params);

// The level's ".raw" file and its display and pick models (the same quads).
void AddLevelFiles(unsigned index, const LevelFileSpec& head, const std::string& tail,
                   const std::vector<ModelQuad>& model, LevelBuild* out);
