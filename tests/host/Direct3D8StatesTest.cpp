// The states the renderer sets, each drawn and checked against Direct3D 8's documented
// formulas; the expected values are worked out by hand in each case's comment (colours as
// 8-bit channels over 255, results rounded).
#include <cmath>
#include <functional>

#include "Direct3D8Fixture.h"

namespace {

DWORD Bits(float f) {
  DWORD bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

struct LitVertex {  // XYZ | NORMAL | DIFFUSE | SPECULAR
  float x, y, z, nx, ny, nz;
  D3DCOLOR diffuse, specular;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

D3DCOLORVALUE Colour(float r, float g, float b) { return {r, g, b, 1.0f}; }

class Direct3D8StatesTest : public Direct3D8Test {
 protected:
  // Camera space through Orthographic(): the square (-2, -2) to (2, 2) at depth 5, facing the
  // eye (its normal points along -z, towards it), covers pixels 16 to 48 across and 8 to 40
  // down; every corner gets the same light, so the middle pixel shows a corner's colour.
  void LitSquare(D3DCOLOR diffuse, D3DCOLOR specular) {
    const D3DMATRIX projection = Orthographic();
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    LitVertex v[4] = {{-2, 2, 5, 0, 0, -1, diffuse, specular},
                      {2, 2, 5, 0, 0, -1, diffuse, specular},
                      {-2, -2, 5, 0, 0, -1, diffuse, specular},
                      {2, -2, 5, 0, 0, -1, diffuse, specular}};
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetVertexShader(kLitFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(LitVertex)), D3D_OK);
  }

  void ExpectPixel(int x, int y, DWORD want, int tolerance = 2) {
    const DWORD got = Pixel(x, y);
    EXPECT_TRUE(Near(got, want, tolerance)) << std::hex << "got " << got << " want " << want << " at " << std::dec
                                            << x << "," << y;
  }
};

// Colour = emissive + ambient x scene ambient + diffuse x N.L + specular x (N.H)^power, each
// material colour from its source. A white light shines along +z onto a square facing it, so
// N.L = N.H = 1; the scene ambient is 0x333333 (0.2). Vertex diffuse D = (128, 32, 64), vertex
// specular S = (64, 64, 255); material diffuse Md = (0.25, 0.5, 0.75), ambient Ma = (1, 0.5, 0),
// specular Ms = (0.5, 0, 0.5), emissive Me = (0, 0.125, 0.25). The cases run in order on one
// device, so a switch from a vertex colour back to the material shows at once.
TEST_F(Direct3D8StatesTest, MaterialSourcesEachTakeTheirOwnColour) {
  struct Case {
    const char* name;
    DWORD diffuse, ambient, specular, emissive;
    BOOL colorVertex, specularEnable;
    DWORD want;
  };
  const DWORD mat = D3DMCS_MATERIAL, c1 = D3DMCS_COLOR1, c2 = D3DMCS_COLOR2;
  const Case cases[] = {
      // S + 0.2 S + S = 2.2 S: 64 -> 141, 255 -> 255.
      {"all from the vertex specular", c2, c2, c2, c2, TRUE, FALSE, 0x8D8DFF},
      // Me + 0.2 Ma + D = (0 + 0.2 + 0.502, 0.125 + 0.1 + 0.125, 0.25 + 0 + 0.251) = (179, 89, 128).
      {"the defaults", c1, mat, c2, mat, TRUE, FALSE, 0xB35980},
      // Me + 0.2 Ma + Md = (0.45, 0.725, 1.0) = (115, 185, 255).
      {"all from the material", mat, mat, mat, mat, TRUE, FALSE, 0x73B9FF},
      // S + 0.2 D + Md = (0.251 + 0.100 + 0.25, 0.251 + 0.025 + 0.5, 1 + ...) = (153, 198, 255).
      {"ambient from the diffuse, emissive from the specular", mat, c1, mat, c2, TRUE, FALSE, 0x99C6FF},
      // Without vertex colours every source is the material: as "all from the material".
      {"vertex colours off", c1, c1, c1, c1, FALSE, FALSE, 0x73B9FF},
      // (0.45, 0.725, 1.0) + D x 1 = (0.952, 0.850, 1) = (243, 217, 255).
      {"specular from the vertex diffuse", mat, mat, c1, mat, TRUE, TRUE, 0xF3D9FF},
      // (0.45, 0.725, 1.0) + Ms = (0.95, 0.725, 1) = (242, 185, 255).
      {"specular from the material", mat, mat, mat, mat, TRUE, TRUE, 0xF2B9FF},
  };
  D3DMATERIAL8 material = {};
  material.Diffuse = Colour(0.25f, 0.5f, 0.75f);
  material.Ambient = Colour(1.0f, 0.5f, 0.0f);
  material.Specular = Colour(0.5f, 0.0f, 0.5f);
  material.Emissive = Colour(0.0f, 0.125f, 0.25f);
  material.Power = 8.0f;
  ASSERT_EQ(device_->SetMaterial(&material), D3D_OK);
  D3DLIGHT8 light = {};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = light.Specular = Colour(1, 1, 1);
  light.Direction = {0, 0, 1};
  ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
  ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
  device_->SetRenderState(D3DRS_AMBIENT, 0xFF333333);
  device_->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, c.diffuse);
    device_->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, c.ambient);
    device_->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, c.specular);
    device_->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, c.emissive);
    device_->SetRenderState(D3DRS_COLORVERTEX, c.colorVertex);
    device_->SetRenderState(D3DRS_SPECULARENABLE, c.specularEnable);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    LitSquare(0xFF802040, 0xFF4040FF);
    ExpectPixel(32, 24, c.want);
  }
}

