#include "MiniGames.h"

#include "GameObject.h"
#include "LevelKinds.h"

void RegisterMiniGames() {
  // Each game adds its line as it joins, for example
  // RegisterLevelKind(eTypeLevelMatch3, NewMiniGame<CLevelMatch3>);
}
