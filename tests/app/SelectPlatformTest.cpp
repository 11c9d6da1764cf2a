/*
 * Checks the platform dialog from its list texts to the record it saves. The fixture registers a
 * few modules in a test world and fills a record with defaults. Its Answer helper installs an
 * answerer, then calls SelectPlatform; while the dialog is open the answerer copies the controls
 * into m_shown, lets the test change them and presses a button. Tests then compare that copy, the
 * result code and the record. The answerer has to be installed before SelectPlatform is called,
 * because the dialog is answered inside that call.
 */
#include <gtest/gtest.h>

#include <host_test.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "Modules.h"
#include "PlatformSelection.h"
#include "ResultCodes.h"
#include "SelectPlatformDialog.h"
#include "SharedInfos.h"
#include "TestWorld.h"

namespace {

// An item is the one-based position, the size, height divided by width, and the size level. Index
// 3 reads "04-", 480 / 320 = 1,50, and level 1 because its smaller side, 320, needs 512, one
// halving of 1024.
TEST(SelectPlatformItems, ResolutionItemTexts) {
  struct Case {
    int index;
    const char16_t* text;
  } cases[] = {
      {13, u"14- 845 x 480 - [0,56] 1"},    // 480 / 845 = 0.568..., cut, not rounded
      {16, u"17- 1024 x 768 - [0,75] 0"},
      {2, u"03- 320 x 240 - [0,75] 2"},
      {0, u"01- 200 x 200 - [1,00] 2"},
      {3, u"04- 320 x 480 - [1,50] 1"},
      {17, u"18- 1280 x 1024 - [0,80] 0"},
      {20, u"21- 1920 x 1080 - [0,56] 0"},
  };
  for (const Case& c : cases) {
    WCHAR text[64];
    FormatResolutionItem(text, 64, c.index);
    EXPECT_EQ(std::u16string(text), c.text) << c.index;
  }
  // The buffer starts filled so that the check of text[0] proves index 21 writes an empty string
  // instead of leaving the buffer alone.
  WCHAR text[8] = u"junk";
  EXPECT_EQ(FormatResolutionItem(text, 8, 21), 0u);
  EXPECT_EQ(text[0], 0);
  // Eight units hold seven characters and the terminator, so the result is the length of the cut
  // text, not of the whole item.
  EXPECT_EQ(FormatResolutionItem(text, 8, 16), 7u);  // cut to the buffer, terminated
  EXPECT_EQ(std::u16string(text), u"17- 102");
}

// The smaller side decides: the level is how often 1024 can be halved and still hold it. 512 x 768
// gives 1 and 513 x 768 gives 0, since 513 no longer fits 512. 1 x 1 takes all ten halvings, and
// sides above 1024, as in 1920 x 1080, stay at 0.
TEST(SelectPlatformItems, SizeLevels) {
  struct Case {
    WORD width, height;
    int level;
  } cases[] = {
      {845, 480, 1},   // height 480 needs 512, one doubling from 1024; width 845 needs 1024
      {1024, 768, 0},  {320, 240, 2}, {200, 200, 2}, {480, 272, 1}, {513, 768, 0},
      {512, 768, 1},   {1024, 384, 1}, {1920, 1080, 0}, {1, 1, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolutionSizeLevel(c.width, c.height), c.level) << c.width << "x" << c.height;
}

// What the dialog shows, read through the dialog's controls.
struct Shown {
  std::vector<std::u16string> renderers, audio, input, network;
  std::u16string renderer, audioChoice, inputChoice, network1, resolution, depth, launchText;
  UINT fullscreen = 0, force = 0, dontAsk = 0;
  std::vector<int> disabled;
};

std::u16string ItemText(HWND d, int id, LRESULT index) {
  LRESULT length = SendDlgItemMessageW(d, id, CB_GETLBTEXTLEN, (WPARAM)index, 0);
  if (length < 0) return u"<none>";
  // CB_GETLBTEXTLEN leaves out the terminator that CB_GETLBTEXT writes, hence the extra unit,
  // which the resize then drops.
  std::u16string text((size_t)length + 1, u'\0');
  SendDlgItemMessageW(d, id, CB_GETLBTEXT, (WPARAM)index, (LPARAM)&text[0]);
  text.resize((size_t)length);
  return text;
}

std::u16string Selected(HWND d, int id) { return ItemText(d, id, SendDlgItemMessageW(d, id, CB_GETCURSEL, 0, 0)); }

std::vector<std::u16string> Items(HWND d, int id) {
  std::vector<std::u16string> out;
  LRESULT n = SendDlgItemMessageW(d, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) out.push_back(ItemText(d, id, i));
  return out;
}

// Copies everything by value, because the controls are gone by the time the tests compare.
Shown Read(HWND d) {
  Shown s;
  s.renderers = Items(d, IDC_RENDERER);
  s.audio = Items(d, IDC_AUDIO);
  s.input = Items(d, IDC_INPUT);
  s.network = Items(d, IDC_NETWORK);
  s.renderer = Selected(d, IDC_RENDERER);
  s.audioChoice = Selected(d, IDC_AUDIO);
  s.inputChoice = Selected(d, IDC_INPUT);
  s.network1 = Selected(d, IDC_NETWORK);
  s.resolution = Selected(d, IDC_RESOLUTION);
  s.depth = Selected(d, IDC_DEPTH);
  s.fullscreen = IsDlgButtonChecked(d, IDC_FULLSCREEN);
  s.force = IsDlgButtonChecked(d, IDC_FORCE_SETTINGS);
  s.dontAsk = IsDlgButtonChecked(d, IDC_DONT_ASK);
  WCHAR text[64];
  GetDlgItemTextW(d, IDOK, text, 64);
  s.launchText = text;
  // Disabled ids are collected in this order. The expected lists in DisableMask are compared as
  // vectors and must follow it.
  for (int id : {IDC_DONT_ASK, IDC_INPUT, IDC_AUDIO, IDC_NETWORK, IDC_RENDERER, IDC_RESOLUTION, IDC_DEPTH,
                 IDC_FULLSCREEN, IDC_FORCE_SETTINGS, IDOK, IDCANCEL})
    if (!IsWindowEnabled(GetDlgItem(d, id))) s.disabled.push_back(id);
  return s;
}

// Returns void because ASSERT_NE needs that. A failed assertion leaves only this helper, and the
// calling SetUp goes on.
void Register(CWorld& world, int kind, const ModuleDescriptor* descriptor) {
  ModuleEntry* entry = RegisterModule(kind, world.m_pSharedInfos);
  ASSERT_NE(entry, nullptr);
  entry->pDescriptor = descriptor;
}

// Each test gets its own world, registry and record; tests then alter the record before opening
// the dialog.
class SelectPlatformTest : public testing::Test {
 protected:
  void SetUp() override {
    host::test::Reset();
    m_world = std::make_unique<TestWorld>();
    // The modules of this build, in the order the entry point registers them.
    Register(*m_world, MODULE_3D, &g_aRendererModules[2]);
    Register(*m_world, MODULE_3D, &g_aRendererModules[4]);
    Register(*m_world, MODULE_AUDIO, &g_aAudioModules[2]);
    Register(*m_world, MODULE_NETWORK, &g_aNetworkModules[1]);
    // The entry point's defaults when ASK_ME_ON_START asks for the dialog.
    m_sel = {};
    m_sel.bAsk = 1;
    // These are module ids, not list positions. Renderer 2 is the first item of its list, audio 2
    // is the second item after "-Disabled-", and id 0 is what "-Disabled-" stands for.
    m_sel.wRendererId = 2;
    m_sel.wAudioId = 2;
    m_sel.wInputId = 0;
    m_sel.wNetworkId = 1;
    m_sel.wWidth = 1024;
    m_sel.wHeight = 768;
    m_sel.byDepth = 32;
    m_sel.bFullscreen = 1;
    m_sel.bVSync = 1;
    m_sel.dwOrientation = 1;
  }
  void TearDown() override {
    host::test::Reset();
    // The registry is reached through the world's shared infos, so it is freed here, while m_world
    // still exists.
    FreeModuleRegistry(m_world->m_pSharedInfos);
  }

  // Runs SelectPlatform with an answerer that reads the dialog, then acts and presses a button.
  HRESULT Answer(std::function<void(HWND)> act, WPARAM button) {
    // The answerer holds act and button by reference, so it is valid only until Answer returns.
    // Each call installs its own.
    host::test::AnswerDialogs([&](HWND d, int templateId) {
      m_templateId = templateId;
      m_shown = Read(d);
      if (act) act(d);
      // Carries what a real click sends: id and BN_CLICKED in wParam, the button's handle in
      // lParam. Being sent, not posted, it has been handled before the answerer returns.
      SendMessageW(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(d, (int)button));
    });
    return SelectPlatform(&m_sel, nullptr, m_world.get());
  }

  std::unique_ptr<TestWorld> m_world;
  PlatformSelection m_sel;
  Shown m_shown;
  int m_templateId = 0;
};

// Leaving with IDCANCEL is enough here, because the controls are read before the button is
// pressed.
TEST_F(SelectPlatformTest, OpensWithTheEntryPointDefaults) {
  EXPECT_EQ(Answer(nullptr, IDCANCEL), K_FAIL);
  EXPECT_EQ(m_templateId, IDD_SELECT_PLATFORM);
  EXPECT_EQ(m_shown.renderers, (std::vector<std::u16string>{u"DirectX 8.1", u"OpenGL 1.2"}));
  // Audio, input and network lists begin with "-Disabled-", which shifts their modules down by one
  // position. The renderer list has no such item.
  EXPECT_EQ(m_shown.audio, (std::vector<std::u16string>{u"-Disabled-", u"DirectX Audio 8.1"}));
  EXPECT_EQ(m_shown.input, (std::vector<std::u16string>{u"-Disabled-"}));
  EXPECT_EQ(m_shown.network, (std::vector<std::u16string>{u"-Disabled-", u"Default OS Network"}));
  EXPECT_EQ(m_shown.renderer, u"DirectX 8.1");
  EXPECT_EQ(m_shown.audioChoice, u"DirectX Audio 8.1");
  EXPECT_EQ(m_shown.inputChoice, u"-Disabled-");
  EXPECT_EQ(m_shown.network1, u"Default OS Network");
  EXPECT_EQ(m_shown.resolution, u"17- 1024 x 768 - [0,75] 0");
  EXPECT_EQ(m_shown.depth, u"32 bits");
  EXPECT_EQ(m_shown.fullscreen, (UINT)BST_CHECKED);
  EXPECT_EQ(m_shown.force, (UINT)BST_UNCHECKED);
  EXPECT_EQ(m_shown.dontAsk, (UINT)BST_UNCHECKED);  // the record asks
  EXPECT_EQ(m_shown.launchText, u"SAVE AND LAUNCH");
  EXPECT_TRUE(m_shown.disabled.empty());
}

TEST_F(SelectPlatformTest, ListsHoldEveryOfferedResolutionAndDepth) {
  // The controls exist only while the dialog is open, so the checks run inside the answerer.
  // EndDialog then closes it without pressing a button.
  host::test::AnswerDialogs([](HWND d, int) {
    std::vector<std::u16string> resolutions = Items(d, IDC_RESOLUTION);
    ASSERT_EQ(resolutions.size(), (size_t)DIALOG_RESOLUTION_COUNT);
    for (int i = 0; i < DIALOG_RESOLUTION_COUNT; ++i) {
      WCHAR text[64];
      FormatResolutionItem(text, 64, i);
      EXPECT_EQ(resolutions[i], std::u16string(text));
      // A resolution item carries its own position as item data, while module items carry the
      // module id.
      EXPECT_EQ(SendDlgItemMessageW(d, IDC_RESOLUTION, CB_GETITEMDATA, (WPARAM)i, 0), i);
    }
    EXPECT_EQ(Items(d, IDC_DEPTH), (std::vector<std::u16string>{u"16 bits", u"32 bits"}));
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_RENDERER, CB_GETITEMDATA, 1, 0), 4);  // ids as item data
    EXPECT_EQ(SendDlgItemMessageW(d, IDC_AUDIO, CB_GETITEMDATA, 0, 0), 0);
    EndDialog(d, IDCANCEL);
  });
  EXPECT_EQ(SelectPlatform(&m_sel, nullptr, m_world.get()), K_FAIL);
}

