// The Direct3D 8 layer under the meshes, driven on the engine's own device: fog, perspective
// on pre-transformed vertices, scaled points, and the state a run of draws must not lose.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RendererHarness.h"
#include "SharedInfos.h"
#include "render/3DEngine.h"
#include "render_d3d8/3DObjectDX81.h"
#include "render_d3d8/DeviceInfosDX81.h"

namespace {

// The tests work out pixel positions from this size: the point at the centre lands on 32, and
// 0.125 of the height is 8 pixels. Changing it moves those expected values.
constexpr int kSize = 64;

// The device reads this struct as raw bytes through kScreenFvf, so the fields must keep the fixed
// Direct3D order: position and rhw at 0, colour at 16, texture coordinates at 20, 28 bytes in all.
// A reordered or added field would shift what the device reads.
struct ScreenVertex {  // XYZRHW | DIFFUSE | TEX1
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Packed to 16 bytes, with the colour at offset 12, to match the format set in the point test.
struct PointVertex {  // XYZ | DIFFUSE
  float x, y, z;
  D3DCOLOR colour;
};

// Float render states travel through a DWORD parameter as their bit pattern. A plain cast would
// convert the value instead: 1.0f must arrive as 0x3F800000, not as 1.
DWORD Bits(float f) {
  DWORD b;
  std::memcpy(&b, &f, 4);
  return b;
}

// A test calls Begin, draws, calls End, and only then asks At for pixels, because End fills the
// copy of the frame that At reads. The device belongs to the engine and is only borrowed here,
// while the textures belong to the fixture.
class ObjectDX81LayerTest : public ::testing::Test {
 protected:
  // Puts the device into a known plain state, so that a test sets just the states it is about. A
  // failed ASSERT leaves this method early and gtest skips the test body but still runs TearDown,
  // which must therefore cope with a null d_.
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(rw_, RendererKind::DX81, kSize, kSize));
    d_ = static_cast<DeviceInfosDX81*>(rw_.engine->m_pSharedInfos->m_p3DDeviceInfos)->m_pDevice;
    ASSERT_NE(d_, nullptr);
    d_->SetRenderState(D3DRS_LIGHTING, FALSE);
    d_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d_->SetRenderState(D3DRS_ZENABLE, FALSE);
    d_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d_->SetRenderState(D3DRS_FOGENABLE, FALSE);
    // Stage 0 multiplies texel by vertex colour, so a white quad shows its texture unchanged and a
    // white texel shows the vertex colour. The fog test draws with no texture bound and still
    // expects white, so an unbound stage must not darken the result.
    d_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Point sampling keeps the edge between two texels sharp. Linear filtering would blend around
    // it and break the exact black and white comparisons.
    d_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    d_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    d_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    d_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    d_->SetTexture(0, nullptr);
  }
  // The texture is unbound first so that the device no longer refers to it, then the textures go,
  // and the window and engine last, since the textures were made by that device.
  void TearDown() override {
    if (d_) d_->SetTexture(0, nullptr);
    for (IDirect3DTexture8* t : textures_) t->Release();
    CloseRenderer(rw_);
  }

  // Clears to black, so a pixel that no quad covers reads as 0 in the checks.
  void Begin() {
    d_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    d_->BeginScene();
  }
  // Copies the frame while the scene is still open. The copy stays valid for At until the next End
  // overwrites it.
  void End() {
    frame_ = ReadFrame(rw_, &w_, &h_);
    d_->EndScene();
  }
  // The result is compared with 24-bit values: the clear colour 0xFF000000 is expected as 0, so
  // alpha plays no part.
  DWORD At(int x, int y) const { return FramePixel(frame_, w_, x, y); }

  // A texture of `width` x 1 texels, ARGB.
  IDirect3DTexture8* Texture(const std::vector<DWORD>& texels) {
    IDirect3DTexture8* t = nullptr;
    if (d_->CreateTexture((UINT)texels.size(), 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t) != D3D_OK) return nullptr;
    // The texture has a single row and a single level, so one copy of 4 bytes per texel fills it
    // and the row pitch of the lock does not matter. With more rows it would.
    D3DLOCKED_RECT locked;
    t->LockRect(0, &locked, nullptr, 0);
    std::memcpy(locked.pBits, texels.data(), texels.size() * 4);
    t->UnlockRect(0);
    textures_.push_back(t);
    return t;
  }

