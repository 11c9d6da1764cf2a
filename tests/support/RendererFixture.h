// A world whose renderer is the recording back end, so meshes, textures, fonts and nodes reach
// it as they do in the game. The world is the framework's own, or a managed world for code
// that needs the managers.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "RecordingObjects.h"
#include "RecordingRenderer.h"
#include "World.h"
#include "math/3DMath.h"

template <typename WorldType>
class RendererFixtureFor : public testing::Test {
 protected:
  // Texture loads are faked (a white texel named as the load); a test that decodes real
  // pictures turns fakeTextureLoads off.
  void SetUp() override {
    si = world.m_pSharedInfos;
    si->m_p3DMath = &math;
    renderer = new RecordingRenderer(si);
    world.Set3DEngine(renderer);
    renderer->fakeTextureLoads = true;
  }
  // The meshes made by NewMesh go back, the renderer sweeps what is still listed, and every
  // texture must be gone with it.
  void TearDown() override {
    for (C3DObject* o : made) renderer->ReleaseObject(o);
    made.clear();
    renderer->Unload();
    EXPECT_EQ(renderer->liveTextures, 0);
    delete renderer;
    renderer = nullptr;
    world.Set3DEngine(nullptr);
  }
  // A mesh made by the renderer's factory, released at the end of the test.
  RecordingObject* NewMesh(DWORD createFlags = OBJECT_VERTEX_LIT, DWORD renderFlags = OBJECT_RENDER_TEXTURE0) {
    auto* mesh = static_cast<RecordingObject*>(renderer->CreateObject(createFlags, renderFlags));
    EXPECT_NE(mesh, nullptr);
    made.push_back(mesh);
    return mesh;
  }

  WorldType world;
  C3DMath math;
  SharedInfos* si = nullptr;
  RecordingRenderer* renderer = nullptr;
  std::vector<C3DObject*> made;
};

using RendererFixture = RendererFixtureFor<CWorld>;
