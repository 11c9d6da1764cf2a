// The toolbar and the menubar: the size in the menubar's name, the list of items and their
// states, the layout with its rotation and centring, the scroll, the pointer, the menubar's
// buttons and the profile block. Names are "S<key>"; a character is 10 units wide.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ByteStream.h"
#include "GameFixture.h"
#include "HudFileWriter.h"
#include "InertiaPosition.h"
#include "NinePartFrame.h"
#include "RecordingObjects.h"
#include "ResultCodes.h"
#include "Toolbar.h"
#include "scene/3DContainer.h"

namespace {

// The menubar is 60 wide by its file name, and the text cursor starts 20 right of it, at 80. Sizes
// of the bar are not given here, so the tests see the default heights, 45 for texts and 90 for
// images. Only the red of the bar's colour is given as well; green and blue come out as 0.
const char kParams[] =
    "[MENUBAR]\n"
    "MENUBAR_TEXTURE_FILE_NAME = menubar.60x768.png\n"
    "BUTTON_WIDTH = 40\n"
    "OBJCTIF_BUTTON_POS_X = 30\nOBJCTIF_BUTTON_POS_Y = 100\n"
    "ZOOM_BUTTON_POS_X = 30\nZOOM_BUTTON_POS_Y = 200\n"
    "PAUSE_BUTTON_POS_X = 30\nPAUSE_BUTTON_POS_Y = 300\n"
    "[TOOLBAR]\n"
    "TOOLBAR_TEXT_SIZE_START_X = 20\nTOOLBAR_TEXT_SIZE_SEPARATOR_X = 40\n"
    "TOOLBAR_HEIGHT_SIMPLE_TEXTS_TEXT_COLOR_R = 255\nTOOLBAR_HEIGHT_SIMPLE_TEXTS_TEXT_COLOR_G = 255\n"
    "TOOLBAR_HEIGHT_SIMPLE_TEXTS_TEXT_COLOR_B = 255\n"
    "TOOLBAR_HEIGHT_SIMPLE_TEXTS_COLOR_R = 10\n"
    "TOOLBAR_HEIGHT_IMAGES_AND_TEXTS_TEXT_COLOR_R = 0\nTOOLBAR_HEIGHT_IMAGES_AND_TEXTS_TEXT_COLOR_G = 0\n"
    "TOOLBAR_HEIGHT_IMAGES_AND_TEXTS_TEXT_COLOR_B = 0\n";

// Packs the nine frame parts, the menubar and the two button pictures. Their content is just the
// word "png", since these tests look at names, layout and recorded calls and not at pixels. The
// parameter lets a test give the menubar another name.
PackerWriter ToolbarTextures(const std::string& menubar = "menubar.60x768.png") {
  PackerWriter packer;
  for (const char* part : {"up_left", "up", "up_right", "left", "body", "right", "bottom_left", "bottom", "bottom_right"})
    packer.Add(std::string("toolbar_") + part + ".png", "png");
  packer.Add(menubar, "png").Add("buttons.ingame.png", "png").Add("buttons.modes.png", "png");
  return packer;
}

// SetUp prepares the parameters and textures but does not load the toolbar. Tests that need its
// pieces call Load themselves; the others set the fields they depend on by hand.
class ToolbarTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    UseGameParams(kParams);
    OpenPacker(ToolbarTextures());
    toolbar.reset(new CToolbar(si));
    world.m_pToolbar = toolbar.get();
  }
  void TearDown() override {
    // The toolbar is unloaded, taken out of the world and destroyed before the base fixture takes
    // down the game it was built on.
    toolbar->Unload();
    world.m_pToolbar = nullptr;
    toolbar.reset();
    GameFixture::TearDown();
  }
  void Load() { ASSERT_EQ(toolbar->Load(), 0); }
  // Walks the list to the item at that place. Past the end it returns null, which some loops below
  // use as their stopping condition.
  ToolbarItem* Item(int index) {
    ListNode* n = toolbar->m_listItems.m_pFirst;
    for (int i = 0; n && i < index; ++i) n = n->pNext;
    return n ? static_cast<ToolbarItem*>(n->pValue) : nullptr;
  }
  // Gives one key for each item in list order, whatever the item's count, so it shows how the
  // layout has reordered them.
  std::vector<int> Keys() {
    std::vector<int> keys;
    for (ListNode* n = toolbar->m_listItems.m_pFirst; n; n = n->pNext)
      keys.push_back(static_cast<ToolbarItem*>(n->pValue)->m_nKey);
    return keys;
  }
  // Items of those keys, shown at once, laid out as wide as given.
  void Items(const std::vector<float>& widths) {
    // Key and place are both i. The width is overwritten after AddItem, which measures the name,
    // and phase 0 leaves the item settled, so the next Update changes neither its state nor its
    // phase.
    for (size_t i = 0; i < widths.size(); ++i) {
      toolbar->AddItem((int)i, 0, 0, nullptr, false);
      Item((int)i)->m_fTextWidth = widths[i];
      Item((int)i)->m_fPhase = 0;
    }
  }
  std::unique_ptr<CToolbar> toolbar;
};

