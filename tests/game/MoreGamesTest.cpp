// The more-games panel: its entries, the pages of tiles, the description of a game and the
// web addresses it hands to the world.
#include <gtest/gtest.h>

#include <host_test.h>

#include <string>
#include <vector>

#include "CaseNames.h"
#include "PanelFixture.h"
#include "PopupText.h"

namespace {

const HRESULT kFail = (HRESULT)0x80000001;
// The built-in list names this game 7th.
const int kOwnEntry = 6;

// With the 512 x 1024 atlas on 4 x 8 cells (64 x 64 half size), the 1024 x 768 screen, the
// close button at y 688 (a bottom margin of 160) and a menu font 24 high.
struct LayoutCase {
  std::string name;
  // The number of tiles to lay out: 17 is the built-in list of 18 without the game itself.
  DWORD shown;
  float captionWidth, captionHeight;
  // What the layout must arrive at. Columns and rows are per page and do not drop below 1, even
  // when a cell is larger than the screen.
  DWORD columns, rows, pages;
};

class TileLayout : public PanelFixture, public testing::WithParamInterface<LayoutCase> {};

// In the first case a cell is 1.25 x 128 = 160 wide and 1.1 x (9 + 128 + 18) = 170.5 high. The
// screen's 1024 holds 6 columns, the 608 above the bottom margin hold 3 rows, and 17 tiles fit on
// one page of 18. A caption 300 wide makes cells of 375, so 2 columns, 6 tiles a page and 3 pages.
// With nothing shown the page count is 0.
INSTANTIATE_TEST_SUITE_P(
    SizesThatFitAndThatDoNot, TileLayout,
    testing::Values(LayoutCase{"cells that fit", 17, 100, 18, 6, 3, 1},
                    LayoutCase{"a caption wider than the cell", 17, 300, 18, 2, 3, 3},
                    LayoutCase{"a caption taller than the screen", 17, 100, 1000, 6, 1, 3},
                    LayoutCase{"a tile wider than the screen", 17, 2000, 18, 1, 3, 6},
                    LayoutCase{"a tile larger than the screen both ways", 17, 2000, 1000, 1, 1, 17},
                    LayoutCase{"nothing shown", 0, 100, 18, 1, 1, 0}),
    NameOfCase());

TEST_P(TileLayout, PagesOfTilesFillingRowsFirst) {
  const LayoutCase& c = GetParam();
  EnableGames(AllGames());
  ASSERT_EQ(LoadGames(), 0);
  // The load has already laid the tiles out for its own captions; this call replaces those pages
  // with the case's sizes.
  games->LayoutTiles(c.shown, 4, 8, c.captionWidth, c.captionHeight);

  // The wider of tile and caption decides, with a quarter of it added as a gap; 128 is the full
  // width of a tile.
  const float cw = 1.25f * std::max(128.0f, c.captionWidth);
  // The first term is half a line of the 24 high font at three quarters of its size, which is 9.
  const float ch = 1.1f * (0.75f * 24 * 0.5f + 128 + c.captionHeight);
  EXPECT_FLOAT_EQ(games->m_fCellWidth, cw);
  EXPECT_FLOAT_EQ(games->m_fCellHeight, ch);
  EXPECT_EQ(games->m_nColumnsPerPage, c.columns);
  EXPECT_EQ(games->m_nRowsPerPage, c.rows);
  EXPECT_EQ(games->m_nPages, c.pages);
  const std::vector<C3DContainer*> pages = Pages(games.get());
  ASSERT_EQ(pages.size(), (size_t)c.pages);

  // Every enabled entry in entry order, as many a page as fit, page p's id p x the entries.
  const DWORD perPage = c.columns * c.rows;
  std::vector<int> expected;
  // With zero pages the bound is 0 and the list stays empty. In the other cases the pages have
  // room for all 17 enabled entries.
  for (int i = 0; i < BUILTIN_GAME_COUNT; ++i)
    if (i != kOwnEntry && expected.size() < c.pages * perPage) expected.push_back(i);
  std::vector<int> laid;
  for (size_t p = 0; p < pages.size(); ++p) {
    // Page ids start past the entry ids 0 to 17: the first page has 18, the second 36. A page can
    // therefore not be mistaken for a tile.
    EXPECT_EQ(pages[p]->GetType(), (p + 1) * BUILTIN_GAME_COUNT);
    EXPECT_EQ(pages[p]->IsVisible(), p == 0);
    const std::vector<int> ids = TileIds(pages[p]);
    EXPECT_LE(ids.size(), (size_t)perPage);
    laid.insert(laid.end(), ids.begin(), ids.end());
  }
  EXPECT_EQ(laid, expected);
  // The checks below read the first page, which does not exist when nothing is shown.
  if (pages.empty()) return;

  games->m_pTileRoot->UpdateWorldMatrix();
  // The centre of the first tile. Six columns of 160 start at (1024 - 800) / 2 = 112; three rows
  // of 170.5 start at (768 - 341) / 2 - 80 = 133.5, where the 80 is half the bottom margin and
  // centres the block in the space above it.
  const float pageX = (1024 - (c.columns - 1) * cw) / 2, pageY = (768 - (c.rows - 1) * ch) / 2 - 80;
  const std::vector<C3DContainer*> tiles = Children(pages[0]);
  for (size_t k = 0; k < tiles.size(); ++k) {
    Vec3 at;
    tiles[k]->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, pageX + (float)(k % c.columns) * cw) << k;
    // Each tile moves up by half its caption, which leaves room for the text below: the first row
    // stands at 133.5 - 9 = 124.5.
    EXPECT_FLOAT_EQ(at.y, pageY + (float)(k / c.columns) * ch - c.captionHeight / 2) << k;
    float hit[4];
    tiles[k]->GetHitRect(hit);
    // Both values lose half the caption's height, the horizontal one too: 80 - 9 = 71 across and
    // 85.25 - 9 = 76.25 down.
    EXPECT_FLOAT_EQ(hit[0], cw / 2 - c.captionHeight / 2);
    EXPECT_FLOAT_EQ(hit[1], ch / 2 - c.captionHeight / 2);
  }
}

