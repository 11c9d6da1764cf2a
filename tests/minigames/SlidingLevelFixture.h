// A sliding puzzle level read from a level file of the sample's param, in the mini-games'
// recording world, with a level model made by hand: group 0 the picture, group 1 the board
// (100..400 x 100..400, three cells of 100 each way at zoom 1), group 2 a decoration of
// kind 11.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BoxModels.h"
#include "ByteStream.h"
#include "Hint.h"
#include "LevelFileWriter.h"
#include "LevelSliding.h"
#include "MiniGameFileWriter.h"
#include "MiniGameFixture.h"
#include "SlidingFileWriter.h"

class SlidingLevelFixture : public MiniGameFixture {
 protected:
  void SetUp() override {
    MiniGameFixture::SetUp();
    math.MatrixIdentity(&data->m_matSceneCamera);
    data->m_fBackgroundObjectWidth = 1024;
    data->m_fBackgroundObjectHeight = 768;
    hint.reset(new CHint(si));
    hint->m_wMaxCount = 5;
    world.m_pHint = hint.get();
    want = SampleSlidingParam();
    want.texture.clear();
  }
  void TearDown() override {
    if (level) level->Release();
    level.reset();
    world.m_pHint = nullptr;
    hint.reset();
    MiniGameFixture::TearDown();
  }
  std::string FileBody() const { return MiniGameLevelBody(SlidingTailBytes(0, 1, {want})); }
  // Read, model made, entered.
  void Open() {
    level.reset(new CLevelSliding(si, 0));
    ASSERT_EQ(level->Create(), 0);
    ByteStream stream(FileBody());
    ASSERT_EQ(level->ReadDefinition(&stream), 0);
    ASSERT_TRUE(FillBoxModel(level->m_p3DObject, {{0, 0, 1024, 768}, {100, 100, 400, 400}, {500, 100, 600, 200}}));
    ASSERT_EQ(level->OnEnterLevel(LEVEL_STATE_START), 0);
  }
  Vec3 CellCentre(int column, int row) const { return {150.0f + 100 * column, 150.0f + 100 * row, 0.0f}; }
  // A drag from the centre of one cell by (dx, dy).
  void Drag(int column, int row, float dx, float dy) {
    const Vec3 from = CellCentre(column, row);
    level->OnPointerDown(from.x, from.y);
    const Vec3 delta = {dx, dy, 0.0f};
    level->OnPointerMove(from.x + dx / 2, from.y + dy / 2, &delta);
    level->OnPointerMove(from.x + dx, from.y + dy, &delta);
    level->OnPointerUp(from.x + dx, from.y + dy);
  }
  WORD BlockAt(int column, int row) const { return level->m_board.Cells()[row * 3 + column].m_wBlock; }
  void ClickBarButton(float y) {
    level->Render();
    Click(972.8f, y);
    level->OnClick(972.8f, y);
  }

  SlidingParamSpec want;
  std::unique_ptr<CHint> hint;
  std::unique_ptr<CLevelSliding> level;
};