TEST_F(ToolbarTest, LoadReadsTheMenubarSizeAndBuildsThePieces) {
  Load();
  EXPECT_EQ(toolbar->m_fMenubarWidth, 60.0f);
  // The window is 1024 wide; after the menubar and 40 units of margin, 924 remain for the items.
  EXPECT_EQ(toolbar->m_fAvailableWidth, 1024.0f - 60 - 40);
  EXPECT_EQ(toolbar->m_nHeightMode, TOOLBAR_MODE_TEXTS);
  // The colour is ARGB: full alpha, then the 10 from the parameters as 0A.
  EXPECT_EQ(toolbar->m_heights[0].nBarColor, 0xFF0A0000u);
  EXPECT_EQ(toolbar->m_nTextFadeColor, 0xFFFF0000u);
  EXPECT_EQ(toolbar->m_pButtonsObject->m_nGroupCount, 5u);
  EXPECT_NE(toolbar->m_pInertia, nullptr);
  // The bar and its frame sit centred on the band right of the menubar.
  EXPECT_EQ(toolbar->m_pBarObject->m_pMatrix->m[12], (1024 + 60) / 2.0f);
  // The bar is placed by its centre: half of its height of 45 above the bottom of the 768-unit
  // window.
  EXPECT_EQ(toolbar->m_pBarObject->m_pMatrix->m[13], 768 - 22.5f);
  EXPECT_EQ(toolbar->m_pFrame->m_fFrameWidth, 964.0f);
  // Six nodes under the root: the menubar, then the buttons 0 to 4.
  int nodes = 0;
  for (ListNode* n = toolbar->m_pRoot->m_listChildren.m_pFirst; n; n = n->pNext) ++nodes;
  EXPECT_EQ(nodes, 6);
  C3DContainer* pause = toolbar->m_pRoot->FindByType(eMenubarPause);
  ASSERT_NE(pause, nullptr);
  Vec3 at;
  // The world matrices are brought up to date from the root before the button's position is read;
  // its y is then the one given in the parameters.
  toolbar->m_pRoot->UpdateWorldMatrix();
  pause->GetPosition(&at);
  EXPECT_EQ(at.y, 300.0f);
  float hit[4];
  pause->GetHitRect(hit);
  EXPECT_EQ(hit[1], 22.0f);
  EXPECT_EQ(toolbar->Unload(), 0);
  EXPECT_EQ(toolbar->m_pRoot, nullptr);
}

// The textures are all packed under the names asked for, so the missing size in "menubar.png" is
// the one reason left for the failure, and the width stays 0.
TEST_F(ToolbarTest, LoadFailsWithoutASizeInTheMenubarsName) {
  UseGameParams("[MENUBAR]\nMENUBAR_TEXTURE_FILE_NAME = menubar.png\n");
  OpenPacker(ToolbarTextures("menubar.png"));
  EXPECT_EQ(toolbar->Load(), K_FAIL);
  EXPECT_EQ(toolbar->m_fMenubarWidth, 0.0f);
}

// The reverse of the test above: the size can be read from the name, but the frame parts and
// button pictures are absent.
TEST_F(ToolbarTest, LoadFailsWithoutItsTextures) {
  OpenPacker(PackerWriter().Add("menubar.60x768.png", "png"));
  EXPECT_EQ(toolbar->Load(), K_FAIL);
}

// Load has already chosen the texts mode, so asking for it again is refused just like the unknown
// mode 7. An accepted change also moves and resizes the bar and its frame: 90 high, with the
// centre at 768 - 45.
TEST_F(ToolbarTest, HeightModeChangesOnlyToAnotherMode) {
  Load();
  EXPECT_EQ(toolbar->SetHeightMode(TOOLBAR_MODE_TEXTS), K_FAIL);
  EXPECT_EQ(toolbar->SetHeightMode(7), K_FAIL);
  EXPECT_EQ(toolbar->SetHeightMode(TOOLBAR_MODE_IMAGES), 0);
  EXPECT_EQ(toolbar->GetBarHeight(), 90.0f);
  EXPECT_EQ(toolbar->m_pBarObject->m_pMatrix->m[13], 768 - 45.0f);
  EXPECT_EQ(toolbar->m_pFrame->m_fFrameHeight, 90.0f);
}

