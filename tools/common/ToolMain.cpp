/*
 * Wraps a tool's body so that help, wrong usage and exceptions end the same way in every tool that
 * calls it. Arguments are searched for help first, and the body's own answer becomes the exit code
 * unless it throws.
 */
#include "ToolMain.h"

#include <cstdio>
#include <exception>
#include <new>

int RunTool(const char* tool, const char* usage, int argc, char** argv,
            const std::function<int(const std::vector<std::string>& args)>& body) {
  // Skips the program name, so argc must be at least 1.
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      fputs(usage, stdout);
      return kToolOk;
    }
  }
  int result = kToolFailed;
  try {
    result = body(args);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise take it and print the
    // library's own wording.
    fprintf(stderr, "%s: out of memory\n", tool);
    return kToolFailed;
  } catch (const std::exception& e) {
    fprintf(stderr, "%s: %s\n", tool, e.what());
    return kToolFailed;
  } catch (...) {
    fprintf(stderr, "%s: unexpected failure\n", tool);
    return kToolFailed;
  }
  if (result == kToolUsage) fputs(usage, stderr);
  return result;
}
