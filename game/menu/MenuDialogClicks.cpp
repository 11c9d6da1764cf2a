// What the menu does once a page is on screen: held sliders, completed clicks and the
// navigation buttons' answers by page.
#include <cmath>
#include <cstring>

#include "BrightnessManager.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "MenuDialog.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "scene/3DContainer.h"

namespace {

// These are the item ids of the table in MenuDialogItems.cpp, written out again, so the two lists
// must be changed together.
enum {
  eSliderMusic = 35,
  eSliderSound = 36,
  eSliderBrightness = 37,
  eIdYes = 58,
  eIdNo = 59,
  eIdNow = 60,
  eIdLater = 61,
  eIdFirstSlot = 43,
  eIdFirstLanguage = 62,
};

// The click sound repeats on a slider only once its value moved this far.
const float kSliderSoundStep = 0.075f;

// Gives null when there is no world or it is of another type, so callers test the result before
// using it.
CHiddenObjectsWorld* GameWorldOf(SharedInfos* si) { return dynamic_cast<CHiddenObjectsWorld*>(si->m_pWorld); }

// The item's id without its icon bits.
DWORD ItemIdOf(DWORD nId) { return nId & 0xFFFF; }

}  // namespace

void CMenuDialog::Render() {
  CDialog::Render();
  RunSliders();
  bool click = RunClick();
  // RunTextEntry stands on the left so that it runs even when a click was already answered; the
  // other way round the short circuit would skip the typing. A click and a finished entry in the
  // same frame share one sound.
  click = RunTextEntry() || click;
  RunWebStep();
  if (click) PlayClickSound();
}

// Runs on each frame the first mouse button is held, not on its release, so the setting follows
// the mouse during the drag.
void CMenuDialog::RunSliders() {
  SharedInfos* si = m_pSharedInfos;
  CHiddenObjectsWorld* world = GameWorldOf(si);
  if (!world || !m_pItems || !si->m_mouseDown[0]) return;
  const float press[2] = {si->m_fMousePressX, si->m_fMousePressY};
  const float now[2] = {si->m_fMouseX, si->m_fMouseY};
  C3DContainer* node = m_pItems->Pick(press);
  // The press and the present position must pick the same item. A drag begun elsewhere therefore
  // moves no slider, and leaving the slider stops the change.
  if (!node || node != m_pItems->Pick(now)) return;
  const DWORD id = node->GetType();
  const bool audio = world->m_pAudioEngine != nullptr;
  // Brightness works without an audio engine, while music and sound need one. Past this line the
  // id is one of the three sliders, which the array index below relies on.
  if (id != eSliderBrightness && !(audio && (id == eSliderMusic || id == eSliderSound))) return;
  // Volumes take the value as it is. Brightness takes it times 255 with the fraction dropped, so
  // 0.5 gives 127.5 and then 127.
  const float value = AdjustSlider(node);
  if (id == eSliderMusic)
    world->SetMusicVolume(value, true);
  else if (id == eSliderSound)
    world->SetSoundVolume(value);
  else if (world->m_pBrightnessManager)
    world->m_pBrightnessManager->SetBrightness((int)(value * 255.0f));
  // Ids 35 to 37 become indexes 0 to 2, so the three slider ids must stay consecutive with music
  // first.
  float& last = m_afSliderSoundValue[id - eSliderMusic];
  // The remembered value moves only when the sound plays, so small steps add up. From 0.50, a drag
  // to 0.55 is silent, and going on to 0.58 sounds and makes 0.58 the new base.
  if (std::fabs(value - last) > kSliderSoundStep) {
    last = value;
    PlayClickSound();
  }
}

// True only when a click was completed on an item and OnClickedId answered its id; Render plays
// the sound on that.
bool CMenuDialog::RunClick() {
  C3DContainer* node = PickCompletedClick(m_pItems);
  return node && OnClickedId(node->GetType());
}

