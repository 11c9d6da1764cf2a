// The builders of the sample game's mini-game levels, one a kind of "levels.txt": each reads
// its source "levels/<name>.<kind>.txt" and gives the level's type code and packer entries
// (the level file, its models and its pictures, drawn here).
#pragma once

#include <string>

#include "Levels.h"

void BuildMatch3Level(const std::string& sourcePath, unsigned index, LevelBuild* out);
void BuildSlidingLevel(const std::string& sourcePath, unsigned index, LevelBuild* out);
void BuildShootLevel(const std::string& sourcePath, unsigned index, LevelBuild* out);
void BuildJigsawLevel(const std::string& sourcePath, unsigned index, LevelBuild* out);
