// Wide (UTF-16) text operations of the program. WCHAR is 16 bits on every platform, so
// nothing here may use wchar_t or the C library's wcs* functions.
#pragma once

#include <cstdarg>
#include <cstddef>

#include <windows.h>

// Number of units before the terminator; 0 for null.
size_t StrLenW(const WCHAR* s);
// Copies at most cap - 1 units and always terminates (when cap > 0). Returns dst.
WCHAR* StrCopyW(WCHAR* dst, size_t cap, const WCHAR* src);
// Appends src to the text in dst (cap is the whole buffer); always terminates. Returns dst.
WCHAR* StrCatW(WCHAR* dst, size_t cap, const WCHAR* src);
// Ordinal comparison of units: <0, 0, >0.
int StrCmpW(const WCHAR* a, const WCHAR* b);
int StrNCmpW(const WCHAR* a, const WCHAR* b, size_t n);
// Comparison that folds ASCII letters only.
int StrICmpW(const WCHAR* a, const WCHAR* b);
int StrNICmpW(const WCHAR* a, const WCHAR* b, size_t n);
// First / last occurrence of a unit, or null.
WCHAR* StrChrW(const WCHAR* s, WCHAR c);
WCHAR* StrRChrW(const WCHAR* s, WCHAR c);
// First occurrence of a sub-text, or null.
WCHAR* StrStrW(const WCHAR* s, const WCHAR* sub);

// UTF-16 to UTF-8 into a buffer of cap bytes, always terminated; unpaired surrogates
// become U+FFFD. Returns the number of bytes written before the terminator.
size_t WideToUtf8(const WCHAR* src, char* dst, size_t cap);
// UTF-8 to UTF-16 into a buffer of cap units, always terminated; invalid sequences
// become U+FFFD. Returns the number of units written before the terminator.
size_t Utf8ToWide(const char* src, WCHAR* dst, size_t cap);

// The program's formatter, with the Windows wide-printf rules:
//   %s a WCHAR*, %S a char*, %c one WCHAR unit, %d %i %u %x %X (with l = 32 bits,
//   ll and I64 = 64 bits), width, precision, '0' '-' '+' ' ' flags, %f %e %g, %p, %%.
// The format is always a literal of the code. The result always ends with a terminator and
// never runs past cap units. Returns the number of units written before the terminator.
size_t FormatW(WCHAR* dst, size_t cap, const WCHAR* format, ...);
size_t VFormatW(WCHAR* dst, size_t cap, const WCHAR* format, va_list args);
