#include "TextTable.h"

#include <new>

#include "Stream.h"

namespace {

bool ReadBytes(CStream* stream, BYTE* bytes, DWORD count) { return count == 0 || stream->Read(bytes, 1, count); }

DWORD Le32(const BYTE* b) { return (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24); }

// Reads count 16-bit little-endian values in pieces, so a lying size fails at the end of the
// data rather than after a large buffer.
bool ReadWords(CStream* stream, WORD* out, DWORD count) {
  BYTE chunk[4096];
  while (count) {
    const DWORD n = count < sizeof(chunk) / 2 ? count : (DWORD)(sizeof(chunk) / 2);
    if (!ReadBytes(stream, chunk, n * 2)) return false;
    for (DWORD i = 0; i < n; ++i) out[i] = (WORD)(chunk[2 * i] | (chunk[2 * i + 1] << 8));
    out += n;
    count -= n;
  }
  return true;
}

}  // namespace

bool ReadTextTableHeader(CStream* pStream, TextTable* pTable) {
  BYTE header[10];
  if (!pStream || !ReadBytes(pStream, header, sizeof(header))) return false;
  if (header[0] != 2 || header[5] != 2) return false;
  const DWORD units = Le32(header + 1);
  const DWORD count = Le32(header + 6);
  if (units > TEXT_TABLE_MAX_UNITS || count > TEXT_TABLE_MAX_ENTRIES) return false;
  pTable->dwTextLength = units;
  pTable->dwCount = count;
  return true;
}

bool ReadTextTableUnits(CStream* pStream, WCHAR* pUnits, DWORD dwCount) {
  static_assert(sizeof(WCHAR) == sizeof(WORD), "a unit is 16 bits");
  return ReadWords(pStream, reinterpret_cast<WORD*>(pUnits), dwCount);
}

bool ReadTextTable(CStream* pStream, TextTable* pTable) {
  *pTable = TextTable();
  TextTable table = {};
  if (!ReadTextTableHeader(pStream, &table)) return false;
  // Entries need text to stand in; text without entries is never looked at.
  if (table.dwCount == 0) return true;
  if (table.dwTextLength == 0) return false;
  table.pText = new (std::nothrow) WCHAR[table.dwTextLength];
  table.pOffsets = new (std::nothrow) WORD[table.dwCount];
  bool ok = table.pText && table.pOffsets && ReadTextTableUnits(pStream, table.pText, table.dwTextLength) &&
            ReadWords(pStream, table.pOffsets, table.dwCount);
  // With the last unit 0 and every offset inside the text, every entry ends inside the buffer.
  if (ok && table.pText[table.dwTextLength - 1] != 0) ok = false;
  for (DWORD i = 0; ok && i < table.dwCount; ++i)
    if (table.pOffsets[i] >= table.dwTextLength) ok = false;
  if (!ok) {
    FreeTextTable(&table);
    return false;
  }
  *pTable = table;
  return true;
}

void FreeTextTable(TextTable* pTable) {
  delete[] pTable->pText;
  delete[] pTable->pOffsets;
  *pTable = TextTable();
}
