// The scene's tutorial pages: which set the player is shown, which pages it skips, the text of
// each page and what each page draws beside it.
#include "Background.h"
#include "Flashlight.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Hint.h"
#include "LevelScene.h"
#include "PopupText.h"
#include "SaveSlotRecord.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "Timer.h"
#include "Toolbar.h"
#include "Tooltip.h"
#include "TooltipItems.h"
#include "WideText.h"
#include "font/KestrinFont.h"

namespace {

enum { eSetGeneral = 0, eSetSway = 1, eSetFlashlight = 2, eSetItems = 3 };
const int kFirstGeneralPage = 1;
const int kLastGeneralPage = 13;
const int kSwayPage = 3;
const int kFlashlightPage = 4;
const int kItemsPage = 7;
// Page -> entry of the tutorial table; page 3 names entry 5 on the desktop.
const int kPageEntries[kLastGeneralPage + 1] = {-1, 2, 4, 5, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17};
const int kMessageEntry = 3;
const float kMenubarIconRows[eMenubarButtonCount] = {0.16f, 0.32f, 0.48f, 0.64f, 0.80f};
const DWORD kTimerShown = 99;

}  // namespace

// Picks the tutorial set. The general set comes first until it is marked seen, or when there is no
// save record. After that comes the first unseen special set whose page applies here, in the order
// sway, flashlight, items. If none is left the general set is returned again.
int CLevelScene::GetTutorialIndex() {
  const SaveSlotRecord* record = CurrentSaveSlot(m_pSharedInfos->m_pGameData);
  if (!record || !record->m_abTutorialSeen[eSetGeneral]) return eSetGeneral;
  if (!record->m_abTutorialSeen[eSetSway] && !IsTutorialPageSkipped(kSwayPage)) return eSetSway;
  if (!record->m_abTutorialSeen[eSetFlashlight] && !IsTutorialPageSkipped(kFlashlightPage)) return eSetFlashlight;
  if (!record->m_abTutorialSeen[eSetItems] && !IsTutorialPageSkipped(kItemsPage)) return eSetItems;
  return eSetGeneral;
}

int CLevelScene::GetFirstTutorialPage() {
  switch (GetTutorialIndex()) {
    case eSetSway:
      return kSwayPage;
    case eSetFlashlight:
      return kFlashlightPage;
    case eSetItems:
      return kItemsPage;
    default:
      return kFirstGeneralPage;
  }
}

// The general set runs to page 13. A special set is a single page, so its last page is its first.
int CLevelScene::GetLastTutorialPage() {
  const int set = GetTutorialIndex();
  return set == eSetGeneral ? kLastGeneralPage : GetFirstTutorialPage();
}

// Tells whether a page has nothing to show in this scene. The sway, flashlight and items pages are
// also skipped until the general set has been seen, so a first run through pages 1 to 13 passes
// over 3, 4 and 7.
bool CLevelScene::IsTutorialPageSkipped(int nPage) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const SaveSlotRecord* record = CurrentSaveSlot(m_pSharedInfos->m_pGameData);
  const bool generalSeen = record && record->m_abTutorialSeen[eSetGeneral];
  const SceneSearchState* search = CurrentSearchState();
  switch (nPage) {
    case kSwayPage:
      return !generalSeen || !m_bIntroSway;
    case kFlashlightPage:
      return !generalSeen || !search || !search->m_bFlashlight;
    case 6:
      return !data || !data->m_abConstructSwitch[0];
    case kItemsPage:
      // The items page needs a search state and an item actually in hand: a held tooltip as well
      // as a selected object.
      return !generalSeen || !data || !data->m_abConstructSwitch[1] || !search || !m_pHeldTooltip ||
             m_nSelectedObject < 0;
    case 8:
      return !data || data->m_nPlayMode != PLAY_MODE_TIME_ATTACK;
    case 12:
      return HasNoStars();
    default:
      return false;
  }
}

// Goes from page to table entry to string: page 3 names entry 5, and m_anTutoTable[5] holds the
// string's index. The popup gets the text before NextPage is called.
void CLevelScene::ShowTutorialPage() {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  CPopupText* popup = world ? world->m_pPopupTextTuto : nullptr;
  if (!popup || !data) return;
  const DWORD page = data->m_nTutoStep;
  // The page is unsigned, so one comparison bounds the index. Page 0 and pages past 13 give -1.
  const int entry = page <= (DWORD)kLastGeneralPage ? kPageEntries[page] : -1;
  const int index = entry >= 0 ? (int)data->m_anTutoTable[entry] : -1;
  popup->SetText(index, world->m_pStringsManager ? world->m_pStringsManager->GetString(index) : u"MISSING STRING !!!");
  popup->NextPage(true);
}

