// The hidden-object levels of the sample game, built from a text source of "[section]"
// blocks: the picture's size and backdrop, the objects (what they are, where, how they look,
// what their name is), the params with their search states, triggers, question and texts,
// and the tooltips the level opens. The level file, its display, pick and silhouette models,
// the pictures and the tooltip files come out as packer entries.
#pragma once

#include <string>

#include "Levels.h"

void BuildSceneLevel(const std::string& sourcePath, unsigned index, LevelBuild* out);
