/*
 * Both builders share AppendLayeredMenu and differ only in the header, so file and body keep the
 * same layout.
 */
#include "LayeredMenuFileWriter.h"

namespace {

// One record is 4 bytes of group, 4 single bytes and 3 floats: 4 + 4 + 12.
const size_t kLayerRecordSize = 20;

RawWriter& AppendLayeredMenu(RawWriter& writer, const LayeredMenuFileSpec& menu) {
  AppendScreenDefinition(writer, menu.definition);
  writer.U32(menu.count < 0 ? (uint32_t)menu.layers.size() : (uint32_t)menu.count);
  for (const MenuLayerSpec& l : menu.layers)
    writer.U32(l.group).U8(l.flagA).U8(l.flagB).U8(l.reserved[0]).U8(l.reserved[1]).F32(l.scale).F32(l.factorX).F32(
        l.factorY);
  return writer.F32(menu.offsetX).F32(menu.offsetY).U32(menu.value);
}

}  // namespace

std::string LayeredMenuFile(const LayeredMenuFileSpec& menu) {
  RawWriter writer("Tarn");
  return AppendLayeredMenu(writer, menu).Data();
}

std::string LayeredMenuBody(const LayeredMenuFileSpec& menu) {
  RawWriter writer = RawWriter::Headless();
  return AppendLayeredMenu(writer, menu).Data();
}

// Counts the layers really given, as the writer does, and ignores a stored count set by hand. Two
// layers add 4 + 40 bytes after the definition.
size_t LayeredMenuOffsetsStart(const LayeredMenuFileSpec& menu) {
  const size_t n = menu.definition.subObjects.size();
  return ScreenLinksOffset(n) + 2 * n + 4 + kLayerRecordSize * menu.layers.size();
}
