// Hooks of the host layer for tests. Never included by the program's code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

struct SDL_Window;

namespace host::test {

// Puts the host back as a fresh process would have it: windows destroyed without sending them
// anything, classes unregistered, queue, quit flag, timers, forced keys, recorders, display
// state and every hook below cleared. SDL stays initialised.
void Reset();

// QueryPerformanceCounter (frequency stays 1e9) and GetTickCount answer these; nullptr
// restores the clock. Timers are due by GetTickCount, so a fixed tick count freezes them.
void SetPerformanceCounter(std::function<int64_t()> counter);
void SetTickCount(std::function<DWORD()> ticks);
// Sleep hands its duration to this instead of sleeping; nullptr sleeps for real again.
void SetSleep(std::function<void(DWORD milliseconds)> sleeper);

// GetKeyState answers the forced state of a virtual key instead of SDL's keyboard.
void ForceKeyState(int virtualKey, bool down);

// GetSystemMetrics(SM_CXSCREEN / SM_CYSCREEN) answers these; 0, 0 uses the desktop again.
void SetScreenSize(int width, int height);

// While recording, MessageBoxW stores each box here instead of showing it (standard error
// still gets the text).
struct MessageBoxRecord {
  HWND owner;
  std::u16string text;
  std::u16string caption;
  UINT flags;
};
void RecordMessageBoxes(bool record);
const std::vector<MessageBoxRecord>& RecordedMessageBoxes();

// While recording, ShellExecuteExW stores the argument vector it would start instead of
// starting it.
void RecordShellLaunches(bool record);
const std::vector<std::vector<std::string>>& RecordedShellLaunches();

// The SDL window under a host window (nullptr for a stale handle), so a test can push SDL
// events for it.
SDL_Window* SdlWindowOf(HWND hWnd);

// DialogBoxParamW calls this after WM_INITDIALOG with the dialog and its template id; the
// answerer acts as the user (SendMessageW of WM_COMMAND, BM_CLICK...) and must end the dialog,
// else DialogBoxParamW gives -1. An answered dialog is never shown. Without an answerer a
// dialog is drawn for a person on a real display, and cannot run headless.
void AnswerDialogs(std::function<void(HWND dialog, int templateId)> answerer);

}  // namespace host::test

// ---- the display gamma ramp and the system language ---------------------------------------
namespace host::test {

// 3 x 256 values, red then green then blue, as the gamma calls take them.
typedef std::vector<WORD> GammaRampValues;

// While recording, the display's ramp is held by the host instead of SDL: it starts as the
// identity (i * 257), GetDeviceGammaRamp answers it and every SetDeviceGammaRamp that
// succeeds is stored here and becomes it. With refuse set, both calls answer FALSE, as a
// display without gamma does. Starting to record clears the list.
void RecordGammaRamps(bool record, bool refuse = false);
const std::vector<GammaRampValues>& RecordedGammaRamps();
// Puts back the ramp found before the first change, as the exit and signal paths do; true
// when one had been changed.
bool RestoreOriginalGammaRamp();

// GetSystemDefaultLangID answers this instead of the environment; 0 reads the environment.
void ForceSystemLanguage(LANGID language);
// The language id of a locale name such as "pt_PT.UTF-8" (the environment's rules).
LANGID LanguageOfLocale(const char* locale);

// Clears the gamma recording, the forced language and the changed-ramp memory.
void ResetGammaAndLanguage();

}  // namespace host::test

// ---- sound (DirectSound over the software mixer) -----------------------------------------
namespace host::test {

// While forced, DirectSoundCreate8 fails with DSERR_NODRIVER as on a machine without audio
// (a device already open stays open).
void ForceNoAudioDevice(bool force);

// While manual, the audio device plays silence and leaves the buffers where they are;
// MixAudio then steps them by hand.
void SetManualAudio(bool manual);

// Mixes the next `frames` frames of every buffer of the open device (interleaved stereo,
// left first) as the device would; empty when no device is open.
std::vector<int16_t> MixAudio(size_t frames);

// The output rate of the open device, 0 when none is open.
uint32_t AudioOutputRate();

}  // namespace host::test

// ---- Direct3D 8 ---------------------------------------------------------------------------
struct IDirect3DDevice8;
namespace host::test {

// TestCooperativeLevel and Reset answer these in order (then D3D_OK); CreateDevice asks the
// function first and fails with its answer when that is a failure.
void ScriptCooperativeLevel(std::vector<HRESULT> answers);
void ScriptDeviceReset(std::vector<HRESULT> answers);
void ScriptCreateDevice(std::function<HRESULT(int deviceType, DWORD behaviorFlags)> answer);
void ClearDirect3DScripts();
// Present answers these in order (then as the layer would); a failure presents nothing.
void ScriptPresent(std::vector<HRESULT> answers);
// While set, Direct3DCreate8 answers null, as on a machine without Direct3D.
void FailDirect3DCreate(bool fail);

// The device's back buffer as R, G, B, A bytes, top row first (read before Present).
std::vector<BYTE> ReadBackBuffer(IDirect3DDevice8* device, int* width, int* height);
// The GL draw calls the device has made since it was created or reset, the draws it still
// gathers included: consecutive draws that share every state go out as one.
unsigned GlDrawCount(IDirect3DDevice8* device);

}  // namespace host::test

// ---- frame pacing ----------------------------------------------------------------------------
namespace host::test {

// Present (with vertical sync asked for) and SwapBuffers hold each frame to the display's
// refresh when the swap itself does not wait for one, as under the offscreen driver. Test
// programs turn that off for all their tests (the test main does); Reset leaves it as it is.
void SetFramePacing(bool pace);

}  // namespace host::test

// ---- WGL pixel formats -------------------------------------------------------------------------
namespace host::test {

// DescribePixelFormat answers this descriptor for the one format instead of the host's RGBA
// one, as a palette-based display would; null puts the host's back. Contexts are made as
// before.
void ForcePixelFormat(const PIXELFORMATDESCRIPTOR* descriptor);

}  // namespace host::test

// ---- files the program writes -------------------------------------------------------------
namespace host::test {

enum class FileCall { kWrite, kFlush, kMove };

// While set, every WriteFile, FlushFileBuffers and MoveFileExW asks the decider first, with
// the call's index counted from 0 when the decider was set; false fails the call without
// doing it, as a full disk or a failing drive would. The decider may also end the process,
// as a crash in the middle of a save. nullptr stops the interception.
void InterceptFileWrites(std::function<bool(FileCall call, size_t index)> decider);

}  // namespace host::test
