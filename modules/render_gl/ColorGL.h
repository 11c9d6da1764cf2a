// Colours as GL takes them.
#pragma once

#include <windows.h>

// An ARGB word as red, green, blue and alpha fractions of 1.
inline void ArgbToFloats(DWORD dwArgb, float out[4]) {
  out[0] = (float)((dwArgb >> 16) & 0xFF) / 255.0f;
  out[1] = (float)((dwArgb >> 8) & 0xFF) / 255.0f;
  out[2] = (float)(dwArgb & 0xFF) / 255.0f;
  out[3] = (float)(dwArgb >> 24) / 255.0f;
}
