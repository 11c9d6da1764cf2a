/*
 * Writes a definition as a fixed head, records of equal size and a link table, and the two streams
 * a screen keeps. The offset functions work from constants, not from written bytes, so they must
 * change together with AppendScreenDefinition. They count from the start of the body; in a whole
 * file RawHeaderSize is added.
 */
#include "ScreenDefinitionWriter.h"

namespace {

// Two floats, the value and the count, 4 bytes each.
const size_t kDefinitionHead = 16;
// 13 bytes up to the key, 28 of values, 2 of link, 8 of parallax and 2 single bytes. Record 2 thus
// starts at 16 + 106 = 122.
const size_t kRecordSize = 53;

}  // namespace

RawWriter& AppendScreenDefinition(RawWriter& writer, const ScreenDefinitionSpec& definition) {
  const size_t n = definition.subObjects.size();
  writer.F32(definition.refWidth).F32(definition.refHeight).U32(definition.value);
  writer.U32(definition.count < 0 ? (uint32_t)n : (uint32_t)definition.count);
  for (const SubObjectSpec& s : definition.subObjects) {
    writer.U8(s.byte0).U32(s.param).U32(s.flags).U32(s.key);
    for (uint32_t value : s.values) writer.U32(value);
    writer.U16(s.link).F32(s.parallaxX).F32(s.parallaxY).U8(s.byte1).U8(s.byte2);
  }
  for (size_t i = 0; i < n; ++i) writer.U16(i < definition.links.size() ? definition.links[i] : 0);
  return writer;
}

std::string ScreenDefinitionFile(const ScreenDefinitionSpec& definition) {
  RawWriter writer("Tarn");
  return AppendScreenDefinition(writer, definition).Data();
}

size_t ScreenRecordOffset(size_t i) { return kDefinitionHead + kRecordSize * i; }

size_t ScreenLinksOffset(size_t n) { return kDefinitionHead + kRecordSize * n; }

size_t RawHeaderSize(const std::string& identifier) { return 2 + 4 + identifier.size() + 1; }

std::string ScreenStateBytes(const std::vector<SubObjectState>& entries, int64_t count) {
  RawWriter writer = RawWriter::Headless();
  writer.U32(count < 0 ? (uint32_t)entries.size() : (uint32_t)count);
  for (const SubObjectState& e : entries) writer.U32(e.flags).F32(e.fade);
  return writer.Data();
}

std::string ScreenProgressBytes(const std::vector<uint32_t>& snapshot, int64_t count) {
  RawWriter writer = RawWriter::Headless();
  writer.U32(count < 0 ? (uint32_t)snapshot.size() : (uint32_t)count);
  for (uint32_t flags : snapshot) writer.U32(flags);
  return writer.Data();
}
