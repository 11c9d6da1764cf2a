// Every scene drawn by both renderers into windows of the same size, the two frames compared:
// at most 1% of the pixels may differ by more than 2 levels in any channel. The OpenGL
// renderer is the reference for the Direct3D layer.
//
// Where the two back ends are meant to differ, the scenes keep out of it:
// - texture flag 0x100 replaces the colour on OpenGL and modulates on Direct3D: no scene sets it;
// - 8-bit textures are alpha on one and luminance on the other: every texture is 32-bit;
// - the alpha test discards alpha below 1/255 on Direct3D and is a no-op on OpenGL: the only
//   texels below that are 0, blended over a quad that writes no depth, which looks the same;
// - static OpenGL meshes draw the lists compiled at Unlock(true): every edit ends with it;
// - Direct3D puts pixel centres on whole coordinates, OpenGL half a pixel further on. Colour
//   ramps and linear filtering therefore sample half a pixel apart, and an edge between a
//   whole coordinate and the next half covers a pixel on one and not on the other. The scenes
//   keep their edges on whole coordinates or three quarters past one, map textures texel for
//   texel or magnified with nearest filtering with the texel edges three quarters past a
//   pixel, and keep colour ramps shallow, so only a real fault shows;
// - the scene ambient, the second texture stage, untextured dynamic meshes, the fog mode and
//   the material of lit meshes without the material flag: see the scenes that meet them
//   (LitBySceneLight, TwoStages, StripAndFan, FogByDepth, LitWithoutTheMaterialFlag).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "RendererHarness.h"
#include "SharedInfos.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DEngine.h"
#include "render/3DTexture.h"

namespace {

constexpr int kSide = 64;
constexpr DWORD kScreenMesh = OBJECT_VERTEX_SCREEN | OBJECT_INDEX16;
constexpr DWORD kLitMesh = OBJECT_VERTEX_LIT | OBJECT_INDEX16;
// Render flags: a textured interface quad (dynamic, object colour over the texture), a
// vertex-coloured one, and a depth-tested 3D mesh without lighting.
constexpr DWORD kTextured = OBJECT_QUAD_RENDER_FLAGS;
constexpr DWORD kColoured = OBJECT_RENDER_LIT_BY_SCENE | OBJECT_RENDER_MATERIAL | OBJECT_RENDER_APPLY_STATE;
constexpr DWORD kDepthMesh = OBJECT_RENDER_APPLY_STATE | OBJECT_RENDER_DEPTH_TEST | OBJECT_RENDER_DEPTH_WRITE;
constexpr DWORD kNearest = TEXTURE2_MIN_NEAREST | TEXTURE2_MAG_NEAREST;
constexpr DWORD kBlended = kNearest | TEXTURE2_ALPHA_BLEND;
constexpr DWORD kAdditive = kBlended | TEXTURE2_ADDITIVE;

// The objects a scene makes on one renderer, handed back when it ends.
class SceneBuilder {
 public:
  explicit SceneBuilder(RendererWindow& rw) : rw(rw), engine(rw.engine), si(rw.engine->m_pSharedInfos) {
    si->m_dwClearColor = 0xFF102030;
    si->m_alphaSwitch.byCurrent = 1;
    si->m_depthWriteSwitch.byCurrent = 1;
  }
  ~SceneBuilder() {
    for (C3DObject* o : objects) engine->ReleaseObject(o);
    for (C3DTexture* t : textures) engine->ReleaseTexture(t);
  }

