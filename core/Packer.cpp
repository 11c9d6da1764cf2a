#include "Packer.h"

#include <climits>
#include <cstdint>

#include "ResultCodes.h"

namespace {

// Only this many characters of a wanted name take part in the comparison.
const size_t kMaxWantedName = 243;
// Data size and name length.
const int64_t kEntryHeaderSize = 8;

bool ReadU32(FILE* f, DWORD* value) {
  BYTE b[4];
  if (fread(b, 1, 4, f) != 4) return false;
  *value = (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
  return true;
}

// Positions are kept in 64 bits; the C library takes a long, which must hold them.
bool SeekTo(FILE* f, int64_t position) {
  if (position < 0 || position > (int64_t)LONG_MAX) return false;
  return fseek(f, (long)position, SEEK_SET) == 0 && (int64_t)ftell(f) == position;
}

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

}  // namespace

HRESULT PackerLookup(const WCHAR* name, PackerRecord* record) {
  if (!name || !record || !record->pFile) return K_FAIL;
  FILE* f = record->pFile;

  // The size is taken once: every check below is against it, so a damaged length can neither
  // send a read past the end nor a seek backwards.
  if (fseek(f, 0, SEEK_END) != 0) return K_FAIL;
  const int64_t fileSize = (int64_t)ftell(f);
  int64_t entryStart = (int64_t)record->dwBaseOffset;
  if (fileSize < 0 || !SeekTo(f, entryStart)) return K_FAIL;

  char wanted[kMaxWantedName + 1];
  size_t wantedLength = 0;
  while (name[wantedLength] && wantedLength < kMaxWantedName) {
    wanted[wantedLength] = (char)(name[wantedLength] & 0xFF);
    ++wantedLength;
  }
  wanted[wantedLength] = 0;

  const BYTE key[4] = {(BYTE)(PACKER_NAME_KEY & 0xFF), (BYTE)((PACKER_NAME_KEY >> 8) & 0xFF),
                       (BYTE)((PACKER_NAME_KEY >> 16) & 0xFF), (BYTE)(PACKER_NAME_KEY >> 24)};
  BYTE stored[PACKER_MAX_NAME];
  for (;;) {
    if (fileSize - entryStart < kEntryHeaderSize) return K_FAIL;  // the end, or a cut header
    DWORD dataSize = 0, nameLength = 0;
    if (!ReadU32(f, &dataSize) || !ReadU32(f, &nameLength)) return K_FAIL;
    // A name longer than any writer makes is a damaged packer.
    if (nameLength > PACKER_MAX_NAME) return K_FAIL;
    const int64_t dataStart = entryStart + kEntryHeaderSize + (int64_t)nameLength;
    if (dataStart > fileSize || (int64_t)dataSize > fileSize - dataStart) return K_FAIL;
    if (fread(stored, 1, nameLength, f) != nameLength) return K_FAIL;

    bool match = nameLength >= wantedLength;
    for (size_t i = 0; match && i < wantedLength; ++i) {
      const char plain = (char)(stored[i] ^ key[i % 4]);
      match = ToLowerAscii(plain) == ToLowerAscii(wanted[i]);
    }
    if (match) {
      record->dwEntrySize = dataSize;
      size_t n = 0;
      for (; name[n] && n < MAX_PATH - 1; ++n) record->szEntryName[n] = name[n];
      record->szEntryName[n] = 0;
      return K_OK;
    }

    // Every entry is at least its header long, so the walk always moves forward.
    const int64_t next = dataStart + (int64_t)dataSize;
    if (next <= entryStart || !SeekTo(f, next)) return K_FAIL;
    entryStart = next;
  }
}
