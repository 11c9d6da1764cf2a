#include "PixelScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "SharedInfos.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

// The game's screen meshes: screen vertices with 16-bit indices, drawn with the object colour
// over the texture.
constexpr DWORD kScreenMesh = OBJECT_VERTEX_SCREEN | OBJECT_INDEX16;
constexpr DWORD kScreenTextured = OBJECT_QUAD_RENDER_FLAGS;
constexpr DWORD kScreenColoured = OBJECT_RENDER_LIT_BY_SCENE | OBJECT_RENDER_MATERIAL | OBJECT_RENDER_APPLY_STATE;
// Texture flags: nearest filters, with alpha blending, additive.
constexpr DWORD kNearest = TEXTURE2_MIN_NEAREST | TEXTURE2_MAG_NEAREST;
constexpr DWORD kBlended = kNearest | TEXTURE2_ALPHA_BLEND;
constexpr DWORD kAdditive = kBlended | TEXTURE2_ADDITIVE;

constexpr DWORD kClear = 0xFF102030;

// The engine objects a scene made, handed back at its end whatever happened.
class Scene {
 public:
  explicit Scene(RendererWindow& rw) : rw_(rw), engine_(rw.engine) {
    SharedInfos* si = engine_->m_pSharedInfos;
    si->m_dwClearColor = kClear;
    si->m_alphaSwitch.byCurrent = 1;
  }
  ~Scene() {
    for (C3DObject* o : objects_) engine_->ReleaseObject(o);
    for (C3DTexture* t : textures_) engine_->ReleaseTexture(t);
  }

  // A texture from texel colours (ARGB), top row first.
  C3DTexture* Texture(int w, int h, DWORD flags2, const std::function<DWORD(int, int)>& texel) {
    C3DTexture* t = engine_->CreateTexture(0, flags2);
    if (!t) return nullptr;
    textures_.push_back(t);
    // Image rows come bottom row first, R, G, B, A.
    std::vector<BYTE> raw((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        DWORD c = texel(x, y);
        BYTE* p = &raw[((size_t)(h - 1 - y) * w + x) * 4];
        p[0] = (BYTE)(c >> 16), p[1] = (BYTE)(c >> 8), p[2] = (BYTE)c, p[3] = (BYTE)(c >> 24);
      }
    if (t->MakeTextureFromRaw((WORD)w, (WORD)h, 32, raw.data(), nullptr) < 0) return nullptr;
    return t;
  }
  C3DTexture* Plain(DWORD argb, DWORD flags2) {
    return Texture(2, 2, flags2, [argb](int, int) { return argb; });
  }

  // A quad over pixels [x0, x1) x [y0, y1) with the texture's whole area, in clockwise order
  // on screen.
  C3DObject* Quad(float x0, float y0, float x1, float y1, DWORD renderFlags, C3DTexture* texture,
                  DWORD diffuse = 0xFFFFFFFF, int cull = eCullNone) {
    C3DObject* o = engine_->CreateObject(kScreenMesh, renderFlags);
    if (!o) return nullptr;
    objects_.push_back(o);
    if (o->Create(1, 4, 6) < 0 || o->Lock() < 0) return nullptr;
    o->SetVertex(0, x0, y0, 0, diffuse, 0, 0, 0, 0, 0, 0);
    o->SetVertex(1, x1, y0, 0, diffuse, 1, 0, 0, 0, 0, 0);
    o->SetVertex(2, x0, y1, 0, diffuse, 0, 1, 0, 0, 0, 0);
    o->SetVertex(3, x1, y1, 0, diffuse, 1, 1, 0, 0, 0, 0);
    const DWORD corners[6] = {0, 1, 2, 2, 1, 3};
    for (int k = 0; k < 6; ++k) o->SetIndex(k, corners[k]);
    o->SetGroup(0, 0, 4, 0, 6, 2, ePrimitiveTriangleList, cull, -1);
    o->Unlock(true);
    if (texture && o->SetGroupTexture(texture, 0, 0) < 0) return nullptr;
    return o;
  }

  bool Begin() { return engine_->BeginFrame() >= 0; }
  // Reads the frame being drawn, then ends it.
  void End() {
    frame_ = ReadFrame(rw_, &width_, &height_);
    engine_->EndFrame();
  }
  bool HasFrame() const { return width_ == kPixelSceneSize && height_ == kPixelSceneSize; }
  DWORD At(int x, int y) const { return FramePixel(frame_, width_, x, y); }
  C3DEngine* Engine() const { return engine_; }

 private:
  RendererWindow& rw_;
  C3DEngine* engine_;
  std::vector<C3DObject*> objects_;
  std::vector<C3DTexture*> textures_;
  std::vector<BYTE> frame_;
  int width_ = 0, height_ = 0;
};

std::string Hex(DWORD c) {
  char text[16];
  snprintf(text, sizeof text, "%06X", (unsigned)(c & 0xFFFFFF));
  return text;
}

// Colours equal within `tolerance` per channel.
::testing::AssertionResult Near(DWORD actual, DWORD expected, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    int a = (int)(actual >> shift) & 0xFF, e = (int)(expected >> shift) & 0xFF;
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure() << Hex(actual) << " is not " << Hex(expected);
  }
  return ::testing::AssertionSuccess();
}

