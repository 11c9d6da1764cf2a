#include "PackerWriter.h"

#include <cstdio>
#include <cstring>

#include "WideText.h"

namespace {

// What the lookup compares of a wanted name.
const size_t kComparedLength = 243;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// Whether a lookup of wanted stops at an entry stored as stored.
bool LookupMatches(const std::string& stored, const std::string& wanted) {
  const size_t n = wanted.size() < kComparedLength ? wanted.size() : kComparedLength;
  if (stored.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (Lower(stored[i]) != Lower(wanted[i])) return false;
  return true;
}

bool ReadU32(FILE* f, uint32_t* value) {
  unsigned char b[4];
  if (fread(b, 1, 4, f) != 4) return false;
  *value = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
  return true;
}

}  // namespace

PackerWriter& PackerWriter::Add(const std::string& name, const std::string& data) {
  return AddWithHeader((uint32_t)data.size(), (uint32_t)name.size(), name, data);
}

PackerWriter& PackerWriter::AddWithHeader(uint32_t dataSize, uint32_t nameLength, const std::string& name,
                                          const std::string& data) {
  AppendU32(m_bytes, dataSize);
  AppendU32(m_bytes, nameLength);
  m_bytes += Scramble(name);
  m_bytes += data;
  return *this;
}

PackerWriter& PackerWriter::AddRaw(const std::string& bytes) {
  m_bytes += bytes;
  return *this;
}

bool PackerWriter::WriteTo(const std::string& path) const {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = fwrite(m_bytes.data(), 1, m_bytes.size(), file) == m_bytes.size();
  return fclose(file) == 0 && written;
}

std::string PackerWriter::Scramble(const std::string& name) {
  std::string out = name;
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t key = (uint8_t)((PACKER_NAME_KEY >> (8 * (i % 4))) & 0xFFu);
    out[i] = (char)((uint8_t)out[i] ^ key);
  }
  return out;
}

void PackerWriter::AppendU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += (char)((value >> (8 * i)) & 0xFFu);
}

std::string PackerWriter::NameProblem(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > PACKER_MAX_NAME)
    return "the name is " + std::to_string(name.size()) + " bytes long (at most " +
           std::to_string(PACKER_MAX_NAME) + ")";
  if (name.find('\\') != std::string::npos) return "the name holds a '\\' (use '/')";
  if (name.find('\0') != std::string::npos) return "the name holds a 0 byte";
  return std::string();
}

std::vector<std::string> PackerWriter::PrefixWarnings(const std::vector<std::string>& names) {
  std::vector<std::string> warnings;
  for (size_t j = 0; j < names.size(); ++j) {
    for (size_t i = 0; i < j; ++i) {
      if (LookupMatches(names[i], names[j])) {
        warnings.push_back("\"" + names[j] + "\" is unreachable: a lookup finds \"" + names[i] +
                           "\", stored before it");
        break;
      }
    }
  }
  for (size_t i = 0; i < names.size(); ++i) {
    for (size_t j = i + 1; j < names.size(); ++j) {
      if (names[i].size() < names[j].size() && LookupMatches(names[j], names[i]))
        warnings.push_back("\"" + names[i] + "\" is a prefix of \"" + names[j] +
                           "\": it is found only while it is stored first");
    }
  }
  return warnings;
}

bool ReadPackerIndex(const std::string& path, std::vector<PackerIndexEntry>* entries, std::string* error) {
  entries->clear();
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    *error = "cannot open " + path;
    return false;
  }
  bool ok = fseek(f, 0, SEEK_END) == 0;
  const int64_t fileSize = ok ? (int64_t)ftell(f) : -1;
  ok = fileSize >= 0 && fseek(f, 0, SEEK_SET) == 0;
  if (!ok) *error = "cannot read " + path;
  int64_t position = 0;
  while (ok && position < fileSize) {
    const std::string where = "entry " + std::to_string(entries->size()) + " at offset " + std::to_string(position);
    uint32_t dataSize = 0, nameLength = 0;
    if (fileSize - position < 8 || !ReadU32(f, &dataSize) || !ReadU32(f, &nameLength)) {
      *error = where + ": the header is cut";
      ok = false;
      break;
    }
    if (nameLength > PACKER_MAX_NAME) {
      *error = where + ": name length " + std::to_string(nameLength) + " is over " + std::to_string(PACKER_MAX_NAME);
      ok = false;
      break;
    }
    std::string name(nameLength, '\0');
    if (nameLength > 0 && fread(&name[0], 1, nameLength, f) != nameLength) {
      *error = where + ": the name is cut";
      ok = false;
      break;
    }
    const int64_t dataOffset = position + 8 + (int64_t)nameLength;
    if ((int64_t)dataSize > fileSize - dataOffset) {
      *error = where + ": data size " + std::to_string(dataSize) + " runs past the end of the file";
      ok = false;
      break;
    }
    entries->push_back(PackerIndexEntry{PackerWriter::Scramble(name), dataSize, (uint64_t)dataOffset});
    position = dataOffset + dataSize;
    if (fseek(f, (long)position, SEEK_SET) != 0) {
      *error = where + ": cannot skip its data";
      ok = false;
    }
  }
  fclose(f);
  return ok;
}

bool OpenPackerRecord(const std::string& path, PackerRecord* record) {
  std::memset(record, 0, sizeof(*record));
  record->pFile = fopen(path.c_str(), "rb");
  if (!record->pFile) return false;
  Utf8ToWide(path.c_str(), record->szPath, MAX_PATH);
  return true;
}

void ClosePackerRecord(PackerRecord* record) {
  if (record->pFile) fclose(record->pFile);
  record->pFile = nullptr;
}
