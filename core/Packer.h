// The packer: the program's asset archive, and the lookup of one entry in it.
#pragma once

#include <cstdio>

#include <windows.h>

// Key of the entry-name scrambling: byte i of a stored name is XORed with byte (i mod 4)
// of this value, little-endian. Writers and readers of packers share it.
#define PACKER_NAME_KEY 0x5A3C96E1u
// Longest stored entry name, in bytes.
#define PACKER_MAX_NAME 260

struct PackerRecord {
  FILE* pFile;                // opened "rb"; null when absent
  DWORD dwBaseOffset;         // where the first entry starts
  WCHAR szPath[MAX_PATH];     // the packer's path
  DWORD dwEntrySize;          // data size of the entry found by the last lookup
  WCHAR szEntryName[MAX_PATH];  // the name asked for in the last lookup
};

// Finds an entry by name (ASCII case-insensitive; a stored name that begins with the wanted
// name matches too). On success the packer's file stands at the entry's first data byte.
// 0, or 0x80000001 when absent or when the packer is damaged.
HRESULT PackerLookup(const WCHAR* name, PackerRecord* record);

typedef HRESULT (*PFN_GETRESPACKER)(const WCHAR* name, PackerRecord* record);

// Opens a packer's file ("rb") for lookups; null when it cannot be opened. The first lookup in
// a file opened here lists its entries once, and later lookups search that list for as long as
// the file stays the same, instead of walking the headers again; a file opened any other way is
// walked at every lookup.
FILE* PackerOpen(const WCHAR* path);
// Closes a file that PackerOpen opened and forgets its entries; null is ignored.
void PackerClose(FILE* file);
