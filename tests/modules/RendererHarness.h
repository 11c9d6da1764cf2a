// A loaded renderer of either back end in an offscreen window, for tests that draw through the
// C3DEngine interface and read the pixels back.
#pragma once

#include <vector>

#include <windows.h>

#include "World.h"
#include "math/3DMath.h"

class C3DEngine;

enum class RendererKind { DX81, GL };

struct RendererWindow {
  RendererKind kind = RendererKind::DX81;
  HWND hWnd = nullptr;
  CWorld world;  // its shared record is the renderer's; m_p3DEngine is the engine below
  // A world of the test's own to open the renderer in instead (a game world with its
  // managers); null: the world above.
  CWorld* pWorld = nullptr;
  CWorld& World() { return pWorld ? *pWorld : world; }
  C3DMath math;
  C3DEngine* engine = nullptr;
  int width = 0;
  int height = 0;
};

// A visible pop-up window of that client size, of the harness's own class.
HWND MakeRendererWindow(int width, int height);

// Makes a window of that client size, fills the shared record as the world's load would (real
// and virtual size, windowed, 32 bits, near/far, view and projection matrices, clear colour 0)
// and loads a renderer of that kind into it. False (with everything closed again) when any step
// fails; SharedInfos m_szError and m_iLastError tell why.
bool OpenRenderer(RendererWindow& rw, RendererKind kind, int width, int height);

// Unloads and deletes the engine and destroys the window; safe on a half-open or closed one.
void CloseRenderer(RendererWindow& rw);

// The frame being drawn as R, G, B, A bytes, top row first; read between BeginFrame and
// EndFrame (before the frame is presented). Empty on failure.
std::vector<BYTE> ReadFrame(RendererWindow& rw, int* width, int* height);

// One pixel of a frame read by ReadFrame, as 0xRRGGBB.
DWORD FramePixel(const std::vector<BYTE>& rgba, int width, int x, int y);

// The GL halves, defined next to the GL engine's tests.
struct SharedInfos;
C3DEngine* NewRendererGL(SharedInfos* si);
std::vector<BYTE> ReadFrameGL(RendererWindow& rw, int* width, int* height);
