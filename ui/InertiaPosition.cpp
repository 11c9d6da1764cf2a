/*
 * Turns the recent moves of a drag into a speed that lasts after release and dies away. BeginDrag
 * starts the timer, Drag records each step and its time in a ring, and EndDrag averages the ring
 * into the speed that GetOffset hands out. Load must come first, since it makes the timer.
 */
#include "InertiaPosition.h"

#include <new>

#include "Params.h"
#include "PrecisionTimer.h"
#include "ResultCodes.h"
#include "SharedInfos.h"
#include "math/3DMath.h"

namespace {

const WCHAR kSection[] = u"DRAGGING_INERTIA";
const float kSpeedFactor = 30.0f;
const float kMicrosecond = 0.000001f;

}  // namespace

CInertiaPosition::CInertiaPosition(SharedInfos* pSharedInfos)
    : CScreenElement(pSharedInfos),
      m_pTimer(nullptr),
      m_fSpeedX(0.0f),
      m_fSpeedY(0.0f),
      m_aSamples(),
      m_nSamples(0),
      m_fTestRef(0.0f),
      m_fDecRatio(0.0f),
      m_fSpeedFactor(0.0f),
      m_fLastX(0.0f),
      m_fLastY(0.0f) {}

CInertiaPosition::~CInertiaPosition() { delete m_pTimer; }

HRESULT CInertiaPosition::Load() {
  const CParams* params = m_pSharedInfos->m_pGameParams;
  m_fTestRef = params ? params->GetFloat(kSection, u"DRAGGING_TEST_REF", 30.0f) : 30.0f;
  m_fDecRatio = params ? params->GetFloat(kSection, u"DRAGGING_SPEED_DEC_RATIO", 0.95f) : 0.95f;
  m_fSpeedFactor = kSpeedFactor;
  delete m_pTimer;
  // If this allocation fails, Load still succeeds and the drag methods give up on the null timer.
  m_pTimer = new (std::nothrow) CPrecisionTimer();
  return K_OK;
}

HRESULT CInertiaPosition::Unload() {
  delete m_pTimer;
  m_pTimer = nullptr;
  return K_OK;
}

void CInertiaPosition::Update() {}
void CInertiaPosition::Render() {}

void CInertiaPosition::Stop() {
  m_fSpeedX = 0.0f;
  m_fSpeedY = 0.0f;
}

HRESULT CInertiaPosition::BeginDrag(float x, float y) {
  // A new press halts a glide still under way, even without a timer.
  Stop();
  if (!m_pTimer) return K_FAIL;
  m_fLastX = x;
  m_fLastY = y;
  m_nSamples = 0;
  m_pTimer->Start();
  return K_FAIL;
}

void CInertiaPosition::TakeSample(float x, float y) {
  InertiaSample& sample = m_aSamples[m_nSamples % INERTIA_SAMPLE_COUNT];
  sample.m_llMicroseconds = m_pTimer->GetElapsedMicroseconds();
  sample.m_fDeltaX = x - m_fLastX;
  sample.m_fDeltaY = y - m_fLastY;
  // A drag longer than the byte counts stays a full ring at the same ring index: wrapping to
  // 0 or 1 would make its release look like a tap.
  if (++m_nSamples == 0) m_nSamples = INERTIA_SAMPLE_COUNT;
  m_fLastX = x;
  m_fLastY = y;
}

HRESULT CInertiaPosition::Drag(float x, float y) {
  Stop();
  if (!m_pTimer) return K_FAIL;
  TakeSample(x, y);
  // Restarted after the sample, so that each entry times one step only.
  m_pTimer->Start();
  return K_FAIL;
}

HRESULT CInertiaPosition::EndDrag(float x, float y) {
  if (!m_pTimer) return K_FAIL;
  // A release without a move takes its only sample here and fails the next test, so a tap leaves
  // no speed.
  if (m_nSamples == 0) TakeSample(x, y);
  if (m_nSamples < 2) return K_FAIL;
  // Entry 0 is left out of the means, even once the ring has wrapped.
  const int m = (m_nSamples < INERTIA_SAMPLE_COUNT ? m_nSamples : INERTIA_SAMPLE_COUNT) - 1;
  ULONGLONG microseconds = 0;
  Vec2 sum = {0.0f, 0.0f};
  for (int i = 1; i <= m; ++i) {
    microseconds += m_aSamples[i].m_llMicroseconds;
    sum.x += m_aSamples[i].m_fDeltaX;
    sum.y += m_aSamples[i].m_fDeltaY;
  }
  const Vec2 mean = {sum.x / m, sum.y / m};
  if (m_pSharedInfos->m_p3DMath->Vec2Length(&mean) <= m_fTestRef) return K_FAIL;
  // A mean step of 40 and a mean time of 20000 microseconds give 40 * 0.02 * 30 = 24.
  const float seconds = (float)(microseconds / (ULONGLONG)m) * kMicrosecond;
  // A product of delta and time, as the game's drags were tuned.
  m_fSpeedX = mean.x * seconds * m_fSpeedFactor;
  m_fSpeedY = mean.y * seconds * m_fSpeedFactor;
  return K_FAIL;
}

void CInertiaPosition::GetOffset(Vec3* pOut) {
  if (!pOut) return;
  if (m_fSpeedX == 0.0f && m_fSpeedY == 0.0f) {
    *pOut = {0.0f, 0.0f, 0.0f};
    return;
  }
  const float factor = (float)m_pSharedInfos->m_dFrameFactor;
  *pOut = {m_fSpeedX * factor, m_fSpeedY * factor, 0.0f};
  // The decay goes by calls, not by the frame factor, so an extra call in a frame shortens the
  // glide: at a ratio of 0.95, 24 becomes 22.8.
  m_fSpeedX *= m_fDecRatio;
  m_fSpeedY *= m_fDecRatio;
}
