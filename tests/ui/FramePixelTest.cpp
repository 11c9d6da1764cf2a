// A nine-part frame and a speech bubble drawn by the Direct3D renderer in an offscreen window
// and read back: each part's ink lies where the layout puts it, and none lies outside.
#include <gtest/gtest.h>

#include <png.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "BubbleText.h"
#include "ImageWriters.h"
#include "NinePartFrame.h"
#include "PackerWriter.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 224;
constexpr DWORD kClear = 0x000000;
constexpr DWORD kCorner = 0xFF3030, kEdge = 0x30FF30, kBody = 0x3030FF, kArrow = 0xFFFF30;

DWORD PartColour(int part) {
  switch (part) {
    case eNinePartUpperLeft:
    case eNinePartUpperRight:
    case eNinePartLowerLeft:
    case eNinePartLowerRight:
      return kCorner;
    case eNinePartBody:
      return kBody;
    default:
      return kEdge;
  }
}

// What the frame should show at a pixel centre, or -1 where an edge of a part passes within a
// pixel (rounding there belongs to the rasteriser).
int Expected(const FrameRect& r, float border, float cx, float cy, int x, int y) {
  const float px = x + 0.5f - cx, py = y + 0.5f - cy;
  const float xs[4] = {r.fLeft, r.fLeft + border, r.fRight - border, r.fRight};
  const float ys[4] = {r.fTop, r.fTop + border, r.fBottom - border, r.fBottom};
  for (float e : xs)
    if (std::fabs(px - e) < 1.0f && py > r.fTop - 1 && py < r.fBottom + 1) return -1;
  for (float e : ys)
    if (std::fabs(py - e) < 1.0f && px > r.fLeft - 1 && px < r.fRight + 1) return -1;
  if (px < r.fLeft || px > r.fRight || py < r.fTop || py > r.fBottom) return (int)kClear;
  const int column = px < xs[1] ? 0 : px < xs[2] ? 1 : 2;
  const int row = py < ys[1] ? 0 : py < ys[2] ? 1 : 2;
  return (int)PartColour(row * 3 + column);
}

class FramePixelTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(rw, RendererKind::DX81, kWidth, kHeight)) << Utf8Error();
    si = rw.world.m_pSharedInfos;
    si->m_dwClearColor = 0xFF000000 | kClear;
    si->m_alphaSwitch.byCurrent = 1;
  }
  void TearDown() override {
    for (C3DTexture* t : textures) rw.engine->ReleaseTexture(t);
    ClosePackerRecord(&si->m_mainPacker);
    CloseRenderer(rw);
  }
  std::string Utf8Error() const {
    std::string out;
    for (const WCHAR* p = rw.world.m_pSharedInfos->m_szError; *p; ++p) out += (char)*p;
    return out;
  }
  C3DTexture* Solid(DWORD rgb) {
    C3DTexture* t = rw.engine->CreateTexture(1, TEXTURE2_MIN_NEAREST | TEXTURE2_MAG_NEAREST);
    if (!t) return nullptr;
    textures.push_back(t);
    std::vector<BYTE> raw(8 * 8 * 4);
    for (size_t i = 0; i < raw.size(); i += 4)
      raw[i] = (BYTE)(rgb >> 16), raw[i + 1] = (BYTE)(rgb >> 8), raw[i + 2] = (BYTE)rgb, raw[i + 3] = 0xFF;
    return t->MakeTextureFromRaw(8, 8, 32, raw.data(), nullptr) < 0 ? nullptr : t;
  }
  // Compares every pixel with the expectation; returns the number of mismatches (at most a few
  // are reported).
  int CountMismatches(const std::vector<BYTE>& frame, const std::function<int(int, int)>& expected) {
    int bad = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const int want = expected(x, y);
        if (want < 0) continue;
        const DWORD got = FramePixel(frame, kWidth, x, y);
        if (got != (DWORD)want && ++bad <= 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got << " instead of " << want;
      }
    return bad;
  }

  RendererWindow rw;
  SharedInfos* si = nullptr;
  std::vector<C3DTexture*> textures;
  TempDir dir;
};

