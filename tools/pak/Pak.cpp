// pak: writes a packer from a folder or a list of files, and lists a packer's entries.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "InputFile.h"
#include "OutputFiles.h"
#include "PackerWriter.h"
#include "ToolMain.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] =
    "usage:\n"
    "  pak create <packer> <folder>                every file under the folder\n"
    "  pak create <packer> <folder> <name>...      these files, in this order\n"
    "  pak create <packer> <folder> -l <list>      the files named in the list, one per line\n"
    "  pak list <packer>                           name, size and data offset of each entry\n"
    "Entry names are relative to the folder and use '/'. Symbolic links that lead out of the\n"
    "folder are skipped.\n";

// Sorted without regard to ASCII case, so a name comes before every name it is a prefix of
// and lookups find each entry under its own name.
bool NameLess(const std::string& a, const std::string& b) {
  // Compares the common length first; only when that part is equal ignoring case does the length
  // decide, so "Data/a" comes before "data/a.txt".
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = (char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = (char)(y - 'A' + 'a');
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII even where char is signed.
    if (x != y) return (unsigned char)x < (unsigned char)y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  // Names that differ only in case still get a fixed order, so the sorted result does not depend
  // on the order they were found in.
  return a < b;
}

// Whether a canonical path lies inside a canonical folder.
bool Inside(const fs::path& path, const fs::path& folder) {
  // Compares whole components, not characters: "/src/data2" is not inside "/src/data", though its
  // text begins the same. The folder itself does not count as inside, because the path must have a
  // component left over at the end.
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p)
    if (p == path.end() || *p != *f) return false;
  return p != path.end();
}

// The source folder and what a run may take from it.
class Source {
 public:
  // False (reason printed) when the folder cannot be used.
  bool Open(const fs::path& folder) {
    m_folder = folder;
    std::error_code ec;
    // Links in the folder's own path are resolved once here. StaysInside compares resolved targets
    // with this path; with the folder as given, a folder reached through a link would seem to hold
    // none of its own files.
    m_canonical = fs::canonical(folder, ec);
    if (ec) {
      fprintf(stderr, "pak: cannot read the folder %s: %s\n", folder.c_str(), ec.message().c_str());
      return false;
    }
    if (!fs::is_directory(m_canonical, ec)) {
      fprintf(stderr, "pak: %s is not a folder\n", folder.c_str());
      return false;
    }
    return true;
  }

  const fs::path& Folder() const { return m_folder; }

  // False, with a warning, for a name that a symbolic link takes out of the folder.
  bool StaysInside(const std::string& name) const {
    std::error_code ec;
    // Resolves every component, so a name that passes through a linked folder is judged by where
    // it really ends, not only by its last part.
    const fs::path target = fs::canonical(m_folder / name, ec);
    // A missing file is reported when it is read.
    if (ec || Inside(target, m_canonical)) return true;
    fprintf(stderr, "pak: warning: skipped \"%s\": a symbolic link leads out of the folder to %s\n", name.c_str(),
            target.c_str());
    return false;
  }

  // Every regular file under the folder, sorted; the packer being written is left out.
  bool Walk(const fs::path& output, std::vector<std::string>* names) const {
    std::error_code ec;
    // The packer may not exist yet; weakly_canonical resolves the part of the path that does and
    // keeps the rest.
    const fs::path outputCanonical = fs::weakly_canonical(output, ec);
    fs::recursive_directory_iterator it(m_folder, ec), end;
    if (ec) return WalkFailed(ec);
    for (; it != end; it.increment(ec)) {
      if (ec) return WalkFailed(ec);
      // The test follows links, so a link to a file counts as a file. Linked folders are not
      // entered, which is the iterator's default, so below it only the file links need
      // StaysInside.
      if (!it->is_regular_file(ec)) continue;
      // Removes the folder from the path as text, without resolving links: a linked file is stored
      // under the link's name, not its target's. generic_string gives '/' on every platform.
      const std::string name = it->path().lexically_relative(m_folder).generic_string();
      if (it->is_symlink(ec) && !StaysInside(name)) continue;
      // Without this, a packer kept in the folder from an earlier run would be packed into its
      // successor.
      if (fs::weakly_canonical(it->path(), ec) == outputCanonical) continue;
      names->push_back(name);
    }
    // The iterator's order is unspecified; sorting makes the same folder give the same entry
    // order.
    std::sort(names->begin(), names->end(), NameLess);
    return true;
  }

