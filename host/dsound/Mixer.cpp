// Voices are summed in float, a block of frames at a time, then clipped to 16 bits once.
#include "dsound/Mixer.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

// Bounds the accumulator in MixVoices, which is 2 * 256 floats on the stack, whatever number of
// frames the caller asks for.
constexpr size_t kBlockFrames = 256;

template <int Bits>
inline float SampleAt(const uint8_t* p) {
  // 8-bit samples are unsigned around 128 and are scaled to the 16-bit range: 0 becomes -32768,
  // 128 becomes 0 and 255 becomes 32512.
  if constexpr (Bits == 8) {
    return float((int(p[0]) - 128) * 256);
  } else {
    // Assembled from bytes, so neither the alignment of the data nor the byte order of the machine
    // matters.
    return float(int16_t(uint16_t(p[0]) | uint16_t(uint16_t(p[1]) << 8)));
  }
}

template <int Bits, int Channels>
inline void FrameAt(const uint8_t* data, uint32_t index, float& left, float& right) {
  constexpr size_t kFrameBytes = size_t(Bits / 8) * Channels;
  const uint8_t* p = data + size_t(index) * kFrameBytes;
  left = SampleAt<Bits>(p);
  // A mono frame feeds the same sample to both sides.
  right = Channels == 2 ? SampleAt<Bits>(p + Bits / 8) : left;
}

// Mixes up to `frames` frames of one voice into acc; stops early when a one-shot ends.
template <int Bits, int Channels>
void MixRun(MixVoice& voice, uint64_t step, float gainLeft, float gainRight, float* acc,
            size_t frames) {
  const uint8_t* data = voice.data;
  const uint32_t count = voice.frames;
  const uint64_t end = uint64_t(count) << 32;
  const bool looping = voice.looping;
  uint64_t position = voice.position;
  for (size_t i = 0; i < frames; ++i) {
    // The high 32 bits are the frame number, the low 32 bits the fraction towards the next frame.
    const uint32_t index = uint32_t(position >> 32);
    // 24 bits of the fraction convert to float exactly.
    const float t = float(uint32_t(position) >> 8) * (1.0f / 16777216.0f);
    float l0, r0, l1, r1;
    FrameAt<Bits, Channels>(data, index, l0, r0);
    if (index + 1 < count) {
      FrameAt<Bits, Channels>(data, index + 1, l1, r1);
    } else if (looping) {
      // The last frame of a loop blends into the first, so the seam does not click.
      FrameAt<Bits, Channels>(data, 0, l1, r1);
    } else {
      l1 = r1 = 0.0f;  // a one-shot fades into silence past its last frame
    }
    acc[2 * i] += (l0 + (l1 - l0) * t) * gainLeft;
    acc[2 * i + 1] += (r0 + (r1 - r0) * t) * gainRight;
    position += step;
    if (position >= end) {
      if (!looping) {
        voice.playing = false;
        position = 0;
        break;
      }
      // The modulo keeps the overshoot, so the loop stays in tune: in a 100-frame buffer, 100.5
      // becomes 0.5. It also covers a step longer than the whole buffer.
      position %= end;
    }
  }
  voice.position = position;
}

// Chooses the format once per run, which keeps that test out of the per-frame loop. Anything but 8
// bits is taken as 16, so Mixable must have accepted the voice first.
void MixVoice1(MixVoice& voice, uint64_t step, float gainLeft, float gainRight, float* acc,
               size_t frames) {
  const bool stereo = voice.channels == 2;
  if (voice.bitsPerSample == 8) {
    if (stereo) {
      MixRun<8, 2>(voice, step, gainLeft, gainRight, acc, frames);
    } else {
      MixRun<8, 1>(voice, step, gainLeft, gainRight, acc, frames);
    }
  } else if (stereo) {
    MixRun<16, 2>(voice, step, gainLeft, gainRight, acc, frames);
  } else {
    MixRun<16, 1>(voice, step, gainLeft, gainRight, acc, frames);
  }
}

bool Mixable(const MixVoice& voice) {
  return voice.data != nullptr && voice.frames > 0 &&
         (voice.channels == 1 || voice.channels == 2) &&
         (voice.bitsPerSample == 8 || voice.bitsPerSample == 16);
}

}  // namespace

float GainOfLevel(int32_t hundredthsOfDb) {
  if (hundredthsOfDb <= -10000) return 0.0f;
  if (hundredthsOfDb >= 0) return 1.0f;
  // Hundredths of a dB divided by 100 and then by 20 give the power of ten: -600 yields 10^-0.3,
  // about 0.5.
  return float(std::pow(10.0, double(hundredthsOfDb) / 2000.0));
}

void MixVoices(MixVoice* const* voices, size_t count, uint32_t outputRate, int16_t* out,
               size_t frames) {
  float acc[2 * kBlockFrames];
  for (size_t done = 0; done < frames;) {
    const size_t block = std::min(kBlockFrames, frames - done);
    std::fill(acc, acc + 2 * block, 0.0f);
    for (size_t v = 0; v < count; ++v) {
      MixVoice& voice = *voices[v];
      if (!voice.playing) continue;
      // Such a voice is stopped and rewound. The test also guards the division by outputRate
      // below.
      if (!Mixable(voice) || outputRate == 0) {
        voice.playing = false;
        voice.position = 0;
        continue;
      }
      const uint64_t end = uint64_t(voice.frames) << 32;
      // MixRun reads a frame before it tests for the end, so the cursor must lie inside the buffer
      // when it starts.
      if (voice.position >= end) {
        if (!voice.looping) {
          voice.playing = false;
          voice.position = 0;
          continue;
        }
        voice.position %= end;
      }
      const float gain = GainOfLevel(voice.volume);
      // Panning only ever attenuates the far side.
      const float left = voice.pan > 0 ? gain * GainOfLevel(-voice.pan) : gain;
      // With pan at 10000 the left gain is 0 and the right keeps the full volume; at 0 both sides
      // are equal.
      const float right = voice.pan < 0 ? gain * GainOfLevel(voice.pan) : gain;
      // Source frames per output frame in 32.32 fixed point: 22050 Hz into 44100 Hz gives 0.5, or
      // 0x80000000.
      const uint64_t step = (uint64_t(voice.frequency) << 32) / outputRate;
      MixVoice1(voice, step, left, right, acc, block);
    }
    int16_t* dst = out + 2 * done;
    for (size_t i = 0; i < 2 * block; ++i) {
      // Clipping comes before the conversion, since a sum of loud voices can exceed what int16_t
      // holds.
      const float clipped = std::min(32767.0f, std::max(-32768.0f, acc[i]));
      dst[i] = int16_t(std::lrint(clipped));
    }
    done += block;
  }
}

}  // namespace host
