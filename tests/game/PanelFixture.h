// The tile panels over the loaded menu: a packer with the menu's stand-in pictures, real atlas
// pictures (512 x 1024: cells of 128 x 128 in the built-in 4 x 8 more-games grid), and the
// English ".moregames" and ".morebonus" tables. The world runs as "Tarn", which the built-in
// params list as more-games entry 7; its more-games params are the text a test gives.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "KeyCodes.h"
#include "MenuFixture.h"
#include "TextTableWriter.h"
#include "menu/MoreGames.h"
#include "menu/StringTable.h"
#include "menu/TilePanel.h"
#include "scene/3DContainer.h"

// The built-in params' more-games list: 18 games on a 4 x 8 atlas.
#define BUILTIN_GAME_COUNT 18

class PanelFixture : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    StrCopyW(world.m_szAppName, 32, u"Tarn");
    OpenPanelPacker(GameStrings(BUILTIN_GAME_COUNT), BonusStrings(8));
    LoadMenu();
    world.m_pMenuDialog = menu.get();
    UseFonts();
    // The atlases are read for their size from here on.
    renderer->fakeTextureLoads = false;
  }
  void TearDown() override {
    if (games) games->Unload();
    games.reset();
    world.m_pMenuDialog = nullptr;
    data->m_pMoreGamesParams = nullptr;
    MenuFixture::TearDown();
  }

  // "Game k|Line two" and "About game k" for k = 1 .. n.
  static std::string GameStrings(int n) {
    TextTableWriter table;
    for (int k = 1; k <= n; ++k) table.Add(u"Game " + Number(k) + u"|Line two").Add(u"About game " + Number(k));
    std::string bytes;
    EXPECT_TRUE(table.Build(&bytes));
    return bytes;
  }
  static std::string BonusStrings(int n) {
    TextTableWriter table;
    for (int k = 1; k <= n; ++k) table.Add(u"Bonus " + Number(k));
    std::string bytes;
    EXPECT_TRUE(table.Build(&bytes));
    return bytes;
  }
  static std::string AtlasPng() {
    PngFixture png;
    png.width = 512;
    png.height = 1024;
    png.colorType = PNG_COLOR_TYPE_GRAY;
    png.rows.assign(512 * 1024, 0x80);
    return WritePngBytes(png);
  }
  // The menu's stand-ins, the two atlases and the two tables (empty: left out).
  void OpenPanelPacker(const std::string& gameTable, const std::string& bonusTable) {
    static const std::string atlas = AtlasPng();
    PackerWriter packer;
    for (const std::string& name : BuiltinMenuTextures()) packer.Add(name, "png");
    packer.Add("textures.Desktop/more_games.png", atlas);
    packer.Add("textures.Desktop/more_bonus.png", atlas);
    if (!gameTable.empty()) packer.Add("strings/_strings.en.moregames.utf8.ucs2.raw", gameTable);
    if (!bonusTable.empty()) packer.Add("strings/_strings.en.morebonus.utf8.ucs2.raw", bonusTable);
    ClosePackerRecord(&si->m_mainPacker);
    const std::string path = dir.File("panels.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
    si->m_pGameParams = params.get();
  }
  // After any change of the game data through its builder.
  void UseFonts() {
    data->m_fMoreGamesFontWidth = 10.0f;
    data->m_fMoreGamesFontHeight = 20.0f;
    if (moreGamesParams) data->m_pMoreGamesParams = moreGamesParams.get();
  }
  // The more-games params enabling those games (counted from 1), each with its address.
  void EnableGames(const std::vector<int>& enabled, const std::string& address = "https://example.org/game") {
    std::string text = "[MORE_GAMES]\r\nENABLE_MORE_GAMES = 1\r\n";
    for (int n : enabled) {
      const std::string k = std::to_string(n);
      text += "MORE_GAMES_" + k + "_ENABLE = 1\r\n";
      if (!address.empty()) text += "MORE_GAMES_" + k + "_URL = " + address + k + "\r\n";
    }
    UseMoreGamesParams(text);
  }
  void UseMoreGamesParams(const std::string& text) {
    moreGamesText = text;
    moreGamesParams.reset(
        new CParamsFromAddress(reinterpret_cast<const BYTE*>(moreGamesText.data()), (DWORD)moreGamesText.size()));
    data->m_pMoreGamesParams = moreGamesParams.get();
  }
  static std::vector<int> AllGames() {
    std::vector<int> all;
    for (int n = 1; n <= BUILTIN_GAME_COUNT; ++n) all.push_back(n);
    return all;
  }
  HRESULT LoadGames(int language = 0) {
    games.reset(new CMoreGames(si));
    return games->Load(language);
  }

  // The pages under the tile root, and the tiles of a page by entry index.
  static std::vector<C3DContainer*> Pages(CTilePanel* panel) { return Children(panel->m_pTileRoot); }
  static std::vector<int> TileIds(C3DContainer* page) {
    std::vector<int> ids;
    for (C3DContainer* tile : Children(page)) ids.push_back((int)tile->GetType());
    return ids;
  }
  // The centre of entry i's tile on the shown page, once the panel has run a frame.
  static Vec3 TileCentre(CTilePanel* panel, int entry) {
    for (C3DContainer* page : Pages(panel))
      if (page->IsVisible())
        for (C3DContainer* tile : Children(page))
          if ((int)tile->GetType() == entry) {
            Vec3 at;
            tile->GetPosition(&at);
            return at;
          }
    ADD_FAILURE() << "no tile " << entry << " on the shown page";
    return {-1000.0f, -1000.0f, 0.0f};
  }
  // One frame of input: nothing pressed, then what the test sets.
  void NoInput() {
    si->m_mouseClicked[0] = 0;
    for (BYTE& key : si->m_keyPressed) key = 0;
  }
  void Press(int key) {
    NoInput();
    si->m_keyPressed[key] = 1;
  }
  void ClickAt(float x, float y) {
    NoInput();
    Click(x, y);
  }
  void ClickNav(int id) {
    const NavButton* button = nullptr;
    for (const NavButton& b : menu->m_aNavButtons)
      if (b.m_pNode && (int)b.m_pNode->GetType() == id) button = &b;
    ASSERT_NE(button, nullptr);
    ClickAt(button->m_vPosition.x, button->m_vPosition.y);
  }
  void ClickBar(int id) {
    Vec3 at;
    menu->m_apBarButtons[id]->GetPosition(&at);
    ClickAt(at.x, at.y);
  }
  // The navigation buttons shown, in id order.
  std::vector<int> NavShown() {
    std::vector<int> ids;
    for (int id = NAV_PREV; id <= NAV_CLOSE; ++id)
      for (const NavButton& b : menu->m_aNavButtons)
        if (b.m_pNode && (int)b.m_pNode->GetType() == id && b.m_pNode->IsVisible()) ids.push_back(id);
    return ids;
  }
  bool BarShown(int id) { return menu->m_apBarButtons[id] && menu->m_apBarButtons[id]->IsVisible(); }

  std::unique_ptr<CMoreGames> games;
  std::string moreGamesText;
  std::unique_ptr<CParams> moreGamesParams;
};
