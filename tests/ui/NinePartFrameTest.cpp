// The nine-part frame's layout, laid into a recording mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "NinePartFrame.h"
#include "RecordingObjects.h"
#include "UiFixture.h"
#include "render/3DTexture.h"

namespace {

// The code given by a failed mesh creation and by rendering a released frame.
const HRESULT kFail = (HRESULT)0x80000001;

// One quad as laid out: top-left and bottom-right corners and the repeat counts.
struct Quad {
  float x0, y0, x1, y1, u, v;
};

// Exact float comparison is enough, because the expected corners and repeat counts are whole
// numbers or halves, which a float holds exactly.
bool operator==(const Quad& a, const Quad& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.u == b.u && a.v == b.v;
}

// Lets the test library print a quad in a failed comparison; it is found because it sits in the
// same namespace as the type.
std::ostream& operator<<(std::ostream& out, const Quad& q) {
  return out << "(" << q.x0 << "," << q.y0 << ")-(" << q.x1 << "," << q.y1 << ") uv " << q.u << "," << q.v;
}

// A part that is not laid out has its four vertices collapsed onto the origin with no repeats, so
// it covers no area. Its group stays in the mesh.
const Quad kNone = {0, 0, 0, 0, 0, 0};

class NinePartFrameTest : public UiFixture {
 protected:
  // The frame goes first, since its mesh refers to the textures, and the textures go before the
  // base fixture takes the renderer down.
  void TearDown() override {
    frame.Release();
    for (C3DTexture* t : textures) renderer->ReleaseTexture(t);
    UiFixture::TearDown();
  }

  // Nine textures, in place of any made before; the upper edge's sets the repeat counts.
  void CreateFrame(WORD tileWidth, WORD tileHeight) {
    frame.m_pSharedInfos = si;
    // Releasing the old frame and textures first lets a test call this again in a loop. The
    // asserts below leave only this helper when they fail, not the test that called it.
    frame.Release();
    for (C3DTexture* t : textures) renderer->ReleaseTexture(t);
    textures.clear();
    for (int part = 0; part < eNinePartCount; ++part) {
      C3DTexture* t = renderer->CreateTexture(1, 0x52);
      ASSERT_NE(t, nullptr);
      // The other eight parts are 8 x 8, so a repeat count taken from the wrong texture would come
      // out different: 80 units would repeat 10 times instead of 2 over a tile 32 wide.
      const bool tile = part == eNinePartUpper;
      ASSERT_EQ(t->MakeTextureFromRaw(tile ? tileWidth : 8, tile ? tileHeight : 8, 32, nullptr, u"part"), 0);
      textures.push_back(t);
    }
    ASSERT_EQ(frame.Create(textures.data()), 0);
  }

  // The quad of a part, checked to be the four corners in strip order, one colour.
  Quad QuadOf(int part, DWORD colour = 0xFFFFFFFF) {
    // Vertices are read between Lock and Unlock. Part n owns vertices 4n to 4n + 3, in the order
    // upper left, upper right, lower left, lower right, so the first and the last are enough to
    // describe the quad once the checks below have shown it to be a rectangle.
    C3DObject* o = frame.m_pFrameObject;
    o->Lock();
    Vec3 p[4];
    Vec2 uv[4];
    for (int k = 0; k < 4; ++k) {
      o->GetVertexPosition(&p[k], 4 * part + k);
      o->GetVertexUV(&uv[k], 4 * part + k);
      EXPECT_EQ(o->GetVertexDiffuse(4 * part + k), colour) << part;
      EXPECT_EQ(p[k].z, 0.0f);
    }
    o->Unlock(false);
    EXPECT_TRUE(p[0].x == p[2].x && p[1].x == p[3].x && p[0].y == p[1].y && p[2].y == p[3].y) << part;
    // Texture coordinates start at 0, so the last vertex holds the repeat counts directly.
    EXPECT_TRUE(uv[0].x == 0 && uv[0].y == 0 && uv[2].x == 0 && uv[1].y == 0 && uv[1].x == uv[3].x &&
                uv[2].y == uv[3].y)
        << part;
    return {p[0].x, p[0].y, p[3].x, p[3].y, uv[3].x, uv[3].y};
  }