TEST_F(SelectPlatformTest, SaveWritesTheChoiceBack) {
  HRESULT hr = Answer(
      [](HWND d) {
        // CB_SETCURSEL does not send CBN_SELCHANGE, so these choices reach the record only if the
        // dialog reads its controls when saving.
        SendDlgItemMessageW(d, IDC_RENDERER, CB_SETCURSEL, 1, 0);    // OpenGL 1.2
        SendDlgItemMessageW(d, IDC_AUDIO, CB_SETCURSEL, 0, 0);       // -Disabled-
        SendDlgItemMessageW(d, IDC_NETWORK, CB_SETCURSEL, 0, 0);     // -Disabled-
        SendDlgItemMessageW(d, IDC_RESOLUTION, CB_SETCURSEL, 13, 0);  // 845 x 480
        SendDlgItemMessageW(d, IDC_DEPTH, CB_SETCURSEL, 0, 0);       // 16 bits
        // BM_CLICK toggles a box: fullscreen goes from checked to clear, the other two from clear
        // to checked. The last one is the inverse of bAsk, so checking it saves bAsk as 0.
        SendMessageW(GetDlgItem(d, IDC_FULLSCREEN), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(d, IDC_FORCE_SETTINGS), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(d, IDC_DONT_ASK), BM_CLICK, 0, 0);
      },
      IDOK);
  EXPECT_EQ(hr, K_OK);
  EXPECT_EQ(m_sel.wRendererId, 4);
  EXPECT_EQ(m_sel.wAudioId, 0);
  EXPECT_EQ(m_sel.wInputId, 0);
  EXPECT_EQ(m_sel.wNetworkId, 0);
  EXPECT_EQ(m_sel.wWidth, 845);
  EXPECT_EQ(m_sel.wHeight, 480);
  EXPECT_EQ(m_sel.byDepth, 16);
  EXPECT_EQ(m_sel.bFullscreen, 0);
  EXPECT_EQ(m_sel.bForceSettings, 1);
  EXPECT_EQ(m_sel.bAsk, 0);
  // Untouched by the dialog.
  EXPECT_EQ(m_sel.bVSync, 1);
  EXPECT_EQ(m_sel.dwOrientation, 1u);
  // Saving also stores the world that was passed in; SetUp had left pWorld null.
  EXPECT_EQ(m_sel.pWorld, m_world.get());
}

