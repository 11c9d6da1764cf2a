// Puts the process in a locale whose decimal point is a comma for the life of the object,
// building one with localedef when none is installed. Tests of locale-independent number
// handling use it; Active() is false when no such locale could be had.
#pragma once

#include <string>

#include "TempDir.h"

class CommaLocale {
 public:
  CommaLocale();
  ~CommaLocale();
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool Active() const { return m_active; }

 private:
  TempDir m_dir;
  std::string m_previous;
  bool m_active = false;
};
