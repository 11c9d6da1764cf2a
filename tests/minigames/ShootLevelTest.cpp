// The shooting gallery as a level: its file, clicks with their hit test after the bar, the win
// and the retry, the solve and skip buttons, the profile record and the tutorial's kind pages.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "BoxModels.h"
#include "ByteStream.h"
#include "Hint.h"
#include "LevelKinds.h"
#include "LevelShoot.h"
#include "MiniGameFileWriter.h"
#include "MiniGameFixture.h"
#include "MiniGames.h"
#include "ShootFileWriter.h"

namespace {

void TakeBackMiniGames() {
  // Registering a code with null functions removes its kind. The registry outlives a single test,
  // so a test that registers the games has to clear it again.
  for (DWORD code : {eTypeLevelJigsaw, eTypeLevelShoot, eTypeLevelSliding}) RegisterLevelKind(code, nullptr, nullptr);
}

const HRESULT kFail = (HRESULT)0x80000001;
const float kBarX = 972.8f;
const float kRestartY = 499.2f, kSolveY = 591.36f, kSkipY = 683.52f;

// Sub-object values are 32-bit words that hold a float's bit pattern, not its rounded number:
// 200.0f is stored as 0x43480000.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Sub-object 0 a decoration, 1 and 2 the targets of the sample's two positions: centres
// (200, 300) and (600, 300), pick radius 40; their groups are squares there, 40 and 80 wide.
LevelFileSpec ShootLevelSpec(size_t params = 1) {
  LevelFileSpec level = MiniGameLevelSpec(params);
  level.definition.subObjects[0].param = 11;
  level.definition.subObjects[2].param = 0;
  const float centres[2] = {200.0f, 600.0f};
  for (int t = 0; t < 2; ++t) {
    // Position t belongs to sub-object t + 1, because sub-object 0 is the decoration. Values 0 and
    // 1 are the centre, value 6 the pick radius.
    SubObjectSpec& sub = level.definition.subObjects[t + 1];
    sub.values[0] = Bits(centres[t]);
    sub.values[1] = Bits(300.0f);
    sub.values[6] = Bits(40.0f);
  }
  return level;
}

// Runs a whole CLevelShoot on the shared mini-game fixture. A test changes param first and calls
// Open afterwards, since the bytes are built from param at that moment.
class ShootLevelTest : public MiniGameFixture {
 protected:
  void SetUp() override {
    MiniGameFixture::SetUp();
    // With an identity camera a click's coordinates are also the level's, so tests can click
    // straight at a target's centre.
    math.MatrixIdentity(&data->m_matSceneCamera);
    hint.reset(new CHint(si));
    // Leaves room for a win to add to the count; the win test starts from 1.
    hint->m_wMaxCount = 5;
    world.m_pHint = hint.get();
    param = SampleShootParam();
    param.texture.clear();
  }
  void TearDown() override {
    // The level goes first, while the hint and the world still exist. The world's pointer is
    // cleared before the hint is deleted so that it never dangles, and the base fixture is taken
    // down last.
    if (level) level->Release();
    level.reset();
    world.m_pHint = nullptr;
    hint.reset();
    MiniGameFixture::TearDown();
  }
  std::string Body() const {
    return LevelHeadBytes(ShootLevelSpec()) + ShootTailBytes(SampleShootLevel(), {param});
  }
  // The steps depend on each other: the definition names the groups, the models must hold those
  // groups before BuildTargets looks them up, and the level is entered only once its targets
  // stand.
  void Open() {
    level.reset(new CLevelShoot(si, 0));
    ASSERT_EQ(level->Create(), 0);
    ByteStream stream(Body());
    ASSERT_EQ(level->ReadDefinition(&stream), 0);
    // The index in this list is the group number: an empty box for the decoration, then squares of
    // 40 and 80 around (200, 300) and (600, 300).
    const std::vector<ModelBox> boxes = {{0, 0, 0, 0}, {180, 280, 220, 320}, {560, 260, 640, 340}};
    ASSERT_TRUE(FillBoxModel(level->m_p3DObject, boxes));
    ASSERT_TRUE(FillBoxModel(level->m_p3DObjectCollision, boxes, true));
    ASSERT_EQ(level->BuildTargets(), 0);
    ASSERT_EQ(level->OnEnterLevel(LEVEL_STATE_START), 0);
    // Done last, so that nothing in the opening overwrites it; from here on only targets set by a
    // test are in play.
    level->m_gallery.m_fSpawnTimer = 1e9f;
  }
  void Show(int slot, int position) { level->m_gallery.m_slots[slot] = ShootTarget{(BYTE)position, 1.0f, 2, eTargetShown}; }
  // Gives 0 when a target was hit and kFail when none was, even if a button of the bar acted on
  // the click.
  HRESULT ClickAt(float x, float y) {
    level->Render();
    Click(x, y);
    return level->OnClick(x, y);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) level->UpdateGameFlow();
  }