  // Texel colours ARGB, top row first; the image goes in bottom row first, R, G, B, A.
  C3DTexture* Texture(int w, int h, DWORD flags2, const std::function<DWORD(int, int)>& texel) {
    C3DTexture* t = engine->CreateTexture(0, flags2);
    if (!t) return nullptr;
    textures.push_back(t);
    std::vector<BYTE> raw((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const DWORD c = texel(x, y);
        BYTE* p = &raw[((size_t)(h - 1 - y) * w + x) * 4];
        p[0] = (BYTE)(c >> 16), p[1] = (BYTE)(c >> 8), p[2] = (BYTE)c, p[3] = (BYTE)(c >> 24);
      }
    return t->MakeTextureFromRaw((WORD)w, (WORD)h, 32, raw.data(), nullptr) < 0 ? nullptr : t;
  }

  // Four corners (top-left, top-right, bottom-left, bottom-right) as two triangles turning
  // clockwise on screen, with the texture's whole area.
  C3DObject* Mesh(DWORD createFlags, DWORD renderFlags, const float corners[4][3], const DWORD colours[4],
                  C3DTexture* texture, int cull = eCullNone, DWORD specular = 0) {
    C3DObject* o = engine->CreateObject(createFlags, renderFlags);
    if (!o) return nullptr;
    objects.push_back(o);
    if (o->Create(1, 4, 6) < 0 || o->Lock() < 0) return nullptr;
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i)
      o->SetVertex(i, corners[i][0], corners[i][1], corners[i][2], colours[i], uv[i][0], uv[i][1], 0, 0, -1,
                   specular);
    const DWORD order[6] = {0, 1, 2, 2, 1, 3};
    for (int k = 0; k < 6; ++k) o->SetIndex(k, order[k]);
    o->SetGroup(0, 0, 4, 0, 6, 2, ePrimitiveTriangleList, cull, -1);
    o->Unlock(true);
    if (texture && o->SetGroupTexture(texture, 0, 0) < 0) return nullptr;
    return o;
  }
  C3DObject* Quad(float x0, float y0, float x1, float y1, DWORD renderFlags, C3DTexture* texture,
                  DWORD colour = 0xFFFFFFFF, int cull = eCullNone) {
    const float corners[4][3] = {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}};
    const DWORD colours[4] = {colour, colour, colour, colour};
    return Mesh(kScreenMesh, renderFlags, corners, colours, texture, cull);
  }
  // A rectangle of the world plane at depth z, y up, coloured `colour`; in local coordinates
  // when a world matrix moves it.
  C3DObject* Rect(float x0, float y0, float x1, float y1, float z, DWORD colour, DWORD renderFlags = kDepthMesh) {
    const float corners[4][3] = {{x0, y1, z}, {x1, y1, z}, {x0, y0, z}, {x1, y0, z}};
    const DWORD colours[4] = {colour, colour, colour, colour};
    return Mesh(kLitMesh, renderFlags, corners, colours, nullptr);
  }

  RendererWindow& rw;
  C3DEngine* engine;
  SharedInfos* si;
  std::vector<C3DObject*> objects;
  std::vector<C3DTexture*> textures;
};

// A scene makes its objects, then draws into the frame that BeginFrame has opened; the frame
// is read before it is presented. False when something could not be made.
struct CrossScene {
  const char* name;
  bool (*draw)(SceneBuilder& b);
  // One pixel the scene must show (0xRRGGBB, within 3 levels), so two renderers that both
  // drew nothing do not pass.
  int x, y;
  DWORD probe;
};

bool ClearOnly(SceneBuilder& b) {
  b.si->m_dwClearColor = 0xFF336699;
  return b.engine->BeginFrame() >= 0;
}

bool TexelsOnePerPixel(SceneBuilder& b) {
  C3DTexture* t = b.Texture(16, 16, kNearest, [](int x, int y) {
    return 0xFF000000u | (DWORD)(x * 16) << 16 | (DWORD)(y * 16) << 8 | (DWORD)((x ^ y) * 16);
  });
  C3DObject* o = t ? b.Quad(8, 8, 24, 24, kTextured, t) : nullptr;
  if (!o || b.engine->BeginFrame() < 0) return false;
  o->Render();
  return true;
}

