// Direct3D 8 over GL: device lifecycle, reference counts, bad input, and pixels read back.
#include <d3dx8.h>

#include <cstring>
#include <functional>

#include "Direct3D8Fixture.h"

namespace {

// Clear ignores the write masks, whereas glClear obeys GL's, so the layer has to open them for the
// clear. Only colour is read back here; depth and stencil are covered by the return value alone.
TEST_F(Direct3D8Test, ClearFillsTheViewportWhateverTheWriteMasks) {
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL,
                           D3DCOLOR_XRGB(0x33, 0x66, 0x99), 1.0f, 0),
            D3D_OK);
  EXPECT_EQ(Pixel(0, 0), 0x336699u);
  EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), 0x336699u);

  // Right and bottom are exclusive: columns 10 to 19 and rows 5 to 14 turn red, and column 20 and
  // row 15 keep the first clear. The rectangle lies near the top, so rows counted from the bottom,
  // as GL counts them, would miss it.
  D3DRECT rect = {10, 5, 20, 15};
  ASSERT_EQ(device_->Clear(1, &rect, D3DCLEAR_TARGET, D3DCOLOR_XRGB(255, 0, 0), 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(10, 5), 0xFF0000u);
  EXPECT_EQ(Pixel(19, 14), 0xFF0000u);
  EXPECT_EQ(Pixel(9, 5), 0x336699u);
  EXPECT_EQ(Pixel(20, 14), 0x336699u);
  EXPECT_EQ(Pixel(10, 15), 0x336699u);
}

// A quad from (8, 8) to (24, 20) must fill columns 8 to 23 and rows 8 to 19. The two opposite
// corner pixels are checked inside, then one pixel beyond each of the four edges, so a shift of
// one pixel in either direction fails.
TEST_F(Direct3D8Test, VertexColouredScreenQuadCoversExactlyItsPixels) {
  Prepare2D();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  // D3DCOLOR is ARGB in a DWORD: distinct channels catch a swapped byte order.
  ScreenQuad(8, 8, 24, 20, D3DCOLOR_ARGB(255, 0x20, 0x80, 0xC0));
  ASSERT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(Pixel(8, 8), 0x2080C0u);
  EXPECT_EQ(Pixel(23, 19), 0x2080C0u);
  EXPECT_EQ(Pixel(7, 8), 0u);
  EXPECT_EQ(Pixel(24, 8), 0u);
  EXPECT_EQ(Pixel(8, 7), 0u);
  EXPECT_EQ(Pixel(8, 20), 0u);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Sixteen different texels are stretched to 4 x 4 pixels each, and the four corner pixels of each
// block must show the exact texel. Filtering between neighbours, a flipped image or a half-pixel
// shift would change at least one of them.
TEST_F(Direct3D8Test, TexturedQuadShowsEachTexelWithNearestFiltering) {
  Prepare2D();
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Red grows with x, green with y, and blue falls with both, from 200 down to 200 - 30 - 120
      // = 50, so no channel leaves 0 to 255 and no two texels are alike.
      DWORD texel = D3DCOLOR_ARGB(255, x * 60, y * 60, 200 - x * 10 - y * 40);
      // Rows are stepped by Pitch, not by 4 x 4 bytes, because the lock decides how far apart they
      // lie.
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
    }
  ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
  device_->SetTexture(0, texture);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  ScreenQuad(16, 8, 32, 24, 0xFFFFFFFF);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      DWORD want = (DWORD(x * 60) << 16) | (DWORD(y * 60) << 8) | DWORD(200 - x * 10 - y * 40);
      for (int dy : {0, 3})
        for (int dx : {0, 3}) {
          SCOPED_TRACE(testing::Message() << "texel " << x << "," << y << " +" << dx << "," << dy);
          // Texel (2, 1) covers columns 24 to 27 and rows 12 to 15 and is (120, 60, 140), so its
          // corner pixels read 0x783C8C.
          EXPECT_EQ(Pixel(16 + 4 * x + dx, 8 + 4 * y + dy), want);
        }
    }
  // The stage holds a reference of its own, so it has to let go first for the Release below to
  // return 0.
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

