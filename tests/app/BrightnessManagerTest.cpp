/*
 * The tests run a brightness manager in a test world and compare the gamma ramps recorded by the
 * host test layer with ramps computed here. A ramp is 768 words, 256 for each of three channels.
 * The fixture switches recording on and selects Win32 before each test. The cases cover the step
 * from brightness to ramp, the return of the saved ramp, and the answers where the platform or the
 * display offers no gamma.
 */
#include <gtest/gtest.h>

#include <host_test.h>

#include <vector>

#include "BrightnessManager.h"
#include "Modules.h"
#include "TestWorld.h"

namespace {

using Ramp = host::test::GammaRampValues;

// The factor 257 spreads 0..255 over the full word range, as 255 x 257 = 65535. The tests expect
// this ramp to be the one found at the start.
Ramp Identity() {
  Ramp ramp(768);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 256; ++i) ramp[c * 256 + i] = (WORD)(i * 257);
  return ramp;
}

// The same curve on the three channels.
Ramp Curve(DWORD factor) {
  Ramp ramp(768);
  for (int c = 0; c < 3; ++c)
    for (DWORD i = 0; i < 256; ++i) ramp[c * 256 + i] = (WORD)(i * factor > 65535 ? 65535 : i * factor);
  return ramp;
}

class BrightnessManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::test::RecordGammaRamps(true);
    m_world.m_iPlatform = PLATFORM_WIN32;
  }
  // The world goes first, because unloading it may still set a ramp through the host layer.
  void TearDown() override {
    m_world.Unload();
    host::test::ResetGammaAndLanguage();
  }

  const std::vector<Ramp>& Recorded() { return host::test::RecordedGammaRamps(); }

  TestWorld m_world;
};

TEST_F(BrightnessManagerTest, StartsAt127WithNothingSaved) {
  CBrightnessManager manager(m_world.m_pSharedInfos);
  EXPECT_EQ(manager.m_wBrightness, 127);
  EXPECT_EQ(manager.m_bRampSaved, 0);
}

// The factor is the stored brightness plus 128. The cases share one manager and their order
// matters: -1 expects 255 because the case before it stored that.
TEST_F(BrightnessManagerTest, SetBrightnessRamps) {
  struct Case {
    int b;
    WORD stored;
    DWORD factor;
  } cases[] = {
      {127, 127, 255},  // i x 255
      {0, 0, 128},
      {255, 255, 383},
      {300, 255, 383},  // saturates from entry 172
      {-1, 255, 383},   // re-applies the stored value
      {0xFFFF, 255, 383},
      {64, 64, 192},
      {-2, 255, 383},   // 65534 as a brightness is clamped too
  };
  CBrightnessManager manager(m_world.m_pSharedInfos);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.b);
    const size_t before = Recorded().size();
    EXPECT_EQ(manager.SetBrightness(c.b), 1);
    EXPECT_EQ(manager.m_wBrightness, c.stored);
    ASSERT_EQ(Recorded().size(), before + 1);
    EXPECT_EQ(Recorded().back(), Curve(c.factor));
  }
  // The last case used factor 383: 171 x 383 = 65493 still fits, while 172 x 383 = 65876 is cut to
  // 65535.
  const Ramp& saturated = Recorded().back();
  EXPECT_LT(saturated[171], 65535);
  EXPECT_EQ(saturated[172], 65535);
}

TEST_F(BrightnessManagerTest, SaveAndRestoreTheRampFoundAtStart) {
  CBrightnessManager manager(m_world.m_pSharedInfos);
  ASSERT_EQ(manager.SaveGammaRamp(), 0);
  EXPECT_EQ(manager.m_bRampSaved, 1);
  EXPECT_EQ(Ramp(manager.m_savedRamp, manager.m_savedRamp + 768), Identity());
  manager.SetBrightness(200);
  EXPECT_EQ(manager.RestoreGammaRamp(), 0);
  // One ramp from SetBrightness and one from the restore; saving only reads.
  ASSERT_EQ(Recorded().size(), 2u);
  EXPECT_EQ(Recorded().back(), Identity());
}

TEST_F(BrightnessManagerTest, OtherPlatformsTouchNothing) {
  m_world.m_iPlatform = PLATFORM_NONE;
  CBrightnessManager manager(m_world.m_pSharedInfos);
  EXPECT_EQ(manager.SaveGammaRamp(), (HRESULT)0x80000001);
  EXPECT_EQ(manager.SetBrightness(40), (HRESULT)0x80000001);
  EXPECT_EQ(manager.m_wBrightness, 40);  // stored all the same
  EXPECT_EQ(manager.RestoreGammaRamp(), 0);
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(BrightnessManagerTest, ADisplayWithoutGammaAnswersFalse) {
  host::test::RecordGammaRamps(true, true);
  CBrightnessManager manager(m_world.m_pSharedInfos);
  EXPECT_EQ(manager.SaveGammaRamp(), (HRESULT)0x80000001);
  EXPECT_EQ(manager.m_bRampSaved, 0);
  EXPECT_EQ(manager.SetBrightness(100), 0);
  EXPECT_EQ(m_world.LoadBrightnessManager(), (HRESULT)0x80000001);
}

// Losing the focus must not forget the brightness, since regaining it has to bring back the same
// ramp.
TEST_F(BrightnessManagerTest, WorldUnloadAndFocusPutTheRampBack) {
  ASSERT_EQ(m_world.LoadBrightnessManager(), 0);
  ASSERT_NE(m_world.m_pBrightnessManager, nullptr);
  m_world.m_pBrightnessManager->SetBrightness(250);
  const Ramp bright = Recorded().back();

  WindowMessage message = {};
  message.uMessage = WM_KILLFOCUS;
  m_world.OnMessage(&message);
  EXPECT_EQ(Recorded().back(), Identity());
  message.uMessage = WM_SETFOCUS;
  m_world.OnMessage(&message);
  EXPECT_EQ(Recorded().back(), bright);

  m_world.Unload();
  EXPECT_EQ(m_world.m_pBrightnessManager, nullptr);
  EXPECT_EQ(Recorded().back(), Identity());
}

TEST_F(BrightnessManagerTest, DestroyingTheManagerPutsTheRampBack) {
  {
    // The inner scope ends the manager's life before the check, so the last ramp comes from its
    // destructor.
    CBrightnessManager manager(m_world.m_pSharedInfos);
    manager.SaveGammaRamp();
    manager.SetBrightness(10);
  }
  EXPECT_EQ(Recorded().back(), Identity());
}

}  // namespace
