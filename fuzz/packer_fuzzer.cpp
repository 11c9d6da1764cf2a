// A packer as the game reads it: the file opened into a record, entries looked up by name, and
// a params text read whole from the entry found. The same file opened plainly, whose lookups
// walk it, must answer every lookup alike.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "FuzzSupport.h"
#include "Packer.h"
#include "PackerWriter.h"
#include "Params.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = WriteFuzzFile("input.pak", data, size);
  PackerRecord record = {}, walked = {};
  if (!OpenPackerRecord(path, &record)) return 0;
  if (!OpenPackerRecord(path, &walked, false)) FuzzFail("cannot open the packer a second time");
  const WCHAR* names[] = {u"a.params", u"levels/level_1.raw", u"A", u"LEVELS/", u""};
  for (const WCHAR* name : names) {
    const HRESULT found = PackerLookup(name, &record);
    FUZZ_CHECK(found == PackerLookup(name, &walked));
    if (found == 0) {
      // The entry must lie inside what the file holds.
      FUZZ_CHECK(record.dwEntrySize <= size);
      FUZZ_CHECK(record.dwEntrySize == walked.dwEntrySize);
      FUZZ_CHECK(ftell(record.pFile) == ftell(walked.pFile));
    }
    CParamsFromPacker params(name, PackerLookup, &record);
    FUZZ_CHECK(params.GetLength() <= size);
    (void)params.GetInt(u"WORLD", u"WIDTH", 0);
  }
  ClosePackerRecord(&walked);
  ClosePackerRecord(&record);
  return 0;
}