// The low 16 bits of the id name the row and the bits above them the icon that was hit, so an icon
// can answer differently from its row: 4 opens the profile list, 0x20004 the name page. The result
// tells whether the click was answered, even if the answer changed nothing.
bool CMenuDialog::OnClickedId(DWORD nId) {
  SharedInfos* si = m_pSharedInfos;
  GameData* data = si->m_pGameData;
  CHiddenObjectsWorld* world = GameWorldOf(si);
  // OnSlot, OnYes and OnNow read the game data without a test of their own and rely on this one.
  if (!data) return false;
  switch (nId) {
    case 0:
    case 0x10000:
      Show(eDialogPlay);
      return true;
    case 1:
      Show(data->m_bWebRegistered ? eDialogWebRegistered : eDialogWebAccount);
      return true;
    case 4:
      Show(eDialogProfiles);
      return true;
    case 5:
      // The in-game variant is a page of its own so that OnClose can lead back to the pause page
      // instead of the main one.
      Show(m_nDialogId == eDialogPause ? eDialogOptionsInGame : eDialogOptions);
      return true;
    case 6:
    case 12:
    case 39:
    case 40:
      // These rows open no page here; the choice is left in m_nResult.
      m_nResult = (int)nId;
      return true;
    case 7:
      Show(eDialogQuit);
      return true;
    case 8: case 9: case 10: case 11:
    case 0x10008: case 0x10009: case 0x1000a: case 0x1000b:
      // A click on the row's icon counts as one on the row: 0x1000a loses its icon bits and gives
      // 10.
      m_nResult = (int)ItemIdOf(nId);
      return true;
    case 13:
      if (world) world->OnBackToMenu();
      return true;
    case 14:
      if (world) world->ResumePlay();
      return true;
    case 15:
      if (world) world->StartTutorial(8);
      return true;
    case 17:
      if (world) world->OpenUrl(data->m_szMainWebSiteUrl);
      return true;
    case 18:
      Show(eDialogUploadScores);
      return true;
    case 27:
    case 28:
    case 29:
      // Clicking the prompt commits what has been typed so far. The setter then moves to the next
      // page, or stays on this one if the entry is empty.
      if (nId == 27) SetLogin(m_szEntry);
      if (nId == 28) SetPassword(m_szEntry);
      if (nId == 29) SetEmail(m_szEntry);
      return true;
    case 34:
      // The entry row has no action, but the click counts as answered and so is heard.
      return true;
    case 38:
      Show(eDialogLanguages);
      return true;
    case 41:
    case 42:
      ToggleFullscreen();
      return true;
    case 43: case 44: case 45:
    // 0x2b to 0x2d are 43 to 45, the slot rows, here with the bits of their icons.
    case 0x1002b: case 0x1002c: case 0x1002d:
    case 0x2002b: case 0x2002c: case 0x2002d:
    case 0x8002b: case 0x8002c: case 0x8002d:
      OnSlot(nId);
      return true;
    case 0x20004:
      Show(eDialogProfileName);
      return true;
    // 0x34 is 52, the id AddPlayModeRow gives to the row of a finished game, so the erase icon
    // works there too.
    case 0x80008: case 0x80009: case 0x80034:
      Show(eDialogEraseNormal);
      return true;
    case 0x8000a: case 0x8000b: case 0x80035:
      Show(eDialogEraseTimed);
      return true;
    // 0x10 is 16, the account row, whose icon is there only while an account is registered.
    case 0x80010:
      Show(eDialogForgetAccount);
      return true;
    case 47:
      Show(eDialogProfileName);
      return true;
    case 50:
    case 51:
      Show(nId == 50 ? eDialogEraseNormal : eDialogEraseTimed);
      return true;
    // The row of a finished game sends 52 or 53 in place of 8 or 10, which puts this question
    // before the new start.
    case 52:
    case 53:
      Show(nId == 52 ? eDialogRestartNormal : eDialogRestartTimed);
      return true;
    case eIdYes:
      OnYes();
      return true;
    case eIdNo:
      OnNo();
      return true;
    case eIdNow:
      OnNow();
      return true;
    case eIdLater:
      OnClose();
      return true;
    case NAV_PREV:
      OnPrev();
      return true;
    case NAV_NEXT:
      OnNext();
      return true;
    case NAV_NEXT_CLOSE:
      OnValidate();
      return true;
    case NAV_CLOSE:
      OnClose();
      return true;
    default:
      break;
  }
  const DWORD item = ItemIdOf(nId);
  // Languages are tested outside the switch because their range depends on LANGUAGE_COUNT. The
  // flag may sit on either side of the name, so both icon bits are accepted along with the bare
  // row: 64 with or without one of them gives language 2.
  const DWORD icons = nId & ~0xFFFFu;
  if (item >= eIdFirstLanguage && item < eIdFirstLanguage + LANGUAGE_COUNT &&
      (icons == 0 || icons == MENU_ICON_1 || icons == MENU_ICON_2)) {
    OnLanguage((int)item - eIdFirstLanguage);
    return true;
  }
  return false;
}

