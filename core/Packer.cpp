#include "Packer.h"

#include <climits>
#include <cstdint>

#include "ResultCodes.h"

namespace {

// Only this many characters of a wanted name take part in the comparison.
const size_t kMaxWantedName = 243;
// Data size and name length.
const DWORD kEntryHeaderSize = 8;
// A header with the longest name.
const DWORD kLongestHeader = kEntryHeaderSize + PACKER_MAX_NAME;
// The system's page: a read that stays inside one costs least.
const DWORD kPageBytes = 4096;

DWORD GetU32(const BYTE* b) { return (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24); }

// Positions are kept in 64 bits; the C library takes a long, which must hold them.
bool SeekTo(FILE* f, int64_t position) {
  if (position < 0 || position > (int64_t)LONG_MAX) return false;
  return fseek(f, (long)position, SEEK_SET) == 0 && (int64_t)ftell(f) == position;
}

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// The packer's bytes at any offset, read through one window. Each read names its offset, so
// an entry header costs one read however far the body before it was skipped, and the packer's
// stream keeps its position and its buffer.
class PackerWindow {
 public:
  explicit PackerWindow(FILE* f) : m_hFile((HANDLE)_get_osfhandle(_fileno(f))) {}

  // The n bytes at offset (n at most kLongestHeader), or null when the file ends before them.
  const BYTE* At(int64_t offset, DWORD n) {
    if (offset >= m_nStart && offset - m_nStart <= (int64_t)m_nLength - (int64_t)n)
      return m_bytes + (offset - m_nStart);
    OVERLAPPED at = {};
    at.Offset = (DWORD)offset;
    at.OffsetHigh = (DWORD)((uint64_t)offset >> 32);
    // To the end of the page the offset lies in, so that the small entries that follow in it
    // come with this read; into the next page only for a header that needs it.
    DWORD length = kPageBytes - (DWORD)((uint64_t)offset % kPageBytes);
    if (length < kLongestHeader) length = kLongestHeader;
    DWORD got = 0;
    if (m_hFile == INVALID_HANDLE_VALUE || !ReadFile(m_hFile, m_bytes, length, &got, &at)) got = 0;
    m_nStart = offset;
    m_nLength = got;
    return got >= n ? m_bytes : nullptr;
  }

 private:
  HANDLE m_hFile;
  int64_t m_nStart = 0;
  DWORD m_nLength = 0;
  BYTE m_bytes[kPageBytes];
};

// A stored name shorter than the wanted one never matches; a longer one matches when it
// begins with the wanted name.
bool StoredNameMatches(const BYTE* stored, DWORD storedLength, const char* wanted, size_t wantedLength) {
  static const BYTE key[4] = {(BYTE)(PACKER_NAME_KEY & 0xFF), (BYTE)((PACKER_NAME_KEY >> 8) & 0xFF),
                              (BYTE)((PACKER_NAME_KEY >> 16) & 0xFF), (BYTE)(PACKER_NAME_KEY >> 24)};
  if (storedLength < wantedLength) return false;
  for (size_t i = 0; i < wantedLength; ++i) {
    const char plain = (char)(stored[i] ^ key[i % 4]);
    if (ToLowerAscii(plain) != ToLowerAscii(wanted[i])) return false;
  }
  return true;
}

}  // namespace

HRESULT PackerLookup(const WCHAR* name, PackerRecord* record) {
  if (!name || !record || !record->pFile) return K_FAIL;

  char wanted[kMaxWantedName + 1];
  size_t wantedLength = 0;
  while (name[wantedLength] && wantedLength < kMaxWantedName) {
    wanted[wantedLength] = (char)(name[wantedLength] & 0xFF);
    ++wantedLength;
  }
  wanted[wantedLength] = 0;

  PackerWindow packer(record->pFile);
  int64_t entryStart = (int64_t)record->dwBaseOffset;
  for (;;) {
    const BYTE* header = packer.At(entryStart, kEntryHeaderSize);
    if (!header) return K_FAIL;  // the end, or a cut header
    const DWORD dataSize = GetU32(header), nameLength = GetU32(header + 4);
    // A name longer than any writer makes is a damaged packer.
    if (nameLength > PACKER_MAX_NAME) return K_FAIL;
    const BYTE* entry = packer.At(entryStart, kEntryHeaderSize + nameLength);
    if (!entry) return K_FAIL;
    const int64_t dataStart = entryStart + kEntryHeaderSize + nameLength;
    if (StoredNameMatches(entry + kEntryHeaderSize, nameLength, wanted, wantedLength)) {
      // A damaged size must not send the entry's reader past the end of the file.
      if (dataSize > 0 && !packer.At(dataStart + dataSize - 1, 1)) return K_FAIL;
      if (!SeekTo(record->pFile, dataStart)) return K_FAIL;
      record->dwEntrySize = dataSize;
      size_t n = 0;
      for (; name[n] && n < MAX_PATH - 1; ++n) record->szEntryName[n] = name[n];
      record->szEntryName[n] = 0;
      return K_OK;
    }
    // A body that runs past the end leaves the next header outside the file, where the walk
    // ends. Every entry is at least its header long, so the walk always moves forward.
    entryStart = dataStart + dataSize;
  }
}
