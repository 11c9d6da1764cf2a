// The sample game's languages, over the data built from data/ and the whole program in this
// process: the world finds all twelve and its languages page lists them; the state machine
// changes to each in turn from the main menu without a failure; after each change the texts
// are the new language's and every glyph code of its strings, credits and legal lines names a
// slot of a page the language keeps loaded, while the pages it does not use are given back;
// every language holds as many strings, and every page's glyphs share one cell height.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "LegalLine.h"
#include "List.h"
#include "Log.h"
#include "ProgramRun.h"
#include "StringsManager.h"
#include "WideText.h"
#include "font/KestrinFontCharset.h"
#include "menu/MenuDialog.h"
#include "render/3DTexture.h"

namespace {

// What the run saw in one language.
struct LanguageVisit {
  int language = -1;
  std::u16string play;       // string 0, the main menu's first row, back in characters
  DWORD strings = 0;         // the strings manager's count
  int badGlyphs = 0;         // glyph codes outside the pages the language keeps
  int pagesWrong = 0;        // pages loaded that the language does not use, or the reverse
  int failures = 0;          // failure lines logged by the change
  bool creditsRead = false;  // the credits and the legal lines loaded in the language
  std::string firstBad;      // where the first bad glyph was met
};

struct LanguagesRecord {
  int available = -1;
  // The glyph cells' heights over every page, lowest and highest, in texels: pages baked from
  // different faces still share one cell height and baseline.
  float lowestCell = 1e9f, highestCell = 0.0f;
  std::vector<int> rows;  // the languages page's rows, as language numbers
  std::vector<LanguageVisit> visits;
  int frames = 0;
};
LanguagesRecord g_run;

std::vector<std::u16string> g_changeLog;
void KeepLogLine(const WCHAR* line, bool) { g_changeLog.push_back(line); }

int FailureLines() {
  int n = 0;
  for (const std::u16string& line : g_changeLog)
    if (line.find(u"failed!") != std::u16string::npos) ++n;
  return n;
}

// The player of the test: past the logos to the main menu, then through every language.
class LanguagesWorld : public PlayedSampleWorld {
 public:
  HRESULT Frame() override {
    const HRESULT hr = PlayedSampleWorld::Frame();
    Act();
    return hr;
  }

 private:
  CKestrinFontCharset* Charset() const { return dynamic_cast<CKestrinFontCharset*>(m_pFont); }

  void Act() {
    if (++g_run.frames > 3000 || done) {
      PostQuitMessage(0);
      return;
    }
    if (m_nNextState != eStateNone) return;
    if (m_nState >= eStateLogo1 && m_nState <= eStateLogo4) {
      OnPointerDown(10, 10, 0);
      return;
    }
    if (m_nState != eStateMainMenu || ++settled < 3) return;
    settled = 0;
    CStringsManager* strings = m_pStringsManager;
    if (g_run.available < 0) {
      g_run.available = strings->m_nAvailable;
      for (int i = 0; i < LANGUAGE_COUNT; ++i)
        if (strings->m_abAvailable[i]) pending.push_back(i);
      ListLanguageRows();
      MeasureCells();
    }
    if (requested >= 0) {
      Visit(requested);
      requested = -1;
    }
    if (pending.empty()) {
      done = true;
      return;
    }
    requested = pending.front();
    pending.erase(pending.begin());
    g_changeLog.clear();
    // The current language is applied again through the same road.
    RequestLanguage(requested);
  }

  void ListLanguageRows() {
    if (!m_pMenuDialog || m_pMenuDialog->Show(eDialogLanguages) < 0) return;
    int count = 0;
    const MenuItem* items = m_pMenuDialog->BuildItems(&count);
    for (int i = 0; items && i < count; ++i)
      if (items[i].m_nItemId >= 62 && items[i].m_nItemId < 62 + LANGUAGE_COUNT) g_run.rows.push_back(items[i].m_nItemId - 62);
    m_pMenuDialog->Show(eDialogMain);
  }

  void MeasureCells() {
    CKestrinFontCharset* font = Charset();
    for (DWORD p = 0; font && p < font->GetPageCount(); ++p)
      for (DWORD slot = 0; slot < font->m_pPages[p].nCharCount; ++slot) {
        const FontCharRect& r = font->m_pCharRects[p * 256 + slot];
        const float cell = (r.fBottom - r.fTop) * font->m_pFontInfos[p].fTextureHeight;
        g_run.lowestCell = std::min(g_run.lowestCell, cell);
        g_run.highestCell = std::max(g_run.highestCell, cell);
      }
  }