// Colour = Atten x Spot x N.L x light diffuse on a white vertex (no ambient anywhere). The
// light is one unit in front of the middle of the square: every corner is d = sqrt(2^2 + 2^2
// + 1^2) = 3 away, with N.L = 1/3; for a spot shining along +z the corners lie at rho = 1/3
// (70.5 degrees) from its axis.
TEST_F(Direct3D8StatesTest, LightsReachTheirRangeThroughTheirConeWithTheirAttenuation) {
  struct Case {
    const char* name;
    D3DLIGHTTYPE type;
    float range, a0, a1, a2, theta, phi, falloff, intensity;
    DWORD want;
  };
  const float degree = 3.14159265f / 180;
  const Case cases[] = {
      // 1/3 of 255.
      {"a point light", D3DLIGHT_POINT, 10, 1, 0, 0, 0, 0, 0, 1, 0x555555},
      {"corners beyond the range", D3DLIGHT_POINT, 2.9f, 1, 0, 0, 0, 0, 0, 1, 0x000000},
      {"corners just inside the range", D3DLIGHT_POINT, 3.1f, 1, 0, 0, 0, 0, 0, 1, 0x555555},
      // 1 / (0.25 + 0.25 x 3 + 0.0625 x 9) = 0.64; 0.64 / 3 = 54.
      {"all three attenuation terms", D3DLIGHT_POINT, 10, 0.25f, 0.25f, 0.0625f, 0, 0, 0, 1, 0x363636},
      // Outer half-angle 60 degrees: cos 60 = 0.5 > 1/3, outside the cone.
      {"outside the spot's cone", D3DLIGHT_SPOT, 10, 1, 0, 0, 60 * degree, 120 * degree, 1, 1, 0x000000},
      // Inner half-angle 75 degrees: cos 75 = 0.259 < 1/3, full light.
      {"inside the spot's inner cone", D3DLIGHT_SPOT, 10, 1, 0, 0, 150 * degree, 170 * degree, 1, 1, 0x555555},
      // ((1/3 - cos 80) / (cos 60 - cos 80))^2 = (0.1597 / 0.3264)^2 = 0.2394; x 3 x 1/3 = 61.
      {"between the cones, falloff 2", D3DLIGHT_SPOT, 10, 1, 0, 0, 120 * degree, 160 * degree, 2, 3, 0x3D3D3D},
      // A directional light has no range: N.L = 1 along +z.
      {"a directional light ignores the range", D3DLIGHT_DIRECTIONAL, 0, 1, 0, 0, 0, 0, 0, 1, 0xFFFFFF},
  };
  D3DMATERIAL8 black = {};
  device_->SetMaterial(&black);
  device_->SetRenderState(D3DRS_AMBIENT, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DLIGHT8 light = {};
    light.Type = c.type;
    light.Diffuse = Colour(c.intensity, c.intensity, c.intensity);
    light.Position = {0, 0, 4};
    light.Direction = {0, 0, 1};
    light.Range = c.range;
    light.Attenuation0 = c.a0, light.Attenuation1 = c.a1, light.Attenuation2 = c.a2;
    light.Theta = c.theta, light.Phi = c.phi, light.Falloff = c.falloff;
    ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
    device_->LightEnable(0, TRUE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    LitSquare(0xFFFFFFFF, 0);
    ExpectPixel(32, 24, c.want);
  }
}

TEST_F(Direct3D8StatesTest, FlatShadingTakesEachTrianglesFirstVertex) {
  Prepare2D();
  device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
  };
  device_->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  const Vertex triangle[3] = {{4, 4, 0.5f, 1, 0xFFFF0000}, {30, 4, 0.5f, 1, 0xFF00FF00}, {4, 30, 0.5f, 1, 0xFF0000FF}};
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex)), D3D_OK);
  // A strip's second triangle starts at its second vertex.
  const Vertex strip[4] = {{34, 4, 0.5f, 1, 0xFFFF0000},
                           {60, 4, 0.5f, 1, 0xFF00FF00},
                           {34, 40, 0.5f, 1, 0xFF0000FF},
                           {60, 40, 0.5f, 1, 0xFFFFFFFF}};
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(Vertex)), D3D_OK);
  EXPECT_EQ(Pixel(8, 8), 0xFF0000u);
  EXPECT_EQ(Pixel(20, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(38, 8), 0xFF0000u);
  EXPECT_EQ(Pixel(56, 36), 0x00FF00u);
}

