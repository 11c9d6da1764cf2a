// The Direct3D renderer over the host's Direct3D layer: device creation and its fallbacks,
// presentation parameters, lost devices and resets with scripted answers, frames, lights, fog,
// gamma, caps checks, factories and unload.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

#include <d3d8.h>
#include <host_test.h>

#include "RendererHarness.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "WideText.h"
#include "mesh/3DObject.h"
#include "mesh/3DObjectIndex.h"
#include "render/3DStencilShadow.h"
#include "render/3DTexture.h"
#include "render_d3d8/3DEngineDX81.h"
#include "render_d3d8/3DObjectDX81.h"
#include "render_d3d8/3DObjectIndexDX81.h"
#include "render_d3d8/3DShaderDX81.h"
#include "render_d3d8/3DStencilShadowDX81.h"
#include "render_d3d8/3DTextureDX81.h"
#include "render_d3d8/3DViewDX81.h"

namespace {

// The interface quads' render flags, drawn in their vertex colours.
constexpr DWORD kStaticQuad = OBJECT_QUAD_RENDER_FLAGS & ~OBJECT_DYNAMIC;

// The halves and quarters taken of these sizes come out whole: 64 / 4 is 16 and 48 / 4 is 12, so
// the stretch test can name exact pixels.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// One device creation as the scripted callback sees it. Equality covers both fields, so a whole
// sequence of attempts can be compared as a vector, order and length included.
struct Attempt {
  int type;
  DWORD flags;
  bool operator==(const Attempt& o) const { return type == o.type && flags == o.flags; }
};

// Lets gtest print a sequence that differs: type HAL with flags 0x40 comes out as "HAL/40". Any
// type other than REF prints as HAL, and the stream is put back to decimal afterwards.
std::ostream& operator<<(std::ostream& os, const Attempt& a) {
  return os << (a.type == D3DDEVTYPE_REF ? "REF/" : "HAL/") << std::hex << a.flags << std::dec;
}

// SetUp opens no renderer. Tests call Open themselves, because some have to script Direct3D's
// answers before the device is created. CloseRenderer in TearDown covers whatever was opened.
class EngineDX81Test : public testing::Test {
 protected:
  void SetUp() override {
    host::test::Reset();
    host::test::ClearDirect3DScripts();
    // Records the length of every sleep the renderer asks for, so tests can check how often and
    // how long it waited. The lambda holds this fixture's address, so TearDown has to take it out
    // again before the fixture is gone.
    host::test::SetSleep([this](DWORD ms) { sleeps.push_back(ms); });
  }
  void TearDown() override {
    CloseRenderer(rw);
    host::test::ClearDirect3DScripts();
    host::test::SetSleep(nullptr);
    host::test::Reset();
  }

  bool Open() { return OpenRenderer(rw, RendererKind::DX81, kWidth, kHeight); }
  // The static cast holds because Open asks for the DX81 renderer. It needs an engine to be there,
  // so it is for use after an Open that succeeded.
  C3DEngineDX81* Engine() { return static_cast<C3DEngineDX81*>(rw.engine); }
  DeviceInfosDX81& Infos() { return Engine()->m_deviceInfos; }
  IDirect3DDevice8* Device() { return Infos().m_pDevice; }
  // Goes through the world rather than the engine, so the last error can still be read after an
  // Open that failed.
  SharedInfos* Si() { return rw.world.m_pSharedInfos; }

  // Unloads the open engine and loads it again with these mode settings.
  HRESULT Reload(bool fullscreen, BYTE depth, bool vsync) {
    // The old device goes first, then the settings change, because Load reads them from the shared
    // infos when it builds the presentation parameters.
    Engine()->Unload();
    Si()->m_bFullscreen = fullscreen;
    Si()->m_byDepth = depth;
    Si()->m_bVSync = vsync;
    return Engine()->Load(rw.hWnd);
  }

  // The references the Direct3D object holds: the engine's and one per live device.
  ULONG D3DReferences() {
    IDirect3D8* d3d = Infos().m_pD3D;
    // Release returns the count left after it, so taking one reference and giving it back reads
    // the count without changing it. With the engine and one device holding on, it goes 2, 3, 2
    // and the answer is 2.
    d3d->AddRef();
    return d3d->Release();
  }

  DWORD RenderState(D3DRENDERSTATETYPE state) {
    // A filler that shows up in a failed comparison if the device did not write the state.
    DWORD value = 0xDEADBEEF;
    Device()->GetRenderState(state, &value);
    return value;
  }

  RendererWindow rw;
  std::vector<DWORD> sleeps;
};

// ---- presentation parameters ---------------------------------------------------------------

struct ModeCase {
  // One mode and what it must lead to: the first three fields are the settings, the others the
  // expected swap effect, presentation interval and back buffer format.
  bool fullscreen;
  BYTE bits;
  bool vsync;
  D3DSWAPEFFECT swap;
  UINT interval;
  bool desktopFormat;  // else R5G6B5 unless bits is 32
};

// Every mode is reached in two ways, by a fresh Load and by a reset of a running windowed device,
// and both must end with the same presentation parameters.
TEST_F(EngineDX81Test, PresentationParametersFollowTheMode) {
  ASSERT_TRUE(Open());
  const ModeCase cases[] = {
      {false, 32, false, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_DEFAULT, true},
      {false, 16, true, D3DSWAPEFFECT_COPY_VSYNC, D3DPRESENT_INTERVAL_DEFAULT, true},
      {true, 32, true, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_ONE, false},
      {true, 32, false, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_IMMEDIATE, false},
      {true, 16, true, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_ONE, false},
      {true, 24, false, D3DSWAPEFFECT_DISCARD, D3DPRESENT_INTERVAL_IMMEDIATE, false},
  };
  for (const ModeCase& c : cases) {
    for (bool viaReset : {false, true}) {
      SCOPED_TRACE(testing::Message() << "fullscreen " << c.fullscreen << " bits " << int(c.bits) << " vsync "
                                      << c.vsync << (viaReset ? " reset" : " load"));
      if (viaReset) {
        // SetDisplayMode is handed the fullscreen flag and the depth, while vsync reaches the
        // engine through the shared infos. So the case's vsync is set by the reload, and the reset
        // that follows has to pick it up from there.
        ASSERT_EQ(Reload(false, 32, c.vsync), K_OK);
        ASSERT_EQ(Engine()->SetDisplayMode(rw.hWnd, kWidth, kHeight, c.fullscreen, c.bits, false), K_OK);
      } else {
        ASSERT_EQ(Reload(c.fullscreen, c.bits, c.vsync), K_OK);
      }
      const D3DPRESENT_PARAMETERS& pp = Infos().m_presentParams;
      // In a window the desktop's format wins whatever depth was asked for, as in the windowed
      // 16-bit case. In fullscreen only 32 gives X8R8G8B8, so a depth of 24 falls to R5G6B5 just
      // as 16 does.
      D3DFORMAT format = c.desktopFormat ? Infos().m_displayMode.Format
                                         : (c.bits == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5);
      EXPECT_EQ(pp.BackBufferWidth, UINT(kWidth));
      EXPECT_EQ(pp.BackBufferHeight, UINT(kHeight));
      EXPECT_EQ(pp.BackBufferFormat, format);
      EXPECT_EQ(pp.BackBufferCount, 1u);
      EXPECT_EQ(pp.MultiSampleType, D3DMULTISAMPLE_NONE);
      EXPECT_EQ(pp.SwapEffect, c.swap);
      EXPECT_EQ(pp.hDeviceWindow, rw.hWnd);
      EXPECT_EQ(pp.Windowed, c.fullscreen ? FALSE : TRUE);
      EXPECT_EQ(pp.EnableAutoDepthStencil, TRUE);
      EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D24S8);
      EXPECT_EQ(pp.Flags, DWORD(D3DPRESENTFLAG_LOCKABLE_BACKBUFFER));
      EXPECT_EQ(pp.FullScreen_RefreshRateInHz, 0u);
      // Direct3D 8 accepts only the default interval in a window, so there vsync is asked for
      // through the COPY_VSYNC swap effect. In fullscreen the swap effect stays DISCARD and the
      // interval carries vsync: ONE with it, IMMEDIATE without.
      EXPECT_EQ(pp.FullScreen_PresentationInterval, c.interval);
    }
  }
}

