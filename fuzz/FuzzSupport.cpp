#include "FuzzSupport.h"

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
  fclose(file);
  pRecord->pFile = fopen(path.c_str(), "rb");
  if (!pRecord->pFile) FuzzFail("cannot open the packer file");
  pRecord->dwEntrySize = (DWORD)size;
  for (size_t i = 0; i < name.size() && i + 1 < MAX_PATH; ++i) pRecord->szEntryName[i] = (WCHAR)name[i];
}

void ClosePackerEntry(PackerRecord* pRecord) {
  if (pRecord->pFile) fclose(pRecord->pFile);
  pRecord->pFile = nullptr;
}

std::u16string FuzzWide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

void FuzzFail(const char* what) {
  fprintf(stderr, "fuzz invariant broken: %s\n", what);
  abort();
}
