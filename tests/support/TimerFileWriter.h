// Writes the countdown timer's ".raw" file (header, screen definition, then the text position
// and size) and the timer's state stream in a profile.
#pragma once

#include <cstdint>
#include <string>

#include "ScreenDefinitionWriter.h"

struct TimerFileSpec {
  ScreenDefinitionSpec definition;
  float x = 0.0f;
  float y = 0.0f;
  float extra = 0.0f;  // kept by the timer, never used
  float size = 0.0f;
};

std::string TimerFile(const TimerFileSpec& timer);

// The screen state, then f32 fade phase, u32 timer state, f32 remaining ticks.
std::string TimerStateBytes(const std::vector<SubObjectState>& screen, float fadePhase, uint32_t state,
                            float remaining);
