/*
 * Counts down a time held in ticks and draws it as minutes and seconds over a background, both at
 * an alpha driven by a small state machine. Start, AddSeconds and Hide only change the time or the
 * state; UpdateCountdown, called once a frame, moves the fade, derives m_fAlpha from it and takes
 * the frame off the time. RenderBackground and RenderTime then use those results, so they should
 * follow it in the frame. RenderAt draws a time and alpha given by the caller and leaves the
 * countdown alone.
 */
#include "Timer.h"

#include <cmath>

#include "GameData.h"
#include "ManagedWorld.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "Stream.h"
#include "StringsManager.h"
#include "WideText.h"
#include "font/KestrinFont.h"
#include "math/3DMath.h"
#include "mesh/3DObject.h"

namespace {

const double kFadeInStep = 0.01;
const double kFadeOutStep = 0.1;
const double kHalfPi = 1.5707963267948966;
const float kTicksPerSecond = 30.0f;

// A fade level as an alpha byte. The fade and the time come from the profile as well: a value
// out of range or not a number must not reach an integer conversion.
int AlphaByte(float fAlpha) {
  // The negated comparison also catches a NaN, which compares false with everything, and gives 0
  // for it.
  if (!(fAlpha > 0.0f)) return 0;
  return fAlpha >= 1.0f ? 255 : (int)(fAlpha * 255.0f);
}

DWORD WholeSeconds(float fTicks) {
  // Fractions are cut off: 59 ticks show as 1 second and 29 ticks as 0, so the display reads 00:00
  // for the last second of the countdown.
  const double seconds = (double)fTicks / kTicksPerSecond;
  if (!(seconds > 0.0)) return 0;
  return seconds >= 4294967295.0 ? 0xFFFFFFFFu : (DWORD)seconds;
}

}  // namespace

CTimer::CTimer(SharedInfos* pSharedInfos, WORD wIndex)
    : CScreen(pSharedInfos, wIndex),
      m_fFadePhase(0.0f),
      m_vTimePos{0.0f, 0.0f, 0.0f},
      m_fExtra(0.0f),
      m_fSize(0.0f),
      m_nTimerState(eTimerHidden),
      m_fAlpha(0.0f),
      m_fRemaining(0.0f) {
  m_nType = eTypeTimer;
}

CTimer::~CTimer() {}

HRESULT CTimer::LoadObjects() {
  if (LoadModel(m_p3DObject, u"timer", u"obj") != K_OK) return K_FAIL;
  return CScreen::LoadObjects();
}

HRESULT CTimer::UnloadObjects() {
  CScreen::UnloadObjects();
  if (m_p3DObject) m_p3DObject->Release();
  return K_OK;
}

HRESULT CTimer::ReadDefinition(CStream* pStream) {
  if (CScreen::ReadDefinition(pStream) != K_OK) return K_FAIL;
  float x = 0.0f, y = 0.0f;
  if (!ReadValue(pStream, &x) || !ReadValue(pStream, &y) || !ReadValue(pStream, &m_fExtra) ||
      !ReadValue(pStream, &m_fSize))
    return K_FAIL;
  // The position is replaced only once all four values have been read.
  m_vTimePos = {x, y, 0.0f};
  return K_OK;
}

HRESULT CTimer::SaveState(CStream* pStream) {
  if (CScreen::SaveState(pStream) != K_OK) return K_FAIL;
  // LoadState reads these three fields in the same order, so a change here must be made there too.
  // The alpha is not stored, because UpdateCountdown derives it again from the state and the fade
  // phase.
  const DWORD state = (DWORD)m_nTimerState;
  return WriteValue(pStream, m_fFadePhase) && WriteValue(pStream, state) && WriteValue(pStream, m_fRemaining)
             ? K_OK
             : K_FAIL;
}

HRESULT CTimer::LoadState(CStream* pStream) {
  if (CScreen::LoadState(pStream) != K_OK) return K_FAIL;
  DWORD state = 0;
  if (!ReadValue(pStream, &m_fFadePhase) || !ReadValue(pStream, &state)) return K_FAIL;
  // An unknown state is kept: the countdown then leaves the alpha as it is.
  m_nTimerState = (int)state;
  return ReadValue(pStream, &m_fRemaining) ? K_OK : K_FAIL;
}

void CTimer::Start(float fSeconds) {
  m_fRemaining = fSeconds * kTicksPerSecond;
  // A timer already shown or fading in just gets the new time. The fade phase is left alone, so a
  // restart halfway through a fade-out does not flicker.
  if (m_nTimerState == eTimerHidden || m_nTimerState == eTimerFadingOut) m_nTimerState = eTimerFadingIn;
}