void ClearToColour(RendererWindow& rw) {
  Scene s(rw);
  rw.engine->m_pSharedInfos->m_dwClearColor = 0xFF336699;
  ASSERT_TRUE(s.Begin());
  s.End();
  ASSERT_TRUE(s.HasFrame());
  for (int y = 0; y < kPixelSceneSize; y += 7)
    for (int x = 0; x < kPixelSceneSize; x += 5) ASSERT_EQ(Hex(s.At(x, y)), "336699") << x << "," << y;
}

// Every texel of an 8 x 8 texture lands on its own pixel, sharp, with the top row on top.
void TexturedQuad(RendererWindow& rw) {
  Scene s(rw);
  auto texel = [](int x, int y) { return 0xFF000000u | (DWORD)(x * 32) << 16 | (DWORD)(y * 32) << 8 | 0x80u; };
  C3DTexture* t = s.Texture(8, 8, kNearest, texel);
  ASSERT_NE(t, nullptr);
  C3DObject* o = s.Quad(16, 8, 24, 16, kScreenTextured, t);
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(s.Begin());
  o->Render();
  s.End();
  ASSERT_TRUE(s.HasFrame());
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(Hex(s.At(16 + x, 8 + y)), Hex(texel(x, y))) << x << "," << y;
  // Nothing outside the quad.
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(s.At(15, 8 + k), kClear & 0xFFFFFF) << k;
    EXPECT_EQ(s.At(24, 8 + k), kClear & 0xFFFFFF) << k;
    EXPECT_EQ(s.At(16 + k, 7), kClear & 0xFFFFFF) << k;
    EXPECT_EQ(s.At(16 + k, 16), kClear & 0xFFFFFF) << k;
  }
}

// A texture scaled up four times: each texel fills a 4 x 4 block.
void ScaledTexturedQuad(RendererWindow& rw) {
  Scene s(rw);
  auto texel = [](int x, int y) { return ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF0000FFu; };
  C3DTexture* t = s.Texture(4, 4, kNearest, texel);
  ASSERT_NE(t, nullptr);
  C3DObject* o = s.Quad(8, 8, 24, 24, kScreenTextured, t);
  ASSERT_NE(o, nullptr);
  ASSERT_TRUE(s.Begin());
  o->Render();
  s.End();
  ASSERT_TRUE(s.HasFrame());
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(Hex(s.At(8 + x, 8 + y)), Hex(texel(x / 4, y / 4))) << x << "," << y;
}

// The object colour multiplies the texel (the texture factor).
void ObjectColourModulates(RendererWindow& rw) {
  Scene s(rw);
  C3DTexture* t = s.Plain(0xFFFFFF80, kNearest);
  ASSERT_NE(t, nullptr);
  C3DObject* o = s.Quad(8, 8, 24, 24, kScreenTextured, t);
  ASSERT_NE(o, nullptr);
  o->SetColor(0xFF8040C0);
  ASSERT_TRUE(s.Begin());
  o->Render();
  s.End();
  ASSERT_TRUE(s.HasFrame());
  EXPECT_TRUE(Near(s.At(12, 12), 0x804060, 1));
  EXPECT_TRUE(Near(s.At(23, 23), 0x804060, 1));
}

