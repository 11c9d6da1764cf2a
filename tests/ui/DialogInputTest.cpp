// What a page takes in: completed clicks through the scene graph's pick, the navigation row's
// keys and clicks, sliders dragged past either end, typed characters into the entry field, the
// entry field's widest text, the click sound, and the first fields of the dialog file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "DialogFixture.h"
#include "FakeAudio.h"
#include "KeyCodes.h"
#include "MemoryStream.h"
#include "RawWriter.h"
#include "SoundsManager.h"
#include "TextTableWriter.h"
#include "WideStrings.h"

namespace {

// Puts input straight into the shared input state si and checks what the fixture's dialog makes of
// it. A test describes a page through rows, texts and entry settings, calls Show to build the
// nodes, writes a click, key, mouse position or character, and then calls the dialog method that
// reads it. The order matters, because the page is built from what was set before Show. Table
// cases each run on a fixture object of their own, while loops inside one test carry the dialog's
// state from case to case. kFail is both a plain failure and the entry field's answer for "not
// committed yet".
const HRESULT kFail = (HRESULT)0x80000001;

using DialogInputTest = DialogFixture;

TEST_F(DialogInputTest, PressAndReleaseOnOneNodeIsAClickOnTwoIsNot) {
  dialog->items = {Row(0, MENU_ITEM_BUTTON), Row(4, MENU_ITEM_BUTTON)};
  dialog->texts = {{0, u"PLAY"}, {4, u"PROFILES"}};
  ASSERT_EQ(dialog->Show(0), 0);
  const Vec3 play = Node(0)->m_vWorldPos, profiles = Node(4)->m_vWorldPos;
  Click(play);
  ASSERT_NE(dialog->PickCompletedClick(dialog->m_pItems), nullptr);
  EXPECT_EQ(dialog->PickCompletedClick(dialog->m_pItems)->GetType(), 0u);
  // Within the same node is still a click.
  Click(play.x - 20, play.y, play.x + 20, play.y + 5);
  // The buttons share one width, set by PROFILES: 8 x 16 + 48 = 176. Points 20 units either side
  // of the centre are well inside the half width of 88.
  EXPECT_EQ(dialog->PickCompletedClick(dialog->m_pItems), Node(0));
  Click(play.x, play.y, profiles.x, profiles.y);
  EXPECT_EQ(dialog->PickCompletedClick(dialog->m_pItems), nullptr);
  // No node lies under (5, 5), so a press on PLAY that is let go over empty space counts for
  // nothing.
  Click(play.x, play.y, 5, 5);
  EXPECT_EQ(dialog->PickCompletedClick(dialog->m_pItems), nullptr);
  // Nothing released this frame.
  Click(play);
  // Clears the flag but leaves the points that Click wrote, so two points on one node are not
  // enough by themselves.
  si->m_mouseClicked[0] = 0;
  EXPECT_EQ(dialog->PickCompletedClick(dialog->m_pItems), nullptr);
  EXPECT_EQ(dialog->PickCompletedClick(nullptr), nullptr);
}

struct NavCase {
  const char* name;
  int key;  // engine key pressed this frame, or -1
  bool click;
  // Read only when click is true; key cases leave both at 0.
  int pressOn, releaseOn;  // nav ids under the press and the release
  int expected;
};

const NavCase kNavCases[] = {
    {"Backspace", KEY_BACKSPACE, false, 0, 0, NAV_PREV},
    {"Space", KEY_SPACE, false, 0, 0, NAV_NEXT},
    {"Enter", KEY_ENTER, false, 0, 0, NAV_NEXT},
    {"a key wins over a click", KEY_BACKSPACE, true, NAV_CLOSE, NAV_CLOSE, NAV_PREV},
    {"another key does nothing", KEY_TAB, false, 0, 0, NAV_NONE},
    {"close", -1, true, NAV_CLOSE, NAV_CLOSE, NAV_CLOSE},
    {"previous", -1, true, NAV_PREV, NAV_PREV, NAV_PREV},
    {"next with close", -1, true, NAV_NEXT_CLOSE, NAV_NEXT_CLOSE, NAV_NEXT_CLOSE},
    {"a drag from one button to another", -1, true, NAV_CLOSE, NAV_PREV, NAV_NONE},
    {"nothing", -1, false, 0, 0, NAV_NONE},
};

class NavButtonTest : public DialogFixture, public testing::WithParamInterface<NavCase> {};

// With close shown as well, next appears as NAV_NEXT_CLOSE, which is why the click table has no
// case for plain NAV_NEXT.
TEST_P(NavButtonTest, KeysAndClicks) {
  const NavCase& c = GetParam();
  dialog->HideNavButtons();
  dialog->ShowNavButtons(true, true, true);
  dialog->UpdateNavButtons();
  // Key and click are both in place before the single query, so the "a key wins" case really tests
  // precedence: Backspace gives NAV_PREV although close was clicked.
  if (c.key >= 0) si->m_keyPressed[c.key] = 1;
  if (c.click) {
    // Reads the points from the buttons themselves, so the cases do not depend on where the row
    // stands. Two different ids make a drag, which must give NAV_NONE.
    const Vec3 from = dialog->NavButtonOf(c.pressOn)->m_vPosition, to = dialog->NavButtonOf(c.releaseOn)->m_vPosition;
    Click(from.x, from.y, to.x, to.y);
  }
  EXPECT_EQ(dialog->GetClickedNavButton(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Row, NavButtonTest, testing::ValuesIn(kNavCases), NameOfCase());

// Visibility has to follow Show and Hide at once: the loop checks it without another
// UpdateNavButtons.
TEST_F(DialogInputTest, HiddenNavigationButtonsAreNeverClickedAndShowSingly) {
  dialog->UpdateNavButtons();
  // Close and next share a place; next is next-with-close when close shows too.
  const struct {
    bool prev, next, close;
    std::vector<int> shown;
  } cases[] = {
      {true, true, true, {NAV_PREV, NAV_NEXT_CLOSE, NAV_CLOSE}},
      {false, true, false, {NAV_NEXT}},
      {true, false, false, {NAV_PREV}},
      {false, false, true, {NAV_CLOSE}},
      {false, false, false, {}},
  };
  for (const auto& c : cases) {
    // ShowNavButtons is tested from a hidden row each time, so a button left over from the case
    // before cannot pass as shown.
    dialog->HideNavButtons();
    dialog->ShowNavButtons(c.prev, c.next, c.close);
    for (int id : {NAV_PREV, NAV_NEXT, NAV_NEXT_CLOSE, NAV_CLOSE}) {
      // Checks the absent buttons too: for prev, next and close together, plain NAV_NEXT must stay
      // hidden while NAV_NEXT_CLOSE shows.
      const bool shown = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
      EXPECT_EQ(dialog->NavButtonOf(id)->m_pNode->IsVisible(), shown) << id;
    }
  }
  dialog->HideNavButtons();
  Click(dialog->NavButtonOf(NAV_PREV)->m_vPosition);
  EXPECT_EQ(dialog->GetClickedNavButton(), NAV_NONE);
  dialog->ShowNavButtons(true, false, false);
  dialog->UpdateNavButtons();
  // The click from before is still in si. The same input that gave NAV_NONE on a hidden button
  // gives NAV_PREV once the button shows, so visibility alone made the difference.
  EXPECT_EQ(dialog->GetClickedNavButton(), NAV_PREV);
}

TEST_F(DialogInputTest, ANavigationButtonIsAButtonOneAndAHalfNormalHalvesWide) {
  dialog->ShowNavButtons(true, false, false);
  dialog->UpdateNavButtons();
  // Presses at (137, 641) and releases at (43, 735), opposite corners around the centre (90, 688).
  // Both are 47 units off on each axis, just inside a half extent of 1.5 x 32 = 48.
  Click(90 + 47, 688 - 47, 90 - 47, 688 + 47);
  EXPECT_EQ(dialog->GetClickedNavButton(), NAV_PREV);
  // One unit past the 48, level with the centre, so only the horizontal extent can reject it.
  Click(90 + 49, 688, 90 + 49, 688);
  EXPECT_EQ(dialog->GetClickedNavButton(), NAV_NONE);
}

class SliderTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    dialog->items = {Row(36, MENU_ITEM_SLIDER)};
    dialog->texts = {{36, u"SOUND"}};
    dialog->sliderValue = 0.5f;
    // Rows, text and value must be set before this call. A fatal failure here makes gtest skip the
    // test body, so slider is not used unset.
    ASSERT_EQ(dialog->Show(4), 0);
    slider = Node(36);
  }
  // Segments 1 to 10 lit.
  std::string Lit() {
    std::string out;
    // Segment ids are (row id + 1) x 1000 + j, so row 36 owns 37000 and up. Segment 0 is left out,
    // which makes the ten characters match the ten steps of the value.
    for (int j = 1; j <= 10; ++j) out += Node(37000 + j)->GetColor() == 0xFFFFFFFFu ? '#' : '.';
    return out;
  }
  C3DContainer* slider = nullptr;
};

// The value snaps to tenths, one step for each 20 units from 462. At 482.2 that is 1.01 steps,
// giving 0.1; at 572 it is 5.5 steps, giving 0.5; 682 is step 11 and is held at 1.
TEST_F(SliderTest, DraggedPastEitherEndGivesOneAndZero) {
  // The track's segments stand from 472 to 672, widened by two half widths each side.
  const struct {
    float x;
    float value;
    const char* lit;
  } cases[] = {
      {5000, 1.0f, "##########"}, {682, 1.0f, "##########"}, {572, 0.5f, "#####....."},
      {462 + 20 * 1.01f, 0.1f, "#........."}, {462, 0.0f, ".........."}, {-5000, 0.0f, ".........."},
  };
  for (const auto& c : cases) {
    // Only the x position is set: no button state or y is needed for AdjustSlider to follow the
    // mouse.
    si->m_fMouseX = c.x;
    EXPECT_FLOAT_EQ(dialog->AdjustSlider(slider), c.value) << c.x;
    EXPECT_EQ(Lit(), c.lit) << c.x;
  }
}

TEST_F(SliderTest, SetSliderClampsAndShowsTheValue) {
  EXPECT_EQ(dialog->SetSlider(slider, 1.5f), 1.0f);
  EXPECT_EQ(Lit(), "##########");
  EXPECT_EQ(dialog->SetSlider(slider, -0.2f), 0.0f);
  EXPECT_EQ(Lit(), "..........");
  // Unlike a drag, a value set directly is not snapped: 0.35 comes back as it is, while only the
  // three full tenths light up.
  EXPECT_FLOAT_EQ(dialog->SetSlider(slider, 0.35f), 0.35f);
  EXPECT_EQ(Lit(), "###.......");
}

struct EntryCase {
  const char* name;
  const char16_t* start;
  // Character code delivered this frame; 0 means none, and 8, 127, 10 and 13 act as controls
  // rather than text.
  WCHAR typed;
  // Longest entry allowed, in characters; 0 lifts the cap.
  int max;
  // Characters accepted; with null, none is.
  const char16_t* charset;
  // 0 once the entry is committed, kFail while typing goes on, even when the character was taken.
  HRESULT result;
  const char16_t* entry;
};

const EntryCase kEntryCases[] = {
    {"nothing typed", u"AB", 0, 12, u"ABC", kFail, u"AB"},
    {"backspace on an empty entry", u"", 8, 12, u"ABC", kFail, u""},
    {"backspace", u"AB", 8, 12, u"ABC", kFail, u"A"},
    {"delete", u"AB", 127, 12, u"ABC", kFail, u"A"},
    {"return commits", u"AB", 13, 12, u"ABC", 0, u"AB"},
    {"line feed commits", u"AB", 10, 12, u"ABC", 0, u"AB"},
    {"a full entry", u"AB", u'C', 2, u"ABC", kFail, u"AB"},
    {"outside the charset", u"AB", u'z', 12, u"ABC", kFail, u"AB"},
    {"a character is added", u"AB", u'C', 12, u"ABC", kFail, u"ABC"},
    {"a cap of 0 is none", u"AB", u'C', 0, u"ABC", kFail, u"ABC"},
    {"without a charset", u"AB", u'C', 12, nullptr, kFail, u"AB"},
};

class EntryCharTest : public DialogFixture, public testing::WithParamInterface<EntryCase> {};

TEST_P(EntryCharTest, Table) {
  const EntryCase& c = GetParam();
  // The entry is the second row, so the dialog has to find it by its id 34 and not by its place.
  dialog->items = {Row(47, MENU_ITEM_TEXT), Row(34, MENU_ITEM_TEXT)};
  dialog->entryItem = 34;
  dialog->entryText = c.start;
  ASSERT_EQ(dialog->Show(13), 0);
  ASSERT_EQ(dialog->m_pEntryNode, Label(Node(34)));
  // The underscore caret belongs to the label only; m_szEntry is compared without it below.
  EXPECT_EQ(Text(dialog->m_pEntryNode), std::u16string(c.start) + u"_");
  si->m_wLastChar = c.typed;
  EXPECT_EQ(dialog->OnEntryChar(c.max, c.charset), c.result);
  EXPECT_EQ(std::u16string(dialog->m_szEntry), c.entry);
  // The caret follows what is there.
  EXPECT_EQ(Text(dialog->m_pEntryNode), std::u16string(c.entry) + u"_");
}

INSTANTIATE_TEST_SUITE_P(Row, EntryCharTest, testing::ValuesIn(kEntryCases), NameOfCase());

TEST_F(DialogInputTest, APageWithoutAnEntryTakesNoCharacter) {
  dialog->items = {Row(0, MENU_ITEM_BUTTON)};
  ASSERT_EQ(dialog->Show(0), 0);
  si->m_wLastChar = u'A';
  // Without an entry row even an accepted character must be refused, and the buffer must stay
  // empty.
  EXPECT_EQ(dialog->OnEntryChar(12, u"ABC"), kFail);
  EXPECT_EQ(dialog->m_szEntry[0], 0);
}

TEST_F(DialogInputTest, AWrappedEntryShowsItsLinesButKeepsWhatWasTyped) {
  dialog->items = {Row(34, MENU_ITEM_WRAPPED)};
  dialog->entryItem = 34;
  dialog->entryText = u"ABCD";
  // Three characters of 16 units fit on a line, so ABCD breaks after C and the caret follows D.
  dialog->wrapWidth = 48;
  ASSERT_EQ(dialog->Show(13), 0);
  EXPECT_EQ(Text(dialog->m_pEntryNode), u"ABC\nD_");
  EXPECT_EQ(dialog->m_pEntryNode->GetTag(), 48);
  si->m_wLastChar = u'E';
  EXPECT_EQ(dialog->OnEntryChar(12, u"ABCDE"), kFail);
  // The line feed exists only in the label. If it got into the entry, it would count towards the
  // cap and be committed with the text.
  EXPECT_EQ(std::u16string(dialog->m_szEntry), u"ABCDE");
  EXPECT_EQ(Text(dialog->m_pEntryNode), u"ABC\nDE_");
}

TEST_F(DialogInputTest, TheEntryStaysWithinItsBuffer) {
  dialog->items = {Row(34, MENU_ITEM_TEXT)};
  dialog->entryItem = 34;
  // Longer than the buffer, so Show has to cut it and leave room for the terminator.
  dialog->entryText = std::u16string(400, u'A');
  ASSERT_EQ(dialog->Show(13), 0);
  EXPECT_EQ(std::u16string(dialog->m_szEntry).size(), (size_t)DIALOG_ENTRY_SIZE - 1);
  si->m_wLastChar = u'A';
  // Cap 0 and a matching charset rule out the other reasons for refusal, leaving the buffer's end
  // as the only limit.
  EXPECT_EQ(dialog->OnEntryChar(0, u"A"), kFail);
  EXPECT_EQ(std::u16string(dialog->m_szEntry).size(), (size_t)DIALOG_ENTRY_SIZE - 1);
}

TEST_F(DialogInputTest, TheEntryFieldIsMeasuredByItsWidestText) {
  dialog->items = {Row(34, MENU_ITEM_TEXT)};
  dialog->entryItem = 34;
  dialog->entryText = u"A";
  // Frames are sized once for the widest text the field may hold, so typing does not outgrow them;
  // the label still shows the real entry.
  dialog->entryWidest = u"@@@@@@@@@@";
  ASSERT_EQ(dialog->Show(13), 0);
  // Ten '@' of 32 units, and the border.
  EXPECT_EQ(dialog->m_pTextFrame->m_fFrameWidth, 320.0f + 48.0f);
  EXPECT_EQ(Text(dialog->m_pEntryNode), u"A_");
}

struct FillCase {
  const char* name;
  const char16_t* charset;
  int count;
  // Limit in font units, 0 for none. It becomes a count by division: 50 / 20 leaves two '@', while
  // 200 / 20 = 10 does not cut the five asked for.
  int maxWidth;
  // Counts the terminator too: a buffer of 8 takes seven characters.
  int outSize;
  const char16_t* expected;
};

// At the game font size a character is 10 wide, '@' 20; '|' has no glyph.
const FillCase kFillCases[] = {
    {"the widest", u"ab@c", 5, 0, 64, u"@@@@@"},
    {"the first of equal widths", u"abc", 5, 0, 64, u"aaaaa"},
    {"capped by the width", u"ab@", 5, 50, 64, u"@@"},
    {"a cap not reached", u"ab@", 5, 200, 64, u"@@@@@"},
    {"within the buffer", u"ab@", 100, 0, 8, u"@@@@@@@"},
    {"no width to divide by", u"||", 5, 50, 64, u"|||||"},
    {"a cap below zero", u"ab@", 5, -30, 64, u""},
    {"an empty charset", u"", 5, 0, 64, u""},
};

class FillWidestCharTest : public DialogFixture, public testing::WithParamInterface<FillCase> {};

TEST_P(FillWidestCharTest, Table) {
  const FillCase& c = GetParam();
  // One element more than the method is told about, filled with '#', to catch a write past the
  // end.
  std::vector<WCHAR> out((size_t)c.outSize + 1, u'#');
  dialog->FillWidestChar(out.data(), c.outSize, c.count, c.charset, c.maxWidth);
  EXPECT_EQ(std::u16string(out.data()), c.expected);
  EXPECT_EQ(out[(size_t)c.outSize], u'#');
}

INSTANTIATE_TEST_SUITE_P(Row, FillWidestCharTest, testing::ValuesIn(kFillCases), NameOfCase());

TEST_F(DialogInputTest, FillWidestCharWithoutAFontTakesTheFirstCharacter) {
  CKestrinFont* font = world.m_pFont;
  // Only unhooks the font, so the pointer has to be put back below; the fixture's world still
  // needs it.
  world.m_pFont = nullptr;
  WCHAR out[16];
  // Without widths the cap of 10 cannot be applied either, so all three characters are written.
  dialog->FillWidestChar(out, 16, 3, u"x@", 10);
  world.m_pFont = font;
  EXPECT_EQ(std::u16string(out), u"xxx");
}

TEST_F(DialogInputTest, ReadTakesTheBorderSizeAndTheClickSound) {
  const std::string body = RawWriter::Headless().F32(24.5f).U16(3).Data();
  CMemoryStream stream(reinterpret_cast<const BYTE*>(body.data()), (DWORD)body.size(), STREAM_READ);
  ASSERT_EQ(dialog->Read(&stream), 0);
  EXPECT_EQ(dialog->GetScale(), 24.5f);
  EXPECT_EQ(dialog->m_nClickSound, 3);
  // Five of the six bytes hold the whole float but only half of the 16-bit sound index, so Read
  // must fail on the second field.
  CMemoryStream cut(reinterpret_cast<const BYTE*>(body.data()), 5, STREAM_READ);
  EXPECT_EQ(dialog->Read(&cut), kFail);
  EXPECT_EQ(dialog->GetScale(), 24.5f);
}

TEST_F(DialogInputTest, LoadMakesTheSliderQuadWithItsTexture) {
  Vec3 corners[4];
  // Vertex positions are read between Lock and Unlock. Corners 0 and 3 are opposite ones, enough
  // to fix a quad of half size 5 x 13 around the origin.
  dialog->m_pSliderQuad->Lock();
  for (int i = 0; i < 4; ++i) dialog->m_pSliderQuad->GetVertexPosition(&corners[i], i);
  dialog->m_pSliderQuad->Unlock(false);
  EXPECT_EQ(corners[0].x, -5.0f);
  EXPECT_EQ(corners[0].y, -13.0f);
  EXPECT_EQ(corners[3].x, 5.0f);
  EXPECT_EQ(corners[3].y, 13.0f);
  ASSERT_NE(dialog->m_pSliderQuad->GetTexture(0, 0), nullptr);

  // Without the texture in the packer the load fails.
  OpenPacker(PackerWriter().Add("other.png", "png"));
  TestDialog other(si);
  other.m_fSliderHalfWidth = 5;
  EXPECT_EQ(other.Load(), kFail);
  // Called even though Load failed, so a partly loaded dialog must be able to unload.
  other.Unload();
}

// The page mixes slider segments, an icon and navigation buttons, so that each kind of node has to
// be given back.
TEST_F(DialogInputTest, UnloadGivesEveryNodeAndMeshBack) {
  dialog->items = {Row(35, MENU_ITEM_SLIDER), Row(8, MENU_ITEM_MODE, 0, 0, MENU_ICON_1)};
  dialog->nav = {NAV_CLOSE, NAV_PREV};
  ASSERT_EQ(dialog->Show(4), 0);
  dialog->Unload();
  EXPECT_EQ(renderer->m_listContainer.m_pFirst, nullptr);
  EXPECT_EQ(renderer->liveObjects, 1);  // the font's quads
  EXPECT_EQ(dialog->m_pItems, nullptr);
  EXPECT_EQ(dialog->m_pEntryNode, nullptr);
}

class ClickSoundTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    engine = new FakeSoundEngine(si);
    // The engine goes into the world before the sounds manager is made, and the manager goes first
    // in TearDown, so sounds do not outlive their engine.
    world.m_pAudioEngine = engine;
    std::string table;
    TextTableWriter writer;
    writer.Add(u"click.wav").Add(u"other.wav");
    ASSERT_TRUE(writer.Build(&table));
    PackerWriter packer;
    packer.Add("strings/_sounds.ascii.ucs2.raw", table);
    OpenPacker(packer);
    // The table comes from the packer but the wave files lie on disk, so the data path must point
    // at the test directory, with its closing slash.
    const std::string data = dir.Path() + "/";
    StrCopyW(si->m_szDataPath, MAX_PATH, WideFromBytes(data).c_str());
    dir.Write("click.wav", "RIFF");
    dir.Write("other.wav", "RIFF");
    world.m_pSoundsManager = new CSoundsManager(si);
  }
  void TearDown() override {
    delete world.m_pSoundsManager;
    world.m_pSoundsManager = nullptr;
    engine->Unload();
    delete engine;
    world.m_pAudioEngine = nullptr;
    DialogFixture::TearDown();
  }
  // Kept out of SetUp so that a test can also run with no table read.
  void ReadSounds() { ASSERT_EQ(world.m_pSoundsManager->OnRawSounds(u"strings/"), 0); }
  // Needs ReadSounds first, since the entry table is null until then. The cast holds because the
  // fake engine made the sounds.
  FakeSound* Sound(int i) { return static_cast<FakeSound*>(world.m_pSoundsManager->m_pEntries[i].m_pSound); }
  int Plays(int i) { return (int)std::count(Sound(i)->calls.begin(), Sound(i)->calls.end(), "play"); }

  FakeSoundEngine* engine = nullptr;
};