// One textured stage (texel T = (64, 32, 128), alpha 192), vertex diffuse D = (255, 128, 64),
// texture factor F; the operations that mix colour and alpha, and stages without a texture.
TEST_F(Direct3D8StatesTest, StageOperationsMixColourAndAlphaAsDocumented) {
  struct Case {
    const char* name;
    std::function<void(IDirect3DDevice8*)> setup;
    bool textured;
    DWORD want;
  };
  auto op = [](DWORD operation, DWORD arg1, DWORD arg2) {
    return [=](IDirect3DDevice8* d) {
      d->SetTextureStageState(0, D3DTSS_COLOROP, operation);
      d->SetTextureStageState(0, D3DTSS_COLORARG1, arg1);
      d->SetTextureStageState(0, D3DTSS_COLORARG2, arg2);
    };
  };
  const Case cases[] = {
      // T + D (1 - Ta) = (0.251 + 0.247, 0.125 + 0.124, 0.502 + 0.062) = (127, 64, 144).
      {"BLENDTEXTUREALPHAPM", op(D3DTOP_BLENDTEXTUREALPHAPM, D3DTA_TEXTURE, D3DTA_DIFFUSE), true, 0x7F4090},
      // T + Ta D = (0.251 + 0.753, 0.125 + 0.378, 0.502 + 0.189) = (255, 128, 176).
      {"MODULATEALPHA_ADDCOLOR", op(D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_DIFFUSE), true, 0xFF80B0},
      // T D + Ta = (0.251 + 0.753, 0.063 + 0.753, 0.126 + 0.753) = (255, 208, 224).
      {"MODULATECOLOR_ADDALPHA", op(D3DTOP_MODULATECOLOR_ADDALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE), true, 0xFFD0E0},
      // With F = (255, 0, 0), alpha 64: (1 - Fa) D + F = (0.749 + 1, 0.376, 0.188) = (255, 96, 48).
      {"MODULATEINVALPHA_ADDCOLOR",
       [](IDirect3DDevice8* d) {
         d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40FF0000);
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATEINVALPHA_ADDCOLOR);
         d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
         d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
       },
       true, 0xFF6030},
      // (1 - T) D + Ta = (0.749 + 0.753, 0.439 + 0.753, 0.188 + 0.753) = (255, 255, 224).
      {"MODULATEINVCOLOR_ADDALPHA", op(D3DTOP_MODULATEINVCOLOR_ADDALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE), true,
       0xFFFFE0},
      // The first stage's argument times the next stage's texel (128, 255, 64):
      // D x (0.502, 1, 0.251) = (128, 128, 16).
      {"PREMODULATE",
       [](IDirect3DDevice8* d) {
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE);
         d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
         d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
       },
       true, 0x808010},
      // A stage without a texture that reads one passes on what it was given: the first
      // stage the diffuse colour.
      {"no texture, the texture selected", op(D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE), false, 0xFF8040},
      {"no texture, the texture added to the factor", op(D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_TFACTOR), false,
       0xFF8040},
      {"no texture on the second stage",
       [](IDirect3DDevice8* d) {
         d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF204060);
         d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
         d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
         d->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
         d->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
       },
       false, 0x204060},
  };
  IDirect3DTexture8* texel = MakeTexture(1, 1, {{0xC0402080}});
  IDirect3DTexture8* next = MakeTexture(1, 1, {{0xFF80FF40}});
  ASSERT_TRUE(texel && next);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DPRESENT_PARAMETERS p = Params();
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    Prepare2D();
    if (c.textured) {
      device_->SetTexture(0, texel);
      device_->SetTexture(1, next);
    }
    c.setup(device_);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ScreenQuad(0, 0, 16, 16, 0xFFFF8040);
    ExpectPixel(8, 8, c.want);
  }
  device_->SetTexture(0, nullptr);
  device_->SetTexture(1, nullptr);
  texel->Release();
  next->Release();
}

