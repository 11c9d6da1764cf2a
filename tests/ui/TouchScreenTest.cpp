// The touch marks: one quad from the packer, two marks that fade at 0.075 per tick.
#include <gtest/gtest.h>

#include <memory>

#include "RecordingObjects.h"
#include "TouchScreen.h"
#include "UiFixture.h"

namespace {

// Drives the touch marks from loading to their last fade. Load() builds one quad with its texture,
// ShowMark() places one of two marks, Update() lowers their alphas, and Render() draws the shared
// quad once for each visible mark. Since the quad is shared, its colour and last matrix tell only
// about the mark handled last.
const HRESULT kFail = (HRESULT)0x80000001;

class TouchScreenTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    si->m_dFrameFactor = 1.0;
    touch.reset(new CTouchScreen(si));
  }
  void TearDown() override {
    // Unload() also runs after a failed Load(), when the quad pointer is null, and comes before
    // the base class takes the renderer down.
    touch->Unload();
    touch.reset();
    UiFixture::TearDown();
  }
  HRESULT Load() { return touch->Load(16.0f, 0xFF00FF00, u"TOUCH_SCREEN", u"TOUCH_TEXTURE_FILE_NAME"); }
  RecordingObject* Quad() { return static_cast<RecordingObject*>(touch->m_pQuad); }

  std::unique_ptr<CTouchScreen> touch;
};

TEST_F(TouchScreenTest, AQuadTurnedByAQuarterWithItsTextureAndColour) {
  OpenPacker(PackerWriter().Add("touch.png", "png"));
  ASSERT_EQ(Load(), 0);
  RecordingObject* quad = Quad();
  // The mask checks three bits: 0x8000 and 0x10 must be set and 0x10000 must be clear.
  EXPECT_EQ(quad->m_dwCreateFlags & 0x18010u, 0x8010u);
  EXPECT_EQ(quad->m_dwRenderFlags, 0x20C09u);
  EXPECT_EQ(quad->m_dwColor, 0xFF00FF00u);
  const Vec3 corners[4] = {{-16, -16, 0}, {16, -16, 0}, {-16, 16, 0}, {16, 16, 0}};
  // The quarter turn shows in the pairs: u falls from 1 to 0 as y rises, and v rises with x.
  const Vec2 uvs[4] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}};
  quad->Lock();
  for (int i = 0; i < 4; ++i) {
    Vec3 p;
    Vec2 uv;
    quad->GetVertexPosition(&p, i);
    quad->GetVertexUV(&uv, i);
    EXPECT_EQ(p.x, corners[i].x) << i;
    EXPECT_EQ(p.y, corners[i].y) << i;
    EXPECT_EQ(uv.x, uvs[i].x) << i;
    EXPECT_EQ(uv.y, uvs[i].y) << i;
  }
  quad->Unlock(false);
  ASSERT_NE(quad->GetTexture(0, 0), nullptr);
  EXPECT_EQ(Utf8(quad->GetTexture(0, 0)->m_szName), "touch.png");
}

TEST_F(TouchScreenTest, AMissingTextureOrARefusedQuadFailsAndLeavesNothing) {
  OpenPacker(PackerWriter().Add("other.png", "png"));
  EXPECT_EQ(Load(), kFail);
  EXPECT_EQ(touch->m_pQuad, nullptr);
  // The missing texture must also release the quad, not just clear the pointer.
  EXPECT_EQ(renderer->liveObjects, 0);
  OpenPacker(PackerWriter().Add("touch.png", "png"));
  renderer->objectInitResult = kFail;
  EXPECT_EQ(Load(), kFail);
  EXPECT_EQ(touch->m_pQuad, nullptr);
}

TEST_F(TouchScreenTest, MarksFadeOutAndBothShowWhileTheyFade) {
  OpenPacker(PackerWriter().Add("touch.png", "png"));
  ASSERT_EQ(Load(), 0);
  touch->ShowMark(100, 200, false);
  for (int tick = 1; tick <= 5; ++tick) touch->Update();
  EXPECT_NEAR(touch->m_aMarks[0].m_fAlpha, 1.0f - 5 * 0.075f, 1e-5f);
  // The last argument picks the mark: false is mark 0, true is mark 1. Mark 0 goes on fading
  // beside it.
  touch->ShowMark(300, 400, true);
  touch->Update();
  EXPECT_EQ(touch->m_bActive, 1);
  // The quad's alpha is the last one Update set: mark 1's.
  EXPECT_EQ(Quad()->m_dwColor >> 24, (DWORD)((1.0f - 0.075f) * 255.0f));
  renderer->drawCalls.clear();
  touch->Render();
  ASSERT_EQ(renderer->drawCalls.size(), 2u);
  EXPECT_EQ(Quad()->lastRenderMatrix.m[12], 300.0f);
  EXPECT_EQ(Quad()->lastRenderMatrix.m[13], 400.0f);

  // 1 / 0.075 ticks: each mark goes at its 14th tick.
  for (int tick = 7; tick <= 14; ++tick) touch->Update();
  // After 13 ticks 0.025 is left; the 14th would give -0.05, which is clamped to 0 and hides the
  // mark. Mark 1 started after tick 5, so it goes at tick 19.
  EXPECT_EQ(touch->m_aMarks[0].m_bVisible, 0);
  EXPECT_EQ(touch->m_aMarks[0].m_fAlpha, 0.0f);
  EXPECT_EQ(touch->m_aMarks[1].m_bVisible, 1);
  for (int tick = 15; tick <= 20; ++tick) touch->Update();
  EXPECT_EQ(touch->m_aMarks[1].m_bVisible, 0);
  touch->Update();
  EXPECT_EQ(touch->m_bActive, 0);
  renderer->drawCalls.clear();
  touch->Render();
  EXPECT_TRUE(renderer->drawCalls.empty());
}

}  // namespace
