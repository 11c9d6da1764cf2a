// The countdown timer of the timed mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ByteStream.h"
#include "FixedMetricFont.h"
#include "PackerWriter.h"
#include "RecordingObjects.h"
#include "Timer.h"
#include "TimerFileWriter.h"
#include "UiFixture.h"
#include "WideText.h"

namespace {

// Exercises a countdown that runs at 30 ticks a second, fades in and out, prints its time and
// moves through definition, model and saved-state data. The fixture gives a timer the recording
// world and creates it; many tests then set its state, fade phase, remaining ticks or alpha
// directly and make one call. UpdateCountdown() advances those fields, and RenderBackground() and
// RenderTime() draw from the alpha and remaining ticks it leaves. Start(), Hide() and AddSeconds()
// change the state or the ticks without drawing. Failed reads, writes and model loads are expected
// to return the one code below.
const HRESULT kFail = (HRESULT)0x80000001;

class TimerTest : public UiFixture {
 protected:
  // The member timer is constructed with a null shared-info pointer, so the pointer has to be set
  // after the base SetUp() and before Create(). A frame factor of 1 makes one update worth one
  // tick.
  void SetUp() override {
    UiFixture::SetUp();
    timer.m_pSharedInfos = si;
    ASSERT_EQ(timer.Create(), 0);
    si->m_dFrameFactor = 1.0;
  }
  // Tests point the world's font at a local of the test body, which is already destroyed when this
  // runs. The pointer is cleared before the base class takes the world down.
  void TearDown() override {
    timer.Release();
    world.m_pFont = nullptr;
    UiFixture::TearDown();
  }
  // TimerFile() writes a whole file, while ReadDefinition() takes the bytes after the header, so
  // the header is cut off first.
  HRESULT ReadTimer(const TimerFileSpec& want) {
    const std::string file = TimerFile(want);
    return ReadDefinitionBytes(&timer, file.substr(RawHeaderSize()));
  }

