// Measures each frame in thirtieths of a second: the time step of every animation.
#pragma once

#include <windows.h>

#include "RootObject.h"

struct SharedInfos;

class CFrameTimer : public CRootObject {
 public:
  explicit CFrameTimer(SharedInfos* pSharedInfos);
  ~CFrameTimer() override;

  // Reads the performance counter and its frequency; 0x80000001 when there is no counter.
  HRESULT Start();
  // Writes m_dFrameFactor (1.0 for a frame of 1/30 s) and m_dFramesPerSecond. Returns 0.
  HRESULT Tick();

  SharedInfos* m_pSharedInfos;
  LONGLONG m_llFrequency;    // counts per second
  LONGLONG m_llLastCounter;  // reading at the previous tick
};
