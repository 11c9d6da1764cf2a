// The software cursor and window corner of the managed world.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CursorOverlay.h"
#include "PackerWriter.h"
#include "RendererFixture.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "TestWorld.h"

namespace {

// The top bit is set, so this is a failing HRESULT. The tests compare with this exact code, not
// just with any failure.
const HRESULT kFail = (HRESULT)0x80000001;

// Runs a stand-alone overlay on the same shared infos as the fixture's world. A test first mounts
// its pictures with OpenPacker, then calls Load, and reads the result from the recording object
// behind the overlay.
class CursorOverlayTest : public RendererFixtureFor<TestWorld> {
 protected:
  void SetUp() override {
    RendererFixtureFor<TestWorld>::SetUp();
    si->m_wVirtualWidth = 800;
    si->m_wVirtualHeight = 600;
    overlay.reset(new CCursorOverlay(si));
  }
  // The overlay and any cursor the world still owns are unloaded before the base fixture is torn
  // down. The packer record is closed last, and it lives in the shared infos, so those have to
  // outlast the base TearDown.
  void TearDown() override {
    overlay->Unload();
    overlay.reset();
    if (world.m_pMouseCursor) {
      world.m_pMouseCursor->Unload();
      delete world.m_pMouseCursor;
      world.m_pMouseCursor = nullptr;
    }
    RendererFixtureFor<TestWorld>::TearDown();
    ClosePackerRecord(&si->m_mainPacker);
  }
  // Closes the record of an earlier packer before mounting the new one. The ASSERT lines leave
  // only this helper, so after a failure here the calling test still runs on.
  void OpenPacker(const PackerWriter& packer) {
    ClosePackerRecord(&si->m_mainPacker);
    const std::string path = dir.File("main.pak");
    ASSERT_TRUE(packer.WriteTo(path));
    ASSERT_EQ(world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);
  }
  RecordingObject* Object(CCursorOverlay& o) { return static_cast<RecordingObject*>(o.m_pCursorObject); }
  // Positions are read between Lock and Unlock; false is passed because nothing was written.
  Vec3 Vertex(CCursorOverlay& o, int i) {
    Vec3 p;
    Object(o)->Lock();
    Object(o)->GetVertexPosition(&p, i);
    Object(o)->Unlock(false);
    return p;
  }

  TempDir dir;
  std::unique_ptr<CCursorOverlay> overlay;
};

TEST_F(CursorOverlayTest, TheCursorAndTheCornerWithTheirPictures) {
  OpenPacker(PackerWriter().Add("mouse.png", "png").Add("corner.png", "png"));
  ASSERT_EQ(overlay->Load(CURSOR_OVERLAY_CURSOR | CURSOR_OVERLAY_CORNER), 0);
  RecordingObject* o = Object(*overlay);
  EXPECT_EQ(o->m_nGroupCount, 2u);
  EXPECT_EQ(o->m_nVertexCount, 8u);
  EXPECT_EQ(o->m_dwRenderFlags, 0xC29u);
  // Each picture is a group of four vertices: 0 to 3 for the cursor, 4 to 7 for the corner. The
  // corner spans 784,584 to 800,600, which is 16 by 16 units against the lower right of the 800 by
  // 600 virtual size set in SetUp.
  EXPECT_EQ(Vertex(*overlay, 3).x, 16.0f);
  EXPECT_EQ(Vertex(*overlay, 3).y, 32.0f);
  EXPECT_EQ(Vertex(*overlay, 4).x, 784.0f);
  EXPECT_EQ(Vertex(*overlay, 4).y, 584.0f);
  EXPECT_EQ(Vertex(*overlay, 7).x, 800.0f);
  EXPECT_EQ(Vertex(*overlay, 7).y, 600.0f);
  EXPECT_EQ(Utf8(o->GetTexture(0, 0)->m_szName), "mouse.png");
  EXPECT_EQ(Utf8(o->GetTexture(1, 0)->m_szName), "corner.png");
}

TEST_F(CursorOverlayTest, TheCornerStaysInItsPlaceAndHidesInFullScreen) {
  OpenPacker(PackerWriter().Add("mouse.png", "png").Add("corner.png", "png"));
  ASSERT_EQ(overlay->Load(CURSOR_OVERLAY_CURSOR | CURSOR_OVERLAY_CORNER), 0);
  // Two positions are needed: a matrix left over from the first pass would show in the second as a
  // corner shifted by 120.
  for (float x : {120.0f, 300.0f}) {
    si->m_fMouseX = x;
    si->m_fMouseY = 40.0f;
    // The object appends each group render, so the list is emptied to count a single frame.
    Object(*overlay)->groupRenders.clear();
    overlay->Render();
    const auto& renders = Object(*overlay)->groupRenders;
    ASSERT_EQ(renders.size(), 2u);
    // Order matters here: the corner is drawn first and the cursor after it, so the pointer lies
    // on top where they overlap.
    EXPECT_EQ(renders[0].group, 1);
    EXPECT_EQ(renders[0].matrix.m[12], 0.0f) << "the corner moved with the last pointer";
    EXPECT_EQ(renders[1].group, 0);
    EXPECT_EQ(renders[1].matrix.m[12], x);
    EXPECT_EQ(renders[1].matrix.m[13], 40.0f);
  }
  si->m_bFullscreen = 1;
  Object(*overlay)->groupRenders.clear();
  overlay->Render();
  ASSERT_EQ(Object(*overlay)->groupRenders.size(), 1u);
  EXPECT_EQ(Object(*overlay)->groupRenders[0].group, 0);
}

TEST_F(CursorOverlayTest, OnlyWhatTheFlagsAskForAndAMissingPictureFails) {
  OpenPacker(PackerWriter().Add("mouse.png", "png"));
  ASSERT_EQ(overlay->Load(CURSOR_OVERLAY_CURSOR), 0);
  EXPECT_EQ(renderer->textureLoads, (std::vector<std::string>{"packer mouse.png"}));
  Object(*overlay)->groupRenders.clear();
  overlay->Render();
  EXPECT_EQ(Object(*overlay)->groupRenders.size(), 1u);
  // The packer holds no corner.png, so this second Load fails. It must also drop the object built
  // by the first Load, which is why the live object count is back to zero.
  EXPECT_EQ(overlay->Load(CURSOR_OVERLAY_CORNER), kFail);
  EXPECT_EQ(overlay->m_pCursorObject, nullptr);
  EXPECT_EQ(renderer->liveObjects, 0);
}

TEST_F(CursorOverlayTest, TheManagedWorldDrawsItAndUnloadsIt) {
  OpenPacker(PackerWriter().Add("mouse.png", "png"));
  world.Render();  // nothing without an overlay
  EXPECT_TRUE(renderer->drawCalls.empty());
  ASSERT_EQ(world.LoadMouseCursor(CURSOR_OVERLAY_CURSOR), 0);
  ASSERT_NE(world.m_pMouseCursor, nullptr);
  world.Render();
  EXPECT_EQ(renderer->drawCalls.size(), 1u);
  EXPECT_EQ(world.LoadMouseCursor(CURSOR_OVERLAY_CORNER), kFail);
  world.Unload();
  EXPECT_EQ(world.m_pMouseCursor, nullptr);
  EXPECT_EQ(renderer->liveObjects, 0);
}

}  // namespace
