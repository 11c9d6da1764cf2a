// The ".raw" header check as the world makes it, over a resource held in memory.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "Stream.h"
#include "TestWorld.h"

namespace {

const uint8_t* g_data;
size_t g_size;

HRESULT FindInput(const WCHAR*, StaticResource* resource) {
  resource->pAddress = g_data;
  resource->dwSize = (DWORD)g_size;
  return 0;
}

TestWorld* World() {
  static TestWorld* world = [] {
    TestWorld* w = new TestWorld();
    if (w->SetParameters(nullptr, nullptr, FindInput, nullptr, 0, PackerLookup, nullptr) != 0)
      FuzzFail("the world refused its parameters");
    // Resources come from the static finder.
    w->m_uIdentityFlags = (0x2422u & ~0xF000u) | (1u << 12);
    return w;
  }();
  return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_data = data;
  g_size = size;
  CStream* stream = World()->OpenRaw(u"levels/level_1.raw", 259, "Tarn", 0);
  if (stream) {
    // The body after the header is read byte by byte to the end, never past it.
    BYTE b;
    for (size_t i = 0; i <= size && stream->Read(&b, 1, 1); ++i) {
    }
    stream->Close();
    delete stream;
  }
  return 0;
}
