/*
 * Starts the whole program through RunWinMain with parameter texts held in memory and checks the
 * return value, the message boxes shown and what reached the world. Run builds the program entry,
 * whose factory creates a RecordedWorld; that world writes what it sees into the global g_run,
 * which the tests read after the world is gone. Settings travel the other way through globals too,
 * so they have to be set before Run. A run that gets as far as a loaded renderer ends by itself
 * after two frames. The last test checks the frame timer interval on its own.
 */
#include <gtest/gtest.h>

#include <host_test.h>
#include <windows.h>

#include <string>

#include "BuiltinParams.h"
#include "EntryPoint.h"
#include "PackerWriter.h"
#include "ParamsText.h"
#include "RecordingRenderer.h"
#include "TestWorld.h"
#include "WideStrings.h"
#include "WorkingFolder.h"

namespace {

// What the last run's world saw, kept past the world's deletion.
struct RunRecord {
  int worldsCreated = 0;
  // Stays -1 as long as no event has arrived.
  int lastEvent = -1;
  bool loaded = false;
  bool loadedFullscreen = false;
  WORD loadedWidth = 0, loadedHeight = 0;
};
RunRecord g_run;

// A test world that notes the arguments of Load and the last event. The notes are made before the
// base Load runs, so loaded means that Load was reached, not that it succeeded.
class RecordedWorld : public TestWorld {
 public:
  HRESULT Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
               int orientation, const WCHAR* dataPath, WORD designWidth, WORD designHeight) override {
    g_run.loaded = true;
    g_run.loadedFullscreen = fullscreen;
    g_run.loadedWidth = width;
    g_run.loadedHeight = height;
    HRESULT hr = TestWorld::Load(hWnd, width, height, depth, fullscreen, resizable, vsync, orientation, dataPath,
                                 designWidth, designHeight);
    // Set only after the base Load, which is where the renderer comes into being, and guarded
    // because a failed load can leave none. Without the frame limit nothing in these tests would
    // ask the main loop to stop.
    if (g_pLastRecordingRenderer) g_pLastRecordingRenderer->quitAfterFrames = 2;
    return hr;
  }
  // Keeps just the latest event and does not pass it on to the base class.
  HRESULT OnEvent(int event) override {
    g_run.lastEvent = event;
    return 0;
  }
  HRESULT LoadOptions(const WCHAR* appName) override { return TestWorld::LoadOptions(appName); }
};

// Copied into the world when it is created, so a change made after that has no effect on the run.
// The default failure result stands for a start without an options file.
int g_optionsFullscreen = -1;
HRESULT g_optionsResult = (HRESULT)0x80000001;

// The program entry takes a plain function pointer, which cannot carry test data; the option
// values therefore come from globals.
CManagedWorld* CreateRecordedWorld() {
  ++g_run.worldsCreated;
  auto* world = new RecordedWorld();
  world->optionsFullscreen = g_optionsFullscreen;
  world->optionsResult = g_optionsResult;
  return world;
}

HRESULT RegisterNothing(CWorld*) { return 0; }

const char* const kPlainError = "An error occurred while loading.\n\nThe application will now exit.";

class EntryPointTest : public ::testing::Test {
 protected:
  // The built-in texts are copied with their explicit sizes, so a test can swap either one for its
  // own and leave the other as it is. The option globals are put back because they outlive a
  // single test.
  void SetUp() override {
    host::test::Reset();
    host::test::RecordMessageBoxes(true);
    g_run = RunRecord();
    g_optionsFullscreen = -1;
    g_optionsResult = (HRESULT)0x80000001;
    m_engineText.assign(reinterpret_cast<const char*>(g_abyEngineParams), g_abyEngineParamsSize);
    m_gameText.assign(reinterpret_cast<const char*>(g_abyGameParams), g_abyGameParamsSize);
  }
  void TearDown() override { host::test::Reset(); }

  // Puts a packer where the built-in texts lead the program to look, relative to the working
  // folder. A test that leaves out this call gets the missing packer failure instead.
  void WritePacker() {
    PackerWriter packer;
    packer.Add("textures/blank.png", "x");
    m_folder.Dir().Write("Data_full_Win32/Tarn_full_Win32.pak", packer.Bytes());
  }

  // The entry points straight into the two strings, so they must not change while RunWinMain is
  // running. The cast is needed because the Windows signature takes a writable command line.
  int Run(HRESULT (*registerModules)(CWorld*) = RegisterRecordingRenderer, const WCHAR* commandLine = u"") {
    ProgramEntry entry = {reinterpret_cast<const BYTE*>(m_engineText.data()), (DWORD)m_engineText.size(),
                          reinterpret_cast<const BYTE*>(m_gameText.data()),   (DWORD)m_gameText.size(),
                          CreateRecordedWorld,                                 registerModules};
    return RunWinMain(entry, GetModuleHandleW(nullptr), nullptr, const_cast<LPWSTR>(commandLine), SW_SHOW);
  }