using MoreGamesTest = PanelFixture;

TEST_F(MoreGamesTest, EntriesComeFromBothParamsAndTheStringsWithoutTheGameItself) {
  // These numbers count from 1, the entries from 0, so 7 asks for the game's own entry 6 and has
  // to be ignored.
  EnableGames({1, 2, 7, 18});
  ASSERT_EQ(LoadGames(), 0);
  ASSERT_EQ(games->m_nEntries, (DWORD)BUILTIN_GAME_COUNT);
  const MoreGamesEntry& first = games->m_pEntries[0];
  EXPECT_TRUE(first.m_bEnabled);
  EXPECT_EQ(std::u16string(first.m_szCaption), u"Game 1\nLine two");
  EXPECT_EQ(std::u16string(first.m_szAppName), u"Eldmoor");
  EXPECT_EQ(std::u16string(first.m_szUrl), u"https://example.org/game1");
  EXPECT_EQ(first.m_nColumn, 0);
  EXPECT_EQ(first.m_nLine, 0);
  const MoreGamesEntry& last = games->m_pEntries[17];
  EXPECT_TRUE(last.m_bEnabled);
  EXPECT_EQ(std::u16string(last.m_szCaption), u"Game 18\nLine two");
  // The atlas is 4 cells wide, and entry 17 falls on 17 % 4 = 1 and 17 / 4 = 4.
  EXPECT_EQ(last.m_nColumn, 1);
  EXPECT_EQ(last.m_nLine, 4);
  // Enabled in the params, but it is this game.
  EXPECT_FALSE(games->m_pEntries[kOwnEntry].m_bEnabled);
  // Game 3 is not among the enabled ones, yet it keeps its place among the entries, so an entry's
  // index stays the game's number less one.
  EXPECT_FALSE(games->m_pEntries[2].m_bEnabled);

  ASSERT_EQ(Pages(games.get()).size(), 1u);
  EXPECT_EQ(TileIds(Pages(games.get())[0]), (std::vector<int>{0, 1, 17}));
  // The widest caption line is "Line two", two lines high, at 0.75 of the 16 x 24 font.
  EXPECT_FLOAT_EQ(games->m_fCellWidth, 1.25f * 128);
  // The line is 8 x 16 x 0.75 = 96 wide, less than the tile's 128, so the tile sets the width. Two
  // lines of 18 give the 36 in the height.
  EXPECT_FLOAT_EQ(games->m_fCellHeight, 1.1f * (9 + 128 + 36));
}

