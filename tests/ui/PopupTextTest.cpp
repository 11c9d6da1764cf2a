// The popup texts: pages and their navigation, the speaker and sound tags, typing, the plates'
// states as the speaker changes sides, Ctrl, formatted and reloaded texts, and what the backdrop
// and the popup draw.
#include <gtest/gtest.h>

#include <host_test.h>

#include <memory>
#include <string>
#include <vector>

#include "Background.h"
#include "BubbleText.h"
#include "FixedMetricFont.h"
#include "Labels.h"
#include "LabelsFileWriter.h"
#include "PopupText.h"
#include "RecordingObjects.h"
#include "Screenshot.h"
#include "TextTableWriter.h"
#include "UiFixture.h"
#include "WideStrings.h"
#include "WideText.h"

namespace {

// The font double, recording the width each page is wrapped to.
class WrapFont : public FixedMetricFont {
 public:
  using FixedMetricFont::FixedMetricFont;
  // The width and break character are noted before the base class does the real wrapping, so pages
  // come out as the plain double would make them. One entry is added per call, which lets a test
  // compare the widths of successive pages in order.
  DWORD WordWrap(float fScaleX, float fScaleY, const WCHAR* szSource, WCHAR* szTarget, DWORD nTargetCapacity,
                 WORD wWidth, WORD wBreakChar, const WCHAR* szNoBreakAfter, const WCHAR* szNoBreakBefore) override {
    widths.push_back(wWidth);
    breakChar = wBreakChar;
    return FixedMetricFont::WordWrap(fScaleX, fScaleY, szSource, szTarget, nTargetCapacity, wWidth, wBreakChar,
                                     szNoBreakAfter, szNoBreakBefore);
  }
  std::vector<WORD> widths;
  // Starts at a value that differs from a space, so the check against u' ' fails if no page was
  // ever wrapped.
  WORD breakChar = 0xFFFF;
};

// Gives the popup a page width chosen by the test and counts the click sounds it asks for.
class FakeDialog : public IPopupDialog {
 public:
  float GetPageTextWidth() override { return pageWidth; }
  void PlayClickSound() override { ++clicks; }
  // Used as the wrap width of a page whose plate is on the dialog, so it must be set before that
  // page is laid out.
  float pageWidth = 0.0f;
  int clicks = 0;
};

// One call of the text callback, held by value so that it stays readable after the popup has moved
// on to other text.
struct DrawnText {
  std::u16string text;
  Vec3 position;
  DWORD color;
  WORD flags;
};

// Matches the popup's text callback. The user data is the vector given as pTextDrawData, a null
// text is stored as an empty one, and the position must not be null because it is dereferenced.
HRESULT RecordText(const Vec3* pPosition, DWORD dwColor, const float*, WORD wFlags, const WCHAR* szText,
                   void* pUserData) {
  static_cast<std::vector<DrawnText>*>(pUserData)->push_back(
      {szText ? szText : u"", *pPosition, dwColor, wFlags});
  return 0;
}

const char* const kBubbleTextures[] = {"bubble_up_left.png",     "bubble_up.png",     "bubble_up_right.png",
                                       "bubble_left.png",        "bubble_body.png",   "bubble_right.png",
                                       "bubble_bottom_left.png", "bubble_bottom.png", "bubble_bottom_right.png",
                                       "bubble_arrow.png"};

// The world, parts and popup shared by the tests below. Its sizes and tick length are the basis of
// the numbers they expect, so a change in SetUp shifts wrap widths, positions and frame counts.
class PopupTextTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // With a 1024 x 768 virtual screen the centre is (512, 384), and the label anchors are
    // measured from there.
    si->m_wVirtualWidth = 1024;
    si->m_wVirtualHeight = 768;
    // A factor of 1 makes one OnFrame call one tick, which the typing and sliding counts rely on.
    si->m_dFrameFactor = 1.0;
    // A page without a speaker hands these flags to its text node; a spoken page uses 0 instead.
    data.m_wPopupTextFlags = 12;
    StrCopyW(si->m_szDataPath, MAX_PATH, u"Data_full_Win32\\");
    // The elements were made before the world's record existed.
    bubble.m_pSharedInfos = popup.m_pSharedInfos = labels.m_pSharedInfos = si;
    // Both pointers name the same object. It belongs to the world member, which TearDown deletes,
    // while the fixture's pointer is there to read the recorded widths.
    world.m_pFont = font = new WrapFont(si, 1.0f, 1.0f);
    world.m_iFontType = FONT_KIND_TRUETYPE;
    // Taken off the virtual width before wrapping: 1024 - 200 leaves 824 for a page without a
    // plate.
    world.m_wPopupTextBorder = 200;
    ASSERT_EQ(world.m_pStringsManager->OnRawSymbols(0, u"strings/"), 0);
    world.m_pStringsManager->SetLineBreakRules(0);
    PackerWriter packer;
    for (const char* name : kBubbleTextures) packer.Add(name, "png");
    // The packer has to be open before bubble.Load, which takes its pictures from it.
    OpenPacker(packer);
    ASSERT_EQ(bubble.Load(), 0);
    MakeLabels();
    parts.pBubble = &bubble;
    parts.pLabels = &labels;
    parts.pDialog = &dialog;
    parts.pfTextDraw = RecordText;
    parts.pTextDrawData = &drawn;
    popup.SetParts(parts);
    // Characters are 20 wide and 24 high at these sizes, so the six letters of "spoken" measure
    // 120 x 24.
    ASSERT_EQ(popup.Load(20.0f, 24.0f), 0);
  }
  // The popup is unloaded before the bubble and labels it works with. The font pointer is cleared
  // after the delete so that the base class does not meet a dangling one.
  void TearDown() override {
    popup.Unload();
    bubble.Unload();
    labels.Release();
    delete world.m_pFont;
    world.m_pFont = nullptr;
    // The forced key state lives outside the fixture. Resetting it here keeps a Ctrl test that
    // stopped halfway from changing how later tests show their pages.
    host::test::ForceKeyState(VK_CONTROL, false);
    UiFixture::TearDown();
  }
  // Label 0 on the left, 1 on the right, 2 on the left again, 3 on the dialog; a model of four
  // plates.
  void MakeLabels() {
    ASSERT_EQ(labels.Create(), 0);
    LabelsFileSpec want;
    // The second number is the plate's width and the next two are its anchor: this plate takes 200
    // off the wrap width and stands at (512 - 300, 384 + 100) on the screen.
    const LabelSpec left{0, 200, -300, 100, 0, LABEL_SIDE_LEFT};
    const LabelSpec right{1, 120, 250, 50, 0, LABEL_SIDE_RIGHT};
    const LabelSpec leftAgain{2, 160, -280, 120, 0, LABEL_SIDE_LEFT};
    // Shares its side with label 0, so going from one to the other needs no slide.
    const LabelSpec dialogSide{3, 100, 0, 0, 0, 2};
    want.labels = {left, right, leftAgain, dialogSide};
    // The reader is given the definition alone, so the raw header at the front of the built file
    // is cut off first.
    ASSERT_EQ(ReadDefinitionBytes(&labels, LabelsFile(want).substr(RawHeaderSize())), 0);
    // A tag chooses a speaker only when the plates have a model; without this call the spoken
    // pages would be laid out as plain ones.
    ASSERT_EQ(labels.m_p3DObject->Create(4, 16, 24), 0);
    data.m_matBackgroundScale = Matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  }
  std::u16string Page() const { return popup.m_szPage; }
  std::u16string Shown() const { return popup.m_szShown; }
  // Frames without a command until the page is complete; the states passed through, in order.
  std::vector<int> RunToComplete(int maxFrames = 200) {
    // The starting state is recorded first and later ones only when they change, so a page that is
    // already complete gives a single entry. The frame limit ends a page that never completes, and
    // the list then lacks ePopupComplete.
    std::vector<int> states = {popup.m_nPopupState};
    for (int i = 0; i < maxFrames && popup.m_nPopupState != ePopupComplete; ++i) {
      popup.OnFrame(POPUP_PAGE_CHANGED, 0);
      if (states.back() != popup.m_nPopupState) states.push_back(popup.m_nPopupState);
    }
    return states;
  }
  // The index -1 marks a text that does not come from the string table. NextPage then lays out the
  // first page, and that layout already runs one tick of the animation.
  void Show(const std::u16string& text) {
    popup.SetText(-1, text.c_str());
    popup.NextPage(true);
  }

  WrapFont* font = nullptr;
  CBubbleText bubble{nullptr};
  CLabels labels{nullptr, 0};
  FakeDialog dialog;
  std::vector<DrawnText> drawn;
  // Kept as a member so that a test can copy it, replace one part and put the original set back
  // afterwards.
  PopupTextParts parts;
  CPopupText popup{nullptr};
};

