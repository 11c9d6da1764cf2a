// The OpenGL renderer: load and unload, clear, display-mode changes, the view's scissor, lights,
// fog and point sprites, the version reading and the release of the lists at unload.
#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <host_test.h>

#include "RendererHarness.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "mesh/3DObject.h"
#include "render/3DTexture.h"
#include "render/3DView.h"
#include "render_gl/3DEngineGL.h"

namespace {

// ClearedFrameColour rejects a read-back frame of any other size, so a test that remakes or
// resizes the window must end at these dimensions.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Shared ground for the tests that need a loaded renderer. rw_ holds the window, world and engine,
// while engine_ and si_ are borrowed pointers into it that dangle once CloseRenderer has run. A
// test may unload or close the renderer itself, so TearDown can meet one that is already unloaded
// or closed.
class EngineGLTest : public testing::Test {
 protected:
  void SetUp() override {
    host::test::Reset();
    // A fatal failure here leaves engine_ and si_ null. GoogleTest then skips the test body but
    // still runs TearDown, which for that reason touches neither pointer.
    ASSERT_TRUE(OpenRenderer(rw_, RendererKind::GL, kWidth, kHeight))
        << "last error " << std::hex << rw_.world.m_pSharedInfos->m_iLastError;
    engine_ = static_cast<C3DEngineGL*>(rw_.engine);
    si_ = rw_.world.m_pSharedInfos;
  }
  void TearDown() override {
    // The forced format is given by pointer and may belong to a test's local table, so it is
    // cleared before anything else is torn down.
    host::test::ForcePixelFormat(nullptr);
    CloseRenderer(rw_);
    host::test::Reset();
  }

  // Every pixel of a frame drawn by BeginFrame alone, or 0xFFFFFFFF when they differ.
  DWORD ClearedFrameColour() {
    // Each failure has its own code: 0xFFFFFFFE when the frame can't begin, 0xFFFFFFFD for a
    // missing or wrongly sized read-back, 0xFFFFFFFF for mixed pixels. All have bits set above the
    // low 24, so none can equal the 24-bit colour a test expects.
    if (engine_->BeginFrame() < 0) return 0xFFFFFFFE;
    int w = 0, h = 0;
    // The read sits between BeginFrame and EndFrame so that it sees the cleared frame before it is
    // finished.
    std::vector<BYTE> frame = ReadFrame(rw_, &w, &h);
    engine_->EndFrame();
    // Checking for an empty frame first also guards the pixel access below, which would otherwise
    // index into nothing.
    if (frame.empty() || w != kWidth || h != kHeight) return 0xFFFFFFFD;
    DWORD first = FramePixel(frame, w, 0, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (FramePixel(frame, w, x, y) != first) return 0xFFFFFFFF;
    return first;
  }

  RendererWindow rw_;
  C3DEngineGL* engine_ = nullptr;
  SharedInfos* si_ = nullptr;
};

TEST_F(EngineGLTest, LoadPublishesTheContextAndWhatItOffers) {
  // A reference, not a copy: the checks after Unload read the same structure the engine has reset.
  // It stays valid because Unload leaves the engine object itself alive.
  const DeviceInfosGL& d = engine_->m_deviceInfos;
  EXPECT_EQ(si_->m_p3DDeviceInfos, &d);
  EXPECT_EQ(d.m_hDeviceWindow, rw_.hWnd);
  EXPECT_NE(d.m_hDC, nullptr);
  ASSERT_NE(d.m_hGLRC, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), d.m_hGLRC);
  EXPECT_EQ(d.m_glew, (unsigned int)GLEW_OK);
  EXPECT_EQ(d.m_hPalette, nullptr);  // the host's formats are RGBA
  // Mesa has multitexture; the version byte follows the version string's reading.
  EXPECT_EQ(d.m_bMultitexture, 1);
  // The expected value is worked out from the running driver's own version string, so the check
  // holds on any driver.
  EXPECT_EQ(d.m_bGL14, IsGLVersion14(reinterpret_cast<const char*>(glGetString(GL_VERSION))));
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  EXPECT_GT(maxSize, 0);
  // Both the limit and the current limit start at the driver's maximum, the same for width and
  // height.
  EXPECT_EQ(si_->m_dwMaxTextureWidth, (DWORD)maxSize);
  EXPECT_EQ(si_->m_dwMaxTextureHeight, (DWORD)maxSize);
  EXPECT_EQ(si_->m_dwCurrentMaxTextureWidth, (DWORD)maxSize);
  EXPECT_EQ(si_->m_dwCurrentMaxTextureHeight, (DWORD)maxSize);
  ASSERT_NE(engine_->m_pView, nullptr);
  EXPECT_EQ(engine_->CheckStencilCaps(), 0);
  // The fixed state of the load.
  GLint value = 0;
  glGetIntegerv(GL_FOG_MODE, &value);
  EXPECT_EQ(value, GL_LINEAR);
  glGetIntegerv(GL_SHADE_MODEL, &value);
  EXPECT_EQ(value, GL_SMOOTH);
  EXPECT_TRUE(glIsEnabled(GL_POINT_SMOOTH));

