// The timer's and the labels' ".raw" bodies as the world reads them after the header, and the
// timer's state stream from a profile. The first byte chooses the reader and the labels
// model's group count.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteStream.h"
#include "FuzzSupport.h"
#include "Labels.h"
#include "ScreenDefinitionWriter.h"
#include "ScreenFuzzWorld.h"
#include "Timer.h"

namespace {

void RunTimer(CTimer* timer) {
  for (int frame = 0; frame < 4; ++frame) timer->UpdateCountdown();
  timer->RenderBackground();
  timer->RenderTime();
}

void FuzzTimerDefinition(ScreenFuzzWorld& f, const std::string& body) {
  CTimer timer(f.si, 0);
  FUZZ_CHECK(timer.Create() == 0);
  ByteStream stream(body);
  if (timer.ReadDefinition(&stream) == 0) {
    // Sixteen bytes of head, 55 per sub-object and 16 at the end: two sub-objects take exactly
    // 142.
    FUZZ_CHECK(stream.Consumed() == 16 + 55 * (size_t)timer.m_nSubObjects + 16);
    timer.Start(timer.m_fSize);
    RunTimer(&timer);
  }
  timer.Release();
}

// A timer of a few sub-objects takes the stream as its saved state.
void FuzzTimerState(ScreenFuzzWorld& f, uint8_t subObjects, const std::string& state) {
  CTimer timer(f.si, 0);
  FUZZ_CHECK(timer.Create() == 0);
  ScreenDefinitionSpec definition;
  definition.subObjects.resize(subObjects % 4);
  RawWriter writer = RawWriter::Headless();
  ByteStream stream(AppendScreenDefinition(writer, definition).F32(1).F32(2).F32(3).F32(4).Data());
  // Must come before LoadState, since the length of a state depends on the sub-objects set here.
  FUZZ_CHECK(timer.ReadDefinition(&stream) == 0);
  ByteStream saved(state);
  if (timer.LoadState(&saved) == 0) {
    // Three sub-objects take 4 + 24 + 12 = 40 bytes; input beyond that stays unread.
    FUZZ_CHECK(saved.Consumed() == 4 + 8 * (size_t)timer.m_nSubObjects + 12);
    RunTimer(&timer);
    ByteStream again;
    // Only the length is compared, because RunTimer has moved the timer on since the load.
    FUZZ_CHECK(timer.SaveState(&again) == 0 && again.Bytes().size() == saved.Consumed());
  }
  timer.Release();
}

void FuzzLabels(ScreenFuzzWorld& f, DWORD groups, const std::string& body) {
  CLabels labels(f.si, 0);
  FUZZ_CHECK(labels.Create() == 0);
  // Zero groups skips this, so the labels are also read against a model that was not set up here.
  if (groups) FUZZ_CHECK(labels.m_p3DObject->Create(groups, 4, 6) == 0);
  ByteStream stream(body);
  if (labels.ReadDefinition(&stream) == 0) {
    FUZZ_CHECK(stream.Consumed() == 16 + 55 * (size_t)labels.m_nSubObjects + 4 + 22 * (size_t)labels.m_nLabelRecords);
    // Runs from one before the first record to one past the last: two records try -1, 0, 1 and 2.
    // The cap of 64 bounds the time per input.
    for (int index = -1; index <= (int)labels.m_nLabelRecords && index < 64; ++index) labels.ShowLabel(index, 0.5f);
  }
  labels.Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // With no first byte, size - 1 below would wrap to a huge length.
  if (size < 1) return 0;
  ScreenFuzzWorld& f = ScreenFuzzWorld::Shared();
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  // The world is shared by all inputs, so what earlier ones recorded is dropped first.
  f.renderer->ForgetRecordings();
  f.font.printed.clear();
  switch (data[0] % 3) {
    case 0:
      FuzzTimerDefinition(f, rest);
      break;
    case 1:
      // The first byte serves twice: 13 gives 13 % 3 = 1, the labels, and 13 >> 2 = 3 groups.
      FuzzLabels(f, (data[0] >> 2) % 8, rest);
      break;
    default:
      FuzzTimerState(f, (uint8_t)(data[0] >> 2), rest);
      break;
  }
  return 0;
}