TEST_F(ToolbarTest, AddingTheSameKeyCountsIt) {
  Load();
  // Each picture is larger in one direction, so the item must keep the greater width and the
  // greater height separately: 50 from the second and 80 from the first.
  const Vec2 small = {30, 80}, wide = {50, 40};
  toolbar->AddItem(3, 1, 4, &small, true);
  toolbar->AddItem(3, 1, 4, &wide, true);
  toolbar->AddItem(5, 0, 0, &small, false);
  ASSERT_EQ(toolbar->m_nItemCount, 2);
  ToolbarItem* item = Item(0);
  EXPECT_EQ(item->m_nCount, 2u);
  // The last argument of AddItem decides this: with true the item fades in, with false it is shown
  // at once, like item 1 below.
  EXPECT_EQ(item->m_nState, eItemAppearing);
  EXPECT_EQ(item->m_fPictureWidth, 50.0f);
  EXPECT_EQ(item->m_fPictureHeight, 80.0f);
  EXPECT_EQ(item->m_fTextWidth, 60.0f);  // "2 x S3"
  EXPECT_EQ(Item(1)->m_nState, eItemShown);
  // Counts add up over the items: two of key 3 and one of key 5.
  EXPECT_EQ(toolbar->GetTotalCount(), 3);
  EXPECT_EQ(toolbar->FindItem(3, 0, 0), 0);  // not laid out yet
  EXPECT_EQ(toolbar->FindItem(9, 0, 0), 0);
  // In the pictures mode only the count is measured; a key past the strings is missing.
  toolbar->SetHeightMode(TOOLBAR_MODE_IMAGES);
  toolbar->AddItem(300, 0, 0, nullptr, false);
  toolbar->MeasureAll();
  EXPECT_EQ(item->m_fTextWidth, 40.0f);  // "2 x "
  // The replacement text has 23 characters of 10 units each.
  EXPECT_EQ(Item(2)->m_fTextWidth, 230.0f);  // "MISSING GAME STRING !!!"
}

// A removal first lowers the count, and the item itself goes when the last one is taken. In mode 0
// it is highlighted before it fades, in mode 1 it fades straight away, and without fade it leaves
// the list at once. The result is true when the key removed was the last thing in the list, even
// if its item is still fading. A state of -1 means that item 0 has left the list.
TEST_F(ToolbarTest, RemovingItemsTable) {
  struct Case {
    const char* name;
    BYTE shown;
    int mode;
    int kinds;      // items in the list, key 0 first
    DWORD count;    // of key 0
    bool fade;
    int key;
    bool result;
    int itemsAfter;
    int state;      // of key 0 when it stays
  };
  const Case cases[] = {
      {"an absent key", 1, 0, 2, 1, true, 9, false, 2, eItemShown},
      {"one of two objects", 1, 0, 2, 2, true, 0, false, 2, eItemShown},
      {"the last, highlighted first", 1, 0, 2, 1, true, 0, false, 2, eItemFound},
      {"the last, faded out", 1, 1, 2, 1, true, 0, false, 2, eItemFadingOut},
      {"the very last, faded", 1, 0, 1, 1, true, 0, true, 1, eItemFound},
      {"no fade: gone at once", 1, 0, 2, 1, false, 0, false, 1, -1},
      {"no fade, the very last", 1, 0, 1, 1, false, 0, true, 0, -1},
      {"hidden toolbar, single item: gone at once", 0, 0, 1, 1, true, 0, true, 0, -1},
      {"hidden toolbar, two items: faded", 0, 0, 2, 1, true, 0, false, 2, eItemFound},
  };
  for (const Case& c : cases) {
    toolbar->Clear();
    // SetHeightMode refuses the mode already set, so the mode is cleared first to let each case
    // choose its own, even the same as the case before.
    toolbar->m_nHeightMode = TOOLBAR_MODE_NONE;
    toolbar->SetHeightMode(c.mode);
    toolbar->m_bShown = c.shown;
    for (int k = 0; k < c.kinds; ++k) toolbar->AddItem(k, 0, 0, nullptr, false);
    // Starts at 1 because the loop above has already added key 0 once.
    for (DWORD n = 1; n < c.count; ++n) toolbar->AddItem(0, 0, 0, nullptr, false);
    // A scroll in progress is set up so that the absent key can show that RemoveItem resets it
    // even when it finds nothing.
    toolbar->m_fScroll = 5;
    toolbar->m_nScrollState = 1;
    EXPECT_EQ(toolbar->RemoveItem(c.key, 0, 0, c.fade), c.result) << c.name;
    EXPECT_EQ(toolbar->m_nItemCount, c.itemsAfter) << c.name;
    ToolbarItem* first = Item(0);
    if (c.state >= 0) {
      ASSERT_TRUE(first && first->m_nKey == 0) << c.name;
      EXPECT_EQ(first->m_nState, c.state) << c.name;
    } else if (first) {
      // An item is left, but key 0 must no longer be the first one.
      EXPECT_NE(first->m_nKey, 0) << c.name;
    }
    if (c.key == 9) {
      EXPECT_EQ(toolbar->m_fScroll, 0.0f) << c.name;
      EXPECT_EQ(toolbar->m_nScrollState, 0) << c.name;
    }
  }
}

