// The software mixer as a pure function over synthetic voices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "dsound/Mixer.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Little-endian 16-bit PCM bytes of interleaved samples.
std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes;
  for (int16_t s : samples) {
    // Converting to unsigned first gives the two's complement bytes: -2 is 0xFFFE and becomes FE,
    // FF.
    bytes.push_back(uint8_t(uint16_t(s) & 0xFF));
    bytes.push_back(uint8_t(uint16_t(s) >> 8));
  }
  return bytes;
}

std::vector<int16_t> Tone(double hertz, double amplitude, uint32_t rate, size_t frames) {
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < frames; ++i)
    samples[i] = int16_t(std::lrint(amplitude * std::sin(2 * kPi * hertz * double(i) / rate)));
  return samples;
}

// The voice points into the caller's bytes, so they have to outlive it. The frame count is the
// size divided by the bytes per frame: 6 bytes of 8-bit stereo are 3 frames.
host::MixVoice Voice(const std::vector<uint8_t>& bytes, int channels, int bits, uint32_t rate,
                     bool looping = false) {
  host::MixVoice voice;
  voice.data = bytes.data();
  voice.frames = uint32_t(bytes.size() / size_t(channels * bits / 8));
  voice.channels = channels;
  voice.bitsPerSample = bits;
  voice.frequency = rate;
  voice.looping = looping;
  voice.playing = true;
  return voice;
}

// Returns interleaved stereo, left sample first. Mixing moves the position of the voices passed in
// and may stop them, so tests can inspect them afterwards.
std::vector<int16_t> Mix(std::vector<host::MixVoice*> voices, size_t frames,
                         uint32_t rate = kRate) {
  // The filler makes any sample the mixer fails to write show up, silence included.
  std::vector<int16_t> out(frames * 2, 12345);  // never left as it was
  host::MixVoices(voices.data(), voices.size(), rate, out.data(), frames);
  return out;
}

double Rms(const std::vector<int16_t>& stereo, int channel) {
  double sum = 0;
  size_t n = stereo.size() / 2;
  for (size_t i = 0; i < n; ++i) sum += double(stereo[2 * i + channel]) * stereo[2 * i + channel];
  return std::sqrt(sum / double(n));
}

// Counts sign changes between neighbouring frames. Zero counts as positive, so a sample exactly on
// the axis is not counted twice.
int ZeroCrossings(const std::vector<int16_t>& stereo, int channel) {
  int crossings = 0;
  for (size_t i = 1; i < stereo.size() / 2; ++i)
    if ((stereo[2 * (i - 1) + channel] < 0) != (stereo[2 * i + channel] < 0)) ++crossings;
  return crossings;
}

// Volume and pan are in hundredths of a decibel; the gains are the linear factors expected for
// each output channel.
struct ToneCase {
  const char* name;
  int32_t volume;
  int32_t pan;
  double leftGain;
  double rightGain;
};

class MixerToneTest : public testing::TestWithParam<ToneCase> {};

TEST_P(MixerToneTest, OneKilohertzToneHasTheExpectedLevelPerChannel) {
  const ToneCase& c = GetParam();
  const double amplitude = 20000;
  // 100 whole cycles: the RMS of a sampled sine is then exactly amplitude / sqrt(2).
  const std::vector<uint8_t> bytes = Pcm16(Tone(1000, amplitude, kRate, 4410));
  host::MixVoice voice = Voice(bytes, 1, 16, kRate, true);
  voice.volume = c.volume;
  voice.pan = c.pan;
  const std::vector<int16_t> out = Mix({&voice}, 4410);
  const double full = amplitude / std::sqrt(2.0);
  // The tolerance covers the rounding of samples to whole numbers.
  EXPECT_NEAR(Rms(out, 0), full * c.leftGain, 2.0);
  EXPECT_NEAR(Rms(out, 1), full * c.rightGain, 2.0);
}

// A level of -600 is -6 dB, and the amplitude factor is 10 to the power of -6 / 20.
const double kMinus6Db = std::pow(10.0, -600 / 2000.0);  // 0.501

// Pan only lowers the opposite side: 600 turns the left channel down by 6 dB and leaves the right
// alone. Volume and pan multiply, so in QuietAndLeft the right channel gets 0.501 * 0.501, about
// 0.251.
INSTANTIATE_TEST_SUITE_P(
    Levels, MixerToneTest,
    testing::Values(ToneCase{"FullScale", 0, 0, 1.0, 1.0},
                    ToneCase{"Minus6Db", -600, 0, kMinus6Db, kMinus6Db},
                    ToneCase{"Minus20Db", -2000, 0, 0.1, 0.1},
                    ToneCase{"FullLeft", 0, -10000, 1.0, 0.0},
                    ToneCase{"FullRight", 0, 10000, 0.0, 1.0},
                    ToneCase{"HalfRight", 0, 600, kMinus6Db, 1.0},
                    ToneCase{"QuietAndLeft", -600, -600, kMinus6Db, kMinus6Db * kMinus6Db},
                    ToneCase{"Silent", -10000, 0, 0.0, 0.0}),
    [](const testing::TestParamInfo<ToneCase>& info) { return std::string(info.param.name); });