  // Whether one of the names is the packer file itself.
  bool Holds(const std::vector<std::string>& names, const fs::path& output) const {
    // The counterpart of the test in Walk for names given by hand: there the packer is quietly
    // left out, here the run is refused. A name that cannot be resolved is passed over.
    std::error_code ec;
    const fs::path outputCanonical = fs::weakly_canonical(output, ec);
    for (const std::string& name : names) {
      const fs::path input = fs::weakly_canonical(m_folder / name, ec);
      if (!ec && input == outputCanonical) {
        fprintf(stderr, "pak: the packer %s is itself among the files to pack (\"%s\")\n", output.c_str(),
                name.c_str());
        return true;
      }
    }
    return false;
  }

 private:
  bool WalkFailed(const std::error_code& ec) const {
    fprintf(stderr, "pak: cannot read the folder %s: %s\n", m_folder.c_str(), ec.message().c_str());
    return false;
  }

  // The folder as the user wrote it, used to build paths, names and messages; m_canonical serves
  // only for comparison.
  fs::path m_folder;
  fs::path m_canonical;
};

bool ListNames(const std::string& listPath, std::vector<std::string>* names) {
  std::string text, error;
  if (!ReadInputFile(listPath, &text, &error)) {
    fprintf(stderr, "pak: cannot read the list %s\n", error.c_str());
    return false;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // After a last line without a line end this goes past the text size and ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blanks are not trimmed, so they are part of the name. A file whose name starts with "#"
    // cannot be named in a list.
    if (line.empty() || line[0] == '#') continue;
    names->push_back(line);
  }
  return true;
}

