/*
 * Converts text between UTF-8 and UTF-16 and builds the two Windows conversion calls on top of it.
 * ToUtf8 and ToUtf16 decode one code point at a time, put U+FFFD in place of malformed input and
 * pass the result to an append helper. The Windows calls convert into a temporary string first,
 * then answer its size or copy it whole.
 */
#include "common/Utf.h"

#include <cstring>

#include <windows.h>

namespace host {

namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+20AC gives 2, 2 and 0x2C as its three parts and is written as E2 82 AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // U+1F600 leaves 0xF600, whose upper and lower ten bits give D83D and DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (cp >> 10));
    out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
  }
}

size_t Length16(const char16_t* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

std::string ToUtf8(const char16_t* s, size_t n) {
  std::string out;
  if (!s) return out;
  if (n == std::string::npos) n = Length16(s);
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    char32_t c = s[i];
    // The pair is joined only when its second half lies within n, so a range that cuts a pair ends
    // in U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string ToUtf16(const char* s, size_t n) {
  std::u16string out;
  if (!s) return out;
  if (n == std::string::npos) n = std::strlen(s);
  out.reserve(n);
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  size_t i = 0;
  while (i < n) {
    unsigned char b = p[i];
    char32_t cp;
    size_t len;
    if (b < 0x80) {
      cp = b;
      len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      // C0 and C1 are not accepted as lead bytes because they could only start overlong forms.
      // That is why the overlong test below has no case for two bytes.
      cp = b & 0x1F;
      len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0F;
      len = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07;
      len = 4;
    } else {
      AppendUtf16(out, 0xFFFD);
      ++i;
      continue;
    }
    size_t k = 1;
    // Stops at the first byte that is not a continuation, leaving in k the number of bytes that
    // belong together.
    for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
    bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (k < len || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      AppendUtf16(out, 0xFFFD);
      // Only those k bytes are skipped, so the byte that broke the sequence is read again: E2 82
      // 41 gives U+FFFD and then "A".
      i += k;
      continue;
    }
    AppendUtf16(out, cp);
    i += len;
  }
  return out;
}

}  // namespace host

int MultiByteToWideChar(UINT CodePage, DWORD, LPCSTR lpMultiByteStr, int cbMultiByte,
                        LPWSTR lpWideCharStr, int cchWideChar) {
  if (!lpMultiByteStr || cbMultiByte == 0 || cchWideChar < 0) return 0;
  std::u16string wide;
  if (CodePage == CP_UTF8) {
    // A negative length takes in the terminator, which then counts in the result; an explicit
    // length converts exactly that many bytes.
    wide = host::ToUtf16(lpMultiByteStr, cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1
                                                         : static_cast<size_t>(cbMultiByte));
  } else {
    // Any other code page is taken as Latin-1: one unit per byte.
    size_t n = cbMultiByte < 0 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    for (size_t i = 0; i < n; ++i) wide += static_cast<char16_t>(static_cast<unsigned char>(lpMultiByteStr[i]));
  }
  // A zero capacity asks for the size needed, and the output pointer is not touched.
  if (cchWideChar == 0) return static_cast<int>(wide.size());
  // A result that does not fit answers 0 with nothing written, never a shortened text.
  if (wide.size() > static_cast<size_t>(cchWideChar)) return 0;
  std::memcpy(lpWideCharStr, wide.data(), wide.size() * sizeof(WCHAR));
  return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT CodePage, DWORD, LPCWSTR lpWideCharStr, int cchWideChar,
                        LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR, BOOL* lpUsedDefaultChar) {
  if (lpUsedDefaultChar) *lpUsedDefaultChar = FALSE;
  if (!lpWideCharStr || cchWideChar == 0 || cbMultiByte < 0) return 0;
  size_t n = 0;
  if (cchWideChar < 0) {
    while (lpWideCharStr[n]) ++n;
    ++n;  // the terminator is converted too
  } else {
    n = static_cast<size_t>(cchWideChar);
  }
  std::string narrow;
  if (CodePage == CP_UTF8) {
    narrow = host::ToUtf8(lpWideCharStr, n);
  } else {
    for (size_t i = 0; i < n; ++i) {
      char16_t c = lpWideCharStr[i];
      // Units up to 0xFF become one byte each. Others become a question mark and set the flag, so
      // a surrogate pair gives two marks.
      narrow += c < 0x100 ? static_cast<char>(c) : '?';
      if (c >= 0x100 && lpUsedDefaultChar) *lpUsedDefaultChar = TRUE;
    }
  }
  if (cbMultiByte == 0) return static_cast<int>(narrow.size());
  if (narrow.size() > static_cast<size_t>(cbMultiByte)) return 0;
  // No terminator is added here; it is present only if it was among the converted units.
  std::memcpy(lpMultiByteStr, narrow.data(), narrow.size());
  return static_cast<int>(narrow.size());
}
