// Direct3D textures: raw images into device memory, the states a draw applies, texel reads and
// copies of the frame, on a real device in an offscreen window.
#include <gtest/gtest.h>

#include <d3d8.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <png.h>

#include "ImageWriters.h"
#include "RendererHarness.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "TempDir.h"
#include "WideStrings.h"
#include "render/3DEngine.h"
#include "render_d3d8/3DTextureDX81.h"
#include "render_d3d8/DeviceInfosDX81.h"

namespace {

// Runs C3DTextureDX81 on a real device in a 64 x 48 window and checks what reaches it: texture
// bytes through a lock, render and stage states through the device's getters, and drawn pixels by
// reading the frame back. NewTexture sets a texture's flags before an image is made, and the
// fixture owns the result until TearDown. Drawing tests make the image, clear, call Apply or Bind,
// then DrawQuad and Frame; DrawQuad chooses neither texture nor blending, so what Apply left on
// the device decides the pixels.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// The fields must stay in the order the vertex format demands: position with rhw, colour, then
// texture coordinates. The struct's 28 bytes are also the stride of the draw.
struct ScreenVertex {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};

class TextureDX81Test : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(rw_, RendererKind::DX81, kWidth, kHeight));
    si_ = rw_.world.m_pSharedInfos;
    // Checked before the cast below reads the device through it.
    ASSERT_NE(si_->m_p3DDeviceInfos, nullptr);
    device_ = static_cast<DeviceInfosDX81*>(si_->m_p3DDeviceInfos)->m_pDevice;
    ASSERT_NE(device_, nullptr);
    // With the switch off Apply would not enable alpha blending; the Apply table sets its own
    // value for each row.
    si_->m_alphaSwitch.byCurrent = 1;
  }
  void TearDown() override {
    // A bound texture holds the device, which holds the texture: let go of both ends.
    if (device_)
      for (DWORD stage = 0; stage < 4; ++stage) device_->SetTexture(stage, nullptr);
    // The textures are destroyed while the device and the shared infos they were built with still
    // exist.
    textures_.clear();
    CloseRenderer(rw_);
  }

  // Returns a borrowed pointer. Each texture has its own heap block, so earlier pointers survive
  // when the vector grows.
  C3DTextureDX81* NewTexture(DWORD flags = 0, DWORD flags2 = 0) {
    textures_.push_back(std::make_unique<C3DTextureDX81>(si_));
    textures_.back()->m_dwTextureFlags = flags;
    textures_.back()->m_dwTextureFlags2 = flags2;
    return textures_.back().get();
  }

  // Level 0 as its bytes, top row first, without the pitch padding.
  std::vector<BYTE> Texels(C3DTextureDX81* texture, UINT bytesPerTexel) {
    D3DSURFACE_DESC desc;
    EXPECT_EQ(texture->m_pTexture->GetLevelDesc(0, &desc), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->m_pTexture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::vector<BYTE> bytes;
    for (UINT y = 0; y < desc.Height; ++y) {
      // Rows start Pitch bytes apart, which can be more than their texels need: a row of two
      // 4-byte texels contributes 8 bytes, and the rest of its pitch is skipped.
      const BYTE* row = static_cast<const BYTE*>(locked.pBits) + size_t(y) * locked.Pitch;
      bytes.insert(bytes.end(), row, row + size_t(desc.Width) * bytesPerTexel);
    }
    // Unlocked before returning, so that the texture can be drawn or locked again.
    texture->m_pTexture->UnlockRect(0);
    return bytes;
  }

  DWORD RenderState(D3DRENDERSTATETYPE state) {
    // Stays 0 if the query fails; the expectation then reports the failure next to the caller's
    // comparison.
    DWORD value = 0;
    EXPECT_EQ(device_->GetRenderState(state, &value), D3D_OK);
    return value;
  }
  DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0;
    EXPECT_EQ(device_->GetTextureStageState(stage, type, &value), D3D_OK);
    return value;
  }

  // A screen quad over pixels [0, 32) x [0, 32) showing the whole texture.
  void DrawQuad(D3DCOLOR diffuse) {
    // Vertices are already in screen space, so no transform applies. The order top left, top
    // right, bottom left, bottom right forms a strip of two triangles, with v = 0 at the top edge.
    ScreenVertex v[4] = {{0, 0, 0.5f, 1, diffuse, 0, 0},
                         {32, 0, 0.5f, 1, diffuse, 1, 0},
                         {0, 32, 0.5f, 1, diffuse, 0, 1},
                         {32, 32, 0.5f, 1, diffuse, 1, 1}};
    device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // Depth testing, culling and lighting are switched off so that depth left in the buffer,
    // winding and lights cannot change what the texture recipe produces.
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
  }

  std::vector<BYTE> Frame() {
    // The size is checked because the tests pass kWidth to FramePixel to find a row.
    int w = 0, h = 0;
    std::vector<BYTE> rgba = ReadFrame(rw_, &w, &h);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    return rgba;
  }

  RendererWindow rw_;
  SharedInfos* si_ = nullptr;
  IDirect3DDevice8* device_ = nullptr;
  // Owns the textures from NewTexture; one created by the engine is not kept here.
  std::vector<std::unique_ptr<C3DTextureDX81>> textures_;
};

