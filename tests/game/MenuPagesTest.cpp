// Which rows each menu page shows for a state of the game data, with their node ids, states,
// icons and navigation buttons; their texts; and the picture each icon shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "CaseNames.h"
#include "FakeAudio.h"
#include "MenuFixture.h"
#include "BrightnessManager.h"
#include "MusicManager.h"
#include "SoundsManager.h"

namespace {

// Checks what a menu page offers and shows for a given state of the game. The page cases load the
// menu, put the game data and the world in a state, show a page, and compare its rows and visible
// navigation buttons with short strings. The text, width and slider tests ask the menu about
// hand-made rows, while the icon test looks at the nodes that Show built.
const HRESULT kFail = (HRESULT)0x80000001;

// A row as "<item>[=<node id>][~<state>][+<icons in hex>]", rows joined by spaces.
std::string Rows(const MenuItem* items, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    const MenuItem& r = items[i];
    char row[64];
    int n = snprintf(row, sizeof row, "%d", r.m_nItemId);
    // Defaults are left out to keep the expected strings short. Item 8 with node id 52 and icons
    // 0x9d0000 becomes "8=52+9d0000", and item 12 in state 2 becomes "12~2".
    if (r.m_nButtonId != -1) n += snprintf(row + n, sizeof row - n, "=%d", r.m_nButtonId);
    if (r.m_nState) n += snprintf(row + n, sizeof row - n, "~%d", r.m_nState);
    if (r.m_nIcons) snprintf(row + n, sizeof row - n, "+%x", (unsigned)r.m_nIcons);
    out += (out.empty() ? "" : " ") + std::string(row);
  }
  return out;
}

// One row of the page table. The state function runs after the menu is loaded and before the page
// is shown. The nav letters follow the order of the nodes, so "PCV" and "CVP" would differ.
struct PageCase {
  const char* name;
  int dialog;
  std::function<void(GameDataBuilder&, MenuWorld&)> state;
  const char* rows;
  const char* nav;  // P previous, C close, N next, V next-with-close
};

void Nothing(GameDataBuilder&, MenuWorld&) {}

