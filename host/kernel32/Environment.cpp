// kernel32: environment variables, with the user's data folder standing in for "APPDATA".
#include "kernel32/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <windows.h>

#include "common/Utf.h"

namespace host {

namespace {

// A relative value counts as unset, since its meaning would change with the working directory.
// Trailing slashes go so that callers can append to the result, but a lone "/" stays.
std::string AbsoluteOrEmpty(const char* value) {
  if (!value || value[0] != '/') return std::string();
  std::string path(value);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeFolder() {
  std::string home = AbsoluteOrEmpty(getenv("HOME"));
  if (!home.empty()) return home;
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  // getpwuid_r returns 0 with a null result when the user has no entry, so both are checked.
  // pw_dir points into buffer and is copied before that is freed.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return AbsoluteOrEmpty(found->pw_dir);
  return std::string();
}

}  // namespace

std::string UserDataFolder() {
  // Unlike the other variables, this one is taken even when relative.
  const char* appData = getenv("APPDATA");
  if (appData && *appData) {
    std::string path(appData);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
  }
  std::string xdg = AbsoluteOrEmpty(getenv("XDG_DATA_HOME"));
  if (!xdg.empty()) return xdg;
  std::string home = HomeFolder();
  if (home.empty()) return std::string();
  // A home of "/" is dropped here, or the result would begin with two slashes.
  return (home == "/" ? std::string() : home) + "/.local/share";
}

}  // namespace host

DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize) {
  if (!lpName || !*lpName) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  std::string name = host::ToUtf8(lpName);
  std::string value;
  if (name == "APPDATA") {
    value = host::UserDataFolder();
    if (value.empty()) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
  } else {
    const char* found = getenv(name.c_str());
    if (!found) {
      SetLastError(ERROR_ENVVAR_NOT_FOUND);
      return 0;
    }
    value = found;
  }
  std::u16string wide = host::ToUtf16(value.c_str(), value.size());
  // When the buffer is too small, nothing is written and the size including the terminator is
  // returned; on success the length excludes it. A value of 3 units with nSize 3 returns 4, with
  // nSize 4 it returns 3.
  if (!lpBuffer || nSize <= wide.size()) return (DWORD)wide.size() + 1;
  memcpy(lpBuffer, wide.data(), wide.size() * sizeof(WCHAR));
  lpBuffer[wide.size()] = 0;
  // An empty value also returns 0, so the cleared error is what tells it from a variable that is
  // not set.
  SetLastError(ERROR_SUCCESS);
  return (DWORD)wide.size();
}