  // Draws a rectangle as a two-triangle strip in the order top left, top right, bottom left,
  // bottom right, with u running from 0 at the left to 1 at the right. Different rhw values on the
  // two sides tilt it in depth for the perspective test. The ASSERT inside only leaves this
  // helper; the calling test records the failure and goes on.
  void Quad(float x0, float y0, float x1, float y1, float z, D3DCOLOR colour, float rhwLeft = 1.0f,
            float rhwRight = 1.0f) {
    ScreenVertex v[4] = {{x0, y0, z, rhwLeft, colour, 0, 0},
                         {x1, y0, z, rhwRight, colour, 1, 0},
                         {x0, y1, z, rhwLeft, colour, 0, 1},
                         {x1, y1, z, rhwRight, colour, 1, 1}};
    // In Direct3D 8 a vertex format code passed as the shader handle selects the fixed pipeline.
    // It is set on each call because other tests select other formats.
    d_->SetVertexShader(kScreenFvf);
    ASSERT_EQ(d_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ScreenVertex)), D3D_OK);
  }

  // Compares blue, green and red separately and ignores alpha. With a tolerance of 3, 0x9B9BFF
  // matches 0x9D9BFF, but one channel that is 4 off fails the whole pixel.
  static bool Near(DWORD actual, DWORD expected, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8) {
      int a = (int)(actual >> shift) & 0xFF, e = (int)(expected >> shift) & 0xFF;
      if (a - e > tolerance || e - a > tolerance) return false;
    }
    return true;
  }

  RendererWindow rw_;
  IDirect3DDevice8* d_ = nullptr;
  std::vector<IDirect3DTexture8*> textures_;
  std::vector<BYTE> frame_;
  int w_ = 0, h_ = 0;
};

// Linear fog from 0 to 1 keeps 1 - z of the quad's colour. At depth 0.25, white over blue fog
// keeps 0.75 x 255 = 191 = 0xBF in red and green, at 0.75 it keeps 64 = 0x40, and blue stays 0xFF
// because both colours have it full.
TEST_F(ObjectDX81LayerTest, FogMixesTowardsTheFogColourWithDepth) {
  struct Case {
    const char* name;
    DWORD enable, tableMode, vertexMode;
    float density;
    DWORD nearPixel, farPixel;  // quads at depth 0.25 and 0.75
  } cases[] = {
      {"off", FALSE, D3DFOG_LINEAR, D3DFOG_NONE, 1.0f, 0xFFFFFF, 0xFFFFFF},
      {"linear table", TRUE, D3DFOG_LINEAR, D3DFOG_NONE, 1.0f, 0xBFBFFF, 0x4040FF},
      {"linear vertex", TRUE, D3DFOG_NONE, D3DFOG_LINEAR, 1.0f, 0xBFBFFF, 0x4040FF},
      // exp(-2 x 0.25) = 0.61, exp(-2 x 0.75) = 0.22
      {"exp", TRUE, D3DFOG_EXP, D3DFOG_NONE, 2.0f, 0x9B9BFF, 0x3939FF},
      // Neither mode and no specular alpha: nothing to fog by.
      {"none", TRUE, D3DFOG_NONE, D3DFOG_NONE, 1.0f, 0xFFFFFF, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All fog states are set again for each case, since the device keeps those of the case before.
    // The "off" case leaves a linear table mode in place, which shows that the enable flag alone
    // switches fog off.
    d_->SetRenderState(D3DRS_FOGENABLE, c.enable);
    d_->SetRenderState(D3DRS_FOGTABLEMODE, c.tableMode);
    d_->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertexMode);
    d_->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    d_->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
    d_->SetRenderState(D3DRS_FOGEND, Bits(1.0f));
    d_->SetRenderState(D3DRS_FOGDENSITY, Bits(c.density));
    Begin();
    Quad(4, 4, 28, 28, 0.25f, 0xFFFFFFFF);
    Quad(36, 4, 60, 28, 0.75f, 0xFFFFFFFF);
    End();
    EXPECT_TRUE(Near(At(16, 16), c.nearPixel, 3)) << std::hex << At(16, 16);
    EXPECT_TRUE(Near(At(48, 16), c.farPixel, 3)) << std::hex << At(48, 16);
    // A pixel below both quads stays black: fog colours what is drawn, not the cleared background.
    EXPECT_EQ(At(32, 40), 0u);
  }
}

