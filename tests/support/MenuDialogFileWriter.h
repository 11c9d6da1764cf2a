// Writes the menu dialog's ".raw" file: the header, then f32 frame border size, u16 click
// sound and the string id of each of the 101 items (410 bytes after the header).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MenuDialogFileSpec {
  float scale = 16.0f;
  uint16_t clickSound = 0xFFFF;
  // Item i's string id; missing entries are i.
  std::vector<int32_t> stringIds;
};

// The body alone, as the reader sees it after the header.
std::string MenuDialogBody(const MenuDialogFileSpec& want);
// Header and body.
std::string MenuDialogFile(const MenuDialogFileSpec& want);
