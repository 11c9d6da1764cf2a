// The ten level actions over a small world: a hidden-object scene (level 0, two params), a
// mini-game (level 1) and one tooltip, each with four sub-objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ByteStream.h"
#include "GameFixture.h"
#include "LevelAction.h"
#include "LevelFileWriter.h"
#include "MemoryStream.h"
#include "ResultCodes.h"

namespace {

// Gives the bytes one element takes in a list. The widths must match what each action reads, or
// the round trip below would leave the stream at the wrong place.
int Width(LevelActionKind kind) {
  switch (kind) {
    case eActionRevealInTooltip:
      return 4;
    case eActionOpenTooltip:
    case eActionCloseTooltip:
      return 1;
    default:
      return 2;
  }
}

// Builds the list without a file header, because an action's Read starts directly at the element
// count.
std::string ListBytes(LevelActionKind kind, const std::vector<uint32_t>& elements) {
  RawWriter writer = RawWriter::Headless();
  ActionListSpec list;
  list.elements = elements;
  return AppendActionList(writer, list, Width(kind)).Data();
}

// The list tests loop over this table, so a kind that is not entered here goes untested by them.
const LevelActionKind kAllKinds[] = {eActionSetToFind,      eActionClearToFind,  eActionHide,
                                     eActionShow,           eActionSetLevelParam, eActionRevealInTooltip,
                                     eActionOpenTooltip,    eActionCloseTooltip, eActionMarkScreenFixed,
                                     eActionMarkTrigger};

TEST(LevelActionLists, ReadAndWriteRoundTripEveryKind) {
  for (LevelActionKind kind : kAllKinds) {
    // Both values fit in one byte and so survive the narrowest width. The empty list checks that
    // no reference array is kept for zero elements.
    for (const std::vector<uint32_t>& elements : {std::vector<uint32_t>{}, std::vector<uint32_t>{0x12, 0xA3}}) {
      // The tail shows that Read stops right after the last element; the comparison with the
      // written bytes drops these four characters again.
      const std::string bytes = ListBytes(kind, elements) + "tail";
      // Reading and writing a list needs no shared infos, so null is passed; the tests that call
      // Execute pass real ones.
      std::unique_ptr<CLevelAction> action(NewLevelAction(kind, nullptr));
      ASSERT_TRUE(action) << kind;
      ByteStream in(bytes);
      ASSERT_EQ(action->Read(&in), 0) << kind;
      EXPECT_EQ(in.Left(), "tail") << kind;
      EXPECT_EQ(action->m_nReferences, elements.size()) << kind;
      EXPECT_EQ(action->m_pReferences == nullptr, elements.empty()) << kind;
      ByteStream out;
      ASSERT_EQ(action->Write(&out), 0) << kind;
      EXPECT_EQ(out.Bytes(), bytes.substr(0, bytes.size() - 4)) << kind;
      action->Clear();
      EXPECT_EQ(action->m_nReferences, 0) << kind;
      EXPECT_EQ(action->m_pReferences, nullptr) << kind;
    }
  }
}

TEST(LevelActionLists, ShortListsAndFailedWritesFail) {
  for (LevelActionKind kind : kAllKinds) {
    const std::string bytes = ListBytes(kind, {1, 2});
    std::unique_ptr<CLevelAction> action(NewLevelAction(kind, nullptr));
    // One byte short leaves the last element incomplete, while the empty stream below lacks even
    // the count.
    ByteStream cut(bytes.substr(0, bytes.size() - 1));
    EXPECT_EQ(action->Read(&cut), K_FAIL) << kind;
    ByteStream none("");
    EXPECT_EQ(action->Read(&none), K_FAIL) << kind;
    // The same action must read a whole list after two failed reads.
    ByteStream in(bytes);
    ASSERT_EQ(action->Read(&in), 0);
    ByteStream full;
    full.writeLimit = 1;
    EXPECT_EQ(action->Write(&full), K_FAIL) << kind;
  }
  // The kind count is one past the last kind, and the factory answers it with null.
  EXPECT_EQ(NewLevelAction(eActionKindCount, nullptr), nullptr);
}

// Each element is read whole at its width, so a swapping stream swaps it whole.
TEST(LevelActionLists, ASwappingStreamSwapsWholeElements) {
  // The first byte is the count, 1, which swapping cannot change. The four bytes after it would
  // read as 0x44332211 on a little-endian machine and become 0x11223344 when swapped as a whole;
  // swapping in halves would give another value.
  const std::string bytes = std::string("\x01", 1) + std::string("\x11\x22\x33\x44", 4);
  CMemoryStream stream(reinterpret_cast<const BYTE*>(bytes.data()), (DWORD)bytes.size(),
                       STREAM_READ | STREAM_SWAP_READ);
  CActionRevealInTooltip action(nullptr);
  ASSERT_EQ(action.Read(&stream), 0);
  EXPECT_EQ(*static_cast<const DWORD*>(action.m_pReferences), 0x11223344u);
}

class LevelActionTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // The order of creation fixes the indexes used in the references below: the scene is level 0
    // and the mini-game level 1. Tooltips are counted separately, so the tooltip is number 0.
    scene = AddLevel(eTypeLevelScene);
    scene->GiveSubObjects(4);
    scene->GiveParams(2);
    game = AddLevel(eTypeLevelShoot);
    game->GiveSubObjects(4);
    game->GiveParams(1);
    tooltip = AddTooltip();
    tooltip->GiveSubObjects(4);
  }
  // An action of that kind over those elements, read as a file holds it.
  std::unique_ptr<CLevelAction> Action(LevelActionKind kind, const std::vector<uint32_t>& elements) {
    std::unique_ptr<CLevelAction> action(NewLevelAction(kind, si));
    // Filling the list through Read stores the elements at the width Execute expects for that
    // kind.
    ByteStream in(ListBytes(kind, elements));
    EXPECT_EQ(action->Read(&in), 0);
    return action;
  }
  TestLevel* scene = nullptr;
  TestLevel* game = nullptr;
  TestTooltip* tooltip = nullptr;
};