// A command given and what OnFrame should answer and show afterwards (an empty page: cleared).
struct NavStep {
  int command;
  // In the table 4 means a page was laid out or turned, 996 that Previous was given on the first
  // page, 997 that Next went past the last page, and 999 that the popup was closed.
  int result;
  std::u16string page;
};

struct NavCase {
  const char* label;
  std::u16string text;
  std::u16string first;
  std::vector<NavStep> steps;
};
// GoogleTest finds this overload by argument type and prints the label for a failing case instead
// of the object's raw bytes.
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.label; }

class PopupNavigationTest : public PopupTextTest, public testing::WithParamInterface<NavCase> {};

TEST_P(PopupNavigationTest, PagesTurnAndClose) {
  const NavCase& c = GetParam();
  Show(c.text);
  EXPECT_EQ(Page(), c.first);
  EXPECT_EQ(Shown(), c.first);  // no speaker: shown whole
  for (size_t i = 0; i < c.steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const NavStep& step = c.steps[i];
    EXPECT_EQ(popup.OnFrame(step.command, 0), step.result);
    EXPECT_EQ(Page(), step.page);
  }
  // A click is counted for each command, including a Previous that cannot go further back and a
  // closing one, while Show adds none.
  EXPECT_EQ(dialog.clicks, (int)c.steps.size());
}

