// The hint button and the stars: the charge over frames, the click, the counts, the glow, the
// profile block, the data files and the meshes they build.
#include <gtest/gtest.h>

#include <cmath>

#include "ByteStream.h"
#include "GameFixture.h"
#include "Hint.h"
#include "HudFileWriter.h"
#include "RecordingObjects.h"
#include "ResultCodes.h"
#include "ScreenDefinitionWriter.h"
#include "Stars.h"
#include "scene/3DContainer.h"

namespace {

// Keeps one hint per test and registers it with the world through a raw pointer. The hint itself
// is destroyed with the fixture, after TearDown has finished.
class HintTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    hint.reset(new CHint(si));
    world.m_pHint = hint.get();
  }
  void TearDown() override {
    // Unload runs while the base fixture is still up, and the world lets go of the hint before the
    // base fixture is torn down.
    hint->Unload();
    world.m_pHint = nullptr;
    GameFixture::TearDown();
  }
  // The counts and speeds as Load reads them, without the meshes.
  void Charged(float seconds, WORD count) {
    // Load turns the seconds into ticks at 30 a second, so 1.0 gives a full charge of 30 and 10.0
    // one of 300.
    UseExternalParams("[HINT]\nTIMER_CHARGE_SECONDS = " + std::to_string(seconds) + "\n");
    hint->Unload();
    ASSERT_EQ(hint->Load(), K_FAIL);  // no packer: the sprite's texture is missing
    hint->m_wCount = count;
  }
  // The packer must be open and the flag set before Load, which has to succeed here, unlike in
  // Charged.
  void LoadWithTextures() {
    OpenPacker(PackerWriter().Add("timer.png", "png").Add("hint.png", "png"));
    renderer->fakeTextureLoads = true;
    ASSERT_EQ(hint->Load(), 0);
  }
  // Click tests both where the button was pressed and where the pointer is now, so the two
  // positions are set separately.
  void PointerAt(float pressX, float pressY, float x, float y) {
    si->m_fMousePressX = pressX;
    si->m_fMousePressY = pressY;
    si->m_fMouseX = x;
    si->m_fMouseY = y;
  }
  std::unique_ptr<CHint> hint;
};

TEST_F(HintTest, ChargesOverFramesOnlyWithHintsLeftAndTheButtonOn) {
  Charged(1.0f, 3);  // 30 ticks
  // A full charge is reported to the current level, so one has to exist and be selected for the
  // count below.
  TestLevel* level = AddLevel();
  world.m_nCurrentLevel = 0;
  struct Step {
    int frames;
    BYTE frame;
  };
  // frame = charge / 30 x 14, truncated; charged at 30 ticks, full (and heard) past them.
  const Step steps[] = {{1, 0}, {2, 1}, {12, 7}, {14, 13}, {1, 14}, {1, 14}};
  // The running totals are 1, 3, 15, 29, 30 and 31 updates. At 29 the formula gives 29 / 30 x 14 =
  // 13.5, hence frame 13.
  int frames = 0;
  for (const Step& s : steps) {
    for (int i = 0; i < s.frames; ++i) hint->UpdateCharge();
    frames += s.frames;
    EXPECT_EQ(hint->m_byChargeFrame, s.frame) << frames << " frames";
  }
  // After 31 updates the charge is still held at 30. The level has heard it once, because the 30th
  // update only reaches the limit and the 31st goes past it.
  EXPECT_EQ(hint->m_fCharge, 30.0f);
  // The level hears every frame the charge stays full.
  EXPECT_EQ(level->hintCharged, 1);
  hint->UpdateCharge();
  EXPECT_EQ(level->hintCharged, 2);

  // The charge starts again from 0, so any progress in the two blocked updates, one without hints
  // and one with the button off, would show.
  hint->ResetCharge();
  hint->m_wCount = 0;
  hint->UpdateCharge();
  EXPECT_EQ(hint->m_fCharge, 0.0f);
  hint->m_wCount = 1;
  hint->SetButtonEnabled(0);
  hint->UpdateCharge();
  EXPECT_EQ(hint->m_fCharge, 0.0f);
}

