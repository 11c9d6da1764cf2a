// SDL events become Windows messages.
#pragma once

namespace host {

// Takes every waiting SDL event: window changes are applied at once (sending their messages),
// the rest is queued as input messages.
void PumpSdlEvents();

}  // namespace host