  EXPECT_EQ(engine_->Unload(), 0);
  EXPECT_EQ(d.m_hGLRC, nullptr);
  EXPECT_EQ(d.m_hDC, nullptr);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

TEST_F(EngineGLTest, BeginFrameClearsToTheClearColour) {
  // Unequal channels expose a swapped order: 0x336699 would read back as 0x996633. The 0x80 alpha
  // shows that alpha plays no part, since 0x80FF0000 must still give 0xFF0000.
  const DWORD colours[] = {0xFF000000, 0xFF336699, 0x80FF0000, 0xFF00FF00, 0xFFFFFFFF};
  for (DWORD colour : colours) {
    si_->m_dwClearColor = colour;
    EXPECT_EQ(ClearedFrameColour(), colour & 0xFFFFFF) << std::hex << colour;
  }
  // Clear resets depth testing to its defaults for the frame.
  GLint func = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &func);
  EXPECT_EQ(func, GL_LESS);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
}

TEST_F(EngineGLTest, ARefusedFullScreenModeRunsWindowed) {
  // Giving up the mode detaches the context and drops the device context, so the SetDisplayMode
  // below has to set up both again.
  ASSERT_EQ(engine_->RestoreDisplayMode(true), 0);
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
  EXPECT_EQ(engine_->m_deviceInfos.m_hDC, nullptr);
  // Cleared so that the code checked below can come from this call alone.
  si_->m_iLastError = 0;
  // The host refuses more than 32 bits a pixel, as a display without such a mode does.
  EXPECT_EQ(engine_->SetDisplayMode(rw_.hWnd, kWidth, kHeight, true, 64, true), 0);
  EXPECT_EQ(si_->m_bFullscreen, 0);
  EXPECT_EQ(si_->m_iLastError, K_FAIL);
  EXPECT_EQ(wglGetCurrentContext(), engine_->m_deviceInfos.m_hGLRC);
  si_->m_dwClearColor = 0xFF204060;
  EXPECT_EQ(ClearedFrameColour(), 0x204060u);
}

TEST_F(EngineGLTest, FullScreenAndBackKeepTheContext) {
  ASSERT_EQ(engine_->RestoreDisplayMode(true), 0);
  si_->m_iLastError = 0;
  // With 32 bits a pixel the mode is accepted, so unlike the refused case the flag stays 1 and no
  // error is recorded.
  ASSERT_EQ(engine_->SetDisplayMode(rw_.hWnd, kWidth, kHeight, true, 32, true), 0);
  EXPECT_EQ(si_->m_bFullscreen, 1);
  EXPECT_EQ(si_->m_iLastError, 0);
  EXPECT_EQ(wglGetCurrentContext(), engine_->m_deviceInfos.m_hGLRC);
  ASSERT_EQ(engine_->RestoreDisplayMode(true), 0);
  ASSERT_EQ(engine_->SetDisplayMode(rw_.hWnd, kWidth, kHeight, false, 32, true), 0);
  EXPECT_EQ(si_->m_bFullscreen, 0);
  // Brings the window back to the expected size, without which ClearedFrameColour would return its
  // size-mismatch code instead of a colour.
  SetWindowPos(rw_.hWnd, nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER);
  si_->m_dwClearColor = 0xFF405060;
  EXPECT_EQ(ClearedFrameColour(), 0x405060u);
}

TEST_F(EngineGLTest, DisplayModeWithoutAWindowFails) {
  si_->m_iLastError = 0;
  // The failure is both returned and stored. The cast is needed because the literal 0x80000006 is
  // unsigned while HRESULT is signed.
  EXPECT_EQ(engine_->SetDisplayMode(nullptr, kWidth, kHeight, false, 32, false), (HRESULT)0x80000006);
  EXPECT_EQ(si_->m_iLastError, (HRESULT)0x80000006);
}

TEST_F(EngineGLTest, TheContextFollowsTheWindowIntoARecreatedOne) {
  // The texture and the display list serve as markers. They live in the GL context, so finding
  // both after the switch shows that the context was carried over and not replaced by an empty
  // one.
  GLuint texture = 0;
  glGenTextures(1, &texture);
  // glGenTextures merely reserves a name; glIsTexture reports false for it until it has been bound
  // once.
  glBindTexture(GL_TEXTURE_2D, texture);
  const BYTE texel[4] = {1, 2, 3, 4};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glEndList();

  // The full-screen toggle: the mode goes, the window is made anew, the mode comes back.
  ASSERT_EQ(engine_->RestoreDisplayMode(true), 0);
  // The window goes after RestoreDisplayMode, so the engine has already let go of its device
  // context when the window is destroyed.
  DestroyWindow(rw_.hWnd);
  rw_.hWnd = MakeRendererWindow(kWidth, kHeight);
  ASSERT_NE(rw_.hWnd, nullptr);
  ASSERT_EQ(engine_->SetDisplayMode(rw_.hWnd, kWidth, kHeight, false, 32, true), 0);
  EXPECT_EQ(engine_->m_deviceInfos.m_hDeviceWindow, rw_.hWnd);
  EXPECT_EQ(wglGetCurrentContext(), engine_->m_deviceInfos.m_hGLRC);
  EXPECT_TRUE(glIsTexture(texture));
  EXPECT_TRUE(glIsList(list));
  si_->m_dwClearColor = 0xFF10C080;
  EXPECT_EQ(ClearedFrameColour(), 0x10C080u);
  glDeleteTextures(1, &texture);
  glDeleteLists(list, 1);
}

TEST_F(EngineGLTest, TheScissorBoxCountsFromTheTop) {
  const WORD saved = si_->m_wVirtualHeight;
  // The flip uses this height and not the window's 48 lines. GL counts from the bottom, so a box
  // at top 0 and 50 high starts at 768 - 0 - 50 = 718.
  si_->m_wVirtualHeight = 768;
  EXPECT_EQ(engine_->m_pView->SetScissor(0, 0, 100, 50), 0);
  GLint box[4] = {};
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[1], 718);
  EXPECT_EQ(box[2], 100);
  EXPECT_EQ(box[3], 50);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  EXPECT_EQ(engine_->m_pView->DisableScissor(), 0);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  si_->m_wVirtualHeight = saved;

