/*
 * Loads the game's texts for one language, serves them by index, and translates text between
 * characters and the units of a character-set font. A load joins two tables, the language's own
 * and its commons, into one text block and one offset array, which GetString reads. OnRawSymbols
 * has to fill m_awSymbols first, because the translation methods and the line-break rules share
 * it. FindLanguages settles m_nLanguage on a language that is present, and OnRawLanguage called
 * with LANGUAGE_NONE then loads that one.
 */
#include "StringsManager.h"

#include <cstring>
#include <new>

#include "Log.h"
#include "ManagedWorld.h"
#include "ResultCodes.h"
#include "Stream.h"
#include "TextTable.h"
#include "WideText.h"

// The position in this array is the language index used by kLangIds, m_abAvailable and
// m_nLanguage, so moving or inserting a row means renumbering kLangIds as well.
const LanguageInfo g_aLanguages[LANGUAGE_COUNT] = {
    {u"en", 1, 0},    {u"fr", 1, 0}, {u"es", 1, 0}, {u"de", 1, 0}, {u"it", 1, 0}, {u"jp", 4, 1},
    {u"ch", 8, 1},    {u"ko", 0x10, 1}, {u"ru", 2, 0}, {u"nl", 1, 0}, {u"pt", 1, 0}, {u"sv", 1, 0},
};

namespace {

const WCHAR kMissingString[] = u"MISSING STRING !!!";
const WCHAR kSymbolsFile[] = u"_symbols.utf8.indexed.ucs2.raw";
const DWORD kSymbolCount = 257;

struct LangIdMap {
  LANGID id;
  int language;
};

// Maps Windows language ids to rows of g_aLanguages. The low ten bits of an id are the primary
// language and the rest the region: 1036 and 2060 are both language 12 and both give 1, "fr". Ids
// are matched whole, so a region has to be listed to be found.
const LangIdMap kLangIds[] = {
    {4, 6},     {1028, 6},  {2052, 6},  {3076, 6},  {4100, 6},
    {7, 3},     {1031, 3},  {2055, 3},  {3079, 3},  {4103, 3},  {5127, 3},
    {10, 2},    {1034, 2},  {2058, 2},  {3082, 2},  {4106, 2},  {5130, 2},  {6154, 2},  {7178, 2},
    {8202, 2},  {9226, 2},  {10250, 2}, {11274, 2}, {12298, 2}, {13322, 2}, {14346, 2}, {15370, 2},
    {16394, 2}, {17418, 2}, {18442, 2}, {19466, 2}, {20490, 2},
    {12, 1},    {1036, 1},  {2060, 1},  {3084, 1},  {4108, 1},  {5132, 1},
    {16, 4},    {1040, 4},  {2064, 4},
    {17, 5},    {1041, 5},
    {18, 7},    {1042, 7},
    {25, 8},    {1049, 8},
    {1043, 9},
    {1046, 10}, {2070, 10},
    {1053, 11}, {2077, 11},
};

// Maps the kept characters to themselves and the other codes below 256 to a space: 65 stays 65,
// while 7 becomes 32.
struct BuiltinTable {
  WORD symbols[257];
  BuiltinTable() {
    for (int c = 0; c < 256; ++c) symbols[c] = 32;
    auto keep = [this](int from, int to) {
      for (int c = from; c <= to; ++c) symbols[c] = (WORD)c;
    };
    keep(10, 10);
    keep(13, 13);
    keep(32, 126);
    keep(161, 163);
    keep(165, 165);
    keep(167, 167);
    keep(169, 169);
    keep(171, 171);
    keep(174, 174);
    keep(176, 179);
    keep(181, 181);
    keep(185, 255);
    symbols[256] = 0;
  }
};

const BuiltinTable g_builtin;

CManagedWorld* WorldOf(SharedInfos* si) { return si ? static_cast<CManagedWorld*>(si->m_pWorld) : nullptr; }

void Discard(CStream* stream) {
  if (!stream) return;
  stream->Close();
  delete stream;
}

}  // namespace

CStringsManager::CStringsManager(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos),
      m_pText(nullptr),
      m_pOffsets(nullptr),
      m_nCount(0),
      m_nCommonCount(0),
      m_nLanguage(GetSystemLanguage()),
      m_abAvailable(),
      m_nAvailable(0),
      m_awSymbols(),
      m_szNoBreakAfter(),
      m_szNoBreakBefore() {}

CStringsManager::~CStringsManager() { Release(); }

HRESULT CStringsManager::Load() { return K_OK; }

// Leaves m_nCount as it was; GetString tests m_pText for null, so a lookup after this gives the
// missing-string text. Nulling the pointers lets the destructor run this again after an explicit
// call.
HRESULT CStringsManager::Release() {
  delete[] m_pText;
  delete[] m_pOffsets;
  m_pText = nullptr;
  m_pOffsets = nullptr;
  return K_OK;
}

int CStringsManager::LanguageOfLangId(LANGID id) {
  for (const LangIdMap& entry : kLangIds)
    if (entry.id == id) return entry.language;
  return 0;
}

