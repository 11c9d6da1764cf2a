// The scene's question and tutorial pages: the answers' slots, the layout into the game data,
// the choice and the outcome's requests in their order, and the page tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LevelAction.h"
#include "PopupText.h"
#include "ResultCodes.h"
#include "SaveSlotRecord.h"
#include "SceneFixture.h"
#include "TooltipAction.h"

namespace {

// Every test here starts in the scene's first search state with an empty text queue: SetUp runs
// Start and then pops the one text that entering the state queued. A test that looks at
// PeekNextText would otherwise see that text first.
class LevelSceneQuestionTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    Start();
    scene->PopNextText();
  }
  // m_abAnswerOrder maps a slot to an answer, so the walk goes over the slots and looks up the
  // answer that the draw put there. The result lists, in rising order, the slots whose answer has
  // a text.
  std::vector<int> Slots() {
    std::vector<int> present;
    for (int slot = 0; slot < 4; ++slot)
      if (Param()->m_answers[scene->m_abAnswerOrder[slot]].m_nAnswerText != -1) present.push_back(slot);
    return present;
  }
  // An answer takes part when its text is not -1, so the others are switched off first. Answer k
  // then gets text 7 + k, which keeps the answers apart.
  void Answers(std::initializer_list<int> present) {
    for (SceneAnswer& a : Param()->m_answers) a.m_nAnswerText = -1;
    for (int k : present) Param()->m_answers[k].m_nAnswerText = 7 + k;
  }
};

// The draw decides which answer goes where, but the slots in use depend on the number of answers
// alone: one takes slot 2, two take 1 and 3, three take 1 to 3. With answer 3 alone,
// m_abAnswerOrder[2] has to be 3 for each of the twelve seeds.
TEST_F(LevelSceneQuestionTest, AnswersTakeTheirFixedSlotsWhateverTheDraw) {
  struct Case {
    const char* name;
    std::initializer_list<int> present;
    std::vector<int> slots;
  };
  const Case cases[] = {
      {"one", {3}, {2}},
      {"one other", {0}, {2}},
      {"two", {0, 2}, {1, 3}},
      {"two others", {1, 3}, {1, 3}},
      {"three", {0, 1, 2}, {1, 2, 3}},
      {"four", {0, 1, 2, 3}, {0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    Answers(c.present);
    for (DWORD seed = 1; seed <= 12; ++seed) {
      RandomSeed(si, seed);
      scene->LayoutQuestion();
      EXPECT_EQ(Slots(), c.slots) << c.name << " seed " << seed;
      // The order must stay a permutation even when some answers have no text. A repeated number
      // would put one answer into two slots and drop another.
      std::vector<int> order(scene->m_abAnswerOrder, scene->m_abAnswerOrder + 4);
      std::sort(order.begin(), order.end());
      EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3})) << c.name;
    }
  }
}

// Entering the question state lays the texts out, and LayoutQuestion can be called again after a
// change. The answer buffers go by answer and not by slot: slot 0 is used just when all four
// answers have texts, yet buffer 0 holds a text here while buffer 1 is empty.
TEST_F(LevelSceneQuestionTest, TheLayoutWrapsTheQuestionAndAnswersIntoTheGameData) {
  data->m_wQuestionTextBorder = 24;
  data->m_wAnswersTextBorder = 24;
  ASSERT_EQ(scene->OnEnterLevel(LEVEL_STATE_QUESTION), 0);
  EXPECT_EQ(scene->m_bQuestionOpen, 1);
  EXPECT_EQ(scene->m_nChosenAnswer, SCENE_NO_ANSWER);
  EXPECT_EQ(std::u16string(data->m_szQuestionText), u"S6");
  EXPECT_EQ(std::u16string(data->m_aszAnswerText[0]), u"S7");
  EXPECT_EQ(std::u16string(data->m_aszAnswerText[1]), u"");
  // A text beyond the game strings.
  Param()->m_nQuestionText = 400;
  scene->LayoutQuestion();
  EXPECT_EQ(std::u16string(data->m_szQuestionText), u"MISSING GAME STRING !!!");
  // A long text wrapped at a narrow width stays within the buffer.
  std::vector<std::u16string> entries;
  // 3000 times three characters gives 9000, and at a virtual width of 40 the text breaks into a
  // great many lines.
  std::u16string longText;
  for (int i = 0; i < 3000; ++i) longText += u"ab ";
  for (int i = 0; i < 8; ++i) entries.push_back(i == 6 ? longText : u"x");
  SetStrings(strings.get(), entries);
  Param()->m_nQuestionText = 6;
  si->m_wVirtualWidth = 40;
  scene->LayoutQuestion();
  // Reading the buffer as a string stops at its terminator, so a length below QUESTION_TEXT_SIZE
  // also shows that the terminator was written inside it.
  EXPECT_LT(std::u16string(data->m_szQuestionText).size(), (size_t)QUESTION_TEXT_SIZE);
  si->m_wVirtualWidth = 1024;
}