// A 4 x 1 texture of red, green, blue and white under a world quad whose u runs 0 to 1 over
// pixels 0 to 40 (u = x / 40 at pixel x); the texel drawn is floor(4 u').
TEST_F(Direct3D8StatesTest, TextureTransformsMoveTheCoordinates) {
  const DWORD red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
  struct Case {
    const char* name;
    DWORD flags;
    std::function<void(D3DMATRIX&)> matrix;
    int x[3];
    DWORD want[3];
  };
  const Case cases[] = {
      {"none", D3DTTFF_DISABLE, [](D3DMATRIX& m) { m._11 = 0.5f; }, {4, 24, 36}, {red, blue, white}},
      // (u, v, 1, 0) times the matrix: u' = 0.5 u + 0.25 from the third row; the fourth row's
      // 0.5 meets the padding 0. u = 0.1, 0.6, 0.9 -> 0.3, 0.55, 0.7.
      {"two outputs, moved by the third row", D3DTTFF_COUNT2,
       [](D3DMATRIX& m) {
         m._11 = 0.5f, m._31 = 0.25f, m._41 = 0.5f;
       },
       {4, 24, 36}, {green, blue, blue}},
      // u' = u / 2 by the third output: 0.05, 0.3, 0.45.
      {"three outputs, projected", D3DTTFF_COUNT3 | D3DTTFF_PROJECTED, [](D3DMATRIX& m) { m._33 = 2.0f; },
       {4, 24, 36}, {red, green, green}},
      // u' = 2u / (u + 1) at each pixel, not across the vertices: u = 0.1, 0.4, 0.7 -> 0.18,
      // 0.57, 0.82 (straight across the vertices it would be 0.1, 0.4, 0.7).
      {"four outputs, projected", D3DTTFF_COUNT4 | D3DTTFF_PROJECTED,
       [](D3DMATRIX& m) {
         m._11 = 2.0f, m._14 = 1.0f, m._34 = 1.0f;
       },
       {4, 16, 28}, {red, blue, white}},
  };
  IDirect3DTexture8* texture = MakeTexture(4, 1, {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}});
  ASSERT_NE(texture, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare2D();
    const D3DMATRIX projection = PixelProjection();
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    D3DMATRIX m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    c.matrix(m);
    ASSERT_EQ(device_->SetTransform(D3DTS_TEXTURE0, &m), D3D_OK);
    D3DMATRIX back = {};
    ASSERT_EQ(device_->GetTransform(D3DTS_TEXTURE0, &back), D3D_OK);
    EXPECT_EQ(std::memcmp(&back, &m, sizeof m), 0);
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags);
    device_->SetTexture(0, texture);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    const WorldVertex v[4] = {{0, 0, 0.5f, 0xFFFFFFFF, 0, 0},
                              {40, 0, 0.5f, 0xFFFFFFFF, 1, 0},
                              {0, 16, 0.5f, 0xFFFFFFFF, 0, 1},
                              {40, 16, 0.5f, 0xFFFFFFFF, 1, 1}};
    device_->SetVertexShader(kWorldFvf);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(WorldVertex)), D3D_OK);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Pixel(c.x[i], 8), c.want[i]) << "at " << c.x[i];
    // Screen vertices skip the vertex pipeline, and its texture transforms with it.
    ScreenQuad(0, 24, 40, 40, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(4, 32), red);
    EXPECT_EQ(Pixel(36, 32), white);
  }
  // Every stage's matrix is kept, the last one too.
  D3DMATRIX last = {};
  last._12 = 3.0f;
  ASSERT_EQ(device_->SetTransform(D3DTS_TEXTURE7, &last), D3D_OK);
  D3DMATRIX back = {};
  ASSERT_EQ(device_->GetTransform(D3DTS_TEXTURE7, &back), D3D_OK);
  EXPECT_EQ(back._12, 3.0f);
  device_->SetTexture(0, nullptr);
  texture->Release();
}

