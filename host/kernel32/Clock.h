// Whether a test has put its own clock in place of the real one.
#pragma once

namespace host {

bool ClockIsInjected();

}  // namespace host
