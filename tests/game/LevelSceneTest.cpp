// The hidden-object scene: its file tail and trailer, refused files, the state stream, entering
// a state with its toolbar list, the chain of next states, triggers, the countdown and leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ByteStream.h"
#include "LevelAction.h"
#include "RecordingObjects.h"
#include "ResultCodes.h"
#include "SceneFixture.h"
#include "TooltipItems.h"

namespace {

const DWORD V = SUBOBJECT_VISIBLE, T = SUBOBJECT_TO_FIND, F = SUBOBJECT_FOUND, O = SUBOBJECT_FADE_OUT;

// SetUp does not start the scene here. Each test calls Start or Read itself, since several of them
// change the sample file first.
class LevelSceneTest : public SceneFixture {};

TEST_F(LevelSceneTest, ReadsTheSampleTailAndTrailer) {
  const SceneFileSpec want = SampleSceneFile();
  // The four extra bytes must still be in the stream afterwards, which shows that the reader takes
  // exactly its own part.
  ByteStream stream(SceneBodyBytes(want) + "rest");
  ASSERT_EQ(scene->ReadDefinition(&stream), 0);
  EXPECT_EQ(stream.Left(), "rest");
  const SceneParam* p = Param();
  EXPECT_EQ(p->m_nFirstSearchState, 1u);
  EXPECT_EQ(p->m_nTriggerNextState, 14);
  EXPECT_EQ(p->m_triggerText.m_nTextId, 5);
  EXPECT_EQ(p->m_pTriggerActions->m_nReferences, 1);
  EXPECT_EQ(p->m_searchStates[1].m_nNextState, 7);
  EXPECT_EQ(p->m_searchStates[1].m_byBurst, 2);
  // Object 2 takes object 3 with it when it is found. The non-zero head word of object 3 keeps it
  // off the toolbar list; the shuffle test sets that word to 0 to get it listed.
  EXPECT_EQ(p->m_pLinked[2].m_nCount, 1);
  EXPECT_EQ(p->m_pLinked[3].m_wHead, 1);
  EXPECT_EQ(p->m_pDependants[2].m_pEntries[0], 4u);
  EXPECT_EQ(p->m_pPulse[0], 1);
  EXPECT_EQ(p->m_nQuestionText, 6);
  EXPECT_EQ(p->m_answers[0].m_bOutcomeA, 1);
  EXPECT_NE(p->m_answers[0].m_outcomeA.m_actions[eOutcomeShow], nullptr);
  EXPECT_EQ(p->m_answers[0].m_outcomeA.m_nNextLevel, 1);
  // Outcome A of an answer without its byte has no lists, but its text, jumps and sound.
  EXPECT_EQ(p->m_answers[2].m_outcomeA.m_actions[eOutcomeShow], nullptr);
  EXPECT_EQ(p->m_answers[2].m_outcomeB.m_nNextParam, 0);
  EXPECT_EQ(p->m_awFoundSound[1], 1);
  EXPECT_EQ(scene->m_pSilhouetteRecords[3].x, 35.0f);
  ASSERT_EQ(scene->m_nAlphaMasks, 1);
  EXPECT_EQ(scene->m_pAlphaMasks[0].m_nWords, 1u);
  EXPECT_EQ(scene->m_pAlphaMasks[0].m_pWords[0], 0xF0u);
}

// The cuts start where the level head ends and go on in steps of 7. The step is odd, so the cuts
// fall at changing offsets within the four-byte values and not just between them.
TEST_F(LevelSceneTest, EveryCutOfTheFileIsRefused) {
  const std::string body = SceneBodyBytes(SampleSceneFile());
  const size_t head = LevelHeadBytes(SampleSceneFile().level).size();
  for (size_t cut = head; cut < body.size(); cut += 7) {
    CLevelScene other(si, 0);
    ASSERT_EQ(other.Create(), 0);
    EXPECT_EQ(ReadBytes(&other, body.substr(0, cut)), K_FAIL) << cut;
    // Release has to cope with a scene that was read in part, because a refused read leaves it at
    // whatever point the stream ran out.
    other.Release();
  }
}

// Each case makes one change to a sample that reads well, so the refusal can be put down to that
// change. The sample has seven sub-objects, which makes 7 the first index past the table, and four
// search states, which makes 4 the first bad starting state.
TEST_F(LevelSceneTest, ValuesTheSceneCannotHoldAreRefused) {
  struct Case {
    const char* name;
    void (*change)(SceneFileSpec&);
  };
  const Case cases[] = {
      {"first state 4", [](SceneFileSpec& s) { s.tails[0].firstSearchState = 4; }},
      {"next state 5", [](SceneFileSpec& s) { s.tails[0].states[0].nextState = 5; }},
      {"trigger state 9", [](SceneFileSpec& s) { s.tails[0].triggerNextState = 9; }},
      {"explicit object past the table", [](SceneFileSpec& s) { s.tails[0].states[1].objects = {7}; }},
      {"explicit count past the stream", [](SceneFileSpec& s) { s.tails[0].states[1].objectCount = 60000; }},
      {"linked entry past the table", [](SceneFileSpec& s) { s.tails[0].linked[1].entries = {0x10007}; }},
      {"dependant past the table", [](SceneFileSpec& s) { s.tails[0].dependants[0].entries = {9}; }},
      {"mask words past the stream", [](SceneFileSpec& s) { s.masks[0].wordCount = 0x40000000; }},
      {"masks past the stream", [](SceneFileSpec& s) { s.maskCount = 200; }},
  };
  for (const Case& c : cases) {
    SceneFileSpec want = SampleSceneFile();
    c.change(want);
    CLevelScene other(si, 0);
    ASSERT_EQ(other.Create(), 0);
    EXPECT_EQ(ReadBytes(&other, SceneBodyBytes(want)), K_FAIL) << c.name;
    other.Release();
  }
  // A state's next state is not looked at when it names a level; 14 is the trigger's restart.
  SceneFileSpec want = SampleSceneFile();
  want.tails[0].states[0].nextState = 99;
  want.tails[0].states[0].nextLevel = 1;
  EXPECT_EQ(Read(want), 0);
}

// Entering a search state fills the toolbar with the objects to find in that state, sorted by key.
// It also marks the triggers, queues the enter text and starts the pulses, so all of these are
// checked after the one call to Start.
TEST_F(LevelSceneTest, EnteringBuildsTheToolbarListByKey) {
  Start();
  EXPECT_EQ(scene->m_nLevelState, 1u);
  // 0 and 1 share key 10; 3 is linked (off the list), 5 a trigger, 6 a blocker.
  EXPECT_EQ(Keys(), (std::vector<int>{10, 10, 11}));
  EXPECT_EQ(Flags(5) & SUBOBJECT_TRIGGER, SUBOBJECT_TRIGGER);
  EXPECT_EQ(toolbar->m_nMaxVisible, 5u);
  EXPECT_EQ(toolbar->m_bShown, 1);
  EXPECT_EQ(toolbar->m_bCentred, 0);
  // The enter text of the state was queued once.
  EXPECT_EQ(scene->PeekNextText(), 3);
  // Object 0 pulses: frame 0 + 16.
  EXPECT_EQ(particles->calls, (std::vector<std::string>{"pulse 2,16"}));
}

// An explicit list replaces the order by key and shows pictures. Object 5 is a trigger and gets no
// item although it is listed, so 2, 0, 5, 1 turns into the keys 11, 10, 10.
TEST_F(LevelSceneTest, AnExplicitListGoesInItsOrderWithPictures) {
  SceneFileSpec want = SampleSceneFile();
  want.tails[0].states[1].objects = {2, 0, 5, 1};
  Start(want);
  EXPECT_EQ(Keys(), (std::vector<int>{11, 10, 10}));
  EXPECT_EQ(toolbar->m_nHeightMode, TOOLBAR_MODE_IMAGES);
  const ToolbarItem* first = static_cast<ToolbarItem*>(toolbar->m_listItems.m_pFirst->pValue);
  // The picture of an item is the index of its object, here 2, and not its place in the list.
  EXPECT_EQ(first->m_wPicture, 2);
  EXPECT_EQ(first->m_fPictureWidth, 34.0f);
}

TEST_F(LevelSceneTest, TheToolbarDrawsItsPicturesFromTheSilhouette) {
  Start();
  EXPECT_EQ(scene->GetToolbarPictures(), scene->m_p3DObjectSilhouette);
  EXPECT_EQ(scene->m_p3DObjectSilhouette->m_nGroupCount, 7u);
  toolbar->m_nHeightMode = TOOLBAR_MODE_IMAGES;
  StepToolbar();
  renderer->drawCalls.clear();
  toolbar->RenderItems();
  auto* silhouette = static_cast<RecordingObject*>(scene->m_p3DObjectSilhouette);
  ASSERT_FALSE(renderer->drawCalls.empty());
  // The list by key begins with object 0, so group 0 of the silhouette model is drawn first.
  EXPECT_EQ(renderer->drawCalls[0], "RenderGroup " + silhouette->tag + " 0");
}

TEST_F(LevelSceneTest, AShuffleKeepsItsCountInARandomOrderButDeveloperModeKeepsAll) {
  SceneFileSpec want = SampleSceneFile();
  // Distinct keys let the test tell which objects were picked.
  for (int i = 0; i < 6; ++i) want.level.definition.subObjects[i].key = 20 + i;
  want.level.definition.subObjects[3].param = 1;
  // With its head word at 0, object 3 is no longer kept off the list, and without triggers object
  // 5 counts as an ordinary object. State 1 then has the five objects 0, 1, 2, 3 and 5 to choose
  // from.
  want.tails[0].linked[3].head = 0;
  want.tails[0].triggers.elements.clear();
  want.tails[0].states[1].shuffle = 1;
  want.tails[0].shuffleCount = 3;
  Start(want);
  std::vector<int> keys = Keys();
  ASSERT_EQ(keys.size(), 3u);
  for (int key : keys) EXPECT_TRUE(key >= 20 && key <= 25);
  std::vector<int> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  // unique finds equal neighbours only, hence the sorted copy. If it removes nothing, no object
  // was picked twice.
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
  data->m_bDeveloperMode = 1;
  // The list is built on entering, so developer mode takes effect when the state is entered again.
  scene->OnEnterLevel(1);
  EXPECT_EQ(Keys().size(), 5u);
}

// A state with nothing to find hands over to its next state at once: 0 leads to 3 and 3 to 1,
// where the scene stays. If 3 leads back to 0 there is no such end, and the walk has to stop by
// itself.
TEST_F(LevelSceneTest, EmptyStatesArePassedOverAndALoopingChainEnds) {
  SceneFileSpec want = SampleSceneFile();
  // States 0 and 3 have nothing to find; then they lead round in a circle.
  want.tails[0].firstSearchState = 0;
  want.tails[0].states[0].nextState = 3;
  want.tails[0].states[3].nextState = 1;
  Start(want);
  EXPECT_EQ(scene->m_nLevelState, 1u);
  want.tails[0].states[3].nextState = 0;
  CLevelScene looping(si, 0);
  // The looping scene takes the place of level 0 while it runs. The fixture's scene is put back
  // before the local one is released.
  levels[0] = &looping;
  ASSERT_EQ(looping.Create(), 0);
  ASSERT_EQ(ReadBytes(&looping, SceneBodyBytes(want)), 0);
  // The first thing tested is that this call returns at all.
  looping.OnParamDone(true, nullptr);
  EXPECT_NE(looping.m_nLevelState, 1u);
  levels[0] = scene;
  looping.Release();
  // State 7 without a question goes on to the exits.
  Param()->m_nQuestionText = -1;
  scene->OnParamDone(false, &Param()->m_searchStates[1]);
  EXPECT_EQ(scene->m_nLevelState, LEVEL_STATE_EXITS);
}

TEST_F(LevelSceneTest, AnEmptiedListEndsTheStateThroughItsOutcome) {
  Start();
  struct Case {
    const char* name;
    int nextParam, nextLevel;
    std::string request;
  };
  const Case cases[] = {{"a level", -1, 1, "GoToLevel 1"}, {"the last level", -1, 2, "FinishGame 0"},
                        {"a param", 0, -1, "GoToParam 0"}};
  // The requests are just recorded by the test world, so the scene stays where it is, and each
  // round can put it back into state 1. Clearing the toolbar stands for the last object being
  // found; the next frame then ends the state.
  for (const Case& c : cases) {
    SceneSearchState& state = Param()->m_searchStates[1];
    state.m_nNextParam = c.nextParam;
    state.m_nNextLevel = c.nextLevel;
    world.requests.clear();
    scene->m_nLevelState = 1;
    toolbar->Clear();
    RunFrames(1);
    ASSERT_FALSE(world.requests.empty()) << c.name;
    EXPECT_EQ(world.requests.back(), c.request) << c.name;
  }
  // Without a level or param the state goes to its next state: the question.
  SceneSearchState& state = Param()->m_searchStates[1];
  state.m_nNextParam = state.m_nNextLevel = -1;
  scene->m_nLevelState = 1;
  toolbar->Clear();
  RunFrames(1);
  EXPECT_EQ(scene->m_nLevelState, LEVEL_STATE_QUESTION);
  EXPECT_EQ(scene->m_bQuestionOpen, 1);
}

// Moving from one state to another queues the leave text of the old one, while a fresh start does
// not.
TEST_F(LevelSceneTest, LeaveTextsOnlyOnAChangeOfState) {
  Start();
  scene->PopNextText();
  EXPECT_EQ(scene->PeekNextText(), -1);
  // A fresh start leaves the state without its leave text.
  Param()->m_searchStates[1].m_enterText.m_bShown = 1;
  // The enter text is marked as shown, so it is not queued again, and an empty queue means that no
  // leave text was queued either.
  scene->OnEnterLevel(LEVEL_STATE_START);
  EXPECT_EQ(scene->PeekNextText(), -1);
  scene->OnEnterLevel(LEVEL_STATE_EXITS);
  EXPECT_EQ(scene->PeekNextText(), 4);
}

// The snapshot is taken before object 0 is clicked, so it still has that object in the search. The
// trigger first fades out, then fades back in, and the restart happens when the second fade is
// over. Restoring the flags brings object 0 and its toolbar item back.
TEST_F(LevelSceneTest, ATriggerBlinksThenRestartsTheStateThroughTheSnapshot) {
  Start();
  scene->TakeFlagsSnapshot();
  ASSERT_EQ(ClickObject(0), 0);
  RunFrames(6);
  EXPECT_EQ(Flags(0) & (V | F), F);
  ASSERT_EQ(ClickObject(5), 0);
  EXPECT_EQ(scene->m_nPendingTrigger, 5);
  // Clicks are swallowed while it blinks.
  EXPECT_EQ(ClickObject(1), 0);
  // The click returned 0, so it was taken, but object 1 was not found by it.
  EXPECT_EQ(Flags(1) & F, 0u);
  RunFrames(5);  // fades out
  EXPECT_EQ(Flags(5) & V, 0u);
  RunFrames(6);  // fades back in and fires
  EXPECT_EQ(scene->m_nPendingTrigger, -1);
  // A trigger does not stay found: it is visible and in the search again, ready for the next
  // click.
  EXPECT_EQ(Flags(5) & (V | T | F), V | T);
  // The restart switched object 0 back to the search.
  EXPECT_EQ(Flags(0) & (T | F), T);
  EXPECT_EQ(scene->m_nLevelState, 1u);
  EXPECT_EQ(Keys(), (std::vector<int>{10, 10, 11}));
}

TEST_F(LevelSceneTest, TheCountdownAddsSecondsPerObjectToFind) {
  Start();
  data->m_nPlayMode = PLAY_MODE_TIME_ATTACK;
  data->m_anSecondsPerObject[1] = 5;
  scene->StartTimer(10);
  // Objects 0 to 3 are to find in state 1 (5 is a trigger).
  CTimer expected(si, 1);
  // Ten seconds plus four objects at five seconds each make 30. A second CTimer turns them into
  // its own unit, so the test needs no conversion of its own.
  expected.Start(10.0f + 4 * 5);
  EXPECT_EQ(timer->m_fRemaining, expected.m_fRemaining);
}

// SCENE_NO_ANSWER is no index into the answers. The first leave has to get by without looking one
// up, the second one runs with answer 0 chosen, and the test passes when both calls return.
TEST_F(LevelSceneTest, LeavingAnUnansweredQuestionLooksAtNoAnswer) {
  Start();
  UseSounds(8);
  scene->OnEnterLevel(LEVEL_STATE_QUESTION);
  ASSERT_EQ(scene->m_nChosenAnswer, SCENE_NO_ANSWER);
  scene->OnLeaveLevel();
  scene->m_nChosenAnswer = 0;
  scene->m_nLevelState = LEVEL_STATE_QUESTION;
  scene->OnLeaveLevel();
  // The exit to level 1 plays its sound (0 is the first exit's, written as 0xFFFF).
  SUCCEED();
}

TEST_F(LevelSceneTest, TheStateRoundTripsAndAnotherParamCountFailsTheLoad) {
  Start();
  Param()->m_pDependantCounters[4] = 3;
  Param()->m_pEffectDone[2] = 1;
  Param()->m_searchStates[2].m_objective.m_nTextId = 9;
  scene->m_nPendingTrigger = 5;
  ByteStream saved;
  ASSERT_EQ(scene->SaveState(&saved), 0);
  // The bytes are copied for the second half of the test, which puts a stream together from them.
  const std::string bytes = saved.Bytes();
  // The fields are changed after saving, so the values checked below must come from the stream.
  Param()->m_pDependantCounters[4] = 0;
  Param()->m_searchStates[2].m_objective.m_nTextId = -1;
  scene->m_nPendingTrigger = -1;
  scene->m_nChosenAnswer = 1;
  ASSERT_EQ(scene->LoadState(&saved), 0);
  EXPECT_TRUE(saved.Left().empty());
  EXPECT_EQ(Param()->m_pDependantCounters[4], 3);
  EXPECT_EQ(Param()->m_pEffectDone[2], 1);
  EXPECT_EQ(Param()->m_searchStates[2].m_objective.m_nTextId, 9);
  EXPECT_EQ(scene->m_nPendingTrigger, 5);
  // The choice is not restored: it was 1 before the load, and loading sets it back to no answer.
  EXPECT_EQ(scene->m_nChosenAnswer, SCENE_NO_ANSWER);

  // The scene's own part, written again with values the level cannot hold.
  auto ownPart = [](int64_t params, int32_t pending) {
    SceneStateTailSpec s;
    s.paramCount = params;
    s.pendingTrigger = pending;
    s.params.resize(1);
    s.effectDone.assign(7, 0);
    s.dependantCounters.assign(7, 0);
    return SceneStateTailBytes(s);
  };
  // The level's part comes first and the scene's own part last, so cutting the size of the own
  // part off the end leaves the level's bytes. The size can be taken from any own part with one
  // param and seven objects.
  const std::string levelPart = bytes.substr(0, bytes.size() - ownPart(-1, -1).size());
  ByteStream good(levelPart + ownPart(-1, 2));
  EXPECT_EQ(scene->LoadState(&good), 0);
  // The scene has one param, so counts of 2 and 0 are both refused. A pending trigger of 7 is the
  // first index past the seven sub-objects.
  for (auto bad : {ownPart(2, -1), ownPart(0, -1), ownPart(-1, 7)}) {
    ByteStream refused(levelPart + bad);
    EXPECT_EQ(scene->LoadState(&refused), K_FAIL);
  }
  ByteStream cut(levelPart + ownPart(-1, -1).substr(0, 20));
  EXPECT_EQ(scene->LoadState(&cut), K_FAIL);
}

}  // namespace
