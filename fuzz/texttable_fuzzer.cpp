// String, symbol and sound tables as the strings manager reads them, from a stream.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "MemoryStream.h"
#include "TextTable.h"
#include "WideText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMemoryStream stream(data, (DWORD)size, STREAM_READ);
  if (stream.Open() != 0) return 0;
  TextTable table;
  if (ReadTextTable(&stream, &table)) {
    // Every entry ends inside the text; reading it to its end walks only the buffer.
    for (DWORD i = 0; i < table.dwCount; ++i) {
      FUZZ_CHECK(table.pOffsets[i] < table.dwTextLength);
      FUZZ_CHECK(table.pOffsets[i] + StrLenW(TextTableEntry(table, i)) < table.dwTextLength);
    }
    FreeTextTable(&table);
  }
  stream.Close();
  return 0;
}