  CNinePartFrame frame{nullptr};
  std::vector<C3DTexture*> textures;
};

// Four vertices for each of nine parts give 36. Each part is a group of its own because each has
// its own texture.
TEST_F(NinePartFrameTest, CreateMakesNineStripsWithTheirTextures) {
  CreateFrame(32, 16);
  C3DObject* o = frame.m_pFrameObject;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->m_nGroupCount, 9u);
  EXPECT_EQ(o->m_nVertexCount, 36u);
  for (int part = 0; part < eNinePartCount; ++part) {
    int start = -1, count = -1, type = -1;
    o->GetGroup(part, nullptr, nullptr, &start, &count, nullptr, &type, nullptr, nullptr);
    EXPECT_EQ(start, 4 * part);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(type, ePrimitiveTriangleStrip);
    EXPECT_EQ(o->GetTexture(part, 0), textures[part]);
  }
  // The renderer is told to refuse the next object; Create must hand that code back instead of
  // reporting success without a mesh.
  renderer->objectInitResult = kFail;
  CNinePartFrame refused(si);
  EXPECT_EQ(refused.Create(textures.data()), kFail);
}

TEST_F(NinePartFrameTest, EdgesSnapToWholeUnits) {
  CreateFrame(32, 16);
  // Half the width is 50.2 and half the height 25.3, so the edges round to 50 and 25 on either
  // side of the origin, and the border of 10.5 rounds down to 10. The frame still remembers the
  // sizes it was asked for, unrounded.
  const FrameRect r = frame.Layout(100.4f, 50.6f, 10.5f, 0xFF808080);
  EXPECT_EQ(r.fLeft, -50);
  EXPECT_EQ(r.fTop, -25);
  EXPECT_EQ(r.fRight, 50);
  EXPECT_EQ(r.fBottom, 25);
  EXPECT_EQ(frame.m_fFrameWidth, 100.4f);
  EXPECT_EQ(frame.m_fFrameHeight, 50.6f);
  // Border 10; edges of 80 x 30 units over a 32 x 16 tile repeat 2 and 2 times.
  const Quad expected[eNinePartCount] = {
      {-50, -25, -40, -15, 1, 1}, {-40, -25, 40, -15, 2, 1}, {40, -25, 50, -15, 1, 1},
      {-50, -15, -40, 15, 1, 2},  {-40, -15, 40, 15, 2, 2},  {40, -15, 50, 15, 1, 2},
      {-50, 15, -40, 25, 1, 1},   {-40, 15, 40, 25, 2, 1},   {40, 15, 50, 25, 1, 1},
  };
  for (int part = 0; part < eNinePartCount; ++part) EXPECT_EQ(QuadOf(part, 0xFF808080), expected[part]) << part;
}

TEST_F(NinePartFrameTest, RepeatCountsRoundHalvesDown) {
  const struct {
    float width;
    WORD tile;
    float repeats;
  } cases[] = {
      {100, 200, 0},  // 80 units over 200: 0.4 tile
      {68, 32, 1},    // 48 over 32: 1.5 tiles
      {100, 50, 2},   // 80 over 50: 1.6 tiles
      {100, 80, 1},   // exactly one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    // The count is the inner width over the tile's width, with halves rounded down. For a width of
    // 68: 68 - 2 * 10 = 48, and 48 / 32 = 1.5 gives 1. Under half a tile gives 0 repeats.
    CreateFrame(c.tile, 30);
    frame.Layout(c.width, 100, 10, 0xFFFFFFFF);
    // The upper edge, the body and the lower edge span the same inner width, so their patterns
    // must repeat equally often or they would not line up.
    EXPECT_EQ(QuadOf(eNinePartUpper).u, c.repeats);
    EXPECT_EQ(QuadOf(eNinePartBody).u, c.repeats);
    EXPECT_EQ(QuadOf(eNinePartLower).u, c.repeats);
  }
}

