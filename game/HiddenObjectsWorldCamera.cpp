// The world's camera over the current level: it gathers the screen, the bars and the level's
// rules for the camera arithmetic and turns the result into the game data's matrices.
#include <algorithm>

#include "Camera.h"
#include "GameData.h"
#include "HiddenObjectsWorld.h"
#include "Level.h"
#include "SharedInfos.h"
#include "Toolbar.h"
#include "math/3DMath.h"

namespace {

// Far beyond any picture: the clamp turns them into the picture's edges.
const float kCameraMarker = 65535.0f;

// Reads the level without a null test, so callers must hold a level: ConstrainCamera returns first
// when there is none, and ApplyCamera takes its menu branch.
CameraFrame FrameOf(const CHiddenObjectsWorld& world, CLevel* level) {
  const SharedInfos* si = world.m_pSharedInfos;
  CameraFrame frame = {};
  frame.fScreenWidth = si->m_wVirtualWidth;
  frame.fScreenHeight = si->m_wVirtualHeight;
  frame.fMenubarWidth = world.MenubarWidthFor(level);
  frame.fToolbarHeight = world.ToolbarHeightFor(level);
  frame.fPictureWidth = level->m_fRefWidth;
  frame.fPictureHeight = level->m_fRefHeight;
  frame.fMaxZoom = world.GetMaxZoomOf(level);
  frame.nZoomMode = level->GetZoomMode();
  frame.bZoomLocked = level->IsZoomLocked();
  frame.bCameraFixed = level->IsCameraFixed();
  frame.bPanReversed = level->IsPanReversed();
  frame.bAlignedRight = level->IsAlignedRight();
  frame.bAlignedBottom = level->IsAlignedBottom();
  return frame;
}

}  // namespace

// A null level counts as one that shows the bar; a world without a toolbar gives 0, so the width
// can be subtracted or used as an offset without a further test.
float CHiddenObjectsWorld::MenubarWidthFor(CLevel* pLevel) const {
  if (!m_pToolbar || (pLevel && pLevel->IsMenubarHidden())) return 0.0f;
  return m_pToolbar->m_fMenubarWidth;
}

float CHiddenObjectsWorld::ToolbarHeightFor(CLevel* pLevel) const {
  if (!m_pToolbar || (pLevel && pLevel->IsToolbarHidden())) return 0.0f;
  return m_pToolbar->GetBarHeight();
}

// A level's zoom of 0 means it sets none of its own. The game data's ratio then applies, or 1 when
// there is no game data.
float CHiddenObjectsWorld::GetMaxZoomOf(CLevel* pLevel) const {
  const float zoom = pLevel ? pLevel->GetMaxZoom() : 0.0f;
  if (zoom != 0.0f) return zoom;
  const GameData* data = m_pSharedInfos->m_pGameData;
  return data ? data->m_fMaxZoomRefRatio : 1.0f;
}

// The zoom at which the picture spans what the menubar leaves of the screen: with a width of 1024,
// a bar of 64 and a picture of 1920 it is 960 / 1920 = 0.5. The picture's width must not be 0.
float CHiddenObjectsWorld::GetFitZoomX(float fWidth, bool bMenubarHidden) const {
  const float m = bMenubarHidden || !m_pToolbar ? 0.0f : m_pToolbar->m_fMenubarWidth;
  return (m_pSharedInfos->m_wVirtualWidth - m) / fWidth;
}

float CHiddenObjectsWorld::GetFitZoomY(float fHeight, bool bToolbarHidden) const {
  const float b = bToolbarHidden || !m_pToolbar ? 0.0f : m_pToolbar->GetBarHeight();
  return (m_pSharedInfos->m_wVirtualHeight - b) / fHeight;
}

// The larger zoom makes the picture cover both axes: with 0.5 across and 0.6 down the result is
// 0.6, and the picture then runs past the screen's width.
float CHiddenObjectsWorld::GetFitZoom(float fWidth, float fHeight, bool bToolbarHidden, bool bMenubarHidden) const {
  return std::max(GetFitZoomX(fWidth, bMenubarHidden), GetFitZoomY(fHeight, bToolbarHidden));
}

