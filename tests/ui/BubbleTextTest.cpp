// The speech bubble: sized to its text with a minimum, an arrow under it that flips, placed
// around the centre of the virtual screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BubbleText.h"
#include "Params.h"
#include "ParamsText.h"
#include "RecordingObjects.h"
#include "UiFixture.h"

namespace {

// Drives CBubbleText over the recording renderer and checks its geometry by reading the vertices
// back. A test first packs the textures with OpenTextures and may set keys with UseParams, then
// calls Load, since that is when both are read. After that it sizes, places or draws the bubble.
// The frame and the arrow are separate meshes laid out around a common origin, which SetPosition
// moves on the virtual screen.
const HRESULT kFail = (HRESULT)0x80000001;

// The order matters: the load test compares entry i with the texture of frame part i, and the
// arrow comes last, after the frame parts.
const char* const kTextures[] = {"bubble_up_left.png",     "bubble_up.png",     "bubble_up_right.png",
                                 "bubble_left.png",        "bubble_body.png",   "bubble_right.png",
                                 "bubble_bottom_left.png", "bubble_bottom.png", "bubble_bottom_right.png",
                                 "bubble_arrow.png"};

class BubbleTextTest : public UiFixture {
 protected:
  // Both sizes are odd so that halving them shows the rounding: 1023 / 2 gives 511 and 767 / 2
  // gives 383.
  void SetUp() override {
    UiFixture::SetUp();
    si->m_wVirtualWidth = 1023;
    si->m_wVirtualHeight = 767;
  }
  // A test that never called Load has no bubble. One that already unloaded gets a second Unload
  // here, so Unload has to bear being called twice.
  void TearDown() override {
    if (bubble) bubble->Unload();
    bubble.reset();
    UiFixture::TearDown();
  }

  // A packer with the default texture names, less the one left out.
  void OpenTextures(const std::string& without = "") {
    PackerWriter packer;
    for (const char* name : kTextures)
      if (without != name) packer.Add(name, "png");
    OpenPacker(packer);
  }
  // Starts from a new bubble each time, so a test that loads in a loop unloads the previous one
  // first.
  HRESULT Load() {
    bubble.reset(new CBubbleText(si));
    return bubble->Load();
  }
  Vec3 Arrow(int i) {
    Vec3 p;
    bubble->m_pArrowObject->Lock();
    bubble->m_pArrowObject->GetVertexPosition(&p, i);
    bubble->m_pArrowObject->Unlock(false);
    return p;
  }
  Vec2 ArrowUV(int i) {
    Vec2 uv;
    bubble->m_pArrowObject->Lock();
    bubble->m_pArrowObject->GetVertexUV(&uv, i);
    bubble->m_pArrowObject->Unlock(false);
    return uv;
  }
  // The frame's outer edges from its corner quads.
  FrameRect FrameEdges() {
    C3DObject* o = bubble->m_pBubbleFrame->m_pFrameObject;
    Vec3 a, b;
    o->Lock();
    o->GetVertexPosition(&a, 0);
    // Each part owns four consecutive vertices, upper left first and lower right last, so vertex 0
    // and the last vertex of the lower right part span the whole frame.
    o->GetVertexPosition(&b, 4 * eNinePartLowerRight + 3);
    o->Unlock(false);
    return {a.x, a.y, b.x, b.y};
  }