// Pages are split at '#', and nothing between two marks is still a page: "#A##B" has four pages,
// empty, A, empty and B. Reaching B therefore takes three Next commands, and going back passes
// through the empty page again.
INSTANTIATE_TEST_SUITE_P(
    Table, PopupNavigationTest,
    testing::Values(
        NavCase{"OnePageClosesWithNext", u"Hello there", u"Hello there", {{POPUP_COMMAND_NEXT, 997, u""}}},
        NavCase{"NextCloseOnTheLastPage", u"Only", u"Only", {{POPUP_COMMAND_NEXT_CLOSE, 997, u""}}},
        NavCase{"ThreePages",
                u"One#Two#Three",
                u"One",
                {{POPUP_COMMAND_NEXT, 4, u"Two"}, {POPUP_COMMAND_NEXT_CLOSE, 4, u"Three"},
                 {POPUP_COMMAND_PREVIOUS, 4, u"Two"}, {POPUP_COMMAND_PREVIOUS, 4, u"One"},
                 // Previous on the first page lays it out again and says so.
                 {POPUP_COMMAND_PREVIOUS, 996, u"One"}, {POPUP_COMMAND_NEXT, 4, u"Two"},
                 {POPUP_COMMAND_NEXT, 4, u"Three"}, {POPUP_COMMAND_NEXT, 997, u""}}},
        NavCase{"PreviousOnTheFirstPage", u"First#Second", u"First", {{POPUP_COMMAND_PREVIOUS, 996, u"First"}}},
        NavCase{"EmptyPagesCount",
                u"#A##B",
                u"",
                {{POPUP_COMMAND_NEXT, 4, u"A"}, {POPUP_COMMAND_NEXT, 4, u""}, {POPUP_COMMAND_NEXT, 4, u"B"},
                 {POPUP_COMMAND_PREVIOUS, 4, u""}, {POPUP_COMMAND_PREVIOUS, 4, u"A"},
                 {POPUP_COMMAND_PREVIOUS, 4, u""}, {POPUP_COMMAND_PREVIOUS, 996, u""}}},
        NavCase{"CloseAnywhere", u"One#Two", u"One", {{POPUP_COMMAND_CLOSE, 999, u""}}},
        NavCase{"LineBreaksBecomeLineFeeds", u"a|b#c", u"a\nb", {{POPUP_COMMAND_NEXT, 4, u"c"}}}),
    [](const testing::TestParamInfo<NavCase>& info) { return std::string(info.param.label); });

// A command that is not a navigation one comes back as the result unchanged, with the page left as
// it was and no click played.
TEST_F(PopupTextTest, OtherCommandsOnlyAnimate) {
  Show(u"One#Two");
  EXPECT_EQ(popup.OnFrame(0, 0), 0);
  EXPECT_EQ(popup.OnFrame(POPUP_PAGE_CHANGED, 0), POPUP_PAGE_CHANGED);
  EXPECT_EQ(Page(), u"One");
  EXPECT_EQ(dialog.clicks, 0);
  // An idle popup closes on next.
  CPopupText idle(si);
  // This popup never gets a text, so Next finds no page to turn to and answers as it would after
  // the last page.
  idle.SetParts(parts);
  ASSERT_EQ(idle.Load(20.0f, 24.0f), 0);
  EXPECT_EQ(idle.OnFrame(POPUP_COMMAND_NEXT, 0), 997);
  idle.Unload();
}

// The speaker expected here is a zero-based label index, while the tag counts from one; -1 stands
// for nobody.
struct TagCase {
  const char* label;
  std::u16string text;
  int speaker;
  std::u16string page;
};
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.label; }

class PopupTagTest : public PopupTextTest, public testing::WithParamInterface<TagCase> {};

TEST_P(PopupTagTest, TagsChooseTheSpeakerAndLeaveTheText) {
  const TagCase& c = GetParam();
  Show(c.text);
  EXPECT_EQ(popup.m_nSpeaker, c.speaker);
  EXPECT_EQ(Page(), c.page);
}

INSTANTIATE_TEST_SUITE_P(Table, PopupTagTest,
                         testing::Values(TagCase{"LabelTwo", u"\\L=2\\Hello", 1, u"Hello"},
                                         TagCase{"LabelOne", u"\\L=1\\Hi", 0, u"Hi"},
                                         TagCase{"LastLabel", u"\\L=4\\Hi", 3, u"Hi"},
                                         TagCase{"Zero", u"\\L=0\\Hi", -1, u"Hi"},
                                         TagCase{"Negative", u"\\L=-1\\Hi", -1, u"Hi"},
                                         TagCase{"PastTheLabels", u"\\L=5\\Hi", -1, u"Hi"},
                                         TagCase{"FarPast", u"\\L=99\\Hi", -1, u"Hi"},
                                         TagCase{"NotANumber", u"\\L=two\\Hi", -1, u"Hi"},
                                         TagCase{"EmptyValue", u"\\L=\\Hi", -1, u"Hi"},
                                         TagCase{"TwoTags", u"\\S=voice.wav\\L=3\\Hi", 2, u"Hi"},
                                         TagCase{"UnclosedIsText", u"\\L=2Hi", -1, u"L=2Hi"},
                                         TagCase{"NoTags", u"L=2\\Hi", -1, u"L=2\\Hi"}),
                         [](const testing::TestParamInfo<TagCase>& info) { return std::string(info.param.label); });

