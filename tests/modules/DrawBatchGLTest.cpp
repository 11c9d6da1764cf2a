// The OpenGL renderer's gathered draws: screen meshes drawn one after another with the same
// state go to GL as one draw, in the order drawn, and the frame is byte for byte the frame of
// the same meshes drawn one by one; a draw with any state of its own starts a draw of its own.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RendererHarness.h"
#include "SharedInfos.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DTexture.h"
#include "render/3DView.h"
#include "render_gl/3DEngineGL.h"

namespace {

constexpr int kWidth = 96, kHeight = 64;
constexpr DWORD kScreenMesh = OBJECT_VERTEX_SCREEN | OBJECT_INDEX16;
constexpr DWORD kBlendedTexture = TEXTURE2_MIN_NEAREST | TEXTURE2_MAG_NEAREST | TEXTURE2_ALPHA_BLEND;
// Vertex-coloured, blended, drawn from their recorded state, without display lists.
constexpr DWORD kVertexColoured = OBJECT_QUAD_RENDER_FLAGS & ~OBJECT_DYNAMIC;

// How a scene's meshes are drawn: Render gathers them, RenderGroup draws each at once.
typedef std::function<void(C3DObject*)> DrawMesh;

class DrawBatchGLTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(rw, RendererKind::GL, kWidth, kHeight));
    engine = static_cast<C3DEngineGL*>(rw.engine);
    si = engine->m_pSharedInfos;
    si->m_dwClearColor = 0xFF203040;
    si->m_alphaSwitch.byCurrent = 1;
    si->m_depthWriteSwitch.byCurrent = 1;
    texture = Texture(kBlendedTexture, [](int x, int y) {
      return (DWORD)(64 + ((x * 29 + y * 7) & 191)) << 24 | (DWORD)(x * 30) << 16 | (DWORD)(y * 30) << 8 | 0x80u;
    });
    other = Texture(kBlendedTexture, [](int x, int y) { return 0xC0000000u | (DWORD)((x ^ y) * 32) << 8 | 0xFFu; });
    ASSERT_TRUE(texture && other);
  }
  void TearDown() override {
    for (C3DObject* o : meshes) engine->ReleaseObject(o);
    for (C3DTexture* t : textures) engine->ReleaseTexture(t);
    CloseRenderer(rw);
  }

  C3DTexture* Texture(DWORD flags2, const std::function<DWORD(int, int)>& argb) {
    C3DTexture* t = engine->CreateTexture(0, flags2);
    if (!t) return nullptr;
    textures.push_back(t);
    std::vector<BYTE> raw(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const DWORD c = argb(x, y);
        BYTE* p = &raw[(size_t)(y * 8 + x) * 4];
        p[0] = (BYTE)(c >> 16), p[1] = (BYTE)(c >> 8), p[2] = (BYTE)c, p[3] = (BYTE)(c >> 24);
      }
    return t->MakeTextureFromRaw(8, 8, 32, raw.data(), nullptr) < 0 ? nullptr : t;
  }

  // A quad of two clockwise triangles (or one strip), its corners each a colour of their own.
  C3DObject* Quad(float x, float y, float side, DWORD renderFlags, DWORD colour, C3DTexture* t,
                  int primitive = ePrimitiveTriangleList, int cull = eCullNone) {
    C3DObject* o = engine->CreateObject(kScreenMesh, renderFlags);
    if (!o) return nullptr;
    meshes.push_back(o);
    if (o->Create(1, 4, 6) < 0) return nullptr;
    o->Lock();
    o->SetVertex(0, x, y, 0, colour, 0, 0, 0, 0, 0, 0);
    o->SetVertex(1, x + side, y, 0, colour ^ 0x00FF0000u, 1, 0, 0, 0, 0, 0);
    o->SetVertex(2, x, y + side, 0, colour ^ 0x0000FF00u, 0, 1, 0, 0, 0, 0);
    o->SetVertex(3, x + side, y + side, 0, colour ^ 0x000000FFu, 1, 1, 0, 0, 0, 0);
    const bool strip = primitive == ePrimitiveTriangleStrip;
    const DWORD list[6] = {0, 1, 2, 2, 1, 3}, zigzag[4] = {0, 1, 2, 3};
    for (int k = 0; k < (strip ? 4 : 6); ++k) o->SetIndex(k, strip ? zigzag[k] : list[k]);
    o->SetGroup(0, 0, 4, 0, strip ? 4 : 6, 2, primitive, cull, -1);
    // Without recording: no display lists, so the meshes draw from their arrays.
    o->Unlock(false);
    o->m_dwColor = colour;
    if (t && o->SetGroupTexture(t, 0, 0) < 0) return nullptr;
    return o;
  }

  // One frame of the scene, read before it is presented, with the runs and draws the renderer
  // gathered into it.
  struct Frame {
    std::vector<BYTE> rgba;
    DWORD runs = 0, gathered = 0;
  };
  Frame DrawFrame(const std::function<void(const DrawMesh&)>& scene, const DrawMesh& draw) {
    Frame f;
    const DWORD runs = engine->m_drawBatch.m_nRunsDrawn, gathered = engine->m_drawBatch.m_nDrawsGathered;
    if (engine->BeginFrame() < 0) return f;
    GLint depthBefore = 0, depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    scene(draw);
    int w = 0, h = 0;
    f.rgba = ReadFrame(rw, &w, &h);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore) << "a matrix pushed for a draw stayed on the stack";
    engine->EndFrame();
    f.runs = engine->m_drawBatch.m_nRunsDrawn - runs;
    f.gathered = engine->m_drawBatch.m_nDrawsGathered - gathered;
    return f;
  }
  // The scene gathered and the scene drawn mesh by mesh, which must look the same.
  Frame GatheredLikeOneByOne(const std::function<void(const DrawMesh&)>& scene) {
    Frame gathered = DrawFrame(scene, [](C3DObject* o) { o->Render(); });
    Frame oneByOne = DrawFrame(scene, [](C3DObject* o) { o->RenderGroup(0); });
    EXPECT_EQ(oneByOne.gathered, 0u);
    EXPECT_FALSE(gathered.rgba.empty());
    EXPECT_TRUE(gathered.rgba == oneByOne.rgba) << "the gathered frame differs from the one drawn mesh by mesh";
    return gathered;
  }

  RendererWindow rw;
  C3DEngineGL* engine = nullptr;
  SharedInfos* si = nullptr;
  C3DTexture* texture = nullptr;
  C3DTexture* other = nullptr;
  std::vector<C3DObject*> meshes;
  std::vector<C3DTexture*> textures;
};

