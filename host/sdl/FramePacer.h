// Frames shown at the display's refresh when the swap itself does not wait for it.
#pragma once

struct SDL_Window;

namespace host {

// Called after a swap that vertical sync should have held back. When the swap came back more
// than a millisecond sooner than one refresh after the last one (no refresh to wait for, as with
// the offscreen driver or Xvfb), the rest of that refresh is slept, so frames come at the
// display's rate (60 Hz when it is not known) instead of as fast as a core allows. A swap that
// did wait is not held any further.
void PaceSwap(SDL_Window* window);

}  // namespace host
