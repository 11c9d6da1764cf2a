// Writes packers for tests and tools: entries of (data size, name length, scrambled name,
// data), little-endian, one after the other from offset 0.
#pragma once

#include <cstdint>
#include <string>

#include "Packer.h"

class PackerWriter {
 public:
  // A well-formed entry.
  PackerWriter& Add(const std::string& name, const std::string& data);
  // An entry whose header fields say what the caller wants, whatever follows them: for sizes
  // and name lengths that do not match the bytes (damaged packers).
  PackerWriter& AddWithHeader(uint32_t dataSize, uint32_t nameLength, const std::string& name,
                              const std::string& data);
  // Bytes appended as they are (a truncated header, trailing garbage).
  PackerWriter& AddRaw(const std::string& bytes);

  const std::string& Bytes() const { return m_bytes; }
  // Writes the packer to a file; false when it cannot be written.
  bool WriteTo(const std::string& path) const;

  // The name as stored: byte i XOR byte (i mod 4) of PACKER_NAME_KEY.
  static std::string Scramble(const std::string& name);
  static void AppendU32(std::string& out, uint32_t value);

 private:
  std::string m_bytes;
};

// Opens a packer file into a record the way the world does ("rb", base offset 0). False when
// the file cannot be opened; ClosePackerRecord closes it again.
bool OpenPackerRecord(const std::string& path, PackerRecord* record);
void ClosePackerRecord(PackerRecord* record);