bool TextureScaledUp(SceneBuilder& b) {
  C3DTexture* checks = b.Texture(4, 4, kNearest, [](int x, int y) { return (x + y) & 1 ? 0xFFFFFFFFu : 0xFF0000FFu; });
  // Wider than high: u and v must not change places.
  C3DTexture* bands =
      b.Texture(8, 2, kNearest, [](int x, int y) { return 0xFF000000u | (DWORD)(x * 32) << 16 | (y ? 0xFFu : 0u); });
  C3DObject* a = checks ? b.Quad(4, 4, 36, 36, kTextured, checks) : nullptr;
  // Six and ten pixels a texel: the texel edges are put three quarters past whole pixels, so
  // they fall between the sample points of both conventions.
  C3DObject* c = bands ? b.Quad(8.75f, 40.75f, 56.75f, 60.75f, kTextured, bands) : nullptr;
  if (!a || !c || b.engine->BeginFrame() < 0) return false;
  a->Render();
  c->Render();
  return true;
}

bool ObjectColourTimesTexel(SceneBuilder& b) {
  C3DTexture* t = b.Texture(2, 2, kNearest, [](int x, int) { return x ? 0xFFFFFF80u : 0xFF80FFFFu; });
  // The texel edge three quarters past a whole pixel, as above.
  C3DObject* o = t ? b.Quad(8.75f, 8.75f, 56.75f, 40.75f, kTextured, t) : nullptr;
  if (!o) return false;
  o->SetColor(0xFF8040C0);
  if (b.engine->BeginFrame() < 0) return false;
  o->Render();
  return true;
}

bool AlphaOverOpaque(SceneBuilder& b) {
  C3DTexture* red = b.Texture(2, 2, kBlended, [](int, int) { return 0xFFFF0000u; });
  C3DTexture* blue = b.Texture(2, 2, kBlended, [](int x, int y) {
    return x ? 0x000000FFu : y ? 0x400000FFu : 0xC00000FFu;
  });
  C3DObject* under = red ? b.Quad(8, 8, 40, 40, kTextured, red) : nullptr;
  C3DObject* over = blue ? b.Quad(24, 24, 56, 56, kTextured, blue) : nullptr;
  // The object's alpha scales the texel's.
  C3DObject* faint = blue ? b.Quad(4, 44, 20, 60, kTextured, blue) : nullptr;
  if (!under || !over || !faint) return false;
  faint->SetColor(0x80FFFFFF);
  if (b.engine->BeginFrame() < 0) return false;
  under->Render();
  over->Render();
  faint->Render();
  return true;
}

bool AdditiveLight(SceneBuilder& b) {
  C3DTexture* red = b.Texture(2, 2, kNearest, [](int, int) { return 0xFFFF0000u; });
  C3DTexture* green = b.Texture(2, 2, kAdditive, [](int, int) { return 0xFF00C000u; });
  C3DObject* under = red ? b.Quad(8, 8, 40, 40, kTextured, red) : nullptr;
  C3DObject* full = green ? b.Quad(24, 8, 56, 24, kTextured, green) : nullptr;
  C3DObject* half = green ? b.Quad(24, 32, 56, 48, kTextured, green) : nullptr;
  if (!under || !full || !half) return false;
  half->SetColor(0x80FFFFFF);
  if (b.engine->BeginFrame() < 0) return false;
  under->Render();
  full->Render();
  half->Render();
  return true;
}

bool CullWindings(SceneBuilder& b) {
  const int culls[3] = {eCullNone, eCullCCW, eCullCW};
  std::vector<C3DObject*> quads;
  for (int i = 0; i < 3; ++i) {
    // Clockwise on screen, and the same corners turning the other way below it.
    C3DObject* cw = b.Quad(4.0f + 20 * i, 4, 18.0f + 20 * i, 28, kColoured, nullptr, 0xFF00FF00, culls[i]);
    const float x0 = 4.0f + 20 * i, x1 = x0 + 14;
    const float corners[4][3] = {{x0, 60, 0}, {x1, 60, 0}, {x0, 36, 0}, {x1, 36, 0}};
    const DWORD colours[4] = {0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF, 0xFFFF00FF};
    C3DObject* ccw = b.Mesh(kScreenMesh, kColoured, corners, colours, nullptr, culls[i]);
    if (!cw || !ccw) return false;
    quads.push_back(cw);
    quads.push_back(ccw);
  }
  if (b.engine->BeginFrame() < 0) return false;
  for (C3DObject* q : quads) q->Render();
  return true;
}

