// The program's start, main loop and end.
#pragma once

#include <windows.h>

class CManagedWorld;
class CWorld;

// What the start-up needs from the build: its two built-in parameter texts, the world it
// runs and the modules it carries. The executable passes the real ones; tests their own.
struct ProgramEntry {
  const BYTE* pEngineText;
  DWORD dwEngineTextSize;
  const BYTE* pGameText;
  DWORD dwGameTextSize;
  CManagedWorld* (*pfCreateWorld)();
  HRESULT (*pfRegisterModules)(CWorld* pWorld);
};

// Name of the window class, the product family's name.
#define MAIN_WINDOW_CLASS u"Lyxmere"
// The data folder beside the executable.
#define DATA_FOLDER u"Data_full_Win32\\"
// Version shown in the captions of the start-up boxes.
#define PROGRAM_VERSION_MAJOR 2
#define PROGRAM_VERSION_MINOR 51

// Interval in milliseconds of the window timer that drives frames for a [WORLD] FRAME_TIMER
// value; 0 when frames come from idle passes of the loop instead.
UINT FrameTimerInterval(int frameTimer);

// The body of WinMain: 0 after a normal end, -1 after a failure or when another window of
// the program was brought to the front.
int RunWinMain(const ProgramEntry& entry, HINSTANCE hInstance, HINSTANCE hPrevInstance, LPWSTR commandLine,
               int showCommand);
