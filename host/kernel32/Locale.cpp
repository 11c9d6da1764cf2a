// kernel32: the system language, from the locale environment.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include <host_test.h>
#include <windows.h>

namespace host {

void ResetGamma();

namespace {

const LANGID kEnglishUnitedStates = 1033;

// 0 means no language is forced.
LANGID g_forcedLanguage = 0;

// Each list must end with the null region: it stops the search in LanguageOfLocale and holds the
// id used when no other region matches.
struct RegionId {
  const char* region;  // null: any other region
  LANGID id;
};

struct LanguageIds {
  const char* language;
  const RegionId* regions;
};

// An id is the sublanguage times 1024 plus the language: 2057 is 2 * 1024 + 9 and 1033 is 1 * 1024
// + 9, both English.
const RegionId kEnglish[] = {{"GB", 2057}, {"AU", 3081}, {"CA", 4105}, {nullptr, 1033}};
const RegionId kFrench[] = {{"BE", 2060}, {"CA", 3084}, {"CH", 4108}, {"LU", 5132}, {nullptr, 1036}};
const RegionId kGerman[] = {{"CH", 2055}, {"AT", 3079}, {"LU", 4103}, {"LI", 5127}, {nullptr, 1031}};
const RegionId kSpanish[] = {{"MX", 2058}, {"AR", 11274}, {"CO", 9226}, {"CL", 13322}, {nullptr, 1034}};
const RegionId kItalian[] = {{"CH", 2064}, {nullptr, 1040}};
const RegionId kJapanese[] = {{nullptr, 1041}};
const RegionId kKorean[] = {{nullptr, 1042}};
const RegionId kRussian[] = {{nullptr, 1049}};
const RegionId kDutch[] = {{nullptr, 1043}};
// Portugal is the listed exception, so plain "pt" gives 1046, the id of Brazil.
const RegionId kPortuguese[] = {{"PT", 2070}, {nullptr, 1046}};
const RegionId kSwedish[] = {{"FI", 2077}, {nullptr, 1053}};
// Traditional characters in Taiwan, Hong Kong and Macao, simplified elsewhere.
const RegionId kChinese[] = {{"TW", 1028}, {"HK", 1028}, {"MO", 1028}, {"SG", 4100}, {nullptr, 2052}};

const LanguageIds kLanguages[] = {
    {"en", kEnglish}, {"fr", kFrench},  {"de", kGerman},  {"es", kSpanish},     {"it", kItalian},
    {"ja", kJapanese}, {"ko", kKorean}, {"ru", kRussian}, {"nl", kDutch},       {"pt", kPortuguese},
    {"sv", kSwedish}, {"zh", kChinese},
};

}  // namespace

namespace test {

// Passing 0 hands the choice back to the environment.
void ForceSystemLanguage(LANGID language) { g_forcedLanguage = language; }

// "language[_REGION][.charset][@modifier]"; "C" and "POSIX" are English.
LANGID LanguageOfLocale(const char* locale) {
  if (!locale) return kEnglishUnitedStates;
  std::string language, region;
  const char* p = locale;
  // The language is lowered here and the region raised below to match the tables. "de_ch.UTF-8"
  // becomes "de" and "CH", giving 2055.
  for (; *p && *p != '_' && *p != '-' && *p != '.' && *p != '@'; ++p)
    language += (char)tolower((unsigned char)*p);
  if (*p == '_' || *p == '-')
    for (++p; *p && *p != '.' && *p != '@'; ++p) region += (char)toupper((unsigned char)*p);
  for (const LanguageIds& entry : kLanguages) {
    if (language != entry.language) continue;
    const RegionId* r = entry.regions;
    // On a match the region's own id is returned; otherwise r stops at the null entry, so "fr_FR"
    // gets 1036.
    for (; r->region; ++r)
      if (region == r->region) return r->id;
    return r->id;
  }
  // Reached by languages not in the table, and by "C" and "POSIX", which match no entry.
  return kEnglishUnitedStates;
}

void ResetGammaAndLanguage() {
  g_forcedLanguage = 0;
  ResetGamma();
}

}  // namespace test

}  // namespace host

LANGID GetSystemDefaultLangID(void) {
  if (host::g_forcedLanguage) return host::g_forcedLanguage;
  // The variables in the order the C library gives them precedence for messages.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(name);
    // The first variable that is not empty decides, even when its language is unknown: LC_ALL=C
    // gives English although LANG is fr_FR.
    if (value && *value) return host::test::LanguageOfLocale(value);
  }
  return host::kEnglishUnitedStates;
}