// Three levels, red 4 x 4, green 2 x 2, blue 1 x 1, drawn texel for texel (level 0 by size).
// MAXMIPLEVEL is the largest level used; the bias moves the level picked, nearest mip filter.
TEST_F(Direct3D8StatesTest, MaxMipLevelAndLodBiasPickTheLevel) {
  std::vector<std::vector<DWORD>> levels = {std::vector<DWORD>(16, 0xFFFF0000), std::vector<DWORD>(4, 0xFF00FF00),
                                            std::vector<DWORD>(1, 0xFF0000FF)};
  IDirect3DTexture8* texture = MakeTexture(4, 4, levels);
  ASSERT_NE(texture, nullptr);
  struct Case {
    DWORD maxLevel;
    float bias;
    DWORD want;
  };
  const Case cases[] = {{0, 0, 0xFF0000}, {1, 0, 0x00FF00}, {2, 0, 0x0000FF}, {7, 0, 0x0000FF},
                        {0, 1, 0x00FF00}, {0, 2, 0x0000FF}, {1, -1, 0x00FF00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.maxLevel << " bias " << c.bias);
    Prepare2D();
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    device_->SetTextureStageState(0, D3DTSS_MAXMIPLEVEL, c.maxLevel);
    device_->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, Bits(c.bias));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ScreenQuad(8, 8, 12, 12, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(9, 9), c.want);
  }
  device_->SetTexture(0, nullptr);
  texture->Release();
}

// A vertex colour S = (192, 64, 128), alpha 64 (As = 0.251), over the clear colour
// B = (64, 128, 192).
TEST_F(Direct3D8StatesTest, BlendFactorsAndOperations) {
  struct Case {
    const char* name;
    DWORD src, dest, op;
    DWORD want;
  };
  const Case cases[] = {
      // S As + B (1 - As), whatever DESTBLEND says: (0.189 + 0.188, 0.063 + 0.376, 0.126 + 0.564)
      // = (96, 112, 176).
      {"BOTHSRCALPHA", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x6070B0},
      // S (1 - As) + B As = (0.564 + 0.063, 0.188 + 0.126, 0.376 + 0.189) = (160, 80, 144).
      {"BOTHINVSRCALPHA", D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xA05090},
      // S - B, clamped at 0: (128, 0, 0).
      {"SUBTRACT", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0x800000},
      // B - S: (0, 64, 64).
      {"REVSUBTRACT", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0x004040},
      // Factors do not apply to MIN and MAX.
      {"MIN", D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLENDOP_MIN, 0x404080},
      {"MAX", D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLENDOP_MAX, 0xC080C0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare2D();
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, c.src);
    device_->SetRenderState(D3DRS_DESTBLEND, c.dest);
    device_->SetRenderState(D3DRS_BLENDOP, c.op);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF4080C0, 1.0f, 0);
    ScreenQuad(0, 0, 16, 16, 0x40C04080);
    ExpectPixel(8, 8, c.want);
  }
}

