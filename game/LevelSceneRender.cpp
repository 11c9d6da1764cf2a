// The scene's frame: object fades, the opening sway, the pulses following the layers, and the
// drawing order of the picture, the exits, the borders, the flashlight, the screen-fixed
// objects and the developer's outlines.
#include <cmath>

#include "Borders.h"
#include "Flashlight.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "LevelScene.h"
#include "List.h"
#include "Particules.h"
#include "SharedInfos.h"
#include "StringsManager.h"
#include "Toolbar.h"
#include "Tooltip.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "mesh/3DObject.h"

namespace {

// Taken off the sway per unit of frame factor: a sway of 1 lasts about 40 updates at a factor of
// 1.
const float kSwayStep = 0.025f;
const double kPi = 3.141592653589793;
const DWORD kOutlineDefault = 0xff808080u;
const DWORD kOutlineToFind = 0xffc8c800u;
const DWORD kOutlineTrigger = 0xffff0000u;
const DWORD kOutlineFound = 0xffff9600u;
const DWORD kOutlineListed = 0xff00ff00u;
const DWORD kOutlineNotToFind = 0xff0000ffu;
const DWORD kOverlayTextFlags = 0x1100u;

bool IsFading(DWORD flags) { return (flags & (SUBOBJECT_FADE_IN | SUBOBJECT_FADE_OUT)) != 0; }

// Looks for the address in the live list and never reads through the pointer, so it can be asked
// about a particle that no longer exists.
bool ParticleAlive(CParticules* particules, const CParticle* particle) {
  for (ListNode* n = particules->m_listParticles.m_pFirst; n; n = n->pNext)
    if (n->pValue == particle) return true;
  return false;
}

}  // namespace

// Adds one full swing to the horizontal parallax and limits the sum to -1 to 1. The swing is 0 at
// t = 1 and t = 0; as t falls it reaches -1 near 0.84 and +1 near 0.46. It therefore ends on the
// plain parallax without a jump.
float CLevelScene::SwayOffset(float t) const {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const double parallax = data ? data->m_vParallax.x : 0.0;
  const double o = parallax + std::cos((1.0 - std::cos(t * kPi / 2)) * 2 * kPi - kPi / 2);
  return (float)(o < -1.0 ? -1.0 : (o > 1.0 ? 1.0 : o));
}

// Steps the object fades and counts the opening sway down to exactly 0. Returns 3 while an object
// is still fading and the toolbar is not hidden, otherwise 0; the sway has no part in the result.
// Without game data the fade step is 0.
int CLevelScene::UpdateFades() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  const float step = (float)(m_pSharedInfos->m_dFrameFactor * (data ? data->m_fObjectsFadeOutSpeed : 0.0f));
  bool busy = false;
  for (DWORD i = 0; m_pSubObjects && i < m_nSubObjects; ++i) {
    ScreenSubObject& sub = m_pSubObjects[i];
    if (sub.m_nParam == eKindArrow || sub.m_nParam == eKindSound) continue;
    // The |= evaluates the call each time. A short-circuiting || would stop stepping the remaining
    // objects as soon as one was found busy.
    busy |= StepSubObjectFade(&sub, step);
  }
  if (m_bIntroSway && m_fIntroSway > 0.0f) {
    m_fIntroSway = (float)(m_fIntroSway - m_pSharedInfos->m_dFrameFactor * kSwayStep);
    if (m_fIntroSway < 0.0f) m_fIntroSway = 0.0f;
  }
  return busy && !IsToolbarHidden() ? 3 : 0;
}

// Updates the borders, the flashlight if the current search state uses one, and then the pulses,
// which are moved to follow their objects. The pulse handles are indexed like the sub-objects, one
// entry for each.
void CLevelScene::Update() {
  CHiddenObjectsWorld* world = World();
  if (!world) return;
  if (world->m_pBorders) world->m_pBorders->Update();
  const SceneSearchState* search = CurrentSearchState();
  if (search && search->m_bFlashlight && world->m_pFlashlight) world->m_pFlashlight->Update();
  SceneParam* p = CurrentSceneParam();
  if (!p || !p->m_pPulseHandles || !world->m_pParticules) return;
  for (DWORD i = 0; i < m_nSubObjects; ++i) {
    CParticle* pulse = p->m_pPulseHandles[i];
    if (!pulse) continue;
    // The world may have cleared its particles since the pulse was made.
    if (!ParticleAlive(world->m_pParticules, pulse)) {
      p->m_pPulseHandles[i] = nullptr;
      continue;
    }
    const ScreenSubObject& sub = m_pSubObjects[i];
    // This is the same offset RenderObjects draws with, so a pulse stays on its object while the
    // layers shift.
    const Vec3 offset = ParallaxOffset(sub);
    const Vec3 at = {SubObjectValue(sub, 4) + offset.x, SubObjectValue(sub, 5) + offset.y, SubObjectValue(sub, 6)};
    world->m_pParticules->MoveParticle(pulse, &at);
  }
}

void CLevelScene::DrawGroup(C3DObject* pObject, DWORD nGroup, const ScreenSubObject& sub) {
  RenderSubObjectGroup(pObject, nGroup, sub);
}

