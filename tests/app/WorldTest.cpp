/*
 * Tests a world's life: reading parameters, loading modules, running frames, resizing and
 * unloading. The fixture hands the built-in engine text to a test world; a test registers
 * recording or fake modules, calls Select, then Load, and checks the result code, the error text
 * and the shared state. That order matters, because Load creates the modules that the selection
 * names. Fake engines keep static results and counts, so SetUp resets the results. Tests of render
 * settings, resizing and external parameters build worlds of their own.
 */
#include <gtest/gtest.h>

#include <host_test.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "BuiltinParams.h"
#include "FakeModules.h"
#include "PackerWriter.h"
#include "Params.h"
#include "ParamsText.h"
#include "RecordingRenderer.h"
#include "TempDir.h"
#include "TestWorld.h"
#include "WideStrings.h"

namespace {

// The literal is unsigned while HRESULT is signed; the cast gives both sides of a comparison the
// same type.
const HRESULT kFail = (HRESULT)0x80000001;

// The members are public because the capture-free lambdas in the LoadFailures table reach Shared,
// Select and m_world through a WorldTest pointer.
class WorldTest : public ::testing::Test {
 public:
  void SetUp() override {
    host::test::Reset();
    // These are static and outlive a test: ModuleWithoutDeviceIsDroppedWithAWarning leaves the
    // audio result at kFail.
    FakeAudioEngine::loadResult = 0;
    FakeNetworkEngine::loadResult = 0;
    SetEngineText(std::string(reinterpret_cast<const char*>(g_abyEngineParams), g_abyEngineParamsSize));
  }
  void TearDown() override {
    // Members are destroyed in reverse order, so the parameter objects go before m_world.
    // Unloading here lets the world let go of its modules while those objects still exist.
    m_world.Unload();
    host::test::Reset();
  }

  // The text is kept in a member so that the address given to the params object stays valid as
  // long as the object does. Assigning m_engine destroys the previous object, so the world is
  // given the new one straight away.
  void SetEngineText(const std::string& text) {
    m_engineText = text;
    m_engine = std::make_unique<CParamsFromAddress>(reinterpret_cast<const BYTE*>(m_engineText.data()),
                                                    (DWORD)m_engineText.size());
    m_world.SetParameters(m_engine.get(), &m_noGame, nullptr, nullptr, 0, nullptr, nullptr);
  }

  // Turns the flags into the numbers ValidPlatform takes, 2 or 0 for audio and 1 or 0 for network.
  // The modules must be registered before this is called.
  HRESULT Select(bool audio, bool network) {
    return ValidPlatform(2, audio ? 2 : 0, 0, network ? 1 : 0, m_world.m_pSharedInfos);
  }
  // The engine world's own codes (the managed world folds them into 0x80000001).
  HRESULT Load() {
    // The CWorld:: qualifier turns off virtual dispatch, so the override in the derived world does
    // not run.
    return m_world.CWorld::Load(nullptr, 800, 600, 32, false, false, true, 1, u"Data_full_Win32\\", 0xFFFF, 0xFFFF);
  }
  SharedInfos* Shared() { return m_world.m_pSharedInfos; }