TEST_F(FramePixelTest, EachPartWhereTheLayoutPutsIt) {
  C3DTexture* parts[eNinePartCount];
  for (int part = 0; part < eNinePartCount; ++part) ASSERT_NE(parts[part] = Solid(PartColour(part)), nullptr);
  CNinePartFrame frame(si);
  ASSERT_EQ(frame.Create(parts), 0);
  const FrameRect r = frame.Layout(150.4f, 90.6f, 16, 0xFFFFFFFF);
  const Vec3 centre = {128, 112, 0};
  frame.SetPosition(&centre);
  ASSERT_GE(rw.engine->BeginFrame(), 0);
  ASSERT_EQ(frame.Render(), 0);
  int w = 0, h = 0;
  const std::vector<BYTE> pixels = ReadFrame(rw, &w, &h);
  rw.engine->EndFrame();
  frame.Release();
  ASSERT_EQ(w, kWidth);
  EXPECT_EQ(CountMismatches(pixels, [&](int x, int y) { return Expected(r, 16, 128, 112, x, y); }), 0);
}

std::string SolidPng(DWORD rgb, bool leftHalfOnly = false) {
  PngFixture png;
  png.width = png.height = 8;
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      png.rows.push_back((uint8_t)(rgb >> 16));
      png.rows.push_back((uint8_t)(rgb >> 8));
      png.rows.push_back((uint8_t)rgb);
      png.rows.push_back(leftHalfOnly && x >= 4 ? 0 : 0xFF);
    }
  return WritePngBytes(png);
}

TEST_F(FramePixelTest, ABubbleAndItsArrowOnEitherSide) {
  const char* const names[eNinePartCount] = {"bubble_up_left.png",     "bubble_up.png",     "bubble_up_right.png",
                                             "bubble_left.png",        "bubble_body.png",   "bubble_right.png",
                                             "bubble_bottom_left.png", "bubble_bottom.png", "bubble_bottom_right.png"};
  PackerWriter packer;
  for (int part = 0; part < eNinePartCount; ++part) packer.Add(names[part], SolidPng(PartColour(part)));
  // The arrow's picture: its left half (u below 0.5) only.
  packer.Add("bubble_arrow.png", SolidPng(kArrow, true));
  const std::string path = dir.File("bubble.pak");
  ASSERT_TRUE(packer.WriteTo(path));
  ASSERT_EQ(rw.world.SetParameters(nullptr, nullptr, nullptr, WideFromBytes(path).c_str(), 0, PackerLookup, nullptr), 0);

  CBubbleText bubble(si);
  ASSERT_EQ(bubble.Load(), 0);
  const Vec2 offset = {0, -20};
  bubble.SetPosition(&offset);
  const float cx = kWidth / 2, cy = kHeight / 2 - 20;
  for (bool flipped : {false, true}) {
    SCOPED_TRACE(flipped ? "flipped" : "not flipped");
    // Border 32 and 1.5 borders around the text: a frame of 148 x 88, edges at -74..74, -44..44.
    bubble.SetSize(100, 40, flipped);
    const FrameRect r = {-74, -44, 74, 44};
    ASSERT_GE(rw.engine->BeginFrame(), 0);
    bubble.Render(255);
    int w = 0, h = 0;
    const std::vector<BYTE> pixels = ReadFrame(rw, &w, &h);
    rw.engine->EndFrame();
    ASSERT_EQ(w, kWidth);
    // The arrow hangs 50 x 50 under the lower edge from the centre; the picture's left half
    // lies on its outer side: mirrored when the arrow points right. The bubble's textures are
    // filtered: the half line of the 8-texel picture blurs over a texel's width on screen.
    const float outer0 = flipped ? cx - 50 : cx + 25, outer1 = flipped ? cx - 25 : cx + 50;
    const float halfLine = flipped ? outer1 : outer0;
    const float arrowTop = cy + r.fBottom, arrowBottom = arrowTop + 50;
    EXPECT_EQ(CountMismatches(pixels,
                              [&](int x, int y) {
                                const float px = x + 0.5f, py = y + 0.5f;
                                if (py > arrowTop + 1) {
                                  if (std::fabs(px - outer0) < 1 || std::fabs(px - outer1) < 1 ||
                                      std::fabs(px - halfLine) < 50.0f / 8 || std::fabs(py - arrowBottom) < 1)
                                    return -1;
                                  const bool ink = px > outer0 && px < outer1 && py < arrowBottom;
                                  return ink ? (int)kArrow : (int)kClear;
                                }
                                if (std::fabs(py - arrowTop) < 1) return -1;
                                return Expected(r, 32, cx, cy, x, y);
                              }),
              0);
  }
  bubble.Unload();
}

}  // namespace
