/*
 * Collects entries as UTF-16 and serialises them into one text table. The Build functions differ
 * only in how a character becomes a stored unit: Build keeps it, while the two BuildIndexed map it
 * through a symbol table or glyph map first. All of them end in Assemble, which lays out header,
 * text and offsets and writes the output only on success. The static functions make the symbol
 * tables that BuildIndexed and SymbolTableFile take.
 */
#include "TextTableWriter.h"

#include "RawWriter.h"

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

// The lead byte gives the number of continuation bytes, and each of those adds six bits. The
// output is assigned at the very end, so a rejected input leaves it as it was.
bool Utf8ToUtf16(const std::string& in, std::u16string* out) {
  std::u16string result;
  size_t i = 0;
  while (i < in.size()) {
    const uint8_t b = (uint8_t)in[i];
    uint32_t cp = 0;
    size_t extra = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // Checked before the loop, so a sequence cut off at the end of the text is never read past it.
    if (in.size() - i - 1 < extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const uint8_t c = (uint8_t)in[i + k];
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past the last plane are not characters.
    static const uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    // kMinimum is indexed by the continuation count: C0 80 decodes to 0 with one extra byte, below
    // 0x80, and is refused.
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // Characters past 0xFFFF become a surrogate pair: 0x1F600 less 0x10000 is 0xF600, giving
    // 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      result += (char16_t)(0xD800 + (cp >> 10));
      result += (char16_t)(0xDC00 + (cp & 0x3FF));
    } else {
      result += (char16_t)cp;
    }
    i += 1 + extra;
  }
  *out = result;
  return true;
}

TextTableWriter& TextTableWriter::Add(const std::u16string& entry) {
  m_entries.push_back(entry);
  return *this;
}

bool TextTableWriter::AddUtf8(const std::string& entry) {
  std::u16string text;
  if (!Utf8ToUtf16(entry, &text)) return false;
  m_entries.push_back(text);
  return true;
}

std::string TextTableWriter::Header(uint8_t unitWidth, uint32_t textLength, uint8_t indexWidth, uint32_t count) {
  std::string out;
  out += (char)unitWidth;
  AppendU32LE(out, textLength);
  out += (char)indexWidth;
  AppendU32LE(out, count);
  return out;
}

bool TextTableWriter::Assemble(const std::vector<std::u16string>& entries, std::string* out,
                               std::string* error) const {
  std::string text;
  std::string offsets;
  uint64_t units = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].find(u'\0') != std::u16string::npos) {
      SetError(error, "entry " + std::to_string(i) + " holds a 0 character");
      return false;
    }
    // Only an entry's start has to fit in 16 bits; the last entry may run past it. After a first
    // entry of 65534 units the second starts at 65535 and passes; one unit more and it fails.
    if (units > 0xFFFF) {
      SetError(error, "entry " + std::to_string(i) + " starts past unit 65535");
      return false;
    }
    AppendU16(offsets, (uint16_t)units);
    for (char16_t unit : entries[i]) AppendU16(text, (uint16_t)unit);
    AppendU16(text, 0);
    units += entries[i].size() + 1;
  }
  *out = Header(2, (uint32_t)units, 2, (uint32_t)entries.size()) + text + offsets;
  return true;
}

bool TextTableWriter::Build(std::string* out, std::string* error) const { return Assemble(m_entries, out, error); }

bool TextTableWriter::BuildIndexed(const SymbolTable& symbols, std::string* out, std::string* error) const {
  std::vector<std::u16string> mapped(m_entries.size());
  for (size_t i = 0; i < m_entries.size(); ++i) {
    for (char16_t c : m_entries[i]) {
      if (c > 256) {
        SetError(error, "entry " + std::to_string(i) + " holds a character above 256 (" + std::to_string(c) + ")");
        return false;
      }
      // Tested before the symbol is stored, because Assemble would refuse the 0 as well but could
      // not name the character behind it.
      if (symbols[c] == 0) {
        SetError(error, "entry " + std::to_string(i) + ": character " + std::to_string(c) +
                            " is stored as 0, which would end the entry");
        return false;
      }
      mapped[i] += (char16_t)symbols[c];
    }
  }
  return Assemble(mapped, out, error);
}

bool TextTableWriter::BuildIndexed(const GlyphCodes& glyphs, std::string* out, std::string* error) const {
  std::vector<std::u16string> mapped(m_entries.size());
  for (size_t i = 0; i < m_entries.size(); ++i) {
    for (char16_t c : m_entries[i]) {
      const auto glyph = glyphs.find(c);
      if (glyph == glyphs.end() || glyph->second == 0) {
        SetError(error, "entry " + std::to_string(i) + ": character " + std::to_string(c) + " has no glyph");
        return false;
      }
      mapped[i] += (char16_t)glyph->second;
    }
  }
  return Assemble(mapped, out, error);
}

std::string TextTableWriter::SymbolTableFile(const SymbolTable& symbols) {
  std::string out = Header(2, (uint32_t)symbols.size(), 2, 0);
  for (uint16_t unit : symbols) AppendU16(out, unit);
  return out;
}

SymbolTable TextTableWriter::SymbolsFromCharset(const std::u16string& characters) {
  SymbolTable symbols{};
  std::array<bool, 257> present{};
  for (size_t i = 0; i < characters.size(); ++i) {
    const char16_t c = characters[i];
    // The first position wins when a character is listed twice. Presence is tracked apart from the
    // symbol, since the first character's position is 0.
    if (c <= 256 && !present[c]) {
      symbols[c] = (uint16_t)i;
      present[c] = true;
    }
  }
  const uint16_t space = present[u' '] ? symbols[u' '] : 0;
  for (size_t c = 0; c < symbols.size(); ++c)
    if (!present[c]) symbols[c] = space;
  return symbols;
}

SymbolTable TextTableWriter::SymbolsFromGlyphs(const GlyphCodes& glyphs) {
  const auto space = glyphs.find(u' ');
  SymbolTable symbols;
  // Everything starts as the space's code and the font's own characters then overwrite theirs, so
  // the order of these two steps matters.
  symbols.fill(space == glyphs.end() ? 0 : space->second);
  for (const auto& glyph : glyphs)
    if (glyph.first < symbols.size()) symbols[glyph.first] = glyph.second;
  return symbols;
}

SymbolTable TextTableWriter::BuiltinSymbols() {
  SymbolTable symbols;
  for (int c = 0; c < 256; ++c) {
    const bool shown = c == 10 || c == 13 || (c >= 32 && c <= 126) || (c >= 161 && c <= 163) || c == 165 ||
                       c == 167 || c == 169 || c == 171 || c == 174 || (c >= 176 && c <= 179) || c == 181 ||
                       c >= 185;
    symbols[c] = shown ? (uint16_t)c : (uint16_t)32;
  }
  symbols[256] = 0;
  return symbols;
}
