// What the frame benches share: before main, the headless drivers (unless the caller chose
// others) and frames as fast as they can be drawn; a renderer frame of meshes, finished; and
// the times of frames drawn in alternation, compared by their medians.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

// The times of one way of drawing a frame, one per frame. The machine is shared, so the
// benches compare medians, which a few frames slowed by other work do not move.
class FrameTimes {
 public:
  template <class Draw>
  void Time(Draw&& draw) {
    const Clock::time_point start = Clock::now();
    draw();
    us_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  double MedianUs() {
    if (us_.empty()) return 0;
    std::nth_element(us_.begin(), us_.begin() + us_.size() / 2, us_.end());
    return us_[us_.size() / 2];
  }

 private:
  typedef std::chrono::steady_clock Clock;
  std::vector<double> us_;
};

// a / b, or 0 when b took no time.
inline double FrameRatio(double a, double b) { return b > 0 ? a / b : 0; }