  CTimer timer{nullptr, 0};
};

TEST_F(TimerTest, StartsHiddenAsATimer) {
  // This timer never had Create() called: a hidden timer can be updated without its 3D object.
  CTimer fresh(si, 0);
  EXPECT_EQ(fresh.m_nType, (DWORD)eTypeTimer);
  EXPECT_EQ(fresh.m_nTimerState, eTimerHidden);
  EXPECT_EQ(fresh.UpdateCountdown(), 0);
  EXPECT_EQ(fresh.m_fAlpha, 0.0f);
}

TEST_F(TimerTest, UpdateCountdownTable) {
  const float pi = 3.14159265f;
  // Each row is one update. A fade-in adds 0.01 to the phase and a fade-out takes 0.1 off; the
  // alpha is the sine of phase times pi / 2. Both ends are clamped: 0.995 becomes 1 and shown,
  // 0.05 becomes 0 and hidden. Time is up only when the subtraction goes below zero, so 1 - 1
  // returns 0, while 0 - 1 is clamped to 0 and returns TIMER_TIME_UP.
  const struct {
    const char* what;
    int state;
    float phase, remaining;
    double factor;
    int stateAfter;
    float phaseAfter, alphaAfter, remainingAfter;
    int result;
  } cases[] = {
      {"shown counts down", eTimerShown, 1, 90, 1, eTimerShown, 1, 1, 89, 0},
      {"shown with the frame factor", eTimerShown, 1, 90, 2.5, eTimerShown, 1, 1, 87.5f, 0},
      {"shown, the time runs out", eTimerShown, 1, 0.5f, 1, eTimerShown, 1, 1, 0, TIMER_TIME_UP},
      {"shown with no time left: up in every frame", eTimerShown, 1, 0, 1, eTimerShown, 1, 1, 0, TIMER_TIME_UP},
      {"exactly used up is not yet up", eTimerShown, 1, 1, 1, eTimerShown, 1, 1, 0, 0},
      {"hidden stops", eTimerHidden, 0, 0, 1, eTimerHidden, 0, 0, 0, 0},
      {"fading in counts down", eTimerFadingIn, 0.5f, 30, 1, eTimerFadingIn, 0.51f, std::sin(0.51f * pi / 2), 29, 0},
      {"fading in ends shown", eTimerFadingIn, 0.995f, 30, 1, eTimerShown, 1, 1, 29, 0},
      {"fading in, the time runs out", eTimerFadingIn, 0.2f, 0, 1, eTimerFadingIn, 0.21f, std::sin(0.21f * pi / 2), 0,
       TIMER_TIME_UP},
      {"fading out stops the count", eTimerFadingOut, 0.5f, 0, 1, eTimerFadingOut, 0.4f, std::sin(0.4f * pi / 2), 0, 0},
      {"fading out ends hidden", eTimerFadingOut, 0.05f, 30, 1, eTimerHidden, 0, 0, 30, 0},
      {"an unknown state keeps the alpha and stops", 7, 0.3f, 30, 1, 7, 0.3f, 0.6f, 30, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    timer.m_nTimerState = c.state;
    timer.m_fFadePhase = c.phase;
    timer.m_fRemaining = c.remaining;
    // No row expects 0.6 except the unknown state, so this start value tells an alpha that was
    // left alone from one that was computed.
    timer.m_fAlpha = 0.6f;
    si->m_dFrameFactor = c.factor;
    EXPECT_EQ(timer.UpdateCountdown(), c.result);
    EXPECT_EQ(timer.m_nTimerState, c.stateAfter);
    EXPECT_NEAR(timer.m_fFadePhase, c.phaseAfter, 1e-6);
    EXPECT_NEAR(timer.m_fAlpha, c.alphaAfter, 1e-6);
    EXPECT_NEAR(timer.m_fRemaining, c.remainingAfter, 1e-5);
  }
}

TEST_F(TimerTest, FadesTakeAHundredAndTenTicks) {
  // 60 seconds are 1800 ticks, so the time cannot run out during the fade-in.
  timer.Start(60);
  int ticks = 0;
  // The limit of 200 ends the loop if the state never arrives, and the check below then fails
  // instead of hanging.
  while (timer.m_nTimerState != eTimerShown && ticks < 200) {
    timer.UpdateCountdown();
    ++ticks;
  }
  // Adding 0.01 as a float a hundred times may land just beside 1, hence the tolerance of one
  // tick.
  EXPECT_NEAR(ticks, 100, 1);
  timer.Hide();
  ticks = 0;
  while (timer.m_nTimerState != eTimerHidden && ticks < 200) {
    timer.UpdateCountdown();
    ++ticks;
  }
  EXPECT_NEAR(ticks, 10, 1);
}

TEST_F(TimerTest, StartAndHideMoveThroughTheStates) {
  const struct {
    const char* what;
    int state;
    int afterStart, afterHide;
  } cases[] = {
      {"hidden", eTimerHidden, eTimerFadingIn, eTimerHidden},
      {"fading out turns back", eTimerFadingOut, eTimerFadingIn, eTimerFadingOut},
      {"shown stays shown", eTimerShown, eTimerShown, eTimerFadingOut},
      {"fading in goes on", eTimerFadingIn, eTimerFadingIn, eTimerFadingOut},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    timer.m_nTimerState = c.state;
    timer.m_fFadePhase = 0.4f;
    timer.m_fRemaining = 5;
    timer.Start(12);
    EXPECT_EQ(timer.m_nTimerState, c.afterStart);
    // Start() replaces the 5 ticks that were left: 12 seconds * 30 = 360.
    EXPECT_EQ(timer.m_fRemaining, 360.0f);
    EXPECT_EQ(timer.m_fFadePhase, 0.4f);  // a fade-in goes on from where the fade stands
    // Start() may have changed the state, so the row's own state is put back before Hide() is
    // tried.
    timer.m_nTimerState = c.state;
    timer.Hide();
    EXPECT_EQ(timer.m_nTimerState, c.afterHide);
  }
  // Hide() left the 360 ticks of the last row in place, and 5 seconds add 150.
  timer.AddSeconds(5);
  EXPECT_EQ(timer.m_fRemaining, 510.0f);
}

TEST_F(TimerTest, TheTimeIsPrintedAsMinutesAndSeconds) {
  FixedMetricFont font(si, 10, 20);
  world.m_pFont = &font;
  // The printed colour takes its lower 24 bits from here; the top byte is replaced by the alpha
  // passed in, so 0x80 gives 0x80112233.
  world.m_gameFontSize.dwExtra = 0xFF112233;
  data.m_fTimerFontWidth = 30;
  data.m_fTimerFontHeight = 28;
  // The timer matrix doubles and moves the point.
  data.m_matFitView = Matrix{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 100, 50, 0, 1}};
  TimerFileSpec want;
  // With size 16 the offset is 2: x becomes (10 + 2) * 2 + 100 = 124 and y becomes (20 + 2) * 2 +
  // 50 = 94.
  want.x = 10;
  want.y = 20;
  want.size = 16;
  ASSERT_EQ(ReadTimer(want), 0);
  const struct {
    DWORD seconds;
    const char16_t* text;
  } cases[] = {{0, u"00:00"},     {59, u"00:59"},   {60, u"01:00"},
               {3599, u"59:59"},  {3600, u"60:00"}, {65536 + 61, u"01:01"}};
  // Minutes are not wrapped into hours, so 3600 prints 60:00. The seconds are taken as 16 bits:
  // 65536 + 61 leaves 61, printed 01:01.
  for (const auto& c : cases) {
    font.printed.clear();
    timer.RenderTimeValue(c.seconds, 0x80);
    ASSERT_EQ(font.printed.size(), 1u);
    const FixedMetricFont::Printed& p = font.printed[0];
    EXPECT_EQ(p.text, std::u16string(c.text)) << c.seconds;
    EXPECT_EQ(p.flags, TEXT_CENTER_X | TEXT_CENTER_Y);
    EXPECT_EQ(p.color, 0x80112233u);
    EXPECT_EQ(p.scaleX, 30.0f);
    EXPECT_EQ(p.scaleY, 28.0f);
    // (x + size / 8, y + size / 8, size / 8) through the matrix.
    EXPECT_EQ(p.position.x, 124.0f);
    EXPECT_EQ(p.position.y, 94.0f);
    EXPECT_EQ(p.position.z, 2.0f);
  }
  // A zero alpha is printed with alpha 1.
  font.printed.clear();
  timer.RenderTimeValue(5, 0);
  EXPECT_EQ(font.printed[0].color, 0x01112233u);
  // The running time and alpha.
  font.printed.clear();
  // 2279 ticks are 75 full seconds and 29 ticks over; the part second is dropped, giving 01:15.
  timer.m_fRemaining = 30 * 75 + 29;
  timer.m_fAlpha = 1.0f;
  timer.RenderTime();
  EXPECT_EQ(font.printed[0].text, u"01:15");
  EXPECT_EQ(font.printed[0].color, 0xFF112233u);
}

TEST_F(TimerTest, BackgroundDrawsThroughTheTimerMatrix) {
  data.m_matFitView = Matrix{{3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 7, 9, 0, 1}};
  timer.m_fAlpha = 0.5f;
  timer.RenderBackground();
  auto* o = static_cast<RecordingObject*>(timer.m_p3DObject);
  // 0.5 * 255 is 127.5, truncated to 127.
  EXPECT_EQ(o->lastRenderColor >> 24, 127u);
  EXPECT_EQ(o->lastRenderMatrix.m[0], 3.0f);
  EXPECT_EQ(o->lastRenderMatrix.m[12], 7.0f);
  FixedMetricFont font(si);
  world.m_pFont = &font;
  renderer->drawCalls.clear();
  // RenderAt() takes its own seconds and alpha: the quad is drawn with 200 although m_fAlpha is
  // still 0.5.
  timer.RenderAt(90, 200);
  EXPECT_EQ(renderer->drawCalls.size(), 1u);
  EXPECT_EQ(o->lastRenderColor >> 24, 200u);
  ASSERT_EQ(font.printed.size(), 1u);
  EXPECT_EQ(font.printed[0].text, u"01:30");
}

TEST_F(TimerTest, DefinitionWithItsTail) {
  TimerFileSpec want;
  want.definition.subObjects.resize(2);
  want.x = 1.5f;
  want.y = -2;
  want.extra = 99;
  want.size = 64;
  ASSERT_EQ(ReadTimer(want), 0);
  EXPECT_EQ(timer.m_nSubObjects, 2u);
  EXPECT_EQ(timer.m_vTimePos.x, 1.5f);
  EXPECT_EQ(timer.m_vTimePos.y, -2.0f);
  EXPECT_EQ(timer.m_vTimePos.z, 0.0f);
  EXPECT_EQ(timer.m_fExtra, 99.0f);
  EXPECT_EQ(timer.m_fSize, 64.0f);
  const std::string body = TimerFile(want).substr(RawHeaderSize());
  // The cuts lose the last byte, the last 12 bytes, and everything from just past the start of the
  // screen links; each must make the read fail.
  for (size_t cut : {body.size() - 1, body.size() - 12, ScreenLinksOffset(2) + 1}) {
    CTimer other(si, 0);
    EXPECT_EQ(ReadDefinitionBytes(&other, body.substr(0, cut)), kFail) << cut;
  }
}

TEST_F(TimerTest, StateStreamRoundTrips) {
  TimerFileSpec want;
  want.definition.subObjects.resize(1);
  ASSERT_EQ(ReadTimer(want), 0);
  // A flag on the sub-object shows that its state is saved along with the timer's own fields.
  timer.m_pSubObjects[0].m_nFlags = 5;
  timer.m_fFadePhase = 0.25f;
  timer.m_nTimerState = eTimerFadingOut;
  timer.m_fRemaining = 1234.5f;
  ByteStream stream;
  ASSERT_EQ(timer.SaveState(&stream), 0);
  EXPECT_EQ(stream.Bytes(), TimerStateBytes({{5, 0.0f}}, 0.25f, eTimerFadingOut, 1234.5f));

  CTimer loaded(si, 0);
  ASSERT_EQ(ReadDefinitionBytes(&loaded, TimerFile(want).substr(RawHeaderSize())), 0);
  ASSERT_EQ(loaded.LoadState(&stream), 0);
  EXPECT_EQ(loaded.m_pSubObjects[0].m_nFlags, 5u);
  EXPECT_EQ(loaded.m_fFadePhase, 0.25f);
  EXPECT_EQ(loaded.m_nTimerState, eTimerFadingOut);
  EXPECT_EQ(loaded.m_fRemaining, 1234.5f);

  const std::string saved = stream.Bytes();
  // The cuts start at 0, so an empty stream is covered too.
  for (size_t cut = 0; cut < saved.size(); cut += 3) {
    ByteStream shortStream(saved.substr(0, cut));
    EXPECT_EQ(loaded.LoadState(&shortStream), kFail) << cut;
  }
  ByteStream full;
  // The stream refuses to grow past 14 bytes, so saving fails part way and must report it.
  full.writeLimit = 14;
  EXPECT_EQ(timer.SaveState(&full), kFail);
}

TEST_F(TimerTest, StatesFromADamagedProfileDrawSafely) {
  FixedMetricFont font(si);
  world.m_pFont = &font;
  const float nan = std::nanf("");
  const struct {
    float phase;
    uint32_t state;
    float remaining;
    const char16_t* text;
  } cases[] = {
      {nan, eTimerFadingIn, 600, u"00:19"},
      {1e30f, eTimerFadingOut, -5, u"00:00"},
      {0.5f, eTimerShown, nan, u"00:00"},
      {0.5f, 99, 1e30f, u"1092:15"},  // the largest whole seconds, taken as 16 bits
  };
  for (const auto& c : cases) {
    // No definition was read, so the timer has no sub-objects and the state is written with an
    // empty list.
    ByteStream stream(TimerStateBytes({}, c.phase, c.state, c.remaining));
    ASSERT_EQ(timer.LoadState(&stream), 0);
    // The update comes before drawing, as it turns the loaded values into drawable ones: 600 ticks
    // become 599, which is 19 whole seconds, and -5 or NaN prints as 00:00.
    timer.UpdateCountdown();
    font.printed.clear();
    timer.RenderBackground();
    timer.RenderTime();
    ASSERT_EQ(font.printed.size(), 1u);
    EXPECT_EQ(font.printed[0].text, std::u16string(c.text));
    const DWORD alpha = font.printed[0].color >> 24;
    EXPECT_TRUE(alpha >= 1 && alpha <= 255);
  }
}

TEST_F(TimerTest, LoadsItsModelFromTheRawFolder) {
  StrCopyW(data.m_szRawFolder, MAX_PATH, u"_raw.full.Win32/");
  // The name is the raw folder, then the timer's number from its constructor. Timer 1 below finds
  // no entry and fails.
  OpenPacker(PackerWriter().Add("_raw.full.Win32/_timer_0.obj.3dx", QuadModelBytes()));
  ASSERT_EQ(timer.LoadObjects(), 0);
  EXPECT_EQ(timer.m_bObjectsLoaded, 1);
  EXPECT_EQ(timer.m_p3DObject->m_nGroupCount, 1u);
  EXPECT_EQ(timer.UnloadObjects(), 0);
  EXPECT_EQ(timer.m_bObjectsLoaded, 0);
  EXPECT_EQ(timer.m_p3DObject->m_nGroupCount, 0u);
  CTimer other(si, 1);
  ASSERT_EQ(other.Create(), 0);
  EXPECT_EQ(other.LoadObjects(), kFail);
  EXPECT_EQ(other.m_bObjectsLoaded, 0);
  other.Release();
}

}  // namespace
