/*
 * Turns a wanted zoom and position into a view that the level's rules allow. ConstrainCameraView
 * settles the zoom first, then shifts the position so that the focus stays put, and clamps last,
 * because the ends of the clamp depend on the final zoom. EaseCameraStep instead moves a view part
 * of the way to a target. Nothing is stored here: position, zoom, band and progress belong to the
 * caller and are changed through its pointers.
 */
#include "Camera.h"

#include <algorithm>
#include <cmath>

namespace {

const double kHalfPi = 1.5707963267948966;
const double kBandFall = 0.1;

// The zoom after the level's rule, the toggle or the step; the limits go in this order, so a
// maximum below the fit zoom wins.
float RuledZoom(const CameraFrame& frame, const CameraRequest& request, float fit, float zoom) {
  if (frame.nZoomMode == 1) return fit;
  if (frame.nZoomMode == 2) return frame.fMaxZoom;
  // An eased move is let through a locked zoom, so that it can pass zooms other than fit.
  if (frame.bZoomLocked && !request.bEasing) return fit;
  // Exact comparison is enough, as the limit below assigns fMaxZoom itself; a zoom short of it
  // toggles up to the maximum.
  if (request.bToggle)
    zoom = zoom == frame.fMaxZoom ? fit : frame.fMaxZoom;
  else
    zoom += request.fZoomStep;
  if (zoom < fit) zoom = fit;
  if (zoom > frame.fMaxZoom) zoom = frame.fMaxZoom;
  return zoom;
}

// The picture point under the focus stays under it.
void KeepFocus(const CameraFrame& frame, const CameraRequest& request, float oldZoom, float newZoom, Vec3* p) {
  // Guards the division below.
  if (oldZoom == 0.0f) return;
  const Vec3 focus =
      request.bToggle ? Vec3{frame.fScreenWidth / 2, frame.fScreenHeight / 2, 0.0f} : Vec3{request.vPointer.x, request.vPointer.y, 0.0f};
  // From zoom 1 to 2 this is -1. With the focus at 500 and the picture's edge at 100, the edge
  // moves to 100 - 400 = -300, and the point once 400 from the edge is now 800 from it, at 500
  // again.
  const float keep = 1.0f - newZoom / oldZoom;
  p->x += (focus.x - p->x) * keep;
  p->y += (focus.y - p->y) * keep;
  p->z += (focus.z - p->z) * keep;
}

// The ends may come in either order: rightEnd lies below the menubar's edge when the zoomed
// picture is wider than the free area, and above it when narrower.
float Clamp(float v, float end1, float end2, float widen) {
  const float lo = std::min(end1, end2) - widen, hi = std::max(end1, end2) + widen;
  return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

float CameraFitZoomX(const CameraFrame& frame) { return (frame.fScreenWidth - frame.fMenubarWidth) / frame.fPictureWidth; }

float CameraFitZoomY(const CameraFrame& frame) {
  return (frame.fScreenHeight - frame.fToolbarHeight) / frame.fPictureHeight;
}

// The larger ratio makes the picture cover the free area both ways: 1024 x 768 without bars over a
// 2048 x 1024 picture gives max(0.5, 0.75) = 0.75.
float CameraFitZoom(const CameraFrame& frame) { return std::max(CameraFitZoomX(frame), CameraFitZoomY(frame)); }

void RelaxCameraBand(float* pBand, double dFrameFactor) {
  // Written as a negation so that a NaN is turned away too.
  if (!pBand || !(*pBand > 0.0f)) return;
  *pBand = (float)(*pBand - dFrameFactor * kBandFall);
  if (*pBand < 0.0f) *pBand = 0.0f;
}

void ConstrainCameraView(const CameraFrame& frame, const CameraRequest& request, Vec3* pPosition, float* pZoom,
                         float* pBand) {
  const float fit = CameraFitZoom(frame);
  // Resolved before the old zoom is noted, so that going from -1 to fit does not count as a zoom
  // change and shift the position.
  if (*pZoom == -1.0f) *pZoom = fit;
  const float before = *pZoom;
  *pZoom = RuledZoom(frame, request, fit, before);
  const float zoom = *pZoom;
  if (frame.nZoomMode == 0 && zoom != before) KeepFocus(frame, request, before, zoom, pPosition);
  if (!request.bHeld) RelaxCameraBand(pBand, request.dFrameFactor);

  const float w = frame.fScreenWidth, h = frame.fScreenHeight, m = frame.fMenubarWidth, b = frame.fToolbarHeight;
  float widenX = 0.0f, widenY = 0.0f;
  if (!frame.bPanReversed && pBand && *pBand > 0.0f && zoom > fit) {
    // A full band of 1 gives r = 1, a quarter of the free area times the zoom; a band of 0.5 gives
    // only about 0.29 of that.
    const float r = (float)(1.0 - std::cos(*pBand * kHalfPi));
    widenX = (w - m) / 4 * r * zoom;
    widenY = (h - b) / 4 * r * zoom;
  }
  const float rightEnd = w - frame.fPictureWidth * zoom, bottomEnd = h - b - frame.fPictureHeight * zoom;
  if (frame.bCameraFixed || (frame.bZoomLocked && !request.bEasing)) {
    pPosition->x = frame.bAlignedRight ? rightEnd : m;
    pPosition->y = frame.bAlignedBottom ? bottomEnd : 0.0f;
    return;
  }
  pPosition->x = Clamp(pPosition->x, m, rightEnd, widenX);
  pPosition->y = Clamp(pPosition->y, 0.0f, bottomEnd, widenY);
}

bool EaseCameraStep(Vec3* pPosition, float* pZoom, const Vec3& target, float fTargetZoom, float* pEase,
                    double dStep) {
  bool ended = false;
  *pEase = (float)(*pEase + dStep);
  if (*pEase > 1.0f) {
    *pEase = 1.0f;
    ended = true;
  }
  // The sine applies to the distance still left, not to the whole way: at progress 0.5 the step
  // covers about 0.71 of the rest, and at 1 all of it.
  const float s = (float)std::sin(*pEase * kHalfPi);
  pPosition->x += (target.x - pPosition->x) * s;
  pPosition->y += (target.y - pPosition->y) * s;
  pPosition->z += (target.z - pPosition->z) * s;
  *pZoom += (fTargetZoom - *pZoom) * s;
  return ended;
}

bool CameraTargetDiffers(const Vec3& position, float fZoom, const Vec3& target, float fTargetZoom) {
  return position.x != target.x || position.y != target.y || position.z != target.z || fZoom != fTargetZoom;
}