TEST_F(PopupTextTest, TheSoundTagNamesAFileAndDoesNothingElse) {
  // Emptied first, so that a path left from earlier work cannot satisfy the check.
  si->m_szScratch[0] = 0;
  Show(u"\\S=voice_01.wav\\Listen");
  EXPECT_EQ(std::u16string(si->m_szScratch), u"Data_full_Win32\\voice_01.wav");
  EXPECT_EQ(Page(), u"Listen");
  // A value of 260 characters or more is ignored.
  si->m_szScratch[0] = 0;
  // The value is exactly 260 characters, the shortest length that is ignored. The scratch buffer
  // stays empty, yet the tag is still taken out of the page.
  Show(u"\\S=" + std::u16string(260, u'v') + u"\\Long");
  EXPECT_EQ(std::u16string(si->m_szScratch), u"");
  EXPECT_EQ(Page(), u"Long");
}

TEST_F(PopupTextTest, NoSpeakerWithoutThePlatesModel) {
  // These labels have a valid record, but their model is never given any plates. The tag's number
  // is in range and still yields no speaker.
  CLabels empty(si, 0);
  ASSERT_EQ(empty.Create(), 0);
  LabelsFileSpec want;
  want.labels = {LabelSpec{0, 200, 0, 0, 0, LABEL_SIDE_LEFT}};
  ASSERT_EQ(ReadDefinitionBytes(&empty, LabelsFile(want).substr(RawHeaderSize())), 0);
  PopupTextParts noModel = parts;
  noModel.pLabels = &empty;
  popup.SetParts(noModel);
  Show(u"\\L=1\\Hi");
  EXPECT_EQ(popup.m_nSpeaker, -1);
  EXPECT_EQ(Page(), u"Hi");
  // The popup goes back to the fixture's labels before the local ones are released and go out of
  // scope, since TearDown still unloads the popup.
  popup.SetParts(parts);
  empty.Release();
}

TEST_F(PopupTextTest, TheWrapWidthLeavesRoomForThePlate) {
  // The four pages give 1024 - 200 = 824 for the plain one, 824 - 200 = 624 and 824 - 120 = 704
  // beside the plates, and this 500 for the dialog one.
  dialog.pageWidth = 500;
  Show(u"plain#\\L=1\\left#\\L=2\\right#\\L=4\\dialog");
  for (int i = 0; i < 3; ++i) {
    // Next on a page that is still typing completes it instead of turning it, so each page is run
    // to its end first.
    RunToComplete();
    popup.OnFrame(POPUP_COMMAND_NEXT, 0);
  }
  // The virtual width less the border, less the plate's width; a plate on the dialog takes the
  // dialog page's width.
  EXPECT_EQ(font->widths, (std::vector<WORD>{824, 624, 704, 500}));
  EXPECT_EQ(font->breakChar, u' ');
}

TEST_F(PopupTextTest, TypingRunsTwoCharactersATickAndStopsAtThePageEnd) {
  Show(u"\\L=1\\abcdefghij#next");
  // The first plate: closing (nothing to slide out), opening, typing.
  EXPECT_EQ(popup.m_nPopupState, ePopupClosing);
  while (popup.m_nPopupState != ePopupTyping) popup.OnFrame(POPUP_PAGE_CHANGED, 0);
  // Reaching the typing state shows nothing yet; the first character comes with the following
  // tick.
  EXPECT_EQ(Shown(), u"");
  // Two a tick, the first as the phase passes 1.
  popup.OnFrame(POPUP_PAGE_CHANGED, 0);
  EXPECT_EQ(Shown(), u"a");
  popup.OnFrame(POPUP_PAGE_CHANGED, 0);
  EXPECT_EQ(Shown(), u"abc");
  // A long frame types no further than the page.
  si->m_dFrameFactor = 1000.0;
  // A thousand ticks at once would type about two thousand characters, but the count stops at the
  // page's ten and the state becomes complete in the same frame.
  popup.OnFrame(POPUP_PAGE_CHANGED, 0);
  EXPECT_EQ(Shown(), u"abcdefghij");
  EXPECT_EQ(popup.m_nTyped, 10);
  EXPECT_EQ(popup.m_nPopupState, ePopupComplete);
}

