// The files a data tool reads.
#pragma once

#include <cstdint>
#include <string>

// Reads a whole file. False, with *error saying "<path>: <reason>" (a folder, a file larger
// than limit bytes, or the system's reason), when it cannot be read whole.
bool ReadInputFile(const std::string& path, std::string* bytes, std::string* error,
                   uint64_t limit = UINT64_MAX);