// Taking one of two shortens "2 x S4", 60 units, to "S4", 20 units. The difference of 40 becomes
// the slide, and the phase starts again at 1 so that the gap closes gradually instead of jumping.
TEST_F(ToolbarTest, RemovingOneOfTwoSlidesTheShorterText) {
  toolbar->SetHeightMode(TOOLBAR_MODE_TEXTS);
  toolbar->AddItem(4, 0, 0, nullptr, false);
  toolbar->AddItem(4, 0, 0, nullptr, false);
  ToolbarItem* item = Item(0);
  item->m_fPhase = 0;
  EXPECT_FALSE(toolbar->RemoveItem(4, 0, 0, true));
  EXPECT_EQ(item->m_nCount, 1u);
  EXPECT_EQ(item->m_fTextWidth, 20.0f);
  EXPECT_EQ(item->m_fSlide, 40.0f);
  EXPECT_EQ(item->m_fPhase, 1.0f);
  // State 3 is the one in which the scroll returns to its start, as the scrolling test below
  // shows.
  EXPECT_EQ(toolbar->m_nScrollState, 3);
  // In the pictures mode the slide is the whole old text.
  toolbar->SetHeightMode(TOOLBAR_MODE_IMAGES);
  toolbar->AddItem(4, 0, 0, nullptr, false);
  toolbar->RemoveItem(4, 0, 0, true);
  EXPECT_EQ(item->m_fSlide, 40.0f);
}

// Each frame moves the phase by speed times factor times frame length. Appearing climbs to 1, and
// the other states fall to 0: 0.5 with factor 2 becomes 0.7, and with half a frame a shown item
// goes to 0.45. The flash leaves the factor out. A state that reaches its end hands over to the
// next one with phase 1, except fading out, which removes the item. Items found or fading out are
// not counted as live.
TEST_F(ToolbarTest, ItemStatesStepEachFrame) {
  struct Case {
    const char* name;
    int state;
    float phase, factor;
    double frame;
    int stateAfter;
    float phaseAfter;
    bool changed, live, gone;
  };
  const Case cases[] = {
      {"appearing", eItemAppearing, 0.5f, 1, 1, eItemAppearing, 0.6f, true, true, false},
      {"appearing at double speed", eItemAppearing, 0.5f, 2, 1, eItemAppearing, 0.7f, true, true, false},
      {"appeared", eItemAppearing, 0.95f, 1, 1, eItemShown, 1.0f, true, true, false},
      {"shown, settling", eItemShown, 0.5f, 1, 1, eItemShown, 0.4f, false, true, false},
      {"shown, half a frame", eItemShown, 0.5f, 1, 0.5, eItemShown, 0.45f, false, true, false},
      {"shown, settled", eItemShown, 0.05f, 1, 1, eItemShown, 0.0f, false, true, false},
      {"found", eItemFound, 0.5f, 1, 1, eItemFound, 0.4f, false, false, false},
      {"found, highlight over", eItemFound, 0.05f, 1, 1, eItemFadingOut, 1.0f, true, false, false},
      {"fading out", eItemFadingOut, 0.5f, 1, 1, eItemFadingOut, 0.4f, true, false, false},
      {"faded out", eItemFadingOut, 0.05f, 1, 1, -1, 0, true, false, true},
      {"flash ignores the factor", eItemFlash, 0.5f, 2, 1, eItemFlash, 0.4f, false, true, false},
      {"flash over", eItemFlash, 0.05f, 1, 1, eItemShown, 1.0f, true, true, false},
  };
  // All speeds are equal, so the differences between the rows come from the states and not from
  // the parameters.
  toolbar->m_fFadeInSpeed = toolbar->m_fRenderSpeed = toolbar->m_fHighlightSpeed = toolbar->m_fFadeOutSpeed = 0.1f;
  // The toolbar is not loaded in this test, so the limits its layout works with are set by hand.
  toolbar->m_nMaxVisible = 4;
  toolbar->m_fAvailableWidth = 900;
  toolbar->SetHeightMode(TOOLBAR_MODE_TEXTS);
  for (const Case& c : cases) {
    toolbar->Clear();
    toolbar->AddItem(1, 0, 0, nullptr, false);
    ToolbarItem* item = Item(0);
    item->m_nState = c.state;
    item->m_fPhase = c.phase;
    // A leftover slide is given to each item, to check below that it is cleared once a shown item
    // has settled.
    item->m_fSlide = 10;
    toolbar->m_fSpeedFactor = c.factor;
    si->m_dFrameFactor = c.frame;
    toolbar->Update();
    EXPECT_EQ(toolbar->m_bChanged != 0, c.changed) << c.name;
    EXPECT_EQ(toolbar->m_nLiveItems, c.live ? 1 : 0) << c.name;
    // Update has taken the item out of the list, so the pointer held here must not be read again.
    if (c.gone) {
      EXPECT_EQ(toolbar->m_nItemCount, 0) << c.name;
      continue;
    }
    EXPECT_EQ(item->m_nState, c.stateAfter) << c.name;
    EXPECT_NEAR(item->m_fPhase, c.phaseAfter, 1e-6) << c.name;
    if (c.stateAfter == eItemShown && c.phaseAfter == 0.0f) {
      EXPECT_EQ(item->m_fSlide, 0.0f) << c.name;
    }
  }
}

