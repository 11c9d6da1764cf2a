// charset: bakes a character-set font (the ".charset" file and one PNG per page) from a
// TrueType face, for the characters of a list in glyph order.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "CharsetFixtures.h"
#include "TextTableWriter.h"

namespace {

void Usage() {
  fprintf(stderr,
          "usage: charset <font.ttf> <charset.txt> <out-prefix> [--size S] [--space SP]\n"
          "               [--mask M | --masks M0,M1,...]\n"
          "Writes <out-prefix>.charset and <out-prefix>.<page>.png (for example fonts/EFFLB.desktop).\n"
          "charset.txt holds the font's characters in glyph order, as texttable reads it: its line\n"
          "ends are not characters, character i gets glyph code i (page i / 256, slot i mod 256).\n"
          "Codes 0, 10 and 13 end a text or break a line: put placeholders at those positions.\n"
          "S is the character size in pixels (default 30), SP the space size (default 3); the\n"
          "language masks of the pages default to 0xFFFFFFFF.\n");
}

bool ParseNumber(const std::string& text, unsigned long max, unsigned long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long value = strtoul(text.c_str(), &end, 0);
  if (*end != 0 || value > max) return false;
  *out = value;
  return true;
}

bool ReadCharacters(const std::string& path, std::u16string* units) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fprintf(stderr, "charset: cannot open %s\n", path.c_str());
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  std::string characters;
  for (char c : text)
    if (c != '\n' && c != '\r') characters += c;
  if (!Utf8ToUtf16(characters, units)) {
    fprintf(stderr, "charset: %s: not UTF-8\n", path.c_str());
    return false;
  }
  for (char16_t c : *units) {
    // Glyph codes are single units: a character beyond the first plane has no code.
    if (c >= 0xD800 && c <= 0xDFFF) {
      fprintf(stderr, "charset: %s: characters beyond U+FFFF cannot be glyphs\n", path.c_str());
      return false;
    }
  }
  if (units->empty()) {
    fprintf(stderr, "charset: %s: no characters\n", path.c_str());
    return false;
  }
  if (units->size() > 256 * 256) {
    fprintf(stderr, "charset: %s: more than 65536 characters\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  unsigned long size = 30, space = 3;
  std::vector<unsigned long> masks;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--size" && hasValue) {
      if (!ParseNumber(argv[++i], 255, &size) || size == 0) {
        fprintf(stderr, "charset: the size must be 1 to 255\n");
        return 2;
      }
    } else if (arg == "--space" && hasValue) {
      if (!ParseNumber(argv[++i], 255, &space)) {
        fprintf(stderr, "charset: the space size must be 0 to 255\n");
        return 2;
      }
    } else if ((arg == "--mask" || arg == "--masks") && hasValue) {
      const std::string list = argv[++i];
      size_t start = 0;
      while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        unsigned long mask;
        if (!ParseNumber(list.substr(start, end - start), 0xFFFFFFFFul, &mask)) {
          fprintf(stderr, "charset: bad mask list %s\n", list.c_str());
          return 2;
        }
        masks.push_back(mask);
        start = end + 1;
      }
      if (arg == "--mask" && masks.size() != 1) {
        fprintf(stderr, "charset: --mask takes one mask\n");
        return 2;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      Usage();
      return 2;
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 3) {
    Usage();
    return 2;
  }

  std::u16string units;
  if (!ReadCharacters(positional[1], &units)) return 1;
  const size_t pageCount = (units.size() + 255) / 256;
  if (masks.size() > 1 && masks.size() != pageCount) {
    fprintf(stderr, "charset: %zu masks for %zu pages\n", masks.size(), pageCount);
    return 2;
  }
  std::set<char16_t> seen, warned;
  for (size_t i = 0; i < units.size(); ++i)
    if (!seen.insert(units[i]).second && warned.insert(units[i]).second)
      fprintf(stderr, "charset: warning: U+%04X appears twice; texts use its first code\n", (unsigned)units[i]);
  // Code 0 ends a text; the font draws codes 10 and 13 as a line feed and a carriage return.
  for (size_t code : {(size_t)0, (size_t)10, (size_t)13})
    if (code < units.size())
      fprintf(stderr, "charset: warning: U+%04X at glyph code %zu is never drawn (text end or line control code)\n",
              (unsigned)units[code], code);

  std::vector<CharsetBakePage> pages(pageCount);
  for (size_t p = 0; p < pageCount; ++p) {
    pages[p].dwLanguageMask = masks.empty() ? 0xFFFFFFFFu : (DWORD)(masks.size() == 1 ? masks[0] : masks[p]);
    for (size_t i = p * 256; i < units.size() && i < (p + 1) * 256; ++i) pages[p].characters.push_back(units[i]);
  }

  CharsetBakeResult result;
  const std::string error = BakeCharset(positional[0], (BYTE)size, (BYTE)space, pages, positional[2], &result);
  if (!error.empty()) {
    fprintf(stderr, "charset: %s\n", error.c_str());
    return 1;
  }
  for (size_t p = 0; p < result.desc.pages.size(); ++p) {
    const CharsetPageDesc& page = result.desc.pages[p];
    printf("page %zu: %zu characters, mask 0x%08X, 1024x%d\n", p, page.characters.size(), (unsigned)page.dwLanguageMask,
           (int)page.fTextureHeight);
  }
  for (const std::string& file : result.files) printf("%s\n", file.c_str());
  return 0;
}