TEST_F(DrawBatchGLTest, MeshesOfOneStateGoToGLAsOneDrawThatLooksLikeTheDrawsOneByOne) {
  struct Case {
    const char* name;
    DWORD renderFlags;
  } cases[] = {
      {"object colour", OBJECT_QUAD_RENDER_FLAGS},
      {"vertex colours", kVertexColoured},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<C3DObject*> quads;
    // Overlapping, each of its own colour, so any change of order shows.
    for (int q = 0; q < 40; ++q)
      quads.push_back(Quad((float)((q * 13) % 70), (float)((q * 7) % 40), 24.5f, c.renderFlags,
                           0xFF000000u | (DWORD)(q * 0x0B1D37u & 0xFFFFFF), texture));
    ASSERT_EQ(quads.back() != nullptr, true);
    Frame f = GatheredLikeOneByOne([&](const DrawMesh& draw) {
      for (C3DObject* o : quads) draw(o);
    });
    EXPECT_EQ(f.gathered, 40u);
    EXPECT_EQ(f.runs, 1u);
    for (C3DObject* o : quads) engine->ReleaseObject(o);
    meshes.clear();
  }
}

TEST_F(DrawBatchGLTest, TheLaterOfTwoGatheredMeshesLiesOnTop) {
  C3DObject* first = Quad(10, 10, 40, OBJECT_QUAD_RENDER_FLAGS & ~OBJECT_RENDER_TEXTURE0, 0xFFFF0000u, nullptr);
  C3DObject* second = Quad(30, 20, 40, OBJECT_QUAD_RENDER_FLAGS & ~OBJECT_RENDER_TEXTURE0, 0xFF00FF00u, nullptr);
  ASSERT_TRUE(first && second);
  Frame f = GatheredLikeOneByOne([&](const DrawMesh& draw) {
    draw(first);
    draw(second);
  });
  EXPECT_EQ(f.runs, 1u);
  ASSERT_FALSE(f.rgba.empty());
  EXPECT_EQ(FramePixel(f.rgba, kWidth, 40, 30), 0x00FF00u);
  EXPECT_EQ(FramePixel(f.rgba, kWidth, 15, 15), 0xFF0000u);
}