TEST_F(EngineDX81Test, LoadPublishesTheDeviceDesktopAndTextureLimits) {
  ASSERT_TRUE(Open());
  SharedInfos* si = Si();
  EXPECT_EQ(si->m_p3DDeviceInfos, &Infos());
  ASSERT_NE(Device(), nullptr);
  EXPECT_EQ(Infos().m_bReference, 0);
  EXPECT_EQ(Infos().m_hDeviceWindow, rw.hWnd);
  // A token of 0 stands for no state block, which is also what RestoreDisplayMode and Unload leave
  // behind.
  EXPECT_NE(Infos().m_dwStateBlock, 0u);
  EXPECT_NE(dynamic_cast<C3DViewDX81*>(Engine()->m_pView), nullptr);
  // The shared record keeps the desktop size in 16 bits, so the display mode's wider value is
  // narrowed the same way before the comparison.
  EXPECT_EQ(si->m_wDesktopWidth, WORD(Infos().m_displayMode.Width));
  EXPECT_EQ(si->m_wDesktopHeight, WORD(Infos().m_displayMode.Height));
  EXPECT_GT(si->m_wDesktopWidth, 0);
  D3DCAPS8 caps;
  ASSERT_EQ(Device()->GetDeviceCaps(&caps), D3D_OK);
  // The device's limit is published twice, as the maximum and as the current maximum. Right after
  // loading the two are equal.
  EXPECT_EQ(si->m_dwMaxTextureWidth, caps.MaxTextureWidth);
  EXPECT_EQ(si->m_dwCurrentMaxTextureWidth, caps.MaxTextureWidth);
  EXPECT_EQ(si->m_dwMaxTextureHeight, caps.MaxTextureHeight);
  EXPECT_EQ(si->m_dwCurrentMaxTextureHeight, caps.MaxTextureHeight);
  EXPECT_GE(caps.MaxTextureWidth, 1024u);  // the screenshot texture
}

// ---- creation and its fallbacks -------------------------------------------------------------

TEST_F(EngineDX81Test, DeviceCreationFallsBackThroughTheModesThenTheReferenceRasterizer) {
  const Attempt hal40{D3DDEVTYPE_HAL, 0x40}, hal80{D3DDEVTYPE_HAL, 0x80}, hal20{D3DDEVTYPE_HAL, 0x20};
  const Attempt ref40{D3DDEVTYPE_REF, 0x40}, ref80{D3DDEVTYPE_REF, 0x80}, ref20{D3DDEVTYPE_REF, 0x20};
  // The full order of attempts: for each device type the first flags are tried twice, then the two
  // others once, and the HAL row is used up before the reference rasterizer gets its turn.
  const std::vector<Attempt> all = {hal40, hal40, hal80, hal20, ref40, ref40, ref80, ref20};
  for (size_t failures = 0; failures <= all.size(); ++failures) {
    SCOPED_TRACE(testing::Message() << failures << " refused");
    std::vector<Attempt> attempts;
    host::test::ScriptCreateDevice([&](int type, DWORD flags) {
      attempts.push_back({type, flags});
      // The attempt is already in the list when its number is checked, so attempt n is refused
      // while n <= failures. With 2 failures, the two hal40 attempts are refused and the third,
      // hal80, succeeds.
      return attempts.size() <= failures ? D3DERR_NOTAVAILABLE : D3D_OK;
    });
    bool opened = Open();
    // After n refusals there are n + 1 attempts, the last of them successful. With all 8 refused
    // there is no ninth to make, so the expected list is capped at its full length.
    std::vector<Attempt> expected(all.begin(), all.begin() + std::min(failures + 1, all.size()));
    EXPECT_EQ(attempts, expected);
    if (failures < all.size()) {
      ASSERT_TRUE(opened);
      // The first four attempts are HAL ones, so from the fourth refusal on, the device that opens
      // is a reference one.
      EXPECT_EQ(Infos().m_bReference, failures >= 4 ? 1 : 0);
      EXPECT_EQ(Infos().m_caps.DeviceType, failures >= 4 ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL);
      EXPECT_EQ(D3DReferences(), 2u);  // the engine's and the device's
    } else {
      EXPECT_FALSE(opened);
      EXPECT_EQ(Si()->m_iLastError, (int)0x80000007);
    }
    CloseRenderer(rw);
    // The script refers to this round's attempts vector, which is gone at the end of the loop
    // body, so it must not stay installed for the next round.
    host::test::ClearDirect3DScripts();
  }
}

TEST_F(EngineDX81Test, ADeviceFailingItsCooperativeCheckIsReleasedBeforeTheNextAttempt) {
  std::vector<Attempt> attempts;
  host::test::ScriptCreateDevice([&](int type, DWORD flags) {
    attempts.push_back({type, flags});
    return D3D_OK;
  });
  // Every creation succeeds, but the first two devices fail the check that follows, each using up
  // one answer. The script is then empty and the third device passes. A refused device that was
  // not released would leave the reference count above 2.
  host::test::ScriptCooperativeLevel({D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET});
  ASSERT_TRUE(Open());
  EXPECT_EQ(attempts, (std::vector<Attempt>{{D3DDEVTYPE_HAL, 0x40}, {D3DDEVTYPE_HAL, 0x40}, {D3DDEVTYPE_HAL, 0x80}}));
  // Only the third device lives: the two refused ones gave back their hold on Direct3D.
  EXPECT_EQ(D3DReferences(), 2u);
}