// Many cases differ from a neighbour by one condition. On the play page the first row follows the
// current slot, 43 to 45, and slot 7 falls back to the third, 45. Row 12 loses its state 2 when a
// slot's last argument is true or in developer mode, but not for a finished timed game alone. Of
// the last two cases, page 31 still gets a close button and page 40 gets nothing.
const PageCase kPages[] = {
    {"main menu", eDialogMain, Nothing, "0+110000 4 5 7", ""},
    {"main menu with web scores", eDialogMain, [](GameDataBuilder& d, MenuWorld&) { d.WebScoring(); },
     "0+110000 1 4 5 7", ""},
    {"main menu with a registered account", eDialogMain,
     [](GameDataBuilder& d, MenuWorld&) { d.WebScoring().Account(u"ann", u"a@b.c"); }, "0+110000 1+440000 4 5 7", ""},
    {"main menu with more games", eDialogMain, [](GameDataBuilder& d, MenuWorld&) { d.MoreGames(); },
     "0+110000 4 5 6 7", ""},
    {"main menu where nothing quits", eDialogMain, [](GameDataBuilder&, MenuWorld& w) { w.m_iPlatform = 3; },
     "0+110000 4 5", ""},
    {"pause", eDialogPause, Nothing, "14 15 5 13", ""},
    {"pause in bonus play", eDialogPause, [](GameDataBuilder& d, MenuWorld&) { d.PlayMode(PLAY_MODE_BONUS); },
     "14 15 5 12 13", ""},
    {"play with an unused slot", eDialogPlay, Nothing, "43=4+230000 8+110000 12~2", "C"},
    {"play with a game in progress", eDialogPlay,
     [](GameDataBuilder& d, MenuWorld&) { d.CurrentSlot(1).Slot(1, 0, SlotState::InUse); },
     "44=4+230000 9+990000 12~2", "C"},
    {"play with a finished game", eDialogPlay, [](GameDataBuilder& d, MenuWorld&) { d.Slot(0, 0, SlotState::Finished); },
     "43=4+230000 8=52+9d0000 12~2", "C"},
    {"play with timed games", eDialogPlay,
     [](GameDataBuilder& d, MenuWorld&) { d.TimeAttack().Slot(0, 1, SlotState::InUse, true); },
     "43=4+230000 8+110000 11+990000 12", "C"},
    {"play with a finished timed game", eDialogPlay,
     [](GameDataBuilder& d, MenuWorld&) { d.TimeAttack().Slot(2, 1, SlotState::Finished).CurrentSlot(2); },
     "45=4+230000 8+110000 10=53+9d0000 12~2", "C"},
    {"play with the bonus of the normal game", eDialogPlay,
     [](GameDataBuilder& d, MenuWorld&) { d.Slot(0, 0, SlotState::Unused, true); }, "43=4+230000 8+110000 12", "C"},
    {"play in developer mode", eDialogPlay, [](GameDataBuilder& d, MenuWorld&) { d.DeveloperMode(); },
     "43=4+230000 8+110000 12", "C"},
    {"play with a slot past the three", eDialogPlay,
     [](GameDataBuilder& d, MenuWorld&) { d.CurrentSlot(7).Slot(2, 0, SlotState::InUse); },
     "45=4+230000 9+990000 12~2", "C"},
    {"options with one language", eDialogOptions, Nothing, "35 36 37 42 39", "C"},
    {"options with languages and legals in full screen", eDialogOptions,
     [](GameDataBuilder& d, MenuWorld& w) {
       d.Legals();
       w.m_pSharedInfos->m_bFullscreen = 1;
       w.m_pStringsManager->m_abAvailable[1] = 1;
       w.m_pStringsManager->m_nAvailable = 2;
     },
     "35 36 37 41 38 39 40", "C"},
    {"options in game", eDialogOptionsInGame, [](GameDataBuilder& d, MenuWorld&) { d.Legals(); }, "35 36 37 42", "C"},
    {"profiles", eDialogProfiles,
     [](GameDataBuilder& d, MenuWorld&) {
       // Slot 2 has no game but its last argument is true, and its row still gets the same icons
       // as slot 0, which is in use. The current slot's row is the one without state 1.
       d.CurrentSlot(1).Slot(0, 0, SlotState::InUse).Slot(2, 1, SlotState::Unused, true);
     },
     "43~1+990000 44+330000 45~1+990000", "N"},
    {"profiles with a slot past the three", eDialogProfiles, [](GameDataBuilder& d, MenuWorld&) { d.CurrentSlot(9); },
     "43~1+110000 44~1+110000 45+330000", "N"},
    {"languages", eDialogLanguages,
     [](GameDataBuilder&, MenuWorld& w) {
       CStringsManager* s = w.m_pStringsManager;
       // Languages 0, 1 and 3 give rows 62, 63 and 65: the item is 62 plus the language, and 64 is
       // skipped. The fixture has already made language 0 available.
       s->m_abAvailable[1] = s->m_abAvailable[3] = 1;
       s->m_nAvailable = 3;
       s->m_nLanguage = 1;
     },
     "62~1+110000 63+220000 65~1+110000", "C"},
    {"web scores with everything", eDialogWebRegistered,
     [](GameDataBuilder& d, MenuWorld& w) {
       d.Account(u"ann", u"a@b.c").Links();
       // Row 18 drops its state 2 when there is both a network and a score to send; the two cases
       // after this one take away one each.
       w.ConnectNetwork();
       w.scoresToUpload = true;
     },
     "16+880000 17 18", "C"},
    {"web scores without scores to send", eDialogWebRegistered,
     [](GameDataBuilder&, MenuWorld& w) { w.ConnectNetwork(); }, "16 18~2", "C"},
    {"web scores without a network", eDialogWebRegistered,
     [](GameDataBuilder&, MenuWorld& w) { w.scoresToUpload = true; }, "16 18~2", "C"},
    {"quit", eDialogQuit, Nothing, "48 58 59", ""},
    {"erase profile", eDialogEraseProfile, Nothing, "49 58 59", ""},
    {"erase normal", eDialogEraseNormal, Nothing, "50 58 59", ""},
    {"erase timed", eDialogEraseTimed, Nothing, "51 58 59", ""},
    {"restart normal", eDialogRestartNormal, Nothing, "52 58 59", ""},
    {"restart timed", eDialogRestartTimed, Nothing, "53 58 59", ""},
    {"notice", eDialogNotice, Nothing, "46", "N"},
    {"profile name", eDialogProfileName, Nothing, "47 34", "CV"},
    {"login", eDialogLogin, Nothing, "27 34", "CV"},
    {"password", eDialogPassword, Nothing, "28 34", "PCV"},
    {"e-mail", eDialogEmail, Nothing, "29 34", "PCV"},
    {"web account", eDialogWebAccount, Nothing, "54 60 61", ""},
    {"upload scores", eDialogUploadScores, Nothing, "55 60 61", "C"},
    {"forget account", eDialogForgetAccount, Nothing, "56 58 59", ""},
    {"uploading", eDialogUploading, Nothing, "19", "C"},
    {"registering", eDialogRegistering, Nothing, "19", "C"},
    {"upload done", eDialogUploadDone, Nothing, "20", "C"},
    {"upload refused", eDialogUploadRefused, Nothing, "25", "N"},
    {"account accepted", eDialogAccountAccepted, Nothing, "21", "C"},
    {"account accepted again", eDialogAccountAccepted2, Nothing, "22", "C"},
    {"login refused", eDialogLoginRefused, Nothing, "23", "C"},
    {"e-mail refused", eDialogEmailRefused, Nothing, "24", "C"},
    {"web error", eDialogWebError, Nothing, "26", "C"},
    {"an unnamed page", 31, Nothing, "", "C"},
    {"an unknown page", 40, Nothing, "", ""},
};

