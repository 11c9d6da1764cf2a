// A page's layout: the frames sized to the widest texts, each row placed under the last with
// the spacing, pairs and triples side by side, the column centred; the nodes' ids, places and
// hit rectangles, their icons, shadows, slider segments and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CaseNames.h"
#include "DialogFixture.h"
#include "render/3DEngine.h"

namespace {

// What one node of a page should be: its id, world position and hit half extents.
struct PlacedNode {
  // The id a click reports, which can differ from the row's text id when the row names a button
  // id.
  DWORD id;
  float x, y;
  // Half extents, so a frame 112 wide gives 56.
  float hw, hh;
};

struct LayoutCase {
  const char* name;
  std::vector<MenuItem> items;
  std::map<int, std::u16string> texts;
  // Line width in font units, 0 on pages without wrapped rows; 160 / 16 gives ten characters.
  WORD wrapWidth;
  // Least number of lines a wrapped row makes room for: "ONE" with 3 gives 3 x 24 + 21.6 = 93.6.
  WORD lineCount;
  // Frame sizes shared by the whole page. With no text row the text frame shrinks to its border,
  // 48 x 21.6. A slider row is 47 x 5 + 80 for MUSIC + 48 = 363 wide and 3 x 13 + 21.6 = 60.6
  // high.
  float textWidth, textHeight;
  // Width follows the widest button label, as in 4 x 16 + 48 = 112 for PLAY. A mode row on the
  // page makes both frames equally wide, so BACK gets 176 as well.
  float buttonWidth, buttonHeight;
  // In the order of the items, one node for each. Side by side rows share a y, and a third row in
  // a layout of pairs starts a new line on the left, at 469.
  std::vector<PlacedNode> nodes;
};

// The menu font is 16 x 24, the border ratio 3 (48 more units of width), the height ratio 1.8
// (a button frame 43.2 high, a text frame 21.6 more than its text), rows 0.04 x 768 = 30.72
// apart, the column centred on 384.
const LayoutCase kLayouts[] = {
    {"one button", {Row(0, MENU_ITEM_BUTTON)}, {{0, u"PLAY"}}, 0, 1, 48, 21.6f, 112, 43.2f,
     {{0, 512, 384, 56, 21.6f}}},
    {"a text and two buttons",
     {Row(16, MENU_ITEM_TEXT), Row(58, MENU_ITEM_BUTTON), Row(59, MENU_ITEM_BUTTON)},
     {{16, u"HELLO THERE"}, {58, u"YES"}, {59, u"NO"}},
     0,
     1,
     224,
     45.6f,
     96,
     43.2f,
     {{16, 512, 309.48f, 112, 22.8f}, {58, 512, 384.6f, 48, 21.6f}, {59, 512, 458.52f, 48, 21.6f}}},
    {"mode buttons give every frame one width",
     {Row(8, MENU_ITEM_MODE), Row(13, MENU_ITEM_BUTTON)},
     {{8, u"NEW GAME"}, {13, u"BACK"}},
     0,
     1,
     176,
     45.6f,
     176,
     43.2f,
     {{8, 512, 346.44f, 88, 22.8f}, {13, 512, 421.56f, 88, 21.6f}}},
    // The track is 47 slider half widths, the row three slider half heights.
    {"a slider", {Row(35, MENU_ITEM_SLIDER)}, {{35, u"MUSIC"}}, 0, 1, 363, 60.6f, 48, 43.2f,
     {{35, 512, 384, 181.5f, 30.3f}}},
    {"pairs",
     {Row(62, MENU_ITEM_BUTTON, 0, 2), Row(63, MENU_ITEM_BUTTON, 0, 2), Row(64, MENU_ITEM_BUTTON, 0, 2)},
     {{62, u"EN"}, {63, u"FR"}, {64, u"ES"}},
     0,
     1,
     48,
     21.6f,
     80,
     43.2f,
     {{62, 469, 347.04f, 40, 21.6f}, {63, 555, 347.04f, 40, 21.6f}, {64, 469, 420.96f, 40, 21.6f}}},
    {"triples",
     {Row(1, MENU_ITEM_BUTTON, 0, 3), Row(2, MENU_ITEM_BUTTON, 0, 3), Row(3, MENU_ITEM_BUTTON, 0, 3)},
     {{1, u"AB"}, {2, u"CD"}, {3, u"EF"}},
     0,
     1,
     48,
     21.6f,
     80,
     43.2f,
     {{1, 412, 384, 40, 21.6f}, {2, 512, 384, 40, 21.6f}, {3, 612, 384, 40, 21.6f}}},
    // Wrapped to ten characters: "ONE TWO" and "THREE FOUR".
    {"a wrapped item", {Row(27, MENU_ITEM_WRAPPED)}, {{27, u"ONE TWO THREE FOUR"}}, 160, 2, 208, 69.6f, 48, 43.2f,
     {{27, 512, 384, 104, 34.8f}}},
    {"a wrapped item at least its line count high", {Row(27, MENU_ITEM_WRAPPED)}, {{27, u"ONE"}}, 160, 3, 96, 93.6f,
     48, 43.2f, {{27, 512, 384, 48, 46.8f}}},
    {"an offset row and a button id",
     {Row(4, MENU_ITEM_BUTTON, 0, 0, 0, 0, 10.0f, 52)},
     {{4, u"PLAY"}},
     0,
     1,
     48,
     21.6f,
     112,
     43.2f,
     {{52, 512, 394, 56, 21.6f}}},
};

class DialogLayoutTest : public DialogFixture, public testing::WithParamInterface<LayoutCase> {};

// Sizes come first, then places, because a wrong frame size shifts the rows too and is easier to
// see at its source.
TEST_P(DialogLayoutTest, FramesPlacesAndHitRectangles) {
  const LayoutCase& c = GetParam();
  dialog->items = c.items;
  dialog->texts = c.texts;
  dialog->wrapWidth = c.wrapWidth;
  dialog->lineCount = c.lineCount;
  ASSERT_EQ(dialog->Show(5), 0);
  EXPECT_EQ(dialog->m_nDialogId, 5);
  // Compared with a tolerance, since sizes such as 24 x 1.8 = 43.2 have no exact float.
  EXPECT_NEAR(dialog->m_pTextFrame->m_fFrameWidth, c.textWidth, 1e-3);
  EXPECT_NEAR(dialog->m_pTextFrame->m_fFrameHeight, c.textHeight, 1e-3);
  EXPECT_NEAR(dialog->m_pButtonFrame->m_fFrameWidth, c.buttonWidth, 1e-3);
  EXPECT_NEAR(dialog->m_pButtonFrame->m_fFrameHeight, c.buttonHeight, 1e-3);
  // Fatal on purpose: the loop below indexes both lists by the same i. The table's rows have no
  // shadows, which would add children here.
  ASSERT_EQ(Children(Column()).size(), c.nodes.size());
  for (size_t i = 0; i < c.nodes.size(); ++i) {
    const PlacedNode& want = c.nodes[i];
    SCOPED_TRACE("node " + std::to_string(want.id));
    C3DContainer* node = Children(Column())[i];
    EXPECT_EQ(node->GetType(), want.id);
    EXPECT_EQ(node->GetClassFlags(), CONTAINER_CLASS_OBJECT);
    EXPECT_NEAR(node->m_vWorldPos.x, want.x, 1e-3);
    EXPECT_NEAR(node->m_vWorldPos.y, want.y, 1e-3);
    float hit[4];
    node->GetHitRect(hit);
    // Entries 0 and 2 are the horizontal reaches and 1 and 3 the vertical ones; equal pairs mean
    // the rectangle is centred on the node.
    EXPECT_NEAR(hit[0], want.hw, 1e-3);
    EXPECT_NEAR(hit[1], want.hh, 1e-3);
    EXPECT_NEAR(hit[2], want.hw, 1e-3);
    EXPECT_NEAR(hit[3], want.hh, 1e-3);
    // Each row shows its frame's mesh, and its text centred at the menu font size.
    const bool button = c.items[i].m_nKind == MENU_ITEM_BUTTON;
    // Only MENU_ITEM_BUTTON uses the button frame; text, mode, slider and wrapped rows share the
    // text frame.
    EXPECT_EQ(static_cast<C3DContainerObject*>(node)->GetObject(),
              (button ? dialog->m_pButtonFrame : dialog->m_pTextFrame)->m_pFrameObject);
    C3DContainerText* label = Label(node);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->m_wFlags, TEXT_CENTER_X | TEXT_CENTER_Y);
    EXPECT_EQ(label->m_fScaleX, 16.0f);
    EXPECT_EQ(label->m_fScaleY, 24.0f);
    EXPECT_EQ(label->m_pUserData, (void*)&world);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, DialogLayoutTest, testing::ValuesIn(kLayouts), NameOfCase());

using DialogPageTest = DialogFixture;

// Counts the nodes linked into the engine's own list, whether visible or not, so leftovers from an
// earlier page show up.
int ListedContainers(C3DEngine* engine) {
  int n = 0;
  for (const ListNode* node = engine->m_listContainer.m_pFirst; node; node = node->pNext) ++n;
  return n;
}

TEST_F(DialogPageTest, AWrappedTextKeepsItsLineFeedsAndWidth) {
  dialog->items = {Row(27, MENU_ITEM_WRAPPED)};
  dialog->texts = {{27, u"ONE TWO THREE FOUR"}};
  dialog->wrapWidth = 160;
  ASSERT_EQ(dialog->Show(0), 0);
  C3DContainerText* label = Label(Node(27));
  // The break replaces the space between TWO and THREE: "ONE TWO THREE" would need 13 characters
  // where ten fit.
  EXPECT_EQ(Text(label), u"ONE TWO\nTHREE FOUR");
  // The label's tag carries the wrap width, so the text can be wrapped again later to the same
  // width.
  EXPECT_EQ(label->GetTag(), 160);
}

TEST_F(DialogPageTest, AnEmptyPageCentresOnTheTextScaleAndShowsItsNavigationOnly) {
  dialog->nav = {NAV_CLOSE};
  ASSERT_EQ(dialog->Show(3), 0);
  EXPECT_TRUE(Children(Column()).empty());
  EXPECT_EQ(Column()->m_vWorldPos.x, 0.0f);
  // With no rows to spread, the column's own y is the centre, 768 / 2.
  EXPECT_EQ(Column()->m_vWorldPos.y, 384.0f);
  const std::vector<C3DContainer*> root = Children(dialog->m_pItems);
  // Two children only: the navigation button that was asked for hangs under the page's root, and
  // the others do not.
  ASSERT_EQ(root.size(), 2u);
  EXPECT_EQ(root[1]->GetType(), (DWORD)NAV_CLOSE);
  EXPECT_TRUE(root[1]->IsVisible());
  EXPECT_EQ(root[1]->m_vWorldPos.x, 944.0f);
  EXPECT_EQ(root[1]->m_vWorldPos.y, 688.0f);
  // The previous button has a node even so; it is merely hidden.
  EXPECT_FALSE(dialog->NavButtonOf(NAV_PREV)->m_pNode->IsVisible());
}

TEST_F(DialogPageTest, WithoutBothFramesOnlyTheIdChanges) {
  dialog->items = {Row(0, MENU_ITEM_BUTTON)};
  dialog->m_pTextFrame->Release();
  delete dialog->m_pTextFrame;
  // Nulled after the delete so that Show sees a missing frame and not a dangling pointer.
  dialog->m_pTextFrame = nullptr;
  // Any value other than -1 will do, to show that Show resets the result even when it then gives
  // up.
  dialog->m_nResult = 6;
  EXPECT_EQ(dialog->Show(4), (HRESULT)0x80000001);
  EXPECT_EQ(dialog->m_nDialogId, 4);
  EXPECT_EQ(dialog->m_nResult, -1);
  // The id and the result are written before the frames are checked, but no node is built.
  EXPECT_EQ(dialog->m_pItems, nullptr);
}

TEST_F(DialogPageTest, AnotherPageReplacesTheRowsButKeepsTheNavigationRow) {
  dialog->items = {Row(10, MENU_ITEM_BUTTON), Row(11, MENU_ITEM_BUTTON)};
  dialog->nav = {NAV_PREV, NAV_CLOSE};
  ASSERT_EQ(dialog->Show(1), 0);
  // Both pages have two plain buttons, so an equal count later means the old rows were freed and
  // the navigation nodes reused, not made again.
  const int first = ListedContainers(renderer);
  dialog->items = {Row(12, MENU_ITEM_BUTTON), Row(13, MENU_ITEM_BUTTON)};
  dialog->nav = {NAV_NEXT};
  ASSERT_EQ(dialog->Show(2), 0);
  EXPECT_EQ(ListedContainers(renderer), first);
  EXPECT_EQ(Node(10), nullptr);
  EXPECT_NE(Node(12), nullptr);
  for (int id : {NAV_PREV, NAV_CLOSE, NAV_NEXT, NAV_NEXT_CLOSE}) {
    C3DContainerObject* nav = dialog->NavButtonOf(id)->m_pNode;
    ASSERT_NE(nav, nullptr);
    // The first page's previous and close must be hidden again, although their nodes live on.
    EXPECT_EQ(nav->IsVisible(), id == NAV_NEXT) << id;
  }
}

TEST_F(DialogPageTest, SliderSegmentsGrowAndLightUpToTheValue) {
  dialog->items = {Row(35, MENU_ITEM_SLIDER)};
  dialog->texts = {{35, u"MUSIC"}};
  dialog->sliderValue = 0.35f;
  ASSERT_EQ(dialog->Show(4), 0);
  C3DContainer* slider = Node(35);
  // Label and track are centred together: the label moves left by half the track, 11 x 20 / 2 =
  // 110, and the track right by half the label.
  EXPECT_EQ(Label(slider)->m_vWorldPos.x, 512.0f - 110.0f);
  for (int j = 0; j < 11; ++j) {
    SCOPED_TRACE(j);
    auto* segment = static_cast<C3DContainerObject*>(Node(36000 + j));
    ASSERT_NE(segment, nullptr);
    // Vertical scale of segment j, growing from 0.25 at the first to 0.25 + 0.75 x 10 / 11, about
    // 0.93, at the last.
    const float k = 0.25f + 0.75f * j / 11;
    // The label is 80 wide: the track starts 40 units right of 16 half widths.
    EXPECT_NEAR(segment->m_vWorldPos.x, 512 + 5 * (4 * j - 16) + 40, 1e-3);
    // The shift makes up for the scale: 13 x (0.85 - k) plus the half height 13 x k is 11.05 for
    // any k, so the segments share one edge at 395.05 and grow away from it.
    EXPECT_NEAR(segment->m_vWorldPos.y, 384 + 13 * (0.85f - k), 1e-3);
    EXPECT_NEAR(segment->m_matLocal.m[5], k, 1e-6);
    EXPECT_EQ(segment->GetObject(), dialog->m_pSliderQuad);
    EXPECT_EQ(segment->GetColor(), j <= 4 ? 0xFFFFFFFFu : 0xFF7F7F7Fu);
  }
  // Below zero not even segment 0 lights up.
  dialog->sliderValue = -1.0f;
  ASSERT_EQ(dialog->Show(4), 0);
  for (int j = 0; j < 11; ++j) EXPECT_EQ(Node(36000 + j)->GetColor(), 0xFF7F7F7Fu) << j;
}

TEST_F(DialogPageTest, IconsAreNodesOfTheirOwnBesideAndInsideTheFrame) {
  // Icon 1 a greyed button, icon 3 a picture, icon 4 a button.
  const int icons = MENU_ICON_1 | (MENU_ICON_1 << 4) | (MENU_ICON_1 << 8) | MENU_ICON_3 | MENU_ICON_4 | (MENU_ICON_4 << 4);
  dialog->items = {Row(8, MENU_ITEM_MODE, MENU_STATE_NORMAL, 0, icons)};
  dialog->texts = {{8, u"NEW GAME"}};
  ASSERT_EQ(dialog->Show(2), 0);
  EXPECT_EQ(dialog->iconFrames, (std::vector<std::string>{"1 of 8", "4 of 8", "8 of 8"}));
  // The text frame is 176 x 45.6; the small border is 0.15 x the frame border of 16.
  const float hw = 88, hh = 22.8f;
  struct Icon {
    // The icon's flag above the row's id: flag 8 on row 8 gives 0x80008, so one number tells both
    // which icon and which row was clicked.
    DWORD id;
    // A half of 0 marks an icon that is only a picture: its hit rectangle is empty and clicks go
    // to the frame behind.
    float x, y, half;
    DWORD color;
  };
  const Icon expected[] = {
      {0x10008, 512 - (0.0488f * 1024 + hw), 384, 32, 0xFF7F7F7F},
      {0x40008, 512 - (hw - 2.4f), 384 - 0.85f * hh, 0, 0xFFFFFFFF},
      {0x80008, 512 + (hw - 2.4f), 384 - 0.85f * hh, 32, 0xFFFFFFFF},
  };
  for (const Icon& icon : expected) {
    SCOPED_TRACE(icon.id);
    auto* node = static_cast<C3DContainerObject*>(Node(icon.id));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetObject(), dialog->m_pItemQuads);
    EXPECT_NEAR(node->m_vWorldPos.x, icon.x, 1e-3);
    EXPECT_NEAR(node->m_vWorldPos.y, icon.y, 1e-3);
    float hit[4];
    node->GetHitRect(hit);
    EXPECT_EQ(hit[0], icon.half);
    EXPECT_EQ(hit[3], icon.half);
    EXPECT_EQ(node->GetColor(), icon.color);
  }
  // Picked before the frame they lie on: the icon's id is the click.
  const float corner[2] = {512 + hw - 2.4f, 384 - 0.85f * hh};
  EXPECT_EQ(dialog->m_pItems->Pick(corner)->GetType(), 0x80008u);
}

