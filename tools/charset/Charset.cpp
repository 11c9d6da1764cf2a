// charset: bakes a character-set font (the ".charset" file and one PNG per page) from a
// TrueType face, for the characters of a list in glyph order.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "CharsetFixtures.h"
#include "InputFile.h"
#include "OutputFiles.h"
#include "TextTableWriter.h"
#include "ToolMain.h"

namespace {

// Turns a character list and a TrueType face into a baked font. Run() parses the options, reads
// the list into UTF-16 units, splits them into pages of 256, bakes the pages and writes the
// results. A unit's position in the list is its glyph code, so nothing may shift the units once
// the line ends are removed. Problems in the arguments return kToolUsage, while unreadable input,
// baking or writing returns kToolFailed. Doubtful glyph codes only cause warnings, and the run
// goes on.
const char kUsage[] =
    "usage: charset <font.ttf> <charset.txt> <out-prefix> [--size S] [--space SP]\n"
    "               [--mask M | --masks M0,M1,...]\n"
    "Writes <out-prefix>.charset and <out-prefix>.<page>.png (for example fonts/EFFLB.desktop).\n"
    "charset.txt holds the font's characters in glyph order, as texttable reads it: its line\n"
    "ends are not characters, character i gets glyph code i (page i / 256, slot i mod 256).\n"
    "Codes 0, 10 and 13 end a text or break a line and are never drawn: fill codes 0 to 32\n"
    "with placeholders (one character repeated, such as '?'), then list the characters.\n"
    "S is the character size in pixels (default 30), SP the space size (default 3); the\n"
    "language masks of the pages default to 0xFFFFFFFF.\n";

// Codes below this are placeholders by the usage's advice.
const size_t kFirstCharacterCode = 33;

// Base 0 lets strtoul() read decimal, 0x hexadecimal and leading-zero octal, so "010" is 8. Text
// left over after the number, an empty text or a value above max is refused, and *out is then left
// as it was.
bool ParseNumber(const std::string& text, unsigned long max, unsigned long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long value = strtoul(text.c_str(), &end, 0);
  if (*end != 0 || value > max) return false;
  *out = value;
  return true;
}

bool ReadCharacters(const std::string& path, std::u16string* units) {
  std::string text, error;
  if (!ReadInputFile(path, &text, &error)) {
    fprintf(stderr, "charset: cannot read %s\n", error.c_str());
    return false;
  }
  // A byte order mark would otherwise become character 0 and push every glyph code up by one.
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
  // Codes run from 0 to 65535, which is 256 pages of 256 slots.
  if (units->size() > 256 * 256) {
    fprintf(stderr, "charset: %s: more than 65536 characters\n", path.c_str());
    return false;
  }
  return true;
}

bool IsControlCode(size_t code) { return code == 0 || code == 10 || code == 13; }

// What texts will get wrong. Placeholders (characters found only below the first character
// code) draw nothing that texts need; a character that is also a real glyph is stored under its
// first code, which must not be one that ends a text or breaks a line.
void WarnAboutCodes(const std::u16string& units) {
  std::map<char16_t, std::vector<size_t>> codes;
  // Positions are added in rising order, so each list is sorted and its front is the character's
  // first code.
  for (size_t i = 0; i < units.size(); ++i) codes[units[i]].push_back(i);
  for (const auto& [character, at] : codes) {
    const size_t first = at.front();
    const size_t glyphs = std::count_if(at.begin(), at.end(), [](size_t code) { return code >= kFirstCharacterCode; });
    // The order of these cases matters. A '?' that fills codes 0 to 32 has 33 positions and no
    // real glyph, so it passes silently. Listed again at 63 it has first code 0 and one glyph, and
    // takes the second case. A character at 65 and 90 has two glyphs and takes the third.
    if (IsControlCode(first) && at.size() == 1)
      fprintf(stderr, "charset: warning: U+%04X at glyph code %zu is never drawn (text end or line control code)\n",
              (unsigned)character, first);
    else if (IsControlCode(first) && glyphs > 0)
      fprintf(stderr, "charset: warning: U+%04X is first at glyph code %zu, which texts read as a text end or a line control code\n",
              (unsigned)character, first);
    else if (glyphs > 1)
      fprintf(stderr, "charset: warning: U+%04X appears twice; texts use its first code\n", (unsigned)character);
  }
}

struct Options {
  std::vector<std::string> positional;
  unsigned long size = 30, space = 3;
  std::vector<unsigned long> masks;
};

int ParseOptions(const std::vector<std::string>& args, Options* options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An option without a value fails each test that needs one and ends in the branch for a
    // leading '-', which returns kToolUsage.
    const bool hasValue = i + 1 < args.size();
    if (arg == "--size" && hasValue) {
      if (!ParseNumber(args[++i], 255, &options->size) || options->size == 0) {
        fprintf(stderr, "charset: the size must be 1 to 255\n");
        return kToolUsage;
      }
    } else if (arg == "--space" && hasValue) {
      if (!ParseNumber(args[++i], 255, &options->space)) {
        fprintf(stderr, "charset: the space size must be 0 to 255\n");
        return kToolUsage;
      }
    } else if ((arg == "--mask" || arg == "--masks") && hasValue) {
      const std::string& list = args[++i];
      size_t start = 0;
      // The comparison includes list.size() so that an empty item after a trailing comma is still
      // parsed and refused: "1," has size 2 and start becomes 2. After a proper last item, start
      // is size + 1 and the loop ends.
      while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        unsigned long mask;
        if (!ParseNumber(list.substr(start, end - start), 0xFFFFFFFFul, &mask)) {
          fprintf(stderr, "charset: bad mask list %s\n", list.c_str());
          return kToolUsage;
        }
        options->masks.push_back(mask);
        start = end + 1;
      }
      // The masks of all options gather in one list, so a second --mask is refused here as well.
      // arg still refers to the option's name although i has moved on to its value.
      if (arg == "--mask" && options->masks.size() != 1) {
        fprintf(stderr, "charset: --mask takes one mask\n");
        return kToolUsage;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      return kToolUsage;
    } else {
      options->positional.push_back(arg);
    }
  }
  return options->positional.size() == 3 ? kToolOk : kToolUsage;
}

