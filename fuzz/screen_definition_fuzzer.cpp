// A screen's definition as the world reads it after the ".raw" header, then the screen's state
// and progress streams as a profile carries them. The first byte is the display model's group
// count, which the definition does not know.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteStream.h"
#include "FuzzSupport.h"
#include "Screen.h"
#include "ScreenFuzzWorld.h"

namespace {

// What a screen saves reads back whole, into a screen of the same definition.
void CheckRoundTrip(CScreen* screen, CScreen* twin) {
  ByteStream state;
  FUZZ_CHECK(screen->SaveState(&state) == 0);
  FUZZ_CHECK(state.Bytes().size() == 4 + 8 * (size_t)screen->m_nSubObjects);
  FUZZ_CHECK(twin->LoadState(&state) == 0 && state.Left().empty());
  ByteStream progress;
  FUZZ_CHECK(screen->SaveProgress(&progress) == 0);
  FUZZ_CHECK(twin->LoadProgress(&progress) == 0 && progress.Left().empty());
  ByteStream again;
  FUZZ_CHECK(twin->SaveProgress(&again) == 0 && again.Bytes() == progress.Bytes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ScreenFuzzWorld& f = ScreenFuzzWorld::Shared();
  f.renderer->ForgetRecordings();
  const DWORD groups = data[0] % 8;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  CScreen screen(f.si, 0);
  CScreen twin(f.si, 0);
  FUZZ_CHECK(screen.Create() == 0 && twin.Create() == 0);
  if (groups) FUZZ_CHECK(screen.m_p3DObject->Create(groups, 4, 6) == 0);

  // The stream's own accounting: a profile or a packer entry holds only so many bytes.
  ByteStream stream(body);
  if (screen.ReadDefinition(&stream) == 0) {
    FUZZ_CHECK(stream.Consumed() == 16 + 55 * (size_t)screen.m_nSubObjects);
    ByteStream same(body);
    FUZZ_CHECK(twin.ReadDefinition(&same) == 0 && twin.m_nSubObjects == screen.m_nSubObjects);
    const size_t beforeState = stream.Consumed();
    if (screen.LoadState(&stream) != 0) FUZZ_CHECK(stream.Consumed() >= beforeState);
    const size_t beforeProgress = stream.Consumed();
    if (screen.LoadProgress(&stream) == 0)
      FUZZ_CHECK(stream.Consumed() == beforeProgress + 4 + 4 * (size_t)screen.m_nFlagsSnapshot);
    screen.ApplyFlagsSnapshot(data[0] >> 3, (int)(data[0] & 3) - 1);
    CheckRoundTrip(&screen, &twin);
    screen.TakeFlagsSnapshot();
    FUZZ_CHECK(screen.m_nFlagsSnapshot <= groups && screen.m_nFlagsSnapshot <= screen.m_nSubObjects);
    screen.ApplyFlagsSnapshot(0, -1);
    CheckRoundTrip(&screen, &twin);
  }
  screen.Release();
  twin.Release();
  return 0;
}
