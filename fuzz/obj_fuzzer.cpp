// OBJ models as the loader imports them, from a file.
#include <cstddef>
#include <cstdint>

#include "ModelChecks.h"
#include "SharedInfos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SharedInfos* si = new SharedInfos();
  const std::u16string path = FuzzWide(WriteFuzzFile("model.obj", data, size));
  C3DObjectRaw raw(si);
  if (raw.LoadFromFile(path.c_str()) == 0) CheckModel(raw);
  raw.Release();
  return 0;
}
