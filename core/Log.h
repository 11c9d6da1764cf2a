// The program's log call.
#pragma once

#include <windows.h>

// Formats one line (at most 4,095 units) and, when enabled, writes it to the debugger
// output, the standard output and, when a path is given, appends it to that file.
// The format is always a literal of the code.
void PrintLog(const WCHAR* logPath, bool enabled, const WCHAR* format, ...);

// Sees every line, written or not, once it is formatted; null stops it. Only tests and the
// data tools set one, to read the lines the program keeps off. Returns the one it replaces.
typedef void (*PFN_LOGOBSERVER)(const WCHAR* line, bool enabled);
PFN_LOGOBSERVER SetLogObserver(PFN_LOGOBSERVER pfObserver);