bool CHiddenObjectsWorld::IsCameraLocked() {
  CLevel* level = CurrentLevel();
  return !level || level->GetZoomMode() != 0 || GetMaxZoomOf(level) == 1.0f;
}

// Position and zoom are corrected in place and stay untouched when there is no level.
// SetCameraTarget passes its target instead of the live view, and no band.
void CHiddenObjectsWorld::ConstrainCamera(Vec3* pPosition, float* pZoom, float fStep, bool bToggle, float* pBand,
                                          bool bHeld) {
  CLevel* level = CurrentLevel();
  if (!level) return;
  CameraRequest request = {};
  request.fZoomStep = fStep;
  request.bToggle = bToggle;
  request.bHeld = bHeld;
  request.bEasing = m_bCameraEasing != 0;
  request.vPointer = {m_pSharedInfos->m_fMouseX, m_pSharedInfos->m_fMouseY, 0.0f};
  request.dFrameFactor = m_pSharedInfos->m_dFrameFactor;
  ConstrainCameraView(FrameOf(*this, level), request, pPosition, pZoom, pBand);
}

void CHiddenObjectsWorld::CancelCameraTarget() { m_bCameraEasing = 0; }

void CHiddenObjectsWorld::SetCameraTarget(const Vec3* pPosition, float fZoom) {
  // The target's y has the opposite sign to the caller's. The start view's +65535 becomes -65535,
  // the same corner ResetCameraLimits picks when the start view is not reversed.
  m_vCameraTarget = {pPosition->x, -pPosition->y, pPosition->z};
  m_fCameraTargetZoom = fZoom;
  // The target is clamped before it is compared with the present view. A target beyond the picture
  // that clamps to where the camera already stands therefore starts no easing.
  ConstrainCamera(&m_vCameraTarget, &m_fCameraTargetZoom, 0.0f, false, nullptr, false);
  CLevel* level = CurrentLevel();
  if (level && level->GetZoomMode() == 0 &&
      CameraTargetDiffers(m_vCameraPos, m_fCameraZoom, m_vCameraTarget, m_fCameraTargetZoom))
    m_bCameraEasing = 1;
  m_fCameraEase = 0.0f;
}

// Leaves marker values that are no usable view until ConstrainCamera has run on them, as
// UpdateCamera does straight after.
bool CHiddenObjectsWorld::ResetCameraLimits() {
  CLevel* level = CurrentLevel();
  const bool reversed = level && level->IsStartViewReversed();
  m_vCameraPos.x = kCameraMarker;
  m_vCameraPos.y = reversed ? kCameraMarker : -kCameraMarker;
  m_fCameraZoom = -1.0f;
  m_fCameraZoomStep = 0.0f;
  return reversed;
}

void CHiddenObjectsWorld::UpdateCamera() {
  // A running ease keeps its view: neither the limits nor the matrices are touched until
  // RunCameraFrame ends it or CancelCameraTarget stops it.
  if (m_bCameraEasing) return;
  ResetCameraLimits();
  ConstrainCamera(&m_vCameraPos, &m_fCameraZoom, m_fCameraZoomStep, m_bCameraZoomToggle != 0, &m_fOverscroll,
                  m_bPointerHeld != 0);
  m_fCameraZoomStep = 0.0f;
  m_bCameraZoomToggle = 0;
  ApplyCamera();
}

void CHiddenObjectsWorld::CameraToQuestionView() {
  const Vec3 corner = {kCameraMarker, -kCameraMarker, 0.0f};
  SetCameraTarget(&corner, -1.0f);
}

void CHiddenObjectsWorld::CameraToStartView() {
  const Vec3 corner = {kCameraMarker, kCameraMarker, 0.0f};
  SetCameraTarget(&corner, -1.0f);
}

