// A mini-game level's source: "<key> = <value>" lines, each key once except the keys of board
// rows, which repeat a line per row. Values are read by kind (whole numbers, numbers, colours,
// sounds by file name) and every mistake names the file and the line.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Sources.h"

class MiniGameSource {
 public:
  // Reads the file; keys outside known and repeatedKeys are refused, as is a key of known
  // given twice.
  MiniGameSource(const std::string& path, const std::set<std::string>& known,
                 const std::set<std::string>& repeatedKeys = {});

  const std::string& Path() const { return m_path; }
  bool Has(const std::string& key) const { return m_lines.count(key) != 0; }
  // The line of a key given once (the file's last line when it was not given).
  int Line(const std::string& key) const;
  [[noreturn]] void Fail(int line, const std::string& reason) const;

  // A key that must be given, as written.
  const std::string& Text(const std::string& key) const;
  // The lines of a repeated key, in file order.
  std::vector<SourceLine> Rows(const std::string& key) const;

  long Whole(const std::string& key, long least, long most) const;
  long Whole(const std::string& key, long least, long most, long fallback) const;
  float Number(const std::string& key, float least, float most, float fallback) const;
  // count numbers in one line, each within least .. most.
  std::vector<float> Numbers(const std::string& key, size_t count, float least, float most) const;
  uint32_t Colour(const std::string& key) const;
  uint32_t Colour(const std::string& key, uint32_t fallback) const;
  // One of the words given; its position in choices.
  size_t Choice(const std::string& key, const std::vector<std::string>& choices, size_t fallback) const;
  // A sound by its file in the sound table ("sounds.txt" beside the levels' folder), or
  // "none": 0xFFFF.
  uint16_t Sound(const std::string& key) const;

  // Readers of a word at a line, for values made of several parts.
  long WholeWord(int line, const std::string& word, long least, long most) const;
  float NumberWord(int line, const std::string& word, float least, float most) const;
  uint32_t ColourWord(int line, const std::string& word) const;

 private:
  std::string m_path;
  int m_lastLine = 0;
  std::map<std::string, SourceLine> m_lines;
  std::map<std::string, std::vector<SourceLine>> m_rows;
  std::vector<std::string> m_sounds;
};