bool VertexColourRamps(SceneBuilder& b) {
  // Four different corners over 48 pixels, no channel changing by more than 64 levels along
  // an edge, so half a pixel moves no colour by more than 2; red and blue must not change
  // places.
  const float corners[4][3] = {{8, 8, 0}, {56, 8, 0}, {8, 56, 0}, {56, 56, 0}};
  const DWORD colours[4] = {0xFFC00020, 0xFF804020, 0xFF903060, 0xFF507060};
  C3DObject* o = b.Mesh(kScreenMesh, kColoured, corners, colours, nullptr);
  if (!o || b.engine->BeginFrame() < 0) return false;
  o->Render();
  return true;
}

// With the 45 degree field of a square window, a world unit at this depth is 8 pixels and at
// twice the depth 4; pixel x = 32 + 8 x, y = 32 - 8 y. Every edge is put three quarters past a
// whole pixel.
constexpr float kDepth8 = 9.656854f;

bool DepthAndWorldMatrix(SceneBuilder& b) {
  // The near rectangle is drawn first and the far one after it: the depth test keeps the near
  // one in front. The near one is turned a quarter left and moved by its world matrix: local
  // [0, 4] x [0, 2] lands on [-1.40625, 0.59375] x [-2.09375, 1.90625], pixels
  // [20.75, 36.75] x [16.75, 48.75]; turned the other way it would land right of x = 36.75.
  C3DObject* nearRect = b.Rect(0, 0, 4, 2, 0, 0xFFFFC000);
  C3DObject* farRect = b.Rect(-3.8125f, -4.1875f, 6.1875f, 5.8125f, 2 * kDepth8, 0xFF4080FF);
  if (!nearRect || !farRect) return false;
  Matrix& m = nearRect->m_matLocal;
  b.si->m_p3DMath->MatrixRotationZ(&m, 1.5707964f);
  m.m[12] = 0.59375f;
  m.m[13] = -2.09375f;
  m.m[14] = kDepth8;
  if (b.engine->BeginFrame() < 0) return false;
  nearRect->Render();
  farRect->Render();
  return true;
}

// One mesh of two groups, a strip and a fan (both squares, so only whole-pixel edges show),
// once with display lists and 16-bit indices, once dynamic with 32-bit indices. An untextured
// dynamic mesh shows its object colour alone on OpenGL and the object colour times the vertex
// colours on Direct3D: its vertices are white.
bool StripAndFan(SceneBuilder& b) {
  std::vector<C3DObject*> meshes;
  for (int dynamic = 0; dynamic < 2; ++dynamic) {
    C3DObject* o = b.engine->CreateObject(dynamic ? (DWORD)(OBJECT_VERTEX_SCREEN | OBJECT_INDEX32) : kScreenMesh,
                                          dynamic ? 0x20421u : 0x421u);
    if (!o) return false;
    b.objects.push_back(o);
    if (o->Create(2, 9, 10) < 0) return false;
    o->Lock();
    const float top = dynamic ? 36.0f : 4.0f;
    // Strip: a square as two triangles.
    const float strip[4][2] = {{4, top}, {28, top}, {4, top + 24}, {28, top + 24}};
    for (int i = 0; i < 4; ++i)
      o->SetVertex(i, strip[i][0], strip[i][1], 0, dynamic ? 0xFFFFFFFF : 0xFFFF8000, 0, 0, 0, 0, 0, 0);
    // Fan: the centre, then the four corners and the first again, clockwise on screen.
    const float fan[5][2] = {{48, top + 12}, {36, top}, {60, top}, {60, top + 24}, {36, top + 24}};
    for (int i = 0; i < 5; ++i)
      o->SetVertex(4 + i, fan[i][0], fan[i][1], 0, dynamic ? 0xFFFFFFFF : 0xFF00C0FF, 0, 0, 0, 0, 0, 0);
    const DWORD indices[10] = {0, 1, 2, 3, 0, 1, 2, 3, 4, 1};
    for (int k = 0; k < 10; ++k) o->SetIndex(k, indices[k]);
    o->SetGroup(0, 0, 4, 0, 4, 2, ePrimitiveTriangleStrip, eCullNone, -1);
    o->SetGroup(1, 4, 5, 4, 6, 4, ePrimitiveTriangleFan, eCullNone, -1);
    o->Unlock(true);
    o->SetColor(0xFFA0FF40);
    meshes.push_back(o);
  }
  if (b.engine->BeginFrame() < 0) return false;
  for (C3DObject* o : meshes) o->Render();
  return true;
}

