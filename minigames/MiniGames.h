// The mini-games as kinds of level: the world's construction reader makes them from their type
// codes (NewRegisteredLevel) and its developer solve reaches them (SolveRegisteredLevel) once
// the program has registered them.
#pragma once

#include <windows.h>

#include <new>

#include "LevelKinds.h"
#include "LevelMiniGame.h"

// Registers every mini-game's type code with its class; the program calls it before the world
// loads.
void RegisterMiniGames();

// A game class built from (shared record, level index) as the kind of a type code.
template <typename Game>
bool RegisterMiniGame(DWORD nType) {
  return RegisterLevelKind(
      nType,
      [](SharedInfos* pSharedInfos, WORD wIndex) -> CLevel* { return new (std::nothrow) Game(pSharedInfos, wIndex); },
      [](CLevel* pLevel) { static_cast<CLevelMiniGame*>(pLevel)->Solve(); });
}
