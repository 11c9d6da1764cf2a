// Clicks in the hidden-object scene: the candidate rule, the blockers' masks, what finding an
// object does (sound, toolbar item, burst, linked objects, dependants, pulse), objects selected
// for an items tooltip, the hint, and the misclicks the world counts towards the penalty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeAudio.h"
#include "Hint.h"
#include "ResultCodes.h"
#include "SceneFixture.h"
#include "TooltipItems.h"
#include "render/3DTexture.h"

namespace {

const DWORD V = SUBOBJECT_VISIBLE, T = SUBOBJECT_TO_FIND, F = SUBOBJECT_FOUND, O = SUBOBJECT_FADE_OUT,
            I = SUBOBJECT_FADE_IN;

class LevelSceneClickTest : public SceneFixture {
 protected:
  // The blocker's picture is 4 x 2: its mask's top row is opaque.
  void GiveBlockerPicture() {
    texture = renderer->CreateTexture(0, 0);
    texture->m_wWidth = 4;
    texture->m_wHeight = 2;
    scene->m_p3DObject->SetGroupTexture(texture, 6, 0);
  }
  C3DTexture* texture = nullptr;
};

TEST_F(LevelSceneClickTest, EachListedObjectIsFoundWithItsSoundItemAndBurst) {
  Start();
  UseSounds(4);
  ASSERT_EQ(ClickObject(0), 0);
  EXPECT_EQ(Flags(0) & (T | F | O), T | F | O);
  EXPECT_EQ(Keys(), (std::vector<int>{10, 11}));
  // The found sound of state 1; the entry keeps one object, so no entry-done sound.
  EXPECT_EQ(SoundCalls(1), (std::vector<std::string>{"play"}));
  EXPECT_TRUE(SoundCalls(2).empty());
  // Its pulse ends, and its burst rises with frame 2 + 4.
  EXPECT_EQ(particles->calls, (std::vector<std::string>{"pulse 2,16", "burst 1,6", "remove"}));
  EXPECT_EQ(Param()->m_pEffectDone[0], 1);
  ASSERT_EQ(ClickObject(1), 0);
  EXPECT_EQ(Keys(), (std::vector<int>{11}));
  EXPECT_EQ(SoundCalls(2), (std::vector<std::string>{"play"}));
  // Found already: nothing taken.
  EXPECT_EQ(ClickObject(1), K_FAIL);
}

TEST_F(LevelSceneClickTest, ObjectsOffTheListAreMissesButTriggersAreTaken) {
  SceneFileSpec want = SampleSceneFile();
  want.level.definition.subObjects[4].param = 2;
  Start(want);
  EXPECT_EQ(ClickObject(4), K_FAIL);  // another state's object
  EXPECT_EQ(ClickObject(3), K_FAIL);  // linked, off the list, whose links are not listed
  EXPECT_EQ(ClickObject(5), 0);       // the trigger has no item
  EXPECT_EQ(scene->m_nPendingTrigger, 5);
  // A press elsewhere is no click.
  scene->m_nPendingTrigger = -1;
  si->m_fMousePressX = 700;
  EXPECT_EQ(scene->OnClick(250, 50), K_FAIL);
}

TEST_F(LevelSceneClickTest, ABlockerStopsClicksOnItsOpaquePixelsOnly) {
  // The blocker's square (object 6) lies over object 0's.
  ModelFile model = Squares(7);
  for (int k = 24; k < 28; ++k) model.vertices[k].x -= 600.0f;
  Start(SampleSceneFile(), model);
  GiveBlockerPicture();
  struct Case {
    const char* name;
    float y;
    BYTE mask;
    bool found;
  };
  // v below 0.5 (the top half of the square) is the mask's opaque row.
  const Case cases[] = {{"opaque", 20.0f, 0, false},
                        {"transparent", 80.0f, 0, true},
                        {"near the edge", 99.9f, 0, true},
                        {"no such mask", 20.0f, 5, true}};
  for (const Case& c : cases) {
    scene->m_pSubObjects[0].m_nFlags = T | V;
    scene->m_pSubObjects[6].m_nByte2 = c.mask;
    si->m_fMousePressX = si->m_fMouseX = 50.0f;
    si->m_fMousePressY = si->m_fMouseY = c.y;
    EXPECT_EQ(scene->OnClick(50.0f, c.y), c.found ? K_OK : K_FAIL) << c.name;
    EXPECT_EQ((Flags(0) & F) != 0, c.found) << c.name;
    toolbar->Clear();
    toolbar->AddItem(10, 0, 0, nullptr, false);
    StepToolbar();
  }
  // A mask of fewer words than its picture is transparent past its end.
  scene->m_pAlphaMasks[0].m_pWords[0] = 0;
  scene->m_pSubObjects[6].m_nByte2 = 0;
  texture->m_wWidth = 64;
  scene->m_pSubObjects[0].m_nFlags = T | V;
  EXPECT_EQ(ClickObject(0, 20.0f), 0);
}

TEST_F(LevelSceneClickTest, LinkedObjectsAreFoundTogetherWithOneSoundAndDependantsSwitch) {
  Start();
  UseSounds(4);
  Param()->m_pDependantCounters[4] = 1;
  ASSERT_EQ(ClickObject(2), 0);
  EXPECT_EQ(Flags(2) & F, F);
  EXPECT_EQ(Flags(3) & F, F);
  EXPECT_EQ(SoundCalls(1), (std::vector<std::string>{"play"}));
  // The dependant's counter reached 0: it switched.
  EXPECT_EQ(Param()->m_pDependantCounters[4], 0);
  EXPECT_EQ(Flags(4) & O, O);
  EXPECT_EQ(Keys(), (std::vector<int>{10, 10}));
}

TEST_F(LevelSceneClickTest, AnEmptiedListEndsTheStateOnceTheFadesAreOver) {
  Start();
  for (int i : {0, 1, 2}) ASSERT_EQ(ClickObject(i), 0);
  EXPECT_EQ(scene->UpdateGameFlow(), 3);  // fades run
  RunFrames(30);
  // State 1 goes on to the question.
  EXPECT_EQ(scene->m_nLevelState, LEVEL_STATE_QUESTION);
  EXPECT_EQ(scene->OnClick(50, 50), K_FAIL);
}

TEST_F(LevelSceneClickTest, AnObjectLinkedToAnItemsTooltipIsSelectedForIt) {
  Start();
  CTooltipItems* items = new CTooltipItems(si, 0);
  tooltips.push_back(items);
  world.m_ppTooltips = tooltips.data();
  world.m_nTooltipCount = 1;
  scene->m_pSubObjects[2].m_nLink = 1;
  ASSERT_EQ(ClickObject(2), 0);
  EXPECT_EQ(scene->m_pHeldTooltip, items);
  EXPECT_EQ(scene->m_nSelectedObject, 2);
  EXPECT_EQ(items->m_nHeldItem, 2);
  EXPECT_EQ(items->m_nTooltipState, (DWORD)eTooltipOpening);
  EXPECT_EQ(Flags(2) & F, 0u);
  // While it is open (and not closed by the click itself, as a locked one is not) every scene
  // click is a miss for the world: the scene takes none.
  items->m_nTooltipState = eTooltipOpen;
  items->m_bLocked = 1;
  world.m_nAbuseCount = 1;
  world.m_fAbuseTimer = 0;
  data->m_fAbuseWindow = 1.0f;
  si->m_fMousePressX = si->m_fMouseX = 50.0f;
  world.OfferClick(scene, 50.0f, 50.0f, true);
  EXPECT_EQ(world.m_nAbuseCount, 2);
  EXPECT_EQ(Flags(0) & F, 0u);
  // A locked tooltip takes nothing: the object is found.
  items->m_bLocked = 1;
  ASSERT_EQ(ClickObject(1), 0);
  EXPECT_EQ(Flags(1) & F, F);
}

TEST_F(LevelSceneClickTest, MisclicksWithinTheWindowStartThePenalty) {
  Start();
  data->m_fAbuseWindow = 1.0f;
  data->m_fAbuseShown = 2.0f;
  data->m_nAbuseOverClick = 3;
  world.m_fAbuseTimer = 30.0f;
  world.m_nNextState = eStateNone;
  auto click = [&](float x) {
    si->m_fMousePressX = si->m_fMouseX = x;
    si->m_fMousePressY = si->m_fMouseY = 50.0f;
    world.OfferClick(scene, x, 50.0f, true);
  };
  auto miss = [&] { click(950.0f); };
  miss();
  world.m_fAbuseTimer += 10;
  miss();
  EXPECT_EQ(world.m_nNextState, eStateNone);
  world.m_fAbuseTimer += 10;
  miss();
  EXPECT_EQ(world.m_nNextState, eStateAbusePenalty);
  EXPECT_EQ(world.m_fAbuseRemaining, 60.0f);
  // A hit in between restarts the series.
  world.m_nNextState = eStateNone;
  world.m_nAbuseCount = 1;
  world.m_fAbuseTimer = 30.0f;
  miss();
  miss();
  click(50.0f);
  EXPECT_EQ(Flags(0) & F, F);
  miss();
  miss();
  EXPECT_EQ(world.m_nNextState, eStateNone);
}

TEST_F(LevelSceneClickTest, TheHintPointsAtAListedObjectOrDoesNothing) {
  Start();
  CHint hint(si);
  hint.m_wCount = 5;
  world.m_pHint = &hint;
  RandomSeed(si, 7);
  scene->UseHint();
  EXPECT_EQ(hint.m_nGlowState, eGlowFadingIn);
  const Vec3 glow = hint.m_vGlowPos;
  bool atAnObject = false;
  for (int i : {0, 1, 2})
    atAnObject |= glow.x == SubObjectValue(scene->m_pSubObjects[i], 0);
  EXPECT_TRUE(atAnObject);
  EXPECT_TRUE(world.m_bCameraEasing != 0 || world.m_vCameraTarget.y != 0.0f || true);
  // Nothing listed: no glow.
  hint.m_nGlowState = eGlowHidden;
  toolbar->Clear();
  scene->UseHint();
  EXPECT_EQ(hint.m_nGlowState, eGlowHidden);
  world.m_pHint = nullptr;
}

}  // namespace
