#include "PlayThroughScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GameData.h"
#include "Hint.h"
#include "LevelKinds.h"
#include "LevelScene.h"
#include "ResultCodes.h"
#include "Screenshot.h"
#include "SharedInfos.h"
#include "Toolbar.h"
#include "Tooltip.h"
#include "TooltipItems.h"
#include "font/KestrinFont.h"
#include "menu/MenuDialog.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"
#include "scene/3DContainer.h"

namespace {

const int kStepFrames = 600;
// How often the player tries one object before it gives up on the level.
const int kTriesPerObject = 3;

CLevelScene* SceneOf(CHiddenObjectsWorld& w) {
  CLevel* level = w.CurrentLevel();
  return level && level->m_nType == eTypeLevelScene ? dynamic_cast<CLevelScene*>(level) : nullptr;
}

// In play with nothing on its way: no change of screen, no text waiting, the level's flow and
// the tooltips at rest.
bool Playing(CHiddenObjectsWorld& w) {
  CLevel* level = w.CurrentLevel();
  return w.m_nState == eStatePlay && w.m_nNextState == eStateNone && !w.m_bInputBlocked &&
         (!w.m_pScreenshot || w.m_pScreenshot->m_fAlpha <= 0.0f) && level && level->PeekNextText() == -1 &&
         w.m_nLevelBusy == 0 && w.m_nTooltipBusy == 0;
}

// Frames until the condition holds, the texts that come meanwhile read and closed.
bool ReadUntil(PlayThroughDriver& d, const char* what, const std::function<bool(CHiddenObjectsWorld&)>& reached) {
  for (int frame = 0; frame < kStepFrames; ++frame) {
    if (reached(d.World())) return true;
    bool read = false;
    if (!ReadShownText(d, &read) || (!read && !d.NextFrame())) return false;
  }
  ADD_FAILURE() << what << " did not come (state " << d.World().m_nState << ")";
  return false;
}

// Right of the menubar and above the toolbar, a little inside both.
bool InPlayArea(CHiddenObjectsWorld& w, const Vec3& p) {
  const SharedInfos* si = w.m_pSharedInfos;
  const float left = w.m_pToolbar ? w.m_pToolbar->m_fMenubarWidth : 0.0f;
  const float bottom = si->m_wVirtualHeight - (w.m_pToolbar ? w.m_pToolbar->GetBarHeight() : 0.0f);
  return p.x > left + 4.0f && p.x < si->m_wVirtualWidth - 4.0f && p.y > 4.0f && p.y < bottom - 4.0f;
}

Vec3 PlayAreaCentre(CHiddenObjectsWorld& w) {
  const SharedInfos* si = w.m_pSharedInfos;
  const float left = w.m_pToolbar ? w.m_pToolbar->m_fMenubarWidth : 0.0f;
  const float bottom = si->m_wVirtualHeight - (w.m_pToolbar ? w.m_pToolbar->GetBarHeight() : 0.0f);
  return {(left + si->m_wVirtualWidth) / 2.0f, bottom / 2.0f, 0.0f};
}

bool StillToFind(const ScreenSubObject& sub) {
  return (sub.m_nFlags & SUBOBJECT_TO_FIND) && !(sub.m_nFlags & SUBOBJECT_FOUND);
}

// What the player can see and still has to find.
bool ShownToFind(const ScreenSubObject& sub) { return StillToFind(sub) && (sub.m_nFlags & SUBOBJECT_VISIBLE); }

bool InState(const ScreenSubObject& sub, DWORD nState) {
  return sub.m_nParam == nState || sub.m_nParam == SUBOBJECT_EVERY_STATE;
}

// The next object the player looks for: one the toolbar names, in its order, then a trigger of
// the search; in the exits, an exit. -1 when there is none.
int NextTarget(CHiddenObjectsWorld& w, CLevelScene* scene, const std::vector<int>& skipped) {
  auto skip = [&](DWORD i) {
    for (int s : skipped)
      if ((DWORD)s == i) return true;
    return false;
  };
  const DWORD state = scene->m_nLevelState;
  if (state == LEVEL_STATE_EXITS) {
    for (DWORD i = 0; i < scene->m_nSubObjects; ++i)
      if (scene->m_pSubObjects[i].m_nParam == LEVEL_KIND_EXIT && ShownToFind(scene->m_pSubObjects[i]) && !skip(i))
        return (int)i;
    return -1;
  }
  for (ListNode* n = w.m_pToolbar ? w.m_pToolbar->m_listItems.m_pFirst : nullptr; n; n = n->pNext) {
    const ToolbarItem* item = static_cast<const ToolbarItem*>(n->pValue);
    if (!item->m_bVisible || item->m_wLevel != scene->m_nIndex) continue;
    for (DWORD i = 0; i < scene->m_nSubObjects; ++i) {
      const ScreenSubObject& sub = scene->m_pSubObjects[i];
      if ((int)sub.m_nKey == item->m_nKey && InState(sub, state) && ShownToFind(sub) && !skip(i)) return (int)i;
    }
  }
  for (DWORD i = 0; i < scene->m_nSubObjects; ++i) {
    const ScreenSubObject& sub = scene->m_pSubObjects[i];
    if ((sub.m_nFlags & SUBOBJECT_TRIGGER) && InState(sub, state) && ShownToFind(sub) && !skip(i)) return (int)i;
  }
  return -1;
}

// The object's point, panning the view first while it lies outside the play area.
bool FindOnScreen(PlayThroughDriver& d, DWORD nObject, Vec3* pAt, ScenePlayRecord* pRecord) {
  for (int pan = 0; pan < 6; ++pan) {
    bool shaped = false;
    if (!ReadUntil(d, "the camera at rest", [](CHiddenObjectsWorld& w) { return Playing(w); }) ||
        !d.NextFrameWith([&](CHiddenObjectsWorld& w) {
          if (CLevelScene* scene = SceneOf(w)) shaped = ScenePickPoint(w, scene, nObject, pAt);
        }))
      return false;
    if (!shaped) {
      ADD_FAILURE() << "object " << nObject << " has no pick shape on the screen";
      return false;
    }
    CHiddenObjectsWorld& w = d.World();
    if (InPlayArea(w, *pAt)) return true;
    // A drag moves the view with the pointer; the place is measured again after it.
    const Vec3 c = PlayAreaCentre(w);
    ++pRecord->pans;
    const float dx = std::max(-300.0f, std::min(300.0f, c.x - pAt->x));
    const float dy = std::max(-200.0f, std::min(200.0f, c.y - pAt->y));
    if (!d.Drag(d.ClientPoint(c.x - dx / 2, c.y - dy / 2), d.ClientPoint(c.x + dx / 2, c.y + dy / 2), 8) ||
        !d.RunFrames(20))
      return false;
  }
  ADD_FAILURE() << "object " << nObject << " stayed off screen";
  return false;
}

bool Found(CHiddenObjectsWorld& w, DWORD nObject, int nLevel) {
  CLevelScene* scene = SceneOf(w);
  return !scene || scene->m_nIndex != nLevel || (scene->m_pSubObjects[nObject].m_nFlags & SUBOBJECT_FOUND);
}

// Frames until the condition holds; false, with no failure, when it does not within the limit.
bool FramesUntil(PlayThroughDriver& d, const std::function<bool(CHiddenObjectsWorld&)>& reached, int limit) {
  for (int i = 0; i < limit; ++i) {
    if (reached(d.World())) return true;
    if (!d.NextFrame()) return false;
  }
  return reached(d.World());
}

// The hint's button shows its full charge and the level takes hints now.
bool HintCharged(CHiddenObjectsWorld& w) {
  CLevel* level = w.CurrentLevel();
  return w.m_pHint && level && !level->IsHintDisabled() && w.m_pHint->m_bButtonEnabled &&
         w.m_pHint->m_byChargeFrame == HINT_FRAME_CHARGED && w.m_pHint->m_wCount > 0;
}

// The hint's button clicked: one hint fewer.
bool UseHint(PlayThroughDriver& d, ScenePlayRecord* pRecord) {
  CHint* hint = d.World().m_pHint;
  const WORD before = hint->m_wCount;
  const int level = d.World().m_nCurrentLevel;
  const DWORD state = d.World().CurrentLevel()->m_nLevelState;
  if (!d.Click(d.ClientPoint(hint->m_vTimerPos.x, hint->m_vTimerPos.y))) return false;
  // The level may have moved on meanwhile, and the hint waits for the next search.
  CHiddenObjectsWorld& w = d.World();
  if (w.m_nState != eStatePlay || w.m_nCurrentLevel != level || w.CurrentLevel()->m_nLevelState != state) return true;
  EXPECT_EQ(hint->m_wCount, before - 1) << "the charged hint was not spent";
  ++pRecord->hints;
  return true;
}

// The answer slots as the question lays them out: the heights of the one column, and the two
// staggered columns (x a quarter of the width left or right of the middle).
const float kColumnHeights[SCENE_ANSWER_COUNT] = {0.25f, 0.40625f, 0.5625f, 0.71875f};
const float kStaggeredX[SCENE_ANSWER_COUNT] = {-0.25f, 0.25f, -0.25f, 0.25f};
const float kStaggeredHeights[SCENE_ANSWER_COUNT] = {0.421875f, 0.296875f, 0.671875f, 0.546875f};
const DWORD kAnswerFlags = TEXT_SCREEN_CENTER_X | TEXT_HIT_MARGIN;

// The middle of the right answer's text where the question prints it, measured with the game's
// font, and checked by the font's own hit test. On the program's thread only.
bool RightAnswerPoint(CHiddenObjectsWorld& w, CLevelScene* scene, Vec3* pOut) {
  const SceneParam* p = scene->CurrentSceneParam();
  const GameData* data = w.m_pSharedInfos->m_pGameData;
  if (!p || !data || !w.m_pFont) return false;
  const float width = w.m_pSharedInfos->m_wVirtualWidth, height = w.m_pSharedInfos->m_wVirtualHeight;
  for (DWORD slot = 0; slot < SCENE_ANSWER_COUNT; ++slot) {
    const BYTE o = scene->m_abAnswerOrder[slot];
    if (o >= SCENE_ANSWER_COUNT || p->m_answers[o].m_nAnswerText == -1 || !p->m_answers[o].m_bOutcomeA) continue;
    const Vec3 at = p->m_nAnswerLayout == 1 ? Vec3{0.0f, height * kColumnHeights[slot], 0.0f}
                                            : Vec3{width * kStaggeredX[slot], height * kStaggeredHeights[slot], 0.0f};
    const WCHAR* text = data->m_aszAnswerText[o];
    Vec3 size, pos;
    w.m_pFont->MeasureText(&size, text, w.m_gameFontSize.fWidth, w.m_gameFontSize.fHeight);
    w.m_pFont->AlignPosition(&pos, &at, kAnswerFlags, &size);
    *pOut = {pos.x + size.x / 2.0f, pos.y + size.y / 2.0f, 0.0f};
    const float point[2] = {pOut->x, pOut->y};
    return w.m_pFont->HitTest(text, &size, kAnswerFlags, &pos, point, w.m_pSharedInfos->m_wVirtualHeight);
  }
  return false;
}

// The question answered rightly: the answer clicked, then the page's next button.
bool AnswerQuestion(PlayThroughDriver& d, CLevelScene* scene, ScenePlayRecord* pRecord) {
  Vec3 at;
  bool placed = false;
  if (!d.RunUntil("the question faded in", [&](CHiddenObjectsWorld&) { return scene->m_fQuestionFade >= 1.0f; },
                  kStepFrames) ||
      !d.NextFrameWith([&](CHiddenObjectsWorld& w) { placed = RightAnswerPoint(w, scene, &at); }))
    return false;
  if (!placed) {
    ADD_FAILURE() << "the question has no right answer on screen";
    return false;
  }
  if (!d.Click(d.ClientPoint(at.x, at.y)) ||
      !d.RunUntil("an answer chosen", [&](CHiddenObjectsWorld&) { return scene->m_nChosenAnswer < SCENE_ANSWER_COUNT; },
                  30))
    return false;
  EXPECT_TRUE(scene->CurrentSceneParam()->m_answers[scene->m_nChosenAnswer].m_bOutcomeA);
  POINT next;
  CMenuDialog* menu = d.World().m_pMenuDialog;
  if (!d.RunUntil("the question's next button",
                  [&](CHiddenObjectsWorld&) { return d.PickableNode(menu->m_pNavButtons, NAV_NEXT, &next) != nullptr; },
                  kStepFrames) ||
      !d.Click(next) ||
      !d.RunUntil("the question closed", [&](CHiddenObjectsWorld&) { return !scene->m_bQuestionOpen; }, 30))
    return false;
  ++pRecord->questions;
  return true;
}

// A tooltip the player has not looked into yet and can: its button on screen, the panel shut.
int UnopenedTooltip(CHiddenObjectsWorld& w, const std::vector<int>& opened) {
  for (DWORD t = 0; t < w.m_nTooltipCount; ++t) {
    CTooltip* tooltip = w.GetTooltip(t);
    if (!tooltip || tooltip->m_bLocked || tooltip->IsOpen()) continue;
    if (std::find(opened.begin(), opened.end(), (int)t) != opened.end()) continue;
    for (DWORD i = 0; i < tooltip->m_nSubObjects; ++i) {
      const ScreenSubObject& sub = tooltip->m_pSubObjects[i];
      if (sub.m_nParam == TOOLTIP_KIND_BUTTON && StillToFind(sub) && (sub.m_nFlags & SUBOBJECT_VISIBLE)) return (int)t;
    }
  }
  return -1;
}

// The tooltip's button clicked to slide its panel out, and again to close it.
bool LookIntoTooltip(PlayThroughDriver& d, int nTooltip, ScenePlayRecord* pRecord) {
  CTooltip* tooltip = d.World().GetTooltip((DWORD)nTooltip);
  auto clickButton = [&]() {
    Vec3 at;
    bool placed = false;
    if (!d.NextFrameWith([&](CHiddenObjectsWorld& w) {
          for (DWORD i = 0; i < tooltip->m_nSubObjects && !placed; ++i)
            if (tooltip->m_pSubObjects[i].m_nParam == TOOLTIP_KIND_BUTTON && StillToFind(tooltip->m_pSubObjects[i]))
              placed = ScenePickPoint(w, tooltip, i, &at);
        }))
      return false;
    if (!placed) {
      ADD_FAILURE() << "tooltip " << nTooltip << " shows no button";
      return false;
    }
    return d.Click(d.ClientPoint(at.x, at.y));
  };
  if (!clickButton() ||
      !d.RunUntil("the tooltip open", [&](CHiddenObjectsWorld&) { return tooltip->m_nTooltipState == eTooltipOpen; },
                  kStepFrames))
    return false;
  ++pRecord->tooltipsOpened;
  return clickButton() &&
         d.RunUntil("the tooltip closed", [&](CHiddenObjectsWorld&) { return tooltip->m_nTooltipState == eTooltipClosed; },
                    kStepFrames);
}

// The object the scene holds for an items tooltip, used on the zone of the open panel that
// takes it.
bool UseHeldItem(PlayThroughDriver& d, CLevelScene* scene, ScenePlayRecord* pRecord) {
  CTooltipItems* tooltip = scene->m_pHeldTooltip;
  if (!ReadUntil(d, "the items panel open",
                 [&](CHiddenObjectsWorld& w) { return tooltip->m_nTooltipState == eTooltipOpen && Playing(w); }))
    return false;
  Vec3 at;
  bool placed = false;
  if (!d.NextFrameWith([&](CHiddenObjectsWorld& w) {
        const DWORD held = (DWORD)tooltip->m_nHeldItem;
        for (DWORD z = 0; z < tooltip->m_nZones && !placed; ++z) {
          const TooltipItemsZone& zone = tooltip->Zones()[z];
          if (zone.m_wZoneObject != TOOLTIP_NO_OBJECT && tooltip->Accepts(zone, held))
            placed = ScenePickPoint(w, tooltip, zone.m_wZoneObject, &at);
        }
      }))
    return false;
  if (!placed) {
    ADD_FAILURE() << "no zone of the open panel takes the held object";
    return false;
  }
  if (!d.Click(d.ClientPoint(at.x, at.y))) return false;
  ++pRecord->itemsUsed;
  return true;
}

}  // namespace