// Draws the objects that move with the scene. Mesh group i belongs to sub-object i, and the loop
// stops at the shorter of the two counts. Effects, arrows and sounds are passed over, and
// screen-fixed objects are left for Render to draw later.
void CLevelScene::RenderObjects() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  C3DObject* object = m_p3DObject;
  if (!data || !object || !m_pSubObjects) return;
  for (DWORD i = 0; i < object->m_nGroupCount && i < m_nSubObjects; ++i) {
    const ScreenSubObject& sub = m_pSubObjects[i];
    if (sub.m_nParam == eKindEffect || sub.m_nParam == eKindArrow || sub.m_nParam == eKindSound ||
        (sub.m_nFlags & SUBOBJECT_SCREEN_FIXED))
      continue;
    const Vec3 offset = ParallaxOffset(sub);
    object->UseOwnMatrix();
    // The camera matrix is loaded again for each object so that the previous object's parallax is
    // not carried into this one.
    object->SetMatrix(&data->m_matSceneCamera);
    object->Translate(&offset);
    DrawGroup(object, i, sub);
  }
}

// Picks the outline colour by the first test that matches, so the order matters: an object that is
// both a trigger and found gets the trigger colour. Objects of another state are grey, and in the
// exits state only the to-find flag is looked at. nObject must be a valid index.
DWORD CLevelScene::OutlineColor(DWORD nObject) {
  const ScreenSubObject& sub = m_pSubObjects[nObject];
  if (sub.m_nParam != m_nLevelState) return kOutlineDefault;
  const bool toFind = (sub.m_nFlags & SUBOBJECT_TO_FIND) != 0;
  if (m_nLevelState == LEVEL_STATE_EXITS) return toFind ? kOutlineToFind : kOutlineDefault;
  if (sub.m_nFlags & SUBOBJECT_TRIGGER) return kOutlineTrigger;
  // An object in the middle of a fade is coloured as found, whichever way it is fading.
  if ((sub.m_nFlags & SUBOBJECT_FOUND) || IsFading(sub.m_nFlags)) return kOutlineFound;
  CHiddenObjectsWorld* world = World();
  if (world && world->m_pToolbar && world->m_pToolbar->FindItem((int)sub.m_nKey, m_nIndex, (WORD)nObject))
    return kOutlineListed;
  return toFind ? kOutlineToFind : kOutlineNotToFind;
}

// Draws the collision mesh over the scene, one colour per group, with optional numbers. Each group
// gets the same matrix as its visible object, fixed or shifted by parallax, so the outline lies
// where the object is drawn.
void CLevelScene::RenderOutlines() {
  const GameData* data = m_pSharedInfos->m_pGameData;
  C3DObject* pick = m_p3DObjectCollision;
  CHiddenObjectsWorld* world = World();
  if (!data || !pick || !m_pSubObjects) return;
  for (DWORD i = 0; i < pick->m_nGroupCount && i < m_nSubObjects; ++i) {
    const ScreenSubObject& sub = m_pSubObjects[i];
    pick->UseOwnMatrix();
    if (sub.m_nFlags & SUBOBJECT_SCREEN_FIXED) {
      pick->SetMatrix(&data->m_matScreenFixed);
    } else {
      const Vec3 offset = ParallaxOffset(sub);
      pick->SetMatrix(&data->m_matSceneCamera);
      pick->Translate(&offset);
    }
    pick->SetColor(OutlineColor(i));
    pick->RenderGroup((int)i);
    if (!data->m_bDebugOverlay || !world || !world->m_pFont) continue;
    // Objects of the current search state are labelled with their key, arrows with their index in
    // the scene; others get an outline but no number.
    const bool keyed = sub.m_nParam == m_nLevelState && IsSearchState(m_nLevelState);
    const bool exit = sub.m_nParam == eKindArrow;
    if (!keyed && !exit) continue;
    WCHAR text[16];
    FormatW(text, 16, u"%d", keyed ? (int)sub.m_nKey : (int)i);
    // The digits must be translated before Print, since a charset font is not fed the plain text.
    if (world->m_iFontType == FONT_KIND_CHARSET && world->m_pStringsManager) world->m_pStringsManager->TranslateText(text);
    const Vec3 at = ScreenPoint(i);
    Vec3 end;
    const FontSizeSettings& size = world->m_gameFontSize;
    world->m_pFont->Print(&end, text, &at, kOverlayTextFlags, size.dwExtra, size.fWidth, size.fHeight, nullptr, nullptr,
                          0);
  }
  if (!HasNoStars()) RenderStarMarker();
}

// Draws back to front: scene objects, exits, borders, flashlight, screen-fixed objects, then the
// developer's outlines. Moving a step changes what covers what.
void CLevelScene::Render() {
  CHiddenObjectsWorld* world = World();
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (IsSearchState(m_nLevelState) || m_nLevelState == LEVEL_STATE_QUESTION) {
    RenderObjects();
  } else if (m_nLevelState == LEVEL_STATE_EXITS) {
    RenderObjects();
    RenderExits();
  }
  if (world && world->m_pBorders) world->m_pBorders->Render();
  const SceneSearchState* search = CurrentSearchState();
  if (search && search->m_bFlashlight && world && world->m_pFlashlight) world->m_pFlashlight->Render();
  C3DObject* object = m_p3DObject;
  // Drawn after the flashlight, so these objects lie over it. One matrix serves the whole loop
  // because no parallax is applied to them.
  if (data && object && m_pSubObjects) {
    object->UseOwnMatrix();
    object->SetMatrix(&data->m_matScreenFixed);
    for (DWORD i = 0; i < object->m_nGroupCount && i < m_nSubObjects; ++i)
      if (m_pSubObjects[i].m_nFlags & SUBOBJECT_SCREEN_FIXED) DrawGroup(object, i, m_pSubObjects[i]);
  }
  if (data && data->m_bDeveloperMode && data->m_bDebugOutlines) RenderOutlines();
}