TEST_F(MoreGamesTest, WithNoGameEnabledThereIsNoPageButTheCloseButton) {
  // The round without params comes last because it clears the pointer and does not put it back.
  for (bool withParams : {true, false}) {
    SCOPED_TRACE(withParams ? "the params enable none" : "no more-games params");
    if (withParams)
      EnableGames({});
    else
      data->m_pMoreGamesParams = nullptr;
    ASSERT_EQ(LoadGames(), 0);
    EXPECT_EQ(games->m_nPages, 0u);
    EXPECT_TRUE(Pages(games.get()).empty());
    NoInput();
    EXPECT_EQ(games->Advance(), NAV_NONE);
    EXPECT_EQ(NavShown(), std::vector<int>{NAV_CLOSE});
    games->Render();
    games->Unload();
  }
}

TEST_F(MoreGamesTest, LoadFailsWithoutItsTableOrItsCounts) {
  EnableGames(AllGames());
  // The bonus strings are present, but they do not stand in for the missing games table.
  OpenPanelPacker("", BonusStrings(1));
  EXPECT_EQ(LoadGames(), kFail);
  games->Unload();

  std::string cut = GameStrings(BUILTIN_GAME_COUNT);
  // One byte short is enough to refuse the table. A whole table with fewer games is accepted, as a
  // later test shows.
  cut.resize(cut.size() - 1);
  OpenPanelPacker(cut, "");
  EXPECT_EQ(LoadGames(), kFail);
  games->Unload();

  OpenPanelPacker(GameStrings(BUILTIN_GAME_COUNT), "");
  for (const char* missing : {"MORE_GAMES_ROW_COUNT", "MORE_GAMES_LINE_COUNT", "MORE_GAMES_COUNT"}) {
    SCOPED_TRACE(missing);
    std::string text((const char*)g_abyGameParams, g_abyGameParamsSize);
    const size_t at = text.find(std::string(missing) + " ");
    ASSERT_NE(at, std::string::npos);
    // Overwriting the key's first letter makes the name unknown without moving the rest of the
    // text, so each round lacks exactly one count.
    text.replace(at, 1, "#");
    UseParams(text);
    EXPECT_EQ(LoadGames(), kFail);
    games->Unload();
  }
  // All three counts are given here, and the load still has to fail with a count of 20000.
  UseParams("[MORE_GAMES]\r\nMORE_GAMES_ROW_COUNT = 4\r\nMORE_GAMES_LINE_COUNT = 8\r\nMORE_GAMES_COUNT = 20000\r\n");
  EXPECT_EQ(LoadGames(), kFail);
}

TEST_F(MoreGamesTest, ATableShorterThanTheListLeavesCaptionsEmpty) {
  // The table holds one game while the params enable two. The second entry loads with an empty
  // caption instead of failing the panel.
  OpenPanelPacker(GameStrings(1), "");
  EnableGames({1, 2});
  ASSERT_EQ(LoadGames(), 0);
  EXPECT_EQ(std::u16string(games->m_pEntries[0].m_szCaption), u"Game 1\nLine two");
  EXPECT_EQ(std::u16string(games->m_pEntries[1].m_szCaption), u"");
}

