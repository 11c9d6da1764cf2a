/*
 * Fills the tutorial popup and draws the pages around it. ShowTutorialEntry puts the text into the
 * popup, and the page text is later taken from the popup's source, so the entry must be shown
 * first. Without a world or a popup no text is set or drawn.
 */
#include "MiniGameTutorial.h"

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "PopupText.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "menu/MenuDialog.h"

namespace {

const float kTicksPerMinute = 1800.0f;
const float kPageTextHeight = 0.15f;

}  // namespace

void ShowTutorialEntry(SharedInfos* pSharedInfos, CHiddenObjectsWorld* pWorld, int nEntry,
                       std::initializer_list<int> arguments) {
  const GameData* data = pSharedInfos->m_pGameData;
  if (!pWorld || !pWorld->m_pPopupTextTuto || !data || nEntry < 0 || nEntry >= TUTORIAL_TABLE_SIZE) return;
  const int index = (int)data->m_anTutoTable[nEntry];
  const WCHAR* text = pWorld->m_pStringsManager ? pWorld->m_pStringsManager->GetString(index) : u"";
  pWorld->m_pPopupTextTuto->SetTextFormat(index, text, arguments);
}

void RenderTutorialPageText(SharedInfos* pSharedInfos, CHiddenObjectsWorld* pWorld, bool bGivesHints) {
  const CPopupText* popup = pWorld ? pWorld->m_pPopupTextTuto : nullptr;
  if (!popup || !popup->m_szSource || !pWorld->m_pFont) return;
  WCHAR text[POPUP_TEXT_SIZE];
  // The cut is made in a copy, so the popup keeps its separator for the next frame.
  StrCopyW(text, POPUP_TEXT_SIZE, popup->m_szSource);
  const WCHAR separator = pWorld->m_pStringsManager ? pWorld->m_pStringsManager->m_awSymbols[(BYTE)'#'] : u'#';
  // A separator of 0 is not searched for: it could match the terminator, and a line feed there
  // would leave the text without an end.
  if (WCHAR* cut = separator ? StrChrW(text, separator) : nullptr) *cut = bGivesHints ? u'\n' : 0;
  const FontSizeSettings& size = pWorld->m_gameFontSize;
  const Vec3 top = {0.0f, kPageTextHeight * pSharedInfos->m_wVirtualHeight, 0.0f};
  Vec3 end;
  pWorld->m_pFont->Print(&end, text, &top, TEXT_SCREEN_CENTER_X, size.dwExtra, size.fWidth, size.fHeight, nullptr,
                         nullptr, 0);
}

void RenderTutorialBarPicture(CHiddenObjectsWorld* pWorld, int nBarId) {
  CMenuDialog* menu = pWorld ? pWorld->m_pMenuDialog : nullptr;
  if (menu) {
    // The bar is emptied first so that the one button stands alone; the id's address serves as a
    // list of one.
    menu->HideButtonBar();
    menu->ShowBarButtonList(&nBarId, 1);
    menu->UpdateButtonBar();
    menu->RenderButtonBar();
  }
  if (pWorld && pWorld->m_pPopupTextTuto) pWorld->m_pPopupTextTuto->Render();
}

// 1800 ticks are 60 seconds of 30 ticks. Part minutes are dropped: 5400 ticks give 3, 2700 give 1.
int ChargeMinutes(float fTicks) { return (int)(fTicks / kTicksPerMinute); }
