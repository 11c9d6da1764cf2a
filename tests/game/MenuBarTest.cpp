// The button bar around the screen edge, the credits logos with the version line, the
// mini-games' texture, and the sizes picture names carry.
#include <gtest/gtest.h>

#include <host_test.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "MenuFixture.h"
#include "Modules.h"
#include "Strings.h"
#include "RecordingRenderer.h"
#include "render/3DTexture.h"

namespace {

// The failure code expected both when the games texture and when a credits logo cannot be loaded.
const HRESULT kFail = (HRESULT)0x80000001;

// What one bar button must look like: texture is a slot of m_apTextures, x and y are the expected
// world position in pixels, and hw and hh are half extents. A button with hw 64 at x 512 therefore
// takes clicks from 448 to 576.
struct BarButton {
  int id;
  int texture;
  int group;
  float x, y;
  float hw, hh;  // 0: never hit
};

// With the built-in sizes (collection 128, extended edition 256, normal 64, big 80, the small
// border 0.15 of the frame border 16) and the 128 x 128 platform logo, on 1024 x 768.
const BarButton kBar[] = {
    {21, eMenuTextureCollection, 39, 71.68f, 714.24f, 64, 64},
    {22, eMenuTextureCollection, 39, 512, 714.24f, 64, 64},
    {23, eMenuTextureExtended, 40, 896, 128, 0, 0},
    {24, eMenuTextureNav, 38, 1016.8f, 7.2f, 32, 32},
    {25, eMenuTexturePlatform, 42, 512, 704, 64, 64},
    {28, eMenuTextureSocial, 2, 71.68f, 522.24f, 32, 32},
    {27, eMenuTextureSocial, 1, 71.68f, 426.24f, 32, 32},
    {0, eMenuTextureGames, 29, 972.8f, 499.2f, 40, 40},
    {1, eMenuTextureGames, 33, 972.8f, 499.2f, 40, 40},
    {2, eMenuTextureGames, 32, 972.8f, 591.36f, 40, 40},
    {3, eMenuTextureGames, 36, 972.8f, 591.36f, 40, 40},
    {4, eMenuTextureGames, 30, 972.8f, 683.52f, 40, 40},
    {5, eMenuTextureGames, 34, 972.8f, 683.52f, 40, 40},
    {6, eMenuTextureGames, 22, 972.8f, 76.8f, 40, 40},
    {7, eMenuTextureGames, 26, 972.8f, 76.8f, 40, 40},
    {8, eMenuTextureGames, 21, 972.8f, 168.96f, 40, 40},
    {9, eMenuTextureGames, 25, 972.8f, 168.96f, 40, 40},
    {10, eMenuTextureGames, 23, 972.8f, 261.12f, 40, 40},
    {11, eMenuTextureGames, 27, 972.8f, 261.12f, 40, 40},
    {12, eMenuTextureGames, 24, 972.8f, 353.28f, 40, 40},
    {13, eMenuTextureGames, 28, 972.8f, 353.28f, 40, 40},
    {14, eMenuTextureGames, 29, 512, 115.2f, 0, 0},
    {15, eMenuTextureGames, 32, 512, 115.2f, 0, 0},
    {16, eMenuTextureGames, 30, 512, 115.2f, 0, 0},
    {17, eMenuTextureGames, 22, 512, 115.2f, 0, 0},
    {18, eMenuTextureGames, 21, 512, 115.2f, 0, 0},
    {19, eMenuTextureGames, 23, 512, 115.2f, 0, 0},
    {20, eMenuTextureGames, 24, 512, 115.2f, 0, 0},
};

class MenuBarTest : public MenuFixture {
 protected:
  // The bar buttons shown, in id order.
  std::vector<int> Shown() {
    // Walking the ids upwards gives a sorted list whatever order the bar's children are in, so the
    // expected lists can be compared directly. A slot without a button counts as not shown.
    std::vector<int> out;
    for (int id = 0; id < BAR_BUTTON_COUNT; ++id)
      if (menu->m_apBarButtons[id] && menu->m_apBarButtons[id]->IsVisible()) out.push_back(id);
    return out;
  }
  C3DContainerObject* Bar(int id) { return menu->m_apBarButtons[id]; }
};

// The bar's children carry their button id as their type, which is how the creation order is read
// back. The table is checked by id afterwards, so its own order does not matter.
TEST_F(MenuBarTest, EveryButtonInItsPlaceWithItsPictureAndHitRectangle) {
  Data().Links().Social(true, true);
  LoadMenu();
  std::vector<int> order;
  for (C3DContainer* child : Children(menu->m_pButtonBar)) order.push_back((int)child->GetType());
  // This is the child order and not the id order: 21 to 25 come first, then 28 before 27, then 0
  // to 20.
  const std::vector<int> built = {21, 22, 23, 24, 25, 28, 27, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  EXPECT_EQ(order, built);
  // The full list is shown at once, overlapping buttons included, so that one update places all of
  // them before the positions are read.
  menu->ShowBarButtonList(built.data(), (int)built.size());
  menu->UpdateButtonBar();
  for (const BarButton& b : kBar) {
    SCOPED_TRACE(b.id);
    C3DContainerObject* node = Bar(b.id);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetObject(), menu->m_pItemQuads);
    EXPECT_EQ(node->GetTexture(), menu->m_apTextures[b.texture]);
    EXPECT_EQ(node->GetGroup(), b.group);
    // Positions such as 71.68 have no exact float value, so they get a tolerance. The half extents
    // below are whole numbers and are compared exactly.
    EXPECT_NEAR(node->m_vWorldPos.x, b.x, 1e-3);
    EXPECT_NEAR(node->m_vWorldPos.y, b.y, 1e-3);
    float hit[4];
    node->GetHitRect(hit);
    // The hit rectangle is four distances from the centre, with the horizontal and vertical ones
    // alternating. Both zero means a picture that takes no clicks.
    EXPECT_EQ(hit[0], b.hw);
    EXPECT_EQ(hit[1], b.hh);
    EXPECT_EQ(hit[2], b.hw);
    EXPECT_EQ(hit[3], b.hh);
  }
}

// Loading builds the buttons hidden, and HideButtonBar must bring back that state after flag 8 has
// shown the corner button.
TEST_F(MenuBarTest, TheBarIsHiddenUntilShown) {
  LoadMenu();
  EXPECT_TRUE(Shown().empty());
  menu->ShowBarButtons(8);
  menu->HideButtonBar();
  EXPECT_TRUE(Shown().empty());
}

// One call of ShowBarButtons: the page it is made on, the bit mask, the settings that may suppress
// a button, and the ids left visible in rising order.
struct FlagsCase {
  const char* name;
  int dialog;
  DWORD flags;
  bool links, facebook, twitter;
  std::vector<int> shown;
};

// The bits 1, 2, 4, 8, 0x10, 0x40 and 0x80 ask for 21, 22, 23, 24, 25, 27 and 28. Bit 1 wins over
// bit 2, so 0xFF shows 21 but not 22. On the login page 0xDF loses its site, extended edition and
// social buttons, which leaves 24 and 25.
const FlagsCase kFlags[] = {
    {"web site", eDialogMain, 1, true, true, true, {21}},
    {"more-games site", eDialogMain, 2, true, true, true, {22}},
    {"the web site first", eDialogMain, 3, true, true, true, {21}},
    {"extended edition", eDialogMain, 4, true, true, true, {23}},
    {"corner", eDialogMain, 8, true, true, true, {24}},
    {"platform", eDialogMain, 0x10, true, true, true, {25}},
    {"first social network", eDialogMain, 0x40, true, true, true, {27}},
    {"second social network", eDialogMain, 0x80, true, true, true, {28}},
    {"other bits", eDialogMain, 0x20 | 0x100, true, true, true, {}},
    {"all of them", eDialogMain, 0xFF, true, true, true, {21, 23, 24, 25, 27, 28}},
    {"social only in the main menu", eDialogOptions, 0xC0, true, true, true, {}},
    {"social only with links", eDialogMain, 0xC0, false, true, true, {}},
    {"each network its own switch", eDialogMain, 0xC0, true, false, true, {28}},
    {"an entry field leaves the corner and the logo", eDialogLogin, 0xDF, true, true, true, {24, 25}},
};

// Runs the bar fixture once for each row of kFlags.
class BarFlagsTest : public MenuBarTest, public testing::WithParamInterface<FlagsCase> {};

TEST_P(BarFlagsTest, Shows) {
  const FlagsCase& c = GetParam();
  // The switches are set before the menu is loaded, so both loading and showing see the row's
  // values.
  Data().Links(c.links).Social(c.facebook, c.twitter);
  LoadMenu();
  ASSERT_EQ(menu->Show(c.dialog), 0);
  // Clears whatever the page change left on the bar, so that the visible buttons come from the
  // flags alone.
  menu->HideButtonBar();
  menu->ShowBarButtons(c.flags);
  EXPECT_EQ(Shown(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Flags, BarFlagsTest, testing::ValuesIn(kFlags), NameOfCase());

TEST_F(MenuBarTest, ClicksOnShownButtonsAndThirtyForNone) {
  LoadMenu();
  // The platform logo and the more-games site overlap: no page shows both.
  const int shown[] = {0, 22, 23, 24, 14, 15, 16, 17, 18, 19, 20};
  // The second argument is the number of ids in the list and has to follow it when an id is added
  // or removed.
  menu->ShowBarButtonList(shown, 11);
  menu->UpdateButtonBar();
  const struct {
    float x, y;
    int expected;
  } cases[] = {
      {512, 714.24f, 22},   {1016.8f, 7.2f, 24}, {972.8f, 499.2f, 0},
      {896, 128, BAR_NONE},  // the extended edition is only a picture
      {512, 115.2f, BAR_NONE},  // so are the tutorial pictures
      {71.68f, 714.24f, BAR_NONE},  // 21 is hidden
      {300, 300, BAR_NONE},
  };
  // A hit needs a visible button with a hit rectangle that isn't empty: 23 is visible at (896,
  // 128) but has none, and 21 has one but is hidden.
  for (const auto& c : cases) {
    Click(c.x, c.y);
    EXPECT_EQ(menu->GetClickedBarButton(), c.expected) << c.x << "," << c.y;
  }
  // A drag from one button to another.
  Click(512, 714.24f);
  // Only the release point moves; the press point stays on button 22. Both ends lie on a clickable
  // button, yet two different ones make no click.
  si->m_fMouseX = 1016.8f;
  si->m_fMouseY = 7.2f;
  EXPECT_EQ(menu->GetClickedBarButton(), BAR_NONE);
  // Button 22 covers 650.24 to 778.24 in height and the platform logo 640 to 768, both around x
  // 512, so 22 is hidden before the logo is tried.
  menu->HideButtonBar();
  menu->ShowBarButtons(0x10);
  menu->UpdateButtonBar();
  // One pixel inside the lower right corner of the logo, whose half extents are 64: 575 of 576
  // across and 767 of 768 down.
  Click(512 + 63, 704 + 63);
  EXPECT_EQ(menu->GetClickedBarButton(), 25);
  // No release this frame.
  Click(512, 714.24f);
  // The point lies on the visible platform logo, so the cleared click flag is the one thing that
  // prevents a hit.
  si->m_mouseClicked[0] = 0;
  EXPECT_EQ(menu->GetClickedBarButton(), BAR_NONE);
}

// The button is shown in both halves of the test; what the links setting changes is whether it can
// be hit.
TEST_F(MenuBarTest, TheWebSiteButtonTakesClicksOnlyWithLinks) {
  LoadMenu();
  menu->ShowBarButtons(1);
  menu->UpdateButtonBar();
  Click(71.68f, 714.24f);
  EXPECT_EQ(menu->GetClickedBarButton(), BAR_NONE);
  // The menu is unloaded and loaded afresh after the links are turned on, and the flags are given
  // again because a loaded bar starts hidden.
  menu->Unload();
  Data().Links();
  LoadMenu();
  menu->ShowBarButtons(1);
  menu->UpdateButtonBar();
  // No second Click is needed: the press, the release and the click flag from before the unload
  // are still in the shared mouse state.
  EXPECT_EQ(menu->GetClickedBarButton(), 21);
}

// The texture object exists from the start without its picture. Loading twice reads the file once,
// and releasing drops the picture but keeps the object, so the pointers held by the bar's buttons
// stay valid across a reload.
TEST_F(MenuBarTest, TheGamesTextureLoadsOnDemand) {
  LoadMenu();
  C3DTexture* games = menu->m_apTextures[eMenuTextureGames];
  // Counts how often the recording renderer was asked for this picture, which tells a real load
  // from a call that found it loaded.
  auto loads = [&] {
    return std::count(renderer->textureLoads.begin(), renderer->textureLoads.end(),
                      "packer textures.Desktop/buttons.games.png");
  };
  EXPECT_FALSE(games->IsLoaded());
  ASSERT_EQ(menu->LoadGamesTexture(), 0);
  EXPECT_TRUE(games->IsLoaded());
  ASSERT_EQ(menu->LoadGamesTexture(), 0);
  EXPECT_EQ(loads(), 1);
  menu->ReleaseGamesTexture();
  EXPECT_FALSE(games->IsLoaded());
  EXPECT_EQ(menu->m_apTextures[eMenuTextureGames], games);
  ASSERT_EQ(menu->LoadGamesTexture(), 0);
  EXPECT_EQ(loads(), 2);
  // The bar's game buttons show the same texture object throughout.
  EXPECT_EQ(Bar(0)->GetTexture(), games);
}

TEST_F(MenuBarTest, AMissingGamesTextureFails) {
  std::vector<std::string> names = BuiltinMenuTextures();
  // The name has to be in the built-in list: erasing the end iterator that a failed search returns
  // would be undefined.
  names.erase(std::find(names.begin(), names.end(), "textures.Desktop/buttons.games.png"));
  OpenTextures(names);
  // The menu itself is loaded without the picture; the failure comes with the explicit request for
  // it.
  LoadMenu();
  EXPECT_EQ(menu->LoadGamesTexture(), kFail);
}

class CreditsLogosTest : public MenuFixture {
 protected:
  // The forced language is not part of the fixture's own state, so it is reset here before the
  // base fixture is torn down, or it would reach the tests that follow.
  void TearDown() override {
    host::test::ForceSystemLanguage(0);
    MenuFixture::TearDown();
  }
};

// The expected version text joins the inputs set up first: construct number 7 in brackets,
// language 0x040c as 0x40c without its leading zero, and the name of the renderer at index 2.
TEST_F(CreditsLogosTest, ThreeLogosAndTheVersionLine) {
  Data().Links().ConstructNumber(7);
  si->m_selectedRenderer.pDescriptor = &g_aRendererModules[2];
  host::test::ForceSystemLanguage(0x040c);
  LoadMenu();
  ASSERT_EQ(menu->LoadCreditsLogos(), 0);
  // This call, made without a click, is the one step between loading the logos and reading their
  // world positions below.
  ASSERT_EQ(menu->GetClickedCreditsLogo(), CREDITS_LOGO_NONE);
  const struct {
    int id;
    int slot;
    const char16_t* texture;
    float y;
  } logos[] = {
      {6, eMenuTextureCreditsEditor, u"textures/logo_editor.png", 134.4f},
      {7, eMenuTextureCreditsGraph, u"textures/logo_graph.png", 633.6f},
      {8, eMenuTextureCreditsDev, u"textures/logo_dev.png", 384},
  };
  const std::vector<C3DContainer*> nodes = Children(menu->m_pCreditsLogos);
  // Stops the test before the fixed indices 0 to 3 are used: three logos, then the version line as
  // the last child.
  ASSERT_EQ(nodes.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(logos[i].id);
    auto* node = static_cast<C3DContainerObject*>(nodes[i]);
    EXPECT_EQ(node->GetType(), (DWORD)logos[i].id);
    EXPECT_EQ(node->GetGroup(), 41);
    EXPECT_EQ(node->GetTexture(), menu->m_apTextures[logos[i].slot]);
    // The texture keeps the bare file name: textures/logo_dev.png is stored as logo_dev.png.
    EXPECT_EQ(std::u16string(node->GetTexture()->m_szName), GetFileNamePart(logos[i].texture));
    EXPECT_NEAR(node->m_vWorldPos.x, 153.6f, 1e-3);
    EXPECT_NEAR(node->m_vWorldPos.y, logos[i].y, 1e-3);
    // A point near the upper right corner, 99 pixels from the centre each way; for the first logo
    // that is (252.6, 35.4).
    Click(153.6f + 99, logos[i].y - 99);
    EXPECT_EQ(menu->GetClickedCreditsLogo(), logos[i].id);
  }
  auto* version = static_cast<C3DContainerText*>(nodes[3]);
  EXPECT_EQ(std::u16string(version->GetText()), u"v 2,050 [7] (0x40c) DX81");
  EXPECT_EQ(version->m_wFlags, 0);
  EXPECT_FLOAT_EQ(version->m_fScaleX, 9.6f);
  EXPECT_FLOAT_EQ(version->m_fScaleY, 14.4f);
  EXPECT_EQ(version->m_vWorldPos.x, 5.0f);
  EXPECT_EQ(version->m_vWorldPos.y, 768 - 15.0f);
  Click(600, 384);
  EXPECT_EQ(menu->GetClickedCreditsLogo(), CREDITS_LOGO_NONE);
  // Loaded once.
  EXPECT_EQ(menu->LoadCreditsLogos(), 0);
  EXPECT_EQ(Children(menu->m_pCreditsLogos).size(), 4u);
  // Unlike the games texture, the logos give up their texture slots as well as their nodes, and
  // asking for a click afterwards must cope with the missing node.
  menu->ReleaseCreditsLogos();
  EXPECT_EQ(menu->m_pCreditsLogos, nullptr);
  EXPECT_EQ(menu->m_apTextures[eMenuTextureCreditsEditor], nullptr);
  EXPECT_EQ(menu->GetClickedCreditsLogo(), CREDITS_LOGO_NONE);
}

// The click lands on the centre of the middle logo, a point that would give 8 with links on.
TEST_F(CreditsLogosTest, WithoutLinksTheLogosAreOnlyPictures) {
  LoadMenu();
  ASSERT_EQ(menu->LoadCreditsLogos(), 0);
  menu->GetClickedCreditsLogo();
  Click(153.6f, 384);
  EXPECT_EQ(menu->GetClickedCreditsLogo(), CREDITS_LOGO_NONE);
}

// Loading is all or nothing: with one of the three pictures missing, the slots of the other two
// are empty and no node is left behind.
TEST_F(CreditsLogosTest, AMissingLogoLoadsNone) {
  std::vector<std::string> names = BuiltinMenuTextures();
  names.erase(std::find(names.begin(), names.end(), "textures/logo_dev.png"));
  OpenTextures(names);
  LoadMenu();
  EXPECT_EQ(menu->LoadCreditsLogos(), kFail);
  EXPECT_EQ(menu->m_pCreditsLogos, nullptr);
  EXPECT_EQ(menu->m_apTextures[eMenuTextureCreditsEditor], nullptr);
  EXPECT_EQ(menu->m_apTextures[eMenuTextureCreditsGraph], nullptr);
}

struct SizeCase {
  const char16_t* name;
  int width, height;
};

// The size is the name part just before the extension, as number, x, number. Text after the second
// number is ignored, so 12x34x gives 12 and 34, but an extension has to follow. The largest int
// still fits; a larger number on either side makes both results -1.
const SizeCase kSizes[] = {
    {u"logo.windows.128x128.png", 128, 128},
    {u"textures.Desktop/logo.appstore.256x64.png", 256, 64},
    {u"a.b.c.64x32.png", 64, 32},
    {u"a.12x34x.png", 12, 34},
    {u"logo.png", -1, -1},
    {u"a.128x.png", -1, -1},
    {u"a.x128.png", -1, -1},
    {u"textures.Desktop/logo_platform.png", -1, -1},
    {u"a.12x34", -1, -1},
    {u"logo", -1, -1},
    {u"", -1, -1},
    {u"logo.2147483647x1.png", 2147483647, 1},
    {u"logo.99999999999x5.png", -1, -1},
    {u"logo.5x99999999999.png", -1, -1},
};

TEST(MenuBarSizes, GetSizeFromFileName) {
  for (const SizeCase& c : kSizes) {
    // Starts at 0, so that a -1 can only have been written by the call.
    int size[2] = {0, 0};
    CMenuDialog::GetSizeFromFileName(size, c.name);
    // Narrows the name character by character for the failure message, which is enough for the
    // plain ASCII names in the table.
    EXPECT_EQ(size[0], c.width) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    EXPECT_EQ(size[1], c.height) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
  }
  int size[2] = {0, 0};
  CMenuDialog::GetSizeFromFileName(size, nullptr);
  EXPECT_EQ(size[0], -1);
}

}  // namespace
