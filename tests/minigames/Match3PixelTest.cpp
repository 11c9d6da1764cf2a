// The match-three items drawn by the Direct3D renderer in an offscreen window of 320 x 240
// units and read back, once in each animation state.
#include <gtest/gtest.h>

#include <png.h>

#include <cstring>
#include <memory>

#include <string>
#include <vector>

#include "ImageWriters.h"
#include "LevelMatch3.h"
#include "PackerWriter.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;
// The four tiles of the items texture, in tile order; kinds are tile numbers.
constexpr DWORD kTiles[4] = {0xE02020, 0x20C040, 0x2040E0, 0xE0C020};
// Cells of 40 x 40 from (20, 20): three columns, two rows.
constexpr float kCell = 40.0f, kLeft = 20.0f, kTop = 20.0f;

// An 8 x 8 image of four plain tiles, 4 x 4 pixels each.
std::string TilesPng() {
  PngFixture png;
  png.width = png.height = 8;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // The lower half adds 2 and the right half adds 1, so the tiles are numbered row by row: the
      // pixel at (5, 6) belongs to tile 3.
      const DWORD rgb = kTiles[(y >= 4 ? 2 : 0) + (x >= 4 ? 1 : 0)];
      png.rows.insert(png.rows.end(), {(uint8_t)(rgb >> 16), (uint8_t)(rgb >> 8), (uint8_t)rgb, 0xFF});
    }
  return WritePngBytes(png);
}

// The centres lie at x 40, 80 and 120 and at y 40 and 80. The probes are placed relative to these.
int CentreX(int c) { return (int)(kLeft + kCell * (float)c + kCell / 2); }
int CentreY(int r) { return (int)(kTop + kCell * (float)r + kCell / 2); }

// Builds a level by hand instead of reading a file: one param, a small board and the two render
// objects that RenderItems draws with. The kinds are set directly, so the expected colour of each
// cell is known.
class Match3PixelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(rw, RendererKind::DX81, kWidth, kHeight));
    si = rw.world.m_pSharedInfos;
    si->m_alphaSwitch.byCurrent = 1;
    PackerWriter packer;
    packer.Add("tiles.png", TilesPng());
    path = dir.File("match3.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(rw.world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr),
              0);
    level.reset(new CLevelMatch3(si, 0));
    level->m_nParams = 1;
    ASSERT_EQ(level->AllocParams(), 0);
    Match3Tail& t = static_cast<Match3Param*>(level->GetParam(0))->m_tail;
    t = Match3Tail{};
    t.m_byTileColumns = t.m_byTileRows = 2;
    t.m_byColumns = 3;
    t.m_byRows = 2;
    t.m_byKindCount = 4;
    t.m_byMoveFlags = MATCH3_MOVE_DRAG;
    t.m_dwSelectionColor = 0xFFFFFFFFu;
    strcpy(t.m_szTexture, "tiles.png");
    // The board keeps its own rules, so they repeat the sizes and kinds just written to the tail.
    level->m_board.SetRules({3, 2, 0, 4, MATCH3_MOVE_DRAG});
    level->m_board.SetCellSize(kCell, kCell);
    level->m_board.SetOrigin(kLeft, kTop);
    C3DEngine* engine = si->m_p3DEngine;
    level->m_pItemsObject = engine->CreateObject(OBJECT_QUAD_CREATE_FLAGS, OBJECT_QUAD_RENDER_FLAGS);
    level->m_pItemsTexture = engine->CreateTexture(1, 82);
    ASSERT_NE(level->m_pItemsObject, nullptr);
    ASSERT_EQ(level->BuildItemsObject(Vec2{0, 0}, Vec2{1, 1}), 0);
    ASSERT_EQ(level->LoadItemsTexture(), 0);
    // Kinds: a b c / d a b.
    const int kinds[6] = {0, 1, 2, 3, 0, 1};
    for (int i = 0; i < 6; ++i) {
      Match3Cell& cell = level->m_board.CellIndex(i);
      cell.m_nKind = (short)kinds[i];
      // Settled items without a fall offset are drawn in their places, which is the resting
      // picture the test starts from.
      cell.m_nState = eCellSettled;
    }
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after an ASSERT has stopped SetUp, so si and level may still
    // be null here.
    C3DEngine* engine = si ? si->m_p3DEngine : nullptr;
    if (level && engine) {
      // The object lets go of the texture before either is released. Both pointers are then
      // cleared, so the level that is destroyed next keeps none to a released object.
      level->m_pItemsObject->SetTexture(nullptr, 0);
      engine->ReleaseObject(level->m_pItemsObject);
      engine->ReleaseTexture(level->m_pItemsTexture);
      level->m_pItemsObject = nullptr;
      level->m_pItemsTexture = nullptr;
    }
    level.reset();
    CloseRenderer(rw);
    if (si) ClosePackerRecord(&si->m_mainPacker);
  }
  std::vector<BYTE> Draw() {
    EXPECT_GE(rw.engine->BeginFrame(), 0);
    level->RenderItems();
    int w = 0, h = 0;
    // The picture is read while the frame is still open, before EndFrame finishes it.
    std::vector<BYTE> frame = ReadFrame(rw, &w, &h);
    rw.engine->EndFrame();
    EXPECT_EQ(w, kWidth);
    return frame;
  }

  RendererWindow rw;
  SharedInfos* si = nullptr;
  TempDir dir;
  std::string path;
  std::unique_ptr<CLevelMatch3> level;
};

// A pixel and the colour expected there, as red, green and blue without alpha. 0 is the black
// background, where no item is drawn.
struct Probe {
  const char* name;
  int x, y;
  DWORD rgb;
};

