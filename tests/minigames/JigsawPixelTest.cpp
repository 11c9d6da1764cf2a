// The jigsaw board drawn by the Direct3D renderer in an offscreen window of 320 x 240 and read
// back: each place shows the tile of the piece it holds (the back for a flipped one, tinted for
// the selection), a dragged row wraps round, the surround covers what lies off the board, and
// the finished picture leaves out the excluded column.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BoxModel.h"
#include "ByteStream.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "ImageWriters.h"
#include "JigsawFileWriter.h"
#include "LevelFileWriter.h"
#include "LevelJigsaw.h"
#include "PackerWriter.h"
#include "Params.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "mesh/3DObject.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

// Draws a real level through the real renderer and compares single pixels with exact colours.
// SetUp opens the window, writes both pictures to a pack file and lets OpenLevel read a level file
// made in memory, give it a hand-made model and build the board. A test then writes pieces,
// selection or drag state straight into the level's board, calls Draw for the play view or the
// objective view, and hands the frame to Check. One board unit is one window pixel, so probe
// points can be worked out from the board box.
constexpr int kWidth = 320, kHeight = 240;
// The front picture's quarters (tiles 0 to 3 of a 2 x 2 board), the back and the surround.
constexpr DWORD kTiles[4] = {0xFF2020, 0x20FF20, 0xFFFFFF, 0x2020FF};
constexpr DWORD kBack = 0xFFFF20;
constexpr DWORD kPicture = 0x804020;
constexpr DWORD kClear = 0x000000;

// Makes BuildBoard callable from the fixture. The unnamed namespace keeps this class apart from
// the TestJigsaw in JigsawFixture.h, which would otherwise clash with it in one test program.
class TestJigsaw : public CLevelJigsaw {
 public:
  using CLevelJigsaw::BuildBoard;
  using CLevelJigsaw::CLevelJigsaw;
};

class JigsawPixelTest : public testing::Test {
 protected:
  void SetUp() override {
    rw.pWorld = &world;
    ASSERT_TRUE(OpenRenderer(rw, RendererKind::DX81, kWidth, kHeight));
    opened = true;
    si = world.m_pSharedInfos;
    // Black is none of the probed colours, so a spot that nothing was drawn on fails its probe
    // instead of passing by chance.
    si->m_dwClearColor = 0xFF000000 | kClear;
    si->m_alphaSwitch.byCurrent = 1;
    GameData* data = si->m_pGameData;
    data->m_fBackgroundObjectWidth = kWidth;
    data->m_fBackgroundObjectHeight = kHeight;
    // With an identity camera and a background as large as the window, the board box (80,
    // 60)-(240, 180) lands on those same pixels.
    rw.math.MatrixIdentity(&data->m_matSceneCamera);

    const DWORD back[4] = {kBack, kBack, kBack, kBack};
    PackerWriter packer;
    packer.Add("front.png", QuarterPng(kTiles)).Add("back.png", QuarterPng(back));
    const std::string path = dir.File("jigsaw.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    // The pack has to be open before OpenLevel, because the level's tail names front.png and
    // back.png inside it.
    ASSERT_EQ(world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr),
              0);
    OpenLevel();
  }
  // The level goes first, then the picture its model was given, and the renderer last, since the
  // engine is needed to release the texture.
  void TearDown() override {
    if (level) level->Release();
    level.reset();
    if (picture) rw.engine->ReleaseTexture(picture);
    ClosePackerRecord(&si->m_mainPacker);
    if (opened) CloseRenderer(rw);
  }

  // A 2 x 2 board over (80, 60)-(240, 180), exchange and flip allowed, column 1 left out of the
  // finished picture; a background group (kind 11) and a picture group (kind 12) whose
  // texture the surround shows.
  void OpenLevel() {
    LevelFileSpec want;
    want.definition.refWidth = kWidth;
    want.definition.refHeight = kHeight;
    want.definition.subObjects.resize(3);
    want.definition.subObjects[0].param = 11;
    want.definition.subObjects[1].param = 4;
    want.definition.subObjects[2].param = 12;
    want.params.resize(1);
    want.params[0].scaleFactor = 1.0f;
    JigsawTailSpec tail;
    tail.columns = tail.rows = 2;
    tail.columnExcluded = {0, 1};
    tail.flags = JIGSAW_MOVE_EXCHANGE | JIGSAW_MOVE_FLIP;
    // Opaque green over the white tile 2 gives exactly 0x00FF00: red and blue are multiplied by 0,
    // green by 1.
    tail.selectionColour = 0xFF00FF00u;
    tail.front = "front.png";
    tail.back = "back.png";
    level.reset(new TestJigsaw(si, 0));
    ASSERT_EQ(level->Create(), 0);
    // The tail starts with the picture group, 2, and the board group, 1, in that order.
    ByteStream stream(LevelHeadBytes(want) + JigsawTailBytes(2, 1, {tail}));
    ASSERT_EQ(level->ReadDefinition(&stream), 0);

    C3DObject* model = level->m_p3DObject;
    // Groups 0 and 2 get boxes without area, so of the model's three groups just the board's quad
    // can cover pixels.
    ASSERT_TRUE(MakeBoxModel(model, {{0, 0, 0, 0}, {80, 60, 240, 180}, {0, 0, 0, 0}}));
    picture = rw.engine->CreateTexture(1, TEXTURE2_MIN_NEAREST | TEXTURE2_MAG_NEAREST);
    ASSERT_NE(picture, nullptr);
    std::vector<BYTE> pixels;
    // Texels are written red first: 0x804020 becomes the bytes 0x80, 0x40, 0x20 and an opaque
    // 0xFF.
    for (int i = 0; i < 8 * 8; ++i) {
      pixels.push_back((BYTE)(kPicture >> 16));
      pixels.push_back((BYTE)(kPicture >> 8));
      pixels.push_back((BYTE)kPicture);
      pixels.push_back(0xFF);
    }
    ASSERT_GE(picture->MakeTextureFromRaw(8, 8, 32, pixels.data(), nullptr), 0);
    model->SetGroupTexture(picture, 2, 0);
    // Comes after the boxes and the texture are set, because the surround shows the picture
    // group's texture.
    ASSERT_EQ(level->BuildBoard(), 0);
  }

