// A packer as the game reads it: the file opened into a record, entries looked up by name, and
// a params text read whole from the entry found.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "Packer.h"
#include "PackerWriter.h"
#include "Params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = WriteFuzzFile("input.pak", data, size);
  PackerRecord record = {};
  if (!OpenPackerRecord(path, &record)) return 0;
  const WCHAR* names[] = {u"a.params", u"levels/level_1.raw", u"A", u""};
  for (const WCHAR* name : names) {
    if (PackerLookup(name, &record) == 0) {
      // The entry must lie inside what the file holds.
      FUZZ_CHECK(record.dwEntrySize <= size);
    }
    CParamsFromPacker params(name, PackerLookup, &record);
    FUZZ_CHECK(params.GetLength() <= size);
    (void)params.GetInt(u"WORLD", u"WIDTH", 0);
  }
  ClosePackerRecord(&record);
  return 0;
}
