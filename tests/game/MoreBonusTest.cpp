// The bonus panel: a tile per mini-game level, ordered by MORE_BONUS_INDEX_LIST, each
// replaying its level alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseNames.h"
#include "Level.h"
#include "PanelFixture.h"
#include "menu/MoreBonus.h"

namespace {

// The exact value a refused load must return. The top bit is set, so it is negative as an HRESULT.
const HRESULT kFail = (HRESULT)0x80000001;

// Levels 1 to 6 (counted from 1): a scene, sliding, jigsaw, match-three, a scene, shooting.
const DWORD kLevelTypes[] = {eTypeLevelScene, eTypeLevelSliding, eTypeLevelJigsaw,
                             eTypeLevelMatch3, eTypeLevelScene,   eTypeLevelShoot};
const DWORD kLevelCount = sizeof kLevelTypes / sizeof kLevelTypes[0];

// Gives the world six levels of its own making. The fixture owns the levels and the panel, while
// the world only borrows the pointers, so both have to be taken from it again before the levels
// die.
class MoreBonusTest : public PanelFixture {
 protected:
  void SetUp() override {
    PanelFixture::SetUp();
    for (DWORD i = 0; i < kLevelCount; ++i) {
      levels.push_back(new CLevel(si, (WORD)i));
      levels.back()->m_nType = kLevelTypes[i];
    }
    // Set after the last push_back, because a growing vector moves its buffer and would leave the
    // world with a stale pointer.
    world.m_ppLevels = levels.data();
    world.m_nLevelCount = kLevelCount;
  }
  void TearDown() override {
    // The panel goes first, then the world's borrowed pointers, then the levels, so that nothing
    // still standing refers to a deleted level.
    if (bonus) bonus->Unload();
    bonus.reset();
    world.m_ppLevels = nullptr;
    world.m_nLevelCount = 0;
    for (CLevel* level : levels) delete level;
    PanelFixture::TearDown();
  }
  // The built-in game params with this index list (and these atlas cells).
  void UseIndexList(const std::string& list, const std::string& columns = "4", const std::string& lines = "4") {
    std::string text((const char*)g_abyGameParams, g_abyGameParamsSize);
    Replace(&text, "MORE_BONUS_INDEX_LIST", list);
    // The key with ROW_COUNT takes the number of columns, that is the cells in one row; LINE_COUNT
    // takes the number of lines.
    Replace(&text, "MORE_BONUS_ROW_COUNT", columns);
    Replace(&text, "MORE_BONUS_LINE_COUNT", lines);
    UseParams(text);
  }
  static void Replace(std::string* text, const std::string& key, const std::string& value) {
    const size_t at = text->find(key + " ");
    // A fatal assertion leaves only this function, so after a missing key the test itself still
    // runs on with the text unchanged.
    ASSERT_NE(at, std::string::npos) << key;
    // The line break stays in place. On a last line without one, end is npos and replace stops at
    // the end of the text.
    const size_t end = text->find_first_of("\r\n", at);
    text->replace(at, end - at, key + " = " + value);
  }
  HRESULT LoadBonus() {
    // The panel stays set even when its load fails, so a test can still unload it and TearDown
    // finds it.
    bonus.reset(new CMoreBonus(si));
    return bonus->Load(0);
  }
  std::vector<DWORD> Order() {
    std::vector<DWORD> order;
    for (DWORD i = 0; i < bonus->m_nEntries; ++i) order.push_back(bonus->m_pEntries[i].m_nLevel);
    return order;
  }

