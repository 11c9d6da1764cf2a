// The menu's file, its load (configuration, textures, frames, quad shapes) and its unload.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "MenuFixture.h"
#include "NinePartFrame.h"
#include "PrintTextCallback.h"
#include "RecordingRenderer.h"
#include "mesh/3DObject.h"
#include "render/3DTexture.h"

namespace {

// Checks the menu dialog from the bytes of its file to its release. Most tests call LoadMenu,
// which reads a generated body and then loads, and they compare the menu's members or the
// recording renderer's lists with what the params name. A test that wants other game data, params
// or packer entries sets them before the load, since Load chooses its textures and sizes from
// them.
const HRESULT kFail = (HRESULT)0x80000001;

using MenuDialogTest = MenuFixture;

TEST_F(MenuDialogTest, ReadTakesTheWholeBodyOrNothing) {
  MenuDialogFileSpec file;
  file.scale = 24.0f;
  file.clickSound = 2;
  file.stringIds = {7, -3, 100000};
  const std::string body = MenuDialogBody(file);
  ASSERT_EQ(body.size(), 410u);
  // The file the world opens: the header first.
  EXPECT_EQ(MenuDialogFile(file).size(), 2 + 4 + 5 + 410u);

  CMenuDialog dialog(si);
  // One byte short of 410. The members must still hold their starting values afterwards, so a read
  // may store nothing until the whole body has arrived.
  CMemoryStream cut(reinterpret_cast<const BYTE*>(body.data()), 409, STREAM_READ);
  EXPECT_EQ(dialog.Read(&cut), kFail);
  EXPECT_EQ(dialog.m_fScale, 0.0f);
  EXPECT_EQ(dialog.m_nClickSound, 0xFFFF);
  EXPECT_EQ(dialog.m_pnStringIds, nullptr);

  CMemoryStream whole(reinterpret_cast<const BYTE*>(body.data()), (DWORD)body.size(), STREAM_READ);
  ASSERT_EQ(dialog.Read(&whole), 0);
  EXPECT_EQ(dialog.GetScale(), 24.0f);
  EXPECT_EQ(dialog.m_nClickSound, 2);
  ASSERT_NE(dialog.m_pnStringIds, nullptr);
  EXPECT_EQ(dialog.m_pnStringIds[0], 7);
  EXPECT_EQ(dialog.m_pnStringIds[1], -3);
  EXPECT_EQ(dialog.m_pnStringIds[2], 100000);
  // The spec names three ids, so this one comes from the body writer's filling, where id 100
  // stands at index 100.
  EXPECT_EQ(dialog.m_pnStringIds[100], 100);

  // A second file cut short keeps the first one's values.
  CMemoryStream again(reinterpret_cast<const BYTE*>(body.data()), 200, STREAM_READ);
  EXPECT_EQ(dialog.Read(&again), kFail);
  EXPECT_EQ(dialog.GetScale(), 24.0f);
  EXPECT_EQ(dialog.m_pnStringIds[2], 100000);
}

TEST_F(MenuDialogTest, LoadReadsTheBuiltInConfiguration) {
  LoadMenu();
  EXPECT_EQ(menu->m_fWidthBorderRatio, 3.0f);
  EXPECT_FLOAT_EQ(menu->m_fHeightFontRatio, 1.8f);
  EXPECT_EQ(menu->m_fNormalHalf, 32.0f);
  EXPECT_EQ(menu->m_fSmallHalf, 16.0f);
  EXPECT_EQ(menu->m_fBigHalf, 40.0f);
  EXPECT_FLOAT_EQ(menu->m_fSmallBorderX, 0.15f);
  EXPECT_FLOAT_EQ(menu->m_fSmallBorderY, 0.15f);
  EXPECT_FLOAT_EQ(menu->m_fSpacing, 0.04f);
  EXPECT_EQ(menu->m_fSliderHalfWidth, 5.0f);
  EXPECT_EQ(menu->m_fSliderHalfHeight, 13.0f);
  EXPECT_EQ(menu->m_fCreditsHalf, 100.0f);
  const float nav[4][2] = {{944, 688}, {838, 688}, {944, 688}, {90, 688}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(menu->m_aNavButtons[k].m_vPosition.x, nav[k][0]) << k;
    EXPECT_EQ(menu->m_aNavButtons[k].m_vPosition.y, nav[k][1]) << k;
  }
  EXPECT_EQ(menu->m_pfTextCallback, &PrintTextCallback);
  // The platform logo's size is in its name.
  EXPECT_EQ(menu->m_fPlatformHalfWidth, 64.0f);
  EXPECT_EQ(menu->m_fPlatformHalfHeight, 64.0f);
}

TEST_F(MenuDialogTest, LoadTakesItsTexturesAndLeavesTheOthersEmpty) {
  LoadMenu();
  const struct {
    int slot;
    const char* name;
  } loaded[] = {
      {eMenuTextureNav, "textures/buttons.nav.png"},
      {eMenuTextureCollection, "textures/buttons.lyx.png"},
      {eMenuTextureExtended, "textures/extended.edition.png"},
      {eMenuTextureProfiles, "textures/buttons.profiles.png"},
      {eMenuTextureModes, "textures/buttons.modes.png"},
      {eMenuTextureLanguages, "textures/buttons.langs.png"},
      {eMenuTexturePlatform, "textures.Desktop/logo.windows.128x128.png"},
  };
  for (const auto& t : loaded) {
    ASSERT_NE(menu->m_apTextures[t.slot], nullptr) << t.name;
    // The recording renderer logs a load as its source and name, so the prefix also proves that
    // the picture came from the packer.
    EXPECT_NE(std::find(renderer->textureLoads.begin(), renderer->textureLoads.end(), std::string("packer ") + t.name),
              renderer->textureLoads.end())
        << t.name;
  }
  // The mini-games' buttons wait for a mini-game; the social ones for a social network.
  ASSERT_NE(menu->m_apTextures[eMenuTextureGames], nullptr);
  EXPECT_FALSE(menu->m_apTextures[eMenuTextureGames]->IsLoaded());
  EXPECT_EQ(menu->m_apTextures[eMenuTextureSocial], nullptr);
  for (int slot = eMenuTextureSocial + 1; slot < eMenuTextureSlots; ++slot) EXPECT_EQ(menu->m_apTextures[slot], nullptr);
  EXPECT_NE(menu->m_pTextFrame, nullptr);
  EXPECT_NE(menu->m_pButtonFrame, nullptr);
  EXPECT_NE(menu->m_pSliderQuad->GetTexture(0, 0), nullptr);
}

TEST_F(MenuDialogTest, ASocialNetworkBringsItsButtons) {
  // Set before LoadMenu, because Load decides then whether to fetch the social buttons. They are
  // also expected last in the log.
  Data().Social(false, true);
  LoadMenu();
  ASSERT_NE(menu->m_apTextures[eMenuTextureSocial], nullptr);
  EXPECT_EQ(renderer->textureLoads.back(), "packer textures/buttons.social.png");
}

class MenuMissingTextureTest : public MenuFixture, public testing::WithParamInterface<std::string> {};

TEST_P(MenuMissingTextureTest, FailsTheLoad) {
  // Without a social network the missing social buttons would go unnoticed, and that parameter's
  // case would not fail.
  Data().Social(true, false);
  std::vector<std::string> names;
  for (const std::string& name : BuiltinMenuTextures())
    if (name != GetParam()) names.push_back(name);
  OpenTextures(names);
  // Built by hand because LoadMenu asserts that Load succeeds. No file is read first, so the
  // failure comes from Load alone.
  menu.reset(new CMenuDialog(si));
  EXPECT_EQ(menu->Load(), kFail);
}

// Two of the nine frame pictures stand for the rest. The games buttons are not listed because Load
// leaves their picture unloaded, so its absence could not fail the load.
INSTANTIATE_TEST_SUITE_P(Textures, MenuMissingTextureTest,
                         testing::Values("textures.Desktop/dlg_up_left.png", "textures.Desktop/dlg_bottom_right.png",
                                         "textures/buttons.slider.png", "textures/buttons.nav.png",
                                         "textures/buttons.lyx.png", "textures/extended.edition.png",
                                         "textures/buttons.profiles.png", "textures/buttons.modes.png",
                                         "textures/buttons.langs.png", "textures.Desktop/logo.windows.128x128.png",
                                         "textures/buttons.social.png"),
                         [](const testing::TestParamInfo<std::string>& info) { return CaseName(info.param); });

struct Corner {
  float x, y, u, v;
};

// The four corners of a quad group: top-left, top-right, bottom-left, bottom-right.
std::vector<Corner> Quad(C3DObject* mesh, int group) {
  std::vector<Corner> out;
  mesh->Lock();
  // Groups lie one after another with four vertices each, so group 42 is read from vertices 168 to
  // 171.
  for (int i = 0; i < 4; ++i) {
    Vec3 p;
    Vec2 uv;
    mesh->GetVertexPosition(&p, 4 * group + i);
    mesh->GetVertexUV(&uv, 4 * group + i);
    out.push_back({p.x, p.y, uv.x, uv.y});
  }
  mesh->Unlock(false);
  return out;
}

TEST_F(MenuDialogTest, TheQuadShapesCoverTheirCellsAtTheirSizes) {
  LoadMenu();
  // Group 0 is the whole picture, 1 to 4 the cells of a 2 x 2 grid, 5 to 20 those of a 4 x 4 grid
  // row by row, and 21 to 36 the same cells at the big size. Group 11 is cell 6 of the 4 x 4 grid,
  // so row 1 and column 2, which starts at u 0.5 and v 0.25. Groups 37 and 38 are cells 10 and 15
  // at the small size; 39 to 42 show whole pictures.
  const struct {
    int group;
    float hw, hh;
    float u0, v0, u1, v1;
  } shapes[] = {
      {0, 32, 32, 0, 0, 1, 1},
      {1, 32, 32, 0, 0, 0.5f, 0.5f},
      {4, 32, 32, 0.5f, 0.5f, 1, 1},
      {5, 32, 32, 0, 0, 0.25f, 0.25f},
      {11, 32, 32, 0.5f, 0.25f, 0.75f, 0.5f},
      {20, 32, 32, 0.75f, 0.75f, 1, 1},
      {21, 40, 40, 0, 0, 0.25f, 0.25f},
      {36, 40, 40, 0.75f, 0.75f, 1, 1},
      {37, 16, 16, 0.5f, 0.5f, 0.75f, 0.75f},
      {38, 16, 16, 0.75f, 0.75f, 1, 1},
      {39, 64, 64, 0, 0, 1, 1},
      {40, 128, 128, 0, 0, 1, 1},
      {41, 100, 100, 0, 0, 1, 1},
      {42, 64, 64, 0, 0, 1, 1},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.group);
    const std::vector<Corner> q = Quad(menu->m_pItemQuads, s.group);
    EXPECT_EQ(q[0].x, -s.hw);
    EXPECT_EQ(q[0].y, -s.hh);
    EXPECT_EQ(q[3].x, s.hw);
    EXPECT_EQ(q[3].y, s.hh);
    EXPECT_EQ(q[1].x, s.hw);
    EXPECT_EQ(q[2].y, s.hh);
    EXPECT_EQ(q[0].u, s.u0);
    EXPECT_EQ(q[0].v, s.v0);
    EXPECT_EQ(q[3].u, s.u1);
    EXPECT_EQ(q[3].v, s.v1);
  }
}

