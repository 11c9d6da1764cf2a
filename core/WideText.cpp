#include "WideText.h"

#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

// ---- length, copy, compare, search --------------------------------------------------------

size_t StrLenW(const WCHAR* s) {
  if (!s) return 0;
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

WCHAR* StrCopyW(WCHAR* dst, size_t cap, const WCHAR* src) {
  if (!dst || cap == 0) return dst;
  size_t n = 0;
  if (src) {
    while (n + 1 < cap && src[n]) {
      dst[n] = src[n];
      ++n;
    }
  }
  dst[n] = 0;
  return dst;
}

WCHAR* StrCatW(WCHAR* dst, size_t cap, const WCHAR* src) {
  if (!dst || cap == 0) return dst;
  size_t n = 0;
  while (n < cap && dst[n]) ++n;
  if (n == cap) {
    // No terminator inside the buffer: end the text at the buffer's end rather than run past it.
    dst[cap - 1] = 0;
    return dst;
  }
  StrCopyW(dst + n, cap - n, src);
  return dst;
}

namespace {

inline WCHAR FoldAscii(WCHAR c) { return (c >= u'A' && c <= u'Z') ? (WCHAR)(c + 32) : c; }

template <bool Fold>
int CompareUnits(const WCHAR* a, const WCHAR* b, size_t n) {
  static const WCHAR kEmpty[1] = {0};
  if (!a) a = kEmpty;
  if (!b) b = kEmpty;
  for (size_t i = 0; i < n; ++i) {
    WCHAR ca = Fold ? FoldAscii(a[i]) : a[i];
    WCHAR cb = Fold ? FoldAscii(b[i]) : b[i];
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
  return 0;
}

}  // namespace

int StrCmpW(const WCHAR* a, const WCHAR* b) { return CompareUnits<false>(a, b, SIZE_MAX); }
int StrNCmpW(const WCHAR* a, const WCHAR* b, size_t n) { return CompareUnits<false>(a, b, n); }
int StrICmpW(const WCHAR* a, const WCHAR* b) { return CompareUnits<true>(a, b, SIZE_MAX); }
int StrNICmpW(const WCHAR* a, const WCHAR* b, size_t n) { return CompareUnits<true>(a, b, n); }

WCHAR* StrChrW(const WCHAR* s, WCHAR c) {
  if (!s) return nullptr;
  for (;; ++s) {
    if (*s == c) return const_cast<WCHAR*>(s);
    if (!*s) return nullptr;
  }
}

WCHAR* StrRChrW(const WCHAR* s, WCHAR c) {
  if (!s) return nullptr;
  const WCHAR* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return const_cast<WCHAR*>(found);
  }
}

WCHAR* StrStrW(const WCHAR* s, const WCHAR* sub) {
  if (!s) return nullptr;
  if (!sub || !*sub) return const_cast<WCHAR*>(s);
  for (; *s; ++s) {
    size_t i = 0;
    while (sub[i] && s[i] == sub[i]) ++i;
    if (!sub[i]) return const_cast<WCHAR*>(s);
  }
  return nullptr;
}

// ---- UTF-8 ------------------------------------------------------------------------------

size_t WideToUtf8(const WCHAR* src, char* dst, size_t cap) {
  if (!dst || cap == 0) return 0;
  dst[0] = 0;
  if (!src || !*src) return 0;
  int size = WideCharToMultiByte(CP_UTF8, 0, src, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return 0;
  std::string bytes((size_t)size, '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, src, -1, &bytes[0], size, nullptr, nullptr) != size) return 0;
  size_t n = (size_t)size - 1;
  if (n > cap - 1) {
    n = cap - 1;
    // Back off to the start of the sequence that did not fit.
    while (n > 0 && ((unsigned char)bytes[n] & 0xC0) == 0x80) --n;
  }
  bytes.copy(dst, n);
  dst[n] = 0;
  return n;
}

size_t Utf8ToWide(const char* src, WCHAR* dst, size_t cap) {
  if (!dst || cap == 0) return 0;
  dst[0] = 0;
  if (!src || !*src) return 0;
  int size = MultiByteToWideChar(CP_UTF8, 0, src, -1, nullptr, 0);
  if (size <= 1) return 0;
  std::u16string units((size_t)size, u'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, src, -1, &units[0], size) != size) return 0;
  size_t n = (size_t)size - 1;
  if (n > cap - 1) {
    n = cap - 1;
    // Never keep the first half of a surrogate pair.
    if (n > 0 && units[n] >= 0xDC00 && units[n] <= 0xDFFF && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF) --n;
  }
  units.copy(dst, n);
  dst[n] = 0;
  return n;
}

// ---- the formatter ----------------------------------------------------------------------

namespace {

// Bounded output: keeps room for the terminator and remembers when something was cut.
class Output {
 public:
  Output(WCHAR* dst, size_t cap) : m_dst(dst), m_cap(cap) {}

  bool Full() const { return m_full; }
  size_t Count() const { return m_count; }

  void Put(WCHAR c) {
    if (m_full) return;
    if (m_count + 1 >= m_cap) {
      m_full = true;
      return;
    }
    m_dst[m_count++] = c;
  }
  void Repeat(WCHAR c, size_t n) {
    for (size_t i = 0; i < n && !m_full; ++i) Put(c);
  }
  void PutAscii(const char* s, size_t n) {
    for (size_t i = 0; i < n && !m_full; ++i) Put((WCHAR)(unsigned char)s[i]);
  }
  void PutUnits(const WCHAR* s, size_t n) {
    for (size_t i = 0; i < n && !m_full; ++i) Put(s[i]);
  }

  size_t Finish() {
    // A cut text must not end with the first half of a surrogate pair.
    if (m_full && m_count > 0 && m_dst[m_count - 1] >= 0xD800 && m_dst[m_count - 1] <= 0xDBFF) --m_count;
    m_dst[m_count] = 0;
    return m_count;
  }

 private:
  WCHAR* m_dst;
  size_t m_cap;
  size_t m_count = 0;
  bool m_full = false;
};

// Keeps absurd widths and precisions from costing time or memory; no real text comes near.
const int kMaxField = 1 << 16;

struct FieldFormat {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool zero = false;
  bool alt = false;
  int width = 0;
  int precision = -1;
  enum Size { kDefault, kChar, kShort, kLong, kLongLong, kPointer, kWide } size = kDefault;
};

// prefix (sign, "0x"), then zeros, then body, padded to the width as the flags ask.
void Emit(Output& out, const FieldFormat& field, const char* prefix, size_t prefixLen, size_t zeros, const WCHAR* body,
          size_t bodyLen, bool zeroPadAllowed) {
  size_t total = prefixLen + zeros + bodyLen;
  size_t pad = (size_t)field.width > total ? (size_t)field.width - total : 0;
  if (field.left) {
    out.PutAscii(prefix, prefixLen);
    out.Repeat(u'0', zeros);
    out.PutUnits(body, bodyLen);
    out.Repeat(u' ', pad);
  } else if (field.zero && zeroPadAllowed) {
    out.PutAscii(prefix, prefixLen);
    out.Repeat(u'0', zeros + pad);
    out.PutUnits(body, bodyLen);
  } else {
    out.Repeat(u' ', pad);
    out.PutAscii(prefix, prefixLen);
    out.Repeat(u'0', zeros);
    out.PutUnits(body, bodyLen);
  }
}

void EmitAscii(Output& out, const FieldFormat& field, const char* prefix, size_t prefixLen, size_t zeros, const char* body,
               size_t bodyLen, bool zeroPadAllowed) {
  // Bodies here are digits: widen them once.
  WCHAR wide[72];
  for (size_t i = 0; i < bodyLen; ++i) wide[i] = (WCHAR)(unsigned char)body[i];
  Emit(out, field, prefix, prefixLen, zeros, wide, bodyLen, zeroPadAllowed);
}

void FormatInteger(Output& out, const FieldFormat& field, WCHAR conv, uint64_t magnitude, bool negative) {
  char digits[72];
  size_t n = 0;
  unsigned base = (conv == u'x' || conv == u'X') ? 16 : (conv == u'o' ? 8 : 10);
  const char* alphabet = conv == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[72];
  for (uint64_t v = magnitude; v; v /= base) reversed[n++] = alphabet[v % base];
  for (size_t i = 0; i < n; ++i) digits[i] = reversed[n - 1 - i];
  // The default precision is 1; an explicit 0 prints nothing for the value 0.
  size_t precision = field.precision < 0 ? 1 : (size_t)field.precision;
  size_t zeros = precision > n ? precision - n : 0;

  char prefix[3];
  size_t prefixLen = 0;
  if (conv == u'd' || conv == u'i') {
    if (negative)
      prefix[prefixLen++] = '-';
    else if (field.plus)
      prefix[prefixLen++] = '+';
    else if (field.space)
      prefix[prefixLen++] = ' ';
  } else if (field.alt && magnitude != 0 && base == 16) {
    prefix[prefixLen++] = '0';
    prefix[prefixLen++] = conv == u'X' ? 'X' : 'x';
  } else if (field.alt && base == 8 && zeros == 0) {
    zeros = 1;
  }
  // With a precision the '0' flag is ignored, as in C.
  EmitAscii(out, field, prefix, prefixLen, zeros, digits, n, field.precision < 0);
}

locale_t ClassicLocale() {
  static locale_t classic = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  return classic;
}

void FormatFloat(Output& out, const FieldFormat& field, WCHAR conv, double value) {
  char format[16];
  size_t f = 0;
  format[f++] = '%';
  if (field.plus) format[f++] = '+';
  if (field.space) format[f++] = ' ';
  if (field.alt) format[f++] = '#';
  format[f++] = '.';
  format[f++] = '*';
  format[f++] = (char)conv;
  format[f] = 0;
  int precision = field.precision < 0 ? 6 : field.precision;

  // The decimal point is always '.', whatever locale the process runs in.
  locale_t classic = ClassicLocale();
  locale_t previous = classic ? uselocale(classic) : (locale_t)0;
  char small[128];
  std::string large;
  const char* text = small;
  int len = snprintf(small, sizeof small, format, precision, value);
  if (len >= (int)sizeof small) {
    large.resize((size_t)len + 1);
    snprintf(&large[0], large.size(), format, precision, value);
    text = large.data();
  }
  if (classic) uselocale(previous);
  if (len < 0) return;

  size_t prefixLen = 0;
  if (text[0] == '-' || text[0] == '+' || text[0] == ' ') prefixLen = 1;
  if ((conv == u'a' || conv == u'A') && text[prefixLen] == '0' && (text[prefixLen + 1] == 'x' || text[prefixLen + 1] == 'X'))
    prefixLen += 2;
  bool finite = std::isfinite(value);
  size_t bodyLen = (size_t)len - prefixLen;
  std::u16string body(bodyLen, u'\0');
  for (size_t i = 0; i < bodyLen; ++i) body[i] = (WCHAR)(unsigned char)text[prefixLen + i];
  Emit(out, field, text, prefixLen, 0, body.data(), bodyLen, finite);
}

// The argument of %s / %S: wide or 8-bit (taken as UTF-8).
void FormatText(Output& out, const FieldFormat& field, bool wide, const void* arg) {
  static const WCHAR kNull[] = u"(null)";
  const WCHAR* units = kNull;
  std::u16string converted;
  if (arg && wide) {
    units = static_cast<const WCHAR*>(arg);
  } else if (arg) {
    const char* narrow = static_cast<const char*>(arg);
    if (*narrow) {
      int size = MultiByteToWideChar(CP_UTF8, 0, narrow, -1, nullptr, 0);
      if (size > 1) {
        converted.resize((size_t)size);
        MultiByteToWideChar(CP_UTF8, 0, narrow, -1, &converted[0], size);
        converted.resize((size_t)size - 1);
      }
    }
    units = converted.c_str();
  }
  // The precision is a maximum count of units; the text is not read past it.
  size_t n = 0;
  size_t limit = field.precision < 0 ? SIZE_MAX : (size_t)field.precision;
  while (n < limit && units[n]) ++n;
  Emit(out, field, "", 0, 0, units, n, false);
}

// Flags of a field: - + space 0 #.
const WCHAR* ReadFlags(const WCHAR* p, FieldFormat* field) {
  for (;; ++p) {
    if (*p == u'-')
      field->left = true;
    else if (*p == u'+')
      field->plus = true;
    else if (*p == u' ')
      field->space = true;
    else if (*p == u'0')
      field->zero = true;
    else if (*p == u'#')
      field->alt = true;
    else
      return p;
  }
}

// Digits up to kMaxField, for a width or a precision.
const WCHAR* ReadBoundedNumber(const WCHAR* p, int* value) {
  while (*p >= u'0' && *p <= u'9') {
    if (*value < kMaxField) *value = *value * 10 + (*p - u'0');
    ++p;
  }
  if (*value > kMaxField) *value = kMaxField;
  return p;
}

// The width: digits, or * from the arguments (a negative one aligns left).
const WCHAR* ReadWidth(const WCHAR* p, FieldFormat* field, va_list* ap) {
  if (*p != u'*') return ReadBoundedNumber(p, &field->width);
  int w = va_arg(*ap, int);
  if (w < 0) {
    field->left = true;
    w = w == INT32_MIN ? kMaxField : -w;
  }
  field->width = w > kMaxField ? kMaxField : w;
  return p + 1;
}

// The precision after a '.': digits, or * from the arguments (a negative one is none).
const WCHAR* ReadPrecision(const WCHAR* p, FieldFormat* field, va_list* ap) {
  if (*p != u'.') return p;
  ++p;
  field->precision = 0;
  if (*p != u'*') return ReadBoundedNumber(p, &field->precision);
  int v = va_arg(*ap, int);
  field->precision = v < 0 ? -1 : (v > kMaxField ? kMaxField : v);
  return p + 1;
}

// The length: h hh l ll L w I I32 I64 (l is 32 bits, as a Windows LONG).
const WCHAR* ReadLength(const WCHAR* p, FieldFormat* field) {
  if (p[0] == u'h' && p[1] == u'h') {
    field->size = FieldFormat::kChar;
    return p + 2;
  }
  if (p[0] == u'h') {
    field->size = FieldFormat::kShort;
    return p + 1;
  }
  if (p[0] == u'l' && p[1] == u'l') {
    field->size = FieldFormat::kLongLong;
    return p + 2;
  }
  if (p[0] == u'l' || p[0] == u'w') {
    field->size = FieldFormat::kWide;  // 32-bit for numbers, wide for texts
    return p + 1;
  }
  if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
    field->size = FieldFormat::kLongLong;
    return p + 3;
  }
  if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
    field->size = FieldFormat::kLong;
    return p + 3;
  }
  if (p[0] == u'I' || p[0] == u'z' || p[0] == u't' || p[0] == u'j') {
    field->size = FieldFormat::kPointer;
    return p + 1;
  }
  // long double is double on Windows: the argument is read as a double.
  if (p[0] == u'L') return p + 1;
  return p;
}

int64_t SignedArgument(const FieldFormat& field, va_list* ap) {
  if (field.size == FieldFormat::kLongLong || field.size == FieldFormat::kPointer) return va_arg(*ap, int64_t);
  if (field.size == FieldFormat::kShort) return (int16_t)va_arg(*ap, int);
  if (field.size == FieldFormat::kChar) return (int8_t)va_arg(*ap, int);
  return (int32_t)va_arg(*ap, int);
}

uint64_t UnsignedArgument(const FieldFormat& field, va_list* ap) {
  if (field.size == FieldFormat::kLongLong || field.size == FieldFormat::kPointer) return va_arg(*ap, uint64_t);
  if (field.size == FieldFormat::kShort) return (uint16_t)va_arg(*ap, unsigned);
  if (field.size == FieldFormat::kChar) return (uint8_t)va_arg(*ap, unsigned);
  return (uint32_t)va_arg(*ap, unsigned);
}

// One conversion with its argument; false for an unknown one (or %n, which is never
// honoured), which reads no argument.
bool FormatConversion(Output& out, const FieldFormat& field, WCHAR conv, va_list* ap) {
  switch (conv) {
    case u'd':
    case u'i': {
      const int64_t v = SignedArgument(field, ap);
      FormatInteger(out, field, conv, v < 0 ? (uint64_t)0 - (uint64_t)v : (uint64_t)v, v < 0);
      return true;
    }
    case u'u':
    case u'x':
    case u'X':
    case u'o':
      FormatInteger(out, field, conv, UnsignedArgument(field, ap), false);
      return true;
    case u'p': {
      FieldFormat pointer = field;
      pointer.precision = (int)(sizeof(void*) * 2);
      pointer.alt = false;
      FormatInteger(out, pointer, u'X', (uint64_t)(uintptr_t)va_arg(*ap, void*), false);
      return true;
    }
    case u'c':
    case u'C': {
      // In a wide format %c is a wide unit and %C an 8-bit one; h and l/w choose explicitly.
      bool wide = field.size == FieldFormat::kWide || (field.size != FieldFormat::kShort && conv == u'c');
      unsigned v = va_arg(*ap, unsigned);
      WCHAR unit = wide ? (WCHAR)v : (WCHAR)(unsigned char)v;
      Emit(out, field, "", 0, 0, &unit, 1, false);
      return true;
    }
    case u's':
    case u'S': {
      bool wide = field.size == FieldFormat::kWide || (field.size != FieldFormat::kShort && conv == u's');
      FormatText(out, field, wide, va_arg(*ap, const void*));
      return true;
    }
    case u'f':
    case u'F':
    case u'e':
    case u'E':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
      FormatFloat(out, field, conv, va_arg(*ap, double));
      return true;
    case u'%':
      out.Put(u'%');
      return true;
    default:
      return false;
  }
}

}  // namespace

size_t FormatW(WCHAR* dst, size_t cap, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  size_t n = VFormatW(dst, cap, format, args);
  va_end(args);
  return n;
}

size_t VFormatW(WCHAR* dst, size_t cap, const WCHAR* format, va_list args) {
  if (!dst || cap == 0) return 0;
  Output out(dst, cap);
  if (!format) return out.Finish();
  va_list ap;
  va_copy(ap, args);

  const WCHAR* p = format;
  while (*p && !out.Full()) {
    if (*p != u'%') {
      out.Put(*p++);
      continue;
    }
    const WCHAR* start = p++;
    FieldFormat field;
    p = ReadFlags(p, &field);
    p = ReadWidth(p, &field, &ap);
    p = ReadPrecision(p, &field, &ap);
    p = ReadLength(p, &field);
    const WCHAR conv = *p;
    // A field cut by the end of the format, or an unknown one, is kept as written.
    if (!conv) {
      out.PutUnits(start, (size_t)(p - start));
      continue;
    }
    if (!FormatConversion(out, field, conv, &ap)) out.PutUnits(start, (size_t)(p + 1 - start));
    ++p;
  }
  va_end(ap);
  return out.Finish();
}
