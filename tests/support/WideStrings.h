// Wide text for the tests, made two ways.
#pragma once

#include <string>

#include "WideText.h"

// Each byte becomes one UTF-16 unit: for ASCII names and the temporary folders' paths.
inline std::u16string WideFromBytes(const std::string& bytes) { return std::u16string(bytes.begin(), bytes.end()); }

// The UTF-8 text decoded into UTF-16, for text past ASCII.
inline std::u16string WideFromUtf8(const std::string& utf8) {
  std::u16string wide(utf8.size() + 1, u'\0');
  wide.resize(Utf8ToWide(utf8.c_str(), &wide[0], wide.size()));
  return wide;
}

// The UTF-8 form of a wide text, for readable comparisons.
inline std::string BytesFromWide(const std::u16string& wide) {
  std::string utf8(wide.size() * 3 + 1, '\0');
  utf8.resize(WideToUtf8(wide.c_str(), &utf8[0], utf8.size()));
  return utf8;
}
