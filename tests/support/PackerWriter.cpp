/*
 * Builds packers in memory, lists the entries of existing ones and finds names that a prefix
 * lookup confuses. The Add methods append to one byte string, which WriteTo saves. FindPrefixes
 * sorts the names and walks them with a stack of groups: Settle records the findings of a finished
 * group and Inherit passes its positions to the group below it on the stack. ReadPackerIndex goes
 * from header to header and skips the data between them.
 */
#include "PackerWriter.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "WideText.h"

namespace {

// What the lookup compares of a wanted name.
const size_t kComparedLength = 243;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// Assembles the value from single bytes, lowest first, so the result does not depend on the
// machine's byte order. A short read returns false and leaves the value untouched.
bool ReadU32(FILE* f, uint32_t* value) {
  unsigned char b[4];
  if (fread(b, 1, 4, f) != 4) return false;
  *value = (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
  return true;
}

}  // namespace

PackerWriter& PackerWriter::Add(const std::string& name, const std::string& data) {
  return AddWithHeader((uint32_t)data.size(), (uint32_t)name.size(), name, data);
}

PackerWriter& PackerWriter::AddWithHeader(uint32_t dataSize, uint32_t nameLength, const std::string& name,
                                          const std::string& data) {
  AppendU32(m_bytes, dataSize);
  AppendU32(m_bytes, nameLength);
  m_bytes += Scramble(name);
  m_bytes += data;
  return *this;
}

PackerWriter& PackerWriter::AddRaw(const std::string& bytes) {
  m_bytes += bytes;
  return *this;
}

bool PackerWriter::WriteTo(const std::string& path) const {
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = fwrite(m_bytes.data(), 1, m_bytes.size(), file) == m_bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts too, because buffered bytes may fail to reach the disk only then.
  return fclose(file) == 0 && written;
}

// XOR with the same key undoes itself, so ReadPackerIndex calls this to unscramble names as well.
// Byte 0 takes the key's lowest 8 bits, byte 3 the highest, and byte 4 starts again with the
// lowest.
std::string PackerWriter::Scramble(const std::string& name) {
  std::string out = name;
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t key = (uint8_t)((PACKER_NAME_KEY >> (8 * (i % 4))) & 0xFFu);
    out[i] = (char)((uint8_t)out[i] ^ key);
  }
  return out;
}

void PackerWriter::AppendU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += (char)((value >> (8 * i)) & 0xFFu);
}

std::string PackerWriter::NameProblem(const std::string& name) {
  if (name.empty()) return "the name is empty";
  if (name.size() > PACKER_MAX_NAME)
    return "the name is " + std::to_string(name.size()) + " bytes long (at most " +
           std::to_string(PACKER_MAX_NAME) + ")";
  if (name.find('\\') != std::string::npos) return "the name holds a '\\' (use '/')";
  if (name.find('\0') != std::string::npos) return "the name holds a 0 byte";
  return std::string();
}