// Lighting on, the scene ambient at 0.2, and one directional light in front of the quads,
// towards the camera, shining along +z.
void LightFromTheCamera(SharedInfos* si, float diffuse, float ambient) {
  si->m_lightingSwitch.byCurrent = 1;
  si->m_dwAmbientColor = 0xFF333333;
  LightSettings& light = si->m_light[0];
  light.bEnable = 1;
  light.iType = 0;
  light.fPosX = 0, light.fPosY = 0, light.fPosZ = -10;
  light.fDiffuse = diffuse, light.fSpecular = 0, light.fAmbient = ambient;
  si->m_light[1].bEnable = 0;
}

// A directional light from the camera's side on a quad whose vertex colours are its material.
// OpenGL keeps its default scene ambient of 0.2 where Direct3D takes [LIGHT] AMBIENT_COLOR,
// and OpenGL lights under render flag 0x02 alone where Direct3D also asks the lighting switch:
// the scene sets the ambient colour to 0.2 and the switch on.
bool LitBySceneLight(SceneBuilder& b) {
  LightFromTheCamera(b.si, 0.5f, 0.1f);
  LightSettings& light = b.si->m_light[0];
  light.fMaterialDiffuse = 1, light.fMaterialSpecular = 0, light.fMaterialAmbient = 1;
  const float corners[4][3] = {{-2.90625f, 1.90625f, kDepth8},
                               {2.09375f, 1.90625f, kDepth8},
                               {-2.90625f, -2.09375f, kDepth8},
                               {2.09375f, -2.09375f, kDepth8}};
  const DWORD colours[4] = {0xFF80C0FF, 0xFF80C0FF, 0xFF80C0FF, 0xFF80C0FF};
  C3DObject* o = b.Mesh(kLitMesh, 0x400 | 0x23, corners, colours, nullptr);
  if (!o || b.engine->BeginFrame() < 0) return false;
  o->Render();
  return true;
}

// Linear fog from 0 to 40 in the fog colour (32, 64, 128) over two white rectangles at eye depth
// 9.66 and 19.31: they keep (40 - d) / 40 = 0.759 and 0.517 of their colour, (201, 209, 224) and
// (147, 163, 194). OpenGL's fog is always linear by eye depth; Direct3D's table fog takes the
// mode of the shared fog record, which the world sets to none (the vertices' specular alpha
// then gives the factor): the scene asks for linear table fog.
bool FogByDepth(SceneBuilder& b) {
  FogSettings& fog = b.si->m_fog;
  fog.bEnable = fog.bConfiguredEnable = 1;
  fog.dwColor = 0xFF204080;
  fog.fStart = 0.0f, fog.fEnd = 40.0f, fog.fDensity = 1.0f;
  fog.dwTableMode = 3;  // linear
  constexpr DWORD kFogged = kDepthMesh | 0x04;
  C3DObject* nearRect = b.Rect(-2.90625f, -1.09375f, -0.90625f, 1.90625f, kDepth8, 0xFFFFFFFF, kFogged);
  C3DObject* farRect = b.Rect(0.1875f, -2.1875f, 4.1875f, 3.8125f, 2 * kDepth8, 0xFFFFFFFF, kFogged);
  if (!nearRect || !farRect || b.engine->BeginFrame() < 0) return false;
  nearRect->Render();
  farRect->Render();
  return true;
}

