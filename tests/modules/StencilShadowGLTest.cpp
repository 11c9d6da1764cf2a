// The OpenGL stencil shadow in a loaded GL renderer: a cube between the light and a white wall
// darkens its shadow on the wall by the shadow colour's alpha, and nothing else.
#include <GL/glew.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingObjects.h"
#include "RecordingRenderer.h"
#include "RendererHarness.h"
#include "SharedInfos.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "render_gl/3DStencilShadowGL.h"

namespace {

constexpr int kSize = 128;
// A column inside the cube's shadow whose rays pass beside the cube itself.
constexpr int kShadowColumn = 86;

// Corner i of the cube [-1, 1]^3 and two triangles per face, wound as the game's meshes are:
// clockwise seen from outside, the faces Direct3D's default culling keeps.
Vec3 Corner(int i) {
  return Vec3{i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
}
const DWORD kCubeIndices[] = {4, 6, 2, 4, 2, 0, 1, 3, 7, 1, 7, 5, 1, 5, 4, 1, 4, 0,
                              2, 6, 7, 2, 7, 3, 2, 3, 1, 2, 1, 0, 4, 5, 7, 4, 7, 6};

class StencilShadowGLTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(OpenRenderer(m_rw, RendererKind::GL, kSize, kSize));
    m_si = m_rw.world.m_pSharedInfos;
    // The meshes only hold the caster's points; the GL renderer draws no mesh here.
    m_meshes.reset(new RecordingRenderer(m_si));
    // The light sits behind the camera and to its left: the volume runs away from the camera
    // along (20, 0, 100) per unit, so the shadow on the wall lies right of the cube and the
    // rays that reach it enter the volume through its sides.
    m_si->m_light[0].fPosX = -2.0f;
    m_si->m_light[0].fPosY = 0.0f;
    m_si->m_light[0].fPosZ = -10.0f;
  }

  void TearDown() override {
    m_shadow.reset();
    if (m_meshes) {
      m_meshes->Unload();
      m_meshes.reset();
    }
    CloseRenderer(m_rw);
  }

  // A cube of half-size 2 centred at z = 20 as caster 0 of a new shadow.
  void MakeShadow(DWORD dwColor) {
    m_shadow.reset(new C3DStencilShadowGL(m_si));
    ASSERT_EQ(m_shadow->Create(1, dwColor), 0);
    C3DObject* cube = m_meshes->CreateObject(OBJECT_VERTEX_LIT, 0);
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(cube->Create(1, 8, 36), 0);
    cube->Lock();
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner = Corner(i);
      cube->SetVertexPosition(i, &corner);
    }
    for (int i = 0; i < 36; ++i) cube->SetIndex(i, kCubeIndices[i]);
    cube->SetGroup(0, 0, 0, 0, 0, 12, ePrimitiveTriangleList, eCullNone, -1);
    cube->Unlock(true);
    m_rw.math.MatrixIdentity(&m_cubeMatrix);
    m_rw.math.MatrixTranslate(&m_cubeMatrix, 0.0f, 0.0f, 20.0f);
    m_rw.math.MatrixScale(&m_cubeMatrix, 2.0f, 2.0f, 2.0f);
    ASSERT_EQ(m_shadow->SetCaster(0, cube, &m_cubeMatrix, nullptr, nullptr), 0);
    ASSERT_EQ(m_shadow->BuildVolume(0), 0);
    ASSERT_GT(m_shadow->m_pCasters[0].nVolume, 0u);
  }

  // A white wall across the whole view at z = 60, writing depth.
  void DrawWall() {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex3f(-100.0f, -100.0f, 60.0f);
    glVertex3f(100.0f, -100.0f, 60.0f);
    glVertex3f(100.0f, 100.0f, 60.0f);
    glVertex3f(-100.0f, 100.0f, 60.0f);
    glEnd();
  }

  std::vector<BYTE> Frame() {
    int w = 0, h = 0;
    std::vector<BYTE> frame = ReadFrame(m_rw, &w, &h);
    EXPECT_EQ(w, kSize);
    EXPECT_EQ(h, kSize);
    return frame;
  }

  RendererWindow m_rw;
  SharedInfos* m_si = nullptr;
  std::unique_ptr<RecordingRenderer> m_meshes;
  std::unique_ptr<C3DStencilShadowGL> m_shadow;
  Matrix m_cubeMatrix;
};