TEST_F(ObjectDX81LayerTest, PreTransformedVerticesInterpolatePerspectiveCorrectly) {
  // Black then white texel; the right edge lies four times as far as the left one, so the
  // texel edge (u = 0.5) is at 80% of the width, not the middle.
  IDirect3DTexture8* t = Texture({0xFF000000, 0xFFFFFFFF});
  ASSERT_NE(t, nullptr);
  d_->SetTexture(0, t);
  Begin();
  // The device interpolates u/w and 1/w, so u = 0.25s / (1 - 0.75s) at the fraction s of the
  // width. That reaches 0.5 at s = 0.8, which is x = 32 of 40. Plain linear mapping would put the
  // edge at x = 20 and make pixel 26 white.
  Quad(0, 8, 40, 24, 0.5f, 0xFFFFFFFF, 1.0f, 0.25f);
  End();
  EXPECT_EQ(At(26, 16), 0x000000u);
  EXPECT_EQ(At(30, 16), 0x000000u);
  EXPECT_EQ(At(34, 16), 0xFFFFFFu);
  EXPECT_EQ(At(39, 16), 0xFFFFFFu);
  // Equal 1/w is the plain mapping.
  Begin();
  Quad(0, 8, 40, 24, 0.5f, 0xFFFFFFFF);
  End();
  EXPECT_EQ(At(18, 16), 0x000000u);
  EXPECT_EQ(At(22, 16), 0xFFFFFFu);
}

TEST_F(ObjectDX81LayerTest, ScaledPointsTakeTheViewportHeight) {
  // With all three transforms at identity, the point at the origin projects to the centre of the
  // viewport, pixel 32, 32.
  D3DMATRIX identity = {};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  d_->SetTransform(D3DTS_WORLD, &identity);
  d_->SetTransform(D3DTS_VIEW, &identity);
  d_->SetTransform(D3DTS_PROJECTION, &identity);
  D3DVIEWPORT8 viewport = {0, 0, kSize, kSize, 0.0f, 1.0f};
  d_->SetViewport(&viewport);
  d_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  PointVertex point = {0.0f, 0.0f, 0.5f, 0xFF00FF00};
  struct Case {
    DWORD scale;
    bool wide;
  } cases[] = {{FALSE, false}, {TRUE, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // 0.125 of the 64-pixel viewport: 8 pixels when scaled, 1 when not.
    d_->SetRenderState(D3DRS_POINTSIZE, Bits(0.125f));
    // The limits are wide enough, 0 to 64, that clamping cannot hide a wrong size.
    d_->SetRenderState(D3DRS_POINTSIZE_MIN, Bits(0.0f));
    d_->SetRenderState(D3DRS_POINTSIZE_MAX, Bits(64.0f));
    d_->SetRenderState(D3DRS_POINTSCALEENABLE, c.scale);
    // The size is multiplied by the viewport height and by sqrt(1 / (A + B d + C d^2)). With A = 1
    // and the others 0 the distance drops out, leaving 0.125 x 64 = 8.
    d_->SetRenderState(D3DRS_POINTSCALE_A, Bits(1.0f));
    d_->SetRenderState(D3DRS_POINTSCALE_B, Bits(0.0f));
    d_->SetRenderState(D3DRS_POINTSCALE_C, Bits(0.0f));
    Begin();
    ASSERT_EQ(d_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point), D3D_OK);
    End();
    // Eight pixels around 32 span 28 to 36, so 29 and 34 lie inside and 24 outside. The unscaled
    // point covers none of the three.
    EXPECT_EQ(At(29, 31), c.wide ? 0x00FF00u : 0u);
    EXPECT_EQ(At(34, 34), c.wide ? 0x00FF00u : 0u);
    EXPECT_EQ(At(24, 31), 0u);
  }
}