// ---- MakeTextureFromRaw -------------------------------------------------------------------

struct RawCase {
  const char* name;
  BYTE bits;
  std::vector<BYTE> source;    // 2 x 2, bottom row first, as the raw images keep them
  // Where this is not K_OK, the format and the expected bytes are not looked at.
  HRESULT result;
  D3DFORMAT format;
  std::vector<BYTE> expected;  // the texture's bytes, top row first
};

TEST_F(TextureDX81Test, RawImagesBecomeUprightTexturesOfTheirDepthsFormat) {
  // Two things happen to the source: rows swap places, and texels widen or change channel order.
  // Grey 10, 20 / 30, 40 has 30, 40 as its top row, so the texture starts 30, 255, 40, 255. In the
  // rgb image the top row starts at the fourth-last texel's position counted in pairs, with 7, 8,
  // 9, and is stored as 9, 8, 7, 255.
  const RawCase cases[] = {
      {"grey is opaque luminance", 8, {10, 20, 30, 40}, K_OK, D3DFMT_A8L8,
       {30, 255, 40, 255, 10, 255, 20, 255}},
      {"grey and alpha are copied as they are", 16, {10, 11, 20, 21, 30, 31, 40, 41}, K_OK,
       D3DFMT_A8L8, {30, 31, 40, 41, 10, 11, 20, 21}},
      {"rgb turns to bgr with opaque alpha", 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, K_OK,
       D3DFMT_X8R8G8B8, {9, 8, 7, 255, 12, 11, 10, 255, 3, 2, 1, 255, 6, 5, 4, 255}},
      {"rgba turns to bgra", 32, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, K_OK,
       D3DFMT_A8R8G8B8, {11, 10, 9, 12, 15, 14, 13, 16, 3, 2, 1, 4, 7, 6, 5, 8}},
      {"another depth is refused", 12, std::vector<BYTE>(16, 7), K_FAIL, D3DFMT_UNKNOWN, {}},
  };
  for (const RawCase& c : cases) {
    SCOPED_TRACE(c.name);
    C3DTextureDX81* texture = NewTexture();
    EXPECT_EQ(texture->MakeTextureFromRaw(2, 2, c.bits, c.source.data(), u"dir/name.png"),
              c.result);
    if (c.result != K_OK) {
      // A refused image must leave no half-made texture, and there is nothing further to inspect.
      EXPECT_EQ(texture->m_pTexture, nullptr);
      continue;
    }
    ASSERT_NE(texture->m_pTexture, nullptr);
    // The source's depth is kept, not the texture's: an 8-bit image reports 8 although its texels
    // take two bytes.
    EXPECT_EQ(texture->m_wBits, c.bits);
    EXPECT_EQ(texture->m_wWidth, 2);
    EXPECT_EQ(texture->m_wHeight, 2);
    // A single level, so no smaller mip images are made.
    EXPECT_EQ(texture->m_pTexture->GetLevelCount(), 1u);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->m_pTexture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, c.format);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    // A8L8 has two bytes to a texel; the other formats in the table have four.
    EXPECT_EQ(Texels(texture, c.format == D3DFMT_A8L8 ? 2 : 4), c.expected);
    ASSERT_NE(texture->m_szName, nullptr);
  }
}

