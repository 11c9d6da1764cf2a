/*
 * Puts fuzz input on disk for readers that need a path: plain files and packer entries in a
 * temporary folder, and a fixed key in a user folder. An input or packer file that cannot be
 * written or opened ends in FuzzFail, so callers have no error to check. UseFuzzUserFolder must
 * run before anything reads APPDATA, and a record from OpenPackerEntry stays open until
 * ClosePackerEntry.
 */
#include "FuzzSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "Packer.h"
#include "TempDir.h"

namespace {
std::unique_ptr<TempDir> g_folder;
}

const std::string& FuzzFolder() {
  if (!g_folder) {
    g_folder.reset(new TempDir());
    // Handlers set with atexit do not run after abort, so a FuzzFail leaves the folder and its
    // files behind.
    atexit([] { g_folder.reset(); });
  }
  return g_folder->Path();
}

std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size) {
  const std::string path = FuzzFolder() + "/" + name;
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) FuzzFail("cannot write the input file");
  if (size && fwrite(data, 1, size, file) != size) FuzzFail("cannot write the input file");
  fclose(file);
  return path;
}

void UseFuzzUserFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  const char* tmp = getenv("TMPDIR");
  const std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/kestrin-fuzz-user-" + std::to_string(getuid());
  const std::string folder = base + "/kestrin-host";
  // The result is ignored, as the folder usually exists from an earlier run.
  mkdir(base.c_str(), 0700);
  mkdir(folder.c_str(), 0700);
  // Made once; a run that finds it there (another target's, in parallel) uses it as it is.
  int fd = open((folder + "/data-protection.key").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) {
    unsigned char key[32];
    // Depends on i alone, so every run writes the same key; the cast keeps the low 8 bits once i *
    // 37 passes 255, from i = 7 on.
    for (int i = 0; i < 32; ++i) key[i] = (unsigned char)(0x5A ^ (i * 37));
    if (write(fd, key, sizeof key) != (ssize_t)sizeof key) FuzzFail("cannot write the fuzz runs' key");
    close(fd);
  }
  setenv("APPDATA", base.c_str(), 1);
}

void OpenPackerEntry(const std::string& name, const uint8_t* data, size_t size, PackerRecord* pRecord) {
  *pRecord = {};
  // A reader that runs past its entry reads these instead of failing at the end of the file.
  static const uint8_t kNextEntry[64] = {6, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  const std::string path = FuzzFolder() + "/" + name + ".pak";
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) FuzzFail("cannot write the packer file");
  if ((size && fwrite(data, 1, size, file) != size) ||
      fwrite(kNextEntry, 1, sizeof kNextEntry, file) != sizeof kNextEntry)
    FuzzFail("cannot write the packer file");
  // Closing flushes the buffered bytes, which must be in the file before PackerOpen reads it.
  fclose(file);
  const std::u16string widePath = FuzzWide(path);
  pRecord->pFile = PackerOpen(widePath.c_str());
  if (!pRecord->pFile) FuzzFail("cannot open the packer file");
  pRecord->dwEntrySize = (DWORD)size;
  // Stops one short of MAX_PATH; the zeroed record supplies the terminator.
  for (size_t i = 0; i < name.size() && i + 1 < MAX_PATH; ++i) pRecord->szEntryName[i] = (WCHAR)name[i];
}

void ClosePackerEntry(PackerRecord* pRecord) {
  PackerClose(pRecord->pFile);
  pRecord->pFile = nullptr;
}

// Widens byte by byte without decoding UTF-8, which suits ASCII paths.
std::u16string FuzzWide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

void FuzzFail(const char* what) {
  fprintf(stderr, "fuzz invariant broken: %s\n", what);
  abort();
}
