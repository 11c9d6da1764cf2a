// Shared pieces of the fuzz targets: a temporary folder for the readers that take a path,
// and the loud failure of a broken invariant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One folder per process, removed at exit; Write replaces the file each time.
const std::string& FuzzFolder();
// Writes the bytes to FuzzFolder()/name and answers the path.
std::string WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size);
std::u16string FuzzWide(const std::string& path);

// A reader broke one of its own promises: report and abort so libFuzzer keeps the input.
[[noreturn]] void FuzzFail(const char* what);
#define FUZZ_CHECK(cond) \
  do {                   \
    if (!(cond)) FuzzFail(#cond); \
  } while (0)
