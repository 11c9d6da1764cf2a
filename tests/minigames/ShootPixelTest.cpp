// The gallery's targets drawn by the Direct3D renderer in an offscreen window and read back: a
// shown target in the targets texture at its place, a fading one half through, an emptied
// slot's target not drawn, and a target in a grid slot moved there.
#include "BoxModels.h"
#include "ByteStream.h"
#include "LevelShoot.h"
#include "MiniGameFileWriter.h"
#include "MiniGamePixelFixture.h"
#include "ShootFileWriter.h"

namespace {

constexpr DWORD kTarget = 0x30C0FF;
constexpr DWORD kTargetCells[4] = {kTarget, kTarget, kTarget, kTarget};

class ShootPixelTest : public MiniGamePixelFixture<CLevelShoot> {
 protected:
  // Groups 1 and 2 the two positions' targets, 80 x 80 around (200, 300) and (600, 300).
  void Load(const ShootLevelSpec& positions, const ShootParamSpec& param) {
    Open("targets.png", CellsPng(kTargetCells));
    LevelFileSpec file = MiniGameLevelSpec();
    file.definition.subObjects[2].param = 0;
    ByteStream stream(LevelHeadBytes(file) + ShootTailBytes(positions, {param}));
    ASSERT_EQ(level->ReadDefinition(&stream), 0);
    ASSERT_TRUE(FillBoxModel(level->m_p3DObject, {{0, 0, 0, 0}, {160, 260, 240, 340}, {560, 260, 640, 340}}));
    ASSERT_EQ(level->BuildTargets(), 0);
    ASSERT_EQ(level->OnEnterLevel(LEVEL_STATE_START), 0);
  }
};

TEST_F(ShootPixelTest, ShownAndFadingTargetsAtTheirPlaces) {
  ShootLevelSpec positions = SampleShootLevel();
  positions.positions[1].enabled = 1;
  Load(positions, SampleShootParam());
  level->m_gallery.m_slots[0] = ShootTarget{0, 1.0f, 2, eTargetShown};
  level->m_gallery.m_slots[1] = ShootTarget{1, 0.5f, 2, eTargetLeaving};

  int w = 0, h = 0;
  std::vector<BYTE> frame = Draw(&w, &h);
  EXPECT_EQ(FramePixel(frame, w, 200, 300), kTarget);
  EXPECT_EQ(FramePixel(frame, w, 165, 265), kTarget);
  EXPECT_EQ(FramePixel(frame, w, 250, 300), kPixelClear);
  // Half faded over black.
  const DWORD half = FramePixel(frame, w, 600, 300);
  EXPECT_NEAR((int)(half & 0xFF), 0x80, 3);
  EXPECT_NEAR((int)((half >> 8) & 0xFF), 0x60, 3);

  level->m_gallery.m_slots[1].m_byPosition = SHOOT_EMPTY_SLOT;
  frame = Draw(&w, &h);
  EXPECT_EQ(FramePixel(frame, w, 600, 300), kPixelClear);
}

TEST_F(ShootPixelTest, AGridSlotMovesItsTargetFromItsOwnPlace) {
  ShootParamSpec param = SampleShootParam();
  param.gridMode = 1;
  param.gridColumns = 3;
  param.gridRows = 1;
  Load(SampleShootLevel(), param);
  // Slot 2 of three across 1024: at x = 3 x 256 (zoom 1, no menubar without a toolbar), y = 384.
  level->m_gallery.m_slots[2] = ShootTarget{0, 1.0f, 2, eTargetShown};
  int w = 0, h = 0;
  const std::vector<BYTE> frame = Draw(&w, &h);
  EXPECT_EQ(FramePixel(frame, w, 768, 384), kTarget);
  EXPECT_EQ(FramePixel(frame, w, 200, 300), kPixelClear);
}

}  // namespace