  ShootParamSpec param;
  std::unique_ptr<CHint> hint;
  std::unique_ptr<CLevelShoot> level;
};

TEST_F(ShootLevelTest, ReadsItsTailsAndTheTargetsShapesFromTheirSubObjects) {
  param.nextLevel = 4;
  Open();
  ASSERT_EQ(level->m_shootLevel.m_positions.size(), 2u);
  const MiniGameParam* p = static_cast<MiniGameParam*>(level->GetParam(0));
  EXPECT_EQ(p->m_nNextLevel, 4);
  EXPECT_EQ(p->m_wWinSound, 4);
  EXPECT_EQ(level->m_nType, (DWORD)eTypeLevelShoot);
  EXPECT_TRUE(level->IsTutorialRepeated());
  EXPECT_FALSE(level->IsViewScrollable());
  ASSERT_EQ(level->m_gallery.m_slots.size(), 2u);
  EXPECT_EQ(level->m_gallery.m_slots[0].m_byPosition, SHOOT_EMPTY_SLOT);
}

TEST_F(ShootLevelTest, ACutTailOrAGroupBeyondTheModelFailsTheLevel) {
  const std::string body = Body();
  // The first length loses the last byte of the param's tail, the second stops three bytes into
  // the level's tail, so both readers meet a short stream.
  for (size_t keep : {body.size() - 1, LevelHeadBytes(ShootLevelSpec()).size() + 3}) {
    CLevelShoot cut(si, 1);
    data->m_nParamTotal = 0;
    ByteStream stream(body.substr(0, keep));
    EXPECT_EQ(cut.ReadDefinition(&stream), kFail) << keep;
    // A param whose reading failed must not stay counted in the shared data.
    EXPECT_EQ(data->m_nParamTotal, 0u);
    cut.Release();
  }
  Open();
  // The model has the groups 0 to 2, so 3 is the first one it lacks.
  level->m_shootLevel.m_positions[1].m_nGroup = 3;
  EXPECT_EQ(level->BuildTargets(), kFail);
}

TEST_F(ShootLevelTest, TheWorldMakesItFromItsCode) {
  RegisterMiniGames();
  CLevel* made = NewRegisteredLevel(eTypeLevelShoot, si, 2);
  ASSERT_NE(made, nullptr);
  TakeBackMiniGames();
  EXPECT_NE(dynamic_cast<CLevelShoot*>(made), nullptr);
  // The caller owns a level made through the registry.
  delete made;
}

TEST_F(ShootLevelTest, TheDevelopersSolveWinsAndHandsBack) {
  RegisterMiniGames();
  Open();
  ASSERT_TRUE(SolveRegisteredLevel(level.get()));
  EXPECT_TRUE(level->m_gallery.m_bWon);
  // Solving only marks the game as won; the next update moves the level to its exits state.
  level->UpdateGameFlow();
  EXPECT_EQ(level->m_nLevelState, LEVEL_STATE_EXITS);
  // Other tests count on no kind registered for the games' codes.
  TakeBackMiniGames();
}

