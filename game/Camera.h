// The scene camera's arithmetic over plain values: the fit zoom, the zoom rules and steps, the
// rubber band, the fixed and aligned views, the clamp to the picture and the eased move. The
// world gathers the values from the current level, the toolbar and the pointer.
#pragma once

#include <windows.h>

#include "MathTypes.h"

// The screen area and the current level's rules. The picture size is the level's reference
// size, always above 0.
struct CameraFrame {
  float fScreenWidth;    // w, the virtual screen
  float fScreenHeight;   // h
  float fMenubarWidth;   // m, 0 when the level hides the menubar
  float fToolbarHeight;  // b, 0 when the level hides the toolbar
  float fPictureWidth;   // W
  float fPictureHeight;  // H
  float fMaxZoom;        // M
  int nZoomMode;         // 0 free, 1 fixed at fit, 2 fixed at the maximum
  bool bZoomLocked;
  bool bCameraFixed;
  bool bPanReversed;
  bool bAlignedRight;
  bool bAlignedBottom;
};

// What this constraint is asked to do.
struct CameraRequest {
  float fZoomStep;
  bool bToggle;       // between fit and the maximum, about the screen centre
  bool bHeld;         // the pointer is down
  bool bEasing;       // an eased move runs
  Vec3 vPointer;      // the point a zoom step keeps in place
  double dFrameFactor;
};

// F = max((w - m) / W, (h - b) / H).
float CameraFitZoom(const CameraFrame& frame);
float CameraFitZoomX(const CameraFrame& frame);
float CameraFitZoomY(const CameraFrame& frame);

// Zoom -1 becomes the fit zoom; then the level's zoom rule, the step or toggle about the pointer
// or the centre, the rubber band (pBand, may be null) and the clamp of the position to the
// picture, in that order.
void ConstrainCameraView(const CameraFrame& frame, const CameraRequest& request, Vec3* pPosition, float* pZoom,
                         float* pBand);

// The band falls by 0.1 per frame factor, not below 0.
void RelaxCameraBand(float* pBand, double dFrameFactor);

// One frame of the eased move: the progress grows by dStep (at most to 1) and the camera goes
// that part of the way, along a sine. True when the move has ended.
bool EaseCameraStep(Vec3* pPosition, float* pZoom, const Vec3& target, float fTargetZoom, float* pEase,
                    double dStep);

// The target differs from the camera in a coordinate or in zoom.
bool CameraTargetDiffers(const Vec3& position, float fZoom, const Vec3& target, float fTargetZoom);
