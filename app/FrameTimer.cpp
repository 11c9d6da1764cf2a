#include "FrameTimer.h"

#include "ResultCodes.h"
#include "SharedInfos.h"

CFrameTimer::CFrameTimer(SharedInfos* pSharedInfos)
    : m_pSharedInfos(pSharedInfos), m_llFrequency(0), m_llLastCounter(0) {}

CFrameTimer::~CFrameTimer() {}

HRESULT CFrameTimer::Start() {
  LARGE_INTEGER counter;
  LARGE_INTEGER frequency;
  if (!QueryPerformanceCounter(&counter)) return K_FAIL;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return K_FAIL;
  m_llLastCounter = counter.QuadPart;
  m_llFrequency = frequency.QuadPart;
  return K_OK;
}

HRESULT CFrameTimer::Tick() {
  LARGE_INTEGER now;
  if (!QueryPerformanceCounter(&now)) return K_OK;
  // Not started: there is no frequency to measure with yet.
  if (m_llFrequency <= 0 || !m_pSharedInfos) {
    m_llLastCounter = now.QuadPart;
    return K_OK;
  }
  // A counter that stepped back keeps the previous frame's step rather than a negative one.
  if (now.QuadPart >= m_llLastCounter) {
    double factor = (double)(now.QuadPart - m_llLastCounter) / ((double)m_llFrequency * (1.0 / 30.0));
    m_pSharedInfos->m_dFrameFactor = factor;
    if (factor != 0.0) m_pSharedInfos->m_dFramesPerSecond = 30.0 / factor;
  }
  m_llLastCounter = now.QuadPart;
  return K_OK;
}