// All quads go into one scene and are read back at its end, so a draw that is held back must keep
// the state it was issued with. If it took the latest state instead, earlier quads would show a
// later texture or factor.
TEST_F(ObjectDX81LayerTest, EachDrawOfARunKeepsItsOwnTextureAndFactor) {
  IDirect3DTexture8* red = Texture({0xFFFF0000, 0xFFFF0000});
  IDirect3DTexture8* green = Texture({0xFF00FF00, 0xFF00FF00});
  ASSERT_TRUE(red && green);
  Begin();
  d_->SetTexture(0, red);
  Quad(0, 0, 16, 16, 0.5f, 0xFFFFFFFF);
  d_->SetTexture(0, green);
  Quad(16, 0, 32, 16, 0.5f, 0xFFFFFFFF);
  d_->SetTexture(0, red);
  Quad(32, 0, 48, 16, 0.5f, 0xFFFFFFFF);
  // The factor changes between draws of the same program.
  d_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  d_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
  Quad(0, 16, 16, 32, 0.5f, 0xFFFFFFFF);
  d_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
  Quad(16, 16, 32, 32, 0.5f, 0xFFFFFFFF);
  // A texture changed between two draws with it is drawn as it was, then as it is.
  d_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  d_->SetTexture(0, green);
  Quad(0, 32, 16, 48, 0.5f, 0xFFFFFFFF);
  D3DLOCKED_RECT locked;
  // The lock falls between two draws of the same scene that use this texture. The quad already
  // issued must come out green and only the next one blue.
  ASSERT_EQ(green->LockRect(0, &locked, nullptr, 0), D3D_OK);
  static_cast<DWORD*>(locked.pBits)[0] = static_cast<DWORD*>(locked.pBits)[1] = 0xFF0000FF;
  green->UnlockRect(0);
  Quad(16, 32, 32, 48, 0.5f, 0xFFFFFFFF);
  End();
  EXPECT_EQ(At(8, 8), 0xFF0000u);
  EXPECT_EQ(At(24, 8), 0x00FF00u);
  EXPECT_EQ(At(40, 8), 0xFF0000u);
  EXPECT_TRUE(Near(At(8, 24), 0x800000, 1)) << std::hex << At(8, 24);
  EXPECT_EQ(At(24, 24), 0xFF0000u);
  EXPECT_EQ(At(8, 40), 0x00FF00u);
  EXPECT_EQ(At(24, 40), 0x0000FFu);

  // A texture made after another was released may get its GL name: it still shows itself.
  d_->SetTexture(0, nullptr);
  // Red was created first, so it is the front entry. It leaves the list before its release, or
  // TearDown would release it a second time.
  textures_.erase(textures_.begin());
  red->Release();
  IDirect3DTexture8* white = Texture({0xFFFFFFFF, 0xFFFFFFFF});
  ASSERT_NE(white, nullptr);
  d_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  Begin();
  d_->SetTexture(0, white);
  Quad(0, 0, 16, 16, 0.5f, 0xFFFFFFFF);
  End();
  EXPECT_EQ(At(8, 8), 0xFFFFFFu);
}