  std::unique_ptr<CBubbleText> bubble;
};

TEST_F(BubbleTextTest, LoadsItsKeysTexturesAndMeshes) {
  OpenTextures();
  // The border key is looked up with exactly this spelling, BUUBLE_BORDER; under another one the
  // 20 would not arrive.
  UseParams({"[BUBBLE_TEXT]", "BUUBLE_BORDER = 20", "BUBBLE_MIN_WIDTH = 256", "BUBBLE_MIN_HEIGHT = 64",
             "BUBBLE_ARROW_WIDTH = 40", "BUBBLE_ARROW_HEIGHT = 30"});
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(bubble->m_fBubbleBorder, 20.0f);
  EXPECT_EQ(bubble->m_fMinWidth, 256.0f);
  EXPECT_EQ(bubble->m_fMinHeight, 64.0f);
  EXPECT_EQ(bubble->m_fArrowWidth, 40.0f);
  EXPECT_EQ(bubble->m_fArrowHeight, 30.0f);
  ASSERT_NE(bubble->m_pBubbleFrame, nullptr);
  ASSERT_NE(bubble->m_pArrowObject, nullptr);
  C3DObject* frame = bubble->m_pBubbleFrame->m_pFrameObject;
  for (int part = 0; part < eNinePartCount; ++part)
    EXPECT_EQ(Utf8(frame->GetTexture(part, 0)->m_szName), kTextures[part]) << part;
  EXPECT_EQ(Utf8(bubble->m_pArrowObject->GetTexture(0, 0)->m_szName), "bubble_arrow.png");
  // One mesh for the whole frame and one for the arrow.
  EXPECT_EQ(renderer->liveObjects, 2);
  bubble->Unload();
  EXPECT_EQ(renderer->liveObjects, 0);
  EXPECT_EQ(renderer->liveTextures, 0);
}

TEST_F(BubbleTextTest, ADefaultKeyAndTheCodesDefaults) {
  OpenTextures();
  // No UseParams before this Load, so the values below are the fallbacks.
  ASSERT_EQ(Load(), 0);
  EXPECT_EQ(bubble->m_fBubbleBorder, 32.0f);
  EXPECT_EQ(bubble->m_fMinWidth, 50.0f);
  EXPECT_EQ(bubble->m_fMinHeight, 50.0f);
  EXPECT_EQ(bubble->m_fArrowWidth, 50.0f);
  EXPECT_EQ(bubble->m_fArrowHeight, 50.0f);
}

TEST_F(BubbleTextTest, AMissingTextureFailsTheLoadAndLeavesNothingBehind) {
  // One picture belongs to the frame and the other to the arrow, so a failure in either is
  // covered. The counts are taken after Unload, which must also clean up a half-finished Load.
  for (const char* missing : {"bubble_left.png", "bubble_arrow.png"}) {
    SCOPED_TRACE(missing);
    OpenTextures(missing);
    EXPECT_EQ(Load(), kFail);
    bubble->Unload();
    EXPECT_EQ(renderer->liveObjects, 0);
    EXPECT_EQ(renderer->liveTextures, 0);
  }
}

TEST_F(BubbleTextTest, SizedToTheTextWithAMinimum) {
  OpenTextures();
  UseParams({"[BUBBLE_TEXT]", "BUUBLE_BORDER = 20", "BUBBLE_MIN_WIDTH = 256", "BUBBLE_MIN_HEIGHT = 64"});
  ASSERT_EQ(Load(), 0);
  // With a border of 20 the text grows by 30 each way, and the edges lie half the size either side
  // of the origin. 226 + 30 = 256 and 34 + 30 = 64 meet the minimum exactly, while 10 + 30 = 40 is
  // raised to 256.
  const struct {
    float textWidth, textHeight;
    FrameRect edges;
  } cases[] = {
      {10, 5, {-128, -32, 128, 32}},       // the minimum
      {300, 100, {-165, -65, 165, 65}},    // 1.5 borders added: 330 x 130
      {226, 34, {-128, -32, 128, 32}},     // exactly the minimum
  };
  for (const auto& c : cases) {
    bubble->SetSize(c.textWidth, c.textHeight, false);
    const FrameRect r = FrameEdges();
    EXPECT_EQ(r.fLeft, c.edges.fLeft) << c.textWidth;
    EXPECT_EQ(r.fTop, c.edges.fTop) << c.textWidth;
    EXPECT_EQ(r.fRight, c.edges.fRight) << c.textWidth;
    EXPECT_EQ(r.fBottom, c.edges.fBottom) << c.textWidth;
  }
}

TEST_F(BubbleTextTest, TheArrowHangsFromTheCentreAndFlips) {
  OpenTextures();
  UseParams({"[BUBBLE_TEXT]", "BUUBLE_BORDER = 20", "BUBBLE_MIN_WIDTH = 256", "BUBBLE_MIN_HEIGHT = 64",
             "BUBBLE_ARROW_WIDTH = 40", "BUBBLE_ARROW_HEIGHT = 30"});
  ASSERT_EQ(Load(), 0);
  // Not flipped: to the right of the centre, the picture mirrored.
  bubble->Layout(10, 5, false);
  // The minimum frame is 64 high, so its lower edge and the arrow's top are at 32, and the tip
  // side is at 32 + 30 = 62. Vertex 0 has u = 0 but lies on the right, which is what mirrors the
  // picture.
  EXPECT_EQ(Arrow(0).x, 40.0f);
  EXPECT_EQ(Arrow(1).x, 0.0f);
  EXPECT_EQ(Arrow(0).y, 32.0f);
  EXPECT_EQ(Arrow(2).y, 62.0f);
  EXPECT_EQ(Arrow(3).x, 0.0f);
  EXPECT_EQ(ArrowUV(0).x, 0.0f);
  EXPECT_EQ(ArrowUV(1).x, 1.0f);
  EXPECT_EQ(ArrowUV(3).y, 1.0f);
  // Flipped: to the left.
  bubble->Layout(10, 5, true);
  EXPECT_EQ(Arrow(0).x, -40.0f);
  EXPECT_EQ(Arrow(2).x, -40.0f);
  EXPECT_EQ(Arrow(1).x, 0.0f);
  // An odd-sized frame centres on its snapped edges.
  bubble->Layout(301, 100, true);
  // 301 + 30 = 331 has no whole half, so the snapped centre may not be 0; the expected values are
  // therefore taken from the frame itself.
  const FrameRect r = FrameEdges();
  EXPECT_EQ(Arrow(1).x, (r.fLeft + r.fRight) / 2);
  EXPECT_EQ(Arrow(0).y, r.fBottom);
}

TEST_F(BubbleTextTest, PlacedByWholeHalvesOfTheVirtualScreen) {
  OpenTextures();
  ASSERT_EQ(Load(), 0);
  // Only the half screen is cut to a whole number. The offset keeps its fraction: 511 - 100.5 =
  // 410.5.
  const Vec2 offset = {-100.5f, 20};
  bubble->SetPosition(&offset);
  const Matrix& m = bubble->m_pBubbleFrame->m_matLocal;
  EXPECT_EQ(m.m[12], 511 - 100.5f);
  EXPECT_EQ(m.m[13], 383 + 20.0f);
  EXPECT_EQ(m.m[0], 1.0f);
  // The arrow shares the frame's matrix.
  EXPECT_EQ(bubble->m_pArrowObject->m_pMatrix, &bubble->m_pBubbleFrame->m_matLocal);
}

TEST_F(BubbleTextTest, RendersTheArrowThenTheFrameAtOneAlpha) {
  OpenTextures();
  ASSERT_EQ(Load(), 0);
  bubble->Layout(100, 40, false);
  auto* arrow = static_cast<RecordingObject*>(bubble->m_pArrowObject);
  auto* frame = static_cast<RecordingObject*>(bubble->m_pBubbleFrame->m_pFrameObject);
  arrow->tag = "arrow";
  frame->tag = "frame";
  // Drops whatever was recorded before, so the list holds just the calls made by Render.
  renderer->drawCalls.clear();
  bubble->Render(0x40);
  // The arrow goes first, so the frame covers it wherever they overlap.
  EXPECT_EQ(renderer->drawCalls, (std::vector<std::string>{"Render arrow", "Render frame"}));
  // Alpha is the top byte of the colour; the shift leaves the other channels out of the check.
  EXPECT_EQ(arrow->lastRenderColor >> 24, 0x40u);
  EXPECT_EQ(frame->lastRenderColor >> 24, 0x40u);
}

}  // namespace
