// Writes "%s_tooltip_%d.raw" files of both kinds (the common head, then the action kind's
// reveal texts and completion or the items kind's zone items and events) and the state
// streams tooltips keep in a profile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LevelFileWriter.h"

struct TooltipZoneSpec {
  uint16_t zoneObject = 0xFFFF, key = 0, key2 = 0;
  // Action kind.
  int32_t revealText = -1;
  // Items kind.
  std::vector<uint32_t> keys;
  uint16_t uses = 1;
  int32_t useText = -1;
  uint16_t useSound = 0xFFFF;
  int32_t wrongText = -1;
  uint16_t wrongSound = 0xFFFF;
  int32_t lastUseText = -1;
};

struct TooltipEventSpec {
  std::vector<uint16_t> zones;
  int32_t text = -1;
  // SetLevelParam, Show, Hide, ClearToFind, SetToFind.
  ActionListSpec lists[5];
  uint16_t sound = 0xFFFF;
};

struct TooltipFileSpec {
  bool items = false;
  ScreenDefinitionSpec definition;
  uint8_t locked = 0;
  uint32_t state = 1;
  float slide = 0.0f;
  uint16_t openSound = 0xFFFF;
  std::vector<TooltipZoneSpec> zones;
  int64_t zoneCount = -1;
  // Action kind.
  int32_t completionText = -1;
  ActionListSpec completion[5];
  uint16_t completionSound = 0xFFFF;
  // Items kind.
  std::vector<TooltipEventSpec> events;
  int64_t eventCount = -1;
};

// The body after the ".raw" header, and the whole file.
std::string TooltipBodyBytes(const TooltipFileSpec& tooltip);
std::string TooltipFile(const TooltipFileSpec& tooltip);

// An action tooltip of two zones over four sub-objects (0 the zone button, 1 and 2 the zone
// objects standing for scene objects 4 and 5 of level 0, 3 a picture), with reveal texts and a
// completion that shows scene object 4; and an items tooltip of two zones (objects 1 and 2, the
// first taking scene object 2 of level 0 twice, the second scene object 3 once) and one event
// over both zones.
TooltipFileSpec SampleActionTooltip();
TooltipFileSpec SampleItemsTooltip();

struct TooltipStateSpec {
  std::vector<SubObjectState> screen;
  uint8_t completed = 0, locked = 0;
  float fade = 0.0f;
  uint32_t state = 1;
  std::vector<int32_t> queue;
  int64_t queueCount = -1;
  // Action kind.
  int32_t completionText = -1;
  // Items kind.
  bool items = false;
  int32_t heldItem = -1;
  std::vector<uint16_t> uses, armed;
};
std::string TooltipStateBytes(const TooltipStateSpec& state);