// Half-transparent blue over opaque red; a texel of alpha 0 leaves the frame as it was.
void AlphaBlendsTwoQuads(RendererWindow& rw) {
  Scene s(rw);
  C3DTexture* red = s.Plain(0xFFFF0000, kBlended);
  C3DTexture* blue = s.Texture(2, 2, kBlended, [](int x, int) { return x ? 0x000000FFu : 0x800000FFu; });
  ASSERT_TRUE(red && blue);
  C3DObject* under = s.Quad(8, 8, 40, 40, kScreenTextured, red);
  C3DObject* over = s.Quad(24, 24, 56, 56, kScreenTextured, blue);
  ASSERT_TRUE(under && over);
  ASSERT_TRUE(s.Begin());
  under->Render();
  over->Render();
  s.End();
  ASSERT_TRUE(s.HasFrame());
  EXPECT_TRUE(Near(s.At(12, 12), 0xFF0000, 0));
  EXPECT_TRUE(Near(s.At(30, 30), 0x7F0080, 2));   // left half of the blue quad over red
  EXPECT_TRUE(Near(s.At(30, 44), 0x081098, 2));   // over the clear colour
  EXPECT_TRUE(Near(s.At(44, 30), 0x102030, 0));   // alpha 0 is tested away
  EXPECT_TRUE(Near(s.At(20, 36), 0xFF0000, 0));
}

// Additive textures add their light; the object's alpha scales it.
void AdditiveBlends(RendererWindow& rw) {
  Scene s(rw);
  C3DTexture* red = s.Plain(0xFFFF0000, kNearest);
  C3DTexture* green = s.Plain(0xFF00FF00, kAdditive);
  ASSERT_TRUE(red && green);
  C3DObject* under = s.Quad(8, 8, 40, 40, kScreenTextured, red);
  C3DObject* full = s.Quad(24, 8, 56, 24, kScreenTextured, green);
  C3DObject* half = s.Quad(24, 32, 56, 48, kScreenTextured, green);
  ASSERT_TRUE(under && full && half);
  half->SetColor(0x80FFFFFF);
  ASSERT_TRUE(s.Begin());
  under->Render();
  full->Render();
  half->Render();
  s.End();
  ASSERT_TRUE(s.HasFrame());
  EXPECT_TRUE(Near(s.At(30, 12), 0xFFFF00, 0));
  EXPECT_TRUE(Near(s.At(44, 12), 0x10FF30, 0));
  EXPECT_TRUE(Near(s.At(30, 36), 0xFF8000, 2));
}

// Clockwise quads on screen: culled with eCullCW, drawn with eCullCCW and eCullNone.
void CullModes(RendererWindow& rw) {
  Scene s(rw);
  struct Case {
    int cull;
    bool drawn;
  } cases[] = {{eCullNone, true}, {eCullCCW, true}, {eCullCW, false}};
  std::vector<C3DObject*> quads;
  for (int i = 0; i < 3; ++i) {
    C3DObject* q = s.Quad(4.0f + 20 * i, 8, 16.0f + 20 * i, 20, kScreenColoured, nullptr, 0xFF00FF00, cases[i].cull);
    ASSERT_NE(q, nullptr);
    quads.push_back(q);
  }
  ASSERT_TRUE(s.Begin());
  for (C3DObject* q : quads) q->Render();
  s.End();
  ASSERT_TRUE(s.HasFrame());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(s.At(10 + 20 * i, 14), cases[i].drawn ? 0x00FF00u : kClear & 0xFFFFFF) << "cull " << cases[i].cull;
}