// An item is laid out if it still fits after those before it and the limit on their number is not
// reached. In the last row 400 and a gap of 40 leave no room for 600 within 924, so key 1 goes to
// the end of the list and key 2, needing 100, takes its place. The first item is laid out even
// when it is wider than the bar, but not when the limit is 0.
TEST_F(ToolbarTest, LayoutRotatesWhatDoesNotFit) {
  Load();  // available width 924, the cursor starts at 80, gaps of 40
  struct Case {
    const char* name;
    std::vector<float> widths;
    DWORD maxVisible;
    std::vector<int> visible;  // keys laid out, in list order after the frame
    std::vector<int> order;
  };
  const Case cases[] = {
      {"all fit", {100, 100, 100}, 8, {0, 1, 2}, {0, 1, 2}},
      {"none laid out", {100, 100}, 0, {}, {0, 1}},
      {"the most laid out", {100, 100, 100}, 2, {0, 1}, {0, 1, 2}},
      {"the first always", {2000, 100}, 8, {0}, {0, 1}},
      {"one that does not fit goes behind", {400, 600, 100}, 8, {0, 2}, {0, 2, 1}},
  };
  for (const Case& c : cases) {
    toolbar->Clear();
    Items(c.widths);
    toolbar->m_nMaxVisible = c.maxVisible;
    toolbar->Update();
    std::vector<int> visible;
    for (int i = 0; Item(i); ++i)
      if (Item(i)->m_bVisible) visible.push_back(Item(i)->m_nKey);
    EXPECT_EQ(visible, c.visible) << c.name;
    EXPECT_EQ(Keys(), c.order) << c.name;
    // FindItem answers 1 for an item that is laid out, where it gave 0 for one that was not.
    for (int key : c.visible) EXPECT_EQ(toolbar->FindItem(key, 0, 0), 1) << c.name;
  }
}

// An offset is subtracted from the position, so a negative one moves an item right and a positive
// one left. Centring gives the whole row the same offset, while a fading item moves just those
// behind it.
TEST_F(ToolbarTest, CentringAndClosingTheGapOfAFadingItem) {
  Load();
  Items({100, 200, 100});
  toolbar->m_nMaxVisible = 8;
  toolbar->m_bCentred = 1;
  toolbar->Update();
  // Used 100 + 200 + 100 and three gaps: (904 - (520 - 40)) / 2 = 212 to the right.
  EXPECT_EQ(Item(0)->m_fOffset, -212.0f);
  EXPECT_EQ(Item(2)->m_fOffset, -212.0f);
  toolbar->m_bCentred = 0;
  Item(1)->m_nState = eItemFadingOut;
  // Update first lowers this phase by 0.1 to 0.4, so 0.6 of the width of 200 has gone. With the
  // gap of 40 the offset is 160.
  Item(1)->m_fPhase = 0.5f;
  toolbar->m_fFadeOutSpeed = 0.1f;
  toolbar->Update();
  // The items behind it move left by its faded part and its gap.
  EXPECT_NEAR(Item(2)->m_fOffset, 0.6f * 200 + 40, 1e-3);
  EXPECT_EQ(Item(0)->m_fOffset, 0.0f);
}

// The scroll goes through four states: 0 waits at the start, 1 moves to the limit, 2 is entered at
// the limit, and 3 leads back to the start. The limit is the available width less the item's
// width, -76 here.
TEST_F(ToolbarTest, AFirstItemWiderThanTheBarScrollsByItself) {
  Load();
  Items({1000});  // 76 past the 924 available
  toolbar->m_nMaxVisible = 8;
  const float limit = 924 - 1000;
  int frames = 0;
  auto frameUntil = [&](int state) {
    // The frame cap ends the loop if the state never comes, so a broken scroll fails the checks
    // instead of hanging the test. frames keeps counting over all the calls.
    while (toolbar->m_nScrollState != state && frames < 1000) {
      toolbar->Update();
      ++frames;
    }
  };
  frameUntil(1);
  // The wait at the start lasts 101 updates before the scroll begins to move.
  EXPECT_EQ(frames, 101);
  frameUntil(2);
  EXPECT_EQ(toolbar->m_fScroll, limit);
  frameUntil(3);
  frameUntil(0);
  EXPECT_EQ(toolbar->m_fScroll, 0.0f);
  // No automatic scroll while dragging, nor for an item that fits.
  toolbar->m_nScrollState = 1;
  toolbar->m_bDragging = 1;
  toolbar->Update();
  EXPECT_EQ(toolbar->m_fScroll, 0.0f);
}

