#include "MiniGames.h"

#include "LevelJigsaw.h"
#include "LevelMatch3.h"

void RegisterMiniGames() {
  RegisterMiniGame<CLevelJigsaw>(eTypeLevelJigsaw);
  RegisterMiniGame<CLevelMatch3>(eTypeLevelMatch3);
}