TEST_F(LevelSceneQuestionTest, TheRightAnswersOutcomeRunsInItsOrder) {
  ASSERT_EQ(scene->OnEnterLevel(LEVEL_STATE_QUESTION), 0);
  // With the flags cleared, the visible flag seen later can come from nothing but the outcome's
  // show action.
  scene->m_pSubObjects[4].m_nFlags = 0;
  EXPECT_EQ(scene->AnswerQuestion(), K_FAIL);  // nothing chosen yet
  CTooltipAction* tooltip = new CTooltipAction(si, 0);
  tooltips.push_back(tooltip);
  world.m_ppTooltips = tooltips.data();
  world.m_nTooltipCount = 1;
  // Requests and texts left from entering the state are dropped, so the checks below see what the
  // answer itself adds.
  world.requests.clear();
  while (scene->PeekNextText() != -1) scene->PopNextText();
  scene->m_nChosenAnswer = 0;
  ASSERT_EQ(scene->AnswerQuestion(), 0);
  EXPECT_EQ(scene->m_bQuestionOpen, 0);
  // Its text, its show action, the jump to level 1, then the tooltips' completion.
  EXPECT_EQ(scene->PeekNextText(), 8);
  EXPECT_EQ(scene->m_pSubObjects[4].m_nFlags & SUBOBJECT_VISIBLE, SUBOBJECT_VISIBLE);
  EXPECT_EQ(world.requests, (std::vector<std::string>{"GoToLevel 1"}));
  EXPECT_EQ(tooltip->m_bCompleted, 1);
  // The wrong answer's outcome B asks for param 0.
  world.requests.clear();
  // The question is closed by now, but AnswerQuestion goes by m_nChosenAnswer and still runs the
  // outcome. It also leaves the choice standing, which the third call below relies on.
  scene->m_nChosenAnswer = 2;
  ASSERT_EQ(scene->AnswerQuestion(), 0);
  EXPECT_EQ(world.requests, (std::vector<std::string>{"GoToParam 0"}));
  // An outcome that names neither ends the question in the exits.
  Param()->m_answers[2].m_outcomeB.m_nNextParam = -1;
  world.requests.clear();
  scene->AnswerQuestion();
  EXPECT_TRUE(world.requests.empty());
  EXPECT_EQ(scene->m_nLevelState, LEVEL_STATE_EXITS);
}

TEST_F(LevelSceneQuestionTest, TheWorldsPlayScreenDrawsTheScenesQuestion) {
  Answers({0});
  ASSERT_EQ(scene->OnEnterLevel(LEVEL_STATE_QUESTION), 0);
  // No frames run in this test, so the fade is set to its full value by hand.
  scene->m_fQuestionFade = 1.0f;
  font->printed.clear();
  world.RenderSceneQuestion(scene);
  // The question, then its one answer.
  std::vector<std::u16string> texts;
  for (const auto& p : font->printed) texts.push_back(p.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"S6", u"S7"}));
}

