// The level head the mini-games' fixtures share: a picture of 1024 x 768 over three sub-objects
// (group 0 the picture, group 1 the board, group 2 a decoration of kind 11) and plain params,
// after which a game's tail follows.
#pragma once

#include <cstddef>
#include <string>

#include "LevelFileWriter.h"

LevelFileSpec MiniGameLevelSpec(size_t params = 1);
// The head's bytes as a level's ReadDefinition takes them, then the tail.
std::string MiniGameLevelBody(const std::string& tail, size_t params = 1);