// Calls Direct3D's own CreateDevice beside the running engine, so it is the layer's handling of
// the flags that is tested, not the engine's fallbacks.
TEST_F(EngineDX81Test, CreationNeedsExactlyOneVertexProcessingMode) {
  ASSERT_TRUE(Open());
  const std::tuple<DWORD, HRESULT> cases[] = {
      {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3D_OK},
      {D3DCREATE_MIXED_VERTEXPROCESSING, D3D_OK},
      {D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_FPU_PRESERVE, D3D_OK},
      {0, D3DERR_INVALIDCALL},
      {D3DCREATE_FPU_PRESERVE, D3DERR_INVALIDCALL},
      {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
      {D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DERR_INVALIDCALL},
  };
  for (auto [flags, result] : cases) {
    // CreateDevice takes the parameters through a pointer it may write to, so each case gets a
    // fresh copy and the engine's own record stays as it is.
    D3DPRESENT_PARAMETERS pp = Infos().m_presentParams;
    IDirect3DDevice8* second = nullptr;
    EXPECT_EQ(Infos().m_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, rw.hWnd, flags, &pp, &second), result)
        << std::hex << flags;
    EXPECT_EQ(second != nullptr, result == D3D_OK);
    if (second) {
      // A count of 0 shows that nothing else held the second device, so it is gone before the next
      // case makes another.
      EXPECT_EQ(second->Release(), 0u);
      Device()->TestCooperativeLevel();  // the engine's context is current again at its next use
    }
  }
}

TEST_F(EngineDX81Test, LoadFailures) {
  RendererWindow other;
  SharedInfos* si = other.world.m_pSharedInfos;
  si->m_selectedRenderer.pDescriptor = &g_aRendererModules[2];
  {
    // This engine is made by hand and gets a null window. The inner scope destroys it while the
    // shared infos it was given are still alive, and before the second failure is tried.
    C3DEngineDX81 engine(si);
    EXPECT_EQ(engine.Load(nullptr), (HRESULT)0x80000006);
    EXPECT_EQ(si->m_iLastError, (int)0x80000006);
    EXPECT_EQ(engine.Unload(), K_OK);  // nothing was made: nothing is released
  }
  host::test::FailDirect3DCreate(true);
  EXPECT_FALSE(Open());
  // The same code as when every device attempt is refused, so it is the error text that tells the
  // missing Direct3D apart.
  EXPECT_EQ(Si()->m_iLastError, (int)0x80000007);
  EXPECT_EQ(std::u16string(Si()->m_szError), u"No compatible DirectX 8.1 was found");
}

// ---- frames and lost devices ----------------------------------------------------------------

TEST_F(EngineDX81Test, FrameClearsToTheClearColour) {
  ASSERT_TRUE(Open());
  Si()->m_dwClearColor = 0xFF3366CC;
  Si()->m_light[0].bEnable = 1;
  Si()->m_light[0].fPosY = -2.0f;
  Si()->m_fog.bEnable = 1;  // the layer fogs by eye depth: the frame keeps it on
  ASSERT_EQ(Engine()->BeginFrame(), K_OK);
  // The light is a directional one, aimed from its position at the origin and normalised: a y of
  // -2 gives a direction of +1. Nothing here calls SetLight, so this also shows that BeginFrame
  // brings the lights up to date.
  EXPECT_FLOAT_EQ(Infos().m_lights[0].Direction.y, 1.0f);
  EXPECT_EQ(Si()->m_fog.bEnable, 1);
  D3DMATRIX projection;
  Device()->GetTransform(D3DTS_PROJECTION, &projection);
  EXPECT_EQ(std::memcmp(projection.m, Si()->m_matProjection.m, sizeof projection.m), 0);  // the 3D view
  int w = 0, h = 0;
  // Read before EndFrame, so what is checked is the cleared back buffer and not what a present
  // left in it.
  std::vector<BYTE> frame = ReadFrame(rw, &w, &h);
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  // The four corners show that the clear covers the whole buffer. FramePixel gives the colour
  // without its alpha, so 0xFF3366CC reads as 0x3366CC.
  for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}, {30, 20}})
    EXPECT_EQ(FramePixel(frame, w, x, y), 0x3366CCu) << x << "," << y;
  EXPECT_EQ(Engine()->EndFrame(), K_OK);
  EXPECT_TRUE(sleeps.empty());
}

TEST_F(EngineDX81Test, ABackBufferSmallerThanTheWindowIsStretchedOverIt) {
  ASSERT_TRUE(Open());
  // The back buffer becomes 32 by 24 while the window keeps its 64 by 48, so presenting has to
  // double the picture both ways.
  ASSERT_EQ(Engine()->SetDisplayMode(rw.hWnd, kWidth / 2, kHeight / 2, false, 32, false), K_OK);
  ASSERT_EQ(Engine()->BeginFrame(), K_OK);
  const int w = kWidth / 2, h = kHeight / 2;
  // The rectangles are left, top, right, bottom with the last two exclusive, so neighbours share a
  // number without overlapping: the first is {0, 0, 16, 12} and the second starts at x = 16.
  const D3DRECT quarters[4] = {{0, 0, w / 2, h / 2}, {w / 2, 0, w, h / 2}, {0, h / 2, w / 2, h}, {w / 2, h / 2, w, h}};
  const D3DCOLOR colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  for (int i = 0; i < 4; ++i) Device()->Clear(1, &quarters[i], D3DCLEAR_TARGET, colours[i], 1.0f, 0);
  ASSERT_EQ(Engine()->EndFrame(), K_OK);
  // Back to the window's size, the buffer still shows what was presented.
  ASSERT_EQ(Engine()->SetDisplayMode(rw.hWnd, kWidth, kHeight, false, 32, false), K_OK);
  int fw = 0, fh = 0;
  std::vector<BYTE> frame = ReadFrame(rw, &fw, &fh);
  ASSERT_EQ(fw, kWidth);
  // Pixel (16, 12) is the middle of the window's top left quarter and must be red. Had the 32 by
  // 24 picture been copied unstretched to the top left, the white quarter would start at exactly
  // this pixel.
  EXPECT_EQ(FramePixel(frame, fw, kWidth / 4, kHeight / 4), 0xFF0000u);
  EXPECT_EQ(FramePixel(frame, fw, 3 * kWidth / 4, kHeight / 4), 0x00FF00u);
  EXPECT_EQ(FramePixel(frame, fw, kWidth / 4, 3 * kHeight / 4), 0x0000FFu);
  EXPECT_EQ(FramePixel(frame, fw, 3 * kWidth / 4, 3 * kHeight / 4), 0xFFFFFFu);
  // Points near two opposite corners show that the stretched picture reaches the window's edges.
  EXPECT_EQ(FramePixel(frame, fw, 2, 2), 0xFF0000u);
  EXPECT_EQ(FramePixel(frame, fw, kWidth - 3, kHeight - 3), 0xFFFFFFu);
}