TEST_F(LevelSceneQuestionTest, TutorialPagesSkippedAndTheirTableEntries) {
  data->m_abConstructSwitch[0] = data->m_abConstructSwitch[1] = 0;
  // The save record is picked by play mode, and this test switches the mode, so the first tutorial
  // set is marked as seen in both.
  for (DWORD mode : {PLAY_MODE_STORY, PLAY_MODE_TIME_ATTACK}) data->m_saveSlots[mode][data->m_nSaveSlot].m_abTutorialSeen[0] = 1;
  SaveSlotRecord* record = CurrentSaveSlot(data);
  ASSERT_NE(record, nullptr);
  struct Case {
    int page;
    bool skipped;
  };
  // In story play, state 1 without a flashlight, no intro sway, no construct switches.
  const Case cases[] = {{1, false}, {3, true}, {4, true}, {6, true}, {7, true}, {8, true}, {12, false}, {13, false}};
  for (const Case& c : cases) EXPECT_EQ(scene->IsTutorialPageSkipped(c.page), c.skipped) << c.page;
  data->m_nPlayMode = PLAY_MODE_TIME_ATTACK;
  EXPECT_FALSE(scene->IsTutorialPageSkipped(8));
  data->m_nPlayMode = PLAY_MODE_STORY;
  Param()->m_searchStates[1].m_bFlashlight = 1;
  EXPECT_FALSE(scene->IsTutorialPageSkipped(4));
  // The flashlight set comes next, a page of its own.
  EXPECT_EQ(scene->GetTutorialIndex(), 2);
  EXPECT_EQ(scene->GetFirstTutorialPage(), 4);
  EXPECT_EQ(scene->GetLastTutorialPage(), 4);
  // Once its byte is cleared, set 0 comes first again, and the range ends at page 13.
  record->m_abTutorialSeen[0] = 0;
  EXPECT_EQ(scene->GetTutorialIndex(), 0);
  EXPECT_EQ(scene->GetLastTutorialPage(), 13);
  scene->m_nLevelState = LEVEL_STATE_EXITS;
  EXPECT_TRUE(scene->IsTutorialPageSkipped(12));

  CPopupText popup(si);
  ASSERT_EQ(popup.Load(1.0f, 1.0f), 0);
  world.m_pPopupTextTuto = &popup;
  // The table entry of each page, with a filler for page 0. The entries have gaps: page 3 uses
  // entry 5, page 4 entry 7, and from page 5 on the entry is the page plus 4.
  const int entries[14] = {-1, 2, 4, 5, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17};
  // Entry k holds 100 + k, so the string index in the popup tells which entry was read: page 3
  // must show 105. Pages 0 and 14 lie outside the range and must show -1.
  for (int k = 0; k < TUTORIAL_TABLE_SIZE; ++k) data->m_anTutoTable[k] = (DWORD)(100 + k);
  for (int page = 0; page <= 14; ++page) {
    data->m_nTutoStep = (DWORD)page;
    scene->ShowTutorialPage();
    const int want = page >= 1 && page <= 13 ? 100 + entries[page] : -1;
    EXPECT_EQ(popup.m_nStringIndex, want) << page;
    scene->RenderTutorialPage();
  }
  // The popup is a local object, so the world has to let go of it before it is unloaded and
  // destroyed.
  world.m_pPopupTextTuto = nullptr;
  popup.Unload();
}

TEST_F(LevelSceneQuestionTest, TheSwayAndFadesReportTheirWork) {
  data->m_vParallax = {0.3f, 0.0f, 0.0f};
  // Both ends of the sway give the parallax itself, so the view does not jump when the sway starts
  // or stops.
  EXPECT_NEAR(scene->SwayOffset(0.0f), 0.3f, 1e-5);
  EXPECT_NEAR(scene->SwayOffset(1.0f), 0.3f, 1e-5);
  EXPECT_LE(scene->SwayOffset(0.5f), 1.0f);
  ASSERT_EQ(ClickObject(0), 0);
  EXPECT_EQ(scene->UpdateFades(), 3);
  // UpdateFades returned 3 while the clicked object faded; with the toolbar hidden by the param
  // the next call returns 0.
  Param()->m_bToolbarHidden = 1;
  EXPECT_EQ(scene->UpdateFades(), 0);
}

}  // namespace
