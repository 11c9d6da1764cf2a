// The two text screens: the scrolling credits and the legal lines, with their files.
#include <new>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "InertiaPosition.h"
#include "LegalLine.h"
#include "Log.h"
#include "Modules.h"
#include "Params.h"
#include "ResultCodes.h"
#include "Stream.h"
#include "StringsManager.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "menu/MenuDialog.h"

namespace {

// The symbols the strings table keeps for the characters the texts are cut at.
const WCHAR kWordBreak = u' ';
const WCHAR kLineBreak = u'|';

// The web sites behind the credits logos of the publisher and the two studios.
struct CreditsLink {
  int nLogo;
  const WCHAR* szAddress;
};
const CreditsLink kCreditsLinks[] = {
    {6, u"https://www.obrant.invalid/"},
    {7, u"https://www.quard-brintel.invalid/"},
    {8, u"https://www.lyxmere.invalid/"},
};

// Takes over ownership: the stream is closed and deleted, so the caller's pointer is dead
// afterwards. Null is accepted.
void CloseStream(CStream* pStream) {
  if (!pStream) return;
  pStream->Close();
  delete pStream;
}

// The head of a text table; both widths must be 2.
bool ReadTextTableHead(CStream* pStream, DWORD* pnUnits, DWORD* pnEntries) {
  BYTE unitWidth = 0, indexWidth = 0;
  // The order of the reads is the file layout: a width byte, the unit count, another width byte,
  // the entry count. The chain stops at the first mismatch or short read, so the outputs mean
  // nothing unless it returns true.
  return ReadValue(pStream, &unitWidth) && unitWidth == 2 && ReadValue(pStream, pnUnits) &&
         ReadValue(pStream, &indexWidth) && indexWidth == 2 && ReadValue(pStream, pnEntries);
}

bool ReadUnits(CStream* pStream, WCHAR* pBuffer, DWORD nUnits) {
  // No terminator is added and no capacity is checked. The caller sizes the buffer first and ends
  // the text itself.
  for (DWORD i = 0; i < nUnits; ++i)
    if (!ReadValue(pStream, &pBuffer[i])) return false;
  return true;
}

}  // namespace

// Brings the scroll back into -fLoop to fLoop in steps of twice the loop: with a loop of 1384,
// -1385 becomes 1383. A loop that is zero, negative or not a number returns the scroll as it is,
// since the steps could then go on forever.
float WrapCreditsScroll(float fScroll, float fLoop) {
  if (!(fLoop > 0.0f)) return fScroll;
  while (fScroll < -fLoop) fScroll += 2.0f * fLoop;
  while (fScroll > fLoop) fScroll -= 2.0f * fLoop;
  return fScroll;
}

// With a charset font the texts hold symbol numbers, so a character must be turned into its symbol
// before it is compared with them. Characters from 257 up, other font kinds and a missing strings
// manager give the character back unchanged.
WCHAR CHiddenObjectsWorld::TextSymbol(WCHAR wChar) const {
  if (m_iFontType == FONT_KIND_CHARSET && m_pStringsManager && wChar < 257) return m_pStringsManager->m_awSymbols[wChar];
  return wChar;
}

// Languages marked as having no spaces get 0 instead of a break character. The language is
// range-checked before it indexes the table, and one outside it breaks at spaces.
WCHAR CHiddenObjectsWorld::WrapBreakCharacter() const {
  const int language = m_pStringsManager ? m_pStringsManager->m_nLanguage : LANGUAGE_NONE;
  if (language >= 0 && language < LANGUAGE_COUNT && g_aLanguages[language].bNoSpaces) return 0;
  return TextSymbol(kWordBreak);
}

