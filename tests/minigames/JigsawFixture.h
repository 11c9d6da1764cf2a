// A jigsaw level read from a level file of the test's params, in the mini-games' recording world
// with its menu, particles and a hint; its level model is made by hand: group 0 a background
// (kind 11), group 1 the board (kind 4) over (100, 80)-(500, 380) with the whole texture, group 2
// the picture (kind 12). The fit zoom is 1 at the 1024 x 768 screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BoxModel.h"
#include "Hint.h"
#include "JigsawFileWriter.h"
#include "LevelJigsaw.h"
#include "MiniGameFixture.h"
#include "Random.h"

// The board built without the level's model files.
class TestJigsaw : public CLevelJigsaw {
 public:
  using CLevelJigsaw::BuildBoard;
  using CLevelJigsaw::CLevelJigsaw;
};

// Where the menu puts bar ids 0 to 13, in parts of the screen's height; all at 0.95 of its width.
const float kBarHeights[14] = {0.65f, 0.65f, 0.77f, 0.77f, 0.89f, 0.89f, 0.10f,
                               0.10f, 0.22f, 0.22f, 0.34f, 0.34f, 0.46f, 0.46f};

class JigsawFixture : public MiniGameFixture {
 protected:
  void SetUp() override {
    MiniGameFixture::SetUp();
    RandomSeed(si, 7);
    hint.reset(new CHint(si));
    hint->m_wMaxCount = 9;
    hint->m_wCount = 0;
    world.m_pHint = hint.get();
    data->m_fBackgroundObjectWidth = 1024.0f;
    data->m_fBackgroundObjectHeight = 768.0f;
    math.MatrixIdentity(&data->m_matSceneCamera);
    world.m_nState = eStatePlay;
    world.m_nNextState = -1;
    std::vector<std::string> textures = BuiltinMenuTextures();
    textures.push_back("jigsaw_front.png");
    textures.push_back("jigsaw_back.png");
    OpenTextures(textures);
  }
  void TearDown() override {
    if (jigsaw) jigsaw->Release();
    jigsaw.reset();
    world.m_pHint = nullptr;
    hint.reset();
    MiniGameFixture::TearDown();
  }

  static std::string File(const std::vector<JigsawTailSpec>& tails) { return JigsawLevelBody(tails); }
  // Reads the level and builds its model; false when the file is refused.
  bool Open(const std::vector<JigsawTailSpec>& tails) {
    jigsaw.reset(new TestJigsaw(si, 0));
    EXPECT_EQ(jigsaw->Create(), 0);
    ByteStream stream(File(tails));
    if (jigsaw->ReadDefinition(&stream) != 0) return false;
    EXPECT_EQ(stream.Left(), "");
    MakeModel(jigsaw->m_p3DObject);
    return true;
  }
  void MakeModel(C3DObject* model) {
    ASSERT_TRUE(MakeBoxModel(model, {{0, 0, 1024, 768}, {100, 80, 500, 380}, {600, 80, 700, 180}}));
  }
  // Entered fresh, with the board built.
  void Enter() {
    ASSERT_EQ(jigsaw->BuildBoard(), 0);
    ASSERT_EQ(jigsaw->OnEnterLevel(LEVEL_STATE_START), 0);
    world.flow.clear();
  }
  // The piece numbers place by place, unflipped and unturned.
  void Lay(const std::vector<int>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i) jigsaw->m_board.m_aPieces[i] = JigsawPiece{(WORD)pieces[i], 0, 0, 0, 0};
  }
  std::vector<int> Pieces() const {
    std::vector<int> out;
    for (const JigsawPiece& p : jigsaw->m_board.m_aPieces) out.push_back(p.m_wPiece);
    return out;
  }
  // The middle of a place on the screen.
  float X(int column) const { return 100.0f + (column + 0.5f) * jigsaw->m_board.m_fCellWidth; }
  float Y(int row) const { return 80.0f + (row + 0.5f) * jigsaw->m_board.m_fCellHeight; }
  HRESULT ClickPlace(int column, int row) {
    Click(X(column), Y(row));
    return jigsaw->OnClick(X(column), Y(row));
  }
  // A bar click where the menu put the button, after a frame showed the bar.
  HRESULT ClickBar(int id) {
    jigsaw->Render();
    EXPECT_TRUE(menu->m_apBarButtons[id] && menu->m_apBarButtons[id]->IsVisible()) << "bar id " << id;
    const float x = 0.95f * 1024, y = kBarHeights[id] * 768;
    Click(x, y);
    return jigsaw->OnClick(x, y);
  }
  std::vector<int> BarFlags() const { return std::vector<int>(jigsaw->m_abBar, jigsaw->m_abBar + 14); }

  std::unique_ptr<CHint> hint;
  std::unique_ptr<TestJigsaw> jigsaw;
};