TEST_F(HintTest, AChargeTimeOfZeroIsAlwaysCharged) {
  // The limit is 0 ticks here, which the frame formula would divide by; one update has to give the
  // charged frame regardless.
  Charged(0.0f, 1);
  hint->UpdateCharge();
  EXPECT_EQ(hint->m_byChargeFrame, HINT_FRAME_CHARGED);
  // A charge from a profile that is not a number shows no charge at all.
  Charged(1.0f, 1);
  // Ordered comparisons with NaN are false and converting it to an integer is undefined, so the
  // frame cannot come from the formula.
  hint->m_fCharge = NAN;
  hint->UpdateCharge();
  EXPECT_EQ(hint->m_byChargeFrame, 0);
}

TEST_F(HintTest, ClickSpendsAChargedHintInsideTheButton) {
  // A width of 40 centred on (100, 50) covers x from 80 to 120 and y from 30 to 70, edges
  // excluded. That is why a press at x 120 and a release at y 71 both miss.
  UseGameParams("[HINT]\nTIMER_WIDTH = 40\nTIMER_POS_X = 100\nTIMER_POS_Y = 50\n");
  struct Case {
    const char* name;
    BYTE frame;
    WORD count;
    bool developer;
    float pressX, pressY, x, y;
    HRESULT result;
    WORD countAfter;
  };
  // Developer mode waives the charge and the need for a hint but not the position test. With no
  // hint left the count stays 0 instead of wrapping to 65535.
  const Case cases[] = {
      {"charged, inside", 14, 3, false, 100, 50, 110, 60, 0, 2},
      {"not charged", 13, 3, false, 100, 50, 100, 50, K_FAIL, 3},
      {"no hint left", 14, 0, false, 100, 50, 100, 50, K_FAIL, 0},
      {"pressed outside", 14, 3, false, 130, 50, 100, 50, K_FAIL, 3},
      {"released outside", 14, 3, false, 100, 50, 100, 71, K_FAIL, 3},
      {"on the edge is outside", 14, 3, false, 120, 50, 100, 50, K_FAIL, 3},
      {"developer, not charged", 3, 2, true, 100, 50, 100, 50, 0, 1},
      {"developer, no hint left", 3, 0, true, 100, 50, 100, 50, 0, 0},
      {"developer, outside", 3, 2, true, 200, 50, 100, 50, K_FAIL, 2},
  };
  for (const Case& c : cases) {
    Charged(10.0f, c.count);
    hint->m_byChargeFrame = c.frame;
    // The charge is 100 of 300 ticks in every row, even the charged ones: Click goes by the frame,
    // where 14 means charged.
    hint->m_fCharge = 100.0f;
    hint->m_fGlowPhase = 0.5f;
    data->m_bDeveloperMode = c.developer;
    PointerAt(c.pressX, c.pressY, c.x, c.y);
    EXPECT_EQ(hint->Click(), c.result) << c.name;
    EXPECT_EQ(hint->m_wCount, c.countAfter) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(hint->m_fCharge, 0.0f) << c.name;
      EXPECT_EQ(hint->m_byChargeFrame, 0) << c.name;
      EXPECT_EQ(hint->m_fGlowPhase, 0.0f) << c.name;
    }
  }
}

TEST_F(HintTest, CountsStayWithinTheMaximum) {
  struct Case {
    const char* params;
    WORD max, minStar;
  };
  // The star minimum is held to one below the maximum: with a maximum of 5, a setting of 7 becomes
  // 4 while 2 is kept. Without settings the values are 9 and 8.
  const Case cases[] = {
      {"", 9, 8},
      {"HINT_MAX_COUNT = 5\n", 5, 4},
      {"HINT_MAX_COUNT = 5\nHINT_MIN_STAR = 7\n", 5, 4},
      {"HINT_MAX_COUNT = 5\nHINT_MIN_STAR = 2\n", 5, 2},
      // No hints at all: no count lies below the maximum, and 0 - 1 does not wrap.
      {"HINT_MAX_COUNT = 0\n", 0, 0},
  };
  for (const Case& c : cases) {
    UseExternalParams(std::string("[HINT]\n") + c.params);
    hint->Unload();
    // The result is ignored because only the counts matter here, and they are read before the
    // texture is needed.
    hint->Load();
    EXPECT_EQ(hint->m_wMaxCount, c.max) << c.params;
    EXPECT_EQ(hint->m_wMinStar, c.minStar) << c.params;
    hint->m_wCount = 0;
    // The sum is 7, which fits under a maximum of 9 but is cut to 5 under a maximum of 5.
    hint->AddHints(3);
    hint->AddHints(4);
    EXPECT_EQ(hint->m_wCount, std::min<WORD>(7, c.max)) << c.params;
    // Added to 7 this makes 65542, which would wrap to 6 in 16 bits, so the limit has to apply
    // before the sum is narrowed.
    hint->AddHints(0xFFFF);
    EXPECT_EQ(hint->m_wCount, c.max) << c.params;
  }
}