TEST_F(StencilShadowGLTest, CasterDarkensTheWallBehindIt) {
  MakeShadow(0x80000000);
  ASSERT_EQ(m_rw.engine->BeginFrame(), 0);
  DrawWall();
  EXPECT_EQ(m_shadow->Render(0), 0);
  const std::vector<BYTE> frame = Frame();
  ASSERT_FALSE(frame.empty());
  // On the wall the shadow covers 5.6 <= x <= 10.4, |y| <= 2: columns 79 to 90 of the middle
  // rows. Black at 1 - 0x80 / 255 over white leaves about 128.
  const DWORD shadowed = FramePixel(frame, kSize, kShadowColumn, kSize / 2);
  EXPECT_NEAR((int)(shadowed >> 16 & 0xFF), 128, 3) << std::hex << shadowed;
  EXPECT_NEAR((int)(shadowed >> 8 & 0xFF), 128, 3) << std::hex << shadowed;
  EXPECT_NEAR((int)(shadowed & 0xFF), 128, 3) << std::hex << shadowed;
  EXPECT_EQ(FramePixel(frame, kSize, kShadowColumn, 20), 0xFFFFFFu);
  EXPECT_EQ(FramePixel(frame, kSize, kShadowColumn, kSize - 20), 0xFFFFFFu);
  EXPECT_EQ(FramePixel(frame, kSize, 20, kSize / 2), 0xFFFFFFu);
  EXPECT_EQ(FramePixel(frame, kSize, kSize - 10, kSize / 2), 0xFFFFFFu);
  // The draw leaves the stencil test off and depth writes on for what follows.
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLboolean depthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
  EXPECT_TRUE(depthWrites);
  m_rw.engine->EndFrame();
}

TEST_F(StencilShadowGLTest, OpaqueShadowColourLeavesTheWallAlone) {
  // Alpha 0xFF draws the quad fully transparent: this back end's darkening is 1 - A / 255.
  MakeShadow(0xFF000000);
  ASSERT_EQ(m_rw.engine->BeginFrame(), 0);
  DrawWall();
  EXPECT_EQ(m_shadow->Render(0), 0);
  const std::vector<BYTE> frame = Frame();
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(FramePixel(frame, kSize, kShadowColumn, kSize / 2), 0xFFFFFFu);
  m_rw.engine->EndFrame();
}

TEST_F(StencilShadowGLTest, WallInFrontOfTheCasterIsNotShadowed) {
  // The volume starts behind the wall: every face fails the depth test, nothing is counted.
  MakeShadow(0x00000000);
  m_rw.math.MatrixIdentity(&m_cubeMatrix);
  m_rw.math.MatrixTranslate(&m_cubeMatrix, 0.0f, 0.0f, 70.0f);
  m_rw.math.MatrixScale(&m_cubeMatrix, 2.0f, 2.0f, 2.0f);
  ASSERT_EQ(m_shadow->BuildVolume(0), 0);
  ASSERT_EQ(m_rw.engine->BeginFrame(), 0);
  DrawWall();
  EXPECT_EQ(m_shadow->Render(0), 0);
  const std::vector<BYTE> frame = Frame();
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(FramePixel(frame, kSize, kShadowColumn, kSize / 2), 0xFFFFFFu);
  m_rw.engine->EndFrame();
}

TEST_F(StencilShadowGLTest, CasterWithoutVolumeOrPastTheEndDrawsNothing) {
  m_shadow.reset(new C3DStencilShadowGL(m_si));
  ASSERT_EQ(m_shadow->Create(2, 0x00000000), 0);
  ASSERT_EQ(m_rw.engine->BeginFrame(), 0);
  DrawWall();
  EXPECT_EQ(m_shadow->Render(0), 0);
  EXPECT_EQ(m_shadow->Render(1), 0);
  EXPECT_EQ(m_shadow->Render(2), (HRESULT)0x80000001);
  const std::vector<BYTE> frame = Frame();
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(FramePixel(frame, kSize, kShadowColumn, kSize / 2), 0xFFFFFFu);
  m_rw.engine->EndFrame();
}

}  // namespace
