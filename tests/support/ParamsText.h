// Builds parameter texts the way the built-in ones are laid out: byte-order mark, a comment
// first line, CR LF after every line.
#pragma once

#include <initializer_list>
#include <string>

inline std::string ParamsText(std::initializer_list<const char*> lines) {
  std::string text = "\xEF\xBB\xBF////////\r\n";
  for (const char* line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}