TEST_F(HintTest, FillChargeOnlyWithHintsLeft) {
  Charged(2.0f, 0);
  hint->FillCharge();
  EXPECT_EQ(hint->m_fCharge, 0.0f);
  hint->m_wCount = 1;
  hint->FillCharge();
  // Two seconds at 30 ticks make 60, and the frame changes at once without waiting for
  // UpdateCharge.
  EXPECT_EQ(hint->m_fCharge, 60.0f);
  EXPECT_EQ(hint->m_byChargeFrame, HINT_FRAME_CHARGED);
}

TEST_F(HintTest, GlowFadesInShowsAndFadesOut) {
  Charged(10.0f, 3);
  // A partly filled charge makes it visible that ShowHint empties it.
  hint->m_fCharge = 200.0f;
  const Vec3 at = {300, 200, 0};
  hint->ShowHint(&at, 0.5f, 0.25f, 1);
  EXPECT_EQ(hint->m_fCharge, 0.0f);
  EXPECT_EQ(hint->m_bGlowOnTop, 1);
  // ShowHint runs the first frame itself: with the default speeds the glow fades in over 10
  // ticks, shows for 100 and fades out over 10.
  int frames = 1;
  // Returns the total frames since ShowHint, not the length of one phase. The limit of 1000 ends
  // the loop if a state is never reached.
  auto runUntil = [&](int state) {
    while (hint->m_nGlowState != state && frames < 1000) {
      hint->UpdateGlow();
      ++frames;
    }
    return frames;
  };
  // The totals include the earlier phases: 10 frames to fade in, 101 more until the fade-out
  // starts and 10 more until the glow is hidden.
  EXPECT_EQ(runUntil(eGlowShowing), 10);
  EXPECT_EQ(runUntil(eGlowFadingOut), 111);
  EXPECT_EQ(runUntil(eGlowHidden), 121);
  EXPECT_EQ(hint->m_fGlowPhase, 0.0f);
  // The angle is kept within one turn; 6.2832 lies just above two pi.
  EXPECT_GE(hint->m_fGlowAngle, 0.0f);
  EXPECT_LT(hint->m_fGlowAngle, 6.2832f);

  hint->ShowHint(&at, 0, 0, 0);
  // Only one fade-in frame has run, yet hiding sets the phase to 1, so the fade-out starts from
  // full. ClearHint skips the fade, and hiding an already hidden glow does not start one.
  hint->HideHint();
  EXPECT_EQ(hint->m_nGlowState, eGlowFadingOut);
  EXPECT_EQ(hint->m_fGlowPhase, 1.0f);
  hint->ClearHint();
  EXPECT_EQ(hint->m_nGlowState, eGlowHidden);
  hint->HideHint();
  EXPECT_EQ(hint->m_nGlowState, eGlowHidden);
}

TEST_F(HintTest, GlowFollowsTheSceneAndTheParallax) {
  LoadWithTextures();
  // The matrix scales by 2 and moves by (10, 20), with the translation in elements 12 to 14.
  data->m_matSceneCamera = Matrix{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1}};
  data->m_vParallax = {4, 8, 0};
  // A frame factor of 0 stops the frame run inside ShowHint from advancing the fade, so the alpha
  // in the top colour byte is still 0 below.
  si->m_dFrameFactor = 0.0;
  const Vec3 at = {100, 50, 0};
  hint->ShowHint(&at, 0.5f, 0.25f, 0);
  const Matrix& m = *hint->m_pGlowObject->m_pMatrix;
  // (100 + 4 x 0.5, 50 + 8 x 0.25) through the scene matrix.
  EXPECT_FLOAT_EQ(m.m[12], 10 + 2 * 102);
  EXPECT_FLOAT_EQ(m.m[13], 20 + 2 * 52);
  EXPECT_EQ(hint->m_pGlowObject->m_dwColor >> 24, 0u);
  // The glow is drawn even though its alpha is 0.
  hint->RenderGlow();
  EXPECT_EQ(renderer->drawCalls.back(), "Render " + static_cast<RecordingObject*>(hint->m_pGlowObject)->tag);
}

