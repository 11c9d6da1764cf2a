#include "Params.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>
#include <unordered_map>

#include "ResultCodes.h"
#include "WideText.h"

namespace {

// Only this many characters of a value take part in a floating conversion.
const size_t kMaxFloatChars = 259;

inline bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }
inline bool IsLineEnd(BYTE b) { return b == 0 || b == '\n' || b == '\r'; }

// The name of a "[ SECTION ]" line: blanks anywhere are left out, and whatever follows the
// first ']' does not count.
template <class Unit>
bool SectionName(const Unit* line, size_t length, std::u16string* name) {
  if (length <= 2) return false;
  bool opened = false;
  for (size_t i = 0; i < length; ++i) {
    const WCHAR c = line[i];
    if (IsBlank(c)) continue;
    if (!opened) {
      if (c != u'[') return false;
      opened = true;
      continue;
    }
    if (c == u']') return true;
    name->push_back(c);
  }
  return false;
}

// The name is case-sensitive.
bool MatchSection(const WCHAR* line, size_t length, const WCHAR* name, size_t nameLength) {
  std::u16string found;
  return SectionName(line, length, &found) && found.compare(0, std::u16string::npos, name, nameLength) == 0;
}

// "KEY = ...": blanks anywhere before the '=' are ignored; a '/' or ';' before it makes the
// line a comment.
bool MatchKey(const WCHAR* line, size_t length, const WCHAR* key, size_t keyLength, size_t* pEqual) {
  if (length < keyLength || length <= 1) return false;
  size_t matched = 0;
  for (size_t i = 0; i < length; ++i) {
    const WCHAR c = line[i];
    if (IsBlank(c)) continue;
    if (c == u'/' || c == u';') return false;
    if (c == u'=') {
      if (matched != keyLength) return false;
      *pEqual = i;
      return true;
    }
    if (matched >= keyLength || c != key[matched]) return false;
    ++matched;
  }
  return false;
}

// atoi on the low byte of each unit, with wrap-around instead of undefined overflow.
int ParseInt(const WCHAR* value) {
  size_t i = 0;
  auto narrow = [&](size_t k) { return (unsigned char)(value[k] & 0xFF); };
  while (value[i]) {
    const unsigned char c = narrow(i);
    if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') break;
    ++i;
  }
  bool negative = false;
  if (value[i] && (narrow(i) == '-' || narrow(i) == '+')) {
    negative = narrow(i) == '-';
    ++i;
  }
  uint32_t result = 0;
  while (value[i] && narrow(i) >= '0' && narrow(i) <= '9') {
    result = result * 10u + (uint32_t)(narrow(i) - '0');
    ++i;
  }
  if (negative) result = 0u - result;
  return (int)(int32_t)result;
}

locale_t ClassicNumericLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
  return locale;
}

// atof with '.' as the decimal point whatever the process locale.
double ParseDouble(const WCHAR* value) {
  char narrow[kMaxFloatChars + 1];
  size_t n = 0;
  for (; value[n] && n < kMaxFloatChars; ++n) narrow[n] = (char)(value[n] & 0xFF);
  narrow[n] = 0;
  const locale_t locale = ClassicNumericLocale();
  if (!locale) return 0.0;
  return strtod_l(narrow, nullptr, locale);
}

float ToFloat(double d) {
  // Out-of-range narrowing is undefined; an overflow reads as an infinity.
  if (d > (double)FLT_MAX) return HUGE_VALF;
  if (d < -(double)FLT_MAX) return -HUGE_VALF;
  return (float)d;
}

// "X:" or a leading separator, or any ".." component (blanks after it included): such a value
// would leave the data folder.
bool IsUnsafePath(const WCHAR* value) {
  if (value[0] == u'/' || value[0] == u'\\') return true;
  if (value[0] && value[1] == u':') return true;
  const WCHAR* component = value;
  for (const WCHAR* p = value;; ++p) {
    if (*p == 0 || *p == u'/' || *p == u'\\') {
      const WCHAR* end = p;
      while (end > component && IsBlank(end[-1])) --end;
      if (end - component == 2 && component[0] == u'.' && component[1] == u'.') return true;
      if (*p == 0) return false;
      component = p + 1;
    }
  }
}

void WriteJoined(WCHAR* out, UINT capacity, const WCHAR* prefix, const WCHAR* text) {
  if (!out || capacity == 0) return;
  out[0] = 0;
  if (prefix) StrCopyW(out, capacity, prefix);
  StrCatW(out, capacity, text ? text : u"");
}