  TestWorld m_world;
  std::string m_engineText;
  std::unique_ptr<CParamsFromAddress> m_engine;
  CParamsFromAddress m_noGame{nullptr, 0};
};

TEST_F(WorldTest, LoadFailures) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and get the fixture as
    // an argument.
    void (*setup)(WorldTest*);
    HRESULT expected;
    const char16_t* error;
  } cases[] = {
      {"no renderer selected", [](WorldTest*) {}, (HRESULT)0x80000006, u"The main module is not correctly registered"},
      {"renderer cannot be created",
       [](WorldTest* t) {
         ModuleEntry* e = RegisterModule(MODULE_3D, t->Shared());
         e->pDescriptor = &g_aRendererModules[2];
         // Creation that yields null has its own code, 0x80000002, so a caller can tell it from a
         // renderer that was created but failed to load.
         e->pfCreate = [](SharedInfos*) -> void* { return nullptr; };
         e->pfDestroy = [](void*) {};
         t->Select(false, false);
       },
       (HRESULT)0x80000002, u""},
      {"renderer load fails",
       [](WorldTest* t) {
         RegisterRecordingRenderer(&t->m_world);
         t->Select(false, false);
         // Patched after Select, in the selection itself, so that Load creates a renderer whose
         // own loading reports failure.
         t->Shared()->m_selectedRenderer.pfCreate = [](SharedInfos* si) -> void* {
           auto* renderer = new RecordingRenderer(si);
           renderer->loadResult = (HRESULT)0x80000001;
           return renderer;
         };
       },
       kFail, u""},
      {"audio module cannot be created",
       [](WorldTest* t) {
         // The renderer works here, so the failure comes from audio. A module that cannot be
         // created fails the whole load, whereas one that is created but fails to load is dropped,
         // as the next test shows.
         RegisterRecordingRenderer(&t->m_world);
         RegisterFakeAudio(&t->m_world, true);
         t->Select(true, false);
       },
       kFail, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one world, so the modules, error text and selections of the row before are
    // cleared first; otherwise the "no renderer selected" state would depend on the order of the
    // rows.
    m_world.Unload();
    *Shared()->m_szError = 0;
    Shared()->m_selectedRenderer = SelectedModule();
    Shared()->m_selectedAudio = SelectedModule();
    c.setup(this);
    EXPECT_EQ(Load(), c.expected);
    EXPECT_EQ(std::u16string(Shared()->m_szError), c.error);
  }
}

TEST_F(WorldTest, ModuleWithoutDeviceIsDroppedWithAWarning) {
  RegisterRecordingRenderer(&m_world);
  RegisterFakeAudio(&m_world);
  RegisterFakeNetwork(&m_world);
  ASSERT_EQ(Select(true, true), 0);
  FakeAudioEngine::loadResult = kFail;
  // A failed audio load does not fail the world: the result stays 0, the audio object is destroyed
  // and its pointer cleared, the network module stays, and the error text carries the warning.
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(m_world.m_pAudioEngine, nullptr);
  EXPECT_NE(m_world.m_pNetworkEngine, nullptr);
  EXPECT_EQ(FakeAudioEngine::alive, 0);
  EXPECT_EQ(std::u16string(Shared()->m_szError), u"No audio device was found");
  m_world.Unload();
  EXPECT_EQ(FakeNetworkEngine::alive, 0);
  EXPECT_EQ(m_world.m_pNetworkEngine, nullptr);
}

TEST_F(WorldTest, LoadInitialisesTheRendererInOrder) {
  RegisterRecordingRenderer(&m_world);
  ASSERT_EQ(Select(false, false), 0);
  ASSERT_EQ(Load(), 0);
  // Loading leaves this at 1; the WorldResize test below finds 2 after a resize.
  EXPECT_EQ(Shared()->m_iRenderReady, 1);
  // Load was given 800 by 600, and both the virtual and the real size start from those arguments.
  EXPECT_EQ(Shared()->m_wVirtualWidth, 800);
  EXPECT_EQ(Shared()->m_wRealHeight, 600);
  EXPECT_NE(m_world.m_pTimerFactor, nullptr);
  EXPECT_EQ(g_pLastRecordingRenderer->calls.front(), "Load");
}

