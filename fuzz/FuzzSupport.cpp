#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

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

std::u16string FuzzWide(const std::string& path) { return std::u16string(path.begin(), path.end()); }

void FuzzFail(const char* what) {
  fprintf(stderr, "fuzz invariant broken: %s\n", what);
  abort();
}