  // A glyph code of the text that the pages of the language do not hold counts as bad.
  void CheckGlyphs(const WCHAR* text, DWORD bits, LanguageVisit* visit, const char* where) {
    CKestrinFontCharset* font = Charset();
    for (const WCHAR* p = text; *p; ++p) {
      if (*p == u'\n') continue;
      const DWORD page = *p / 256, slot = *p % 256;
      const bool held = font && page < font->GetPageCount() && slot < font->m_pPages[page].nCharCount &&
                        (font->GetPageLanguageMask(page) & bits) == bits && font->GetPageTexture(page) &&
                        font->GetPageTexture(page)->IsLoaded();
      if (!held && visit->badGlyphs++ == 0) visit->firstBad = std::string(where) + " code " + std::to_string(*p);
    }
  }

  void Visit(int language) {
    LanguageVisit visit;
    CStringsManager* strings = m_pStringsManager;
    visit.language = strings->m_nLanguage;
    visit.strings = strings->m_nCount;
    visit.failures = FailureLines();
    const DWORD bits = g_aLanguages[language].dwCharsetBits;
    CKestrinFontCharset* font = Charset();
    if (strings->m_nCount > 0) {
      WCHAR play[256];
      StrCopyW(play, 256, strings->m_pText + strings->m_pOffsets[0]);
      if (font) font->MapGlyphIndices(play);
      visit.play = play;
    }
    for (DWORD i = 0; i < strings->m_nCount; ++i)
      CheckGlyphs(strings->m_pText + strings->m_pOffsets[i], bits, &visit, ("string " + std::to_string(i)).c_str());
    for (DWORD p = 0; font && p < font->GetPageCount(); ++p) {
      const bool used = (font->GetPageLanguageMask(p) & bits) == bits;
      C3DTexture* texture = font->GetPageTexture(p);
      if (!texture || texture->IsLoaded() != used) ++visit.pagesWrong;
    }
    // The credits and the legal lines are read in the language, as their screens do.
    visit.creditsRead = LoadCredits(language) >= 0 && Load_Legals(language) >= 0;
    if (visit.creditsRead) {
      CheckGlyphs(m_pCreditsText, bits, &visit, "credits");
      for (void* line = m_listLegals.GetFirst(); line; line = m_listLegals.GetNext())
        CheckGlyphs(static_cast<LegalLine*>(line)->m_szText, bits, &visit, "legal line");
    }
    UnloadLegals();
    g_run.visits.push_back(visit);
  }

  std::vector<int> pending;
  int requested = -1;
  int settled = 0;
  bool done = false;
};

CManagedWorld* CreateLanguagesWorld() { return new LanguagesWorld(); }

class SampleLanguages : public SampleProgramTest {};

TEST_F(SampleLanguages, EveryLanguageLoadsItsTextsAndOnlyThePagesItUses) {
  g_run = LanguagesRecord();
  SetLogObserver(KeepLogLine);
  EXPECT_EQ(RunSample(CreateLanguagesWorld), 0);
  // A load that failed says why.
  for (const std::u16string& line : g_changeLog)
    if (g_run.available < 0 && line.find(u"failed!") != std::u16string::npos) ADD_FAILURE() << std::string(line.begin(), line.end());

  EXPECT_EQ(g_run.available, LANGUAGE_COUNT);
  EXPECT_EQ(g_run.rows.size(), (size_t)LANGUAGE_COUNT);
  const std::map<int, std::u16string> play = {
      {0, u"Play"},     {1, u"Jouer"},  {2, u"Jugar"},   {3, u"Spielen"}, {4, u"Gioca"},  {5, u"プレイ"},
      {6, u"开始游戏"}, {7, u"플레이"}, {8, u"Играть"}, {9, u"Spelen"},  {10, u"Jogar"}, {11, u"Spela"}};
  ASSERT_EQ(g_run.visits.size(), (size_t)LANGUAGE_COUNT);
  for (const LanguageVisit& visit : g_run.visits) {
    SCOPED_TRACE(visit.language);
    EXPECT_EQ(visit.failures, 0);
    EXPECT_GT(visit.strings, 200u);
    EXPECT_EQ(visit.play, play.at(visit.language));
    EXPECT_EQ(visit.badGlyphs, 0) << visit.firstBad;
    EXPECT_EQ(visit.pagesWrong, 0);
    EXPECT_TRUE(visit.creditsRead);
  }
  // The commons follow as many language entries in every language, so their ids agree.
  for (const LanguageVisit& visit : g_run.visits) EXPECT_EQ(visit.strings, g_run.visits[0].strings);
  EXPECT_GT(g_run.lowestCell, 20.0f);
  EXPECT_NEAR(g_run.lowestCell, g_run.highestCell, 0.5f);
  // Each language was reached once, in table order.
  for (size_t i = 0; i < g_run.visits.size(); ++i) EXPECT_EQ(g_run.visits[i].language, (int)i);
}

}  // namespace
