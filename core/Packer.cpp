#include "Packer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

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

const BYTE kNameKey[4] = {(BYTE)(PACKER_NAME_KEY & 0xFF), (BYTE)((PACKER_NAME_KEY >> 8) & 0xFF),
                          (BYTE)((PACKER_NAME_KEY >> 16) & 0xFF), (BYTE)(PACKER_NAME_KEY >> 24)};

// A stored name shorter than the wanted one never matches; a longer one matches when it
// begins with the wanted name.
bool StoredNameMatches(const BYTE* stored, DWORD storedLength, const char* wanted, size_t wantedLength) {
  if (storedLength < wantedLength) return false;
  for (size_t i = 0; i < wantedLength; ++i) {
    const char plain = (char)(stored[i] ^ kNameKey[i % 4]);
    if (ToLowerAscii(plain) != ToLowerAscii(wanted[i])) return false;
  }
  return true;
}

// One entry as its header tells it.
struct EntryHeader {
  const BYTE* storedName;  // scrambled, valid until the walk reads on
  DWORD nameLength;
  int64_t dataStart;
  DWORD dataSize;
};

// Calls visit on each entry in order until it answers true (and then answers true) or the walk
// ends: at the end of the file, at a cut header or at a name longer than any writer makes.
// A body that runs past the end leaves the next header outside the file, where the walk ends;
// every entry is at least its header long, so the walk always moves forward.
template <class Visit>
bool WalkEntries(PackerWindow& packer, DWORD baseOffset, Visit visit) {
  for (int64_t entryStart = (int64_t)baseOffset;;) {
    const BYTE* header = packer.At(entryStart, kEntryHeaderSize);
    if (!header) return false;
    const DWORD dataSize = GetU32(header), nameLength = GetU32(header + 4);
    if (nameLength > PACKER_MAX_NAME) return false;
    const BYTE* entry = packer.At(entryStart, kEntryHeaderSize + nameLength);
    if (!entry) return false;
    const int64_t dataStart = entryStart + kEntryHeaderSize + nameLength;
    if (visit(EntryHeader{entry + kEntryHeaderSize, nameLength, dataStart, dataSize})) return true;
    entryStart = dataStart + dataSize;
  }
}

// The wanted name as the lookup compares it: the low byte of each of its first characters.
size_t NarrowWanted(const WCHAR* name, char (&wanted)[kMaxWantedName + 1]) {
  size_t n = 0;
  for (; name[n] && n < kMaxWantedName; ++n) wanted[n] = (char)(name[n] & 0xFF);
  wanted[n] = 0;
  return n;
}

// Leaves the record at the found entry's data.
HRESULT SettleOn(const WCHAR* name, int64_t dataStart, DWORD dataSize, PackerRecord* record) {
  if (!SeekTo(record->pFile, dataStart)) return K_FAIL;
  record->dwEntrySize = dataSize;
  size_t n = 0;
  for (; name[n] && n < MAX_PATH - 1; ++n) record->szEntryName[n] = name[n];
  record->szEntryName[n] = 0;
  return K_OK;
}

HRESULT WalkLookup(const WCHAR* name, PackerRecord* record) {
  char wanted[kMaxWantedName + 1];
  const size_t wantedLength = NarrowWanted(name, wanted);
  PackerWindow packer(record->pFile);
  EntryHeader found = {};
  if (!WalkEntries(packer, record->dwBaseOffset, [&](const EntryHeader& e) {
        if (!StoredNameMatches(e.storedName, e.nameLength, wanted, wantedLength)) return false;
        found = e;
        return true;
      }))
    return K_FAIL;
  // A damaged size must not send the entry's reader past the end of the file.
  if (found.dataSize > 0 && !packer.At(found.dataStart + found.dataSize - 1, 1)) return K_FAIL;
  return SettleOn(name, found.dataStart, found.dataSize, record);
}

// ---- The entries of the packers PackerOpen opened ----

// The file as the system describes it; any change of it means the entries must be listed again.
struct FileIdentity {
  BY_HANDLE_FILE_INFORMATION info;
  bool operator==(const FileIdentity& o) const {
    const BY_HANDLE_FILE_INFORMATION &a = info, &b = o.info;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow && a.nFileSizeHigh == b.nFileSizeHigh &&
           a.nFileSizeLow == b.nFileSizeLow &&
           a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime &&
           a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime &&
           a.ftCreationTime.dwLowDateTime == b.ftCreationTime.dwLowDateTime &&
           a.ftCreationTime.dwHighDateTime == b.ftCreationTime.dwHighDateTime;
  }
  int64_t Size() const { return (int64_t)(((uint64_t)info.nFileSizeHigh << 32) | info.nFileSizeLow); }
};