// Each case draws one 32 x 32 quad over a 16 x 16 white one on a grey clear, so a single draw
// shows the result over two backgrounds. Opaque cases expect the same colour twice; blended ones
// differ.
TEST_F(Direct3D8Test, StageCombinersAndBlending) {
  struct Case {
    const char* name;
    std::function<void(IDirect3DDevice8*)> setup;
    D3DCOLOR colour;
    DWORD onWhite, onGrey;  // over the white quad, over the clear colour
  };
  const Case cases[] = {
      {"diffuse without texture", [](IDirect3DDevice8*) {}, 0xFF8040C0, 0x8040C0, 0x8040C0},
      {"modulate by tfactor",
       [](IDirect3DDevice8* d) {
         // The case sets no operation and expects the product of the two arguments: 255 x 0.502 =
         // 128 and 128 x 0.502 = 64, giving 0x804000.
         d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
         d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
         d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
       },
       0xFFFF8000, 0x804000, 0x804000},
      {"multiply-add with complemented diffuse",
       [](IDirect3DDevice8* d) {
         // Arg0 + Arg1 x Arg2. On the first stage the current colour is the diffuse, so this is D
         // + 1 x (1 - D) = 1: red is 64 + 191 = 255. The factor is white only because the Reset
         // before each case undoes the grey set by the case above.
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
         d->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_CURRENT);
         d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);  // white
         d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
       },
       0xFF402000, 0xFFFFFF, 0xFFFFFF},
      {"alpha blend over white",
       [](IDirect3DDevice8* d) {
         // Source alpha is 128 / 255 = 0.502. Over white, green is 255 x 0.498 = 127; over the
         // grey 140, red is 128 + 70 = 198 and green 70, within the tolerance of 0xC54646.
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
         // The blend reads the alpha that leaves the stage, so the vertex alpha has to be selected
         // there.
         d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
       },
       0x80FF0000, 0xFF7F7F, 0xC54646},
      {"additive over white-grey",
       [](IDirect3DDevice8* d) {
         // Sums clamp at 255, so white stays white; over grey, 0x8C + 0x10 = 0x9C, 0x8C + 0x20 =
         // 0xAC and 0x8C + 0x30 = 0xBC.
         d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
         d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
         d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
       },
       0xFF102030, 0xFFFFFF, 0x9CACBC},
      {"alpha test rejects",
       [](IDirect3DDevice8* d) {
         // The quad's alpha 0x7F is one below the reference 0x80, so the test drops its pixels and
         // both backgrounds stay as they were.
         d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
         d->SetRenderState(D3DRS_ALPHAREF, 0x80);
         d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
         d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
       },
       0x7FFF0000, 0xFFFFFF, 0x8C8C8C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DPRESENT_PARAMETERS p = Params();
    ASSERT_EQ(device_->Reset(&p), D3D_OK);  // back to the default state
    Prepare2D();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0x8C, 0x8C, 0x8C), 1.0f, 0);
    // The white base has to replace the grey outright; a case that wants blending turns it on in
    // its setup, after this quad.
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    ScreenQuad(0, 0, 16, 16, 0xFFFFFFFF);  // the white the blends go over
    c.setup(device_);
    ScreenQuad(0, 0, 32, 32, c.colour);
    // Pixel (4, 4) lies in both quads, (20, 20) only in the larger one. Channels are compared one
    // by one with a tolerance of 2, since blending and modulation may round either way.
    for (auto [x, want] : {std::pair<int, DWORD>{4, c.onWhite}, {20, c.onGrey}}) {
      DWORD got = Pixel(x, x);
      for (int shift : {0, 8, 16}) {
        int g = int((got >> shift) & 0xFF), w = int((want >> shift) & 0xFF);
        EXPECT_NEAR(g, w, 2) << std::hex << got << " want " << want << " at " << x;
      }
    }
  }
}