TEST_F(MoreGamesTest, PreviousNeverGoesBelowTheFirstPageAndNextOnlyWhileALaterPageExists) {
  EnableGames(AllGames());
  ASSERT_EQ(LoadGames(), 0);
  // Captions 300 wide leave 2 columns and 3 rows, so the 17 tiles take 3 pages.
  games->LayoutTiles(17, 4, 8, 300, 18);
  ASSERT_EQ(games->m_nPages, 3u);
  // Returns the index of the visible page, or -1 when there is none, and fails the test when two
  // are visible at once.
  auto shownPage = [&] {
    const std::vector<C3DContainer*> pages = Pages(games.get());
    int shown = -1;
    for (size_t p = 0; p < pages.size(); ++p)
      if (pages[p]->IsVisible()) {
        EXPECT_EQ(shown, -1);
        shown = (int)p;
      }
    return shown;
  };

  NoInput();
  games->Advance();
  EXPECT_EQ(NavShown(), (std::vector<int>{NAV_NEXT_CLOSE, NAV_CLOSE}));
  // Two clicks lead from the first page to the last, which is index 2.
  for (int expected : {1, 2}) {
    ClickNav(NAV_NEXT_CLOSE);
    EXPECT_EQ(games->Advance(), NAV_NEXT_CLOSE);
    EXPECT_EQ(games->m_nPage, (DWORD)expected);
    EXPECT_EQ(shownPage(), expected);
  }
  NoInput();
  games->Advance();
  EXPECT_EQ(NavShown(), (std::vector<int>{NAV_PREV, NAV_CLOSE}));
  // The hidden next button takes no click.
  ClickAt(838, 688);
  // The click lands where the next button stood; a hidden button must neither answer nor turn the
  // page.
  EXPECT_EQ(games->Advance(), NAV_NONE);
  EXPECT_EQ(games->m_nPage, 2u);
  // The keyboard's next does not page.
  Press(KEY_SPACE);
  // The key gives NAV_NEXT and the button NAV_NEXT_CLOSE, and only the second turns pages here.
  EXPECT_EQ(games->Advance(), NAV_NEXT);
  EXPECT_EQ(games->m_nPage, 2u);

  // The third press comes on the first page: it is still reported as NAV_PREV, but the page stays
  // at 0.
  for (int expected : {1, 0, 0}) {
    Press(KEY_BACKSPACE);
    EXPECT_EQ(games->Advance(), NAV_PREV);
    EXPECT_EQ(games->m_nPage, (DWORD)expected);
    EXPECT_EQ(shownPage(), expected);
  }
  NoInput();
  games->Advance();
  EXPECT_EQ(NavShown(), (std::vector<int>{NAV_NEXT_CLOSE, NAV_CLOSE}));
}

// The panel has two faces. With m_nSelected at -1 it shows the grid and bar button 22; with an
// entry selected it shows that game's description and bar button 25, and the grid takes over again
// once the description is closed.
TEST_F(MoreGamesTest, ATileOpensTheGamesDescriptionUntilItsLastPageIsClosed) {
  EnableGames(AllGames());
  ASSERT_EQ(LoadGames(), 0);
  NoInput();
  games->Advance();
  EXPECT_TRUE(BarShown(22));
  const Vec3 tile = TileCentre(games.get(), 2);
  ClickAt(tile.x, tile.y);
  games->Advance();
  EXPECT_EQ(games->m_nSelected, 2);
  EXPECT_EQ(std::u16string(games->m_pDetail->m_szSource), u"About game 3");
  // The text fits on one page, so the shown part equals the source and the next NAV_NEXT closes
  // the description.
  EXPECT_EQ(std::u16string(games->m_pDetail->m_szShown), u"About game 3");
  EXPECT_EQ(NavShown(), std::vector<int>{NAV_NEXT});
  EXPECT_TRUE(BarShown(25));
  EXPECT_FALSE(BarShown(22));
  games->Render();

  NoInput();
  // A frame without input must leave the description open.
  EXPECT_EQ(games->Advance(), NAV_NONE);
  EXPECT_EQ(games->m_nSelected, 2);
  Press(KEY_SPACE);
  EXPECT_EQ(games->Advance(), NAV_NEXT);
  EXPECT_EQ(games->m_nSelected, -1);
  NoInput();
  games->Advance();
  EXPECT_EQ(NavShown(), (std::vector<int>{NAV_CLOSE}));
  EXPECT_TRUE(BarShown(22));
}

