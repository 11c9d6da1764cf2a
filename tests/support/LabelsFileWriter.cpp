/*
 * Builds the file in one pass; a count set by hand changes the stored number, not the records
 * written.
 */
#include "LabelsFileWriter.h"

std::string LabelsFile(const LabelsFileSpec& labels) {
  RawWriter writer("Tarn");
  AppendScreenDefinition(writer, labels.definition);
  writer.U32(labels.count < 0 ? (uint32_t)labels.labels.size() : (uint32_t)labels.count);
  for (const LabelSpec& l : labels.labels)
    writer.U32(l.group).U16(l.width).F32(l.anchorX).F32(l.anchorY).F32(l.anchorZ).U32(l.side);
  return writer.Data();
}
