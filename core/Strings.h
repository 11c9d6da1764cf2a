// The program's small text functions on 0-terminated wide (UTF-16) and 8-bit texts.
#pragma once

#include <cstddef>

#include <windows.h>

// Number of bytes before the terminator; 0 for null.
size_t StrLenA(const char* text);
// Terminates the text at the last occurrence of c; returns that position, or null when absent.
WCHAR* CutAtLastChar(WCHAR* text, WCHAR c);
// The part after the last '\\'; when there is none, after the last '/'; else the whole path.
// Null stays null.
WCHAR* GetFileNamePart(WCHAR* path);
const WCHAR* GetFileNamePart(const WCHAR* path);
// Replaces every unit by its bitwise complement, in place, up to the terminator; returns the
// position of the terminator. A unit 0xFFFF becomes 0 and so ends the text.
WCHAR* InvertChars(WCHAR* text);
// Replaces every occurrence of from by to; returns how many were replaced.
int ReplaceChar(WCHAR* text, WCHAR from, WCHAR to);
// Counts the occurrences of c.
int CountChar(const WCHAR* text, WCHAR c);
// Copies the low byte of every unit, then a 0 (lossy on purpose: names and keys are ASCII).
// The buffer must hold the whole text; the bounded form stops at cap - 1 bytes.
void WideToNarrow(const WCHAR* src, char* dst);
void WideToNarrow(const WCHAR* src, char* dst, size_t cap);
// Widens every byte to a unit (0 to 255), then a 0. The bounded form stops at cap - 1 units.
void NarrowToWide(const char* src, WCHAR* dst);
void NarrowToWide(const char* src, WCHAR* dst, size_t cap);
