// Environment variables set or removed for one test and put back as they were at its end.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    for (const auto& [name, value] : m_saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

  // A null value removes the variable.
  ScopedEnvironment& Set(const std::string& name, const char* value) {
    if (!m_saved.count(name)) {
      const char* old = getenv(name.c_str());
      m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      setenv(name.c_str(), value, 1);
    else
      unsetenv(name.c_str());
    return *this;
  }
  ScopedEnvironment& Set(const std::string& name, const std::string& value) { return Set(name, value.c_str()); }

 private:
  std::map<std::string, std::optional<std::string>> m_saved;
};
