// Parameter texts as the game reads them: a text in memory, typed values by section and key.
// A request of the object, which finds its section in the list it made of its own text, must
// answer as the scan of a copy of that text from its start does.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "Params.h"
#include "WideText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CParamsFromAddress params(data, (DWORD)size);
  const std::vector<BYTE> copy(data, data + size);
  const WCHAR* const pairs[][2] = {{u"WORLD", u"WIDTH"}, {u"CAMERA", u"VIEW_NEAR_DISTANCE"}, {u"", u"K"}};
  for (const auto& pair : pairs) {
    const WCHAR* section = pair[0];
    const WCHAR* key = pair[1];
    static WCHAR listedValue[PARAMS_BUFFER_SIZE], scannedValue[PARAMS_BUFFER_SIZE], line[PARAMS_BUFFER_SIZE];
    int listedEqual = -1, scannedEqual = -1;
    const bool listed = params.Find(params.GetText(), params.GetLength(), section, key, listedValue, &listedEqual, line);
    const bool scanned = size > 0 && params.Find(copy.data(), (DWORD)size, section, key, scannedValue, &scannedEqual, line);
    FUZZ_CHECK(listed == scanned);
    if (listed) FUZZ_CHECK(listedEqual == scannedEqual && StrCmpW(listedValue, scannedValue) == 0);
    (void)params.GetBool(section, key, false);
    (void)params.GetByte(section, key, 1);
    (void)params.GetShort(section, key, 2);
    (void)params.GetInt(section, key, 3);
    (void)params.GetFloat(section, key, 4.0f);
    (void)params.GetDouble(section, key, 5.0);
    // A small buffer catches truncation faults; the guard unit catches writes past it.
    WCHAR out[9];
    out[8] = 0x5A5A;
    params.GetString(section, key, u"default", out, 8);
    FUZZ_CHECK(out[8] == 0x5A5A);
    FUZZ_CHECK(StrLenW(out) < 8);
    WCHAR path[MAX_PATH];
    params.GetPath(section, key, u"d", path, MAX_PATH, u"Data/");
    FUZZ_CHECK(StrLenW(path) < MAX_PATH);
  }
  return 0;
}
