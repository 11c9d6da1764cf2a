/*
 * Measures elapsed time as the distance between two readings of the performance counter. Start
 * stores the base reading, each query takes a new one against it, and the frequency read at
 * construction turns ticks into microseconds; without a usable frequency the result stays 0.
 */
#include "PrecisionTimer.h"

namespace {

LONGLONG ReadCounter() {
  LARGE_INTEGER count;
  return QueryPerformanceCounter(&count) ? count.QuadPart : 0;
}

}  // namespace

ULONGLONG CounterTicksToMicroseconds(LONGLONG llTicks, LONGLONG llFrequency) {
  // A later reading below the start gives 0, not a huge unsigned value.
  if (llTicks <= 0 || llFrequency <= 0) return 0;
  // Ticks x 10^6 overflows 64 bits after about 2.5 hours of a nanosecond counter.
  return (ULONGLONG)((unsigned __int128)llTicks * 1000000u / (unsigned __int128)llFrequency);
}

CPrecisionTimer::CPrecisionTimer()
    : m_llTicksPerMicrosecond(0), m_llStartCount(0), m_llLastCount(0), m_llFrequency(0) {
  LARGE_INTEGER frequency;
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) m_llFrequency = frequency.QuadPart;
  m_llTicksPerMicrosecond = (ULONGLONG)m_llFrequency / 1000000u;
}

CPrecisionTimer::~CPrecisionTimer() {}

void CPrecisionTimer::Start() {
  m_llStartCount = ReadCounter();
  m_llLastCount = m_llStartCount;
}

ULONGLONG CPrecisionTimer::GetElapsedMicroseconds() {
  m_llLastCount = ReadCounter();
  return CounterTicksToMicroseconds(m_llLastCount - m_llStartCount, m_llFrequency);
}