TEST_F(EngineDX81Test, WhileTheDeviceIsLostEveryFrameIsSkippedWithASleep) {
  ASSERT_TRUE(Open());
  // A complete black frame comes first. The clear colour then turns red, so red in the buffer
  // later on could only come from a clear that ran while the device was lost.
  Si()->m_dwClearColor = 0xFF000000;
  ASSERT_EQ(Engine()->BeginFrame(), K_OK);
  ASSERT_EQ(Engine()->EndFrame(), K_OK);
  Si()->m_dwClearColor = 0xFFFF0000;
  host::test::ScriptCooperativeLevel({D3DERR_DEVICELOST, D3DERR_DEVICELOST});
  for (int i = 0; i < 2; ++i) EXPECT_EQ(Engine()->BeginFrame(), K_FAIL);
  EXPECT_EQ(sleeps, (std::vector<DWORD>{100, 100}));
  int w = 0, h = 0;
  std::vector<BYTE> frame = ReadFrame(rw, &w, &h);
  EXPECT_NE(FramePixel(frame, w, 5, 5), 0xFF0000u);  // no clear ran
  // A device that answers anything else is given up for the frame without a reset.
  host::test::ScriptCooperativeLevel({D3DERR_INVALIDCALL});
  EXPECT_EQ(Engine()->BeginFrame(), K_FAIL);
  EXPECT_EQ(sleeps.size(), 2u);
  // Called directly with an error that is neither "lost" nor "not reset", the handler just reports
  // failure.
  EXPECT_EQ(Engine()->HandleDeviceLost(E_FAIL), K_FAIL);
}

// Follows a mesh through a device reset: its vertices must outlast the reset, while its state
// block and the engine's must be made anew.
TEST_F(EngineDX81Test, AResettableDeviceIsResetAtTheVirtualSizeAndItsObjectsRebuilt) {
  ASSERT_TRUE(Open());
  auto* quad = static_cast<C3DObjectDX81*>(Engine()->CreateObject(OBJECT_VERTEX_SCREEN, kStaticQuad));
  ASSERT_NE(quad, nullptr);
  ASSERT_EQ(quad->Create(1, 4, 6), K_OK);
  ASSERT_EQ(quad->Lock(), K_OK);
  // A marker value, read back after the reset to prove that the vertex data was kept.
  quad->SetVertexDiffuse(2, 0x12345678);
  // Unlocking with true records the mesh's state block, which the next lines need. The later
  // Unlock(false) only ends the lock taken for reading.
  ASSERT_EQ(quad->Unlock(true), K_OK);
  DWORD objectBlock = quad->m_dwStateBlock;
  DWORD engineBlock = Infos().m_dwStateBlock;
  ASSERT_NE(objectBlock, 0u);

  // Both numbers differ from the window's 64 by 48, so a back buffer of 40 by 30 can only have
  // come from the virtual size.
  Si()->m_wVirtualWidth = 40;
  Si()->m_wVirtualHeight = 30;
  host::test::ScriptCooperativeLevel({D3DERR_DEVICENOTRESET});
  EXPECT_EQ(Engine()->BeginFrame(), K_FAIL);  // the frame is still skipped
  // A device that is ready to be reset is reset at once. The 100 ms wait belongs to a device that
  // is still lost.
  EXPECT_TRUE(sleeps.empty());
  EXPECT_EQ(Infos().m_presentParams.BackBufferWidth, 40u);
  EXPECT_EQ(Infos().m_presentParams.BackBufferHeight, 30u);
  EXPECT_NE(Infos().m_dwStateBlock, 0u);
  // State blocks do not outlive a Direct3D 8 reset, so a token equal to the old one would mean
  // that the engine kept a dead block.
  EXPECT_NE(Infos().m_dwStateBlock, engineBlock);
  EXPECT_NE(quad->m_dwStateBlock, 0u);
  EXPECT_NE(quad->m_dwStateBlock, objectBlock);
  ASSERT_EQ(quad->Lock(), K_OK);
  EXPECT_EQ(quad->GetVertexDiffuse(2), 0x12345678u);  // vertex data survives the reset
  quad->Unlock(false);
  D3DVIEWPORT8 viewport;
  ASSERT_EQ(Device()->GetViewport(&viewport), D3D_OK);
  // The viewport has to follow the new back buffer, or drawing would still be fitted to the old 64
  // by 48.
  EXPECT_EQ(viewport.Width, 40u);
  EXPECT_EQ(viewport.Height, 30u);
  EXPECT_EQ(Engine()->BeginFrame(), K_OK);
  EXPECT_EQ(Engine()->EndFrame(), K_OK);
  EXPECT_EQ(Engine()->ReleaseObject(quad), K_OK);
}

TEST_F(EngineDX81Test, AFailedPresentGivesUpTheFrameAndHandlesTheLoss) {
  ASSERT_TRUE(Open());
  ASSERT_EQ(Engine()->BeginFrame(), K_OK);
  // Only Present is scripted to fail. The cooperative level still answers OK, so the single sleep
  // comes from Present's own answer being handled as a lost device.
  host::test::ScriptPresent({D3DERR_DEVICELOST});
  EXPECT_EQ(Engine()->EndFrame(), K_FAIL);
  EXPECT_EQ(sleeps, (std::vector<DWORD>{100}));
  ASSERT_EQ(Engine()->BeginFrame(), K_OK);
  EXPECT_EQ(Engine()->EndFrame(), K_OK);
}

// The answers given in turn to Reset and to the cooperative level polls, with the expected result
// and number of sleeps. Calls beyond the end of a list succeed.
struct ResetCase {
  const char* name;
  std::vector<HRESULT> resets;
  std::vector<HRESULT> levels;
  HRESULT result;
  size_t sleeps;
};

