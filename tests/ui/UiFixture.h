// A managed world for the screen tests: the recording renderer, a strings manager whose
// language a test sets, the game data, and a main packer a test writes.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "GameData.h"
#include "GameObject.h"
#include "ImageWriters.h"
#include "ModelWriters.h"
#include "WideStrings.h"
#include "model/3DObjectRaw.h"
#include "MemoryStream.h"
#include "PackerWriter.h"
#include "Params.h"
#include "ParamsText.h"
#include "RendererFixture.h"
#include "ScreenDefinitionWriter.h"
#include "StringsManager.h"
#include "TempDir.h"
#include "TestWorld.h"

class UiFixture : public RendererFixtureFor<TestWorld> {
 protected:
  void SetUp() override {
    RendererFixtureFor<TestWorld>::SetUp();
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
    RendererFixtureFor<TestWorld>::TearDown();
    si->m_pGameData = nullptr;
    si->m_pGameParams = nullptr;
    ClosePackerRecord(&si->m_mainPacker);
  }

  // The game params become a text of these lines. Opening a packer sets the world's
  // parameters: the params are given after it.
  void UseParams(std::initializer_list<const char*> lines) {
    paramsText = ParamsText(lines);
    gameParams.reset(new CParamsFromAddress(reinterpret_cast<const BYTE*>(paramsText.data()), (DWORD)paramsText.size()));
    si->m_pGameParams = gameParams.get();
  }

  // The packer becomes the world's main packer.
  void OpenPacker(const PackerWriter& packer) {
    ClosePackerRecord(&si->m_mainPacker);
    const std::string path = dir.File("main.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
  }

  // The object's ReadDefinition over bytes in memory, as a packer entry holds them after the
  // header; or over the body of a written definition.
  static HRESULT ReadDefinitionBytes(CGameObject* object, const std::string& bytes) {
    CMemoryStream stream(reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size(), STREAM_READ);
    return object->ReadDefinition(&stream);
  }
  // A one-group model, a quad of two triangles with that texture name (none when empty).
  static std::string QuadModelBytes(const std::string& texture = "") {
    ModelFile m;
    m.flags = MODEL_POSITIONS | MODEL_UV | MODEL_TEXTURE_NAMES | MODEL_TEXTURE_FLAGS | MODEL_TEXTURE_FLAGS2;
    ModelGroup g;
    g.record[2] = 4;
    g.record[4] = 6;
    g.record[5] = 2;
    g.textureName = texture;
    g.flags1 = 1;
    g.flags2 = 0x52;
    m.groups = {g};
    m.vertices.resize(4);
    m.indices = {0, 1, 2, 2, 1, 3};
    return Write3dxBytes(m);
  }
  static std::string DefinitionBody(const ScreenDefinitionSpec& definition) {
    RawWriter writer = RawWriter::Headless();
    return AppendScreenDefinition(writer, definition).Data();
  }

  GameData data{};
  std::string paramsText;
  std::unique_ptr<CParams> gameParams;
  TempDir dir;
};