void CMenuDialog::OnSlot(DWORD nId) {
  GameData* data = m_pSharedInfos->m_pGameData;
  const BYTE slot = (BYTE)(ItemIdOf(nId) - eIdFirstSlot);
  const DWORD icons = nId & ~0xFFFFu;
  const BYTE before = data->m_nSaveSlot;
  // The slot is chosen before the icon is looked at, because the name and erase pages work on the
  // current slot. A click on another slot's erase icon thus selects that slot as well.
  data->m_nSaveSlot = slot;
  if (icons == MENU_ICON_2) {
    Show(eDialogProfileName);
  } else if (icons == MENU_ICON_4) {
    // The erase icon is white only on a slot that holds a game.
    C3DContainer* icon = m_pItems ? m_pItems->FindByType(nId) : nullptr;
    // If the icon is not white, the same page is shown again, so that the newly selected slot is
    // the marked one.
    Show(icon && icon->GetColor() == DIALOG_COLOR_WHITE ? eDialogEraseProfile : m_nDialogId);
  } else if (slot != before) {
    // A click on the slot that is already current leaves the page alone.
    Show(m_nDialogId);
  }
}

void CMenuDialog::ToggleFullscreen() {
  CHiddenObjectsWorld* world = GameWorldOf(m_pSharedInfos);
  if (!world) return;
  // A negative result is a failed switch: the program is asked to end and no page is shown. After
  // a successful one the page is built again, since its row is named after the mode it switches
  // to.
  if (world->ToggleFullscreen(world->m_szProductName, world->m_szAppName, !m_pSharedInfos->m_bFullscreen) < 0) {
    PostQuitMessage(0);
    return;
  }
  Show(m_nDialogId);
}

void CMenuDialog::OnLanguage(int nLanguage) {
  CHiddenObjectsWorld* world = GameWorldOf(m_pSharedInfos);
  CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  // The language is requested only if it differs from the current one or no strings manager can
  // tell. The page closes in either case.
  if (world && (!strings || strings->m_nLanguage != nLanguage)) world->RequestLanguage(nLanguage);
  OnClose();
}

// Yes has one id on all the question pages, so the page on screen decides what is being confirmed.
void CMenuDialog::OnYes() {
  GameData* data = m_pSharedInfos->m_pGameData;
  CHiddenObjectsWorld* world = GameWorldOf(m_pSharedInfos);
  const int slot = CurrentSlot();
  switch (m_nDialogId) {
    case eDialogQuit:
      if (world) world->Quit();
      break;
    case eDialogEraseProfile:
      if (world) {
        // Erasing a profile resets both modes with the last argument true; the questions about a
        // single mode reset just that one and pass false.
        world->ResetProfile(PLAY_MODE_STORY, slot, true);
        world->ResetProfile(PLAY_MODE_TIME_ATTACK, slot, true);
      }
      Show(eDialogProfiles);
      break;
    case eDialogEraseNormal:
    case eDialogEraseTimed:
      if (world) world->ResetProfile(m_nDialogId == eDialogEraseNormal ? PLAY_MODE_STORY : PLAY_MODE_TIME_ATTACK, slot, false);
      Show(eDialogPlay);
      break;
    case eDialogRestartNormal:
    case eDialogRestartTimed: {
      const bool normal = m_nDialogId == eDialogRestartNormal;
      SaveSlotRecord& record = data->m_saveSlots[normal ? PLAY_MODE_STORY : PLAY_MODE_TIME_ATTACK][slot];
      // The record is marked as a running game before the result is set to 8 or 10, the ids of the
      // new game rows. The play page would otherwise still take it for a finished one.
      record.m_bInUse = 1;
      record.m_bFinished = 0;
      m_nResult = normal ? 8 : 10;
      break;
    }
    case eDialogForgetAccount:
      data->m_bWebRegistered = 0;
      // The fields are zeroed over their whole length, not just cut at the first character.
      memset(data->m_szWebLogin, 0, sizeof data->m_szWebLogin);
      memset(data->m_szWebPassword, 0, sizeof data->m_szWebPassword);
      memset(data->m_szWebEmail, 0, sizeof data->m_szWebEmail);
      Show(eDialogMain);
      break;
    default:
      break;
  }
}

