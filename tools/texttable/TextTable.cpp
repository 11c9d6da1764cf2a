// texttable: writes the game's text tables from UTF-8 lines, one entry per line.
#include <cstdio>
#include <string>
#include <vector>

#include "InputFile.h"
#include "OutputFiles.h"
#include "TextTableWriter.h"
#include "ToolMain.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  texttable plain <lines.txt> <out.raw>                  the characters as they are\n"
    "  texttable indexed <charset.txt> <lines.txt> <out.raw>  through the charset's symbols\n"
    "  texttable symbols <charset.txt> <out.raw>              the 257-unit symbol table\n"
    "Each line of lines.txt is one entry, in order. charset.txt holds the font's characters in\n"
    "glyph order; its line ends are not characters.\n";

// Shared by lines and charset. A byte-order mark left in place would become a character of the
// first entry or the first symbol of the charset.
bool ReadText(const std::string& path, std::string* text) {
  std::string error;
  if (!ReadInputFile(path, text, &error)) {
    fprintf(stderr, "texttable: cannot read %s\n", error.c_str());
    return false;
  }
  if (text->compare(0, 3, "\xEF\xBB\xBF") == 0) text->erase(0, 3);
  return true;
}

bool ReadLines(const std::string& path, TextTableWriter* writer) {
  std::string text;
  if (!ReadText(path, &text)) return false;
  // An empty line is kept as an empty entry, because an entry is known by its position. The line
  // end of the last line adds none: "a\n\nb\n" gives the three entries "a", "" and "b".
  size_t start = 0, line = 1;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string entry = text.substr(start, end - start);
    if (!entry.empty() && entry.back() == '\r') entry.pop_back();
    if (!writer->AddUtf8(entry)) {
      fprintf(stderr, "texttable: %s:%zu: not UTF-8\n", path.c_str(), line);
      return false;
    }
    start = end + 1;
    ++line;
  }
  return true;
}

bool ReadCharset(const std::string& path, SymbolTable* symbols, std::u16string* charset = nullptr) {
  std::string text;
  if (!ReadText(path, &text)) return false;
  // Dropping line ends lets the charset be broken over several lines without shifting the glyph
  // order. Doing it on bytes before decoding is sound, as no multi-byte UTF-8 character contains
  // these two values.
  std::string characters;
  for (char c : text)
    if (c != '\n' && c != '\r') characters += c;
  std::u16string units;
  if (!Utf8ToUtf16(characters, &units)) {
    fprintf(stderr, "texttable: %s: not UTF-8\n", path.c_str());
    return false;
  }
  *symbols = TextTableWriter::SymbolsFromCharset(units);
  // Only the indexed command asks for the units, to compare them with the entries in CheckCovered.
  if (charset) *charset = units;
  return true;
}

bool CheckCovered(const TextTableWriter& writer, const std::u16string& charset) {
  bool ok = true;
  for (size_t i = 0; i < writer.Count(); ++i) {
    for (char16_t c : writer.Entry(i)) {
      if (charset.find(c) == std::u16string::npos) {
        fprintf(stderr, "texttable: entry %zu: the charset has no U+%04X\n", i, (unsigned)c);
        ok = false;
      }
    }
  }
  return ok;
}

bool Write(const std::string& path, const std::string& bytes) {
  OutputFiles outputs("texttable");
  // Commit runs only if the write succeeded.
  return outputs.Write(path, bytes) && outputs.Commit();
}

int Build(const TextTableWriter& writer, const SymbolTable* symbols, const std::string& out) {
  std::string bytes, error;
  // A null symbols pointer selects the plain table; otherwise the entries go through the symbols.
  const bool ok = symbols ? writer.BuildIndexed(*symbols, &bytes, &error) : writer.Build(&bytes, &error);
  if (!ok) {
    fprintf(stderr, "texttable: %s\n", error.c_str());
    return kToolFailed;
  }
  if (!Write(out, bytes)) return kToolFailed;
  printf("%s: %zu entries\n", out.c_str(), writer.Count());
  return kToolOk;
}

int Run(const std::vector<std::string>& args) {
  TextTableWriter writer;
  SymbolTable symbols;
  if (args.size() == 3 && args[0] == "plain") {
    if (!ReadLines(args[1], &writer)) return kToolFailed;
    return Build(writer, nullptr, args[2]);
  }
  if (args.size() == 4 && args[0] == "indexed") {
    std::u16string charset;
    // The charset is read first, so a bad one ends the run before the lines are opened.
    if (!ReadCharset(args[1], &symbols, &charset) || !ReadLines(args[2], &writer)) return kToolFailed;
    // A character the font lacks would silently show as a space.
    if (!CheckCovered(writer, charset)) return kToolFailed;
    return Build(writer, &symbols, args[3]);
  }
  if (args.size() == 3 && args[0] == "symbols") {
    if (!ReadCharset(args[1], &symbols)) return kToolFailed;
    // Needs no entries, so it bypasses Build and prints no count.
    return Write(args[2], TextTableWriter::SymbolTableFile(symbols)) ? kToolOk : kToolFailed;
  }
  return kToolUsage;
}

}  // namespace

int main(int argc, char** argv) { return RunTool("texttable", kUsage, argc, argv, Run); }