  // Unlike the scissor, the viewport is passed through unflipped: y stays 3, where a flip against
  // 48 lines would give 48 - 3 - 30 = 15.
  EXPECT_EQ(engine_->m_pView->SetViewport(2, 3, 40, 30), 0);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 2);
  EXPECT_EQ(viewport[1], 3);
  EXPECT_EQ(viewport[2], 40);
  EXPECT_EQ(viewport[3], 30);
}

TEST_F(EngineGLTest, TheViewLoadsBothProjections) {
  // All 32 values differ, 1 to 16 and 100 to 115, so a transposed matrix or a mix-up of the two
  // fails the comparison.
  for (int i = 0; i < 16; ++i) {
    si_->m_matProjection.m[i] = (float)(i + 1);
    si_->m_matOrtho.m[i] = (float)(i + 100);
  }
  GLfloat loaded[16];
  engine_->m_pView->Apply3D();
  glGetFloatv(GL_PROJECTION_MATRIX, loaded);
  // An exact byte comparison is fair here: small whole numbers are exact as floats, and the matrix
  // must be loaded as it stands, not multiplied onto an earlier one.
  EXPECT_EQ(std::memcmp(loaded, si_->m_matProjection.m, sizeof(loaded)), 0);
  engine_->m_pView->Apply2D();
  glGetFloatv(GL_PROJECTION_MATRIX, loaded);
  EXPECT_EQ(std::memcmp(loaded, si_->m_matOrtho.m, sizeof(loaded)), 0);
  EXPECT_EQ(engine_->m_pView->ApplyGammaRamp(), 0);
}