TEST_F(MoreGamesTest, ReloadTextShowsTheSelectedDescriptionAgain) {
  EnableGames(AllGames());
  ASSERT_EQ(LoadGames(), 0);
  // With no game selected there is nothing to show again, so the source stays empty.
  games->ReloadText();
  EXPECT_EQ(std::u16string(games->m_pDetail->m_szSource), u"");
  NoInput();
  games->Advance();
  const Vec3 tile = TileCentre(games.get(), 0);
  ClickAt(tile.x, tile.y);
  games->Advance();
  // Emptying the text first proves that the reload fetches it again through the selected entry.
  games->m_pDetail->Clear();
  games->ReloadText();
  EXPECT_EQ(std::u16string(games->m_pDetail->m_szShown), u"About game 1");
}

// Showing the button and opening the address are separate answers: with links off the button still
// appears for a web address, but a click on it opens nothing.
struct LinkCase {
  std::string name;
  bool links;
  std::string address;  // the entry's, before its number
  bool buttonShown;
  bool opened;
};

class GamePageButton : public PanelFixture, public testing::WithParamInterface<LinkCase> {};

INSTANTIATE_TEST_SUITE_P(
    LinksAndAddresses, GamePageButton,
    testing::Values(LinkCase{"links on and a web address", true, "https://example.org/game", true, true},
                    LinkCase{"links on and a plain http address", true, "http://example.org/game", true, true},
                    LinkCase{"links off", false, "https://example.org/game", true, false},
                    LinkCase{"no address", true, "", false, false},
                    LinkCase{"a local file", true, "file:///etc/passwd", false, false},
                    LinkCase{"a program", true, "/usr/bin/xterm", false, false}),
    NameOfCase());

TEST_P(GamePageButton, AsksTheWorldOnlyWithLinksOnAndAWebAddress) {
  const LinkCase& c = GetParam();
  Data().Links(c.links);
  UseFonts();
  EnableGames({1}, c.address);
  ASSERT_EQ(LoadGames(), 0);
  NoInput();
  games->Advance();
  const Vec3 tile = TileCentre(games.get(), 0);
  ClickAt(tile.x, tile.y);
  games->Advance();
  EXPECT_EQ(BarShown(25), c.buttonShown);
  // Where the button stands, shown or not.
  ClickAt(512, 704);
  games->Advance();
  const std::vector<std::u16string> expected =
      c.opened ? std::vector<std::u16string>{WideFromBytes(c.address + "1")} : std::vector<std::u16string>{};
  // The list holds what the panel asked the world for, so an empty one means the panel itself held
  // the request back.
  EXPECT_EQ(world.urls, expected);
}

TEST_F(MoreGamesTest, TheGridsBarButtonOpensTheMainWebSite) {
  StrCopyW(data->m_szMainWebSiteUrl, MAX_PATH, u"https://example.org/");
  EnableGames({1});
  ASSERT_EQ(LoadGames(), 0);
  NoInput();
  games->Advance();
  ClickBar(22);
  games->Advance();
  EXPECT_EQ(world.urls, std::vector<std::u16string>{u"https://example.org/"});
}