// D3DCULL_CCW removes counter-clockwise triangles and keeps clockwise ones, and D3DCULL_CW does
// the reverse. GL counts y upwards, which turns a winding around, so a layer that maps the modes
// without allowing for it would swap the two results.
TEST_F(Direct3D8Test, CullModesCullTheWindingTheyName) {
  // Clockwise as seen on the screen (y grows downwards).
  ScreenVertex clockwise[3] = {{8, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                               {40, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                               {8, 40, 0.5f, 1, 0xFFFFFFFF, 0, 0}};
  // Swapping the last two corners reverses the winding and leaves the covered pixels the same, so
  // (12, 12) is inside both triangles.
  ScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
  struct Case {
    DWORD cull;
    bool clockwiseShown, counterShown;
  };
  for (const Case& c : {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CCW, true, false},
                        Case{D3DCULL_CW, false, true}}) {
    SCOPED_TRACE(c.cull);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, c.cull);
    device_->SetVertexShader(kScreenFvf);
    for (int which = 0; which < 2; ++which) {
      // Cleared before each triangle: under D3DCULL_CCW the clockwise one is shown first, and its
      // white would otherwise be taken for the culled one's.
      device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, which ? counter : clockwise,
                               sizeof(ScreenVertex));
      device_->SetVertexShader(kScreenFvf);
      bool shown = which ? c.counterShown : c.clockwiseShown;
      EXPECT_EQ(Pixel(12, 12), shown ? 0xFFFFFFu : 0u) << "counter-clockwise " << which;
    }
  }
}

TEST_F(Direct3D8Test, TransformedVerticesLandOnTheSamePixelsAndClipAtTheNearPlane) {
  Prepare2D();
  // The quads overlap and the nearer is drawn first, so it stays on top only if the depth test is
  // on.
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  const D3DMATRIX ortho = PixelProjection();
  device_->SetTransform(D3DTS_PROJECTION, &ortho);
  device_->SetVertexShader(kWorldFvf);
  auto quad = [&](float x0, float y0, float x1, float y1, float z, D3DCOLOR c) {
    WorldVertex v[4] = {{x0, y0, z, c, 0, 0}, {x1, y0, z, c, 1, 0}, {x0, y1, z, c, 0, 1},
                        {x1, y1, z, c, 1, 1}};
    return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(WorldVertex));
  };
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  ASSERT_EQ(quad(8, 8, 24, 20, 0.2f, 0xFF00FF00), D3D_OK);
  device_->SetVertexShader(kWorldFvf);
  ASSERT_EQ(quad(0, 0, 32, 32, 0.8f, 0xFFFF0000), D3D_OK);  // behind: hidden by depth
  device_->SetVertexShader(kWorldFvf);
  // Direct3D's clip volume starts at z = 0, GL's by default at z = -w. A quad only slightly before
  // the near plane falls between the two and would show if the depth range were not converted.
  ASSERT_EQ(quad(40, 0, 60, 20, -0.25f, 0xFF0000FF), D3D_OK);  // before the near plane
  EXPECT_EQ(Pixel(8, 8), 0x00FF00u);
  EXPECT_EQ(Pixel(23, 19), 0x00FF00u);
  EXPECT_EQ(Pixel(7, 8), 0xFF0000u);
  EXPECT_EQ(Pixel(24, 19), 0xFF0000u);
  EXPECT_EQ(Pixel(8, 20), 0xFF0000u);
  EXPECT_EQ(Pixel(50, 10), 0u);
}

