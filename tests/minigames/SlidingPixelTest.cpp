// The sliding board drawn by the Direct3D renderer in an offscreen window and read back: each
// block's tiles in their cells from the tiles texture, the empty cells clear, and a dragged
// block in its new cells after the move.
#include "BoxModels.h"
#include "ByteStream.h"
#include "LevelSliding.h"
#include "MiniGameFileWriter.h"
#include "MiniGamePixelFixture.h"
#include "SlidingFileWriter.h"

namespace {

// The tiles texture's four cells.
constexpr DWORD kTiles[4] = {0xFFFF30, 0x30FFFF, 0xFF30FF, 0x3030FF};

// The sample's blocks over a 2 x 2 tile grid: the target shows tile 0, the horizontal block
// tiles 1 and 2.
SlidingParamSpec TwoByTwoTiles() {
  SlidingParamSpec want = SampleSlidingParam();
  want.tileColumns = want.tileRows = 2;
  want.layouts[0] = EmptySlidingCells(3, 3);
  want.layouts[0][6].flags = 0x4000;
  PlaceSlidingBlock(want.layouts[0], 3, want.shapes[0], 0, 1, 0, 0, 0, 0x8000);
  PlaceSlidingBlock(want.layouts[0], 3, want.shapes[1], 1, 2, 0, 1, 1);
  want.layouts[1] = want.layouts[0];
  return want;
}

using SlidingPixelTest = MiniGamePixelFixture<CLevelSliding>;

TEST_F(SlidingPixelTest, TilesInTheirCellsBeforeAndAfterAMove) {
  Open("sliding_tiles.png", CellsPng(kTiles));
  LevelFileSpec file = MiniGameLevelSpec();
  file.definition.subObjects[2].param = 0;
  ByteStream stream(LevelHeadBytes(file) + SlidingTailBytes(0, 1, {TwoByTwoTiles()}));
  ASSERT_EQ(level->ReadDefinition(&stream), 0);
  // Group 1 the board: three cells of 100 each way.
  ASSERT_TRUE(FillBoxModel(level->m_p3DObject, {{0, 0, 0, 0}, {100, 100, 400, 400}, {0, 0, 0, 0}}));
  ASSERT_EQ(level->OnEnterLevel(LEVEL_STATE_START), 0);
  ASSERT_EQ(level->m_fCellWidth, 100.0f);

  int w = 0, h = 0;
  std::vector<BYTE> frame = Draw(&w, &h);
  struct Probe {
    int x, y;
    DWORD rgb;
    const char* what;
  };
  const Probe before[] = {
      {150, 150, kTiles[0], "the target"},
      {125, 125, kTiles[0], "the target's corner"},
      {150, 250, kTiles[1], "the horizontal block's first tile"},
      {250, 250, kTiles[2], "its second tile"},
      {350, 250, kPixelClear, "the empty cell beside it"},
      {150, 350, kPixelClear, "the goal, empty"},
      {450, 250, kPixelClear, "outside the board"},
  };
  for (const Probe& p : before) EXPECT_EQ(FramePixel(frame, w, p.x, p.y), p.rgb) << p.what;

  // Drag the horizontal block one cell right.
  level->OnPointerDown(150, 250);
  const Vec3 delta = {100, 0, 0};
  level->OnPointerMove(250, 250, &delta);
  level->OnPointerUp(250, 250);
  frame = Draw(&w, &h);
  const Probe after[] = {
      {150, 250, kPixelClear, "the cell the block left"},
      {250, 250, kTiles[1], "the first tile, one cell on"},
      {350, 250, kTiles[2], "the second tile, one cell on"},
      {150, 150, kTiles[0], "the target, unmoved"},
  };
  for (const Probe& p : after) EXPECT_EQ(FramePixel(frame, w, p.x, p.y), p.rgb) << p.what;
}

}  // namespace