// All twelve sub-objects start with the flags in before, and afterwards sub-object 1 of the owner
// must hold those in after. Where a reference is skipped, the two are equal.
struct FlagCase {
  const char* name;
  LevelActionKind kind;
  uint32_t element;
  int owner;  // 0 the scene, 1 the mini-game, 2 the tooltip
  DWORD before, after;
};

TEST_F(LevelActionTest, ExecuteChangesTheFlagsOfWhatItNames) {
  const DWORD V = SUBOBJECT_VISIBLE, T = SUBOBJECT_TO_FIND, F = SUBOBJECT_FOUND, I = SUBOBJECT_FADE_IN,
              O = SUBOBJECT_FADE_OUT;
  // A reference gives the sub-object first and then the level, or the tooltip when the third
  // argument is true. Setting to find swaps found for to-find on the scene, but in a tooltip it
  // adds found. Hiding clears visible and fade-in together and leaves to-find alone.
  const FlagCase cases[] = {
      {"set to find: found again", eActionSetToFind, ObjectRef(1, 0), 0, F | V, T | V},
      {"set to find in a tooltip: revealed", eActionSetToFind, ObjectRef(1, 0, true), 2, V, F | V},
      {"set to find skips a mini-game", eActionSetToFind, ObjectRef(1, 1), 1, V, V},
      {"clear to find", eActionClearToFind, ObjectRef(1, 0), 0, T | F | V, V},
      {"clear to find in a tooltip", eActionClearToFind, ObjectRef(1, 0, true), 2, T | F, T},
      {"hide stops a fade in", eActionHide, ObjectRef(1, 0), 0, V | I | T, T},
      {"show in a tooltip stops a fade out", eActionShow, ObjectRef(1, 0, true), 2, O, V},
      {"show skips a mini-game", eActionShow, ObjectRef(1, 1), 1, 0, 0},
      {"trigger on a mini-game", eActionMarkTrigger, BytePair(1, 1), 1, V, V | SUBOBJECT_TRIGGER},
      {"screen-fixed on the scene", eActionMarkScreenFixed, BytePair(1, 0), 0, 0, SUBOBJECT_SCREEN_FIXED},
      {"a sub-object past the table", eActionShow, ObjectRef(9, 0), 0, 0, 0},
      {"a level past the world", eActionShow, ObjectRef(1, 5), 0, 0, 0},
      {"a tooltip past the world", eActionShow, ObjectRef(1, 3, true), 2, 0, 0},
      {"a pair past the levels", eActionMarkTrigger, BytePair(1, 7), 0, 0, 0},
      {"a pair past the sub-objects", eActionMarkTrigger, BytePair(200, 0), 0, 0, 0},
  };
  for (const FlagCase& c : cases) {
    CScreen* owners[3] = {scene, game, tooltip};
    for (CScreen* o : owners)
      for (DWORD i = 0; i < 4; ++i) o->m_pSubObjects[i].m_nFlags = c.before;
    // References that lead nowhere are skipped, not reported, so the result is 0 in every row. The
    // -1 means that no level is given, which none of these kinds needs.
    EXPECT_EQ(Action(c.kind, {c.element})->Execute(-1), 0) << c.name;
    EXPECT_EQ(owners[c.owner]->m_pSubObjects[1].m_nFlags, c.after) << c.name;
    // Nothing else changed.
    for (CScreen* o : owners)
      for (DWORD i = 0; i < 4; ++i)
        if (o != owners[c.owner] || i != 1) {
          EXPECT_EQ(o->m_pSubObjects[i].m_nFlags, c.before) << c.name;
        }
  }
}