  WorkingFolder m_folder;
  std::string m_engineText, m_gameText;
};

struct FailureCase {
  const char* name;
  const char* caption;
  std::string text;
  UINT flags;
};

TEST_F(EntryPointTest, EmptyAppNameWarnsBeforeAnyWorld) {
  m_gameText = ParamsText({"[PATH]", "APP_NAME = ", "////"});
  EXPECT_EQ(Run(), -1);
  // The name is checked so early that the world factory is not called at all; the missing packer,
  // by contrast, is found with one world already created.
  EXPECT_EQ(g_run.worldsCreated, 0);
  const auto& boxes = host::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Warning (v2,051)");
  EXPECT_EQ(boxes[0].text, u"The Data path is unreachable.\n\nThe application will now exit.");
  EXPECT_EQ(boxes[0].flags, (UINT)(MB_SETFOREGROUND | MB_ICONWARNING));
}

TEST_F(EntryPointTest, MissingPackerNamesTheFile) {
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(g_run.worldsCreated, 1);
  EXPECT_FALSE(g_run.loaded);
  const auto& boxes = host::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"Error (v2,051)");
  EXPECT_EQ(boxes[0].text, WideFromBytes(std::string(kPlainError) + "\n\n(Missing file: Data_full_Win32\\Tarn_full_Win32.pak)"));
  EXPECT_EQ(boxes[0].flags, (UINT)(MB_SETFOREGROUND | MB_ICONERROR));
}

// Failures after the packer opened: each shows the plain error box and returns -1.
TEST_F(EntryPointTest, LaterStartupFailuresShowThePlainErrorBox) {
  struct Case {
    const char* name;
    void (*prepare)(EntryPointTest*);
    HRESULT (*registerModules)(CWorld*);
  } cases[] = {
      {"no renderer registered", [](EntryPointTest*) {}, RegisterNothing},
      {"class already registered",
       [](EntryPointTest*) {
         // A class name can be registered only once, so taking it here makes the program's own
         // registration fail.
         WNDCLASSW wc = {};
         wc.lpfnWndProc = DefWindowProcW;
         wc.lpszClassName = u"Lyxmere";
         RegisterClassW(&wc);
       },
       RegisterRecordingRenderer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rows share one test, so each starts from a reset host. Recording is switched on after the
    // reset, in the same order as in SetUp.
    host::test::Reset();
    host::test::RecordMessageBoxes(true);
    WritePacker();
    c.prepare(this);
    EXPECT_EQ(Run(c.registerModules), -1);
    EXPECT_FALSE(g_run.loaded);
    const auto& boxes = host::test::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Error (v2,051)");
    EXPECT_EQ(boxes[0].text, WideFromBytes(kPlainError));
  }
}

TEST_F(EntryPointTest, SelectPlatformDialog) {
  struct Case {
    const char* name;
    int button;
    int expectedResult;
  } cases[] = {{"EXIT ends the program", IDCANCEL, -1}, {"SAVE AND LAUNCH goes on", IDOK, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::test::Reset();
    host::test::RecordMessageBoxes(true);
    WritePacker();
    // Replaces the whole engine text with the one setting that brings up the dialog before the
    // world is loaded.
    m_engineText = ParamsText({"[WORLD]", "ASK_ME_ON_START = 1", "////"});
    int askedTemplate = 0;
    const int button = c.button;
    // Answers the dialog by sending the command its button would send. The lambda holds references
    // to locals of this loop pass, which is fine because Run finishes within the same pass.
    host::test::AnswerDialogs([&](HWND dialog, int templateId) {
      askedTemplate = templateId;
      SendMessageW(dialog, WM_COMMAND, (WPARAM)button, 0);
    });
    g_run = RunRecord();
    EXPECT_EQ(Run(), c.expectedResult);
    EXPECT_EQ(askedTemplate, 1002);
    EXPECT_EQ(g_run.loaded, c.expectedResult == 0);
    const auto& boxes = host::test::RecordedMessageBoxes();
    // Leaving through the dialog is treated like a failed start: it returns -1 and shows the plain
    // error box.
    if (c.expectedResult < 0) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, WideFromBytes(kPlainError));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }
}

TEST_F(EntryPointTest, FailingWorldLoadShowsTheLoadErrorAndCleansUp) {
  WritePacker();
  // No renderer can be created: the world's load fails with its own text.
  auto registerNullRenderer = [](CWorld* world) -> HRESULT {
    // Registers a 3D module whose create function returns null, so startup finds a renderer entry
    // and gets past the check that fails when none is registered. The destroy function has nothing
    // to free.
    ModuleEntry* entry = RegisterModule(MODULE_3D, world->m_pSharedInfos);
    entry->pDescriptor = &g_aRendererModules[2];
    entry->pfCreate = [](SharedInfos*) -> void* { return nullptr; };
    entry->pfDestroy = [](void*) {};
    return 0;
  };
  EXPECT_EQ(Run(registerNullRenderer), -1);
  // True although the load fails, because the record is written before the base Load. This tells
  // the case apart from failures that stop earlier.
  EXPECT_TRUE(g_run.loaded);
  const auto& boxes = host::test::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, WideFromBytes(kPlainError));
  // The window went with the world and the class can be registered again.
  EXPECT_EQ(FindWindowW(u"Lyxmere", nullptr), nullptr);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Lyxmere";
  // RegisterClassW returns 0 for a name that is still taken, so a nonzero value shows that the
  // failed run gave the class back.
  EXPECT_NE(RegisterClassW(&wc), 0);
}

