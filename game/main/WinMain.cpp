// The program's entry: its built-in texts, its world and its modules.
#include <windows.h>

#include "BuildModules.h"
#include "BuiltinParams.h"
#include "EntryPoint.h"
#include "HiddenObjectsWorld.h"
#include "MiniGames.h"

CManagedWorld* CreateWorld() { return new CHiddenObjectsWorld(); }

int WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR commandLine, int showCommand) {
  // Runs before RunWinMain takes over, so the mini-games are registered by the time any world
  // exists.
  RegisterMiniGames();
  // World and modules go in as functions, which leaves the moment of their creation to RunWinMain.
  const ProgramEntry entry = {g_abyEngineParams, g_abyEngineParamsSize, g_abyGameParams, g_abyGameParamsSize,
                              CreateWorld, RegisterBuildModules};
  return RunWinMain(entry, hInstance, hPrevInstance, commandLine, showCommand);
}
