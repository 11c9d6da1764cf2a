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

// Points APPDATA at a folder of the fuzz runs whose data protection key is a fixed one of
// theirs, so that the protected blocks of the seeds unprotect in every run and on every
// machine. Only the fuzz targets and their seed writer use it.
void UseFuzzUserFolder();

struct PackerRecord;
// Writes the bytes as one entry of a packer, followed by bytes of another entry, and opens the
// record on it as a lookup leaves it: the file at the entry's first byte, its size given.
// ClosePackerEntry closes the file.
void OpenPackerEntry(const std::string& name, const uint8_t* data, size_t size, PackerRecord* pRecord);
void ClosePackerEntry(PackerRecord* pRecord);

// A reader broke one of its own promises: report and abort so libFuzzer keeps the input.
[[noreturn]] void FuzzFail(const char* what);
#define FUZZ_CHECK(cond) \
  do {                   \
    if (!(cond)) FuzzFail(#cond); \
  } while (0)