// Builds a record with three different strengths, so that a mix-up of the terms shows: a diffuse
// of 0.5 gives ambient 0.25 and specular 0.125. Fields not set here, the direction among them, are
// zero.
LightSettings Light(BYTE enable, int type, float x, float y, float z, float diffuse) {
  LightSettings light = {};
  light.bEnable = enable;
  light.iType = type;
  light.fPosX = x;
  light.fPosY = y;
  light.fPosZ = z;
  light.fDiffuse = diffuse;
  light.fAmbient = diffuse / 2;
  light.fSpecular = diffuse / 4;
  return light;
}

TEST_F(EngineGLTest, LightsFollowTheirRecords) {
  // GL transforms a light's position by the modelview matrix when it is set and returns the
  // transformed value. With the identity loaded, the positions read back below can be compared
  // with the records directly.
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // A switched-off light stays off, whatever it was before.
  glEnable(GL_LIGHT0);
  si_->m_light[0] = Light(0, 0, 1, 2, 3, 0.5f);
  EXPECT_EQ(engine_->SetLight(0), 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));

  // A directional light comes from its position towards the origin.
  si_->m_light[0] = Light(1, 0, 0, 0, -5000, 0.5f);
  // A point light sits at its position and has no direction.
  si_->m_light[1] = Light(1, 1, 10, 20, 30, 0.75f);
  // A stale direction is planted so that the zero found later proves the engine clears it in the
  // record for a point light.
  si_->m_light[1].fDirX = 9.0f;
  EXPECT_EQ(engine_->LightingInit(0xFFFFFFFF), 0);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  GLfloat v[4];
  glGetLightfv(GL_LIGHT0, GL_POSITION, v);
  EXPECT_FLOAT_EQ(v[0], 0.0f);
  // The position (0, 0, -5000) is normalised to (0, 0, -1). The fourth component tells the kinds
  // apart: 0 makes the light directional, 1 puts it at a point. The unit direction is also written
  // back to the shared record.
  EXPECT_FLOAT_EQ(v[2], -1.0f);
  EXPECT_FLOAT_EQ(v[3], 0.0f);
  EXPECT_FLOAT_EQ(si_->m_light[0].fDirZ, -1.0f);
  glGetLightfv(GL_LIGHT1, GL_POSITION, v);
  EXPECT_FLOAT_EQ(v[0], 10.0f);
  EXPECT_FLOAT_EQ(v[1], 20.0f);
  EXPECT_FLOAT_EQ(v[2], 30.0f);
  EXPECT_FLOAT_EQ(v[3], 1.0f);
  EXPECT_FLOAT_EQ(si_->m_light[1].fDirX, 0.0f);
  glGetLightfv(GL_LIGHT1, GL_DIFFUSE, v);
  EXPECT_FLOAT_EQ(v[0], 0.75f);
  EXPECT_FLOAT_EQ(v[3], 1.0f);
  glGetLightfv(GL_LIGHT0, GL_AMBIENT, v);
  EXPECT_FLOAT_EQ(v[1], 0.25f);
  glGetLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, v);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  // The material follows the last enabled light.
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
  EXPECT_FLOAT_EQ(v[0], 0.75f);
  glGetMaterialfv(GL_BACK, GL_SPECULAR, v);
  // A quarter of light 1's diffuse, 0.75 / 4 = 0.1875; had light 0 set the material, it would be
  // 0.125.
  EXPECT_FLOAT_EQ(v[0], 0.1875f);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
  EXPECT_FLOAT_EQ(v[0], 25.0f);
  glGetMaterialfv(GL_FRONT, GL_EMISSION, v);
  EXPECT_FLOAT_EQ(v[0], 0.0f);
  EXPECT_FLOAT_EQ(v[3], 1.0f);
  // There are two light records.
  EXPECT_EQ(engine_->SetLight(2), K_FAIL);
}

