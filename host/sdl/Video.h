// SDL video, started on the first call that needs a window, a display or a box.
#pragma once

namespace host {

// Starts SDL video once; false when it cannot start (no display). A failure is remembered.
bool EnsureVideo();
// True when SDL video runs (started by EnsureVideo or by main()).
bool VideoStarted();
// True when boxes can be shown to a person: video runs on a driver that has a screen.
bool RealDisplay();

}  // namespace host
