/*
 * Serialises values through RawWriter in call order, so that order is the byte layout of each
 * block.
 */
#include "HudFileWriter.h"

#include "RawWriter.h"

std::string HudSoundFile(uint32_t value) { return RawWriter("Tarn").U32(value).Data(); }

std::string HintProfileBytes(uint8_t enabled, float charge, uint16_t count) {
  return RawWriter::Headless().U8(enabled).F32(charge).U16(count).Data();
}

std::string ToolbarProfileBytes(const ToolbarProfileSpec& t) {
  RawWriter writer = RawWriter::Headless();
  // A count of zero or more is stored even when it disagrees with the items: 5 with two items
  // writes 5, then two records.
  writer.U32(t.count < 0 ? (uint32_t)t.items.size() : (uint32_t)t.count);
  writer.U8(t.shown).U32(t.maxVisible).U8(t.centred).F32(t.speedFactor).U32(t.heightMode);
  for (const ToolbarItemSpec& i : t.items) {
    writer.I32(i.key).U16(i.level).U16(i.picture).U32(i.count).F32(i.textWidth).F32(i.textHeight);
    writer.F32(i.pictureWidth).F32(i.pictureHeight).I32(i.state).F32(i.phase).F32(i.offset).F32(i.slide);
  }
  return writer.Data();
}
