// pak: writes a packer from a folder or a list of files, and lists a packer's entries.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "PackerWriter.h"

namespace fs = std::filesystem;

namespace {

void Usage() {
  fprintf(stderr,
          "usage:\n"
          "  pak create <packer> <folder>                every file under the folder\n"
          "  pak create <packer> <folder> <name>...      these files, in this order\n"
          "  pak create <packer> <folder> -l <list>      the files named in the list, one per line\n"
          "  pak list <packer>                           name, size and data offset of each entry\n"
          "Entry names are relative to the folder and use '/'.\n");
}

// Sorted without regard to ASCII case, so a name comes before every name it is a prefix of
// and lookups find each entry under its own name.
bool NameLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
    if (x != y) return (unsigned char)x < (unsigned char)y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

bool FolderNames(const fs::path& folder, const fs::path& output, std::vector<std::string>* names) {
  std::error_code ec;
  const fs::path outputAbsolute = fs::weakly_canonical(output, ec);
  fs::recursive_directory_iterator it(folder, ec), end;
  if (ec) {
    fprintf(stderr, "pak: cannot read the folder %s: %s\n", folder.c_str(), ec.message().c_str());
    return false;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) {
      fprintf(stderr, "pak: cannot read the folder %s: %s\n", folder.c_str(), ec.message().c_str());
      return false;
    }
    if (!it->is_regular_file(ec)) continue;
    if (fs::weakly_canonical(it->path(), ec) == outputAbsolute) continue;
    names->push_back(it->path().lexically_relative(folder).generic_string());
  }
  std::sort(names->begin(), names->end(), NameLess);
  return true;
}

bool ListNames(const std::string& listPath, std::vector<std::string>* names) {
  std::ifstream in(listPath, std::ios::binary);
  if (!in) {
    fprintf(stderr, "pak: cannot open the list %s\n", listPath.c_str());
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    names->push_back(line);
  }
  return true;
}

bool ReadWhole(const fs::path& path, std::string* data) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  data->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Names are the game's own paths: no leading '/', no empty, "." or ".." component.
bool RelativeInside(const std::string& name) {
  size_t start = 0;
  for (;;) {
    const size_t end = name.find('/', start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

bool CheckNames(const std::vector<std::string>& names) {
  bool ok = true;
  for (const std::string& name : names) {
    const std::string problem = PackerWriter::NameProblem(name);
    if (!problem.empty()) {
      fprintf(stderr, "pak: \"%s\": %s\n", name.c_str(), problem.c_str());
      ok = false;
    }
    if (!RelativeInside(name)) {
      fprintf(stderr, "pak: \"%s\": entry names are relative to the folder, without \".\" or \"..\"\n",
              name.c_str());
      ok = false;
    }
    if (std::any_of(name.begin(), name.end(), [](char c) { return (unsigned char)c >= 0x80; }))
      fprintf(stderr, "pak: warning: \"%s\" is not ASCII: the game looks names up by the low byte of each character\n",
              name.c_str());
  }
  return ok;
}

int Create(const std::string& packerPath, const fs::path& folder, std::vector<std::string> names, bool fromFolder) {
  if (fromFolder && !FolderNames(folder, packerPath, &names)) return 1;
  if (!CheckNames(names)) return 1;
  for (const std::string& warning : PackerWriter::PrefixWarnings(names))
    fprintf(stderr, "pak: warning: %s\n", warning.c_str());

  // Written under a temporary name so a failed run leaves no half packer behind.
  const std::string temporary = packerPath + ".part";
  FILE* out = fopen(temporary.c_str(), "wb");
  if (!out) {
    fprintf(stderr, "pak: cannot write %s\n", temporary.c_str());
    return 1;
  }
  bool ok = true;
  uint64_t total = 0;
  for (const std::string& name : names) {
    std::string data;
    if (!ReadWhole(folder / name, &data)) {
      fprintf(stderr, "pak: cannot read %s\n", (folder / name).c_str());
      ok = false;
      break;
    }
    if (data.size() > 0xFFFFFFFFull) {
      fprintf(stderr, "pak: %s is larger than an entry can hold\n", name.c_str());
      ok = false;
      break;
    }
    const std::string entry = PackerWriter().Add(name, data).Bytes();
    if (fwrite(entry.data(), 1, entry.size(), out) != entry.size()) {
      fprintf(stderr, "pak: cannot write %s\n", temporary.c_str());
      ok = false;
      break;
    }
    total += entry.size();
  }
  if (fclose(out) != 0) ok = false;
  std::error_code ec;
  if (ok) fs::rename(temporary, packerPath, ec);
  if (!ok || ec) {
    if (ec) fprintf(stderr, "pak: cannot write %s: %s\n", packerPath.c_str(), ec.message().c_str());
    fs::remove(temporary, ec);
    return 1;
  }
  printf("%s: %zu entries, %llu bytes\n", packerPath.c_str(), names.size(), (unsigned long long)total);
  return 0;
}

int List(const std::string& packerPath) {
  std::vector<PackerIndexEntry> entries;
  std::string error;
  const bool ok = ReadPackerIndex(packerPath, &entries, &error);
  printf("%12s %10s  %s\n", "offset", "size", "name");
  std::vector<std::string> names;
  for (const PackerIndexEntry& e : entries) {
    printf("%12llu %10u  %s\n", (unsigned long long)e.dataOffset, e.dataSize, e.name.c_str());
    names.push_back(e.name);
  }
  printf("%zu entries\n", entries.size());
  for (const std::string& warning : PackerWriter::PrefixWarnings(names))
    fprintf(stderr, "pak: warning: %s\n", warning.c_str());
  if (!ok) {
    fprintf(stderr, "pak: %s: %s\n", packerPath.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() >= 3 && args[0] == "create") {
    std::vector<std::string> names;
    if (args.size() == 3) return Create(args[1], args[2], names, true);
    if (args[3] == "-l") {
      if (args.size() != 5) {
        Usage();
        return 2;
      }
      if (!ListNames(args[4], &names)) return 1;
    } else {
      names.assign(args.begin() + 3, args.end());
    }
    return Create(args[1], args[2], names, false);
  }
  Usage();
  return 2;
}
