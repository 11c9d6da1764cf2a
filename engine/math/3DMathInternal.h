// Helpers shared by the maths library's source files.
#pragma once

namespace math_internal {

// True only for a value really unequal to 0: the plain x != 0 is also true for NaN, which must
// never be divided by.
inline bool IsNonZero(float x) { return x > 0.0f || x < 0.0f; }

}  // namespace math_internal