TEST_F(TextureDX81Test, ImagesTheDeviceCannotHoldFailWithoutATexture) {
  // Enough for 2 x 2 texels at 32 bits, so in the zero-sized cases the size alone is the reason to
  // refuse.
  const std::vector<BYTE> pixels(16, 0);
  struct Case {
    const char* name;
    WORD width, height;
    const BYTE* pixels;
  } cases[] = {
      {"no pixels", 2, 2, nullptr},
      {"no width", 0, 2, pixels.data()},
      {"no height", 2, 0, pixels.data()},
      // Refused before a pixel is read: the buffer is far smaller than the size claims.
      {"wider than the device takes", 5000, 1, pixels.data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C3DTextureDX81* texture = NewTexture();
    // At 5000 x 1 and 32 bits the call claims 20000 bytes, while the buffer has 16.
    EXPECT_EQ(texture->MakeTextureFromRaw(c.width, c.height, 32, c.pixels, nullptr), K_FAIL);
    EXPECT_EQ(texture->m_pTexture, nullptr);
  }
}

TEST_F(TextureDX81Test, ANewImageReplacesTheOldTextureAndReleaseDropsIt) {
  C3DTextureDX81* texture = NewTexture();
  const BYTE grey[4] = {1, 2, 3, 4};
  ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 8, grey, nullptr), K_OK);
  const BYTE rgba[4 * 4 * 4] = {};
  // Differs from the first image in both size and depth, so the level description below can only
  // match a new texture.
  ASSERT_EQ(texture->MakeTextureFromRaw(4, 4, 32, rgba, nullptr), K_OK);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(texture->m_pTexture->GetLevelDesc(0, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  // The texture object itself lives on in the fixture; Release drops just the device texture.
  EXPECT_EQ(texture->Release(), K_OK);
  EXPECT_EQ(texture->m_pTexture, nullptr);
  EXPECT_FALSE(texture->IsLoaded());
}

// ---- Apply --------------------------------------------------------------------------------

struct ApplyCase {
  const char* name;
  // The first two become the texture's own flag fields, while renderFlags is the argument of
  // Apply.
  DWORD flags, flags2, renderFlags;
  BYTE alphaSwitch;
  int stage;
  // expected
  BOOL alpha;
  DWORD srcBlend, destBlend, factor;  // factor before is 0x80123456
  // Operation and arguments for colour, then the same for alpha. Argument 0 matters to the
  // three-argument operation D3DTOP_MULTIPLYADD.
  DWORD colourOp, colour0, colour1, colour2, alphaOp, alpha0, alpha1, alpha2;
  // The magnification and mip filters are expected to be equal in each row, so they share a
  // column.
  DWORD addressU, addressV, minFilter, magMipFilter;
};

// Put on the device before each Apply. The additive case with object colour turns it into
// 0xFF808080: its alpha 0x80 spread over red, green and blue, with full alpha.
constexpr DWORD kFactor = 0x80123456u;
constexpr DWORD kCur = D3DTA_CURRENT, kTex = D3DTA_TEXTURE, kDif = D3DTA_DIFFUSE,
                kTf = D3DTA_TFACTOR;

TEST_F(TextureDX81Test, ApplySetsBlendStageAddressAndFilterStatesFromTheFlags) {
  const DWORD mod = D3DTOP_MODULATE, sa = D3DBLEND_SRCALPHA, isa = D3DBLEND_INVSRCALPHA,
              one = D3DBLEND_ONE, wrap = D3DTADDRESS_WRAP, clamp = D3DTADDRESS_CLAMP,
              pt = D3DTEXF_POINT, lin = D3DTEXF_LINEAR, an = D3DTEXF_ANISOTROPIC;
  // Rows are positional, in the order of ApplyCase. Addressing comes from the first flag word:
  // 0x02 wraps u, 0x04 wraps v, and clamping is the default. In the second word the magnification
  // bits rank 0x08 for point, then 0x10 for linear, then 0x20 for anisotropic, with linear when
  // none is set. The last row combines several bits: 0x209 is 0x200 for combine, 0x08 and 0x01, so
  // both filters become point.
  const ApplyCase cases[] = {
      {"plain texture", 0, 0, 0, 1, 0, FALSE, sa, isa, kFactor, mod, kCur, kTex, kDif, mod, kCur,
       kTex, kDif, clamp, clamp, lin, lin},
      {"alpha needs the render flag, the texture flag and the switch", 0, 0x40, 0x08, 1, 0, TRUE,
       sa, isa, kFactor, mod, kCur, kTex, kDif, mod, kCur, kTex, kDif, clamp, clamp, lin, lin},
      {"alpha switched off", 0, 0x40, 0x08, 0, 0, FALSE, sa, isa, kFactor, mod, kCur, kTex, kDif,
       mod, kCur, kTex, kDif, clamp, clamp, lin, lin},
      {"alpha without the render flag", 0, 0x40, 0, 1, 0, FALSE, sa, isa, kFactor, mod, kCur,
       kTex, kDif, mod, kCur, kTex, kDif, clamp, clamp, lin, lin},
      {"alpha without the texture flag", 0, 0, 0x08, 1, 0, FALSE, sa, isa, kFactor, mod, kCur,
       kTex, kDif, mod, kCur, kTex, kDif, clamp, clamp, lin, lin},
      {"object colour modulates by the factor", 0, 0, 0x20000, 1, 0, FALSE, sa, isa, kFactor, mod,
       kCur, kTex, kTf, mod, kCur, kTex, kTf, clamp, clamp, lin, lin},
      {"additive adds", 0, 0x80, 0, 1, 0, FALSE, one, one, kFactor, mod, kCur, kTex, kDif, mod,
       kCur, kTex, kDif, clamp, clamp, lin, lin},
      {"additive with object colour turns the factor grey", 0, 0x80, 0x20000, 1, 0, FALSE, one,
       one, 0xFF808080u, mod, kCur, kTex, kTf, mod, kCur, kTex, kTf, clamp, clamp, lin, lin},
      {"replace still modulates", 0, 0x100, 0, 1, 0, FALSE, sa, isa, kFactor, mod, kCur, kTex,
       kDif, mod, kCur, kTex, kDif, clamp, clamp, lin, lin},
      {"combine adds the texture over the complemented diffuse", 0, 0x200, 0, 1, 0, FALSE, sa,
       isa, kFactor, D3DTOP_MULTIPLYADD, kCur, kTex, kDif | D3DTA_COMPLEMENT, D3DTOP_DISABLE, kCur,
       kTex, kCur, clamp, clamp, lin, lin},
      {"replace and combine modulate", 0, 0x300, 0, 1, 0, FALSE, sa, isa, kFactor, mod, kCur,
       kTex, kDif, mod, kCur, kTex, kDif, clamp, clamp, lin, lin},
      {"object colour wins over combine", 0, 0x200, 0x20000, 1, 0, FALSE, sa, isa, kFactor, mod,
       kCur, kTex, kTf, mod, kCur, kTex, kTf, clamp, clamp, lin, lin},
      {"repeat u", 0x02, 0, 0, 1, 0, FALSE, sa, isa, kFactor, mod, kCur, kTex, kDif, mod, kCur,
       kTex, kDif, wrap, clamp, lin, lin},
      {"repeat v", 0x04, 0, 0, 1, 0, FALSE, sa, isa, kFactor, mod, kCur, kTex, kDif, mod, kCur,
       kTex, kDif, clamp, wrap, lin, lin},
      {"nearest minification", 0x06, 0x01, 0, 1, 0, FALSE, sa, isa, kFactor, mod, kCur, kTex,
       kDif, mod, kCur, kTex, kDif, wrap, wrap, pt, lin},
      {"nearest magnification beats linear", 0, 0x18, 0, 1, 0, FALSE, sa, isa, kFactor, mod,
       kCur, kTex, kDif, mod, kCur, kTex, kDif, clamp, clamp, lin, pt},
      {"linear magnification beats anisotropic", 0, 0x30, 0, 1, 0, FALSE, sa, isa, kFactor, mod,
       kCur, kTex, kDif, mod, kCur, kTex, kDif, clamp, clamp, lin, lin},
      {"anisotropic", 0, 0x20, 0, 1, 0, FALSE, sa, isa, kFactor, mod, kCur, kTex, kDif, mod,
       kCur, kTex, kDif, clamp, clamp, lin, an},
      {"projected textures are not anisotropic", 0, 0x420, 0, 1, 0, FALSE, sa, isa, kFactor, mod,
       kCur, kTex, kDif, mod, kCur, kTex, kDif, clamp, clamp, lin, lin},
      {"the second stage", 0x02, 0x209, 0, 1, 1, FALSE, sa, isa, kFactor, D3DTOP_MULTIPLYADD,
       kCur, kTex, kDif | D3DTA_COMPLEMENT, D3DTOP_DISABLE, kCur, kTex, kCur, wrap, clamp, pt,
       pt},
  };
  const BYTE pixels[4] = {1, 2, 3, 4};
  for (const ApplyCase& c : cases) {
    SCOPED_TRACE(c.name);
    C3DTextureDX81* texture = NewTexture(c.flags, c.flags2);
    ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 8, pixels, nullptr), K_OK);
    // Set before Apply, which takes the switch into account together with the two flags.
    si_->m_alphaSwitch.byCurrent = c.alphaSwitch;
    // Start from the opposite of what is expected, so each state is seen to be written.
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, !c.alpha);
    // Alpha testing is expected to follow alpha blending, so it gets the same opposite start.
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, !c.alpha);
    // None of the rows expects a zero blend factor, so finding one afterwards means the state was
    // not written.
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
    // 0x77 equals none of the expected stage values, so a state that Apply skips shows up as a
    // mismatch.
    for (D3DTEXTURESTAGESTATETYPE type :
         {D3DTSS_COLOROP, D3DTSS_COLORARG0, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP,
          D3DTSS_ALPHAARG0, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2, D3DTSS_ADDRESSU, D3DTSS_ADDRESSV,
          D3DTSS_MINFILTER, D3DTSS_MAGFILTER, D3DTSS_MIPFILTER})
      device_->SetTextureStageState(DWORD(c.stage), type, 0x77);

    EXPECT_EQ(texture->Apply(c.renderFlags, c.stage), D3D_OK);

    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), DWORD(c.alpha));
    EXPECT_EQ(RenderState(D3DRS_ALPHATESTENABLE), DWORD(c.alpha));
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), c.srcBlend);
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), c.destBlend);
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), c.factor);
    // States are read from the stage the texture was applied to; the last row uses stage 1.
    const DWORD s = DWORD(c.stage);
    EXPECT_EQ(StageState(s, D3DTSS_COLOROP), c.colourOp);
    EXPECT_EQ(StageState(s, D3DTSS_COLORARG0), c.colour0);
    EXPECT_EQ(StageState(s, D3DTSS_COLORARG1), c.colour1);
    EXPECT_EQ(StageState(s, D3DTSS_COLORARG2), c.colour2);
    EXPECT_EQ(StageState(s, D3DTSS_ALPHAOP), c.alphaOp);
    EXPECT_EQ(StageState(s, D3DTSS_ALPHAARG0), c.alpha0);
    EXPECT_EQ(StageState(s, D3DTSS_ALPHAARG1), c.alpha1);
    EXPECT_EQ(StageState(s, D3DTSS_ALPHAARG2), c.alpha2);
    EXPECT_EQ(StageState(s, D3DTSS_ADDRESSU), c.addressU);
    EXPECT_EQ(StageState(s, D3DTSS_ADDRESSV), c.addressV);
    EXPECT_EQ(StageState(s, D3DTSS_MINFILTER), c.minFilter);
    EXPECT_EQ(StageState(s, D3DTSS_MAGFILTER), c.magMipFilter);
    EXPECT_EQ(StageState(s, D3DTSS_MIPFILTER), c.magMipFilter);
  }
}

