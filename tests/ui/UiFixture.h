// A world for the screen tests: the recording renderer, the maths library, a strings manager
// whose language a test sets, the game data, and a main packer a test writes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "GameData.h"
#include "ImageWriters.h"
#include "PackerWriter.h"
#include "RecordingRenderer.h"
#include "StringsManager.h"
#include "TempDir.h"
#include "TestWorld.h"
#include "math/3DMath.h"

class UiFixture : public testing::Test {
 protected:
  void SetUp() override {
    si = world.m_pSharedInfos;
    si->m_p3DMath = &math;
    renderer = new RecordingRenderer(si);
    world.Set3DEngine(renderer);
    renderer->fakeTextureLoads = true;
    ResetGameData(&data);
    data.m_fBackgroundTextureWidth = 1024.0f;
    data.m_fBackgroundTextureHeight = 768.0f;
    si->m_pGameData = &data;
    world.m_uIdentityFlags = 0x2000;  // packer mode
    world.m_pStringsManager = new CStringsManager(si);
    world.m_pStringsManager->m_nLanguage = 0;
  }
  void TearDown() override {
    delete world.m_pStringsManager;
    world.m_pStringsManager = nullptr;
    renderer->Unload();
    EXPECT_EQ(renderer->liveTextures, 0);
    delete renderer;
    world.Set3DEngine(nullptr);
    si->m_pGameData = nullptr;
    ClosePackerRecord(&si->m_mainPacker);
  }

  // The packer becomes the world's main packer.
  void OpenPacker(const PackerWriter& packer) {
    ClosePackerRecord(&si->m_mainPacker);
    const std::string path = dir.File("main.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(world.SetParameters(nullptr, nullptr, nullptr, WidePath(path).c_str(), 0, PackerLookup, nullptr), 0);
  }

  TestWorld world;
  C3DMath math;
  GameData data{};
  SharedInfos* si = nullptr;
  RecordingRenderer* renderer = nullptr;
  TempDir dir;
};
