// Writes the head-up display's data: the hint's and the stars' ".raw" files (a header, then
// the sound index in the low 16 bits of 4 bytes) and the hint's and the toolbar's blocks of
// the profile stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "%s_menu_hint.raw" and "%s_menu_stars.raw": the header of "Tarn", then the word.
std::string HudSoundFile(uint32_t value);

// Button flag, charge, count.
std::string HintProfileBytes(uint8_t enabled, float charge, uint16_t count);

struct ToolbarItemSpec {
  int32_t key = 0;
  uint16_t level = 0, picture = 0;
  uint32_t count = 1;
  float textWidth = 0.0f, textHeight = 0.0f;
  float pictureWidth = 0.0f, pictureHeight = 0.0f;
  int32_t state = 1;
  float phase = 0.0f, offset = 0.0f, slide = 0.0f;
};
struct ToolbarProfileSpec {
  uint8_t shown = 1;
  uint32_t maxVisible = 8;
  uint8_t centred = 0;
  float speedFactor = 1.0f;
  uint32_t heightMode = 0;
  std::vector<ToolbarItemSpec> items;
  // The stored count; -1 writes the number of items.
  int64_t count = -1;
};
std::string ToolbarProfileBytes(const ToolbarProfileSpec& toolbar);