// A press on the bar begins a drag, moves shift the scroll by the pointer's x, and the release
// lets it ease back. The menubar counts as part of the bar for IsOnBar, but a press there does not
// begin a drag.
TEST_F(ToolbarTest, DragAndReleaseOnTheBar) {
  Load();
  Items({1000});
  toolbar->m_nMaxVisible = 8;
  // The bar's band is the bottom 45 units right of the menubar.
  EXPECT_EQ(toolbar->IsOnBar(30, 100), 0);
  EXPECT_EQ(toolbar->IsOnBar(300, 750), 0);
  EXPECT_EQ(toolbar->IsOnBar(300, 700), K_FAIL);
  EXPECT_EQ(toolbar->OnPointerDown(300, 700), K_FAIL);
  EXPECT_EQ(toolbar->OnPointerDown(30, 750), K_FAIL);
  EXPECT_EQ(toolbar->OnPointerDown(300, 740), 0);
  EXPECT_EQ(toolbar->m_bDragging, 1);
  const Vec3 delta = {-150, 0, 0};
  // Once dragging, a move anywhere belongs to the bar.
  EXPECT_EQ(toolbar->OnPointerMove(150, 300, &delta), 0);
  // The drag is not stopped at the limit: -150 lies well past the -76 at which the item's end
  // meets the bar's.
  EXPECT_EQ(toolbar->m_fScroll, -150.0f);
  EXPECT_EQ(toolbar->OnPointerUp(150, 300), 0);
  EXPECT_EQ(toolbar->m_bDragging, 0);
  EXPECT_EQ(toolbar->m_fRelease, 1.0f);
  // Released past its end, the scroll eases back to the limit as the release falls.
  toolbar->Update();
  EXPECT_NEAR(toolbar->m_fRelease, 0.9f, 1e-6);
  // The first frame covers a tenth of the way from -150 to -76, that is 7.4, and arrives at
  // -142.6.
  EXPECT_NEAR(toolbar->m_fScroll, -150 + 0.1f * (-76 + 150), 1e-3);
  // About nine more frames bring the release from 0.9 to 0; the rest make sure it stays there and
  // the scroll rests at the limit.
  for (int i = 0; i < 12; ++i) toolbar->Update();
  EXPECT_EQ(toolbar->m_fRelease, 0.0f);
  EXPECT_NEAR(toolbar->m_fScroll, -76.0f, 1e-3);
  // The drag is over, so the same kind of event above the band is no longer taken by the bar.
  EXPECT_EQ(toolbar->OnPointerUp(300, 300), K_FAIL);
  EXPECT_EQ(toolbar->OnPointerMove(300, 300, &delta), K_FAIL);
}

// A click counts when press and release fall on the same button. The toolbar does not carry out
// the action itself but asks the world for it, and the recording world notes the request.
// Developer mode turns the zoom button into the solver, even when the zoom is locked.
TEST_F(ToolbarTest, MenubarClicksAskTheWorld) {
  Load();
  toolbar->RenderMenubar();
  struct Case {
    const char* name;
    float pressY, y;
    bool developer, locked;
    HRESULT result;
    const char* request;
  };
  const Case cases[] = {
      {"objective", 100, 105, false, false, 0, "ShowLevelText"},
      {"zoom", 200, 200, false, false, 0, "ToggleZoom"},
      {"zoom in developer mode solves", 200, 200, true, false, 0, "OnSolve"},
      {"locked zoom does nothing", 200, 200, false, true, 0, ""},
      {"locked zoom in developer mode solves", 200, 200, true, true, 0, "OnSolve"},
      {"pause", 300, 300, false, false, 0, "Pause"},
      {"pressed on another button", 100, 300, false, false, K_FAIL, ""},
      {"between the buttons", 150, 150, false, false, K_FAIL, ""},
  };
  TestLevel* level = AddLevel();
  level->GiveParams(1);
  world.m_nCurrentLevel = 0;
  for (const Case& c : cases) {
    world.requests.clear();
    data->m_bDeveloperMode = c.developer;
    // A largest zoom of 1 leaves nothing to zoom into, which is what locks the button; with 2 it
    // works.
    data->m_fMaxZoomRefRatio = c.locked ? 1.0f : 2.0f;
    world.m_nLevelTextIndex = 4;
    // The text index and the zoom limit decide which form of each button is visible, so the
    // buttons are updated after both are set and before the click.
    toolbar->UpdateMenubarButtons();
    si->m_fMousePressX = si->m_fMouseX = 30;
    si->m_fMousePressY = c.pressY;
    si->m_fMouseY = c.y;
    EXPECT_EQ(toolbar->OnMenubarClick(), c.result) << c.name;
    // Cases that should ask for nothing compare with an empty text, including the locked zoom,
    // which takes the click and returns 0 all the same.
    EXPECT_EQ(world.requests.empty() ? std::string() : world.requests.back(), c.request) << c.name;
  }
  // The inactive objective takes the click and does nothing.
  world.requests.clear();
  LevelText none = {-1, 1, 0, 0};
  // An index of -1 stands for no level text. The buttons swap through this call, without
  // UpdateMenubarButtons being called here.
  world.SetLevelTextIndex(none);
  EXPECT_FALSE(toolbar->m_pRoot->FindByType(eMenubarObjective)->IsVisible());
  EXPECT_TRUE(toolbar->m_pRoot->FindByType(eMenubarObjectiveInactive)->IsVisible());
  si->m_fMousePressY = si->m_fMouseY = 100;
  EXPECT_EQ(toolbar->OnMenubarClick(), 0);
  EXPECT_TRUE(world.requests.empty());
}

