/*
 * Builds WAV data from the inside out by joining strings: the field helpers make little-endian
 * numbers, Chunk wraps data in an id and size, and Riff wraps the chunks. PcmFile combines them,
 * and Tone and Ramp16 supply its samples.
 */
#include "WavWriter.h"

#include <cmath>

namespace wav {

std::string Le16(uint16_t value) {
  std::string out(2, '\0');
  out[0] = static_cast<char>(value & 0xFF);
  out[1] = static_cast<char>(value >> 8);
  return out;
}

std::string Le32(uint32_t value) {
  return Le16(static_cast<uint16_t>(value & 0xFFFF)) + Le16(static_cast<uint16_t>(value >> 16));
}

std::string Chunk(const std::string& id, const std::string& data) {
  std::string out = ChunkSized(id, static_cast<uint32_t>(data.size()), data);
  // The pad byte is not counted in the size field: three data bytes give a size of 3 and a chunk
  // of 12 bytes.
  if (data.size() & 1) out += '\0';
  return out;
}

std::string ChunkSized(const std::string& id, uint32_t size, const std::string& data) {
  return id.substr(0, 4) + Le32(size) + data;
}

std::string Riff(const std::string& form, const std::string& chunks) {
  // The size covers the form type and the chunks: 4 + 24 + 16 = 44 for a PCM file with 8 sample
  // bytes.
  return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + form.substr(0, 4) + chunks;
}

std::string FormatFields(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
  // Stereo at 16 bits gives 4 bytes a frame, and at 44100 Hz a byte rate of 176400.
  const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
  return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
}

std::string PcmFormatChunk(uint16_t channels, uint32_t rate, uint16_t bits) {
  return Chunk("fmt ", FormatFields(1, channels, rate, bits));
}

std::string PcmFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples) {
  return Riff("WAVE", PcmFormatChunk(channels, rate, bits) + Chunk("data", samples));
}

std::string Tone(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames, double hz, double amplitude) {
  const double pi = 3.14159265358979323846;
  std::string out;
  out.reserve(static_cast<size_t>(frames) * channels * (bits / 8));
  for (uint32_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2.0 * pi * hz * i / rate);
    for (uint16_t c = 0; c < channels; ++c) {
      // Silence is 128 in 8 bits, and full amplitude spans 1 to 255.
      if (bits == 8)
        out += static_cast<char>(static_cast<uint8_t>(std::lround(128.0 + v * 127.0)));
      else
        out += Le16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
    }
  }
  return out;
}

std::string Ramp16(uint32_t frames) {
  std::string out;
  out.reserve(frames * 2u);
  // The value wraps after 65535, so frame 65536 reads 0 again.
  for (uint32_t i = 0; i < frames; ++i) out += Le16(static_cast<uint16_t>(i));
  return out;
}

}  // namespace wav