// The buffer and the texture each hold one reference on the device. A level surface holds its
// texture instead, and so keeps the device only through it.
TEST_F(Direct3D8Test, ResourcesHoldTheDevice) {
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, kWorldFvf, D3DPOOL_SYSTEMMEM, &vb),
            D3D_OK);
  // A level count of 0 asks for the whole chain: 8, 4, 2 and 1 pixels wide, four levels. Level 2
  // is therefore 8 >> 2 = 2 wide.
  ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 4u);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  // One reference from the fixture, one each from the buffer and the texture, and this one make 4;
  // the level surface adds none.
  EXPECT_EQ(device_->AddRef(), 4u);
  EXPECT_EQ(device_->Release(), 3u);
  EXPECT_EQ(texture->Release(), 1u);  // the surface still holds it
  EXPECT_EQ(level->Release(), 0u);
  EXPECT_EQ(vb->Release(), 0u);
  // Back to the fixture's reference plus this one: releasing the level also let the texture go,
  // and with it the texture's hold on the device.
  EXPECT_EQ(device_->AddRef(), 2u);
  EXPECT_EQ(device_->Release(), 1u);
}

TEST_F(Direct3D8Test, BadInputFailsWithInvalidCall) {
  // Starts as a junk pointer, so the null check after the failed call proves that CreateTexture
  // clears its output.
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, &texture),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8L8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked;
  // The texture was created with one level, so level 1 does not exist.
  EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  // The right edge 9 is one past the 8-pixel width; the other edges are within bounds, so this
  // alone must make the lock fail.
  RECT outside = {4, 4, 9, 8};
  EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
  texture->Release();

  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(WorldVertex), 0, kWorldFvf, D3DPOOL_SYSTEMMEM,
                                        &vb),
            D3D_OK);
  BYTE* data = nullptr;
  // The buffer holds 4 x 24 = 96 bytes, so a lock of 200 runs past its end.
  EXPECT_EQ(vb->Lock(0, 200, &data, 0), D3DERR_INVALIDCALL);
  device_->SetStreamSource(0, vb, sizeof(WorldVertex));
  device_->SetVertexShader(kWorldFvf);
  // A strip of n triangles reads n + 2 vertices: two need exactly the four there are, three need a
  // fifth. The list below starts at vertex 2 and would read 2, 3 and 4, again one too many.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 3), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1), D3DERR_INVALIDCALL);

  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_SYSTEMMEM, &ib), D3D_OK);
  // A size of 0 locks the whole buffer, here 12 bytes or six 16-bit indices.
  ASSERT_EQ(ib->Lock(0, 0, &data, 0), D3D_OK);
  const uint16_t indices[6] = {0, 1, 2, 2, 1, 4};  // 4 is past the four vertices
  std::memcpy(data, indices, sizeof indices);
  ib->Unlock();
  device_->SetIndices(ib, 0);
  // The indices actually read decide. One triangle reads 0, 1, 2 and passes; two also read the 4
  // and fail. Starting at index 3, two triangles would need indices 3 to 8 of a buffer that has
  // six.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3D_OK);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2), D3DERR_INVALIDCALL);
  // The base is added to every index: with 1 the first triangle reads vertices 1, 2 and 3 and
  // still fits, with 2 it reads 2, 3 and 4 and does not.
  device_->SetIndices(ib, 1);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3D_OK);
  device_->SetIndices(ib, 2);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1), D3DERR_INVALIDCALL);
  device_->SetIndices(nullptr, 0);
  device_->SetStreamSource(0, nullptr, 0);
  ib->Release();
  vb->Release();
}

TEST_F(Direct3D8Test, ScriptedLossAndResetAnswersInOrder) {
  // Scripted answers are handed out one per call, in order. Once they are used up the device
  // answers normally, as the second Reset and the last TestCooperativeLevel show.
  host::test::ScriptCooperativeLevel({D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET});
  host::test::ScriptDeviceReset({D3DERR_INVALIDCALL});
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  D3DPRESENT_PARAMETERS p = Params();
  EXPECT_EQ(device_->Reset(&p), D3DERR_INVALIDCALL);
  // Set to something other than the default after the failed Reset, so the value read below can
  // only come from the Reset that succeeds.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  EXPECT_EQ(device_->Reset(&p), D3D_OK);
  DWORD cull = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, DWORD(D3DCULL_CCW));  // Reset puts the defaults back
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
}