// The pixels a screen quad shows with an applied texture: the recipes as the device draws them.
struct DrawCase {
  const char* name;
  DWORD flags2, renderFlags;
  // All three are in 0xAARRGGBB order; factor is what the device holds before Apply.
  D3DCOLOR clear, diffuse, factor;
  BYTE texel;    // a grey, opaque texture
  DWORD expected;  // 0xRRGGBB inside the quad
};

TEST_F(TextureDX81Test, AppliedTexturesDrawAsTheirRecipesSay) {
  // By the numbers: white times 0x80 gives 0x80; 0x40 added to the frame's 0x20 gives 0x60; the
  // factor's alpha 0x80 used as grey, plus 0x20, gives 0xA0. The last row is diffuse + texture *
  // (1 - diffuse): 64 + 128 * 191 / 255 is just under 160, or about 0x9F.
  const DrawCase cases[] = {
      {"modulated by the vertex colour", 0x09, 0, 0xFF000000u, 0xFF808080u, 0, 0xFF, 0x808080},
      {"modulated by the object colour", 0x09, 0x20000, 0xFF000000u, 0xFFFFFFFFu, 0xFF404040u,
       0xFF, 0x404040},
      {"added on the frame", 0xC9, 0x08, 0xFF202020u, 0xFFFFFFFFu, 0, 0x40, 0x606060},
      {"added with the object's fade as grey", 0xC9, 0x20008, 0xFF202020u, 0xFFFFFFFFu,
       0x80FFFFFFu, 0xFF, 0xA0A0A0},
      {"texture over the complemented vertex colour", 0x209, 0, 0xFF000000u, 0xFF404040u, 0, 0x80,
       0x9F9F9F},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    C3DTextureDX81* texture = NewTexture(0, c.flags2);
    const BYTE pixels[4] = {c.texel, c.texel, c.texel, c.texel};
    ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 8, pixels, nullptr), K_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, c.clear, 1.0f, 0), D3D_OK);
    // Must come before Apply, which in the additive case with object colour derives the grey
    // factor from this value.
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, c.factor);
    // Ends the texture cascade after stage 0, so the pixel shows this texture's recipe alone.
    device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    ASSERT_EQ(texture->Apply(c.renderFlags, 0), D3D_OK);
    DrawQuad(c.diffuse);
    std::vector<BYTE> frame = Frame();
    ASSERT_FALSE(frame.empty());
    // The quad covers columns and rows 0 to 31, so (16, 16) is inside it and (48, 16), checked
    // last, still shows the clear colour.
    const DWORD inside = FramePixel(frame, kWidth, 16, 16);
    // Channels are compared one by one with a tolerance of 2, since devices may round the blend
    // differently.
    for (int shift = 0; shift < 24; shift += 8)
      EXPECT_NEAR(int((inside >> shift) & 0xFF), int((c.expected >> shift) & 0xFF), 2)
          << std::hex << inside;
    EXPECT_EQ(FramePixel(frame, kWidth, 48, 16), c.clear & 0xFFFFFFu);
  }
}