TEST_F(HintTest, ProfileKeepsTheButtonTheChargeAndTheCount) {
  Charged(10.0f, 4);
  hint->m_bButtonEnabled = 0;
  hint->m_fCharge = 12.5f;
  ByteStream saved;
  ASSERT_EQ(hint->Write(&saved), 0);
  EXPECT_EQ(saved.Bytes(), HintProfileBytes(0, 12.5f, 4));
  CHint other(si);
  // Read limits the count to the maximum, and this hint was never loaded, so the test has to
  // supply one.
  other.m_wMaxCount = 9;
  ASSERT_EQ(other.Read(&saved), 0);
  EXPECT_EQ(other.m_bButtonEnabled, 0);
  EXPECT_EQ(other.m_fCharge, 12.5f);
  EXPECT_EQ(other.m_wCount, 4);

  struct Case {
    WORD stored, start, max;
    WORD expected;
  };
  // A profile that never stored a count starts with the start count, itself within the maximum.
  const Case cases[] = {{0xFFFF, 6, 9, 6}, {0xFFFF, 12, 9, 9}, {20, 6, 9, 9}, {0, 6, 9, 0}};
  // The stored value 0xFFFF stands for no count. A stored 0 is a real count and stays 0, while a
  // stored 20 is cut to 9.
  for (const Case& c : cases) {
    CHint read(si);
    read.m_wStartCount = c.start;
    read.m_wMaxCount = c.max;
    ByteStream in(HintProfileBytes(1, 0.0f, c.stored));
    ASSERT_EQ(read.Read(&in), 0);
    EXPECT_EQ(read.m_wCount, c.expected) << c.stored << " " << c.start;
  }
  ByteStream cut(HintProfileBytes(1, 0.0f, 3).substr(0, 6));
  EXPECT_EQ(other.Read(&cut), K_FAIL);
  ByteStream full;
  full.writeLimit = 3;
  EXPECT_EQ(hint->Write(&full), K_FAIL);
}

TEST_F(HintTest, DataFilesGiveTheSoundInTheLowBits) {
  CStars stars(si);
  struct Case {
    std::string body;
    HRESULT result;
    WORD sound;
  };
  // ReadData expects a stream already past the raw file header, so the header is cut from each
  // file.
  const size_t header = RawHeaderSize();
  // Only the low 16 bits are kept: 0x00120007 gives sound 7. The third row has three of the four
  // bytes, and after a failed read the sound is 0xFFFF.
  const Case cases[] = {
      {HudSoundFile(0x00120007).substr(header), 0, 7},
      {HudSoundFile(0x0000FFFF).substr(header), 0, 0xFFFF},
      {HudSoundFile(5).substr(header, 3), K_FAIL, 0xFFFF},
      {"", K_FAIL, 0xFFFF},
  };
  for (const Case& c : cases) {
    CHint h(si);
    CStars s(si);
    ByteStream a(c.body), b(c.body);
    EXPECT_EQ(h.ReadData(&a), c.result);
    EXPECT_EQ(s.ReadData(&b), c.result);
    EXPECT_EQ(h.m_wSound, c.sound);
    EXPECT_EQ(s.m_wStarSound, c.sound);
  }
}

TEST_F(HintTest, SoundsPlayWithAudioAndAVolume) {
  UseSounds(3);
  hint->m_wSound = 2;
  hint->PlaySound();
  Charged(10.0f, 1);
  const Vec3 at = {0, 0, 0};
  hint->ShowHint(&at, 0, 0, 0);
  EXPECT_EQ(SoundCalls(2), (std::vector<std::string>{"volume", "play"}));
  // An index beyond the table plays its first entry, as it always has.
  hint->m_wSound = 7;
  hint->ShowHint(&at, 0, 0, 0);
  EXPECT_EQ(SoundCalls(0), (std::vector<std::string>{"play"}));
  // At volume 0 no call reaches the sound at all, not even a silent play.
  sounds->m_fVolume = 0.0f;
  hint->m_wSound = 1;
  hint->ShowHint(&at, 0, 0, 0);
  EXPECT_TRUE(SoundCalls(1).empty());
  hint->m_wSound = 0xFFFF;
  sounds->m_fVolume = 1.0f;
  hint->ShowHint(&at, 0, 0, 0);
  // This is still the single play from index 7. 0xFFFF means no sound and does not fall back to
  // the first entry as other indexes past the table do.
  EXPECT_EQ(SoundCalls(0).size(), 1u);
}

