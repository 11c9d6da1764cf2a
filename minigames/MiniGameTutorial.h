// The tutorial pieces every mini-game's pages are made of: an entry of the game data's tutorial
// table into the tutorial popup with its numbers, the first page's text drawn by the game, and
// one bar button alone as the picture of a page.
#pragma once

#include <windows.h>

#include <initializer_list>

class CHiddenObjectsWorld;
struct SharedInfos;

// Entry i of the tutorial table as the popup's text, its markers taken by the arguments; an
// index beyond the strings shows the strings' missing text.
void ShowTutorialEntry(SharedInfos* pSharedInfos, CHiddenObjectsWorld* pWorld, int nEntry,
                       std::initializer_list<int> arguments);
// The popup's text drawn directly at the top of the screen: without hints to give only its part
// before the strings' line-break character, else with that character as a line feed.
void RenderTutorialPageText(SharedInfos* pSharedInfos, CHiddenObjectsWorld* pWorld, bool bGivesHints);
// Bar button id alone, then the tutorial popup.
void RenderTutorialBarPicture(CHiddenObjectsWorld* pWorld, int nBarId);
// The minutes of a full charge.
int ChargeMinutes(float fTicks);