TEST_F(Direct3D8Test, CreateDeviceScriptedFailureAndUnsupportedTypes) {
  host::test::ScriptCreateDevice([](int type, DWORD flags) {
    return type == D3DDEVTYPE_HAL && (flags & D3DCREATE_HARDWARE_VERTEXPROCESSING)
               ? D3DERR_NOTAVAILABLE
               : D3D_OK;
  });
  D3DPRESENT_PARAMETERS p = Params();
  IDirect3DDevice8* second = nullptr;
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                               &p, &second),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(second, nullptr);
  // The script would answer D3D_OK for this device type, so the refusal has to come from
  // CreateDevice itself.
  EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_SW, window_, 0, &p, &second), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE),
            D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_A4R4G4B4, D3DFMT_A4R4G4B4, TRUE),
            D3DERR_NOTAVAILABLE);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(d3d_->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_GT(mode.Width, 0u);
  ASSERT_GT(d3d_->GetAdapterModeCount(0), 0u);
  // Modes count from 0, so the count itself is the first index out of range.
  EXPECT_EQ(d3d_->EnumAdapterModes(0, d3d_->GetAdapterModeCount(0), &mode), D3DERR_INVALIDCALL);
  D3DCAPS8 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  // With this bit clear, textures need not have sides that are powers of two.
  EXPECT_EQ(caps.TextureCaps & D3DPTEXTURECAPS_POW2, 0u);
  EXPECT_GE(caps.MaxTextureWidth, 1024u);
}

// Between Begin and End the setters write to the block and leave the device alone. Apply copies
// the block to the device; Capture goes the other way, refreshing only the states the block
// already holds.
TEST_F(Direct3D8Test, StateBlocksRecordCaptureAndApply) {
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  DWORD token = 0;
  ASSERT_EQ(device_->EndStateBlock(&token), D3D_OK);
  DWORD value = 0;
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, 0u);  // recording does not change the device
  ASSERT_EQ(device_->ApplyStateBlock(token), D3D_OK);
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, 1u);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // The block's TRUE is replaced by the device's FALSE. The device is then set to TRUE again, so
  // reading 0 after the apply shows that the block holds the captured value.
  ASSERT_EQ(device_->CaptureStateBlock(token), D3D_OK);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->ApplyStateBlock(token);
  device_->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(device_->DeleteStateBlock(token), D3D_OK);
  EXPECT_EQ(device_->ApplyStateBlock(token), D3DERR_INVALIDCALL);
}

// A mesh's block carries its light switches; a frame's own switching must not outlast it.
TEST_F(Direct3D8Test, StateBlocksCarryLightSwitches) {
  // Switching a light, even off, makes it known to the device, so GetLightEnable can answer for
  // light 0 below.
  ASSERT_EQ(device_->LightEnable(0, FALSE), D3D_OK);
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  device_->LightEnable(0, TRUE);
  device_->LightEnable(1, FALSE);
  DWORD token = 0;
  ASSERT_EQ(device_->EndStateBlock(&token), D3D_OK);
  BOOL on = TRUE;
  ASSERT_EQ(device_->GetLightEnable(0, &on), D3D_OK);
  EXPECT_FALSE(on);  // recording does not change the device
  // Light 1 has been switched only inside the recording, so the device must not know it yet.
  EXPECT_EQ(device_->GetLightEnable(1, &on), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->ApplyStateBlock(token), D3D_OK);
  device_->GetLightEnable(0, &on);
  EXPECT_TRUE(on);
  device_->LightEnable(0, FALSE);
  // The block now holds light 0 as off in place of the recorded on, and applying it must undo the
  // switch made on the next line.
  ASSERT_EQ(device_->CaptureStateBlock(token), D3D_OK);
  device_->LightEnable(0, TRUE);
  device_->ApplyStateBlock(token);
  device_->GetLightEnable(0, &on);
  EXPECT_FALSE(on);
  device_->DeleteStateBlock(token);
}

