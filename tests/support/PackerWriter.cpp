#include "PackerWriter.h"

#include <cstdio>
#include <cstring>

#include "WideText.h"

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
