// The more-games panel's inputs: its string table (after a 16-bit length) and, after it, the
// more-games params text as the world reads it from a packer entry. The table is read and
// walked; then the panel's entries are read from both, with the built-in game params' list.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BuiltinParams.h"
#include "ByteStream.h"
#include "FuzzSupport.h"
#include "Packer.h"
#include "Params.h"
#include "ScreenFuzzWorld.h"
#include "WideText.h"
#include "menu/MoreGames.h"
#include "menu/StringTable.h"

namespace {

const char kEntryName[] = "HiddenObjects.MoreGames.WIN32.ini";

// The [MORE_GAMES] section of the built-in game params, which answer alike in every run: each
// integer and text is looked up once, so the runs spend their time on the fuzzed bytes.
class RememberedParams : public CParams {
 public:
  // The text goes straight to m_params, which answers a name the first time. GetInt and GetString
  // keep what it says; the other getters ask it again on each call.
  RememberedParams(const BYTE* pText, DWORD dwLength) : m_params(pText, dwLength) {}
  bool GetBool(const WCHAR* section, const WCHAR* key, bool bDefault) const override {
    return m_params.GetBool(section, key, bDefault);
  }
  BYTE GetByte(const WCHAR* section, const WCHAR* key, BYTE byDefault) const override {
    return m_params.GetByte(section, key, byDefault);
  }
  SHORT GetShort(const WCHAR* section, const WCHAR* key, SHORT sDefault) const override {
    return m_params.GetShort(section, key, sDefault);
  }
  // The default is part of the lookup name, because a missing key answers with it: asking for one
  // key with defaults 0 and 5 makes two entries, so neither caller gets the other's default.
  int GetInt(const WCHAR* section, const WCHAR* key, int iDefault) const override {
    const std::u16string name = Name(section, key, iDefault);
    auto found = m_ints.find(name);
    if (found == m_ints.end()) found = m_ints.emplace(name, m_params.GetInt(section, key, iDefault)).first;
    return found->second;
  }
  float GetFloat(const WCHAR* section, const WCHAR* key, float fDefault) const override {
    return m_params.GetFloat(section, key, fDefault);
  }
  double GetDouble(const WCHAR* section, const WCHAR* key, double dDefault) const override {
    return m_params.GetDouble(section, key, dDefault);
  }
  // Capacity and default both join the name, as both can change the text returned: capacity 64 and
  // default "none" give "section/key/64=none". The HRESULT is kept with the text, so a repeated
  // call returns the same result as the first.
  HRESULT GetString(const WCHAR* section, const WCHAR* key, const WCHAR* pszDefault, WCHAR* pszOut,
                    UINT capacity) const override {
    const std::u16string name = Name(section, key, (int)capacity) + u"=" + pszDefault;
    auto found = m_texts.find(name);
    if (found == m_texts.end()) {
      // At least one zeroed character, so that a capacity of 0 still leaves an empty terminated
      // string to build the remembered text from.
      std::vector<WCHAR> value(capacity ? capacity : 1);
      const HRESULT result = m_params.GetString(section, key, pszDefault, value.data(), capacity);
      found = m_texts.emplace(name, std::make_pair(result, std::u16string(value.data()))).first;
    }
    // A zero capacity leaves pszOut untouched; the result code is returned all the same.
    if (capacity) StrCopyW(pszOut, capacity, found->second.second.c_str());
    return found->second.first;
  }
  HRESULT GetPath(const WCHAR* section, const WCHAR* key, const WCHAR* pszDefault, WCHAR* pszOut, UINT capacity,
                  const WCHAR* pszPrefix) const override {
    return m_params.GetPath(section, key, pszDefault, pszOut, capacity, pszPrefix);
  }