TEST_F(EngineGLTest, FogTakesTheSharedRecord) {
  // The colour is packed as alpha, red, green, blue from the high byte down: 0x80 is 128, 0xFF is
  // 255, 0x40 is 64 and the last byte is 0. Each is divided by 255 for GL, which takes them as
  // red, green, blue, alpha.
  si_->m_fog.dwColor = 0x80FF4000;
  si_->m_fog.fStart = 10.0f;
  si_->m_fog.fEnd = 250.0f;
  si_->m_fog.fDensity = 0.5f;
  si_->m_fog.bEnable = 0;
  EXPECT_EQ(engine_->FogingInit(), 0);
  GLfloat v[4];
  glGetFloatv(GL_FOG_COLOR, v);
  EXPECT_FLOAT_EQ(v[0], 1.0f);
  // A small tolerance, as 64/255 has no exact float form and the driver may convert it on the way.
  EXPECT_NEAR(v[1], 64.0f / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(v[2], 0.0f);
  EXPECT_NEAR(v[3], 128.0f / 255.0f, 1e-6);
  glGetFloatv(GL_FOG_START, v);
  EXPECT_FLOAT_EQ(v[0], 10.0f);
  glGetFloatv(GL_FOG_END, v);
  EXPECT_FLOAT_EQ(v[0], 250.0f);
  glGetFloatv(GL_FOG_DENSITY, v);
  EXPECT_FLOAT_EQ(v[0], 0.5f);
  // The object enables fog itself.
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_EQ(si_->m_fog.bEnable, 0);
}

TEST_F(EngineGLTest, PointParametersOnlyFromVersionOnePointFour) {
  si_->m_fPointSpriteMinSize = 2.0f;
  si_->m_fPointSpriteMaxSize = 33.0f;
  si_->m_fPointSpriteAttenuation[0] = 1.0f;
  si_->m_fPointSpriteAttenuation[1] = 0.5f;
  si_->m_fPointSpriteAttenuation[2] = 0.25f;
  // The starting maximum depends on the driver, so it is read rather than assumed and then used to
  // show that nothing changed.
  GLfloat before = 0;
  glGetFloatv(GL_POINT_SIZE_MAX, &before);
  // Setting the byte by hand overrides what the load read from the driver, so both branches run on
  // one machine. Skipping the parameters is no error: PointSpriteInit returns 0 either way.
  engine_->m_deviceInfos.m_bGL14 = 0;
  EXPECT_EQ(engine_->PointSpriteInit(), 0);
  GLfloat v[3] = {};
  glGetFloatv(GL_POINT_SIZE_MAX, v);
  EXPECT_FLOAT_EQ(v[0], before);
  engine_->m_deviceInfos.m_bGL14 = 1;
  EXPECT_EQ(engine_->PointSpriteInit(), 0);
  glGetFloatv(GL_POINT_SIZE_MAX, v);
  EXPECT_FLOAT_EQ(v[0], 33.0f);
  glGetFloatv(GL_POINT_SIZE_MIN, v);
  EXPECT_FLOAT_EQ(v[0], 2.0f);
  glGetFloatv(GL_POINT_DISTANCE_ATTENUATION, v);
  EXPECT_FLOAT_EQ(v[1], 0.5f);
  EXPECT_FLOAT_EQ(v[2], 0.25f);
}

TEST_F(EngineGLTest, AMeshWithoutAVertexKindIsRefused) {
  si_->m_iLastError = 0;
  EXPECT_EQ(engine_->CreateObject(OBJECT_DYNAMIC, 0), nullptr);
  // The null pointer can't carry a reason, so the caller finds it in m_iLastError.
  EXPECT_EQ(si_->m_iLastError, K_NO_VERTEX_KIND);
  EXPECT_EQ(engine_->CreateObjectIndex(0, 3), nullptr);
  // Releasing null is reported as K_FAIL, not passed over as a success.
  EXPECT_EQ(engine_->ReleaseObject(nullptr), K_FAIL);
  EXPECT_EQ(engine_->ReleaseTexture(nullptr), K_FAIL);
}

// A texture that owns a GL name and notes, when it is released, whether its context was
// still there to delete it in.
class ProbeTexture : public C3DTexture {
 public:
  // The context must be current here, since the GL name is created at once. The flag is written
  // during Release, so it has to outlive the texture.
  ProbeTexture(SharedInfos* si, HGLRC context, bool* deletedInContext)
      : C3DTexture(si), m_context(context), m_pDeletedInContext(deletedInContext) {
    glGenTextures(1, &m_name);
    glBindTexture(GL_TEXTURE_2D, m_name);
    const BYTE texel[4] = {9, 9, 9, 9};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  }
  HRESULT Release() override {
    if (m_name) {
      // The answer is taken in two halves: the right context is current and knows the name before
      // the delete, and the name is gone after it. A delete without a current context would fail
      // the first half.
      bool current = wglGetCurrentContext() == m_context && glIsTexture(m_name);
      glDeleteTextures(1, &m_name);
      *m_pDeletedInContext = current && !glIsTexture(m_name);
      // Zeroing the name keeps a second Release from deleting again and overwriting the recorded
      // answer.
      m_name = 0;
    }
    return C3DTexture::Release();
  }
  GLuint m_name = 0;
  HGLRC m_context;
  bool* m_pDeletedInContext;
};

TEST_F(EngineGLTest, UnloadEmptiesTheListsWhileTheContextIsCurrent) {
  // As the frames leave it; with the context taken from the thread; after the mode was given up.
  enum { eCurrent, eNotCurrent, eModeRestored };
  for (int state : {eCurrent, eNotCurrent, eModeRestored}) {
    SCOPED_TRACE(state);
    // The first pass uses the renderer opened by SetUp. Later passes open their own, because each
    // pass closes its renderer and nulls engine_ at the end.
    if (!engine_) {
      ASSERT_TRUE(OpenRenderer(rw_, RendererKind::GL, kWidth, kHeight));
      engine_ = static_cast<C3DEngineGL*>(rw_.engine);
      si_ = rw_.world.m_pSharedInfos;
    }
    bool deletedInContext = false;
    // The test never deletes the texture: Unload is expected to release it through the list, which
    // calls the override and sets the flag.
    auto* texture = new ProbeTexture(si_, engine_->m_deviceInfos.m_hGLRC, &deletedInContext);
    ASSERT_TRUE(glIsTexture(texture->m_name));
    ASSERT_GE(engine_->m_plistTextures.AddTailShared(texture, false), 0);
    // Unload now has to make the context current again before it releases the list, or the probe
    // reports false.
    if (state == eNotCurrent) wglMakeCurrent(nullptr, nullptr);
    if (state == eModeRestored) {
      // Here the engine's device context is gone as well, so Unload needs one again before it can
      // make the context current.
      ASSERT_EQ(engine_->RestoreDisplayMode(true), 0);
    }
    EXPECT_EQ(engine_->Unload(), 0);
    EXPECT_TRUE(deletedInContext);
    EXPECT_EQ(engine_->m_plistTextures.GetFirst(), nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    CloseRenderer(rw_);
    engine_ = nullptr;
  }
}

// Stands outside the fixture because it needs an engine that was never loaded. The world is
// declared before the engine, so it is destroyed after it and the shared record outlives its user.
TEST(EngineGLLoad, WithoutAWindowTheLoadFails) {
  host::test::Reset();
  CWorld world;
  SharedInfos* si = world.m_pSharedInfos;
  // Size and depth are filled in so that the missing window is what stops the load.
  si->m_wVirtualWidth = kWidth;
  si->m_wVirtualHeight = kHeight;
  si->m_byDepth = 32;
  C3DEngineGL engine(si);
  // The constructor already publishes the device record, before Load is called.
  EXPECT_EQ(si->m_p3DDeviceInfos, &engine.m_deviceInfos);
  // Load answers with the general K_FAIL, while the more exact code stays in m_iLastError. It is
  // the same code SetDisplayMode gives for a null window.
  EXPECT_EQ(engine.Load(nullptr), K_FAIL);
  EXPECT_EQ(si->m_iLastError, (HRESULT)0x80000006);
  EXPECT_EQ(engine.m_pView, nullptr);
}

// Describes a pixel format by its channel layout: each channel has a width in bits and a shift,
// the position of its lowest bit in the pixel value.
PIXELFORMATDESCRIPTOR PaletteFormat(BYTE type, BYTE colorBits, BYTE red, BYTE redShift, BYTE green, BYTE greenShift,
                                    BYTE blue, BYTE blueShift) {
  PIXELFORMATDESCRIPTOR pfd;
  std::memset(&pfd, 0, sizeof(pfd));
  pfd.nSize = sizeof(pfd);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  // An RGBA format must ask for a palette through this flag; a colour-index format works through a
  // palette by its nature.
  if (type == PFD_TYPE_RGBA) pfd.dwFlags |= PFD_NEED_PALETTE;
  pfd.iPixelType = type;
  pfd.cColorBits = colorBits;
  pfd.cRedBits = red;
  pfd.cRedShift = redShift;
  pfd.cGreenBits = green;
  pfd.cGreenShift = greenShift;
  pfd.cBlueBits = blue;
  pfd.cBlueShift = blueShift;
  return pfd;
}

// One palette entry to check, with the colour and flags expected at that index.
struct PaletteSpot {
  int index;
  BYTE red, green, blue, flags;
};

// The count is the expected palette size. With no spots, a case checks the size alone.
struct PaletteCase {
  const char* name;
  PIXELFORMATDESCRIPTOR format;
  UINT count;
  std::vector<PaletteSpot> spots;
};

// A display that needs a palette gets one made from the format, selected while the mode is set
// and deleted by Unload.
TEST_F(EngineGLTest, PaletteFormatsGetALogicalPalette) {
  // The size is two to the power of the colour bits, capped at 256: 4 bits give 16. In an RGBA
  // case the index is split into channels, each scaled to 255 and rounded down. In 3-3-2, 0x5A is
  // 01 011 010 in binary: red 2 gives 2 * 255 / 7 = 72, green 3 gives 109 and blue 1 of 3 gives
  // 85.
  const PaletteCase cases[] = {
      {"colour index",
       PaletteFormat(PFD_TYPE_COLORINDEX, 8, 0, 0, 0, 0, 0, 0),
       256,
       {{0, 0, 0, 0, PC_NOCOLLAPSE},
        {1, 255, 0, 0, PC_NOCOLLAPSE},
        {2, 0, 255, 0, PC_NOCOLLAPSE},
        {3, 0, 0, 255, PC_NOCOLLAPSE},
        {4, 0, 0, 0, 0},
        {255, 0, 0, 0, 0}}},
      {"rgb 3-3-2",
       PaletteFormat(PFD_TYPE_RGBA, 8, 3, 0, 3, 3, 2, 6),
       256,
       {{0x00, 0, 0, 0, 0},
        {0x07, 255, 0, 0, 0},
        {0x38, 0, 255, 0, 0},
        {0xC0, 0, 0, 255, 0},
        {0x5A, 72, 109, 85, 0},
        {0xFF, 255, 255, 255, 0}}},
      {"rgb 1-2-1 in 4 bits",
       PaletteFormat(PFD_TYPE_RGBA, 4, 1, 3, 2, 1, 1, 0),
       16,
       {{0x0, 0, 0, 0, 0}, {0x8, 255, 0, 0, 0}, {0x2, 0, 85, 0, 0}, {0x1, 0, 0, 255, 0}, {0xF, 255, 255, 255, 0}}},
      {"more than 8 bits stays at 256 entries", PaletteFormat(PFD_TYPE_COLORINDEX, 16, 0, 0, 0, 0, 0, 0), 256, {}},
  };
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(engine_->RestoreDisplayMode(true), 0);
    // A format is set once per window: the mode comes back on a new one.
    DestroyWindow(rw_.hWnd);
    rw_.hWnd = MakeRendererWindow(kWidth, kHeight);
    // The format is forced just around SetDisplayMode, so it governs the choice for this window
    // and nothing later.
    host::test::ForcePixelFormat(&c.format);
    // Null on the first pass, as the fixture loads with an RGBA format; afterwards it is the
    // palette of the previous case.
    HPALETTE before = engine_->m_deviceInfos.m_hPalette;
    EXPECT_EQ(engine_->SetDisplayMode(rw_.hWnd, kWidth, kHeight, false, 32, true), 0);
    host::test::ForcePixelFormat(nullptr);
    HPALETTE palette = engine_->m_deviceInfos.m_hPalette;
    ASSERT_NE(palette, nullptr);
    // The palette of the previous mode is not left behind.
    if (before && before != palette) {
      // GetPaletteEntries returns 0 for a deleted handle. The comparison above is needed because
      // the system may reuse a handle value, and the old one would then name the new, live
      // palette.
      EXPECT_EQ(GetPaletteEntries(before, 0, 0, nullptr), 0u);
    }
    // With a null buffer the call returns the number of entries, which is checked before the
    // vector is sized and filled from it.
    ASSERT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), c.count);
    std::vector<PALETTEENTRY> entries(c.count);
    ASSERT_EQ(GetPaletteEntries(palette, 0, c.count, entries.data()), c.count);
    for (const PaletteSpot& spot : c.spots) {
      const PALETTEENTRY& e = entries[(size_t)spot.index];
      EXPECT_EQ(e.peRed, spot.red) << spot.index;
      EXPECT_EQ(e.peGreen, spot.green) << spot.index;
      EXPECT_EQ(e.peBlue, spot.blue) << spot.index;
      EXPECT_EQ(e.peFlags, spot.flags) << spot.index;
    }
  }
  // Copied first, because Unload nulls the member and the deletion could no longer be checked
  // through it.
  HPALETTE last = engine_->m_deviceInfos.m_hPalette;
  EXPECT_EQ(engine_->Unload(), 0);
  EXPECT_EQ(engine_->m_deviceInfos.m_hPalette, nullptr);
  EXPECT_EQ(GetPaletteEntries(last, 0, 0, nullptr), 0u);
}