TEST_F(ClickSoundTest, TheCheckedSoundPlays) {
  ReadSounds();
  dialog->m_nClickSound = 1;
  dialog->CheckClickSound();
  EXPECT_EQ(dialog->m_nClickSound, 1);
  EXPECT_TRUE(Sound(1)->loaded);
  dialog->PlayClickSound();
  EXPECT_EQ(Plays(1), 1);
  EXPECT_TRUE(Sound(1)->playing);
}

TEST_F(ClickSoundTest, ASoundThatDoesNotLoadIsForgotten) {
  ReadSounds();
  dialog->m_nClickSound = 7;
  dialog->CheckClickSound();
  // Index 7 is past the two entries, so the check switches the click sound off for good and the
  // later play is silent.
  EXPECT_EQ(dialog->m_nClickSound, DIALOG_NO_SOUND);
  dialog->PlayClickSound();
  EXPECT_EQ(Plays(0) + Plays(1), 0);
}

TEST_F(ClickSoundTest, AnIndexPastTheTablePlaysTheFirstSound) {
  ReadSounds();
  dialog->m_nClickSound = 7;
  // The same index 7 without the check before it falls back to entry 0, so calling CheckClickSound
  // decides between silence and the first sound.
  dialog->PlayClickSound();
  EXPECT_EQ(Plays(0), 1);
}

TEST_F(ClickSoundTest, NothingPlaysWithoutSoundsVolumeOrAudio) {
  // No sound table read: there is no entry 0 to fall back on.
  dialog->m_nClickSound = 3;
  dialog->PlayClickSound();
  EXPECT_EQ(world.m_pSoundsManager->m_pEntries, nullptr);

  ReadSounds();
  dialog->m_nClickSound = 0;
  // Each obstacle is set alone and lifted before the next, so every one has to silence the click
  // by itself.
  world.m_pSoundsManager->m_fVolume = 0.0f;
  dialog->PlayClickSound();
  world.m_pSoundsManager->m_fVolume = 1.0f;
  dialog->m_nClickSound = DIALOG_NO_SOUND;
  dialog->PlayClickSound();
  dialog->m_nClickSound = 0;
  world.m_pAudioEngine = nullptr;
  dialog->PlayClickSound();
  world.m_pAudioEngine = engine;
  EXPECT_EQ(Plays(0), 0);
  // With everything restored the same call plays, which shows that the count of 0 came from the
  // obstacles and not from a broken setup.
  dialog->PlayClickSound();
  EXPECT_EQ(Plays(0), 1);
}

}  // namespace