// Three meshes, the middle one differing from the outer two in one thing: none of them joins
// another, and the frame is still that of the draws one by one.
TEST_F(DrawBatchGLTest, AMeshWithAnyStateOfItsOwnIsNotGathered) {
  constexpr DWORD kQuad = OBJECT_QUAD_RENDER_FLAGS;
  struct Case {
    const char* name;
    DWORD flags;                               // of all three
    std::function<C3DObject*(DWORD)> make;     // the middle mesh
    std::function<void(bool)> around;          // a change before it (true) and after it (false)
  } cases[] = {
      {"render flags", kQuad, [&](DWORD) { return Quad(20, 12, 30, kQuad & ~OBJECT_RENDER_ALPHA_BLEND, 0xFFFFFFFF, texture); }, nullptr},
      {"vertex colours", kQuad, [&](DWORD) { return Quad(20, 12, 30, kVertexColoured, 0xFFFFFFFF, texture); }, nullptr},
      {"texture", kQuad, [&](DWORD f) { return Quad(20, 12, 30, f, 0xFFFFFFFF, other); }, nullptr},
      {"cull mode", kQuad,
       [&](DWORD f) { return Quad(20, 12, 30, f, 0xFFFFFFFF, texture, ePrimitiveTriangleList, eCullCW); }, nullptr},
      {"texture, and nothing to draw", kQuad,
       [&](DWORD f) {
         C3DObject* o = Quad(20, 12, 30, f, 0xFFFFFFFF, other);
         if (o) o->SetGroup(0, 0, 4, 0, 6, 0, ePrimitiveTriangleList, eCullNone, -1);
         return o;
       },
       nullptr},
      {"strip", kQuad, [&](DWORD f) { return Quad(20, 12, 30, f, 0xFFFFFFFF, texture, ePrimitiveTriangleStrip); }, nullptr},
      {"matrix", kQuad,
       [&](DWORD f) {
         C3DObject* o = Quad(20, 12, 30, f, 0xFFFFFFFF, texture);
         const Vec3 offset = {6, 3, 0};
         if (o) o->SetPosition(&offset);
         return o;
       },
       nullptr},
      {"texture flags", kQuad, [&](DWORD f) { return Quad(20, 12, 30, f, 0xFFFFFFFF, texture); },
       [&](bool before) { texture->m_dwTextureFlags2 = before ? kBlendedTexture | TEXTURE2_ADDITIVE : kBlendedTexture; }},
      {"alpha switch", kQuad, [&](DWORD f) { return Quad(20, 12, 30, f, 0xFFFFFFFF, texture); },
       [&](bool before) { si->m_alphaSwitch.byCurrent = before ? 0 : 1; }},
      {"depth-write switch", kQuad | OBJECT_RENDER_DEPTH_WRITE, [&](DWORD f) { return Quad(20, 12, 30, f, 0xFFFFFFFF, texture); },
       [&](bool before) { si->m_depthWriteSwitch.byCurrent = before ? 0 : 1; }},
      {"fog switch", kQuad | OBJECT_RENDER_FOG, [&](DWORD f) { return Quad(20, 12, 30, f, 0xFFFFFFFF, texture); },
       [&](bool before) { si->m_fog.bEnable = before ? 1 : 0; }},
      {"scissor box", kQuad, [&](DWORD f) { return Quad(20, 12, 30, f, 0xFFFFFFFF, texture); },
       [&](bool before) {
         if (before)
           engine->m_pView->SetScissor(25, 15, 30, 20);
         else
           engine->m_pView->DisableScissor();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C3DObject* left = Quad(4, 4, 40, c.flags, 0xFF80C0FFu, texture);
    C3DObject* middle = c.make(c.flags);
    C3DObject* right = Quad(44, 20, 40, c.flags, 0xFFFFC080u, texture);
    ASSERT_TRUE(left && middle && right);
    Frame f = GatheredLikeOneByOne([&](const DrawMesh& draw) {
      draw(left);
      if (c.around) c.around(true);
      draw(middle);
      if (c.around) c.around(false);
      draw(right);
    });
    const DWORD gatheredMiddle = f.gathered - 2;
    EXPECT_EQ(f.runs, 2u + gatheredMiddle) << "a mesh joined another";
    for (C3DObject* o : meshes) engine->ReleaseObject(o);
    meshes.clear();
  }
}

TEST_F(DrawBatchGLTest, DrawsOutsideAFrameAreNotGathered) {
  C3DObject* o = Quad(4, 4, 40, OBJECT_QUAD_RENDER_FLAGS, 0xFF80C0FFu, texture);
  ASSERT_TRUE(o);
  const DWORD gathered = engine->m_drawBatch.m_nDrawsGathered;
  o->Render();
  EXPECT_EQ(engine->m_drawBatch.m_nDrawsGathered, gathered);
}

}  // namespace