// When the first reset fails, the device is polled at most ten times. "Not reset" ends the polling
// at once, any other answer costs a 100 ms sleep, and then one last reset decides the result. For
// {lost, lost, notReset, lost} that makes two sleeps and a fourth answer that is not read.
TEST_F(EngineDX81Test, AFailedResetPollsTheDeviceThenTriesOnce) {
  const HRESULT lost = D3DERR_DEVICELOST, notReset = D3DERR_DEVICENOTRESET, fail = D3DERR_INVALIDCALL;
  const ResetCase cases[] = {
      {"first reset works", {}, {lost}, K_OK, 0},
      {"resettable at once", {fail}, {notReset}, K_OK, 0},
      {"lost twice then resettable", {fail}, {lost, lost, notReset, lost}, K_OK, 2},
      // Every answer but "not reset" costs a sleep, an OK one as well.
      {"never resettable", {fail}, {}, K_OK, 10},
      {"second reset fails", {fail, fail}, {lost, notReset}, (HRESULT)0x80000007, 1},
      {"lost throughout", {fail, fail}, std::vector<HRESULT>(12, lost), (HRESULT)0x80000007, 10},
  };
  ASSERT_TRUE(Open());
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The sleeps and the last error pile up across cases, so both are emptied before each one.
    sleeps.clear();
    Si()->m_iLastError = 0;
    host::test::ScriptDeviceReset(c.resets);
    host::test::ScriptCooperativeLevel(c.levels);
    EXPECT_EQ(Engine()->SetDisplayMode(rw.hWnd, 32, 24, false, 32, false), c.result);
    EXPECT_EQ(sleeps, std::vector<DWORD>(c.sleeps, 100));
    if (c.result == K_OK) {
      // After a successful reset the size asked for becomes the virtual size, and the state block
      // exists again.
      EXPECT_EQ(Si()->m_wVirtualWidth, 32);
      EXPECT_NE(Infos().m_dwStateBlock, 0u);
    } else {
      EXPECT_EQ(Si()->m_iLastError, (int)0x80000007);
    }
    // Some cases leave answers unread: "lost throughout" supplies 12 levels for 10 polls. They are
    // dropped here so that they do not answer the next case's calls.
    host::test::ClearDirect3DScripts();
  }
  EXPECT_EQ(Engine()->SetDisplayMode(nullptr, 32, 24, false, 32, false), (HRESULT)0x80000006);
}

TEST_F(EngineDX81Test, RestoreDisplayModeDropsTheStateBlock) {
  ASSERT_TRUE(Open());
  // Kept aside because the engine zeroes its member. With the old token the device itself can be
  // asked whether the block is really gone.
  DWORD token = Infos().m_dwStateBlock;
  ASSERT_NE(token, 0u);
  EXPECT_EQ(Engine()->RestoreDisplayMode(false), K_OK);
  EXPECT_EQ(Infos().m_dwStateBlock, 0u);
  EXPECT_EQ(Device()->ApplyStateBlock(token), D3DERR_INVALIDCALL);  // deleted on the device
  // With the state block already gone, a second call still succeeds. The SetDisplayMode after it
  // then makes a new block.
  EXPECT_EQ(Engine()->RestoreDisplayMode(true), K_OK);
  EXPECT_EQ(Engine()->SetDisplayMode(rw.hWnd, kWidth, kHeight, false, 32, true), K_OK);
  EXPECT_NE(Infos().m_dwStateBlock, 0u);
}

// ---- lights, fog, gamma, caps ---------------------------------------------------------------

TEST_F(EngineDX81Test, LightsFromTheSharedRecord) {
  ASSERT_TRUE(Open());
  LightSettings& directional = Si()->m_light[0];
  directional = {};
  directional.bEnable = 1;
  directional.iType = 0;
  directional.fPosX = 0, directional.fPosY = 0, directional.fPosZ = -5000;
  directional.fDiffuse = 0.75f, directional.fSpecular = 0.5f, directional.fAmbient = 0.25f;
  LightSettings& point = Si()->m_light[1];
  point = {};
  point.bEnable = 1;
  point.iType = 7;  // any non-zero type is a point light
  point.fPosX = 3, point.fPosY = 4, point.fPosZ = 0;
  // A leftover direction that the point light must lose: it is zeroed in the shared record as well
  // as in the device's.
  point.fDirX = 9;

  EXPECT_EQ(Engine()->LightingInit(0xFFFFFFFF), K_OK);
  const D3DLIGHT8& l0 = Infos().m_lights[0];
  EXPECT_EQ(l0.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_FLOAT_EQ(l0.Direction.x, 0.0f);
  EXPECT_FLOAT_EQ(l0.Direction.z, 1.0f);
  // The computed direction is written back to the shared record too. From (0, 0, -5000) towards
  // the origin it is (0, 0, 1).
  EXPECT_FLOAT_EQ(directional.fDirZ, 1.0f);
  EXPECT_FLOAT_EQ(l0.Position.z, -5000.0f);
  EXPECT_FLOAT_EQ(l0.Diffuse.r, 0.75f);
  EXPECT_FLOAT_EQ(l0.Diffuse.b, 0.75f);
  // One intensity goes to red, green and blue alike, while alpha stays at 0.
  EXPECT_FLOAT_EQ(l0.Diffuse.a, 0.0f);
  EXPECT_FLOAT_EQ(l0.Specular.g, 0.5f);
  EXPECT_FLOAT_EQ(l0.Ambient.r, 0.25f);
  // The largest range Direct3D 8 allows for a light. With a constant attenuation of 1 and a linear
  // term of 0, the range does not cut the light short.
  EXPECT_FLOAT_EQ(l0.Range, std::sqrt(FLT_MAX));
  EXPECT_FLOAT_EQ(l0.Attenuation0, 1.0f);
  EXPECT_EQ(l0.Attenuation1, 0.0f);
  EXPECT_EQ(l0.Theta, 0.0f);
  const D3DLIGHT8& l1 = Infos().m_lights[1];
  EXPECT_EQ(l1.Type, D3DLIGHT_POINT);
  EXPECT_EQ(l1.Direction.x, 0.0f);
  EXPECT_EQ(point.fDirX, 0.0f);
  EXPECT_FLOAT_EQ(l1.Position.y, 4.0f);

  // A switched-off light keeps its record and is only disabled.
  point.bEnable = 0;
  // The position moves while the light is off. The device record must still say 3 after SetLight,
  // which shows that a disabled light's settings are not copied.
  point.fPosX = 100;
  EXPECT_EQ(Engine()->SetLight(1), K_OK);
  EXPECT_FLOAT_EQ(Infos().m_lights[1].Position.x, 3.0f);
  EXPECT_EQ(Engine()->SetLight(2), K_FAIL);
}

// The two results are separate because the checks come one after the other. With W fog but no
// table fog, the colour and distances are already set when fog is switched off. Without W fog, or
// with fog not asked for, no state is touched.
struct FogCase {
  DWORD rasterCaps;
  BYTE enable;
  bool fogStays;
  bool statesSet;
};

TEST_F(EngineDX81Test, FogNeedsWFogAndTableFog) {
  const DWORD table = D3DPRASTERCAPS_FOGTABLE, w = D3DPRASTERCAPS_WFOG, z = D3DPRASTERCAPS_ZFOG;
  const FogCase cases[] = {
      {table | w, 1, true, true},      {table | w | z, 1, true, true}, {table | z, 1, false, false},
      {w, 1, false, true},             {0, 1, false, false},           {table | w, 0, false, false},
  };
  ASSERT_TRUE(Open());
  for (const FogCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "caps " << std::hex << c.rasterCaps << " enable " << int(c.enable));
    // A new device for each case puts the render states back to their defaults. Otherwise the
    // colour and end distance set by one case would still be there in a case that must set
    // nothing.
    ASSERT_EQ(Reload(false, 32, false), K_OK);
    // Overwrites the engine's copy of the caps, not the device's. It has to come after the reload,
    // which makes a new device and fills in its caps.
    Infos().m_caps.RasterCaps = c.rasterCaps;
    FogSettings& fog = Si()->m_fog;
    fog = {};
    fog.bEnable = fog.bConfiguredEnable = c.enable;
    fog.dwColor = 0xFF102030;
    fog.fStart = 10.0f, fog.fEnd = 250.5f, fog.fDensity = 0.25f;
    fog.dwTableMode = D3DFOG_LINEAR;
    EXPECT_EQ(Engine()->FogingInit(), K_OK);
    EXPECT_EQ(fog.bEnable, c.fogStays ? 1 : 0);
    EXPECT_EQ(fog.bConfiguredEnable, c.fogStays ? 1 : 0);
    EXPECT_EQ(fog.bTableFog, c.fogStays ? 1 : 0);
    // The other value in these checks is Direct3D's default, 0 for the fog colour and 1.0 for the
    // end distance, which shows that the state was left alone.
    EXPECT_EQ(RenderState(D3DRS_FOGCOLOR), c.statesSet ? 0xFF102030u : 0u);
    float end;
    DWORD bits = RenderState(D3DRS_FOGEND);
    // Render states are DWORDs, so a float travels as its bit pattern and is copied back the same
    // way. 250.5 has an exact binary form, so comparing with equality works.
    std::memcpy(&end, &bits, 4);
    EXPECT_EQ(end, c.statesSet ? 250.5f : 1.0f);
    EXPECT_EQ(RenderState(D3DRS_FOGTABLEMODE), c.fogStays ? DWORD(D3DFOG_LINEAR) : DWORD(D3DFOG_NONE));
    EXPECT_EQ(RenderState(D3DRS_FOGVERTEXMODE), DWORD(D3DFOG_NONE));
  }
}