TEST_F(PopupTextTest, NextWhileTypingCompletesThePage) {
  Show(u"\\L=1\\abcdefghij#\\L=3\\second");
  RunToComplete();
  // The single call turns the page and also runs a tick, which is why one character is already
  // typed below.
  EXPECT_EQ(popup.OnFrame(POPUP_COMMAND_NEXT, 0), 4);
  // Same side: typing starts at once, with the frame the page was laid out in.
  EXPECT_EQ(popup.m_nPopupState, ePopupTyping);
  EXPECT_EQ(Shown(), u"s");
  // This Next finishes the typing and stays on the page, though it answers 4 just as a turn does.
  // It takes the following Next to go past the last page.
  EXPECT_EQ(popup.OnFrame(POPUP_COMMAND_NEXT, 0), 4);
  EXPECT_EQ(Page(), u"second");
  EXPECT_EQ(Shown(), u"second");
  EXPECT_EQ(popup.m_nPopupState, ePopupComplete);
  EXPECT_EQ(popup.m_nPreviousSpeaker, -1);
  EXPECT_EQ(popup.OnFrame(POPUP_COMMAND_NEXT, 0), 997);
}

TEST_F(PopupTextTest, ThePlatesSlideAsTheSpeakerChangesSides) {
  // Left, left again, right, nobody, left.
  Show(u"\\L=1\\aaaa#\\L=3\\bbbb#\\L=2\\cccc#dddd#\\L=1\\eeee");
  // Row n holds the states of page n, starting with the one the popup is in right after the turn.
  const std::vector<std::vector<int>> expected = {
      {ePopupClosing, ePopupOpening, ePopupTyping, ePopupComplete},  // nothing to slide out first
      {ePopupTyping, ePopupComplete},                                 // same side: no slide
      {ePopupClosing, ePopupOpening, ePopupTyping, ePopupComplete},  // the left plate out, the right in
      {ePopupComplete},                                               // no speaker
      {ePopupOpening, ePopupTyping, ePopupComplete},                  // a plate was still remembered
  };
  for (size_t page = 0; page < expected.size(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_EQ(RunToComplete(), expected[page]);
    // The last page is not turned, because Next there would close the popup and answer 997.
    if (page + 1 < expected.size()) {
      EXPECT_EQ(popup.OnFrame(POPUP_COMMAND_NEXT, 0), 4);
    }
  }
  // Opening and closing take ten ticks each.
  Show(u"\\L=2\\x");
  // One frame is one tick here. The layout's own tick and these nine make the ten of closing;
  // opening begins afterwards and needs all ten from the loop.
  int closing = 0, opening = 0;
  while (popup.m_nPopupState == ePopupClosing) popup.OnFrame(POPUP_PAGE_CHANGED, 0), ++closing;
  while (popup.m_nPopupState == ePopupOpening) popup.OnFrame(POPUP_PAGE_CHANGED, 0), ++opening;
  EXPECT_EQ(closing, 9);  // the tenth ran with the layout
  EXPECT_EQ(opening, 10);
}

TEST_F(PopupTextTest, ASpeakerSpeaksBlackInABubbleAtTheAnchor) {
  Show(u"plain#\\L=1\\spoken#\\L=2\\other");
  EXPECT_EQ(popup.m_pTextNode->m_dwColor, 0xFFFFFFFFu);
  EXPECT_EQ(popup.m_pTextNode->m_wFlags, 12);
  popup.OnFrame(POPUP_COMMAND_NEXT, 0);
  EXPECT_EQ(popup.m_pTextNode->m_dwColor, 0xFF000000u);
  // The centring flags are off for a spoken page, since the centring is already worked out in the
  // text offset.
  EXPECT_EQ(popup.m_pTextNode->m_wFlags, 0);
  // "spoken" is 6 x 20 by 24, centred on the screen and placed from the label's anchor.
  const Vec3 offset = {(1024 - 120) / 2.0f, (768 - 24) / 2.0f, 0};
  // For a 120 x 24 page the offset is (1024 - 120) / 2 = 452 across and (768 - 24) / 2 = 372 down.
  EXPECT_EQ(popup.m_vTextOffset.x, offset.x);
  EXPECT_EQ(popup.m_vTextOffset.y, offset.y);
  popup.OnFrame(POPUP_PAGE_CHANGED, 0);
  // The anchor is added to the offset: -300 + 452 = 152 across and 100 + 372 = 472 down.
  EXPECT_EQ(popup.m_pTextNode->m_vWorldPos.x, -300 + offset.x);
  EXPECT_EQ(popup.m_pTextNode->m_vWorldPos.y, 100 + offset.y);
  // The bubble fits the text, at the anchor, pointing left for a plate on the left.
  EXPECT_EQ(bubble.m_pBubbleFrame->m_fFrameWidth, 120 + 48.0f);
  // Elements 12 and 13 are the matrix's translation. The anchor counts from the screen centre, so
  // the frame stands at (212, 484).
  EXPECT_EQ(bubble.m_pBubbleFrame->m_matLocal.m[12], 512 - 300);
  EXPECT_EQ(bubble.m_pBubbleFrame->m_matLocal.m[13], 384 + 100);
  Vec3 outer, inner;
  // The vertices are read between Lock and Unlock. Vertex 0 is on the arrow's outer side and
  // vertex 1 on its inner side, so their order in x tells which way it points.
  bubble.m_pArrowObject->Lock();
  bubble.m_pArrowObject->GetVertexPosition(&outer, 0);
  bubble.m_pArrowObject->GetVertexPosition(&inner, 1);
  bubble.m_pArrowObject->Unlock(false);
  EXPECT_LT(outer.x, inner.x);
  // The spoken page must be complete, or the Next below would finish it and leave the arrow
  // pointing left.
  RunToComplete();
  popup.OnFrame(POPUP_COMMAND_NEXT, 0);
  // Read again after the turn, because the speaker is now on the right and the arrow must be
  // mirrored.
  bubble.m_pArrowObject->Lock();
  bubble.m_pArrowObject->GetVertexPosition(&outer, 0);
  bubble.m_pArrowObject->GetVertexPosition(&inner, 1);
  bubble.m_pArrowObject->Unlock(false);
  EXPECT_GT(outer.x, inner.x);
  // Without a speaker the text stands at the height OnFrame is given.
  Show(u"plain");
  // The second argument becomes the text's height. The x stays 0 because the flags of a plain page
  // do the horizontal centring.
  popup.OnFrame(POPUP_PAGE_CHANGED, 250);
  EXPECT_EQ(popup.m_pTextNode->m_vWorldPos.x, 0);
  EXPECT_EQ(popup.m_pTextNode->m_vWorldPos.y, 250);
}

TEST_F(PopupTextTest, CtrlShowsThePageWhole) {
  // Forced before the text is shown, since the first page is already completed while it is being
  // laid out.
  host::test::ForceKeyState(VK_CONTROL, true);
  Show(u"\\L=1\\abcdef#\\L=2\\ghijkl");
  EXPECT_EQ(popup.m_nPopupState, ePopupComplete);
  EXPECT_EQ(Shown(), u"abcdef");
  popup.OnFrame(POPUP_COMMAND_NEXT, 0);
  EXPECT_EQ(popup.m_nPopupState, ePopupComplete);
  EXPECT_EQ(Shown(), u"ghijkl");
  host::test::ForceKeyState(VK_CONTROL, false);
  // With the key up, the page laid out next is animated again: going from the right plate to the
  // left one starts with closing and no text.
  popup.OnFrame(POPUP_COMMAND_PREVIOUS, 0);
  EXPECT_EQ(popup.m_nPopupState, ePopupClosing);
  EXPECT_EQ(Shown(), u"");
}

TEST_F(PopupTextTest, ReloadTakesTheTextAgainByItsIndex) {
  TextTableWriter writer;
  // The entries are numbered in the order they are added, so "first#page" is string 1.
  writer.Add(u"zero").Add(u"first#page").Add(u"second");
  std::string table;
  ASSERT_TRUE(writer.Build(&table));
  TextTableWriter commons;
  commons.Add(u"common");
  std::string commonsTable;
  ASSERT_TRUE(commons.Build(&commonsTable));
  PackerWriter packer;
  packer.Add("strings/_strings.en.utf8.ucs2.raw", table);
  packer.Add("strings/_strings.en.commons.utf8.ucs2.raw", commonsTable);
  OpenPacker(packer);
  ASSERT_EQ(world.m_pStringsManager->OnRawLanguage(0, u"strings/", 0), 0);

  // The text given here is replaced on reload, while the index is kept and decides which string is
  // fetched. ReloadText lays out the first page itself, with no NextPage call needed.
  popup.SetText(1, u"old text");
  EXPECT_TRUE(popup.ReloadText(nullptr));
  EXPECT_EQ(Page(), u"first");
  EXPECT_EQ(popup.m_nStringIndex, 1);
  // The index lies past the strings of the table. The reload still returns true and shows the
  // message as its page.
  popup.SetText(7, u"old");
  EXPECT_TRUE(popup.ReloadText(nullptr));
  EXPECT_EQ(Page(), u"MISSING STRING !!!");
  // Another table given by the caller.
  CStringsManager other(si);
  // A table of one string built by hand: five letters and the terminator, starting at offset 0.
  other.m_pText = new WCHAR[6]{u'o', u't', u'h', u'e', u'r', 0};
  other.m_pOffsets = new DWORD[1]{0};
  other.m_nCount = 1;
  popup.SetText(0, u"old");
  EXPECT_TRUE(popup.ReloadText(&other));
  EXPECT_EQ(Page(), u"other");
  other.Release();
  // A text not set from the table cannot be fetched again.
  popup.SetText(-1, u"typed by the code");
  // The refusal is reported in the result and also on the page, where the message takes the place
  // of the old text.
  EXPECT_FALSE(popup.ReloadText(nullptr));
  EXPECT_EQ(Page(), u"CAN'T HOT RELOAD THIS TEXT !!!");
}

struct FormatCase {
  const char* label;
  std::u16string format;
  std::vector<int> arguments;
  std::u16string text;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.label; }

class PopupFormatTest : public PopupTextTest, public testing::WithParamInterface<FormatCase> {};

TEST_P(PopupFormatTest, ArgumentsGoInPlaceAndTheTextIsNeverAFormat) {
  const FormatCase& c = GetParam();
  const std::vector<int>& a = c.arguments;
  // The arguments are passed as a braced list, so each count is written out as its own call. The
  // default branch passes two, which is the limit for a case in the table.
  switch (a.size()) {
    case 0:
      popup.SetTextFormat(3, c.format.c_str(), {});
      break;
    case 1:
      popup.SetTextFormat(3, c.format.c_str(), {a[0]});
      break;
    default:
      popup.SetTextFormat(3, c.format.c_str(), {a[0], a[1]});
      break;
  }
  EXPECT_EQ(std::u16string(popup.m_szSource), c.text);
  EXPECT_EQ(popup.m_nStringIndex, 3);
}

// In "Padded" the two arguments fill %03d and %-3d, and the conversions after them stay as
// written. %% becomes one % even without arguments, %s, %n and %x are copied as text, and '|' is
// already a line feed in the stored source.
INSTANTIATE_TEST_SUITE_P(
    Table, PopupFormatTest,
    testing::Values(FormatCase{"Two", u"%d of %d hints", {3, 5}, u"3 of 5 hints"},
                    FormatCase{"Percent", u"100%% done in %i", {7}, u"100% done in 7"},
                    FormatCase{"Padded", u"[%03d][%-3d][%3u][%+d]", {7, 8}, u"[007][8  ][%3u][%+d]"},
                    FormatCase{"Long", u"%ld minutes", {-12}, u"-12 minutes"},
                    FormatCase{"MoreConversionsThanArguments", u"%d %d %d", {1}, u"1 %d %d"},
                    FormatCase{"NoArguments", u"%d%%", {}, u"%d%"},
                    FormatCase{"OthersAreText", u"%s %n %x %", {1, 2}, u"%s %n %x %"},
                    FormatCase{"LineBreak", u"%d|%d", {1, 2}, u"1\n2"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.label); });

TEST_F(PopupTextTest, ACharacterSetFontsMarkersTakeTheNumbersInOrder) {
  // Set before SetTextFormat, because this font kind makes it look for '$' markers in stored units
  // instead of % conversions.
  world.m_iFontType = FONT_KIND_CHARSET;
  // Stored units: digits and the marker far from their characters.
  CStringsManager* strings = world.m_pStringsManager;
  // Each character is stored as its code plus 0x100, so '1' (0x31) becomes 0x131. An inserted
  // number that skipped this table would show up as plain digits.
  for (int c = 0; c < 257; ++c) strings->m_awSymbols[c] = (WORD)(0x100 + c);
  const WCHAR m = strings->m_awSymbols['$'];
  const WCHAR text[] = {u'A', m, u'1', u'B', m, u'2', u'C', m, u'3', 0};
  // The first marker and the digit after it are replaced together by the stored units of "12", and
  // the second pair by those of "-3".
  popup.SetTextFormat(4, text, {12, -3});
  const std::u16string digit1 = {(WCHAR)(0x100 + '1'), (WCHAR)(0x100 + '2')};
  const std::u16string minus3 = {(WCHAR)(0x100 + '-'), (WCHAR)(0x100 + '3')};
  // The third marker has no argument and stays.
  const std::u16string unused = {m, u'3'};
  EXPECT_EQ(std::u16string(popup.m_szSource), u"A" + digit1 + u"B" + minus3 + u"C" + unused);
}

TEST_F(PopupTextTest, LongTextsStayInTheirBuffers) {
  const std::u16string longText(6000, u'x');
  Show(longText);
  // One unit of the buffer is kept for the terminator, so 6000 characters are cut to
  // POPUP_TEXT_SIZE - 1.
  EXPECT_EQ(std::u16string(popup.m_szSource).size(), POPUP_TEXT_SIZE - 1u);
  EXPECT_EQ(popup.m_nPageLength, POPUP_TEXT_SIZE - 1);
  EXPECT_EQ(Shown().size(), POPUP_TEXT_SIZE - 1u);
  // Conversions that widen: the formatted text is cut at the buffer too.
  std::u16string wide;
  for (int i = 0; i < 200; ++i) wide += u"%64d";
  // The single argument fills the first %64d with 64 characters, and the other 199 conversions
  // stay as four characters apiece: 64 + 796 = 860.
  popup.SetTextFormat(-1, wide.c_str(), {1});
  EXPECT_EQ(std::u16string(popup.m_szSource).size(), 64u + 199 * 4);
  std::u16string many;
  // Each round adds four percent signs that shrink to two, so 12000 units of format would give
  // 6000 of text. The cut is made on what is written.
  for (int i = 0; i < 3000; ++i) many += u"%%%%";
  popup.SetTextFormat(-1, many.c_str(), {});
  EXPECT_EQ(std::u16string(popup.m_szSource), std::u16string(POPUP_TEXT_SIZE - 1, u'%'));
}

TEST_F(PopupTextTest, TheBackdropAndThePopupDrawByState) {
  CBackground background(si);
  PackerWriter packer;
  for (const char* name : {"loading_lower_right.png", "loading_centered.png", "dlg_background.png", "level.png"})
    packer.Add(name, "png");
  OpenPacker(packer);
  ASSERT_EQ(background.Load(), 0);
  CScreenshot shot(si);
  si->m_wRealWidth = 1024;
  si->m_wRealHeight = 768;
  ASSERT_EQ(shot.Load(1024), 0);
  // The backdrop reaches the screenshot through the world, while the background comes from the
  // popup's parts.
  world.m_pScreenshot = &shot;
  PopupTextParts withBackground = parts;
  withBackground.pBackground = &background;
  popup.SetParts(withBackground);
  // Draws are logged under the object's tag. Reading the tags here keeps the expected lists
  // independent of the order in which objects were made.
  const std::string bg = static_cast<RecordingObject*>(background.m_pScreenObject)->tag;
  const std::string ss = static_cast<RecordingObject*>(shot.m_pShotObject)->tag;
  const std::string plates = static_cast<RecordingObject*>(labels.m_p3DObject)->tag;
  const std::string arrow = static_cast<RecordingObject*>(bubble.m_pArrowObject)->tag;
  const std::string frame = static_cast<RecordingObject*>(bubble.m_pBubbleFrame->m_pFrameObject)->tag;

  // No frame is run until the backdrop cases are done, so the popup stays in its closing state
  // throughout them.
  Show(u"\\L=2\\spoken");
  struct Case {
    const char* label;
    bool screenshot, fade, level;
    std::vector<std::string> draws;
  };
  // The fade is drawn after the screenshot and so lies over it. Asking for the level background
  // before its texture is set falls back to the screenshot.
  for (const Case& c : {Case{"fade over the screenshot", true, true, false,
                             {"RenderGroup " + ss + " 0", "RenderGroup " + bg + " 3"}},
                        Case{"fade alone", false, true, false, {"RenderGroup " + bg + " 3"}},
                        Case{"no level background yet: the screenshot", true, false, true, {"RenderGroup " + ss + " 0"}},
                        Case{"nothing under", false, false, false, {}}}) {
    SCOPED_TRACE(c.label);
    renderer->drawCalls.clear();
    popup.RenderBackdrop(c.screenshot, c.fade, c.level);
    std::vector<std::string> draws = c.draws;
    // The closing state shows the previous speaker, of whom there is none.
    EXPECT_EQ(renderer->drawCalls, draws);
  }
  // Once the texture is set the level background is drawn alone, even though the screenshot is
  // asked for as well.
  ASSERT_EQ(background.SetBackgroundTexture(u"level.png"), 0);
  renderer->drawCalls.clear();
  popup.RenderBackdrop(true, false, true);
  EXPECT_EQ(renderer->drawCalls, std::vector<std::string>{"RenderGroup " + bg + " 2"});

  // Closing: nothing drawn by the popup. Opening: the plate slides in and the bubble fades in
  // without the text. Typing and complete: the plate in place, the bubble and the text.
  renderer->drawCalls.clear();
  popup.Render();
  EXPECT_TRUE(renderer->drawCalls.empty());
  while (popup.m_nPopupState == ePopupClosing) popup.OnFrame(POPUP_PAGE_CHANGED, 0);
  // One more frame after closing ends moves the phase off its start, so the slide and the fade are
  // caught partway.
  popup.OnFrame(POPUP_PAGE_CHANGED, 0);
  ASSERT_EQ(popup.m_nPopupState, ePopupOpening);
  const float phase = popup.m_fPopupPhase;
  renderer->drawCalls.clear();
  popup.RenderBackdrop(false, false, false);
  popup.Render();
  EXPECT_EQ(renderer->drawCalls,
            (std::vector<std::string>{"RenderGroup " + plates + " 1", "Render " + arrow, "Render " + frame}));
  // The plate is 120 wide and on the right, so it starts a full width out and reaches 0 at phase
  // 1. A phase of 0.1 would put it at 108.
  EXPECT_FLOAT_EQ(static_cast<RecordingObject*>(labels.m_p3DObject)->lastRenderMatrix.m[12], 120 - 120 * phase);
  // The top byte of the colour is the alpha, cut down to a whole number: a phase of 0.1 would give
  // 25 from 25.5.
  EXPECT_EQ(static_cast<RecordingObject*>(bubble.m_pArrowObject)->lastRenderColor >> 24, (DWORD)(phase * 255));
  EXPECT_TRUE(drawn.empty());
  RunToComplete();
  renderer->drawCalls.clear();
  popup.RenderBackdrop(false, false, false);
  popup.Render();
  EXPECT_EQ(renderer->drawCalls,
            (std::vector<std::string>{"RenderGroup " + plates + " 1", "Render " + arrow, "Render " + frame}));
  EXPECT_FLOAT_EQ(static_cast<RecordingObject*>(labels.m_p3DObject)->lastRenderMatrix.m[12], 0);
  // Backdrop and popup were both drawn, and the text callback ran just once for the two.
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].text, u"spoken");
  EXPECT_EQ(drawn[0].color, 0xFF000000u);

  // The world outlives the local screenshot, so its pointer is cleared before that object goes
  // away.
  world.m_pScreenshot = nullptr;
  shot.Unload();
  background.Unload();
  // Drops the popup's link to the local background before it goes out of scope, ahead of the
  // unloading in TearDown.
  popup.SetParts(parts);
}

}  // namespace
