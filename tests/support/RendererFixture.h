// A world whose renderer is the recording back end, so meshes reach it as they do in the game.
// The world is the framework's own, or a managed world for code that needs the managers.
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
  void SetUp() override {
    si = world.m_pSharedInfos;
    si->m_p3DMath = &math;
    renderer = new RecordingRenderer(si);
    world.Set3DEngine(renderer);
    renderer->fakeTextureLoads = true;
  }
  void TearDown() override {
    for (C3DObject* o : made) renderer->ReleaseObject(o);
    renderer->Unload();
    EXPECT_EQ(renderer->liveTextures, 0);
    delete renderer;
    world.Set3DEngine(nullptr);
  }
  // A mesh made by the renderer's factory, released at the end of the test.
  RecordingObject* NewMesh(DWORD createFlags = OBJECT_VERTEX_LIT, DWORD renderFlags = 0x800) {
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