TEST_F(HintTest, LoadBuildsTheSpriteTheGlowAndTheCount) {
  UseGameParams("[HINT]\nTIMER_WIDTH = 40\nHINT_WIDTH = 100\n");
  LoadWithTextures();
  C3DObject* timer = hint->m_pTimerObject;
  // The 16 atlas frames have a group and four vertices each, so frame 6 starts at vertex 24.
  ASSERT_EQ(timer->m_nGroupCount, 16u);
  ASSERT_EQ(timer->m_nVertexCount, 64u);
  // Frame 6 is cell (2, 1) of the 4 x 4 atlas.
  timer->Lock();
  Vec3 p;
  Vec2 uv;
  timer->GetVertexPosition(&p, 24);
  timer->GetVertexUV(&uv, 24);
  // The corner lies half the width of 40 from the centre. Cell (2, 1) starts at uv (2 / 4, 1 / 4),
  // and vertex 27 is the opposite corner, one cell further on both axes.
  EXPECT_EQ(p.x, -20.0f);
  EXPECT_EQ(p.y, -20.0f);
  EXPECT_EQ(uv.x, 0.5f);
  EXPECT_EQ(uv.y, 0.25f);
  timer->GetVertexUV(&uv, 27);
  EXPECT_EQ(uv.x, 0.75f);
  EXPECT_EQ(uv.y, 0.5f);
  timer->Unlock(false);
  hint->m_pGlowObject->Lock();
  hint->m_pGlowObject->GetVertexPosition(&p, 3);
  hint->m_pGlowObject->Unlock(false);
  EXPECT_EQ(p.x, 50.0f);
  // The count goes through AddHints because that also refreshes the text object.
  hint->m_wCount = 0;
  hint->AddHints(2);
  EXPECT_EQ(std::u16string(hint->m_pCountText->GetText()), u"2");

  // Disabled, the button shows frame 15; the count is printed where the sprite stands.
  auto* recorded = static_cast<RecordingObject*>(timer);
  hint->SetButtonEnabled(0);
  hint->RenderChargeTimer(300);
  EXPECT_EQ(renderer->drawCalls.back(), "RenderGroup " + recorded->tag + " 15");
  EXPECT_EQ(timer->m_pMatrix->m[12], 512.0f);
  EXPECT_EQ(timer->m_pMatrix->m[13], 300.0f);
  ASSERT_FALSE(font->printed.empty());
  EXPECT_EQ(font->printed.back().text, u"2");
  // The last group drawn is 14, the charged frame, although the button is still disabled.
  hint->RenderChargeSteps(100);
  EXPECT_EQ(renderer->drawCalls.back(), "RenderGroup " + recorded->tag + " 14");
  EXPECT_EQ(timer->m_pMatrix->m[12], 768.0f);
}

TEST_F(HintTest, StarsLoadTheirQuadAndRadius) {
  UseExternalParams("[HINT]\nSTARS_WIDTH = 40\n");
  OpenPacker(PackerWriter().Add("stars.png", "png"));
  CStars stars(si);
  ASSERT_EQ(stars.Load(), 0);
  EXPECT_EQ(stars.m_fStarHalfWidth, 20.0f);
  // The radius reaches from the centre to a corner of the square quad: 20 x 1.414, about 28.3.
  EXPECT_NEAR(stars.m_fStarRadius, 20.0f * std::sqrt(2.0f), 1e-4);
  stars.m_pStarObject->Lock();
  // The quad shows one quarter of the texture, u from 0 to 0.5 and v from 0.5 to 1.
  Vec2 uv;
  stars.m_pStarObject->GetVertexUV(&uv, 0);
  EXPECT_EQ(uv.x, 0.0f);
  EXPECT_EQ(uv.y, 0.5f);
  stars.m_pStarObject->GetVertexUV(&uv, 3);
  EXPECT_EQ(uv.x, 0.5f);
  EXPECT_EQ(uv.y, 1.0f);
  stars.m_pStarObject->Unlock(false);
  EXPECT_EQ(stars.Unload(), 0);
  EXPECT_EQ(stars.m_pStarObject, nullptr);
  // Without its texture the load fails.
  OpenPacker(PackerWriter().Add("other.png", "png"));
  CStars missing(si);
  EXPECT_EQ(missing.Load(), K_FAIL);
  // Unload also has to cope with a load that stopped at the missing texture.
  missing.Unload();
}

}  // namespace