TEST_F(MoreGamesTest, TheAddressReachesTheShellOnlyWhenThePlayerQuits) {
  host::test::Reset();
  host::test::RecordShellLaunches(true);
  // Makes the fixture's world pass the address on to the game's own handling, where other tests
  // only look at the recorded request.
  world.forwardUrls = true;
  Data().Links(true);
  UseFonts();
  EnableGames({1, 2});
  ASSERT_EQ(LoadGames(), 0);
  NoInput();
  games->Advance();
  const Vec3 tile = TileCentre(games.get(), 1);
  ClickAt(tile.x, tile.y);
  games->Advance();
  ClickBar(25);
  games->Advance();
  // The click alone launches nothing; the address waits in m_szOpenAtExit until the world quits.
  EXPECT_TRUE(host::test::RecordedShellLaunches().empty());
  EXPECT_EQ(std::u16string(data->m_szOpenAtExit), u"https://example.org/game2");
  // The quit page is asked for, the main menu state at the end of the frame.
  EXPECT_EQ(menu->m_nDialogId, eDialogQuit);
  EXPECT_EQ(world.m_nNextState, eStateMainMenu);

  world.Quit();
  const auto& launches = host::test::RecordedShellLaunches();
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].back(), "https://example.org/game2");
  // The kept address is cleared by the launch, so nothing is left to be opened again.
  EXPECT_EQ(data->m_szOpenAtExit[0], 0);
  MSG msg;
  // The loop empties the whole queue, because WM_QUIT need not be the first message in it.
  bool quit = false;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
  EXPECT_TRUE(quit);
  host::test::Reset();
}

TEST_F(MoreGamesTest, AnAddressThatIsNotOnTheWebIsNeverKept) {
  host::test::Reset();
  host::test::RecordShellLaunches(true);
  for (const char16_t* address : {u"/usr/bin/xterm", u"file:///etc/passwd", u"javascript:alert(1)", u"http://", u""}) {
    // The qualified name calls the base class directly, past any override in the fixture's world.
    world.CHiddenObjectsWorld::OpenUrl(address);
    EXPECT_EQ(data->m_szOpenAtExit[0], 0);
    EXPECT_EQ(world.m_nNextState, 0);
  }
  world.CHiddenObjectsWorld::OpenUrl(nullptr);
  EXPECT_TRUE(host::test::RecordedShellLaunches().empty());
  host::test::Reset();
}

TEST_F(MoreGamesTest, TheWorldKeepsAPanelOnlyWhileItLoadedAndItsScreenRunsIt) {
  EnableGames(AllGames());
  ASSERT_EQ(world.CreateMoreGames(0), 0);
  ASSERT_NE(world.m_pMoreGames, nullptr);
  // The state decides which panel UpdatePanel and RenderOpenPanel work on, so it must be set
  // before them.
  world.m_nState = eStateMoreGames;
  NoInput();
  world.UpdatePanel();
  EXPECT_EQ(NavShown(), (std::vector<int>{NAV_CLOSE}));
  EXPECT_TRUE(BarShown(22));
  // Forgets earlier drawing, so that what is found afterwards comes from this one call.
  renderer->drawCalls.clear();
  world.RenderOpenPanel();
  EXPECT_FALSE(renderer->drawCalls.empty());
  world.DestroyMoreGames();
  EXPECT_EQ(world.m_pMoreGames, nullptr);

  // The bonus panel's screen does not run the more-games panel, and a panel that cannot load
  // is never kept.
  ASSERT_EQ(world.CreateMoreGames(0), 0);
  world.m_nState = eStateMoreBonus;
  // Takes the bar away first; if button 22 showed after the update, the wrong panel would have
  // run.
  menu->HideButtonBar();
  world.UpdatePanel();
  EXPECT_FALSE(BarShown(22));
  // The panel created before still stands at this point. The failed creation must leave a null
  // pointer, not the earlier panel.
  OpenPanelPacker("", "");
  EXPECT_EQ(world.CreateMoreGames(0), kFail);
  EXPECT_EQ(world.m_pMoreGames, nullptr);
  EXPECT_EQ(world.CreateMoreBonus(0), kFail);
  EXPECT_EQ(world.m_pMoreBonus, nullptr);

  OpenPanelPacker(GameStrings(1), BonusStrings(1));
  ASSERT_EQ(world.CreateMoreBonus(0), 0);
  ASSERT_NE(world.m_pMoreBonus, nullptr);
  world.DestroyMoreBonus();
  EXPECT_EQ(world.m_pMoreBonus, nullptr);
  // Creating and destroying the bonus panel without a click on a tile leaves no level current.
  EXPECT_EQ(world.m_nCurrentLevel, -1);
}

}  // namespace
