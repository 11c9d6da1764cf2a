// .3dx models as the loader reads them from memory.
#include <cstddef>
#include <cstdint>

#include "ModelChecks.h"
#include "SharedInfos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SharedInfos* si = new SharedInfos();
  C3DObjectRaw raw(si);
  if (raw.MakeFromAddress(data, (DWORD)size, u"model.3dx") == 0) CheckModel(raw);
  raw.Release();
  return 0;
}