TEST(MixerTest, EightBitSamplesAreCentredAndScaled) {
  // Unsigned 8-bit stereo: 0x80 is silence, each step is 256 at 16 bits.
  const std::vector<uint8_t> bytes = {0x80, 0xFF, 0x00, 0x90, 0x81, 0x7F};
  host::MixVoice voice = Voice(bytes, 2, 8, kRate);
  const std::vector<int16_t> out = Mix({&voice}, 3);
  // Each value is (byte - 0x80) * 256, so 0xFF gives 32512, 0x00 gives -32768 and 0x90 gives 4096.
  const std::vector<int16_t> expected = {0, 127 * 256, -128 * 256, 16 * 256, 256, -256};
  EXPECT_EQ(out, expected);
}

TEST(MixerTest, MonoFeedsBothChannelsAndStereoKeepsThemApart) {
  const std::vector<uint8_t> mono = Pcm16({1000, -2000});
  const std::vector<uint8_t> stereo = Pcm16({300, -300, 400, -400});
  host::MixVoice a = Voice(mono, 1, 16, kRate);
  host::MixVoice b = Voice(stereo, 2, 16, kRate);
  const std::vector<int16_t> out = Mix({&a, &b}, 2);
  // The mono sample is added to both sides: 1000 + 300 and 1000 - 300, then -2000 + 400 and -2000
  // - 400.
  const std::vector<int16_t> expected = {1300, 700, -1600, -2400};
  EXPECT_EQ(out, expected);
}

TEST(MixerTest, LoopingVoiceWrapsAndKeepsPlaying) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 10; ++i) ramp.push_back(int16_t(i * 100));
  const std::vector<uint8_t> bytes = Pcm16(ramp);
  host::MixVoice voice = Voice(bytes, 1, 16, kRate, true);
  const std::vector<int16_t> out = Mix({&voice}, 25);
  for (size_t i = 0; i < 25; ++i) {
    EXPECT_EQ(out[2 * i], ramp[i % 10]) << "frame " << i;
    EXPECT_EQ(out[2 * i + 1], ramp[i % 10]) << "frame " << i;
  }
  EXPECT_TRUE(voice.playing);
  // The position is fixed point with the whole frame in the upper 32 bits. After 25 frames of a
  // 10-frame loop it stands at frame 5.
  EXPECT_EQ(voice.position >> 32, 5u);
}

TEST(MixerTest, OneShotStopsAtItsEndAndRewinds) {
  const std::vector<uint8_t> bytes = Pcm16({500, 600, 700, 800});
  host::MixVoice voice = Voice(bytes, 1, 16, kRate);
  voice.position = uint64_t(1) << 32;  // from the second frame
  const std::vector<int16_t> out = Mix({&voice}, 8);
  const std::vector<int16_t> expected = {600, 600, 700, 700, 800, 800, 0, 0,
                                         0,   0,   0,   0,   0,   0,   0, 0};
  EXPECT_EQ(out, expected);
  EXPECT_FALSE(voice.playing);
  // Back at the start, so a later play begins with the first frame.
  EXPECT_EQ(voice.position, 0u);
  // Stopped voices add nothing.
  EXPECT_EQ(Mix({&voice}, 2), std::vector<int16_t>(4, 0));
}

TEST(MixerTest, HalfRateSourceIsInterpolatedBetweenFrames) {
  const std::vector<uint8_t> bytes = Pcm16({0, 1000, -1000, 3000});
  host::MixVoice voice = Voice(bytes, 1, 16, kRate / 2);
  // The source moves half a frame per output frame, so every second value is the mean of its
  // neighbours: (0 + 1000) / 2 = 500 and (-1000 + 3000) / 2 = 1000.
  const std::vector<int16_t> out = Mix({&voice}, 8);
  // Past the last frame a one-shot fades towards silence.
  const std::vector<int16_t> left = {0, 500, 1000, 0, -1000, 1000, 3000, 1500};
  for (size_t i = 0; i < left.size(); ++i) EXPECT_EQ(out[2 * i], left[i]) << "frame " << i;
  EXPECT_FALSE(voice.playing);
}

struct RateCase {
  uint32_t frequency;
  uint32_t outputRate;
  int crossings;  // of a 1 kHz source tone over 4410 output frames
};

class MixerRateTest : public testing::TestWithParam<RateCase> {};

// The voice advances by frequency / outputRate source frames per output frame. At 22050 into
// 44100, 4410 output frames read 2205 source frames, which is 50 cycles and 100 crossings.
TEST_P(MixerRateTest, FrequencyScalesThePitch) {
  const RateCase& c = GetParam();
  const std::vector<uint8_t> bytes = Pcm16(Tone(1000, 10000, kRate, 4410));
  host::MixVoice voice = Voice(bytes, 1, 16, c.frequency, true);
  const std::vector<int16_t> out = Mix({&voice}, 4410, c.outputRate);
  // Two crossings a cycle; one either way for where the cycle starts.
  EXPECT_NEAR(ZeroCrossings(out, 0), c.crossings, 1);
}

