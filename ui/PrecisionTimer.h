// A microsecond stopwatch over the performance counter: drag measurements need finer steps
// than the frame factor gives.
#pragma once

#include <windows.h>

#include "RootObject.h"

// Whole microseconds in a number of counter ticks at that frequency (ticks per second), 0
// without a counter. Exact at any frequency, whole megahertz or not.
ULONGLONG CounterTicksToMicroseconds(LONGLONG llTicks, LONGLONG llFrequency);

class CPrecisionTimer : public CRootObject {
 public:
  // Reads the counter's frequency; the watch starts at the first Start.
  CPrecisionTimer();
  ~CPrecisionTimer() override;

  void Start();
  // Since the last Start.
  ULONGLONG GetElapsedMicroseconds();

  // Whole ticks per microsecond, 1000 for the host's nanosecond counter. The elapsed time is
  // computed from the frequency itself, so a counter slower than 1 MHz still measures.
  ULONGLONG m_llTicksPerMicrosecond;
  LONGLONG m_llStartCount;
  LONGLONG m_llLastCount;
  LONGLONG m_llFrequency;
};