TEST_F(TextureDX81Test, AColourImageShowsUprightWithItsOwnColours) {
  // Bottom row blue, white; top row red, green.
  const BYTE rgb[] = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
  // The two low bits select point filtering, so the four texels keep hard edges and do not mix.
  C3DTextureDX81* texture = NewTexture(0, 0x09);
  ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 24, rgb, nullptr), K_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  ASSERT_EQ(texture->Apply(0, 0), D3D_OK);
  // White vertices leave the texture's colours unchanged under modulation.
  DrawQuad(0xFFFFFFFFu);
  std::vector<BYTE> frame = Frame();
  ASSERT_FALSE(frame.empty());
  // Two texels across 32 pixels make each one 16 x 16, so these four points are the texels'
  // centres.
  EXPECT_EQ(FramePixel(frame, kWidth, 8, 8), 0xFF0000u);
  EXPECT_EQ(FramePixel(frame, kWidth, 24, 8), 0x00FF00u);
  EXPECT_EQ(FramePixel(frame, kWidth, 8, 24), 0x0000FFu);
  EXPECT_EQ(FramePixel(frame, kWidth, 24, 24), 0xFFFFFFu);
}

TEST_F(TextureDX81Test, BindSetsTheTextureWithoutTouchingStates) {
  const BYTE white[4] = {255, 255, 255, 255};
  const BYTE black[4] = {0, 0, 0, 0};
  C3DTextureDX81* shown = NewTexture(0, 0x09);
  C3DTextureDX81* other = NewTexture(0, 0x09);
  ASSERT_EQ(shown->MakeTextureFromRaw(2, 2, 8, white, nullptr), K_OK);
  ASSERT_EQ(other->MakeTextureFromRaw(2, 2, 8, black, nullptr), K_OK);
  // Applying the black texture first writes the states the draw needs; Bind then has just the
  // texture to exchange.
  ASSERT_EQ(other->Apply(0, 0), D3D_OK);
  // A marker: Apply would put the source blend back to D3DBLEND_SRCALPHA, so the zero surviving
  // Bind shows that no blend state was written.
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  ASSERT_EQ(shown->Bind(0), D3D_OK);
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_ZERO));
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  DrawQuad(0xFFFFFFFFu);
  std::vector<BYTE> frame = Frame();
  ASSERT_FALSE(frame.empty());
  // White proves that Bind replaced the black texture.
  EXPECT_EQ(FramePixel(frame, kWidth, 16, 16), 0xFFFFFFu);
}

