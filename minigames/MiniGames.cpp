#include "MiniGames.h"

void RegisterMiniGames() {
  // Each game adds its line as it joins, for example
  // RegisterMiniGame<CLevelMatch3>(eTypeLevelMatch3);
}
