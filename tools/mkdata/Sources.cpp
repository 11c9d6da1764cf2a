/*
 * Turns text sources into keys, values and sections, and single words into checked numbers.
 * ReadSource loads a whole file, ReadKeyedLines and ReadSections split it into lines counted from
 * 1, and KeyedLine cuts a line at its "=". The line number travels with the result, so a caller
 * can hand it to the number readers, which name the same place in their errors. Fail ends the
 * reading at the first mistake by throwing SourceError.
 */
#include "Sources.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

[[noreturn]] void Fail(const std::string& file, int line, const std::string& reason) {
  throw SourceError(file + ":" + std::to_string(line) + ": " + reason);
}

std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string ReadSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SourceError(path + ": cannot be read");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // On a text shorter than three bytes the compare is simply unequal, so an empty file passes
  // through.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

namespace {

// The line without its comment; a text value keeps its "#" when it is not after a blank.
std::string Uncommented(const std::string& line) {
  // "size = 4 # tiles" becomes "size = 4", while "tag = a#b" stays whole. A line that starts with
  // "#" has no blank before it and is caught by the check below.
  const size_t hash = line.find(" #");
  std::string kept = hash == std::string::npos ? line : line.substr(0, hash);
  return Trim(kept).compare(0, 1, "#") == 0 ? std::string() : kept;
}

SourceLine KeyedLine(const std::string& path, int number, const std::string& line) {
  // Only the first "=" splits, so "a = b=c" has the value "b=c". An empty value is accepted, an
  // empty key is not.
  const size_t equals = line.find('=');
  if (equals == std::string::npos) Fail(path, number, "expected \"<key> = <value>\"");
  SourceLine l{number, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
  if (l.key.empty()) Fail(path, number, "no key before \"=\"");
  return l;
}

}  // namespace

std::vector<SourceLine> ReadKeyedLines(const std::string& path) {
  std::istringstream lines(ReadSource(path));
  std::vector<SourceLine> result;
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (Trim(line).empty() || Trim(line)[0] == '#') continue;
    result.push_back(KeyedLine(path, number, line));
  }
  return result;
}

std::vector<SourceSection> ReadSections(const std::string& path) {
  std::istringstream lines(ReadSource(path));
  // Starts with the nameless block, so back() is valid for lines that come before a header.
  std::vector<SourceSection> result(1);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string t = Trim(Uncommented(line));
    if (t.empty()) continue;
    if (t[0] == '[') {
      if (t.back() != ']' || t.size() < 3) Fail(path, number, "expected \"[<section> ...]\"");
      SourceSection s;
      s.number = number;
      // "[level 3 night]" gives three words; the first moves to the name, leaving "3" and "night".
      s.words = Words(t.substr(1, t.size() - 2));
      s.name = s.words.front();
      s.words.erase(s.words.begin());
      result.push_back(s);
      continue;
    }
    result.back().lines.push_back(KeyedLine(path, number, t));
  }
  return result;
}

long ReadInteger(const std::string& file, int line, const std::string& word, long least, long most) {
  char* end = nullptr;
  const long v = strtol(word.c_str(), &end, 10);
  // A leftover character at end refuses "12x". strtol clamps an overflowing number to the limits
  // of long, which the range check refuses when the range is narrower.
  if (word.empty() || *end || v < least || v > most)
    Fail(file, line, "\"" + word + "\" is not a whole number from " + std::to_string(least) + " to " +
                         std::to_string(most));
  return v;
}

float ReadReal(const std::string& file, int line, const std::string& word) {
  char* end = nullptr;
  const double v = strtod(word.c_str(), &end);
  // strtod also accepts "inf" and "nan", hence the isfinite test.
  if (word.empty() || *end || !std::isfinite(v) || std::fabs(v) > 1e6) Fail(file, line, "\"" + word + "\" is not a number");
  return (float)v;
}

uint32_t ReadColour(const std::string& file, int line, const std::string& word) {
  char* end = nullptr;
  const unsigned long c = strtoul(word.c_str(), &end, 16);
  if (word.size() != 6 || *end) Fail(file, line, "\"" + word + "\" is not a colour RRGGBB");
  return (uint32_t)c;
}