void ExpectProbes(const std::vector<BYTE>& frame, const std::vector<Probe>& probes, const char* state) {
  for (const Probe& p : probes) EXPECT_EQ(FramePixel(frame, kWidth, p.x, p.y), p.rgb) << state << ": " << p.name;
}

// All states are drawn on one board, one after the other. Each part therefore puts back what it
// changed before the next one starts.
TEST_F(Match3PixelTest, EachAnimationStateDrawsTheItemsWhereItPutsThem) {
  CMatch3Board& board = level->m_board;
  ExpectProbes(Draw(),
               {{"a at 0,0", CentreX(0), CentreY(0), kTiles[0]},
                {"c at 2,0", CentreX(2), CentreY(0), kTiles[2]},
                {"d at 0,1", CentreX(0), CentreY(1), kTiles[3]},
                {"outside the board", 5, 5, 0}},
               "idle");

  // Half a cell to the right: the last item shows again before the first.
  board.m_nDragRow = 0;
  // Half of the 40 unit cell. The c from the row's end then reaches x 40 and a starts there, so
  // the probes at 30 and 50 fall on either side of the seam.
  board.m_fDragX = 20.0f;
  ExpectProbes(Draw(),
               {{"the wrapped c", CentreX(0) - 10, CentreY(0), kTiles[2]},
                {"a moved right", CentreX(0) + 10, CentreY(0), kTiles[0]},
                {"the other row in place", CentreX(0) - 10, CentreY(1), kTiles[3]}},
               "dragged row");
  board.m_nDragRow = MATCH3_NO_CELL;
  board.m_fDragX = 0.0f;

  // Halfway back from a drag of a whole cell up the first column.
  board.m_nAnimation = eAnimSlideBack;
  board.m_nMovingA = 0;
  board.m_nMovingB = MATCH3_NO_CELL;
  // At progress 0.5 half of the offset is left, so the column stands 20 units above its place: d
  // covers y 40 to 80, and a second copy of a follows from 80 on.
  board.m_fMovingOffset = -40.0f;
  board.m_fProgress = 0.5f;
  ExpectProbes(Draw(),
               {{"d half a cell up", CentreX(0), CentreY(1) - 30, kTiles[3]},
                {"a half a cell up", CentreX(0), CentreY(0) - 10, kTiles[0]},
                {"the wrapped a below the board", CentreX(0), CentreY(1) + 10, kTiles[0]}},
               "slide back");

  // An exchange of a and b halfway: both between their cells, b drawn last.
  std::swap(board.CellIndex(0), board.CellIndex(1));
  // The cells are swapped beforehand because the exchange animation runs over a board that already
  // holds the result. Halfway, both items cover x 40 to 80, so x 25 is empty, and the probe at x
  // 60 finds a on top.
  board.m_nAnimation = eAnimExchange;
  board.m_nMovingA = 0;
  board.m_nMovingB = 1;
  board.m_fProgress = 0.5f;
  ExpectProbes(Draw(),
               {{"no item left at the first cell's edge", (int)kLeft + 5, CentreY(0), 0},
                {"between the cells", (int)(kLeft + kCell), CentreY(0), kTiles[0]},
                {"c in place", CentreX(2), CentreY(0), kTiles[2]}},
               "exchange");
  // A failed exchange is animated over the unchanged board, so the items go back to their own
  // cells first.
  std::swap(board.CellIndex(0), board.CellIndex(1));

  // A failed exchange at its turning point: each item at the other's cell.
  board.m_nAnimation = eAnimFailedExchange;
  // The progress is still 0.5 and the moving cells are still 0 and 1. For a failed exchange this
  // is the furthest point, a whole cell away, where the plain exchange was only half a cell along.
  ExpectProbes(Draw(),
               {{"b at the first cell", CentreX(0), CentreY(0), kTiles[1]},
                {"a at the second cell", CentreX(1), CentreY(0), kTiles[0]}},
               "failed exchange");

  // The start of a fall: an item one cell above its place.
  board.m_nAnimation = eAnimFalling;
  board.m_fProgress = 0.0f;
  // The fall uses each cell's own offset, so the pair left over from the exchange is cleared.
  board.m_nMovingA = board.m_nMovingB = MATCH3_NO_CELL;
  // At progress 0 the whole offset applies. The b of row 1 covers y 20 to 60, on top of the c that
  // lies there, and leaves its own cell black.
  board.Cell(2, 1).m_fFallOffset = 40.0f;
  board.Cell(2, 1).m_nState = eCellFalling;
  ExpectProbes(Draw(),
               {{"b fallen onto c's cell", CentreX(2), CentreY(0), kTiles[1]},
                {"b's place still empty", CentreX(2), CentreY(1) + 10, 0}},
               "falling");
  board.Cell(2, 1).m_fFallOffset = 0.0f;
  board.Cell(2, 1).m_nState = eCellSettled;

  // Marked items fade out.
  board.m_nAnimation = eAnimRemoving;
  board.m_fProgress = 0.5f;
  board.Cell(1, 1).m_nState = eCellMarked;
  // The frame is kept because it is checked in two ways, by tolerance for the fading item and
  // exactly for the others.
  const std::vector<BYTE> frame = Draw();
  const DWORD half = FramePixel(frame, kWidth, CentreX(1), CentreY(1));
  // Half alpha over black halves each channel: 0xE0 is 224 and gives about 112, 0x20 is 32 and
  // gives about 16. The tolerance of 3 allows for rounding in the blend.
  EXPECT_NEAR((int)(half >> 16 & 0xFF), 0xE0 / 2, 3) << "a at half its alpha";
  EXPECT_NEAR((int)(half >> 8 & 0xFF), 0x20 / 2, 3);
  ExpectProbes(frame, {{"c unmarked", CentreX(2), CentreY(0), kTiles[2]}}, "removing");
}

}  // namespace
