// Direct3D stencil shadows: volumes counted in the stencil buffer darken the frame once per
// caster, read back from an offscreen window.
#include <gtest/gtest.h>

#include <d3d8.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "MathTypes.h"
#include "RendererHarness.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "render_d3d8/3DStencilShadowDX81.h"
#include "render_d3d8/DeviceInfosDX81.h"

namespace {

// Renders hand-made shadow volumes with C3DStencilShadowDX81 over a cleared frame and reads pixels
// back. View and projection are identity, so points are given in clip space: x from -1 to 1 spans
// the 64 columns, and z is compared with the depth the frame was cleared to, which stands in for a
// scene. A test makes the shadow, writes points into its casters, clears colour, depth and
// stencil, then calls Render with a caster's index. The fixture owns one shadow at a time and lets
// go of it before the renderer.
constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Over a white frame a darkened pixel reads 0x808080.
constexpr D3DCOLOR kShadow = 0xFF808080u;

// A rectangle of clip space at depth z, as two triangles wound clockwise on screen (a face the
// volume's front pass counts) or counter-clockwise (a back face).
std::vector<Vec3> Rect(float x0, float y0, float x1, float y1, float z, bool front) {
  const Vec3 tl = {x0, y1, z}, tr = {x1, y1, z}, bl = {x0, y0, z}, br = {x1, y0, z};
  // Clip space has y pointing up, so y1 is the top edge and these triangles run clockwise. The
  // back face below swaps the last two points of each triangle, which turns the winding and keeps
  // the area.
  if (front) return {tl, tr, br, tl, br, bl};
  return {tl, br, tr, tl, bl, br};
}

// The first list is taken by value, so the caller's rectangle can be joined again in another case.
std::vector<Vec3> Join(std::vector<Vec3> a, const std::vector<Vec3>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class StencilShadowDX81Test : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(rw_, RendererKind::DX81, kWidth, kHeight));
    si_ = rw_.world.m_pSharedInfos;
    device_ = static_cast<DeviceInfosDX81*>(si_->m_p3DDeviceInfos)->m_pDevice;
    ASSERT_NE(device_, nullptr);
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    device_->SetTransform(D3DTS_VIEW, &identity);
    device_->SetTransform(D3DTS_PROJECTION, &identity);
    // A depth range of 0 to 1 carries clip z into the depth buffer unchanged.
    const D3DVIEWPORT8 viewport = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
    device_->SetViewport(&viewport);
  }
  void TearDown() override {
    // The quad stays the stream source, and a bound buffer holds the device.
    if (device_) device_->SetStreamSource(0, nullptr, 0);
    // Null if SetUp stopped early. The quad is a device resource, so it is released while the
    // renderer is still open.
    if (shadow_) {
      shadow_->Release();
      shadow_.reset();
    }
    CloseRenderer(rw_);
  }

  C3DStencilShadowDX81* MakeShadow(DWORD casters) {
    // Replaces and destroys the shadow made before, so pointers from an earlier call must not be
    // used again.
    shadow_ = std::make_unique<C3DStencilShadowDX81>(si_);
    EXPECT_EQ(shadow_->Create(casters, kShadow), K_OK);
    return shadow_.get();
  }

  // Gives caster i these points, in arrays the base frees as its own.
  static void SetPoints(StencilCaster& c, const std::vector<Vec3>& volume,
                        const std::vector<Vec3>& caps = {}) {
    // The target must be null or come from malloc, because it is freed first. An empty list leaves
    // a null pointer and a count of zero; counts are in points, three to a triangle.
    auto copy = [](const std::vector<Vec3>& points, Vec3** to, DWORD* count) {
      free(*to);
      *to = nullptr;
      *count = DWORD(points.size());
      if (points.empty()) return;
      *to = static_cast<Vec3*>(malloc(points.size() * sizeof(Vec3)));
      memcpy(*to, points.data(), points.size() * sizeof(Vec3));
    };
    copy(volume, &c.pVolume, &c.nVolume);
    copy(caps, &c.pCaps, &c.nCaps);
  }

  void ClearFrame(D3DCOLOR colour, float depth) {
    // Stencil starts at zero, so the volume counts of an earlier render cannot leak into this one.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                             colour, depth, 0),
              D3D_OK);
  }

  std::vector<BYTE> Frame() {
    int w = 0, h = 0;
    std::vector<BYTE> rgba = ReadFrame(rw_, &w, &h);
    // FramePixel is given kWidth to find a row, so a frame of another size would be read at the
    // wrong places.
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    return rgba;
  }

  DWORD RenderState(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    EXPECT_EQ(device_->GetRenderState(state, &value), D3D_OK);
    return value;
  }

  RendererWindow rw_;
  SharedInfos* si_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  std::unique_ptr<C3DStencilShadowDX81> shadow_;
};