TEST_F(NinePartFrameTest, SizesAtAndNearTwiceTheBorder) {
  CreateFrame(4, 4);
  // Edges are rounded before the size is compared with twice the border. Height 21 gives -10.5 and
  // 10.5, which round down to -11 and 10. Height 19 gives -10 and 9; it lacks one unit, so half a
  // unit is added at both ends, giving -10.5 and 9.5. Edges can therefore lie on halves after
  // growing.
  const struct {
    const char* what;
    float width, height;
    FrameRect rect;
    bool row, column;  // whether the middle row, the middle column are laid out
  } cases[] = {
      {"one unit of middle row", 40, 21, {-20, -11, 20, 10}, true, true},
      {"exactly twice the border high", 40, 20, {-20, -10, 20, 10}, false, true},
      {"one unit lower: grows to twice the border, centred", 40, 19, {-20, -10.5f, 20, 9.5f}, false, true},
      {"far lower", 40, 6, {-20, -10, 20, 10}, false, true},
      {"one unit of middle column", 21, 40, {-11, -20, 10, 20}, true, true},
      {"exactly twice the border wide", 20, 40, {-10, -20, 10, 20}, true, false},
      {"narrower: grows sideways, centred", 19, 40, {-10.5f, -20, 9.5f, 20}, true, false},
      {"too small both ways: the corners meet", 6, 6, {-10, -10, 10, 10}, false, false},
  };
  // The same frame is laid out again for each case, so a part that was visible in the case before
  // has to be collapsed anew when its row or column disappears.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FrameRect r = frame.Layout(c.width, c.height, 10, 0xFFFFFFFF);
    EXPECT_EQ(r.fLeft, c.rect.fLeft);
    EXPECT_EQ(r.fTop, c.rect.fTop);
    EXPECT_EQ(r.fRight, c.rect.fRight);
    EXPECT_EQ(r.fBottom, c.rect.fBottom);
    // The corners always sit in the frame's corners and touch where the middle is missing.
    EXPECT_EQ(QuadOf(eNinePartUpperLeft), (Quad{r.fLeft, r.fTop, r.fLeft + 10, r.fTop + 10, 1, 1}));
    EXPECT_EQ(QuadOf(eNinePartLowerRight), (Quad{r.fRight - 10, r.fBottom - 10, r.fRight, r.fBottom, 1, 1}));
    const Quad left = QuadOf(eNinePartLeft), upper = QuadOf(eNinePartUpper), body = QuadOf(eNinePartBody);
    // The left and right edges exist only with a middle row, the upper and lower edges only with a
    // middle column, and the body needs both.
    EXPECT_EQ(!(left == kNone), c.row);
    EXPECT_EQ(!(QuadOf(eNinePartRight) == kNone), c.row);
    EXPECT_EQ(!(upper == kNone), c.column);
    EXPECT_EQ(!(QuadOf(eNinePartLower) == kNone), c.column);
    EXPECT_EQ(!(body == kNone), c.row && c.column);
    // Nothing is ever inverted.
    for (int part = 0; part < eNinePartCount; ++part) {
      const Quad q = QuadOf(part);
      EXPECT_TRUE(q.x1 >= q.x0 && q.y1 >= q.y0 && q.u >= 0 && q.v >= 0) << part << " " << q;
    }
  }
}

TEST_F(NinePartFrameTest, ATileWithoutSizeDrawsNothing) {
  for (WORD w : {0, 16}) {
    // First a tile without width, then one without height. Either would make a repeat count divide
    // by zero, so Layout collapses the nine parts, corners included, but still returns the
    // rectangle it worked out.
    CreateFrame(w, w ? 0 : 16);
    const FrameRect r = frame.Layout(100, 50, 10, 0xFFFFFFFF);
    EXPECT_EQ(r.fRight, 50);
    for (int part = 0; part < eNinePartCount; ++part) EXPECT_EQ(QuadOf(part), kNone) << part;
  }
}

TEST_F(NinePartFrameTest, RenderTakesTheFramesColourAndMatrix) {
  CreateFrame(8, 8);
  frame.Layout(64, 64, 8, 0xFFFFFFFF);
  frame.SetColor(0xFF204060);
  // SetAlpha replaces only the top byte, so 0xFF204060 becomes 0x80204060, and it returns the new
  // colour.
  EXPECT_EQ(frame.SetAlpha(0x80), 0x80204060u);
  const Vec3 at = {300, 200, 0};
  frame.SetPosition(&at);
  ASSERT_EQ(frame.Render(), 0);
  auto* o = static_cast<RecordingObject*>(frame.m_pFrameObject);
  // The vertices were laid out white; the frame's colour is handed over when it is rendered, so
  // changing it needs no new layout. The position likewise goes through the frame's matrix.
  EXPECT_EQ(o->lastRenderColor, 0x80204060u);
  EXPECT_EQ(o->lastRenderMatrix.m[12], 300.0f);
  EXPECT_EQ(o->lastRenderMatrix.m[13], 200.0f);
  EXPECT_EQ(o->m_pMatrix, frame.m_pMatrix);
  EXPECT_EQ(renderer->liveObjects, 1);
  // Release gives the mesh back at once, and Render then has to fail instead of using it. TearDown
  // releases the frame a second time, which must do no harm.
  frame.Release();
  EXPECT_EQ(renderer->liveObjects, 0);
  EXPECT_EQ(frame.Render(), kFail);
}

}  // namespace