TEST_F(DialogPageTest, GreyedRowsGreyTheirTextAndIconsAndStayClickable) {
  dialog->items = {Row(43, MENU_ITEM_BUTTON, MENU_STATE_GREYED, 0, MENU_ICON_1 | (MENU_ICON_1 << 4))};
  dialog->texts = {{43, u"SLOT"}};
  ASSERT_EQ(dialog->Show(6), 0);
  EXPECT_EQ(Node(43)->GetColor(), 0xFF7F7F7Fu);
  EXPECT_EQ(Label(Node(43))->GetColor(), 0xFF7F7F7Fu);
  // Row 43 is 0x2b. The icon has no grey flag of its own here; it takes the grey from its row.
  EXPECT_EQ(Node(0x1002b)->GetColor(), 0xFF7F7F7Fu);
  const float centre[2] = {512, 384};
  // Grey changes the colour only. The hit rectangle stays, unlike on a disabled row.
  EXPECT_EQ(dialog->m_pItems->Pick(centre), Node(43));
}

TEST_F(DialogPageTest, DisabledRowsAndTheirIconsAreNeverHit) {
  dialog->items = {Row(12, MENU_ITEM_BUTTON, MENU_STATE_DISABLED, 0, MENU_ICON_1 | (MENU_ICON_1 << 4))};
  dialog->texts = {{12, u"BONUS"}};
  ASSERT_EQ(dialog->Show(2), 0);
  C3DContainer* row = Node(12);
  C3DContainer* icon = Node(0x1000c);
  // Same grey as a greyed row but with alpha 0xAF, so the two states can be told apart.
  EXPECT_EQ(row->GetColor(), 0xAF7F7F7Fu);
  for (C3DContainer* node : {row, icon}) {
    float hit[4];
    node->GetHitRect(hit);
    // An empty rectangle on both nodes keeps them out of the pick, even at their own centres, and
    // the icon's button flag does not bring it back.
    EXPECT_EQ(hit[0] + hit[1] + hit[2] + hit[3], 0.0f);
    // Passes the address of x as a two-float point, which relies on y following x in the vector.
    EXPECT_EQ(dialog->m_pItems->Pick(&node->m_vWorldPos.x), nullptr);
  }
  Click(row->m_vWorldPos);
  EXPECT_EQ(dialog->PickCompletedClick(dialog->m_pItems), nullptr);
}

