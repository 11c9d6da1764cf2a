// WAV fixtures built byte by byte, so a test can also make the broken ones.
#pragma once

#include <cstdint>
#include <string>

namespace wav {

std::string Le16(uint16_t value);
std::string Le32(uint32_t value);

// A chunk: four-letter id, the data's size, the data and a pad byte when the size is odd.
std::string Chunk(const std::string& id, const std::string& data);
// A chunk whose size field says `size` whatever the data holds (no pad byte).
std::string ChunkSized(const std::string& id, uint32_t size, const std::string& data);
// "RIFF", the size of what follows, the form type and the chunks.
std::string Riff(const std::string& form, const std::string& chunks);

// The 16 bytes every "fmt " chunk starts with; block align and byte rate follow from the rest.
std::string FormatFields(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits);
// A "fmt " chunk for PCM data.
std::string PcmFormatChunk(uint16_t channels, uint32_t rate, uint16_t bits);

// A whole PCM file: "fmt " then "data" holding the samples.
std::string PcmFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::string& samples);

// Sample bytes of a sine of `hz` at `amplitude` (0 to 1 of full scale), the same on every
// channel; 8-bit samples are unsigned, 16-bit signed little-endian.
std::string Tone(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames, double hz, double amplitude);
// Sample bytes that count: 16-bit mono frame i holds the value i, so a position can be read
// back from the mixed output.
std::string Ramp16(uint32_t frames);

}  // namespace wav
