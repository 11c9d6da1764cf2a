// Whether a test has put its own clock in place of the real one, and sleeps finer than Sleep.
#pragma once

#include <cstdint>

namespace host {

bool ClockIsInjected();

// Sleeps this long, to the nanosecond; a test's sleeper gets it in milliseconds, rounded.
void SleepNanoseconds(int64_t nanoseconds);

}  // namespace host