TEST_F(WorldTest, RenderSettingsFromTheBuiltInTextAndTheCodeDefaults) {
  struct Case {
    const char* name;
    bool builtIn;
    bool fog;
    float material1Specular;
    bool text;
    float maxSize;
    DWORD clearColor;
    // The two rows differ in each of these expected values, so a setting that ignored the text
    // would fail one of them.
    float light1PosZ;
  } cases[] = {
      {"built-in engine text", true, false, 1.0f, true, 10.0f, 0x00000000u, -5000.0f},
      {"empty text: code defaults", false, true, 12.0f, false, 100.0f, 0x00969696u, -2000.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.builtIn ? m_engineText : std::string();
    // Declared after its text and before the world, so destruction runs in the needed order:
    // world, params, bytes.
    CParamsFromAddress engine(reinterpret_cast<const BYTE*>(text.data()), (DWORD)text.size());
    TestWorld world;
    world.SetParameters(&engine, nullptr, nullptr, nullptr, 0, nullptr, nullptr);
    world.LoadRenderSettings();
    const SharedInfos* si = world.m_pSharedInfos;
    EXPECT_EQ((bool)si->m_fog.bEnable, c.fog);
    EXPECT_EQ(si->m_fog.bConfiguredEnable, si->m_fog.bEnable);
    EXPECT_FLOAT_EQ(si->m_light[0].fMaterialSpecular, c.material1Specular);
    EXPECT_EQ((bool)si->m_bTextEnabled, c.text);
    EXPECT_FLOAT_EQ(si->m_fPointSpriteMaxSize, c.maxSize);
    EXPECT_EQ(si->m_dwClearColor, c.clearColor);
    EXPECT_FLOAT_EQ(si->m_light[0].fPosZ, c.light1PosZ);
    // The fog and text colours come out the same in both rows, so the built-in text and the code
    // defaults agree on them.
    EXPECT_EQ(si->m_fog.dwColor, 0xFFD4DDEEu);
    EXPECT_EQ(si->m_dwTextColor, 0x0000FFFFu);
    // The saved copies are taken before the table-fog fields are set.
    EXPECT_EQ(si->m_savedFog.bTableFog, 0);
    EXPECT_EQ(si->m_fog.bTableFog, 1);
    EXPECT_EQ(si->m_savedLight[1].fDiffuse, si->m_light[1].fDiffuse);
    EXPECT_EQ(si->m_depthWriteSwitch.byCurrent, 1);
    EXPECT_EQ(si->m_lightingSwitch.byCurrent, si->m_lightingSwitch.byConfigured);
  }
}

TEST_F(WorldTest, ColourChannelsAreMaskedToEightBits) {
  SetEngineText(ParamsText({"[TEXT]", "COLOR_TEXT_A = 300", "COLOR_TEXT_R = -1", "COLOR_TEXT_G = 1",
                            "COLOR_TEXT_B = 2", "////"}));
  m_world.LoadRenderSettings();
  // The channels are packed as A, R, G, B after keeping the low eight bits of each: 300 is 0x12C
  // and becomes 0x2C, -1 becomes 0xFF, and 1 and 2 stay as they are.
  EXPECT_EQ(Shared()->m_dwTextColor, 0x2CFF0102u);
}

TEST_F(WorldTest, RunFramePaths) {
  RegisterRecordingRenderer(&m_world);
  ASSERT_EQ(Select(false, false), 0);
  ASSERT_EQ(Load(), 0);
  RecordingRenderer* renderer = g_pLastRecordingRenderer;
  SharedInfos* si = Shared();
  // Sets a key, a click and a character before each frame, so whatever is left afterwards shows
  // whether RunFrame reached its reset.
  auto frameCalls = [&] {
    renderer->calls.clear();
    si->m_keyPressed[5] = 1;
    si->m_mouseClicked[0] = 1;
    si->m_wLastChar = u'x';
    HRESULT hr = m_world.RunFrame();
    return hr;
  };
  // A normal frame draws and clears the edges.
  EXPECT_EQ(frameCalls(), 0);
  EXPECT_EQ(renderer->calls, (std::vector<std::string>{"BeginFrame", "EndFrame"}));
  EXPECT_EQ(si->m_keyPressed[5], 0);
  EXPECT_EQ(si->m_mouseClicked[0], 0);
  EXPECT_EQ(si->m_wLastChar, 0);
  // A failed begin skips the drawing, not the reset.
  renderer->beginFrameResult = kFail;
  EXPECT_EQ(frameCalls(), 0);
  // EndFrame must not follow a BeginFrame that failed, yet the frame still returns 0, so the loop
  // goes on.
  EXPECT_EQ(renderer->calls, (std::vector<std::string>{"BeginFrame"}));
  EXPECT_EQ(si->m_keyPressed[5], 0);
  // Minimised: nothing but the timer; the edges wait for the next full frame.
  si->m_bMinimized = 1;
  EXPECT_EQ(frameCalls(), 0);
  // BeginFrame is still set to fail here; the empty list shows that it was not called at all.
  EXPECT_TRUE(renderer->calls.empty());
  EXPECT_EQ(si->m_keyPressed[5], 1);
  EXPECT_EQ(si->m_wLastChar, u'x');
}

// Overrides the update step that RunFrame calls, to show that its failure code is handed to the
// caller unchanged.
class FailingFrameWorld : public TestWorld {
 public:
  HRESULT Frame() override { return kFail; }
};

TEST(WorldRunFrame, FailedUpdateEndsTheFrame) {
  FailingFrameWorld world;
  EXPECT_EQ(world.RunFrame(), kFail);
}

TEST(WorldResize, ZeroSizeKeepsTheScale) {
  TestWorld world;
  SharedInfos* si = world.m_pSharedInfos;
  si->m_wVirtualWidth = 1024;
  si->m_wVirtualHeight = 768;
  // 2048 / 1024 and 1536 / 768 both give a scale of 2.
  world.Resize(2048, 1536);
  EXPECT_FLOAT_EQ(si->m_fScaleX, 2.0f);
  EXPECT_EQ(si->m_iRenderReady, 2);
  // Windows reports a size of 0 by 0 when a window is minimised. Such a size is ignored as a
  // whole: the scale and the real width both keep their values.
  world.Resize(0, 0);
  EXPECT_FLOAT_EQ(si->m_fScaleX, 2.0f);
  EXPECT_FLOAT_EQ(si->m_fScaleY, 2.0f);
  EXPECT_EQ(si->m_wRealWidth, 2048);
}

// External params: the external packer first, the main one only when no external is open.
TEST(ExternalParams, FromPackerTable) {
  TempDir dir;
  PackerWriter external, main;
  external.Add("ext.ini", "////\r\n[A]\r\nWHO = external\r\n");
  // Both packers hold ext.ini with different WHO values, so the first row shows which one was
  // read, not merely that something was found.
  main.Add("main.ini", "////\r\n[A]\r\nWHO = main\r\n").Add("ext.ini", "////\r\n[A]\r\nWHO = main\r\n");
  ASSERT_TRUE(external.WriteTo(dir.File("external.pak")));
  ASSERT_TRUE(main.WriteTo(dir.File("main.pak")));
  struct Case {
    const char* name;
    bool externalOpen;
    const char16_t* entry;
    HRESULT result;
    const char16_t* who;
  } cases[] = {
      {"external holds it", true, u"ext.ini", 0, u"external"},
      {"external open, lacks it: main not searched", true, u"main.ini", kFail, nullptr},
      {"no external: main holds it", false, u"main.ini", 0, u"main"},
      {"no external: main lacks it", false, u"none.ini", kFail, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world;
    world.SetIdentity(0x2422, u"Lyxmere", u"Tarn", u"", -1);
    const std::string mainFile = dir.File("main.pak");
    const std::u16string mainPath(mainFile.begin(), mainFile.end());
    ASSERT_EQ(world.SetParameters(nullptr, nullptr, nullptr, mainPath.c_str(), 0, PackerLookup, nullptr), 0);
    // missing.pak is not written by this test, so opening it fails and the world is left with no
    // external packer.
    std::string externalPath = dir.File(c.externalOpen ? "external.pak" : "missing.pak");
    world.LoadExternalPacker(WideFromBytes(externalPath).c_str());
    EXPECT_EQ(world.LoadExternalParam_FromPacker(c.entry), c.result);
    if (c.who) {
      ASSERT_NE(world.m_pExternalParams, nullptr);
      WCHAR who[32];
      world.m_pExternalParams->GetString(u"A", u"WHO", u"", who, 32);
      EXPECT_EQ(std::u16string(who), c.who);
    } else {
      EXPECT_EQ(world.m_pExternalParams, nullptr);
    }
    world.Unload();
  }
}

TEST(ExternalParams, OnlyInTheirResourceMode) {
  TestWorld world;
  // With this identity the packer and static routes refuse and the loose-file route answers; the
  // table test above uses 0x2422 to reach the packers.
  world.SetIdentity(0x4422, u"Lyxmere", u"Tarn", u"", -1);  // loose files
  EXPECT_EQ(world.LoadExternalParam_FromPacker(u"x.ini"), kFail);
  EXPECT_EQ(world.LoadExternalParam_FromStatic(u"x.ini"), kFail);
  // A missing loose file still gives an (empty) params object.
  EXPECT_EQ(world.LoadExternalParam_FromFile(u"/nonexistent/x.ini"), 0);
  ASSERT_NE(world.m_pExternalParams, nullptr);
  // Lookups in the empty object fall back to the caller's default, 7 here, so success does not
  // mean that the file existed.
  EXPECT_EQ(world.m_pExternalParams->GetInt(u"A", u"B", 7), 7);
  EXPECT_EQ(world.LoadPointerDevice(), kFail);
  EXPECT_EQ(world.LoadKeyboardDevice(), kFail);
  world.Unload();
}

}  // namespace