// Every file of the font goes beside its prefix, all renamed into place together.
bool WriteFont(const std::string& prefix, const CharsetBakeResult& result) {
  OutputFiles outputs("charset");
  // A failed write returns before Commit(), so a font with a missing page is not put in place.
  if (!outputs.Write(CharsetFileName(prefix), CharsetBytes(result.desc))) return false;
  for (size_t p = 0; p < result.pagePngs.size(); ++p)
    if (!outputs.Write(CharsetPageFileName(prefix, p), result.pagePngs[p])) return false;
  return outputs.Commit();
}

int Run(const std::vector<std::string>& args) {
  Options options;
  // Any result other than zero stops the run and is passed on as the exit status.
  if (const int problem = ParseOptions(args, &options)) return problem;
  const std::string& fontPath = options.positional[0];
  const std::string& prefix = options.positional[2];

  std::u16string units;
  if (!ReadCharacters(options.positional[1], &units)) return kToolFailed;
  // Rounds up: 256 characters need one page and 257 need two. The list is never empty here, so
  // there is at least one page.
  const size_t pageCount = (units.size() + 255) / 256;
  // The page count is known only once the characters are read, so this check cannot be made in
  // ParseOptions(). No mask or a single mask fits any number of pages.
  if (options.masks.size() > 1 && options.masks.size() != pageCount) {
    fprintf(stderr, "charset: %zu masks for %zu pages\n", options.masks.size(), pageCount);
    return kToolUsage;
  }
  WarnAboutCodes(units);

  std::vector<CharsetBakePage> pages(pageCount);
  for (size_t p = 0; p < pageCount; ++p) {
    const std::vector<unsigned long>& masks = options.masks;
    pages[p].dwLanguageMask = masks.empty() ? 0xFFFFFFFFu : (DWORD)(masks.size() == 1 ? masks[0] : masks[p]);
    // The last page may be short: 300 characters give page 0 codes 0 to 255 and page 1 the other
    // 44.
    for (size_t i = p * 256; i < units.size() && i < (p + 1) * 256; ++i) pages[p].characters.push_back(units[i]);
  }

  std::string face, error;
  if (!ReadInputFile(fontPath, &face, &error, 0xFFFFFFFFull)) {
    fprintf(stderr, "charset: cannot read %s\n", error.c_str());
    return kToolFailed;
  }
  CharsetBakeResult result;
  // An empty text means success. The casts to BYTE lose nothing, as ParseOptions() holds both
  // sizes to 255.
  error = BakeCharsetPages(face, (BYTE)options.size, (BYTE)options.space, pages, &result);
  if (!error.empty()) {
    fprintf(stderr, "charset: %s: %s\n", fontPath.c_str(), error.c_str());
    return kToolFailed;
  }
  if (!WriteFont(prefix, result)) return kToolFailed;
  // The report comes after WriteFont() has succeeded, so a failed run lists no files.
  for (size_t p = 0; p < result.desc.pages.size(); ++p) {
    const CharsetPageDesc& page = result.desc.pages[p];
    printf("page %zu: %zu characters, mask 0x%08X, 1024x%d\n", p, page.characters.size(), (unsigned)page.dwLanguageMask,
           (int)page.fTextureHeight);
  }
  printf("%s\n", CharsetFileName(prefix).c_str());
  for (size_t p = 0; p < result.pagePngs.size(); ++p) printf("%s\n", CharsetPageFileName(prefix, p).c_str());
  return kToolOk;
}

}  // namespace

int main(int argc, char** argv) { return RunTool("charset", kUsage, argc, argv, Run); }
