/*
 * Grows one byte string from front to back and can write it to disk. The field methods return the
 * writer itself, so calls chain in file order. Multi-byte values go through two appenders that
 * shift bytes out low first, which gives the same file on a host of either byte order.
 */
#include "RawWriter.h"

#include <cstdio>
#include <cstring>

void AppendU16(std::string& out, uint16_t value) {
  out += (char)(value & 0xFFu);
  out += (char)((value >> 8) & 0xFFu);
}

void AppendU32LE(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += (char)((value >> (8 * i)) & 0xFFu);
}

bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The close stands left of the &&, so it runs after a short write too; an error that shows only
  // when the buffer is flushed also gives false.
  return fclose(file) == 0 && written;
}

RawWriter::RawWriter(const std::string& identifier, uint16_t version) {
  U16(version);
  U32((uint32_t)identifier.size() + 1);
  m_bytes += identifier;
  m_bytes += '\0';
}

RawWriter RawWriter::WithHeader(uint16_t version, uint32_t n, const std::string& identifierBytes) {
  // The tag picks the constructor that writes nothing; the default one would put a complete header
  // in front.
  RawWriter writer{NoHeader{}};
  writer.U16(version).U32(n).Bytes(identifierBytes);
  return writer;
}

RawWriter RawWriter::Headless() { return RawWriter(NoHeader{}); }

RawWriter& RawWriter::U8(uint8_t value) {
  m_bytes += (char)value;
  return *this;
}

RawWriter& RawWriter::U16(uint16_t value) {
  AppendU16(m_bytes, value);
  return *this;
}

RawWriter& RawWriter::U32(uint32_t value) {
  AppendU32LE(m_bytes, value);
  return *this;
}

RawWriter& RawWriter::I32(int32_t value) { return U32((uint32_t)value); }

RawWriter& RawWriter::F32(float value) {
  uint32_t bits;
  // Copies the bit pattern where a cast would convert the value: 1.0f becomes 0x3F800000, stored
  // as 00 00 80 3F.
  memcpy(&bits, &value, 4);
  return U32(bits);
}

RawWriter& RawWriter::Bytes(const std::string& bytes) {
  m_bytes += bytes;
  return *this;
}

RawWriter& RawWriter::Wide(const std::u16string& text, bool terminate) {
  for (char16_t unit : text) AppendU16(m_bytes, (uint16_t)unit);
  if (terminate) AppendU16(m_bytes, 0);
  return *this;
}

bool RawWriter::WriteTo(const std::string& path) const { return WriteFileBytes(path, m_bytes); }