class MenuPagesTest : public MenuFixture, public testing::WithParamInterface<PageCase> {};

TEST_P(MenuPagesTest, RowsStatesIconsAndNavigation) {
  const PageCase& c = GetParam();
  LoadMenu();
  GameDataBuilder builder = Data();
  c.state(builder, world);
  ASSERT_EQ(menu->Show(c.dialog), 0);
  int count = 0;
  const MenuItem* items = menu->BuildItems(&count);
  EXPECT_EQ(Rows(items, count), c.rows);
  std::string nav;
  for (C3DContainer* child : Children(menu->m_pItems)) {
    if (!child->IsVisible()) continue;
    switch (child->GetType()) {
      case NAV_PREV: nav += 'P'; break;
      case NAV_CLOSE: nav += 'C'; break;
      case NAV_NEXT: nav += 'N'; break;
      case NAV_NEXT_CLOSE: nav += 'V'; break;
      default: break;
    }
  }
  EXPECT_EQ(nav, c.nav);
}

INSTANTIATE_TEST_SUITE_P(Pages, MenuPagesTest, testing::ValuesIn(kPages), NameOfCase());

// Scores wait from the start, so the count of 0 comes from the missing network and not from a lack
// of scores. With a network, one Show asks exactly once.
TEST_F(MenuFixture, TheUploadRowAsksTheWorldOnlyWithANetwork) {
  LoadMenu();
  world.scoresToUpload = true;
  ASSERT_EQ(menu->Show(eDialogWebRegistered), 0);
  EXPECT_EQ(world.scoreQuestions, 0);
  world.ConnectNetwork();
  ASSERT_EQ(menu->Show(eDialogWebRegistered), 0);
  EXPECT_EQ(world.scoreQuestions, 1);
  // Offered, so clickable.
  float hit[4];
  Node(18)->GetHitRect(hit);
  EXPECT_GT(hit[0], 0.0f);
}

using MenuTextsTest = MenuFixture;

// Asks for the text of a row made up from an item id. GetItemText must end the text with a zero
// even when it returns kFail, because the buffer starts unset and is turned into a string either
// way.
std::u16string Text(CMenuDialog* menu, int item, bool measuring = false, HRESULT* result = nullptr) {
  WCHAR out[256];
  const MenuItem row = {item, -1, 1, 0, 0, 0, 0, 0.0f};
  const HRESULT hr = menu->GetItemText(&row, out, 256, measuring);
  if (result) *result = hr;
  return out;
}