// Each kind's vertex format, read by the device from the mesh's own buffer, finds the colour
// and the texture coordinates where the mesh wrote them: a full-screen strip in the diffuse
// colour, textured (except the point kind) from the white right texel of a black and white
// pair.
TEST_F(ObjectDX81LayerTest, EachKindsFormatReadsTheFieldsWhereTheMeshWritesThem) {
  IDirect3DTexture8* t = Texture({0xFF000000, 0xFFFFFFFF});
  ASSERT_NE(t, nullptr);
  D3DMATRIX identity = {};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  // These kinds carry untransformed positions, so with identity matrices the corners at -1 and 1
  // fill the viewport for all of them.
  for (D3DTRANSFORMSTATETYPE transform : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
    d_->SetTransform(transform, &identity);
  struct Case {
    const char* name;
    DWORD kind;
    bool textured;
    DWORD coordIndex;  // the texture set stage 0 reads
  } cases[] = {
      {"lit", OBJECT_VERTEX_LIT, true, 0},       {"lit2 first set", OBJECT_VERTEX_LIT2, true, 0},
      {"lit2 second set", OBJECT_VERTEX_LIT2, true, 1}, {"point", OBJECT_VERTEX_POINT, false, 0},
      {"screen", OBJECT_VERTEX_SCREEN, true, 0},
  };
  const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  const DWORD diffuse = 0xFF4080C0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* mesh = dynamic_cast<C3DObjectDX81*>(rw_.engine->CreateObject(c.kind | OBJECT_INDEX16, 0));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->Create(1, 4, 4), 0);
    ASSERT_EQ(mesh->Lock(), 0);
    // Both sets at the white texel, then the second set moved to the black one.
    const Vec2 black = {0.25f, 0.5f};
    for (int i = 0; i < 4; ++i) {
      // With two texels, u = 0.75 is the centre of the white one and 0.25 of the black one.
      // SetVertex writes its pair into both sets, so SetVertexUV2 has to come after it or the
      // black coordinates would be overwritten.
      mesh->SetVertex(i, corners[i][0], corners[i][1], 0.5f, diffuse, 0.75f, 0.5f, 0, 0, -1, 0);
      mesh->SetVertexUV2(i, &black);
    }
    mesh->Unlock(false);
    d_->SetTexture(0, c.textured ? t : nullptr);
    // The point kind has no texture coordinates, so its stage passes the vertex colour through
    // alone.
    d_->SetTextureStageState(0, D3DTSS_COLOROP, c.textured ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
    d_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, c.coordIndex);
    // The buffer, stride and format are bound by hand instead of through the mesh's own drawing,
    // so the result depends only on what the mesh stored and declares.
    d_->SetStreamSource(0, mesh->m_pVertexBuffer, mesh->m_dwVertexStride);
    d_->SetVertexShader(mesh->m_dwFVF);
    Begin();
    EXPECT_EQ(d_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    End();
    // White times the diffuse colour gives 0x4080C0. Only the case that reads the second set lands
    // on the black texel and gives 0.
    EXPECT_TRUE(Near(At(32, 32), c.coordIndex == 1 ? 0x000000 : 0x4080C0, 1)) << std::hex << At(32, 32);
    // The stream is unbound before the mesh is released, so the device does not go on referring to
    // its buffer, and the coordinate set returns to 0 for the next case.
    d_->SetStreamSource(0, nullptr, 0);
    d_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    rw_.engine->ReleaseObject(mesh);
  }
}

// The buffer holds 4 vertices and stays unfilled, as only the return codes count. A strip of n
// triangles needs n + 2 vertices, so 2 fit and 3 do not; a list triangle starting at vertex 2
// needs vertex 4, one past the end.
TEST_F(ObjectDX81LayerTest, ADrawPastItsBufferIsRefused) {
  IDirect3DVertexBuffer8* buffer = nullptr;
  ASSERT_EQ(d_->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_SYSTEMMEM,
                                   &buffer),
            D3D_OK);
  d_->SetStreamSource(0, buffer, sizeof(ScreenVertex));
  d_->SetVertexShader(kScreenFvf);
  EXPECT_EQ(d_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  EXPECT_EQ(d_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 3), D3DERR_INVALIDCALL);
  EXPECT_EQ(d_->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(d_->DrawPrimitive(D3DPT_TRIANGLELIST, 0xFFFFFFF0u, 1), D3DERR_INVALIDCALL);
  // Counts whose vertex sums wrap around 32 bits.
  EXPECT_EQ(d_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0x55555556u), D3DERR_INVALIDCALL);
  EXPECT_EQ(d_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 0xFFFFFFFFu), D3DERR_INVALIDCALL);
  EXPECT_EQ(d_->DrawPrimitive(D3DPT_LINELIST, 0, 0x80000001u), D3DERR_INVALIDCALL);
  d_->SetStreamSource(0, nullptr, 0);
  buffer->Release();
}

}  // namespace
