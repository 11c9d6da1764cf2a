// The virgin profile of a data folder, written by the game itself: the world loads over the
// folder as the program would (its levels and tooltips read from their files, nothing of a
// player's), and its own profile writer saves the game as it then stands, every event of the
// items tooltips still to come. A new game reads it back, so its counts and every level's
// state always agree with the level files.
#pragma once

#include <string>

// The "_profile.full.raw" entry for the data folder "<dataFolder>" (which holds every other
// entry): the ".raw" header, then the profile body. False with *error (and the game's log
// lines of the failure) when the world does not load over it.
bool MakeVirginProfile(const std::string& dataFolder, std::string* profile, std::string* error);
