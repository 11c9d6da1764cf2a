// Consecutive draws that share every state go to GL as one draw, in their order and with the
// pixels they had apart; a draw after any change is drawn on its own. Clears clear what the
// device has and the call asks for.
#include <functional>

#include "Direct3D8Fixture.h"

namespace {

class Direct3D8BatchTest : public Direct3D8Test {
 protected:
  void SetUp() override {
    Direct3D8Test::SetUp();
    PrepareBlend(nullptr);
  }

  // Screen quads blended by their vertex alpha, modulating the texture when there is one.
  void PrepareBlend(IDirect3DBaseTexture8* texture) {
    Prepare2D();
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device_->SetTexture(0, texture);
  }

  // A list of two triangles, as the renderer draws its screen quads.
  void ListQuad(float x0, float y0, float x1, float y1, D3DCOLOR colour) {
    const ScreenVertex v[6] = {{x0, y0, 0.5f, 1, colour, 0, 0}, {x1, y0, 0.5f, 1, colour, 1, 0},
                               {x0, y1, 0.5f, 1, colour, 0, 1}, {x0, y1, 0.5f, 1, colour, 0, 1},
                               {x1, y0, 0.5f, 1, colour, 1, 0}, {x1, y1, 0.5f, 1, colour, 1, 1}};
    ASSERT_EQ(device_->SetVertexShader(kScreenFvf), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ScreenVertex)), D3D_OK);
  }

  unsigned GlDraws() { return host::test::GlDrawCount(device_); }
};

// Red, then green at half alpha, then blue at a quarter over black, overlapping in a strip of
// pixels: each blend takes the one before, so their order shows. Over black: red 255; green
// over red (0.5 x 255 + 0.5 x (255, 0, 0)) = (128, 128, 0); blue a quarter over that
// (0.75 x (128, 128, 0) + 0.25 x (0, 0, 255)) = (96, 96, 64).
TEST_F(Direct3D8BatchTest, DrawsThatShareEveryStateGoOutAsOneInTheirOrder) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  const unsigned before = GlDraws();
  ListQuad(0, 0, 30, 16, 0xFFFF0000);
  ListQuad(10, 0, 40, 16, 0x8000FF00);
  ListQuad(20, 0, 50, 16, 0x400000FF);
  EXPECT_EQ(GlDraws() - before, 1u);
  EXPECT_EQ(Pixel(5, 8), 0xFF0000u);
  EXPECT_TRUE(Near(Pixel(15, 8), 0x808000, 1)) << std::hex << Pixel(15, 8);
  EXPECT_TRUE(Near(Pixel(25, 8), 0x606040, 2)) << std::hex << Pixel(25, 8);
  EXPECT_TRUE(Near(Pixel(45, 8), 0x000040, 1)) << std::hex << Pixel(45, 8);

  // The same three drawn one by one, each after a change that does not show, give the same
  // pixels.
  const std::vector<BYTE> merged = host::test::ReadBackBuffer(device_, nullptr, nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  const D3DCOLOR colours[3] = {0xFFFF0000, 0x8000FF00, 0x400000FF};
  for (int i = 0; i < 3; ++i) {
    device_->SetRenderState(D3DRS_ALPHAREF, DWORD(i));  // no alpha test reads it
    ListQuad(10.0f * i, 0, 10.0f * i + 30, 16, colours[i]);
  }
  EXPECT_EQ(host::test::ReadBackBuffer(device_, nullptr, nullptr), merged);
}