  std::vector<CLevel*> levels;
  std::unique_ptr<CMoreBonus> bonus;
};

struct IndexListCase {
  std::string name;
  std::string list;
  // The level indices of the entries; empty when the load fails.
  std::vector<DWORD> order;
};

class IndexList : public MoreBonusTest, public testing::WithParamInterface<IndexListCase> {};

// The lists count levels from 1, the expected orders from 0. The mini-games are indices 1, 2, 3
// and 5, and a list overwrites entries from the front: "3 4" puts 2 and 3 into the first two
// entries while the last two keep 3 and 5, so a level may appear twice. One bad number anywhere
// refuses the whole list.
INSTANTIATE_TEST_SUITE_P(
    MoreBonusIndexList, IndexList,
    testing::Values(IndexListCase{"an empty list keeps the level order", "", {1, 2, 3, 5}},
                    IndexListCase{"levels 3 and 4 come first", "3 4", {2, 3, 3, 5}},
                    IndexListCase{"spaces and tabs", " 6\t2  4 ", {5, 1, 3, 5}},
                    IndexListCase{"a longer list stops at the last entry", "6 4 3 2 6 4", {5, 3, 2, 1}},
                    IndexListCase{"a scene level", "2 5", {}},
                    IndexListCase{"a number past the levels", "7", {}},
                    IndexListCase{"a huge number", "99999999999999999999", {}},
                    IndexListCase{"zero", "0", {}},
                    IndexListCase{"a negative number", "-2", {}},
                    IndexListCase{"a word", "two", {}},
                    IndexListCase{"digits and more", "3x", {}}),
    NameOfCase());

TEST_P(IndexList, OrdersTheMiniGameLevelsOrFailsTheLoad) {
  const IndexListCase& c = GetParam();
  UseIndexList(c.list);
  if (c.order.empty()) {
    EXPECT_EQ(LoadBonus(), kFail);
    return;
  }
  ASSERT_EQ(LoadBonus(), 0);
  EXPECT_EQ(Order(), c.order);
}

TEST_F(MoreBonusTest, EntriesWalkTheAtlasAndTakeTheirCaptionsWithALineFeed) {
  UseIndexList("", "3");
  OpenPanelPacker(GameStrings(1), BonusStrings(3));
  ASSERT_EQ(LoadBonus(), 0);
  ASSERT_EQ(bonus->m_nEntries, 4u);
  const int cells[][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}};
  for (DWORD i = 0; i < 4; ++i) {
    const MoreBonusEntry& entry = bonus->m_pEntries[i];
    EXPECT_TRUE(entry.m_bEnabled);
    EXPECT_EQ(entry.m_nColumn, cells[i][0]) << i;
    EXPECT_EQ(entry.m_nLine, cells[i][1]) << i;
  }
  EXPECT_EQ(std::u16string(bonus->m_pEntries[0].m_szCaption), u"Bonus 1\n");
  // Past the table: no caption, and no line feed either.
  EXPECT_EQ(std::u16string(bonus->m_pEntries[3].m_szCaption), u"");
  ASSERT_EQ(Pages(bonus.get()).size(), 1u);
  EXPECT_EQ(TileIds(Pages(bonus.get())[0]), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(MoreBonusTest, LoadFailsWithoutItsTableOrItsAtlasCells) {
  // Only the bonus table is empty here; the index list and the atlas counts are good, so the
  // failure comes from the table.
  OpenPanelPacker(GameStrings(1), "");
  UseIndexList("");
  EXPECT_EQ(LoadBonus(), kFail);
  bonus->Unload();
  OpenPanelPacker(GameStrings(1), BonusStrings(3));
  // Zero columns, zero lines and a count that is no number must each be refused.
  for (const auto& cells : {std::make_pair("0", "4"), std::make_pair("4", "0"), std::make_pair("x", "4")}) {
    SCOPED_TRACE(std::string(cells.first) + " x " + cells.second);
    UseIndexList("", cells.first, cells.second);
    EXPECT_EQ(LoadBonus(), kFail);
    bonus->Unload();
  }
}

TEST_F(MoreBonusTest, ATileReplaysItsLevelAndTheRowTurnsPages) {
  // Entry 0 becomes level index 3, and entry 1 keeps its default, index 2. The clicks below expect
  // these two.
  UseIndexList("4");
  ASSERT_EQ(LoadBonus(), 0);
  NoInput();
  EXPECT_EQ(bonus->Advance(), NAV_NONE);
  EXPECT_EQ(NavShown(), std::vector<int>{NAV_CLOSE});
  bonus->Render();
  EXPECT_FALSE(renderer->drawCalls.empty());

  const Vec3 tile = TileCentre(bonus.get(), 0);
  ClickAt(tile.x, tile.y);
  EXPECT_EQ(bonus->Advance(), NAV_NONE);
  EXPECT_EQ(world.bonusLevels, std::vector<int>{3});
  NoInput();
  // A frame without a click must not ask for the level a second time.
  bonus->Advance();
  EXPECT_EQ(world.bonusLevels, std::vector<int>{3});

  // A caption as wide as the screen: a tile a page, four pages.
  bonus->LayoutTiles(4, 4, 4, 2000, 18);
  ASSERT_EQ(bonus->m_nPages, 4u);
  ClickNav(NAV_NEXT_CLOSE);
  EXPECT_EQ(bonus->Advance(), NAV_NEXT_CLOSE);
  EXPECT_EQ(bonus->m_nPage, 1u);
  NoInput();
  bonus->Advance();
  const Vec3 second = TileCentre(bonus.get(), 1);
  ClickAt(second.x, second.y);
  bonus->Advance();
  EXPECT_EQ(world.bonusLevels, (std::vector<int>{3, 2}));
}

TEST_F(MoreBonusTest, AGameWithoutMiniGamesShowsNoPage) {
  // The types must change before the load, which builds the entries from them.
  for (CLevel* level : levels) level->m_nType = eTypeLevelScene;
  UseIndexList("");
  // Having no mini-games is not an error: the load succeeds, and Advance and Render have to cope
  // with zero pages.
  ASSERT_EQ(LoadBonus(), 0);
  EXPECT_EQ(bonus->m_nEntries, 0u);
  EXPECT_EQ(bonus->m_nPages, 0u);
  NoInput();
  EXPECT_EQ(bonus->Advance(), NAV_NONE);
  EXPECT_EQ(NavShown(), std::vector<int>{NAV_CLOSE});
  bonus->Render();
}

}  // namespace