TEST_F(ShootLevelTest, AClickHitsAShownTargetOnceWithABurst) {
  Open();
  // Position 0 sits in slot 1, so a mix-up of slot and position would hit or change the wrong
  // target.
  Show(1, 0);
  EXPECT_EQ(ClickAt(210.0f, 300.0f), 0);
  EXPECT_EQ(level->m_gallery.m_slots[1].m_nState, eTargetHit);
  ASSERT_EQ(particles->bursts.size(), 1u);
  EXPECT_EQ(particles->bursts[0], "210,300 1 5 3 1 ffffffff none");
  ASSERT_EQ(level->m_gallery.m_entries.size(), 1u);
  EXPECT_EQ(level->m_gallery.m_entries[0].m_nPoints, 10);
  // Fading as hit, it takes no second hit.
  EXPECT_EQ(ClickAt(210.0f, 300.0f), kFail);
  // Inside the pick radius but off the target's pick shape.
  Show(0, 0);
  // 35 below the centre is within the radius of 40, but the square ends at y 320. The next click,
  // at 318, is inside both.
  EXPECT_EQ(ClickAt(200.0f, 335.0f), kFail);
  EXPECT_EQ(ClickAt(200.0f, 318.0f), 0);
}

TEST_F(ShootLevelTest, TheRestartButtonEmptiesTheSlotsAndItsClickThenMisses) {
  Open();
  Show(0, 0);
  // The bar acts before the hit test, which then finds only empty slots; hence kFail although the
  // button worked.
  EXPECT_EQ(ClickAt(kBarX, kRestartY), kFail);
  EXPECT_EQ(level->m_gallery.m_slots[0].m_byPosition, SHOOT_EMPTY_SLOT);
  EXPECT_EQ(level->m_gallery.m_fSpawnTimer, 30.0f);
}

TEST_F(ShootLevelTest, TheSolveButtonAddsItsPointsAndChargesAgain) {
  Open();
  // One tick of charge is left, so a single Update makes the button ready.
  data->m_fSolveChargeLeft = 1.0f;
  level->Update();
  ASSERT_TRUE(level->m_abBar[eBarSolveReady]);
  ClickAt(kBarX, kSolveY);
  EXPECT_TRUE(level->m_abBar[eBarSolveCharging] && !level->m_abBar[eBarSolveReady]);
  EXPECT_EQ(data->m_fSolveChargeLeft, data->m_fSolveChargeTicks);
  ASSERT_EQ(level->m_gallery.m_entries.size(), 1u);
  // The points wait in an entry like those of a hit and are not in the score yet.
  EXPECT_EQ(level->m_gallery.m_entries[0].m_nPoints, 10);
}

TEST_F(ShootLevelTest, AWinGivesHintsOnceThenHandsBackAndClicksAreIgnored) {
  Open();
  hint->m_wCount = 1;
  level->m_gallery.m_nScore = 25;
  level->m_gallery.m_entries.push_back({1.0f, 1.0f, {0, 0, 0}, 10});
  // An entry lives 30 ticks and expires on the 31st frame. That makes 25 + 10 = 35, over the
  // target of 30.
  Frames(32);
  EXPECT_TRUE(level->m_gallery.m_bWon);
  EXPECT_EQ(level->m_nLevelState, LEVEL_STATE_EXITS);
  // The count went from 1 to 2 with the win and must stay there however long the level goes on
  // updating.
  Frames(40);
  EXPECT_EQ(hint->m_wCount, 2);
  Show(0, 0);
  EXPECT_EQ(ClickAt(200.0f, 300.0f), kFail);
}