void CHiddenObjectsWorld::ApplyCamera() {
  GameData* data = m_pSharedInfos->m_pGameData;
  C3DMath* math = m_pSharedInfos->m_p3DMath;
  if (!data || !math) return;
  const float w = m_pSharedInfos->m_wVirtualWidth, h = m_pSharedInfos->m_wVirtualHeight;
  const float rx = w / data->m_fBackgroundTextureWidth, ry = h / data->m_fBackgroundTextureHeight;
  CLevel* level = CurrentLevel();
  // The comparison relies on the menu states being numbered up to SCREEN_STATE_LAST_MENU. All
  // three matrices then get one scale, the larger ratio, so the background covers the screen:
  // 1280x720 over 1024x768 gives 1.25 and 0.9375, hence 1.25.
  if (m_nState <= SCREEN_STATE_LAST_MENU || !level) {
    const float z = std::max(rx, ry);
    for (Matrix* m : {&data->m_matSceneCamera, &data->m_matFitView, &data->m_matScreenFixed}) {
      math->MatrixIdentity(m);
      math->MatrixScaleUniform(m, z);
    }
    return;
  }
  math->MatrixIdentity(&data->m_matSceneCamera);
  const Vec3 at = {m_vCameraPos.x, m_vCameraPos.y, 0.0f};
  math->MatrixSetTranslation(&data->m_matSceneCamera, &at);
  math->MatrixScaleUniform(&data->m_matSceneCamera, m_fCameraZoom);

  const CameraFrame frame = FrameOf(*this, level);
  // The fit comes from the frame and not from m_fCameraZoom, so the two matrices built from it do
  // not follow the player's pan and zoom.
  const float fit = CameraFitZoom(frame);
  const float m = frame.fMenubarWidth;
  math->MatrixIdentity(&data->m_matFitView);
  // A level without the toolbar on a screen the background fills on one axis keeps the left edge.
  if (!(level->IsToolbarHidden() && (rx == 1.0f || ry == 1.0f)))
    math->MatrixTranslate(&data->m_matFitView, m, 0.0f, 0.0f);
  math->MatrixScaleUniform(&data->m_matFitView, fit);
  math->MatrixIdentity(&data->m_matScreenFixed);
  math->MatrixTranslate(&data->m_matScreenFixed, m, 0.0f, 0.0f);
  math->MatrixScaleUniform(&data->m_matScreenFixed, fit);
}

void CHiddenObjectsWorld::HoldCamera() {
  m_bPointerHeld = 1;
  m_fOverscroll = 1.0f;
  if (m_nState == eStatePlay) CancelCameraTarget();
}

// The order matters: drag and easing move the view first, then the constraint corrects the result,
// and the matrices are built from the corrected view. Outside play the view is not constrained,
// and a zoom step or toggle waits until play goes on.
void CHiddenObjectsWorld::RunCameraFrame(const Vec3* pDrag, bool bEasingAllowed) {
  CLevel* level = CurrentLevel();
  if (pDrag && pDrag->x != 0.0f && pDrag->y != 0.0f) {
    const float sign = level && level->IsPanReversed() ? -1.0f : 1.0f;
    m_vCameraPos.x += sign * pDrag->x;
    m_vCameraPos.y += sign * pDrag->y;
  }
  const bool playing = m_nState == eStatePlay;
  if (playing && bEasingAllowed && m_bCameraEasing &&
      EaseCameraStep(&m_vCameraPos, &m_fCameraZoom, m_vCameraTarget, m_fCameraTargetZoom, &m_fCameraEase,
                     m_pSharedInfos->m_dFrameFactor * m_fAutoCenterSpeed))
    m_bCameraEasing = 0;
  if (playing) {
    ConstrainCamera(&m_vCameraPos, &m_fCameraZoom, m_fCameraZoomStep, m_bCameraZoomToggle != 0, &m_fOverscroll,
                    m_bPointerHeld != 0);
    // Step and toggle are single requests; left standing, they would be applied again on the next
    // frame.
    m_fCameraZoomStep = 0.0f;
    m_bCameraZoomToggle = 0;
  }
  ApplyCamera();
  // The band relaxes after the constraint has used it, and not while the pointer is held, so
  // HoldCamera's value of 1 is not worn down by this step during a hold.
  if (!m_bPointerHeld) RelaxCameraBand(&m_fOverscroll, m_pSharedInfos->m_dFrameFactor);
}