void CMenuDialog::OnNo() {
  CHiddenObjectsWorld* world = GameWorldOf(m_pSharedInfos);
  if (m_nDialogId == eDialogQuit && world) world->OpenUrl(u"");
  // Where No leads is decided by OnClose: the profile question returns to the profile list, the
  // questions about one mode fall to its default and the main page.
  OnClose();
}

void CMenuDialog::OnNow() {
  GameData* data = m_pSharedInfos->m_pGameData;
  if (m_nDialogId == eDialogWebAccount) {
    // The password has to be typed again, while the stored login is kept.
    memset(data->m_szWebPassword, 0, sizeof data->m_szWebPassword);
    // The login page shows the stored login in its entry.
    Show(eDialogLogin);
  } else if (m_nDialogId == eDialogUploadScores) {
    StartScoreUpload();
  }
}

// Gives the page to return to for each page. Those that belong to a web exchange call
// ResetWebScoring before they leave; a page not named goes back to the main one.
void CMenuDialog::OnClose() {
  CHiddenObjectsWorld* world = GameWorldOf(m_pSharedInfos);
  switch (m_nDialogId) {
    case eDialogOptionsInGame:
      Show(eDialogPause);
      break;
    case eDialogEraseProfile:
    case eDialogProfileName:
      Show(eDialogProfiles);
      break;
    case eDialogNotice:
      Show(eDialogPlay);
      break;
    case eDialogUploading:
      ResetWebScoring();
      Show(eDialogWebRegistered);
      break;
    case eDialogRegistering:
      ResetWebScoring();
      // Undoes the step SetEmail set when it started the registration.
      m_nWebStep = 0;
      Show(eDialogMain);
      break;
    case eDialogUploadDone:
    case eDialogUploadRefused:
    case eDialogWebError:
      ResetWebScoring();
      Show(eDialogMain);
      break;
    case eDialogAccountAccepted:
    case eDialogAccountAccepted2:
      ResetWebScoring();
      // A newly accepted account is offered the upload at once if there are scores waiting;
      // without a world it goes to the main page.
      Show(world && world->HasScoresToUpload() ? eDialogUploadScores : eDialogMain);
      break;
    case eDialogLoginRefused:
      ResetWebScoring();
      Show(eDialogLogin);
      break;
    case eDialogEmailRefused:
      ResetWebScoring();
      Show(eDialogEmail);
      break;
    case eDialogLanguages:
      Show(eDialogOptions);
      break;
    default:
      Show(eDialogMain);
      break;
  }
}

void CMenuDialog::OnValidate() {
  // The range test needs the four entry pages to keep consecutive dialog ids, with the profile
  // name first and the email last.
  if (m_nDialogId >= eDialogProfileName && m_nDialogId <= eDialogEmail) CommitEntry();
}

// Next is not the same as close: from the notice page it leads to the main page, while OnClose
// leads to the play page.
void CMenuDialog::OnNext() {
  switch (m_nDialogId) {
    case eDialogProfiles:
      Show(eDialogPlay);
      break;
    case eDialogNotice:
      Show(eDialogMain);
      break;
    case eDialogUploadRefused:
      ResetWebScoring();
      Show(eDialogMain);
      break;
    default:
      break;
  }
}

void CMenuDialog::OnPrev() {
  // The password page is tested first on purpose. In the other order, a Show that changes the
  // dialog id at once would take one click on the email page back two pages.
  if (m_nDialogId == eDialogPassword) Show(eDialogLogin);
  if (m_nDialogId == eDialogEmail) Show(eDialogPassword);
}