// No texture: the vertex colours, interpolated between the corners.
void VertexColouredQuad(RendererWindow& rw) {
  Scene s(rw);
  C3DObject* flat = s.Quad(8, 8, 24, 24, kScreenColoured, nullptr, 0xFF20C040);
  C3DObject* ramp = s.Quad(32, 8, 64, 24, kScreenColoured, nullptr, 0xFFFF0000);
  ASSERT_TRUE(flat && ramp);
  ramp->Lock();
  ramp->SetVertexDiffuse(1, 0xFF0000FF);
  ramp->SetVertexDiffuse(3, 0xFF0000FF);
  ramp->Unlock(true);
  ASSERT_TRUE(s.Begin());
  flat->Render();
  ramp->Render();
  s.End();
  ASSERT_TRUE(s.HasFrame());
  EXPECT_EQ(Hex(s.At(8, 8)), "20C040");
  EXPECT_EQ(Hex(s.At(23, 23)), "20C040");
  EXPECT_TRUE(Near(s.At(32, 16), 0xFF0000, 12));
  EXPECT_TRUE(Near(s.At(48, 16), 0x800080, 12));
  EXPECT_TRUE(Near(s.At(63, 16), 0x0000FF, 12));
}

// The frame copied into a texture comes back upright on a second quad.
void CopyFromScreenShowsTheFrame(RendererWindow& rw) {
  Scene s(rw);
  C3DTexture* capture = s.Texture(kPixelSceneSize, kPixelSceneSize, kNearest, [](int, int) { return 0xFF000000u; });
  C3DObject* red = s.Quad(8, 8, 24, 24, kScreenColoured, nullptr, 0xFFFF0000);
  C3DObject* shown = s.Quad(16, 0, 16 + kPixelSceneSize, kPixelSceneSize, kScreenTextured, capture);
  ASSERT_TRUE(capture && red && shown);
  rw.engine->m_pSharedInfos->m_dwClearColor = 0xFF000000;
  ASSERT_TRUE(s.Begin());
  red->Render();
  EXPECT_GE(capture->CopyFromScreen(0, 0, kPixelSceneSize, kPixelSceneSize), 0);
  s.End();
  rw.engine->m_pSharedInfos->m_dwClearColor = 0xFF0000FF;
  ASSERT_TRUE(s.Begin());
  shown->Render();
  s.End();
  ASSERT_TRUE(s.HasFrame());
  EXPECT_EQ(Hex(s.At(8, 30)), "0000FF");   // left of the second quad
  EXPECT_EQ(Hex(s.At(20, 30)), "000000");  // the first frame's clear colour
  EXPECT_EQ(Hex(s.At(24, 8)), "FF0000");   // the red square, moved right by 16
  EXPECT_EQ(Hex(s.At(39, 23)), "FF0000");
  EXPECT_EQ(Hex(s.At(40, 23)), "000000");
  EXPECT_EQ(Hex(s.At(30, 24)), "000000");
  EXPECT_EQ(Hex(s.At(30, 7)), "000000");
}

// A display change (every object invalidated, the device reset, every object restored)
// leaves the meshes drawing as before.
void DisplayChangeKeepsTheMeshes(RendererWindow& rw) {
  Scene s(rw);
  C3DTexture* t = s.Texture(2, 1, kNearest, [](int x, int) { return x ? 0xFF00FF00u : 0xFFFF0000u; });
  ASSERT_NE(t, nullptr);
  C3DObject* o = s.Quad(8, 8, 24, 24, kScreenTextured, t);
  ASSERT_NE(o, nullptr);
  o->SetColor(0xFFFFFF80);
  C3DEngine* engine = rw.engine;
  ASSERT_EQ(engine->RestoreDisplayMode(true), 0);
  ASSERT_EQ(engine->SetDisplayMode(rw.hWnd, kPixelSceneSize, kPixelSceneSize, false, 32, true), 0);
  ASSERT_TRUE(s.Begin());
  o->Render();
  s.End();
  ASSERT_TRUE(s.HasFrame());
  EXPECT_TRUE(Near(s.At(10, 12), 0xFF0000, 0));
  EXPECT_TRUE(Near(s.At(20, 12), 0x00FF00, 0));
  EXPECT_EQ(s.At(26, 12), kClear & 0xFFFFFF);
}