// Linear table fog from 0 to 8, blue: a white quad at eye depth 2 keeps (8 - 2) / 8 = 0.75 of
// its colour, (191, 191, 255); one at depth 6 keeps 0.25, (64, 64, 255). Under an orthographic
// projection w stays 1, and the depth-buffer z (eye depth / 10 here) is the distance: with
// fog from 0 to 1 the same quads keep 0.8 and 0.4, (204, 204, 255) and (102, 102, 255).
TEST_F(Direct3D8StatesTest, TableFogGoesByEyeDepthUnderAPerspectiveAndByTheDepthBufferOtherwise) {
  D3DMATRIX perspective = {};  // 90 degrees across, square pixels, near 1, far 100
  perspective._11 = 1.0f;
  perspective._22 = float(kWidth) / kHeight;
  perspective._33 = 100.0f / 99.0f;
  perspective._34 = 1.0f;
  perspective._43 = -100.0f / 99.0f;
  struct Case {
    const char* name;
    D3DMATRIX projection;
    float end;
    // Each quad's corners in camera space: the near one left of the middle, the far one right.
    float nearX0, nearX1, nearY, farX0, farX1, farY;
    DWORD nearWant, farWant;
  };
  const Case cases[] = {
      {"perspective", perspective, 8.0f, -1.6f, -0.4f, 0.75f, 1.2f, 4.8f, 2.25f, 0xBFBFFF, 0x4040FF},
      {"orthographic", Orthographic(), 1.0f, -3.5f, -0.5f, 1.5f, 0.5f, 3.5f, 1.5f, 0xCCCCFF, 0x6666FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare2D();
    device_->SetTransform(D3DTS_PROJECTION, &c.projection);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    device_->SetRenderState(D3DRS_FOGSTART, Bits(0.0f));
    device_->SetRenderState(D3DRS_FOGEND, Bits(c.end));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device_->SetVertexShader(kWorldFvf);
    for (int far = 0; far < 2; ++far) {
      const float x0 = far ? c.farX0 : c.nearX0, x1 = far ? c.farX1 : c.nearX1, y = far ? c.farY : c.nearY;
      const float z = far ? 6.0f : 2.0f;
      const WorldVertex v[4] = {{x0, y, z, 0xFFFFFFFF, 0, 0},
                                {x1, y, z, 0xFFFFFFFF, 0, 0},
                                {x0, -y, z, 0xFFFFFFFF, 0, 0},
                                {x1, -y, z, 0xFFFFFFFF, 0, 0}};
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(WorldVertex)), D3D_OK);
    }
    ExpectPixel(16, 24, c.nearWant);
    ExpectPixel(48, 24, c.farWant);
  }
}

TEST_F(Direct3D8StatesTest, CapsAdvertiseWhatTheLayerDraws) {
  D3DCAPS8 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  for (DWORD bit : {D3DPRASTERCAPS_FOGTABLE, D3DPRASTERCAPS_FOGVERTEX, D3DPRASTERCAPS_WFOG, D3DPRASTERCAPS_ZFOG,
                    D3DPRASTERCAPS_MIPMAPLODBIAS})
    EXPECT_TRUE(caps.RasterCaps & bit) << std::hex << bit;
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_PROJECTED);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_BLENDOP);
  for (DWORD op : {D3DTOP_BLENDTEXTUREALPHAPM, D3DTOP_PREMODULATE, D3DTOP_MODULATEALPHA_ADDCOLOR,
                   D3DTOP_MODULATECOLOR_ADDALPHA, D3DTOP_MODULATEINVALPHA_ADDCOLOR, D3DTOP_MODULATEINVCOLOR_ADDALPHA,
                   D3DTOP_DOTPRODUCT3, D3DTOP_MULTIPLYADD, D3DTOP_LERP})
    EXPECT_TRUE(caps.TextureOpCaps & (1u << (op - 1))) << op;
  // Bump mapping is not drawn, so not offered.
  EXPECT_FALSE(caps.TextureOpCaps & (D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE));
  EXPECT_TRUE(caps.SrcBlendCaps & D3DPBLENDCAPS_BOTHSRCALPHA);
  EXPECT_TRUE(caps.SrcBlendCaps & D3DPBLENDCAPS_BOTHINVSRCALPHA);
  EXPECT_FALSE(caps.DestBlendCaps & (D3DPBLENDCAPS_BOTHSRCALPHA | D3DPBLENDCAPS_BOTHINVSRCALPHA |
                                     D3DPBLENDCAPS_SRCALPHASAT));
  EXPECT_EQ(caps.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK, caps.MaxSimultaneousTextures);
  EXPECT_TRUE(caps.VertexProcessingCaps & D3DVTXPCAPS_MATERIALSOURCE7);
  EXPECT_TRUE(caps.VertexProcessingCaps & D3DVTXPCAPS_POSITIONALLIGHTS);
}