TEST_F(EntryPointTest, RunsFramesUntilQuitAndEndsCleanly) {
  WritePacker();
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(g_run.loaded);
  EXPECT_EQ(g_run.lastEvent, 14);
  EXPECT_TRUE(host::test::RecordedMessageBoxes().empty());
  EXPECT_EQ(FindWindowW(u"Lyxmere", nullptr), nullptr);
}

// The rows show the order of precedence: a held shift key beats the options file, and the options
// file beats the game text. In the last row the options ask for full screen (1), yet the world is
// loaded in a window. The size stays 1024 by 768 throughout.
TEST_F(EntryPointTest, SizeAndFullscreenChoice) {
  struct Case {
    const char* name;
    int optionsFullscreen;  // what a successful options file leaves, or -1 for no options file
    bool shift;
    bool expectedFullscreen;
  } cases[] = {
      {"game text asks for full screen", -1, false, true},
      {"options file asks for a window", 0, false, false},
      {"options file asks for full screen", 1, false, true},
      {"shift forces a window", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::test::Reset();
    host::test::RecordMessageBoxes(true);
    WritePacker();
    g_optionsFullscreen = c.optionsFullscreen;
    // Only a successful result makes the world's option value count; the -1 row therefore pairs it
    // with a failure, and the game text decides.
    g_optionsResult = c.optionsFullscreen >= 0 ? 0 : (HRESULT)0x80000001;
    host::test::ForceKeyState(VK_SHIFT, c.shift);
    g_run = RunRecord();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_run.loadedFullscreen, c.expectedFullscreen);
    EXPECT_EQ(g_run.loadedWidth, 1024);
    EXPECT_EQ(g_run.loadedHeight, 768);
  }
}

TEST_F(EntryPointTest, GameTextSizeReplacesTheEngineSize) {
  WritePacker();
  // The engine text stays as built in, so 800 by 600 can only come from these lines. The options
  // result is still the failure from SetUp, which lets the 0 for full screen take effect.
  m_gameText = ParamsText({"[PATH]", "APP_NAME = Tarn", "////", "[CAMERA]", "DEFAULT_WIN32_WIDTH = 800",
                           "DEFAULT_WIN32_HEIGHT = 600", "DEFAULT_WIN32_FULLSCREEN = 0", "////"});
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(g_run.loadedWidth, 800);
  EXPECT_EQ(g_run.loadedHeight, 600);
  EXPECT_FALSE(g_run.loadedFullscreen);
}

TEST_F(EntryPointTest, EmptyCommandLineBringsARunningWindowToTheFront) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Lyxmere";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND first = CreateWindowExW(0, u"Lyxmere", u"first", 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  // Both runs in this test return -1, so the result alone cannot tell them apart. The world count
  // does: it is still 0 here, and 1 once the start goes on to the missing packer.
  EXPECT_EQ(Run(RegisterRecordingRenderer, u""), -1);
  EXPECT_EQ(g_run.worldsCreated, 0);
  // With an argument no test is made: this start goes on (and stops at the missing packer).
  EXPECT_EQ(Run(RegisterRecordingRenderer, u"-second"), -1);
  EXPECT_EQ(g_run.worldsCreated, 1);
  DestroyWindow(first);
}

// The interval is 1000 divided by the rate, cut to whole milliseconds: 30 gives 33 and 60 gives
// 16. A rate of 5000 would come out as 0 and is raised to 1, since 0 is kept for "no timer", the
// answer for zero and negative rates.
TEST(FrameTimerInterval, OnlyPositiveRatesMakeATimer) {
  struct Case {
    int frameTimer;
    UINT interval;
  } cases[] = {{30, 33}, {60, 16}, {1, 1000}, {1000, 1}, {5000, 1}, {0, 0}, {-30, 0}};
  for (const Case& c : cases) EXPECT_EQ(FrameTimerInterval(c.frameTimer), c.interval) << c.frameTimer;
}

}  // namespace