// Draws what the current page explains, then the popup with its text on top. Pages 5 and 12 clear
// popupLast because they lay out their text themselves.
void CLevelScene::RenderTutorialPage() {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!world || !data) return;
  const SharedInfos* si = m_pSharedInfos;
  const float w = si->m_wVirtualWidth, h = si->m_wVirtualHeight;
  CToolbar* toolbar = world->m_pToolbar;
  bool popupLast = true;
  switch (data->m_nTutoStep) {
    case 2:
      if (toolbar) {
        toolbar->RenderBar();
        toolbar->RenderMessage((int)data->m_anTutoTable[kMessageEntry]);
        toolbar->RenderFrame();
      }
      break;
    case 4: {
      // The objects go first so that the flashlight, placed at half the width and a quarter of the
      // height, is drawn over them.
      RenderObjects();
      const Vec3 at = {w / 2, h / 4, 0.0f};
      if (world->m_pFlashlight) world->m_pFlashlight->RenderAt(&at);
      break;
    }
    case 5: {
      popupLast = false;
      if (toolbar) toolbar->RenderMenubar();
      if (world->m_pHint) world->m_pHint->RenderChargeTimer(0.0f);
      const CPopupText* popup = world->m_pPopupTextTuto;
      // The page's text is shared out over the icons, one line each. An absent popup or source is
      // read as an empty text, which leaves the icons without words.
      const WCHAR* text = popup && popup->m_szSource ? popup->m_szSource : u"";
      for (int k = 0; k < eMenubarButtonCount; ++k) {
        const Vec3 icon = {toolbar ? toolbar->m_fMenubarWidth / 2 : 0.0f, h * kMenubarIconRows[k], 0.0f};
        if (toolbar) toolbar->RenderButtonIcon(k, &icon);
        // One line of the page text beside each icon.
        WCHAR line[POPUP_TEXT_SIZE];
        size_t n = 0;
        while (text[n] && text[n] != u'\n' && n + 1 < POPUP_TEXT_SIZE) ++n;
        // The size n + 1 leaves room for n characters and the terminator. With a text of Map, a
        // line feed and Hint, the first icon gets Map; text then steps over the feed and the
        // second icon gets Hint. Once the text runs out, n stays 0 and the line is empty.
        StrCopyW(line, n + 1, text);
        text += n;
        if (*text == u'\n') ++text;
        if (world->m_pFont) {
          Vec3 end;
          // icon.x is half the menubar's width, so twice that plus 16 starts the text just right
          // of the bar.
          const Vec3 at = {icon.x * 2 + 16.0f, icon.y, 0.0f};
          const FontSizeSettings& size = world->m_gameFontSize;
          world->m_pFont->Print(&end, line, &at, TEXT_CENTER_Y, size.dwExtra, size.fWidth, size.fHeight, nullptr,
                                nullptr, 0);
        }
      }
      break;
    }
    case 6:
    case 7:
      // Pages 6 and 7 share the loop: 6 shows the action tooltips, 7 the items tooltips, and only
      // 7 passes true to RenderInMenu.
      for (DWORD t = 0; t < world->m_nTooltipCount; ++t) {
        CTooltip* tooltip = world->GetTooltip(t);
        const DWORD kind = data->m_nTutoStep == 6 ? eTypeTooltipAction : eTypeTooltipItems;
        if (tooltip && tooltip->m_nType == kind) tooltip->RenderInMenu(data->m_nTutoStep == 7);
      }
      break;
    case 8:
      if (world->m_pTimer) world->m_pTimer->RenderAt(kTimerShown, 255);
      break;
    case 9:
      RenderObjects();
      if (world->m_pBackground) world->m_pBackground->RenderAbuseOverlay();
      break;
    case 10:
      if (world->m_pHint) {
        world->m_pHint->RenderChargeSteps(0.2f * h);
        world->m_pHint->RenderChargeTimer(0.0f);
      }
      break;
    case 11:
      if (world->m_pHint) world->m_pHint->RenderChargeTimer(0.2f * h);
      break;
    case 12:
      popupLast = false;
      RenderTutorialText();
      break;
    default:
      break;
  }
  if (popupLast && world->m_pPopupTextTuto) world->m_pPopupTextTuto->Render();
}
