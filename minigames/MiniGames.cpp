/*
 * Ties each mini-game's type code to its class; a further game needs its own line here.
 */
#include "MiniGames.h"

#include "GameObject.h"
#include "LevelJigsaw.h"
#include "LevelShoot.h"
#include "LevelSliding.h"
#include "LevelMatch3.h"

void RegisterMiniGames() {
  RegisterMiniGame<CLevelJigsaw>(eTypeLevelJigsaw);
  RegisterMiniGame<CLevelShoot>(eTypeLevelShoot);
  RegisterMiniGame<CLevelSliding>(eTypeLevelSliding);
  RegisterMiniGame<CLevelMatch3>(eTypeLevelMatch3);
}