namespace {

// A run of names equal as a lookup compares them, with the names that begin with them (the
// run's descendants) following it in sorted order.
struct PrefixGroup {
  // The name in lower case, cut to kComparedLength bytes; names that differ only in case or past
  // that length share a group.
  std::string key;
  std::vector<size_t> members;  // packer positions, ascending
  // Lowest and highest packer positions among the descendants. The range is enough: the lowest
  // tells what a lookup meets first, the highest which longer name comes last.
  size_t descendantsMin = PackerWriter::npos;
  size_t descendantsMax = 0;
  bool hasDescendants = false;
};

bool BeginsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// Members of a group differ only past what a lookup compares; one of them is still "a prefix"
// of a longer one, since a lookup of the shorter finds the longer when that is stored first.
void Settle(const PrefixGroup& group, const std::vector<std::string>& names, PackerWriter::PrefixFindings* findings) {
  std::vector<size_t> bySize = group.members;
  // Longest first, so that when a size is handled, longerLast already covers all the longer
  // members as well as the descendants.
  std::sort(bySize.begin(), bySize.end(), [&](size_t a, size_t b) { return names[a].size() > names[b].size(); });
  size_t longerLast = group.hasDescendants ? group.descendantsMax : 0;
  bool hasLonger = group.hasDescendants;
  for (size_t n = 0; n < bySize.size();) {
    // The members of one size share what is longer than them.
    size_t end = n;
    while (end < bySize.size() && names[bySize[end]].size() == names[bySize[n]].size()) ++end;
    // Findings for one size are recorded before its positions are merged in below. In a single
    // loop, names of equal length would count as longer than each other.
    for (size_t m = n; m < end; ++m)
      if (hasLonger && longerLast > bySize[m]) findings->prefixOfLater[bySize[m]] = longerLast;
    for (size_t m = n; m < end; ++m) {
      longerLast = hasLonger ? std::max(longerLast, bySize[m]) : bySize[m];
      hasLonger = true;
    }
    n = end;
  }
  // A lookup of any member matches every other member and every descendant, so the lowest of those
  // positions wins if it comes before the member's own. For {"ab", "a"}, "a" at 1 has the
  // descendant "ab" at 0, so foundInstead[1] is 0.
  for (size_t j : group.members) {
    size_t first = group.members[0] != j ? group.members[0]
                                         : (group.members.size() > 1 ? group.members[1] : PackerWriter::npos);
    if (group.hasDescendants && group.descendantsMin < first) first = group.descendantsMin;
    if (first != PackerWriter::npos && first < j) findings->foundInstead[j] = first;
  }
}

// Hands a settled group's positions to the group it descends from.
void Inherit(PrefixGroup* parent, const PrefixGroup& child) {
  // Members are ascending, so the front and back are their lowest and highest positions. Adding
  // the child's own descendants lets a range climb the whole chain one group at a time.
  size_t low = child.members.front(), high = child.members.back();
  if (child.hasDescendants) {
    low = std::min(low, child.descendantsMin);
    high = std::max(high, child.descendantsMax);
  }
  parent->descendantsMin = parent->hasDescendants ? std::min(parent->descendantsMin, low) : low;
  parent->descendantsMax = parent->hasDescendants ? std::max(parent->descendantsMax, high) : high;
  parent->hasDescendants = true;
}

}  // namespace

PackerWriter::PrefixFindings PackerWriter::FindPrefixes(const std::vector<std::string>& names) {
  PrefixFindings findings;
  findings.foundInstead.assign(names.size(), npos);
  findings.prefixOfLater.assign(names.size(), npos);
  // A lookup compares the wanted name's first bytes ignoring ASCII case: sorted by those, the
  // names that begin with a name follow it, and the prefix relation forms a tree.
  std::vector<std::string> keys(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    keys[i] = names[i].substr(0, kComparedLength);
    for (char& c : keys[i]) c = Lower(c);
  }
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Equal keys are ordered by position, which keeps each group's members ascending as Settle and
  // Inherit need.
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] != keys[b] ? keys[a] < keys[b] : a < b; });

  std::vector<PrefixGroup> open;  // the chain of groups each beginning the next
  // The top group closes first, when all its descendants have been merged into it. It must be
  // settled and inherited from before the pop destroys it.
  auto close = [&]() {
    Settle(open.back(), names, &findings);
    if (open.size() > 1) Inherit(&open[open.size() - 2], open.back());
    open.pop_back();
  };
  for (size_t n = 0; n < order.size(); ++n) {
    const size_t i = order[n];
    // Equal keys are neighbours after the sort, so a repeated key can only match the top group.
    if (!open.empty() && open.back().key == keys[i]) {
      open.back().members.push_back(i);
      continue;
    }
    while (!open.empty() && !BeginsWith(keys[i], open.back().key)) close();
    // The groups still open here all begin this key. For the keys "a", "ab", "b", reaching "ab"
    // keeps "a" open, while "b" closes "ab" and then "a".
    PrefixGroup group;
    group.key = keys[i];
    group.members.push_back(i);
    open.push_back(std::move(group));
  }
  while (!open.empty()) close();
  return findings;
}