struct VersionCase {
  const char* text;
  BYTE gl14;
};

TEST(EngineGLVersion, OnlyThreeNumbersFromOnePointFourCount) {
  // Numbers are compared as numbers: 1.10.0 counts since 10 is above 4, and 0.9.9 doesn't, however
  // high its second number. Text after the third number and a leading blank are accepted, a
  // leading letter or an empty part is not. A major number too large for an int must still count
  // as new, and a negative one as old.
  const VersionCase cases[] = {
      {"1.3.0", 0},
      {"1.4.0", 1},
      {"1.4.0 Vendor 7", 1},
      {"2.1.2", 1},
      {"0.9.9", 0},
      {"10.0.0", 1},
      {"1.10.0", 1},
      // Two numbers only: no point parameters, as the reading asks for three.
      {"2.1 Mesa 22.3.6", 0},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 0},
      {"3.0", 0},
      {"1.4", 0},
      {"1.4.", 0},
      {"", 0},
      {"garbage", 0},
      {"v1.4.0", 0},
      {"1..4.0", 0},
      {" 1.4.0", 1},
      {"99999999999999999999.0.0", 1},
      {"-2.5.0", 0},
  };
  for (const VersionCase& c : cases) EXPECT_EQ(IsGLVersion14(c.text), c.gl14) << '"' << c.text << '"';
  // glGetString returns null when no context is current, so a null text has to read as an old
  // version and not crash.
  EXPECT_EQ(IsGLVersion14(nullptr), 0);
}

}  // namespace