// A block replays its texture long after recording it: it must keep the texture alive until
// it lets it go, whatever the program did with its own reference meanwhile.
TEST_F(Direct3D8Test, StateBlocksHoldTheirTexturesUntilDeleted) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const DWORD texel = 0xFF20A040;
  std::memcpy(locked.pBits, &texel, 4);
  texture->UnlockRect(0);

  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  // While recording, this binds the texture in the block and not on the device's stage, so it adds
  // one reference, not two.
  device_->SetTexture(0, texture);
  DWORD recorded = 0;
  ASSERT_EQ(device_->EndStateBlock(&recorded), D3D_OK);
  EXPECT_EQ(texture->AddRef(), 3u);  // the program's, the block's and this one
  texture->Release();
  // A captured block takes a reference on what it captures and gives back what it held.
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  // Recording an empty stage makes the block carry this stage's texture without holding one yet;
  // the capture below fills it in.
  device_->SetTexture(0, nullptr);
  DWORD captured = 0;
  ASSERT_EQ(device_->EndStateBlock(&captured), D3D_OK);
  device_->SetTexture(0, texture);
  ASSERT_EQ(device_->CaptureStateBlock(captured), D3D_OK);
  // The device's own reference goes, so the count of 4 is the program's, one from each block and
  // the AddRef itself.
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(texture->AddRef(), 4u);
  texture->Release();
  ASSERT_EQ(device_->DeleteStateBlock(captured), D3D_OK);
  // Deleting the captured block left two holders; this gives up the program's. From here on the
  // pointer is valid only while the block or the stage holds the texture.
  EXPECT_EQ(texture->Release(), 1u);  // only the recorded block holds it now

  Prepare2D();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  ASSERT_EQ(device_->ApplyStateBlock(recorded), D3D_OK);
  ScreenQuad(0, 0, 4, 4, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(1, 1), 0x20A040u);
  // Applying the block gave the stage its own reference, so the texture outlives the block. The
  // SetTexture(0, nullptr) at the end drops the last one, and the pointer must not be used after
  // it.
  ASSERT_EQ(device_->DeleteStateBlock(recorded), D3D_OK);
  IDirect3DBaseTexture8* bound = texture;  // now held by the device's stage alone
  EXPECT_EQ(bound->AddRef(), 2u);
  bound->Release();
  device_->SetTexture(0, nullptr);
}

TEST_F(Direct3D8Test, TextureFormatsUploadAsTheirColours) {
  struct Case {
    D3DFORMAT format;
    // Multi-byte texels are stored low byte first: {0x0F, 0xF8} is 0xF80F, which splits into a 15,
    // r 8, g 0, b 15. A 4-bit channel widens by 17, so 8 becomes 136 = 0x88.
    std::vector<BYTE> texel;  // as it lies in memory
    DWORD want;               // drawn over the clear colour 0x000000 without blending
  };
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, {0x30, 0x60, 0x90, 0xFF}, 0x906030},
      {D3DFMT_X8R8G8B8, {0x30, 0x60, 0x90, 0x00}, 0x906030},
      {D3DFMT_R5G6B5, {0x1F, 0xF8}, 0xFF00FF},            // red 31, green 0, blue 31
      {D3DFMT_A4R4G4B4, {0x0F, 0xF8}, 0x8800FF},          // a 15, r 8, g 0, b 15
      {D3DFMT_A1R5G5B5, {0x1F, 0x80}, 0x0000FF},          // opaque blue
      {D3DFMT_L8, {0x40}, 0x404040},
      {D3DFMT_A8L8, {0xC0, 0xFF}, 0xC0C0C0},              // luminance, then alpha
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Prepare2D();
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // All four texels get the same bytes, so the pixel checked does not depend on filtering. Rows
    // go by Pitch, which matters for the one- and two-byte formats, whose rows are only 2 or 4
    // bytes of texels.
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * c.texel.size(),
                    c.texel.data(), c.texel.size());
    texture->UnlockRect(0);
    device_->SetTexture(0, texture);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ScreenQuad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(3, 3), c.want);
    device_->SetTexture(0, nullptr);
    texture->Release();
  }
}