std::vector<std::string> PackerWriter::PrefixWarnings(const std::vector<std::string>& names) {
  const PrefixFindings findings = FindPrefixes(names);
  std::vector<std::string> warnings;
  // Unreachable names are listed before prefixes, and one name can get both warnings: in {"ab",
  // "a", "ac"}, "a" is answered by "ab" and also begins the later "ac".
  for (size_t j = 0; j < names.size(); ++j)
    if (findings.foundInstead[j] != npos)
      warnings.push_back("\"" + names[j] + "\" is unreachable: a lookup finds \"" + names[findings.foundInstead[j]] +
                         "\", stored before it");
  for (size_t i = 0; i < names.size(); ++i)
    if (findings.prefixOfLater[i] != npos)
      warnings.push_back("\"" + names[i] + "\" is a prefix of \"" + names[findings.prefixOfLater[i]] +
                         "\": it is found only while it is stored first");
  return warnings;
}

bool ReadPackerIndex(const std::string& path, std::vector<PackerIndexEntry>* entries, std::string* error) {
  entries->clear();
  // Without blocking: a named pipe given by mistake must not wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = strerror(errno);
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? "is a folder, not a packer" : "is not a regular file";
    // Until fdopen succeeds the descriptor has to be closed by hand; afterwards fclose closes it
    // along with the stream.
    close(fd);
    return false;
  }
  FILE* f = fdopen(fd, "rb");
  if (!f) {
    *error = strerror(errno);
    close(fd);
    return false;
  }
  bool ok = fseek(f, 0, SEEK_END) == 0;
  const int64_t fileSize = ok ? (int64_t)ftell(f) : -1;
  ok = fileSize >= 0 && fseek(f, 0, SEEK_SET) == 0;
  if (!ok) *error = "cannot read it";
  int64_t position = 0;
  // Success means that the entries end exactly at the file's end. An empty file therefore succeeds
  // with no entries.
  while (ok && position < fileSize) {
    const std::string where = "entry " + std::to_string(entries->size()) + " at offset " + std::to_string(position);
    uint32_t dataSize = 0, nameLength = 0;
    if (fileSize - position < 8 || !ReadU32(f, &dataSize) || !ReadU32(f, &nameLength)) {
      *error = where + ": the header is cut";
      ok = false;
      break;
    }
    // Checked before the name is allocated, so a damaged length cannot ask for a huge buffer.
    if (nameLength > PACKER_MAX_NAME) {
      *error = where + ": name length " + std::to_string(nameLength) + " is over " + std::to_string(PACKER_MAX_NAME);
      ok = false;
      break;
    }
    std::string name(nameLength, '\0');
    if (nameLength > 0 && fread(&name[0], 1, nameLength, f) != nameLength) {
      *error = where + ": the name is cut";
      ok = false;
      break;
    }
    const int64_t dataOffset = position + 8 + (int64_t)nameLength;
    // Compares with the bytes left after the name. In a 20-byte file whose first name has 3 bytes,
    // data starts at 11 and may take at most 9.
    if ((int64_t)dataSize > fileSize - dataOffset) {
      *error = where + ": data size " + std::to_string(dataSize) + " runs past the end of the file";
      ok = false;
      break;
    }
    // Added only once the header, name and data size have passed, so the entries kept on failure
    // have their data within the file.
    entries->push_back(PackerIndexEntry{PackerWriter::Scramble(name), dataSize, (uint64_t)dataOffset});
    position = dataOffset + dataSize;
    if (fseek(f, (long)position, SEEK_SET) != 0) {
      *error = where + ": cannot skip its data";
      ok = false;
    }
  }
  fclose(f);
  return ok;
}

bool OpenPackerRecord(const std::string& path, PackerRecord* record, bool indexed) {
  // Clears the whole record, which also sets its base offset to 0.
  std::memset(record, 0, sizeof(*record));
  Utf8ToWide(path.c_str(), record->szPath, MAX_PATH);
  record->pFile = indexed ? PackerOpen(record->szPath) : fopen(path.c_str(), "rb");
  return record->pFile != nullptr;
}

void ClosePackerRecord(PackerRecord* record) {
  PackerClose(record->pFile);
  record->pFile = nullptr;
}
