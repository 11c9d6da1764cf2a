#include "Log.h"

#include <cstdarg>
#include <cstdio>

#include "WideText.h"

namespace {

const size_t kLineUnits = 4096;
// Every unit of a line takes at most 3 bytes in UTF-8 (a surrogate pair takes 4 for 2 units).
const size_t kLineBytes = kLineUnits * 3;

PFN_LOGOBSERVER g_pfObserver = nullptr;

}  // namespace

PFN_LOGOBSERVER SetLogObserver(PFN_LOGOBSERVER pfObserver) {
  const PFN_LOGOBSERVER previous = g_pfObserver;
  g_pfObserver = pfObserver;
  return previous;
}

void PrintLog(const WCHAR* logPath, bool enabled, const WCHAR* format, ...) {
  if (!enabled && !g_pfObserver) return;
  WCHAR text[kLineUnits];
  va_list args;
  va_start(args, format);
  VFormatW(text, kLineUnits, format, args);
  va_end(args);
  if (g_pfObserver) g_pfObserver(text, enabled);
  if (!enabled) return;

  OutputDebugStringW(text);

  char bytes[kLineBytes];
  size_t n = WideToUtf8(text, bytes, sizeof bytes);
  fwrite(bytes, 1, n, stdout);
  fflush(stdout);

  if (!logPath || !*logPath) return;
  // Opened and closed per line so every line is on disk when the call returns.
  FILE* file = _wfopen(logPath, u"a");
  if (!file) return;
  fwrite(bytes, 1, n, file);
  fflush(file);
  fclose(file);
}