int CStringsManager::GetSystemLanguage() { return LanguageOfLangId(GetSystemDefaultLangID()); }

const WORD* CStringsManager::BuiltinSymbols() { return g_builtin.symbols; }

const WCHAR* CStringsManager::Suffix(int fontType) {
  return fontType == FONT_TYPE_CHARSET ? u".utf8.indexed.ucs2.raw" : u".utf8.ucs2.raw";
}

bool CStringsManager::BuildTableName(const WCHAR* folder, const WCHAR* file) {
  SharedInfos* si = m_pSharedInfos;
  CManagedWorld* world = WorldOf(si);
  if (!si || !world) return false;
  const DWORD mode = world->ResourceMode();
  const WCHAR* prefix = (mode == RESOURCE_MODE_MEMORY || mode == RESOURCE_MODE_PACKER) ? u"" : si->m_szDataPath;
  if (!folder) folder = u"";
  const size_t cap = sizeof(si->m_szScratch) / sizeof(si->m_szScratch[0]);
  if (StrLenW(prefix) + StrLenW(folder) + StrLenW(file) >= cap) return false;
  FormatW(si->m_szScratch, cap, u"%s%s%s", prefix, folder, file);
  return true;
}

CStream* CStringsManager::OpenTable(const WCHAR* folder, const WCHAR* file, int mode) {
  if (!BuildTableName(folder, file)) return nullptr;
  return WorldOf(m_pSharedInfos)->OpenResource(m_pSharedInfos->m_szScratch, mode);
}

HRESULT CStringsManager::OnRawSymbols(int fontType, const WCHAR* folder) {
  if (fontType != FONT_TYPE_CHARSET) {
    memcpy(m_awSymbols, g_builtin.symbols, sizeof(m_awSymbols));
    return K_OK;
  }
  CStream* stream = OpenTable(folder, kSymbolsFile, OPEN_RESOURCE_ANY);
  if (!stream) {
    PrintLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, false,
             u"# CStringsManager::OnRawSymbols failed! \"%s\" is missing !!!\n",
             m_pSharedInfos ? m_pSharedInfos->m_szScratch : kSymbolsFile);
    return K_FAIL;
  }
  TextTable header = {};
  // The units go to a local array first, so a damaged file leaves m_awSymbols untouched.
  WCHAR units[kSymbolCount];
  const bool ok = ReadTextTableHeader(stream, &header) && header.dwTextLength == kSymbolCount &&
                  ReadTextTableUnits(stream, units, kSymbolCount);
  Discard(stream);
  if (!ok) {
    PrintLog(m_pSharedInfos ? m_pSharedInfos->m_szLogPath : nullptr, false,
             u"# CStringsManager::OnRawSymbols failed! \"%s\" is damaged !!!\n", kSymbolsFile);
    return K_FAIL;
  }
  for (DWORD i = 0; i < kSymbolCount; ++i) m_awSymbols[i] = (WORD)units[i];
  return K_OK;
}

// With a character-set font OnRawSymbols must have run, because both lists are translated in place
// through m_awSymbols. Twelve characters and the terminator fill m_szNoBreakBefore exactly, so one
// more character needs a larger array and a larger count here.
HRESULT CStringsManager::SetLineBreakRules(int fontType) {
  StrCopyW(m_szNoBreakAfter, 2, u"\u00AB");
  StrCopyW(m_szNoBreakBefore, 13, u"!?:;,.\"')]}\u00BB");
  if (fontType == FONT_TYPE_CHARSET) {
    TranslateText(m_szNoBreakAfter);
    TranslateText(m_szNoBreakBefore);
  }
  return K_OK;
}

// A language counts as present only when both its own table and its commons table open, the pair
// OnRawLanguage needs. The choice goes from the current language to the system's, then to the
// first one present; when none is, the system's language stays set and the result is still K_OK.
HRESULT CStringsManager::FindLanguages(int fontType, const WCHAR* folder) {
  memset(m_abAvailable, 0, sizeof(m_abAvailable));
  m_nAvailable = 0;
  for (int i = 0; i < LANGUAGE_COUNT; ++i) {
    WCHAR file[64];
    FormatW(file, 64, u"_strings.%s%s", g_aLanguages[i].pszCode, Suffix(fontType));
    CStream* language = OpenTable(folder, file, OPEN_RESOURCE_EXTERNAL);
    FormatW(file, 64, u"_strings.%s.commons%s", g_aLanguages[i].pszCode, Suffix(fontType));
    CStream* commons = OpenTable(folder, file, OPEN_RESOURCE_EXTERNAL);
    if (language && commons) {
      m_abAvailable[i] = 1;
      ++m_nAvailable;
    }
    Discard(language);
    Discard(commons);
  }
  auto available = [this](int language) { return language >= 0 && language < LANGUAGE_COUNT && m_abAvailable[language]; };
  if (available(m_nLanguage)) return K_OK;
  m_nLanguage = GetSystemLanguage();
  if (available(m_nLanguage)) return K_OK;
  for (int i = 0; i < LANGUAGE_COUNT; ++i) {
    if (m_abAvailable[i]) {
      m_nLanguage = i;
      break;
    }
  }
  return K_OK;
}