TEST_F(LevelActionTest, AnEmptyListDoesNothing) {
  // Even the reveal action returns 0 when its list is empty.
  for (LevelActionKind kind : kAllKinds) EXPECT_EQ(Action(kind, {})->Execute(2), 0) << kind;
  EXPECT_TRUE(tooltip->reveals.empty());
  EXPECT_EQ(world.m_nTooltipBusy, 0);
}

TEST_F(LevelActionTest, SetLevelParamMovesOnlyToAParamTheLevelHas) {
  // The pair holds the param and then the level. The scene has two params, so 1 is its last valid
  // one.
  Action(eActionSetLevelParam, {BytePair(1, 0)})->Execute(-1);
  EXPECT_EQ(scene->m_nCurrentParam, 1u);
  // Param 2 is one past the scene's last, and level 9 does not exist, so neither pair changes
  // anything.
  Action(eActionSetLevelParam, {BytePair(2, 0), BytePair(0, 9)})->Execute(-1);
  EXPECT_EQ(scene->m_nCurrentParam, 1u);
  // A level without a sub-object table is left alone.
  TestLevel* bare = AddLevel();
  // This level gets index 2, and param 2 is valid among its three, so the missing sub-object table
  // is the one thing that stops the move.
  bare->GiveParams(3);
  Action(eActionSetLevelParam, {BytePair(2, 2)})->Execute(-1);
  EXPECT_EQ(bare->m_nCurrentParam, 0u);
}

TEST_F(LevelActionTest, RevealAsksTheTooltipForTheLevelGiven) {
  // The first number picks the tooltip. Tooltip 4 does not exist, so each successful run adds one
  // request, from the first element.
  auto action = Action(eActionRevealInTooltip, {ZoneRef(0, 7), ZoneRef(4, 1)});
  // Without a level the action fails before it asks the tooltip for anything.
  EXPECT_EQ(action->Execute(-1), K_FAIL);
  EXPECT_TRUE(tooltip->reveals.empty());
  EXPECT_EQ(action->Execute(3), 0);
  // The action remembers nothing between runs, so the second run repeats the same request.
  EXPECT_EQ(action->Execute(3), 0);
  EXPECT_EQ(tooltip->reveals, (std::vector<std::string>{"3,7,1", "3,7,1"}));
}

TEST_F(LevelActionTest, OpenAndCloseSetTheStateTheLockAndTheBusyCounter) {
  struct Case {
    const char* name;
    LevelActionKind kind;
    DWORD before, after;
    BYTE locked;
    int busy;
  };
  // Opening unlocks the tooltip and sets the busy counter to 3 even when it is already open.
  // Closing locks it in both cases but sets the counter only when the tooltip really starts to
  // close.
  const Case cases[] = {
      {"open an open one", eActionOpenTooltip, eTooltipOpen, eTooltipOpen, 0, 3},
      {"open a closed one", eActionOpenTooltip, eTooltipClosed, eTooltipOpening, 0, 3},
      {"close a closed one", eActionCloseTooltip, eTooltipClosed, eTooltipClosed, 1, 0},
      {"close an open one", eActionCloseTooltip, eTooltipOpen, eTooltipClosing, 1, 3},
  };
  for (const Case& c : cases) {
    tooltip->m_nTooltipState = c.before;
    // The lock starts opposite to the expected value, so an action that left it alone would be
    // noticed.
    tooltip->m_bLocked = c.kind == eActionOpenTooltip ? 1 : 0;
    world.m_nTooltipBusy = 0;
    // Tooltip 5 does not exist and is passed over without affecting tooltip 0.
    Action(c.kind, {0, 5})->Execute(-1);
    EXPECT_EQ(tooltip->m_nTooltipState, c.after) << c.name;
    EXPECT_EQ(tooltip->m_bLocked, c.locked) << c.name;
    EXPECT_EQ(world.m_nTooltipBusy, c.busy) << c.name;
  }
}

}  // namespace
