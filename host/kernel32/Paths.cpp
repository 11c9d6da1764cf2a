/*
 * Turns wide paths with either kind of slash into UTF-8 paths of this system, and finds existing
 * entries whose names differ only in ASCII case. NormalizePath works on the text alone, splitting
 * it into parts and joining those that remain. ResolvePath starts from its result, returns it when
 * such an entry exists, and otherwise walks it from the left, looking up each part in the folder
 * reached so far. Nothing is created and no state is kept between calls.
 */
#include "kernel32/Paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <vector>

#include "common/Utf.h"

namespace host {

namespace {

// "/a//./b/../c" gives "a" and "c". A ".." stays only at the front of a relative path: "a/../../b"
// gives ".." and "b".
std::vector<std::string> SplitComponents(const std::string& path, bool& absolute) {
  absolute = !path.empty() && path[0] == '/';
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(i, end - i);
    i = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
        continue;
      }
      if (absolute) continue;  // "/.." is "/"
    }
    parts.push_back(part);
  }
  return parts;
}

std::string Join(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  if (base.back() == '/') return base + name;
  return base + "/" + name;
}

// lstat makes a link count as present even when its target is missing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringAsciiCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    unsigned char x = (unsigned char)a[i];
    unsigned char y = (unsigned char)b[i];
    // b ends at its zero, so a longer a stops here instead of reading past it; the last test
    // catches a longer b.
    if (!y) return false;
    if (x >= 'A' && x <= 'Z') x = (unsigned char)(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = (unsigned char)(y - 'A' + 'a');
    if (x != y) return false;
  }
  return b[i] == 0;
}

// The entry of `folder` equal to `name` ignoring case; the smallest one when several are, so
// the choice does not depend on the directory order.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool any = false;
  while (dirent* entry = readdir(dir)) {
    if (!SameIgnoringAsciiCase(name, entry->d_name)) continue;
    if (!any || found > entry->d_name) found = entry->d_name;
    any = true;
  }
  closedir(dir);
  return any;
}

}  // namespace

std::string NormalizePath(const char16_t* path) {
  std::string text = ToUtf8(path);
  if (text.empty()) return text;
  for (char& c : text)
    if (c == '\\') c = '/';
  bool absolute = false;
  std::vector<std::string> parts = SplitComponents(text, absolute);
  std::string out = absolute ? "/" : "";
  for (const std::string& part : parts) out = Join(out, part);
  // "a/.." leaves no parts but means the current folder.
  if (out.empty()) out = ".";
  return out;
}

std::string ResolvePath(const char16_t* path) {
  std::string normal = NormalizePath(path);
  if (normal.empty() || Exists(normal)) return normal;

  bool absolute = false;
  std::vector<std::string> parts = SplitComponents(normal, absolute);
  std::string current = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string exact = Join(current, parts[i]);
    std::string match;
    // ".." is taken as it stands, since it has no other spelling to look for.
    if (parts[i] == ".." || Exists(exact)) {
      current = exact;
    } else if (FindIgnoringCase(current, parts[i], match)) {
      current = Join(current, match);
    } else {
      // Nothing can exist below a missing part, so the rest keeps its spelling. With a folder
      // "data", "Data/New.txt" becomes "data/New.txt", ready for the file to be created there.
      for (; i < parts.size(); ++i) current = Join(current, parts[i]);
      break;
    }
  }
  return current;
}

}  // namespace host