bool ScenePickPoint(CHiddenObjectsWorld& world, CScreen* pScreen, DWORD nObject, Vec3* pOut) {
  C3DObject* pick = pScreen->m_p3DObjectCollision;
  C3DMath* math = world.m_pSharedInfos->m_p3DMath;
  const GameData* data = world.m_pSharedInfos->m_pGameData;
  if (!pick || !math || !data || nObject >= pScreen->m_nSubObjects || nObject >= pick->m_nGroupCount) return false;
  const ScreenSubObject& sub = pScreen->m_pSubObjects[nObject];
  // The hit test's frame: a tooltip is picked where its panel is drawn; a scene object through
  // the scene camera, whose parallax scales with the zoom but does not move with the view, or
  // through the screen when it is fixed there.
  const bool tooltip = (pScreen->m_nType & eTypeTooltip) != 0;
  if (tooltip && !(pScreen->m_p3DObject && pScreen->m_p3DObject->m_pMatrix)) return false;
  const Matrix& matrix = tooltip ? *pScreen->m_p3DObject->m_pMatrix
                                 : (sub.m_nFlags & SUBOBJECT_SCREEN_FIXED) ? data->m_matScreenFixed : data->m_matSceneCamera;
  Vec3 offset = {data->m_vParallax.x * sub.m_fParallaxX, data->m_vParallax.y * sub.m_fParallaxY, 0.0f};
  if (!tooltip && !(sub.m_nFlags & SUBOBJECT_SCREEN_FIXED)) {
    Vec3 moved;
    math->Vec3TransformCoord(&moved, &offset, &matrix);
    offset = {moved.x - matrix.m[12], moved.y - matrix.m[13], moved.z - matrix.m[14]};
  }
  pick->Lock();
  int base = 0, start = 0, count = 0;
  pick->GetGroup((int)nObject, &base, nullptr, &start, &count, nullptr, nullptr, nullptr, nullptr);
  // The middle of the shape's largest triangle.
  float best = -1.0f;
  for (int k = 0; base >= 0 && start >= 0 && k + 2 < count; k += 3) {
    Vec3 p[3];
    for (int j = 0; j < 3; ++j) {
      pick->GetVertexPosition(&p[j], (int)pick->GetIndex(start + k + j) + base);
      math->Vec3TransformCoord(&p[j], &p[j], &matrix);
    }
    const float area = std::fabs((p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y));
    if (area <= best) continue;
    best = area;
    *pOut = {(p[0].x + p[1].x + p[2].x) / 3.0f + offset.x, (p[0].y + p[1].y + p[2].y) / 3.0f + offset.y, 0.0f};
  }
  pick->Unlock(false);
  // A tooltip's pick mesh takes its panel's place only when the game tests a click on it.
  return best > 0.0f && (tooltip || pScreen->HitTestSubObject((int)nObject, pOut->x, pOut->y, nullptr, nullptr) == K_OK);
}

