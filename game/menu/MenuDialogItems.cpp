// The menu's pages: the static item table, which rows each dialog id shows and how their
// texts, icons and navigation buttons are chosen.
#include <algorithm>

#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "MenuDialog.h"
#include "BrightnessManager.h"
#include "MusicManager.h"
#include "ResultCodes.h"
#include "SaveSlots.h"
#include "SharedInfos.h"
#include "SoundsManager.h"
#include "StringsManager.h"
#include "WideText.h"
#include "scene/3DContainer.h"

namespace {

// Shown by ItemString in place of a text it cannot look up.
const WCHAR kMissingString[] = u"MISSING STRING !!!";

// Item ids with a role of their own here.
enum {
  // An id is an index into the item table and into m_pnStringIds, and it comes back to OnClickedId
  // as a plain number. Renumbering one means changing all three.
  eItemPlay = 0,
  eItemWebScores = 1,
  eItemProfiles = 4,
  eItemOptions = 5,
  eItemMoreGames = 6,
  eItemQuit = 7,
  eItemNewNormal = 8,
  eItemContinueNormal = 9,
  eItemNewTimed = 10,
  eItemContinueTimed = 11,
  eItemBonus = 12,
  eItemBackToMenu = 13,
  eItemResume = 14,
  eItemHelp = 15,
  eItemWebAccount = 16,
  eItemWebSite = 17,
  eItemUploadScores = 18,
  eItemLoginPrompt = 27,
  eItemPasswordPrompt = 28,
  eItemEmailPrompt = 29,
  eItemEntry = 34,
  eItemMusic = 35,
  eItemSound = 36,
  eItemBrightness = 37,
  eItemLanguage = 38,
  eItemCredits = 39,
  eItemLegals = 40,
  eItemToWindow = 41,
  eItemToFullScreen = 42,
  eItemFirstSlot = 43,
  eItemProfileNamePrompt = 47,
  eItemFirstLanguage = 62,
  eItemRestartNormal = 52,
  eItemRestartTimed = 53,
};

// Icon sets of the pages.
const int kIcon1Button = MENU_ICON_1 | (MENU_ICON_1 << MENU_ICON_BUTTON_SHIFT);
// Each of these sets the icon's own bit and the same bit moved up by the button shift. The first
// shows the icon, the second makes it clickable; a page that wants just the picture sets the first
// alone.
const int kIcon2Button = MENU_ICON_2 | (MENU_ICON_2 << MENU_ICON_BUTTON_SHIFT);
const int kIcon3Button = MENU_ICON_3 | (MENU_ICON_3 << MENU_ICON_BUTTON_SHIFT);
const int kIcon4Button = MENU_ICON_4 | (MENU_ICON_4 << MENU_ICON_BUTTON_SHIFT);

// Every row a button of its own id, but these.
struct ItemTable {
  MenuItem rows[MENU_ITEM_COUNT];
  // The first loop gives each row the common defaults and the later ones overwrite single fields,
  // so it has to stay first.
  ItemTable() {
    for (int i = 0; i < MENU_ITEM_COUNT; ++i) rows[i] = {i, -1, MENU_ITEM_BUTTON, MENU_STATE_NORMAL, 0, 0, 0, 0.0f};
    for (int i = 8; i <= 11; ++i) {
      rows[i].m_nKind = MENU_ITEM_MODE;
      rows[i].m_nIcons = kIcon1Button;
    }
    for (int i : {16, 19, 20, 21, 22, 23, 24, 25, 26, 30, 32, 33}) rows[i].m_nKind = MENU_ITEM_TEXT;
    // Rows 52 and 53 are the texts of the restart questions. The play page uses the same two
    // numbers, but only as button ids on other rows.
    for (int i = 48; i <= 57; ++i) rows[i].m_nKind = MENU_ITEM_TEXT;
    for (int i : {27, 28, 29, 34, 47, 75, 76, 77}) rows[i].m_nKind = MENU_ITEM_WRAPPED;
    for (int i = 35; i <= 37; ++i) rows[i].m_nKind = MENU_ITEM_SLIDER;
    // Slots start greyed; the play and profile pages set the current one back to normal.
    for (int i = 43; i <= 45; ++i) rows[i].m_nState = MENU_STATE_GREYED;
    for (int i = 62; i <= 73; ++i) rows[i].m_nColumns = 2;
  }
};

// Stays unchanged after its construction: AddRow copies rows out of it, and pages adjust their
// copies.
const ItemTable g_itemTable;

// Pages whose rows never change.
struct FixedPage {
  int nDialogId;
  // The count is needed because unused places in anItems are 0, and 0 is a real item, the play
  // row.
  int nCount;
  int anItems[3];
};

// Questions list their text first and then the two answers, 58 and 59 for yes and no or 60 and 61
// for now and later. BuildItems looks here for pages without a builder of their own; one missing
// here as well comes out empty.
const FixedPage kFixedPages[] = {
    {eDialogQuit, 3, {48, 58, 59}},
    {eDialogEraseProfile, 3, {49, 58, 59}},
    {eDialogEraseNormal, 3, {50, 58, 59}},
    {eDialogEraseTimed, 3, {51, 58, 59}},
    {eDialogRestartNormal, 3, {52, 58, 59}},
    {eDialogRestartTimed, 3, {53, 58, 59}},
    {eDialogNotice, 1, {46}},
    {eDialogProfileName, 2, {eItemProfileNamePrompt, eItemEntry}},
    {eDialogLogin, 2, {eItemLoginPrompt, eItemEntry}},
    {eDialogPassword, 2, {eItemPasswordPrompt, eItemEntry}},
    {eDialogEmail, 2, {eItemEmailPrompt, eItemEntry}},
    {eDialogWebAccount, 3, {54, 60, 61}},
    {eDialogUploadScores, 3, {55, 60, 61}},
    {eDialogForgetAccount, 3, {56, 58, 59}},
    {eDialogUploading, 1, {19}},
    {eDialogRegistering, 1, {19}},
    {eDialogUploadDone, 1, {20}},
    {eDialogUploadRefused, 1, {25}},
    {eDialogAccountAccepted, 1, {21}},
    {eDialogAccountAccepted2, 1, {22}},
    {eDialogLoginRefused, 1, {23}},
    {eDialogEmailRefused, 1, {24}},
    {eDialogWebError, 1, {26}},
};

// Navigation sets of the pages.
enum { kNavP = 1, kNavN = 2, kNavV = 4, kNavC = 8 };
// Indexed by dialog id, so a new dialog needs its entry at the matching place. The bits add up:
// kNavP | kNavC | kNavV is 13 and shows previous, close and validate.
const BYTE kPageNav[eDialogCount] = {
    0,     0,     kNavC, 0,     kNavC, kNavC, kNavN, 0,     0,     0,     0,     0,
    kNavN, kNavC | kNavV, kNavC | kNavV, kNavP | kNavC | kNavV, kNavP | kNavC | kNavV, 0,
    kNavC, 0,     kNavC, kNavC, kNavC, kNavC, kNavN, kNavC, kNavC, kNavC, kNavC, kNavC,
    kNavC, kNavC, kNavC, kNavC, kNavC,
};

// What the entry pages take.
const WCHAR kLoginCharset[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// The login set with the space added.
const WCHAR kPasswordCharset[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
const WCHAR kEmailCharset[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@+-._";

// A profile name: the space, punctuation, digits, letters and the Latin-1 letters but the
// division sign.
struct NameCharset {
  // The fixed part has 91 characters and the loop adds 63, the 64 codes from 0xC0 to 0xFF less
  // one. With the terminator that is 155, so 160 leaves little room for more.
  WCHAR text[160];
  NameCharset() {
    StrCopyW(text, 160,
             u" +-*/=<>[](){}#.,;:!$&\"'|_@\u00A1\u00BF0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    size_t n = StrLenW(text);
    for (WCHAR c = 0xC0; c <= 0xFF; ++c)
      if (c != 0xF7) text[n++] = c;
    text[n] = 0;
  }
};

const NameCharset g_nameCharset;

// The lengths go with the 13 and 33 characters that are copied for login and email elsewhere in
// this file, which count the terminator too. The first row points into g_nameCharset, so that
// object has to live as long as this table.
const MenuEntryField kEntryFields[] = {
    {eDialogProfileName, 12, g_nameCharset.text},
    {eDialogLogin, 12, kLoginCharset},
    {eDialogPassword, 12, kPasswordCharset},
    {eDialogEmail, 32, kEmailCharset},
};

// Narrower than the wrapped kind of the item table: rows 75 to 77 are of that kind but are not
// prompts, and keep the usual width and a single line.
bool IsWrappedPrompt(int nItemId) {
  return nItemId == eItemLoginPrompt || nItemId == eItemPasswordPrompt || nItemId == eItemEmailPrompt ||
         nItemId == eItemEntry || nItemId == eItemProfileNamePrompt;
}

// A text field of the game data, which need not be terminated within its length.
void CopyField(WCHAR* szOut, size_t nCap, const WCHAR* szField, size_t nFieldLength) {
  // Stops at the field's end, at the last place of szOut or at a terminator, whichever comes
  // first, then terminates the copy. A full field of 13 copied into 13 places gives 12 characters.
  // nCap must be at least 1.
  size_t n = 0;
  while (n < nFieldLength && n + 1 < nCap && szField[n]) {
    szOut[n] = szField[n];
    ++n;
  }
  szOut[n] = 0;
}

// An unlocked bonus counts even when no game is running, so that such a slot can be erased too.
bool HoldsAGame(const SaveSlotRecord& record) { return record.m_bInUse || record.m_bBonusUnlocked; }

}  // namespace

// Null means that the page takes no typing; RunTextEntry relies on this to leave other pages
// alone.
const MenuEntryField* CMenuDialog::GetEntryField(int nDialogId) {
  for (const MenuEntryField& field : kEntryFields)
    if (field.nDialogId == nDialogId) return &field;
  return nullptr;
}

// Use this rather than m_nSaveSlot to index the records and names. Only the answer is held in
// range, the stored value stays as it is; without game data the slot is 0.
int CMenuDialog::CurrentSlot() const {
  const GameData* data = m_pSharedInfos->m_pGameData;
  // The slot comes from the options file: past the last slot means the last.
  return data ? std::min<int>(data->m_nSaveSlot, SAVE_SLOT_COUNT - 1) : 0;
}

const WCHAR* CMenuDialog::ItemString(int nItemId) const {
  CManagedWorld* world = ManagedWorld();
  CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  // The id is checked before it indexes the string ids, so an unknown item shows the placeholder
  // instead of reading past the table.
  if (!strings || !m_pnStringIds || nItemId < 0 || nItemId >= MENU_ITEM_COUNT) return kMissingString;
  return strings->GetString(m_pnStringIds[nItemId]);
}

// Appends a copy of the item's table row, which the caller may then change for its page. Gives
// null for an unknown id or a full list, so a caller that touches the row must test it first. The
// pointer is into m_aBuilt, which the next BuildItems fills again.
MenuItem* CMenuDialog::AddRow(int nItemId) {
  if (m_nBuilt >= MENU_ITEM_COUNT || nItemId < 0 || nItemId >= MENU_ITEM_COUNT) return nullptr;
  MenuItem* row = &m_aBuilt[m_nBuilt++];
  *row = g_itemTable.rows[nItemId];
  return row;
}

void CMenuDialog::AddMainItems() {
  // The page builders use the game data without a test, because BuildItems calls them only when it
  // exists.
  const GameData& data = *m_pSharedInfos->m_pGameData;
  CManagedWorld* world = ManagedWorld();
  if (MenuItem* play = AddRow(eItemPlay)) play->m_nIcons = kIcon1Button;
  if (data.m_bWebScoringEnabled) {
    MenuItem* scores = AddRow(eItemWebScores);
    // The scores row gets its icon only for a registered account, the same flag that decides in
    // OnClickedId which page the row opens.
    if (scores && data.m_bWebRegistered) scores->m_nIcons = kIcon3Button;
  }
  AddRow(eItemProfiles);
  AddRow(eItemOptions);
  if (data.m_bEnableMoreGames) AddRow(eItemMoreGames);
  // Only the desktop platforms quit from the menu.
  const int platform = world ? world->m_iPlatform : PLATFORM_WIN32;
  if (platform == 0 || platform == 1) AddRow(eItemQuit);
}

void CMenuDialog::AddPauseItems() {
  AddRow(eItemResume);
  AddRow(eItemHelp);
  AddRow(eItemOptions);
  if (m_pSharedInfos->m_pGameData->m_nPlayMode == PLAY_MODE_BONUS) AddRow(eItemBonus);
  AddRow(eItemBackToMenu);
}

// A game in use and not finished gets the continue row. A finished one gets the new game row with
// the restart id on its button, and an unused record the plain new game row.
void CMenuDialog::AddPlayModeRow(const SaveSlotRecord& record, int nNewRow, int nContinueRow, int nRestartId) {
  MenuItem* row;
  if (record.m_bInUse && !record.m_bFinished) {
    row = AddRow(nContinueRow);
  } else {
    row = AddRow(nNewRow);
    // A finished game starts again only through the restart question.
    if (row && record.m_bInUse) {
      // The click then arrives as 52 or 53, which opens the question, while the row keeps the text
      // of a new game.
      row->m_nButtonId = nRestartId;
      // Without the button bit this icon is only a picture. Or-ing it in keeps the first icon that
      // the table gave the row.
      row->m_nIcons |= MENU_ICON_3;
    }
  }
  // The erase icon belongs to any record in use, finished or not.
  if (row && record.m_bInUse) row->m_nIcons |= kIcon4Button;
}

void CMenuDialog::AddPlayItems() {
  const GameData& data = *m_pSharedInfos->m_pGameData;
  const int slot = CurrentSlot();
  if (MenuItem* profile = AddRow(eItemFirstSlot + slot)) {
    // The slot's row serves here as a link to the profile list. Its second icon is a button and
    // arrives as 0x20004, which opens the name page directly.
    profile->m_nButtonId = eItemProfiles;
    profile->m_nIcons = MENU_ICON_1 | kIcon2Button;
    // The table has the slot rows greyed, which would be wrong for the one in use.
    profile->m_nState = MENU_STATE_NORMAL;
  }
  const SaveSlotRecord& normal = data.m_saveSlots[PLAY_MODE_STORY][slot];
  const SaveSlotRecord& timed = data.m_saveSlots[PLAY_MODE_TIME_ATTACK][slot];
  AddPlayModeRow(normal, eItemNewNormal, eItemContinueNormal, eItemRestartNormal);
  if (data.m_bEnableTimeAttack) AddPlayModeRow(timed, eItemNewTimed, eItemContinueTimed, eItemRestartTimed);
  MenuItem* bonus = AddRow(eItemBonus);
  // One unlocked record in either mode is enough, and the timed record counts even while its own
  // row is switched off. Developer mode opens the bonus without any. Otherwise the row stays
  // visible but disabled.
  if (bonus && !normal.m_bBonusUnlocked && !timed.m_bBonusUnlocked && !data.m_bDeveloperMode)
    bonus->m_nState = MENU_STATE_DISABLED;
}

void CMenuDialog::AddOptionsItems(bool bInGame) {
  const GameData& data = *m_pSharedInfos->m_pGameData;
  CManagedWorld* world = ManagedWorld();
  AddRow(eItemMusic);
  AddRow(eItemSound);
  AddRow(eItemBrightness);
  // The row names the mode it switches to, not the present one.
  AddRow(m_pSharedInfos->m_bFullscreen ? eItemToWindow : eItemToFullScreen);
  // A running game offers only the settings above; language, credits and legals belong to the main
  // menu's options.
  if (bInGame) return;
  // With a single language there is nothing to choose, so the row is left out.
  if (world && world->m_pStringsManager && world->m_pStringsManager->m_nAvailable > 1) AddRow(eItemLanguage);
  AddRow(eItemCredits);
  if (data.m_bEnableLegals) AddRow(eItemLegals);
}

void CMenuDialog::AddProfilesItems() {
  const GameData& data = *m_pSharedInfos->m_pGameData;
  const int current = CurrentSlot();
  for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
    MenuItem* row = AddRow(eItemFirstSlot + slot);
    if (!row) continue;
    row->m_nIcons |= kIcon1Button;
    if (slot == current) {
      row->m_nIcons |= kIcon2Button;
      row->m_nState = MENU_STATE_NORMAL;
    }
    // The profile's erase icon covers both modes, so a game or an unlocked bonus in either of them
    // brings it up. This is wider than the play page, where an unlocked bonus alone gives no erase
    // icon.
    if (HoldsAGame(data.m_saveSlots[PLAY_MODE_STORY][slot]) || HoldsAGame(data.m_saveSlots[PLAY_MODE_TIME_ATTACK][slot]))
      row->m_nIcons |= kIcon4Button;
  }
}

void CMenuDialog::AddWebRegisteredItems() {
  const GameData& data = *m_pSharedInfos->m_pGameData;
  CHiddenObjectsWorld* world = dynamic_cast<CHiddenObjectsWorld*>(m_pSharedInfos->m_pWorld);
  MenuItem* account = AddRow(eItemWebAccount);
  // A click on this icon arrives as 0x80010 and asks whether to forget the account.
  if (account && data.m_bWebRegistered) account->m_nIcons = kIcon4Button;
  if (data.m_bLinksEnabled) AddRow(eItemWebSite);
  MenuItem* upload = AddRow(eItemUploadScores);
  // Upload needs a network engine and scores that are waiting. If either is missing the row is
  // shown disabled.
  const bool canUpload = world && world->m_pNetworkEngine && world->HasScoresToUpload();
  if (upload) upload->m_nState = canUpload ? MENU_STATE_NORMAL : MENU_STATE_DISABLED;
}

void CMenuDialog::AddLanguagesItems() {
  CManagedWorld* world = ManagedWorld();
  CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  if (!strings) return;
  bool right = false;
  for (int language = 0; language < LANGUAGE_COUNT; ++language) {
    // Skipped languages do not change the side. With 0, 2 and 3 available, 0 goes left, 2 right
    // and 3 left, so the pairs have no holes.
    if (!strings->m_abAvailable[language]) continue;
    MenuItem* row = AddRow(eItemFirstLanguage + language);
    if (!row) continue;
    // Pairs: the left one's flag on its left, the right one's on its right.
    row->m_nIcons = right ? kIcon2Button : kIcon1Button;
    row->m_nState = language == strings->m_nLanguage ? MENU_STATE_NORMAL : MENU_STATE_GREYED;
    right = !right;
  }
}

// Fills m_aBuilt afresh for the current dialog and returns it with the number of rows. The array
// belongs to the menu and is reused by each call, so the result is good only until the next one.
// Without game data the count is 0.
MenuItem* CMenuDialog::BuildItems(int* pnCount) {
  m_nBuilt = 0;
  if (m_pSharedInfos->m_pGameData) {
    switch (m_nDialogId) {
      case eDialogMain:
        AddMainItems();
        break;
      case eDialogPause:
        AddPauseItems();
        break;
      case eDialogPlay:
        AddPlayItems();
        break;
      case eDialogOptions:
      case eDialogOptionsInGame:
        AddOptionsItems(m_nDialogId == eDialogOptionsInGame);
        break;
      case eDialogProfiles:
        AddProfilesItems();
        break;
      case eDialogWebRegistered:
        AddWebRegisteredItems();
        break;
      case eDialogLanguages:
        AddLanguagesItems();
        break;
      default:
        for (const FixedPage& page : kFixedPages)
          if (page.nDialogId == m_nDialogId)
            for (int i = 0; i < page.nCount; ++i) AddRow(page.anItems[i]);
        break;
    }
  }
  // A caller that does not want the count may pass null.
  if (pnCount) *pnCount = m_nBuilt;
  return m_aBuilt;
}

void CMenuDialog::SetNavButtonsForDialog(C3DContainer* pRoot) {
  // Hiding comes first and happens even if the checks below end the call, so no button of the
  // previous page is left over.
  HideNavButtons();
  // The dialog id indexes kPageNav, so it is checked against both ends of the table.
  if (!pRoot || m_nDialogId < 0 || m_nDialogId >= eDialogCount) return;
  const BYTE nav = kPageNav[m_nDialogId];
  const struct {
    int bit;
    int id;
  } kButtons[] = {{kNavP, NAV_PREV}, {kNavC, NAV_CLOSE}, {kNavN, NAV_NEXT}, {kNavV, NAV_NEXT_CLOSE}};
  for (const auto& button : kButtons) {
    if (!(nav & button.bit)) continue;
    NavButton* record = NavButtonOf(button.id);
    // A button without a record or a node is passed over and the rest are still attached.
    if (record && record->m_pNode) pRoot->AttachChild(record->m_pNode, true);
  }
}

// Has two uses. When measuring, it fills the text with the widest character the field accepts, so
// that the row is sized for the longest entry; otherwise it gives the text the entry starts with.
HRESULT CMenuDialog::GetEntryText(WCHAR* szOut, int nMax, bool bMeasuring) {
  const GameData& data = *m_pSharedInfos->m_pGameData;
  szOut[0] = 0;
  if (bMeasuring) {
    const MenuEntryField* field = GetEntryField(m_nDialogId);
    // Between the previous and next buttons; a row without room (the code's own defaults put
    // every button at 1, 1) sets no cap at all.
    const float room = NavButtonOf(NAV_NEXT)->m_vPosition.x - NavButtonOf(NAV_PREV)->m_vPosition.x - 3 * m_fNormalHalf;
    // The range is tested before the cast, as a float too large for an int has no defined result.
    // With next at 700, previous at 100 and a half height of 20, the room is 600 - 60 = 540.
    const int cap = room > 0.0f && room < 65536.0f ? (int)room : 0;
    if (field) FillWidestChar(szOut, nMax, field->nMaxLength + 1, field->szCharset, cap);
    return K_OK;
  }
  // Only login and email start from their stored text. The profile name and the password keep the
  // empty string set above.
  if (m_nDialogId == eDialogLogin) CopyField(szOut, (size_t)nMax, data.m_szWebLogin, 13);
  if (m_nDialogId == eDialogEmail) CopyField(szOut, (size_t)nMax, data.m_szWebEmail, 33);
  return K_OK;
}

HRESULT CMenuDialog::GetItemText(const MenuItem* pItem, WCHAR* szOut, int nMax, bool bMeasuring) {
  if (!pItem || !szOut || nMax <= 0) return K_FAIL;
  szOut[0] = 0;
  GameData* data = m_pSharedInfos->m_pGameData;
  CManagedWorld* world = ManagedWorld();
  CStringsManager* strings = world ? world->m_pStringsManager : nullptr;
  // The space between two parts has to be the one of the current font, so it is looked up in the
  // symbol table when there is one.
  const WCHAR space = strings ? strings->m_awSymbols[u' '] : u' ';
  const int id = pItem->m_nItemId;
  if (!data) {
    StrCopyW(szOut, (size_t)nMax, ItemString(id));
    return K_FAIL;
  }
  const int slot = CurrentSlot();
  if (id >= eItemNewNormal && id <= eItemContinueTimed) {
    // Ids 8 and 9 belong to the story mode, 10 and 11 to the timed one.
    const int mode = id <= eItemContinueNormal ? PLAY_MODE_STORY : PLAY_MODE_TIME_ATTACK;
    SaveSlotRecord* record = &data->m_saveSlots[mode][slot];
    // Writes the time into the record itself, already translated for the font; the copy below only
    // bounds its length.
    FormatPlayTime(record);
    WCHAR time[32];
    CopyField(time, 32, record->m_szPlayTimeText, 32);
    FormatW(szOut, (size_t)nMax, u"%s%c%s", ItemString(id), space, time);
  } else if (id == eItemWebAccount) {
    WCHAR login[13], email[33];
    CopyField(login, 13, data->m_szWebLogin, 13);
    CopyField(email, 33, data->m_szWebEmail, 33);
    // Translation happens on local copies, so the login and email in the game data stay as they
    // were typed.
    TranslateForFont(login);
    TranslateForFont(email);
    FormatW(szOut, (size_t)nMax, u"%s%c%s\n%s", ItemString(id), space, login, email);
  } else if (id >= eItemFirstSlot && id < eItemFirstSlot + SAVE_SLOT_COUNT && data->m_szProfileName[id - eItemFirstSlot][0]) {
    // A slot without a name fails the test above and takes its label from the strings in the last
    // branch.
    CopyField(szOut, (size_t)nMax, data->m_szProfileName[id - eItemFirstSlot], PROFILE_NAME_LENGTH);
    TranslateForFont(szOut);
  } else if (id == eItemEntry) {
    return GetEntryText(szOut, nMax, bMeasuring);
  } else {
    StrCopyW(szOut, (size_t)nMax, ItemString(id));
  }
  // The text has been written although the result is K_FAIL. Only the entry row returns K_OK, so
  // the result must not be read as a missing text.
  return K_FAIL;
}

// Prompts are centred, so the width is twice the smaller distance from the middle to the previous
// or close button, less a margin. For a virtual width of 800 with buttons at 100 and 650 the
// distances are 300 and 250; a half height of 10 then leaves 500 - 60 = 440.
WORD CMenuDialog::GetItemWrapWidth(const MenuItem* pItem) {
  if (!pItem || !IsWrappedPrompt(pItem->m_nItemId)) return CDialog::GetItemWrapWidth(pItem);
  const double half = m_pSharedInfos->m_wVirtualWidth / 2.0;
  const double left = half - (int)NavButtonOf(NAV_PREV)->m_vPosition.x;
  const double right = (int)NavButtonOf(NAV_CLOSE)->m_vPosition.x - half;
  const double width = 2 * std::min(left, right) - (int)(6 * m_fNormalHalf);
  // Navigation buttons that leave no room between them (the code's own defaults put them all
  // at 1, 1) wrap as any other item: a width of 0 or less would wrap every character.
  if (!(width >= 1.0 && width <= 65535.0)) return CDialog::GetItemWrapWidth(pItem);
  return (WORD)width;
}

WORD CMenuDialog::GetItemLineCount(const MenuItem* pItem) {
  return pItem && IsWrappedPrompt(pItem->m_nItemId) ? 2 : 1;
}

float CMenuDialog::GetTextScale() { return m_nDialogId == eDialogMain ? 0.6f : 0.5f; }

// Shadows 1 to 3 are copies moved by 8 units; any other number gets no offset. pOut is filled and
// returned, so it must not be null.
Vec3* CMenuDialog::GetIconOffset(Vec3* pOut, int nShadow) {
  switch (nShadow) {
    case 1:
      *pOut = {0.0f, 8.0f, 0.0f};
      break;
    case 2:
      *pOut = {-8.0f, 8.0f, 0.0f};
      break;
    case 3:
      *pOut = {8.0f, 8.0f, 0.0f};
      break;
    default:
      *pOut = {0.0f, 0.0f, 0.0f};
      break;
  }
  return pOut;
}

// A result of -1 means that there is no value to show, because the row is no slider or its manager
// is missing. Real values run from 0 for brightness, whose 127 gives about 0.498.
float CMenuDialog::GetSliderValue(const MenuItem* pItem) {
  CManagedWorld* world = ManagedWorld();
  if (!pItem || !world) return -1.0f;
  switch (pItem->m_nItemId) {
    case eItemMusic:
      return world->m_pAudioEngine && world->m_pMusicManager ? world->m_pMusicManager->m_fVolume : -1.0f;
    case eItemSound:
      return world->m_pAudioEngine && world->m_pSoundsManager ? world->m_pSoundsManager->m_fVolume : -1.0f;
    case eItemBrightness:
      return world->m_pBrightnessManager ? world->m_pBrightnessManager->m_wBrightness / 255.0f : -1.0f;
    default:
      return -1.0f;
  }
}

// The order of the tests matters. Icons 3 and 4 look the same on all pages and come first;
// languages come before icons 1 and 2, because a flag may use either of those bits.
void CMenuDialog::SetIconFrame(int nIconBit, const MenuItem* pItem, C3DContainerObject* pNode) {
  if (!pNode) return;
  // A missing item gets -1, which matches no row, so icons that depend on the row then show
  // nothing.
  const int id = pItem ? pItem->m_nItemId : -1;
  const int dialog = m_nDialogId;
  const bool slotRow = id >= eItemFirstSlot && id < eItemFirstSlot + SAVE_SLOT_COUNT;
  int texture = -1, group = -1;
  if (nIconBit == MENU_ICON_3) {
    texture = eMenuTextureNav, group = 37;
  } else if (nIconBit == MENU_ICON_4) {
    texture = eMenuTextureNav, group = 38;
  } else if (dialog == eDialogLanguages && id >= eItemFirstLanguage && id < eItemFirstLanguage + LANGUAGE_COUNT) {
    // Groups for the flags start at 5: the first language is 62, and 62 - 57 = 5.
    texture = eMenuTextureLanguages, group = id - 57;
  } else if (nIconBit == MENU_ICON_2 && (dialog == eDialogPlay || dialog == eDialogProfiles)) {
    texture = eMenuTextureProfiles, group = 4;
  } else if (nIconBit == MENU_ICON_1) {
    // Slot pictures are groups 1 and up in both places: here from the current slot, on the profile
    // page from the row's id, where 43 - 42 = 1.
    if ((dialog == eDialogMain && id == eItemPlay) || (dialog == eDialogPlay && slotRow))
      texture = eMenuTextureProfiles, group = 1 + CurrentSlot();
    else if (dialog == eDialogPlay && (id == eItemNewNormal || id == eItemContinueNormal))
      texture = eMenuTextureModes, group = 2;
    else if (dialog == eDialogPlay && (id == eItemNewTimed || id == eItemContinueTimed))
      texture = eMenuTextureModes, group = 1;
    else if (dialog == eDialogProfiles && slotRow)
      texture = eMenuTextureProfiles, group = id - 42;
  }
  // An icon no page gives a picture shows nothing.
  if (texture < 0) {
    // The node may still hold the picture of an earlier page, so its object is taken away rather
    // than left.
    pNode->SetObject(nullptr);
    return;
  }
  pNode->SetObject(m_pItemQuads);
  pNode->SetTexture(m_apTextures[texture]);
  pNode->SetGroup(group);
}

void CMenuDialog::SetNavIconFrame(int nNavId, C3DContainerObject* pNode) {
  if (!pNode) return;
  pNode->SetObject(m_pItemQuads);
  pNode->SetTexture(m_apTextures[eMenuTextureNav]);
  // Next and validate share group 2.
  pNode->SetGroup(nNavId == NAV_PREV ? 3 : nNavId == NAV_CLOSE ? 1 : 2);
}

// A record in use shows its running time, any other its best one. The text is built anew from the
// numbers on each call, so translating it in place at the end never works on text that was already
// translated.
void CMenuDialog::FormatPlayTime(SaveSlotRecord* pRecord) {
  if (!pRecord) return;
  const bool inUse = pRecord->m_bInUse != 0;
  const float ticks = inUse ? pRecord->m_fPlayTicks : pRecord->m_fBestTicks;
  int minutes = inUse ? pRecord->m_byPlayMinutes : pRecord->m_byBestMinutes;
  int hours = inUse ? pRecord->m_byPlayHours : pRecord->m_byBestHours;
  int seconds = 0;
  // A time not counted yet shows as zero.
  if (ticks == NO_TIME_TICKS || minutes == NO_TIME_UNITS || hours == NO_TIME_UNITS) {
    // One uncounted part makes the whole time zero. A game in use still gets its running second
    // below and so shows 00:00:01.
    minutes = hours = 0;
  } else {
    // Only the seconds come from the ticks; minutes and hours are stored separately.
    seconds = (int)WholeSecondsOfTicks(ticks);
  }
  // The game in progress counts its running second.
  if (inUse) ++seconds;
  // The added second may carry: 01:59:59 becomes 02:00:00. Seconds go first so that their carry
  // reaches the minutes before those are tested. One subtraction is enough as long as the stored
  // parts are below 60.
  if (seconds >= 60) {
    seconds -= 60;
    ++minutes;
  }
  if (minutes >= 60) {
    minutes -= 60;
    ++hours;
  }
  FormatW(pRecord->m_szPlayTimeText, 32, u"(%02d:%02d:%02d)", hours, minutes, seconds);
  TranslateForFont(pRecord->m_szPlayTimeText);
}
