// A player in a hidden-object level: what it looks for comes from the toolbar, where it clicks
// from the level's own pick shapes seen through the camera and the pointer parallax the hit
// test uses, and what it clicks goes through the window as mouse messages.
#pragma once

#include <vector>

#include "MathTypes.h"
#include "PlayThroughDriver.h"

class CScreen;

// What the player did in the levels it played.
struct ScenePlayRecord {
  int found = 0;
  // Drags that brought an object off screen into view.
  int pans = 0;
  int exits = 0;
  int hints = 0;
  int tooltipsOpened = 0;
  // Objects used on an items tooltip's zone.
  int itemsUsed = 0;
  int questions = 0;
  // The score service's questions at the end of the game, answered "later".
  int scorePrompts = 0;
  // The toolbar's total count after each find, and once the level's search was over.
  std::vector<int> toolbarCounts;
  // The levels entered, in order.
  std::vector<int> levels;
};

// The middle of sub-object i's pick shape on the virtual screen, through the matrix and
// parallax offset the hit test gives it, checked by the scene's hit test itself; false when it
// has no shape there. On the program's thread only: it reads the pick mesh.
bool ScenePickPoint(CHiddenObjectsWorld& world, CScreen* pScreen, DWORD nObject, Vec3* pOut);

// The screens of a text: the tutorial pages, a level's texts and the closing text of the game.
bool IsTextState(int nState);
// In a text screen that shows its navigation row: its close (or next) button clicked, and
// *pClicked set. False only when the game ended.
bool ReadShownText(PlayThroughDriver& d, bool* pClicked);

// Plays the current hidden-object level until the world leaves it: every object the toolbar
// names found, a hint spent once it has charged, each tooltip zone opened, the question
// answered rightly, then an exit taken.
bool PlaySceneLevel(PlayThroughDriver& d, ScenePlayRecord* pRecord);