// Values must survive the way into the controls and back: audio id 2 becomes list position 1 and
// is saved as id 2 again.
TEST_F(SelectPlatformTest, SaveWithoutChangesKeepsTheDefaults) {
  EXPECT_EQ(Answer(nullptr, IDOK), K_OK);
  EXPECT_EQ(m_sel.bAsk, 1);
  EXPECT_EQ(m_sel.wRendererId, 2);
  EXPECT_EQ(m_sel.wAudioId, 2);
  EXPECT_EQ(m_sel.wInputId, 0);
  EXPECT_EQ(m_sel.wNetworkId, 1);
  EXPECT_EQ(m_sel.wWidth, 1024);
  EXPECT_EQ(m_sel.wHeight, 768);
  EXPECT_EQ(m_sel.byDepth, 32);
  EXPECT_EQ(m_sel.bFullscreen, 1);
  EXPECT_EQ(m_sel.bForceSettings, 0);
}

// The controls are changed before leaving, so an unchanged record shows that choices are copied
// only on save. The world pointer is not stored either.
TEST_F(SelectPlatformTest, ExitLeavesTheRecord) {
  const PlatformSelection before = m_sel;
  HRESULT hr = Answer(
      [](HWND d) {
        SendDlgItemMessageW(d, IDC_RENDERER, CB_SETCURSEL, 1, 0);
        SendDlgItemMessageW(d, IDC_RESOLUTION, CB_SETCURSEL, 0, 0);
        SendMessageW(GetDlgItem(d, IDC_FULLSCREEN), BM_CLICK, 0, 0);
      },
      IDCANCEL);
  EXPECT_EQ(hr, K_FAIL);
  EXPECT_EQ(m_sel.wRendererId, before.wRendererId);
  EXPECT_EQ(m_sel.wWidth, before.wWidth);
  EXPECT_EQ(m_sel.wHeight, before.wHeight);
  EXPECT_EQ(m_sel.bFullscreen, before.bFullscreen);
  EXPECT_EQ(m_sel.pWorld, nullptr);
}

