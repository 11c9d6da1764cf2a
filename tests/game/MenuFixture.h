// The game's menu over the recording renderer, loaded with the built-in game params from a
// packer that holds every texture they name. Item i's string is "I<i>"; a character is 16 x 24
// at the menu font size and 10 x 20 at the game font size ('@' twice as wide); the virtual
// screen is 1024 x 768.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BuiltinParams.h"
#include "GameDataBuilder.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "ImageWriters.h"
#include "MemoryStream.h"
#include "MenuDialogFileWriter.h"
#include "PackerWriter.h"
#include "Params.h"
#include "RendererFixture.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "StringsTable.h"
#include "TempDir.h"
#include "UniformFont.h"
#include "WideStrings.h"
#include "menu/MenuDialog.h"
#include "net/NetworkEngine.h"

// The world's operations the menu, the panels and the levels ask for, answered as a test says
// and recorded.
class MenuWorld : public CHiddenObjectsWorld {
 public:
  ~MenuWorld() override { m_pNetworkEngine = nullptr; }
  bool HasScoresToUpload() override {
    ++scoreQuestions;
    return scoresToUpload;
  }
  // A network module of the engine's own, without a back end: the menu only asks for one.
  void ConnectNetwork() {
    network.reset(new CNetworkEngine(m_pSharedInfos));
    m_pNetworkEngine = network.get();
  }
  // The addresses the world was asked to open (u"(null)" for the quit's own call), and the
  // levels started in bonus play. With forwardUrls the world's own OpenUrl runs too.
  void OpenUrl(const WCHAR* szAddress) override {
    urls.push_back(szAddress ? szAddress : u"(null)");
    if (forwardUrls) CHiddenObjectsWorld::OpenUrl(szAddress);
  }
  HRESULT OnPlayBonus(int nLevel) override {
    bonusLevels.push_back(nLevel);
    return 0;
  }
  // The flow requests of the levels, in order: "GoToLevel 2", "GoToParam 1", "FinishGame 0",
  // "OpenMoreBonus", "SetLevelTextIndex 7 0" (id, clear byte).
  HRESULT GoToLevel(int nLevel) override {
    flow.push_back("GoToLevel " + std::to_string(nLevel));
    return 0;
  }
  void GoToParam(int nParam) override { flow.push_back("GoToParam " + std::to_string(nParam)); }
  void FinishGame(int bAborted) override { flow.push_back("FinishGame " + std::to_string(bAborted)); }
  void OpenMoreBonus() override { flow.push_back("OpenMoreBonus"); }
  void SetLevelTextIndex(const LevelText& text) override {
    flow.push_back("SetLevelTextIndex " + std::to_string(text.m_nTextId) + " " + std::to_string(text.m_bRepeat));
  }
  std::vector<std::string> flow;
  using CHiddenObjectsWorld::RenderOpenPanel;
  using CHiddenObjectsWorld::UpdatePanel;
  bool scoresToUpload = false;
  int scoreQuestions = 0;
  std::vector<std::u16string> urls;
  bool forwardUrls = false;
  std::vector<int> bonusLevels;
  std::unique_ptr<CNetworkEngine> network;
};

// Every texture the built-in game params name for the menu.
inline std::vector<std::string> BuiltinMenuTextures() {
  std::vector<std::string> names;
  for (const char* part : {"up_left", "up", "up_right", "left", "body", "right", "bottom_left", "bottom", "bottom_right"})
    names.push_back(std::string("textures.Desktop/dlg_") + part + ".png");
  for (const char* name : {"textures/buttons.slider.png", "textures/buttons.nav.png", "textures/buttons.lyx.png",
                           "textures/extended.edition.png", "textures/buttons.profiles.png",
                           "textures/buttons.modes.png", "textures/buttons.langs.png", "textures/buttons.social.png",
                           "textures.Desktop/buttons.games.png", "textures.Desktop/logo.windows.128x128.png",
                           "textures/logo_editor.png", "textures/logo_graph.png", "textures/logo_dev.png"})
    names.push_back(name);
  return names;
}