// The ramp computed independently: 65535 x (i/255)^e, e = ln(sum/255) / ln(0.5).
WORD ExpectedGamma(int sum, int i) {
  // The exponent for a sum of 128 is about 0.994, close to a straight line. 64 gives about 1.99,
  // roughly a square and so darker, and 255 gives exactly 0, so every entry becomes 65535.
  double e = std::log(sum / 255.0) / std::log(0.5);
  // The index is divided in float and only then widened, and the cast to WORD cuts the fraction
  // off. The tests compare entries exactly, so a different rounding here would make them fail.
  return (WORD)(65535.0 * std::pow((double)(float)(i / 255.0f), e));
}

TEST_F(EngineDX81Test, GammaRampFromTheSharedSettings) {
  ASSERT_TRUE(Open());
  SharedInfos* si = Si();
  si->m_iGammaInitial = 128;
  // Each correction is added to the initial 128: red stays at 128, green becomes 64 and blue 168,
  // the sums expected below.
  si->m_iGammaCorrectRed = 0;
  si->m_iGammaCorrectGreen = -64;
  si->m_iGammaCorrectBlue = 40;
  auto* view = static_cast<C3DViewDX81*>(Engine()->m_pView);
  ASSERT_EQ(view->ApplyGammaRamp(), K_OK);
  D3DGAMMARAMP onDevice;
  Device()->GetGammaRamp(&onDevice);
  // The view's own copy of the ramp must match the device's byte for byte, so the clamping test
  // can read the copy alone.
  EXPECT_EQ(std::memcmp(&onDevice, &view->m_gammaRamp, sizeof onDevice), 0);
  for (int i : {0, 1, 64, 128, 200, 255}) {
    EXPECT_EQ(onDevice.red[i], ExpectedGamma(128, i)) << i;
    EXPECT_EQ(onDevice.green[i], ExpectedGamma(64, i)) << i;
    EXPECT_EQ(onDevice.blue[i], ExpectedGamma(168, i)) << i;
  }
  // 128 is almost linear.
  EXPECT_NEAR(onDevice.red[128], 128 * 257, 400);
  EXPECT_EQ(onDevice.red[255], 65535);
}

TEST_F(EngineDX81Test, GammaSumsOutsideTheirRangeAreClamped) {
  ASSERT_TRUE(Open());
  SharedInfos* si = Si();
  auto* view = static_cast<C3DViewDX81*>(Engine()->m_pView);
  // Pairs of a sum and the value it is clamped to, 1 to 255. The lower bound keeps the logarithm
  // away from 0, where it has no finite value.
  const std::tuple<int, int> cases[] = {{0, 1}, {-500, 1}, {255, 255}, {256, 255}, {100000, 255}};
  for (auto [sum, clamped] : cases) {
    SCOPED_TRACE(sum);
    si->m_iGammaInitial = sum;
    si->m_iGammaCorrectRed = si->m_iGammaCorrectGreen = si->m_iGammaCorrectBlue = 0;
    ASSERT_EQ(view->ApplyGammaRamp(), K_OK);
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(view->m_gammaRamp.red[i], ExpectedGamma(clamped, i)) << i;
      ASSERT_EQ(view->m_gammaRamp.blue[i], view->m_gammaRamp.red[i]) << i;
    }
  }
  // The brightest ramp is flat at the top, the darkest nearly black.
  si->m_iGammaInitial = 255;
  view->ApplyGammaRamp();
  // Even entry 0 is at full brightness: the exponent is 0 for a sum of 255, and 0 to the power of
  // 0 counts as 1.
  EXPECT_EQ(view->m_gammaRamp.green[0], 65535);
  si->m_iGammaInitial = 1;
  view->ApplyGammaRamp();
  // For a sum of 1 the exponent is about 8, so entry 128 comes to roughly 265 out of 65535. The
  // last entry stays at the top, since 1 to any power is 1.
  EXPECT_LT(view->m_gammaRamp.green[128], 300);
  EXPECT_EQ(view->m_gammaRamp.green[255], 65535);
}