// ---- GetPixelColor ------------------------------------------------------------------------

TEST_F(TextureDX81Test, PixelColourReadsTheTexelUnderTheCoordinatesClampedToTheTexture) {
  // Top row (9, 10, 11, 12) (13, 14, 15, 16), bottom row (1, 2, 3, 4) (5, 6, 7, 8) as R, G, B, A.
  const BYTE rgba[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  C3DTextureDX81* texture = NewTexture();
  ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 32, rgba, nullptr), K_OK);
  // Results are packed as alpha, red, green, blue from the top byte down: (9, 10, 11, 12) becomes
  // 0x0C090A0B.
  const DWORD topLeft = 0x0C090A0Bu, topRight = 0x100D0E0Fu, bottomLeft = 0x04010203u,
              bottomRight = 0x08050607u;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // A coordinate times the size, rounded down, picks the texel: 0.49 * 2 is 0.98 and gives 0,
  // while 0.5 * 2 gives 1. At 1.0 the product is 2, one past the end, and is held at 1. Values far
  // outside and infinities go to the nearer edge, and NaN counts as 0.
  struct Case {
    float u, v;
    DWORD expected;
  } cases[] = {
      {0.0f, 0.0f, topLeft},         {0.49f, 0.49f, topLeft},        {0.5f, 0.0f, topRight},
      {0.0f, 0.5f, bottomLeft},      {0.99f, 0.99f, bottomRight},    {1.0f, 1.0f, bottomRight},
      {1.0f, 0.0f, topRight},        {-3.0f, 0.75f, bottomLeft},     {7.5f, -0.1f, topRight},
      {1e30f, 1e30f, bottomRight},   {-1e30f, -1e30f, topLeft},      {nan, nan, topLeft},
      {inf, -inf, topRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
    EXPECT_EQ(texture->GetPixelColor(c.u, c.v), c.expected);
  }

  const BYTE grey[] = {10, 20, 30, 40};
  ASSERT_EQ(texture->MakeTextureFromRaw(2, 2, 8, grey, nullptr), K_OK);
  // The top right grey is 40, or 0x28, repeated in the three colours with full alpha.
  EXPECT_EQ(texture->GetPixelColor(1.0f, 0.0f), 0xFF282828u);
  EXPECT_EQ(texture->GetPixelColor(0.0f, 1.0f), 0xFF0A0A0Au);

  // A texture without an image answers 0 instead of touching a missing surface.
  EXPECT_EQ(NewTexture()->GetPixelColor(0.5f, 0.5f), 0u);
}

