// Reading the sample game's text sources: whole files, "<key> = <value>" lines and
// "[section]" blocks, with every mistake reported as "<file>:<line>: <reason>".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A mistake in a source, named by its file and line.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& reason);

std::string Trim(const std::string& s);
std::vector<std::string> Words(const std::string& s);

// The file's text, without a UTF-8 byte-order mark.
std::string ReadSource(const std::string& path);

// A source line "<key> = <value>"; comments ("#" to the end of the line) and blank lines are
// left out.
struct SourceLine {
  int number;
  std::string key, value;
};
std::vector<SourceLine> ReadKeyedLines(const std::string& path);

// A block of keyed lines under "[<name> <words...>]"; the lines before the first block belong
// to a block of no name.
struct SourceSection {
  int number = 0;
  std::string name;
  std::vector<std::string> words;
  std::vector<SourceLine> lines;
};
std::vector<SourceSection> ReadSections(const std::string& path);

// Numbers of a value, each checked against its range; a word that is no such number fails
// with the file and line.
long ReadInteger(const std::string& file, int line, const std::string& word, long least, long most);
float ReadReal(const std::string& file, int line, const std::string& word);
uint32_t ReadColour(const std::string& file, int line, const std::string& word);