// Loads a whole text table as one string, leaving the entry offsets unread. The buffer must hold
// CREDITS_TEXT_SIZE units, and on each failure it is left as an empty string, so it can be used
// whatever the result.
HRESULT CHiddenObjectsWorld::OnWhoisTextEx(const WCHAR* szName, WCHAR* pBuffer) {
  const WCHAR* logPath = m_pSharedInfos->m_szLogPath;
  pBuffer[0] = 0;
  CStream* stream = OpenResource(szName, 1);
  if (!stream) {
    PrintLog(logPath, false, u"# CHiddenObjectsWorld::OnWhoisTextEx failed! \"%s\" is missing !!!\n", szName);
    return K_FAIL;
  }
  DWORD units = 0, entries = 0;
  HRESULT result = K_FAIL;
  if (!ReadTextTableHead(stream, &units, &entries)) {
    PrintLog(logPath, false, u"# CHiddenObjectsWorld::OnWhoisTextEx failed! \"%s\" is damaged !!!\n", szName);
  } else if (units > CREDITS_TEXT_SIZE) {
    PrintLog(logPath, false, u"# CHiddenObjectsWorld::OnWhoisTextEx failed! \"%s\" is too big !!!\n", szName);
  } else if (!ReadUnits(stream, pBuffer, units)) {
    pBuffer[0] = 0;
    PrintLog(logPath, false, u"# CHiddenObjectsWorld::OnWhoisTextEx failed! \"%s\" is damaged !!!\n", szName);
  } else {
    // One entry per line; the last unit ends the text even when the file's does not.
    const WCHAR lineBreak = TextSymbol(kLineBreak);
    // Six units "AB", 0, "CD", 0 become "AB", a newline, "CD", 0. Writing the test as i + 1 <
    // units keeps an empty table from wrapping below zero.
    for (DWORD i = 0; i + 1 < units; ++i)
      if (pBuffer[i] == 0 || pBuffer[i] == lineBreak) pBuffer[i] = u'\n';
    pBuffer[units ? units - 1 : 0] = 0;
    result = K_OK;
  }
  CloseStream(stream);
  return result;
}

void CHiddenObjectsWorld::TextFileName(WCHAR* szOut, size_t nCapacity, int nLanguage, const WCHAR* szPart) const {
  const WCHAR* code = nLanguage >= 0 && nLanguage < LANGUAGE_COUNT ? g_aLanguages[nLanguage].pszCode : u"";
  FormatW(szOut, nCapacity, u"strings/_strings.%s%s%s", code, szPart,
          m_iFontType == FONT_KIND_CHARSET ? u".utf8.indexed.ucs2.raw" : u".utf8.ucs2.raw");
}

// Joins the main and extra credits in a scratch buffer, wraps them into m_pCreditsText and sets
// the scroll to its start. Missing extra credits are no failure; a missing main text is.
// m_pCreditsText is allocated once and reused by later loads.
HRESULT CHiddenObjectsWorld::LoadCredits(int nLanguage) {
  SharedInfos* si = m_pSharedInfos;
  WCHAR* main = new (std::nothrow) WCHAR[CREDITS_TEXT_SIZE];
  WCHAR* extra = new (std::nothrow) WCHAR[CREDITS_TEXT_SIZE];
  // Both allocations are checked together and nothing returns early, so the two deletes at the end
  // cover each path, null pointers included.
  HRESULT result = main && extra && m_pFont ? K_OK : K_FAIL;
  WCHAR name[MAX_PATH];
  if (result == K_OK) {
    TextFileName(name, MAX_PATH, nLanguage, u".credits_main");
    result = OnWhoisTextEx(name, main);
  }
  if (result == K_OK) {
    WCHAR key[64], extraName[32];
    FormatW(key, 64, u"EXTRA_CREDITS_NAME_%s",
            m_iPlatform >= 0 && m_iPlatform < PLATFORM_COUNT ? g_aPlatforms[m_iPlatform].szKey : u"");
    extraName[0] = 0;
    if (si->m_pGameParams) si->m_pGameParams->GetString(u"LOGOS_CREDITS", key, u"", extraName, 32);
    // An empty name means this platform has no extra credits, and no file is looked for.
    if (extraName[0]) {
      WCHAR part[40];
      FormatW(part, 40, u".%s", extraName);
      TextFileName(name, MAX_PATH, nLanguage, part);
      // The extra credits are only added to the main ones: what does not fit is left out.
      if (OnWhoisTextEx(name, extra) == K_OK) StrCatW(main, CREDITS_TEXT_SIZE, extra);
    }
    if (!m_pCreditsText) m_pCreditsText = new (std::nothrow) WCHAR[CREDITS_TEXT_SIZE]();
    if (!m_pCreditsText) result = K_FAIL;
  }
  if (result == K_OK) {
    const GameData* data = Data();
    const CStringsManager* strings = m_pStringsManager;
    m_pFont->WordWrap(data->m_fLegalsFontWidth, data->m_fLegalsFontHeight, main, m_pCreditsText, CREDITS_TEXT_SIZE,
                      (WORD)(si->m_wVirtualWidth - m_wPopupTextBorder), WrapBreakCharacter(),
                      strings ? strings->m_szNoBreakAfter : u"", strings ? strings->m_szNoBreakBefore : u"");
    // The size has to be taken from the wrapped text, because wrapping decides the number of lines
    // and so the height the scrolling works with.
    m_pFont->MeasureText(&m_creditsSize, m_pCreditsText, m_gameFontSize.fWidth, m_gameFontSize.fHeight);
    // The text starts with its top at the bottom edge of the screen. While this flag is set, no
    // copy is drawn above it and it can't be pushed below that edge.
    m_bCreditsEntering = 1;
    m_fCreditsScroll = si->m_wVirtualHeight;
  }
  delete[] main;
  delete[] extra;
  return result;
}