bool IdentityOf(FILE* file, FileIdentity* identity) {
  const HANDLE handle = (HANDLE)_get_osfhandle(_fileno(file));
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &identity->info);
}

struct IndexedEntry {
  std::string name;  // unscrambled, ASCII letters in lower case
  uint32_t order;    // its place in the packer
  int64_t dataStart;
  DWORD dataSize;
};

// Every entry up to the end or the first damaged header, sorted by name and then by place, so
// the entries a wanted name begins lie together.
class EntryIndex {
 public:
  bool IsFor(DWORD baseOffset, const FileIdentity& identity) const {
    return m_bBuilt && m_dwBaseOffset == baseOffset && m_identity == identity;
  }

  void Build(FILE* file, DWORD baseOffset, const FileIdentity& identity) {
    m_entries.clear();
    PackerWindow packer(file);
    WalkEntries(packer, baseOffset, [&](const EntryHeader& e) {
      std::string name(e.nameLength, '\0');
      for (DWORD i = 0; i < e.nameLength; ++i) name[i] = ToLowerAscii((char)(e.storedName[i] ^ kNameKey[i % 4]));
      m_entries.push_back({std::move(name), (uint32_t)m_entries.size(), e.dataStart, e.dataSize});
      return false;
    });
    std::sort(m_entries.begin(), m_entries.end(), [](const IndexedEntry& a, const IndexedEntry& b) {
      return a.name != b.name ? a.name < b.name : a.order < b.order;
    });
    m_dwBaseOffset = baseOffset;
    m_identity = identity;
    m_bBuilt = true;
  }

  // The first entry in the packer whose name begins with the wanted one, or null.
  const IndexedEntry* Find(const char* wanted, size_t wantedLength) const {
    std::string key(wanted, wantedLength);
    for (char& c : key) c = ToLowerAscii(c);
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const IndexedEntry& e, const std::string& k) { return e.name < k; });
    const IndexedEntry* first = nullptr;
    for (; it != m_entries.end() && it->name.compare(0, key.size(), key) == 0; ++it)
      if (!first || it->order < first->order) first = &*it;
    return first;
  }

  int64_t FileSize() const { return m_identity.Size(); }

 private:
  bool m_bBuilt = false;
  DWORD m_dwBaseOffset = 0;
  FileIdentity m_identity = {};
  std::vector<IndexedEntry> m_entries;
};

std::mutex g_indexLock;
std::unordered_map<FILE*, EntryIndex>& Indexes() {
  static auto* indexes = new std::unordered_map<FILE*, EntryIndex>();
  return *indexes;
}

}  // namespace

HRESULT PackerLookup(const WCHAR* name, PackerRecord* record) {
  if (!name || !record || !record->pFile) return K_FAIL;
  std::lock_guard<std::mutex> hold(g_indexLock);
  auto indexed = Indexes().find(record->pFile);
  FileIdentity identity;
  if (indexed == Indexes().end() || !IdentityOf(record->pFile, &identity)) return WalkLookup(name, record);

  EntryIndex& index = indexed->second;
  if (!index.IsFor(record->dwBaseOffset, identity)) index.Build(record->pFile, record->dwBaseOffset, identity);
  char wanted[kMaxWantedName + 1];
  const size_t wantedLength = NarrowWanted(name, wanted);
  const IndexedEntry* found = index.Find(wanted, wantedLength);
  if (!found) return K_FAIL;
  // A damaged size must not send the entry's reader past the end of the file.
  if (found->dataStart + (int64_t)found->dataSize > index.FileSize()) return K_FAIL;
  return SettleOn(name, found->dataStart, found->dataSize, record);
}

FILE* PackerOpen(const WCHAR* path) {
  FILE* file = _wfopen(path, u"rb");
  if (!file) return nullptr;
  std::lock_guard<std::mutex> hold(g_indexLock);
  Indexes()[file] = EntryIndex();
  return file;
}

void PackerClose(FILE* file) {
  if (!file) return;
  {
    std::lock_guard<std::mutex> hold(g_indexLock);
    Indexes().erase(file);
  }
  fclose(file);
}