TEST_F(MenuDialogTest, APlatformLogoWithoutASizeIsAMinusOneQuad) {
  std::string text(reinterpret_cast<const char*>(g_abyGameParams), g_abyGameParamsSize);
  const std::string key = "PLATFORM_TEXTURE_FILE_NAME_WIN32      = textures.Desktop/logo.windows.128x128.png";
  // The key is matched with its exact spacing, so changed params stop the test here, before
  // replace is given npos.
  ASSERT_NE(text.find(key), std::string::npos);
  text.replace(text.find(key), key.size(), "PLATFORM_TEXTURE_FILE_NAME_WIN32 = textures.Desktop/logo_platform.png");
  UseParams(text);
  std::vector<std::string> names = BuiltinMenuTextures();
  // Load fails on a missing logo, so the packer must hold the new name too.
  names.push_back("textures.Desktop/logo_platform.png");
  OpenTextures(names);
  LoadMenu();
  const std::vector<Corner> q = Quad(menu->m_pItemQuads, 42);
  // A width of -1 halves to -0.5, and the corner that sits at minus half lands at +0.5, so left
  // and right change sides.
  EXPECT_EQ(q[0].x, 0.5f);
  EXPECT_EQ(q[3].x, -0.5f);
}

TEST_F(MenuDialogTest, UnloadGivesEverythingBack) {
  LoadMenu();
  // The credits logos, the games texture and a shown page come first, so that Unload has more to
  // give back than Load made.
  ASSERT_EQ(menu->LoadCreditsLogos(), 0);
  ASSERT_EQ(menu->LoadGamesTexture(), 0);
  ASSERT_EQ(menu->Show(eDialogProfiles), 0);
  // TearDown unloads the menu once more, so Unload also has to work on a menu already emptied.
  menu->Unload();
  EXPECT_EQ(renderer->m_listContainer.m_pFirst, nullptr);
  EXPECT_EQ(renderer->liveTextures, 0);
  EXPECT_EQ(renderer->liveObjects, 1);  // the font's
  for (C3DTexture* t : menu->m_apTextures) EXPECT_EQ(t, nullptr);
  EXPECT_EQ(menu->m_pButtonBar, nullptr);
  EXPECT_EQ(menu->m_pCreditsLogos, nullptr);
  EXPECT_EQ(menu->m_pnStringIds, nullptr);
}

}  // namespace
