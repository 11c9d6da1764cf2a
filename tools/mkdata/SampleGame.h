// The sample game's data folder, built from its text sources: the external params, the string
// tables, the pictures' colours and the sounds' recipes; pictures are drawn and sounds
// synthesised here, the font baked from a free face, the level files written by the data
// writers.
#pragma once

#include <string>

// Builds "<dataFolder>" from the sources in "<sourceFolder>" through a folder of its own beside
// it, renamed into place once whole: a source error leaves the old folder (or none) as it was.
// False with *error "<file>:<line>: <reason>" (or the reason alone) otherwise.
bool BuildSampleGame(const std::string& sourceFolder, const std::string& dataFolder, std::string* error);
