// Writes text tables: u8 unit width (2), u32 text length T in units, u8 index width (2),
// u32 entry count N, the T units of the entries (each ended by a 0 unit), then N u16 offsets.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The unit under which each character 0 to 256 is stored in an indexed table.
typedef std::array<uint16_t, 257> SymbolTable;
// The glyph code (page x 256 + slot) under which each character is stored in the tables of a
// character-set font of several pages.
typedef std::map<char16_t, uint16_t> GlyphCodes;

class TextTableWriter {
 public:
  TextTableWriter& Add(const std::u16string& entry);
  // An entry given in UTF-8; false when it is not valid UTF-8 (nothing is added).
  bool AddUtf8(const std::string& entry);
  size_t Count() const { return m_entries.size(); }
  const std::u16string& Entry(size_t i) const { return m_entries[i]; }

  // The table with the characters as they are. False (and *error set) when an entry holds a
  // 0 unit or an entry starts past what a 16-bit offset reaches.
  bool Build(std::string* out, std::string* error = nullptr) const;
  // The table for a character-set font: every character c is stored as symbols[c]. False
  // when a character is above 256, besides the cases of Build.
  bool BuildIndexed(const SymbolTable& symbols, std::string* out, std::string* error = nullptr) const;
  // The same over a font of several pages: every character stored as its glyph code. False
  // when a character has none.
  bool BuildIndexed(const GlyphCodes& glyphs, std::string* out, std::string* error = nullptr) const;

  // The header alone, with whatever values the caller wants (for damaged tables).
  static std::string Header(uint8_t unitWidth, uint32_t textLength, uint8_t indexWidth, uint32_t count);
  // The symbol table file: T = 257 units, N = 0, no offsets.
  static std::string SymbolTableFile(const SymbolTable& symbols);
  // Symbols of a character-set font from its characters in glyph order: character c is
  // stored as its position in the list; a character the font lacks is stored as the space's
  // symbol (0 when there is no space). Characters above 256 do not enter the table.
  static SymbolTable SymbolsFromCharset(const std::u16string& characters);
  // Symbols of a font of several pages: each character 0 to 256 as its glyph code, the ones
  // the font lacks as the space's code (0 when there is no space).
  static SymbolTable SymbolsFromGlyphs(const GlyphCodes& glyphs);
  // The table the program uses without a character-set font: c for the characters shown,
  // a space for the others, and 0 for entry 256.
  static SymbolTable BuiltinSymbols();

 private:
  bool Assemble(const std::vector<std::u16string>& entries, std::string* out, std::string* error) const;
  std::vector<std::u16string> m_entries;
};

// UTF-8 to UTF-16; false on an invalid sequence.
bool Utf8ToUtf16(const std::string& in, std::u16string* out);