// Copies the screen into a texture of half its size and draws that back. GL stores rows bottom up,
// so a copy that did not allow for it would have its red quarter at the bottom left instead of the
// top left.
TEST_F(Direct3D8Test, ScreenCopiedIntoATextureShowsUprightAndScaled) {
  Prepare2D();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
  ScreenQuad(0, 0, kWidth / 2, kHeight / 2, 0xFFFF0000);  // red top-left quarter
  IDirect3DTexture8* copy = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device_, kWidth / 2, kHeight / 2, 1, 0, D3DFMT_X8R8G8B8,
                              D3DPOOL_MANAGED, &copy),
            D3D_OK);
  IDirect3DSurface8* target = nullptr;
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(&target), D3D_OK);
  ASSERT_EQ(copy->GetSurfaceLevel(0, &level), D3D_OK);
  // One pixel wider than the render target: the source rectangle has to lie within the surface,
  // and is refused rather than clipped.
  RECT bad = {0, 0, kWidth + 1, kHeight};
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, target, nullptr, &bad,
                                       D3DX_FILTER_TRIANGLE, 0),
            D3DERR_INVALIDCALL);
  // Null rectangles stand for the whole surfaces, so the full screen is scaled down to half size
  // in each direction.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, target, nullptr, nullptr,
                                       D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER, 0),
            D3D_OK);
  // GetRenderTarget and GetSurfaceLevel both returned references that the caller has to give back.
  target->Release();
  level->Release();

  // The copy, at half size, drawn one texel per pixel in the bottom-right corner.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  device_->SetTexture(0, copy);
  ScreenQuad(kWidth / 2, kHeight / 2, kWidth, kHeight, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(kWidth / 2 + 2, kHeight / 2 + 2), 0xFF0000u);
  // Red fills a quarter of the screen's width and height in the copy. This is its last pixel; the
  // next two checks find blue one column to the right and one row below, which pins the scale
  // exactly.
  EXPECT_EQ(Pixel(kWidth / 2 + kWidth / 4 - 1, kHeight / 2 + kHeight / 4 - 1), 0xFF0000u);
  EXPECT_EQ(Pixel(kWidth / 2 + kWidth / 4, kHeight / 2 + 2), 0x0000FFu);
  EXPECT_EQ(Pixel(kWidth / 2 + 2, kHeight / 2 + kHeight / 4), 0x0000FFu);
  EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), 0x0000FFu);
  device_->SetTexture(0, nullptr);
  copy->Release();
}

