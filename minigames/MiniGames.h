// The mini-games as kinds of level: the world's construction reader makes them from their type
// codes once the program has registered them.
#pragma once

#include <windows.h>

#include <new>

struct SharedInfos;
class CLevel;

// Registers every mini-game's type code with its class (RegisterLevelKind); the program calls
// it before the world loads.
void RegisterMiniGames();

// The maker RegisterLevelKind takes for a game class built from (shared record, level index).
template <typename Game>
CLevel* NewMiniGame(SharedInfos* pSharedInfos, WORD wIndex) {
  return new (std::nothrow) Game(pSharedInfos, wIndex);
}