HRESULT CHiddenObjectsWorld::Load_Legals(int nLanguage) {
  // The old lines go before the new file is opened, so a failed load leaves no lines of the
  // previous language behind.
  UnloadLegals();
  const WCHAR* logPath = m_pSharedInfos->m_szLogPath;
  WCHAR name[MAX_PATH];
  TextFileName(name, MAX_PATH, nLanguage, u".copyrights");
  CStream* stream = OpenResource(name, 1);
  if (!stream) {
    PrintLog(logPath, false, u"# CHiddenObjectsWorld::Load_Legals failed! \"%s\" is missing !!!\n", name);
    return K_FAIL;
  }
  DWORD units = 0, entries = 0;
  WCHAR* text = nullptr;
  WORD* offsets = nullptr;
  bool ok = ReadTextTableHead(stream, &units, &entries) && StreamHolds(stream, units, 2) &&
            StreamHolds(stream, units + entries, 2);
  if (ok) {
    // The extra unit takes the terminator set below, so the last entry ends even when the file
    // doesn't end it.
    text = new (std::nothrow) WCHAR[(size_t)units + 1];
    offsets = new (std::nothrow) WORD[entries ? entries : 1];
    ok = text && offsets && ReadUnits(stream, text, units);
    // Each offset must fall inside the text, because MakeLegalLines adds it to the text pointer
    // without a check.
    for (DWORD i = 0; ok && i < entries; ++i) ok = ReadValue(stream, &offsets[i]) && offsets[i] < units;
  }
  CloseStream(stream);
  HRESULT result = K_FAIL;
  if (!ok) {
    PrintLog(logPath, false, u"# CHiddenObjectsWorld::Load_Legals failed! \"%s\" is damaged !!!\n", name);
  } else {
    text[units] = 0;
    result = MakeLegalLines(text, offsets, entries);
  }
  delete[] text;
  delete[] offsets;
  return result;
}

