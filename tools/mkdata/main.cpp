// mkdata: builds the sample game's data folder from its sources.
#include <cstdio>

#include "SampleGame.h"
#include "ToolMain.h"

namespace {

const char kUsage[] =
    "usage:\n"
    "  mkdata <sources> <Data_full_Win32>   builds the data folder from the sources (data/)\n"
    "A source error is reported as <file>:<line>: <reason>, and nothing is written.\n";

}  // namespace

int main(int argc, char** argv) {
  return RunTool("mkdata", kUsage, argc, argv, [](const std::vector<std::string>& args) {
    // The arguments are the source folder, then the folder to build. The casts to int give the
    // lambda's returns one type, as its deduced return type needs. A failure prints one line on
    // stderr, the usage case none here.
    if (args.size() != 2) return (int)kToolUsage;
    std::string error;
    if (!BuildSampleGame(args[0], args[1], &error)) {
      fprintf(stderr, "mkdata: %s\n", error.c_str());
      return (int)kToolFailed;
    }
    return (int)kToolOk;
  });
}