// A directional light behind the camera lights the side of a lit mesh that faces it and
// leaves the other side dark; the vertex colour is the material's diffuse colour.
void DirectionalLightLightsTheFacingSide(RendererWindow& rw) {
  Scene s(rw);
  SharedInfos* si = rw.engine->m_pSharedInfos;
  si->m_lightingSwitch.byCurrent = 1;
  si->m_dwAmbientColor = 0;
  LightSettings& light = si->m_light[0];
  light = LightSettings{};
  light.bEnable = light.bConfiguredEnable = 1;
  light.iType = 0;
  light.fPosZ = -5000.0f;
  light.fDiffuse = 1.0f;
  si->m_light[1].bEnable = 0;
  // Lit kind, 16-bit indices; lighting, light enable, material, recorded state.
  C3DObject* o = rw.engine->CreateObject(
      OBJECT_VERTEX_LIT | OBJECT_INDEX16,
      OBJECT_RENDER_LIT_BY_SCENE | OBJECT_RENDER_LIGHTING | OBJECT_RENDER_MATERIAL | OBJECT_RENDER_APPLY_STATE);
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->Create(2, 8, 12), 0);
  ASSERT_EQ(o->Lock(), 0);
  const float facing[2] = {-1.0f, 1.0f};
  for (int q = 0; q < 2; ++q) {
    float x0 = q ? 0.5f : -3.0f, x1 = q ? 3.0f : -0.5f, nz = facing[q];
    o->SetVertex(q * 4 + 0, x0, 1, 10, 0xFFFF0000, 0, 0, 0, 0, nz, 0);
    o->SetVertex(q * 4 + 1, x1, 1, 10, 0xFFFF0000, 1, 0, 0, 0, nz, 0);
    o->SetVertex(q * 4 + 2, x0, -1, 10, 0xFFFF0000, 0, 1, 0, 0, nz, 0);
    o->SetVertex(q * 4 + 3, x1, -1, 10, 0xFFFF0000, 1, 1, 0, 0, nz, 0);
    const DWORD corners[6] = {0, 1, 2, 2, 1, 3};
    for (int k = 0; k < 6; ++k) o->SetIndex(q * 6 + k, corners[k]);
    o->SetGroup(q, q * 4, 4, q * 6, 6, 2, ePrimitiveTriangleList, eCullNone, -1);
  }
  o->Unlock(true);
  ASSERT_TRUE(s.Begin());
  o->Render();
  s.End();
  rw.engine->ReleaseObject(o);
  ASSERT_TRUE(s.HasFrame());
  EXPECT_TRUE(Near(s.At(18, 32), 0xFF0000, 3)) << Hex(s.At(18, 32));
  // The far side keeps at most a little ambient light.
  const DWORD dark = s.At(45, 32);
  EXPECT_LE(dark >> 16, 0x40u) << Hex(dark);
  EXPECT_TRUE(Near(dark & 0xFFFF, 0, 3)) << Hex(dark);
  EXPECT_EQ(s.At(32, 50), kClear & 0xFFFFFF);
}

}  // namespace

const std::vector<PixelScene>& AllPixelScenes() {
  static const std::vector<PixelScene> scenes = {
      {"ClearToColour", ClearToColour},
      {"TexturedQuad", TexturedQuad},
      {"ScaledTexturedQuad", ScaledTexturedQuad},
      {"ObjectColourModulates", ObjectColourModulates},
      {"AlphaBlendsTwoQuads", AlphaBlendsTwoQuads},
      {"AdditiveBlends", AdditiveBlends},
      {"CullModes", CullModes},
      {"VertexColouredQuad", VertexColouredQuad},
      {"CopyFromScreenShowsTheFrame", CopyFromScreenShowsTheFrame},
      {"DisplayChangeKeepsTheMeshes", DisplayChangeKeepsTheMeshes},
      {"DirectionalLightLightsTheFacingSide", DirectionalLightLightsTheFacingSide},
  };
  return scenes;
}
