/*
 * Both functions append fields in stream order; the file's writer is constructed with a header
 * name, while the profile state uses a headless writer and begins directly with the screen state.
 */
#include "TimerFileWriter.h"

std::string TimerFile(const TimerFileSpec& timer) {
  RawWriter writer("Tarn");
  AppendScreenDefinition(writer, timer.definition);
  return writer.F32(timer.x).F32(timer.y).F32(timer.extra).F32(timer.size).Data();
}

std::string TimerStateBytes(const std::vector<SubObjectState>& screen, float fadePhase, uint32_t state,
                            float remaining) {
  RawWriter writer = RawWriter::Headless();
  writer.Bytes(ScreenStateBytes(screen));
  return writer.F32(fadePhase).U32(state).F32(remaining).Data();
}