TEST_F(StencilShadowDX81Test, CreateFillsTheQuadOfTheVirtualScreen) {
  C3DStencilShadowDX81* shadow = MakeShadow(1);
  ASSERT_NE(shadow->m_pQuad, nullptr);
  D3DVERTEXBUFFER_DESC desc;
  ASSERT_EQ(shadow->m_pQuad->GetDesc(&desc), D3D_OK);
  // Four vertices of 20 bytes: four floats for position and rhw, then a 4-byte colour.
  EXPECT_EQ(desc.Size, 80u);
  EXPECT_EQ(desc.FVF, DWORD(D3DFVF_XYZRHW | D3DFVF_DIFFUSE));
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
  BYTE* p = nullptr;
  ASSERT_EQ(shadow->m_pQuad->Lock(0, 0, &p, 0), D3D_OK);
  // Screen y grows downwards, so the order is bottom left, top left, bottom right, top right.
  const float corners[4][2] = {{0, kHeight}, {0, 0}, {kWidth, kHeight}, {kWidth, 0}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    float xyzw[4];
    D3DCOLOR colour;
    memcpy(xyzw, p + i * 20, sizeof(xyzw));
    memcpy(&colour, p + i * 20 + 16, sizeof(colour));
    EXPECT_EQ(xyzw[0], corners[i][0]);
    EXPECT_EQ(xyzw[1], corners[i][1]);
    EXPECT_EQ(xyzw[2], 0.0f);
    EXPECT_EQ(xyzw[3], 0.0f);
    // Create was given kShadow, yet the quad's vertices are opaque black at this point.
    EXPECT_EQ(colour, 0xFF000000u);
  }
  shadow->m_pQuad->Unlock();
  EXPECT_EQ(shadow->Release(), K_OK);
  EXPECT_EQ(shadow->m_pQuad, nullptr);
}

struct VolumeCase {
  const char* name;
  float sceneDepth;
  std::vector<Vec3> volume, caps;
  bool shadowed;  // the left half, where the volumes lie
};

TEST_F(StencilShadowDX81Test, OnlyWhatAVolumeEnclosesBeforeTheSceneIsDarkened) {
  // The front lies at 0.3 and the back at 0.7. A scene at 1.0 lets both pass the depth test, so +1
  // and -1 cancel; at 0.5 only the front passes and the count stays at 1; at 0.2 both fail and
  // nothing is counted.
  const std::vector<Vec3> front = Rect(-1, -1, 0, 1, 0.3f, true);
  const std::vector<Vec3> back = Rect(-1, -1, 0, 1, 0.7f, false);
  // A volume that is not empty but touches no pixel, so in its case any darkening must come from
  // the caps.
  const std::vector<Vec3> offscreen = {{5, 5, 0.5f}, {6, 5, 0.5f}, {6, 4, 0.5f}};
  const VolumeCase cases[] = {
      {"an open front face", 1.0f, front, {}, true},
      {"front and back in front of the scene cancel", 1.0f, Join(front, back), {}, false},
      {"a back face behind the scene does not count out", 0.5f, Join(front, back), {}, true},
      {"a volume behind the scene", 0.2f, Join(front, back), {}, false},
      {"the caps count too", 1.0f, offscreen, front, true},
  };
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(c.name);
    C3DStencilShadowDX81* shadow = MakeShadow(1);
    SetPoints(shadow->m_pCasters[0], c.volume, c.caps);
    ClearFrame(0xFFFFFFFFu, c.sceneDepth);
    ASSERT_EQ(shadow->Render(0), K_OK);
    std::vector<BYTE> frame = Frame();
    ASSERT_FALSE(frame.empty());
    // The rectangles span columns 0 to 31: column 16 lies inside them and column 48 outside.
    EXPECT_EQ(FramePixel(frame, kWidth, 16, 24), c.shadowed ? 0x808080u : 0xFFFFFFu);
    EXPECT_EQ(FramePixel(frame, kWidth, 48, 24), 0xFFFFFFu);
  }
}

