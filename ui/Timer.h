// The countdown of the timed mode: a background model and the remaining time "mm:ss" written
// over it, fading in when started and out when hidden.
#pragma once

#include <windows.h>

#include "MathTypes.h"
#include "Screen.h"

enum TimerState {
  eTimerShown = 0,
  eTimerHidden = 1,
  eTimerFadingIn = 2,
  eTimerFadingOut = 3,
};

// What UpdateCountdown answers in a frame in which the shown timer has no time left.
#define TIMER_TIME_UP 2

class CTimer : public CScreen {
 public:
  // Type eTypeTimer, hidden.
  CTimer(SharedInfos* pSharedInfos, WORD wIndex);
  ~CTimer() override;

  // "%s_timer_%d.obj.3dx" into the display mesh, then the base's.
  HRESULT LoadObjects() override;
  // The base's, then the display mesh gives up its model.
  HRESULT UnloadObjects() override;
  // The screen's state, then f32 fade phase, u32 state and f32 remaining ticks.
  HRESULT SaveState(CStream* pStream) override;
  HRESULT LoadState(CStream* pStream) override;
  // The screen definition, then the text position, a kept fourth value and the size.
  HRESULT ReadDefinition(CStream* pStream) override;

  // The time becomes that many seconds; a hidden or fading-out timer fades in from where its
  // fade stands.
  void Start(float fSeconds);
  void AddSeconds(float fSeconds);
  // A shown or fading-in timer fades out.
  void Hide();
  // One frame of fade and countdown: TIMER_TIME_UP in every frame in which the timer runs
  // (shown or fading in) with no time left, else 0.
  int UpdateCountdown();
  // The background at the timer's alpha, and at a given alpha (0 to 255).
  void RenderBackground();
  void RenderBackgroundAlpha(int iAlpha);
  // The remaining whole seconds at the timer's alpha, and a given time and alpha.
  void RenderTime();
  void RenderTimeValue(DWORD dwSeconds, int iAlpha);
  // Background and time together, as the objective page shows them.
  void RenderAt(DWORD dwSeconds, int iAlpha);

  float m_fFadePhase;
  // Where the time is written before the timer matrix: x and y of the definition, z 0.
  Vec3 m_vTimePos;
  float m_fExtra;
  // The text sits size / 8 from the position on each axis.
  float m_fSize;
  int m_nTimerState;
  float m_fAlpha;
  // In ticks of 1/30 s.
  float m_fRemaining;
};