// A directional light of diffuse 0.8 from the camera's side on a lit mesh without the material
// flag. The two renderers set different states for it: Direct3D takes every material colour
// from the vertex specular colour S (emissive S, ambient S x 0.2, diffuse S x 0.8 = 2 S), OpenGL
// keeps the material its light set (ambient 0, diffuse 0.8: 0.8 x 0.8 = 0.64). The vertex
// specular grey 82 is where the two sums meet: 2 x 82 = 164 and 0.64 x 255 = 163; the vertex
// diffuse colour, which neither may use, is blue.
bool LitWithoutTheMaterialFlag(SceneBuilder& b) {
  LightFromTheCamera(b.si, 0.8f, 0.0f);
  const float corners[4][3] = {{-2.90625f, 1.90625f, kDepth8},
                               {2.09375f, 1.90625f, kDepth8},
                               {-2.90625f, -2.09375f, kDepth8},
                               {2.09375f, -2.09375f, kDepth8}};
  const DWORD colours[4] = {0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF};
  C3DObject* o = b.Mesh(kLitMesh, 0x400 | 0x03, corners, colours, nullptr, eCullNone, 0xFF525252);
  if (!o || b.engine->BeginFrame() < 0) return false;
  o->Render();
  return true;
}

// Two texture stages on a static mesh (a dynamic one binds only the first coordinate set on
// OpenGL). The second stage multiplies the texel by the previous stage's colour on OpenGL and
// by the vertex colour on Direct3D: with a white first texture and white vertices the two
// agree, and the frame shows the second texture through the second coordinate set.
bool TwoStages(SceneBuilder& b) {
  C3DTexture* first = b.Texture(2, 2, kNearest, [](int, int) { return 0xFFFFFFFFu; });
  C3DTexture* second = b.Texture(
      4, 4, kNearest, [](int x, int y) { return 0xFF000000u | (DWORD)(x * 60) << 16 | (DWORD)(y * 60) << 8 | 0xC0u; });
  // Texel edges three quarters past whole pixels, as above.
  C3DObject* o = first && second ? b.Quad(8.75f, 8.75f, 56.75f, 56.75f, 0x1C29, first) : nullptr;
  if (!o || o->SetGroupTexture(second, 0, 1) < 0 || b.engine->BeginFrame() < 0) return false;
  o->Render();
  return true;
}

bool ScreenCopy(SceneBuilder& b) {
  C3DTexture* capture = b.Texture(kSide, kSide, kNearest, [](int, int) { return 0xFF000000u; });
  C3DObject* red = b.Quad(8, 8, 24, 24, kColoured, nullptr, 0xFFFF0000);
  C3DObject* green = b.Quad(40, 40, 56, 60, kColoured, nullptr, 0xFF00FF00);
  C3DObject* shown = capture ? b.Quad(16, 0, 16 + kSide, kSide, kTextured, capture) : nullptr;
  if (!red || !green || !shown) return false;
  b.si->m_dwClearColor = 0xFF000000;
  if (b.engine->BeginFrame() < 0) return false;
  red->Render();
  green->Render();
  // Both copy the whole frame into the whole texture.
  const HRESULT copied = capture->CopyFromScreen(0, 0, kSide, kSide);
  b.engine->EndFrame();
  if (copied < 0) return false;
  b.si->m_dwClearColor = 0xFF0000FF;
  if (b.engine->BeginFrame() < 0) return false;
  shown->Render();
  return true;
}