TEST_F(ShootLevelTest, ReachingTheLoseThresholdQueuesTheRetryTextOnceAndStartsAgain) {
  Open();
  // Each round falls to -18 - 5 = -23, past the threshold of -20, and the level resets the gallery
  // itself, so the score is back at 0. The second loss must not queue the retry text again.
  for (int round = 0; round < 2; ++round) {
    level->m_gallery.m_nScore = -18;
    level->m_gallery.m_entries.push_back({1.0f, 1.0f, {0, 0, 0}, -5});
    level->m_gallery.m_entries.push_back({1.0f, 1.0f, {0, 0, 0}, -5});
    Frames(31);
    EXPECT_EQ(level->m_gallery.m_nScore, 0) << round;
    EXPECT_TRUE(level->m_gallery.m_entries.empty()) << round;
  }
  EXPECT_EQ(level->m_nTextQueue, 1u);
  EXPECT_EQ(level->PeekNextText(), 9);
}

TEST_F(ShootLevelTest, TheSkipButtonWins) {
  Open();
  data->m_fSkipChargeLeft = 1.0f;
  // Uses up the last tick of the charge, so the click finds the button ready. The win is set by
  // the click itself, without a further update.
  level->Update();
  ClickAt(kBarX, kSkipY);
  EXPECT_TRUE(level->m_gallery.m_bWon);
}

TEST_F(ShootLevelTest, TheProgressRecordRoundTripsAndRefusesASlotBeyondThePositions) {
  Open();
  Show(1, 0);
  level->m_gallery.m_nScore = 12;
  ByteStream saved;
  ASSERT_EQ(level->SaveProgress(&saved), 0);
  // Wipes the slots and the score so that the values checked below can only come from the record.
  level->ResetTargets(true);
  ASSERT_EQ(level->LoadProgress(&saved), 0);
  // Loading must read exactly as many bytes as saving wrote, or whatever follows in the profile
  // would be read from the wrong place.
  EXPECT_TRUE(saved.Left().empty());
  EXPECT_EQ(level->m_gallery.m_slots[1].m_byPosition, 0);
  EXPECT_EQ(level->m_gallery.m_nScore, 12);

  ByteStream again;
  ASSERT_EQ(level->SaveProgress(&again), 0);
  std::string bytes = again.Bytes();
  // The slots follow CLevel's record; 16 x 2 + 29 bytes to the end.
  bytes[bytes.size() - (16 * 2 + 29)] = 2;
  // The byte changed is 61 from the end, the position of slot 0. With two positions, 2 is the
  // first index out of range.
  ByteStream broken(bytes);
  EXPECT_EQ(level->LoadProgress(&broken), kFail);
}

TEST_F(ShootLevelTest, TutorialPagesEndWithAPagePerKindAndOneMore) {
  param.kinds.push_back(param.kinds[0]);
  // Of the three kinds the middle one has no text, so it must get no page and the kinds shown are
  // 0 and 2.
  param.kinds[1].tutorialText = -1;
  param.kinds.push_back(param.kinds[0]);
  Open();
  EXPECT_EQ(level->GetFirstTutorialPage(), 24);
  data->m_nTutoStep = 24;
  std::vector<int> pages = {24}, kinds = {-1};
  // Follows the pages as a player would, noting for each its number and the kind it shows; -1
  // stands for a page about no kind.
  while (level->HasNextTutorialPage()) {
    ASSERT_EQ(level->NextTutorialPage(), 0);
    pages.push_back((int)data->m_nTutoStep);
    kinds.push_back(level->m_nTutorialKind);
  }
  // Pages 24 and 27 to 29 come first, 30 and 31 show kinds 0 and 2, and 32 closes the tutorial.
  // Each further kind with a text moves the closing page up by one.
  EXPECT_EQ(pages, (std::vector<int>{24, 27, 28, 29, 30, 31, 32}));
  EXPECT_EQ(kinds, (std::vector<int>{-1, -1, -1, -1, 0, 2, -1}));
}

}  // namespace