// Bits 0x1 to 0x80 each grey out one control, while 0x200 only changes the button's text. 0x2FF
// joins 0x200 with the eight control bits 0xFF. One record serves all cases, which works because
// saving without changes keeps its values.
TEST_F(SelectPlatformTest, DisableMask) {
  struct Case {
    DWORD mask;
    std::vector<int> disabled;
    const char16_t* launchText;
  } cases[] = {
      {0x1, {IDC_DONT_ASK}, u"SAVE AND LAUNCH"},
      {0x2, {IDC_INPUT}, u"SAVE AND LAUNCH"},
      {0x4, {IDC_AUDIO}, u"SAVE AND LAUNCH"},
      {0x8, {IDC_NETWORK}, u"SAVE AND LAUNCH"},
      {0x10, {IDC_RENDERER}, u"SAVE AND LAUNCH"},
      {0x20, {IDC_RESOLUTION}, u"SAVE AND LAUNCH"},
      {0x40, {IDC_DEPTH}, u"SAVE AND LAUNCH"},
      {0x80, {IDC_FULLSCREEN}, u"SAVE AND LAUNCH"},
      {0x100, {}, u"SAVE AND LAUNCH"},  // no control of its own
      {0x200, {}, u"SAVE AND EXIT"},
      {0x2FF,
       {IDC_DONT_ASK, IDC_INPUT, IDC_AUDIO, IDC_NETWORK, IDC_RENDERER, IDC_RESOLUTION, IDC_DEPTH, IDC_FULLSCREEN},
       u"SAVE AND EXIT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    m_sel.dwDisableMask = c.mask;
    EXPECT_EQ(Answer(nullptr, IDOK), K_OK);
    EXPECT_EQ(m_shown.disabled, c.disabled);
    EXPECT_EQ(m_shown.launchText, c.launchText);
  }
}

// Width and height must match an offered size together: 1366 x 768 becomes 1024 x 768 although the
// height fits. Size and depth fall back separately, so 800 x 600 with 24 bits keeps its size and
// gets 32 bits. Saving writes the replacement into the record.
TEST_F(SelectPlatformTest, SizeOrDepthNotOfferedSelectsTheDefault) {
  struct Case {
    WORD width, height;
    BYTE depth;
    const char16_t* resolution;
    const char16_t* depthText;
    WORD savedWidth, savedHeight;
    BYTE savedDepth;
  } cases[] = {
      {1366, 768, 32, u"17- 1024 x 768 - [0,75] 0", u"32 bits", 1024, 768, 32},
      {800, 600, 24, u"13- 800 x 600 - [0,75] 0", u"32 bits", 800, 600, 32},
      {0, 0, 0, u"17- 1024 x 768 - [0,75] 0", u"32 bits", 1024, 768, 32},
      {640, 480, 16, u"10- 640 x 480 - [0,75] 1", u"16 bits", 640, 480, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    m_sel.wWidth = c.width;
    m_sel.wHeight = c.height;
    m_sel.byDepth = c.depth;
    EXPECT_EQ(Answer(nullptr, IDOK), K_OK);
    EXPECT_EQ(m_shown.resolution, c.resolution);
    EXPECT_EQ(m_shown.depth, c.depthText);
    EXPECT_EQ(m_sel.wWidth, c.savedWidth);
    EXPECT_EQ(m_sel.wHeight, c.savedHeight);
    EXPECT_EQ(m_sel.byDepth, c.savedDepth);
  }
}

TEST_F(SelectPlatformTest, ModuleChoicesTheRegistryCannotShow) {
  // A renderer that is known but not registered, and an audio module that is not registered:
  // the renderer list has no choice and keeps the record's id; audio falls to "-Disabled-".
  m_sel.wRendererId = 1;
  // Id 3 exists in the static table, as the test without a world shows, but SetUp registers only
  // audio module 2.
  m_sel.wAudioId = 3;
  EXPECT_EQ(Answer(nullptr, IDOK), K_OK);
  EXPECT_EQ(m_shown.renderer, u"<none>");
  EXPECT_EQ(m_shown.audioChoice, u"-Disabled-");
  EXPECT_EQ(m_sel.wRendererId, 1);
  EXPECT_EQ(m_sel.wAudioId, 0);
}

// Without a world there is no registry to filter the lists, so audio id 3 can be chosen here
// although SetUp never registered it.
TEST_F(SelectPlatformTest, WithoutAWorldTheListsAreTheStaticTables) {
  m_sel.wRendererId = 4;
  m_sel.wAudioId = 3;
  host::test::AnswerDialogs([&](HWND d, int) {
    m_shown = Read(d);
    // BN_CLICKED is 0, so a bare IDOK is the same notification that Answer sends, only without the
    // button's handle.
    SendMessageW(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(SelectPlatform(&m_sel, nullptr, nullptr), K_OK);
  // An assertion, not an expectation, because the next line reads item 9.
  ASSERT_EQ(m_shown.renderers.size(), 10u);
  EXPECT_EQ(m_shown.renderers[9], u"Flash AS3");
  EXPECT_EQ(m_shown.audio.size(), 5u);
  EXPECT_EQ(m_shown.input.size(), 3u);
  EXPECT_EQ(m_shown.network.size(), 2u);
  EXPECT_EQ(m_shown.renderer, u"OpenGL 1.2");
  EXPECT_EQ(m_shown.audioChoice, u"OpenAL 1.0");
  EXPECT_EQ(m_shown.inputChoice, u"-Disabled-");
  EXPECT_EQ(m_sel.wRendererId, 4);
  EXPECT_EQ(m_sel.wAudioId, 3);
}

// No answerer is installed, so this relies on the host reset in SetUp. The call must fail as it
// does for a cancelled dialog, name the dialog on stderr and leave the record alone.
TEST_F(SelectPlatformTest, HeadlessWithoutAnAnswerFails) {
  const PlatformSelection before = m_sel;
  testing::internal::CaptureStderr();
  EXPECT_EQ(SelectPlatform(&m_sel, nullptr, m_world.get()), K_FAIL);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("KestrinSDK - Select platform :"), std::string::npos) << err;
  EXPECT_EQ(m_sel.wWidth, before.wWidth);
  EXPECT_EQ(m_sel.pWorld, nullptr);
}

}  // namespace
