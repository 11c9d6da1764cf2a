#include "Languages.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "CharsetFixtures.h"
#include "Sources.h"
#include "StringsManager.h"
#include "TextTableWriter.h"

namespace fs = std::filesystem;

namespace {

const char kCjkFace[] = "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf";
const char* const kSuffixes[] = {"", ".commons", ".credits_main", ".copyrights"};
// The charset bits of the languages the second face draws.
const DWORD kCjkBits = 0x4 | 0x8 | 0x10;

std::string Narrow(const WCHAR* code) {
  std::string s;
  while (*code) s.push_back((char)*code++);
  return s;
}

// A table as its source gives it: the line of each entry, 0 for an id it does not give.
struct Table {
  std::string file;
  std::vector<std::u16string> entries;
  std::vector<int> lines;
};

Table ReadTable(const std::string& path, size_t least) {
  Table table{path, std::vector<std::u16string>(least), std::vector<int>(least, 0)};
  for (const SourceLine& l : ReadKeyedLines(path)) {
    char* end = nullptr;
    const long id = strtol(l.key.c_str(), &end, 10);
    if (*end || id < 0 || id > 0xFFFF) Fail(path, l.number, "\"" + l.key + "\" is not a string id");
    if ((size_t)id >= table.entries.size()) {
      table.entries.resize((size_t)id + 1);
      table.lines.resize((size_t)id + 1, 0);
    }
    if (!Utf8ToUtf16(l.value, &table.entries[(size_t)id])) Fail(path, l.number, "not valid UTF-8");
    table.lines[(size_t)id] = l.number;
  }
  return table;
}

// A translation holds the English ids; English stands in for the ones it does not give, so
// that a string added in English shows in every language until it is translated.
Table Translated(const Table& english, const Table& own) {
  Table result = english;
  for (size_t id = 0; id < own.entries.size(); ++id) {
    if (!own.lines[id]) continue;
    if (id >= english.entries.size() || !english.lines[id])
      Fail(own.file, own.lines[id], "id " + std::to_string(id) + " is not in " + fs::path(english.file).filename().string());
    result.entries[id] = own.entries[id];
    result.lines[id] = own.lines[id];
  }
  result.file = own.file;
  return result;
}

struct Language {
  std::string code;
  DWORD bits;
  std::map<std::string, Table> tables;  // by suffix
};

std::vector<Language> ReadAll(const std::string& folder, size_t least) {
  std::vector<Language> languages;
  std::map<std::string, Table> english;
  for (int i = 0; i < LANGUAGE_COUNT; ++i) {
    Language language{Narrow(g_aLanguages[i].pszCode), g_aLanguages[i].dwCharsetBits, {}};
    const std::string base = folder + "/" + language.code;
    if (i != 0 && !fs::exists(base + ".txt")) continue;
    for (const char* suffix : kSuffixes) {
      const std::string path = base + suffix + ".txt";
      if (!fs::exists(path)) throw SourceError(path + ": missing beside " + base + ".txt");
      const bool sized = suffix[0] == '\0' || std::string(suffix) == ".commons";
      Table table = ReadTable(path, sized && i == 0 ? least : 0);
      // The language and commons tables are indexed alike in every language; the credits
      // and legal lines are each language's own.
      if (i == 0)
        english[suffix] = table;
      else if (sized)
        table = Translated(english[suffix], table);
      language.tables[suffix] = table;
    }
    languages.push_back(language);
  }
  return languages;
}

std::string ReadFace(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::string();
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Where a character is first used, for the message when no face draws it.
struct Use {
  std::string file;
  int line;
};

std::map<char16_t, Use> CharactersOf(const Language& language) {
  std::map<char16_t, Use> used;
  for (const auto& table : language.tables)
    for (size_t id = 0; id < table.second.entries.size(); ++id)
      for (char16_t c : table.second.entries[id]) used.emplace(c, Use{table.second.file, table.second.lines[id]});
  return used;
}

std::string Hex(char16_t c) {
  char text[16];
  snprintf(text, sizeof text, "U+%04X", (unsigned)c);
  return text;
}

// The pages after the first: one run per set of languages and face, so that a language
// keeps loaded only the pages its texts use.
struct PageKey {
  DWORD mask;
  size_t face;
  bool operator<(const PageKey& o) const { return mask != o.mask ? mask < o.mask : face < o.face; }
};

GameDataFont BakeFont(const std::vector<Language>& languages, const std::vector<std::string>& faces,
                      const std::map<char16_t, size_t>& faceOf) {
  const std::u16string first = GameFontFirstPage();
  const std::set<char16_t> onFirst(first.begin(), first.end());
  std::map<char16_t, DWORD> masks;
  for (const Language& language : languages)
    for (const auto& used : CharactersOf(language))
      if (!onFirst.count(used.first)) masks[used.first] |= language.bits;
  std::map<PageKey, std::vector<WORD>> runs;
  for (const auto& m : masks) runs[PageKey{m.second, faceOf.at(m.first)}].push_back(m.first);

  std::vector<CharsetBakePage> pages(1);
  pages[0].characters.assign(first.begin(), first.end());
  for (const auto& run : runs)
    for (size_t start = 0; start < run.second.size(); start += 256) {
      CharsetBakePage page;
      page.dwLanguageMask = run.first.mask;
      page.face = run.first.face;
      page.characters.assign(run.second.begin() + start, run.second.begin() + std::min(start + 256, run.second.size()));
      pages.push_back(page);
    }
  if (pages.size() > 255) throw std::runtime_error("the texts use more characters than 255 font pages hold");

  CharsetBakeResult result;
  const std::string error = BakeCharsetFaces(faces, GAME_FONT_CHAR_SIZE, GAME_FONT_SPACE_SIZE, pages, &result);
  if (!error.empty()) throw std::runtime_error("the font did not bake: " + error);
  GameDataFont font;
  font.desc = result.desc;
  font.pages = result.pagePngs;
  for (size_t p = 0; p < pages.size(); ++p)
    for (size_t s = 0; s < pages[p].characters.size(); ++s)
      font.glyphs[(char16_t)pages[p].characters[s]] = (uint16_t)(p * 256 + s);
  return font;
}

}  // namespace

std::vector<std::string> LanguageFaces() { return {GAME_FONT_FACE, kCjkFace}; }

void ReadLanguages(const std::string& folder, size_t least, GameDataSources* sources, std::vector<std::string>* notes) {
  std::vector<Language> languages = ReadAll(folder, least);
  std::vector<std::string> faces;
  for (const std::string& path : LanguageFaces()) {
    const std::string face = ReadFace(path);
    if (face.empty() && faces.empty()) throw std::runtime_error("no free face at " + path);
    if (!face.empty()) faces.push_back(face);
  }
  const bool cjkFace = faces.size() == LanguageFaces().size();

  // Which face draws each character; a language whose face is not installed is left out.
  std::map<char16_t, size_t> faceOf;
  std::vector<Language> kept;
  for (const Language& language : languages) {
    const std::map<char16_t, Use> used = CharactersOf(language);
    std::vector<DWORD> codes;
    for (const auto& u : used) {
      // A table unit is one glyph code: a character past U+FFFF would take two.
      if (u.first >= 0xD800 && u.first <= 0xDFFF)
        Fail(u.second.file, u.second.line, "holds a character beyond U+FFFF, which a table cannot store");
      codes.push_back(u.first);
    }
    std::vector<size_t> found;
    const std::string error = CharsetFacesOfCodes(faces, codes, &found);
    if (!error.empty()) throw std::runtime_error(error);
    bool drawn = true;
    for (size_t i = 0; i < codes.size(); ++i) {
      const Use& use = used.at((char16_t)codes[i]);
      if (found[i] < faces.size()) {
        faceOf[(char16_t)codes[i]] = found[i];
      } else if (!cjkFace && (language.bits & kCjkBits)) {
        drawn = false;
      } else {
        Fail(use.file, use.line, Hex((char16_t)codes[i]) + " has no glyph in the free faces");
      }
    }
    if (drawn) {
      kept.push_back(language);
    } else if (notes) {
      notes->push_back(language.code + " left out: " + kCjkFace + " is not installed");
    }
  }

  sources->font = BakeFont(kept, faces, faceOf);
  sources->languages.clear();
  for (const Language& language : kept)
    for (const auto& table : language.tables) sources->languages[language.code][table.first] = table.second.entries;
}