TEST_F(DialogPageTest, ShadowsLieUnderTheRowAndItsIconsAtTheOffset) {
  dialog->items = {Row(5, MENU_ITEM_BUTTON, MENU_STATE_NORMAL, 0, MENU_ICON_2, 3)};
  dialog->texts = {{5, u"OPTIONS"}};
  ASSERT_EQ(dialog->Show(0), 0);
  const std::vector<C3DContainer*> column = Children(Column());
  // Two shadows and the row. The icon is no direct child of the column and is looked up by its id
  // below.
  ASSERT_EQ(column.size(), 3u);
  // Drawn first: the frame and its icon cover them.
  C3DContainer* frameShadow = column[0];
  C3DContainer* iconShadow = column[1];
  EXPECT_EQ(column[2]->GetType(), 5u);
  EXPECT_EQ(static_cast<C3DContainerObject*>(frameShadow)->GetObject(), dialog->m_pButtonFrame->m_pFrameObject);
  EXPECT_EQ(static_cast<C3DContainerObject*>(iconShadow)->GetObject(), dialog->m_pItemQuads);
  for (C3DContainer* shadow : {frameShadow, iconShadow}) {
    // Shadows carry an id that matches no row, so looking up row 5 cannot return its shadow.
    EXPECT_EQ(shadow->GetType(), 0xFFFFFFu);
    // Black at a quarter of full opacity: the meshes are those of the frame and the icon, and only
    // the colour makes them shadows.
    EXPECT_EQ(shadow->GetColor(), 0x40000000u);
  }
  EXPECT_EQ(frameShadow->m_vWorldPos.x, 512 + 8.0f);
  EXPECT_EQ(frameShadow->m_vWorldPos.y, 384 + 8.0f);
  C3DContainer* icon = Node(0x20005);
  // Measured from the icon itself, so the check holds wherever icon 2 is placed.
  EXPECT_NEAR(iconShadow->m_vWorldPos.x, icon->m_vWorldPos.x + 8, 1e-3);
  EXPECT_NEAR(iconShadow->m_vWorldPos.y, icon->m_vWorldPos.y + 8, 1e-3);
}

}  // namespace
