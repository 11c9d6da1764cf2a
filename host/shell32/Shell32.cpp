// ShellExecuteExW: web addresses and existing local files go to the desktop's opener, and
// nothing else is ever started.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include <host_test.h>
#include <shellapi.h>

#include "common/Utf.h"
#include "kernel32/Paths.h"
#include "testing/Resets.h"

extern char** environ;

namespace host {

namespace {

bool g_recording = false;
std::vector<std::vector<std::string>> g_launches;

bool IsEmpty(LPCWSTR text) { return !text || !text[0]; }

bool EqualsIgnoringCase(LPCWSTR text, const char* ascii) {
  for (; *ascii; ++text, ++ascii) {
    char16_t c = *text;
    if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    if (c != (char16_t)*ascii) return false;
  }
  return *text == 0;
}

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// An http or https address with something after the scheme and no control characters or
// blanks (which a well-formed address escapes).
bool IsWebAddress(const std::string& text) {
  size_t start;
  if (StartsWithIgnoringCase(text, "http://"))
    start = 7;
  else if (StartsWithIgnoringCase(text, "https://"))
    start = 8;
  else
    return false;
  if (text.size() <= start) return false;
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

// The absolute path of an existing regular file; an absolute path can never be taken for an
// option by the opener.
bool ExistingFile(LPCWSTR file, std::string& out) {
  std::string path = ResolvePath(file);
  if (path.empty()) return false;
  char real[PATH_MAX];
  if (!realpath(path.c_str(), real)) return false;
  struct stat st;
  if (stat(real, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  out = real;
  return true;
}

bool Launch(const std::vector<std::string>& args) {
  if (g_recording) {
    g_launches.push_back(args);
    return true;
  }
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  // The opener is waited for apart, so it never stays behind as a zombie.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

void ResetShell() {
  g_recording = false;
  g_launches.clear();
}

namespace test {

void RecordShellLaunches(bool record) { g_recording = record; }
const std::vector<std::vector<std::string>>& RecordedShellLaunches() { return g_launches; }

}  // namespace test

}  // namespace host

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo) {
  if (!pExecInfo) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pExecInfo->hProcess = nullptr;
  auto fail = [pExecInfo](DWORD error, int shellError) {
    SetLastError(error);
    pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>((intptr_t)shellError);
    return FALSE;
  };
  if (!(host::IsEmpty(pExecInfo->lpVerb) || host::EqualsIgnoringCase(pExecInfo->lpVerb, "open")) ||
      !host::IsEmpty(pExecInfo->lpParameters) || !host::IsEmpty(pExecInfo->lpDirectory) ||
      host::IsEmpty(pExecInfo->lpFile))
    return fail(ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);

  std::string target = host::ToUtf8(pExecInfo->lpFile);
  if (!host::IsWebAddress(target) && !host::ExistingFile(pExecInfo->lpFile, target))
    return fail(ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
  if (!host::Launch({"xdg-open", target})) return fail(ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
  pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>((intptr_t)33);  // above 32 means success
  return TRUE;
}