class MenuFixture : public RendererFixtureFor<MenuWorld> {
 protected:
  void SetUp() override {
    RendererFixtureFor<MenuWorld>::SetUp();
    data = si->m_pGameData;
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    world.m_uIdentityFlags = 0x2000;  // packer mode
    world.m_iPlatform = PLATFORM_WIN32;
    world.m_menuFontSize = {16.0f, 24.0f, 0};
    world.m_gameFontSize = {10.0f, 20.0f, 0};
    world.m_wPopupTextBorder = 24;
    world.m_pFont = NewUniformFont(si, u"@");
    strings = new CStringsManager(si);
    world.m_pStringsManager = strings;
    strings->OnRawSymbols(0, u"");
    strings->SetLineBreakRules(0);
    std::vector<std::u16string> entries;
    for (int i = 0; i < MENU_ITEM_COUNT; ++i) entries.push_back(u"I" + Number(i));
    SetStrings(strings, entries);
    strings->m_nLanguage = 0;
    strings->m_abAvailable[0] = 1;
    strings->m_nAvailable = 1;
    UseParams(std::string((const char*)g_abyGameParams, g_abyGameParamsSize));
    OpenTextures(BuiltinMenuTextures());
  }
  void TearDown() override {
    if (menu) menu->Unload();
    menu.reset();
    world.m_pFont->Release();
    delete world.m_pFont;
    world.m_pFont = nullptr;
    delete strings;
    world.m_pStringsManager = nullptr;
    si->m_pGameParams = nullptr;
    RendererFixtureFor<MenuWorld>::TearDown();
    ClosePackerRecord(&si->m_mainPacker);
  }

  static std::u16string Number(int i) { return WideFromBytes(std::to_string(i)); }
  void UseParams(const std::string& text) {
    paramsText = text;
    params.reset(new CParamsFromAddress(reinterpret_cast<const BYTE*>(paramsText.data()), (DWORD)paramsText.size()));
    si->m_pGameParams = params.get();
  }
  // A packer of those entries (each a stand-in picture: the recording renderer loads none).
  void OpenTextures(const std::vector<std::string>& names) {
    PackerWriter packer;
    for (const std::string& name : names) packer.Add(name, "png");
    ClosePackerRecord(&si->m_mainPacker);
    const std::string path = dir.File("menu.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
    // The parameters call stores the params given too.
    si->m_pGameParams = params.get();
  }
  // A menu that has read its file and loaded.
  void LoadMenu(const MenuDialogFileSpec& file = MenuDialogFileSpec()) {
    menu.reset(new CMenuDialog(si));
    const std::string body = MenuDialogBody(file);
    CMemoryStream stream(reinterpret_cast<const BYTE*>(body.data()), (DWORD)body.size(), STREAM_READ);
    ASSERT_EQ(menu->Read(&stream), 0);
    ASSERT_EQ(menu->Load(), 0);
  }
  GameDataBuilder Data() { return GameDataBuilder(data); }

  // The page's node of that id (never the root or the column, which are 0 too).
  C3DContainer* Node(DWORD id) {
    C3DContainer* node = menu->m_pItems ? menu->m_pItems->FindByType(id) : nullptr;
    return node && node->GetClassFlags() != CONTAINER_CLASS_GROUP ? node : nullptr;
  }
  static std::vector<C3DContainer*> Children(C3DContainer* node) {
    std::vector<C3DContainer*> out;
    for (const ListNode* n = node->m_listChildren.m_pFirst; n; n = n->pNext)
      out.push_back(static_cast<C3DContainer*>(n->pValue));
    return out;
  }
  void Click(float x, float y) {
    si->m_mouseClicked[0] = 1;
    si->m_fMousePressX = si->m_fMouseX = x;
    si->m_fMousePressY = si->m_fMouseY = y;
  }

  GameData* data = nullptr;
  CStringsManager* strings = nullptr;
  std::string paramsText;
  std::unique_ptr<CParams> params;
  std::unique_ptr<CMenuDialog> menu;
  TempDir dir;
};