// ---- CopyFromScreen -----------------------------------------------------------------------

struct CopyCase {
  const char* name;
  WORD width, height;
  // With 24 the texture has no alpha of its own, yet its texels still take four bytes.
  BYTE bits;
};

TEST_F(TextureDX81Test, CopyFromScreenScalesTheWholeFrameUprightIntoTheTexture) {
  const CopyCase cases[] = {
      {"the frame's size, with alpha", kWidth, kHeight, 32},
      {"a quarter, without alpha", 16, 12, 24},
      {"a size that splits a row", 10, 7, 32},
      {"a larger texture", 128, 96, 24},
  };
  // Top half (rows 0-23) one colour, bottom half another.
  // The alphas are not part of an X8R8G8B8 frame: copies see them opaque.
  const D3DCOLOR top = 0x00102030u, bottom = 0x40405060u;
  // The boundary falls at row 24, so texture rows whose footprint crosses it must blend the two
  // colours.
  const D3DRECT topRect = {0, 0, kWidth, kHeight / 2};
  const D3DRECT bottomRect = {0, kHeight / 2, kWidth, kHeight};
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The frame is painted anew for each case, so one copy cannot influence the next.
    ASSERT_EQ(device_->Clear(1, &topRect, D3DCLEAR_TARGET, top, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->Clear(1, &bottomRect, D3DCLEAR_TARGET, bottom, 1.0f, 0), D3D_OK);
    C3DTextureDX81* texture = NewTexture();
    // The texture starts black, so the colours found later must have come from the copy.
    std::vector<BYTE> zeros(size_t(c.width) * c.height * c.bits / 8, 0);
    ASSERT_EQ(texture->MakeTextureFromRaw(c.width, c.height, c.bits, zeros.data(), nullptr), K_OK);
    // The rectangle is not used: the whole frame goes into the whole texture.
    ASSERT_EQ(texture->CopyFromScreen(5, 5, 1, 1), K_OK);
    std::vector<BYTE> texels = Texels(texture, 4);
    for (UINT y = 0; y < c.height; ++y) {
      // The share of the top colour in this row's footprint of the frame.
      const double y0 = double(y) * kHeight / c.height, y1 = double(y + 1) * kHeight / c.height;
      const double half = kHeight / 2.0;
      // For the 10 x 7 texture, row 3 covers frame rows 20.57 to 27.43, half above the boundary,
      // so the share is 0.5. Rows wholly above or below are held at 1 and 0.
      const double share = std::clamp((half - y0) / (y1 - y0), 0.0, 1.0);
      // Samples about four columns of a row; the fallback to 1 keeps the loop moving for a texture
      // narrower than four texels.
      for (UINT x = 0; x < c.width; x += c.width / 4 ? c.width / 4 : 1) {
        SCOPED_TRACE(testing::Message() << "texel " << x << ", " << y);
        const BYTE* t = texels.data() + (size_t(y) * c.width + x) * 4;
        for (int ch = 0; ch < 3; ++ch) {
          // Byte 0 of a texel is blue, which matches the lowest byte of the D3DCOLOR. With a share
          // of 0.5 blue is (48 + 96) / 2 = 72.
          const int want = int(std::lround(share * ((top >> (8 * ch)) & 0xFF) +
                                           (1 - share) * ((bottom >> (8 * ch)) & 0xFF)));
          EXPECT_NEAR(int(t[ch]), want, 1) << "channel " << ch;
        }
        // Opaque although the clear colours carry alpha 0x00 and 0x40.
        EXPECT_EQ(t[3], 255);
      }
    }
  }
}