// Turns each entry into a LegalLine at the tail of m_listLegals and adds up the heights in
// m_creditsSize.y, which UpdateLegals needs for its limit. After a failure the lines already added
// stay in the list until UnloadLegals.
HRESULT CHiddenObjectsWorld::MakeLegalLines(const WCHAR* pText, const WORD* pOffsets, DWORD nEntries) {
  SharedInfos* si = m_pSharedInfos;
  const GameData* data = Data();
  const CStringsManager* strings = m_pStringsManager;
  const WCHAR lineBreak = TextSymbol(kLineBreak);
  const WCHAR linkMark = TextSymbol(u'@');
  // Leaves out the left margin of a tenth, where RenderLegalLines starts printing, and the border:
  // 1024 wide with a border of 24 gives 1024 - 102 - 24 = 898.
  const WORD width = (WORD)(si->m_wVirtualWidth - (int)(0.1f * si->m_wVirtualWidth) - m_wPopupTextBorder);
  m_creditsSize = {0.0f, 0.0f, 0.0f};
  for (DWORD i = 0; i < nEntries; ++i) {
    LegalLine* line = new (std::nothrow) LegalLine();
    if (!line) return K_FAIL;
    const WCHAR* entry = pText + pOffsets[i];
    if (entry[0] == linkMark) {
      line->m_bLink = 1;
      ++entry;
    }
    // The address field doubles as the source of the wrapping. A link keeps this unwrapped text as
    // its address, and a plain line has it emptied afterwards.
    WCHAR* source = line->m_szAddress;
    StrCopyW(source, LEGAL_TEXT_SIZE, entry);
    for (WCHAR* c = source; *c; ++c)
      if (*c == lineBreak) *c = u'\n';
    if (m_pFont)
      m_pFont->WordWrap(data->m_fLegalsFontWidth, data->m_fLegalsFontHeight, source, line->m_szText, LEGAL_TEXT_SIZE,
                        width, WrapBreakCharacter(), strings ? strings->m_szNoBreakAfter : u"",
                        strings ? strings->m_szNoBreakBefore : u"");
    if (line->m_bLink) {
      // The address leaves the game as characters, not as the font's symbols.
      if (m_iFontType == FONT_KIND_CHARSET && strings) strings->UntranslateText(line->m_szAddress);
    } else {
      line->m_szAddress[0] = 0;
    }
    if (m_pFont) m_pFont->MeasureText(&line->m_size, line->m_szText, data->m_fLegalsFontWidth, data->m_fLegalsFontHeight);
    m_creditsSize.y += line->m_size.y;
    // The list owns the line only once it has been added, so a failed add must delete it here.
    if (m_listLegals.AddTail(line) < 0) {
      delete line;
      return K_FAIL;
    }
  }
  m_fCreditsScroll = 0.0f;
  m_bCreditsEntering = 1;
  return K_OK;
}

void CHiddenObjectsWorld::UnloadLegals() { FreeLegalLines(&m_listLegals); }

void CHiddenObjectsWorld::UpdateCredits() {
  SharedInfos* si = m_pSharedInfos;
  const float h = si->m_wVirtualHeight;
  // This distance must stay the same as the one in RenderCreditsText, or the text would jump when
  // the scroll wraps.
  const float loop = h / 2.0f + m_creditsSize.y;
  if (m_pMenuDialog && Data()->m_bLinksEnabled) {
    const int logo = m_pMenuDialog->GetClickedCreditsLogo();
    for (const CreditsLink& link : kCreditsLinks)
      if (link.nLogo == logo) OpenUrl(link.szAddress);
  }
  m_fCreditsScroll -= 2.0f * (float)si->m_dFrameFactor;
  m_fCreditsScroll = WrapCreditsScroll(m_fCreditsScroll, loop);
  // During the entry a drag can't push the text below its starting place. The inertia is stopped
  // as well, or it would go on pushing against the limit.
  if (m_bCreditsEntering && m_fCreditsScroll > h) {
    m_fCreditsScroll = h;
    if (m_pInertiaCredits) m_pInertiaCredits->Stop();
  }
  AddCreditsInertia();
  ShowCloseButtonOnly();
}

void CHiddenObjectsWorld::UpdateLegals() {
  const float h = m_pSharedInfos->m_wVirtualHeight;
  AddCreditsInertia();
  // The last line stops three quarters down the screen: with a height of 768 and 1000 of text the
  // scroll ends at 576 - 1000 = -424.
  const float lowest = 0.75f * h - m_creditsSize.y;
  if (m_fCreditsScroll < lowest)
    m_fCreditsScroll = lowest;
  else if (m_fCreditsScroll > 0.0f)
    m_fCreditsScroll = 0.0f;
  ShowCloseButtonOnly();
}