// Calls visit(line, kept length, position after the line end) for each line from pos that has
// its line end, until visit answers true (then true). Of an overlong line the first
// PARAMS_MAX_LINE characters are kept and the rest up to its line end is dropped; a last line
// without its line end is never examined.
template <class Visit>
bool ForEachLine(const BYTE* pText, DWORD dwLength, DWORD pos, Visit visit) {
  while (pos < dwLength) {
    const DWORD begin = pos;
    while (pos < dwLength && !IsLineEnd(pText[pos])) ++pos;
    if (pos == dwLength) return false;
    const size_t length = std::min<size_t>(pos - begin, PARAMS_MAX_LINE);
    ++pos;
    if (visit(pText + begin, length, pos)) return true;
  }
  return false;
}

// The key's line among the lines from pos; with bInSection false, after the section's header.
// The value (blanks after '=' skipped, the rest of the line kept) goes to pszValue, the index
// of the '=' to *piEqualPos and the line, with its line-end character, to pszLine.
bool ScanLines(const BYTE* pText, DWORD dwLength, DWORD pos, bool bInSection, const WCHAR* section, const WCHAR* key,
               WCHAR* pszValue, int* piEqualPos, WCHAR* pszLine) {
  const size_t sectionLength = StrLenW(section);
  const size_t keyLength = StrLenW(key);
  bool found = false;
  ForEachLine(pText, dwLength, pos, [&](const BYTE* bytes, size_t length, DWORD next) {
    if (length == 0) return false;  // empty line, or the LF of a CR LF pair
    for (size_t i = 0; i < length; ++i) pszLine[i] = bytes[i];
    pszLine[length] = pText[next - 1];
    pszLine[length + 1] = 0;
    if (bInSection && pszLine[0] == u'[') return true;
    if (!bInSection) {
      bInSection = MatchSection(pszLine, length, section, sectionLength);
      return false;
    }
    size_t equal = 0;
    if (!MatchKey(pszLine, length, key, keyLength, &equal)) return false;
    size_t i = equal + 1;
    while (i < length && IsBlank(pszLine[i])) ++i;
    size_t n = 0;
    for (; i < length && n < PARAMS_BUFFER_SIZE - 1; ++i) pszValue[n++] = pszLine[i];
    pszValue[n] = 0;
    if (piEqualPos) *piEqualPos = (int)equal;
    found = true;
    return true;
  });
  return found;
}

}  // namespace

CParams::~CParams() = default;
HRESULT CParams::Reserved9() { return K_FAIL; }
HRESULT CParams::Reserved10() { return K_FAIL; }
HRESULT CParams::Reserved11() { return K_FAIL; }
HRESULT CParams::Reserved12() { return K_FAIL; }
HRESULT CParams::Reserved13() { return K_FAIL; }
HRESULT CParams::Reserved14() { return K_FAIL; }
HRESULT CParams::Reserved15() { return K_FAIL; }

CParamsFromAddress::CParamsFromAddress() : m_pText(nullptr), m_dwLength(0) {}
CParamsFromAddress::CParamsFromAddress(const BYTE* pText, DWORD dwLength)
    : m_pText(pText), m_dwLength(pText ? dwLength : 0) {}
CParamsFromAddress::~CParamsFromAddress() = default;

bool CParamsFromAddress::Find(const BYTE* pText, DWORD dwLength, const WCHAR* section, const WCHAR* key,
                              WCHAR* pszValue, int* piEqualPos, WCHAR* pszLine) const {
  if (!pText || dwLength == 0 || !section || !key || !pszValue || !pszLine) return false;
  if (pText == m_pText && dwLength == m_dwLength) {
    DWORD start = 0;
    if (!FindSectionStart(section, &start)) return false;
    return ScanLines(pText, dwLength, start, true, section, key, pszValue, piEqualPos, pszLine);
  }
  return ScanLines(pText, dwLength, 0, false, section, key, pszValue, piEqualPos, pszLine);
}

