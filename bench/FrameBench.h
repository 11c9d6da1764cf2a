// What the frame benches share: before main, the headless drivers (unless the caller chose
// others) and frames as fast as they can be drawn; a renderer frame of meshes, finished; and
// the times of frames drawn in alternation, compared by their medians.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <host_test.h>

#include "mesh/3DObject.h"
#include "render/3DEngine.h"

inline const bool kHeadlessFrames = [] {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  host::test::SetFramePacing(false);
  return true;
}();

// BeginFrame, each mesh's Render, EndFrame, then the wait for the pixels.
inline void RenderFrame(C3DEngine* engine, const std::vector<C3DObject*>& meshes) {
  if (engine->BeginFrame() < 0) abort();
  for (C3DObject* o : meshes) o->Render();
  engine->EndFrame();
  glFinish();
}

// The times of one way of drawing a frame, one per frame: the time it took, and the time the
// calling thread spent on it (the driver rasterises on threads of its own, so this is what
// the renderer's own work costs). The machine is shared, so the benches compare medians,
// which a few frames slowed by other work do not move.
class FrameTimes {
 public:
  template <class Draw>
  void Time(Draw&& draw) {
    const Clock::time_point start = Clock::now();
    const double cpuStart = ThreadUs();
    draw();
    cpuUs_.push_back(ThreadUs() - cpuStart);
    us_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  double MedianUs() { return Median(us_); }
  double MedianThreadUs() { return Median(cpuUs_); }

 private:
  typedef std::chrono::steady_clock Clock;
  static double ThreadUs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
  }
  static double Median(std::vector<double>& values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  }
  std::vector<double> us_, cpuUs_;
};

// a / b, or 0 when b took no time.
inline double FrameRatio(double a, double b) { return b > 0 ? a / b : 0; }