TEST_F(MenuTextsTest, ItemsReadTheirStringsAndTheSlotsAndAccountTheirRecords) {
  MenuDialogFileSpec file;
  // Item i reads string i, except that 46 points past the table and 58 below it; both give the
  // placeholder text.
  file.stringIds.assign(MENU_ITEM_COUNT, 0);
  for (int i = 0; i < MENU_ITEM_COUNT; ++i) file.stringIds[i] = i;
  file.stringIds[46] = 5000;
  file.stringIds[58] = -1;
  LoadMenu(file);
  // Items 8 and 9 show the time stored for mode 0 of the current slot, and item 11 the one for
  // mode 1. In the first time, 1 and 2 become the hours and minutes, and 90 shows as 03.
  Data()
      .CurrentSlot(1)
      .BestTime(1, 0, 90.0f, 2, 1)
      .Slot(1, 1, SlotState::InUse)
      .PlayTime(1, 1, 240.0f, 0, 0)
      .ProfileName(0, u"Ann")
      .Account(u"ann", u"ann@b.c");
  HRESULT hr = 0;
  EXPECT_EQ(Text(menu.get(), 5, false, &hr), u"I5");
  // kFail arrives with the text filled in. The entry field's test gets 0, so the result tells the
  // two apart and does not mean that nothing was written.
  EXPECT_EQ(hr, kFail);
  EXPECT_EQ(Text(menu.get(), 46), u"MISSING STRING !!!");
  EXPECT_EQ(Text(menu.get(), 58), u"MISSING STRING !!!");
  EXPECT_EQ(Text(menu.get(), 9), u"I9 (01:02:03)");
  EXPECT_EQ(Text(menu.get(), 8), u"I8 (01:02:03)");
  EXPECT_EQ(Text(menu.get(), 11), u"I11 (00:00:09)");
  EXPECT_EQ(Text(menu.get(), 16), u"I16 ann\nann@b.c");
  EXPECT_EQ(Text(menu.get(), 43), u"Ann");
  EXPECT_EQ(Text(menu.get(), 44), u"I44");
}

TEST_F(MenuTextsTest, AProfileNameFillingItsFieldIsReadWithinIt) {
  LoadMenu();
  // Each character is set, so the field holds no ending zero and the reader has to stop at its 32
  // characters.
  for (WCHAR& c : data->m_szProfileName[0]) c = u'N';
  EXPECT_EQ(Text(menu.get(), 43), std::u16string(32, u'N'));
}

