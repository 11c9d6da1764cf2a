// Wide Windows-style paths turned into the Linux path of the file they name.
#pragma once

#include <string>

namespace host {

// UTF-16 to UTF-8, '\\' to '/', "." and "dir/.." removed as text (as Windows does, even when
// "dir" does not exist). A leading ".." of a relative path is kept.
std::string NormalizePath(const char16_t* path);

// NormalizePath, then, when that exact path does not exist, each component is matched
// case-insensitively (ASCII) against its folder, folder by folder; an exact name always wins.
// Components from the first one that matches nothing on are kept as written, so a file about
// to be created lands in the existing folder whatever the case used to name it.
std::string ResolvePath(const char16_t* path);

}  // namespace host