 private:
  // Joins the parts with slashes and writes extra in decimal: "MORE_GAMES", "MORE_GAMES_COUNT" and
  // 0 give "MORE_GAMES/MORE_GAMES_COUNT/0". Digits and minus sign are ASCII, so widening each char
  // is enough.
  static std::u16string Name(const WCHAR* section, const WCHAR* key, int extra) {
    std::u16string name = std::u16string(section) + u"/" + key + u"/";
    for (char c : std::to_string(extra)) name += (char16_t)c;
    return name;
  }
  CParamsFromAddress m_params;
  // Mutable because the const getters fill them. They are never cleared, so answers last as long
  // as the object, which GameParams keeps for the whole process.
  mutable std::map<std::u16string, int> m_ints;
  mutable std::map<std::u16string, std::pair<HRESULT, std::u16string>> m_texts;
};

// Cuts the section out once, from its header up to the line break before the next line that starts
// with "[", or to the end of the text if none follows. The header must be present, since substr
// throws on a start of npos. The section is static so that the bytes given to params stay valid
// between runs.
CParams* GameParams() {
  static std::string section = [] {
    const std::string text((const char*)g_abyGameParams, g_abyGameParamsSize);
    const size_t start = text.find("[MORE_GAMES]");
    const size_t end = text.find("\n[", start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  }();
  static RememberedParams params(reinterpret_cast<const BYTE*>(section.data()), (DWORD)section.size());
  return &params;
}

// The record OpenPackerEntry prepared stands at the entry already.
HRESULT FoundEntry(const WCHAR*, PackerRecord*) { return 0; }

// Looks at no more than size characters, so a text without a terminator gives false instead of a
// read past its buffer.
bool Terminated(const WCHAR* text, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (!text[i]) return true;
  return false;
}

// The loop runs one index past the last entry on purpose: GetString(Count()) must answer with an
// empty string. Each real entry must start inside the text and meet its terminator before the text
// ends.
void CheckTable(const CStringTable& table) {
  for (DWORD i = 0; i <= table.Count(); ++i) {
    const WCHAR* s = table.GetString(i);
    if (i == table.Count()) {
      FUZZ_CHECK(s[0] == 0);
      break;
    }
    FUZZ_CHECK(s >= table.m_pText && s < table.m_pText + table.m_nTextLength);
    FUZZ_CHECK(Terminated(s, (size_t)(table.m_pText + table.m_nTextLength - s)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  ScreenFuzzWorld& f = ScreenFuzzWorld::Shared();
  f.renderer->ForgetRecordings();
  // The length is little-endian and is cut to the bytes present: the input 05 00 41 42 asks for 5
  // bytes, gets 2, and leaves an empty params text.
  const size_t tableSize = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
  const uint8_t* params = data + 2 + tableSize;
  const size_t paramsSize = size - 2 - tableSize;

  CStringTable* table = new CStringTable(f.si);
  ByteStream stream(std::string(reinterpret_cast<const char*>(data + 2), tableSize));
  // A refused table is not walked, but it still goes to the panel below, so ReadEntries also meets
  // a table whose load failed.
  if (table->Load(&stream) == 0) CheckTable(*table);

  PackerRecord record;
  // The record is prepared before links is built, since FoundEntry only reports success and fills
  // nothing in.
  OpenPackerEntry(kEntryName, params, paramsSize, &record);
  const std::u16string name(kEntryName, kEntryName + sizeof(kEntryName) - 1);
  CParamsFromPacker links(name.c_str(), FoundEntry, &record);
  ClosePackerEntry(&record);

  f.si->m_pGameParams = GameParams();
  f.data.m_pMoreGamesParams = &links;
  CMoreGames games(f.si);
  games.m_pStrings = table;
  float width = 0.0f, height = 0.0f;
  DWORD shown = 0;
  // The count comes from the built-in params, not from the input, so it is the same in every run.
  const DWORD count = (DWORD)GameParams()->GetInt(u"MORE_GAMES", u"MORE_GAMES_COUNT", 0);
  FUZZ_CHECK(games.ReadEntries(count, &width, &height, &shown) == 0);
  FUZZ_CHECK(shown <= count);
  // All count entries are checked, not just the shown ones, so an entry left out of the panel must
  // hold terminated texts too.
  for (DWORD i = 0; i < count; ++i) {
    const MoreGamesEntry& entry = games.m_pEntries[i];
    FUZZ_CHECK(Terminated(entry.m_szCaption, TILE_CAPTION_SIZE));
    FUZZ_CHECK(Terminated(entry.m_szAppName, TILE_APP_NAME_SIZE));
    FUZZ_CHECK(Terminated(entry.m_szUrl, TILE_URL_SIZE));
    // A caption's line breaks are line feeds by now.
    FUZZ_CHECK(!StrChrW(entry.m_szCaption, u'|'));
  }
  // The world is shared between runs while links is local, so its address must not stay behind.
  f.data.m_pMoreGamesParams = nullptr;
  f.si->m_pGameParams = nullptr;
  return 0;
}
