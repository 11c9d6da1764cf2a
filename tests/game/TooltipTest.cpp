// Tooltips of both kinds over the sample scene: their files and refused files, opening and
// closing with the slide, reveals and completion, items held, used and refused, events, and
// the state streams.
#include <gtest/gtest.h>

#include <host_test.h>

#include <string>
#include <vector>

#include "ByteStream.h"
#include "ResultCodes.h"
#include "SceneFixture.h"
#include "TooltipAction.h"
#include "TooltipFileWriter.h"
#include "TooltipItems.h"

namespace {

// The sub-object flag bits under one letter each, so that a mask such as V | I | O fits in one
// check.
const DWORD V = SUBOBJECT_VISIBLE, T = SUBOBJECT_TO_FIND, F = SUBOBJECT_FOUND, O = SUBOBJECT_FADE_OUT,
            I = SUBOBJECT_FADE_IN;

// A tooltip under test goes through Add into the world's list. A test then drives it with Open,
// Slide, PointAt and OnClick, or through the scene and the world. The effects show in three
// places: the tooltip's state, the flags of its own and the scene's sub-objects, and the queued
// text numbers.
class TooltipTest : public SceneFixture {
 protected:
  // The scene gets seven squares and each tooltip panel four. Panels are packed for the tooltip
  // numbers 0 and 1 only, so a test that adds a third tooltip needs another pair of entries here.
  void SetUp() override {
    SceneFixture::SetUp();
    const std::string squares = Write3dxBytes(Squares(7));
    const std::string panel = Write3dxBytes(Squares(4));
    OpenPacker(PackerWriter()
                   .Add("_raw/_level_0.obj.3dx", squares)
                   .Add("_raw/_level_0.col.3dx", squares)
                   .Add("_raw/_level_0.sil.3dx", squares)
                   .Add("_raw/_tooltip_0.obj.3dx", panel)
                   .Add("_raw/_tooltip_0.col.3dx", panel)
                   .Add("_raw/_tooltip_1.obj.3dx", panel)
                   .Add("_raw/_tooltip_1.col.3dx", panel));
    ASSERT_EQ(Read(SampleSceneFile()), 0);
    ASSERT_EQ(scene->LoadObjects(), 0);
    scene->OnParamDone(true, nullptr);
    StepToolbar();
  }
  // The tooltip's number is the count before it is added: the first gets 0, the second 1. The
  // checks inside are EXPECT because ASSERT cannot be used in a function that returns a value.
  template <typename Kind>
  Kind* Add(const TooltipFileSpec& want) {
    Kind* tooltip = new Kind(si, (WORD)tooltips.size());
    EXPECT_EQ(tooltip->Create(), 0);
    tooltips.push_back(tooltip);
    // push_back may move the vector's storage, so the world's pointer is set again after each
    // addition; the old one could dangle.
    world.m_ppTooltips = tooltips.data();
    world.m_nTooltipCount = (DWORD)tooltips.size();
    EXPECT_EQ(ReadBytes(tooltip, TooltipBodyBytes(want)), 0);
    return tooltip;
  }
  // A click at the centre of the tooltip's square i, pressed there too.
  void PointAt(int i) {
    // Squares are 100 wide, so i = 1 gives x = 150, the same point that the tests pass to OnClick
    // as (150, 50).
    si->m_fMousePressX = si->m_fMouseX = 100.0f * i + 50.0f;
    si->m_fMousePressY = si->m_fMouseY = 50.0f;
  }
  // Twelve frames are enough for a full opening, which takes ten or eleven.
  void Slide(CTooltip* tooltip, int frames) {
    for (int k = 0; k < frames; ++k) tooltip->UpdateFade();
  }
};

TEST_F(TooltipTest, ReadsBothKinds) {
  CTooltipAction* action = Add<CTooltipAction>(SampleActionTooltip());
  EXPECT_EQ(action->m_nZones, 2u);
  EXPECT_EQ(action->OpenSound(), 1);
  EXPECT_EQ(static_cast<TooltipActionZone*>(action->GetZone(1))->m_nRevealText, 12);
  EXPECT_EQ(action->Record()->m_nCompletionText, 13);
  EXPECT_EQ(action->Record()->m_wCompletionSound, 2);
  // The four groups are the four squares of the panel packed in SetUp.
  EXPECT_EQ(action->m_p3DObject->m_nGroupCount, 4u);
  CTooltipItems* items = Add<CTooltipItems>(SampleItemsTooltip());
  // An ASSERT, since the lines below index the zones and would read past them if the count were
  // wrong.
  ASSERT_EQ(items->m_nZones, 2u);
  EXPECT_EQ(items->Zones()[0].m_wUses, 2);
  EXPECT_EQ(items->Zones()[0].m_pKeys[0], 2u);
  EXPECT_EQ(items->Zones()[1].m_nWrongText, 18);
  ASSERT_EQ(items->m_nEvents, 1u);
  EXPECT_EQ(items->m_pEvents[0].m_nZones, 2);
  // A freshly read event is not armed; tests that want it to fire set m_wArmed themselves.
  EXPECT_EQ(items->m_pEvents[0].m_wArmed, 0);
}

TEST_F(TooltipTest, CutAndImpossibleFilesAreRefused) {
  for (bool itemsKind : {false, true}) {
    const std::string body = TooltipBodyBytes(itemsKind ? SampleItemsTooltip() : SampleActionTooltip());
    // Tries each fifth length from 0 up to, but not including, the whole body, so each stream here
    // really is cut short.
    for (size_t cut = 0; cut < body.size(); cut += 5) {
      CTooltipItems items(si, 1);
      CTooltipAction action(si, 1);
      // The cast gives both branches of the conditional one common type; without it the two
      // unrelated pointer types would not compile.
      CTooltip* tooltip = itemsKind ? static_cast<CTooltip*>(&items) : &action;
      ASSERT_EQ(tooltip->Create(), 0);
      EXPECT_EQ(ReadBytes(tooltip, body.substr(0, cut)), K_FAIL) << cut;
      // Release follows a refused read as well, so a tooltip filled only in part must still be
      // able to let go of what it has.
      tooltip->Release();
    }
  }
  struct Case {
    const char* name;
    bool items;
    void (*change)(TooltipFileSpec&);
  };
  // The bad indexes are the first ones out of range: the panel has objects 0 to 3, so 4 is
  // refused, and the sample has zones 0 and 1, so an event over zone 2 is refused.
  const Case cases[] = {
      {"zone object past the objects", false, [](TooltipFileSpec& t) { t.zones[0].zoneObject = 4; }},
      {"zone count past the stream", false, [](TooltipFileSpec& t) { t.zoneCount = 0x20000000; }},
      {"a state that is none", false, [](TooltipFileSpec& t) { t.state = 4; }},
      {"event zone past the zones", true, [](TooltipFileSpec& t) { t.events[0].zones = {0, 2}; }},
      {"event count past the stream", true, [](TooltipFileSpec& t) { t.eventCount = 0x10000000; }},
  };
  for (const Case& c : cases) {
    // The spec is built anew for each row, so that a row's change is the only thing wrong with its
    // file.
    TooltipFileSpec want = c.items ? SampleItemsTooltip() : SampleActionTooltip();
    c.change(want);
    CTooltipItems items(si, 1);
    CTooltipAction action(si, 1);
    CTooltip* tooltip = c.items ? static_cast<CTooltip*>(&items) : &action;
    ASSERT_EQ(tooltip->Create(), 0);
    EXPECT_EQ(ReadBytes(tooltip, TooltipBodyBytes(want)), K_FAIL) << c.name;
    tooltip->Release();
  }
  // 0xFFFF names no zone object and is kept.
  TooltipFileSpec none = SampleActionTooltip();
  none.zones[1].zoneObject = 0xFFFF;
  // Acceptance is checked inside Add, which expects the read to return 0.
  EXPECT_NE(Add<CTooltipAction>(none), nullptr);
}

TEST_F(TooltipTest, OpeningAndClosingSlideAndOpeningClosesTheOthers) {
  CTooltipAction* a = Add<CTooltipAction>(SampleActionTooltip());
  CTooltipAction* b = Add<CTooltipAction>(SampleActionTooltip());
  struct Case {
    DWORD from;
    HRESULT closeResult;
    DWORD afterClose;
  };
  const Case cases[] = {{eTooltipOpen, 0, eTooltipClosing},
                        {eTooltipOpening, 0, eTooltipClosing},
                        {eTooltipClosed, K_FAIL, eTooltipClosed},
                        {eTooltipClosing, K_FAIL, eTooltipClosing}};
  // The state is set by hand before each request, so the rows do not depend on each other or on a
  // slide.
  for (const Case& c : cases) {
    a->m_nTooltipState = c.from;
    // Passes when exactly one side is true. For a row with 0 the right side is false, so
    // RequestClose must return 0; for a row with K_FAIL any result other than 0 will do.
    EXPECT_NE(a->RequestClose() == 0, c.closeResult != 0) << c.from;
    EXPECT_EQ(a->m_nTooltipState, c.afterClose) << c.from;
  }
  // The last row left the tooltip closing; Reset takes it back to closed, from where Open can
  // start.
  a->Reset();
  b->m_nTooltipState = eTooltipOpen;
  a->Open(-1);
  EXPECT_EQ(a->m_nTooltipState, (DWORD)eTooltipOpening);
  EXPECT_EQ(b->m_nTooltipState, (DWORD)eTooltipClosing);
  // About ten frames at a frame factor of 1.
  int frames = 0;
  while (a->m_nTooltipState != eTooltipOpen && frames < 20) frames += a->UpdateFade() == 3;
  // Only frames for which UpdateFade returned 3 are counted. One frame over ten is allowed, since
  // a sum of float steps can end just short of 1.
  EXPECT_TRUE(frames == 10 || frames == 11) << frames;
  // An exact comparison: the slide has to end on 1 itself and not merely near it.
  EXPECT_EQ(a->m_fPanelFade, 1.0f);
  EXPECT_EQ(a->UpdateFade(), 0);
  // Its zone button closes it again.
  PointAt(0);
  EXPECT_EQ(a->OnClick(50, 50), 0);
  EXPECT_EQ(a->m_nTooltipState, (DWORD)eTooltipClosing);
  // Closed, the button opens it through its zone; a locked one takes nothing.
  a->Reset();
  EXPECT_EQ(a->OnClickZone(50, 50), 0);
  EXPECT_EQ(a->m_nTooltipState, (DWORD)eTooltipOpening);
  a->Reset();
  a->m_bLocked = 1;
  // The mouse still points at square 0, where the same click was taken a moment ago, so the lock
  // alone is what refuses it.
  EXPECT_EQ(a->OnClickZone(50, 50), K_FAIL);
  EXPECT_EQ(a->OnClick(50, 50), K_FAIL);
}

TEST_F(TooltipTest, RevealingOpensAnUnlockedTooltipAndCompletesItOnce) {
  CTooltipAction* a = Add<CTooltipAction>(SampleActionTooltip());
  EXPECT_FALSE(a->CheckCompleted());
  // Scene object 4 belongs to zone 0, and the result is the tooltip's own object for it, 1. Object
  // 5 gives 2 in the same way, and object 9, which no zone has, gives -1.
  EXPECT_EQ(a->RevealObject(0, 4, 1), 1);
  EXPECT_EQ(a->m_pSubObjects[1].m_nFlags & (F | I), F | I);
  EXPECT_EQ(a->m_nTooltipState, (DWORD)eTooltipOpening);
  EXPECT_EQ(a->PeekQueued(), 11);
  EXPECT_EQ(a->RevealObject(0, 9, 1), -1);
  // Reset closes the tooltip but keeps what was revealed and queued. The completion below counts
  // on the first reveal, and its text 11 is still in the queue.
  a->Reset();
  a->m_bLocked = 1;
  EXPECT_EQ(a->RevealObject(0, 5, 0), 2);
  EXPECT_EQ(a->m_nTooltipState, (DWORD)eTooltipClosed);
  // Revealed with 0 as the last argument, the object is simply visible, with no fade running in
  // either direction.
  EXPECT_EQ(a->m_pSubObjects[2].m_nFlags & (V | I | O), V);
  // Every zone is revealed: the completion text, the show action on scene object 4, and once.
  scene->m_pSubObjects[4].m_nFlags = T;
  EXPECT_TRUE(a->CheckCompleted());
  EXPECT_EQ(a->m_bCompleted, 1);
  EXPECT_EQ(scene->m_pSubObjects[4].m_nFlags & V, V);
  // The two pops drop the reveal texts 11 and 12, which were queued before the completion text 13.
  a->PopQueued();
  a->PopQueued();
  EXPECT_EQ(a->PeekQueued(), 13);
  // m_bCompleted is set by now, so the call returns false although every zone is still revealed.
  EXPECT_FALSE(a->CheckCompleted());
  // Without zones a tooltip completes at the first call.
  TooltipFileSpec empty = SampleActionTooltip();
  empty.zones.clear();
  EXPECT_TRUE(Add<CTooltipAction>(empty)->CheckCompleted());
}

// Nothing calls RevealObject here: the click on scene object 4 has to reach the tooltip by itself
// and find object 1, the one that belongs to it.
TEST_F(TooltipTest, ACollectionObjectFoundFliesToItsZone) {
  CTooltipAction* a = Add<CTooltipAction>(SampleActionTooltip());
  scene->m_pSubObjects[4].m_nFlags = T | V;
  scene->m_nLevelState = eKindCollection;
  toolbar->AddItem(13, 0, 4, nullptr, false);
  StepToolbar();
  ASSERT_EQ(ClickObject(4), 0);
  EXPECT_EQ(a->m_pSubObjects[1].m_nFlags & F, F);
  EXPECT_EQ(particles->calls.back(), "trail 1,4");
}

TEST_F(TooltipTest, AnItemIsTakenUsedTwiceAndItsEventFiresOnce) {
  CTooltipItems* items = Add<CTooltipItems>(SampleItemsTooltip());
  // Reading the file leaves the event unarmed, so it is armed by hand before the uses that should
  // fire it.
  items->m_pEvents[0].m_wArmed = 1;
  // The scene object 2 is selected for the tooltip and used on zone object 1.
  EXPECT_TRUE(items->Open(2));
  EXPECT_EQ(items->m_nHeldItem, 2);
  Slide(items, 12);
  PointAt(1);
  EXPECT_EQ(items->OnClick(150, 50), 0);
  // Square 1 is the object of zone 0, whose uses go from 2 to 1.
  EXPECT_EQ(items->Zones()[0].m_wUses, 1);
  EXPECT_EQ(scene->PeekNextText(), 3);  // the state's enter text is first in the queue
  EXPECT_EQ(Flags(2) & F, F);
  EXPECT_EQ(items->m_nHeldItem, -1);
  EXPECT_EQ(items->m_nTooltipState, (DWORD)eTooltipClosing);
  // The second use empties the zone: its last-use text, the zone object hidden.
  ASSERT_EQ(items->OnItemUsed(1, 0, 0, 2, 2), 0);
  EXPECT_EQ(items->Zones()[0].m_wUses, 0);
  EXPECT_EQ(items->m_pSubObjects[1].m_nFlags & V, 0u);
  std::vector<int> queued;
  for (int id = scene->PeekNextText(); id != -1; id = scene->PeekNextText()) {
    queued.push_back(id);
    scene->PopNextText();
  }
  // In order: the enter text 3, zone 0's text 14 for a use that leaves more to come, and its text
  // 16 for the last one.
  EXPECT_EQ(queued, (std::vector<int>{3, 14, 16}));
  // Zone 0 is empty but zone 1 still has its one use, so the event over both must wait.
  EXPECT_EQ(items->m_pEvents[0].m_wArmed, 1);
  // The other zone's one use: the event over both zones fires, and only once.
  scene->m_pSubObjects[4].m_nFlags = T;
  ASSERT_EQ(items->OnItemUsed(2, 1, 0, 3, 3), 0);
  EXPECT_EQ(items->m_pEvents[0].m_wArmed, 0);
  EXPECT_EQ(scene->m_pSubObjects[4].m_nFlags & V, V);
  // Drops zone 1's last-use text, 17, which is queued ahead of the event's text 19.
  scene->PopNextText();
  EXPECT_EQ(scene->PeekNextText(), 19);
  scene->PopNextText();
  // A use on the emptied zone still returns 0 and queues 17 again. The queue is empty after that,
  // which shows that the disarmed event did not add another 19.
  ASSERT_EQ(items->OnItemUsed(2, 1, 0, 3, 3), 0);
  EXPECT_EQ(scene->PeekNextText(), 17);
  scene->PopNextText();
  EXPECT_EQ(scene->PeekNextText(), -1);
}

TEST_F(TooltipTest, AZoneClickedWithoutItsItemIsWrongClosesAndTakesNothing) {
  CTooltipItems* items = Add<CTooltipItems>(SampleItemsTooltip());
  // Takes the state's enter text off the queue, so that the next text seen is the one the tooltip
  // queues.
  scene->PopNextText();
  EXPECT_TRUE(items->Open(2));
  Slide(items, 12);
  PointAt(2);
  // Square 2 belongs to zone 1, which does not take object 2: its wrong text 18 is queued and its
  // use is kept.
  EXPECT_EQ(items->OnClick(250, 50), K_FAIL);
  EXPECT_EQ(scene->PeekNextText(), 18);
  EXPECT_EQ(items->m_nTooltipState, (DWORD)eTooltipClosing);
  EXPECT_EQ(items->Zones()[1].m_wUses, 1);
  // A held item of a level that is not the current one is not used.
  items->m_nHeldItem = (1 << 16) | 2;
  items->m_nTooltipState = eTooltipOpen;
  PointAt(1);
  EXPECT_EQ(items->OnClick(150, 50), K_FAIL);
  EXPECT_EQ(items->Zones()[0].m_wUses, 2);
}

TEST_F(TooltipTest, TheWorldUsesASceneObjectOnTheZoneThatTakesIt) {
  CTooltipItems* items = Add<CTooltipItems>(SampleItemsTooltip());
  scene->PopNextText();
  // Scene objects 2 and 3 belong to the items tooltip (number 1).
  scene->m_pSubObjects[2].m_nLink = 1;
  scene->m_pSubObjects[3].m_nLink = 1;
  // No opening and no click come first: the world goes from the object's link to the tooltip and
  // then to the zone that takes the object.
  ASSERT_EQ(world.UseItemOnTooltip(2), 0);
  EXPECT_EQ(items->Zones()[0].m_wUses, 1);
  EXPECT_EQ(items->Zones()[1].m_wUses, 1);
  EXPECT_EQ(scene->PeekNextText(), 14);
  scene->PopNextText();
  // The last use of the other zone hides its zone object.
  ASSERT_EQ(world.UseItemOnTooltip(3), 0);
  EXPECT_EQ(items->Zones()[1].m_wUses, 0);
  EXPECT_EQ(items->m_pSubObjects[2].m_nFlags & V, 0u);
  EXPECT_EQ(scene->PeekNextText(), 17);
  scene->PopNextText();
  // With its zone object gone the zone takes the item no more.
  EXPECT_EQ(world.UseItemOnTooltip(3), K_FAIL);
  EXPECT_EQ(scene->PeekNextText(), -1);
}

TEST_F(TooltipTest, TheWorldRefusesAnItemNoZoneTakes) {
  struct Case {
    const char* name;
    int object;
    // The changes capture nothing, so that they convert to plain function pointers; V can be used
    // in them because it is a constant of the namespace.
    void (*change)(CLevelScene*, CTooltipItems*, CHiddenObjectsWorld&);
  };
  // With two tooltips added, link 1 is the items tooltip, 2 the action tooltip and 3 the first
  // number past the list.
  const Case cases[] = {
      {"an object no zone accepts", 4, [](CLevelScene* s, CTooltipItems*, CHiddenObjectsWorld&) { s->m_pSubObjects[4].m_nLink = 1; }},
      {"tooltip number 0", 2, [](CLevelScene* s, CTooltipItems*, CHiddenObjectsWorld&) { s->m_pSubObjects[2].m_nLink = 0; }},
      {"a number past the tooltips", 2, [](CLevelScene* s, CTooltipItems*, CHiddenObjectsWorld&) { s->m_pSubObjects[2].m_nLink = 3; }},
      {"an object past the scene", 99, [](CLevelScene*, CTooltipItems*, CHiddenObjectsWorld&) {}},
      {"a locked tooltip", 2, [](CLevelScene*, CTooltipItems* items, CHiddenObjectsWorld&) { items->m_bLocked = 1; }},
      {"a hidden zone object", 2,
       [](CLevelScene*, CTooltipItems* items, CHiddenObjectsWorld&) { items->m_pSubObjects[1].m_nFlags &= ~V; }},
      {"an action tooltip", 2, [](CLevelScene* s, CTooltipItems*, CHiddenObjectsWorld&) { s->m_pSubObjects[2].m_nLink = 2; }},
      {"a level that is not a scene", 2, [](CLevelScene*, CTooltipItems*, CHiddenObjectsWorld& w) { w.m_nCurrentLevel = 1; }},
  };
  CTooltipItems* items = Add<CTooltipItems>(SampleItemsTooltip());
  Add<CTooltipAction>(SampleActionTooltip());
  // Level 1 gets an object 2 with a valid link, so that its type is the only reason left to refuse
  // the item there.
  TestLevel* other = static_cast<TestLevel*>(levels[1]);
  other->m_nType = eTypeLevelJigsaw;
  other->GiveSubObjects(5);
  other->m_pSubObjects[2].m_nLink = 1;
  scene->PopNextText();
  for (const Case& c : cases) {
    // Puts back what an earlier row may have changed. The link of object 4 stays set, which does
    // no harm, as only the first row uses that object.
    scene->m_pSubObjects[2].m_nLink = 1;
    items->m_bLocked = 0;
    items->m_pSubObjects[1].m_nFlags |= V;
    world.m_nCurrentLevel = 0;
    c.change(scene, items, world);
    EXPECT_EQ(world.UseItemOnTooltip(c.object), K_FAIL) << c.name;
    EXPECT_EQ(items->Zones()[0].m_wUses, 2) << c.name;
    EXPECT_EQ(scene->PeekNextText(), -1) << c.name;
  }
}

TEST_F(TooltipTest, TheDevelopersSolveUsesTheStatesItemsOnTheirZones) {
  CTooltipItems* items = Add<CTooltipItems>(SampleItemsTooltip());
  scene->m_pSubObjects[2].m_nLink = 1;
  scene->m_pSubObjects[3].m_nLink = 1;
  world.m_nState = eStatePlay;
  // The qualified name calls this class's own OnSolve and bypasses any override in the fixture's
  // world.
  world.CHiddenObjectsWorld::OnSolve();
  // Every hidden object of the state is found, and the two of the tooltip are used on it.
  for (int i : {0, 1, 2, 3, 5}) EXPECT_EQ(Flags(i) & F, F) << i;
  EXPECT_EQ(Flags(4) & F, 0u);
  // Object 2 spends one of zone 0's two uses, and object 3 the only use of zone 1.
  EXPECT_EQ(items->Zones()[0].m_wUses, 1);
  EXPECT_EQ(items->Zones()[1].m_wUses, 0);
}

TEST_F(TooltipTest, TheDevelopersSolveOfTheExitsUsesTheHeldItemAndTakesTheLastExit) {
  CTooltipItems* items = Add<CTooltipItems>(SampleItemsTooltip());
  scene->m_pSubObjects[2].m_nLink = 1;
  scene->m_nLevelState = LEVEL_STATE_EXITS;
  // Set up as if the player had picked object 2 for this tooltip; the solve must use it and then
  // clear both fields.
  scene->m_pHeldTooltip = items;
  scene->m_nSelectedObject = 2;
  scene->m_pSubObjects[6].m_nFlags |= T;
  world.m_nState = eStatePlay;
  world.CHiddenObjectsWorld::OnSolve();
  EXPECT_EQ(Flags(2) & F, F);
  EXPECT_EQ(items->Zones()[0].m_wUses, 1);
  EXPECT_EQ(scene->m_pHeldTooltip, nullptr);
  EXPECT_EQ(scene->m_nSelectedObject, -1);
  // The exit is taken only with Control held.
  EXPECT_TRUE(world.requests.empty());
  // The key is forced only around this one call, so that the state does not leak into later code
  // that asks for it.
  host::test::ForceKeyState(VK_CONTROL, true);
  world.CHiddenObjectsWorld::OnSolve();
  host::test::ForceKeyState(VK_CONTROL, false);
  EXPECT_EQ(world.requests, (std::vector<std::string>{"GoToLevel 1"}));
}

TEST_F(TooltipTest, StatesRoundTripAndUnboundedQueuesAreRefused) {
  CTooltipItems* items = Add<CTooltipItems>(SampleItemsTooltip());
  // These values differ from what a freshly read tooltip holds, such as 1 use instead of 2, so
  // finding them in the copy proves that they came from the stream.
  items->m_nHeldItem = 2;
  items->Zones()[0].m_wUses = 1;
  items->m_pEvents[0].m_wArmed = 1;
  items->QueueText(7);
  items->m_fPanelFade = 0.5f;
  items->m_nTooltipState = eTooltipOpening;
  ByteStream saved;
  ASSERT_EQ(items->SaveState(&saved), 0);
  CTooltipItems copy(si, 0);
  ASSERT_EQ(copy.Create(), 0);
  // The copy reads the same body first, since the state is loaded into zones and events that must
  // already exist.
  ASSERT_EQ(ReadBytes(&copy, TooltipBodyBytes(SampleItemsTooltip())), 0);
  ASSERT_EQ(copy.LoadState(&saved), 0);
  // Loading must consume exactly the bytes that saving wrote; a field added to only one of the two
  // shows up here or in the values below.
  EXPECT_TRUE(saved.Left().empty());
  EXPECT_EQ(copy.m_nHeldItem, 2);
  EXPECT_EQ(copy.Zones()[0].m_wUses, 1);
  EXPECT_EQ(copy.m_pEvents[0].m_wArmed, 1);
  EXPECT_EQ(copy.PeekQueued(), 7);
  EXPECT_EQ(copy.m_fPanelFade, 0.5f);
  EXPECT_EQ(copy.m_nTooltipState, (DWORD)eTooltipOpening);
  // The writer's stream is read alike; a queue count past the stream or a state that is none
  // is refused.
  TooltipStateSpec state;
  state.items = true;
  // One entry for each of the panel's four objects, and below it one count for each of the two
  // zones and one flag for the single event.
  state.screen.assign(4, {V, 1.0f});
  state.uses = {2, 1};
  state.armed = {1};
  ByteStream written(TooltipStateBytes(state));
  EXPECT_EQ(copy.LoadState(&written), 0);
  state.queueCount = 0x40000000;
  ByteStream queue(TooltipStateBytes(state));
  EXPECT_EQ(copy.LoadState(&queue), K_FAIL);
  // The huge count is taken back first, so that it cannot be what refuses the stream with the bad
  // state.
  state.queueCount = -1;
  state.state = 7;
  ByteStream none(TooltipStateBytes(state));
  EXPECT_EQ(copy.LoadState(&none), K_FAIL);
  // The copy is a local outside the fixture's list, so the test releases it itself.
  copy.Release();
  CTooltipAction* action = Add<CTooltipAction>(SampleActionTooltip());
  TooltipStateSpec actionState;
  actionState.screen.assign(4, {V, 1.0f});
  actionState.completionText = 21;
  ByteStream actionBytes(TooltipStateBytes(actionState));
  ASSERT_EQ(action->LoadState(&actionBytes), 0);
  // The file gave 13, so the completion text is part of the saved state and loading replaces it.
  EXPECT_EQ(action->Record()->m_nCompletionText, 21);
}

}  // namespace