// The text's section headers by name, each with the position of the line after it; of a name
// given twice the first counts, as a scan from the start stops at it.
class CParamsFromAddress::SectionStarts {
 public:
  SectionStarts(const BYTE* pText, DWORD dwLength) : m_pText(pText), m_dwLength(dwLength) {
    ForEachLine(pText, dwLength, 0, [&](const BYTE* line, size_t length, DWORD next) {
      std::u16string name;
      if (SectionName(line, length, &name)) m_starts.emplace(std::move(name), next);
      return false;
    });
  }
  bool IsFor(const BYTE* pText, DWORD dwLength) const { return pText == m_pText && dwLength == m_dwLength; }
  bool Find(const WCHAR* section, DWORD* pdwStart) const {
    const auto it = m_starts.find(std::u16string(section));
    if (it == m_starts.end()) return false;
    *pdwStart = it->second;
    return true;
  }

 private:
  const BYTE* m_pText;
  DWORD m_dwLength;
  std::unordered_map<std::u16string, DWORD> m_starts;
};

bool CParamsFromAddress::FindSectionStart(const WCHAR* section, DWORD* pdwStart) const {
  std::lock_guard<std::mutex> hold(m_sectionsLock);
  if (!m_pSections || !m_pSections->IsFor(m_pText, m_dwLength))
    m_pSections.reset(new SectionStarts(m_pText, m_dwLength));
  return m_pSections->Find(section, pdwStart);
}

bool CParamsFromAddress::FindValue(const WCHAR* section, const WCHAR* key, WCHAR* pszValue) const {
  WCHAR line[PARAMS_BUFFER_SIZE];
  int equal = 0;
  return Find(m_pText, m_dwLength, section, key, pszValue, &equal, line);
}

bool CParamsFromAddress::GetBool(const WCHAR* section, const WCHAR* key, bool bDefault) const {
  WCHAR value[PARAMS_BUFFER_SIZE];
  if (!FindValue(section, key, value) || !value[0]) return bDefault;
  return ParseInt(value) != 0;
}

BYTE CParamsFromAddress::GetByte(const WCHAR* section, const WCHAR* key, BYTE byDefault) const {
  WCHAR value[PARAMS_BUFFER_SIZE];
  if (!FindValue(section, key, value) || !value[0]) return byDefault;
  return (BYTE)((uint32_t)ParseInt(value) & 0xFFu);
}

SHORT CParamsFromAddress::GetShort(const WCHAR* section, const WCHAR* key, SHORT sDefault) const {
  WCHAR value[PARAMS_BUFFER_SIZE];
  if (!FindValue(section, key, value) || !value[0]) return sDefault;
  return (SHORT)(uint16_t)((uint32_t)ParseInt(value) & 0xFFFFu);
}

int CParamsFromAddress::GetInt(const WCHAR* section, const WCHAR* key, int iDefault) const {
  WCHAR value[PARAMS_BUFFER_SIZE];
  if (!FindValue(section, key, value) || !value[0]) return iDefault;
  return ParseInt(value);
}

float CParamsFromAddress::GetFloat(const WCHAR* section, const WCHAR* key, float fDefault) const {
  WCHAR value[PARAMS_BUFFER_SIZE];
  if (!FindValue(section, key, value) || !value[0]) return fDefault;
  return ToFloat(ParseDouble(value));
}

double CParamsFromAddress::GetDouble(const WCHAR* section, const WCHAR* key, double dDefault) const {
  WCHAR value[PARAMS_BUFFER_SIZE];
  if (!FindValue(section, key, value) || !value[0]) return dDefault;
  return ParseDouble(value);
}

HRESULT CParamsFromAddress::GetString(const WCHAR* section, const WCHAR* key, const WCHAR* pszDefault,
                                      WCHAR* pszOut, UINT capacity) const {
  WCHAR value[PARAMS_BUFFER_SIZE];
  if (FindValue(section, key, value)) {
    WriteJoined(pszOut, capacity, nullptr, value);
    return K_OK;
  }
  WriteJoined(pszOut, capacity, nullptr, pszDefault);
  return K_FAIL;
}

HRESULT CParamsFromAddress::GetPath(const WCHAR* section, const WCHAR* key, const WCHAR* pszDefault,
                                    WCHAR* pszOut, UINT capacity, const WCHAR* pszPrefix) const {
  WCHAR value[PARAMS_BUFFER_SIZE];
  if (FindValue(section, key, value) && value[0] && !IsUnsafePath(value)) {
    WriteJoined(pszOut, capacity, pszPrefix, value);
    return K_OK;
  }
  // Callers rely on an empty default leaving their buffer as it was.
  if (pszDefault && pszDefault[0]) WriteJoined(pszOut, capacity, pszPrefix, pszDefault);
  return K_FAIL;
}