// The state does not change, so a hidden timer stays hidden. A total below zero is brought back to
// 0 by the next counting frame.
void CTimer::AddSeconds(float fSeconds) { m_fRemaining += fSeconds * kTicksPerSecond; }

void CTimer::Hide() {
  if (m_nTimerState == eTimerShown || m_nTimerState == eTimerFadingIn) m_nTimerState = eTimerFadingOut;
}

int CTimer::UpdateCountdown() {
  const double f = m_pSharedInfos->m_dFrameFactor;
  switch (m_nTimerState) {
    case eTimerShown:
      m_fAlpha = 1.0f;
      break;
    case eTimerHidden:
      m_fAlpha = 0.0f;
      break;
    case eTimerFadingIn:
      // About 100 ticks lead from hidden to shown, while the fade-out takes about 10. The sine
      // shapes the alpha: phase 0.5 gives about 0.707, which is 180 as an alpha byte.
      m_fFadePhase = (float)(m_fFadePhase + kFadeInStep * f);
      if (m_fFadePhase > 1.0f) {
        m_fFadePhase = 1.0f;
        m_nTimerState = eTimerShown;
      }
      m_fAlpha = (float)std::sin(m_fFadePhase * kHalfPi);
      break;
    case eTimerFadingOut:
      m_fFadePhase = (float)(m_fFadePhase - kFadeOutStep * f);
      if (m_fFadePhase < 0.0f) {
        m_fFadePhase = 0.0f;
        m_nTimerState = eTimerHidden;
      }
      m_fAlpha = (float)std::sin(m_fFadePhase * kHalfPi);
      break;
    default:
      break;
  }
  // This tests the state after the switch, so the time already runs during the fade-in and stands
  // still during the fade-out.
  if (m_nTimerState != eTimerShown && m_nTimerState != eTimerFadingIn) return 0;
  m_fRemaining = (float)(m_fRemaining - f);
  // Reaching exactly 0 does not yet count as time up: 2 seconds are 60 ticks, and at one tick a
  // frame the 61st frame is the first to report it. With the time held at 0, the following frames
  // report it again.
  if (m_fRemaining >= 0.0f) return 0;
  m_fRemaining = 0.0f;
  return TIMER_TIME_UP;
}

void CTimer::RenderBackground() { RenderBackgroundAlpha(AlphaByte(m_fAlpha)); }

void CTimer::RenderBackgroundAlpha(int iAlpha) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  if (!m_p3DObject || !data) return;
  m_p3DObject->UseOwnMatrix();
  m_p3DObject->SetMatrix(&data->m_matFitView);
  m_p3DObject->SetAlpha(iAlpha);
  m_p3DObject->Render();
}

void CTimer::RenderTime() { RenderTimeValue(WholeSeconds(m_fRemaining), AlphaByte(m_fAlpha)); }

void CTimer::RenderTimeValue(DWORD dwSeconds, int iAlpha) {
  const GameData* data = m_pSharedInfos->m_pGameData;
  CManagedWorld* world = dynamic_cast<CManagedWorld*>(m_pSharedInfos->m_pWorld);
  if (!data || !world || !world->m_pFont) return;
  // The inset is added before the transform, so it scales with the view: a size of 40 shifts the
  // text by 5 units.
  const float inset = m_fSize / 8;
  Vec3 position = {m_vTimePos.x + inset, m_vTimePos.y + inset, m_vTimePos.z + inset};
  m_pSharedInfos->m_p3DMath->Vec3TransformCoord(&position, &position, &data->m_matFitView);
  // Seconds as 16 bits, as the time has always been shown: an hour prints as "60:00".
  const WORD seconds = (WORD)dwSeconds;
  // The longest text is "1092:15", from 65535 seconds, which fits with room to spare.
  WCHAR text[16];
  FormatW(text, 16, u"%02d:%02d", seconds / 60, seconds % 60);
  if (world->m_iFontType == FONT_TYPE_CHARSET && world->m_pStringsManager) world->m_pStringsManager->TranslateText(text);
  // The colour keeps its lower 24 bits from the font settings and takes the alpha as its top byte;
  // an alpha of 0 is passed on as 1.
  const DWORD alpha = iAlpha ? (DWORD)iAlpha & 0xFF : 1;
  const DWORD color = (world->m_gameFontSize.dwExtra & 0x00FFFFFF) | (alpha << 24);
  Vec3 end;
  world->m_pFont->Print(&end, text, &position, TEXT_CENTER_X | TEXT_CENTER_Y, color, data->m_fTimerFontWidth,
                        data->m_fTimerFontHeight, nullptr, nullptr, 0);
}

void CTimer::RenderAt(DWORD dwSeconds, int iAlpha) {
  RenderBackgroundAlpha(iAlpha);
  RenderTimeValue(dwSeconds, iAlpha);
}
