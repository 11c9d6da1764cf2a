#include "MiniGames.h"

#include "GameObject.h"
#include "LevelJigsaw.h"
#include "LevelShoot.h"
#include "LevelSliding.h"

void RegisterMiniGames() {
  // Each game adds its line as it joins, for example
  // RegisterMiniGame<CLevelMatch3>(eTypeLevelMatch3);
  RegisterMiniGame<CLevelJigsaw>(eTypeLevelJigsaw);
  RegisterMiniGame<CLevelShoot>(eTypeLevelShoot);
  RegisterMiniGame<CLevelSliding>(eTypeLevelSliding);
}
