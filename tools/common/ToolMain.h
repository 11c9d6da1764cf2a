// The frame every data tool runs in: its usage, its exit codes and its last line of defence.
#pragma once

#include <functional>
#include <string>
#include <vector>

// What a tool's body answers: success, a failure it has already explained, or arguments it
// cannot use.
enum ToolExit { kToolOk = 0, kToolFailed = 1, kToolUsage = 2 };

// Runs body with the arguments after the program name. "--help" or "-h" among them prints the
// usage on standard output and exits 0 without running the body; a body that answers
// kToolUsage gets the usage printed on standard error (exit 2). Whatever the body throws is
// printed as one line "<tool>: <reason>" and ends the run with 1.
int RunTool(const char* tool, const char* usage, int argc, char** argv,
            const std::function<int(const std::vector<std::string>& args)>& body);