TEST_F(EngineDX81Test, StencilCapsNeedEveryOperationButIncrSat) {
  ASSERT_TRUE(Open());
  EXPECT_EQ(Engine()->CheckStencilCaps(), K_OK);  // the layer has them all
  const DWORD all = 0xFF;
  const std::tuple<DWORD, HRESULT> cases[] = {
      {all, K_OK},
      {all & ~DWORD(D3DSTENCILCAPS_INCRSAT), K_OK},
      {all & ~DWORD(D3DSTENCILCAPS_KEEP), K_FAIL},
      {all & ~DWORD(D3DSTENCILCAPS_ZERO), K_FAIL},
      {all & ~DWORD(D3DSTENCILCAPS_REPLACE), K_FAIL},
      {all & ~DWORD(D3DSTENCILCAPS_DECRSAT), K_FAIL},
      {all & ~DWORD(D3DSTENCILCAPS_INVERT), K_FAIL},
      {all & ~DWORD(D3DSTENCILCAPS_INCR), K_FAIL},
      {all & ~DWORD(D3DSTENCILCAPS_DECR), K_FAIL},
      {0, K_FAIL},
  };
  for (auto [caps, result] : cases) {
    // The check reads the engine's copy of the caps, so a device lacking one operation can be
    // imitated by clearing its bit there.
    Infos().m_caps.StencilCaps = caps;
    EXPECT_EQ(Engine()->CheckStencilCaps(), result) << std::hex << caps;
  }
}

// ---- the view --------------------------------------------------------------------------------

TEST_F(EngineDX81Test, ViewLoadsMatricesAndViewportAndHasNoScissor) {
  ASSERT_TRUE(Open());
  SharedInfos* si = Si();
  C3DView* view = Engine()->m_pView;
  // Every element gets a number of its own, and the four matrices use different ranges, so one
  // value read back tells both which matrix was loaded and whether it was transposed.
  for (int i = 0; i < 16; ++i) {
    si->m_matProjection.m[i] = float(i + 1);
    si->m_matView.m[i] = float(i + 20);
    si->m_matOrtho.m[i] = float(i + 40);
    si->m_matView2D.m[i] = float(i + 60);
  }
  D3DMATRIX m;
  view->Apply3D();
  Device()->GetTransform(D3DTS_PROJECTION, &m);
  // Row 1, column 2 is element 1, so 1 + 1 = 2. Likewise _41 is element 12 and gives 13, which
  // shows that the rows are passed on as they are stored.
  EXPECT_EQ(m._12, 2.0f);
  EXPECT_EQ(m._41, 13.0f);
  Device()->GetTransform(D3DTS_VIEW, &m);
  EXPECT_EQ(m._44, 35.0f);
  view->Apply2D();
  Device()->GetTransform(D3DTS_PROJECTION, &m);
  EXPECT_EQ(m._11, 40.0f);
  Device()->GetTransform(D3DTS_VIEW, &m);
  // Row 2, column 3 is element 6, so the 2D view matrix gives 6 + 60 = 66.
  EXPECT_EQ(m._23, 66.0f);

  EXPECT_EQ(view->SetViewport(4, 6, 20, 10), K_OK);
  D3DVIEWPORT8 viewport;
  Device()->GetViewport(&viewport);
  EXPECT_EQ(viewport.X, 4u);
  EXPECT_EQ(viewport.Y, 6u);
  EXPECT_EQ(viewport.Width, 20u);
  EXPECT_EQ(viewport.Height, 10u);
  EXPECT_EQ(viewport.MinZ, 0.0f);
  EXPECT_EQ(viewport.MaxZ, 1.0f);
  // A viewport the device refuses is still answered with success.
  EXPECT_EQ(view->SetViewport(0, 0, 4000, 4000), K_OK);
  // Direct3D 8 has no scissor rectangle, so setting one is reported as a failure, while switching
  // it off succeeds because there is nothing to undo.
  EXPECT_EQ(view->SetScissor(0, 0, 10, 10), K_FAIL);
  EXPECT_EQ(view->DisableScissor(), K_OK);
}

// ---- factories, releases, unload ------------------------------------------------------------

TEST_F(EngineDX81Test, ObjectFactoryPicksTheLeafOfTheFirstKindBit) {
  ASSERT_TRUE(Open());
  enum Leaf { kNone, kLit, kLit2, kPoint, kScreen };
  // The lowest kind bit decides: 0x06 holds both 0x02 and 0x04 and makes a Lit, 0x18 makes a
  // Point. Bits that name no kind, such as 0x01 or 0x8000, neither disturb the choice nor make an
  // object on their own.
  const std::tuple<DWORD, Leaf> cases[] = {
      {0x02, kLit},    {0x04, kLit2},    {0x08, kPoint},     {0x10, kScreen},  {0x06, kLit},
      {0x18, kPoint},  {0x8010, kScreen}, {0x28010, kScreen}, {0x11, kScreen}, {0x01, kNone},
      {0x00, kNone},   {0x8000, kNone},
  };
  for (auto [flags, leaf] : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << flags);
    Si()->m_iLastError = 0;
    C3DObject* object = Engine()->CreateObject(flags, kStaticQuad);
    Leaf made = kNone;
    // A cast of a null pointer gives null, so when the factory refuses the flags none of these
    // lines applies and the result stays kNone.
    if (dynamic_cast<C3DObjectDX81Lit*>(object)) made = kLit;
    if (dynamic_cast<C3DObjectDX81Lit2*>(object)) made = kLit2;
    if (dynamic_cast<C3DObjectDX81Point*>(object)) made = kPoint;
    if (dynamic_cast<C3DObjectDX81Screen*>(object)) made = kScreen;
    EXPECT_EQ(made, leaf);
    if (leaf == kNone) {
      EXPECT_EQ(object, nullptr);
      EXPECT_EQ(Si()->m_iLastError, (int)0x8100000a);
      EXPECT_EQ(Engine()->ReleaseObject(object), K_FAIL);
      continue;
    }
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->m_dwCreateFlags, flags);
    EXPECT_EQ(object->m_dwRenderFlags, 0xC29u);
    EXPECT_EQ(Engine()->ReleaseObject(object), K_OK);
  }
  // The releases above must have taken every object off the engine's list.
  EXPECT_EQ(Engine()->m_plistObjects.GetFirst(), nullptr);
}

