// main() of the program: the Windows start-up the program expects, then its WinMain.
#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include <windows.h>

#include "kernel32/CommandLine.h"
#include "sdl/Video.h"
#include "user32/WindowRecords.h"

namespace {

// Every path of the program is relative to its own folder, as a Windows shortcut would have it.
void EnterExecutableFolder() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return;
  path[n] = 0;
  std::string folder(path);
  size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return;
  folder.resize(slash == 0 ? 1 : slash);
  if (chdir(folder.c_str()) != 0) perror(folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::u16string commandLine = host::JoinCommandLine(argc, argv);
  EnterExecutableFolder();
  // Without a display the program still runs far enough to explain itself on standard error.
  if (!host::EnsureVideo()) fprintf(stderr, "SDL video could not start: %s\n", SDL_GetError());

  int result = WinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOW);

  host::DiscardAllWindows();
  SDL_Quit();
  return result;
}