INSTANTIATE_TEST_SUITE_P(Rates, MixerRateTest,
                         testing::Values(RateCase{44100, 44100, 200}, RateCase{22050, 44100, 100},
                                         RateCase{88200, 44100, 400},
                                         RateCase{33075, 44100, 150},
                                         RateCase{44100, 22050, 400}),
                         [](const testing::TestParamInfo<RateCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so the rates are joined with words.
                           return "Source" + std::to_string(info.param.frequency) + "HzInto" +
                                  std::to_string(info.param.outputRate) + "Hz";
                         });

TEST(MixerTest, SumsBeyondSixteenBitsClip) {
  const std::vector<uint8_t> high = Pcm16({30000, -30000, 20000});
  host::MixVoice a = Voice(high, 1, 16, kRate);
  host::MixVoice b = Voice(high, 1, 16, kRate);
  const std::vector<int16_t> out = Mix({&a, &b}, 3);
  // The sums are 60000, -60000 and 40000. They must be held at the 16-bit limits, since wrapping
  // would turn 40000 into -25536.
  const std::vector<int16_t> expected = {32767, 32767, -32768, -32768, 32767, 32767};
  EXPECT_EQ(out, expected);
}

TEST(MixerTest, LongMixesCrossBlockBoundariesWithoutGaps) {
  std::vector<int16_t> ramp(1000);
  // Neighbouring samples differ by 7 and none repeats within the 1000, so a skipped or doubled
  // frame shows at once.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i * 7 - 3000);
  const std::vector<uint8_t> bytes = Pcm16(ramp);
  host::MixVoice voice = Voice(bytes, 1, 16, kRate, true);
  const std::vector<int16_t> out = Mix({&voice}, 3000);
  // Stops at the first wrong frame, because one slip would make most of the later ones fail too.
  for (size_t i = 0; i < 3000; ++i) ASSERT_EQ(out[2 * i], ramp[i % 1000]) << "frame " << i;
}

// Each voice breaks one rule: an unsupported channel count, an unsupported sample size, no frames,
// and a one-shot position at frame 50 of 3. They add silence and end up stopped.
TEST(MixerTest, VoicesThatCannotBeMixedStopInsteadOfReadingBadMemory) {
  const std::vector<uint8_t> bytes = Pcm16({1000, 1000, 1000});
  host::MixVoice badChannels = Voice(bytes, 1, 16, kRate);
  badChannels.channels = 6;
  host::MixVoice badBits = Voice(bytes, 1, 16, kRate);
  badBits.bitsPerSample = 24;
  host::MixVoice empty = Voice(bytes, 1, 16, kRate);
  empty.frames = 0;
  host::MixVoice pastEnd = Voice(bytes, 1, 16, kRate);
  pastEnd.position = uint64_t(50) << 32;
  const std::vector<int16_t> out = Mix({&badChannels, &badBits, &empty, &pastEnd}, 4);
  EXPECT_EQ(out, std::vector<int16_t>(8, 0));
  for (const host::MixVoice* v : {&badChannels, &badBits, &empty, &pastEnd})
    EXPECT_FALSE(v->playing);
}

TEST(MixerTest, LoopingCursorPastTheEndWrapsIntoTheBuffer) {
  const std::vector<uint8_t> bytes = Pcm16({10, 20, 30});
  host::MixVoice voice = Voice(bytes, 1, 16, kRate, true);
  voice.position = uint64_t(7) << 32;  // 7 mod 3 = 1
  const std::vector<int16_t> out = Mix({&voice}, 2);
  // Starts at 20 and goes on to 30, with no jump back to the start of the buffer.
  EXPECT_EQ(out[0], 20);
  EXPECT_EQ(out[2], 30);
}

TEST(MixerTest, GainFollowsTheDecibelLaw) {
  EXPECT_FLOAT_EQ(host::GainOfLevel(0), 1.0f);
  EXPECT_NEAR(host::GainOfLevel(-2000), 0.1f, 1e-6);
  EXPECT_NEAR(host::GainOfLevel(-4000), 0.01f, 1e-7);
  EXPECT_NEAR(host::GainOfLevel(-600), 0.5012f, 1e-4);
  // The formula would still give 0.00001 here, but -10000 and anything lower has to be exactly
  // zero.
  EXPECT_EQ(host::GainOfLevel(-10000), 0.0f);
  EXPECT_EQ(host::GainOfLevel(-20000), 0.0f);
  // Levels above zero are held at full gain, so a voice is never amplified.
  EXPECT_FLOAT_EQ(host::GainOfLevel(500), 1.0f);
}

}  // namespace
