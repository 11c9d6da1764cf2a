// Measures the speed of a drag from its last few samples and lets the dragged view coast
// after the release, slowing by a fixed ratio per frame.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "ScreenElement.h"

class CPrecisionTimer;

#define INERTIA_SAMPLE_COUNT 4

struct InertiaSample {
  // Since the previous sample (or the press).
  ULONGLONG m_llMicroseconds;
  float m_fDeltaX;
  float m_fDeltaY;
};

class CInertiaPosition : public CScreenElement {
 public:
  explicit CInertiaPosition(SharedInfos* pSharedInfos);
  ~CInertiaPosition() override;

  // [DRAGGING_INERTIA] of the game params and the timer; always 0. Without a timer (no
  // memory) the drag operations do nothing.
  HRESULT Load() override;
  // Deletes the timer.
  HRESULT Unload() override;
  void Update() override;
  void Render() override;

  void Stop();
  // Each answers 0x80000001: the press, move or release goes on to whoever else wants it.
  HRESULT BeginDrag(float x, float y);
  HRESULT Drag(float x, float y);
  HRESULT EndDrag(float x, float y);
  // The coasting move of this frame (the speed times the frame factor), then the speed slows
  // by the decrease ratio: once per call, whatever the frame's length.
  void GetOffset(Vec3* pOut);

  CPrecisionTimer* m_pTimer;
  // Units per 1/30 s.
  float m_fSpeedX, m_fSpeedY;
  InertiaSample m_aSamples[INERTIA_SAMPLE_COUNT];
  // Samples since the press; the ring index is this count modulo 4.
  BYTE m_nSamples;
  float m_fTestRef;
  float m_fDecRatio;
  float m_fSpeedFactor;
  float m_fLastX, m_fLastY;

 private:
  // The sample at the ring index of the count, then the count moves on.
  void TakeSample(float x, float y);
};
