// The wide command line WinMain gets from main()'s arguments.
#pragma once

#include <string>

namespace host {

// argv[1..] joined by blanks (empty without arguments); an argument that is empty or holds a
// blank or a quote is put in quotes, its quotes escaped with a backslash.
std::u16string JoinCommandLine(int argc, const char* const* argv);

}  // namespace host