// The same two items are drawn first as names and then as pictures. Key 3 was added twice and
// shows its count; key 5 is made a found item to check its highlight.
TEST_F(ToolbarTest, ItemsDrawnByNameOrPicture) {
  Load();
  data->m_fToolbarFontWidth = 1;
  data->m_fToolbarFontHeight = 1;
  toolbar->AddItem(3, 0, 1, nullptr, false);
  toolbar->AddItem(3, 0, 1, nullptr, false);
  toolbar->AddItem(5, 0, 2, nullptr, false);
  toolbar->m_nMaxVisible = 8;
  toolbar->Update();
  // Phase 0 removes any fading effect, so this item is printed in the plain text colour.
  Item(0)->m_fPhase = 0;
  Item(1)->m_nState = eItemFound;
  Item(1)->m_fPhase = 0.5f;
  font->printed.clear();
  toolbar->RenderItems();
  ASSERT_EQ(font->printed.size(), 2u);
  EXPECT_EQ(font->printed[0].text, u"2 x S3");
  // Centred on its width from the cursor at 80, the bar's middle line.
  EXPECT_EQ(font->printed[0].position.x, 80 + 30.0f);
  EXPECT_EQ(font->printed[0].position.y, 768 - 0.5f - 22.5f + 10);
  EXPECT_EQ(font->printed[0].color, 0xFFFFFFFFu);
  EXPECT_EQ(font->printed[0].flags, 3u);
  // Half way from white to red, each channel on its own: no channel wraps.
  EXPECT_EQ(font->printed[1].color, 0xFFFF7F7Fu);
  EXPECT_EQ(font->printed[1].text, u"S5");

  // Pictures: the count, then group 1 of the scene's display object at the cursor.
  TestLevel* scene = AddLevel();
  // Three groups are made, 0 to 2, so the pictures 1 and 2 of the two items both exist.
  ASSERT_EQ(scene->m_p3DObject->Create(3, 12, 12), 0);
  toolbar->SetHeightMode(TOOLBAR_MODE_IMAGES);
  Item(0)->m_fPictureWidth = 50;
  font->printed.clear();
  renderer->drawCalls.clear();
  toolbar->RenderItems();
  // An item with a count of 1 has no count to print, so one text stands for two items.
  ASSERT_EQ(font->printed.size(), 1u);
  EXPECT_EQ(font->printed[0].text, u"2 x ");
  auto* display = static_cast<RecordingObject*>(scene->m_p3DObject);
  ASSERT_EQ(renderer->drawCalls.size(), 2u);
  EXPECT_EQ(renderer->drawCalls[0], "RenderGroup " + display->tag + " 1");
  // A picture group past the model's groups, or a level that is not a scene, is not drawn.
  Item(1)->m_wPicture = 9;
  TestLevel* game = AddLevel(eTypeLevelShoot);
  ASSERT_EQ(game->m_p3DObject->Create(3, 12, 12), 0);
  Item(0)->m_wLevel = 1;
  renderer->drawCalls.clear();
  toolbar->RenderItems();
  EXPECT_TRUE(renderer->drawCalls.empty());
}

// Index 99 lies past the strings and prints a replacement text, which differs from the one used
// for items with a missing name.
TEST_F(ToolbarTest, MessagePrintedInTheBar) {
  Load();
  toolbar->RenderMessage(2);
  toolbar->RenderMessage(99);
  ASSERT_EQ(font->printed.size(), 2u);
  EXPECT_EQ(font->printed[0].text, u"S2");
  EXPECT_EQ(font->printed[1].text, u"MISSING STRING !!!");
  EXPECT_EQ(font->printed[0].flags, 4u);
  EXPECT_EQ(font->printed[0].position.x, 0.0f);
}