TEST_F(StencilShadowDX81Test, EachCasterDarkensItsOwnShadowOnce) {
  C3DStencilShadowDX81* shadow = MakeShadow(2);
  SetPoints(shadow->m_pCasters[0], Rect(-1, -1, 0, 1, 0.5f, true));
  // x from 0.5 to 1 maps to columns 48 to 63, which leaves columns 32 to 47 unshadowed between the
  // two casters.
  SetPoints(shadow->m_pCasters[1], Rect(0.5f, -1, 1, 1, 0.5f, true));
  ClearFrame(0xFFFFFFFFu, 1.0f);
  ASSERT_EQ(shadow->Render(0), K_OK);
  ASSERT_EQ(shadow->Render(1), K_OK);
  std::vector<BYTE> frame = Frame();
  ASSERT_FALSE(frame.empty());
  // Darkened twice it would read about 0x404040, since 128 * 128 / 255 is 64.
  EXPECT_EQ(FramePixel(frame, kWidth, 16, 24), 0x808080u);  // not darkened by the second pass
  EXPECT_EQ(FramePixel(frame, kWidth, 40, 24), 0xFFFFFFu);
  EXPECT_EQ(FramePixel(frame, kWidth, 56, 24), 0x808080u);
}

TEST_F(StencilShadowDX81Test, RenderRestoresTheStatesOtherDrawsRelyOn) {
  C3DStencilShadowDX81* shadow = MakeShadow(1);
  SetPoints(shadow->m_pCasters[0], Rect(-1, -1, 0, 1, 0.5f, true));
  ClearFrame(0xFFFFFFFFu, 1.0f);
  ASSERT_EQ(shadow->Render(0), K_OK);
  EXPECT_EQ(RenderState(D3DRS_STENCILENABLE), DWORD(FALSE));
  EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), DWORD(TRUE));
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), DWORD(FALSE));
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
  // The four colour channel bits together: 1 + 2 + 4 + 8.
  EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), 15u);
  EXPECT_EQ(RenderState(D3DRS_FILLMODE), DWORD(D3DFILL_SOLID));
}

TEST_F(StencilShadowDX81Test, CastersWithoutVolumesOrPastTheListDrawNothing) {
  C3DStencilShadowDX81* shadow = MakeShadow(2);
  ClearFrame(0xFFFFFFFFu, 1.0f);
  // The opposite of what a finished Render leaves, so a restore would be noticed.
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  EXPECT_EQ(shadow->Render(0), K_OK);
  // Nothing ran: not even the restore at the end.
  EXPECT_EQ(RenderState(D3DRS_STENCILENABLE), DWORD(TRUE));
  // Two casters have indices 0 and 1, so 2 is the first one past the list.
  EXPECT_EQ(shadow->Render(2), K_FAIL);
  EXPECT_EQ(shadow->Render(0xFFFFFFFFu), K_FAIL);
  device_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
  std::vector<BYTE> frame = Frame();
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(FramePixel(frame, kWidth, 16, 24), 0xFFFFFFu);
}

TEST_F(StencilShadowDX81Test, TheConstructionIsDrawnAsWhiteLinesWhenAskedFor) {
  C3DStencilShadowDX81* shadow = MakeShadow(1);
  shadow->m_bShowConstruct = 1;
  // A diagonal edge from the top-left corner to the bottom of the middle column.
  SetPoints(shadow->m_pCasters[0], Rect(-1, -1, 0, 1, 0.5f, true));
  ClearFrame(0xFF000000u, 1.0f);
  ASSERT_EQ(shadow->Render(0), K_OK);
  EXPECT_EQ(RenderState(D3DRS_FILLMODE), DWORD(D3DFILL_SOLID));
  std::vector<BYTE> frame = Frame();
  ASSERT_FALSE(frame.empty());
  // The diagonal runs from (0, 0) to (32, 48) and passes (16, 24). A 9 x 9 window around that
  // point is searched, so the test does not depend on the exact pixels a line covers.
  int white = 0;
  for (int y = 20; y <= 28; ++y)
    for (int x = 12; x <= 20; ++x) white += FramePixel(frame, kWidth, x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 0);
  // At column 4 the diagonal is near row 6, so row 40 lies well inside the lower triangle, where a
  // solid fill would show white.
  EXPECT_EQ(FramePixel(frame, kWidth, 4, 40), 0x000000u);  // inside: lines only
}

}  // namespace