bool IsTextState(int nState) {
  return nState == eStateTutorial || nState == eStateLevelIntroText || nState == eStateIngameText ||
         nState == eStateLevelText || nState == eStateMenuText;
}

bool ReadShownText(PlayThroughDriver& d, bool* pClicked) {
  *pClicked = false;
  CHiddenObjectsWorld& w = d.World();
  POINT at;
  if (!IsTextState(w.m_nState) || w.m_nNextState != eStateNone || w.m_bInputBlocked || !w.m_pMenuDialog) return true;
  if (!d.PickableNode(w.m_pMenuDialog->m_pNavButtons, NAV_CLOSE, &at) &&
      !d.PickableNode(w.m_pMenuDialog->m_pNavButtons, NAV_NEXT, &at))
    return true;
  *pClicked = true;
  return d.Click(at);
}

bool PlaySceneLevel(PlayThroughDriver& d, ScenePlayRecord* pRecord) {
  CLevelScene* scene = SceneOf(d.World());
  if (!scene) {
    ADD_FAILURE() << "the current level is no hidden-object scene";
    return false;
  }
  const int level = scene->m_nIndex;
  pRecord->levels.push_back(level);
  std::vector<int> skipped, opened;
  int tries = 0, last = -1;
  for (int step = 0; step < 2000; ++step) {
    CHiddenObjectsWorld& w = d.World();
    if (w.m_nCurrentLevel != level || w.m_nState < eStateStartLevel) return true;
    bool read = false;
    if (!ReadShownText(d, &read)) return false;
    if (read) continue;
    if (!Playing(w)) {
      if (!d.NextFrame()) return false;
      continue;
    }
    if (scene->m_nLevelState == LEVEL_STATE_QUESTION) {
      if (scene->m_bQuestionOpen && !AnswerQuestion(d, scene, pRecord)) return false;
      if (!scene->m_bQuestionOpen && !d.NextFrame()) return false;
      continue;
    }
    if (HintCharged(w) && pRecord->hints == 0) {
      if (!UseHint(d, pRecord)) return false;
      continue;
    }
    const int tooltip = UnopenedTooltip(w, opened);
    if (tooltip >= 0) {
      opened.push_back(tooltip);
      if (!LookIntoTooltip(d, tooltip, pRecord)) return false;
      continue;
    }
    const int target = NextTarget(w, scene, skipped);
    if (target < 0) {
      if (!d.NextFrame()) return false;
      continue;
    }
    tries = target == last ? tries + 1 : 1;
    last = target;
    if (tries > kTriesPerObject) {
      ADD_FAILURE() << "object " << target << " of level " << level << " was not found by " << kTriesPerObject
                    << " clicks";
      skipped.push_back(target);
      continue;
    }
    Vec3 at;
    if (!FindOnScreen(d, (DWORD)target, &at, pRecord) || !d.Click(d.ClientPoint(at.x, at.y))) return false;
    const bool exit = scene->m_pSubObjects[target].m_nParam == LEVEL_KIND_EXIT;
    // An object the player picks up for an items tooltip is found once it is used there.
    if (FramesUntil(d, [&](CHiddenObjectsWorld&) { return scene->m_pHeldTooltip != nullptr; }, 3) &&
        !UseHeldItem(d, scene, pRecord))
      return false;
    if (FramesUntil(d, [&](CHiddenObjectsWorld& w) { return Found(w, (DWORD)target, level); }, 30)) {
      ++(exit ? pRecord->exits : pRecord->found);
      if (SceneOf(d.World()) == scene && d.World().m_pToolbar)
        pRecord->toolbarCounts.push_back(d.World().m_pToolbar->GetTotalCount());
    }
  }
  ADD_FAILURE() << "level " << level << " did not end";
  return false;
}