TEST_F(MenuTextsTest, TheEntryFieldIsMeasuredWideAndShowsWhatIsStored) {
  LoadMenu();
  Data().Account(u"ann", u"ann@b.c").Password(u"secret");
  // When measuring, the entry is as wide as it may become: 12 characters and the caret, or 32 and
  // the caret for an e-mail. When showing, the login and the e-mail start from the stored account,
  // but the stored password is left out.
  const struct {
    int dialog;
    std::u16string measured, shown;
  } cases[] = {
      // Thirteen of the widest character (its cap and the caret), 33 for an e-mail.
      {eDialogProfileName, std::u16string(13, u'@'), u""},
      {eDialogLogin, std::u16string(13, u'a'), u"ann"},
      {eDialogPassword, std::u16string(13, u'a'), u""},
      {eDialogEmail, std::u16string(33, u'@'), u"ann@b.c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    menu->Show(c.dialog);
    HRESULT hr = kFail;
    EXPECT_EQ(Text(menu.get(), 34, true, &hr), c.measured);
    EXPECT_EQ(hr, 0);
    EXPECT_EQ(Text(menu.get(), 34, false, &hr), c.shown);
    EXPECT_EQ(hr, 0);
    EXPECT_EQ(std::u16string(menu->m_szEntry), c.shown);
  }
}

TEST_F(MenuTextsTest, TheWidestEntryStaysBetweenThePreviousAndNextButtons) {
  // 944 - 90 - 3 x 32 leaves 758 units: 37 of the 20-unit '@'.
  LoadMenu();
  // With the next button at 1744 there is room for 77 characters, and the e-mail's own limit of 33
  // still holds.
  menu->m_aNavButtons[2].m_vPosition.x = 944 + 20 * 40;
  menu->Show(eDialogEmail);
  EXPECT_EQ(Text(menu.get(), 34, true), std::u16string(33, u'@'));
  // 400 - 90 - 96 leaves 214 units, which fit 10 characters of 20. The page isn't shown again, so
  // the room is worked out at each call.
  menu->m_aNavButtons[2].m_vPosition.x = 400;
  EXPECT_EQ(Text(menu.get(), 34, true), std::u16string(10, u'@'));
  // No room at all: no cap, as when the keys are missing and every button sits at 1, 1.
  menu->m_aNavButtons[2].m_vPosition.x = 1;
  menu->m_aNavButtons[3].m_vPosition.x = 1;
  EXPECT_EQ(Text(menu.get(), 34, true), std::u16string(33, u'@'));
}

TEST_F(MenuTextsTest, WrapWidthsLineCountsAndTheColumnsHeight) {
  LoadMenu();
  // For the prompt the smaller side is 422, against 432, so the width is 844 - 192 = 652. The
  // other row gets the screen's width less the popup text border.
  const MenuItem prompt = {27, -1, 3, 0, 0, 0, 0, 0.0f}, other = {16, -1, 0, 0, 0, 0, 0, 0.0f};
  // 2 x min(512 - 90, 944 - 512) - 6 x 32.
  EXPECT_EQ(menu->GetItemWrapWidth(&prompt), 652);
  EXPECT_EQ(menu->GetItemWrapWidth(&other), 1024 - 24);
  for (int id : {27, 28, 29, 34, 47}) {
    const MenuItem row = {id, -1, 3, 0, 0, 0, 0, 0.0f};
    EXPECT_EQ(menu->GetItemWrapWidth(&row), 652) << id;
    EXPECT_EQ(menu->GetItemLineCount(&row), 2) << id;
  }
  EXPECT_EQ(menu->GetItemLineCount(&other), 1);
  menu->Show(eDialogMain);
  EXPECT_FLOAT_EQ(menu->GetTextScale(), 0.6f);
  menu->Show(eDialogPlay);
  EXPECT_FLOAT_EQ(menu->GetTextScale(), 0.5f);
  const float offsets[][2] = {{0, 0}, {0, 8}, {-8, 8}, {8, 8}, {0, 0}};
  for (int kind = 0; kind < 5; ++kind) {
    Vec3 v;
    menu->GetIconOffset(&v, kind);
    EXPECT_EQ(v.x, offsets[kind][0]) << kind;
    EXPECT_EQ(v.y, offsets[kind][1]) << kind;
  }
}

TEST_F(MenuTextsTest, WithoutTheNavigationKeysPromptsWrapAtTheBaseWidth) {
  // The code's own defaults put every navigation button at 1, 1: the prompts' width would be
  // 2 x min(511, -511) - 192, below zero.
  UseParams("[MENU_DIALOG]\r\n");
  OpenTextures({"dlg_up_left.png", "dlg_up.png", "dlg_up_right.png", "dlg_left.png", "dlg_body.png", "dlg_right.png",
                "dlg_bottom_left.png", "dlg_bottom.png", "dlg_bottom_right.png", "buttons.slider.png",
                "buttons.nav.png", "buttons.lyx.png", "extended.edition.png", "buttons.profiles.png",
                "buttons.modes.png", "buttons.langs.png", "logo_platform.png"});
  LoadMenu();
  const MenuItem prompt = {34, -1, 3, 0, 0, 0, 0, 0.0f};
  // 2 x -511 - 192 is -1214, so the prompt takes the width of the other rows, 1024 - 24.
  EXPECT_EQ(menu->GetItemWrapWidth(&prompt), 1000);
  ASSERT_EQ(menu->Show(eDialogLogin), 0);
  // The entry's text node carries its wrap width as its tag, so this checks that Show used the
  // fallback too.
  EXPECT_EQ(static_cast<C3DContainerText*>(menu->m_pEntryNode)->GetTag(), 1000);
}

TEST_F(MenuTextsTest, SlidersShowTheVolumesAndTheBrightness) {
  LoadMenu();
  const MenuItem music = {35, -1, 4, 0, 0, 0, 0, 0.0f}, sound = {36, -1, 4, 0, 0, 0, 0, 0.0f};
  const MenuItem brightness = {37, -1, 4, 0, 0, 0, 0, 0.0f}, other = {5, -1, 1, 0, 0, 0, 0, 0.0f};
  // -1 means there is no value to show, here because the world has no managers yet.
  EXPECT_EQ(menu->GetSliderValue(&music), -1.0f);
  EXPECT_EQ(menu->GetSliderValue(&sound), -1.0f);
  EXPECT_EQ(menu->GetSliderValue(&brightness), -1.0f);
  FakeSoundEngine audio(si);
  CMusicManager musicManager(si);
  CSoundsManager soundsManager(si);
  CBrightnessManager brightnessManager(si);
  musicManager.m_fVolume = 0.3f;
  soundsManager.m_fVolume = 0.7f;
  brightnessManager.m_wBrightness = 51;
  world.m_pMusicManager = &musicManager;
  world.m_pSoundsManager = &soundsManager;
  world.m_pBrightnessManager = &brightnessManager;
  // Volumes need the audio engine.
  EXPECT_EQ(menu->GetSliderValue(&music), -1.0f);
  // 51 of 255 is 0.2. Brightness has its value before the audio engine is set, while the volumes
  // wait for it.
  EXPECT_FLOAT_EQ(menu->GetSliderValue(&brightness), 0.2f);
  world.m_pAudioEngine = &audio;
  EXPECT_FLOAT_EQ(menu->GetSliderValue(&music), 0.3f);
  EXPECT_FLOAT_EQ(menu->GetSliderValue(&sound), 0.7f);
  EXPECT_EQ(menu->GetSliderValue(&other), -1.0f);
  // The managers and the engine live on this test's stack, while the world lives on into TearDown,
  // so its pointers are cleared before they go.
  world.m_pAudioEngine = nullptr;
  world.m_pMusicManager = nullptr;
  world.m_pSoundsManager = nullptr;
  world.m_pBrightnessManager = nullptr;
}

using MenuIconsTest = MenuFixture;

// The node's texture slot and quad group.
std::string Frame(CMenuDialog* menu, C3DContainer* node) {
  if (!node) return "no node";
  // The cast is unchecked, so callers may pass only icon and navigation nodes.
  auto* object = static_cast<C3DContainerObject*>(node);
  if (!object->GetObject()) return "nothing";
  const char* names[] = {"nav", "collection", "extended", "profiles", "modes", "languages"};
  for (int slot = 0; slot < 6; ++slot)
    if (object->GetTexture() == menu->m_apTextures[slot]) return std::string(names[slot]) + " " + std::to_string(object->GetGroup());
  return "other " + std::to_string(object->GetGroup());
}

TEST_F(MenuIconsTest, EachIconShowsItsPicture) {
  LoadMenu();
  Data().CurrentSlot(2).TimeAttack().Slot(2, 0, SlotState::Finished).Slot(2, 1, SlotState::InUse);
  // An icon's node id is its icon bit plus the row's node id, or the item id where the row has
  // none: 0x40034 is bit 0x40000 on the row with node id 52, and 0x1000b belongs to item 11. A
  // profile's picture is its slot plus 1, so slot 2 shows group 3. Language 0 shows group 5, the
  // first of the sixteen cells.
  const struct {
    int dialog;
    DWORD node;
    const char* frame;
  } cases[] = {
      {eDialogMain, 0x10000, "profiles 3"},
      {eDialogPlay, 0x10004, "profiles 3"},
      {eDialogPlay, 0x20004, "profiles 4"},
      {eDialogPlay, 0x10034, "modes 2"},
      {eDialogPlay, 0x40034, "nav 37"},
      {eDialogPlay, 0x80034, "nav 38"},
      {eDialogPlay, 0x1000b, "modes 1"},
      {eDialogProfiles, 0x1002b, "profiles 1"},
      {eDialogProfiles, 0x1002c, "profiles 2"},
      {eDialogProfiles, 0x2002d, "profiles 4"},
      {eDialogProfiles, 0x8002d, "nav 38"},
      {eDialogLanguages, 0x1003e, "languages 5"},
      {eDialogMain, NAV_CLOSE, "nav 1"},
      {eDialogLogin, NAV_NEXT_CLOSE, "nav 2"},
      {eDialogPassword, NAV_PREV, "nav 3"},
      {eDialogProfiles, NAV_NEXT, "nav 2"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(menu->Show(c.dialog), 0);
    // Navigation buttons are taken from the menu's own array, where the index counts down from
    // NAV_CLOSE. The main menu case relies on this: its close button isn't visible but still has a
    // node with a picture.
    C3DContainer* node =
        c.node >= NAV_PREV && c.node <= NAV_CLOSE ? menu->m_aNavButtons[NAV_CLOSE - c.node].m_pNode : Node(c.node);
    EXPECT_EQ(Frame(menu.get(), node), c.frame) << std::hex << c.node;
  }
}

}  // namespace