void CHiddenObjectsWorld::AddCreditsInertia() {
  if (!m_pInertiaCredits) return;
  Vec3 offset = {0.0f, 0.0f, 0.0f};
  m_pInertiaCredits->GetOffset(&offset);
  m_fCreditsScroll += offset.y / 4.0f;
}

void CHiddenObjectsWorld::ShowCloseButtonOnly() {
  if (!m_pMenuDialog) return;
  m_pMenuDialog->HideNavButtons();
  m_pMenuDialog->ShowNavButtons(false, false, true);
  m_pMenuDialog->UpdateNavButtons();
}

// Draws up to three copies one loop apart. For a height of 768 and 1000 of text the loop is 1384:
// at -1384 the following copy is at 0, and after the wrap to 1384 the preceding copy is at 0, so
// the picture doesn't change.
void CHiddenObjectsWorld::RenderCreditsText() {
  SharedInfos* si = m_pSharedInfos;
  const GameData* data = Data();
  if (!m_pFont || !m_pCreditsText) return;
  const float h = si->m_wVirtualHeight;
  const float height = m_creditsSize.y;
  const float loop = h / 2.0f + height;
  const float x = 0.15f * si->m_wVirtualWidth;
  auto print = [&](float y) {
    const Vec3 at = {x, y, 0.0f};
    Vec3 out;
    m_pFont->Print(&out, m_pCreditsText, &at, 0x4, m_gameFontSize.dwExtra, data->m_fLegalsFontWidth,
                   data->m_fLegalsFontHeight, nullptr, nullptr, 0);
  };
  if (m_fCreditsScroll > 0.0f && !m_bCreditsEntering) print(m_fCreditsScroll - loop);
  print(m_fCreditsScroll);
  if (h > m_fCreditsScroll + height) print(m_fCreditsScroll + loop);
  // The entry ends once the top of the text has left the screen or its end has come into view.
  // From then on the copies may join it.
  if (m_fCreditsScroll < 0.0f || m_fCreditsScroll + height < h) m_bCreditsEntering = 0;
}

void CHiddenObjectsWorld::RenderLegalLines() {
  SharedInfos* si = m_pSharedInfos;
  const GameData* data = Data();
  if (!m_pFont) return;
  const float h = si->m_wVirtualHeight;
  const float hit[2] = {si->m_fMouseX, si->m_fMouseY};
  float y = m_fCreditsScroll;
  for (ListNode* node = m_listLegals.m_pFirst; node; node = node->pNext) {
    const LegalLine* line = static_cast<const LegalLine*>(node->pValue);
    // Lines outside the screen are neither drawn nor clickable, but their height still counts
    // below, so the later ones keep their places.
    if (y < h && y + line->m_size.y > 0.0f) {
      const Vec3 at = {0.1f * si->m_wVirtualWidth, y, 0.0f};
      Vec3 out = {0.0f, 0.0f, 0.0f};
      if (line->m_bLink) {
        m_pFont->Print(&out, line->m_szText, &at, 0, data->m_nLegalsLinkColor, data->m_fLegalsFontWidth,
                       data->m_fLegalsFontHeight, hit, nullptr, 0);
        // Only links pass the mouse position to Print, and a non-zero out.z is taken as the mouse
        // being on the text. It is zeroed beforehand so that no stale value opens a link.
        if (out.z != 0.0f && si->m_mouseClicked[0] && data->m_bLinksEnabled) OpenUrl(line->m_szAddress);
      } else {
        m_pFont->Print(&out, line->m_szText, &at, 0, data->m_nLegalsTextColor, data->m_fLegalsFontWidth,
                       data->m_fLegalsFontHeight, nullptr, nullptr, 0);
      }
    }
    y += line->m_size.y;
  }
}
