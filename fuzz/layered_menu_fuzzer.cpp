// A layered menu's ".raw" body as the world reads it after the header, then its layers drawn
// every way the world draws them. The first byte is the display model's group count.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ByteStream.h"
#include "FuzzSupport.h"
#include "RecordingObjects.h"
#include "ScreenFuzzWorld.h"
#include "ScreenLayeredMenu.h"

namespace {

void DrawEveryWay(CScreenLayeredMenu& menu, DWORD groups) {
  RecordingObject* mesh = static_cast<RecordingObject*>(menu.m_p3DObject);
  mesh->groupRenders.clear();
  menu.RenderAtCamera(false, false);
  menu.RenderAtCamera(true, true);
  menu.RenderZoomIn();
  menu.RenderZoomOut();
  menu.RenderSlide();
  FUZZ_CHECK(mesh->groupRenders.size() <= 5 * (size_t)menu.m_nLayers);
  for (const auto& render : mesh->groupRenders) FUZZ_CHECK(render.group >= 0 && (DWORD)render.group < groups);
  mesh->groupRenders.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  ScreenFuzzWorld& f = ScreenFuzzWorld::Shared();
  f.renderer->ForgetRecordings();
  const DWORD groups = data[0] % 8;
  CScreenLayeredMenu menu(f.si, 0);
  FUZZ_CHECK(menu.Create() == 0);
  if (groups) FUZZ_CHECK(menu.m_p3DObject->Create(groups, 4, 6) == 0);
  ByteStream stream(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  if (menu.ReadDefinition(&stream) == 0) {
    FUZZ_CHECK(menu.m_nLayers == 0 || menu.m_pLayers != nullptr);
    FUZZ_CHECK(stream.Consumed() == 16 + 55 * (size_t)menu.m_nSubObjects + 4 + 20 * (size_t)menu.m_nLayers + 12);
    DrawEveryWay(menu, groups);
  } else {
    FUZZ_CHECK(menu.m_nLayers == 0 && menu.m_pLayers == nullptr);
  }
  menu.Release();
  f.data.m_nSubObjectTotal = 0;
  return 0;
}
