// The whole program in this process, as a player starts it from the working folder: frames run
// at the game's own pace however fast they are drawn, and the player holds Shift at the start,
// which asks for a window that an offscreen display keeps on screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntryPoint.h"
#include "GameDataFolder.h"
#include "HiddenObjectsWorld.h"
#include "ScopedEnvironment.h"
#include "WorkingFolder.h"

int RunProgram(const std::string& engineText, const std::string& gameText, CManagedWorld* (*pfCreateWorld)(),
               HRESULT (*pfRegisterModules)(CWorld*));

// The world of such a run: Shift let go once it loaded, and the offscreen window, which never
// receives the focus a player's window has, focused at every frame. The construction's scenes
// are made as plain levels.
class PlayedWorld : public CHiddenObjectsWorld {
 public:
  HRESULT Load(HWND hWnd, WORD width, WORD height, BYTE depth, bool fullscreen, bool resizable, bool vsync,
               int orientation, const WCHAR* dataPath, WORD designWidth, WORD designHeight) override;
  HRESULT Frame() override;

 protected:
  CLevel* NewLevel(DWORD nType, WORD wIndex) override;
};

// Tests of whole runs: the built-in texts, a working folder with the user folder in it, the
// minimal data folder's entries to write there, and every log line of the runs, the ones the
// program keeps off included.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static std::vector<std::u16string> s_logLines;
  static bool Logged(const std::u16string& part);
  // The lines as one text, for a failure's message.
  static std::string Log();

  WorkingFolder m_folder;
  ScopedEnvironment m_env;
  std::string m_engineText, m_gameText;
  GameDataFolder m_data;
};

// A played world over the sample game, whose levels are the game's own kinds.
class PlayedSampleWorld : public PlayedWorld {
 protected:
  CLevel* NewLevel(DWORD nType, WORD wIndex) override { return CHiddenObjectsWorld::NewLevel(nType, wIndex); }
};

// Whole runs over the sample game built from data/ into the working folder, with the Direct3D
// renderer, the audio and the network modules.
class SampleProgramTest : public ProgramTest {
 protected:
  // The program's exit code, or -1 (with a failure) when the sample does not build.
  int RunSample(CManagedWorld* (*pfCreateWorld)());
};
