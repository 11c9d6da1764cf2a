// The text tables of the data (strings, symbols, sound names): u8 unit width (2), u32 text
// length T in units, u8 index width (2), u32 entry count N, the T units of the entries (each
// ended by a 0 unit), then N unsigned 16-bit unit offsets, all little-endian.
#pragma once

#include <windows.h>

class CStream;

// Bounds of what a table may declare before anything is allocated.
#define TEXT_TABLE_MAX_UNITS (1u << 20)
#define TEXT_TABLE_MAX_ENTRIES (1u << 20)

struct TextTable {
  DWORD dwTextLength;  // T
  DWORD dwCount;       // N
  WCHAR* pText;        // T units, or null when nothing was read
  WORD* pOffsets;      // N offsets, or null when nothing was read
};

// The header alone: false for a short read, widths other than 2, or sizes over the bounds.
bool ReadTextTableHeader(CStream* pStream, TextTable* pTable);
// The header, then the text and the offsets, checked: at least one unit, the last unit 0 and
// every offset inside the text, so that every entry is terminated. A table without entries
// reads as empty (T and N 0, its text not read); entries without text are refused. False (and the table left empty) for a
// short read or a check that fails. The table must be empty or freed before.
bool ReadTextTable(CStream* pStream, TextTable* pTable);
// T units of text alone, after the header, for tables whose offsets are not read (the symbol
// table): false for a short read.
bool ReadTextTableUnits(CStream* pStream, WCHAR* pUnits, DWORD dwCount);
void FreeTextTable(TextTable* pTable);
// Entry i (i below N) of a table read whole.
inline const WCHAR* TextTableEntry(const TextTable& table, DWORD i) { return table.pText + table.pOffsets[i]; }