// Between two draws of the same quad, one change of what the second depends on; each case
// says whether the two may go out as one draw.
TEST_F(Direct3D8BatchTest, DrawsWithAnyDifferingStateAreNotMerged) {
  IDirect3DTexture8* red = MakeTexture(1, 1, {{0xFFFF0000}});
  IDirect3DTexture8* green = MakeTexture(1, 1, {{0xFF00FF00}});
  ASSERT_TRUE(red && green);
  D3DMATRIX moved = {};
  moved._11 = moved._22 = moved._33 = moved._44 = 1.0f;
  moved._41 = 2.0f;
  struct Case {
    const char* name;
    std::function<void(IDirect3DDevice8*)> change;
    bool merged;
  };
  const Case cases[] = {
      {"nothing", [](IDirect3DDevice8*) {}, true},
      {"a render state set to its value", [](IDirect3DDevice8* d) { d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA); },
       true},
      {"the texture unset and set again",
       [&](IDirect3DDevice8* d) {
         d->SetTexture(0, nullptr);
         d->SetTexture(0, red);
       },
       true},
      {"a render state", [](IDirect3DDevice8* d) { d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE); }, false},
      {"the texture factor", [](IDirect3DDevice8* d) { d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080); }, false},
      {"the alpha reference", [](IDirect3DDevice8* d) { d->SetRenderState(D3DRS_ALPHAREF, 7); }, false},
      {"a stage state", [](IDirect3DDevice8* d) { d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP); },
       false},
      {"another texture", [&](IDirect3DDevice8* d) { d->SetTexture(0, green); }, false},
      {"the texture's texels",
       [&](IDirect3DDevice8*) {
         D3DLOCKED_RECT locked;
         red->LockRect(0, &locked, nullptr, 0);
         red->UnlockRect(0);
       },
       false},
      {"a transform", [&](IDirect3DDevice8* d) { d->SetTransform(D3DTS_WORLD, &moved); }, false},
      {"a texture transform", [&](IDirect3DDevice8* d) { d->SetTransform(D3DTS_TEXTURE0, &moved); }, false},
      {"the viewport",
       [](IDirect3DDevice8* d) {
         D3DVIEWPORT8 viewport = {0, 0, 32, 32, 0.0f, 1.0f};
         d->SetViewport(&viewport);
       },
       false},
      {"the material",
       [](IDirect3DDevice8* d) {
         D3DMATERIAL8 material = {};
         material.Power = 2.0f;
         d->SetMaterial(&material);
       },
       false},
      {"a light switched on", [](IDirect3DDevice8* d) { d->LightEnable(3, TRUE); }, false},
      {"a state block that changes a state",
       [](IDirect3DDevice8* d) {
         DWORD token = 0;
         d->BeginStateBlock();
         d->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MAX);
         d->EndStateBlock(&token);
         d->ApplyStateBlock(token);
         d->DeleteStateBlock(token);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DPRESENT_PARAMETERS p = Params();
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    PrepareBlend(red);
    const unsigned before = GlDraws();
    ListQuad(0, 0, 16, 16, 0xFFFFFFFF);
    c.change(device_);
    ListQuad(16, 0, 32, 16, 0xFFFFFFFF);
    EXPECT_EQ(GlDraws() - before, c.merged ? 1u : 2u);
  }
  // Another vertex format, and a strip, are never joined to a list.
  PrepareBlend(red);
  unsigned before = GlDraws();
  ListQuad(0, 0, 16, 16, 0xFFFFFFFF);
  const WorldVertex world[3] = {{0, 0, 0.5f, 0xFFFFFFFF, 0, 0}, {1, 0, 0.5f, 0xFFFFFFFF, 0, 0}, {0, 1, 0.5f, 0xFFFFFFFF, 0, 0}};
  device_->SetVertexShader(kWorldFvf);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, world, sizeof(WorldVertex));
  EXPECT_EQ(GlDraws() - before, 2u);
  before = GlDraws();
  ListQuad(0, 0, 16, 16, 0xFFFFFFFF);
  ScreenQuad(16, 0, 32, 16, 0xFFFFFFFF);  // a strip
  EXPECT_EQ(GlDraws() - before, 2u);
  device_->SetTexture(0, nullptr);
  red->Release();
  green->Release();
}

// The device has a 24-bit depth buffer with 8 bits of stencil; without its depth buffer, or
// with one that has no stencil, a clear of what is not there fails as on D3D. A depth clear
// of the whole target takes effect for the first draw that tests depth.
TEST_F(Direct3D8BatchTest, ClearsClearWhatTheDeviceHasAndTheCallAsksFor) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  ScreenQuad(0, 0, 16, 16, 0xFFFF0000, 0.6f);  // behind the cleared depth: hidden
  ScreenQuad(16, 0, 32, 16, 0xFF00FF00, 0.4f);
  EXPECT_EQ(Pixel(8, 8), 0u);
  EXPECT_EQ(Pixel(24, 8), 0x00FF00u);
  // A clear of the colour alone keeps the depth drawn.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  ScreenQuad(16, 0, 32, 16, 0xFF0000FF, 0.45f);
  EXPECT_EQ(Pixel(24, 8), 0u);

  for (const auto& [autoDepth, format] : {std::pair<BOOL, D3DFORMAT>{FALSE, D3DFMT_D24S8}, {TRUE, D3DFMT_D16}}) {
    D3DPRESENT_PARAMETERS p = Params();
    p.EnableAutoDepthStencil = autoDepth;
    p.AutoDepthStencilFormat = format;
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), autoDepth ? D3D_OK : D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
  }
}

}  // namespace
