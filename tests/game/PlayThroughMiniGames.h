// A player in the mini-game levels: each move is read off the game's own board as a person
// reads it off the screen (an exchange that lines up three, the first slide of a shortest way
// to the goal, a scoring target that is up, a piece to bring home) and made through the window
// as clicks and drags.
#pragma once

#include <map>

#include "PlayThroughDriver.h"

struct MiniGamePlayRecord {
  // By level index: the moves made, and whether the game was won.
  std::map<int, int> moves;
  std::map<int, bool> won;
};

bool IsMiniGameLevel(DWORD nType);

// Plays the current mini-game until the world leaves its level.
bool PlayMiniGameLevel(PlayThroughDriver& d, MiniGamePlayRecord* pRecord);