const CrossScene kScenes[] = {
    {"ClearOnly", ClearOnly, 10, 10, 0x336699},
    {"TexelsOnePerPixel", TexelsOnePerPixel, 11, 13, 0x305060},
    {"TextureScaledUp", TextureScaledUp, 24, 45, 0x400000},
    {"ObjectColourTimesTexel", ObjectColourTimesTexel, 12, 12, 0x4040C0},
    {"AlphaOverOpaque", AlphaOverOpaque, 12, 12, 0xFF0000},
    {"AdditiveLight", AdditiveLight, 30, 12, 0xFFC000},
    {"CullWindings", CullWindings, 10, 14, 0x00FF00},
    {"VertexColourRamps", VertexColourRamps, 8, 8, 0xC00020},
    {"DepthAndWorldMatrix", DepthAndWorldMatrix, 28, 30, 0xFFC000},
    {"ScreenCopy", ScreenCopy, 28, 12, 0xFF0000},
    {"StripAndFan", StripAndFan, 52, 10, 0x00C0FF},
    {"TwoStages", TwoStages, 50, 22, 0xB43CC0},
    {"LitBySceneLight", LitBySceneLight, 32, 32, 0x669ACC},
    {"FogByDepth", FogByDepth, 16, 32, 0xC9D1E0},
    {"LitWithoutTheMaterialFlag", LitWithoutTheMaterialFlag, 32, 32, 0xA3A3A3},
};

// The scene's frame on one renderer, R, G, B, A top row first; empty when it could not run.
std::vector<BYTE> DrawOn(RendererKind kind, const CrossScene& scene) {
  RendererWindow rw;
  if (!OpenRenderer(rw, kind, kSide, kSide)) return {};
  std::vector<BYTE> frame;
  {
    SceneBuilder b(rw);
    if (scene.draw(b)) {
      int w = 0, h = 0;
      frame = ReadFrame(rw, &w, &h);
      if (w != kSide || h != kSide) frame.clear();
      rw.engine->EndFrame();
    }
  }
  CloseRenderer(rw);
  return frame;
}

std::string Hex(DWORD c) {
  char text[16];
  snprintf(text, sizeof text, "%06X", (unsigned)(c & 0xFFFFFF));
  return text;
}

class CrossCheck : public ::testing::TestWithParam<CrossScene> {};

TEST_P(CrossCheck, BothRenderersDrawTheSameFrame) {
  const std::vector<BYTE> d3d = DrawOn(RendererKind::DX81, GetParam());
  const std::vector<BYTE> gl = DrawOn(RendererKind::GL, GetParam());
  ASSERT_EQ(d3d.size(), (size_t)kSide * kSide * 4) << "the Direct3D renderer did not draw the scene";
  ASSERT_EQ(gl.size(), (size_t)kSide * kSide * 4) << "the OpenGL renderer did not draw the scene";
  const DWORD shown = FramePixel(gl, kSide, GetParam().x, GetParam().y);
  for (int shift = 0; shift < 24; shift += 8)
    EXPECT_LE(std::abs((int)((shown >> shift) & 0xFF) - (int)((GetParam().probe >> shift) & 0xFF)), 3)
        << "the scene shows " << Hex(shown) << " at " << GetParam().x << "," << GetParam().y << ", not "
        << Hex(GetParam().probe);
  int differing = 0;
  std::string examples;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const DWORD a = FramePixel(d3d, kSide, x, y), g = FramePixel(gl, kSide, x, y);
      bool differs = false;
      for (int shift = 0; shift < 24; shift += 8)
        differs |= std::abs((int)((a >> shift) & 0xFF) - (int)((g >> shift) & 0xFF)) > 2;
      if (!differs) continue;
      if (++differing <= 8)
        examples += " (" + std::to_string(x) + "," + std::to_string(y) + ") D3D " + Hex(a) + " GL " + Hex(g);
    }
  EXPECT_LE(differing, kSide * kSide / 100) << differing << " pixels differ:" << examples;
}

INSTANTIATE_TEST_SUITE_P(Scenes, CrossCheck, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<CrossScene>& info) { return std::string(info.param.name); });

}  // namespace
