#include "MiniGames.h"

#include "LevelMatch3.h"

void RegisterMiniGames() {
  RegisterMiniGame<CLevelMatch3>(eTypeLevelMatch3);
}
