// Writes the speaker labels' ".raw" file: header, screen definition, then a u32 label count
// and 22-byte label records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ScreenDefinitionWriter.h"

struct LabelSpec {
  uint32_t group = 0;
  uint16_t width = 0;
  float anchorX = 0.0f, anchorY = 0.0f, anchorZ = 0.0f;
  uint32_t side = 0;  // 1 slides in from the left, 3 from the right
};

struct LabelsFileSpec {
  ScreenDefinitionSpec definition;
  std::vector<LabelSpec> labels;
  // The stored label count; -1 writes the number of labels.
  int64_t count = -1;
};

std::string LabelsFile(const LabelsFileSpec& labels);
