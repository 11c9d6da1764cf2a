// Names of parameterised test cases from the cases' own descriptions: every character that a
// test name cannot hold becomes '_'.
#pragma once

#include <cctype>
#include <string>

inline std::string CaseName(const std::string& description) {
  std::string name;
  for (char c : description) name += std::isalnum((unsigned char)c) ? c : '_';
  return name;
}

// For INSTANTIATE_TEST_SUITE_P over cases that carry a `name`.
struct NameOfCase {
  template <typename Info>
  std::string operator()(const Info& info) const {
    return CaseName(info.param.name);
  }
};
