/*
 * Builds the line in one pass over argv from index 1: the arguments a and b c give a "b c", and an
 * empty one gives "" so it still counts.
 */
#include "kernel32/CommandLine.h"

#include "common/Utf.h"

namespace host {

std::u16string JoinCommandLine(int argc, const char* const* argv) {
  std::u16string line;
  for (int i = 1; i < argc; ++i) {
    std::u16string arg = ToUtf16(argv[i]);
    if (i > 1) line += u' ';
    if (!arg.empty() && arg.find_first_of(u" \t\"") == std::u16string::npos) {
      line += arg;
      continue;
    }
    line += u'"';
    for (char16_t c : arg) {
      if (c == u'"') line += u'\\';
      line += c;
    }
    line += u'"';
  }
  return line;
}

}  // namespace host
