// The software mixer under the DirectSound buffers: a pure function from the playing voices
// to one block of 16-bit stereo, with no device behind it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

struct MixVoice {
  // PCM frames: 8-bit unsigned or 16-bit signed little-endian, mono or stereo interleaved.
  const uint8_t* data = nullptr;
  uint32_t frames = 0;
  int channels = 1;
  int bitsPerSample = 16;
  uint32_t frequency = 44100;  // playback rate in Hz; the output rate plays it unchanged
  int32_t volume = 0;          // hundredths of dB, -10000 (silent) .. 0
  int32_t pan = 0;             // -10000 (left only) .. 10000 (right only)
  bool looping = false;
  bool playing = false;
  uint64_t position = 0;  // play cursor in frames, 32.32 fixed point
};

// Gain of a level in hundredths of dB; -10000 and below are silence.
float GainOfLevel(int32_t hundredthsOfDb);

// Mixes every playing voice into `frames` interleaved stereo frames at `outputRate`, with
// linear interpolation between source frames, and clips the sum. Cursors advance; a looping
// voice wraps at its end, any other stops there (playing false, cursor back at 0).
void MixVoices(MixVoice* const* voices, size_t count, uint32_t outputRate, int16_t* out,
               size_t frames);

}  // namespace host