// Names are the game's own paths: no leading '/', no empty, "." or ".." component.
bool RelativeInside(const std::string& name) {
  size_t start = 0;
  for (;;) {
    const size_t end = name.find('/', start);
    const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // An empty part covers "", "/a", "a//b" and "a/". In "art/../x" the second part is ".." and
    // the name is refused.
    if (part.empty() || part == "." || part == "..") return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

bool CheckNames(const std::vector<std::string>& names) {
  // Goes through all names before answering, so one run reports every bad one. The ASCII message
  // is only a warning and leaves the result as it is.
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

// Each entry read whole and written after the one before.
bool WriteEntries(const Source& source, const std::vector<std::string>& names, FILE* out,
                  const std::string& packerPath, uint64_t* total) {
  for (const std::string& name : names) {
    std::string data, error;
    if (!ReadInputFile((source.Folder() / name).string(), &data, &error, 0xFFFFFFFFull)) {
      fprintf(stderr, "pak: cannot read %s\n", error.c_str());
      return false;
    }
    // A fresh writer for each entry keeps one file's data in memory at a time. The packer is these
    // byte blocks one after another, and total adds up their sizes.
    const std::string entry = PackerWriter().Add(name, data).Bytes();
    if (fwrite(entry.data(), 1, entry.size(), out) != entry.size()) {
      fprintf(stderr, "pak: cannot write %s: %s\n", packerPath.c_str(), strerror(errno));
      return false;
    }
    *total += entry.size();
  }
  return true;
}

// Settles the list of names completely before the output is created, so a refused name or an
// unusable folder ends the run first. names is taken by value because it is filled or thinned
// here.
int Create(const std::string& packerPath, const fs::path& folder, std::vector<std::string> names, bool fromFolder) {
  Source source;
  if (!source.Open(folder)) return kToolFailed;
  if (fromFolder) {
    if (!source.Walk(packerPath, &names)) return kToolFailed;
  } else {
    // Must come before Holds and StaysInside, which join each name to the folder: a name with ".."
    // would otherwise be looked up outside it.
    if (!CheckNames(names)) return kToolFailed;
    if (source.Holds(names, packerPath)) return kToolFailed;
    // remove_if keeps the order of the remaining names, which is the order of the entries.
    // StaysInside prints the warning for each name it drops.
    names.erase(std::remove_if(names.begin(), names.end(), [&](const std::string& n) { return !source.StaysInside(n); }),
                names.end());
  }
  if (fromFolder && !CheckNames(names)) return kToolFailed;
  // Works on the final list, since the warnings depend on which names are stored and in what
  // order.
  for (const std::string& warning : PackerWriter::PrefixWarnings(names))
    fprintf(stderr, "pak: warning: %s\n", warning.c_str());

  OutputFiles outputs("pak");
  FILE* out = outputs.Create(packerPath);
  if (!out) return kToolFailed;
  uint64_t total = 0;
  // Commit is reached only when every entry was written; a failed Commit also fails the run,
  // before the summary is printed.
  if (!WriteEntries(source, names, out, packerPath, &total) || !outputs.Commit()) return kToolFailed;
  printf("%s: %zu entries, %llu bytes\n", packerPath.c_str(), names.size(), (unsigned long long)total);
  return kToolOk;
}

int List(const std::string& packerPath) {
  std::vector<PackerIndexEntry> entries;
  std::string error;
  // Entries can be filled even when the read fails. Those are still listed, and the error and the
  // failing exit code follow at the end.
  const bool ok = ReadPackerIndex(packerPath, &entries, &error);
  // A file that is no packer at all has nothing to show.
  if (!ok && entries.empty()) {
    fprintf(stderr, "pak: %s: %s\n", packerPath.c_str(), error.c_str());
    return kToolFailed;
  }
  printf("%12s %10s  %s\n", "offset", "size", "name");
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const PackerIndexEntry& e : entries) {
    printf("%12llu %10u  %s\n", (unsigned long long)e.dataOffset, e.dataSize, e.name.c_str());
    names.push_back(e.name);
  }
  printf("%zu entries\n", entries.size());
  // The names go in stored order, which decides the outcome. With "a.txt" before "a", asking for
  // "a" finds "a.txt", so "a" is unreachable; with "a" first both are found, but only while that
  // order lasts.
  const PackerWriter::PrefixFindings findings = PackerWriter::FindPrefixes(names);
  const auto found = [](size_t at) { return at != PackerWriter::npos; };
  const size_t unreachable = std::count_if(findings.foundInstead.begin(), findings.foundInstead.end(), found);
  const size_t prefixes = std::count_if(findings.prefixOfLater.begin(), findings.prefixOfLater.end(), found);
  if (unreachable || prefixes)
    fprintf(stderr,
            "pak: warning: %zu entries are unreachable and %zu are found only while stored first: a lookup takes "
            "the first entry whose name begins with the name asked for, ignoring case\n",
            unreachable, prefixes);
  if (!ok) {
    fprintf(stderr, "pak: %s: %s\n", packerPath.c_str(), error.c_str());
    return kToolFailed;
  }
  return kToolOk;
}

int Run(const std::vector<std::string>& args) {
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() < 3 || args[0] != "create") return kToolUsage;
  std::vector<std::string> names;
  if (args.size() == 3) return Create(args[1], args[2], names, true);
  // The fourth argument "-l" is taken as the option, so a file of that name cannot come first
  // among names given by hand.
  if (args[3] == "-l") {
    if (args.size() != 5) return kToolUsage;
    if (!ListNames(args[4], &names)) return kToolFailed;
    if (names.empty()) {
      fprintf(stderr, "pak: the list %s names no file\n", args[4].c_str());
      return kToolFailed;
    }
  } else {
    names.assign(args.begin() + 3, args.end());
  }
  return Create(args[1], args[2], names, false);
}

}  // namespace

int main(int argc, char** argv) { return RunTool("pak", kUsage, argc, argv, Run); }
