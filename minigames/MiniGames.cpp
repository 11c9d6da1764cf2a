#include "MiniGames.h"

#include "LevelJigsaw.h"

void RegisterMiniGames() {
  // Each game adds its line as it joins, for example
  // RegisterMiniGame<CLevelMatch3>(eTypeLevelMatch3);
  RegisterMiniGame<CLevelJigsaw>(eTypeLevelJigsaw);
}
