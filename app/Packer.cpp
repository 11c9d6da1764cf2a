/*
 * Finds a named entry in a packer file by walking its records from the base offset. A record is a
 * data size, a name length, the name XORed with a repeating four-byte key, then the data. On a
 * match the file is left at the first byte of the entry's data, ready to be read; running out of
 * records gives K_FAIL, just as a damaged one does.
 */
#include "Packer.h"

#include <cstring>

#include "ResultCodes.h"

namespace {

// Only this many characters of a wanted name take part in the comparison.
const size_t kMaxWantedName = 243;

bool ReadU32(FILE* f, DWORD* value) {
  BYTE b[4];
  if (fread(b, 1, 4, f) != 4) return false;
  *value = (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
  return true;
}

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

}  // namespace

HRESULT PackerLookup(const WCHAR* name, PackerRecord* record) {
  if (!name || !record || !record->pFile) return K_FAIL;
  FILE* f = record->pFile;

  if (fseek(f, 0, SEEK_END) != 0) return K_FAIL;
  const int64_t fileSize = ftell(f);
  if (fileSize < 0 || fseek(f, (long)record->dwBaseOffset, SEEK_SET) != 0) return K_FAIL;
  int64_t position = record->dwBaseOffset;

  char wanted[kMaxWantedName + 1];
  size_t wantedLength = 0;
  while (name[wantedLength] && wantedLength < kMaxWantedName) {
    wanted[wantedLength] = (char)(name[wantedLength] & 0xFF);
    ++wantedLength;
  }
  wanted[wantedLength] = 0;

  const BYTE key[4] = {(BYTE)(PACKER_NAME_KEY & 0xFF), (BYTE)((PACKER_NAME_KEY >> 8) & 0xFF),
                       (BYTE)((PACKER_NAME_KEY >> 16) & 0xFF), (BYTE)(PACKER_NAME_KEY >> 24)};
  char stored[PACKER_MAX_NAME];
  for (;;) {
    DWORD dataSize = 0, nameLength = 0;
    if (!ReadU32(f, &dataSize) || !ReadU32(f, &nameLength)) return K_FAIL;
    // A name longer than any writer makes, or data past the end, is a damaged packer.
    if (nameLength > PACKER_MAX_NAME) return K_FAIL;
    if (fread(stored, 1, nameLength, f) != nameLength) return K_FAIL;
    // The 8 is the two length fields: from position 0, a 5-byte name puts the data at 13, and 100
    // bytes of data put the next record at 113.
    position += 8 + (int64_t)nameLength;
    if (position + (int64_t)dataSize > fileSize) return K_FAIL;

    // Only the wanted characters are compared, so a longer stored name that begins with them
    // matches too.
    bool match = nameLength >= wantedLength;
    for (size_t i = 0; match && i < wantedLength; ++i) {
      char plain = (char)(stored[i] ^ key[i % 4]);
      match = ToLowerAscii(plain) == ToLowerAscii(wanted[i]);
    }
    if (match) {
      record->dwEntrySize = dataSize;
      size_t n = 0;
      for (; name[n] && n < MAX_PATH - 1; ++n) record->szEntryName[n] = name[n];
      record->szEntryName[n] = 0;
      return 0;
    }
    if (dataSize > 0 && fseek(f, (long)dataSize, SEEK_CUR) != 0) return K_FAIL;
    position += dataSize;
  }
}
