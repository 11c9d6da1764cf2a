// The pictures the data tool draws for the sample game's mini-games, decoded by the engine's own
// reader: every item, block, target and piece the player has to tell apart looks different
// from every other one (its colour, or how much of its tile it covers).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "MiniGameLevels.h"
#include "image/ImageCodecs.h"

namespace {

struct Look {
  float r = 0, g = 0, b = 0;  // mean colour of the covered pixels
  float covered = 0;          // share of the tile's pixels that are not clear
};

class Picture {
 public:
  explicit Picture(const std::string& png) {
    DecodeFailure why;
    EXPECT_EQ(DecodePng(reinterpret_cast<const BYTE*>(png.data()), png.size(), &m_image, &why), 0) << why.szText;
  }
  ~Picture() { free(m_image.pPixels); }
  int Width() const { return m_image.wWidth; }
  int Height() const { return m_image.wHeight; }
  // The look of the tile (column, row) of a grid of columns x rows tiles, top row first.
  Look TileLook(int column, int row, int columns, int rows) const {
    Look look;
    const int w = Width() / columns, h = Height() / rows, bytes = m_image.byBits / 8;
    int n = 0;
    for (int y = row * h; y < (row + 1) * h; ++y)
      for (int x = column * w; x < (column + 1) * w; ++x) {
        // The decoder keeps the bottom row first.
        const BYTE* p = m_image.pPixels + ((size_t)(Height() - 1 - y) * Width() + x) * bytes;
        if (bytes == 4 && p[3] < 128) continue;
        look.r += p[0];
        look.g += p[1];
        look.b += p[2];
        ++n;
      }
    if (n) look.r /= n, look.g /= n, look.b /= n;
    look.covered = (float)n / (w * h);
    return look;
  }

 private:
  DecodedImage m_image;
};

bool LookApart(const Look& a, const Look& b) {
  const float colour = std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
  return colour > 30.0f || std::fabs(a.covered - b.covered) > 0.05f;
}

// Every pair of the looks apart.
void ExpectAllApart(const std::vector<Look>& looks) {
  for (size_t i = 0; i < looks.size(); ++i)
    for (size_t j = i + 1; j < looks.size(); ++j) EXPECT_TRUE(LookApart(looks[i], looks[j])) << i << " and " << j;
}

LevelBuild Build(LevelBuilder builder, const std::string& source) {
  LevelBuild build;
  builder(std::string(SAMPLE_GAME_SOURCES) + "/levels/" + source, 7, &build);
  return build;
}

const std::string& Entry(const LevelBuild& build, const std::string& name) {
  static const std::string none;
  const auto e = build.entries.find(name);
  EXPECT_NE(e, build.entries.end()) << name;
  return e == build.entries.end() ? none : e->second;
}

TEST(SampleMiniGamePictures, TheGemsDifferByColourAndShape) {
  const LevelBuild build = Build(BuildMatch3Level, "gems.match3.txt");
  EXPECT_EQ(build.typeCode, 0x4005u);
  const Picture items(Entry(build, "textures/level_7_items.png"));
  // Four kinds on 2 x 2 tiles.
  std::vector<Look> looks;
  for (int k = 0; k < 4; ++k) looks.push_back(items.TileLook(k % 2, k / 2, 2, 2));
  ExpectAllApart(looks);
  for (const Look& look : looks) EXPECT_GT(look.covered, 0.2f);
}

TEST(SampleMiniGamePictures, EachBlockOfTheCratesHasItsOwnColour) {
  const LevelBuild build = Build(BuildSlidingLevel, "crates.sliding.txt");
  EXPECT_EQ(build.typeCode, 0x4004u);
  const Picture tiles(Entry(build, "textures/level_7_tiles.png"));
  // Tiles of a 4 x 4 board, each block's cells in turn: B (2), C (2), D (2), T (2) in letter
  // order; the first tile of each block stands for it.
  std::vector<Look> blocks;
  for (int t : {0, 2, 4, 6}) blocks.push_back(tiles.TileLook(t % 4, t / 4, 4, 4));
  ExpectAllApart(blocks);
  // The tiles no block uses are clear.
  EXPECT_EQ(tiles.TileLook(0, 3, 4, 4).covered, 0.0f);
}

TEST(SampleMiniGamePictures, TheTargetsToShootAndToSpareLookApart) {
  const LevelBuild build = Build(BuildShootLevel, "gallery.shoot.txt");
  EXPECT_EQ(build.typeCode, 0x4003u);
  const Picture targets(Entry(build, "textures/level_7_targets.png"));
  ExpectAllApart({targets.TileLook(0, 0, 2, 2), targets.TileLook(1, 0, 2, 2)});
}

TEST(SampleMiniGamePictures, NoTwoPiecesOfTheMosaicLookAlike) {
  const LevelBuild build = Build(BuildJigsawLevel, "mosaic.jigsaw.txt");
  EXPECT_EQ(build.typeCode, 0x4002u);
  const Picture front(Entry(build, "textures/level_7_front.png"));
  std::vector<Look> pieces;
  for (int p = 0; p < 9; ++p) pieces.push_back(front.TileLook(p % 3, p / 3, 3, 3));
  ExpectAllApart(pieces);
}

}  // namespace
