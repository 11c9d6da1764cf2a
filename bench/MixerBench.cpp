// The software mixer on 32 looping voices of mixed formats, volumes, pans and frequencies,
// one device block (1,024 frames) per iteration. The goal is 100 seconds of audio mixed per
// second of one core; the reference is a bare sum of 32 16-bit streams at the output rate
// (no resampling, no gains), measured in the same iterations.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "../host/dsound/Mixer.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr size_t kBlock = 1024;
constexpr int kVoices = 32;

struct Voices {
  Voices() {
    const int bits[] = {16, 16, 8, 16};
    const int channels[] = {1, 2, 1, 2};
    const uint32_t rates[] = {44100, 22050, 11025, 48000};
    uint32_t seed = 2024;
    for (int v = 0; v < kVoices; ++v) {
      const int b = bits[v % 4], c = channels[(v / 4) % 4];
      const uint32_t rate = rates[(v / 2) % 4];
      // Between half a second and a second, so voices wrap at different moments.
      const size_t frames = rate / 2 + size_t(v) * rate / 64;
      std::vector<uint8_t> bytes(frames * size_t(b / 8 * c));
      for (uint8_t& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = uint8_t(seed >> 24);
      }
      data.push_back(std::move(bytes));
      host::MixVoice voice;
      voice.data = data.back().data();
      voice.frames = uint32_t(frames);
      voice.channels = c;
      voice.bitsPerSample = b;
      // Pitch from 0.6x to 1.6x of the sample's own rate.
      voice.frequency = uint32_t(rate * (0.6 + v / double(kVoices)));
      voice.volume = -(v * 2000) / kVoices;
      voice.pan = (v * 625) % 20001 - 10000;
      voice.looping = true;
      voice.playing = true;
      mix.push_back(voice);
    }
    for (host::MixVoice& voice : mix) pointers.push_back(&voice);
    for (int v = 0; v < kVoices; ++v) {
      std::vector<int16_t> stream(kBlock * 2);
      for (int16_t& s : stream) {
        seed = seed * 1664525u + 1013904223u;
        s = int16_t(seed >> 16);
      }
      streams.push_back(std::move(stream));
    }
  }
  std::vector<std::vector<uint8_t>> data;
  std::vector<host::MixVoice> mix;
  std::vector<host::MixVoice*> pointers;
  std::vector<std::vector<int16_t>> streams;
};

Voices& Fixture() {
  static Voices voices;
  return voices;
}

void MixBlock(int16_t* out) {
  Voices& v = Fixture();
  host::MixVoices(v.pointers.data(), v.pointers.size(), kRate, out, kBlock);
  benchmark::DoNotOptimize(out);
}

void SumBlock(int16_t* out) {
  Voices& v = Fixture();
  static float acc[kBlock * 2];
  std::fill(acc, acc + kBlock * 2, 0.0f);
  for (const std::vector<int16_t>& stream : v.streams)
    for (size_t i = 0; i < kBlock * 2; ++i) acc[i] += float(stream[i]);
  for (size_t i = 0; i < kBlock * 2; ++i)
    out[i] = int16_t(std::lrint(std::min(32767.0f, std::max(-32768.0f, acc[i]))));
  benchmark::DoNotOptimize(out);
}

void BM_Mix32Voices(benchmark::State& state) {
  std::vector<int16_t> out(kBlock * 2);
  for (auto _ : state) MixBlock(out.data());
  state.counters["audio_s_per_s"] =
      benchmark::Counter(double(kBlock) / kRate, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Mix32VoicesAgainstBareSum(benchmark::State& state) {
  std::vector<int16_t> out(kBlock * 2);
  typedef std::chrono::steady_clock Clock;
  double mix = 0, sum = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    MixBlock(out.data());
    const Clock::time_point t1 = Clock::now();
    SumBlock(out.data());
    const Clock::time_point t2 = Clock::now();
    mix += std::chrono::duration<double>(t1 - t0).count();
    sum += std::chrono::duration<double>(t2 - t1).count();
  }
  const double audio = double(state.iterations()) * kBlock / kRate;
  state.counters["mix_audio_s_per_s"] = mix > 0 ? audio / mix : 0;
  state.counters["sum_audio_s_per_s"] = sum > 0 ? audio / sum : 0;
  state.counters["ratio"] = sum > 0 ? mix / sum : 0;
  state.counters["goal_met"] = mix > 0 && audio / mix >= 100 ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mix32VoicesAgainstBareSum)->Unit(benchmark::kMicrosecond);
