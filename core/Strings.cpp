/*
 * Scans and edits terminated texts in place or copies them between 8-bit and 16-bit units, without
 * allocating. Null texts are tolerated throughout, and the unbounded conversions run through the
 * bounded ones with SIZE_MAX as capacity.
 */
#include "Strings.h"

#include <cstdint>

size_t StrLenA(const char* text) {
  if (!text) return 0;
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

WCHAR* CutAtLastChar(WCHAR* text, WCHAR c) {
  if (!text) return nullptr;
  WCHAR* last = nullptr;
  // The comparison precedes the end test, so searching for 0 finds the terminator itself.
  for (WCHAR* p = text;; ++p) {
    if (*p == c) last = p;
    if (!*p) break;
  }
  if (last) *last = 0;
  return last;
}

const WCHAR* GetFileNamePart(const WCHAR* path) {
  if (!path) return nullptr;
  const WCHAR* afterBackslash = nullptr;
  const WCHAR* afterSlash = nullptr;
  for (const WCHAR* p = path; *p; ++p) {
    if (*p == u'\\')
      afterBackslash = p + 1;
    else if (*p == u'/')
      afterSlash = p + 1;
  }
  // A backslash wins even when a slash comes later: a\b/c gives b/c.
  if (afterBackslash) return afterBackslash;
  if (afterSlash) return afterSlash;
  return path;
}

WCHAR* GetFileNamePart(WCHAR* path) {
  return const_cast<WCHAR*>(GetFileNamePart(static_cast<const WCHAR*>(path)));
}

WCHAR* InvertChars(WCHAR* text) {
  if (!text) return nullptr;
  WCHAR* p = text;
  for (; *p; ++p) *p = (WCHAR)~*p;
  return p;
}

int ReplaceChar(WCHAR* text, WCHAR from, WCHAR to) {
  // Replacing the terminator would run the text into whatever follows it.
  if (!text || from == 0) return 0;
  int count = 0;
  // The end is found first so that replacing by 0 still reaches every occurrence.
  WCHAR* end = text;
  while (*end) ++end;
  for (WCHAR* p = text; p < end; ++p) {
    if (*p == from) {
      *p = to;
      ++count;
    }
  }
  return count;
}

int CountChar(const WCHAR* text, WCHAR c) {
  if (!text || c == 0) return 0;
  int count = 0;
  for (const WCHAR* p = text; *p; ++p)
    if (*p == c) ++count;
  return count;
}

void WideToNarrow(const WCHAR* src, char* dst) { WideToNarrow(src, dst, SIZE_MAX); }

void WideToNarrow(const WCHAR* src, char* dst, size_t cap) {
  if (!dst || cap == 0) return;
  size_t n = 0;
  // Testing n + 1 keeps one place for the terminator: a capacity of 4 takes three characters. A
  // null source yields an empty text.
  if (src)
    for (; src[n] && n + 1 < cap; ++n) dst[n] = (char)(src[n] & 0xFF);
  dst[n] = 0;
}

void NarrowToWide(const char* src, WCHAR* dst) { NarrowToWide(src, dst, SIZE_MAX); }

void NarrowToWide(const char* src, WCHAR* dst, size_t cap) {
  if (!dst || cap == 0) return;
  size_t n = 0;
  // The unsigned cast prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9, where char is
  // signed.
  if (src)
    for (; src[n] && n + 1 < cap; ++n) dst[n] = (WCHAR)(unsigned char)src[n];
  dst[n] = 0;
}
