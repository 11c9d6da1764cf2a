/*
 * Checks how the menu reacts to clicked ids, typed entries and the mouse, in two set-ups.
 * MenuClicks calls the handlers of a dialog that has no page layout loaded, while MenuFrames loads
 * the menu and feeds it mouse and key state frame by frame. Both prepare the shared GameData, show
 * a page, act, and then read back the page id, the result and the stored data. Requests to the
 * world end up in ClickWorld's text, so their order and number are compared as one string.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "BrightnessManager.h"
#include "GameData.h"
#include "GameDataBuilder.h"
#include "HiddenObjectsWorld.h"
#include "MenuFixture.h"
#include "ResultCodes.h"
#include "SaveSlots.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "WideStrings.h"
#include "menu/MenuDialog.h"

namespace {

// The world's operations the menu's clicks ask for, each written into one line of calls.
class ClickWorld : public CHiddenObjectsWorld {
 public:
  // Each entry ends in a semicolon, so two requests in a row stay apart in the comparison.
  void OnBackToMenu() override { calls += "back;"; }
  void ResumePlay() override { calls += "resume;"; }
  int StartTutorial(int nId) override {
    calls += "tutorial " + std::to_string(nId) + ";";
    return 0;
  }
  // A null address is written as an empty one, so the expected "url ;" stands for either.
  void OpenUrl(const WCHAR* szAddress) override { calls += "url " + BytesFromWide(szAddress ? szAddress : u"") + ";"; }
  void Quit() override { calls += "quit;"; }
  void RequestLanguage(int nLanguage) override { calls += "language " + std::to_string(nLanguage) + ";"; }
  // Reports success without touching any record. The rows that erase something therefore check the
  // mode, slot and name flag asked for, not the erased data.
  HRESULT ResetProfile(DWORD nMode, int nSlot, bool bClearName) override {
    calls += "reset " + std::to_string(nMode) + " " + std::to_string(nSlot) + (bClearName ? " name;" : ";");
    return K_OK;
  }
  // Answers from a field the tests set, which lets one table cover closing a page both with and
  // without scores waiting.
  bool HasScoresToUpload() override { return scores; }
  std::string calls;
  bool scores = false;
};

// The world is declared before the menu because the menu is built from its shared infos; members
// are destroyed in reverse, so the menu goes first.
class MenuClicks : public testing::Test {
 protected:
  void SetUp() override {
    data = world.m_pSharedInfos->m_pGameData;
    StrCopyW(data->m_szMainWebSiteUrl, MAX_PATH, u"https://www.tarn.invalid/");
    strings.reset(new CStringsManager(world.m_pSharedInfos));
    // Language 2 is the current one, which is why picking id 64 later makes no language request.
    strings->m_nLanguage = 2;
    world.m_pStringsManager = strings.get();
  }
  // The strings manager is destroyed before the world, so the world's pointer to it is cleared
  // while both still exist.
  void TearDown() override { world.m_pStringsManager = nullptr; }

  ClickWorld world;
  GameData* data = nullptr;
  std::unique_ptr<CStringsManager> strings;
  CMenuDialog menu{world.m_pSharedInfos};
};

// The ids go straight to OnClickedId, so no buttons have to exist. The same id can mean different
// things by page: 58, the confirming answer, quits, erases, restarts or forgets the account
// depending on the page it is given on.
TEST_F(MenuClicks, EachIdOfEachPageShowsItsPageSetsItsResultOrAsksTheWorld) {
  struct Case {
    int dialog;
    // The low 16 bits name the item and the higher bits the part of it that was hit. On the play
    // page 11 sets result 11, while 0x8000b, the same item with part 0x80000, opens the page that
    // asks about erasing.
    DWORD id;
    int shown;  // -1: the page stays
    // -1 when the click must leave the result untouched.
    int result;
    const char* calls;
  };
  // Language ids count from 62, so 73 asks for language 11 whatever its part bits. Erasing a
  // profile resets both modes of slot 1 and clears the name, while erasing one mode resets that
  // mode and keeps the name.
  const Case cases[] = {
      {eDialogMain, 0, eDialogPlay, -1, ""},
      {eDialogMain, 0x10000, eDialogPlay, -1, ""},
      {eDialogMain, 1, eDialogWebAccount, -1, ""},
      {eDialogMain, 4, eDialogProfiles, -1, ""},
      {eDialogMain, 5, eDialogOptions, -1, ""},
      {eDialogPause, 5, eDialogOptionsInGame, -1, ""},
      {eDialogMain, 6, -1, 6, ""},
      {eDialogMain, 7, eDialogQuit, -1, ""},
      {eDialogPlay, 8, -1, 8, ""},
      {eDialogPlay, 0x10009, -1, 9, ""},
      {eDialogPlay, 0x1000a, -1, 10, ""},
      {eDialogPlay, 11, -1, 11, ""},
      {eDialogPlay, 12, -1, 12, ""},
      {eDialogPause, 13, -1, -1, "back;"},
      {eDialogPause, 14, -1, -1, "resume;"},
      {eDialogPause, 15, -1, -1, "tutorial 8;"},
      {eDialogWebRegistered, 17, -1, -1, "url https://www.tarn.invalid/;"},
      {eDialogWebRegistered, 18, eDialogUploadScores, -1, ""},
      {eDialogOptions, 34, -1, -1, ""},
      {eDialogOptions, 38, eDialogLanguages, -1, ""},
      {eDialogMain, 39, -1, 39, ""},
      {eDialogMain, 40, -1, 40, ""},
      {eDialogPlay, 0x20004, eDialogProfileName, -1, ""},
      {eDialogPlay, 0x80008, eDialogEraseNormal, -1, ""},
      {eDialogPlay, 0x80034, eDialogEraseNormal, -1, ""},
      {eDialogPlay, 0x8000b, eDialogEraseTimed, -1, ""},
      {eDialogPlay, 0x80035, eDialogEraseTimed, -1, ""},
      {eDialogWebRegistered, 0x80010, eDialogForgetAccount, -1, ""},
      {eDialogProfileName, 47, eDialogProfileName, -1, ""},
      {eDialogEraseNormal, 50, eDialogEraseNormal, -1, ""},
      {eDialogEraseTimed, 51, eDialogEraseTimed, -1, ""},
      {eDialogPlay, 52, eDialogRestartNormal, -1, ""},
      {eDialogPlay, 53, eDialogRestartTimed, -1, ""},
      {eDialogQuit, 58, -1, -1, "quit;"},
      {eDialogEraseProfile, 58, eDialogProfiles, -1, "reset 0 1 name;reset 1 1 name;"},
      {eDialogEraseNormal, 58, eDialogPlay, -1, "reset 0 1;"},
      {eDialogEraseTimed, 58, eDialogPlay, -1, "reset 1 1;"},
      {eDialogRestartNormal, 58, -1, 8, ""},
      {eDialogRestartTimed, 58, -1, 10, ""},
      {eDialogForgetAccount, 58, eDialogMain, -1, ""},
      {eDialogQuit, 59, eDialogMain, -1, "url ;"},
      {eDialogEraseNormal, 59, eDialogMain, -1, ""},
      {eDialogWebAccount, 60, eDialogLogin, -1, ""},
      {eDialogUploadScores, 60, eDialogUploading, -1, ""},
      {eDialogUploadScores, 61, eDialogMain, -1, ""},
      {eDialogLanguages, 62, eDialogOptions, -1, "language 0;"},
      {eDialogLanguages, 0x10000 | 64, eDialogOptions, -1, ""},
      {eDialogLanguages, 0x20000 | 73, eDialogOptions, -1, "language 11;"},
      {eDialogOptionsInGame, NAV_CLOSE, eDialogPause, -1, ""},
      {eDialogProfiles, NAV_NEXT, eDialogPlay, -1, ""},
      {eDialogPassword, NAV_PREV, eDialogLogin, -1, ""},
      {eDialogEmail, NAV_PREV, eDialogPassword, -1, ""},
      {eDialogProfiles, 44, eDialogProfiles, -1, ""},
      {eDialogProfiles, 0x2002d, eDialogProfileName, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dialog " + std::to_string(c.dialog) + " id " + std::to_string(c.id));
    // Slot 1 is made current for every row and is the slot that appears in the expected reset
    // calls. The data is prepared afresh because earlier rows may have changed it.
    GameDataBuilder(data).CurrentSlot(1).Account(u"ann", u"ann@b.c", false);
    StrCopyW(data->m_szMainWebSiteUrl, MAX_PATH, u"https://www.tarn.invalid/");
    world.calls.clear();
    menu.Show(c.dialog);
    // Set after Show, so that a value other than -1 can only come from the click.
    menu.m_nResult = -1;
    // True means the id belongs to a button, even when nothing visible follows, as with 34 on the
    // options page.
    EXPECT_TRUE(menu.OnClickedId(c.id));
    EXPECT_EQ(menu.m_nDialogId, c.shown < 0 ? c.dialog : c.shown);
    EXPECT_EQ(menu.m_nResult, c.result);
    EXPECT_EQ(world.calls, c.calls);
  }
  // Ids of no button do nothing at all (and play no sound).
  for (DWORD id : {2u, 3u, 16u, 19u, 33u, 46u, 74u, 0x40000u | 8u, 0x1003eu + 20u, 995u, 1000u}) {
    // The refused ids include 74, one past the last language accepted above; 0x40000 | 8, a valid
    // item with a part it does not have; and 0x1003e + 20, which is item 82 with part 0x10000.
    menu.Show(eDialogMain);
    EXPECT_FALSE(menu.OnClickedId(id)) << id;
    EXPECT_EQ(menu.m_nDialogId, eDialogMain);
  }
}

// Here the effects on GameData are checked, which the table above does not look at.
TEST_F(MenuClicks, TheRecordsAndTheAccountFollowTheAnswers) {
  GameDataBuilder(data).CurrentSlot(2).Slot(2, 0, SlotState::Finished).Account(u"ann", u"ann@b.c").Password(u"pw");
  menu.Show(eDialogRestartNormal);
  menu.OnClickedId(58);
  // Restarting keeps the record in use and takes back its finished mark. The record is found by
  // mode first and slot second, here normal play and slot 2.
  EXPECT_EQ(data->m_saveSlots[0][2].m_bInUse, 1);
  EXPECT_EQ(data->m_saveSlots[0][2].m_bFinished, 0);
  menu.Show(eDialogWebAccount);
  menu.OnClickedId(60);
  // Going to the login page from the account page drops the stored password, so it has to be typed
  // again.
  EXPECT_EQ(data->m_szWebPassword[0], 0);
  EXPECT_EQ(BytesFromWide(menu.m_szEntry), "");  // the page has no frames to show its entry here
  menu.Show(eDialogForgetAccount);
  menu.OnClickedId(58);
  EXPECT_EQ(data->m_bWebRegistered, 0);
  // The two first characters combined are 0 only when both the login and the e-mail are empty.
  EXPECT_EQ(data->m_szWebLogin[0] | data->m_szWebEmail[0], 0);
  // A slot's button picks the slot.
  menu.Show(eDialogProfiles);
  // 0x2b is 43, the item of the first slot; 44 and 45 follow for the other two. The current slot
  // was 2, so 0 proves the change.
  menu.OnClickedId(0x1002b);
  EXPECT_EQ(data->m_nSaveSlot, 0);
}

// Closing leads to the page each one belongs to, but after an accepted account the waiting scores
// decide between the upload page and the main menu.
TEST_F(MenuClicks, TheCloseButtonOfEachPage) {
  struct Case {
    int dialog;
    bool scores;
    int shown;
  };
  const Case cases[] = {
      {eDialogOptionsInGame, false, eDialogPause}, {eDialogEraseProfile, false, eDialogProfiles},
      {eDialogProfileName, false, eDialogProfiles}, {eDialogNotice, false, eDialogPlay},
      {eDialogUploading, false, eDialogWebRegistered}, {eDialogRegistering, false, eDialogMain},
      {eDialogUploadDone, false, eDialogMain}, {eDialogUploadRefused, false, eDialogMain},
      {eDialogWebError, false, eDialogMain}, {eDialogAccountAccepted, false, eDialogMain},
      {eDialogAccountAccepted2, true, eDialogUploadScores}, {eDialogAccountAccepted, true, eDialogUploadScores},
      {eDialogLoginRefused, false, eDialogLogin}, {eDialogEmailRefused, false, eDialogEmail},
      {eDialogLanguages, false, eDialogOptions}, {eDialogPlay, false, eDialogMain},
      {eDialogOptions, false, eDialogMain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    world.scores = c.scores;
    menu.Show(c.dialog);
    // A running web step is put in before each close: closing the registering page must set it
    // back to 0, and closing any other page in the table must leave the 3.
    menu.m_nWebStep = 3;
    menu.OnClose();
    EXPECT_EQ(menu.m_nDialogId, c.shown);
    EXPECT_EQ(menu.m_nWebStep, c.dialog == eDialogRegistering ? 0 : 3);
  }
  // Next and previous elsewhere do nothing.
  for (int dialog : {eDialogMain, eDialogPlay, eDialogLogin}) {
    menu.Show(dialog);
    menu.OnNext();
    menu.OnPrev();
    EXPECT_EQ(menu.m_nDialogId, dialog);
  }
  // The notice page has two ways out: next goes to the main menu, while closing it goes to the
  // play page.
  menu.Show(eDialogNotice);
  menu.OnNext();
  EXPECT_EQ(menu.m_nDialogId, eDialogMain);
}

// Spaces around the name are cut off before it is compared or stored. An empty name or the slot's
// default name keeps the old one, yet the play page follows in every case. A reserved name may
// carry one star at its end; with two it is an ordinary name.
TEST_F(MenuClicks, TheProfileNameIsTrimmedAndTheReservedNamesTurnOnDeveloperMode) {
  struct Case {
    std::u16string typed;
    std::u16string stored;
    bool developer;
    bool noScorePrompt;
    bool testGame;
  };
  const Case cases[] = {
      {u"  Ann Lee  ", u"Ann Lee", false, false, false},
      {u"     ", u"Old", false, false, false},
      {u"", u"Old", false, false, false},
      {u"Slot one", u"Old", false, false, false},  // the slot's default name is not stored
      {u"qwintos", u"qwintos", true, true, false},
      {u" plovy ", u"plovy", true, true, false},
      {u"qwintos*", u"qwintos*", true, false, true},
      {u"plovy*", u"plovy*", true, false, true},
      {u"plovy**", u"plovy**", false, false, false},
  };
  // Slot 1 takes its default name from item 44, so that entry gets a text and the others stay
  // empty.
  std::vector<std::u16string> entries(MENU_ITEM_COUNT, u"");
  entries[44] = u"Slot one";
  SetStrings(strings.get(), entries);
  int* ids = new int[MENU_ITEM_COUNT];
  // An identity table: item 44 looks up string 44, which makes the entries above usable without a
  // loaded menu file.
  for (int i = 0; i < MENU_ITEM_COUNT; ++i) ids[i] = i;
  menu.m_pnStringIds = ids;
  for (const Case& c : cases) {
    SCOPED_TRACE(BytesFromWide(c.typed));
    // Restores the old name before each row, and picks the time attack mode because the test game
    // is written into the record of the current mode.
    GameDataBuilder(data).CurrentSlot(1).ProfileName(1, u"Old").PlayMode(PLAY_MODE_TIME_ATTACK);
    menu.Show(eDialogProfileName);
    menu.SetProfileName(c.typed.c_str());
    EXPECT_EQ(menu.m_nDialogId, eDialogPlay);
    EXPECT_EQ(BytesFromWide(data->m_szProfileName[1]), BytesFromWide(c.stored));
    EXPECT_EQ(data->m_bDeveloperMode, c.developer);
    EXPECT_EQ(data->m_bDebugText, c.developer);
    // The star trades one effect for another: qwintos turns the score prompt off, while qwintos*
    // leaves it on and fills in a finished game.
    EXPECT_EQ(data->m_bNoScorePrompt, c.noScorePrompt);
    const SaveSlotRecord& r = data->m_saveSlots[PLAY_MODE_TIME_ATTACK][1];
    EXPECT_EQ(r.m_bFinished, c.testGame);
    if (c.testGame) {
      // Both flags are 1 exactly when their sum is 2.
      EXPECT_EQ(r.m_bInUse + r.m_bBonusUnlocked, 2);
      EXPECT_EQ(r.m_bUploaded, 0);
      // At 30 ticks a second, 1680 ticks are 56 seconds, so the game reads as 11 hours, 21 minutes
      // and 56 seconds.
      EXPECT_EQ(r.m_fPlayTicks, 1680.0f);
      EXPECT_EQ(r.m_byPlayMinutes, 21);
      EXPECT_EQ(r.m_byPlayHours, 11);
    }
  }
}

// The three entries form a chain in which an accepted one opens the next page: login, password,
// e-mail, then registering. A refused entry leaves its page showing and the stored value as it
// was.
TEST_F(MenuClicks, TheAccountEntriesAreStoredAndTheEmailChecked) {
  menu.Show(eDialogLogin);
  // An empty login must not move on to the password page.
  menu.SetLogin(u"");
  EXPECT_EQ(menu.m_nDialogId, eDialogLogin);
  menu.SetLogin(u"ann1815");
  EXPECT_EQ(BytesFromWide(data->m_szWebLogin), "ann1815");
  EXPECT_EQ(menu.m_nDialogId, eDialogPassword);
  menu.SetPassword(u"se cret");
  EXPECT_EQ(BytesFromWide(data->m_szWebPassword), "se cret");
  EXPECT_EQ(menu.m_nDialogId, eDialogEmail);
  struct Case {
    const char16_t* email;
    bool taken;
  };
  // The accepted addresses have exactly one at sign, at least one dot and five or more characters.
  // Where the signs stand is not looked at, so "ab@c." passes, while "@b.c" has both signs but
  // only four characters.
  const Case cases[] = {{u"a@b.c", true},  {u"ann.lee@host.invalid", true}, {u"ab.c", false}, {u"a@@b.c", false},
                        {u"a@bc", false},  {u"@bb.c", true},                {u"ab@c.", true}, {u"a.b@c", true},
                        {u"a@.cc", true},  {u"@b.c", false},                {u"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(BytesFromWide(c.email));
    // An older address is stored first, so a refused entry can be seen to leave it in place.
    StrCopyW(data->m_szWebEmail, 33, u"old@mail.x");
    menu.Show(eDialogEmail);
    menu.m_nWebStep = 0;
    menu.SetEmail(c.email);
    EXPECT_EQ(BytesFromWide(data->m_szWebEmail), c.taken ? BytesFromWide(c.email) : "old@mail.x");
    EXPECT_EQ(menu.m_nDialogId, c.taken ? eDialogRegistering : eDialogEmail);
    // An accepted address also starts the web work by moving the step from 0 to 1.
    EXPECT_EQ(menu.m_nWebStep, c.taken ? 1 : 0);
  }
}

// Ticks run at 30 a second. A game in use counts the second that is running: 1780 ticks are 59
// full seconds, shown as 60, which carries through minute 59 and turns 4 hours into 5. A best time
// gets no extra second, so 90 ticks are 3. A minute or hour value of 255 makes the whole time
// zero, and negative ticks count as none.
TEST_F(MenuClicks, ThePlayTimeTextCountsTheRunningSecondOrTheBestTime) {
  struct Case {
    bool inUse;
    float ticks;
    BYTE minutes, hours;
    const char* text;
  };
  const Case cases[] = {
      {true, 0.0f, 0, 0, "(00:00:01)"},         {true, 59.0f, 3, 2, "(02:03:02)"},
      {true, 1780.0f, 59, 4, "(05:00:00)"},     {true, 1800.0f, 60, 0, "(01:01:01)"},
      {false, 90.0f, 2, 1, "(01:02:03)"},       {false, 1800.0f, 0, 0, "(00:01:00)"},
      {false, FLT_MAX, 255, 255, "(00:00:00)"}, {false, 30.0f, 255, 0, "(00:00:00)"},
      {false, 30.0f, 0, 255, "(00:00:00)"},     {false, 0.0f, 59, 120, "(120:59:00)"},
      {true, FLT_MAX, 255, 255, "(00:00:01)"},  {true, -5.0f, 1, 0, "(00:01:01)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SaveSlotRecord r = {};
    r.m_bInUse = c.inUse;
    if (c.inUse) {
      // Only the fields that should be read are filled; the others stay 0, so reading the wrong
      // set would give a different text.
      r.m_fPlayTicks = c.ticks, r.m_byPlayMinutes = c.minutes, r.m_byPlayHours = c.hours;
    } else {
      r.m_fBestTicks = c.ticks, r.m_byBestMinutes = c.minutes, r.m_byBestHours = c.hours;
    }
    menu.FormatPlayTime(&r);
    // The text is written into the record itself and not returned.
    EXPECT_EQ(BytesFromWide(r.m_szPlayTimeText), c.text);
  }
}

// The same menu loaded over the recording renderer, clicked and typed into frame by frame.
class MenuFrames : public MenuFixture {
 protected:
  C3DContainer* Button(DWORD id) { return Node(id); }
  // Sets up a finished click: pressed at the centre of one node and released at the centre of the
  // other. The positions must be up to date, so the menu has to be updated before this is called.
  void Press(C3DContainer* from, C3DContainer* to) {
    si->m_mouseClicked[0] = 1;
    si->m_fMousePressX = from->m_vWorldPos.x;
    si->m_fMousePressY = from->m_vWorldPos.y;
    si->m_fMouseX = to->m_vWorldPos.x;
    si->m_fMouseY = to->m_vWorldPos.y;
  }
  void Frame() {
    menu->Update();
    menu->Render();
    // The click and the typed character last for one frame. Left in place, they would be handled
    // again by the next one; a held button, in m_mouseDown, is not cleared here.
    si->m_mouseClicked[0] = 0;
    si->m_wLastChar = 0;
  }
};

// The first click starts on play and ends on options and must open neither page; the second has
// both ends on options.
TEST_F(MenuFrames, AClickNeedsTheSameButtonUnderThePressAndTheRelease) {
  LoadMenu();
  Data();
  ASSERT_EQ(menu->Show(eDialogMain), 0);
  // Places the buttons before their positions are used as mouse points.
  menu->Update();
  C3DContainer* play = Button(0);
  C3DContainer* options = Button(5);
  ASSERT_TRUE(play && options);
  Press(play, options);
  Frame();
  EXPECT_EQ(menu->m_nDialogId, eDialogMain);
  Press(options, options);
  Frame();
  EXPECT_EQ(menu->m_nDialogId, eDialogOptions);
}

TEST_F(MenuFrames, TypingReturnCommitsTheEntry) {
  LoadMenu();
  Data().CurrentSlot(0).ProfileName(0, u"Old");
  ASSERT_EQ(menu->Show(eDialogProfileName), 0);
  // The shared state holds one character at a time, so each needs its own frame. The tilde is not
  // accepted into the entry, while the spaces stay until the name is stored.
  for (char16_t c : std::u16string(u"  Bo~b ")) {
    si->m_wLastChar = c;
    Frame();
  }
  EXPECT_EQ(BytesFromWide(menu->m_szEntry), "  Bob ");
  // 13 is the carriage return, which stores the entry instead of being added to it.
  si->m_wLastChar = 13;
  Frame();
  EXPECT_EQ(menu->m_nDialogId, eDialogPlay);
  EXPECT_EQ(BytesFromWide(data->m_szProfileName[0]), "Bob");
}

// The colour decides what the click does: on a grey icon it picks the slot and stays on the page,
// on a white one it asks about erasing. 0x8002c is part 0x80000 of item 44, the second slot.
TEST_F(MenuFrames, TheEraseIconOfASlotAsksOnlyWhenItIsWhite) {
  LoadMenu();
  Data().CurrentSlot(0).Slot(1, 0, SlotState::InUse);
  ASSERT_EQ(menu->Show(eDialogProfiles), 0);
  menu->Update();
  C3DContainer* erase = Button(0x8002c);
  ASSERT_TRUE(erase);
  erase->SetColor(DIALOG_COLOR_GREY, false, 0);
  EXPECT_TRUE(menu->OnClickedId(0x8002c));
  EXPECT_EQ(menu->m_nDialogId, eDialogProfiles);
  // The slot changed from 0 to 1 even though nothing was offered for erasing.
  EXPECT_EQ(data->m_nSaveSlot, 1);
  menu->Update();
  ASSERT_TRUE(Button(0x8002c));
  // The node is looked up again after the click and the update instead of using the earlier
  // pointer, which may no longer be the one on the page.
  Button(0x8002c)->SetColor(DIALOG_COLOR_WHITE, false, 0);
  EXPECT_TRUE(menu->OnClickedId(0x8002c));
  EXPECT_EQ(menu->m_nDialogId, eDialogEraseProfile);
}

// The slider with id 37 is the third, at index 2 of the sound values, and drives the brightness.
TEST_F(MenuFrames, AHeldSliderSetsItsValueAndSoundsOnlyWhenTheValueMoves) {
  LoadMenu();
  Data();
  CBrightnessManager brightness(si);
  // The manager lives on the stack of this test, so the world's pointer to it is cleared again
  // before the test ends.
  world.m_pBrightnessManager = &brightness;
  ASSERT_EQ(menu->Show(eDialogOptions), 0);
  menu->Update();
  C3DContainer* slider = Button(37);
  ASSERT_TRUE(slider);
  si->m_mouseDown[0] = 1;
  // Press and pointer share the slider's centre, and the button stays down over the frames that
  // follow.
  si->m_fMousePressX = si->m_fMouseX = slider->m_vWorldPos.x;
  si->m_fMousePressY = si->m_fMouseY = slider->m_vWorldPos.y;
  Frame();
  const float value = menu->m_afSliderSoundValue[2];
  EXPECT_GT(value, 0.0f);
  // The value is scaled to 255 and cut, not rounded: 0.5 would give 127.
  EXPECT_EQ(brightness.m_wBrightness, (WORD)(int)(value * 255.0f));
  // Held still: the value stays, and so does the value of the last sound.
  Frame();
  EXPECT_EQ(menu->m_afSliderSoundValue[2], value);
  // The pointer off the slider it was pressed on: nothing moves.
  si->m_fMouseX = slider->m_vWorldPos.x + 2000.0f;
  // 3 is put in by hand, so any write by the slider during the next frame would show.
  brightness.m_wBrightness = 3;
  Frame();
  EXPECT_EQ(brightness.m_wBrightness, 3);
  // Without audio the volume sliders do nothing.
  EXPECT_EQ(menu->m_afSliderSoundValue[0], -1.0f);
  // -1 marks a slider that has not sounded yet.
  EXPECT_EQ(menu->m_afSliderSoundValue[1], -1.0f);
  si->m_mouseDown[0] = 0;
  world.m_pBrightnessManager = nullptr;
}

// Each character is shown as one star, the space included, with an underscore as the cursor at the
// end: four typed characters read as "****_". The entry itself keeps the plain text, which is what
// gets stored.
TEST_F(MenuFrames, ThePasswordIsShownMaskedWhileTheEntryKeepsIt) {
  LoadMenu();
  Data();
  ASSERT_EQ(menu->Show(eDialogPassword), 0);
  ASSERT_TRUE(menu->m_pEntryNode);
  for (char16_t c : std::u16string(u"pw 1")) {
    si->m_wLastChar = c;
    Frame();
  }
  EXPECT_EQ(BytesFromWide(menu->m_szEntry), "pw 1");
  EXPECT_EQ(BytesFromWide(menu->m_pEntryNode->GetText()), "****_");
  // The login is not a secret.
  ASSERT_EQ(menu->Show(eDialogLogin), 0);
  si->m_wLastChar = u'a';
  Frame();
  // Just the new letter and the cursor: the password typed before is not carried over to the login
  // page.
  EXPECT_EQ(BytesFromWide(menu->m_pEntryNode->GetText()), "a_");
}

}  // namespace
