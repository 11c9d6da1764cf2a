// Writes versioned ".raw" files: the header (u16 version, u32 n, n identifier bytes) then a
// body built field by field, little-endian.
#pragma once

#include <cstdint>
#include <string>

class RawWriter {
 public:
  static const uint16_t kVersion = 259;

  // A header of the given version with the identifier and its 0 byte ("Tarn" gives n = 5).
  explicit RawWriter(const std::string& identifier = "Tarn", uint16_t version = kVersion);
  // A header that says what the caller wants: n need not match the identifier bytes, which
  // are written as they are (no 0 byte is added).
  static RawWriter WithHeader(uint16_t version, uint32_t n, const std::string& identifierBytes);
  // No header at all: a body only.
  static RawWriter Headless();

  RawWriter& U8(uint8_t value);
  RawWriter& U16(uint16_t value);
  RawWriter& U32(uint32_t value);
  RawWriter& I32(int32_t value);
  RawWriter& F32(float value);
  // Raw bytes, as they are.
  RawWriter& Bytes(const std::string& bytes);
  // UTF-16 units, little-endian; with terminate, a 0 unit follows.
  RawWriter& Wide(const std::u16string& text, bool terminate = true);

  const std::string& Data() const { return m_bytes; }
  bool WriteTo(const std::string& path) const;

 private:
  struct NoHeader {};
  explicit RawWriter(NoHeader) {}
  std::string m_bytes;
};

// Little-endian appenders shared by the fixture writers.
void AppendU16(std::string& out, uint16_t value);
void AppendU32LE(std::string& out, uint32_t value);
// Writes bytes to a file; false when it cannot be written.
bool WriteFileBytes(const std::string& path, const std::string& bytes);
