// The strings of the chosen language, the languages present, the symbol table that maps
// characters to the glyph indices of a character-set font, and the line-breaking rules.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;
class CStream;

#define LANGUAGE_COUNT 12
#define LANGUAGE_NONE 12
// The font type whose tables hold symbol-table units instead of characters.
#define FONT_TYPE_CHARSET 2

struct LanguageInfo {
  const WCHAR* pszCode;  // also the file-name part: "jp" and "ch", not the ISO codes
  DWORD dwCharsetBits;  // the pages of a character-set font the language needs
  BYTE bNoSpaces;       // word-wrapped with break character 0: a line may break anywhere
};

extern const LanguageInfo g_aLanguages[LANGUAGE_COUNT];

class CStringsManager : public CRootObject {
 public:
  explicit CStringsManager(SharedInfos* pSharedInfos);
  ~CStringsManager() override;

  virtual HRESULT Load();
  virtual HRESULT Release();

  // The language index of the system's language id; English for the others.
  static int GetSystemLanguage();
  static int LanguageOfLangId(LANGID id);

  HRESULT OnRawSymbols(int fontType, const WCHAR* folder);
  HRESULT SetLineBreakRules(int fontType);
  HRESULT FindLanguages(int fontType, const WCHAR* folder);
  // Replaces the whole table by the language's table followed by its commons table. A missing
  // table keeps the old strings, though m_nLanguage already names the new language.
  HRESULT OnRawLanguage(int fontType, const WCHAR* folder, int language);
  // Characters to stored units, in place; characters above 256 are left as they are.
  void TranslateText(WCHAR* text) const;
  // Stored units back to characters, in place.
  void UntranslateText(WCHAR* text) const;

  // String i, or "MISSING STRING !!!" at or beyond m_nCount (-1 included).
  const WCHAR* GetString(int index) const;

  // The table the program uses without a character-set font.
  static const WORD* BuiltinSymbols();

  SharedInfos* m_pSharedInfos;
  WCHAR* m_pText;
  // 32-bit in memory: the language text and the commons text together may pass 65,535 units.
  DWORD* m_pOffsets;
  DWORD m_nCount;
  DWORD m_nCommonCount;
  int m_nLanguage;
  BYTE m_abAvailable[LANGUAGE_COUNT];
  BYTE m_nAvailable;
  WORD m_awSymbols[257];
  WCHAR m_szNoBreakAfter[2];
  WCHAR m_szNoBreakBefore[13];

  // A table of the strings folder opened by the world's resource mode (its name, as tried, in
  // m_szScratch); null when it is absent. The caller closes and deletes the stream.
  CStream* OpenTable(const WCHAR* folder, const WCHAR* file, int mode);
  // The file-name ending of the tables for the font type.
  static const WCHAR* Suffix(int fontType);

 private:
  // The table's name in m_szScratch: the folder and file name with a packer or built-in data,
  // the data path before them with loose files. False when it does not fit.
  bool BuildTableName(const WCHAR* folder, const WCHAR* file);
};