TEST_F(Direct3D8Test, EachVertexFormatReadsItsColourAndTexCoordsAtTheirOffsets) {
  struct Case {
    DWORD fvf;
    // Offsets add up in the fixed order of the format: position 12 bytes (16 with rhw), normal 12,
    // diffuse 4, specular 4, then 8 for each coordinate set. With normal and specular the diffuse
    // is at 24 and the sets at 32 and 40.
    UINT stride, diffuse, uv;  // byte offsets; uv is the set the stage reads
    DWORD coordIndex;
  };
  const Case cases[] = {
      {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24, 12, 16, 0},
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, 40, 24, 32, 0},
      // The same with two sets, read from the second.
      {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2, 48, 24, 40, 1},
      {D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28, 16, 20, 0},
  };
  // A 2 x 1 texture: green on the left, white on the right.
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  const DWORD texels[2] = {0xFF00FF00, 0xFFFFFFFF};
  std::memcpy(locked.pBits, texels, sizeof texels);
  texture->UnlockRect(0);
  const D3DMATRIX ortho = PixelProjection();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fvf);
    Prepare2D();
    device_->SetTransform(D3DTS_PROJECTION, &ortho);
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.coordIndex);
    std::vector<BYTE> vertices(4 * c.stride, 0);
    const float corners[4][2] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    for (int i = 0; i < 4; ++i) {
      BYTE* v = vertices.data() + i * c.stride;
      // Four floats are copied for every format. Where the position has only three, the fourth
      // lands on the diffuse, which is written next, or on the normal's x; so the position has to
      // go first.
      float position[4] = {corners[i][0], corners[i][1], 0.5f, 1.0f};
      std::memcpy(v, position, sizeof position);
      DWORD colour = 0xFFFF00FF;  // magenta: times green gives black, times white magenta
      std::memcpy(v + c.diffuse, &colour, 4);
      // Every set but the one read points at the green texel.
      for (UINT at = c.diffuse + 4; at + 8 <= c.stride; at += 4) {
        // A quarter across is the middle of the left texel of two. The fill also runs over the
        // specular where there is one, and stops 4 bytes short of the end, which the set written
        // below covers.
        float green = 0.25f;
        std::memcpy(v + at, &green, 4);
      }
      // Written after the fill, since that would overwrite it. Read from a wrong offset or set,
      // the coordinates give green, and green times magenta is black.
      float uv[2] = {0.75f, 0.5f};  // the white texel
      std::memcpy(v + c.uv, uv, sizeof uv);
    }
    // A dark grey, so that a quad that is not drawn (0x101010) can be told from one that read the
    // wrong texel (0x000000).
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0x10, 0x10, 0x10), 1.0f, 0);
    ASSERT_EQ(device_->SetVertexShader(c.fvf), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), c.stride), D3D_OK);
    EXPECT_EQ(Pixel(8, 8), 0xFF00FFu);
  }
  device_->SetTexture(0, nullptr);
  texture->Release();
}

// The texture is filled once, before the window goes, and not written again, so its colour after
// the Reset has to come from what the managed pool kept.
TEST_F(Direct3D8Test, ResetMovesToARecreatedWindowAndKeepsTextures) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3D_OK);
  D3DLOCKED_RECT locked;
  texture->LockRect(0, &locked, nullptr, 0);
  const DWORD texel = 0xFF123456;
  std::memcpy(locked.pBits, &texel, 4);
  texture->UnlockRect(0);
  Prepare2D();
  device_->SetTexture(0, texture);
  ScreenQuad(0, 0, 4, 4, 0xFFFFFFFF);  // uploads it

  ASSERT_TRUE(DestroyWindow(window_));
  // With its window gone the device cannot present, and has to report that as an error; Reset with
  // a new window makes Present work again.
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
  window_ = Create(WS_POPUP, kWidth, kHeight);
  D3DPRESENT_PARAMETERS p = Params();
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  // The successful Reset put the states back to their defaults, so the 2D set-up and the texture
  // are set anew before drawing.
  Prepare2D();
  device_->SetTexture(0, texture);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0);
  EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
  ScreenQuad(0, 0, 4, 4, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(1, 1), 0x123456u);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(Direct3D8Test, ShaderAssemblyFailsAndPixelShaderZeroIsAccepted) {
  // A junk value again, so the null check shows that a failed assembly clears its output. The
  // source passed is well formed up to its version line, yet assembly is expected to fail.
  ID3DXBuffer* compiled = reinterpret_cast<ID3DXBuffer*>(1);
  const char text[] = "ps.1.1\n";
  EXPECT_TRUE(FAILED(D3DXAssembleShader(text, sizeof text, 0, nullptr, &compiled, nullptr)));
  EXPECT_EQ(compiled, nullptr);
  EXPECT_TRUE(FAILED(D3DXAssembleShaderFromFileW(u"missing.psh", 0, nullptr, &compiled, nullptr)));
  // Handle 0 means no pixel shader, which leaves the texture stages in charge; 7 is a handle that
  // no call here has created.
  EXPECT_EQ(device_->SetPixelShader(0), D3D_OK);
  EXPECT_EQ(device_->SetPixelShader(7), D3DERR_INVALIDCALL);
}

}  // namespace
