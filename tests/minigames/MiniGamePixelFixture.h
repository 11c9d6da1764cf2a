// A mini-game level in a game world over the Direct3D renderer in an offscreen window of
// 1024 x 768, the virtual size, with one picture in its packer and the scene camera at rest:
// the boards and targets are drawn and read back.
#pragma once

#include <gtest/gtest.h>

#include <png.h>

#include <memory>
#include <string>
#include <vector>

#include "BuiltinParams.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "ImageWriters.h"
#include "PackerWriter.h"
#include "Params.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "render/3DEngine.h"

constexpr int kPixelWidth = 1024, kPixelHeight = 768;
constexpr DWORD kPixelClear = 0x000000;

// An 8 x 8 picture of four 4 x 4 cells: top-left, top-right, bottom-left, bottom-right.
inline std::string CellsPng(const DWORD cells[4]) {
  PngFixture png;
  png.width = png.height = 8;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const DWORD rgb = cells[(y / 4) * 2 + x / 4];
      png.rows.push_back((uint8_t)(rgb >> 16));
      png.rows.push_back((uint8_t)(rgb >> 8));
      png.rows.push_back((uint8_t)rgb);
      png.rows.push_back(0xFF);
    }
  return WritePngBytes(png);
}

template <typename Level>
class MiniGamePixelFixture : public testing::Test {
 protected:
  // The picture the level's param names, under that name in the packer.
  void Open(const std::string& name, const std::string& png) {
    rw.pWorld = &world;
    ASSERT_TRUE(OpenRenderer(rw, RendererKind::DX81, kPixelWidth, kPixelHeight));
    opened = true;
    si = world.m_pSharedInfos;
    si->m_dwClearColor = 0xFF000000 | kPixelClear;
    si->m_alphaSwitch.byCurrent = 1;
    si->m_dFrameFactor = 1.0;
    world.m_uIdentityFlags = 0x2000;  // packer mode
    params.reset(new CParamsFromAddress(g_abyGameParams, g_abyGameParamsSize));
    PackerWriter packer;
    packer.Add(name, png);
    const std::string path = dir.File("minigame.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
    si->m_pGameParams = params.get();
    GameData* data = si->m_pGameData;
    rw.math.MatrixIdentity(&data->m_matSceneCamera);
    data->m_fBackgroundTextureWidth = kPixelWidth;
    data->m_fBackgroundTextureHeight = kPixelHeight;
    level.reset(new Level(si, 0));
    ASSERT_EQ(level->Create(), 0);
  }
  void TearDown() override {
    if (level) level->Release();
    level.reset();
    if (!opened) return;
    si->m_pGameParams = nullptr;
    ClosePackerRecord(&si->m_mainPacker);
    CloseRenderer(rw);
  }
  std::vector<BYTE> Draw(int* w, int* h) {
    EXPECT_GE(rw.engine->BeginFrame(), 0);
    level->Render();
    std::vector<BYTE> frame = ReadFrame(rw, w, h);
    rw.engine->EndFrame();
    EXPECT_EQ(*w, kPixelWidth);
    EXPECT_EQ(*h, kPixelHeight);
    return frame;
  }

  CHiddenObjectsWorld world;
  RendererWindow rw;
  bool opened = false;
  SharedInfos* si = nullptr;
  std::unique_ptr<CParams> params;
  std::unique_ptr<Level> level;
  TempDir dir;
};
