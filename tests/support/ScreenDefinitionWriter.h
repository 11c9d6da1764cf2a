// Writes the screen definition that levels, tooltips, timers, labels and menus begin with
// (after their ".raw" header), and the state and progress streams a screen keeps in a profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "RawWriter.h"

// One sub-object record as the file stores it (53 bytes: the flags come before the key).
struct SubObjectSpec {
  uint8_t byte0 = 0;
  uint32_t param = 0;
  uint32_t flags = 0;
  uint32_t key = 0;
  uint32_t values[7] = {};
  uint16_t link = 0;
  float parallaxX = 0.0f;
  float parallaxY = 0.0f;
  uint8_t byte1 = 0;
  uint8_t byte2 = 0;
};

struct ScreenDefinitionSpec {
  float refWidth = 1024.0f;
  float refHeight = 768.0f;
  uint32_t value = 0;
  std::vector<SubObjectSpec> subObjects;
  // The link table, one entry per sub-object; entries not given are written as 0.
  std::vector<uint16_t> links;
  // The stored count; -1 writes the number of sub-objects.
  int64_t count = -1;
};

// Appends the definition body to the writer.
RawWriter& AppendScreenDefinition(RawWriter& writer, const ScreenDefinitionSpec& definition);
// A whole definition file: the ".raw" header of "Tarn", then the body.
std::string ScreenDefinitionFile(const ScreenDefinitionSpec& definition);

// Offsets in the body: where sub-object i's record starts and where the link table of n
// sub-objects starts (for cutting a file at chosen places).
size_t ScreenRecordOffset(size_t i);
size_t ScreenLinksOffset(size_t n);
// Bytes of the header ScreenDefinitionFile writes before the body.
size_t RawHeaderSize(const std::string& identifier = "Tarn");

// A screen's state stream: u32 count, then u32 flags and f32 fade per sub-object. The count
// is the number of entries unless given.
struct SubObjectState {
  uint32_t flags;
  float fade;
};
std::string ScreenStateBytes(const std::vector<SubObjectState>& entries, int64_t count = -1);
// A screen's progress stream: u32 count, then the flags snapshot.
std::string ScreenProgressBytes(const std::vector<uint32_t>& snapshot, int64_t count = -1);
