// A renderer double: records the calls the world makes and answers as scripted.
#pragma once

#include <string>
#include <vector>

#include "3DEngine.h"

class RecordingRenderer : public C3DEngine {
 public:
  explicit RecordingRenderer(SharedInfos* pSharedInfos) : C3DEngine(pSharedInfos) {}

  HRESULT Load(HWND hWnd) override;
  HRESULT Unload() override;
  HRESULT SetDisplayMode(HWND hWnd, WORD width, WORD height, bool fullscreen, BYTE bits,
                         bool restoreObjects) override;
  HRESULT RestoreDisplayMode(bool invalidateObjects) override;
  HRESULT SetLight(DWORD index) override;
  HRESULT LightingInit(DWORD count) override;
  HRESULT PointSpriteInit() override;
  HRESULT FogingInit() override;
  HRESULT BeginFrame() override;
  HRESULT EndFrame() override;
  void Clear() override;

  std::vector<std::string> calls;
  HRESULT loadResult = 0;
  HRESULT beginFrameResult = 0;
  int framesEnded = 0;
  // Posts WM_QUIT after this many ended frames (0: never).
  int quitAfterFrames = 0;
};

// Registers the renderer double as MODULE_3D "DX81"; the last one created is kept here.
HRESULT RegisterRecordingRenderer(class CWorld* pWorld);
extern RecordingRenderer* g_pLastRecordingRenderer;
