/*
 * Puts the head bytes of a fixed three-sub-object level, with as many default params as asked,
 * before a game's tail.
 */
#include "MiniGameFileWriter.h"

LevelFileSpec MiniGameLevelSpec(size_t params) {
  LevelFileSpec level;
  level.definition.refWidth = 1024;
  level.definition.refHeight = 768;
  level.definition.subObjects.resize(3);
  level.definition.subObjects[2].param = 11;
  level.params.resize(params);
  return level;
}

std::string MiniGameLevelBody(const std::string& tail, size_t params) {
  return LevelHeadBytes(MiniGameLevelSpec(params)) + tail;
}