// Every render state the header declares starts at Direct3D 8's documented default, on a new
// device and after a reset.
TEST_F(Direct3D8StatesTest, RenderStatesStartAtTheirDefaults) {
  const DWORD one = Bits(1.0f), zero = Bits(0.0f);
  const std::pair<D3DRENDERSTATETYPE, DWORD> defaults[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},  // the device has a depth buffer
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRS_LINEPATTERN, 0},
      {D3DRS_ZWRITEENABLE, TRUE},
      {D3DRS_ALPHATESTENABLE, FALSE},
      {D3DRS_LASTPIXEL, TRUE},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAREF, 0},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_DITHERENABLE, FALSE},
      {D3DRS_ALPHABLENDENABLE, FALSE},
      {D3DRS_FOGENABLE, FALSE},
      {D3DRS_SPECULARENABLE, FALSE},
      {D3DRS_ZVISIBLE, 0},
      {D3DRS_FOGCOLOR, 0},
      {D3DRS_FOGTABLEMODE, D3DFOG_NONE},
      {D3DRS_FOGSTART, zero},
      {D3DRS_FOGEND, one},
      {D3DRS_FOGDENSITY, one},
      {D3DRS_EDGEANTIALIAS, FALSE},
      {D3DRS_ZBIAS, 0},
      {D3DRS_RANGEFOGENABLE, FALSE},
      {D3DRS_STENCILENABLE, FALSE},
      {D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILPASS, D3DSTENCILOP_KEEP},
      {D3DRS_STENCILFUNC, D3DCMP_ALWAYS},
      {D3DRS_STENCILREF, 0},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
      {D3DRS_WRAP0, 0},
      {D3DRS_CLIPPING, TRUE},
      {D3DRS_LIGHTING, TRUE},
      {D3DRS_AMBIENT, 0},
      {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
      {D3DRS_COLORVERTEX, TRUE},
      {D3DRS_LOCALVIEWER, TRUE},
      {D3DRS_NORMALIZENORMALS, FALSE},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
      {D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRS_VERTEXBLEND, 0},
      {D3DRS_CLIPPLANEENABLE, 0},
      {D3DRS_SOFTWAREVERTEXPROCESSING, FALSE},
      {D3DRS_POINTSIZE, one},
      {D3DRS_POINTSIZE_MIN, one},
      {D3DRS_POINTSPRITEENABLE, FALSE},
      {D3DRS_POINTSCALEENABLE, FALSE},
      {D3DRS_POINTSCALE_A, one},
      {D3DRS_POINTSCALE_B, zero},
      {D3DRS_POINTSCALE_C, zero},
      {D3DRS_MULTISAMPLEANTIALIAS, TRUE},
      {D3DRS_MULTISAMPLEMASK, 0xFFFFFFFF},
      {D3DRS_PATCHEDGESTYLE, 0},
      {D3DRS_PATCHSEGMENTS, one},
      {D3DRS_DEBUGMONITORTOKEN, 0},
      {D3DRS_POINTSIZE_MAX, Bits(64.0f)},
      {D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
      {D3DRS_COLORWRITEENABLE, 0xF},
      {D3DRS_TWEENFACTOR, zero},
      {D3DRS_BLENDOP, D3DBLENDOP_ADD},
  };
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round ? "after a reset" : "a new device");
    for (const auto& [state, want] : defaults) {
      DWORD got = 0xDEADBEEF;
      ASSERT_EQ(device_->GetRenderState(state, &got), D3D_OK);
      EXPECT_EQ(got, want) << "state " << state;
    }
    for (const auto& entry : defaults) device_->SetRenderState(entry.first, 0x12345);
    D3DPRESENT_PARAMETERS p = Params();
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
  }
}

}  // namespace