TEST_F(EngineDX81Test, IndexTextureAndShaderFactories) {
  ASSERT_TRUE(Open());
  C3DObjectIndex* i16 = Engine()->CreateObjectIndex(0, INDEX_TYPE_16);
  C3DObjectIndex* i32 = Engine()->CreateObjectIndex(0, INDEX_TYPE_32);
  EXPECT_NE(dynamic_cast<C3DObjectIndex16DX81*>(i16), nullptr);
  EXPECT_NE(dynamic_cast<C3DObjectIndex32DX81*>(i32), nullptr);
  EXPECT_EQ(Engine()->CreateObjectIndex(0, 0), nullptr);
  EXPECT_EQ(Engine()->CreateObjectIndex(0, 3), nullptr);
  EXPECT_EQ(Engine()->ReleaseObjectIndex(i16), K_OK);
  EXPECT_EQ(Engine()->ReleaseObjectIndex(i32), K_OK);
  EXPECT_EQ(Engine()->ReleaseObjectIndex(nullptr), K_FAIL);

  C3DTexture* shared = Engine()->CreateTexture(TEXTURE_SHAREABLE, 0);
  ASSERT_NE(dynamic_cast<C3DTextureDX81*>(shared), nullptr);
  EXPECT_EQ(shared->m_dwTextureFlags, DWORD(TEXTURE_SHAREABLE));
  // The same pointer comes back with a second reference on it, so it takes two releases before the
  // texture leaves the list.
  EXPECT_EQ(Engine()->AddRefTexture(shared), shared);
  EXPECT_EQ(Engine()->ReleaseTexture(shared), K_OK);  // one reference remains
  EXPECT_NE(Engine()->m_plistTextures.GetFirst(), nullptr);
  EXPECT_EQ(Engine()->ReleaseTexture(shared), K_OK);
  EXPECT_EQ(Engine()->m_plistTextures.GetFirst(), nullptr);
  EXPECT_EQ(Engine()->ReleaseTexture(nullptr), K_FAIL);

  C3DShader* shader = Engine()->CreateShader(0, 0);
  EXPECT_NE(dynamic_cast<C3DShaderDX81*>(shader), nullptr);
  if (shader) {
    EXPECT_EQ(Engine()->ReleaseShader(shader), K_OK);
  }
  EXPECT_EQ(Engine()->ReleaseShader(nullptr), K_FAIL);

  // Shadows share the shader list, never shareable.
  C3DStencilShadow* shadow = Engine()->CreateStencilShadow(2, 0x80000000);
  ASSERT_NE(dynamic_cast<C3DStencilShadowDX81*>(shadow), nullptr);
  // GetFirst also makes the shadow the list's current entry, which is the one IsCurrentShareable
  // asks about.
  ASSERT_NE(Engine()->m_plistShaders.GetFirst(), nullptr);
  EXPECT_FALSE(Engine()->m_plistShaders.IsCurrentShareable());
  EXPECT_EQ(Engine()->ReleaseStencilShadow(shadow), K_OK);
  EXPECT_EQ(Engine()->m_plistShaders.GetFirst(), nullptr);
  EXPECT_EQ(Engine()->ReleaseStencilShadow(nullptr), K_FAIL);
}

TEST_F(EngineDX81Test, ASharedObjectStillReferencedIsNotReleased) {
  ASSERT_TRUE(Open());
  C3DObject* object = Engine()->CreateObject(OBJECT_SHAREABLE | OBJECT_VERTEX_SCREEN, kStaticQuad);
  ASSERT_NE(object, nullptr);
  // Called for its effect on the list: it makes the object the current entry, so that the next
  // line adds the reference to it.
  Engine()->m_plistObjects.GetFirst();
  Engine()->m_plistObjects.AddRefCurrent();
  // Here K_FAIL means that the object lives on. The call has still dropped the extra reference,
  // which is why the second one succeeds. ReleaseTexture differs, answering K_OK while a reference
  // remains.
  EXPECT_EQ(Engine()->ReleaseObject(object), K_FAIL);
  EXPECT_EQ(Engine()->ReleaseObject(object), K_OK);
}

TEST_F(EngineDX81Test, UnloadEmptiesTheListsBeforeReleasingTheDevice) {
  ASSERT_TRUE(Open());
  // Left for Unload: a mesh with a vertex buffer, an index object and a texture.
  C3DObject* quad = Engine()->CreateObject(OBJECT_VERTEX_SCREEN, kStaticQuad);
  ASSERT_NE(quad, nullptr);
  ASSERT_EQ(quad->Create(1, 4, 6), K_OK);
  ASSERT_NE(Engine()->CreateObjectIndex(0, INDEX_TYPE_16), nullptr);
  ASSERT_NE(Engine()->CreateTexture(0, 0), nullptr);
  // Unload clears the engine's pointers, so both are copied first for the counting at the end.
  IDirect3DDevice8* device = Device();
  IDirect3D8* d3d = Infos().m_pD3D;
  // Left bound by the last frame, held by nothing else.
  IDirect3DTexture8* bound = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bound), D3D_OK);
  device->SetTexture(0, bound);
  // From here the device's binding is the texture's only hold. The vertex buffer below is treated
  // the same way, its 96 bytes being four vertices at a stride of 24.
  bound->Release();
  IDirect3DVertexBuffer8* stream = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, FVF_OBJECT_SCREEN, D3DPOOL_SYSTEMMEM, &stream), D3D_OK);
  device->SetStreamSource(0, stream, 24);
  stream->Release();
  // These two references keep the device and Direct3D alive through Unload, so that their final
  // counts can be read afterwards.
  device->AddRef();
  d3d->AddRef();
  EXPECT_EQ(Engine()->Unload(), K_OK);
  EXPECT_EQ(Device(), nullptr);
  EXPECT_EQ(Infos().m_pD3D, nullptr);
  EXPECT_EQ(Infos().m_dwStateBlock, 0u);
  EXPECT_EQ(Engine()->m_pView, nullptr);
  EXPECT_EQ(Engine()->m_plistObjects.GetFirst(), nullptr);
  EXPECT_EQ(Engine()->m_plistObjectsIndex.GetFirst(), nullptr);
  EXPECT_EQ(Engine()->m_plistTextures.GetFirst(), nullptr);
  // Every resource went back: ours is the last hold on the device, which held Direct3D.
  EXPECT_EQ(device->Release(), 0u);
  // This comes after the device's release because the device holds a reference on Direct3D. The
  // other way round, the count here could not be 0.
  EXPECT_EQ(d3d->Release(), 0u);
  // A second Unload finds nothing left to release.
  EXPECT_EQ(Engine()->Unload(), K_OK);
}

}  // namespace