// The list, the limits, the speed factor and the mode come back from the profile, with each item's
// state and phase. The scroll starts again at 0, and no item is marked as laid out until the next
// update.
TEST_F(ToolbarTest, ProfileKeepsTheListButNotItsLayout) {
  Load();
  // Key 3 belongs to level 1, and Read refuses a level the world does not have, so two levels are
  // needed.
  AddLevel();
  AddLevel();
  toolbar->AddItem(3, 1, 2, nullptr, true);
  toolbar->AddItem(4, 0, 5, nullptr, false);
  toolbar->m_nMaxVisible = 5;
  toolbar->m_bCentred = 1;
  toolbar->m_fSpeedFactor = 2;
  toolbar->SetHeightMode(TOOLBAR_MODE_IMAGES);
  toolbar->Update();
  Item(1)->m_nState = eItemFlash;
  Item(1)->m_fPhase = 0.25f;
  ByteStream saved;
  ASSERT_EQ(toolbar->Write(&saved), 0);
  // The block has 18 bytes of its own and 44 for each item, 106 in all for these two.
  EXPECT_EQ(saved.Bytes().size(), 18u + 2 * 44);

  CToolbar copy(si);
  // The copy is not loaded, so the height of the images mode is set by hand. The scroll is given a
  // value to show that Read clears it.
  copy.m_heights[1].fSize = 90;
  copy.m_fScroll = 4;
  ASSERT_EQ(copy.Read(&saved), 0);
  EXPECT_EQ(copy.m_nItemCount, 2);
  EXPECT_EQ(copy.m_nMaxVisible, 5u);
  EXPECT_EQ(copy.m_bCentred, 1);
  EXPECT_EQ(copy.m_fSpeedFactor, 2.0f);
  EXPECT_EQ(copy.m_nHeightMode, TOOLBAR_MODE_IMAGES);
  EXPECT_EQ(copy.m_fScroll, 0.0f);
  const ToolbarItem* second = static_cast<ToolbarItem*>(copy.m_listItems.m_pLast->pValue);
  EXPECT_EQ(second->m_nState, eItemFlash);
  EXPECT_EQ(second->m_fPhase, 0.25f);
  EXPECT_EQ(second->m_wPicture, 5);
  EXPECT_EQ(second->m_bVisible, 0);
  ByteStream again;
  copy.m_nHeightMode = TOOLBAR_MODE_IMAGES;
  ASSERT_EQ(copy.Write(&again), 0);
  copy.Clear();
}

// A valid block of one item is the base, and each refused block changes one value: mode 2 comes
// right after the two known ones, level 1 after the one level added, and the huge count promises
// items that the stream does not hold. A refused block must leave the list empty.
TEST_F(ToolbarTest, ProfileBlocksItCannotHoldAreRefused) {
  AddLevel();
  struct Case {
    const char* name;
    ToolbarProfileSpec want;
    HRESULT result;
    int items;
  };
  ToolbarProfileSpec one;
  one.items.resize(1);
  ToolbarProfileSpec mode = one;
  mode.heightMode = 2;
  ToolbarProfileSpec level = one;
  level.items[0].level = 1;
  ToolbarProfileSpec many = one;
  many.count = 0xFFFFFFFF;
  const Case cases[] = {
      {"one item", one, 0, 1},
      {"a height mode that is none", mode, K_FAIL, 0},
      {"a level the world does not have", level, K_FAIL, 0},
      {"more items than the stream", many, K_FAIL, 0},
  };
  for (const Case& c : cases) {
    CToolbar read(si);
    ByteStream in(ToolbarProfileBytes(c.want));
    EXPECT_EQ(read.Read(&in), c.result) << c.name;
    EXPECT_EQ(read.m_nItemCount, c.items) << c.name;
    read.Clear();
  }
  const std::string bytes = ToolbarProfileBytes(one);
  // Each shorter length is tried, from no bytes at all to one byte missing, so a cut inside any
  // field has to be noticed.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    CToolbar read(si);
    ByteStream in(bytes.substr(0, cut));
    EXPECT_EQ(read.Read(&in), K_FAIL) << cut;
    read.Clear();
  }
  CToolbar full(si);
  full.AddItem(1, 0, 0, nullptr, false);
  // The whole block would be 18 + 44 = 62 bytes. A limit of 3 stops the stream in the block's own
  // fields, 20 and 40 inside the item, and Write must report each failure.
  for (size_t limit : {3, 20, 40}) {
    ByteStream out;
    out.writeLimit = limit;
    EXPECT_EQ(full.Write(&out), K_FAIL) << limit;
  }
  full.Clear();
}

}  // namespace
