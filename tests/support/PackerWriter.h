// Writes packers for tests and tools: entries of (data size, name length, scrambled name,
// data), little-endian, one after the other from offset 0. Also lists an existing packer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

  // Empty when the name can be stored; else why not (empty, over PACKER_MAX_NAME bytes, a
  // '\\', or a 0 byte).
  static std::string NameProblem(const std::string& name);
  // Warnings for names in packer order that a lookup confuses: a lookup matches the first
  // stored name that begins with the wanted one, ignoring ASCII case. A name that an earlier
  // entry answers for is unreachable; a name that is a prefix of a later one works only as
  // long as the order stays.
  static std::vector<std::string> PrefixWarnings(const std::vector<std::string>& names);

  // The same findings as positions in packer order, in n log n: for each name, the entry a
  // lookup of it finds instead (npos when it finds its own), and the last later entry whose
  // name it begins (npos when none).
  struct PrefixFindings {
    std::vector<size_t> foundInstead;
    std::vector<size_t> prefixOfLater;
  };
  static PrefixFindings FindPrefixes(const std::vector<std::string>& names);
  static constexpr size_t npos = (size_t)-1;

 private:
  std::string m_bytes;
};

struct PackerIndexEntry {
  std::string name;     // unscrambled
  uint32_t dataSize;
  uint64_t dataOffset;  // of the first data byte
};

// Reads every entry header of a packer file. False, with *error saying why (the system's
// reason, a folder or other file that is not a packer, or where the damage lies), when the file
// cannot be read or is damaged; the entries before the damage are kept.
bool ReadPackerIndex(const std::string& path, std::vector<PackerIndexEntry>* entries, std::string* error);

// Opens a packer file into a record the way the world does ("rb", base offset 0, through
// PackerOpen); not indexed, by a plain open whose every lookup walks the file. False when the
// file cannot be opened; ClosePackerRecord closes it again.
bool OpenPackerRecord(const std::string& path, PackerRecord* record, bool indexed = true);
void ClosePackerRecord(PackerRecord* record);