TEST_F(TextureDX81Test, CopyFromScreenWithoutATextureFails) {
  // A new texture has no image yet, so the copy has no size or surface to fill.
  EXPECT_EQ(NewTexture()->CopyFromScreen(0, 0, kWidth, kHeight), K_FAIL);
}

// ---- through the engine -------------------------------------------------------------------

TEST_F(TextureDX81Test, TheEnginesTexturesLoadPicturesUpright) {
  TempDir dir;
  PngFixture png;
  png.width = 2;
  png.height = 2;
  // PNG rows are listed top first, unlike the raw images in the tests above, so the load has to
  // get the orientation right for both steps.
  png.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  // Top row red, green; bottom row blue, half-transparent white.
  png.rows = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  dir.Write("picture.png", WritePngBytes(png));
  C3DTexture* texture = rw_.engine->CreateTexture(TEXTURE_SHAREABLE, 0x52);
  ASSERT_NE(texture, nullptr);
  // The engine hands back the base type; the cast shows that this renderer made its own kind of
  // texture.
  ASSERT_NE(dynamic_cast<C3DTextureDX81*>(texture), nullptr);
  ASSERT_EQ(texture->LoadTextureFromFile(WideFromBytes(dir.File("picture.png")).c_str()), K_OK);
  EXPECT_EQ(texture->m_wBits, 32);
  // The picture's top left is red, so a load that turned it over would give blue here.
  EXPECT_EQ(texture->GetPixelColor(0.0f, 0.0f), 0xFFFF0000u);
  EXPECT_EQ(texture->GetPixelColor(0.5f, 0.0f), 0xFF00FF00u);
  EXPECT_EQ(texture->GetPixelColor(0.0f, 0.5f), 0xFF0000FFu);
  // The PNG's alpha of 128 arrives as 0x80 in the top byte.
  EXPECT_EQ(texture->GetPixelColor(0.5f, 0.5f), 0x80FFFFFFu);
  // The engine created this texture, so it is returned to the engine and not left to the fixture's
  // list.
  EXPECT_EQ(rw_.engine->ReleaseTexture(texture), K_OK);
}

}  // namespace