HRESULT CStringsManager::OnRawLanguage(int fontType, const WCHAR* folder, int language) {
  SharedInfos* si = m_pSharedInfos;
  const WCHAR* logPath = si ? si->m_szLogPath : nullptr;
  // LANGUAGE_NONE reloads the current language. Its value, 12, equals LANGUAGE_COUNT, so storing
  // it would fail the range check below.
  if (language != LANGUAGE_NONE) m_nLanguage = language;
  if (m_nLanguage < 0 || m_nLanguage >= LANGUAGE_COUNT) return K_FAIL;
  const WCHAR* code = g_aLanguages[m_nLanguage].pszCode;
  WCHAR file[64];

  FormatW(file, 64, u"_strings.%s%s", code, Suffix(fontType));
  CStream* stream = OpenTable(folder, file, OPEN_RESOURCE_EXTERNAL);
  if (!stream) {
    PrintLog(logPath, false, u"# CStringsManager::OnRawLanguage failed! \"%s\" is missing !!!\n",
             si ? si->m_szScratch : file);
    return K_FAIL;
  }
  TextTable main = {};
  bool ok = ReadTextTable(stream, &main);
  Discard(stream);
  if (!ok) {
    PrintLog(logPath, false, u"# CStringsManager::OnRawLanguage failed! \"%s\" is damaged !!!\n", file);
    return K_FAIL;
  }

  FormatW(file, 64, u"_strings.%s.commons%s", code, Suffix(fontType));
  stream = OpenTable(folder, file, OPEN_RESOURCE_EXTERNAL);
  if (!stream) {
    PrintLog(logPath, false, u"# CHiddenObjectsWorld::OnRawLanguage failed! \"%s\" is missing !!!\n",
             si ? si->m_szScratch : file);
    FreeTextTable(&main);
    return K_FAIL;
  }
  TextTable commons = {};
  ok = ReadTextTable(stream, &commons);
  Discard(stream);
  if (!ok) {
    PrintLog(logPath, false, u"# CStringsManager::OnRawLanguage failed! \"%s\" is damaged !!!\n", file);
    FreeTextTable(&main);
    return K_FAIL;
  }

  // The commons strings follow the language strings: their offsets move by the language text.
  const DWORD units = main.dwTextLength + commons.dwTextLength;
  const DWORD count = main.dwCount + commons.dwCount;
  WCHAR* text = nullptr;
  DWORD* offsets = nullptr;
  if (units && count) {
    text = new (std::nothrow) WCHAR[units];
    offsets = new (std::nothrow) DWORD[count];
    if (!text || !offsets) {
      delete[] text;
      delete[] offsets;
      FreeTextTable(&main);
      FreeTextTable(&commons);
      return K_OUT_OF_MEMORY;
    }
    if (main.dwTextLength) memcpy(text, main.pText, main.dwTextLength * sizeof(WCHAR));
    if (commons.dwTextLength) memcpy(text + main.dwTextLength, commons.pText, commons.dwTextLength * sizeof(WCHAR));
    for (DWORD i = 0; i < main.dwCount; ++i) offsets[i] = main.pOffsets[i];
    // String j of the commons gets index main.dwCount + j. With 10 language strings in 100 units,
    // commons string 3 at offset 20 becomes string 13 at offset 120.
    for (DWORD j = 0; j < commons.dwCount; ++j) offsets[main.dwCount + j] = main.dwTextLength + commons.pOffsets[j];
  }
  // The old table goes only now, when nothing can fail any more, so running out of memory keeps
  // the old strings too.
  Release();
  m_pText = text;
  m_pOffsets = offsets;
  m_nCommonCount = commons.dwCount;
  m_nCount = text ? count : 0;
  FreeTextTable(&main);
  FreeTextTable(&commons);
  return K_OK;
}

// With a character-set table a text should be translated once only: a second pass would look up
// the stored units as if they were characters.
void CStringsManager::TranslateText(WCHAR* text) const {
  if (!text) return;
  for (; *text; ++text)
    if ((DWORD)*text < kSymbolCount) *text = (WCHAR)m_awSymbols[*text];
}

// Takes the lowest position in the symbol table that holds the unit, so characters sharing one
// unit come back as the first of them. That position then goes through the built-in table, which
// gives a space for characters it does not keep. A unit found nowhere stays as it is.
void CStringsManager::UntranslateText(WCHAR* text) const {
  if (!text) return;
  for (; *text; ++text) {
    for (DWORD i = 0; i < kSymbolCount; ++i) {
      if (m_awSymbols[i] == (WORD)*text) {
        *text = (WCHAR)g_builtin.symbols[i];
        break;
      }
    }
  }
}

const WCHAR* CStringsManager::GetString(int index) const {
  // The cast turns -1 into 4294967295, so one comparison rejects negative indices and those past
  // the end.
  if ((DWORD)index >= m_nCount || !m_pText) return kMissingString;
  return m_pText + m_pOffsets[index];
}
