/*
 * Switches the whole process to a German locale and back, compiling one with localedef into the
 * object's own temporary folder when the system has none.
 */
#include "CommaLocale.h"

#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>

extern char** environ;

namespace {

bool BuildGermanLocale(const std::string& folder) {
  std::string out = folder + "/de_DE.UTF-8";
  const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// The old name is copied into a string before the switch, since a later setlocale may overwrite
// the text it returned. LOCPATH is set only around the second attempt.
CommaLocale::CommaLocale() : m_previous(setlocale(LC_ALL, nullptr)) {
  m_active = setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  if (!m_active && BuildGermanLocale(m_dir.Path())) {
    setenv("LOCPATH", m_dir.Path().c_str(), 1);
    m_active = setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
  }
}

CommaLocale::~CommaLocale() { setlocale(LC_ALL, m_previous.c_str()); }