  std::vector<BYTE> Draw(bool objective) {
    EXPECT_GE(rw.engine->BeginFrame(), 0);
    if (objective)
      level->RenderObjective();
    else
      level->Render();
    int w = 0, h = 0;
    // The pixels are read before EndFrame, while the drawn frame is still open.
    std::vector<BYTE> frame = ReadFrame(rw, &w, &h);
    rw.engine->EndFrame();
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    return frame;
  }

  struct Probe {
    const char* name;
    int x, y;
    DWORD rgb;
  };
  void Check(const std::vector<BYTE>& frame, const std::vector<Probe>& probes) {
    // EXPECT rather than ASSERT, so one run reports all the probes that miss, by name.
    for (const Probe& p : probes) EXPECT_EQ(FramePixel(frame, kWidth, p.x, p.y), p.rgb) << p.name;
  }

  CHiddenObjectsWorld world;
  RendererWindow rw;
  bool opened = false;
  SharedInfos* si = nullptr;
  std::unique_ptr<TestJigsaw> level;
  C3DTexture* picture = nullptr;
  TempDir dir;
};

// The cells are 80 x 60, so the probes at x 120 and 200 and y 90 and 150 are the four cell
// centres. Tiles have one plain colour, which is why the turned piece can be probed at its centre
// without regard to its turn.
TEST_F(JigsawPixelTest, EachPlaceShowsItsPiecesTile) {
  CJigsawBoard& board = level->m_board;
  board.m_aPieces[0] = JigsawPiece{3, 0, 0, 0, 0};
  board.m_aPieces[1] = JigsawPiece{1, 1, 0, 0, 0};
  board.m_aPieces[2] = JigsawPiece{2, 0, 2, 0, 0};
  board.m_aPieces[3] = JigsawPiece{0, 0, 0, 0, 0};
  // The selection is a place number, not a piece number; here place 2 happens to hold piece 2.
  board.m_wSelection = 2;
  Check(Draw(false), {
                         {"place 0 holds piece 3", 120, 90, kTiles[3]},
                         {"place 1 holds piece 1 flipped", 200, 90, kBack},
                         {"place 2 holds the selected piece 2, turned", 120, 150, 0x00FF00},
                         {"place 3 holds piece 0", 200, 150, kTiles[0]},
                         {"the surround left of the board", 40, 120, kPicture},
                         {"the surround above the board", 160, 30, kPicture},
                         {"the surround below the board", 160, 210, kPicture},
                     });
}

TEST_F(JigsawPixelTest, ADraggedRowWrapsRoundUnderTheSurround) {
  CJigsawBoard& board = level->m_board;
  // Replaces the exchange and flip flags of the level file, which allow no row drag.
  board.m_wFlags = JIGSAW_MOVE_SLIDE | JIGSAW_MOVE_HORIZONTAL | JIGSAW_MOVE_LINES;
  board.m_nMode = eJigsawModeSlide;
  board.m_nDragRow = 0;
  // Half of the 80 wide cell. Piece 0 then covers x 120 to 200 and piece 1 covers 200 to 280; the
  // part past the board's edge at 240 is hidden, and the wrapped copy at 40 to 120 shows from 80
  // on.
  board.m_fDragOffsetX = 40.0f;
  Check(Draw(false), {
                         {"piece 0 half a cell on", 150, 90, kTiles[0]},
                         {"piece 1 comes back in at the left", 100, 90, kTiles[1]},
                         {"piece 1's right half is under the surround", 260, 90, kPicture},
                         {"the row below stays", 100, 150, kTiles[2]},
                     });
}

// Pieces 0 and 3 are exchanged first, so tile 0 at place 0 proves that the objective view ignores
// where the pieces lie. Column 1 holds places 1 and 3, whose tiles must not appear.
TEST_F(JigsawPixelTest, TheFinishedPictureLeavesOutTheExcludedColumn) {
  level->m_board.m_aPieces[0] = JigsawPiece{3, 0, 0, 0, 0};
  level->m_board.m_aPieces[3] = JigsawPiece{0, 0, 0, 0, 0};
  Check(Draw(true), {
                        {"tile 0 at home", 120, 90, kTiles[0]},
                        {"tile 2 at home", 120, 150, kTiles[2]},
                        {"column 1 shows the board quad", 200, 90, kPicture},
                        {"column 1 shows the board quad below", 200, 150, kPicture},
                    });
}

}  // namespace
